// New files put in place at their names when complete (pc::NewFile, pc::NewFiles), on the
// real file system and on files in memory alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/host_files.h"
#include "support/forwarding_files.h"
#include "support/replay.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// Every call but the exclusive creates, which find their name taken `taken` times.
class Crowded final : public kdjtest::ForwardingFiles {
 public:
  Crowded(pc::HostFiles& files, int taken) : ForwardingFiles(files), taken_(taken) {}
  std::vector<std::string> refused;
  int open(const std::string& path, int flags, uint32_t mode) override {
    if ((flags & O_EXCL) && taken_ > 0) {
      --taken_;
      refused.push_back(path);
      return -EEXIST;
    }
    return ForwardingFiles::open(path, flags, mode);
  }

 private:
  int taken_;
};

// The parameter: files in memory (true) or the real file system (false), in a folder of
// their own.
class NewFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    dir_ = kdjtest::temp_dir().string();
    if (GetParam()) {
      memory_ = std::make_shared<pc::MemoryFiles>();
      memory_->make_folder(dir_);
      files_ = memory_;
    } else {
      files_ = std::make_shared<pc::PosixFiles>();
    }
  }

  std::string at(const std::string& name) const { return dir_ + "/" + name; }

  void put(const std::string& name, const std::string& bytes, uint32_t permissions = 0644) {
    if (memory_) {
      memory_->put(at(name), bytes, permissions);
      return;
    }
    std::ofstream(at(name), std::ios::binary) << bytes;
    fs::permissions(at(name), static_cast<fs::perms>(permissions));
  }
  void make_folder(const std::string& name) {
    if (memory_)
      memory_->make_folder(at(name));
    else
      fs::create_directory(at(name));
  }

  // The bytes of the file at a path; none when no file is there.
  std::optional<std::string> bytes(const std::string& path) const {
    std::string b;
    if (memory_) return memory_->get(path, b) ? std::optional(b) : std::nullopt;
    if (!fs::is_regular_file(fs::symlink_status(path))) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  uint32_t permissions(const std::string& name) const {
    pc::HostStat st;
    EXPECT_EQ(files_->stat(at(name), st), 0) << name;
    return st.mode & 0777;
  }

  // The files of the folder, sorted: a hidden file left shows here.
  Names names() const {
    Names n;
    if (memory_) {
      const std::string prefix = dir_ + "/";
      for (const std::string& path : memory_->names())
        if (path.compare(0, prefix.size(), prefix) == 0) n.push_back(path.substr(prefix.size()));
    } else {
      for (const auto& e : fs::directory_iterator(dir_))
        if (e.is_regular_file()) n.push_back(e.path().filename().string());
    }
    std::sort(n.begin(), n.end());
    return n;
  }
  static Names plus(Names n, const std::vector<std::string>& more) {
    n.insert(n.end(), more.begin(), more.end());
    std::sort(n.begin(), n.end());
    return n;
  }
  std::string hidden_name(const pc::NewFile& f) const {
    return f.hidden().substr(f.hidden().find_last_of('/') + 1);
  }

  void write(pc::NewFile& f, const std::string& b) {
    ASSERT_EQ(files_->write_at(f.fd(), b.data(), b.size(), 0), static_cast<int64_t>(b.size()));
  }

  std::string dir_;
  std::shared_ptr<pc::MemoryFiles> memory_;
  std::shared_ptr<pc::HostFiles> files_;
};

TEST_P(NewFileTest, TheNameKeepsWhatItHoldsUntilTheNewFileIsComplete) {
  struct Case {
    const char* name;
    std::optional<std::string> older;
  };
  for (const Case& c : {Case{"A.NEW", std::nullopt}, Case{"B.NEW", "OLDER"}}) {
    SCOPED_TRACE(c.name);
    if (c.older) put(c.name, *c.older, 0640);
    const Names before = names();
    pc::NewFiles made(*files_);
    pc::NewFile f;
    ASSERT_EQ(made.create(at(c.name), f), 0);
    ASSERT_TRUE(f.is_open());
    EXPECT_EQ(f.target(), at(c.name));
    // Hidden, beside its name, in a name of its own.
    const std::string hidden = hidden_name(f);
    EXPECT_EQ(f.hidden(), at(hidden));
    EXPECT_EQ(hidden.rfind(std::string(".") + c.name + ".", 0), 0u) << hidden;
    EXPECT_EQ(names(), plus(before, {hidden}));
    write(f, "NEW");
    EXPECT_EQ(bytes(at(c.name)), c.older);
    EXPECT_EQ(f.put_in_place(), 0);
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(bytes(at(c.name)), "NEW");
    EXPECT_EQ(names(), plus(before, c.older ? Names{} : Names{c.name}));
    // A file replaced keeps its permissions.
    if (c.older) {
      EXPECT_EQ(permissions(c.name), 0640u);
    }
  }
}

TEST_P(NewFileTest, WhatCannotBeMadeIsTheHostsAnswer) {
  make_folder("D.NEW");
  pc::NewFiles made(*files_);
  pc::NewFile f;
  EXPECT_EQ(made.create(at("D.NEW"), f), -EISDIR);
  EXPECT_EQ(made.create(at("NONE/F.NEW"), f), -ENOENT);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(names(), Names{});
}

// A hidden name found taken is tried again under another; when none is free, nothing is made.
TEST_P(NewFileTest, AHiddenNameTakenIsNeverOpened) {
  put("F.NEW", "OLDER");
  {
    Crowded crowded(*files_, 1);
    pc::NewFiles made(crowded);
    pc::NewFile f;
    ASSERT_EQ(made.create(at("F.NEW"), f), 0);
    ASSERT_EQ(crowded.refused.size(), 1u);
    EXPECT_NE(f.hidden(), crowded.refused[0]);
    f.abandon();
  }
  Crowded full(*files_, 1000);
  pc::NewFiles made(full);
  pc::NewFile f;
  EXPECT_EQ(made.create(at("F.NEW"), f), -EEXIST);
  EXPECT_GT(full.refused.size(), 1u);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(names(), Names{"F.NEW"});
  EXPECT_EQ(bytes(at("F.NEW")), "OLDER");
}

TEST_P(NewFileTest, ANewFileRemovedLeavesTheName) {
  put("F.NEW", "OLDER");
  pc::NewFiles made(*files_);
  pc::NewFile f;
  ASSERT_EQ(made.create(at("F.NEW"), f), 0);
  write(f, "AB");
  f.remove();
  EXPECT_EQ(names(), Names{"F.NEW"});
  // What was written can still be read back until it is closed.
  char back[2] = {};
  EXPECT_EQ(files_->read_at(f.fd(), back, 2, 0), 2);
  EXPECT_EQ(std::string(back, 2), "AB");
  f.close();
  EXPECT_FALSE(f.is_open());

  ASSERT_EQ(made.create(at("F.NEW"), f), 0);
  f.abandon();
  EXPECT_FALSE(f.is_open());
  {
    pc::NewFile gone;
    ASSERT_EQ(made.create(at("F.NEW"), gone), 0);
  }
  EXPECT_EQ(names(), Names{"F.NEW"});
  EXPECT_EQ(bytes(at("F.NEW")), "OLDER");
}

TEST_P(NewFileTest, ANewFileThatCannotBePutInPlaceLeavesTheName) {
  // Its hidden name was given to another file: that one stays, and so does the name's.
  put("F.NEW", "OLDER");
  put("OTHER", "OTHER");
  pc::NewFiles made(*files_);
  pc::NewFile f;
  ASSERT_EQ(made.create(at("F.NEW"), f), 0);
  write(f, "NEW");
  const std::string hidden = f.hidden();
  ASSERT_EQ(files_->rename(at("OTHER"), hidden), 0);
  EXPECT_EQ(f.put_in_place(), -ESTALE);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(bytes(at("F.NEW")), "OLDER");
  EXPECT_EQ(bytes(hidden), "OTHER");
  ASSERT_EQ(files_->unlink(hidden), 0);

  // A folder made at the name meanwhile: the rename's failure, and the new file goes.
  ASSERT_EQ(made.create(at("D.NEW"), f), 0);
  make_folder("D.NEW");
  write(f, "NEW");
  EXPECT_EQ(f.put_in_place(), -EISDIR);
  EXPECT_EQ(names(), Names{"F.NEW"});
}

TEST_P(NewFileTest, FilesSetAsideWaitForTheirNames) {
  for (const char* name : {"A.NEW", "B.NEW", "C.NEW"}) put(name, "OLDER");
  pc::NewFiles made(*files_);
  Names hidden;
  for (const char* name : {"A.NEW", "B.NEW", "C.NEW"}) {
    pc::NewFile f;
    ASSERT_EQ(made.create(at(name), f), 0);
    hidden.push_back(hidden_name(f));
    made.set_aside(std::move(f));
  }
  EXPECT_EQ(names(), plus({"A.NEW", "B.NEW", "C.NEW"}, hidden));
  EXPECT_EQ(bytes(at("A.NEW")), "OLDER");

  EXPECT_FALSE(made.take_aside(at("NONE")).is_open());
  pc::NewFile a = made.take_aside(at("A.NEW"));
  ASSERT_TRUE(a.is_open());
  EXPECT_EQ(hidden_name(a), hidden[0]);
  EXPECT_FALSE(made.take_aside(at("A.NEW")).is_open());
  write(a, "A");
  EXPECT_EQ(a.put_in_place(), 0);
  made.settle(at("B.NEW"));
  made.discard(at("C.NEW"));
  EXPECT_EQ(bytes(at("A.NEW")), "A");
  EXPECT_EQ(bytes(at("B.NEW")), "");
  EXPECT_EQ(bytes(at("C.NEW")), "OLDER");
  EXPECT_EQ(names(), (Names{"A.NEW", "B.NEW", "C.NEW"}));

  // All at once, the last set aside for a name winning.
  for (bool settle : {false, true}) {
    SCOPED_TRACE(settle);
    for (const char* name : {"D.NEW", "E.NEW", "E.NEW"}) {
      pc::NewFile f;
      ASSERT_EQ(made.create(at(name), f), 0);
      made.set_aside(std::move(f));
    }
    EXPECT_EQ(names().size(), 5u);
    if (settle)
      made.settle_all();
    else
      made.discard_all();
    EXPECT_EQ(names(),
              plus({"A.NEW", "B.NEW", "C.NEW"}, settle ? Names{"D.NEW", "E.NEW"} : Names{}));
  }
  EXPECT_EQ(bytes(at("E.NEW")), "");
}

std::string where(const ::testing::TestParamInfo<bool>& p) {
  return p.param ? "InMemory" : "OnTheHost";
}

// A hidden file whose writer was killed outright stays behind; the next new file for the
// same name removes it, as its lock is free. One that a running writer holds (locked), and
// files of other names, stay.
TEST_P(NewFileTest, AHiddenFileLeftBehindGoesAtTheNextCreate) {
  put("F.NEW", "GOOD");
  std::string left;
  if (memory_) {
    left = ".F.NEW.0badf00d";
    put(left, "PARTIAL");
  } else {
    // A writer killed in the middle of its file.
    const pid_t child = fork();
    if (child == 0) {
      pc::PosixFiles files;
      pc::NewFiles made(files);
      pc::NewFile f;
      if (made.create(at("F.NEW"), f) != 0) _exit(1);
      files.write_at(f.fd(), "PARTIAL", 7, 0);
      raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    for (const std::string& n : names())
      if (n != "F.NEW") left = n;
    ASSERT_FALSE(left.empty()) << "the killed writer left nothing";
  }
  put(".G.NEW.0badf00d", "ANOTHER NAME'S");
  put(".F.NEW.notmine1", "NOT OURS");
  const Names others = {".F.NEW.notmine1", ".G.NEW.0badf00d"};

  pc::NewFiles running(*files_);
  pc::NewFile held;
  ASSERT_EQ(running.create(at("F.NEW"), held), 0);
  EXPECT_EQ(names(), plus(others, {"F.NEW", hidden_name(held)})) << "the one left stayed";

  pc::NewFiles later(*files_);
  pc::NewFile mine;
  ASSERT_EQ(later.create(at("F.NEW"), mine), 0);
  EXPECT_EQ(names(), plus(others, {"F.NEW", hidden_name(held), hidden_name(mine)}))
      << "the running writer's file went";
  write(mine, "NEW");
  ASSERT_EQ(mine.put_in_place(), 0);
  held.abandon();
  EXPECT_EQ(names(), plus(others, {"F.NEW"}));
  EXPECT_EQ(bytes(at("F.NEW")), std::optional<std::string>("NEW"));
}

INSTANTIATE_TEST_SUITE_P(HostFiles, NewFileTest, ::testing::Values(false, true), where);

}  // namespace

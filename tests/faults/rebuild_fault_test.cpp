// A rebuild that fails at any one of its reads or writes (a failing SD card or network file
// system gives EIO anywhere): the error trap ends the program, and the good rebuilt file
// already at the new name stays, with nothing of the broken one beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "run/run.h"
#include "support/fonts.h"
#include "support/forwarding_files.h"

namespace kdjtest {
namespace {

using pc::Bytes;

// Files in memory whose n-th read or write, counted once armed, fails with EIO.
class FailingCall final : public ForwardingFiles {
 public:
  enum class Kind { read, write };
  FailingCall(std::shared_ptr<pc::MemoryFiles> files, Kind kind, int n)
      : ForwardingFiles(*files), files_(std::move(files)), kind_(kind), n_(n) {}
  void arm() { armed_ = true; }
  bool failed() const { return failed_; }

  int64_t read_at(int fd, void* buffer, size_t n, int64_t offset) override {
    if (fails(Kind::read)) return -EIO;
    return ForwardingFiles::read_at(fd, buffer, n, offset);
  }
  int64_t write_at(int fd, const void* data, size_t n, int64_t offset) override {
    if (fails(Kind::write)) return -EIO;
    return ForwardingFiles::write_at(fd, data, n, offset);
  }

 private:
  bool fails(Kind kind) {
    if (!armed_ || kind != kind_ || ++calls_ != n_) return false;
    failed_ = true;
    return true;
  }
  std::shared_ptr<pc::MemoryFiles> files_;  // kept alive beneath the layer
  Kind kind_;
  int n_, calls_ = 0;
  bool armed_ = false, failed_ = false;
};

// The code map, 8100h marked, Shift+Enter: the rebuild; then the end of the program.
struct Step {
  Bytes key;
  uint8_t shift = 0;
};
const std::vector<Step> kRebuildThenLeave = {{"\x11"}, {"\x10"}, {" "}, {"\r", pc::kLeftShift},
                                             {"\x1b"}, {"y"}};
constexpr size_t kRebuildKey = 3;

struct Outcome {
  bool ended_by_itself = false;
  std::string console;
};

Outcome run_rebuild(pc::PcConfig config, FailingCall& layer) {
  Outcome o;
  pc::Pc machine(config);
  machine.dos.on_console = [&](const std::string& s) { o.console += s; };
  size_t next = 0;
  machine.keyboard.on_empty = [&](bool) {
    if (next == kRebuildThenLeave.size()) throw pc::PowerOff{};
    if (next == kRebuildKey) layer.arm();
    const Step& s = kRebuildThenLeave[next++];
    machine.keyboard.push(s.key, s.shift);
  };
  try {
    kdj::run_program(machine, "FONT.FNT");
    o.ended_by_itself = true;
  } catch (const pc::PowerOff&) {
    machine.dos.close_all();
  }
  return o;
}

TEST(RebuildFault, AFailedReadOrWriteAnywhereKeepsTheGoodNewFile) {
  // Larger than what DOS reads ahead and gathers at once, so that a rebuild reads and
  // writes several times.
  const std::string font = fontx2_double("REBUILD", 24, 24, {{0x889F, 0x9FFC}});
  const std::string good_new = fontx2_double("GOOD", 24, 24, {{0x8140, 0x817E}});
  for (const auto kind : {FailingCall::Kind::read, FailingCall::Kind::write}) {
    const char* kind_name = kind == FailingCall::Kind::read ? "read" : "write";
    int calls_failed = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(kind_name) + " " + std::to_string(n) + " of the rebuild fails");
      auto files = std::make_shared<pc::MemoryFiles>();
      files->put("FONT.FNT", font);
      files->put("FONT.NEW", good_new);
      auto layer = std::make_shared<FailingCall>(files, kind, n);
      pc::PcConfig config;
      config.dos.files = layer;
      const Outcome o = run_rebuild(config, *layer);
      std::string now;
      ASSERT_TRUE(files->get("FONT.FNT", now));
      EXPECT_TRUE(now == font) << "the edited font changed";
      if (!layer->failed()) {
        // Past the rebuild's last call: it completes.
        ASSERT_TRUE(files->get("FONT.NEW", now));
        EXPECT_TRUE(FontxView(now).valid);
        EXPECT_EQ(files->names(), (std::vector<std::string>{"FONT.FNT", "FONT.NEW"}));
        break;
      }
      ++calls_failed;
      EXPECT_TRUE(o.ended_by_itself);
      EXPECT_NE(o.console, "") << "the error trap did not report it";
      ASSERT_TRUE(files->get("FONT.NEW", now));
      EXPECT_TRUE(now == good_new) << "the good new file was replaced (" << now.size() << " bytes)";
      EXPECT_EQ(files->names(), (std::vector<std::string>{"FONT.FNT", "FONT.NEW"}))
          << "something of the broken new file was left";
    }
    EXPECT_GE(calls_failed, 3) << "the rebuild made too few " << kind_name << "s to test";
  }
}

}  // namespace
}  // namespace kdjtest

#include "support/replay.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kdjtest {

namespace fs = std::filesystem;

namespace {

// A runner that never reads its script to the end would hang the suite; stop it instead.
constexpr unsigned kTimeLimitSeconds = 300;

// The directories temp_dir made, removed with all they hold when the test program ends, also
// after a failed test. A child forked by a test leaves them to its parent.
class TempDirs {
 public:
  ~TempDirs() {
    if (::getpid() != owner_) return;
    for (const fs::path& dir : dirs_) remove(dir);
  }
  void add(const fs::path& dir) {
    std::lock_guard lock(mutex_);
    dirs_.push_back(dir);
  }

 private:
  // A test may leave a folder it made unwritable; it is opened up again to be removed.
  static void remove(const fs::path& dir) {
    std::error_code ec;
    if (fs::remove_all(dir, ec) != static_cast<std::uintmax_t>(-1) && !ec) return;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }

  const pid_t owner_ = ::getpid();
  std::mutex mutex_;
  std::vector<fs::path> dirs_;
};

TempDirs& temp_dirs() {
  static TempDirs dirs;
  return dirs;
}

}  // namespace

fs::path temp_dir() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  for (;;) {
    fs::path dir =
        fs::temp_directory_path() / ("kdjtest-" + std::to_string(getpid()) + "-" +
                                     std::to_string(seed) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (fs::create_directory(dir, ec)) {
      temp_dirs().add(dir);
      return dir;
    }
    if (ec) throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());
  }
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

fs::path sample_font() {
  return fs::path(KDJ_BINARY_DIR) / "SAMPLE16.FNT";
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<uint8_t> ReplayResult::dump(const std::string& name) const {
  std::string bytes = read_file(dir / (name + ".bin"));
  return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> ReplayResult::pbm_pixels(const std::string& name) const {
  std::string bytes = read_file(dir / (name + ".pbm"));
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0;
  in >> magic >> width >> height;
  if (magic != "P4" || width <= 0 || height <= 0) return {};
  in.get();  // the one blank after the height
  size_t stride = (static_cast<size_t>(width) + 7) / 8;
  size_t start = static_cast<size_t>(in.tellg());
  if (bytes.size() < start + stride * height) return {};
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t b = static_cast<uint8_t>(bytes[start + y * stride + x / 8]);
      pixels[static_cast<size_t>(y) * width + x] = (b >> (7 - x % 8)) & 1;
    }
  }
  return pixels;
}

std::vector<std::string> ReplayResult::trace_lines() const {
  return split_lines(trace);
}

ReplayResult run_replay(const std::string& script, const std::string& command_line,
                        const std::vector<std::string>& options, fs::path dir,
                        const std::vector<std::string>& environment) {
  ReplayResult result;
  if (dir.empty()) dir = temp_dir();
  fs::create_directories(dir);
  result.dir = fs::absolute(dir);

  fs::path aux = temp_dir();
  write_file(aux / "script", script);
  std::vector<std::string> args = {
      KDJ_REPLAY_BINARY,        "--script", (aux / "script").string(), "--trace",
      (aux / "trace").string(), "--shots",  result.dir.string()};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("--");
  args.push_back(command_line);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string out_path = (aux / "stdout").string(), err_path = (aux / "stderr").string();
  std::string work = result.dir.string();

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || chdir(work.c_str()) != 0) _exit(125);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd : {in, out, err}) {
      if (fd > 2) close(fd);
    }
    alarm(kTimeLimitSeconds);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  result.trace = read_file(aux / "trace");
  std::error_code ec;
  fs::remove_all(aux, ec);
  return result;
}

}  // namespace kdjtest

// The desktop program end to end: the real `kdj` in a real window under Xvfb, driven with
// xdotool, its window's pixels compared with what kdj-replay shows for the same keys.
#include "desktop/window.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pc/trace.h"
#include "pc/video.h"
#include "support/fonts.h"
#include "support/replay.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kdjtest::read_file;
using Pixels = std::vector<uint8_t>;

const fs::path kKdj = fs::path(KDJ_BINARY_DIR) / "kdj";

std::optional<fs::path> find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// A child process; killed when it goes out of scope still running.
class Child {
 public:
  // env: NAME=VALUE sets, a bare NAME unsets. closed: standard descriptors it starts without.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const fs::path& cwd, const fs::path& out, const fs::path& err,
        const std::vector<int>& closed = {}) {
    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    for (auto& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      for (const std::string& e : env) {
        size_t eq = e.find('=');
        if (eq == std::string::npos)
          unsetenv(e.c_str());
        else
          setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
      int in = open("/dev/null", O_RDONLY);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int r = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || r < 0 || chdir(cwd.c_str()) != 0) _exit(125);
      dup2(in, 0);
      dup2(o, 1);
      dup2(r, 2);
      for (int fd : closed) close(fd);
      execvp(cargs[0], cargs.data());
      _exit(127);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // A termination signal first, so that an X server removes its lock file and socket.
  ~Child() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    if (!wait(2s)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ <= 0 || status_) return false;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return !status_;
  }
  // The raw wait status, or nullopt when it is still running after the time.
  std::optional<int> wait(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The process id an X server's lock file names, or -1.
pid_t lock_owner(const std::string& lock) {
  std::ifstream in(lock);
  long pid = -1;
  in >> pid;
  return in ? static_cast<pid_t>(pid) : -1;
}

// A lock file whose server is no longer running.
bool stale(const std::string& lock) {
  if (!fs::exists(lock)) return false;
  pid_t owner = lock_owner(lock);
  return owner > 0 && kill(owner, 0) != 0 && errno == ESRCH;
}

// A private X server for the tests of this file.
class XServer {
 public:
  static XServer& get() {
    static XServer server;
    return server;
  }
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  const std::string& why() const { return why_; }
  // A tool the set-up installs is missing: the tests fail rather than skip.
  bool tool_missing() const { return tool_missing_; }

 private:
  XServer() {
    std::optional<fs::path> xvfb = find_program("Xvfb");
    if (!xvfb) {
      why_ = "Xvfb (package xvfb) is not installed";
      tool_missing_ = true;
      return;
    }
    if (!find_program("xdotool")) {
      why_ = "xdotool (package xdotool) is not installed";
      tool_missing_ = true;
      return;
    }
    dir_ = kdjtest::temp_dir();
    for (int n = 60 + getpid() % 200; n < 400; ++n) {
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      if (stale(lock)) {
        // Left by a server that was killed: its number is free again, as X servers take it.
        fs::remove(lock);
        fs::remove(socket);
      }
      if (fs::exists(socket) || fs::exists(lock)) continue;
      server_.emplace(std::vector<std::string>{xvfb->string(), ":" + std::to_string(n), "-screen",
                                               "0", "1280x1024x24", "-nolisten", "tcp"},
                      std::vector<std::string>{}, dir_, dir_ / "out", dir_ / "err");
      auto deadline = std::chrono::steady_clock::now() + 15s;
      // Tests run side by side: the display is ours only when its lock names our server.
      while (server_->running() && !(fs::exists(socket) && lock_owner(lock) == server_->pid()) &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
      if (server_->running() && fs::exists(socket) && lock_owner(lock) == server_->pid()) {
        display_ = ":" + std::to_string(n);
        return;
      }
      server_.reset();
    }
    why_ = "no X display number was free for Xvfb";
  }

  fs::path dir_;
  std::optional<Child> server_;
  std::string display_, why_;
  bool tool_missing_ = false;
};

// Runs a tool on the test display; its standard output.
std::string tool(const std::vector<std::string>& argv) {
  fs::path dir = kdjtest::temp_dir();
  Child c(argv, {"DISPLAY=" + XServer::get().display()}, dir, dir / "out", dir / "err");
  c.wait(30s);
  std::string out = read_file(dir / "out");
  fs::remove_all(dir);
  return out;
}

// The runner's messages as kdj gives them: in its own name.
std::string as_kdj(std::string text) {
  const std::string runner = "kdj-replay";
  for (size_t at; (at = text.find(runner)) != std::string::npos;)
    text.replace(at, runner.size(), "kdj");
  return text;
}

size_t difference(const Pixels& a, const Pixels& b) {
  if (a.size() != b.size()) return 640 * 400;
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += (a[i] != 0) != (b[i] != 0);
  return n;
}

// A client of the test display through Xlib, loaded at run time (its declarations are not
// needed: the few calls are typed here, and the close request's event laid out).
class Xlib {
 public:
  explicit Xlib(const std::string& display) {
    lib_ = dlopen("libX11.so.6", RTLD_NOW);
    if (!lib_) return;
    load(open_, "XOpenDisplay");
    load(close_, "XCloseDisplay");
    load(intern_, "XInternAtom");
    load(send_, "XSendEvent");
    load(sync_, "XSync");
    load(geometry_, "XGetGeometry");
    load(get_image_, "XGetImage");
    load(get_pixel_, "XGetPixel");
    load(destroy_image_, "XDestroyImage");
    load(set_error_handler_, "XSetErrorHandler");
    // A window gone (its program ended) is an error of the request, not the test's end.
    if (set_error_handler_) set_error_handler_(+[](void*, void*) { return 0; });
    if (open_ && close_ && intern_ && send_ && sync_ && geometry_ && get_image_ && get_pixel_ &&
        destroy_image_)
      display_ = open_(display.c_str());
  }
  ~Xlib() {
    if (display_) close_(display_);
    if (lib_) dlclose(lib_);
  }
  Xlib(const Xlib&) = delete;
  Xlib& operator=(const Xlib&) = delete;
  bool ok() const { return display_ != nullptr; }

  // The window's size and its pixels, lit where the colour is light; empty when unreadable.
  Pixels window_pixels(unsigned long window, unsigned& w, unsigned& h) {
    unsigned long root;
    int x, y;
    unsigned border, depth;
    w = h = 0;
    if (!geometry_(display_, window, &root, &x, &y, &w, &h, &border, &depth)) return {};
    void* image = get_image_(display_, window, 0, 0, w, h, ~0UL, kZPixmap);
    if (!image) return {};
    Pixels pixels(static_cast<size_t>(w) * h);
    for (unsigned py = 0; py < h; ++py) {
      for (unsigned px = 0; px < w; ++px) {
        unsigned long v = get_pixel_(image, static_cast<int>(px), static_cast<int>(py));
        pixels[py * w + px] = ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) > 3 * 127;
      }
    }
    destroy_image_(image);
    return pixels;
  }

  // The window's pixels at one per screen pixel, lit where the colour is light; empty
  // unless the window is 640 x 400 times the scale and every screen pixel a solid square.
  Pixels screen(unsigned long window, int scale) {
    unsigned long root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    if (!geometry_(display_, window, &root, &x, &y, &w, &h, &border, &depth)) return {};
    if (w != 640u * scale || h != 400u * scale) return {};
    void* image = get_image_(display_, window, 0, 0, w, h, ~0UL, kZPixmap);
    if (!image) return {};
    auto lit = [&](int px, int py) {
      unsigned long v = get_pixel_(image, px, py);
      return ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) > 3 * 127;
    };
    Pixels pixels(640 * 400);
    bool solid = true;
    for (int sy = 0; sy < 400 && solid; ++sy) {
      for (int sx = 0; sx < 640 && solid; ++sx) {
        bool v = lit(sx * scale, sy * scale);
        for (int d = 1; d < scale * scale; ++d)
          solid = solid && lit(sx * scale + d % scale, sy * scale + d / scale) == v;
        pixels[sy * 640 + sx] = v;
      }
    }
    destroy_image_(image);
    return solid ? pixels : Pixels{};
  }

  // The window manager's close request, as a title bar's close button sends it.
  bool request_close(unsigned long window) {
    struct ClientMessage {
      int type;
      unsigned long serial;
      int send_event;
      void* display;
      unsigned long window, message_type;
      int format;
      long data[5];
    };
    union Event {
      ClientMessage client;
      long pad[24];
    };
    Event e{};
    e.client.type = kClientMessage;
    e.client.window = window;
    e.client.message_type = intern_(display_, "WM_PROTOCOLS", 0);
    e.client.format = 32;
    e.client.data[0] = static_cast<long>(intern_(display_, "WM_DELETE_WINDOW", 0));
    bool sent = send_(display_, window, 0, 0, &e) != 0;
    sync_(display_, 0);
    return sent;
  }

 private:
  static constexpr int kZPixmap = 2;
  static constexpr int kClientMessage = 33;
  template <typename F>
  void load(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib_, name));
  }

  void* lib_ = nullptr;
  void* display_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  unsigned long (*intern_)(void*, const char*, int) = nullptr;
  int (*send_)(void*, unsigned long, int, long, void*) = nullptr;
  int (*sync_)(void*, int) = nullptr;
  int (*geometry_)(void*, unsigned long, unsigned long*, int*, int*, unsigned*, unsigned*,
                   unsigned*, unsigned*) = nullptr;
  void* (*get_image_)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long,
                      int) = nullptr;
  unsigned long (*get_pixel_)(void*, int, int) = nullptr;
  int (*destroy_image_)(void*) = nullptr;
  using ErrorHandler = int (*)(void*, void*);
  ErrorHandler (*set_error_handler_)(ErrorHandler) = nullptr;
};

// A small double-byte font: two rows of the first code block.
std::string test_font() {
  return kdjtest::fontx2_double("WINDOWTS", 16, 16, {{0x8140, 0x81FC}, {0x8240, 0x82FC}});
}

// What kdj-replay shows on the test font (or another one, with options after its name)
// after the script, in both phases of the blinking cursors.
std::vector<Pixels> replay_shots(const std::string& script, const std::string& font = test_font(),
                                 const std::string& options = "") {
  fs::path dir = kdjtest::temp_dir();
  kdjtest::write_file(dir / "TEST.FNT", font);
  kdjtest::ReplayResult r = kdjtest::run_replay(script + "shot a\nticks 8\nwait\nshot b\n",
                                                "TEST.FNT" + options, {}, dir);
  std::vector<Pixels> screens = {r.pbm_pixels("a"), r.pbm_pixels("b")};
  fs::remove_all(dir);
  return screens;
}

// The same after keys typed by hand: each waits until the program finds the buffer empty.
std::vector<Pixels> replay_screens(const std::vector<std::string>& keys) {
  std::string script;
  for (const std::string& k : keys) script += "key " + k + "\n";
  return replay_shots(script);
}

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kKdj)) << kKdj << " is not built";
    dir_ = kdjtest::temp_dir();
    kdjtest::write_file(dir_ / "TEST.FNT", test_font());
  }
  void TearDown() override {
    x_.reset();
    kdj_.reset();
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Starts kdj on the font in a window and waits for the window to show. launcher: a
  // program that sets something up and then runs kdj in its own process (prlimit).
  void start(int scale = 1, const std::vector<int>& closed = {},
             const std::vector<std::string>& launcher = {},
             const std::vector<std::string>& options = {}) {
    scale_ = scale;
    // The pointer waits where the window will open, so that it enters it without moving.
    tool({"xdotool", "mousemove", "640", "512"});
    // The display's libraries (D-Bus for the input method, the GL driver that SDL unloads)
    // keep allocations that the leak checker of a sanitizer build cannot attribute; the
    // program's own code is leak-checked through kdj-replay.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> e = {
        "DISPLAY=" + XServer::get().display(),
        "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
        "KDJ_SCALE=" + std::to_string(scale), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
        "SDL_AUDIODRIVER=dummy",
        // Standard error is a file: the messages a box would show are written down instead.
        "KDJ_MESSAGE_LOG=" + (dir_ / "messages").string()};
    std::vector<std::string> argv = launcher;
    argv.insert(argv.end(), {kKdj.string(), "TEST.FNT"});
    argv.insert(argv.end(), options.begin(), options.end());
    kdj_.emplace(argv, e, dir_, dir_ / "stdout", dir_ / "stderr", closed);
    std::string found = tool({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible",
                              "--pid", std::to_string(kdj_->pid())});
    window_ = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window_.empty()) << "no window; stderr: " << read_file(dir_ / "stderr");
    tool({"xdotool", "windowfocus", "--sync", window_});
    x_.emplace(XServer::get().display());
    ASSERT_TRUE(x_->ok()) << "cannot reach the display through libX11";
  }

  // Waits until the window shows one of the screens; false (with the closest difference
  // reported) when it never does.
  void expect_window_shows(const std::vector<Pixels>& screens, const std::string& what) {
    for (const Pixels& s : screens) ASSERT_EQ(s.size(), 640u * 400) << "replay shot missing";
    size_t best = 640 * 400;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    Pixels shown;
    do {
      shown = x_->screen(std::stoul(window_), scale_);
      for (const Pixels& s : screens) best = std::min(best, difference(shown, s));
      if (best == 0) return;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline && kdj_->running());
    fs::path file = dir_ / "window.pbm";
    if (shown.size() == 640u * 400) {
      std::string pbm = "P1\n640 400\n";
      for (size_t i = 0; i < shown.size(); ++i)
        pbm += (shown[i] ? "1" : "0") + std::string(i % 640 == 639 ? "\n" : "");
      kdjtest::write_file(file, pbm);
    }
    ADD_FAILURE() << what << ": the window differs from kdj-replay's screen in " << best
                  << " pixels (last screenshot " << file << ")";
  }

  // From the start, a rebuild through the code map with one code toggled, where its new file
  // cannot be written: the wait status once kdj has ended.
  std::optional<int> rebuild_and_wait() {
    expect_window_shows(replay_screens({}), "at start");
    keys({"ctrl+q", "ctrl+p"});
    expect_window_shows(replay_screens({"^Q ^P"}), "the code map");
    keys({"space", "shift+Return"});
    return acknowledge_final_screen(": the editor ended");
  }

  // The window's title once it contains `part` (the program's own sign of what it shows), or
  // the last title seen.
  std::string title_with(const std::string& part) {
    std::string title;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    do {
      title = tool({"xdotool", "getwindowname", window_});
      if (title.find(part) != std::string::npos) break;
      std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline && kdj_->running());
    return title;
  }

  // After a run-time error the window stays on the final text screen, its title saying what
  // happened, until a key: the wait status once kdj has ended then.
  std::optional<int> acknowledge_final_screen(const std::string& what) {
    const std::string title = title_with("a key closes the window");
    EXPECT_NE(title.find(what), std::string::npos) << title;
    EXPECT_TRUE(kdj_->running()) << "the window did not stay";
    // The text screen: the message's line at the top, nothing below its lines.
    unsigned w = 0, h = 0;
    const Pixels shown = x_->window_pixels(std::stoul(window_), w, h);
    EXPECT_EQ(w, 640u * scale_);
    size_t top = 0, below = 0;
    for (size_t i = 0; i < shown.size() && w > 0; ++i)
      (i / w < 16u * scale_ ? top : i / w >= 64u * scale_ ? below : top) += shown[i] ? 1 : 0;
    EXPECT_GT(top, 0u) << "no text at the top of the window";
    EXPECT_EQ(below, 0u) << "more than the text screen";
    keys({"space"});
    return kdj_->wait(20s);
  }

  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "60"};
    argv.insert(argv.end(), names.begin(), names.end());
    tool(argv);
  }

  fs::path dir_;
  std::optional<Child> kdj_;
  std::string window_;
  int scale_ = 1;
  std::optional<Xlib> x_;
};

// Over SSH: no window can be opened, and kdj says so before the program starts. With no
// graphics mode asked for, the program runs and ends with its own message, as the runner's.
TEST_F(Desktop, WithoutADisplayKdjSaysSoAndNamesTheRunner) {
  Child c({kKdj.string(), "TEST.FNT"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, dir_,
          dir_ / "stdout", dir_ / "stderr");
  std::optional<int> status = c.wait(30s);
  ASSERT_TRUE(status) << "kdj did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_EQ(read_file(dir_ / "stdout"), "");
  EXPECT_EQ(read_file(dir_ / "stderr"),
            "kdj: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set); "
            "kdj-replay runs the editor without one\n");

  kdjtest::ReplayResult expected = kdjtest::run_replay("", "TEST.FNT", {"--modes", "none"}, dir_);
  Child none({kKdj.string(), "TEST.FNT"},
             {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "KDJ_MODES=none"}, dir_,
             dir_ / "stdout", dir_ / "stderr");
  status = none.wait(30s);
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 6);  // a numbered message ended it at start-up
  EXPECT_EQ(expected.exit_code, 6);
  EXPECT_EQ(read_file(dir_ / "stdout"), expected.out);
  EXPECT_NE(expected.out.find("Non support display mode."), std::string::npos);
  EXPECT_EQ(read_file(dir_ / "stderr"), "");
}

// After the program's own start-up text, kdj adds the line the runner adds, in its own name:
// the font as given and why it did not open.
TEST_F(Desktop, AFailedStartNamesTheFileAndTheReasonAsTheRunnerDoes) {
  fs::copy_file(kdjtest::fixture_font("ILGZ32XB.FNT"), dir_ / "big.fnt");
  fs::copy_file(fs::path(KDJ_SOURCE_DIR) / "tests/screens/banner-select-mode.png",
                dir_ / "picture.fnt");
  fs::create_directory(dir_ / "folder.fnt");
  const std::vector<std::vector<std::string>> cases = {
      {}, {"missing.fnt"}, {"picture.fnt"}, {"folder.fnt"}, {"big.fnt"}, {"big.fnt", "/vm=74"}};
  for (const std::vector<std::string>& args : cases) {
    std::string command_line;
    for (const std::string& a : args) command_line += (command_line.empty() ? "" : " ") + a;
    SCOPED_TRACE(command_line);
    const kdjtest::ReplayResult expected = kdjtest::run_replay("", command_line, {}, dir_);
    std::vector<std::string> argv = {kKdj.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child(argv,
                {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "KDJ_MODES=none",
                 "SDL_AUDIODRIVER=dummy"},
                dir_, dir_ / "stdout", dir_ / "stderr");
    std::optional<int> status = child.wait(30s);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), expected.exit_code);
    EXPECT_EQ(read_file(dir_ / "stdout"), expected.out);
    const std::string err = as_kdj(expected.err);
    ASSERT_EQ(err.rfind("kdj: ", 0), 0u) << expected.err;
    EXPECT_EQ(read_file(dir_ / "stderr"), err);
  }
}

// A font over 24 dots: the program's message 3 on standard output, then the desktop's hint
// on the option on standard error; with the option the font opens (here: no display, so the
// program ends with its own message and no hint).
TEST_F(Desktop, AFontOver24DotsGetsAHintOnTheOption) {
  kdjtest::write_file(dir_ / "BIG.FNT", kdjtest::fontx2_double("BIG", 32, 32, {{0x8140, 0x817E}}));
  const std::vector<std::string> no_display = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                               "KDJ_MODES=none"};
  {
    const kdjtest::ReplayResult expected = kdjtest::run_replay("", "BIG.FNT", {}, dir_);
    ASSERT_EQ(expected.out, "Font size over (Only 24 x 24 or smaller).\r\n");
    Child c({kKdj.string(), "BIG.FNT"}, no_display, dir_, dir_ / "stdout", dir_ / "stderr");
    std::optional<int> status = c.wait(30s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == expected.exit_code);
    EXPECT_EQ(expected.exit_code, 6);
    EXPECT_EQ(read_file(dir_ / "stdout"), expected.out);
    EXPECT_EQ(read_file(dir_ / "stderr"), "kdj: BIG.FNT: a 32 x 32 font: open it with /BIG\n");
  }
  {
    const kdjtest::ReplayResult expected =
        kdjtest::run_replay("", "BIG.FNT /BIG", {"--modes", "none"}, dir_);
    Child c({kKdj.string(), "BIG.FNT", "/BIG"}, no_display, dir_, dir_ / "stdout", dir_ / "stderr");
    std::optional<int> status = c.wait(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(read_file(dir_ / "stdout"), expected.out);
    EXPECT_NE(expected.out.find("Non support display mode."), std::string::npos);
    EXPECT_EQ(read_file(dir_ / "stderr"), "");
  }
}

TEST_F(Desktop, ArgumentsReachTheProgramJoinedBySingleBlanks) {
  struct Case {
    std::vector<std::string> args;
    std::string command_line;
  };
  const Case cases[] = {
      {{}, ""},
      {{"MISSING.FNT"}, "MISSING.FNT"},
      {{"MISSING.FNT", "/VM=74"}, "MISSING.FNT /VM=74"},
      {{"\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88.FNT"},  // フォント.FNT
       "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88.FNT"},
  };
  bool beeped = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    kdjtest::ReplayResult expected = kdjtest::run_replay("", c.command_line, {}, dir_);
    std::vector<std::string> argv = {kKdj.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The missing file's beep finds whatever sound device there is, or none: either way
    // the console stays as the runner's.
    Child child(argv, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "KDJ_MODES=none"}, dir_,
                dir_ / "stdout", dir_ / "stderr");
    std::optional<int> status = child.wait(30s);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), expected.exit_code);
    EXPECT_NE(expected.exit_code, 0);
    EXPECT_EQ(read_file(dir_ / "stdout"), expected.out);
    EXPECT_EQ(read_file(dir_ / "stderr"), as_kdj(expected.err));
    EXPECT_FALSE(expected.out.empty());
    beeped |= expected.trace.find("beep ") != std::string::npos;
  }
  EXPECT_TRUE(beeped);
}

// --help (or -h), --version and -- are kdj's own, before the program; every other argument
// reaches the program, which then ends as kdj-replay's does on the same command line.
TEST_F(Desktop, OwnOptionsAreHandledBeforeTheProgramStarts) {
  struct Case {
    std::vector<std::string> args;
    std::string out;           // the start of standard output; empty: as kdj-replay's
    std::string command_line;  // what the program gets otherwise
  };
  const std::string usage = "Usage: kdj FONT [/VM=xx] [/BIG] [/UNI | /SJIS]\n";
  const std::string version = std::string("kdj ") + KDJ_VERSION + "\n";
  const Case cases[] = {
      {{"--help"}, usage, ""},
      {{"-h"}, usage, ""},
      {{"MISSING.FNT", "--help"}, usage, ""},
      {{"--version"}, version, ""},
      {{"--", "--help"}, "", "--help"},
      {{"--", "-h", "/VM=74"}, "", "-h /VM=74"},
      {{"--", "--"}, "", "--"},
      {{"--"}, "", ""},
      {{"--", "--bogus"}, "", "--bogus"},
      {{"-VM=74"}, "", "-VM=74"},
      {{"MISSING.FNT", "-big", "-Uni", "-sjis"}, "", "MISSING.FNT -big -Uni -sjis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    std::vector<std::string> argv = {kKdj.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Child child(argv,
                {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "KDJ_MODES=none",
                 "SDL_AUDIODRIVER=dummy"},
                dir_, dir_ / "stdout", dir_ / "stderr");
    std::optional<int> status = child.wait(30s);
    ASSERT_TRUE(status && WIFEXITED(*status));
    const std::string out = read_file(dir_ / "stdout");
    if (!c.out.empty()) {
      EXPECT_EQ(WEXITSTATUS(*status), 0);
      EXPECT_EQ(out.substr(0, c.out.size()), c.out);
      continue;
    }
    kdjtest::ReplayResult expected = kdjtest::run_replay("", c.command_line, {}, dir_);
    EXPECT_EQ(out, expected.out);
    EXPECT_EQ(WEXITSTATUS(*status), expected.exit_code);
    EXPECT_NE(expected.exit_code, 0);
  }
}

// An argument that starts with "-" and is none of kdj's options nor the editor's is refused
// before the program starts; after "--" it is a name.
TEST_F(Desktop, AnUnknownOptionIsRefused) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"TEST.FNT", "-x"}, {"-", "TEST.FNT"}, {"-BIGGER", "TEST.FNT"}}) {
    SCOPED_TRACE(args.front());
    std::vector<std::string> argv = {kKdj.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child(argv, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "KDJ_MODES=none"}, dir_,
                dir_ / "stdout", dir_ / "stderr");
    std::optional<int> status = child.wait(30s);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    EXPECT_EQ(read_file(dir_ / "stdout"), "");
    const std::string unknown = args.size() > 1 && args[0] == "TEST.FNT" ? args[1] : args[0];
    EXPECT_EQ(read_file(dir_ / "stderr"),
              "kdj: unknown option " + unknown +
                  " (a FONT of that name follows --)\nUsage: kdj FONT [/VM=xx] [/BIG] [/UNI | "
                  "/SJIS]\n       kdj [--help | --version]\n");
  }
}

TEST_F(Desktop, EachArgumentNamesExactlyOneFile) {
  // Without a display the program opens the font, then ends for want of a graphics mode; a
  // font not found ends it before.
  const std::string opened = kdjtest::run_replay("", "TEST.FNT", {"--modes", "none"}, dir_).out;
  const std::string not_found = kdjtest::run_replay("", "MISSING.FNT", {}, dir_).out;
  ASSERT_NE(opened, not_found);
  struct Case {
    std::string file;  // the one file there is besides TEST.FNT
    std::string argument;
    bool opens;
  };
  const Case cases[] = {
      {"notes 2024.fnt", "notes 2024.fnt", true},
      {"notes", "notes 2024.fnt", false},
      {"x\xE2\x80\x94y.fnt", "x\xE2\x80\x94y.fnt", true},   // x—y
      {"x\xE2\x80\x95y.fnt", "x\xE2\x80\x94y.fnt", false},  // x―y is another file
      {"a\\b.fnt", "a\\b.fnt", true},
      {"a/b.fnt", "a\\b.fnt", false},
      {"a\rb.fnt", "a\rb.fnt", true},
      {"a", "a\rb.fnt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const fs::path dir = kdjtest::temp_dir();
    fs::create_directories((dir / c.file).parent_path());
    kdjtest::write_file(dir / c.file, test_font());
    Child child({kKdj.string(), c.argument},
                {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "KDJ_MODES=none",
                 "SDL_AUDIODRIVER=dummy"},
                dir, dir_ / "stdout", dir_ / "stderr");
    std::optional<int> status = child.wait(30s);
    ASSERT_TRUE(status);
    // Either way a message ends it at start-up.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 6);
    EXPECT_EQ(read_file(dir_ / "stdout"), c.opens ? opened : not_found);
    EXPECT_TRUE(read_file(dir / c.file) == test_font());
    fs::remove_all(dir);
  }
}

TEST_F(Desktop, TheErrorBeepSoundsAsSquareWaveNotes) {
  // SDL's disk driver stands in for a sound device: it writes what would sound to a file.
  fs::path sound = dir_ / "sound.raw";
  Child c({kKdj.string(), "MISSING.FNT"},
          {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "KDJ_MODES=none",
           "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string()},
          dir_, dir_ / "stdout", dir_ / "stderr");
  ASSERT_TRUE(c.wait(30s));
  std::string raw = read_file(sound);
  ASSERT_FALSE(raw.empty()) << "SDL's disk audio driver wrote nothing to " << sound;
  std::vector<int16_t> samples(raw.size() / 2);
  std::memcpy(samples.data(), raw.data(), samples.size() * 2);
  // "L64T142O4C<A": two notes of 60 / 142 * 4 / 64 s, each sounding 7/8 of it, C at
  // 523.25 Hz, then A at 440 Hz, at 44100 samples a second.
  const double sounding = 60.0 / 142 * 4 / 64 * 7 / 8 * 44100;
  const double length = 60.0 / 142 * 4 / 64 * 44100;
  auto flips = [&](size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < samples.size(); ++i)
      n += (samples[i] > 0) != (samples[i - 1] > 0);
    return n;
  };
  size_t lit = 0;
  for (int16_t v : samples) lit += v != 0;
  EXPECT_NEAR(static_cast<double>(lit), 2 * sounding, 3);
  // The device may play silence before the notes are queued.
  size_t start = 0;
  while (start < samples.size() && samples[start] == 0) ++start;
  EXPECT_NEAR(flips(start, start + static_cast<size_t>(sounding)), 2 * 523.25 * sounding / 44100,
              2);
  EXPECT_NEAR(
      flips(start + static_cast<size_t>(length), start + static_cast<size_t>(length + sounding)),
      2 * 440.0 * sounding / 44100, 2);
}

class DesktopWindow : public Desktop {
 protected:
  void SetUp() override {
    if (!XServer::get().ok()) {
      if (XServer::get().tool_missing()) FAIL() << XServer::get().why();
      GTEST_SKIP() << XServer::get().why();
    }
    Desktop::SetUp();
  }
};

TEST_F(DesktopWindow, ShowsTheScreenAndFollowsTheKeys) {
  ASSERT_NO_FATAL_FAILURE(start());
  expect_window_shows(replay_screens({}), "at start");
  keys({"Right", "Right", "Down", "Next"});
  expect_window_shows(replay_screens({"Right", "Right", "Down", "PgDn"}), "after keys");
  keys({"Prior", "Home", "Left"});
  expect_window_shows(replay_screens({"Right", "Right", "Down", "PgDn", "PgUp", "Home", "Left"}),
                      "after more keys");
}

TEST_F(DesktopWindow, ClosingTheWindowIsEscAndTheProgramAsksFirst) {
  ASSERT_NO_FATAL_FAILURE(start());
  expect_window_shows(replay_screens({}), "at start");
  ASSERT_TRUE(x_->request_close(std::stoul(window_)));
  expect_window_shows(replay_screens({"Esc"}), "after the close request");
  EXPECT_TRUE(kdj_->running());
}

TEST_F(DesktopWindow, AnsweringYesToTheCloseRequestEndsTheProgramAsTheRunnerDoes) {
  ASSERT_NO_FATAL_FAILURE(start());
  expect_window_shows(replay_screens({}), "at start");
  ASSERT_TRUE(x_->request_close(std::stoul(window_)));
  expect_window_shows(replay_screens({"Esc"}), "after the close request");
  tool({"xdotool", "type", "y"});
  std::optional<int> status = kdj_->wait(20s);
  ASSERT_TRUE(status) << "kdj still runs after the answer";
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  fs::path replay_dir = kdjtest::temp_dir();
  kdjtest::write_file(replay_dir / "TEST.FNT", test_font());
  kdjtest::ReplayResult expected =
      kdjtest::run_replay("key Esc\nkey y\n", "TEST.FNT", {}, replay_dir);
  EXPECT_EQ(expected.exit_code, 0);
  EXPECT_EQ(read_file(dir_ / "stdout"), expected.out);
  EXPECT_EQ(read_file(dir_ / "TEST.FNT"), test_font());
  fs::remove_all(replay_dir);
  // The window went with the graphics mode.
  EXPECT_EQ(tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(kdj_->pid())}), "");
}

TEST_F(DesktopWindow, TypedDoubleByteCharacterJumpsToItsCode) {
  ASSERT_NO_FATAL_FAILURE(start());
  expect_window_shows(replay_screens({}), "at start");
  keys({"F3"});
  expect_window_shows(replay_screens({"F3"}), "the jump field");
  // xdotool binds a spare key to the character for the moment of the press; a long press
  // lets the program read it before the binding is undone.
  tool({"xdotool", "type", "--delay", "400", "\xE3\x81\x82"});  // あ, Shift-JIS 82A0h
  keys({"Return"});
  std::vector<Pixels> jumped = replay_shots("key F3\ntext \xE3\x81\x82\nkey Enter\n");
  EXPECT_NE(jumped, replay_screens({}));
  expect_window_shows(jumped, "after the jump");
}

// A Unicode-coded font shows code points, read so by itself; /UNI reads a Shift-JIS font so.
TEST_F(DesktopWindow, AUnicodeCodedFontShowsItsCodePoints) {
  const std::string unicode = read_file(kdjtest::fixture_font("unscii-8.fnt"));
  ASSERT_FALSE(unicode.empty());
  kdjtest::write_file(dir_ / "TEST.FNT", unicode);
  ASSERT_NO_FATAL_FAILURE(start());
  expect_window_shows(replay_shots("", unicode), "at start");
  keys({"Right", "Return"});
  expect_window_shows(replay_shots("key Right\nkey Enter\n", unicode), "in the dot editor");
}

TEST_F(DesktopWindow, TheCodingOptionReachesTheProgram) {
  ASSERT_NO_FATAL_FAILURE(start(1, {}, {}, {"/UNI"}));
  const std::vector<Pixels> forced = replay_shots("", test_font(), " /UNI");
  EXPECT_NE(forced, replay_screens({}));
  expect_window_shows(forced, "at start");
}

TEST_F(DesktopWindow, ShiftHeldDrawsInTheDotEditor) {
  ASSERT_NO_FATAL_FAILURE(start());
  expect_window_shows(replay_screens({}), "at start");
  keys({"Right", "Return"});
  expect_window_shows(replay_screens({"Right", "Enter"}), "in the dot editor");
  tool({"xdotool", "keydown", "Shift_L"});
  keys({"Down", "Down", "Right"});
  tool({"xdotool", "keyup", "Shift_L"});
  keys({"Right"});
  std::vector<Pixels> drawn = replay_shots(
      "key Right\nkey Enter\nhold shift\nkey Down\nkey Down\nkey Right\nrelease shift\n"
      "key Right\n");
  EXPECT_NE(drawn, replay_screens({"Right", "Enter", "Down", "Down", "Right", "Right"}));
  expect_window_shows(drawn, "after drawing with Shift held");
}

// Ctrl+Z, Shift+Ctrl+Z and Ctrl+Y reach the dot editor as kdj-replay's ^Z, S-^Z and ^Y: the
// same screens after each, the same glyph saved.
TEST_F(DesktopWindow, UndoAndRedoInTheDotEditorAsTheRunnerDoes) {
  struct Step {
    std::vector<std::string> window;  // xdotool key names
    std::string script;               // the same for kdj-replay
  };
  const std::vector<Step> steps = {
      {{"Return", "space", "Right", "space", "Down"},
       "key Enter\nkey Space\nkey Right\nkey Space\nkey Down\n"},
      {{"ctrl+z"}, "key ^Z\n"},
      {{"ctrl+z"}, "key ^Z\n"},
      {{"shift+ctrl+z"}, "key S-^Z\n"},
      {{"ctrl+y"}, "key ^Y\n"},
      {{"ctrl+z"}, "key ^Z\n"},
  };
  ASSERT_NO_FATAL_FAILURE(start());
  expect_window_shows(replay_screens({}), "at start");
  std::string script;
  std::vector<Pixels> previous;
  for (const Step& step : steps) {
    keys(step.window);
    script += step.script;
    const std::vector<Pixels> expected = replay_shots(script);
    EXPECT_NE(expected, previous) << "\"" << step.script << "\" changes the screen";
    expect_window_shows(expected, "after \"" + script + "\"");
    previous = expected;
  }
  keys({"Escape", "c", "y"});
  expect_window_shows(replay_shots(script + "key Esc\nkey c\nkey y\n"), "after the save");
  keys({"Escape", "y"});
  std::optional<int> status = kdj_->wait(20s);
  ASSERT_TRUE(status) << "kdj still runs after the answer";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
  fs::path replay_dir = kdjtest::temp_dir();
  kdjtest::write_file(replay_dir / "TEST.FNT", test_font());
  kdjtest::run_replay(script + "key Esc\nkey c\nkey y\nkey Esc\nkey y\n", "TEST.FNT", {},
                      replay_dir);
  const std::string saved = read_file(dir_ / "TEST.FNT");
  EXPECT_NE(saved, test_font()) << "the glyph as redone was saved";
  EXPECT_EQ(saved, read_file(replay_dir / "TEST.FNT"));
  fs::remove_all(replay_dir);
}

// The program's dot cursor goes where the pointer is: when the dot editor opens, and after
// the pointer left the window and came back, a click on a cell of the magnifier sets that cell's
// dot, and a click outside the magnifier sets none (the cursor stops at the magnifier's edge, as
// the editor's does).
TEST_F(DesktopWindow, AClickSetsTheDotUnderThePointerAtScaleTwo) {
  ASSERT_NO_FATAL_FAILURE(start(2));
  expect_window_shows(replay_screens({}), "at start");
  // The pointer wanders over the character table, which reads no mouse; the dot editor then
  // starts at 0, 0, and pointing (no click) at dot (3, 4) puts its cursor there.
  for (const char* at : {"100", "700", "300"})
    tool({"xdotool", "mousemove", "--window", window_, at, "500"});
  keys({"Return"});
  expect_window_shows(replay_screens({"Enter"}), "in the dot editor");
  tool({"xdotool", "mousemove", "--window", window_, std::to_string((80 + 3 * 8 + 1) * 2),
        std::to_string((64 + 4 * 8 + 6) * 2)});
  expect_window_shows(
      replay_screens({"Enter", "Right", "Right", "Right", "Down", "Down", "Down", "Down"}),
      "pointing at dot (3, 4)");
  tool({"xdotool", "mousemove", "--window", window_, "30", "30"});
  tool({"xdotool", "mousemove", "640", "1010"});  // below the window
  // Dot (12, 12) of the magnifier: cells of 8 screen pixels from (80, 64), 2 window pixels each.
  tool({"xdotool", "mousemove", "--window", window_, std::to_string((80 + 12 * 8 + 5) * 2),
        std::to_string((64 + 12 * 8 + 2) * 2)});
  tool({"xdotool", "click", "1"});
  std::vector<std::string> keyed = {"Enter"};
  for (int i = 0; i < 12; ++i) keyed.insert(keyed.end(), {"Right", "Down"});
  keyed.push_back("Space");
  expect_window_shows(replay_screens(keyed), "after the click on dot (12, 12)");
  // Far right of the magnifier, on the preview: the cursor at the last column, no dot.
  tool({"xdotool", "mousemove", "--window", window_, std::to_string(400 * 2),
        std::to_string((64 + 12 * 8 + 2) * 2)});
  tool({"xdotool", "click", "1"});
  keyed.insert(keyed.end(), {"Right", "Right", "Right"});
  expect_window_shows(replay_screens(keyed), "after a click outside the magnifier");
}

// The title names the font; destroying the window (as xdotool windowclose does, with no close
// request) is the close button: a new window asks whether to end, and the glyph being edited
// is still there to save. No raw X error is printed.
TEST_F(DesktopWindow, ADestroyedWindowIsTheCloseButtonAndLosesNoWork) {
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(title_with("table"), "kdj - TEST.FNT - character table\n");
  expect_window_shows(replay_screens({}), "at start");
  keys({"ctrl+q", "ctrl+p"});
  EXPECT_EQ(title_with("map"), "kdj - TEST.FNT - code map\n");
  keys({"Escape"});
  EXPECT_EQ(title_with("table"), "kdj - TEST.FNT - character table\n");
  keys({"Return", "space"});
  EXPECT_EQ(title_with("editor"), "kdj - TEST.FNT - dot editor\n");
  expect_window_shows(replay_screens({"Enter", "Space"}), "a dot set");
  const std::string first = window_;
  tool({"xdotool", "windowclose", window_});
  std::string found;
  auto deadline = std::chrono::steady_clock::now() + 20s;
  do {
    found = tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(kdj_->pid())});
    found = found.substr(0, found.find('\n'));
    if (!found.empty() && found != first) break;
    std::this_thread::sleep_for(50ms);
  } while (std::chrono::steady_clock::now() < deadline && kdj_->running());
  ASSERT_TRUE(kdj_->running()) << read_file(dir_ / "stderr");
  ASSERT_NE(found, first);
  ASSERT_FALSE(found.empty()) << "no new window";
  window_ = found;
  tool({"xdotool", "windowfocus", "--sync", window_});
  expect_window_shows(replay_screens({"Enter", "Space", "Esc"}), "the new window");
  keys({"c", "y"});
  expect_window_shows(replay_screens({"Enter", "Space", "Esc", "c", "y"}), "saved");
  keys({"Escape", "y"});
  std::optional<int> status = kdj_->wait(20s);
  ASSERT_TRUE(status) << "kdj still runs after the answer";
  ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status << "; "
                                  << read_file(dir_ / "stderr");
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  const kdjtest::ReplayResult expected = kdjtest::run_replay(
      "key Enter\nkey Space\nkey Esc\nkey c\nkey y\nkey Esc\nkey y\n", "TEST.FNT", {}, [&] {
        fs::path d = kdjtest::temp_dir();
        kdjtest::write_file(d / "TEST.FNT", test_font());
        return d;
      }());
  EXPECT_NE(read_file(dir_ / "TEST.FNT"), test_font());
  EXPECT_EQ(read_file(dir_ / "TEST.FNT"), read_file(expected.dir / "TEST.FNT"));
  EXPECT_EQ(read_file(dir_ / "stderr"), "");
}

// Another program wrote the font while it was open: the save is refused and the program ends
// (status 7). The window stays on the final text screen, its title saying so, with the
// message in a box too (written down here), until a key.
TEST_F(DesktopWindow, ARefusedWriteKeepsTheWindowOnTheFinalTextScreen) {
  ASSERT_NO_FATAL_FAILURE(start());
  expect_window_shows(replay_screens({}), "at start");
  keys({"Return", "space"});
  expect_window_shows(replay_screens({"Enter", "Space"}), "a dot set");
  std::string other = test_font();
  other[other.size() - 1] = '\x5A';
  kdjtest::write_file(dir_ / "TEST.FNT", other);
  const auto later = fs::last_write_time(dir_ / "TEST.FNT") + std::chrono::seconds(10);
  fs::last_write_time(dir_ / "TEST.FNT", later);
  keys({"Escape", "c", "y"});
  std::optional<int> status = acknowledge_final_screen("the write was refused: the editor ended");
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 7);
  EXPECT_EQ(read_file(dir_ / "TEST.FNT"), other) << "the other program's write was lost";
  EXPECT_EQ(read_file(dir_ / "messages"),
            "kdj - TEST.FNT - the write was refused: the editor ended\n"
            "\xE6\x9B\xB8\xE3\x81\x8D\xE8\xBE\xBC\xE3\x81\xBF\xE3\x81\x8C\xE3\x81\xA7"
            "\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93.\n");  // 書き込みができません.
}

// KDJ_SCALE=4 would make a window of 2560 x 1600 on a display of 1280 x 1024: the largest
// scale that fits, and a line that says so.
TEST_F(DesktopWindow, AScaleTooLargeForTheDisplayIsFittedAndSaidSo) {
  ASSERT_NO_FATAL_FAILURE(start(4));
  scale_ = 2;
  expect_window_shows(replay_screens({}), "at scale 2");
  EXPECT_EQ(read_file(dir_ / "stderr"),
            "kdj: KDJ_SCALE=4 makes a window of 2560 x 1600, larger than the display's 1280 x "
            "1024: the scale is 2\n");
}

// Started from the desktop (standard error no terminal), a failed start shows its messages in
// a box too (here written down, as KDJ_MESSAGE_LOG asks); from a terminal it does not.
TEST_F(DesktopWindow, AFailedStartIsShownInAMessageBoxWithoutATerminal) {
  const fs::path log = dir_ / "messages";
  // As in start(): the display's libraries keep allocations the leak checker cannot attribute.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::vector<std::string> env = {
      "DISPLAY=" + XServer::get().display(),
      "WAYLAND_DISPLAY",
      "SDL_VIDEODRIVER",
      "SDL_AUDIODRIVER=dummy",
      "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
      "KDJ_MESSAGE_LOG=" + log.string()};
  Child c({kKdj.string(), "MISSING.FNT"}, env, dir_, dir_ / "stdout", dir_ / "stderr");
  std::optional<int> status = c.wait(30s);
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 6);
  EXPECT_EQ(read_file(log),
            "kdj - MISSING.FNT - cannot start\nFile($fontx) not found.\nkdj: MISSING.FNT: No "
            "such file or directory\n");
  fs::remove(log);
  const std::optional<fs::path> script = find_program("script");
  ASSERT_TRUE(script) << "script (util-linux) is not installed";
  Child tty({script->string(), "-qec", kKdj.string() + " MISSING.FNT", "/dev/null"}, env, dir_,
            dir_ / "stdout", dir_ / "stderr");
  status = tty.wait(30s);
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 6);
  EXPECT_FALSE(fs::exists(log));
}

// The fonts of today's display libraries in the window: each opened, scrolled, edited and
// saved, then rebuilt through the code map, every screen as kdj-replay shows it for the same
// keys and the files as it writes them.
TEST_F(DesktopWindow, TodaysFontsAreScrolledEditedAndRebuiltAsTheRunnerDoes) {
  struct Step {
    std::vector<std::string> window;  // xdotool key names; "+shift" holds Shift around them
    std::string script;               // the same for kdj-replay
  };
  const std::vector<Step> steps = {
      {{}, ""},
      {{"Next"}, "key PgDn\n"},
      {{"Return"}, "key Enter\n"},
      {{"+shift", "Down", "Right", "Right"},
       "hold shift\nkey Down\nkey Right\nkey Right\nrelease shift\n"},
      {{"Escape", "c", "y"}, "key Esc\nkey c\nkey y\n"},
      {{"ctrl+q", "ctrl+p"}, "key ^Q ^P\n"},
      {{"space", "Right", "Right", "space"}, "key Space\nkey Right\nkey Right\nkey Space\n"},
      {{"shift+Return"}, "key S-Enter\n"},
  };
  struct Case {
    const char* fixture;
    std::vector<std::string> options;
  };
  for (const Case& c : {Case{"ILGZ32XB.FNT", {"/BIG"}}, Case{"MDA_9x14.fnt", {}}}) {
    SCOPED_TRACE(c.fixture);
    const std::string font = read_file(kdjtest::fixture_font(c.fixture));
    ASSERT_FALSE(font.empty());
    std::string options;
    for (const std::string& o : c.options) options += " " + o;
    kdjtest::write_file(dir_ / "TEST.FNT", font);
    fs::remove(dir_ / "TEST.NEW");
    ASSERT_NO_FATAL_FAILURE(start(1, {}, {}, c.options));
    std::string script;
    for (const Step& step : steps) {
      std::vector<std::string> names = step.window;
      const bool shift = !names.empty() && names.front() == "+shift";
      if (shift) {
        names.erase(names.begin());
        tool({"xdotool", "keydown", "Shift_L"});
      }
      if (!names.empty()) keys(names);
      if (shift) tool({"xdotool", "keyup", "Shift_L"});
      script += step.script;
      expect_window_shows(replay_shots(script, font, options), "after \"" + script + "\"");
    }
    keys({"Escape", "y"});
    std::optional<int> status = kdj_->wait(20s);
    ASSERT_TRUE(status) << "kdj still runs after the answer";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "wait status " << *status << "; standard error: " << read_file(dir_ / "stderr");
    fs::path replay_dir = kdjtest::temp_dir();
    kdjtest::write_file(replay_dir / "TEST.FNT", font);
    const kdjtest::ReplayResult expected =
        kdjtest::run_replay(script + "key Esc\nkey y\n", "TEST.FNT" + options, {}, replay_dir);
    EXPECT_EQ(expected.exit_code, 0);
    const std::string saved = read_file(dir_ / "TEST.FNT");
    EXPECT_NE(saved, font) << "the edited glyph was saved";
    EXPECT_EQ(saved, read_file(replay_dir / "TEST.FNT"));
    EXPECT_FALSE(read_file(dir_ / "TEST.NEW").empty()) << "TEST.NEW was not written";
    EXPECT_EQ(read_file(dir_ / "TEST.NEW"), read_file(replay_dir / "TEST.NEW"));
    x_.reset();
    kdj_.reset();
  }
}

TEST_F(DesktopWindow, ClosedStandardDescriptorsNeverBecomeTheFontOrTheDisplay) {
  struct Case {
    std::vector<int> closed;
    bool new_is_folder;  // else read-only
  };
  // A rebuild onto a folder ends with "Path or File access error." on standard output; onto a
  // read-only file with 書き込みができません. on standard error, the console.
  const Case cases[] = {{{2}, false}, {{1}, true}, {{1, 2}, false}, {{1, 2}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.closed.size()) + (c.new_is_folder ? " folder" : " read-only"));
    if (c.new_is_folder) {
      fs::create_directory(dir_ / "TEST.NEW");
    } else {
      kdjtest::write_file(dir_ / "TEST.NEW", "keep");
      fs::permissions(dir_ / "TEST.NEW", fs::perms::owner_read | fs::perms::group_read);
    }
    ASSERT_NO_FATAL_FAILURE(start(1, c.closed));
    std::optional<int> status = rebuild_and_wait();
    ASSERT_TRUE(status) << "kdj still runs after the failed rebuild";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 7);  // a run-time error
    EXPECT_TRUE(read_file(dir_ / "TEST.FNT") == test_font()) << "the font was written";
    if (!c.new_is_folder) {
      EXPECT_EQ(read_file(dir_ / "TEST.NEW"), "keep");
    }
    fs::remove_all(dir_ / "TEST.NEW");
  }
}

// Under a file size limit a rebuild's write fails as on a full disk: the error trap's line,
// the previous TEST.NEW kept, the new file's bytes gone, the program ended by its trap.
TEST_F(DesktopWindow, AFileSizeLimitIsAFullDisk) {
  const std::optional<fs::path> prlimit = find_program("prlimit");
  ASSERT_TRUE(prlimit) << "prlimit (util-linux) is not installed";
  kdjtest::write_file(dir_ / "TEST.NEW", "OLDER");
  ASSERT_NO_FATAL_FAILURE(start(1, {}, {prlimit->string(), "--fsize=4096", "--"}));
  std::optional<int> status = rebuild_and_wait();
  ASSERT_TRUE(status) << "kdj still runs after the failed rebuild";
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 7);  // a run-time error ended the program
  const std::string err = read_file(dir_ / "stderr");
  EXPECT_NE(err.find(" 61番のエラー"), std::string::npos) << err;
  EXPECT_EQ(read_file(dir_ / "TEST.NEW"), "OLDER");
  EXPECT_TRUE(read_file(dir_ / "TEST.FNT") == test_font());
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_NE(entry.path().filename().string().rfind(".TEST.NEW.", 0), 0u) << entry.path();
}

TEST_F(DesktopWindow, AnyWindowSizeShowsThePictureClippedWhereItDoesNotFit) {
  ASSERT_NO_FATAL_FAILURE(start());
  expect_window_shows(replay_screens({}), "at start");
  // A window manager that ignores the size hints may make the window any size. Where the
  // screen does not fit, it is shown from its top or left edge; where it does, centred.
  struct Size {
    unsigned w, h;
  };
  const Size sizes[] = {{320, 600}, {639, 402}, {1000, 300}, {100, 100}, {1, 1}, {700, 500}};
  std::vector<std::string> typed;
  tool({"xdotool", "windowmove", "--sync", window_, "0", "0"});  // all of it on the display
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    tool({"xdotool", "windowsize", "--sync", window_, std::to_string(size.w),
          std::to_string(size.h)});
    keys({"Right"});
    typed.push_back("Right");
    const std::vector<Pixels> expected = replay_screens(typed);
    const int ox = size.w >= 640 ? static_cast<int>(size.w - 640) / 2 : 0;
    const int oy = size.h >= 400 ? static_cast<int>(size.h - 400) / 2 : 0;
    size_t best = SIZE_MAX;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    do {
      unsigned w = 0, h = 0;
      const Pixels shown = x_->window_pixels(std::stoul(window_), w, h);
      if (w == size.w && h == size.h && shown.size() == static_cast<size_t>(w) * h) {
        for (const Pixels& e : expected) {
          size_t differ = 0;
          for (unsigned y = 0; y < h; ++y) {
            for (unsigned x = 0; x < w; ++x) {
              const int sx = static_cast<int>(x) - ox, sy = static_cast<int>(y) - oy;
              const bool inside = sx >= 0 && sx < 640 && sy >= 0 && sy < 400;
              differ += shown[y * w + x] != (inside && e[sy * 640 + sx] != 0);
            }
          }
          best = std::min(best, differ);
        }
      }
      if (best == 0) break;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline && kdj_->running());
    ASSERT_TRUE(kdj_->running()) << "kdj ended; stderr: " << read_file(dir_ / "stderr");
    EXPECT_EQ(best, 0u);
  }
}

TEST_F(DesktopWindow, TerminationSignalEndsAtOnceLeavingTheFontAsItWas) {
  ASSERT_NO_FATAL_FAILURE(start());
  expect_window_shows(replay_screens({}), "at start");
  kill(kdj_->pid(), SIGTERM);
  std::optional<int> status = kdj_->wait(5s);
  ASSERT_TRUE(status) << "kdj still runs after SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
  EXPECT_EQ(read_file(dir_ / "TEST.FNT"), test_font());
  EXPECT_EQ(read_file(dir_ / "stderr"), "");
}

}  // namespace

namespace {

// The display's libraries keep allocations for the life of the process (D-Bus for the input
// method, the GL driver that SDL loads and unloads); the leak checker is told to ignore what
// is allocated while the window is in use.
struct IgnoreLibraryLeaks {
#if defined(__SANITIZE_ADDRESS__)
  IgnoreLibraryLeaks() {
    __lsan_disable();
  }
  ~IgnoreLibraryLeaks() {
    __lsan_enable();
  }
#endif
};

class WindowOnTheDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::get().ok()) {
      if (XServer::get().tool_missing()) FAIL() << XServer::get().why();
      GTEST_SKIP() << XServer::get().why();
    }
    ignore_.emplace();
    setenv("DISPLAY", XServer::get().display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    initialised_ = true;
  }
  void TearDown() override {
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ignore_.reset();
  }
  std::optional<IgnoreLibraryLeaks> ignore_;
  bool initialised_ = false;
};

TEST_F(WindowOnTheDisplay, ShowsChangesOnlyAndAtMostOncePerFrame) {
  pc::Trace trace;
  pc::Video video({}, trace);
  video.set_mode(0x74);
  desktop::Window window(1);
  std::string error;
  ASSERT_TRUE(window.open(error)) << error;
  const uint32_t f = window.frame_ms();
  ASSERT_GT(f, 1u);
  uint32_t t = SDL_GetTicks() + 1000;

  EXPECT_EQ(window.present_if_due(video, t), -1);
  EXPECT_EQ(window.presents(), 1u);  // the first frame
  t += 5 * f;
  EXPECT_EQ(window.present_if_due(video, t), -1);
  EXPECT_EQ(window.presents(), 1u);  // nothing changed

  video.memory[100] = 0xFF;
  EXPECT_EQ(window.present_if_due(video, t), -1);
  EXPECT_EQ(window.presents(), 2u);
  video.memory[101] = 0xFF;  // within the same display frame: waits for the next
  EXPECT_EQ(window.present_if_due(video, t + 1), static_cast<int>(f - 1));
  EXPECT_EQ(window.presents(), 2u);
  EXPECT_EQ(window.present_if_due(video, t + f), -1);
  EXPECT_EQ(window.presents(), 3u);
  t += 2 * f;

  video.memory[101] = 0x00;  // a change undone before its frame shows nothing new
  video.memory[101] = 0xFF;
  EXPECT_EQ(window.present_if_due(video, t), -1);
  EXPECT_EQ(window.presents(), 3u);

  video.set_mode(0x06);
  video.memory[0x2000] = 0xFF;  // bank 1, line 0: pixel rows 2 and 3 in 200 lines, row 1 in 400
  t += 2 * f;
  EXPECT_EQ(window.present_if_due(video, t), -1);
  EXPECT_EQ(window.presents(), 4u);
  video.crtc_out(0x3D4, 0xC017);  // mode 6 shown in 400 lines: the same bytes look different
  video.crtc_out(0x3D4, 0x0309);
  t += 2 * f;
  EXPECT_EQ(window.present_if_due(video, t), -1);
  EXPECT_EQ(window.presents(), 5u);

  window.redraw();  // the window was uncovered
  t += 2 * f;
  EXPECT_EQ(window.present_if_due(video, t), -1);
  EXPECT_EQ(window.presents(), 6u);
  window.close();
  EXPECT_FALSE(window.is_open());
}

}  // namespace

#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "host/exit_status.h"
#include "host/mml.h"
#include "host/run.h"
#include "run/run.h"

namespace web {

namespace {

// The page's side: the functions the page hands to the module as `page` (page/program.js).

EM_JS(void, page_output, (const char* text, int console),
      { Module.page.output(UTF8ToString(text), console != 0); });

EM_JS(void, page_mode, (int graphics), { Module.page.mode(graphics != 0); });

// Shows rows y0..y1 and columns x0..x1 of the 640 x 400 frame (one byte a dot, nonzero lit).
EM_JS(void, page_draw, (const uint8_t* frame, int x0, int y0, int x1, int y1),
      { Module.page.draw(HEAPU8.subarray(frame, frame + 640 * 400), x0, y0, x1, y1); });

// Tones: frequency, length and sounding part in seconds, three doubles each.
EM_JS(void, page_play, (const double* tones, int count),
      { Module.page.play(HEAPF64.subarray(tones >> 3, (tones >> 3) + count * 3)); });

// A file the program wrote, complete at its name (an absolute path of the page's files).
EM_JS(void, page_written, (const char* path), { Module.page.written(UTF8ToString(path)); });

// Resumes at the next input, or after delay_ms (-1: only at input). settled: the work of
// the last input is done; the program only waits or polls.
EM_ASYNC_JS(void, page_wait, (int delay_ms, int settled),
            { await Module.page.wait(delay_ms, settled != 0); });

pc::PcConfig machine_config(const Settings& settings, std::shared_ptr<WrittenFiles> files) {
  pc::PcConfig config;
  config.fonts = settings.fonts;
  config.dos.files = std::move(files);
  return config;
}

}  // namespace

Host::Host(const Settings& settings)
    : files_(std::make_shared<WrittenFiles>()),
      machine_(machine_config(settings, files_)),
      shown_(pc::kScreenWidth * pc::kScreenHeight) {
  machine_.dos.on_stdout = [](const std::string& text) { page_output(text.c_str(), 0); };
  machine_.dos.on_console = [](const std::string& text) { page_output(text.c_str(), 1); };
  machine_.video.on_mode_set = [this](uint8_t) {
    page_mode(machine_.video.graphics());
    shown_generation_ = ~0u;
  };
  machine_.keyboard.on_empty = [this](bool waiting) { on_empty(waiting); };
  machine_.speaker.on_play = [](const pc::Bytes& music) {
    std::vector<double> tones;
    for (const host::Tone& t : host::parse_music(music)) {
      tones.push_back(t.frequency);
      tones.push_back(t.seconds);
      tones.push_back(t.sounding);
    }
    if (!tones.empty()) page_play(tones.data(), static_cast<int>(tones.size() / 3));
  };
  machine_.timer.source = [this] { return clock_.ticks(); };
}

void Host::present() {
  const pc::Video& video = machine_.video;
  if (!video.graphics()) return;
  std::array<uint8_t, 32> crtc;
  for (uint8_t i = 0; i < crtc.size(); ++i) crtc[i] = video.crtc_register(i);
  // A new mode or new controller registers may show every row anew; otherwise only the rows
  // whose bytes changed are drawn again (most polls find none, a blinking cursor a few).
  const bool all = shown_generation_ != video.mode_generation() || crtc != shown_crtc_;
  if (!all && video.memory == shown_memory_) return;
  constexpr size_t kRowBytes = pc::kScreenWidth / 8;
  std::array<uint8_t, pc::kScreenWidth> row;
  int x0 = pc::kScreenWidth, y0 = pc::kScreenHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    const uint32_t at = video.row_address(y);
    if (!all && std::equal(video.memory.begin() + at, video.memory.begin() + at + kRowBytes,
                           shown_memory_.begin() + at))
      continue;
    video.render_row(y, row.data());
    uint8_t* shown = shown_.data() + y * pc::kScreenWidth;
    int left = 0, right = pc::kScreenWidth - 1;
    if (!all) {
      while (left <= right && row[left] == shown[left]) ++left;
      if (left > right) continue;
      while (row[right] == shown[right]) --right;
    }
    std::copy(row.begin() + left, row.begin() + right + 1, shown + left);
    x0 = std::min(x0, left);
    x1 = std::max(x1, right);
    if (y1 < 0) y0 = y;
    y1 = y;
  }
  shown_memory_ = video.memory;
  shown_crtc_ = crtc;
  shown_generation_ = video.mode_generation();
  if (y1 >= 0) page_draw(shown_.data(), x0, y0, x1, y1);
}

void Host::offer_written() {
  for (const std::string& path : files_->take_written()) page_written(path.c_str());
}

int Host::poll_delay_ms(bool waiting) const {
  if (waiting) return -1;
  if (polls_since_input_ <= PollPace::kBusyPolls) return PollPace::kBusyPollMs;
  // The first moment the blink's bit can have changed: the next multiple of kBlinkTicks.
  const uint64_t now = clock_.elapsed_ms();
  const uint64_t tick = host::ticks_at(now);
  const uint64_t next = (tick / PollPace::kBlinkTicks + 1) * PollPace::kBlinkTicks;
  const uint64_t due = host::ms_at(next);
  return static_cast<int>(due > now ? due - now : 1);
}

void Host::on_empty(bool waiting) {
  present();
  offer_written();
  ++polls_since_input_;
  if (!powered_off_)
    page_wait(poll_delay_ms(waiting), waiting || polls_since_input_ > PollPace::kBusyPolls);
  if (powered_off_) throw pc::PowerOff{};
}

int Host::run(const std::string& name, const std::string& options) {
  pc::Bytes line = machine_.names.argument_to_dos(name);
  if (!line.empty() && !options.empty()) line += ' ';
  line += machine_.names.to_dos(options);
  int code = kPoweredOff;
  try {
    code = host::run_reporting_failure(
               machine_, "kdj", [&] { return kdj::run_program_watched(machine_, line, program_); },
               [](const std::string& text) { page_output(text.c_str(), 1); })
               .value_or(host::kExitProgramFailed);
  } catch (const pc::PowerOff&) {
    machine_.dos.close_all();
  }
  offer_written();
  return code;
}

bool Host::key_down(const std::string& key, const std::string& code, host::Modifiers mods) {
  input();
  if (key == "Shift") held_shift_.pressed();
  held(mods);
  std::optional<host::Key> k = host::dom_key(key, code);
  if (!k) return false;
  pc::Bytes typed = host::pc_key(*k, mods);
  if (typed.empty()) return false;
  const uint8_t flags = host::shift_flags(mods);
  held_shift_.typed(typed, flags);
  machine_.keyboard.push(std::move(typed), flags);
  held(mods);
  return true;
}

void Host::held(host::Modifiers mods) {
  input();
  machine_.keyboard.set_held(held_shift_.flags(host::shift_flags(mods)));
}

void Host::text(const std::string& utf8) {
  input();
  const uint8_t flags = machine_.keyboard.held();
  for (pc::Bytes& key : host::text_keys(text_, utf8)) machine_.keyboard.push(std::move(key), flags);
}

void Host::pointer_move(int dx, int dy) {
  input();
  machine_.mouse.move(dx, dy);
}

void Host::left_button(bool down) {
  input();
  machine_.mouse.set_left(down);
}

}  // namespace web

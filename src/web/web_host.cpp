#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "host/exit_status.h"
#include "host/mml.h"
#include "host/run.h"
#include "startup/entry.h"

namespace web {

namespace {

// The page's side (page/kdj.js, Module.page).

EM_JS(void, page_output, (const char* text, int console),
      { Module.page.output(UTF8ToString(text), console != 0); });

EM_JS(void, page_mode, (int graphics), { Module.page.mode(graphics != 0); });

// Shows rows y0..y1 and columns x0..x1 of the 640 x 400 frame (one byte a dot, nonzero lit).
EM_JS(void, page_draw, (const uint8_t* frame, int x0, int y0, int x1, int y1),
      { Module.page.draw(HEAPU8.subarray(frame, frame + 640 * 400), x0, y0, x1, y1); });

// Tones: frequency, length and sounding part in seconds, three doubles each.
EM_JS(void, page_play, (const double* tones, int count),
      { Module.page.play(HEAPF64.subarray(tones >> 3, (tones >> 3) + count * 3)); });

// Offers the files the program changed since the last call.
EM_JS(void, page_files, (), { Module.page.files(); });

// Resumes at the next input, or after a frame when the program only polls.
EM_ASYNC_JS(void, page_wait, (int waiting), { await Module.page.wait(waiting != 0); });

pc::PcConfig machine_config(const Settings& settings) {
  pc::PcConfig config;
  config.fonts = settings.fonts;
  return config;
}

}  // namespace

Host::Host(const Settings& settings)
    : machine_(machine_config(settings)),
      frame_(pc::kScreenWidth * pc::kScreenHeight),
      shown_(frame_.size()) {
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
  const bool all = shown_generation_ != video.mode_generation();
  std::array<uint8_t, 32> crtc;
  for (uint8_t i = 0; i < crtc.size(); ++i) crtc[i] = video.crtc_register(i);
  // Most polls find the screen as it was: nothing to render.
  if (!all && video.memory == shown_memory_ && crtc == shown_crtc_) return;
  shown_memory_ = video.memory;
  shown_crtc_ = crtc;
  video.render(frame_);
  int x0 = pc::kScreenWidth, y0 = pc::kScreenHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    const uint8_t* now = frame_.data() + y * pc::kScreenWidth;
    const uint8_t* was = shown_.data() + y * pc::kScreenWidth;
    if (!all && std::equal(now, now + pc::kScreenWidth, was)) continue;
    int left = 0, right = pc::kScreenWidth - 1;
    if (!all) {
      while (now[left] == was[left]) ++left;
      while (now[right] == was[right]) --right;
    }
    x0 = std::min(x0, left);
    x1 = std::max(x1, right);
    if (y1 < 0) y0 = y;
    y1 = y;
  }
  shown_generation_ = video.mode_generation();
  if (y1 < 0) return;
  shown_ = frame_;
  page_draw(frame_.data(), x0, y0, x1, y1);
}

void Host::on_empty(bool waiting) {
  present();
  page_files();
  page_wait(waiting);
}

int Host::run(const std::string& name, const std::string& options) {
  pc::Bytes line = machine_.names.argument_to_dos(name);
  if (!line.empty() && !options.empty()) line += ' ';
  line += machine_.names.to_dos(options);
  const int code = host::run_reporting_failure(
                       machine_, "kdj", [&] { return kdj::run_program(machine_, line); },
                       [](const std::string& text) { page_output(text.c_str(), 1); })
                       .value_or(host::kExitProgramFailed);
  page_files();
  return code;
}

bool Host::key_down(const std::string& key, const std::string& code, host::Modifiers mods) {
  held(mods);
  std::optional<host::Key> k = host::dom_key(key, code);
  if (!k) return false;
  pc::Bytes typed = host::pc_key(*k, mods);
  if (typed.empty()) return false;
  machine_.keyboard.push(std::move(typed), host::shift_flags(mods));
  return true;
}

void Host::held(host::Modifiers mods) {
  machine_.keyboard.set_held(host::shift_flags(mods));
}

void Host::text(const std::string& utf8) {
  const uint8_t flags = machine_.keyboard.held();
  for (pc::Bytes& key : host::text_keys(utf8)) machine_.keyboard.push(std::move(key), flags);
}

void Host::pointer_move(int dx, int dy) {
  rest_x_ += dx;
  rest_y_ += dy;
  const int mx = rest_x_ / scale_, my = rest_y_ / scale_;
  rest_x_ -= mx * scale_;
  rest_y_ -= my * scale_;
  if (mx || my) machine_.mouse.move(mx, my);
}

void Host::set_scale(int scale) {
  scale_ = scale < 1 ? 1 : scale;
}

}  // namespace web

/*
 * Runs kdj-font for the tests, either inside the test process with its output caught in string
 * streams, or as a forked child whose output goes to files in a temporary folder. Both ways end in
 * the same Outcome, so a test can check either alike. The rest reads and builds FONTX2 bytes and
 * decodes PNG files through libpng, so that expected results do not rest on the tool's own
 * answers.
 */
#include "fonttool/harness.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "fonttool/tool.h"

extern char** environ;

namespace kdjtest {

namespace {

// Output goes to files rather than pipes, so a child that writes a lot never blocks on a full pipe
// while the parent waits.
Outcome spawn(const std::string& file, const std::vector<std::string>& argv,
              const std::filesystem::path& dir, const std::function<void()>& before_exec) {
  const std::filesystem::path io = temp_dir();
  const std::string out_path = (io / "out").string(), err_path = (io / "err").string();
  Outcome run;
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = ::open("/dev/null", O_RDONLY);
    // The child leaves by _exit, which skips the exit handlers and stream buffers it inherited
    // from the test process.
    if (out < 0 || err < 0 || in < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
    // Runs after the fork, so limits set here bind the child and not the tests.
    if (before_exec) before_exec();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(file.c_str(), args.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // A child killed by signal 9 gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  std::filesystem::remove_all(io);
  return run;
}

// Low byte first: 9F 88 reads as 889F. The casts to unsigned keep a byte of 80h or more from
// spreading its sign bit over the high byte.
uint16_t word(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

}  // namespace

Outcome kdj_font(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Outcome run;
  run.status = fonttool::run(args, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

Outcome kdj_font_program(const std::vector<std::string>& args,
                         const std::function<void()>& before_exec) {
  const std::string binary = KDJ_BINARY_DIR "/kdj-font";
  std::vector<std::string> argv = {binary};
  argv.insert(argv.end(), args.begin(), args.end());
  return spawn(binary, argv, {}, before_exec);
}

Outcome program(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
  return spawn(argv[0], argv, dir, {});
}

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives no set order.
  std::sort(names.begin(), names.end());
  return names;
}

bool on_path(const std::string& name) {
  return program({"sh", "-c", "command -v " + name}).status == 0;
}

std::vector<std::pair<uint16_t, std::string>> glyphs_by_code(const std::string& file,
                                                             size_t count) {
  const int width = static_cast<uint8_t>(file[14]), height = static_cast<uint8_t>(file[15]);
  const size_t size = static_cast<size_t>(glyph_bytes(width, height));
  std::map<uint16_t, std::string> glyphs;
  if (file[16] == 0) {
    // Single-byte glyphs start at byte 17. At 8 bytes each, a 2060-byte file yields 255 of them,
    // as the last would end at 2065.
    for (size_t c = 0; c < 256 && 17 + (c + 1) * size <= file.size(); ++c)
      glyphs[static_cast<uint16_t>(c)] = file.substr(17 + c * size, size);
  } else {
    // Glyph data follows the table of 4-byte entries: with 2 blocks it starts at byte 26.
    size_t at = 18 + 4 * count;
    for (size_t i = 0; i < count; ++i) {
      uint16_t first = word(file, 18 + 4 * i), last = word(file, 20 + 4 * i);
      // The 32-bit counter lets a block ending at FFFF finish. A reversed entry takes no data,
      // while a repeated code still moves `at` past its glyph, though emplace keeps the earlier
      // one.
      for (uint32_t c = first; last >= first && c <= last; ++c, at += size)
        if (at + size <= file.size())
          glyphs.emplace(static_cast<uint16_t>(c), file.substr(at, size));
    }
  }
  return {glyphs.begin(), glyphs.end()};
}

std::vector<std::pair<uint16_t, std::string>> glyphs_by_code(const std::string& file) {
  return glyphs_by_code(file, file[16] == 0 ? 0 : static_cast<uint8_t>(file[17]));
}

std::string fontx2_table(int width, int height, const CodeBlocks& table, size_t count_byte) {
  std::string f = "FONTX2TABLE   ";
  f += static_cast<char>(width);
  f += static_cast<char>(height);
  f += static_cast<char>(1);
  // Independent of the table's length, and wrapped to a byte: 300 is stored as 44.
  f += static_cast<char>(count_byte & 0xFF);
  for (auto [first, last] : table) {
    for (uint16_t v : {first, last}) {
      f += static_cast<char>(v & 0xFF);
      f += static_cast<char>(v >> 8);
    }
  }
  for (auto [first, last] : table)
    for (uint32_t c = first; last >= first && c <= last; ++c)
      f += default_glyph(static_cast<uint16_t>(c), width, height);
  return f;
}

Image decode(const std::string& path) {
  Image image;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so a fresh Image is returned, not the partly
  // filled one.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return Image{};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.depth = png_get_bit_depth(png, info);
  png_textp text;
  int count = 0;
  // Finds only text stored ahead of the pixel data, since nothing past it has been read.
  png_get_text(png, info, &text, &count);
  for (int i = 0; i < count; ++i)
    if (std::string(text[i].key) == "kdj-font layout") image.layout = text[i].text;
  // Spreads pixels packed several to a byte into one byte each, unscaled, which the row buffer of
  // `width` bytes relies on.
  png_set_packing(png);
  std::vector<uint8_t> row(static_cast<size_t>(image.width));
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    image.pixels.insert(image.pixels.end(), row.begin(), row.end());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return image;
}

}  // namespace kdjtest

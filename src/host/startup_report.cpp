/*
 * Explains a failed start by looking at the font file again from the host's side. The command line
 * is split into the font's name and its options, the name is mapped to the host's, and the
 * ending's message number picks the kind of reason. Size refusals read the font's header, and
 * refused opens repeat the open to learn the system's error. When no reason is found the report is
 * empty, so the caller has nothing to print.
 */
#include "host/startup_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "codes/ascii.h"
#include "fontx/header.h"
#include "fontx/reader.h"

namespace host {

namespace {

// The program's words: the command line up to CR, blanks trimmed, split at the first blank.
pc::Bytes command_words(const pc::Bytes& command_line) {
  // Without a CR find gives npos, and substr then takes the whole line.
  const pc::Bytes line = command_line.substr(0, command_line.find('\r'));
  const size_t first = line.find_first_not_of(' ');
  if (first == pc::Bytes::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

bool big_option(const pc::Bytes& command_line) {
  const pc::Bytes words = command_words(command_line);
  const size_t blank = words.find(' ');
  // The first word is the font's name, so a name containing "-big" does not count as the option.
  if (blank == pc::Bytes::npos) return false;
  const pc::Bytes options = codes::upper(words.substr(blank + 1));
  return options.find("/BIG") != pc::Bytes::npos || options.find("-BIG") != pc::Bytes::npos;
}

// Why the host cannot open the file for reading as a font; empty when it can (the program's
// refusal then had another cause, such as a rebuilt file's).
std::string open_failure(const std::string& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // O_NONBLOCK keeps the open from waiting if the path has become a FIFO since the stat.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return {};
}

}  // namespace

// Width and height are set only when the result is true. The descriptor is checked after opening,
// so the type, the length and the bytes all belong to the same file.
bool font_glyph_size(const std::string& file, int& width, int& height) {
  struct stat st;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char header[fontx::kSingleByteHeader] = {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // A file that is not regular takes the same -1 as a failed read and is refused below.
  const ssize_t n = regular ? ::pread(fd, header, sizeof header, 0) : -1;
  ::close(fd);
  if (n < 0) return false;
  const std::string_view head(header, static_cast<size_t>(n));
  // The length test comes first, so the height byte was really read before the header is decoded.
  if (head.size() > fontx::kHeightAt && fontx::has_signature(head)) {
    const fontx::Header h = fontx::decode_header(head);
    width = h.width;
    height = h.height;
  } else {
    width = fontx::kHeaderlessWidth;
    // With no header the height follows from the file's length: 4096 bytes over 256 glyphs of 8
    // dots a row give 16.
    height = static_cast<int>(st.st_size / fontx::kSingleByteGlyphs);
  }
  return true;
}

namespace {

std::string size_reason(const std::string& file, bool big) {
  int width = 0, height = 0;
  if (!font_glyph_size(file, width, height)) return "a font over 24 x 24 dots: open it with /BIG";
  const std::string size = "a " + std::to_string(width) + " x " + std::to_string(height) + " font";
  // /BIG is suggested only if it was not given and both sides fit its limit; otherwise the limit
  // itself is the reason.
  if (!big && width <= fontx::kEditorBigMaxSize && height <= fontx::kEditorBigMaxSize)
    return size + ": open it with /BIG";
  return size + ": kdj opens fonts of up to " + std::to_string(fontx::kEditorBigMaxSize) + " x " +
         std::to_string(fontx::kEditorBigMaxSize) + " dots";
}

// The reason for the program's ending at start-up, or empty.
std::string reason(const std::string& file, const pc::Bytes& command_line,
                   const pc::Ending& ending) {
  switch (ending.message) {
    case 2:
      return "not a FONTX2 file";
    case 4:
      return "a damaged FONTX2 file (kdj-font check tells why)";
    case 3:
      return size_reason(file, big_option(command_line));
    case 8:
    case 9:
    case 10:
    case 11:
      return open_failure(file);
    default:
      break;
  }
  // A refused open at start-up ends the program through its error trap with no message.
  if (ending.message == 0 && ending.run_time_error == pc::kPermissionDenied)
    return open_failure(file);
  return {};
}

}  // namespace

std::string font_argument(const pc::HostNames& names, const pc::Bytes& command_line) {
  const pc::Bytes words = command_words(command_line);
  return names.to_host(words.substr(0, words.find(' ')));
}

std::string startup_report(std::string_view front_end, const pc::HostNames& names,
                           const pc::Bytes& command_line, const pc::Ending& ending) {
  const std::string prefix = std::string(front_end) + ": ";
  // Answered before the font's name is looked up, as this line needs no file.
  if (ending.message == 1)
    return prefix + "give the font to edit: " + std::string(front_end) + " --help tells how\n";
  const std::string file = font_argument(names, command_line);
  if (file.empty()) return {};
  const std::string why = reason(file, command_line, ending);
  // An open that now succeeds gives no reason, and then no line is written.
  return why.empty() ? std::string() : prefix + file + ": " + why + "\n";
}

}  // namespace host

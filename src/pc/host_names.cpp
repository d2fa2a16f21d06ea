#include "pc/host_names.h"

#include <algorithm>

#include "codes/sjis.h"
#include "codes/utf8.h"

namespace pc {

namespace {

// The user-defined area: lead bytes F0h..F9h, each with the trail bytes but 5Ch (a
// backslash). The last code stands for every piece no code was left for.
constexpr codes::ShiftJisRange kUserDefined(0xF0, 0xF9, 0x5C);
constexpr int kCodes = static_cast<int>(kUserDefined.size());
constexpr uint16_t kNoCodeLeft = 0xF9FC;

uint16_t code_at(int index) {
  return kUserDefined.code_at(static_cast<uint32_t>(index));
}

bool is_user_defined_lead(uint8_t b) {
  return b >= 0xF0 && b <= 0xF9;
}

// Whether the bytes are exactly one Shift-JIS character outside the user-defined area.
bool is_one_character(const Bytes& s) {
  if (s.size() == 1) {
    const uint8_t b = static_cast<uint8_t>(s[0]);
    return b < 0x80 || (b >= 0xA1 && b <= 0xDF);
  }
  if (s.size() != 2) return false;
  const uint8_t lead = static_cast<uint8_t>(s[0]), trail = static_cast<uint8_t>(s[1]);
  return codes::is_lead_byte(lead) && !is_user_defined_lead(lead) && codes::is_trail_byte(trail);
}

Bytes code_bytes(uint16_t code) {
  return Bytes{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

}  // namespace

std::string HostNames::plain_to_host(const Bytes& dos) const {
  std::string host = text_.to_utf8(dos);
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

Bytes HostNames::code_for(const std::string& piece) {
  auto it = codes_.find(piece);
  if (it != codes_.end()) return code_bytes(it->second);
  if (codes_.size() + 1 >= static_cast<size_t>(kCodes)) return code_bytes(kNoCodeLeft);
  const uint16_t code = code_at(static_cast<int>(codes_.size()));
  codes_.emplace(piece, code);
  pieces_.emplace(code, piece);
  return code_bytes(code);
}

Bytes HostNames::convert(const std::string& host, bool argument, size_t name_from, size_t name_to) {
  // The last dot of the file's own name stays its extension's.
  const size_t last_dot = name_to > name_from ? host.rfind('.', name_to - 1) : 0;
  Bytes dos;
  for (size_t at = 0; at < host.size();) {
    const size_t length = codes::decode_utf8(host, at).length;
    const std::string piece = host.substr(at, length == 0 ? 1 : length);
    const bool other_dot = piece == "." && at >= name_from && at < last_dot && at < name_to;
    at += piece.size();
    const char c = piece[0];
    if ((argument && (c == ' ' || c == '\r' || c == '\\')) || other_dot) {
      dos += code_for(piece);
    } else if (length == 1) {
      dos += piece;  // ASCII is itself; a backslash separates, as in DOS
    } else if (length == 0) {
      dos += code_for(piece);
    } else {
      const Bytes sjis = text_.to_sjis(piece);
      dos += is_one_character(sjis) && plain_to_host(sjis) == piece ? sjis : code_for(piece);
    }
  }
  return dos;
}

Bytes HostNames::to_dos(const std::string& host) {
  return convert(host, false);
}

Bytes HostNames::argument_to_dos(const std::string& host) {
  const size_t slash = host.rfind('/');
  return convert(host, true, slash == std::string::npos ? 0 : slash + 1, host.size());
}

Bytes HostNames::command_line_to_dos(const std::string& host) {
  const size_t word = std::min(host.find_first_not_of(' '), host.size());
  const size_t end = std::min(host.find(' ', word), host.size());
  const size_t separator = host.find_last_of("/\\", end == 0 ? 0 : end - 1);
  const size_t name = separator == std::string::npos || separator < word ? word : separator + 1;
  return convert(host, false, name, end);
}

template <typename Visit>
void HostNames::each_character(const Bytes& dos, Visit visit) const {
  for (size_t at = 0; at < dos.size();) {
    const uint8_t lead = static_cast<uint8_t>(dos[at]);
    const size_t width = codes::is_lead_byte(lead) && at + 1 < dos.size() ? 2 : 1;
    const std::string* piece = nullptr;
    bool none_left = false;
    if (width == 2 && is_user_defined_lead(lead)) {
      const auto code = static_cast<uint16_t>(lead << 8 | static_cast<uint8_t>(dos[at + 1]));
      none_left = code == kNoCodeLeft;
      if (auto it = pieces_.find(code); it != pieces_.end()) piece = &it->second;
    }
    if (!visit(at, width, piece, none_left)) return;
    at += width;
  }
}

std::string HostNames::to_host(const Bytes& dos) const {
  std::string host;
  Bytes plain;  // the Shift-JIS since the last code, converted at once
  bool named = true;
  each_character(dos, [&](size_t at, size_t width, const std::string* piece, bool none_left) {
    if (none_left) return named = false;
    if (!piece) {
      plain.append(dos, at, width);
      return true;
    }
    host += plain_to_host(plain) + *piece;
    plain.clear();
    return true;
  });
  return named ? host + plain_to_host(plain) : std::string();
}

bool HostNames::has_codes(const Bytes& dos) const {
  bool found = false;
  each_character(dos, [&](size_t, size_t, const std::string* piece, bool none_left) {
    found = piece || none_left;
    return !found;
  });
  return found;
}

}  // namespace pc

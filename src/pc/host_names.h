// The host's file names in the Shift-JIS the program works in, and back, without loss.
//
// A character whose Shift-JIS form comes back as itself is that form. Any other piece of a
// host name (a character with no Shift-JIS form or with one shared by another character, a
// byte that is no UTF-8) is given a code of Shift-JIS's user-defined area for the run, which
// turns back into exactly the host's bytes. The codes' trail bytes are never
// a slash or a backslash, so the program finds a name's separators and dots as in any
// Shift-JIS name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "codes/text.h"
#include "pc/bytes.h"

namespace pc {

class HostNames {
 public:
  // Host text (UTF-8, or any bytes) in Shift-JIS; a backslash stays a DOS separator.
  Bytes to_dos(const std::string& host);
  // One host path given as an argument: as to_dos, and a blank, a carriage return or a
  // backslash is given a code too, so that the argument stays one word of the command line
  // and names exactly the host's file. So is every dot of the file's own name but the last:
  // a DOS name has one dot, and a name made from it with another extension (FONT.v2.FNT,
  // FONT.v2.NEW) keeps the rest of the host's name.
  Bytes argument_to_dos(const std::string& host);
  // A command line whose first word (after leading blanks, up to the next blank) names a
  // file: as to_dos, with the dots of the file's own name given codes as for an argument.
  Bytes command_line_to_dos(const std::string& host);
  // The host path a DOS path names: the codes given out here are their host bytes, the rest
  // is converted to UTF-8, and both slashes separate. Empty (a name no file has) when the
  // path holds the code that stands for what no code was left for.
  std::string to_host(const Bytes& dos) const;
  // Whether the path holds a code given out here.
  bool has_codes(const Bytes& dos) const;

 private:
  Bytes code_for(const std::string& piece);
  // Shift-JIS with no codes of ours on the host: UTF-8, both slashes separating.
  std::string plain_to_host(const Bytes& dos) const;
  // `name_from` and `name_to`: where the file's own name lies in `host`, for its dots.
  Bytes convert(const std::string& host, bool argument, size_t name_from = 0, size_t name_to = 0);
  // Calls visit(at, width, piece, none_left) for each character of a DOS path until it
  // returns false; piece: the host bytes of a code given out here, or null.
  template <typename Visit>
  void each_character(const Bytes& dos, Visit visit) const;

  std::map<std::string, uint16_t> codes_;   // host bytes -> code
  std::map<uint16_t, std::string> pieces_;  // code -> host bytes
  codes::ShiftJisText text_;
};

}  // namespace pc

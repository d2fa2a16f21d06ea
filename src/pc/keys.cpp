#include "pc/keys.h"

#include "codes/sjis.h"
#include "codes/utf8.h"

namespace pc::key {

namespace {

CharacterKeys keys_of(const codes::ShiftJisText& text, std::string_view ch) {
  using Fault = CharacterKeys::Fault;
  if (ch.size() == 1) return {ch, Fault::none, {Bytes(ch)}};
  const Bytes sjis = text.to_sjis(ch);
  if (sjis == ch) return {ch, Fault::no_shift_jis, {}};
  const bool lead = !sjis.empty() && codes::is_lead_byte(byte_at(sjis, 0));
  if (sjis.size() == 1 && !lead) return {ch, Fault::none, {sjis}};
  if (sjis.size() == 2 && lead) return {ch, Fault::none, {sjis.substr(0, 1), sjis.substr(1, 1)}};
  return {ch, Fault::no_shift_jis, {}};
}

}  // namespace

std::vector<CharacterKeys> character_keys(const codes::ShiftJisText& text, std::string_view utf8) {
  std::vector<CharacterKeys> out;
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = codes::decode_utf8(utf8, i).length;
    if (n == 0) {
      out.push_back({utf8.substr(i, 1), CharacterKeys::Fault::not_utf8, {}});
      ++i;
      continue;
    }
    out.push_back(keys_of(text, utf8.substr(i, n)));
    i += n;
  }
  return out;
}

}  // namespace pc::key

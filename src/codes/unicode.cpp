#include "codes/unicode.h"

#include "codes/conversion.h"
#include "codes/sjis.h"

namespace codes {

UnicodeCodes::UnicodeCodes(Mapping mapping)
    : mapping_(mapping),
      conversion_(std::make_unique<Conversion>(mapping == Mapping::cp932 ? Charset::cp932
                                                                         : Charset::euc_jp)) {}

UnicodeCodes::~UnicodeCodes() = default;

bool UnicodeCodes::available() const {
  return conversion_->available();
}

uint32_t UnicodeCodes::from_sjis(uint16_t sjis) {
  char in[2];
  if (mapping_ == Mapping::cp932) {
    if (!is_shift_jis_code(sjis)) return 0;
    in[0] = static_cast<char>(sjis >> 8);
    in[1] = static_cast<char>(sjis & 0xFF);
  } else {
    const uint16_t jis = sjis_to_jis(sjis);
    if (jis == 0) return 0;
    in[0] = static_cast<char>((jis >> 8) | 0x80);
    in[1] = static_cast<char>((jis & 0xFF) | 0x80);
  }
  const long point = conversion_->decode(std::string_view(in, sizeof in));
  return point < 0 ? 0 : static_cast<uint32_t>(point);
}

uint16_t UnicodeCodes::to_sjis(uint32_t point) {
  if (point == 0 || point > 0x10FFFF) return 0;
  const std::string out = conversion_->encode(point);
  if (out.size() != 2) return 0;
  const auto high = static_cast<uint8_t>(out[0]), low = static_cast<uint8_t>(out[1]);
  const auto code = static_cast<uint16_t>(high << 8 | low);
  if (mapping_ == Mapping::jis0208) {
    if (high < 0xA1 || high > 0xFE || low < 0xA1 || low > 0xFE) return 0;
    return jis_to_sjis(code & 0x7F7F);
  }
  return is_shift_jis_code(code) ? code : 0;
}

}  // namespace codes

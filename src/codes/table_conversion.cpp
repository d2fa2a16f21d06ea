// The conversions from the tables made of the build machine's iconv (cp932_table.h), for a
// C library without CP932. They hold CP932 text and codes and EUC-JP's JIS X 0208 codes;
// EUC-JP text is copied through unconverted.
#include "codes/conversion.h"
#include "codes/cp932_table.h"

namespace codes {

struct Conversion::State {
  Charset charset;
};

Conversion::Conversion(Charset charset) : state_(std::make_unique<State>(State{charset})) {}
Conversion::~Conversion() = default;

bool Conversion::available() {
  return true;
}

long Conversion::decode(std::string_view bytes) {
  return tables::decode(state_->charset, bytes);
}

std::string Conversion::encode(uint32_t point) {
  return tables::encode(state_->charset, point);
}

std::string Conversion::to_utf8(std::string_view text) {
  return state_->charset == Charset::cp932 ? tables::to_utf8(text) : std::string(text);
}

std::string Conversion::from_utf8(std::string_view utf8) {
  return state_->charset == Charset::cp932 ? tables::from_utf8(utf8) : std::string(utf8);
}

}  // namespace codes

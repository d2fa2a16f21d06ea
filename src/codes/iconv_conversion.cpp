// The conversions through the host's iconv: the one place the program opens it. Each
// direction is opened at its first use and kept; every conversion starts from the initial
// shift state.
#include <iconv.h>

#include <cerrno>

#include "codes/conversion.h"

namespace codes {

namespace {

const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

// A descriptor opened when first asked for; kNotOpen when iconv lacks the conversion.
class Descriptor {
 public:
  Descriptor(const char* to, const char* from) : to_(to), from_(from) {}
  ~Descriptor() {
    if (cd_ != kNotOpen) iconv_close(cd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  iconv_t get() {
    if (!tried_) cd_ = iconv_open(to_, from_);
    tried_ = true;
    if (cd_ != kNotOpen) iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  const char* to_;
  const char* from_;
  bool tried_ = false;
  iconv_t cd_ = kNotOpen;
};

const char* name(Charset charset) {
  switch (charset) {
    case Charset::cp932:
      return "CP932";
    case Charset::euc_jp:
      return "EUC-JP";
    case Charset::jis_x0201:  // JIS-Roman; single_byte.cpp has the whole of JIS X 0201
      return "JIS_C6220-1969-RO";
    case Charset::ascii:
      return "ANSI_X3.4-1968";
    case Charset::iso8859_1:
      return "ISO-8859-1";
    case Charset::iso8859_2:
      return "ISO-8859-2";
    case Charset::iso8859_3:
      return "ISO-8859-3";
    case Charset::iso8859_4:
      return "ISO-8859-4";
    case Charset::iso8859_5:
      return "ISO-8859-5";
    case Charset::iso8859_6:
      return "ISO-8859-6";
    case Charset::iso8859_7:
      return "ISO-8859-7";
    case Charset::iso8859_8:
      return "ISO-8859-8";
    case Charset::iso8859_9:
      return "ISO-8859-9";
    case Charset::iso8859_10:
      return "ISO-8859-10";
    case Charset::iso8859_11:
      return "ISO-8859-11";
    case Charset::iso8859_13:
      return "ISO-8859-13";
    case Charset::iso8859_14:
      return "ISO-8859-14";
    case Charset::iso8859_15:
      return "ISO-8859-15";
    case Charset::iso8859_16:
      return "ISO-8859-16";
    case Charset::koi8_r:
      return "KOI8-R";
    case Charset::koi8_u:
      return "KOI8-U";
    case Charset::cp437:
      return "CP437";
    case Charset::cp850:
      return "CP850";
  }
  return "";
}

// One conversion of `in` into at most `room` bytes, the shift state flushed; the bytes
// written, or -1 when not all of `in` converts.
long convert(iconv_t cd, std::string_view in, char* out, size_t room) {
  if (cd == kNotOpen) return -1;
  char* src = const_cast<char*>(in.data());
  char* dst = out;
  size_t left = in.size(), free = room;
  if (iconv(cd, &src, &left, &dst, &free) == static_cast<size_t>(-1) || left != 0) return -1;
  if (iconv(cd, nullptr, nullptr, &dst, &free) == static_cast<size_t>(-1)) return -1;
  return static_cast<long>(room - free);
}

// A whole text; a byte sequence that does not convert is copied through as it is.
std::string convert_text(iconv_t cd, std::string_view in) {
  if (cd == kNotOpen) return std::string(in);
  std::string out;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buffer[256];
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // One byte that does not convert passes through unchanged, and the rest goes on.
      out.push_back(*src);
      ++src;
      --left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace

struct Conversion::State {
  explicit State(Charset charset)
      : decode("UTF-32LE", name(charset)),
        encode(name(charset), "UTF-32LE"),
        to_utf8("UTF-8", name(charset)),
        from_utf8(name(charset), "UTF-8") {}
  Descriptor decode, encode, to_utf8, from_utf8;
};

Conversion::Conversion(Charset charset) : state_(std::make_unique<State>(charset)) {}
Conversion::~Conversion() = default;

bool Conversion::available() {
  return state_->decode.get() != kNotOpen && state_->encode.get() != kNotOpen;
}

long Conversion::decode(std::string_view bytes) {
  unsigned char out[8];
  if (convert(state_->decode.get(), bytes, reinterpret_cast<char*>(out), sizeof out) != 4)
    return -1;
  return static_cast<long>(out[0] | out[1] << 8 | out[2] << 16 |
                           static_cast<uint32_t>(out[3]) << 24);
}

std::string Conversion::encode(uint32_t point) {
  const char in[4] = {static_cast<char>(point & 0xFF), static_cast<char>(point >> 8 & 0xFF),
                      static_cast<char>(point >> 16 & 0xFF), static_cast<char>(point >> 24)};
  char out[8];
  const long n = convert(state_->encode.get(), std::string_view(in, sizeof in), out, sizeof out);
  return n < 0 ? std::string() : std::string(out, static_cast<size_t>(n));
}

std::string Conversion::to_utf8(std::string_view text) {
  return convert_text(state_->to_utf8.get(), text);
}

std::string Conversion::from_utf8(std::string_view utf8) {
  return convert_text(state_->from_utf8.get(), utf8);
}

}  // namespace codes

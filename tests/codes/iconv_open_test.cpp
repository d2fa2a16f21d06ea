// The conversions are opened once for their owner's life, not once a call: iconv_open is
// counted here (this program's own definition, calling the C library's).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "codes/text.h"
#include "codes/unicode.h"
#include "pc/pc.h"

namespace {

int opens = 0;

}  // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
  using Open = iconv_t (*)(const char*, const char*);
  static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
  ++opens;
  return real(to, from);
}

namespace {

TEST(IconvOpen, ATextConverterOpensEachDirectionOnce) {
  const codes::ShiftJisText text;
  const int before = opens;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(text.to_utf8("\x82\xA0"), "あ");
    ASSERT_EQ(text.to_sjis("あ"), "\x82\xA0");
  }
  EXPECT_EQ(opens - before, 2);
}

TEST(IconvOpen, CodesOpenEachDirectionOnce) {
  codes::UnicodeCodes cp932;
  const int before = opens;
  for (uint16_t code = 0x8140; code < 0x8240; ++code) cp932.to_sjis(cp932.from_sjis(code));
  EXPECT_EQ(opens - before, 2);
}

// Each character the program prints, each name it opens: the emulated PC converts them with
// the conversions it opened once.
TEST(IconvOpen, ThePcDoesNotOpenOneACharacter) {
  pc::Pc machine;
  std::string shown;
  machine.dos.on_stdout = [&](const std::string& text) { shown += text; };
  auto print = [&](int characters) {
    for (int i = 0; i < characters; ++i) {
      machine.dos.put_char(0x82);
      machine.dos.put_char(0xA0);
      machine.names.to_dos("フォント" + std::to_string(i) + ".FNT");
    }
  };
  print(1);
  const int after_one = opens;
  print(200);
  EXPECT_EQ(opens, after_one);
  EXPECT_EQ(shown.size(), 201 * std::string("あ").size());
}

}  // namespace

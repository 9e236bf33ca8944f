/*
 * Checks a bounded wide-string length and the conversions between UTF-8 and wide strings whose
 * wchar_t holds one UTF-32 unit. Malformed input makes a conversion return no value, while
 * overlong wide input is cut. The first test also checks which loaded library supplies the
 * exported names, as another definition of the same name could be found instead.
 */
#include "widgetkit/wchar/ns_string_wchar.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {

// Where the process finds a name: the widget library must be the one.
std::string ObjectDefining(const char* name) {
  // RTLD_DEFAULT follows the normal symbol search order, and dladdr then names the object holding
  // the address found. An unknown name gives an empty path, which fails the caller's find.
  void* sym = dlsym(RTLD_DEFAULT, name);
  Dl_info info{};
  if (!sym || !dladdr(sym, &info) || !info.dli_fname) return {};
  return info.dli_fname;
}

TEST(WideStringTest, TheWidgetLibraryExportsTheBoundedLength) {
  EXPECT_NE(ObjectDefining("wcsnlen_s").find("libwidgetkit.so"), std::string::npos);
  EXPECT_NE(ObjectDefining("MacIsLittleEndian").find("libwidgetkit.so"), std::string::npos);
  EXPECT_TRUE(MacIsLittleEndian());
  EXPECT_EQ(wcsnlen_s(L"", 10), 0u);
  EXPECT_EQ(wcsnlen_s(L"abcde", 10), 5u);
  EXPECT_EQ(wcsnlen_s(L"abcde", 3), 3u);
  EXPECT_EQ(wcsnlen_s(L"abcde", 0), 0u);
  EXPECT_EQ(wcsnlen_s(nullptr, 0), 0u);
}

// UTF-32 little-endian, written out by hand: 'A', U+1F600, U+00E9, 0.
constexpr uint8_t kWide[] = {0x41, 0x00, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00,
                             0xE9, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST(WideStringTest, HandWrittenUtf32BothWays) {
  wchar_t text[4];
  // The 16 bytes fill four wchar_t exactly, which relies on 4-byte, little-endian units.
  std::memcpy(text, kWide, sizeof(kWide));
  EXPECT_EQ(wchar::stringWithWCHAR(text), "A\xF0\x9F\x98\x80\xC3\xA9");
  const auto wide = wchar::toWCHAR("A\xF0\x9F\x98\x80\xC3\xA9");
  ASSERT_TRUE(wide);
  ASSERT_EQ(wide->size(), 3u);
  EXPECT_EQ(std::memcmp(wide->c_str(), kWide, sizeof(kWide)), 0);  // with its terminator
}

TEST(WideStringTest, LimitsAndRefusals) {
  EXPECT_FALSE(wchar::stringWithWCHAR(nullptr));
  EXPECT_EQ(wchar::stringWithWCHAR(L""), "");
  const std::wstring long_text(2000, L'x');
  // Only 1023 of the 2000 characters come back; the excess is dropped without a refusal.
  EXPECT_EQ(wchar::stringWithWCHAR(long_text.c_str()), std::string(1023, 'x'));
  const std::string outside_bmp = "\xF0\x9D\x84\x9E and \xF0\x9F\x8E\xB5";
  const auto w = wchar::toWCHAR(outside_bmp);
  ASSERT_TRUE(w);
  EXPECT_EQ(wchar::stringWithWCHAR(w->c_str()), outside_bmp);
  // One bad unit rejects the whole string, even between valid letters. Surrogates aren't
  // characters in UTF-32, and 0x110000 is one past the last code point.
  const wchar_t lone[] = {L'a', wchar_t(0xD800), L'b', 0};
  EXPECT_FALSE(wchar::stringWithWCHAR(lone));
  const wchar_t too_big[] = {wchar_t(0x110000), 0};
  EXPECT_FALSE(wchar::stringWithWCHAR(too_big));
  EXPECT_FALSE(wchar::toWCHAR("\xC3"));  // cut UTF-8
}

}  // namespace

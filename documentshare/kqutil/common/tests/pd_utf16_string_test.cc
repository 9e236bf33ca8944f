#include "documentshare/include/hmf/kq/pd_utf16_string.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

const char kSmileUtf8[] = "\xF0\x9F\x98\x80";  // U+1F600
const wchar_t kSmileUnits[] = {0xD83D, 0xDE00, 0};

std::wstring Elements(std::initializer_list<wchar_t> e) { return std::wstring(e); }

TEST(PDUTF16StringTest, DecodesUtf8IntoUtf16Units) {
  EXPECT_EQ(PDUTF16String("abc", 1), Elements({0x61, 0x62, 0x63}));
  EXPECT_EQ(PDUTF16String("abc", 0), Elements({0x61, 0x62, 0x63}));
  EXPECT_EQ(PDUTF16String(kSmileUtf8, 1), std::wstring(kSmileUnits));
  EXPECT_EQ(PDUTF16String(std::string(kSmileUtf8), 1), std::wstring(kSmileUnits));
  EXPECT_TRUE(PDUTF16String("\xC3\x28", 1).empty());  // not UTF-8
  EXPECT_TRUE(PDUTF16String(static_cast<const char*>(nullptr), 1).empty());
}

TEST(PDUTF16StringTest, SimpleByteForm) {
  EXPECT_EQ(PDUTF16String("\x41\x82\xA0", 0), Elements({0x41, 0x82A0}));
  // A lead byte in last place pairs with the terminating zero.
  EXPECT_EQ(PDUTF16String("\x41\x82", 0), Elements({0x41, 0x8200}));
}

TEST(PDUTF16StringTest, EncodesUtf16UnitsBackToUtf8) {
  const PDUTF16String smile(kSmileUnits);
  EXPECT_EQ(smile.toUTF8(), kSmileUtf8);
  const unsigned short units16[] = {0xD83D, 0xDE00, 0};
  EXPECT_EQ(PDUTF16String(units16).toUTF8(), kSmileUtf8);
  // Conversion stops at the first unit without a UTF-8 form.
  const wchar_t lone[] = {L'a', 0xD83D, L'b', 0};
  EXPECT_EQ(PDUTF16String(lone).toUTF8(), "a");
  const wchar_t lone_first[] = {0xDE00, L'b', 0};
  std::string out = "x";
  EXPECT_FALSE(PDUTF16String::wstr2str(lone_first, out));
  EXPECT_EQ(out, "");
  // Only the low 16 bits of each element count.
  const wchar_t high[] = {0x10041, 0};
  EXPECT_EQ(PDUTF16String(high).toUTF8(), "A");
}

TEST(PDUTF16StringTest, AsciiExportStopsAtTheFirstOtherCharacter) {
  EXPECT_EQ(PDUTF16String(Elements({0x61, 0x62, 0xE9, 0x63})).toMutibyte(0), "ab");
  EXPECT_EQ(PDUTF16String(Elements({0x61, 0xE9})).toMutibyte(1), "a\xC3\xA9");
}

TEST(PDUTF16StringTest, Utf16Buffer) {
  std::unique_ptr<unsigned short[]> empty(PDUTF16String().toUTF16String());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  std::unique_ptr<unsigned short[]> smile(PDUTF16String(kSmileUnits).toUTF16String());
  EXPECT_EQ(smile[0], 0xD83D);
  EXPECT_EQ(smile[1], 0xDE00);
  EXPECT_EQ(smile[2], 0);
}

TEST(PDUTF16StringTest, TwoStepExport) {
  const std::wstring e_acute(1, 0xE9);
  int len = -1;
  EXPECT_TRUE(PDUTF16String::wstr2char(e_acute, nullptr, len));
  EXPECT_EQ(len, 2);
  char buf[3] = {'q', 'q', 'q'};
  EXPECT_TRUE(PDUTF16String::wstr2char(e_acute, buf, len));
  EXPECT_EQ(std::string(buf, 3), std::string("\xC3\xA9\0", 3));
  int wrong = 3;
  std::memset(buf, 'q', 3);
  EXPECT_FALSE(PDUTF16String::wstr2char(e_acute, buf, wrong));
  EXPECT_EQ(buf[0], 'q');

  int zero = 5;
  EXPECT_TRUE(PDUTF16String::wstr2char(L"", nullptr, zero));
  EXPECT_EQ(zero, 0);
  int four = -1;
  EXPECT_TRUE(PDUTF16String::wstr2char(kSmileUnits, nullptr, four));
  EXPECT_EQ(four, 4);
}

TEST(PDUTF16StringTest, EditingAndComparison) {
  PDUTF16String s(L"  MiXed \t");
  s.Trim();
  EXPECT_EQ(s, L"MiXed");
  s.ToLower();
  EXPECT_EQ(s, L"mixed");
  s.ToUpper();
  EXPECT_TRUE(s == PDUTF16String(L"MIXED"));
  EXPECT_FALSE(s == static_cast<const wchar_t*>(nullptr));
  s += L'!';
  s += static_cast<const wchar_t*>(nullptr);
  s += PDUTF16String(L"?");
  EXPECT_EQ(s, L"MIXED!?");
  s = static_cast<const unsigned short*>(nullptr);
  EXPECT_EQ(s, L"MIXED!?");
  PDUTF16String& self = s;
  s = self;
  EXPECT_EQ(s, L"MIXED!?");
  EXPECT_TRUE(PDUTF16String(static_cast<const wchar_t*>(nullptr)).empty());
}

TEST(PDUTF16StringTest, Numbers) {
  PDUTF16String s;
  PDUTF16String::itow(-42, s);
  EXPECT_EQ(s, L"-42");
  EXPECT_EQ(PDUTF16String::wtoi(s), -42);
  EXPECT_EQ(PDUTF16String::wtoi(static_cast<const wchar_t*>(nullptr)), 0);
  EXPECT_EQ(PDUTF16String::wtoi(L"  +17abc"), 17);
  EXPECT_EQ(PDUTF16String::wtoi(L"x1"), 0);
  EXPECT_EQ(PDUTF16String::wtoi(L"99999999999"), 2147483647);
  EXPECT_EQ(PDUTF16String::wtoi(L"-99999999999"), -2147483647 - 1);
  EXPECT_DOUBLE_EQ(PDUTF16String::wtof(L" 2.5e1"), 25.0);
  EXPECT_DOUBLE_EQ(PDUTF16String::wtof(L"-0.125x"), -0.125);
  EXPECT_DOUBLE_EQ(PDUTF16String::wtof(L"abc"), 0.0);
  EXPECT_DOUBLE_EQ(PDUTF16String::wtof(static_cast<const wchar_t*>(nullptr)), 0.0);
}

TEST(PDUTF16StringTest, PlatformStringOfWideText) {
  EXPECT_FALSE(CFStringCreateWith32WCharacters(nullptr).has_value());
  const auto units = CFStringCreateWith32WCharacters(L"a\U0001F600");
  ASSERT_TRUE(units.has_value());
  // One element per character here; only its low 16 bits are kept.
  EXPECT_EQ(*units, std::u16string({u'a', char16_t(0xF600)}));
}

TEST(WideCStringTest, Wchar2Utf8) {
  char out[8];
  std::memset(out, 'z', sizeof(out));
  EXPECT_EQ(wchar2utf8(out, L"\U0001F600", 5), 4);
  EXPECT_EQ(std::string(out, 5), std::string(kSmileUtf8, 5));
  std::memset(out, 'z', sizeof(out));
  EXPECT_EQ(wchar2utf8(out, L"\U0001F600", 4), 0);  // one byte too small
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[4], 'z');
  EXPECT_EQ(wchar2utf8(out, nullptr, 8), 0);
  EXPECT_EQ(out[0], 0);
  out[0] = 'z';
  EXPECT_EQ(wchar2utf8(out, L"a", 0), 0);
  EXPECT_EQ(wchar2utf8(out, L"a", -5), 0);
  EXPECT_EQ(out[0], 'z');
  const wchar_t bad[] = {0xD800, 0};  // a surrogate is no character
  EXPECT_EQ(wchar2utf8(out, bad, 8), 0);
  EXPECT_EQ(out[0], 0);

  const std::wstring long_text(2000, L'k');
  std::string room(4096, 'z');
  EXPECT_EQ(wchar2utf8(room.data(), long_text.c_str(), 4096), 1023);
  EXPECT_EQ(std::strlen(room.c_str()), 1023u);
}

TEST(WideCStringTest, Utf8ToWchar) {
  wchar_t out[4] = {L'q', L'q', L'q', L'q'};
  EXPECT_EQ(utf8towchar(out, kSmileUtf8, 2), 1);
  EXPECT_EQ(out[0], 0x1F600);
  EXPECT_EQ(out[1], 0);
  out[0] = L'q';
  EXPECT_EQ(utf8towchar(out, kSmileUtf8, 1), 0);  // one unit too small
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(utf8towchar(out, "abc", 3), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(utf8towchar(out, "abc", 4), 3);
  EXPECT_EQ(std::wstring(out), L"abc");
  EXPECT_EQ(utf8towchar(out, "\xFF", 4), 0);
  EXPECT_EQ(out[0], 0);
  out[0] = L'q';
  EXPECT_EQ(utf8towchar(out, "a", 0), 0);
  EXPECT_EQ(out[0], L'q');
}

}  // namespace

#include "platform/base/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::text {
namespace {

TEST(EncodingTest, SupplementaryCharacterInAllThreeForms) {
  const std::string utf8 = "\xF0\x9F\x98\x80";
  const std::u16string utf16 = {0xD83D, 0xDE00};
  const std::wstring wide = {static_cast<wchar_t>(0x1F600)};

  std::u16string u16;
  ASSERT_TRUE(Utf8ToUtf16(utf8, u16));
  EXPECT_EQ(u16, utf16);
  std::string u8;
  ASSERT_TRUE(Utf16ToUtf8(utf16, u8));
  EXPECT_EQ(u8, utf8);
  std::wstring w;
  ASSERT_TRUE(Utf8ToWide(utf8, w));
  EXPECT_EQ(w, wide);
  ASSERT_TRUE(WideToUtf8(wide, u8));
  EXPECT_EQ(u8, utf8);
  ASSERT_TRUE(Utf16ToWide(utf16, w));
  EXPECT_EQ(w, wide);
  ASSERT_TRUE(WideToUtf16(wide, u16));
  EXPECT_EQ(u16, utf16);
}

TEST(EncodingTest, BoundaryCodePointsRoundTrip) {
  for (char32_t c : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    const std::wstring wide(1, static_cast<wchar_t>(c));
    std::string utf8;
    ASSERT_TRUE(WideToUtf8(wide, utf8)) << std::hex << static_cast<uint32_t>(c);
    std::u16string utf16;
    ASSERT_TRUE(Utf8ToUtf16(utf8, utf16)) << std::hex << static_cast<uint32_t>(c);
    EXPECT_EQ(utf16.size(), c >= 0x10000 ? 2u : 1u);
    std::wstring back;
    ASSERT_TRUE(Utf16ToWide(utf16, back));
    EXPECT_EQ(back, wide) << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(EncodingTest, InvalidUtf8IsRefusedAndOutputUntouched) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"overlong slash", "\xC0\xAF"},
      {"overlong NUL", "\xC0\x80"},
      {"overlong 3-byte", "\xE0\x80\xAF"},
      {"overlong 4-byte", "\xF0\x80\x80\xAF"},
      {"surrogate D800", "\xED\xA0\x80"},
      {"surrogate DFFF", "\xED\xBF\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"lead F5", "\xF5\x80\x80\x80"},
      {"lead FF", "\xFF"},
      {"lone continuation", "a\x80"},
      {"truncated 2-byte", "\xC3"},
      {"truncated 4-byte", "ok\xF0\x9F\x98"},
      {"bad continuation", "\xE2\x28\xA1"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(IsValidUtf8(c.bytes)) << c.what;
    std::u16string u16 = u"keep";
    EXPECT_FALSE(Utf8ToUtf16(c.bytes, u16)) << c.what;
    EXPECT_EQ(u16, u"keep") << c.what;
    std::wstring w = L"keep";
    EXPECT_FALSE(Utf8ToWide(c.bytes, w)) << c.what;
    EXPECT_EQ(w, L"keep") << c.what;
    std::string mr = "keep";
    EXPECT_FALSE(Utf8ToMacRoman(c.bytes, mr)) << c.what;
    EXPECT_EQ(mr, "keep") << c.what;
  }
}

TEST(EncodingTest, InvalidUtf16AndWideAreRefused) {
  const std::u16string bad16[] = {
      {0xD83D},          // high surrogate at the end
      {0xDE00, 0xD83D},  // low before high
      {0xD83D, 0x0041},  // high followed by a letter
      {0x0041, 0xDC00},  // lone low
  };
  for (const auto& s : bad16) {
    std::string out = "keep";
    EXPECT_FALSE(Utf16ToUtf8(s, out));
    EXPECT_EQ(out, "keep");
    std::wstring w = L"keep";
    EXPECT_FALSE(Utf16ToWide(s, w));
    EXPECT_EQ(w, L"keep");
  }
  for (wchar_t bad : {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDFFF), static_cast<wchar_t>(0x110000),
                      static_cast<wchar_t>(-1)}) {
    const std::wstring s = {L'a', bad};
    std::string out = "keep";
    EXPECT_FALSE(WideToUtf8(s, out));
    EXPECT_EQ(out, "keep");
    std::u16string u16 = u"keep";
    EXPECT_FALSE(WideToUtf16(s, u16));
    EXPECT_EQ(u16, u"keep");
  }
}

TEST(EncodingTest, MacRomanKnownCharacters) {
  const struct {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x41, "A"},
      {0x80, "\xC3\x84"},          // Ä
      {0xA5, "\xE2\x80\xA2"},      // •
      {0xCA, "\xC2\xA0"},          // no-break space
      {0xDB, "\xE2\x82\xAC"},      // €
      {0xDE, "\xEF\xAC\x81"},      // ﬁ
      {0xDF, "\xEF\xAC\x82"},      // ﬂ
      {0xF0, "\xEF\xA3\xBF"},      // U+F8FF
      {0xFF, "\xCB\x87"},          // ˇ
  };
  for (const auto& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(MacRomanToUtf8(byte), c.utf8) << std::hex << int{c.byte};
    std::string back;
    ASSERT_TRUE(Utf8ToMacRoman(c.utf8, back));
    EXPECT_EQ(back, byte);
  }
}

TEST(EncodingTest, MacRomanRoundTripOfEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = MacRomanToUtf8(all);
  ASSERT_TRUE(IsValidUtf8(utf8));
  std::string back;
  ASSERT_TRUE(Utf8ToMacRoman(utf8, back));
  EXPECT_EQ(back, all);
}

TEST(EncodingTest, UnmappableCharacterFailsMacRoman) {
  std::string out = "keep";
  EXPECT_FALSE(Utf8ToMacRoman("abc\xE4\xB8\xAD", out));  // CJK ideograph
  EXPECT_EQ(out, "keep");
  EXPECT_FALSE(Utf8ToMacRoman("\xC2\xA4", out));  // currency sign: replaced by the euro
  EXPECT_EQ(out, "keep");
}

TEST(EncodingTest, CStringsAreUtf8FirstThenMacRoman) {
  EXPECT_EQ(CStringToUtf8("plain"), "plain");
  EXPECT_EQ(CStringToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(CStringToUtf8("caf\x8E"), "caf\xC3\xA9");    // Mac Roman é
  EXPECT_EQ(CStringToUtf8("\xC3"), "\xE2\x88\x9A");      // truncated UTF-8 read as Mac Roman √
  EXPECT_EQ(CStringToUtf8(""), "");
}

}  // namespace
}  // namespace platform::text

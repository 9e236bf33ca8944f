/*
 * Checks the conversions between UTF-8, UTF-16, wide strings and Mac Roman, the UTF-8 validator,
 * and the cleaning of text for messages. Conversions that can fail return a bool and fill an
 * output argument, so the tests chain them: one form goes in, the result feeds the next call, and
 * the last result is compared with the start. Small tables cover known characters and malformed
 * input, while exhaustive loops cover the scalar values and short byte strings. The validator is
 * judged against a second, table-like implementation written here. Refused input must also leave
 * the output argument as it was.
 */
#include "platform/base/encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace platform::text {
namespace {

// U+1F600 lies above U+FFFF, so it takes four UTF-8 bytes and two UTF-16 units. 0x1F600 - 0x10000
// is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00. Each of
// the six directions is tried once.
TEST(EncodingTest, SupplementaryCharacterInAllThreeForms) {
  const std::string utf8 = "\xF0\x9F\x98\x80";
  const std::u16string utf16 = {0xD83D, 0xDE00};
  // One wide element holds the whole code point, which needs a wchar_t of 32 bits; in 16 bits the
  // cast would drop the leading 1.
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
  // The outputs u8, w and u16 are reused while still holding the earlier result, so a conversion
  // that appended instead of replacing would fail here.
  ASSERT_TRUE(WideToUtf8(wide, u8));
  EXPECT_EQ(u8, utf8);
  ASSERT_TRUE(Utf16ToWide(utf16, w));
  EXPECT_EQ(w, wide);
  ASSERT_TRUE(WideToUtf16(wide, u16));
  EXPECT_EQ(u16, utf16);
}

TEST(EncodingTest, BoundaryCodePointsRoundTrip) {
  // The values sit on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
  // and 0x10000. 0xD7FF and 0xE000 enclose the surrogates, and 0x10FFFF is the last code point.
  for (char32_t c : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    // The count constructor makes a string of one element even for U+0000, which a C string would
    // take as its end.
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

TEST(EncodingTest, EveryScalarValueRoundTripsThroughAllForms) {
  for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
    // Changing the counter inside the body skips 0xD800 to 0xDFFF in one step; 0xE000 is then
    // tested in this same pass.
    if (c == 0xD800) c = 0xE000;  // surrogates are no scalar values
    const std::wstring wide(1, static_cast<wchar_t>(c));
    std::string utf8;
    std::u16string utf16;
    std::wstring back;
    ASSERT_TRUE(WideToUtf8(wide, utf8)) << c;
    ASSERT_TRUE(Utf8ToUtf16(utf8, utf16)) << c;
    ASSERT_TRUE(Utf16ToWide(utf16, back)) << c;
    // ASSERT stops at the first mismatch, so one broken range does not print up to a million
    // failures.
    ASSERT_EQ(back, wide) << c;
    ASSERT_EQ(utf8.size(), c < 0x80 ? 1u : c < 0x800 ? 2u : c < 0x10000 ? 3u : 4u) << c;
  }
}

// Well-formed sequences as the Unicode standard tabulates them (lead byte,
// then the allowed range of the second byte; later bytes are 80..BF).
bool WellFormedReference(const unsigned char* b, size_t n) {
  // The index stands at the start of a sequence on each pass, and an empty input falls straight
  // through to true.
  size_t i = 0;
  while (i < n) {
    const unsigned char b0 = b[i];
    size_t len = 0;
    // These bounds apply to the second byte only, and four leads narrow them. E0 needs at least A0
    // and F0 at least 90, which shuts out overlong forms; ED stops at 9F, before the surrogates;
    // F4 stops at 8F, so that nothing exceeds U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 <= 0x7F) len = 1;
    else if (b0 >= 0xC2 && b0 <= 0xDF) len = 2;
    else if (b0 == 0xE0) len = 3, lo = 0xA0;
    else if (b0 >= 0xE1 && b0 <= 0xEC) len = 3;
    else if (b0 == 0xED) len = 3, hi = 0x9F;
    else if (b0 >= 0xEE && b0 <= 0xEF) len = 3;
    else if (b0 == 0xF0) len = 4, lo = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3) len = 4;
    else if (b0 == 0xF4) len = 4, hi = 0x8F;
    else return false;
    // A sequence cut off by the end is malformed. Since i < n the subtraction cannot wrap, and the
    // check must come before the loop below reads b[i + k].
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char lower = k == 1 ? lo : 0x80, upper = k == 1 ? hi : 0xBF;
      if (b[i + k] < lower || b[i + k] > upper) return false;
    }
    i += len;
  }
  return true;
}

// Compares the validator with the reference on whole ranges of strings rather than on samples.
// Both must agree on refusals as well as on acceptances.
TEST(EncodingTest, ValidationMatchesTheStandardForShortStrings) {
  // After a leading ASCII byte the rest is a two-byte string, tested below.
  unsigned char b[3];
  // Starting at 0x800000 keeps the first byte at 0x80 or above, which leaves 8,388,608 strings of
  // three bytes.
  for (uint32_t v = 0x800000; v < (1u << 24); ++v) {
    b[0] = static_cast<unsigned char>(v >> 16);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v);
    // The length is given outright because the bytes may include zeros.
    const std::string_view s(reinterpret_cast<const char*>(b), 3);
    ASSERT_EQ(IsValidUtf8(s), WellFormedReference(b, 3)) << std::hex << v;
  }
  for (uint32_t v = 0; v < (1u << 16); ++v) {
    const unsigned char t[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    const std::string_view s(reinterpret_cast<const char*>(t), 2);
    ASSERT_EQ(IsValidUtf8(s), WellFormedReference(t, 2)) << std::hex << v;
  }
  // Four-byte leads with every second byte (the rest fixed valid).
  for (uint32_t v = 0; v < (1u << 16); ++v) {
    // The upper half of v is the lead and the lower half the second byte. For v = 0xF090 the
    // string is F0 90 80 BF, which is well formed; for 0xF08F it is an overlong form. Shorter
    // leads are tried too, and are then refused for the stray 80 or BF behind them.
    const unsigned char f[4] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v), 0x80, 0xBF};
    const std::string_view s(reinterpret_cast<const char*>(f), 4);
    ASSERT_EQ(IsValidUtf8(s), WellFormedReference(f, 4)) << std::hex << v;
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
    // The output starts with a marker text, so that a partial result or a cleared string shows up.
    // This matters for rows such as \"ok\" with a truncated tail, where two characters convert
    // before the fault is met.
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
  // A high surrogate must be followed directly by a low one, and a low one may not stand without a
  // high one before it. The rows break this rule at the end, at the start and in the middle of a
  // string.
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
  // The two ends of the surrogate range, the first value past U+10FFFF, and -1. Where wchar_t is
  // signed, -1 would pass a check against the upper limit alone.
  for (wchar_t bad : {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDFFF), static_cast<wchar_t>(0x110000),
                      static_cast<wchar_t>(-1)}) {
    // The valid letter in front makes the failure come after something could already have been
    // written.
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
  // Pairs of a Mac Roman byte and its UTF-8 text, checked in both directions. Below 0x80 the byte
  // is plain ASCII, as with 0x41; above it one byte becomes two or three.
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
    // int{} makes the stream print the byte as a number instead of a raw character.
    EXPECT_EQ(MacRomanToUtf8(byte), c.utf8) << std::hex << int{c.byte};
    std::string back;
    ASSERT_TRUE(Utf8ToMacRoman(c.utf8, back));
    EXPECT_EQ(back, byte);
  }
}

TEST(EncodingTest, MacRomanRoundTripOfEveryByte) {
  std::string all;
  // Byte 0 is included, so the conversions must go by the length of the string and not stop at a
  // zero.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = MacRomanToUtf8(all);
  ASSERT_TRUE(IsValidUtf8(utf8));
  std::string back;
  ASSERT_TRUE(Utf8ToMacRoman(utf8, back));
  // Getting all 256 bytes back also proves that no two of them share a character.
  EXPECT_EQ(back, all);
}

TEST(EncodingTest, UnmappableCharacterFailsMacRoman) {
  std::string out = "keep";
  // The three letters do map, so the marker shows that nothing is handed out before the whole text
  // has converted.
  EXPECT_FALSE(Utf8ToMacRoman("abc\xE4\xB8\xAD", out));  // CJK ideograph
  EXPECT_EQ(out, "keep");
  EXPECT_FALSE(Utf8ToMacRoman("\xC2\xA4", out));  // currency sign: replaced by the euro
  EXPECT_EQ(out, "keep");
}

// The order of the two readings matters. C3 A9 is valid UTF-8 for é but would also be two Mac
// Roman characters; a Mac Roman reading is taken only when the bytes are not valid UTF-8.
TEST(EncodingTest, CStringsAreUtf8FirstThenMacRoman) {
  EXPECT_EQ(CStringToUtf8("plain"), "plain");
  EXPECT_EQ(CStringToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(CStringToUtf8("caf\x8E"), "caf\xC3\xA9");    // Mac Roman é
  EXPECT_EQ(CStringToUtf8("\xC3"), "\xE2\x88\x9A");      // truncated UTF-8 read as Mac Roman √
  EXPECT_EQ(CStringToUtf8(""), "");
}

}  // namespace
}  // namespace platform::text

namespace platform::text {
namespace {

// Each control character becomes one space, including the two-byte C1 controls: C2 9B gives a
// single space. A byte that belongs to no valid sequence becomes a question mark, and reading
// resumes at the next byte, so E2 28 A1 gives \"?(?\" with the 28 kept as a parenthesis.
TEST(EncodingTest, TextForMessagesIsOnePrintableLine) {
  const struct {
    const char* what;
    std::string in;
    std::string want;
  } cases[] = {
      {"plain", "movie failed: no timeline", "movie failed: no timeline"},
      {"escape sequences", "\x1b[2J\x1b]0;title\x07red", " [2J ]0;title red"},
      {"line ends and tab", "one\rtwo\nthree\tfour", "one two three four"},
      {"other controls and delete", "a\x01\x08\x1f\x7f!", "a    !"},
      {"C1 controls", "a\xc2\x9b[1m\xc2\x85!", "a [1m !"},
      {"other characters", "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xc2\xa0!", "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xc2\xa0!"},
      {"not UTF-8", "a\xff-\x9b-\xe2\x28\xa1", "a?-?-?(?"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextForMessages(c.in), c.want) << c.what;
  // Long text is cut at a character, within the bound.
  EXPECT_EQ(TextForMessages(std::string(500, 'x')), std::string(400, 'x') + "...");
  // The bound counts bytes of text and the dots come on top. The euro sign takes bytes 3 to 5, so
  // a bound of 4 drops it whole and a bound of 5 keeps it.
  EXPECT_EQ(TextForMessages("ab\xe2\x82\xac!!", 4), "ab...");
  EXPECT_EQ(TextForMessages("ab\xe2\x82\xac!!", 5), "ab\xe2\x82\xac...");
  // Text that just fills the bound is not cut and gets no dots.
  EXPECT_EQ(TextForMessages("abcd", 4), "abcd");
}

}  // namespace
}  // namespace platform::text

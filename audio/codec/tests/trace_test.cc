/*
 * Checks the text and sample helpers under the codec traces: CTextFormator with its decimal
 * converter, the level filter of the trace object, and the conversions between short and float.
 * The formatter tests write into local buffers, prefilled or small where that matters, and compare
 * the exact text. The trace test works on one shared object, so it has to leave the level as it
 * found it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "audio/codec/sample_helpers.h"
#include "audio/codec/tnd_ae_codec_trace.h"

namespace {

TEST(CTextFormatorTest, KeepsTheLast64BytesFreeAndTheTextTerminated) {
  char buffer[1024];
  // Fills the buffer with nonzero bytes, so the zeros found from 960 on can only come from the
  // formatter's constructor.
  std::memset(buffer, 'x', sizeof(buffer));
  CTextFormator f(buffer, sizeof(buffer));
  f << std::string(2000, 'a');
  // 1024 bytes less the 64 reserved leave room for 960 of the 2000 characters.
  EXPECT_EQ(std::strlen(buffer), 960u);
  f << "more";
  EXPECT_EQ(std::strlen(buffer), 960u);
  for (size_t i = 960; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], '\0') << i;
}

TEST(CTextFormatorTest, FormatsEachKindOfValue) {
  char buffer[256];
  CTextFormator f(buffer, sizeof(buffer));
  // HEX lasts for one number, so the second 255 is decimal again. A char prints as its number, 65
  // and not "A", and the address prints in hex without leaving the flag set for the final 10.
  f << CTextFormator::HEX << 255 << "," << 255 << "," << static_cast<char>(65) << ","
    << static_cast<unsigned short>(65535) << "," << -7L << "," << 42ul << "," << -1234567890123LL << ","
    << 1.5 << "," << CTextFormator::HEX << 4096u << "," << static_cast<const void*>(reinterpret_cast<void*>(0xbeef))
    << "," << 10;
  EXPECT_STREQ(buffer, "ff,255,65,65535,-7,42,-1234567890123,1.500000,1000,0xbeef,10");
}

TEST(CTextFormatorTest, ResetEmptiesTheBuffer) {
  char buffer[128];
  CTextFormator f(buffer, sizeof(buffer));
  // Text does not use up the hex flag, so it is still set when reset() has to clear it.
  f << CTextFormator::HEX << "abc";
  EXPECT_TRUE(f.get_hex_flag());
  f.reset();
  EXPECT_FALSE(f.get_hex_flag());
  EXPECT_STREQ(buffer, "");
  f << static_cast<const void*>(nullptr) << static_cast<const char*>(nullptr) << "z";
  EXPECT_STREQ(buffer, "0x0z");
}

TEST(XtoaTndTest, WritesSignedDecimalOrRefuses) {
  struct Case {
    long long value;
    int length;
    long result;
    const char* text;
  };
  // Length counts the terminator: 3 leaves two characters, so 99 and -9 fit while 100 and -10 do
  // not. A length of 2 is refused before any digit is tried.
  const Case cases[] = {
      {-1234, 65, 0, "-1234"},
      {0, 65, 0, "0"},
      {LLONG_MIN, 65, 0, "-9223372036854775808"},
      {99, 3, 0, "99"},
      {-9, 3, 0, "-9"},
      {100, 3, static_cast<long>(0x80000000u), nullptr},
      {-10, 3, static_cast<long>(0x80000000u), nullptr},
      {5, 2, static_cast<long>(0x80000003u), nullptr},
  };
  for (const Case& c : cases) {
    char buffer[65] = {};
    EXPECT_EQ(xtoa_tnd<long long>(c.value, buffer, c.length), c.result) << c.value;
    if (c.text != nullptr) {
      EXPECT_STREQ(buffer, c.text);
    }
  }
  EXPECT_EQ(xtoa_tnd<long long>(1, nullptr, 65), static_cast<long>(0x80000003u));
}

TEST(CTndAECodecTraceTest, LevelsDecideWhichLinesPass) {
  CTndAECodecTrace& trace = CTndAECodecTrace::instance();
  EXPECT_EQ(&trace, &CTndAECodecTrace::instance());
  EXPECT_EQ(trace.GetTraceLevel(), 2);
  EXPECT_TRUE(trace.Passes(TNDAE_CODEC_TRACE_ERROR));
  EXPECT_TRUE(trace.Passes(TNDAE_CODEC_TRACE_INFO));
  EXPECT_FALSE(trace.Passes(TNDAE_CODEC_TRACE_STATE));
  // An out-of-range level is refused with 1 and the level in force stays 2.
  EXPECT_EQ(trace.SetTraceLevel(-5), 1);
  EXPECT_EQ(trace.GetTraceLevel(), 2);
  trace.SetTraceLevel(4);
  EXPECT_TRUE(trace.Passes(TNDAE_CODEC_TRACE_STATE));
  // Puts back the level read at the start, since later users of instance() get the same object.
  trace.SetTraceLevel(2);
  EXPECT_STREQ(CTndAECodecTrace::Prefix(TNDAE_CODEC_TRACE_WARNING), "AE_CODEC Warning: ");
  EXPECT_STREQ(CTndAECodecTrace::Prefix(TNDAE_CODEC_TRACE_STATE), "AE_CODEC State: ");
  // Without a trace bundle a line goes nowhere and nothing fails.
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, "[G711]:" << "test line,this=" << &trace);
}

TEST(SampleHelpersTest, FloatToShortClipsAndTruncates) {
  const float in[] = {40000.7f, -40000.0f, -1.9f, 1.9f, 32767.0f, -32768.0f, 0.4f};
  short out[7] = {};
  EXPECT_EQ(ChangeFloat2Short(in, out, 7), 1);
  // Fractions are cut toward zero, so -1.9 gives -1; values past the short range stop at its ends.
  const short expected[] = {32767, -32768, -1, 1, 32767, -32768, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(ChangeFloat2Short(nullptr, out, 7), 0);
  EXPECT_EQ(ChangeFloat2Short(in, out, 0), 0);
}

TEST(SampleHelpersTest, ShortToFloatWorksInPlace) {
  // Shorts and floats share memory. Writing f[0] first would destroy s[1] before it was read, so
  // the conversion cannot simply run front to back.
  union {
    float f[4];
    short s[8];
  } buffer{};
  buffer.s[0] = -32768;
  buffer.s[1] = 5;
  buffer.s[2] = 32767;
  buffer.s[3] = -1;
  EXPECT_EQ(ChangeShort2Float(buffer.s, buffer.f, 4), 1);
  EXPECT_EQ(buffer.f[0], -32768.0f);
  EXPECT_EQ(buffer.f[1], 5.0f);
  EXPECT_EQ(buffer.f[2], 32767.0f);
  EXPECT_EQ(buffer.f[3], -1.0f);
  // A count of zero succeeds here, whereas ChangeFloat2Short returns 0 for it.
  EXPECT_EQ(ChangeShort2Float(buffer.s, buffer.f, 0), 1);
  EXPECT_EQ(ChangeShort2Float(buffer.s, buffer.f, -1), 0);
  EXPECT_EQ(ChangeShort2Float(nullptr, buffer.f, 1), 0);
}

TEST(SampleHelpersTest, AddSat16UsesTheLow16BitsAndSaturates) {
  struct Case {
    int a, b, sum;
  };
  // Only the low 16 bits count, read as signed: 0x18000 becomes -32768, 0x10005 becomes 5 and
  // 0xFFFF becomes -1. The sum is clamped afterwards, so 60000 gives 32767.
  const Case cases[] = {{30000, 30000, 32767}, {0x18000, 0, -32768}, {-30000, -30000, -32768},
                        {0x10005, 3, 8},       {100, -250, -150},    {0xFFFF, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(ADD_SAT16(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

}  // namespace

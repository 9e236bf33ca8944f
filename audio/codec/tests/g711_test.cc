/*
 * Tests the G.711 conversion functions against tables of the Recommendation, then the codec class
 * built on the law. The first part rebuilds the expected code or output from segment rows through
 * Interval, AlawCode and UlawCode and compares it over all 256 codes and all 16-bit inputs. The
 * second part checks buffer sizes, refusals, resampling, voice detection and the quality of a
 * round trip through EncodeAll and DecodeAll.
 */
#include "audio/codec/tnd_ae_codec_g711.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/codec/tests/codec_test_util.h"

namespace {

// The quantiser of the G.711 Recommendation, segment by segment: the first
// decision value of each segment's 16 intervals, the interval width, and the
// decoder output of its first interval (A-law on the 12-bit magnitude scale
// of its table, mu-law on the 13-bit scale of its table).
struct Segment {
  int firstDecision, step, firstOutput;
};
// Example: magnitude 40 falls in the row {32, 2, 33}, interval (40 - 32) / 2 = 4, and decodes to
// 33 + 4 * 2 = 41. On the 16-bit scale that is 320 in and 328 out.
constexpr Segment kAlawSegments[8] = {{0, 2, 1},      {32, 2, 33},     {64, 4, 66},      {128, 8, 132},
                                      {256, 16, 264}, {512, 32, 528},  {1024, 64, 1056}, {2048, 128, 2112}};
// Interval 0 of the first mu-law segment is 0..1 with output 0; the others
// follow the row.
constexpr Segment kUlawSegments[8] = {{-1, 2, 0},     {31, 4, 33},     {95, 8, 99},       {223, 16, 231},
                                      {479, 32, 495}, {991, 64, 1023}, {2015, 128, 2079}, {4063, 256, 4191}};

// Interval number 0..127 of a magnitude on the table's scale: the highest
// segment whose first decision value it reaches (a value on a decision
// value belongs to the interval above it).
int Interval(const Segment (&table)[8], int magnitude) {
  int s = 7;
  while (s > 0 && magnitude < table[s].firstDecision) --s;
  // The cap of 15 matters at the top of mu-law: 32767 / 4 = 8191 gives (8191 - 4063) / 256 = 16,
  // one past the last interval. The first mu-law row starts at -1 so that 0 falls in interval 0
  // and 1 in interval 1.
  return s * 16 + std::min((magnitude - table[s].firstDecision) / table[s].step, 15);
}

// Transmitted octets of interval n: A-law inverts the even bits, positive
// values have the polarity bit set; mu-law inverts every bit.
unsigned char AlawCode(bool positive, int n) { return static_cast<unsigned char>(((positive ? 0x80 : 0) | n) ^ 0x55); }
// Subtracting equals inverting the bits, as n never exceeds 127 and nothing is borrowed from the
// polarity bit. Positive values run from 0xFF down to 0x80, negative ones from 0x7F down to 0x00.
unsigned char UlawCode(bool positive, int n) { return static_cast<unsigned char>((positive ? 0xFF : 0x7F) - n); }

TEST(G711Test, EveryCodeDecodesToTheRecommendationsOutputValue) {
  for (int code = 0; code < 256; ++code) {
    // With the inversion undone, bit 7 is the polarity, bits 4 to 6 the segment and bits 0 to 3
    // the interval.
    const int x = code ^ 0x55;
    const Segment& a = kAlawSegments[(x >> 4) & 7];
    const int aOut = a.firstOutput + (x & 0xF) * a.step;
    // Code 0xD5 becomes 0x80: positive, segment 0, interval 0, output 1, so 8 on the 16-bit scale.
    EXPECT_EQ(alaw2linear(static_cast<unsigned char>(code)), (x & 0x80 ? aOut : -aOut) * 8) << code;

    const int y = ~code & 0xFF;
    const Segment& u = kUlawSegments[(y >> 4) & 7];
    const int uOut = u.firstOutput + (y & 0xF) * u.step;
    // The polarity test is reversed against A-law, because inverting the code also flips that bit.
    // Code 0x80 becomes 0x7F, output 4191 + 15 * 256 = 8031, or 32124 after scaling.
    EXPECT_EQ(ulaw2linear(static_cast<unsigned char>(code)), (y & 0x80 ? -uOut : uOut) * 4) << code;
  }
}

TEST(G711Test, EveryInputEncodesToTheCodeWhoseIntervalHoldsIt) {
  for (int v = -32768; v <= 32767; ++v) {
    // Held in an int, so -32768 has the magnitude 32768 without overflow.
    const int magnitude = v < 0 ? -v : v;
    // mu-law: the 16-bit value is four times the table's scale.
    ASSERT_EQ(linear2ulaw(v), UlawCode(v >= 0, Interval(kUlawSegments, magnitude / 4))) << v;
    // A-law: eight times; negative values are mapped to -value - 8 first,
    // no lower than 0.
    const int aMagnitude = v >= 0 ? v : std::max(-v - 8, 0);
    // For -24 the mapped magnitude is 16, on the table 2, which is interval 1 and code 0x54.
    ASSERT_EQ(linear2alaw(v), AlawCode(v >= 0, Interval(kAlawSegments, aMagnitude / 8))) << v;
  }
}

// The smallest negative A-law output is -8. For inputs from -7 to -1 the mapping -value - 8 goes
// below 0, and the floor at 0 keeps them in the first interval.
TEST(G711Test, QuietNegativeAlawInputsStayQuiet) {
  for (int v = -7; v <= -1; ++v) {
    EXPECT_EQ(linear2alaw(v), 0x55) << v;
    EXPECT_EQ(alaw2linear(linear2alaw(v)), -8) << v;
  }
  EXPECT_EQ(linear2alaw(-8), 0x55);
  // The first interval holds -1 down to -23, so -24 is the first input of the next one.
  EXPECT_EQ(linear2alaw(-24), 0x54);
}

TEST(G711Test, KnownCodes) {
  struct Case {
    int pcm;
    unsigned char ulaw, alaw;
  };
  // The two values beyond 16 bits must give the same codes as the nearest 16-bit limit.
  const Case cases[] = {{0, 0xFF, 0xD5}, {32767, 0x80, 0xAA}, {-32768, 0x00, 0x2A}, {100000, 0x80, 0xAA}, {-100000, 0x00, 0x2A}};
  for (const Case& c : cases) {
    EXPECT_EQ(linear2ulaw(c.pcm), c.ulaw) << c.pcm;
    EXPECT_EQ(linear2alaw(c.pcm), c.alaw) << c.pcm;
  }
  EXPECT_EQ(ulaw2linear(0xFF), 0);
  // A-law has no zero output: silence encodes to 0xD5 and comes back as 8.
  EXPECT_EQ(alaw2linear(0xD5), 8);
}

TEST(G711Test, LawConversionKeepsSignAndOrder) {
  // Codes in order of their linear value; the converted codes keep the order.
  std::vector<std::pair<int, unsigned char>> alaw, ulaw;
  for (int c = 0; c < 256; ++c) {
    alaw.emplace_back(alaw2linear(static_cast<unsigned char>(c)), static_cast<unsigned char>(c));
    ulaw.emplace_back(ulaw2linear(static_cast<unsigned char>(c)), static_cast<unsigned char>(c));
  }
  // Pairs sort by linear value first and by code second, which settles the two mu-law codes that
  // both decode to 0.
  std::sort(alaw.begin(), alaw.end());
  std::sort(ulaw.begin(), ulaw.end());
  for (size_t i = 1; i < 256; ++i) {
    // Equal neighbours are allowed, since several codes of one law may map to a single code of the
    // other.
    EXPECT_LE(ulaw2linear(alaw2ulaw(alaw[i - 1].second)), ulaw2linear(alaw2ulaw(alaw[i].second)));
    EXPECT_LE(alaw2linear(ulaw2alaw(ulaw[i - 1].second)), alaw2linear(ulaw2alaw(ulaw[i].second)));
  }
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<unsigned char>(c);
    EXPECT_EQ(alaw2linear(code) > 0, ulaw2linear(alaw2ulaw(code)) > 0) << c;
    // Within a step of the other law's grid at that level.
    const int a = alaw2linear(code);
    const int viaU = ulaw2linear(alaw2ulaw(code));
    // Magnitudes up to 512 get the fixed allowance of 64; above that it grows with the level, as
    // the steps do. The largest A-law output, 32256, may differ by 4032.
    EXPECT_LE(std::abs(a - viaU), std::max(64, std::abs(a) / 8)) << c;
  }
  EXPECT_EQ(ulaw2alaw(0xFF), 0xD5);
  // 0xD5 stands for 8, and 0xFE decodes to 8 as well. The mu-law zero 0xFF would fail the sign
  // check above.
  EXPECT_EQ(alaw2ulaw(0xD5), 0xFE);
}

tagTndAEDecodePara DecodePara(uint32_t rate) { return {1, 16, rate}; }

struct EncodeCase {
  const char* what;
  uint32_t rate;
  uint32_t interval;
  uint32_t srcBytes;
  int result;
  uint32_t octets;
};

// One octet comes out per sample at 8000 Hz, whatever the input rate: 1764 bytes at 44100 Hz are
// 882 samples and become 160 octets. The 642-byte block is 321 samples, which cannot be halved
// evenly.
TEST(G711CodecTest, EncodeSizes) {
  const EncodeCase cases[] = {
      {"20 ms at 8 kHz", 8000, 20, 320, 0, 160},
      {"30 ms at 8 kHz", 8000, 30, 480, 0, 240},
      {"31 ms at 8 kHz", 8000, 30, 496, TNDAE_CODEC_BAD_BUFFERS, 0},
      {"20 ms at 16 kHz", 16000, 20, 640, 0, 160},
      {"20 ms at 44.1 kHz", 44100, 20, 1764, 0, 160},
      {"30 ms at 48 kHz", 48000, 30, 2880, 0, 240},
      {"10 ms at 12 kHz", 12000, 10, 240, 0, 80},
      {"odd 16 kHz block", 16000, 20, 642, TNDAE_CODEC_ENCODE_RESAMPLE_COUNT, 0},
  };
  for (const EncodeCase& c : cases) {
    CTndAeCodecG711 codec(TNDAE_G711_ULAW);
    ASSERT_EQ(codec.InitializeEncode(codectest::EngineEncodePara(c.rate, c.interval, 64000)), 0) << c.what;
    std::vector<short> pcm(c.srcBytes / 2 + 1, 1000);
    std::vector<unsigned char> out(240, 0xEE);
    // A value no call would return, to tell a length left alone from one set to 0. Bad buffers
    // leave it as it was; a failed resample clears it.
    uint32_t len = 12345;
    TNDAE_AUDIO_CODEC_ENCODED_TYPE type = TNDAE_AUDIO_CODEC_ENCODED_NONE;
    EXPECT_EQ(codec.EncodeFrame(reinterpret_cast<unsigned char*>(pcm.data()), c.srcBytes, out.data(), 240, len, type),
              c.result)
        << c.what;
    if (c.result == 0) {
      EXPECT_EQ(len, c.octets) << c.what;
      EXPECT_EQ(type, TNDAE_AUDIO_CODEC_ENCODED_NORMAL) << c.what;
    } else if (c.result == TNDAE_CODEC_BAD_BUFFERS) {
      EXPECT_EQ(len, 12345u) << c.what;
    } else {
      EXPECT_EQ(len, 0u) << c.what;
    }
  }
}

TEST(G711CodecTest, EncodeRefusals) {
  CTndAeCodecG711 codec(TNDAE_G711_ALAW);
  std::vector<short> pcm(160, 0);
  const auto* src = reinterpret_cast<unsigned char*>(pcm.data());
  std::vector<unsigned char> out(240);
  uint32_t len = 0;
  TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
  EXPECT_EQ(codec.EncodeFrame(src, 320, out.data(), 240, len, type), TNDAE_CODEC_ENCODE_NOT_INITIALIZED);

  tagTndAEEncodePara p = codectest::EngineEncodePara(8000, 20, 64000);
  struct Case {
    const char* what;
    uint32_t tagTndAEEncodePara::*field;
    uint32_t value;
  };
  const Case refused[] = {{"rate 11025", &tagTndAEEncodePara::ulInputSampleRate, 11025},
                          {"8 bits", &tagTndAEEncodePara::ulInputBitsPerSample, 8},
                          {"stereo", &tagTndAEEncodePara::ulInputChannelNumber, 2},
                          {"31 ms", &tagTndAEEncodePara::ulEncodeFrameInterval, 31}};
  // Each case changes one field of a good parameter set through a member pointer, so the refusal
  // can only come from that field.
  for (const Case& c : refused) {
    tagTndAEEncodePara bad = p;
    bad.*c.field = c.value;
    EXPECT_EQ(codec.InitializeEncode(bad), TNDAE_CODEC_REFUSED) << c.what;
  }
  ASSERT_EQ(codec.InitializeEncode(p), 0);
  EXPECT_EQ(codec.EncodeFrame(nullptr, 320, out.data(), 240, len, type), TNDAE_CODEC_BAD_BUFFERS);
  EXPECT_EQ(codec.EncodeFrame(src, 0, out.data(), 240, len, type), TNDAE_CODEC_BAD_BUFFERS);
  EXPECT_EQ(codec.EncodeFrame(src, 320, nullptr, 240, len, type), TNDAE_CODEC_BAD_BUFFERS);
  // 160 octets would fit in 239, but the encoder insists on room for 240, a full 30 ms frame.
  EXPECT_EQ(codec.EncodeFrame(src, 320, out.data(), 239, len, type), TNDAE_CODEC_BAD_BUFFERS);
  // A refused rate leaves the encoder unusable.
  tagTndAEEncodePara bad = p;
  bad.ulInputSampleRate = 22050;
  EXPECT_EQ(codec.InitializeEncode(bad), TNDAE_CODEC_REFUSED);
  EXPECT_EQ(codec.EncodeFrame(src, 320, out.data(), 240, len, type), TNDAE_CODEC_ENCODE_NOT_INITIALIZED);
}

// The output buffer must hold 2880 bytes, 30 ms of 16-bit samples at 48000 Hz, even if the result
// is much shorter. Input beyond 240 octets is cut off, so 300 octets give 480 bytes. At 44100 Hz,
// 160 octets make exactly 882 samples, whereas 161 would make 887.5 and are refused.
TEST(G711CodecTest, DecodeSizes) {
  struct Case {
    const char* what;
    uint32_t outputRate;  // 0: no InitializeDecode
    uint32_t octets;
    uint32_t capacity;
    bool lost;
    int result;
    uint32_t bytes;
  };
  const Case cases[] = {
      {"new object", 0, 160, 2880, false, 0, 320},
      {"300 octets", 8000, 300, 2880, false, 0, 480},
      {"lost", 8000, 160, 2880, true, 0, 0},
      {"20 ms to 16 kHz", 16000, 160, 2880, false, 0, 640},
      {"20 ms to 48 kHz", 48000, 160, 2880, false, 0, 1920},
      {"20 ms to 44.1 kHz", 44100, 160, 2880, false, 0, 1764},
      {"161 octets to 44.1 kHz", 44100, 161, 2880, false, TNDAE_CODEC_DECODE_RESAMPLE_FAILED, 0},
      {"small buffer", 8000, 160, 2879, false, TNDAE_CODEC_BAD_BUFFERS, 0},
      {"no payload", 8000, 0, 2880, false, TNDAE_CODEC_BAD_BUFFERS, 0},
  };
  for (const Case& c : cases) {
    CTndAeCodecG711 codec(TNDAE_G711_ULAW);
    if (c.outputRate != 0) {
      ASSERT_EQ(codec.InitializeDecode(DecodePara(c.outputRate)), 0) << c.what;
    }
    // At least one element, so that the case without payload passes a real pointer and a count of
    // 0.
    std::vector<unsigned char> in(std::max<uint32_t>(c.octets, 1), 0x80);
    std::vector<unsigned char> out(c.capacity);
    // Starts at 777 so that the rows expecting 0 bytes prove the length is cleared, on failure as
    // well as for a lost packet.
    uint32_t len = 777, rate = 0;
    EXPECT_EQ(codec.DecodeFrame(in.data(), c.octets, out.data(), c.capacity, len, rate, c.lost, nullptr, 0), c.result)
        << c.what;
    EXPECT_EQ(len, c.bytes) << c.what;
  }
}

TEST(G711CodecTest, OutputRateFollowsSetParameter) {
  CTndAeCodecG711 codec(TNDAE_G711_ALAW);
  ASSERT_EQ(codec.InitializeDecode(DecodePara(8000)), 0);
  // Both SetParameter and SetOutputSampleRate take effect at the next frame, without another
  // InitializeDecode.
  EXPECT_EQ(codec.SetParameter({TNDAE_PARA_OUTPUT_SAMPLE_RATE, 44100, 0}), 0);
  std::vector<unsigned char> in(160, 0xD5), out(2880);
  uint32_t len = 0, rate = 0;
  EXPECT_EQ(codec.DecodeFrame(in.data(), 160, out.data(), 2880, len, rate, false, nullptr, 0), 0);
  EXPECT_EQ(len, 1764u);
  EXPECT_EQ(codec.SetOutputSampleRate(8000), 0);
  EXPECT_EQ(codec.DecodeFrame(in.data(), 160, out.data(), 2880, len, rate, false, nullptr, 0), 0);
  EXPECT_EQ(len, 320u);
  EXPECT_EQ(codec.SetOutputSampleRate(11025), TNDAE_CODEC_REFUSED);
  EXPECT_EQ(codec.SetParameter({3, 5, 0}), TNDAE_CODEC_REFUSED);
  uint32_t red = 0;
  EXPECT_EQ(codec.GetRedPayload(out.data(), 2880, red), -1);
  EXPECT_EQ(codec.Reset(), 0);
}

TEST(G711CodecTest, DecodeRefusedBeforeAGoodInitialise) {
  CTndAeCodecG711 codec(TNDAE_G711_ULAW);
  // A new object decodes without any InitializeDecode, as DecodeSizes shows; a refused call takes
  // that away.
  EXPECT_EQ(codec.InitializeDecode({2, 16, 8000}), TNDAE_CODEC_REFUSED);
  std::vector<unsigned char> in(160), out(2880);
  uint32_t len = 5, rate = 0;
  EXPECT_EQ(codec.DecodeFrame(in.data(), 160, out.data(), 2880, len, rate, false, nullptr, 0),
            TNDAE_CODEC_DECODE_NOT_INITIALIZED);
  EXPECT_EQ(len, 0u);
}

TEST(G711CodecTest, DetectionDropsSilenceAndKeepsVoice) {
  CTndAeCodecG711 codec(TNDAE_G711_ULAW);
  tagTndAEEncodePara p = codectest::EngineEncodePara(16000, 20, 64000);
  p.bVadEnabled = 1;
  ASSERT_EQ(codec.InitializeEncode(p), 0);
  std::vector<short> silence(320, 0);
  std::vector<unsigned char> out(240);
  uint32_t len = 0;
  TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
  // CTandorClientVad answers 1 for the first 12 silent frames after a reset, so these are still
  // sent in full.
  for (int frame = 1; frame <= 12; ++frame) {
    ASSERT_EQ(codec.EncodeFrame(reinterpret_cast<unsigned char*>(silence.data()), 640, out.data(), 240, len, type), 0);
    EXPECT_EQ(len, 160u) << frame;
  }
  ASSERT_EQ(codec.EncodeFrame(reinterpret_cast<unsigned char*>(silence.data()), 640, out.data(), 240, len, type), 0);
  // A dropped frame is no error: the call answers 0, with no octets and the type NONE.
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(type, TNDAE_AUDIO_CODEC_ENCODED_NONE);

  audiofixture::Wav vowels;
  // The offset of 4800 samples used below is 300 ms into the recording at this rate.
  ASSERT_TRUE(codectest::LoadFixture("vowels", 16000, vowels));
  // Well inside the first vowel.
  ASSERT_EQ(codec.EncodeFrame(reinterpret_cast<const unsigned char*>(vowels.samples.data() + 4800), 640, out.data(), 240,
                              len, type),
            0);
  EXPECT_EQ(len, 160u);
  EXPECT_EQ(type, TNDAE_AUDIO_CODEC_ENCODED_NORMAL);

  // With detection switched off, the silence that was dropped before is encoded again.
  EXPECT_EQ(codec.SetParameter({TNDAE_PARA_VAD, 0, 0}), 0);
  ASSERT_EQ(codec.EncodeFrame(reinterpret_cast<unsigned char*>(silence.data()), 640, out.data(), 240, len, type), 0);
  EXPECT_EQ(len, 160u);
}

TEST(G711CodecTest, RoundTripOfBothFixturesKeeps30dB) {
  for (const char* name : {"vowels", "speech"}) {
    for (TNDAE_G711_TYPE law : {TNDAE_G711_ULAW, TNDAE_G711_ALAW}) {
      audiofixture::Wav wav;
      // LoadFixture has already recorded the failure, so the other fixtures can still run.
      if (!codectest::LoadFixture(name, 8000, wav)) continue;
      // The decoder is left uninitialised on purpose of its default: a new object puts out 8000
      // Hz, the rate of the fixture.
      CTndAeCodecG711 encoder(law), decoder(law);
      ASSERT_EQ(encoder.InitializeEncode(codectest::EngineEncodePara(8000, 20, 64000)), 0);
      const auto packets = codectest::EncodeAll(encoder, wav.samples, 160);
      const std::vector<int16_t> decoded = codectest::DecodeAll(decoder, packets);
      const audiofixture::Snr snr = audiofixture::MeasureSnr(wav.samples, decoded, 0, 160);
      std::printf("G.711 %s, %s: SNR %.1f dB, segmental %.1f dB\n", law == TNDAE_G711_ULAW ? "mu-law" : "A-law", name,
                  snr.global, snr.segmental);
      // Only the overall ratio has a limit; the segmental one is just printed.
      EXPECT_GE(snr.global, 30.0) << name;
    }
  }
}

}  // namespace

// The speech decoder against the published reference decoder's output for
// the same frames: 2.4 s of speech in both frame modes, with no frame lost,
// with every tenth frame lost, and with a loss soon after a concealed frame
// (lost, received, lost). Tables, concealment and enhancer all shape the
// output, so a wrong constant anywhere shows as lost agreement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/codec/ilbc/ilbc.h"

namespace {

#ifdef ILBC_REFERENCE_DIR
std::vector<unsigned char> ReadFile(const std::string& name) {
  std::ifstream in(std::string(ILBC_REFERENCE_DIR) + "/" + name, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Signed 16-bit little-endian samples.
std::vector<int16_t> Samples(const std::vector<unsigned char>& bytes) {
  std::vector<int16_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return out;
}

// The reference's own output rule: truncate toward zero, then clip.
int16_t ToSample(float v) {
  const float t = std::trunc(v);
  return static_cast<int16_t>(t > 32767.0f ? 32767.0f : t < -32768.0f ? -32768.0f : t);
}

double SnrDb(const std::vector<int16_t>& ref, const std::vector<int16_t>& ours) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    const double d = static_cast<double>(ref[i]) - ours[i];
    signal += static_cast<double>(ref[i]) * ref[i];
    noise += d * d;
  }
  return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}
#endif

TEST(IlbcReferenceTest, DecodedSpeechAgreesWithTheReferenceDecoder) {
#ifndef ILBC_REFERENCE_DIR
  // On the build machines the data is part of the checkout's surroundings:
  // its absence there is a broken setup, not a reason to test less.
  const char* ci = std::getenv("CI");
  if (ci != nullptr && std::string(ci) == "true") {
    FAIL() << "the reference decoder's data was not found when the build was configured";
  }
  GTEST_SKIP() << "the reference decoder's data was not found when the build was configured";
#else
  initILBC();
  enum Loss { kNone, kEveryTenth, kLostReceivedLost };
  struct Case {
    int mode;
    const char* expected;
    Loss loss;
    size_t frames;
  };
  // The second loss of the lost-received-lost pattern follows a concealed
  // frame, whose lag can reach past the previous residual.
  const Case cases[] = {
      {20, "ref20.dec.raw", kNone, 120},
      {20, "ref20.decplc.raw", kEveryTenth, 120},
      {20, "ref20.declrl.raw", kLostReceivedLost, 120},
      {30, "ref30.dec.raw", kNone, 80},
      {30, "ref30.decplc.raw", kEveryTenth, 80},
      {30, "ref30.declrl.raw", kLostReceivedLost, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::vector<unsigned char> bits = ReadFile(c.mode == 20 ? "ref20.bit" : "ref30.bit");
    const std::vector<int16_t> ref = Samples(ReadFile(c.expected));
    const size_t frameBytes = c.mode == 20 ? NO_OF_BYTES_20MS : NO_OF_BYTES_30MS;
    const size_t blockl = c.mode == 20 ? 160 : 240;
    ASSERT_EQ(bits.size(), c.frames * frameBytes);
    ASSERT_EQ(ref.size(), c.frames * blockl);

    iLBC_Dec_Inst_t dec{};
    ASSERT_EQ(initDecode(&dec, c.mode, 1), static_cast<short>(blockl));
    std::vector<int16_t> ours;
    float block[BLOCKL_MAX];
    for (size_t n = 0; n < c.frames; ++n) {
      const bool lost = c.loss == kEveryTenth         ? n % 10 == 9
                        : c.loss == kLostReceivedLost ? n % 20 == 9 || n % 20 == 11
                                                      : false;
      iLBC_decode(block, lost ? nullptr : bits.data() + n * frameBytes, &dec, lost ? 0 : 1);
      for (size_t i = 0; i < blockl; ++i) ours.push_back(ToSample(block[i]));
    }
    // A correct decoder scores above 70 dB; one wrong table entry, taper
    // or enhancer constant falls to about 40.
    EXPECT_GE(SnrDb(ref, ours), 70.0);
  }
#endif
}

}  // namespace

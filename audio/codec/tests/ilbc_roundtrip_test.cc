// The speech codec core end to end: both fixtures through encoder and
// decoder in each mode, measured after the decoder's delay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/codec/ilbc/ilbc.h"
#include "audio/codec/tests/codec_test_util.h"

namespace {

// Speech samples are encoded and at once decoded block by block, and the result is scored against
// the input. Encoder and decoder state live across the whole loop, so each block depends on those
// before it. The tests take the delay found by MeasureSnr and, with the enhancer on, pass it to
// NormalisedCorrelation to line the signals up again.
std::vector<int16_t> CoreRoundTrip(const std::vector<int16_t>& in, int mode, int enhancer = 1) {
  initILBC();
  iLBC_Enc_Inst_t enc{};
  iLBC_Dec_Inst_t dec{};
  initEncode(&enc, mode);
  initDecode(&dec, mode, enhancer);
  const size_t blockl = static_cast<size_t>(enc.blockl);
  std::vector<int16_t> out;
  std::vector<unsigned char> bytes(static_cast<size_t>(enc.no_of_bytes));
  float block[BLOCKL_MAX], decoded[BLOCKL_MAX];
  // Only whole blocks are coded, so a shorter tail is dropped and the output can be shorter than
  // the input.
  for (size_t at = 0; at + blockl <= in.size(); at += blockl) {
    for (size_t i = 0; i < blockl; ++i) block[i] = in[at + i];
    iLBC_encode(bytes.data(), block, &enc);
    EXPECT_EQ(bytes.back() & 1, 0);
    iLBC_decode(decoded, bytes.data(), &dec, 1);
    for (size_t i = 0; i < blockl; ++i) {
      // The clamp must come before the cast, because converting a float outside the int16_t range
      // is undefined.
      out.push_back(static_cast<int16_t>(std::fmax(-32768.0f, std::fmin(32767.0f, decoded[i]))));
    }
  }
  return out;
}

double NormalisedCorrelation(const std::vector<int16_t>& ref, const std::vector<int16_t>& dec, int delay) {
  double c = 0, e1 = 0, e2 = 0;
  for (size_t i = 0; i + static_cast<size_t>(delay) < dec.size() && i < ref.size(); ++i) {
    const double a = ref[i], b = dec[i + static_cast<size_t>(delay)];
    c += a * b;
    e1 += a * a;
    e2 += b * b;
  }
  return e1 > 0 && e2 > 0 ? c / std::sqrt(e1 * e2) : 0.0;
}

TEST(IlbcRoundTripTest, BothFixturesInBothModesKeepTheSpeech) {
  for (const char* name : {"vowels", "speech"}) {
    audiofixture::Wav wav;
    ASSERT_TRUE(codectest::LoadFixture(name, 8000, wav));
    for (int mode : {20, 30}) {
      const std::vector<int16_t> decoded = CoreRoundTrip(wav.samples, mode);
      const audiofixture::Snr snr = audiofixture::MeasureSnr(wav.samples, decoded, 200, 160);
      const double corr = NormalisedCorrelation(wav.samples, decoded, snr.delay);
      std::printf("iLBC %d ms, %s: SNR %.1f dB, segmental %.1f dB, correlation %.3f, delay %d samples\n", mode, name,
                  snr.global, snr.segmental, corr, snr.delay);
      EXPECT_GE(snr.segmental, 3.0) << name << " " << mode;
      EXPECT_GE(corr, 0.8) << name << " " << mode;
    }
  }
}

TEST(IlbcRoundTripTest, WithoutTheEnhancerTheOutputIsNotDelayed) {
  audiofixture::Wav wav;
  ASSERT_TRUE(codectest::LoadFixture("vowels", 8000, wav));
  for (int mode : {20, 30}) {
    const std::vector<int16_t> decoded = CoreRoundTrip(wav.samples, mode, 0);
    const audiofixture::Snr snr = audiofixture::MeasureSnr(wav.samples, decoded, 200, 160);
    std::printf("iLBC %d ms without enhancer, vowels: SNR %.1f dB, segmental %.1f dB, delay %d samples\n", mode,
                snr.global, snr.segmental, snr.delay);
    // The enhancer is the only setting changed from the test above, so a delay here would have to
    // come from elsewhere in the codec.
    EXPECT_EQ(snr.delay, 0);
    EXPECT_GE(snr.segmental, 3.0);
  }
}

}  // namespace

/*
 * Checks the audio fixtures against values worked out independently of them: WAV bytes written by
 * hand, a known shift and noise level, and lengths computed from the durations. The vowel sequence
 * then serves as the input for the SNR and rate conversion tests, so a fault in it can show up
 * there too.
 */
#include "tools/audiofixtures/audio_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace audiofixture {
namespace {

// A 16 kHz mono file of the samples 1, -2 (0xFFFE) and 0x1234, written out
// field by field.
const std::vector<uint8_t> kThreeSamples = {
    'R', 'I', 'F', 'F', 0x2A, 0x00, 0x00, 0x00, 'W', 'A', 'V', 'E',  // RIFF size 42
    'f', 'm', 't', ' ', 0x10, 0x00, 0x00, 0x00,                      // fmt, 16 bytes
    0x01, 0x00, 0x01, 0x00,                                          // PCM, mono
    0x80, 0x3E, 0x00, 0x00,                                          // 16000 Hz
    0x00, 0x7D, 0x00, 0x00,                                          // 32000 bytes/s
    0x02, 0x00, 0x10, 0x00,                                          // block 2, 16 bits
    'd', 'a', 't', 'a', 0x06, 0x00, 0x00, 0x00,                      // 6 bytes
    0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12};

TEST(WavTest, HandWrittenFileReadsAndIsWhatTheWriterWrites) {
  Wav wav;
  ASSERT_TRUE(ReadWav(kThreeSamples, wav));
  EXPECT_EQ(wav.sampleRate, 16000);
  EXPECT_EQ(wav.samples, (std::vector<int16_t>{1, -2, 0x1234}));
  // Comparing with hand-written bytes catches a mistake that reader and writer share, which a
  // round trip alone would hide.
  EXPECT_EQ(WriteWav(wav), kThreeSamples);
}

TEST(WavTest, SkipsOtherChunksAndCutsAnOverlongDataChunk) {
  // The first 36 bytes are the 12-byte RIFF header and the 24-byte format chunk; the original data
  // chunk is left off.
  std::vector<uint8_t> bytes(kThreeSamples.begin(), kThreeSamples.begin() + 36);
  const uint8_t list[] = {'L', 'I', 'S', 'T', 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x00};  // odd size, padded
  bytes.insert(bytes.end(), std::begin(list), std::end(list));
  // Claims 0x7FFFFFFF bytes but holds 5, so two samples are read and the lone 0x07 is dropped.
  const uint8_t data[] = {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0x7F, 0x05, 0x00, 0x06, 0x00, 0x07};
  bytes.insert(bytes.end(), std::begin(data), std::end(data));
  Wav wav;
  ASSERT_TRUE(ReadWav(bytes, wav));
  EXPECT_EQ(wav.samples, (std::vector<int16_t>{5, 6}));
}

TEST(WavTest, RefusesWhatIsNotMono16BitPcm) {
  struct Case {
    size_t offset;
    uint8_t value;
  };
  // In turn: the RIFF tag, the WAVE tag, format code 3, two channels, 8 bits, and a renamed format
  // chunk, which is skipped so that the data arrives before any format.
  const Case cases[] = {{0, 'X'}, {8, 'X'}, {20, 0x03}, {22, 0x02}, {34, 0x08}, {12, 'X'}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = kThreeSamples;
    bytes[c.offset] = c.value;
    Wav wav;
    EXPECT_FALSE(ReadWav(bytes, wav)) << "offset " << c.offset;
  }
  Wav wav;
  // Cut at 30 bytes, the format body at offset 20 has only 10 of its 16.
  EXPECT_FALSE(ReadWav(std::span(kThreeSamples).first(30), wav));
}

TEST(SnrTest, FindsTheDelayAndMeasuresTheNoise) {
  const Wav vowels = SynthesizeVowels(8000);
  std::vector<int16_t> late(37, 0);
  late.insert(late.end(), vowels.samples.begin(), vowels.samples.end());
  Snr exact = MeasureSnr(vowels.samples, late, 200, 160);
  EXPECT_EQ(exact.delay, 37);
  // With no error at all, only the floor under the error keeps the ratio finite, well above 80.
  EXPECT_GT(exact.global, 80.0);

  // Noise a hundredth of the signal's amplitude: 40 dB.
  std::vector<int16_t> noisy = vowels.samples;
  // An error of 1% of each sample gives 20 * log10(100) = 40 dB; cutting to whole numbers shifts
  // that slightly.
  for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<int16_t>(noisy[i] * 1.01);
  const Snr measured = MeasureSnr(vowels.samples, noisy, 10, 160);
  EXPECT_EQ(measured.delay, 0);
  EXPECT_NEAR(measured.global, 40.0, 0.5);
  EXPECT_NEAR(measured.segmental, 40.0, 1.0);
}

TEST(VowelsTest, HoldsVoiceAndQuietPauses) {
  const Wav wav = SynthesizeVowels(16000);
  // 16000 * (2.0 + 0.9) = 46400 samples: five vowels and six pauses.
  EXPECT_EQ(wav.samples.size(), static_cast<size_t>(16000 * (5 * 0.4 + 6 * 0.15)));
  int peak = 0;
  for (int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 10000);
  // The opening pause, 0.15 s at 16 kHz, holds nothing but the noise of -3 to 3.
  for (size_t i = 0; i < 2400; ++i) EXPECT_LE(std::abs(wav.samples[i]), 3) << i;
}

TEST(ResampleTest, KeepsTimeAlignedAcrossRates) {
  const Wav high = SynthesizeVowels(48000);
  const Wav low = Resample(high, 16000);
  EXPECT_EQ(low.sampleRate, 16000);
  EXPECT_EQ(low.samples.size(), high.samples.size() / 3);
  // Against the same vowels made at 16 kHz: in step to within the pulse positions' rounding.
  const Wav direct = SynthesizeVowels(16000);
  // A filter delay left in the converted signal would show up here as a shift.
  const Snr snr = MeasureSnr(direct.samples, low.samples, 4, 320);
  EXPECT_LE(snr.delay, 2);
}

}  // namespace
}  // namespace audiofixture

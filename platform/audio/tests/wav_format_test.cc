#include "platform/audio/wav_format.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include <gtest/gtest.h>

namespace platform::audio {
namespace {

// 8 kHz stereo 16-bit, two frames: (0x4000, -0x4000), (0x7FFF, 0x8000).
const std::vector<uint8_t> kStereo16 = {
    'R', 'I', 'F', 'F', 0x2C, 0x00, 0x00, 0x00, 'W', 'A', 'V', 'E',  // RIFF, 36 + 8
    'f', 'm', 't', ' ', 0x10, 0x00, 0x00, 0x00,                      // fmt, 16 bytes
    0x01, 0x00, 0x02, 0x00,                                          // PCM, 2 channels
    0x40, 0x1F, 0x00, 0x00,                                          // 8000 Hz
    0x00, 0x7D, 0x00, 0x00,                                          // 32000 bytes/s
    0x04, 0x00, 0x10, 0x00,                                          // align 4, 16 bits
    'd', 'a', 't', 'a', 0x08, 0x00, 0x00, 0x00,                      // data, 8 bytes
    0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x00, 0x80,
};

// A RIFF size of 36 + the sample bytes fills 32 bits at 2^32 - 37 of them:
// at 48 kHz stereo 1073741814 frames, 22369621.125 ms; at 8 kHz mono
// 2147483629 frames, 268435453.6 ms.
TEST(WavFormatTest, TheLongestPlayAFileHoldsFitsItsRiffSize) {
  EXPECT_EQ(kMaxPcm16WavDataBytes, 4294967259u);
  EXPECT_EQ(Pcm16WavMaxMs({48000, 2}), 22369621u);
  EXPECT_EQ(Pcm16WavMaxMs({8000, 1}), 268435453u);
  EXPECT_EQ(Pcm16WavMaxMs({1000, 2}), 1073741814u);
}

TEST(WavFormatTest, ReadsHandWrittenPcm16AndWritesTheSameHeader) {
  WavData wav;
  std::string why;
  ASSERT_TRUE(ParseWav(kStereo16, wav, &why)) << why;
  EXPECT_EQ(wav.format, (StreamFormat{8000, 2}));
  EXPECT_EQ(wav.samples, (std::vector<float>{0.5f, -0.5f, 32767 / 32768.0f, -1.0f}));

  std::vector<uint8_t> written = Pcm16WavHeader({8000, 2}, 8);
  written.insert(written.end(), kStereo16.end() - 8, kStereo16.end());
  EXPECT_EQ(written, kStereo16);
}

TEST(WavFormatTest, ExtensibleFloatMonoAfterAnOddChunk) {
  const std::vector<uint8_t> bytes = {
      'R', 'I', 'F', 'F', 0x52, 0x00, 0x00, 0x00, 'W', 'A', 'V', 'E',
      'f', 'm', 't', ' ', 0x28, 0x00, 0x00, 0x00,  // 40 bytes
      0xFE, 0xFF, 0x01, 0x00, 0x80, 0xBB, 0x00, 0x00,  // extensible, mono, 48000
      0x00, 0xEE, 0x02, 0x00, 0x04, 0x00, 0x20, 0x00,  // 192000 bytes/s, align 4, 32 bits
      0x16, 0x00, 0x20, 0x00, 0x04, 0x00, 0x00, 0x00,  // extra 22, valid bits, mask
      0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,  // sub-format: float
      0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71,
      'L', 'I', 'S', 'T', 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x00,  // odd size, padded
      'd', 'a', 't', 'a', 0x08, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80, 0xBF,  // 0.25, -1.0
  };
  WavData wav;
  std::string why;
  ASSERT_TRUE(ParseWav(bytes, wav, &why)) << why;
  EXPECT_EQ(wav.format, (StreamFormat{48000, 1}));
  EXPECT_EQ(wav.samples, (std::vector<float>{0.25f, -1.0f}));
}

TEST(WavFormatTest, RefusesBrokenFiles) {
  struct Case {
    const char* name;
    size_t offset;              // byte of kStereo16 to change
    std::vector<uint8_t> with;  // its new bytes; empty: cut the file here
    const char* why;
  };
  const Case cases[] = {
      {"not RIFF", 0, {'R', 'I', 'F', 'X'}, "not a RIFF/WAVE file"},
      {"header cut", 10, {}, "too short for a RIFF header"},
      {"data past the end", 40, {0x09, 0x00, 0x00, 0x00}, "a chunk runs past the end of the file"},
      {"huge data size", 40, {0xFF, 0xFF, 0xFF, 0xFF}, "a chunk runs past the end of the file"},
      {"huge fmt size", 16, {0xF0, 0xFF, 0xFF, 0xFF}, "a chunk runs past the end of the file"},
      {"short fmt", 16, {0x0E, 0x00, 0x00, 0x00}, "format chunk too short"},
      {"zero channels", 22, {0x00, 0x00}, "bad channel count"},
      {"zero rate", 24, {0x00, 0x00, 0x00, 0x00}, "zero sample rate"},
      {"align mismatch", 32, {0x02, 0x00}, "block size does not match"},
      {"12 bits", 34, {0x0C, 0x00}, "unsupported sample size"},
      {"compressed", 20, {0x02, 0x00}, "not PCM or float samples"},
      {"no data", 36, {}, "no data chunk"},
      {"data first", 12, {'d', 'a', 't', 'a'}, "data before the format chunk"},
      // The RIFF size ends the chunks before the first one starts.
      {"RIFF size 0", 4, {0x00, 0x00, 0x00, 0x00}, "no format chunk"},
      {"RIFF size 3", 4, {0x03, 0x00, 0x00, 0x00}, "no format chunk"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = kStereo16;
    if (c.with.empty()) {
      bytes.resize(c.offset);
    } else {
      std::copy(c.with.begin(), c.with.end(), bytes.begin() + static_cast<ptrdiff_t>(c.offset));
    }
    WavData wav;
    std::string why;
    EXPECT_FALSE(ParseWav(bytes, wav, &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    EXPECT_TRUE(wav.samples.empty()) << c.name;
  }
}

TEST(WavFormatTest, PartialTrailingFrameIsDropped) {
  std::vector<uint8_t> bytes = kStereo16;
  bytes[40] = 0x06;  // data holds a frame and a half
  bytes.resize(bytes.size() - 2);
  WavData wav;
  ASSERT_TRUE(ParseWav(bytes, wav));
  EXPECT_EQ(wav.samples, (std::vector<float>{0.5f, -0.5f}));
}

TEST(WavFormatTest, FloatToPcm16ScalesAndClips) {
  struct Case {
    float in;
    int16_t out;
  };
  const Case cases[] = {{1.0f, 32767}, {-1.0f, -32767}, {2.0f, 32767}, {-3.0f, -32767},
                        {0.5f, 16384}, {0.0f, 0},       {NAN, 0},      {INFINITY, 32767}};
  for (const Case& c : cases) EXPECT_EQ(FloatToPcm16(c.in), c.out) << c.in;
}

// The block conversion gives each sample, times its channel's gain, as
// lround does (NaN silence), in little-endian words: in runs of eight and
// in the tail after them, the channels' gains by turns or one for all.
TEST(WavFormatTest, GainedToPcm16LeRoundsEachSampleAsLround) {
  std::vector<float> in;
  for (int n = 0; n < 200; ++n) {
    const float level = (static_cast<float>(n * 163 % 32767) + 0.5f) / 32767.0f;
    for (const float v : {level, std::nextafter(level, 0.0f), std::nextafter(level, 2.0f)})
      in.push_back(n % 2 ? -v : v);
  }
  for (const float v : {NAN, INFINITY, -INFINITY, 1.0f, -1.0f, 1.5f, -2.0f, -0.0f, 0.0f, 0.5f / 32767.0f})
    in.push_back(v);
  struct Case {
    unsigned channels;
    float left, right;
  };
  const Case cases[] = {{2, 1.0f, 1.0f}, {2, 0.5f, 0.25f}, {2, 0.0f, 1.0f}, {1, 0.75f, 0.1f}, {6, 0.3f, 0.9f}};
  for (const Case& c : cases) {
    for (const size_t size : {in.size(), in.size() - 3, size_t{7}, size_t{0}}) {
      const std::span<const float> part(in.data(), size);
      std::vector<uint8_t> out(size * 2 + 1, 0xAB);
      GainedToPcm16Le(part, c.channels, c.left, c.right, out.data());
      int wrong = 0;
      for (size_t i = 0; i < size; ++i) {
        const float gain = c.channels == 2 && i % 2 == 1 ? c.right : c.left;
        const float v = part[i] * gain;
        const long want = std::isnan(v) ? 0 : std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        const auto got = static_cast<int16_t>(uint16_t(out[2 * i]) | uint16_t(out[2 * i + 1]) << 8);
        if (got != want && ++wrong <= 5)
          ADD_FAILURE() << "channels " << c.channels << ", sample " << i << " (" << v << ") gave " << got << ", not "
                        << want;
      }
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(out[size * 2], 0xAB) << "written past the end";
    }
  }
}

// Halves go away from zero, as the C library's lround has them: every
// level's midpoint and the floats either side of it, both signs.
TEST(WavFormatTest, FloatToPcm16RoundsAsLround) {
  int wrong = 0;
  for (int n = 0; n < 32767; ++n) {
    float v = (static_cast<float>(n) + 0.5f) / 32767.0f;
    for (int step = 0; step < 4; ++step) v = std::nextafter(v, 0.0f);
    for (int step = 0; step < 9; ++step, v = std::nextafter(v, 2.0f)) {
      for (const float s : {v, -v}) {
        const long want = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        if (FloatToPcm16(s) != want && ++wrong <= 5) ADD_FAILURE() << s << " gave " << FloatToPcm16(s) << ", not " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace platform::audio

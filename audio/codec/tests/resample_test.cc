#include "audio/codec/tnd_resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<short> Sine(int rate, double hz, double amplitude, size_t count) {
  std::vector<short> out(count);
  for (size_t i = 0; i < count; ++i) {
    out[i] = static_cast<short>(std::lround(amplitude * std::sin(2 * kPi * hz * static_cast<double>(i) / rate)));
  }
  return out;
}

TEST(CtndResampleTest, FilterOrderAndPhaseTablesFollowTheRates) {
  struct Case {
    int in, out, order, tables;
  };
  const Case cases[] = {{8000, 8000, 32, 641}, {8000, 16000, 31, 641}, {16000, 8000, 32, 641},
                        {16000, 48000, 31, 641}, {48000, 16000, 32, 641}, {22050, 8000, 31, 641},
                        {320, 160, 32, 321}};
  for (const Case& c : cases) {
    CtndResample r(c.in, c.out);
    EXPECT_EQ(r.getFilterOrder(), c.order) << c.in << "->" << c.out;
    EXPECT_EQ(r.getPhaseTableCount(), c.tables) << c.in << "->" << c.out;
    EXPECT_EQ(r.getInputSampRate(), c.in);
    EXPECT_EQ(r.getOutputSampRate(), c.out);
  }
  CtndResample bad(0, 8000);
  EXPECT_EQ(bad.getInputSampRate(), 0);
  EXPECT_EQ(bad.getOutputSampRate(), 0);
  EXPECT_EQ(bad.getPhaseTableCount(), 0);
}

TEST(CtndResampleTest, CentreTapEqualsTheCutoff) {
  EXPECT_FLOAT_EQ(CtndResample::SinFilterInit(16.0f, 0.5f, 32), 0.5f);
  EXPECT_FLOAT_EQ(CtndResample::SinFilterInit(16.0f, 1.0f, 32), 1.0f);
  // The window ends at zero.
  EXPECT_NEAR(CtndResample::SinFilterInit(0.0f, 1.0f, 32), 0.0f, 1e-6);
}

TEST(CtndResampleTest, EqualRatesDelayTheInputBy16Samples) {
  CtndResample r(8000, 8000);
  std::vector<float> in(3 * 320);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(1000.0 * std::sin(0.05 * i) + 300.0 * std::cos(0.31 * i));
  std::vector<float> out(in.size(), 999.0f);
  for (size_t b = 0; b < 3; ++b) {
    ASSERT_EQ(r.resample(in.data() + b * 320, 320, out.data() + b * 320, 320), 320);
  }
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(out[i], 0.0f) << i;
  for (size_t i = 16; i < out.size(); ++i) ASSERT_NEAR(out[i], in[i - 16], 0.05) << i;
}

TEST(CtndResampleTest, HalvingTheRateStartsWith8ZerosThenRunsFull) {
  CtndResample r(16000, 8000);
  const std::vector<short> in16 = Sine(16000, 300, 8000, 4 * 320);
  std::vector<float> in(in16.begin(), in16.end());
  std::vector<float> out(4 * 160, 999.0f);
  for (size_t b = 0; b < 4; ++b) ASSERT_EQ(r.resample(in.data() + b * 320, 320, out.data() + b * 160, 160), 160);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(out[i], 0.0f) << i;
  EXPECT_NE(out[8], 0.0f);
  // Steady state: output k is input 2k - 16, a 300 Hz tone passing unchanged.
  for (size_t k = 160; k < out.size(); ++k) ASSERT_NEAR(out[k], in[2 * k - 16], 8000 * 0.01) << k;
}

TEST(CtndResampleTest, DoublingTheRateTracksTheInput) {
  CtndResample r(8000, 16000);
  const std::vector<short> in16 = Sine(8000, 250, 8000, 4 * 160);
  std::vector<float> in(in16.begin(), in16.end());
  std::vector<float> out(4 * 320, 999.0f);
  for (size_t b = 0; b < 4; ++b) ASSERT_EQ(r.resample(in.data() + b * 160, 160, out.data() + b * 320, 320), 320);
  // 16 input samples late, that is 32 output samples.
  for (size_t k = 320; k < out.size(); ++k) {
    const double t = (static_cast<double>(k) - 32.0) / 16000.0;
    ASSERT_NEAR(out[k], 8000 * std::sin(2 * kPi * 250 * t), 8000 * 0.02) << k;
  }
}

TEST(CtndResampleTest, ShortFormInsistsOnTheRateRatio) {
  CtndResample r(8000, 16000);
  std::vector<short> in(160, 1000);
  std::vector<short> out(320, 0x7777);
  EXPECT_EQ(r.resample(in.data(), 160, out.data(), 319), 0);
  for (short s : out) ASSERT_EQ(s, 0x7777);
  EXPECT_EQ(r.resample(in.data(), 160, out.data(), 320), 320);
  EXPECT_EQ(r.resample(static_cast<short*>(nullptr), 160, out.data(), 320), 0);
  EXPECT_EQ(r.resample(in.data(), 0, out.data(), 0), 0);
}

TEST(CtndResampleTest, ShortFormClipsOvershoot) {
  CtndResample r(8000, 16000);
  // A full-scale square wave rings above the limits after filtering.
  std::vector<short> in(4 * 160);
  for (size_t i = 0; i < in.size(); ++i) in[i] = (i / 8) % 2 ? 32767 : -32768;
  std::vector<short> out(4 * 320);
  for (size_t b = 0; b < 4; ++b) ASSERT_EQ(r.resample(in.data() + b * 160, 160, out.data() + b * 320, 320), 320);
  int top = 0, bottom = 0;
  for (size_t i = 320; i < out.size(); ++i) {
    top += out[i] == 32767;
    bottom += out[i] == -32768;
  }
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
}

TEST(CtndResampleTest, UnconfiguredConverterGivesSilence) {
  CtndResample r;
  std::vector<float> fin(160, 1.0f), fout(160, 5.0f);
  EXPECT_EQ(r.resample(fin.data(), 160, fout.data(), 160), 0);
  EXPECT_EQ(fout[0], 5.0f);
  std::vector<short> in(160, 1000), out(160, 0x7777);
  EXPECT_EQ(r.resample(in.data(), 160, out.data(), 160), 160);
  for (short s : out) ASSERT_EQ(s, 0);
}

TEST(CtndResampleTest, BlocksShorterThanTheFilterStayInBounds) {
  // Exactly sized heap blocks: the sanitizer catches any read outside them.
  CtndResample r(8000, 8000);
  std::vector<float> all;
  std::vector<float> got;
  for (int b = 0; b < 40; ++b) {
    std::vector<float> in(10), out(10);
    for (int i = 0; i < 10; ++i) in[static_cast<size_t>(i)] = static_cast<float>(b * 10 + i + 1);
    all.insert(all.end(), in.begin(), in.end());
    ASSERT_EQ(r.resample(in.data(), 10, out.data(), 10), 10);
    got.insert(got.end(), out.begin(), out.end());
  }
  // Once running the stream is the input, 16 samples late.
  for (size_t i = 100; i < got.size(); ++i) ASSERT_NEAR(got[i], all[i - 16], 0.05) << i;
}

// Amplitude of the component at hz in x (sampled at rate), by projection;
// exact when the run holds whole cycles of every component.
double Amplitude(const std::vector<float>& x, int rate, double hz) {
  double c = 0, s = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double a = 2 * kPi * hz * static_cast<double>(i) / rate;
    c += x[i] * std::cos(a);
    s += x[i] * std::sin(a);
  }
  return 2.0 * std::hypot(c, s) / static_cast<double>(x.size());
}

// A tone through the converter in 10 ms blocks; the last half second of the
// output, past the filter's start.
std::vector<float> Convert(int in, int out, double hz) {
  CtndResample r(in, out);
  const int inBlock = in / 100, outBlock = out / 100;
  std::vector<float> block(static_cast<size_t>(inBlock)), result(static_cast<size_t>(outBlock));
  std::vector<float> tail;
  for (int b = 0; b < 60; ++b) {
    for (int i = 0; i < inBlock; ++i) {
      block[static_cast<size_t>(i)] =
          static_cast<float>(10000.0 * std::sin(2 * kPi * hz * static_cast<double>(b * inBlock + i) / in));
    }
    EXPECT_EQ(r.resample(block.data(), inBlock, result.data(), outBlock), outBlock);
    if (b >= 10) tail.insert(tail.end(), result.begin(), result.end());
  }
  return tail;
}

// What the anti-imaging (rate up) or anti-aliasing (rate down) filter lets
// through of what it must stop, against a tone in the pass band: raising
// the rate, the images of a tone at an eighth of the lower rate; lowering
// it, the alias of a tone above the output's Nyquist.
TEST(CtndResampleTest, StopBandIsRejectedForEveryRatePair) {
  const int rates[] = {8000, 16000, 32000, 48000};
  for (int in : rates) {
    for (int out : rates) {
      if (in == out) continue;
      SCOPED_TRACE(testing::Message() << in << " -> " << out);
      const double pass = std::min(in, out) / 8.0;
      const std::vector<float> passed = Convert(in, out, pass);
      const double gain = Amplitude(passed, out, pass);
      ASSERT_NEAR(gain, 10000.0, 200.0);
      double leak = 0;
      if (out > in) {
        // Images at k x in -/+ the tone, as the output rate folds them.
        for (int k = 1; k * in <= 2 * 48000; ++k) {
          for (double image : {k * in - pass, k * in + pass}) {
            double folded = std::fmod(image, out);
            if (folded > out / 2.0) folded = out - folded;
            if (std::fabs(folded - pass) > 1.0) leak = std::max(leak, Amplitude(passed, out, folded));
          }
        }
      } else {
        // An eighth of the output rate beside the output rate (above it
        // when the input holds that), clear of the short filter's
        // transition band.
        const double stop = out * 9.0 / 8.0 < in / 2.0 ? out * 9.0 / 8.0 : out * 7.0 / 8.0;
        double alias = std::fmod(stop, out);
        if (alias > out / 2.0) alias = out - alias;
        leak = Amplitude(Convert(in, out, stop), out, alias);
      }
      const double rejection = 20.0 * std::log10(gain / leak);
      EXPECT_GE(rejection, 65.0);
    }
  }
}


// A hand-made signal: two tones, a step and a click every 97 samples, on
// the 16-bit scale (clipping at the ends of the short form).
float Made(int64_t i) {
  const double tones = 9000.0 * std::sin(0.0123 * static_cast<double>(i)) + 5000.0 * std::cos(0.71 * static_cast<double>(i));
  const double step = (i / 400) % 2 == 0 ? 12000.0 : -12000.0;
  const double click = i % 97 == 0 ? 20000.0 : 0.0;
  return static_cast<float>(tones + step + click);
}

// FNV-1a over the output's bits.
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    for (size_t k = 0; k < n; ++k) h = (h ^ static_cast<const unsigned char*>(p)[k]) * 1099511628211ull;
  }
};

struct Blocks {
  int in, out;
  bool regular;  // 10 ms blocks; else blocks of changing sizes (float form)
  int fixedOut = 0;  // with changing sizes: this many out for every block
};

// The converter's whole output for a run of blocks, float form and, for
// 10 ms blocks, short form after it on a second converter.
// With gaps, blocks 40 to 69 and 100 to 102 are silence.
uint64_t OutputHash(const Blocks& run, bool planned, bool gaps = false) {
  CtndResample f(run.in, run.out), s(run.in, run.out);
  f.setPlannedForTesting(planned);
  s.setPlannedForTesting(planned);
  Hash hash;
  int64_t at = 0;
  const int irregular[] = {run.in / 100, 7, run.in / 30, 1, run.in / 100, 40, run.in / 100, run.in / 100};
  for (int b = 0; b < 120; ++b) {
    const int inCount = run.regular ? run.in / 100 : irregular[b % 8];
    const int outCount = run.fixedOut > 0 ? run.fixedOut
                         : static_cast<int>(static_cast<int64_t>(inCount) * run.out / run.in) + (run.regular ? 0 : b % 3);
    std::vector<float> in(static_cast<size_t>(inCount)), out(static_cast<size_t>(std::max(outCount, 1)));
    const bool silent = gaps && ((b >= 40 && b < 70) || (b >= 100 && b < 103));
    for (int i = 0; i < inCount; ++i) in[static_cast<size_t>(i)] = silent ? 0.0f : Made(at + i);
    at += inCount;
    EXPECT_EQ(f.resample(in.data(), inCount, out.data(), outCount), outCount > 0 ? outCount : 0);
    hash.Add(out.data(), static_cast<size_t>(outCount) * sizeof(float));
    if (!run.regular) continue;
    std::vector<short> sin(static_cast<size_t>(inCount)), sout(static_cast<size_t>(outCount));
    for (int i = 0; i < inCount; ++i) sin[static_cast<size_t>(i)] = static_cast<short>(std::clamp(in[static_cast<size_t>(i)], -32768.0f, 32767.0f));
    EXPECT_EQ(s.resample(sin.data(), inCount, sout.data(), outCount), outCount);
    hash.Add(sout.data(), sout.size() * sizeof(short));
  }
  return hash.h;
}

// The output, bit for bit, of the converter as it was before a block's walk
// through its input was worked out once and replayed; with the walk worked
// out afresh for every block, and replayed from the plans. With gaps of
// silence between the sounds, as it was before it knew silence in and
// behind a block: the filter's tail after each sound, then zeros, and the
// next sound from a clean start.
TEST(CtndResampleTest, PlannedBlocksGiveTheOutputBitForBit) {
  struct Case {
    Blocks run;
    uint64_t expected;
    bool gaps = false;
  };
  const Case cases[] = {
      {{8000, 16000, true}, 3707217407058442723ull},
      {{16000, 48000, true}, 11297186668341754960ull},
      {{48000, 16000, true}, 685728677838674141ull},
      {{16000, 8000, true}, 13870465873634632387ull},
      {{8000, 48000, true}, 3577886197941892418ull},
      {{44100, 48000, true}, 15928838497635284065ull},
      {{8000, 8000, true}, 17302889360902667713ull},
      {{16000, 48000, false}, 431499893668559185ull},
      {{44100, 48000, false}, 10270230385098740325ull},
      {{48000, 16000, false}, 7423395231522146432ull},
      {{8000, 8000, false}, 3340494696843409922ull}, {{8000, 8000, false, 80}, 7756676516093619964ull},
      {{16000, 48000, true}, 18016532985515470332ull, true},
      {{48000, 16000, true}, 5867378664828956472ull, true},
      {{8000, 8000, true}, 9352788247299912010ull, true},
      {{16000, 48000, false}, 18135947288083162638ull, true},
      {{44100, 48000, false}, 10622574349012368570ull, true},
  };
  // Converters share the phase tables of a filter: a second pass in the
  // other order, from none made, gets each its own again.
  for (int pass = 0; pass < 2; ++pass) {
    CtndResample::ResetTablesForTesting();
    for (size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[pass == 0 ? k : std::size(cases) - 1 - k];
      SCOPED_TRACE(testing::Message() << c.run.in << " -> " << c.run.out << (c.run.regular ? " regular" : " irregular")
                                      << (c.gaps ? " with gaps" : "") << (pass ? ", second pass" : ""));
      EXPECT_EQ(OutputHash(c.run, false, c.gaps), c.expected);
      EXPECT_EQ(OutputHash(c.run, true, c.gaps), c.expected);
    }
  }
}

// More filters than are kept: the converters made after them work out
// their own tables and convert as well.
TEST(CtndResampleTest, FiltersBeyondThoseKeptStillConvert) {
  CtndResample::ResetTablesForTesting();
  for (int out = 8100; out < 8100 + 40 * 100; out += 100) {
    CtndResample r(44100, out);
    ASSERT_EQ(r.getPhaseTableCount(), 641) << out;
  }
  EXPECT_EQ(OutputHash({8000, 16000, true}, true), 3707217407058442723ull);
  EXPECT_EQ(OutputHash({44100, 48000, false}, true), 10270230385098740325ull);
  CtndResample::ResetTablesForTesting();
}

// Outputs summed side by side, on the baseline vectors and on AVX, against
// the same converter summing one output at a time: every rate pair both
// ways, blocks of odd and changing sizes (windows reaching back into the
// history), silence then sound, and input from quiet to huge, denormals
// among it. Bit for bit, float and short form.
TEST(CtndResampleTest, SumsSideBySideGiveTheOutputBitForBit) {
  using Sums = CtndResample::Sums;
  const int rates[] = {8000, 16000, 32000, 44100, 48000};
  const int sizes[] = {0, 1, 7, 33, 34, 97, 0, 0, 5, 64, 0, 2};  // 0: a regular 10 ms block
  std::mt19937 random(20270101);
  std::uniform_real_distribution<float> sample(-32768.0f, 32767.0f);
  std::uniform_int_distribution<int> kind(0, 15);
  const auto next = [&](int64_t at) {
    if (at >= 600 && at < 1800) return 0.0f;  // silence, then sound on a history of zeros
    switch (kind(random)) {
      case 0: return 1e-40f;                     // denormal
      case 1: return -FLT_MIN / 3.0f;
      case 2: return sample(random) * 1e-42f;  // denormal, or zero
      case 3: return sample(random) * 1e33f;   // sums near and past overflow
      case 4: return FLT_MAX;
      default: return sample(random);
    }
  };
  for (int in : rates) {
    for (int out : rates) {
      SCOPED_TRACE(testing::Message() << in << " -> " << out);
      CtndResample one(in, out), base(in, out), avx(in, out);
      one.setSumsForTesting(Sums::kOneByOne);
      base.setSumsForTesting(Sums::kSideBySide);
      avx.setSumsForTesting(Sums::kSideBySideAvx);
      CtndResample* const converters[] = {&one, &base, &avx};
      int64_t at = 0;
      for (int b = 0; b < 90; ++b) {
        const int size = sizes[b % std::size(sizes)];
        const int inCount = size > 0 ? size : in / 100;
        const int outCount = std::max(1, static_cast<int>(static_cast<int64_t>(inCount) * out / in) + (size > 0 ? b % 3 : 0));
        std::vector<float> block(static_cast<size_t>(inCount));
        for (float& v : block) v = next(at++);
        std::vector<float> got[3];
        for (size_t c = 0; c < 3; ++c) {
          got[c].assign(static_cast<size_t>(outCount), 0.0f);
          std::vector<float> copy(block);
          ASSERT_EQ(converters[c]->resample(copy.data(), inCount, got[c].data(), outCount), outCount);
        }
        for (size_t c = 1; c < 3; ++c) {
          ASSERT_EQ(std::memcmp(got[0].data(), got[c].data(), got[0].size() * sizeof(float)), 0)
              << "block " << b << (c == 1 ? " baseline" : " AVX");
        }
      }
      const int64_t sounding = at - 1200;
      // The short form on fresh converters, 10 ms blocks: the float form's
      // output, clipped and truncated toward zero.
      CtndResample shortOne(in, out), shortAvx(in, out), asFloats(in, out);
      shortOne.setSumsForTesting(Sums::kOneByOne);
      for (int b = 0; b < 20; ++b) {
        std::vector<short> block(static_cast<size_t>(in / 100));
        for (short& v : block) v = static_cast<short>(std::clamp(next(at++), -32768.0f, 32767.0f));
        std::vector<short> a(static_cast<size_t>(out / 100)), c(a.size());
        std::vector<short> copy(block);
        ASSERT_EQ(shortOne.resample(block.data(), in / 100, a.data(), out / 100), out / 100);
        ASSERT_EQ(shortAvx.resample(copy.data(), in / 100, c.data(), out / 100), out / 100);
        ASSERT_EQ(a, c) << "block " << b;
        std::vector<float> fin(block.begin(), block.end()), fout(a.size());
        ASSERT_EQ(asFloats.resample(fin.data(), in / 100, fout.data(), out / 100), out / 100);
        for (size_t k = 0; k < a.size(); ++k) {
          const float v = fout[k];
          ASSERT_EQ(a[k], v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : static_cast<short>(std::trunc(v)))
              << "block " << b << " sample " << k << " from " << v;
        }
      }
      // Where the rates divide, most sounding outputs went side by side.
      if (out % in == 0) {
        EXPECT_GT(avx.summedSideBySideForTesting(), sounding * 3 / 4 * (out / in));
        EXPECT_GT(base.summedSideBySideForTesting(), 0);
      }
      EXPECT_EQ(one.summedSideBySideForTesting(), 0);
    }
  }
}

}  // namespace

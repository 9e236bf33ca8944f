// The canceller on a synthetic room: the speech fixture plays at the far
// end, reaches the microphone 60 ms later through a decaying random
// response, with noise 50 dB below the far end's level. 20 s of far end
// alone, then 5 s of near-end speech alone, then 5 s of double talk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "audio/AudioEngine/aqe/aec/tests/speech_fixture.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_engine.h"

namespace {

constexpr int kFs = 16000;
// Samples in one 10 ms frame, 160 at this rate.
constexpr int kL = kFs / 100;
constexpr int kFarOnly = 20, kNearOnly = 5, kDouble = 5;
constexpr int kSeconds = kFarOnly + kNearOnly + kDouble;

size_t Sec(int s) { return size_t(s) * kFs; }

// Mean power over [from, to) in dB. The added 1e-20 keeps the logarithm finite, so digital silence
// reads -200 dB. The range must not be empty, since the sum is divided by its length.
double PowerDb(const std::vector<float>& v, size_t from, size_t to) {
  double e = 0;
  for (size_t t = from; t < to; ++t) e += double(v[t]) * v[t];
  return 10 * std::log10(e / double(to - from) + 1e-20);
}

struct Room {
  std::vector<float> far, near, echo, mic;
};

// Builds the signals on the first call and hands the same const object to both tests, so the long
// convolution runs once and no test can alter what the other one sees.
const Room& TheRoom() {
  static const Room room = [] {
    Room r;
    const size_t n = Sec(kSeconds);
    r.far = Speech(kFs, n);
    float peak = 0;
    for (float v : r.far) peak = std::max(peak, std::fabs(v));
    for (float& v : r.far) v *= 10000.0f / peak;
    // Silences the far end from second 20 to 25, after the peak has been scaled to 10000. The near
    // end is zeroed up to second 20 below, so the two overlap only in the last 5 s.
    std::fill(r.far.begin() + long(Sec(kFarOnly)), r.far.begin() + long(Sec(kFarOnly + kNearOnly)), 0.0f);
    Voice other;
    other.pitch = 210.0;
    other.vibrato = 1.1;
    other.formants[0] = 500.0, other.formants[1] = 1500.0, other.formants[2] = 2400.0;
    other.syllables = 1.7;
    r.near = Speech(kFs, n, other);
    for (float& v : r.near) v *= 8000.0f / peak;
    std::fill(r.near.begin(), r.near.begin() + long(Sec(kFarOnly)), 0.0f);

    std::mt19937 rng(7);
    std::normal_distribution<float> g(0, 1);
    const size_t delay = size_t(kFs) * 60 / 1000, tail = size_t(kFs) * 100 / 1000;
    std::vector<float> h(tail);  // taps from the delay on
    // The decay constant is 0.015 * 16000 = 240 samples, so the last of the 1600 taps is scaled by
    // about exp(-6.7), roughly a thousandth of the first.
    for (size_t k = 0; k < tail; ++k) h[k] = 0.06f * std::exp(-float(k) / (0.015f * kFs)) * g(rng);
    // The level is taken over the first 20 s only, because the silent stretch after it would pull
    // the average down. Dividing by 20 turns the power level into an amplitude.
    const float noise = std::pow(10.0f, float(PowerDb(r.far, 0, Sec(kFarOnly)) - 50.0) / 20);
    r.echo.assign(n, 0.0f);
    r.mic.resize(n);
    for (size_t t = 0; t < n; ++t) {
      float s = 0;
      // The test k + delay <= t also protects the index: t - delay - k is unsigned and would wrap
      // round for the earliest samples.
      for (size_t k = 0; k < tail && k + delay <= t; ++k) s += h[k] * r.far[t - delay - k];
      r.echo[t] = s;
      r.mic[t] = s + r.near[t] + noise * g(rng);
    }
    return r;
  }();
  return room;
}

std::vector<float> Cancel(const Room& room, int seconds, bool postFilter) {
  CAEC aec(kFs, 16.0f, 10.0f, 32768.0f);
  if (!postFilter) aec.SetNR_OnOff(AEC_OFF);
  // The room is shared and const, so the engine gets its own copies. The output has one spare
  // frame, which is cut off after the loop.
  std::vector<float> mic(room.mic), far(room.far), out(Sec(seconds) + kL);
  for (size_t f = 0; f + kL <= Sec(seconds); f += kL)
    EXPECT_EQ(aec.process(mic.data() + f, far.data() + f, out.data() + f, kL, kL, 0), 1);
  out.resize(Sec(seconds));
  return out;
}

// Echo return loss enhancement over [from, to) seconds.
double Erle(const Room& room, const std::vector<float>& out, int from, int to) {
  // Taken from the whole microphone signal, so it measures echo removal only where the near end is
  // silent: a microphone at 60 dB and an output at 45 dB give 15 dB.
  return PowerDb(room.mic, Sec(from), Sec(to)) - PowerDb(out, Sec(from), Sec(to));
}

TEST(AecEchoPath, TheEchoIsRemovedAndNearEndSpeechKept) {
  const Room& room = TheRoom();
  const std::vector<float> out = Cancel(room, kSeconds, true);
  for (int s = 0; s < kFarOnly; ++s) std::printf("ERLE second %2d: %5.1f dB\n", s, Erle(room, out, s, s + 1));
  // The first 15 s are left for adaptation and are printed but not judged.
  const double last5 = Erle(room, out, kFarOnly - 5, kFarOnly);
  std::printf("ERLE over the last 5 s: %.1f dB\n", last5);
  EXPECT_GE(last5, 15.0);

  const int nearFrom = kFarOnly, nearTo = kFarOnly + kNearOnly;
  // The far end is silent here, so a loss means that near-end speech was suppressed. Only the
  // room's tail, at most 160 ms after second 20, still brings echo into this stretch.
  const double lost = PowerDb(room.near, Sec(nearFrom), Sec(nearTo)) - PowerDb(out, Sec(nearFrom), Sec(nearTo));
  std::printf("near end alone: %.1f dB in, %.1f dB out (%.1f dB lost)\n", PowerDb(room.near, Sec(nearFrom), Sec(nearTo)),
              PowerDb(out, Sec(nearFrom), Sec(nearTo)), lost);
  EXPECT_LT(lost, 6.0);

  const int dtFrom = nearTo, dtTo = kSeconds;
  // Double talk is reported for reading only; no limit is set on it.
  std::printf("double talk: near end %.1f dB, echo %.1f dB, output %.1f dB\n",
              PowerDb(room.near, Sec(dtFrom), Sec(dtTo)), PowerDb(room.echo, Sec(dtFrom), Sec(dtTo)),
              PowerDb(out, Sec(dtFrom), Sec(dtTo)));
}

TEST(AecEchoPath, TheAdaptiveFiltersAloneRemoveSixDecibels) {
  const Room& room = TheRoom();
  // With the post filter off, only the far-end part is run, so the figure shows what remains of
  // the echo after the adaptive filters.
  const std::vector<float> out = Cancel(room, kFarOnly, false);
  for (int s = 0; s < kFarOnly; ++s)
    std::printf("ERLE without post filter, second %2d: %5.1f dB\n", s, Erle(room, out, s, s + 1));
  const double last5 = Erle(room, out, kFarOnly - 5, kFarOnly);
  std::printf("ERLE without post filter over the last 5 s: %.1f dB\n", last5);
  EXPECT_GE(last5, 6.0);
}

}  // namespace

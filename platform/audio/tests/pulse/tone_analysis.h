// Level and period of a sine read back from a sound server's monitor. A
// loaded machine can drop a stretch of the server's cycles (silence in the
// monitor), so the level is taken over the 10 ms blocks (at 48 kHz) that
// carry sound and the period is the median spacing of rising zero crossings.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace platform::audio::tone_test {

struct ToneReading {
  double rms = 0;          // over the blocks that carry sound, full scale 1
  size_t counted = 0;      // samples in those blocks
  size_t crossings = 0;    // spacings measured
  size_t period = 0;       // median spacing in samples
};

// scale turns a sample into full scale 1 (1 for floats, 1/32767.5 for 16 bits).
template <typename Sample>
ToneReading ReadTone(const std::vector<Sample>& tail, double scale) {
  constexpr size_t kBlock = 480;
  ToneReading r;
  double sum = 0;
  for (size_t b = 0; b + kBlock <= tail.size(); b += kBlock) {
    double block = 0;
    for (size_t i = b; i < b + kBlock; ++i) {
      const double v = tail[i] * scale;
      block += v * v;
    }
    if (block / kBlock < 1e-4) continue;  // below -40 dB: a dropped stretch
    sum += block;
    r.counted += kBlock;
  }
  if (r.counted > 0) r.rms = std::sqrt(sum / static_cast<double>(r.counted));
  std::vector<size_t> periods;
  size_t last = 0;
  for (size_t i = 1; i < tail.size(); ++i) {
    if (tail[i - 1] < 0 && tail[i] >= 0) {
      if (last != 0) periods.push_back(i - last);
      last = i;
    }
  }
  r.crossings = periods.size();
  if (!periods.empty()) {
    std::nth_element(periods.begin(), periods.begin() + std::ptrdiff_t(periods.size() / 2), periods.end());
    r.period = periods[periods.size() / 2];
  }
  return r;
}

}  // namespace platform::audio::tone_test

// A speech-like test signal for the pipeline's benchmarks: three partials
// under a 3 Hz envelope, peaks near 10500.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

inline std::vector<short> Speechlike(int rate, size_t count) {
  std::vector<short> out(count);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double envelope = 0.6 + 0.4 * std::sin(2 * M_PI * 3 * t);
    out[i] = static_cast<short>(envelope * (6000 * std::sin(2 * M_PI * 180 * t) + 3000 * std::sin(2 * M_PI * 1230 * t) +
                                            1500 * std::sin(2 * M_PI * 3100 * t)));
  }
  return out;
}

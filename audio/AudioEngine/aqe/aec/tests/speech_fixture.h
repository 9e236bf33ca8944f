// A voiced, speech-like test signal in the normalised scale: a pulse train
// with a slow vibrato through three formant resonators, in syllables.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

struct Voice {
  double pitch = 120.0;    // Hz
  double vibrato = 1.5;    // Hz, of a 20 Hz swing
  double formants[3] = {700.0, 1220.0, 2600.0};
  double syllables = 2.5;  // Hz
};

inline std::vector<float> Speech(int fs, size_t n, const Voice& v = {}) {
  std::vector<float> out(n);
  double y1[3] = {0, 0, 0}, y2[3] = {0, 0, 0};
  for (size_t t = 0; t < n; ++t) {
    const double time = static_cast<double>(t) / fs;
    const double pitch = v.pitch + 20.0 * std::sin(2 * M_PI * v.vibrato * time);
    const double phase = std::fmod(time * pitch, 1.0);
    const double excitation = phase < 1.0 / (fs / pitch) ? 1.0 : 0.0;
    double sum = 0.0;
    for (int f = 0; f < 3; ++f) {
      const double r = std::exp(-M_PI * 100.0 / fs);
      const double w = 2 * M_PI * v.formants[f] / fs;
      const double y = excitation + 2 * r * std::cos(w) * y1[f] - r * r * y2[f];
      y2[f] = y1[f];
      y1[f] = y;
      sum += y / (f + 1);
    }
    const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * v.syllables * time);
    out[t] = static_cast<float>(0.02 * envelope * sum);
  }
  return out;
}

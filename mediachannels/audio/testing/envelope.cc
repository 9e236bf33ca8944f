/*
 * Turns samples into a loudness curve from running sums, then tries each lag in turn and keeps the
 * one with the highest Pearson correlation.
 */
#include "mediachannels/audio/testing/envelope.h"

#include <cmath>
#include <cstddef>

namespace audiotest {

std::vector<double> Envelope(std::span<const float> x, int rate, int window_ms) {
  std::vector<double> out;
  if (rate <= 0 || window_ms <= 0) return out;
  const size_t window = size_t(rate) * size_t(window_ms) / 1000;
  // Running sums of squares: value t is the window from sample t*rate/1000.
  std::vector<double> sums(x.size() + 1, 0.0);
  for (size_t i = 0; i < x.size(); ++i) sums[i + 1] = sums[i] + double(x[i]) * double(x[i]);
  for (size_t t = 0;; ++t) {
    // Worked out afresh from t so that rounding does not pile up: at 11025 Hz, t = 3 starts at
    // sample 33 and t = 1000 at 11025.
    const size_t from = t * size_t(rate) / 1000;
    // An incomplete last window gets no value; a window of no samples (50 Hz, 10 ms) stops here,
    // before the division by zero.
    if (from + window > x.size() || window == 0) break;
    out.push_back(std::sqrt((sums[from + window] - sums[from]) / double(window)));
  }
  return out;
}

Alignment Align(const std::vector<double>& reference, const std::vector<double>& output, int fromMs, int toMs,
                int maxLagMs) {
  auto at = [](const std::vector<double>& v, long i) { return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : 0.0; };
  Alignment best;
  best.correlation = -2;
  for (int lag = -maxLagMs; lag <= maxLagMs; ++lag) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    const double n = toMs - fromMs;
    for (long t = fromMs; t < toMs; ++t) {
      const double a = at(reference, t), b = at(output, t + lag);
      sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
    }
    const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    // A flat stretch has no variance and scores 0.
    const double r = va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
    // On a tie the lowest lag stays: two silent envelopes give -maxLagMs with correlation 0.
    if (r > best.correlation) best = {lag, r};
  }
  return best;
}

}  // namespace audiotest

// Where a voice lies in a signal: the short-time energy envelope and the
// lag at which two envelopes line up best. For tests that check that
// recorded voices come out at their play times.
#pragma once

#include <span>
#include <vector>

namespace audiotest {

// RMS of x (rate samples a second) over windows of window_ms, one value per
// millisecond: value t covers [t, t + window_ms).
std::vector<double> Envelope(std::span<const float> x, int rate, int window_ms = 10);

struct Alignment {
  int lagMs = 0;            // the output runs this much later than the reference
  double correlation = 0;   // Pearson, over [fromMs, toMs) of the reference
};
// The lag in [-maxLagMs, maxLagMs] at which output, shifted back by it,
// correlates best with reference over [fromMs, toMs); values outside an
// envelope count as silence.
Alignment Align(const std::vector<double>& reference, const std::vector<double>& output, int fromMs, int toMs,
                int maxLagMs);

}  // namespace audiotest

// The median of a benchmark's timed turns (0 for none): the figure the
// alternating benchmarks report, which one slow turn does not move.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qvxbench {

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace qvxbench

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

// The value a quarter of the way up (0 for none): for turns whose times
// fall in a fast and a slow band for reasons outside the work timed, a
// figure from the fast band while at least a quarter of the turns are in it.
inline double LowerQuartile(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[(v.size() - 1) / 4];
}

}  // namespace qvxbench

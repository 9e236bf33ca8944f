// Which items a text channel shows at a play time. Its items are in time
// order (added as their records arrive, and records arrive in time order),
// so a binary search finds the boundary: an update costs log n, not a scan
// from the first item. An item without a time (a null slot) counts as shown.
#pragma once

#include <cstdint>
#include <optional>

// The first of count items whose time is later than time (count when none
// is). time_at(i) gives item i's time, or nullopt for a null slot.
template <typename TimeAt>
int QVXFirstItemAfter(int count, uint64_t time, const TimeAt& time_at) {
  int lo = 0, hi = count < 0 ? 0 : count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::optional<uint32_t> t = time_at(mid);
    if (t && *t > time) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// The last of count items at or before time, or -1 when none is.
template <typename TimeAt>
int QVXLastItemAtOrBefore(int count, uint64_t time, const TimeAt& time_at) {
  return QVXFirstItemAfter(count, time, time_at) - 1;
}

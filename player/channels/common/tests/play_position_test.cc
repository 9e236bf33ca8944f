/*
 * Checks the two searches that find a play time's place in a time-ordered list, with ties and an
 * empty slot, against fixed answers and a plain linear scan.
 */
#include "player/channels/common/play_position.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

TEST(PlayPosition, TheLastItemAtOrBeforeThePlayTime) {
  // Times in order, ties included; 0 stands for a null slot.
  const std::vector<uint32_t> times = {100, 200, 200, 300, 0, 400};
  const auto time_at = [&](int i) -> std::optional<uint32_t> {
    return times[static_cast<size_t>(i)] == 0 ? std::nullopt : std::optional<uint32_t>(times[static_cast<size_t>(i)]);
  };
  const int n = static_cast<int>(times.size());
  // At 200 the answer is 2, the later of the tied items. At 300 it is 4: the empty slot has no
  // time of its own and counts with the item before it, since the first later item is at 5.
  struct Case {
    uint64_t time;
    int last;
  } cases[] = {{0, -1}, {99, -1}, {100, 0}, {199, 0}, {200, 2}, {299, 2}, {300, 4}, {399, 4}, {400, 5},
               {0xFFFFFFFFull, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(QVXLastItemAtOrBefore(n, c.time, time_at), c.last) << c.time;
    EXPECT_EQ(QVXFirstItemAfter(n, c.time, time_at), c.last + 1) << c.time;
    // The same as a scan from the first item.
    int scan = n - 1;
    for (int i = 0; i < n; ++i) {
      if (time_at(i) && *time_at(i) > c.time) {
        scan = i - 1;
        break;
      }
    }
    EXPECT_EQ(QVXLastItemAtOrBefore(n, c.time, time_at), scan) << c.time;
  }
  EXPECT_EQ(QVXLastItemAtOrBefore(0, 100, time_at), -1);
}

}  // namespace

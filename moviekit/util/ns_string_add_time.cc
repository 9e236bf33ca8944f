/*
 * Splits seconds into hours, minutes and seconds and picks a format by the hour count.
 */
#include "moviekit/util/ns_string_add_time.h"

#include <cstdio>

namespace NSStringAddTime {

std::string stringWithTime_useLongTime(int64_t seconds, bool long_time) {
  // Hours in single precision, as the bar always counted them.
  const int hours = static_cast<int>(static_cast<float>(seconds) / 3600.0f);
  const int64_t rest = seconds % 3600;
  const int minutes = static_cast<int>(rest / 60);
  const int secs = static_cast<int>(rest % 60);
  char buffer[2045];
  if (hours > 0 || long_time) {
    // 3725 seconds give "1:02:05", or "01:02:05" in long form. From 100 hours on, both formats
    // print the same text.
    const bool two_digits = long_time || (hours >= 2 && hours <= 99);
    std::snprintf(buffer, sizeof buffer, two_digits ? "%02d:%02d:%02d" : "%d:%02d:%02d", hours, minutes, secs);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, secs);
  }
  return buffer;
}

}  // namespace NSStringAddTime

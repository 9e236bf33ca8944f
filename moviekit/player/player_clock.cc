/*
 * Turns seconds into slider ticks and label text and answers questions about status codes and
 * roles; it keeps no state, and the one function that changes anything edits its caller's flag and
 * bar.
 */
#include "moviekit/player/player_clock.h"

#include <cmath>

#include "moviekit/util/ns_string_add_time.h"

namespace moviekit {

double SliderMaximumForDuration(double seconds) { return seconds * kSliderTicksPerSecond; }

int32_t SliderValueForTime(double seconds) { return static_cast<int32_t>(kSliderTicksPerSecond * seconds); }

std::string TimeLabelText(int64_t current, int32_t total) {
  // The total picks the form for both times, so 59 seconds into a 3600-second movie also reads
  // long.
  const bool long_form = total >= 3600 || total == 0;
  return NSStringAddTime::stringWithTime_useLongTime(current, long_form) + " / " +
         NSStringAddTime::stringWithTime_useLongTime(total, long_form);
}

bool LeaveHoursTimeMode(bool& hours_mode, int32_t duration, ControlBarLayout& bar) {
  if (!hours_mode || duration <= 0 || duration >= 3600) return false;
  hours_mode = false;
  // The label's right edge stays put, since x grows by what the width loses; the slider takes the
  // room.
  bar.time.frame.origin.x += kHoursModeWidth;
  bar.time.frame.size.width -= kHoursModeWidth;
  bar.slider.frame.size.width += kHoursModeWidth;
  return true;
}

bool ReachedEnd(double time, double duration, bool playing, bool dragging) {
  return std::fabs(duration - time) < 0.5 && !playing && !dragging;
}

int32_t StoredStatus(int32_t requested, bool source_playing_with_video) {
  if (requested != 5) return requested;
  return source_playing_with_video ? 1 : 100;
}

bool PausesAPlayingSource(int32_t code) { return code == 4 || code == 6 || code == 7 || code == 8; }

bool CanShowControlbar(int32_t status, bool presenter, bool source) {
  return StatusRule(status).control_bar && presenter == source;
}

}  // namespace moviekit

// The movie player's clock rules as pure functions: the progress slider
// counts fifteenths of a second, the time label reads "current / total"
// in the short form under an hour and the long form from an hour (or
// with no duration), the label gives up its hour-wide room once the first
// duration under an hour is seen, a source at rest within half a second
// of its end is at its end, and the status requests map to the codes
// stored (5, "ready", becomes 100, or 1 for a source playing video).
#pragma once

#include <cstdint>
#include <string>

#include "moviekit/player/player_layout.h"
#include "platform/base/export.h"

namespace moviekit {

inline constexpr int kSliderTicksPerSecond = 15;
inline constexpr double kHoursModeWidth = 35;

QVX_EXPORT double SliderMaximumForDuration(double seconds);
QVX_EXPORT int32_t SliderValueForTime(double seconds);
// "%@ / %@" of the two times.
QVX_EXPORT std::string TimeLabelText(int64_t current, int32_t total);

// The label's room for hour-long times: given up once, when the first
// duration between 0 and an hour is seen. True when it changed the bar.
QVX_EXPORT bool LeaveHoursTimeMode(bool& hours_mode, int32_t duration, ControlBarLayout& bar);

QVX_EXPORT bool ReachedEnd(double time, double duration, bool playing, bool dragging);

// The code a status request stores.
QVX_EXPORT int32_t StoredStatus(int32_t requested, bool source_playing_with_video);
// Codes whose message a playing source pauses for (the code then stays).
QVX_EXPORT bool PausesAPlayingSource(int32_t code);
// The status part and the role part: a presenter sees the bar on a
// source, an attendee on a listener.
QVX_EXPORT bool CanShowControlbar(int32_t status, bool presenter, bool source);

}  // namespace moviekit

// A recording made to play another several times over, one copy after the
// other: the long recordings the cost of a play per recorded second is
// measured on.
#pragma once

#include <cstdint>
#include <string>

#include "outside/qvxpfw/recording.h"

namespace qvxrepeat {

// Every channel's records again count times, each copy later by the
// recording's length (its last record's time, rounded up to a whole
// second); a raw (1004) or cache (1009) record that carries its own play
// time (bytes 10-13) carries its copy's. Data files are shared by the
// copies. False (error set, recording untouched) when count is 0 or the
// copies run past the last play time.
bool RepeatRecording(qvxpfw::Recording& recording, uint32_t count, std::string* error);

}  // namespace qvxrepeat

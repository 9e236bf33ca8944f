// The process-wide meeting session: 0 the main meeting, 1 a breakout
// session. The viewer sets it; the recorder of document events reads it.
#pragma once

#include <cstdint>

extern int32_t g_nMeetingSession;

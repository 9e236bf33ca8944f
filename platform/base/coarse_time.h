// A loop's time to within the system's coarse tick (a few milliseconds,
// never ahead of RunLoop::Now()) at a fraction of its cost: for stamps
// taken per packet against time-outs of seconds. Exact on an installed
// clock, so tests on a ManualClock see the same times as Now().
#pragma once

#include "platform/base/run_loop.h"

namespace platform {

Duration CoarseNow(const RunLoop& loop);

}  // namespace platform

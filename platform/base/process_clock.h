// The one process-wide clock that code running threads of its own reads
// (engine clocks, stopwatches, tick counts), so a host or a test can step
// all of them at once. The system's steady clock until another is
// installed. Readable from any thread; installing is for start-up or tests.
// Run loops keep their own clock (RunLoop::SetClock): a test that drives
// both gives them the same ManualClock.
#pragma once

#include "platform/base/run_loop.h"

namespace platform {

const Clock& ProcessClock();
// Null restores the system clock. The clock is borrowed and must outlive
// every reader.
void SetProcessClock(const Clock* clock);
// Whether it is the system clock (none other is installed).
bool ProcessClockIsSystem();
void ResetProcessClockForTesting();

}  // namespace platform

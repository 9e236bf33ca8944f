// The system's alert sound. With GTK the display beeps; offscreen nothing
// sounds and the beeps are only counted, for tests.
#pragma once

#include <cstdint>

namespace platform::ui {

void Beep();
// Beeps so far in this process (every backend).
uint64_t BeepCount();

}  // namespace platform::ui

// How many mouse, scroll and key events the windows of this process have
// been given so far, so a caller that runs the loop for a while can tell
// whether the user did anything meanwhile.
#pragma once

#include <cstdint>

namespace platform::ui {

uint64_t InputEventsDispatched();

}  // namespace platform::ui

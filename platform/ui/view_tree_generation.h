// A count that moves whenever any view gains, loses or reorders its
// subviews (a destroyed view leaves its superview): what a search of a view
// tree found stays right while the count stays. Main thread.
#pragma once

#include <cstdint>

namespace platform::ui {

uint64_t ViewTreeGeneration();

}  // namespace platform::ui

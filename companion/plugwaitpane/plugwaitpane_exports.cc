// The library's exports live in the core (the trace front); this unit
// only gives the shared object a source of its own.
#include "companion/plugwaitpane/fuzzy_window_trace.h"

// The library's exports (createGpcFuzzyWindow, destroyGpcFuzzyWindow and the
// trace front) live in the core; this unit gives the shared object a
// source of its own and keeps their declarations in sight.
#include "companion/plugwaitpane/fuzzy_window_trace.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_manager.h"

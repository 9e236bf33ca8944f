// Test hooks of the trace front. The front binds at static initialisation,
// before a test can point the application folder anywhere; these bind it
// again later.
#pragma once

#include <string>

#include "outside/playercontract/trace_front.h"

// Drops the current binding and binds "tndtrace.bundle" from folder (the
// application folder when empty). True when both functions were found.
TNDTRA_FRONT bool tndtra_rebind_for_testing(const std::string& folder = std::string());
// Drops the binding: every call answers -1 again.
TNDTRA_FRONT void tndtra_unbind_for_testing();

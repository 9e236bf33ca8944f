// Puts the framework's process-wide state back: trace mask 2, no capture,
// assertion count 0, the system clock as the time of day, server type 0.
// The process clock has its own reset (platform::ResetProcessClockForTesting).
#pragma once

#include "platform/base/export.h"

QVX_EXPORT void util_reset_for_testing();

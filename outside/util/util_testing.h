// Puts the framework's process-wide state back: trace mask 2, no capture,
// assertion count 0, the system clock as the time of day, server type 0.
// The process clock has its own reset (platform::ResetProcessClockForTesting).
#pragma once

#include <string>

#include "platform/base/export.h"

QVX_EXPORT void util_reset_for_testing();
// Binds the framework's own trace front to the trace bundle in app_dir (a
// test copy), or unbinds it: its lines then go nowhere but the capture.
QVX_EXPORT bool util_rebind_trace_front_for_testing(const std::string& app_dir);
QVX_EXPORT void util_unbind_trace_front_for_testing();

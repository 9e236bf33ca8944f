// The trace adapter: finished lines in, to the trace front (level 0 error,
// 1 warning, 2 information). Callers build a line only when the external
// trace mask lets its level through (mask >= level); the adapter itself
// does not filter. Tests can capture the lines as well.
#pragma once

#include <functional>
#include <string_view>

#include "platform/base/export.h"

// The module argument is kept for callers and not used.
QVX_EXPORT void util_adapter_trace(int level, int module, const char* text, int length);
QVX_EXPORT int get_external_trace_mask();
QVX_EXPORT void set_external_trace_mask(int mask);
// Whether a line of the level is worth building: the mask lets it through
// and, for information lines, the trace file keeps them (only while the
// tracer runs) or a test captures them. While the file drops them, one in
// 256 still goes, so that a file that keeps them again is seen.
QVX_EXPORT bool util_trace_line_wanted(int level);
// Whether a named module traces at the level: every module follows the
// external trace mask.
QVX_EXPORT bool is_module_trace_enabled(int level, const char* module);

// Called with every line, on the tracing thread; empty to stop.
using UtilTraceCapture = std::function<void(int level, std::string_view line)>;
QVX_EXPORT void util_set_trace_capture_for_testing(UtilTraceCapture capture);

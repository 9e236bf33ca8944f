// Test hook of the trace object: sees every line that takes the bundle's
// road (no sink installed; levels 0 to 2), with its level, as the bundle is
// given it. The RTP library has no sink, so its tests read its lines here.
#pragma once

#include <functional>
#include <string_view>

using VlxTraceCapture = std::function<void(unsigned long level, std::string_view line)>;
// Empty to stop; once this returns the old capture is called no more.
void vlx_set_trace_capture_for_testing(VlxTraceCapture capture);

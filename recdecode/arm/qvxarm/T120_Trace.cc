/*
 * Warnings pass through one replaceable function pointer, which is never null because setting null
 * restores the default that writes to the trace log.
 */
#include "recdecode/arm/qvxarm/T120_Trace.h"

#include "recdecode/arm/qvxarm/TraceLog.h"

namespace {
T120TraceSink g_sink = t120_trace_to_log;
}

void set_t120_trace_sink(T120TraceSink sink) { g_sink = sink ? sink : t120_trace_to_log; }

void t120_trace(int level, const char* line) { g_sink(level, line); }

void t120_trace_to_log(int level, const char* line) {
  CLogAdapter* adapter = new CLogAdapter();
  *adapter << line;
  CLogAdapter::write_trace(level, 0, g_tnd_tracefile_ARM, 255, 255, *adapter);
}

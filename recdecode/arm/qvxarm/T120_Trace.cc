#include "recdecode/arm/qvxarm/T120_Trace.h"

namespace {
T120TraceSink g_sink = nullptr;
}

void set_t120_trace_sink(T120TraceSink sink) { g_sink = sink; }

void t120_trace(int level, const char* line) {
  if (g_sink != nullptr) g_sink(level, line);
}

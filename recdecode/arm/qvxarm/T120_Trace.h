// Where the codecs' warnings go: by default the decoder's trace log
// (module "ARM", ring 0 of g_tnd_tracefile_ARM, codes 255 and 255). Tests
// may put a sink of their own in its place.
#pragma once

using T120TraceSink = void (*)(int level, const char* line);

// Null puts the trace log back.
void set_t120_trace_sink(T120TraceSink sink);
void t120_trace(int level, const char* line);
// The default sink.
void t120_trace_to_log(int level, const char* line);

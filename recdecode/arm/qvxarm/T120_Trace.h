// Where the codecs' warnings go. Nothing is connected by default; the
// decoder's trace log connects itself here.
#pragma once

using T120TraceSink = void (*)(int level, const char* line);

// Null disconnects.
void set_t120_trace_sink(T120TraceSink sink);
void t120_trace(int level, const char* line);

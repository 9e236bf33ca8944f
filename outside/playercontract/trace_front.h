// The trace front every traced component compiles in: level functions that
// forward to tndtrace.bundle, bound by name from the application folder when
// the component loads. Without the bundle every call does nothing and
// answers -1. Levels: 1 debug, 2 info, 4 warning, 8 error.
//
// Link the static library trace_front. Its names are hidden: every shared
// object that carries the front has its own copy, bound on its own, and
// none of them interposes on another's (or on the bundle's exports).
#pragma once

#include <cstdarg>

#define TNDTRA_FRONT __attribute__((visibility("hidden")))

extern "C" {
TNDTRA_FRONT int TNDTRACE2(int level, const char* module, const char* submodule, const char* format,
                           va_list args);
TNDTRA_FRONT int TNDTRACERAW(int level, const char* module, const char* submodule, const char* text);

TNDTRA_FRONT int TNDDEBUG(const char* format, ...) __attribute__((format(printf, 1, 2)));
TNDTRA_FRONT int TNDINFO(const char* format, ...) __attribute__((format(printf, 1, 2)));
TNDTRA_FRONT int TNDWARN(const char* format, ...) __attribute__((format(printf, 1, 2)));
TNDTRA_FRONT int TNDERROR(const char* format, ...) __attribute__((format(printf, 1, 2)));

TNDTRA_FRONT int TNDDEBUG2(const char* module, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
TNDTRA_FRONT int TNDINFO2(const char* module, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
TNDTRA_FRONT int TNDWARN2(const char* module, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
TNDTRA_FRONT int TNDERROR2(const char* module, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Kept for callers written against the older trace interface; they do nothing.
TNDTRA_FRONT void InitTraceLevel();
TNDTRA_FRONT void InitializeTrace();
TNDTRA_FRONT void ShutdownTrace();
TNDTRA_FRONT void OutputDebugString(int level, const char* text);
TNDTRA_FRONT void SetTraceType(int type);
TNDTRA_FRONT void TRACEBUF(char* buffer, int length, int level);
TNDTRA_FRONT int GetTraceLevel();  // always 0
}

// True when a trace at this level can go anywhere (the front is bound to
// the bundle), so a caller can skip formatting a message nobody takes.
// The bundle may still drop it (debug records outside debug mode).
TNDTRA_FRONT bool tndtra_trace_enabled(int level);
// As tndtra_trace_enabled, but false for debug records too once the bundle
// has dropped one (its debug mode is decided as it loads), until the front
// is bound again.
TNDTRA_FRONT bool tndtra_trace_taken(int level);


// The trace front every traced component compiles in: level functions that
// forward to tndtrace.bundle, bound by name from the application folder when
// the component loads. Without the bundle every call does nothing and
// answers -1. Levels: 1 debug, 2 info, 4 warning, 8 error.
#pragma once

#include <cstdarg>

extern "C" {
int TNDTRACE2(int level, const char* module, const char* submodule, const char* format, va_list args);
int TNDTRACERAW(int level, const char* module, const char* submodule, const char* text);

int TNDDEBUG(const char* format, ...) __attribute__((format(printf, 1, 2)));
int TNDINFO(const char* format, ...) __attribute__((format(printf, 1, 2)));
int TNDWARN(const char* format, ...) __attribute__((format(printf, 1, 2)));
int TNDERROR(const char* format, ...) __attribute__((format(printf, 1, 2)));

int TNDDEBUG2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
int TNDINFO2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
int TNDWARN2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
int TNDERROR2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));

void InitTraceLevel();
void InitializeTrace();
void ShutdownTrace();
void OutputDebugString(int level, const char* text);
void SetTraceType(int type);
void TRACEBUF(char* buffer, int length, int level);
int GetTraceLevel();
}

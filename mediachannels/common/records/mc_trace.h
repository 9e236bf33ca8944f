// The media plug-ins' trace wrappers over the trace front: -1 and nothing
// written without the trace bundle. The audio plug-in exports them.
#pragma once

#include "platform/base/export.h"

extern "C" {
QVX_EXPORT int MacDebugTrace2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
QVX_EXPORT int MacInfoTrace2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
QVX_EXPORT int MacWarnTrace2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
QVX_EXPORT int MacErrorTrace2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The application-sharing trace entry: writes nothing.
QVX_EXPORT void KQ_TRACE(int level, const char* format, ...);
}

// The audio plug-in's module name.
inline constexpr char kQvxVoipModule[] = "qvxvoip";

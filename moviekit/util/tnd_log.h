// The framework's log wrappers: the message is formatted here (printf
// style) and handed on as text, so a percent sign in it is never read as a
// directive, to the trace front at debug, info, warning or error level.
#pragma once

#include <functional>
#include <string>

#include "platform/base/export.h"

extern "C" {
QVX_EXPORT void TNDNSDebug2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
QVX_EXPORT void TNDNSInfo2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
QVX_EXPORT void TNDNSWarning2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
QVX_EXPORT void TNDNSError2(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
}

// The framework's module name.
inline constexpr char kMovieKitModule[] = "videostream_MMS_UI";

namespace moviekit {
// Sees every record instead of the trace front (level 1, 2, 4 or 8, module,
// text); empty restores the front.
using TraceSink = std::function<void(int level, const std::string& module, const std::string& text)>;
QVX_EXPORT void SetTraceSinkForTesting(TraceSink sink);
}  // namespace moviekit

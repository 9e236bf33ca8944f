// The stream object's trace wrappers: printf-style, formatted here and
// handed to the trace front as text under the module "videostream_MMS",
// at level 1 (debug), 2 (info), 4 (warning) or 8 (error).
#pragma once

#include <functional>
#include <string>

namespace embedstream {

inline constexpr char kSvsModule[] = "videostream_MMS";

void SvsTrace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
#define SVS_DEBUG(...) ::embedstream::SvsTrace(1, __VA_ARGS__)
#define SVS_INFO(...) ::embedstream::SvsTrace(2, __VA_ARGS__)
#define SVS_WARN(...) ::embedstream::SvsTrace(4, __VA_ARGS__)
#define SVS_ERROR(...) ::embedstream::SvsTrace(8, __VA_ARGS__)

// Sees every record besides the trace front; empty removes it.
void SetSvsTraceSinkForTesting(std::function<void(int level, const std::string& text)> sink);

// True on the process's main thread.
bool OnMainThread();

}  // namespace embedstream

// The video plug-in's trace lines: "[UTIL] " + level word + "[QVXVideo]: "
// + the message, warnings ending with the source location, to the utility
// framework's trace adapter. A line is built only when the trace mask
// lets its level through.
#pragma once

#include <sstream>
#include <string>

namespace qvxvideo {

enum TraceLevel { kTraceError = 0, kTraceWarning = 1, kTraceInfo = 2 };

bool TraceEnabled(int level);
void TraceLine(int level, const std::string& message, const char* file, int line);

}  // namespace qvxvideo

#define QVXVIDEO_TRACE(level, stream_expr)                                \
  do {                                                                    \
    if (qvxvideo::TraceEnabled(level)) {                                  \
      std::ostringstream qvxvideo_os_;                                    \
      qvxvideo_os_ << stream_expr;                                        \
      qvxvideo::TraceLine(level, qvxvideo_os_.str(), __FILE__, __LINE__); \
    }                                                                     \
  } while (0)
#define VV_INFO(x) QVXVIDEO_TRACE(qvxvideo::kTraceInfo, x)
#define VV_WARN(x) QVXVIDEO_TRACE(qvxvideo::kTraceWarning, x)
#define VV_ERROR(x) QVXVIDEO_TRACE(qvxvideo::kTraceError, x)

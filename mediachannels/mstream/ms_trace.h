// The media-stream plug-in's trace lines: "[UTIL] " + level word +
// "[QVXMS]: " + the message, warnings ending with the source location, to
// the utility framework's trace adapter.
#pragma once

#include <sstream>
#include <string>

namespace qvxms {

enum TraceLevel { kTraceError = 0, kTraceWarning = 1, kTraceInfo = 2 };

bool TraceEnabled(int level);
void TraceLine(int level, const std::string& message, const char* file, int line);

}  // namespace qvxms

#define QVXMS_TRACE(level, stream_expr)                                \
  do {                                                                 \
    if (qvxms::TraceEnabled(level)) {                                  \
      std::ostringstream qvxms_os_;                                    \
      qvxms_os_ << stream_expr;                                        \
      qvxms::TraceLine(level, qvxms_os_.str(), __FILE__, __LINE__);    \
    }                                                                  \
  } while (0)
#define MS_INFO(x) QVXMS_TRACE(qvxms::kTraceInfo, x)
#define MS_WARN(x) QVXMS_TRACE(qvxms::kTraceWarning, x)

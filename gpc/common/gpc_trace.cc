/*
 * Formats a printf-style line and posts it with the module name and level as one notification. One
 * macro generates the four public functions, which differ only in name and level.
 */
#include "gpc/common/gpc_trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/base/encoding.h"
#include "platform/base/notification_center.h"

namespace {

void PostTrace(int level, const char* format, va_list args) {
  if (!format) return;
  char buffer[4096] = {};
  // Text beyond 4,095 bytes is cut to leave room for the terminator.
  vsnprintf(buffer, sizeof buffer, format, args);
  std::string text(buffer);
  // A line that is not UTF-8 makes no text, so nothing is posted.
  if (!platform::text::IsValidUtf8(text)) return;
  platform::Notification n;
  n.name = kGpcTraceNotificationName;
  n.values[kGpcTraceContentKey] = std::move(text);
  n.values[kGpcTraceModuleKey] = std::string(kGpcTraceModule);
  // Stored as a 64-bit integer, so an observer must read that type.
  n.values[kGpcTraceLevelKey] = int64_t{level};
  platform::NotificationCenter::Default().Post(n);
}

}  // namespace

#define GPC_TRACE_FUNCTION(name, level) \
  void name(const char* format, ...) {  \
    va_list args;                       \
    va_start(args, format);             \
    PostTrace(level, format, args);     \
    va_end(args);                       \
  }

GPC_TRACE_FUNCTION(MacDebugTrace, 0)
GPC_TRACE_FUNCTION(MacInfoTrace, 1)
GPC_TRACE_FUNCTION(MacWarnTrace, 2)
GPC_TRACE_FUNCTION(MacErrorTrace, 3)

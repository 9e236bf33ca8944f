/*
 * Formats trace calls into one line of text and passes it to the delegate method for its level.
 * The three C functions differ in that level alone and share Trace. The delegate pointer is
 * borrowed, so it has to be reset or replaced before its object is destroyed.
 */
#include "companion/plugwaitpane/fuzzy_window_trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "companion/plugwaitpane/gpc_fuzzy_window_interface.h"

namespace {

// Main thread only, as every call of the framework.
IGpcFuzzyWindowDelegate* g_delegate = nullptr;

enum class Level { kInfo, kWarning, kError };

void Trace(Level level, const char* format, va_list args) {
  IGpcFuzzyWindowDelegate* d = g_delegate;
  if (d == nullptr || format == nullptr) return;
  // Room for 4095 characters and the terminator. The 13 characters of the prefix are added
  // afterwards, so a line can reach 4108.
  char buf[4096] = {};
  // The text is formatted here once; the delegate gets it as plain text.
  std::vsnprintf(buf, sizeof buf, format, args);
  const std::string line = std::string("Fuzzy Window ") + buf;
  switch (level) {
    case Level::kInfo:
      d->traceInfo(line);
      break;
    case Level::kWarning:
      d->traceWarning(line);
      break;
    case Level::kError:
      d->traceError(line);
      break;
  }
}

}  // namespace

void SetFuzzyWindowTraceDelegate(IGpcFuzzyWindowDelegate* delegate) { g_delegate = delegate; }
IGpcFuzzyWindowDelegate* FuzzyWindowTraceDelegate() { return g_delegate; }

extern "C" {

void trace_info(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Trace(Level::kInfo, format, args);
  va_end(args);
}

void trace_warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Trace(Level::kWarning, format, args);
  va_end(args);
}

void trace_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Trace(Level::kError, format, args);
  va_end(args);
}
}

/*
 * Formats each log call into text once and passes it on as a plain string. The four C wrappers go
 * through Log to MacTrace2, which picks the installed sink or, without one, the trace front.
 */
#include "moviekit/util/tnd_log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "outside/playercontract/trace_front.h"

namespace {

moviekit::TraceSink& Sink() {
  // Allocated once and never freed, so logging still works while other static objects are being
  // destroyed.
  static moviekit::TraceSink* s = new moviekit::TraceSink;
  return *s;
}

std::string Format(const char* format, va_list args) {
  va_list copy;
  // The measuring pass consumes its argument list, so it runs on a copy and the second pass uses
  // the caller's.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // Covers both an empty result and a formatting error, which is negative.
  if (n <= 0) return {};
  std::vector<char> buffer(size_t(n) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  return std::string(buffer.data(), size_t(n));
}

// The media plug-ins' trace entries, one copy of our own (hidden, so it
// takes nothing from the audio bundle's exported ones). A test's sink sees
// what the trace front would have written.
__attribute__((format(printf, 3, 4))) int MacTrace2(int level, const char* module, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = 0;
  // Format and the trace front each consume args, so only one of them may run per call.
  if (Sink()) Sink()(level, module, Format(format, args));
  else r = TNDTRACE2(level, module, nullptr, format, args);
  va_end(args);
  return r;
}

void Log(int level, const char* module, const char* format, va_list args) {
  const std::string text = Format(format, args);
  // A null module becomes "" because the sink takes a std::string, which cannot be built from
  // null.
  MacTrace2(level, module != nullptr ? module : "", "%s", text.c_str());
}

}  // namespace

#define TND_LOG_WRAPPER(name, level)                          \
  void name(const char* module, const char* format, ...) {   \
    if (format == nullptr) return;                            \
    va_list args;                                             \
    va_start(args, format);                                   \
    Log(level, module, format, args);                         \
    va_end(args);                                             \
  }

extern "C" {
TND_LOG_WRAPPER(TNDNSDebug2, 1)
TND_LOG_WRAPPER(TNDNSInfo2, 2)
TND_LOG_WRAPPER(TNDNSWarning2, 4)
TND_LOG_WRAPPER(TNDNSError2, 8)
}

namespace moviekit {
// An empty function tests false in MacTrace2, which returns output to the front.
void SetTraceSinkForTesting(TraceSink sink) { Sink() = std::move(sink); }
}  // namespace moviekit

#include "moviekit/util/tnd_log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "player/tracing/trace_front.h"

namespace {

moviekit::TraceSink& Sink() {
  static moviekit::TraceSink* s = new moviekit::TraceSink;
  return *s;
}

// The media plug-ins' trace entries, one copy of our own (hidden, so it
// takes nothing from the audio bundle's exported ones).
int MacTrace2(int level, const char* module, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int r = TNDTRACE2(level, module, nullptr, format, args);
  va_end(args);
  return r;
}

void Log(int level, const char* module, const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    std::vector<char> buffer(size_t(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    text.assign(buffer.data(), size_t(n));
  }
  const char* m = module != nullptr ? module : "";
  if (Sink()) {
    Sink()(level, m, text);
    return;
  }
  MacTrace2(level, m, "%s", text.c_str());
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
void SetTraceSinkForTesting(TraceSink sink) { Sink() = std::move(sink); }
}  // namespace moviekit

/*
 * Formats a trace line once, hands the text to the trace front and then, under a mutex, to an
 * optional test sink.
 */
#include "embedded/embedstream/common/svs_trace.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "outside/playercontract/trace_front.h"

namespace embedstream {
namespace {
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}
std::function<void(int, const std::string&)>& Sink() {
  static std::function<void(int, const std::string&)> s;
  return s;
}
}  // namespace

void SvsTrace(int level, const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 1023 characters and still ends with a zero.
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  TNDTRACERAW(level, kSvsModule, nullptr, buf);
  std::lock_guard<std::mutex> lock(SinkMutex());
  // The sink runs with this non-recursive mutex held, so it must not trace or replace itself.
  if (Sink()) Sink()(level, buf);
}

void SetSvsTraceSinkForTesting(std::function<void(int, const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  Sink() = std::move(sink);
}

// On Linux the first thread's id equals the process id.
bool OnMainThread() { return pid_t(syscall(SYS_gettid)) == getpid(); }

}  // namespace embedstream

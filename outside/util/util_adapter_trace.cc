#include "outside/util/util_adapter_trace.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "outside/util/cm_assertion_report.h"
#include "outside/util/cm_certificate.h"
#include "outside/util/cm_text_formator.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_testing.h"
#include "player/tracing/trace_front.h"

namespace {

constexpr int kDefaultMask = 2;
std::atomic<int> g_mask{kDefaultMask};
std::atomic<long> g_assertions{0};

// Never destroyed: objects that live until process exit still trace from
// their destructors.
std::mutex& CaptureMutex() {
  static std::mutex* mu = new std::mutex;
  return *mu;
}
UtilTraceCapture& Capture() {
  static UtilTraceCapture* capture = new UtilTraceCapture;
  return *capture;
}

// Trace-front levels: 8 error, 4 warning, 2 information.
int FrontLevel(int level) {
  if (level <= 0) return 8;
  if (level == 1) return 4;
  return 2;
}

}  // namespace

void util_adapter_trace(int level, int, const char* text, int length) {
  if (text == nullptr || length < 0) return;
  const std::string line(text, strnlen(text, static_cast<size_t>(length)));
  TNDTRACERAW(FrontLevel(level), "UTIL", "", line.c_str());
  std::lock_guard<std::mutex> lock(CaptureMutex());
  if (Capture()) Capture()(level, line);
}

int get_external_trace_mask() { return g_mask.load(std::memory_order_relaxed); }

void set_external_trace_mask(int mask) { g_mask.store(mask, std::memory_order_relaxed); }

void util_set_trace_capture_for_testing(UtilTraceCapture capture) {
  std::lock_guard<std::mutex> lock(CaptureMutex());
  Capture() = std::move(capture);
}

void cm_assertion_report() { g_assertions.fetch_add(1, std::memory_order_relaxed); }

long cm_assertion_report_count() { return g_assertions.load(std::memory_order_relaxed); }

void cm_assertion_failed(const char* file, int line, const char* condition) {
  if (get_external_trace_mask() >= 0) {
    char buf[1024];
    CCmTextFormator f(buf, sizeof buf);
    f << "[UTIL] ERROR: " << file << ":" << line << " Assert failed: " << condition << "[" << file
      << ":" << line << "]";
    util_adapter_trace(0, 0, f, f.tell());
  }
  cm_assertion_report();
}

bool is_module_trace_enabled(int level, const char* module) {
  return module != nullptr && get_external_trace_mask() >= level;
}

void util_reset_for_testing() {
  ResetServerTypeForTesting();
  g_mask.store(kDefaultMask);
  g_assertions.store(0);
  util_set_trace_capture_for_testing(nullptr);
  CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
}

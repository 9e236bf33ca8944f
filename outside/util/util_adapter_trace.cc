#include "outside/util/util_adapter_trace.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "outside/playercontract/trace_front.h"
#include "outside/playercontract/trace_front_testing.h"
#include "outside/util/cm_assertion_report.h"
#include "outside/util/cm_certificate.h"
#include "outside/util/cm_text_formator.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_testing.h"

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

std::atomic<bool> g_capturing{false};

// Set while the trace file drops information lines (outside debug mode).
std::atomic<bool> g_info_dropped{false};
std::atomic<unsigned> g_info_skipped{0};
constexpr unsigned kInfoProbeEvery = 256;

// Trace-front levels: 8 error, 4 warning, and 1 (debug) for information.
// The framework's information lines come from the sound pipeline and the
// session code many times a second (every processed block); the trace file
// keeps them while the tracer runs (debug mode), warnings and errors always.
int FrontLevel(int level) {
  if (level <= 0) return 8;
  if (level == 1) return 4;
  return 1;
}

// Lines up to this length are passed on from the stack; callers build
// theirs in 1024 bytes.
constexpr size_t kMaxLine = 2047;

}  // namespace

namespace {

void Pass(int level, const char* line, size_t n) {
  const int front = FrontLevel(level);
  const int written = TNDTRACERAW(front, "UTIL", "", line);
  // 0: the file does not keep debug records now. Without a trace front
  // (-1) nothing is learnt.
  if (front == 1 && written >= 0) g_info_dropped.store(written == 0, std::memory_order_relaxed);
  if (!g_capturing.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(CaptureMutex());
  if (Capture()) Capture()(level, std::string_view(line, n));
}

}  // namespace

void util_adapter_trace(int level, int, const char* text, int length) {
  if (text == nullptr || length < 0) return;
  const size_t n = strnlen(text, static_cast<size_t>(length));
  if (n > kMaxLine) {
    const std::string long_line(text, n);
    Pass(level, long_line.c_str(), n);
    return;
  }
  // Terminated on the stack: no allocation per line.
  char line[kMaxLine + 1];
  std::memcpy(line, text, n);
  line[n] = 0;
  Pass(level, line, n);
}

int get_external_trace_mask() { return g_mask.load(std::memory_order_relaxed); }

void set_external_trace_mask(int mask) { g_mask.store(mask, std::memory_order_relaxed); }

bool util_trace_line_wanted(int level) {
  if (get_external_trace_mask() < level) return false;
  if (level < 2 || !g_info_dropped.load(std::memory_order_relaxed) || g_capturing.load(std::memory_order_acquire))
    return true;
  return g_info_skipped.fetch_add(1, std::memory_order_relaxed) % kInfoProbeEvery == 0;
}

void util_set_trace_capture_for_testing(UtilTraceCapture capture) {
  std::lock_guard<std::mutex> lock(CaptureMutex());
  g_capturing.store(static_cast<bool>(capture), std::memory_order_release);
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

bool util_rebind_trace_front_for_testing(const std::string& app_dir) { return tndtra_rebind_for_testing(app_dir); }

void util_unbind_trace_front_for_testing() { tndtra_unbind_for_testing(); }

void util_reset_for_testing() {
  ResetServerTypeForTesting();
  g_mask.store(kDefaultMask);
  g_assertions.store(0);
  g_info_dropped.store(false);
  g_info_skipped.store(0);
  util_set_trace_capture_for_testing(nullptr);
  CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
}

/*
 * Hands each failure line to the installed writer, or to the trace adapter while none is set.
 */
#include "outside/util/cm_mutex_failure_trace.h"

#include <atomic>
#include <cstring>

#include "outside/util/util_adapter_trace.h"

namespace {
std::atomic<CmMutexFailureTrace> g_writer{nullptr};
}  // namespace

void cm_set_mutex_failure_trace(CmMutexFailureTrace writer) { g_writer.store(writer); }

void cm_mutex_failure_trace(const char* text) {
  if (text == nullptr) return;
  // Loaded once, so the pointer tested is the pointer called.
  const CmMutexFailureTrace writer = g_writer.load();
  if (writer != nullptr) {
    writer(text);
  } else {
    util_adapter_trace(0, 0, text, static_cast<int>(std::strlen(text)));
  }
}

// The process-wide constraint handler slots.
#include <atomic>

#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {

// Atomics only so that a racing reader never sees a torn pointer; the slots
// are still meant to be set before other threads start.
std::atomic<constraint_handler_t> g_current{safe_lib_default_constraint_handler};
std::atomic<constraint_handler_t> g_previous{safe_lib_default_constraint_handler};

}  // namespace

extern "C" {

void safe_lib_default_constraint_handler(const char*, void*, errno_t) {}

void safe_lib_ignore_handler(const char*, void*, errno_t) {}

constraint_handler_t safe_lib_set_constraint_handler(constraint_handler_t handler) {
  if (handler == nullptr) handler = safe_lib_default_constraint_handler;
  constraint_handler_t old = g_current.exchange(handler, std::memory_order_acq_rel);
  g_previous.store(old, std::memory_order_release);
  return old;
}

void invoke_safe_lib_constraint_handler(const char* msg, void* ptr, errno_t error) {
  constraint_handler_t handler = g_current.load(std::memory_order_acquire);
  if (handler != nullptr) handler(msg, ptr, error);
}

void safe_lib_reset_for_testing(void) {
  g_current.store(safe_lib_default_constraint_handler, std::memory_order_release);
  g_previous.store(safe_lib_default_constraint_handler, std::memory_order_release);
}

}  // extern "C"

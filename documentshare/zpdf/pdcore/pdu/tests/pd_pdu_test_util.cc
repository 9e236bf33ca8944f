/*
 * Records the largest heap request made between Start and Stop through the sanitizer's malloc
 * hooks. Once installed the hooks stay in place, and a flag decides whether they count.
 */
#include "documentshare/zpdf/pdcore/pdu/tests/pd_pdu_test_util.h"

#include <atomic>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*))
    __attribute__((weak));

namespace pdtest {
namespace {

std::atomic<bool> g_bOn{false};
std::atomic<size_t> g_nLargest{0};

void OnMalloc(const volatile void*, size_t n) {
  if (!g_bOn.load()) return;
  size_t seen = g_nLargest.load();
  // A failed exchange reloads seen, so a smaller request never replaces a larger one that another
  // thread has just stored.
  while (n > seen && !g_nLargest.compare_exchange_weak(seen, n)) {
  }
}
void OnFree(const volatile void*) {}

bool Install() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  return installed;
}

}  // namespace

bool LargestAllocation::Available() { return Install(); }
void LargestAllocation::Start() {
  Install();
  g_nLargest = 0;
  g_bOn = true;
}
size_t LargestAllocation::Stop() {
  g_bOn = false;
  return g_nLargest.load();
}

}  // namespace pdtest

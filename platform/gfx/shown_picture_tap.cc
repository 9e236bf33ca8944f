/*
 * Keeps one process-wide tap under a mutex, with an atomic flag that lets pictures skip the lock.
 */
#include "platform/gfx/shown_picture_tap.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace platform::gfx {
namespace {

std::mutex g_mu;
std::atomic<bool> g_set{false};
ShownPictureTap& Tap() {
  static auto* tap = new ShownPictureTap;  // views may show during exit
  return *tap;
}

}  // namespace

void SetShownPictureTapForTesting(ShownPictureTap tap) {
  std::lock_guard lock(g_mu);
  Tap() = std::move(tap);
  g_set.store(bool(Tap()), std::memory_order_release);
}

void TapShownPicture(const void* view, const uint8_t* bgr, size_t length, uint32_t width, uint32_t height) {
  if (!g_set.load(std::memory_order_acquire)) return;
  // Held through the call: replacing the tap waits for a running one, and a tap must not call back
  // into either function.
  std::lock_guard lock(g_mu);
  // Checked again, since the tap may have been emptied after the flag was read.
  if (Tap()) Tap()(view, bgr, length, width, height);
}

}  // namespace platform::gfx

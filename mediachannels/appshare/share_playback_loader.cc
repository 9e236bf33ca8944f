/*
 * Keeps one process-wide decoder bundle and forwards each wrapper call to the export of that name.
 * A wrapper asks Export for the address, which comes from the test lookup if one is set, else from
 * a table filled on first use. Loading and freeing both empty that table, so an address is used
 * only with the bundle it came from.
 */
#include "mediachannels/appshare/share_playback_loader.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "platform/base/bundle.h"
#include "platform/base/paths.h"

namespace {

std::unique_ptr<platform::Bundle>& Loaded() {
  static std::unique_ptr<platform::Bundle> bundle;
  return bundle;
}

std::function<void*(const char*)>& TestLookup() {
  static std::function<void*(const char*)> lookup;
  return lookup;
}

// The bundle's exports, each looked up once a load: a lookup checks that
// the bundle's own object defines the name, which walks the process's
// loaded objects, and the view asks for its picture on every tick.
enum class Fn { kNewInstance, kDeleteInstance, kHandleData, kHandlePdu, kOffScreenData, kCursorData, kClear, kCount };

// A missing export leaves address null, so looked is kept apart from it: the failed search is
// remembered too and not repeated.
struct Found {
  std::atomic<bool> looked{false};
  std::atomic<void*> address{nullptr};
};

std::array<Found, size_t(Fn::kCount)>& Exports() {
  static std::array<Found, size_t(Fn::kCount)> found;
  return found;
}

void ForgetExports() {
  for (Found& f : Exports()) {
    f.looked.store(false, std::memory_order_relaxed);
    f.address.store(nullptr, std::memory_order_relaxed);
  }
}

template <class F>
F Export(Fn which, const char* name) {
  // Not stored in the table, so setting or removing the test lookup takes effect on the next call.
  if (TestLookup()) return reinterpret_cast<F>(TestLookup()(name));
  auto& bundle = Loaded();
  if (!bundle || !bundle->IsLoaded()) return nullptr;
  Found& f = Exports()[size_t(which)];
  if (!f.looked.load(std::memory_order_acquire)) {
    f.address.store(bundle->GetFunction(name), std::memory_order_relaxed);
    // Stored after the address with release order: a thread that reads looked as true with acquire
    // also sees the address. Two threads arriving together may both search, but they store the
    // same result.
    f.looked.store(true, std::memory_order_release);
  }
  return reinterpret_cast<F>(f.address.load(std::memory_order_relaxed));
}

}  // namespace

void SetSharePlaybackLookupForTesting(std::function<void*(const char*)> lookup) {
  TestLookup() = std::move(lookup);
}

int LoadSharePlaybackComponent() {
  // The bundle lies beside the application, with the plug-ins.
  const std::string folder = platform::paths::ApplicationFolder();
  if (!folder.empty()) {
    auto bundle = platform::Bundle::Open(folder + "/shareplayback.bundle");
    if (bundle && bundle->Load()) {
      ForgetExports();
      Loaded() = std::move(bundle);
    }
  }
  // Also 1 when no bundle was found or loaded; a failed load leaves the current bundle and its
  // addresses in place.
  return 1;
}

int FreeSharePlaybackComponent() {
  ForgetExports();
  if (Loaded()) Loaded()->Unload();
  Loaded().reset();
  return 1;
}

int KQPlaybackNewInstance(PlaybackHostCallback draw) {
  auto f = Export<int (*)(PlaybackHostCallback)>(Fn::kNewInstance, "KQNewInstance");
  return f ? f(draw) : 0;
}

int KQPlaybackDeleteInstance() {
  auto f = Export<int (*)()>(Fn::kDeleteInstance, "KQDeleteInstance");
  return f ? f() : 0;
}

// Without the export, changed is not written, so the caller must set it beforehand, as HandleAsPDU
// does with 0.
int SharePlaybackHandleData(const uint8_t* data, uint32_t length, const uint8_t* extra, uint32_t extraLength,
                            uint8_t* changed) {
  auto f =
      Export<int (*)(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint8_t*)>(Fn::kHandleData, "AsHandleData");
  return f ? f(data, length, extra, extraLength, changed) : 0;
}

int SharePlaybackHandlePdu(const uint8_t* data, uint32_t length, const uint8_t* extra, uint32_t extraLength,
                           uint8_t* handled, uint8_t* changed) {
  auto f = Export<int (*)(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint8_t*, uint8_t*)>(Fn::kHandlePdu,
                                                                                                   "AsHandlePdu");
  return f ? f(data, length, extra, extraLength, handled, changed) : 0;
}

ASOffScreen* SharePlaybackGetOffScreenData(int* width, int* height) {
  auto f = Export<ASOffScreen* (*)(int*, int*)>(Fn::kOffScreenData, "AsGetOffScreenData");
  return f ? f(width, height) : nullptr;
}

int32_t SharePlaybackGetCursorData(const PixMap** first, const PixMap** second) {
  auto f = Export<int32_t (*)(const PixMap**, const PixMap**)>(Fn::kCursorData, "AsGetCursorData");
  // -1 is the answer for no pointer; first and second are then left unwritten.
  return f ? f(first, second) : -1;
}

// The export returns nothing, so 0 does not tell whether it ran.
int SharePlaybackQvx2Clear() {
  auto f = Export<void (*)()>(Fn::kClear, "AsQvx2Clear");
  if (f) f();
  return 0;
}

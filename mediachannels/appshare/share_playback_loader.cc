#include "mediachannels/appshare/share_playback_loader.h"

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

template <class F>
F Export(const char* name) {
  if (TestLookup()) return reinterpret_cast<F>(TestLookup()(name));
  auto& bundle = Loaded();
  if (!bundle || !bundle->IsLoaded()) return nullptr;
  return bundle->GetFunctionAs<F>(name);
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
    if (bundle && bundle->Load()) Loaded() = std::move(bundle);
  }
  return 1;
}

int FreeSharePlaybackComponent() {
  if (Loaded()) Loaded()->Unload();
  Loaded().reset();
  return 1;
}

int KQPlaybackNewInstance(PlaybackHostCallback draw) {
  auto f = Export<int (*)(PlaybackHostCallback)>("KQNewInstance");
  return f ? f(draw) : 0;
}

int KQPlaybackDeleteInstance() {
  auto f = Export<int (*)()>("KQDeleteInstance");
  return f ? f() : 0;
}

int SharePlaybackHandleData(const uint8_t* data, uint32_t length, const uint8_t* extra, uint32_t extraLength,
                            uint8_t* changed) {
  auto f = Export<int (*)(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint8_t*)>("AsHandleData");
  return f ? f(data, length, extra, extraLength, changed) : 0;
}

int SharePlaybackHandlePdu(const uint8_t* data, uint32_t length, const uint8_t* extra, uint32_t extraLength,
                           uint8_t* handled, uint8_t* changed) {
  auto f = Export<int (*)(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint8_t*, uint8_t*)>("AsHandlePdu");
  return f ? f(data, length, extra, extraLength, handled, changed) : 0;
}

ASOffScreen* SharePlaybackGetOffScreenData(int* width, int* height) {
  auto f = Export<ASOffScreen* (*)(int*, int*)>("AsGetOffScreenData");
  return f ? f(width, height) : nullptr;
}

int32_t SharePlaybackGetCursorData(const PixMap** first, const PixMap** second) {
  auto f = Export<int32_t (*)(const PixMap**, const PixMap**)>("AsGetCursorData");
  return f ? f(first, second) : -1;
}

int SharePlaybackQvx2Clear() {
  auto f = Export<void (*)()>("AsQvx2Clear");
  if (f) f();
  return 0;
}

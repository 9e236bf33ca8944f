// The bundle's five entry points, looked up by name by the document host.
#include <new>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "embedded/inlayplayer/inlay_player_app.h"
#include "platform/base/export.h"
#include "platform/media/movie.h"

namespace {

// The movie layer, started for the bundle's movies and stopped with it.
void EnterMovies() { platform::media::StartMovieLayer("inlayplayer"); }
void ExitMovies() { platform::media::StopMovieLayer(); }

}  // namespace

extern "C" {

QVX_EXPORT int HMFInitialize() {
  EnterMovies();
  return 0;
}

QVX_EXPORT int HMFDeleteInstance() { return 0; }

QVX_EXPORT int HMFCleanup() {
  HMFDeleteInstance();
  ExitMovies();
  return 0;
}

QVX_EXPORT int HMFGetInterfaceVersion() { return HMF_INTERFACE_VERSION; }

QVX_EXPORT int HMFCreateInstance(IHMFContainerBase* container, const char* objectType, HMFCtx ctx,
                                 void* data1, void* data2, unsigned char, IHMFObjectBase** out) {
  bool accepted = true;
  auto* object = new (std::nothrow) CInlayPlayerApp(container, objectType, ctx, data1, data2, accepted);
  if (object == nullptr) return HMF_E_OUTOFMEMORY;
  if (!accepted) {
    object->Release();
    return HMF_E_REFUSED;
  }
  if (out == nullptr) {
    // Nobody would own it.
    object->Release();
    return HMF_E_INVALIDARG;
  }
  *out = object;
  return 0;
}

}  // extern "C"

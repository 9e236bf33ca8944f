// The bundle's five entry points, looked up by name by the document host.
#include <new>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "embedded/embedstream/embed_stream_app.h"
#include "platform/base/export.h"
#include "platform/media/movie.h"

extern "C" {

QVX_EXPORT int HMFInitialize() {
  platform::media::StartMovieLayer("embedstream");
  return 0;
}

QVX_EXPORT int HMFDeleteInstance() { return 0; }

QVX_EXPORT int HMFCleanup() {
  platform::media::StopMovieLayer();
  return 0;
}

QVX_EXPORT int HMFGetInterfaceVersion() { return HMF_INTERFACE_VERSION; }

QVX_EXPORT int HMFCreateInstance(IHMFContainerBase* container, const char* component, HMFCtx ctx, void* data1,
                                 void* data2, unsigned char mode, IHMFObjectBase** out) {
  bool success = false;
  auto* object = new (std::nothrow) CEmbedStreamApp(container, component, ctx, data1, data2, mode, &success);
  if (object == nullptr) return HMF_E_OUTOFMEMORY;
  if (!success) {
    delete object;
    return HMF_E_REFUSED;
  }
  if (out == nullptr) {
    object->Release();
    return HMF_E_INVALIDARG;
  }
  *out = object;
  return 0;
}
}

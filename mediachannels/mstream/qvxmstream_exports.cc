// The media-stream channel plug-in's entry points, looked up by name by the host.
#include <cstdint>

#include "mediachannels/mstream/media_stream_ctl.h"
#include "mediachannels/mstream/ms_trace.h"
#include "platform/base/export.h"

extern "C" {

QVX_EXPORT void* QVXNewInstance(uintptr_t parentView) {
  MS_INFO("QVXNewInstance pSuperView = " << reinterpret_cast<void*>(parentView));
  // The process has one controller, the one the exports act on: a second
  // would leave the first beyond any QVXDeleteInstance.
  if (g_pMediaStreamCtl != nullptr) {
    MS_WARN("QVXNewInstance refused: an instance exists, Instance = " << static_cast<void*>(g_pMediaStreamCtl));
    return nullptr;
  }
  g_pMediaStreamCtl = new CMediaStreamCtl();
  return g_pMediaStreamCtl;
}

QVX_EXPORT int QVXInitCCInterface(uint32_t, void* instance, IQVXCCPSECtl* host, IQVXPlayCCSink*,
                                  IQVXCCPSESink** sink, IQVXPlayCCCtl** control) {
  auto* ctl = static_cast<CMediaStreamCtl*>(instance);
  if (ctl == nullptr) return 1;
  ctl->SetHost(host);
  if (sink != nullptr) *sink = ctl;
  if (control != nullptr) *control = ctl;
  return 0;
}

QVX_EXPORT void QVXDeleteInstance(void*) {
  delete g_pMediaStreamCtl;
  g_pMediaStreamCtl = nullptr;
}

}  // extern "C"

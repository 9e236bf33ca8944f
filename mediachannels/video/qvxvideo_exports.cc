// The video channel plug-in's entry points, looked up by name by the host.
#include <cstdint>

#include "mediachannels/video/mm_video_play.h"
#include "mediachannels/video/video_trace.h"
#include "platform/base/export.h"

extern "C" {

QVX_EXPORT void* QVXNewInstance(uintptr_t parentView) {
  VV_INFO("QVXNewInstance pSuperView = " << reinterpret_cast<void*>(parentView));
  // The process has one video play, the one the exports act on: a second
  // would leave the first beyond any QVXDeleteInstance.
  if (g_MmVideoPlay != nullptr) {
    VV_WARN("QVXNewInstance refused: an instance exists, Instance = " << static_cast<void*>(g_MmVideoPlay));
    return nullptr;
  }
  auto* play = new CMmVideoPlay();
  g_MmVideoPlay = play;
  play->Create(reinterpret_cast<platform::ui::View*>(parentView));
  return play;
}

QVX_EXPORT int QVXInitCCInterface(uint32_t sessionId, void* handle, IQVXCCPSECtl* host, IQVXPlayCCSink* hostSink,
                                  IQVXCCPSESink** sink, IQVXPlayCCCtl** control) {
  VV_INFO("QVXInitCCInterface sessionID = " << sessionId << ", hComponent = " << handle << ", pCCPSECtl = "
                                            << static_cast<void*>(host)
                                            << ", pPlayCCSink = " << static_cast<void*>(hostSink));
  if (g_MmVideoPlay != nullptr) g_MmVideoPlay->InitInterface(host, sink, control);
  return 0;
}

QVX_EXPORT void QVXDeleteInstance(void* handle) {
  VV_INFO("QVXDeleteInstance hComponent = " << handle);
  if (g_MmVideoPlay == nullptr) return;
  g_MmVideoPlay->CleanUp();
  delete g_MmVideoPlay;
  g_MmVideoPlay = nullptr;
}

}  // extern "C"

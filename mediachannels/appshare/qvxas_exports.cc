// The application-sharing channel plug-in's entry points: one instance per
// process, the decoder bundle loaded with it and unloaded after it.
#include "mediachannels/appshare/kq_as_player_ctrl.h"
#include "mediachannels/appshare/share_playback_loader.h"
#include "platform/base/export.h"

namespace {
// Null before QVXNewInstance and again after QVXDeleteInstance; QVXInitCCInterface answers 1 while
// it is null.
CKqAsPlayerCtrl* g_instance = nullptr;
}

extern "C" {

QVX_EXPORT void* QVXNewInstance(uintptr_t parentView) {
  LoadSharePlaybackComponent();
  KQPlaybackNewInstance(nullptr);
  // A further call returns the same controller; only its view is replaced by a new one inside the
  // given parent.
  if (g_instance == nullptr) g_instance = new CKqAsPlayerCtrl();
  g_instance->AsSetViewHIView(reinterpret_cast<platform::ui::View*>(parentView));
  return g_instance;
}

QVX_EXPORT int QVXInitCCInterface(uint32_t channelId, void*, IQVXCCPSECtl* hostCtl, IQVXPlayCCSink* hostSink,
                                  IQVXCCPSESink** outSink, IQVXPlayCCCtl** outCtl) {
  if (g_instance == nullptr) return 1;
  g_instance->Initialize(channelId, hostCtl, hostSink, outSink, outCtl);
  return 0;
}

// The decoder's instance must go before the bundle: once that is released, KQDeleteInstance can no
// longer be found and the call would do nothing.
QVX_EXPORT void QVXDeleteInstance(void*) {
  delete g_instance;
  g_instance = nullptr;
  KQPlaybackDeleteInstance();
  FreeSharePlaybackComponent();
}

QVX_EXPORT int KQInitialize() {
  LoadSharePlaybackComponent();
  return 0;
}

QVX_EXPORT int KQCleanup() {
  FreeSharePlaybackComponent();
  return 0;
}

}

// The audio channel plug-in's entry points. Every QVXNewInstance makes an
// independent controller.
#include "mediachannels/audio/audio_ctrl.h"
#include "platform/base/export.h"

extern "C" {

// Each instance is heap-allocated and owned by the host until it is passed to QVXDeleteInstance.
QVX_EXPORT void* QVXNewInstance(uintptr_t parentView) { return new CAudioCtrl(parentView); }

QVX_EXPORT int QVXInitCCInterface(uint32_t, void* instance, IQVXCCPSECtl* hostCtl, IQVXPlayCCSink* hostSink,
                                  IQVXCCPSESink** outSink, IQVXPlayCCCtl** outCtl) {
  if (!instance) return 0;
  auto* ctrl = static_cast<CAudioCtrl*>(instance);
  ctrl->InitQVXInterface(hostCtl, hostSink);
  // The conversion to each interface may shift the address, so the host must use these two
  // pointers and not cast the instance itself.
  if (outSink) *outSink = ctrl;
  if (outCtl) *outCtl = ctrl;
  return 0;
}

QVX_EXPORT void QVXDeleteInstance(void* instance) {
  if (!instance) return;
  auto* ctrl = static_cast<CAudioCtrl*>(instance);
  ctrl->CleanUp();
  delete ctrl;
}

}

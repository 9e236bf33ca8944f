// The participant list's exports: the plug-in keeps no record of the
// instance it hands out.
#include "platform/base/export.h"
#include "player/channels/p_list/qvx_user_mgr.h"

// Exceptions stop here and become null, since the host calls through a C interface.
extern "C" QVX_EXPORT void* QVXNewInstance(uintptr_t parent) {
  try {
    auto* mgr = new CQVXUserListMgr();
    mgr->Initialize(parent);
    return mgr;
  } catch (...) {
    return nullptr;
  }
}

// Answers 1 for a null instance and 0 otherwise.
extern "C" QVX_EXPORT int QVXInitCCInterface(uint32_t channelId, void* instance, IQVXCCPSECtl* hostCtl,
                                             IQVXPlayCCSink* hostSink, IQVXCCPSESink** outSink,
                                             IQVXPlayCCCtl** outCtl) {
  if (!instance) return 1;
  static_cast<CQVXUserListMgr*>(instance)->InitCCInterface(channelId, hostCtl, hostSink, outSink, outCtl);
  return 0;
}

// The instance must come from QVXNewInstance, as the cast is unchecked. A throwing Cleanup is
// ignored so that the delete still runs.
extern "C" QVX_EXPORT void QVXDeleteInstance(void* instance) {
  if (!instance) return;
  auto* mgr = static_cast<CQVXUserListMgr*>(instance);
  try {
    mgr->Cleanup();
  } catch (...) {
  }
  delete mgr;
}

/*
 * Creates, wires and deletes the one instance that a bundle's exports work on. NewInstance builds
 * the UI control, then the manager that borrows it; InitCCInterface connects that manager to the
 * host and hands it back as both sink and control. Calls with a pointer other than g_current do
 * nothing.
 */
#include "player/channels/common/qvx_player_mgr.h"

#include "outside/playercontract/trace_front.h"

namespace {

// The bundle's current instance: the exports act on it only.
CQVXPlayerMgr* g_current = nullptr;

}  // namespace

namespace qvx_channel {

CQVXPlayerMgr* NewInstance(uintptr_t parent, const ContainerFactory& container, const ManagerFactory& manager) {
  try {
    // Held locally until both factories are done: if one throws, the half-built instance is freed
    // and g_current keeps its former value.
    auto instance = std::make_unique<CQVXPlayerMgr>(parent);
    if (parent) {
      instance->m_pUICtrl = container();
      IQVXUICtrl* ui = instance->m_pUICtrl ? instance->m_pUICtrl->InitializeUI(parent) : nullptr;
      instance->m_pCCMgr = manager(ui);
    }
    // An earlier instance is no longer reachable through the exports.
    g_current = instance.release();
    return g_current;
  } catch (...) {
    TNDERROR2("QVX2 Player", "QVXNewInstance failed");
    return nullptr;
  }
}

int InitCCInterface(uint32_t channelId, void* instance, IQVXCCPSECtl* hostCtl, IQVXPlayCCSink* hostSink,
                    IQVXCCPSESink** outSink, IQVXPlayCCCtl** outCtl) {
  // An instance made with parent 0 has no manager, so the out pointers stay untouched.
  if (!instance || instance != g_current || !g_current->m_pCCMgr) return 0;
  IQVXCCMgr* mgr = g_current->m_pCCMgr.get();
  mgr->SetInterfaces(channelId, hostCtl, hostSink);
  if (outSink) *outSink = mgr;
  if (outCtl) *outCtl = mgr;
  return 0;
}

void DeleteInstance(void* instance) {
  if (!instance || instance != g_current) return;
  try {
    delete g_current;
  } catch (...) {
  }
  g_current = nullptr;
}

int ClearAll(void* instance) {
  if (!instance || instance != g_current) return 1;
  if (g_current->m_pCCMgr) g_current->m_pCCMgr->ClearAll();
  return 0;
}

CQVXPlayerMgr* CurrentInstance() { return g_current; }

void ResetForTesting() {
  delete g_current;
  g_current = nullptr;
}

}  // namespace qvx_channel

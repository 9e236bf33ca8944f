// The plug-in instance and the four plain exports of a text channel bundle.
//
// A bundle defines its exports with
//   QVX_DEFINE_CHANNEL_EXPORTS(CQVXPlayerContainer, CQVXCCMgr)
// in one of its sources, where the container derives from IQVXUICtrl and
// the manager from IQVXCCMgr with a constructor taking IQVXUICtrl*; its
// qvx_bundle call lists QVXNewInstance, QVXInitCCInterface,
// QVXDeleteInstance (and QVXClearAll where the channel offers it) under
// EXPORTS. Each bundle has its own current instance.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "outside/playercontract/qvx_cc_interface.h"
#include "platform/base/export.h"
#include "player/channels/common/qvx_cc_mgr.h"
#include "player/channels/common/qvx_items.h"

class CQVXPlayerMgr {
 public:
  explicit CQVXPlayerMgr(uintptr_t parent) : m_hParent(parent) {}
  // The manager goes first: it borrows the container's UI control.
  ~CQVXPlayerMgr() {
    m_pCCMgr.reset();
    m_pUICtrl.reset();
  }

  std::unique_ptr<IQVXUICtrl> m_pUICtrl;
  std::unique_ptr<IQVXCCMgr> m_pCCMgr;
  uintptr_t m_hParent;
};

namespace qvx_channel {

using ContainerFactory = std::function<std::unique_ptr<IQVXUICtrl>()>;
using ManagerFactory = std::function<std::unique_ptr<IQVXCCMgr>(IQVXUICtrl*)>;

// The bodies of the exports. None throws.
CQVXPlayerMgr* NewInstance(uintptr_t parent, const ContainerFactory& container, const ManagerFactory& manager);
int InitCCInterface(uint32_t channelId, void* instance, IQVXCCPSECtl* hostCtl, IQVXPlayCCSink* hostSink,
                    IQVXCCPSESink** outSink, IQVXPlayCCCtl** outCtl);
void DeleteInstance(void* instance);
int ClearAll(void* instance);
CQVXPlayerMgr* CurrentInstance();
// Forgets (and deletes) the current instance.
void ResetForTesting();

}  // namespace qvx_channel

#define QVX_DEFINE_CHANNEL_EXPORTS(ContainerType, ManagerType)                                          \
  extern "C" QVX_EXPORT void* QVXNewInstance(uintptr_t parent) {                                        \
    return qvx_channel::NewInstance(                                                                    \
        parent, [] { return std::unique_ptr<IQVXUICtrl>(new ContainerType()); },                        \
        [](IQVXUICtrl* ui) { return std::unique_ptr<IQVXCCMgr>(new ManagerType(ui)); });                \
  }                                                                                                     \
  extern "C" QVX_EXPORT int QVXInitCCInterface(uint32_t channelId, void* instance, IQVXCCPSECtl* ctl,   \
                                               IQVXPlayCCSink* sink, IQVXCCPSESink** outSink,           \
                                               IQVXPlayCCCtl** outCtl) {                                \
    return qvx_channel::InitCCInterface(channelId, instance, ctl, sink, outSink, outCtl);               \
  }                                                                                                     \
  extern "C" QVX_EXPORT void QVXDeleteInstance(void* instance) { qvx_channel::DeleteInstance(instance); } \
  extern "C" QVX_EXPORT int QVXClearAll(void* instance) { return qvx_channel::ClearAll(instance); }

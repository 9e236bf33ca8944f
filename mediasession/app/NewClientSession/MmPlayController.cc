/*
 * Relays play control messages between sessions of one process. Each session type registers one
 * sink; a registration is announced to the sinks of the other types, and SetInfo passes a message
 * to the sink of the type it names. The map and the kept value are touched under one recursive
 * lock, which stays held during sink calls.
 */
#include "mediasession/app/NewClientSession/MmPlayController.h"

#include <cstring>

#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_mutex_guard_t.h"

namespace {

using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;
constexpr int kOk = 0;
constexpr int kFail = 30000001;

}  // namespace

CMmPlayController* CMmPlayController::s_pInstance = nullptr;

CMmPlayController* CMmPlayController::Instance() {
  static CMmPlayController gInstance;
  return &gInstance;
}

IMmPlayController* IMmPlayController::CreateInstance() { return CMmPlayController::Instance(); }

int MmCreatePlayController(IMmPlayController** out) {
  if (out == nullptr) return kFail;
  CMmPlayController* c = CMmPlayController::Instance();
  *out = c;
  return c != nullptr ? kOk : kFail;
}

CMmPlayController::CMmPlayController() { s_pInstance = this; }

CMmPlayController::~CMmPlayController() { s_pInstance = nullptr; }

void CMmPlayController::ResetForTesting() {
  CMmPlayController* c = Instance();
  Guard g(c->m_Lock);
  c->m_Controllers.clear();
  c->m_dwValue = 0;
}

std::uint32_t CMmPlayController::StoredValueForTesting() {
  Guard g(m_Lock);
  return m_dwValue;
}

// The last registration for a type wins: an earlier sink is replaced with just a warning. The
// others then get info 0 with the new type as value and no content. With types 1 and 3 present,
// registering 2 calls the sinks of 1, then 3, with (0, 2, nullptr). A null sink is stored but
// skipped here.
int CMmPlayController::Register(IMmPlayControlSink* aSink, unsigned int aSessionType, unsigned int aRev) {
  MS_INFO_TRACE("CMmPlayController::Register, SessionType " << aSessionType << " Sink "
                                                            << static_cast<const void*>(aSink) << " Rev " << aRev);
  Guard g(m_Lock);
  if (m_Controllers.count(aSessionType) != 0)
    MS_WARNING_TRACE("CMmPlayController::Register, session " << aSessionType << " has registered, pSink "
                                                             << static_cast<const void*>(aSink));
  m_Controllers[aSessionType] = StMmController{aSink, aSessionType};
  // A sink may register or unregister from inside its call: walk a copy.
  const std::map<std::uint32_t, StMmController> all = m_Controllers;
  for (const auto& [type, entry] : all)
    if (type != aSessionType && entry.pSink != nullptr) entry.pSink->OnPlayControlInfo(0, aSessionType, nullptr);
  return kOk;
}

// An unknown type is no error, and the remaining sinks are not told.
int CMmPlayController::UnRegister(unsigned int aSessionType) {
  MS_INFO_TRACE("CMmPlayController::UnRegister, SessionType " << aSessionType);
  Guard g(m_Lock);
  m_Controllers.erase(aSessionType);
  return kOk;
}

int CMmPlayController::SetInfo(unsigned int aInfo, unsigned int aValue, unsigned int aSessionType, void* aContent,
                               unsigned int) {
  if (aContent == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pContent");
    return kFail;
  }
  Guard g(m_Lock);
  const auto it = m_Controllers.find(aSessionType);
  if (it == m_Controllers.end()) return kFail;
  // Copied out of the map entry, which the sink may erase by unregistering inside its call.
  IMmPlayControlSink* sink = it->second.pSink;
  if (sink == nullptr) {
    MS_ERROR_TRACE("CMmPlayController::SetInfo, pSink is NULL");
    return kFail;
  }
  // Stored only once a sink has been found, so a failed call leaves the old value.
  if (aInfo == 1) std::memcpy(&m_dwValue, aContent, sizeof m_dwValue);
  sink->OnPlayControlInfo(aInfo, aValue, aContent);
  return kOk;
}

int CMmPlayController::GetInfo(unsigned int aInfo, void*, unsigned int) { return aInfo == 1 ? kOk : kFail; }

#include "mediasession/app/NewClientSession/MmClientSessionManager.h"

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/common/ms_trace.h"

namespace _NEWCS_ {

CMmClientSessionManager::CMmClientSessionManager() {
  MS_INFO_TRACE("CMmClientSessionManager::CMmClientSessionManager this=" << this);
}

CMmClientSessionManager::~CMmClientSessionManager() {
  MS_INFO_TRACE("CMmClientSessionManager::~CMmClientSessionManager this=" << this);
  m_TptManager.ClearTptPairs();
}

void CMmClientSessionManager::AddSession(unsigned char aSessType, IMmClientSessionSink* aSink,
                                         IMmClientSession*& aOut) {
  for (CMmClientSession* s : m_Sessions)
    if (s->m_bySessionType == aSessType)
      MS_ERROR_TRACE("ClientSessManger, AddSess, sess_type: " << static_cast<unsigned>(aSessType)
                                                              << ", it_sess_type: "
                                                              << static_cast<unsigned>(s->m_bySessionType)
                                                              << ", sess_sink: " << static_cast<const void*>(aSink));
  ++m_dwSessionCount;
  auto* session = new CMmClientSession(aSessType, aSink, this);
  aOut = session;
  session->m_dwJoinTag = ++m_dwJoinTag;
  m_Sessions.push_back(session);
}

void CMmClientSessionManager::AddSess(unsigned char aSessType, IMmClientSessionSink* aSink, CMmClientSession*& aOut) {
  for (CMmClientSession* s : m_Sessions)
    if (s->m_bySessionType == aSessType) {
      MsAssertFailed(__FILE__, __LINE__, "sess_type != (*_it)->m_cSessionType");
      return;
    }
  auto* session = new CMmClientSession(aSessType, aSink, this);
  aOut = session;
  ++m_dwSessionCount;
  session->m_dwJoinTag = ++m_dwJoinTag;
  m_Sessions.push_back(session);
}

void CMmClientSessionManager::RemoveSession(CMmClientSession*& aSession) {
  for (auto it = m_Sessions.begin(); it != m_Sessions.end(); ++it) {
    if (*it != aSession) continue;
    m_Sessions.erase(it);
    delete aSession;
    aSession = nullptr;
    --m_dwSessionCount;
    return;
  }
}

void CMmClientSessionManager::RemoveSess(CMmClientSession*& aSession) {
  for (auto it = m_Sessions.begin(); it != m_Sessions.end(); ++it) {
    if (*it != aSession) continue;
    aSession->LeaveSession(CMmSID(0), 0);
    m_Sessions.erase(it);
    delete aSession;
    aSession = nullptr;
    --m_dwSessionCount;
    return;
  }
  MS_ERROR_TRACE("CMmClientSessionManager::RemoveSess, Can not Find Sess");
}

bool CMmClientSessionManager::IsMCSExist(CMmClientSession* aSession, const char*& aAddr) {
  if (m_dwSessionCount > 1 && aSession != nullptr) {
    for (CMmClientSession* s : m_Sessions) {
      if (s == aSession) continue;
      if (!s->m_pszMCSAddr.empty() && s->m_bySessionType != aSession->m_bySessionType) {
        aAddr = s->m_pszMCSAddr.c_str();
        return true;
      }
    }
  }
  aAddr = nullptr;
  return false;
}

void CMmClientSessionManager::SaveConnType(std::uint32_t aConnType) {
  MS_INFO_TRACE("CMmClientSessionManager::SaveConnType, contype: " << aConnType << " this=" << this);
  m_dwSavedConnType = aConnType;
}

void CMmClientSessionManager::AllRebuildImp() {
  MS_INFO_TRACE("CMmClientSessionManager::AllRebuildImp this=" << this);
  for (CMmClientSession* s : m_Sessions)
    if (s->m_pCmdTransport != nullptr) s->RecoverImpl();
}

bool CMmClientSessionManager::CanStopSmoothSend() {
  const std::uint32_t n = m_TptManager.GetAllDataTptNums();
  MS_INFO_TRACE("CMmClientSessionManager::CanStopSmoothSend, " << n << " this=" << this);
  return n == 0;
}

void CMmClientSessionManager::OnUdpStunTimout(unsigned char aSessType, signed char, CMmCommandTransport* aCmdTpt) {
  MS_INFO_TRACE("CMmClientSessionManager::OnUdpStunTimout, cSessionType: " << static_cast<unsigned>(aSessType)
                                                                         << " this=" << this);
  const std::list<CMmClientSession*> copy = m_Sessions;
  for (CMmClientSession* s : copy)
    if (s->m_pCmdTransport == aCmdTpt && s->m_bySessionType != aSessType) s->UpdateUdpStunCount();
}

}  // namespace _NEWCS_

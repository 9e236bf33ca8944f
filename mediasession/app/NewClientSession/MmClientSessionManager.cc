#include "mediasession/app/NewClientSession/MmClientSessionManager.h"

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_message_block.h"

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

// Routing --------------------------------------------------------------------

void CMmClientSessionManager::OnConnect(CmResult aResult, signed char aIsCmd, CMmSessionTransport* aTransport) {
  MS_INFO_TRACE("CMmClientSessionManager::OnConnect, result = " << aResult << " bIsCmdTransport = "
                                                                << static_cast<int>(aIsCmd) << " pTransport = "
                                                                << static_cast<const void*>(aTransport));
  const std::list<CMmClientSession*> copy = m_Sessions;
  if (aIsCmd != 0) {
    for (CMmClientSession* s : copy)
      if (aTransport != nullptr && static_cast<CMmSessionTransport*>(s->m_pCmdTransport) == aTransport)
        s->OnConnect(aResult, aTransport);
    return;
  }
  // Sessions hold no data transports until those are built.
  MS_WARNING_TRACE("CMmClientSessionManager::OnConnect, data transport not supported yet this=" << this);
}

void CMmClientSessionManager::OnMCSSessionJoin(CCmMessageBlock* aBlock, signed char aV2,
                                               CMmSessionTransport* aTransport) {
  MS_INFO_TRACE("CMmClientSessionManager::OnMCSSessionJoin");
  if (aTransport == nullptr || aBlock == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  CMmSessionJoinPDUResponse v1;
  CMmSessionJoinPDUResponseV2 v2;
  const CmResult res = aV2 != 0 ? v2.Decode(*aBlock, 1) : v1.Decode(*aBlock, 1);
  if (res != CM_RESULT_OK) {
    MsAssertFailed(__FILE__, __LINE__, "res == 0");
    return;
  }
  const std::uint32_t tag = aV2 != 0 ? v2.m_dwJoinTag : v1.m_dwJoinTag;
  const std::uint32_t result = aV2 != 0 ? v2.m_dwResult : v1.m_dwResult;
  const CMmSID sessionId = aV2 != 0 ? v2.m_SessionID : v1.m_SessionID;
  for (CMmClientSession* s : m_Sessions) {
    if (static_cast<CMmSessionTransport*>(s->m_pCmdTransport) != aTransport || s->m_dwJoinTag != tag) continue;
    if (aV2 != 0) s->OnMCSSessionJoinV2(&v2, aTransport);
    else s->OnMCSSessionJoin(&v1, aTransport);
    return;
  }
  MS_WARNING_TRACE("CMmClientSessionManager::OnMCSSessionJoin, Error, " << result);
  if (result != 0) return;
  // Nobody waits for this successful join: leave it on the server again.
  CMmSessionLeavePDURequest leave;
  leave.m_SessionID = sessionId;
  CCmMessageBlock block(13);
  if (leave.Encode(block) != CM_RESULT_OK || aTransport->Send(&block) != 0)
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
}

void CMmClientSessionManager::OnMCSBindDataChannel(CCmMessageBlock*, CMmDataTransportProxy* aProxy, void*) {
  if (aProxy == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  MS_WARNING_TRACE("CMmClientSessionManager::OnMCSBindDataChannel, not supported yet this=" << this);
}

void CMmClientSessionManager::OnMcsEncryptInfo(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  if (aTransport == nullptr || aBlock == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  CMmSessionServerEncryptInfoExPdu pdu;
  if (pdu.Decode(*aBlock) != CM_RESULT_OK) {
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
    return;
  }
  for (CMmClientSession* s : m_Sessions)
    if (s->m_SessionId == pdu.m_SessionID && static_cast<CMmSessionTransport*>(s->m_pCmdTransport) == aTransport) {
      s->OnMcsEncryptInfo(&pdu, aTransport);
      return;
    }
}

void CMmClientSessionManager::OnMcsDownLinkReport(CCmMessageBlock* aBlock, unsigned int aCode) {
  MS_INFO_TRACE("CMmClientSessionManager::OnMcsDownLinkReport()");
  if (aBlock == nullptr) return;
  CMmQosDownLinkReportPdu pdu;
  if (pdu.Decode(*aBlock) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnMcsDownLinkReport, decode failed");
    return;
  }
  MmDownLinkNetStatusForSvc status;
  status.byVersion = pdu.m_byVersion;
  for (int i = 0; i < 7; ++i) status.dwValues[i] = pdu.m_dwValues[i];
  for (CMmClientSession* s : m_Sessions)
    if (s->m_bySessionType == 4 && s->m_pSink != nullptr) s->m_pSink->OnDownlinkStatusRept(status, pdu.m_byExtra, aCode);
}

}  // namespace _NEWCS_

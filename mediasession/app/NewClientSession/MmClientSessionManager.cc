/*
 * Routes connection events and server PDUs to the client sessions held in m_Sessions, and creates
 * and removes those sessions. A PDU handler checks its pointers, decodes the block into a PDU on
 * the stack and picks sessions by transport, session id, user id, join tag or session type,
 * depending on the message. Some handlers stop at the first match, others serve all matches, so
 * that choice is part of each handler's behaviour. Connect, disconnect, certificate and STUN
 * timeout events walk a copy of the list; the other handlers walk m_Sessions itself. Pointers to
 * decoded PDUs are valid only until the handler returns.
 */
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"

#include <vector>


#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"

namespace _NEWCS_ {

CMmClientSessionManager::CMmClientSessionManager() {
  MS_INFO_TRACE("CMmClientSessionManager::CMmClientSessionManager this=" << this);
}

CMmClientSessionManager::~CMmClientSessionManager() {
  MS_INFO_TRACE("CMmClientSessionManager::~CMmClientSessionManager this=" << this);
  // The body runs before the members are destroyed, so the pairs are cleared while m_Sessions and
  // the connection type fields still exist.
  m_TptManager.ClearTptPairs();
}

// A duplicate type does not stop the call, so the list can hold two sessions of one type; handlers
// that pick the first match then favour the older one. The session is built here directly, not
// through NewSess, so an override of NewSess has no effect on this path.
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
  // The tag is raised before use, so the first session gets 1. Tags are not given back on removal:
  // add two sessions, remove one, add another, and the count is 2 while the new tag is 3.
  // OnMCSSessionJoin relies on this to tell a new session from a removed one.
  session->m_dwJoinTag = ++m_dwJoinTag;
  m_Sessions.push_back(session);
}

// On a duplicate type the method returns before it writes aOut, so the caller's pointer keeps its
// earlier value and neither the count nor the join tag moves. A caller that wants to detect the
// refusal must set the pointer to null beforehand.
void CMmClientSessionManager::AddSess(unsigned char aSessType, IMmClientSessionSink* aSink, CMmClientSession*& aOut) {
  for (CMmClientSession* s : m_Sessions)
    if (s->m_bySessionType == aSessType) {
      MsAssertFailed(__FILE__, __LINE__, "sess_type != (*_it)->m_cSessionType");
      return;
    }
  // The virtual call lets a subclass supply the session, while the count, tag and list entry are
  // still handled here. An override must return a non-null session, since the tag is written
  // through it.
  CMmClientSession* session = NewSess(aSessType, aSink);
  aOut = session;
  ++m_dwSessionCount;
  session->m_dwJoinTag = ++m_dwJoinTag;
  m_Sessions.push_back(session);
}

CMmClientSession* CMmClientSessionManager::NewSess(unsigned char aSessType, IMmClientSessionSink* aSink) {
  return new CMmClientSession(aSessType, aSink, this);
}

// Looks the session up by pointer identity; one that is not in the list is left alone, with no
// trace and the caller's pointer unchanged. aSession must not refer to the list's own element,
// because erase destroys that element before aSession is read again.
void CMmClientSessionManager::RemoveSession(CMmClientSession*& aSession) {
  for (auto it = m_Sessions.begin(); it != m_Sessions.end(); ++it) {
    if (*it != aSession) continue;
    // Erasing first means that handlers called during the session's destructor no longer find it
    // in the list. The count is lowered after the delete, so during the destructor it still
    // includes this session. The iterator is invalid from here on, which is why the block ends in
    // a return.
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
    // The session leaves while it is still listed, so anything this call triggers can still be
    // routed to it. The iterator is used again on the next line, so LeaveSession must not remove
    // this session from m_Sessions; adding or removing other entries does not disturb a std::list
    // iterator.
    aSession->LeaveSession(CMmSID(0), 0);
    m_Sessions.erase(it);
    delete aSession;
    aSession = nullptr;
    --m_dwSessionCount;
    return;
  }
  MS_ERROR_TRACE("CMmClientSessionManager::RemoveSess, Can not Find Sess");
}

// Finds an address that a session of a different type already holds. With a type 4 session asking
// and a type 8 session holding an address, the type 8 address is returned; a second type 4 session
// would be passed over even if it had one. The pointer is good only until that string changes or
// its session is deleted.
bool CMmClientSessionManager::IsMCSExist(CMmClientSession* aSession, const char*& aAddr) {
  // With one session there is no other to ask, so the search is skipped. A null aSession also ends
  // in the false result, as its type is needed for the comparison.
  if (m_dwSessionCount > 1 && aSession != nullptr) {
    for (CMmClientSession* s : m_Sessions) {
      if (s == aSession) continue;
      if (!s->m_pszMCSAddr.empty() && s->m_bySessionType != aSession->m_bySessionType) {
        aAddr = s->m_pszMCSAddr.c_str();
        return true;
      }
    }
  }
  // Each false result also clears aAddr, so the caller does not keep an address from an earlier
  // call.
  aAddr = nullptr;
  return false;
}

void CMmClientSessionManager::SaveConnType(std::uint32_t aConnType) {
  MS_INFO_TRACE("CMmClientSessionManager::SaveConnType, contype: " << aConnType << " this=" << this);
  m_dwSavedConnType = aConnType;
}

// Sessions without a command transport are skipped. The loop runs over m_Sessions itself, so
// RecoverImpl must not remove the session being visited.
void CMmClientSessionManager::AllRebuildImp() {
  MS_INFO_TRACE("CMmClientSessionManager::AllRebuildImp this=" << this);
  for (CMmClientSession* s : m_Sessions)
    if (s->m_pCmdTransport != nullptr) s->RecoverImpl();
}

// True only when the pair list counts no data transports at all, whichever session they belong to.
bool CMmClientSessionManager::CanStopSmoothSend() {
  const std::uint32_t n = m_TptManager.GetAllDataTptNums();
  MS_INFO_TRACE("CMmClientSessionManager::CanStopSmoothSend, " << n << " this=" << this);
  return n == 0;
}

// Passes a timeout reported for one session type on to the other types sharing the same command
// transport. If type 4 reports it, a type 8 session on that transport has its count updated, and
// type 4 sessions are left out.
void CMmClientSessionManager::OnUdpStunTimout(unsigned char aSessType, signed char, CMmCommandTransport* aCmdTpt) {
  MS_INFO_TRACE("CMmClientSessionManager::OnUdpStunTimout, cSessionType: " << static_cast<unsigned>(aSessType)
                                                                         << " this=" << this);
  // The copy keeps the iteration valid if a callback changes m_Sessions. It holds pointers only,
  // so it does not keep a session alive.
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
    // Without the null test, a null transport would equal the empty m_pCmdTransport of sessions
    // that have no command transport yet.
    for (CMmClientSession* s : copy)
      if (aTransport != nullptr && static_cast<CMmSessionTransport*>(s->m_pCmdTransport) == aTransport)
        s->OnConnect(aResult, aTransport);
    return;
  }
  // The users are gathered before any callback runs, so a session that switches its data transport
  // inside OnConnect does not change who else is told.
  std::vector<CMmClientSession*> users;
  for (CMmClientSession* s : copy)
    if (s->IsSameDataTpt(aTransport)) users.push_back(s);
  if (users.empty()) return;
  // The consistency check is made for a successful connect only; a failure goes straight to all
  // users. The cast has no runtime check, so callers must pass aIsCmd as 0 only for a transport
  // that really is a CMmDataTransportProxy.
  if (aResult == 0 &&
      !m_TptManager.DataTptConsisent(users.front()->m_pCmdTransport, static_cast<CMmDataTransportProxy*>(aTransport))) {
    MS_WARNING_TRACE("CMmClientSessionManager::OnConnect, ReConnDataTpt");
    users.front()->ReConnDataTpt(aTransport);
    return;
  }
  for (CMmClientSession* s : users) s->OnConnect(aResult, aTransport);
}

// Pairs a join answer with the waiting session by command transport and join tag rather than by
// session id. With two sessions on one transport tagged 1 and 2, an answer tagged 2 goes to the
// second one alone. An answer that fits no session may need to be undone on the server.
void CMmClientSessionManager::OnMCSSessionJoin(CCmMessageBlock* aBlock, signed char aV2,
                                               CMmSessionTransport* aTransport) {
  MS_INFO_TRACE("CMmClientSessionManager::OnMCSSessionJoin");
  if (aTransport == nullptr || aBlock == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  CMmSessionJoinPDUResponse v1;
  CMmSessionJoinPDUResponseV2 v2;
  // Only the object chosen by aV2 is filled; the other keeps its constructed state and must not be
  // read. The selections below therefore repeat the same test.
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
  // A non-zero result means the join did not succeed, so there is no membership to give up. The
  // warning above is traced in either case.
  if (result != 0) return;
  // Nobody waits for this successful join: leave it on the server again.
  CMmSessionLeavePDURequest leave;
  leave.m_SessionID = sessionId;
  CCmMessageBlock block(13);
  // The order of the two tests matters: the block is sent only if the request was encoded. A
  // failure is reported and not retried.
  if (leave.Encode(block) != CM_RESULT_OK || aTransport->Send(&block) != 0)
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
}

// One bind answer can serve several sessions, because they may share the proxy. All of them
// receive a pointer to the same decoded response, so a handler that altered it would alter it for
// the sessions after it.
void CMmClientSessionManager::OnMCSBindDataChannel(CCmMessageBlock* aBlock, CMmDataTransportProxy* aProxy,
                                                   void* aContext) {
  if (aProxy == nullptr || aBlock == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  CMmBindDataChannelResponse response;
  if (response.Decode(*aBlock) != CM_RESULT_OK) {
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
    return;
  }
  bool found = false;
  for (CMmClientSession* s : m_Sessions)
    if (s->IsSameDataTpt(aProxy)) {
      found = true;
      s->OnMCSBindDataChannel(&response, aProxy, aContext);
    }
  if (!found) MS_ERROR_TRACE("CMmClientSessionManager::OnMCSBindDataChannel, Error");
}

void CMmClientSessionManager::OnMcsBindRespNew(CCmMessageBlock* aBlock, CMmDataTransportProxy* aProxy,
                                               CMmDataTransport* aConn) {
  if (aBlock == nullptr || aProxy == nullptr) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnMcsBindRespNew, null");
    return;
  }
  CMmBindDataTptResponseNew response;
  if (response.Decode(*aBlock) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnMcsBindRespNew, decode failed");
    return;
  }
  // The value is a set of bits, tested independently: 1 turns on the CRC check, 4 turns on the new
  // key check with the text from the response, and 5 turns on both. This is done before the
  // sessions hear of the bind, so their handlers run with the settings already applied.
  if ((response.m_ResvInfo.m_dwValue1 & 1) != 0) aProxy->SetEnabledCrcCheck(aConn);
  if ((response.m_ResvInfo.m_dwValue1 & 4) != 0) aProxy->SetEnabledNewKeyCheck(response.m_ResvInfo.m_strText1, aConn);
  bool found = false;
  for (CMmClientSession* s : m_Sessions)
    if (s->IsSameDataTpt(aProxy)) {
      found = true;
      // The connection goes in as the context argument, the same parameter that
      // OnMCSBindDataChannel passes through from its caller.
      s->OnMCSBindDataChannel(&response, aProxy, aConn);
    }
  if (!found) MS_ERROR_TRACE("CMmClientSessionManager::OnMcsBindRespNew, not found");
}

// There is no block to decode here: the result arrives as a number and is passed on unchanged,
// whether it reports success or failure. aConn is not tested for null, so the session's handler
// receives whatever the caller gave.
void CMmClientSessionManager::OnMcsStunBindRespNew(CmResult aResult, CMmDataTransportProxy* aProxy,
                                                   CMmDataTransport* aConn) {
  if (aProxy == nullptr) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnMcsStunBindRespNew, null");
    return;
  }
  bool found = false;
  for (CMmClientSession* s : m_Sessions)
    if (s->IsSameDataTpt(aProxy)) {
      found = true;
      s->OnMCSStunBindDataChannel(static_cast<int>(aResult), aProxy, aConn);
    }
  if (!found) MS_ERROR_TRACE("CMmClientSessionManager::OnMcsStunBindRespNew, not found");
}

CMmDataTransportProxy* CMmClientSessionManager::NewDataTpt(std::uint8_t aSessType, std::uint32_t aAppDataType,
                                                           std::uint32_t aServerType) {
  // The manager keeps no pointer to the new proxy, so the caller must take charge of it. The proxy
  // is given this manager as its event target, so the manager has to outlive it.
  return new CMmDataTransportProxy(CCmConnectionManager::Instance(), this, aSessType, aAppDataType, aServerType);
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
  // Both the session id and the command transport must match, so an equal id on another command
  // transport does not receive this encryption data. If nothing matches, the PDU is dropped
  // without a trace.
  for (CMmClientSession* s : m_Sessions)
    if (s->m_SessionId == pdu.m_SessionID && static_cast<CMmSessionTransport*>(s->m_pCmdTransport) == aTransport) {
      s->OnMcsEncryptInfo(&pdu, aTransport);
      return;
    }
}

// This overload has no transport to select by, so the report goes to the sink of each type 4
// session. The overload that takes a transport selects by data transport instead and does not look
// at the type.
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
  // Both arrays must hold at least seven values; the bound has to change together with the two
  // types.
  for (int i = 0; i < 7; ++i) status.dwValues[i] = pdu.m_dwValues[i];
  for (CMmClientSession* s : m_Sessions)
    if (s->m_bySessionType == 4 && s->m_pSink != nullptr) s->m_pSink->OnDownlinkStatusRept(status, pdu.m_byExtra, aCode);
}

// Command transport losses go to the sessions on that transport. For data transports, the reason
// decides whether just the users are told or all sessions must start over from their command
// transports.
void CMmClientSessionManager::OnDisconnect(CmResult aReason, signed char aIsCmd, CMmSessionTransport* aTransport) {
  if (aTransport == nullptr) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnDisconnect, IsCmdTpt: " << static_cast<int>(aIsCmd));
    return;
  }
  MS_INFO_TRACE("CMmClientSessionManager::OnDisconnect, bIsCmdTransport: " << static_cast<int>(aIsCmd)
                                                                          << ", pTransport: "
                                                                          << static_cast<const void*>(aTransport)
                                                                          << ", res: " << aReason);
  const std::list<CMmClientSession*> copy = m_Sessions;
  if (aIsCmd == 0) {
    if (aReason == 31000017) {
      // Set before the sessions are told, so transports they create from their disconnect handlers
      // already see the forced type. Nothing in these handlers sets it back.
      m_dwForcedConnType = 3;
      MS_INFO_TRACE("CMmClientSessionManager::OnDisconnect, GotoSSL, pTpt: " << static_cast<const void*>(aTransport)
                                                                            << ", SessSize: " << copy.size());
      // Each session is told that its own command transport was lost, not the data transport that
      // reported the reason, and this includes sessions that did not use that data transport.
      // Those without a command transport have nothing to reconnect and are skipped.
      for (CMmClientSession* s : copy)
        if (s->m_pCmdTransport != nullptr) s->OnDisconnect(31000017, static_cast<CMmSessionTransport*>(s->m_pCmdTransport));
    }
    else
      for (CMmClientSession* s : copy)
        if (s->IsSameDataTpt(aTransport)) s->OnDisconnect(aReason, aTransport);
    return;
  }
  // Reason 31000017 has no special meaning on this path: it is passed on like any other and leaves
  // m_dwForcedConnType alone.
  for (CMmClientSession* s : copy)
    if (static_cast<CMmSessionTransport*>(s->m_pCmdTransport) == aTransport) s->OnDisconnect(aReason, aTransport);
}

void CMmClientSessionManager::OnMCSConnectCertification(CmResult aResult, const CCmString& aCert,
                                                        CMmSessionTransport* aTransport) {
  MS_INFO_TRACE("CMmClientSessionManager::OnMCSConnectCertification, result = "
                << aResult << " bIsCmdTransport = " << 1 << " pTransport = " << static_cast<const void*>(aTransport));
  // One copy serves both passes, so a callback in the first pass must not delete a session that
  // the second will visit. All sessions on the transport receive the certificate before any of
  // them receives the result.
  const std::list<CMmClientSession*> copy = m_Sessions;
  for (CMmClientSession* s : copy)
    if (aTransport != nullptr && static_cast<CMmSessionTransport*>(s->m_pCmdTransport) == aTransport)
      s->OnTPSecurityCertification(0, aCert);
  // The real result is delivered here; the first pass hands over the certificate with a fixed 0
  // whatever aResult is.
  for (CMmClientSession* s : copy)
    if (aTransport != nullptr && static_cast<CMmSessionTransport*>(s->m_pCmdTransport) == aTransport)
      s->OnSSLCertification(aResult, aTransport);
}

namespace {

// A null t would match a session that has no command transport, so callers must rule out null
// first, as RouteFirst and OnMCSPerfRpt do.
bool OnCmd(const CMmClientSession* s, const CMmSessionTransport* t) {
  return static_cast<const CMmSessionTransport*>(s->m_pCmdTransport) == t;
}

// Decodes the PDU, then the first session that passes the test gets it.
template <class Pdu, class Decode, class Match, class Call>
void RouteFirst(std::list<CMmClientSession*>& aSessions, CCmMessageBlock* aBlock, CMmSessionTransport* aTransport,
                Decode decode, Match match, Call call, const char* aNoMatch) {
  // Decode, match and call are parameters because the handlers differ only in these. A null
  // argument or a failed decode ends the routing before any session is looked at.
  if (aBlock == nullptr || aTransport == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  Pdu pdu;
  if (decode(pdu, *aBlock) != CM_RESULT_OK) {
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
    return;
  }
  for (CMmClientSession* s : aSessions)
    if (match(s, pdu)) {
      // Returning straight after the call means the loop does not step on from an entry the
      // session's handler may have erased, so the live list can be used without a copy. Later
      // sessions that would also match get nothing.
      call(s, &pdu);
      return;
    }
  if (aNoMatch != nullptr) MS_WARNING_TRACE(aNoMatch);
}

// Gives the member function Decode the free-function form that RouteFirst calls.
template <class Pdu>
CmResult Plain(Pdu& p, CCmMessageBlock& b) {
  return p.Decode(b);
}

}  // namespace

// The transport is compared as well as the id, so a session with an equal id on another command
// transport is not told that it left. The channel change, subscribe, roster, status and command
// handlers below use the same pair of tests.
void CMmClientSessionManager::OnMCSSessionLeave(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  RouteFirst<CMmSessionLeavePDUResponse>(
      m_Sessions, aBlock, aTransport, Plain<CMmSessionLeavePDUResponse>,
      [&](CMmClientSession* s, const CMmSessionLeavePDUResponse& p) {
        return s->m_SessionId == p.m_SessionID && OnCmd(s, aTransport);
      },
      [&](CMmClientSession* s, CMmSessionLeavePDUResponse* p) { s->OnMCSSessionLeave(p, aTransport); },
      "CMmClientSessionManager::OnMCSSessionLeave, Error");
}

// Matched by user id alone. The transport must not be null, but it is only handed on and does not
// take part in the choice.
void CMmClientSessionManager::OnMCSChannelJoin(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  RouteFirst<CMmChannelJoinPDUResponse>(
      m_Sessions, aBlock, aTransport, Plain<CMmChannelJoinPDUResponse>,
      [](CMmClientSession* s, const CMmChannelJoinPDUResponse& p) { return s->m_UserId == p.m_UserID; },
      [&](CMmClientSession* s, CMmChannelJoinPDUResponse* p) { s->OnMCSChannelJoin(p, aTransport); },
      "CMmClientSessionManager::OnMCSChannelJoin, Error");
}

void CMmClientSessionManager::OnMCSChannelChange(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  RouteFirst<CMmChannelChangePDUResponse>(
      m_Sessions, aBlock, aTransport, Plain<CMmChannelChangePDUResponse>,
      [&](CMmClientSession* s, const CMmChannelChangePDUResponse& p) {
        return s->m_SessionId == p.m_SessionID && OnCmd(s, aTransport);
      },
      [&](CMmClientSession* s, CMmChannelChangePDUResponse* p) { s->OnMCSChannelChange(p, aTransport); },
      "CMmClientSessionManager::OnMCSChannelChange, Error");
}

void CMmClientSessionManager::OnMCSChannelSubscribe(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  RouteFirst<CMmChannelSubscribePDUResponse>(
      m_Sessions, aBlock, aTransport, Plain<CMmChannelSubscribePDUResponse>,
      [&](CMmClientSession* s, const CMmChannelSubscribePDUResponse& p) {
        return s->m_SessionId == p.m_SessionID && OnCmd(s, aTransport);
      },
      [&](CMmClientSession* s, CMmChannelSubscribePDUResponse* p) { s->OnMCSChannelSubscribe(p, aTransport); },
      "CMmClientSessionManager::OnMCSChannelSubscribe, Error");
}

void CMmClientSessionManager::OnMCSRosterChange(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  // This PDU is read with Decode2 instead of Decode, hence the lambda in place of Plain.
  RouteFirst<CMmRosterChangePDUResponse>(
      m_Sessions, aBlock, aTransport, [](CMmRosterChangePDUResponse& p, CCmMessageBlock& b) { return p.Decode2(b); },
      [&](CMmClientSession* s, const CMmRosterChangePDUResponse& p) {
        return s->m_SessionId == p.m_SessionID && OnCmd(s, aTransport);
      },
      [&](CMmClientSession* s, CMmRosterChangePDUResponse* p) { s->OnMCSRosterChange(p, aTransport); },
      "CMmClientSessionManager::OnMCSRosterChange, Error");
}

void CMmClientSessionManager::OnMCSSessionStatus(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  RouteFirst<CMmSessionStatusPUDResponse>(
      m_Sessions, aBlock, aTransport, Plain<CMmSessionStatusPUDResponse>,
      [&](CMmClientSession* s, const CMmSessionStatusPUDResponse& p) {
        return s->m_SessionId == p.m_SessionID && OnCmd(s, aTransport);
      },
      [&](CMmClientSession* s, CMmSessionStatusPUDResponse* p) { s->OnMCSSessionStatus(p, aTransport); },
      "CMmClientSessionManager::OnMCSSessionStatus, Error");
}

// Takes application commands that arrive on a command transport. OnMcsSvcCmdRecv is the
// counterpart for data transports: it decodes a different PDU type but ends in a session method of
// the same name.
void CMmClientSessionManager::OnMCSCommandReceive(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  RouteFirst<CMmApplicationCommandPDUQVX2>(
      m_Sessions, aBlock, aTransport, Plain<CMmApplicationCommandPDUQVX2>,
      [&](CMmClientSession* s, const CMmApplicationCommandPDUQVX2& p) {
        return s->m_SessionId == p.m_SessionID && OnCmd(s, aTransport);
      },
      [&](CMmClientSession* s, CMmApplicationCommandPDUQVX2* p) { s->OnMCSCommandReceive(p, aTransport); },
      "CMmClientSessionManager::OnMCSCommandReceive, Error");
}

// The decoded report does not influence the routing: it goes to the first type 4 session on this
// command transport. A failed decode or a missing session ends the call without a trace.
void CMmClientSessionManager::OnMCSPerfRpt(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  if (aBlock == nullptr || aTransport == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pmbBlock != __null && pTransport != __null");
    return;
  }
  CMmPerfReptPDU pdu;
  if (pdu.Decode(*aBlock) != CM_RESULT_OK) return;
  for (CMmClientSession* s : m_Sessions)
    if (s->m_bySessionType == 4 && OnCmd(s, aTransport)) {
      s->OnMCSPerfRpt(&pdu, aTransport);
      return;
    }
}

void CMmClientSessionManager::OnMcsRejectUser(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  if (aBlock == nullptr || aTransport == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pmbBlock != __null && pTransport != __null");
    return;
  }
  CMmSessionRejectUserPDU pdu;
  if (pdu.Decode(*aBlock) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnMcsRejectUser, Decode Error");
    return;
  }
  // Both ids must match, so a rejection meant for another user of the same session is not
  // delivered. The transport is not compared.
  for (CMmClientSession* s : m_Sessions)
    if (s->m_SessionId == pdu.m_SessionID && s->m_UserId == pdu.m_UserID) {
      s->OnMcsRejectUser(&pdu, aTransport);
      return;
    }
  MS_WARNING_TRACE("CMmClientSessionManager::OnMcsRejectUser, SessionId = " << pdu.m_SessionID.m_dwSessionID
                                                                           << ", UserId = "
                                                                           << pdu.m_UserID.m_dwSessionID);
}

void CMmClientSessionManager::OnMCSBandWidthAdjust(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  if (aBlock == nullptr) return;
  CMmRecvStausRptPDU pdu;
  (void)pdu.Decode(*aBlock);  // what was read is delivered
  // The report carries the user id as a plain number, so it is compared with the number inside
  // m_UserId. The first session with that user gets the report, whichever transport it uses.
  for (CMmClientSession* s : m_Sessions)
    if (s->m_UserId.m_dwSessionID == pdu.m_Report.dwUserID) {
      s->OnMCSBandWidthAdjust(&pdu, aTransport);
      return;
    }
  MS_WARNING_TRACE("CMmClientSessionManager::OnMCSBandWidthAdjust(), Doesn't match");
}

void CMmClientSessionManager::OnMCSDataCRCAnswer(CCmMessageBlock* aBlock, CMmSessionTransport*) {
  MS_INFO_TRACE("CMmClientSessionManager::OnMCSDataCRCAnswer()");
  if (aBlock == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pmbBlock");
    return;
  }
  CMmPduSessionDataCRCNegotiateRspn pdu;
  if (pdu.Decode(*aBlock) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnMCSDataCRCAnswer, decode failed");
    return;
  }
  // The answer is addressed by session type, not by id or transport, so if AddSession created two
  // sessions of that type, both receive the same enable value, key and IV.
  for (CMmClientSession* s : m_Sessions)
    if (s->m_bySessionType == pdu.m_wSessionType) s->OnMCSDataCRCAnswer(pdu.m_dwEnable, pdu.m_dataCRC_keyDe, pdu.m_dataCRC_IVDe);
}

void CMmClientSessionManager::OnMCSMediaSDPAnswer(CCmMessageBlock* aBlock, CMmSessionTransport*) {
  MS_INFO_TRACE("CMmClientSessionManager::OnMCSMediaSDPAnswer()");
  if (aBlock == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pmbBlock");
    return;
  }
  CMmPduSessionMediaNegotiateRspn pdu;
  if (pdu.Decode(*aBlock) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnMCSMediaSDPAnswer, decode failed");
    return;
  }
  // As with the CRC answer, the type is the only key, and each session of that type gets the same
  // SDP text.
  for (CMmClientSession* s : m_Sessions)
    if (s->m_bySessionType == pdu.m_wSessionType) s->OnMCSSDPAnswer(pdu.m_strSdp);
}

// Data transport rows -------------------------------------------------------

namespace {

// Serves events that concern all sessions sharing one data transport. It walks the live list, so
// the callback must not remove the session it is given.
template <class Each>
void ForDataUsers(std::list<CMmClientSession*>& aSessions, CMmSessionTransport* aTransport, Each each) {
  for (CMmClientSession* s : aSessions)
    if (s->IsSameDataTpt(aTransport)) each(s);
}

// The first session using the transport that passes aMatch, or null.
template <class Match>
CMmClientSession* FirstDataUser(std::list<CMmClientSession*>& aSessions, CMmSessionTransport* aTransport,
                                Match aMatch) {
  // New sessions are appended to the list, so when several would pass, the one added earliest is
  // returned.
  for (CMmClientSession* s : aSessions)
    if (s->IsSameDataTpt(aTransport) && aMatch(s)) return s;
  return nullptr;
}

// The first session using the transport with the PDU's session id.
template <class Pdu>
CMmClientSession* SessionOf(std::list<CMmClientSession*>& aSessions, CMmSessionTransport* aTransport,
                            const Pdu& aPdu) {
  return FirstDataUser(aSessions, aTransport,
                       [&](CMmClientSession* c) { return c->m_SessionId == aPdu.m_SessionID; });
}

}  // namespace

// Only type 8 sessions are informed, and the sink is called directly without going through the
// session. A session with no sink is skipped.
void CMmClientSessionManager::OnMcsUplinkNetFeedBack(const UpLinkNetFeedBackInfo& aInfo,
                                                     CMmSessionTransport* aTransport) {
  ForDataUsers(m_Sessions, aTransport, [&](CMmClientSession* s) {
    if (s->m_bySessionType == 8 && s->m_pSink != nullptr) s->m_pSink->OnUplinkNetFeedBack(aInfo);
  });
}

void CMmClientSessionManager::OnMcsDownLinkStatus(std::uint32_t aFirst, std::uint32_t aSecond, std::uint32_t aThird,
                                                  CMmSessionTransport* aTransport) {
  ForDataUsers(m_Sessions, aTransport, [&](CMmClientSession* s) { s->OnMcsDownLinkStatus(aFirst, aSecond, aThird); });
}

void CMmClientSessionManager::OnDataConnInfoToMcs(const MmStConnInfo& aInfo, unsigned int aValue,
                                                  CMmSessionTransport* aTransport) {
  ForDataUsers(m_Sessions, aTransport, [&](CMmClientSession* s) { s->OnDataConnInfoToMcs(aInfo, aValue); });
}

void CMmClientSessionManager::OnRebuildResult(CMmSID aUserId, int aResult, unsigned char aConnType,
                                              CMmSessionTransport* aTransport) {
  MS_INFO_TRACE("CMmClientSessionManager::OnRebuildResult, user_id: " << aUserId.m_dwSessionID << ", res: " << aResult
                                                                      << ", tpt: "
                                                                      << static_cast<const void*>(aTransport)
                                                                      << ", con: " << static_cast<unsigned>(aConnType));
  ForDataUsers(m_Sessions, aTransport, [&](CMmClientSession* s) {
    // Only sessions in status 7 take the result; others on the same transport are passed over.
    // aUserId appears in the trace but does not select a session.
    if (s->sess_status == 7) s->OnRebuildResult(aResult, aConnType);
  });
}

// The sinks of all sessions on the transport are notified, since the event names no particular
// session.
void CMmClientSessionManager::OnSendData(CMmSessionTransport* aTransport, unsigned int aCode) {
  ForDataUsers(m_Sessions, aTransport, [&](CMmClientSession* s) {
    if (s->m_pSink != nullptr) s->m_pSink->OnSendDataNew(aCode);
  });
}

void CMmClientSessionManager::OnMcsQORDataRecv(unsigned int aLength, unsigned char* aData, signed char aRtp,
                                               CMmSessionTransport* aTransport, unsigned int aAppDataType) {
  // The data is raw bytes with no decoded session id to choose by, so the match accepts any
  // session and the first user of the transport receives it, even when several share that
  // transport.
  CMmClientSession* s = FirstDataUser(m_Sessions, aTransport, [](CMmClientSession*) { return true; });
  if (s == nullptr) {
    MS_ERROR_TRACE("OnMcsQORDataRecv, p_Tpt=" << static_cast<const void*>(aTransport));
    return;
  }
  s->OnMcsQORDataRecv(aLength, aData, aRtp, aAppDataType);
}

void CMmClientSessionManager::OnMCSQVX2DataReceive(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  if (aBlock == nullptr) return;
  CMmApplicationDataPDUQVX2 pdu;
  (void)pdu.Decode(*aBlock);  // what was read is delivered
  bool found = false;
  // Selected by session id alone; the transport is passed on without being compared. The loop has
  // no early exit, so each session with that id receives the same PDU object.
  for (CMmClientSession* s : m_Sessions)
    if (s->m_SessionId == pdu.m_SessionID) {
      found = true;
      s->OnMCSQVX2DataReceive(&pdu, aTransport);
    }
  if (!found) MS_WARNING_TRACE("CMmClientSessionManager::OnMCSQVX2DataReceive(), Doesn't match");
}

// Splits one combined PDU into its packets and delivers them one by one. The receiver is looked up
// once, before the split, so a PDU without a type 8 session on this transport is dropped whole.
void CMmClientSessionManager::OnMCSVoipDataCombinedReceive(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport,
                                                           void*) {
  if (aBlock == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pmbBlock");
    return;
  }
  if (aTransport == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  CMmVOIPDataCombinedPDUT27 pdu;
  if (pdu.Decode(*aBlock) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnMCSVoipDataCombinedReceive, Decode Error");
    return;
  }
  CMmClientSession* s =
      FirstDataUser(m_Sessions, aTransport, [](CMmClientSession* c) { return c->m_bySessionType == 8; });
  if (s == nullptr) {
    MS_WARNING_TRACE("CMmClientSessionManager::OnMCSVoipDataCombinedReceive");
    return;
  }
  // The low seven bits hold the number of packets left and the top bit is masked off: 0x83 gives
  // 3, and 0x80 gives 0, so nothing is delivered. The loop has no counter of its own and relies on
  // GetPacket to lower this number.
  while ((pdu.packet_num & 0x7F) != 0) {
    CCmString packet;
    if (pdu.GetPacket(packet, nullptr) != CM_RESULT_OK) {
      MS_ERROR_TRACE("CMmClientSessionManager::OnMCSVoipDataCombinedReceive, channid=" << pdu.m_ChannelID.m_dwSessionID);
      // One unreadable packet ends the whole PDU, as the position of the next one is then unknown.
      // Packets already handed over are not taken back.
      return;
    }
    // The string is created anew in each turn, so the session may use the pointer only during the
    // call.
    s->OnMCSVoipDataCombinedReceive(pdu.m_ChannelID, 0, pdu.m_wFlag, &packet, aTransport);
  }
}

void CMmClientSessionManager::OnMcsSvcCmdRecv(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  if (aBlock == nullptr) return;
  CMmApplicationCommandPduT27 pdu;
  const CmResult res = pdu.Decode(*aBlock);
  if (res != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnMcsSvcCmdRecv, Decode Error: " << res);
    return;
  }
  // The session must both use this data transport and have the id from the PDU; an equal id on
  // another transport does not match.
  CMmClientSession* s = SessionOf(m_Sessions, aTransport, pdu);
  if (s == nullptr) {
    MS_WARNING_TRACE("CMmClientSessionManager::OnMcsSvcCmdRecv, Error");
    return;
  }
  s->OnMCSCommandReceive(&pdu, aTransport);
}

void CMmClientSessionManager::OnMcsSvcEngineDataRecv(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  if (aBlock == nullptr) return;
  CMmAppDataSvcEngine pdu;
  if (pdu.Decode(*aBlock) != CM_RESULT_OK) {
    MS_ERROR_TRACE("OnMcsSvcEngineDataRecv, Decode Error");
    // A PDU that failed to decode has no dependable session id, so the problem is reported by
    // transport instead. The call is virtual, so an override sees it too.
    NotifyBadVideoData(aTransport);
    return;
  }
  CMmClientSession* s = SessionOf(m_Sessions, aTransport, pdu);
  if (s == nullptr) {
    MS_ERROR_TRACE("OnMcsSvcEngineDataRecv, SessionId: " << pdu.m_SessionID.m_dwSessionID
                                                         << ", SourceId: " << pdu.m_SourceID.m_dwSessionID);
    return;
  }
  s->OnMcsRecvSvcData(&pdu);
}

// Tells the first type 4 session on the transport. If there is none, the call does nothing and
// leaves no trace.
void CMmClientSessionManager::NotifyBadVideoData(CMmSessionTransport* aTransport) {
  CMmClientSession* s =
      FirstDataUser(m_Sessions, aTransport, [](CMmClientSession* c) { return c->m_bySessionType == 4; });
  if (s != nullptr) s->NotifyBadVideoData();
}

// The traces here carry the name OnMCSDataReceive, which is the text to look for in a log when
// this handler drops data.
void CMmClientSessionManager::OnMcsRoomlkDataRecv(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  if (aBlock == nullptr) return;
  CMmPduRoomlkVideoData pdu;
  if (pdu.Decode(*aBlock) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnMCSDataReceive, Decode Data Error");
    return;
  }
  CMmClientSession* s = SessionOf(m_Sessions, aTransport, pdu);
  if (s == nullptr) {
    MS_WARNING_TRACE("CMmClientSessionManager::OnMCSDataReceive(), Doesn't match");
    return;
  }
  s->OnMcsRoomlkDataRecv(&pdu, aTransport);
}

void CMmClientSessionManager::OnMcsMediaStreamingDataRecv(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport) {
  if (aBlock == nullptr) return;
  AppMediaStreamingData pdu;
  if (pdu.Decode(*aBlock) != CM_RESULT_OK) {
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
    return;
  }
  CMmClientSession* s = SessionOf(m_Sessions, aTransport, pdu);
  if (s == nullptr) {
    MS_WARNING_TRACE("recv_media_streaming_data, error, sess_id: " << pdu.m_SessionID.m_dwSessionID << ", p_tpt: "
                                                                   << static_cast<const void*>(aTransport));
    return;
  }
  // The session gets the PDU without its transport, so the transport's part in this path ends with
  // the lookup.
  s->OnMcsRecvMediaStreamingData(&pdu);
}

void CMmClientSessionManager::OnMcsDownLinkReport(CCmMessageBlock* aBlock, unsigned int aCode,
                                                  CMmSessionTransport* aTransport) {
  if (aBlock == nullptr) return;
  CMmQosDownLinkReportPdu pdu;
  if (pdu.Decode(*aBlock) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmClientSessionManager::OnMcsDownLinkReport, decode failed");
    return;
  }
  MmDownLinkNetStatusForSvc status;
  status.byVersion = pdu.m_byVersion;
  for (int i = 0; i < 7; ++i) status.dwValues[i] = pdu.m_dwValues[i];
  // Each session on this data transport that has a sink receives the report, whatever its type.
  // The status is filled once and captured by reference, which works because the callback runs
  // before this method returns.
  ForDataUsers(m_Sessions, aTransport, [&](CMmClientSession* s) {
    if (s->m_pSink != nullptr) s->m_pSink->OnDownlinkStatusRept(status, pdu.m_byExtra, aCode);
  });
}

}  // namespace _NEWCS_

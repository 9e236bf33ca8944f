// A client session's leave, its answers to lost and failed connections, the
// reconnect schedule, its three timers and the certificate question.
#include <openssl/rand.h>

#include <vector>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/app/NewClientSession/MmMccTransport.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_proxy.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_time_value.h"

namespace _NEWCS_ {

namespace {

constexpr std::uint32_t kResponseSeconds = 120;
constexpr std::uint32_t kStunReportSeconds = 30;

}  // namespace

void CMmClientSession::SeedGenerator() {
  std::uint32_t seed = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) {
    // Failure is logged and not reported to the caller. The generator is seeded all the same, so
    // StartReconnect can still draw its marks, but the schedule may then no longer differ between
    // clients.
    MS_ERROR_TRACE("CMmClientSession::SeedGenerator, no random bytes");
  }
  m_Generator.seed(seed);
}

// A fixed seed makes the random marks drawn by StartReconnect repeatable.
void CMmClientSession::SetGeneratorSeedForTesting(std::uint32_t aSeed) { m_Generator.seed(aSeed); }

// One timer covers both phases of a join; when it fires, OnTimer uses bConnectMCC to tell a silent
// controller from a silent media server.
void CMmClientSession::StartResponseTimer() {
  m_ResponseTimer.Schedule(this, CCmTimeValue(static_cast<long>(kResponseSeconds), 0));
}

void CMmClientSession::CancelResponseTimer() { m_ResponseTimer.Cancel(); }

void CMmClientSession::StartStunReportTimer() {
  m_StunReportTimer.Schedule(this, CCmTimeValue(static_cast<long>(kStunReportSeconds), 0));
}

// Returns the connection state to idle but keeps what a retry needs: controller address, ticket,
// location and session id. The status becomes 8, which is above 4, so a caller that wants to know
// whether the session had been joined must read sess_status first. The reconnect timer is left
// running.
void CMmClientSession::ReSet(CmResult aReason) {
  if (m_pMccTransport != nullptr) m_pMccTransport->Disconnect(aReason);
  m_wMCSPort = 0;
  m_wUdpPort = 0;
  m_qwSessConfId = 0;
  m_UserId = CMmSID(0);
  sess_status = 8;
  m_byMediaServerKind = 0;
  m_pszMCSAddr.clear();
  CancelResponseTimer();
  bConnectMCC = false;
  m_dwBadVideoCount = 0;
}

// Gives the command and data transports back to the manager and forgets them. A leave request for
// the server must be sent before this call, because LeaveFromServer needs m_pCmdTransport.
void CMmClientSession::MutexReset() {
  if (m_pSessMgr != nullptr && m_pCmdTransport != nullptr)
    m_pSessMgr->m_TptManager.ReleaseTptPair(m_bySessionType, m_pCmdTransport, m_DataTpts);
  m_pCmdTransport = nullptr;
  m_DataTpts.clear();
  // The ICE credentials belong to the released transports; a new SDP answer has to supply the next
  // ones.
  for (IceSet& s : m_IceSets) s = IceSet();
}

void CMmClientSession::LeaveFromServer(CMmSID aSessionId, std::uint32_t aReason) {
  // The session's own id takes precedence, and the argument counts only while that id is zero.
  // With both zero there is nothing to leave, and a warning is all that happens.
  const CMmSID id = m_SessionId.m_dwSessionID != 0 ? m_SessionId : aSessionId;
  if (id.m_dwSessionID == 0) {
    MS_WARNING_TRACE("CMmClientSession::LeaveFromServer, sess_id: 0, sess_type: "
                     << static_cast<unsigned>(m_bySessionType));
    return;
  }
  if (m_pCmdTransport == nullptr) {
    MS_WARNING_TRACE("CMmClientSession::LeaveFromServer, cmd_tpt: 0, sess_type: "
                     << static_cast<unsigned>(m_bySessionType));
    return;
  }
  CMmSessionLeavePDURequest pdu;
  pdu.m_SessionID = id;
  pdu.m_dwValue = 0;
  pdu.m_dwReason = aReason;
  CCmMessageBlock block(13);
  // Leaving is best effort: a failed encode or send is asserted, but callers are not told and
  // carry on with their cleanup.
  if (pdu.Encode(block) != 0 || m_pCmdTransport->Send(&block) != 0) MsAssertFailed(__FILE__, __LINE__, "res == 0");
}

// The final leave asked for by the application. The server is told while the command transport
// still exists, then the reconnect schedule stops and the stored address and ticket are dropped.
// Unlike SilentLeave, it does not call the sink and schedules no retry.
int CMmClientSession::LeaveSession(CMmSID, unsigned int aReason) {
  MS_INFO_TRACE("CMmClientSession::LeaveSession, sess_type: "
                << static_cast<unsigned>(m_bySessionType) << ", conf id: " << m_qwConfId << ", reason: " << aReason
                << ", session id: " << m_SessionId.m_dwSessionID << ", sess_status: " << sess_status
                << ", userid: " << m_UserId.m_dwSessionID);
  m_StunReportTimer.Cancel();
  UpdateStunRequestCount();
  LeaveFromServer(m_SessionId, aReason);
  StopReconnect();
  reject_times = 0;
  ExtTimes = 0;
  ReSet(0);
  m_pszMCCAddr.clear();
  m_Ticket.clear();
  m_SessionId = CMmSID(0);
  m_dwBOSequenceId = 0;
  m_spaHosts.Clear();
  MutexReset();
  return 0;
}

// Leaves the present connection and plans a new one. The sink is told with 65002 while m_SessionId
// still holds the old id, which is cleared right after. The given result is kept as the last
// error, for OnReconFailed to report if the retries run out.
int CMmClientSession::SilentLeave(int aResult) {
  MS_INFO_TRACE("CMmClientSession::SilentLeave, res: " << aResult << ", sess_status: " << sess_status
                                                       << ", sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                       << ", cmd_tpt: " << static_cast<const void*>(m_pCmdTransport));
  LeaveFromServer(m_SessionId, 0);
  MutexReset();
  ReSet(0);
  if (m_pSink != nullptr) m_pSink->OnSessionLeave(65002, 65002, m_SessionId);
  m_SessionId = CMmSID(0);
  m_dwLastError = static_cast<std::uint32_t>(aResult);
  StartReconnect();
  return 0;
}

// The first argument must come from a status read before ReSet, since ReSet changes it to 8. A
// session that was joined gets a leave notice, and one still joining gets a failed join.
void CMmClientSession::NotifyLeave(signed char aJoined, std::uint32_t aError) {
  if (m_pSink != nullptr) {
    if (aJoined != 0) m_pSink->OnSessionLeave(65002, 65002, m_SessionId);
    else m_pSink->OnSessionJoin(65002, 65002, CMmSID(0), CMmSID(0));
  }
  m_SessionId = CMmSID(0);
  m_dwLastError = aError;
}

void CMmClientSession::OnJoinFailed(CmResult aResult) {
  MS_WARNING_TRACE("CMmClientSession::OnConnect, failure " << aResult << ", sess_status: " << sess_status);
  // These two results end the attempt at once; neither a further try nor a change of controller
  // follows.
  if (aResult == 31000019 || aResult == 31000020) {
    OnReconFailed(aResult);
    return;
  }
  // Counts failures that came after the controller had answered with a server of kind 1; at three,
  // SwitchToDc acts. This has to precede ReSet, which clears both values tested here.
  if (bConnectMCC && m_byMediaServerKind == 1) ++ExtTimes;
  if (m_SessionId.m_dwSessionID != 0) LeaveFromServer(m_SessionId, 0);
  MutexReset();
  // After the fifth retry has failed there is no point in waiting for the sixth tick, so the
  // failure is reported now.
  if (m_dwReconnectCount >= 5) {
    OnReconFailed(m_dwLastError);
    return;
  }
  if (m_pSink != nullptr) {
    if (sess_status > 4) m_pSink->OnSessionLeave(65002, 65002, m_SessionId);
    else m_pSink->OnSessionJoin(65002, 65002, CMmSID(0), CMmSID(0));
  }
  ReSet(0);
  if (SwitchToDc(aResult) != 0) return;
  // While a schedule is running its next tick makes the next attempt, so it is not restarted. The
  // first error of the series is kept, because it is the one reported at the end.
  if (m_bReconnect) {
    if (m_dwLastError == 0) m_dwLastError = aResult;
    return;
  }
  m_dwLastError = aResult;
  StartReconnect();
}

void CMmClientSession::OnDisconnect(CmResult aReason, CMmSessionTransport* aTransport) {
  MS_INFO_TRACE("CMmClientSession::OnDisconnect, cmResult: "
                << aReason << ", pTpt: " << static_cast<const void*>(aTransport)
                << ", sess_type: " << static_cast<unsigned>(m_bySessionType)
                << ", cmd_tpt: " << static_cast<const void*>(m_pCmdTransport) << ", conf_id: " << m_qwConfId
                << ", sess_stat: " << sess_status);
  // ReSet below overwrites the status, and NotifyLeave needs the old value to choose between a
  // leave and a failed join.
  const std::uint32_t status = sess_status;
  // When a data transport is the one that broke, the command transport may still carry a leave
  // request. This must come before MutexReset, which gives that transport away.
  if (IsSameDataTpt(aTransport)) LeaveFromServer(m_SessionId, 0);
  MutexReset();
  ReSet(0);
  NotifyLeave(status > 4 ? 1 : 0, aReason);
  // A schedule already running keeps its count; restarting it on each disconnect would put off the
  // limit on retries.
  if (!m_bReconnect) StartReconnect();
}

void CMmClientSession::OnDisconnect(CmResult aReason, CMmMccTransport*) {
  OnDisconnect(aReason, static_cast<CMmSessionTransport*>(nullptr));
}

// The end of all retries: the sink gets 65006 with the cause as the second value, and nothing here
// schedules another attempt.
void CMmClientSession::OnReconFailed(std::uint32_t aError) {
  StopReconnect();
  ReSet(0);
  MutexReset();
  if (m_pSink != nullptr) m_pSink->OnSessionJoin(65006, static_cast<int>(aError), CMmSID(0), CMmSID(0));
}

// Marks are seconds from the start of the schedule, not waits. The random ones fall in 20 to 39,
// 45 to 79, 90 to 99 and 110 to 119. These ranges do not overlap, so the unsigned subtraction in
// GetInterval cannot wrap; keep that when changing a number. Calling this again replaces the marks
// and starts the count from zero.
void CMmClientSession::StartReconnect() {
  m_ReconnectMarks[0] = 0;
  m_ReconnectMarks[1] = 2;
  m_ReconnectMarks[2] = 20 + m_Generator() % 20;
  m_ReconnectMarks[3] = 45 + m_Generator() % 35;
  m_ReconnectMarks[4] = 90 + m_Generator() % 10;
  m_ReconnectMarks[5] = 110 + m_Generator() % 10;
  m_ReconnectTimer.Schedule(this, CCmTimeValue(static_cast<long>(m_ReconnectMarks[1]), 0), 1);
  m_bReconnect = true;
  m_dwReconnectCount = 0;
  MS_INFO_TRACE("CMmClientSession::StartReconnect, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                                << ", interval = " << m_ReconnectMarks[1]);
}

void CMmClientSession::StopReconnect() {
  MS_INFO_TRACE("CMmClientSession::StopReconnect,SessionType = " << static_cast<unsigned>(m_bySessionType));
  m_bReconnect = false;
  m_dwReconnectCount = 0;
  m_ReconnectTimer.Cancel();
}

// After three counted failures the controller transport is told to use another controller and the
// schedule starts afresh. A return of 1 tells the caller to stop, as a new attempt is already
// planned. An error of 0 leaves the last error as it was.
signed char CMmClientSession::SwitchToDc(std::uint32_t aError) {
  if (ExtTimes < 3) return 0;
  MS_INFO_TRACE("CMmClientSession::SwitchToDc, " << ExtTimes << ", sess_type: "
                                                 << static_cast<unsigned>(m_bySessionType)
                                                 << ", SessStatus: " << sess_status);
  ExtTimes = 0;
  m_pMccTransport->NeetToConnectAnotherMCC(1);
  if (aError != 0) m_dwLastError = aError;
  StartReconnect();
  return 1;
}

// Turns neighbouring marks into a wait: with marks 0, 2, 30, 60, 95 and 115, index 2 gives 30 - 2
// = 28 and index 5 gives 20. An index outside 1 to 5 gives 30, which OnTimer uses for the tick
// after the fifth attempt.
std::uint32_t CMmClientSession::GetInterval(std::uint32_t aIndex) const {
  if (aIndex != 0 && aIndex < 6) return m_ReconnectMarks[aIndex] - m_ReconnectMarks[aIndex - 1];
  return 30;
}

void CMmClientSession::OnTimer(CCmTimerWrapperID* aTimer) {
  // While the user is typing credentials, neither a timeout nor a retry may disturb the dialog.
  // Both timers are stopped and not set again here, so going on depends on a later connect.
  if ((aTimer == &m_ReconnectTimer || aTimer == &m_ResponseTimer) && IsAuthDialogPopup()) {
    MS_INFO_TRACE("CMmClientSession::OnTimer(), waiting user input username/password..., sess_type: "
                  << static_cast<unsigned>(m_bySessionType) << ",conf id = " << m_qwConfId);
    CancelResponseTimer();
    StopReconnect();
    return;
  }
  if (aTimer == &m_ResponseTimer) {
    // The controller did not answer in time. This ends the join with 65010 directly, without a
    // reconnect schedule.
    if (!bConnectMCC) {
      MS_WARNING_TRACE("CMmClientSession::OnTimer, no response from MCC, sess_type: "
                       << static_cast<unsigned>(m_bySessionType) << ", sess_status: " << sess_status
                       << ", cmd_tpt: " << static_cast<const void*>(m_pCmdTransport));
      OnReconFailed(65010);
      return;
    }
    UpdateUdpStunCount();
    // The pointer is read once so that both manager calls below name the same transport, even if
    // the member changes in between.
    CMmCommandTransport* cmd = m_pCmdTransport;
    if (dwUdpStunFail != 0 && m_pSessMgr != nullptr) m_pSessMgr->OnUdpStunTimout(m_bySessionType, 1, cmd);
    MS_WARNING_TRACE("CMmClientSession::OnTimer, response timerout, sess_type: "
                     << static_cast<unsigned>(m_bySessionType) << ", sess_status: " << sess_status
                     << ", dwUdpStunFail" << dwUdpStunFail);
    m_pMccTransport->Disconnect(0);
    // With a command transport the loss is reported through the manager; without one, or without a
    // manager, this session handles it directly.
    if (m_pSessMgr != nullptr && cmd != nullptr) m_pSessMgr->OnDisconnect(0, 1, cmd);
    else OnDisconnect(0, static_cast<CMmSessionTransport*>(nullptr));
    return;
  }
  if (aTimer == &m_ReconnectTimer) {
    ++m_dwReconnectCount;
    // Ticks one to five each lead to an attempt or a change of controller. The sixth means the
    // last attempt brought no success, and the last recorded error is reported.
    if (m_dwReconnectCount >= 6) {
      MS_WARNING_TRACE("CMmClientSession::OnTimer, reconnect failed, sess_type: "
                       << static_cast<unsigned>(m_bySessionType) << ", sess_status: " << sess_status);
      OnReconFailed(m_dwLastError);
      return;
    }
    // Remains of the previous attempt are cleared before connecting again. SwitchToDc may then
    // start a new schedule, in which case this tick makes no connection.
    MutexReset();
    ReSet(31000006);
    if (SwitchToDc(0) != 0) return;
    // The next tick is planned before connecting, so a connection that fails at once still has a
    // retry ahead. On the first tick the count is 1 and index 2 gives the time from the second
    // mark to the third.
    const std::uint32_t interval = GetInterval(m_dwReconnectCount + 1);
    m_ReconnectTimer.Schedule(this, CCmTimeValue(static_cast<long>(interval), 0), 1);
    MS_INFO_TRACE("CMmClientSession::OnTimer, reconnect, recon_count: "
                  << m_dwReconnectCount << ", sess_status: " << sess_status << ", interval: " << interval
                  << ", sess_type: " << static_cast<unsigned>(m_bySessionType)
                  << ", cmd_tpt: " << static_cast<const void*>(m_pCmdTransport) << ", data_nums: " << 0);
    const char* existing = nullptr;
    const bool exists = m_pSessMgr != nullptr && m_pSessMgr->IsMCSExist(this, existing);
    m_pMccTransport->IsReconnect(1);
    const CmResult cmResult =
        NormalConnect(exists ? 1 : 0, existing, m_pszMCCAddr.c_str(), m_wMCCPort, m_bySessionType, m_Ticket.data(),
                      static_cast<std::uint32_t>(m_Ticket.size()), m_Location.empty() ? nullptr : m_Location.data(),
                      static_cast<std::uint32_t>(m_Location.size()));
    if (cmResult != 0) MsAssertFailed(__FILE__, __LINE__, "(cmResult == 0)");
    return;
  }
  if (aTimer == &m_StunReportTimer) UpdateStunRequestCount();
}

void CMmClientSession::OnMcsRejectUser(CMmSessionRejectUserPDU* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr) return;
  MS_INFO_TRACE("CMmClientSession::OnMcsRejectUser, sess_id: "
                << aPdu->m_SessionID.m_dwSessionID << ", sess_type: " << static_cast<unsigned>(m_bySessionType)
                << ", user_id: " << aPdu->m_UserID.m_dwSessionID << ", sess_status: " << sess_status
                << ", res: " << aPdu->m_dwReason);
  if (aPdu->m_dwReason != 65013) {
    MsAssertFailed(__FILE__, __LINE__, "0");
    return;
  }
  // SilentLeave disconnects and plans the first retry two seconds ahead, so the request for
  // another controller on the next line is in place before that retry connects.
  SilentLeave(65013);
  m_pMccTransport->NeetToConnectAnotherMCC(1);
}

void CMmClientSession::OnMCSSessionLeave(CMmSessionLeavePDUResponse* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr) return;
  const std::uint32_t result = aPdu->CMmSessionPDUResponse::m_dwResult;
  MS_INFO_TRACE("CMmClientSession::OnMCSSessionLeave, return_code: "
                << result << ", res: " << aPdu->m_dwValue << ", sess_type: " << static_cast<unsigned>(m_bySessionType)
                << ", conf_id: " << m_qwConfId << ", sess_id: " << aPdu->m_SessionID.m_dwSessionID
                << ", cmd_tpt: " << static_cast<const void*>(m_pCmdTransport) << ", seq: " << m_wSequence);
  ReSet(0);
  MutexReset();
  // Result 3 is treated as a lost session: the sink hears 65002 and a reconnect is planned. Other
  // results are final and reach the sink unchanged, with the session id from the PDU.
  if (result == 3) {
    if (m_pSink != nullptr) m_pSink->OnSessionLeave(65002, 65002, m_SessionId);
    m_SessionId = CMmSID(0);
    m_dwLastError = 3;
    StartReconnect();
    return;
  }
  if (m_pSink != nullptr)
    m_pSink->OnSessionLeave(static_cast<int>(result), static_cast<int>(result), aPdu->m_SessionID);
}

void CMmClientSession::OnMCSSessionStatus(CMmSessionStatusPUDResponse* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr) return;
  MS_INFO_TRACE("CMmClientSession::OnMCSSessionStatus(), SessionType = "
                << static_cast<unsigned>(m_bySessionType) << ", conf id = " << m_qwConfId
                << ", session id = " << aPdu->m_SessionID.m_dwSessionID);
  if (m_pSink != nullptr) m_pSink->OnSessionStatus(aPdu->m_SessionID, aPdu->m_byStatus);
}

void CMmClientSession::OnTPSecurityCertification(signed char bMCC, const CCmString& aKey) {
  MS_INFO_TRACE("CMmClientSession::OnTPSecurityCertification, bMCC=" << static_cast<int>(bMCC)
                                                                     << ", strCerKey=" << aKey.c_str());
  // Stored before the sink is checked, because GetOpt copies this text out for the application and
  // OnCertificateDecision names the certificate by it.
  m_strCertificate = aKey;
  if (m_pSink == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pSink");
    return;
  }
  m_pSink->OnSecurityCertification(bMCC, aKey);
}

// Drops the connection and waits for the application's decision, which arrives through SetOpt and
// OnCertificateDecision.
void CMmClientSession::OnSSLCertification(CmResult aResult, CMmSessionTransport*) {
  MS_INFO_TRACE("CMmClientSession::OnSSLCertification, sess_type: "
                << static_cast<unsigned>(m_bySessionType) << ", conf_id: " << m_qwConfId << ", res: " << aResult
                << ", sess_status: " << sess_status << ", dwCerPendingStatus: " << dwCerPendingStatus);
  if (m_SessionId.m_dwSessionID != 0) LeaveFromServer(m_SessionId, 0);
  MutexReset();
  ReSet(0);
  // The schedule has to stop, or a tick would reconnect before the user has answered.
  // OnCertificateDecision also declines to connect while m_bReconnect is set.
  if (m_bReconnect) StopReconnect();
  if (dwCerPendingStatus != 0)
    MS_ERROR_TRACE("CMmClientSession::OnSSLCertification, once only have one ssl certification, dwCerPendingStatus="
                   << dwCerPendingStatus);
  // The bit must be set before the sink is called, since a sink that answers within the callback
  // would otherwise find no question pending.
  dwCerPendingStatus |= 1;
  if (m_pSink == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pSink");
    return;
  }
  m_pSink->OnSessionJoin(65028, static_cast<int>(aResult), CMmSID(0), CMmSID(0));
}

void CMmClientSession::OnSSLCertification(CmResult aResult, CMmMccTransport*) {
  OnSSLCertification(aResult, static_cast<CMmSessionTransport*>(nullptr));
}

// Accepts a request only in status 7 and for the session's own user. Refusals for status, user or
// flow type are also reported to the sink, with 255 as the connection type.
int CMmClientSession::RebuildDataTpt(const MmStRebuildInfo& aInfo) {
  if (sess_status != 7 || !(aInfo.userId == m_UserId)) {
    MS_ERROR_TRACE("CMmClientSession::RebuildDataTpt, status: " << sess_status
                                                                << ", user_id: " << aInfo.userId.m_dwSessionID);
    OnRebuildResult(30000001, 255);
    return 30000001;
  }
  unsigned int type = 0;
  // Each flow type maps to one bit of m_app_data_type, and that bit must be set for the session.
  // With a mask of 6, type 200 gives 4 and passes, while type 201 gives 8 and is refused.
  switch (aInfo.byFlowType) {
    case 1: type = 2; break;
    case 200: type = 4; break;
    case 201: type = 8; break;
    case 202: type = 16; break;
    default: break;
  }
  if (type == 0 || (type & m_app_data_type) == 0) {
    MS_ERROR_TRACE("CMmClientSession::RebuildDataTpt, sess_type: "
                   << static_cast<unsigned>(m_bySessionType) << ", flow_type: "
                   << static_cast<unsigned>(aInfo.byFlowType) << ", app_data_type: " << type
                   << ", m_app_data: " << m_app_data_type);
    OnRebuildResult(30000001, 255);
    return 30000001;
  }
  // Kinds other than 1 rebuild this one flow. Kind 1 changes the protocol and goes through the
  // manager instead.
  if (aInfo.dwRebuildKind != 1) {
    RebuildImpl(type, 0, 0);
    return 0;
  }
  CMmDataTransportProxy* p = GetDataTptByAppDataType(type);
  if (p == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "data_tpt");
    return 30000001;
  }
  // The forced value is chosen from the present connection: 2 when the flow runs over UDP, 0 when
  // it runs over TCP. It has to be saved before AllRebuildImp starts the rebuild.
  std::uint32_t forced = 0;
  if (p->UdpConnType()) {
    forced = 2;
  } else if (!p->TcpConnType()) {
    MsAssertFailed(__FILE__, __LINE__, "FALSE");
    return 30000001;
  }
  MS_INFO_TRACE("CMmClientSession::RebuildDataTpt, protocol change, sess_type: "
                << static_cast<unsigned>(m_bySessionType) << ", forced_conn_type: " << forced
                << ", data_type: " << type);
  if (m_pSessMgr != nullptr) {
    m_pSessMgr->SaveConnType(forced);
    m_pSessMgr->AllRebuildImp();
  }
  return 0;
}

void CMmClientSession::OnRebuildResult(int aResult, unsigned char aConnType) {
  if (m_pSink == nullptr) {
    MS_ERROR_TRACE("CMmClientSession::OnRebuildResult, pSink=NUll");
    return;
  }
  MS_INFO_TRACE("CMmClientSession::OnRebuildResult, res: " << aResult << ", sess_type: "
                                                           << static_cast<unsigned>(m_bySessionType)
                                                           << ", conn_type: " << static_cast<unsigned>(aConnType));
  // A connection type of 255 stands for none, so the sink is told of a type only after a
  // successful rebuild that has one, and before it gets the result itself.
  if (aResult == 0 && aConnType != 255) m_pSink->OnNotifyDataTransptType(aConnType);
  m_pSink->OnRebuildResult(m_UserId, aResult);
}

// Unlike OnDisconnect, this sends no leave request and restarts the schedule even if one is
// running, so the retry count begins again at zero. The last error is cleared too.
void CMmClientSession::RecoverImpl() {
  MS_INFO_TRACE("CMmClientSession::RecoverImpl, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                             << ", sess_status: " << sess_status);
  const std::uint32_t status = sess_status;
  MutexReset();
  ReSet(0);
  NotifyLeave(status > 4 ? 1 : 0, 0);
  StartReconnect();
}

}  // namespace _NEWCS_

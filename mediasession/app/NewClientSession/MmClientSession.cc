/*
 * Joins a session in stages driven by callbacks. A join call connects to an MCC with a ticket; the
 * answer is parsed for a server address, the command transport is obtained from the session
 * manager, and the join request goes out over it, until the reply brings the session and user ids.
 * sess_status records the stage: 8 after construction, 1 once a join has begun, 2 with the MCC
 * connected, 3 while waiting for the command transport and 4 with the join request sent. Failures
 * reported to either OnConnect go to OnJoinFailed, and the saved join values allow connecting
 * again without the caller's buffers.
 */
#include "mediasession/app/NewClientSession/MmClientSession.h"

#include <cstring>
#include <string>

#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "mediasession/common/h/ConSecOptBase.h"
#include "mediasession/common/ms_trace.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmClientSessionUtil.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/app/NewClientSession/MmMccTransport.h"
#include "mediasession/app/NewClientSession/MmSessionTransport.h"
#include "outside/quorvan/cm_channel_manager.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_proxy.h"
#include "outside/util/cm_message_block.h"

namespace _NEWCS_ {

// port is both input and output: it brings the default and is replaced only when the text is
// accepted. With a default of 80, "host" gives port 80 and "host:8443" gives 8443. The text is
// bounded by len and needs no terminating zero.
bool MmSplitHostPort(const char* text, int len, CCmString& host, std::uint16_t& port) {
  char* h = nullptr;
  int hostLen = 0;
  std::uint16_t p = port;
  if (ConSecOptBase::split_ipaddr_port(text, len, h, hostLen, p) == 0 || h == nullptr || hostLen <= 0) return false;
  const char* colon = static_cast<const char*>(std::memchr(text, ':', static_cast<std::size_t>(len)));
  // A colon at the very start or the very end does not introduce a port, so the number is looked
  // for only when text stands on both sides of it.
  if (colon != nullptr && colon != text && colon + 1 < text + len) {
    char* end = nullptr;
    const char* digits = colon + 1;
    const int value = ConSecOptBase::retrieve_number(digits, static_cast<int>(text + len - digits), end);
    if (end != digits) {
      // The range is tested on the int, before the cast to 16 bits: "host:70000" is refused, where
      // the cast alone would have turned it into port 4464.
      if (value < 1 || value > 65535) return false;
      p = static_cast<std::uint16_t>(value);
    }
  }
  // The outputs are written after the last check, so a refused text leaves the caller's host and
  // port as they were.
  host.assign(h, static_cast<std::size_t>(hostLen));
  port = p;
  return true;
}


CMmClientSession::CMmClientSession(unsigned char aSessionType, IMmClientSessionSink* aSink,
                                   CMmClientSessionManager* aManager)
    : m_pSink(aSink), m_pSessMgr(aManager) {
  m_bySessionType = aSessionType;
  // Session types 4, 8, 16 and 32 become data types 4, 2, 1 and 24. Any other type is only traced,
  // and construction goes on with m_app_data_type at its initial value.
  switch (aSessionType) {
    case 4: m_app_data_type = 4; break;
    case 8: m_app_data_type = 2; break;
    case 16: m_app_data_type = 1; break;
    case 32: m_app_data_type = 24; break;
    default: MS_ERROR_TRACE("AssignAppDataType, " << static_cast<unsigned>(aSessionType)); break;
  }
  sess_status = 8;
  MS_INFO_TRACE("CMmClientSession::CMmClientSession, sess_type: " << static_cast<unsigned>(aSessionType)
                                                                  << " this=" << this);
  (void)CCmConnectionManager::Instance();
  m_pMccTransport = new CMmMccTransport(CCmChannelManager::Instance(), this);
  // The transport is reference counted. This reference is the session's own and is given back in
  // the destructor.
  m_pMccTransport->AddReference();
  SeedGenerator();
}

CMmClientSession::~CMmClientSession() {
  MS_INFO_TRACE("CMmClientSession::~CMmClientSession, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                                   << ", cmd_tpt: "
                                                                   << static_cast<const void*>(m_pCmdTransport)
                                                                   << " this=" << this);
  // The timers are cancelled first, so that none of them fires into a session that is being taken
  // apart. The transport is disconnected before its reference is released, because others may
  // still hold references and the release alone need not end the connection.
  m_ReconnectTimer.Cancel();
  m_ResponseTimer.Cancel();
  m_StunReportTimer.Cancel();
  if (m_pMccTransport != nullptr) {
    m_pMccTransport->Disconnect(0);
    m_pMccTransport->ReleaseReference();
  }
  // No leave request: a destroyed session only lets go of its transports.
  MutexReset();
}

void CMmClientSession::Stop() { MS_ERROR_TRACE("CMmClientSession::Stop, not a thread proxy this=" << this); }


int CMmClientSession::GetTicketVersion(unsigned char* aTicket, unsigned int aLength, unsigned char& aVersion) {
  return CMediaConfTicketFormat::GetVersion(aTicket, aLength, aVersion);
}

int CMmClientSession::CreateIV(unsigned char* aSeed, unsigned int aSeedLen, unsigned int a, unsigned int b,
                               unsigned int c, unsigned char* aOut, unsigned int& aOutLen) {
  return CNewMultMediaEncrypt::CreateIV(aSeed, aSeedLen, a, b, c, aOut, aOutLen);
}


// Join -----------------------------------------------------------------------

bool MmIsLongConfId(std::uint64_t aId, std::uint32_t aServerType) {
  // The upper half is tested first because the comparison below sees only the low 32 bits:
  // 4294967301 would otherwise be judged as 5. The limit depends on the server type, so id 50000
  // is long for type 1 and short for the others.
  if ((aId >> 32) != 0) return true;
  return static_cast<std::uint32_t>(aId) >= (aServerType == 1 ? 10000u : 1000000u);
}

namespace {

// Accepts each combination of the bits 2 and 4. Other code tests bit 2 by mask, which covers 2 and
// 6, while GetConnType compares with exactly 4.
bool ValidEncryptType(unsigned char aType) { return aType == 0 || aType == 2 || aType == 4 || aType == 6; }

}  // namespace

// The result points into m_ResvInfo's own string and is not a copy, so it holds only until that
// string changes; callers fetch it just before they connect. Without a usable token both the
// pointer and the length are zero.
const std::uint8_t* CMmClientSession::Token(std::uint32_t& aLen) const {
  if (m_ResvInfo.m_dwValue1 != 1 || m_ResvInfo.m_strText1.empty()) {
    aLen = 0;
    return nullptr;
  }
  aLen = static_cast<std::uint32_t>(m_ResvInfo.m_strText1.size());
  return reinterpret_cast<const std::uint8_t*>(m_ResvInfo.m_strText1.data());
}

void CMmClientSession::Disconnect() {
  // Ends only the connection to the MCC; the command transport is not touched. Clearing the port
  // drops the server port learned from an earlier answer.
  m_wMCSPort = 0;
  if (m_pMccTransport != nullptr) {
    MS_INFO_TRACE("CMmClientSession::Disconnect(), SessionType = " << static_cast<unsigned>(m_bySessionType)
                                                                   << ", conf id = " << m_qwConfId << " this=" << this);
    m_pMccTransport->Disconnect(0);
  }
}

void CMmClientSession::SessionCopy(std::uint8_t aEncryptType, const char* aAddr, std::uint16_t aPort,
                                   const std::uint8_t* aTicket, std::uint32_t aTicketLen, const std::uint8_t* aRandom,
                                   std::uint32_t aRandomLen, std::uint32_t aMeetingKey, std::uint32_t aSiteId,
                                   std::uint64_t aConfId) {
  MS_INFO_TRACE("CMmClientSession::SessionCopy(), SessionType = " << static_cast<unsigned>(m_bySessionType)
                                                                  << ", Conf id = " << aConfId << " this=" << this);
  encrypt_type = aEncryptType;
  m_pszMCCAddr = aAddr;
  m_wMCCPort = aPort;
  // Ticket and random are copied because the connection may be made again from a callback, long
  // after the caller's buffers are gone; the answer with status 600 relies on m_Ticket.
  m_Ticket.assign(aTicket, aTicket + aTicketLen);
  m_Random.clear();
  if (aRandom != nullptr && aRandomLen != 0) {
    m_Random.assign(aRandom, aRandom + aRandomLen);
    // InitEncrypt hands the random on as a char pointer without a length, so it needs a
    // terminating zero: 16 bytes are stored as 17. A join without random leaves the vector empty,
    // and InitEncrypt then refuses to run.
    m_Random.push_back(0);
  }
  m_dwMeetingKey = aMeetingKey;
  m_dwSiteId = aSiteId;
  m_qwConfId = aConfId;
  // Bit 2 covers encrypt types 2 and 6. The feature bit set here travels to the server in the join
  // request.
  if ((encrypt_type & 2) != 0 && m_bySessionType == 8) m_dwFeatures |= 4;
}

int CMmClientSession::JoinSession(char* pszAddr, unsigned short port, unsigned char aEncryptType,
                                  unsigned char* lpTicket, unsigned int ticketLen, unsigned char*, unsigned int,
                                  unsigned char* aRandom, unsigned int aRandomLen, unsigned int aMeetingKey,
                                  unsigned int aSiteId, unsigned long long aConfId) {
  MS_INFO_TRACE("CMmClientSession::JoinSession, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                             << ", encrypt_type: " << static_cast<unsigned>(aEncryptType)
                                                             << ", conf_id: " << static_cast<std::uint64_t>(aConfId) << " this=" << this);
  // The arguments are checked before any state changes, so a refused join leaves the connection
  // and the values of the session as they were.
  if (pszAddr == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pszAddr");
    return CM_RESULT_NULL_POINTER;
  }
  if (lpTicket == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "lpTicket");
    return CM_RESULT_NULL_POINTER;
  }
  if (!ValidEncryptType(aEncryptType)) {
    MS_ERROR_TRACE("CMmClientSession, JoinSession, Encrypt Invalid");
    return CM_RESULT_FAILURE;
  }
  // A new join starts with a clean reconnect count, and the previous MCC connection is dropped
  // before another is opened.
  m_bReconnect = false;
  m_dwReconnectCount = 0;
  Disconnect();
  const char* existing = nullptr;
  const bool exists = m_pSessMgr != nullptr && m_pSessMgr->IsMCSExist(this, existing);
  // Only connect mode 0 contacts the MCC and saves the join values. In any other mode the call
  // just moves the status to 1, starts the report timer and returns 0.
  if (m_dwConnectMode == 0) {
    SessionCopy(aEncryptType, pszAddr, port, lpTicket, ticketLen, aRandom, aRandomLen, aMeetingKey, aSiteId, aConfId);
    std::uint32_t tokenLen = 0;
    const std::uint8_t* token = Token(tokenLen);
    CCmString hint;
    // An address the manager already knows takes precedence over the session's own hint. An empty
    // hint, like an empty location, is passed to Connect as null.
    if (exists) hint = existing;
    else hint = m_strMcsHint;
    const CmResult res = m_pMccTransport->Connect(pszAddr, port, m_bySessionType, lpTicket, ticketLen,
                                                  m_Location.empty() ? nullptr : m_Location.data(),
                                                  static_cast<std::uint32_t>(m_Location.size()),
                                                  hint.empty() ? nullptr : &hint, token, tokenLen);
    if (res != 0) {
      MS_ERROR_TRACE("CMmClientSession::JoinSession, Connect failed, res: " << res << ", sess_type: "
                                                                           << static_cast<unsigned>(m_bySessionType));
      return static_cast<int>(res);
    }
  }
  // Reached only when Connect was accepted or not needed; after a failed Connect sess_status keeps
  // its former value. The outcome of the connection itself arrives later in OnConnect.
  sess_status = 1;
  StartStunReportTimer();
  return 0;
}

int CMmClientSession::JoinBoSession(char* pszAddr, unsigned short port, unsigned char aEncryptType,
                                    unsigned char* lpTicket, unsigned int ticketLen, unsigned char*, unsigned int,
                                    signed char aBoKind, unsigned short wSequence, unsigned char* aRandom,
                                    unsigned int aRandomLen, unsigned int aMeetingKey, unsigned int aSiteId,
                                    unsigned long long aConfId) {
  MS_INFO_TRACE("CMmClientSession::JoinBoSession, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                               << " encrypt_type: " << static_cast<unsigned>(aEncryptType)
                                                               << " conf_id: " << static_cast<std::uint64_t>(aConfId) << " this=" << this);
  // Both values outlive this call: NormalConnect uses the flag to choose the Connect overload when
  // it connects again, and SendJoinRequest puts the flag, and whether the kind is nonzero, into
  // the request.
  m_cBoKind = aBoKind;
  m_bBoFlag = 1;
  // Kind 0 has to bring a nonzero sequence. For other kinds the argument is ignored and
  // m_wSequence stays as it is until an MCC answer supplies one.
  if (aBoKind == 0) {
    if (wSequence == 0) {
      MsAssertFailed(__FILE__, __LINE__, "wSequence != 0");
      return CM_RESULT_FAILURE;
    }
    m_wSequence = wSequence;
  }
  if (pszAddr == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pszAddr");
    return CM_RESULT_NULL_POINTER;
  }
  if (lpTicket == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "lpTicket");
    return CM_RESULT_NULL_POINTER;
  }
  if (!ValidEncryptType(aEncryptType)) {
    MS_ERROR_TRACE("CMmClientSession, JoinBoSession, Encrypt Invalid");
    return CM_RESULT_FAILURE;
  }
  m_bReconnect = false;
  m_dwReconnectCount = 0;
  Disconnect();
  const char* existing = nullptr;
  const bool exists = m_pSessMgr != nullptr && m_pSessMgr->IsMCSExist(this, existing);
  if (m_dwConnectMode != 0) {
    sess_status = 1;
    return 0;
  }
  // Marks this as a first connection; the branch for status 600 passes 1 to the same method before
  // it connects again.
  m_pMccTransport->IsReconnect(0);
  std::uint32_t tokenLen = 0;
  const std::uint8_t* token = Token(tokenLen);
  CCmString hint;
  if (exists) hint = existing;
  else hint = m_strMcsHint;
  const CmResult res = m_pMccTransport->Connect(m_cBoKind, m_wSequence, pszAddr, port, m_bySessionType, lpTicket,
                                                ticketLen, m_Location.empty() ? nullptr : m_Location.data(),
                                                static_cast<std::uint32_t>(m_Location.size()),
                                                hint.empty() ? nullptr : &hint, token, tokenLen);
  if (res != 0) {
    MS_ERROR_TRACE("CMmClientSession::JoinBoSession, Connect failed, res: " << res << ", sesstype: "
                                                                           << static_cast<unsigned>(m_bySessionType));
    return static_cast<int>(res);
  }
  // The join values are saved once Connect has accepted the request, so a Connect that fails
  // leaves those of an earlier join in place.
  SessionCopy(aEncryptType, pszAddr, port, lpTicket, ticketLen, aRandom, aRandomLen, aMeetingKey, aSiteId, aConfId);
  sess_status = 1;
  return 0;
}

CmResult CMmClientSession::NormalConnect(signed char aExists, const char* aExistingAddr, const char* aMccAddr,
                                         std::uint16_t aMccPort, std::uint8_t aSessType, const std::uint8_t* aTicket,
                                         std::uint32_t aTicketLen, const void* aLocation,
                                         std::uint32_t aLocationLen) {
  MS_INFO_TRACE("CMmClientSession::NormalConnect(), SessType: " << static_cast<unsigned>(aSessType) << ", conf id: "
                                                               << m_qwConfId << ", IsExist: " << static_cast<int>(aExists)
                                                               << " this=" << this);
  std::uint32_t tokenLen = 0;
  const std::uint8_t* token = Token(tokenLen);
  CCmString hint;
  // When the caller says that an address exists, it has to supply it; a null one is refused before
  // the status changes. Otherwise the session's own hint is used, as in the join calls.
  if (aExists != 0) {
    if (aExistingAddr == nullptr) {
      MsAssertFailed(__FILE__, __LINE__, "pszAddrExisted");
      return CM_RESULT_NULL_POINTER;
    }
    hint = aExistingAddr;
  } else {
    hint = m_strMcsHint;
  }
  const CCmString* hintPtr = hint.empty() ? nullptr : &hint;
  // A session that began through JoinBoSession has to send its kind and sequence again, so the
  // flag set there selects the overload.
  const CmResult res =
      m_bBoFlag != 0
          ? m_pMccTransport->Connect(m_cBoKind, m_wSequence, aMccAddr, aMccPort, aSessType, aTicket, aTicketLen,
                                     aLocation, aLocationLen, hintPtr, token, tokenLen)
          : m_pMccTransport->Connect(aMccAddr, aMccPort, aSessType, aTicket, aTicketLen, aLocation, aLocationLen,
                                     hintPtr, token, tokenLen);
  // bConnectMCC stays false until an answer with status 200 has been parsed. Both fields are set
  // whatever Connect returned, and the caller gets that result to act on.
  bConnectMCC = false;
  sess_status = 1;
  return res;
}


void CMmClientSession::OnConnect(CmResult aResult, CMmMccTransport* aTransport) {
  MS_INFO_TRACE("CMmClientSession::OnConnect, sess_type: " << static_cast<unsigned>(m_bySessionType) << ", conf_id: "
                                                           << m_qwConfId << ", res: " << aResult << ", sess_status: "
                                                           << sess_status << ", cmd_tpt: "
                                                           << static_cast<const void*>(m_pCmdTransport)
                                                           << ", data_tpts_num: " << m_DataTpts.size()
                                                           << ", m_dwReconnectCount: " << m_dwReconnectCount
                                                           << ", m_bReconnect: " << m_bReconnect
                                                           << ", wSeqence: " << m_wSequence << " this=" << this);
  // Tested before the transport, because OnReceiveMCCResponse reports its own failures through
  // this method with a null transport. In the other order they would end as a trace and the join
  // would never be marked as failed.
  if (aResult != 0) {
    OnJoinFailed(aResult);
    return;
  }
  // A success from any transport but the session's current one is traced and otherwise ignored, so
  // it cannot move the stage forward.
  if (aTransport == nullptr || aTransport != m_pMccTransport) {
    MS_ERROR_TRACE("CMmClientSession::OnConnect, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                              << ", sess_status: " << sess_status << ", p_tpt: "
                                                              << static_cast<const void*>(aTransport));
    return;
  }
  // The MCC is sent these five bytes as soon as the connection stands, and the response timer
  // starts after that, so it measures the wait for the answer and not the time spent connecting.
  CCmMessageBlock waker("Waker", 5);
  m_pMccTransport->Send(&waker);
  StartResponseTimer();
  sess_status = 2;
  if (m_pSink != nullptr) m_pSink->OnSessionStatus(m_SessionId, MM_SESS_PROGRESS_MCC_CONNECTED);
}

void CMmClientSession::OnReceiveMCCResponse(CCmMessageBlock* aBlock, long aStatus) {
  // Status 600 sends the session to the address named in the answer. The sequence found there
  // replaces m_wSequence, and the connection is made with the ticket saved by SessionCopy.
  if (aStatus == 600) {
    MS_WARNING_TRACE("CMmClientSession::OnReceiveMCCResponse, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                                           << ", lStatus: 600, sess_status "
                                                                           << sess_status);
    CCmString addr;
    std::uint16_t port = 0;
    (void)PickFromResponse(aBlock, addr, port, m_wSequence);
    const char* existing = nullptr;
    const bool exists = m_pSessMgr != nullptr && m_pSessMgr->IsMCSExist(this, existing);
    m_pMccTransport->IsReconnect(1);
    const CmResult res = NormalConnect(exists ? 1 : 0, existing, addr.c_str(), port, m_bySessionType,
                                       m_Ticket.data(), static_cast<std::uint32_t>(m_Ticket.size()),
                                       m_Location.empty() ? nullptr : m_Location.data(),
                                       static_cast<std::uint32_t>(m_Location.size()));
    if (res != 0) MsAssertFailed(__FILE__, __LINE__, "(cmResult == 0)");
    return;
  }
  // The four statuses map onto consecutive codes: 625 becomes 65024, 627 becomes 65026 and 628
  // becomes 65027. With a reconnect count of 2 or more the sink gets the code with empty ids and
  // the method returns. Below that, control falls through to the end, where OnConnect receives the
  // raw status and treats it as a failed join.
  if (m_dwServerType == 1 && aStatus >= 625 && aStatus <= 628) {
    const int code = 65024 + static_cast<int>(aStatus - 625);
    if (m_dwReconnectCount >= 2) {
      if (m_pSink != nullptr) {
        MS_INFO_TRACE("CMmClientSession::OnReceiveMCCResponse: capacity full ,lStatus=" << aStatus << ", error_code="
                                                                                       << code
                                                                                       << ", notify cc capacity full, reconnect count="
                                                                                       << m_dwReconnectCount);
        m_pSink->OnSessionJoin(code, code, CMmSID(), CMmSID());
      }
      return;
    }
    MS_INFO_TRACE("CMmClientSession::OnReceiveMCCResponse: capacity full ,lStatus=" << aStatus << ", error_code="
                                                                                   << code << ", reconnect count="
                                                                                   << m_dwReconnectCount);
  } else if (aStatus == 200) {
    // PickFromResponse sets the kind only when it finds a gateway, so it has to be cleared first.
    // Left over from an earlier answer, a 1 or 2 would make ConnectCmdTransport take the gateway
    // route for a server that is reached directly.
    m_byMediaServerKind = 0;
    m_pszMCSAddr.clear();
    const CmResult res = PickFromResponse(aBlock, m_pszMCSAddr, m_wMCSPort, m_wSequence);
    if (res != 0) {
      MS_ERROR_TRACE("CMmClientSession::OnReceiveMCCResponse, PickFromResponse, Falied, sess_type"
                     << static_cast<unsigned>(m_bySessionType) << ", res: " << res << ", sess_status: " << sess_status);
      m_pszMCSAddr.clear();
      // An answer that cannot be parsed becomes 65007 and takes the same path as a failed
      // connection.
      OnConnect(65007, static_cast<CMmMccTransport*>(nullptr));
      return;
    }
    MS_INFO_TRACE("CMmClientSession::OnReceiveMCCResponse, res: " << 0 << ", m_pszMCSAddr: " << m_pszMCSAddr.c_str()
                                                                  << ", m_wMCSPort: " << m_wMCSPort
                                                                  << ", m_wSequence: " << m_wSequence
                                                                  << ", sess_type: "
                                                                  << static_cast<unsigned>(m_bySessionType));
    bConnectMCC = true;
    if (m_pSink != nullptr) m_pSink->OnSessionStatus(m_SessionId, MM_SESS_PROGRESS_MCC_ANSWERED);
    StopReconnect();
    if (m_pSessMgr == nullptr) {
      MsAssertFailed(__FILE__, __LINE__, "m_pCmdTransport");
      return;
    }
    // created is set by GetCmdTpt when it had to make a new transport. It stays 0 for one that
    // existed already, including one this session has held since before.
    signed char created = 0;
    if (m_pCmdTransport == nullptr)
      m_pCmdTransport = m_pSessMgr->m_TptManager.GetCmdTpt(m_bySessionType, m_pszMCSAddr, m_wMCSPort, m_pSessMgr,
                                                           created, m_dwServerType);
    if (m_pCmdTransport == nullptr) {
      MsAssertFailed(__FILE__, __LINE__, "m_pCmdTransport");
      return;
    }
    // A new transport is connected here. An existing one that is already connected can carry the
    // join request straight away. One that is still connecting only needs the status 3, since
    // OnConnect sends the request when that connection completes.
    if (created != 0) {
      sess_status = 3;
      ConnectCmdTransport();
    } else if (m_pCmdTransport->IsConnected()) {
      if (m_pSink != nullptr) m_pSink->OnSessionStatus(m_SessionId, MM_SESS_PROGRESS_CMD_SHARED);
      SendJoinRequest();
    } else {
      sess_status = 3;
    }
    // The MCC has given its answer, so its connection is closed in all three cases.
    m_pMccTransport->Disconnect(0);
    return;
  }
  MS_WARNING_TRACE("CMmClientSession::OnReceiveMCCResponse, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                                         << ", lStatus = " << aStatus
                                                                         << ", sess_status: " << sess_status);
  OnConnect(static_cast<CmResult>(aStatus), static_cast<CMmMccTransport*>(nullptr));
}

// A forced type wins over the saved one, and encrypt type 4 overrides both with 3; encrypt type 6
// does not. Zero stands for undecided: with nothing forced and 2 saved the result is 2, and with
// neither it is aDefault.
std::uint32_t CMmClientSession::GetConnType(std::uint32_t aDefault) const {
  std::uint32_t type = 0;
  if (m_pSessMgr != nullptr)
    type = m_pSessMgr->m_dwForcedConnType != 0 ? m_pSessMgr->m_dwForcedConnType : m_pSessMgr->m_dwSavedConnType;
  if (encrypt_type == 4) type = 3;
  return type != 0 ? type : aDefault;
}

void CMmClientSession::ConnectCmdTransport() {
  CCmString host = m_pszMCSAddr;
  std::uint16_t port = m_wMCSPort;
  MmCmdGatewayParam header;
  // For kinds 1 and 2 the connection goes to a gateway, and the server's real address travels in
  // the header; for any other kind host and port stay those of the server.
  const bool gateway = m_byMediaServerKind == 1 || m_byMediaServerKind == 2;
  if (gateway) {
    if (port == 0) {
      MS_ERROR_TRACE("CMmClientSession::OnReceiveMCCResponset, port=" << port);
      return;
    }
    header.strRedirectAddr = m_pszMCSAddr + ":" + std::to_string(port);
    CCmString target;
    // A long conference id uses the gateway found in the MCC answer together with location "0". A
    // short one uses the session's proxy gateway text and location id. The same id can fall on
    // either side, because the limit depends on the server type.
    if (MmIsLongConfId(m_qwConfId, m_dwServerType)) {
      header.strLocationId = "0";
      host = m_strGatewayAddr;
      port = m_wGatewayPort;
      target = host;
    } else {
      MS_INFO_TRACE("CMmClientSession::OnReceiveMCCResponse(), MCT conf. Proxy Gateway addr = "
                    << m_strProxySslGateway.c_str() << ",location = " << m_strSpaLocationId.c_str()
                    << ",conf id = " << m_qwConfId);
      header.strLocationId = m_strSpaLocationId;
      // 443 applies when the gateway text names no port of its own.
      std::uint16_t p = 443;
      if (!MmSplitHostPort(m_strProxySslGateway.data(), static_cast<int>(m_strProxySslGateway.size()), host, p)) {
        MS_ERROR_TRACE("CMmClientSession::OnReceiveMCCResponse(), proxy gateway text unusable");
        return;
      }
      port = p;
      target = m_strProxySslGateway;
    }
    m_spaHosts.Flag(target);
  }
  const std::uint32_t connType = GetConnType(0);
  const CmResult res =
      m_pCmdTransport->Connect(CCmInetAddr(host.c_str(), port), encrypt_type, connType, m_cDmzFlag, m_strGatewayHeader,
                               m_byMediaServerKind, gateway ? &header : nullptr);
  if (res != 0) MS_ERROR_TRACE("CMmClientSession::OnReceiveMCCResponse(), Connect Failed, " << "cmResult = " << res);
  m_pCmdTransport->SetSessType(m_bySessionType);
}

void CMmClientSession::OnConnect(CmResult aResult, CMmSessionTransport* aTransport) {
  MS_INFO_TRACE("CMmClientSession::OnConnect, sess_type: " << static_cast<unsigned>(m_bySessionType) << ", conf_id: "
                                                           << m_qwConfId << ", res: " << aResult << ", sess_status: "
                                                           << sess_status << ", cmd_tpt: "
                                                           << static_cast<const void*>(m_pCmdTransport)
                                                           << ", data_tpts_num: " << m_DataTpts.size()
                                                           << ", m_dwReconnectCount: " << m_dwReconnectCount
                                                           << ", m_bReconnect: " << m_bReconnect
                                                           << ", wSeqence: " << m_wSequence << " this=" << this);
  // Data transports are recognised first, because the session can have several of them and only
  // one command transport. What follows this branch concerns the command transport or a transport
  // the session does not know.
  if (CMmDataTransportProxy* data = aTransport != nullptr ? GetDataTptByIt(aTransport) : nullptr) {
    if (aResult != 0) {
      OnJoinFailed(aResult);
      return;
    }
    SendBindChannelRequest(data);
    // Each data transport binds as soon as it connects. The status is 5 while others are still
    // missing and 6 with the last one; with two transports the first gives 5 and the second 6. A
    // status of 7 is kept.
    if (sess_status != 7) sess_status = AllDataTptConned() ? 6 : 5;
    return;
  }
  if (aTransport == nullptr || aTransport != static_cast<CMmSessionTransport*>(m_pCmdTransport)) {
    // An error fails the join even when its transport is null or unknown, while a success from
    // such a transport is only traced.
    if (aResult != 0) {
      OnJoinFailed(aResult);
      return;
    }
    MS_ERROR_TRACE("CMmClientSession::OnConnect, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                              << ", sess_status: " << sess_status << ", p_tpt: "
                                                              << static_cast<const void*>(aTransport));
    return;
  }
  if (aResult != 0) {
    OnJoinFailed(aResult);
    return;
  }
  // Another stage is traced but does not hold back the join request.
  if (sess_status != 3) MS_ERROR_TRACE("CMmClientSession::OnConnect, Error, " << sess_status);
  SendJoinRequest();
}

void CMmClientSession::SendJoinRequest() {
  unsigned char* info = nullptr;
  unsigned int infoLen = 0;
  // The user info comes from the sink at the moment of sending, so each new attempt asks for it
  // again. Without a sink, or when it fails, nothing is sent and the status does not change.
  if (m_pSink == nullptr || m_pSink->GetUserInfo(info, infoLen) != 0) {
    MS_ERROR_TRACE("CMmClientSession::SendJoinRequest, GetUserInfo Failed");
    return;
  }
  MS_INFO_TRACE("CMmClientSession::SendJoinRequest, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                                 << ", conf id: " << m_qwConfId << ", pCmdTpt: "
                                                                 << static_cast<const void*>(m_pCmdTransport)
                                                                 << ", SessStatus: " << sess_status << ", RequiredVer: "
                                                                 << m_dwRequiredServerVersion << ", ClientVer: "
                                                                 << m_dwClientVersion << ", Features: " << m_dwFeatures);
  // Both lengths go into 16-bit fields of the request. Without this test a ticket of 65546 bytes
  // would be announced as 10.
  if (m_Ticket.size() > 0xFFFF || infoLen > 0xFFFF) {
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
    return;
  }
  CMmSessionJoinFields join;
  join.m_byEncryptType = encrypt_type;
  join.m_bySessionType = m_bySessionType;
  join.m_wSequence = m_wSequence;
  // The fields point at m_Ticket and at the sink's data, so neither may change before Encode has
  // written them into the block.
  join.m_pTicket = m_Ticket.data();
  join.m_wTicketLen = static_cast<std::uint16_t>(m_Ticket.size());
  join.m_dwJoinTag = m_dwJoinTag;
  join.m_pUserInfo = info;
  join.m_wUserInfoLen = static_cast<std::uint16_t>(infoLen);
  std::unique_ptr<CCmMessageBlock> block;
  CmResult res = CM_RESULT_FAILURE;
  if (m_bySessionType == 16) {
    CMmSessionJoinPDURequestQVX2Play pdu;
    pdu.m_Join = join;
    // Room for the two variable parts and 17 bytes for the rest: a ticket of 200 bytes with 100
    // bytes of user info needs 317. The constant has to follow any change in the layout of this
    // request.
    block = std::make_unique<CCmMessageBlock>(static_cast<std::uint32_t>(m_Ticket.size()) + infoLen + 17);
    res = pdu.Encode(*block);
  } else {
    CMmCommPduStdJoinSessRequest pdu;
    pdu.m_dwRequiredVersion = m_dwRequiredServerVersion;
    pdu.m_dwClientVersion = m_dwClientVersion;
    pdu.m_dwFeatures = m_dwFeatures;
    pdu.m_ResvInfo = m_ResvInfo;
    // Becomes 1 only for a session joined through JoinBoSession with a nonzero kind; kind 0 is
    // told apart by this field being 0 while the next one is 1.
    pdu.m_byExtra1 = (m_bBoFlag != 0 && m_cBoKind != 0) ? 1 : 0;
    pdu.m_byExtra2 = static_cast<std::uint8_t>(m_bBoFlag);
    pdu.m_Join = join;
    // This request also carries the two reserved texts and 43 further bytes. With a ticket of 200,
    // user info of 100 and texts of 20 and 0 bytes the block is 363 bytes long.
    block = std::make_unique<CCmMessageBlock>(infoLen + static_cast<std::uint32_t>(m_ResvInfo.m_strText1.size()) +
                                              static_cast<std::uint32_t>(m_ResvInfo.m_strText2.size()) +
                                              static_cast<std::uint32_t>(m_Ticket.size()) + 43);
    res = pdu.Encode(*block);
  }
  if (res != 0) {
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
    return;
  }
  if (m_pCmdTransport == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pCmdTransport");
    return;
  }
  if (m_pCmdTransport->Send(block.get()) != 0) {
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
    return;
  }
  // The stage and the response timer change only after Send has accepted the block, so a request
  // that was not sent is not waited for.
  sess_status = 4;
  if (m_pSink != nullptr) m_pSink->OnSessionStatus(m_SessionId, MM_SESS_PROGRESS_JOIN_SENT);
  StartResponseTimer();
}

void CMmClientSession::OnJoinResult(std::uint32_t aResult) {
  MS_WARNING_TRACE("CMmClientSession::OnMCSSessionJoin, return_code: "
                   << aResult << ", sess_type: " << static_cast<unsigned>(m_bySessionType) << ", conf_id: "
                   << m_qwConfId << ", cmd_tpt: " << static_cast<const void*>(m_pCmdTransport) << ", tpts_num: " << 0
                   << ", sequence = " << m_wSequence << ", sess_status: " << sess_status
                   << ", reject_times: " << reject_times);
  // Rejections are counted across attempts, and only a successful join sets the count back. The
  // first four go to OnJoinFailed and the fifth to OnReconFailed. For 65018 the MCC transport is
  // told before OnJoinFailed runs.
  ++reject_times;
  if (reject_times < 5) {
    if (aResult == 65018) m_pMccTransport->NeetToConnectAnotherMCC(1);
    OnJoinFailed(static_cast<CmResult>(aResult));
    return;
  }
  OnReconFailed(aResult);
}

void CMmClientSession::OnMCSSessionJoin(CMmSessionJoinPDUResponse* aResponse, CMmSessionTransport*) {
  if (aResponse == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "sjResponse != __null");
    return;
  }
  if (aResponse->m_dwResult != 0) {
    OnJoinResult(aResponse->m_dwResult);
    return;
  }
  // The older reply is turned into the newer form so that success is handled in one place. The
  // numeric conference id becomes decimal text, which the V2 handler parses back to the same
  // number. The result is not copied, because it is known to be 0 here.
  CMmSessionJoinPDUResponseV2 v2;
  v2.m_SessionID = aResponse->m_SessionID;
  v2.m_UserID = aResponse->m_UserID;
  v2.m_wUdpPort = aResponse->m_wUdpPort;
  v2.m_dwServerVersion = aResponse->m_dwServerVersion;
  v2.m_strConfID = std::to_string(aResponse->m_dwConfID);
  OnMCSSessionJoinV2(&v2, nullptr);
}

void CMmClientSession::OnMCSSessionJoinV2(CMmSessionJoinPDUResponseV2* aResponse, CMmSessionTransport*) {
  if (aResponse == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "sjResponse != __null");
    return;
  }
  if (aResponse->m_dwResult != 0) {
    OnJoinResult(aResponse->m_dwResult);
    return;
  }
  // The count and the ids are stored before the sink is told, so a sink that looks at the session
  // from inside OnSessionJoin finds the new values.
  reject_times = 0;
  m_wUdpPort = aResponse->m_wUdpPort;
  m_SessionId = aResponse->m_SessionID;
  m_UserId = aResponse->m_UserID;
  // Base 0 lets the text choose its notation: "16" and "0x10" both give 16, while a leading zero
  // means octal, so "010" gives 8. Text that is not a number gives 0.
  m_qwSessConfId = std::strtoull(aResponse->m_strConfID.c_str(), nullptr, 0);
  m_dwServerVersion = aResponse->m_dwServerVersion;
  MS_INFO_TRACE("CMmClientSession::OnMCSSessionJoin, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                                  << ", conf_id: " << m_qwConfId << ", sess_id: "
                                                                  << m_SessionId.m_dwSessionID << ", user_id: "
                                                                  << m_UserId.m_dwSessionID << ", sess_conf_id: "
                                                                  << m_qwSessConfId << ", sess_status: " << sess_status
                                                                  << ", cmd_tpt: "
                                                                  << static_cast<const void*>(m_pCmdTransport)
                                                                  << ", seq: " << m_wSequence << ", udp_port: "
                                                                  << m_wUdpPort << ", ServerVer: " << m_dwServerVersion);
  if (m_pSink != nullptr) m_pSink->OnSessionJoin(0, 0, m_SessionId, m_UserId);
  if (m_pCmdTransport == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pCmdTransport");
    return;
  }
  m_pCmdTransport->NotifySessJoined();
  // Type 16 is the one session type that builds its data transports here, once the command
  // transport knows that the session has joined.
  if (m_bySessionType == 16) BuildPlayDataTpt();
}

void CMmClientSession::OnMcsEncryptInfo(CMmSessionServerEncryptInfoExPdu* aPdu, CMmSessionTransport*) {
  if (m_pSink == nullptr) {
    MS_WARNING_TRACE("CMmClientSession::OnMcsEncryptInfo, m_pSink: Null");
    return;
  }
  if (aPdu == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pMcsEncryptInfoPdu != __null");
    return;
  }
  MmSessionEncryptInfoEx info;
  info.wKeyVersion = aPdu->m_wKeyVersion;
  info.dwFirst = aPdu->m_dwValue1;
  info.strRandom = aPdu->m_strRandom;
  info.dwSecond = aPdu->m_dwValue2;
  info.strIV = aPdu->m_strIV;
  info.dwThird = aPdu->m_dwValue3;
  // Only type 8 sessions with bit 2 of the encrypt type set key the session's own encryptor from
  // this message. The sink receives the values in every case, after that has been done.
  if ((encrypt_type & 2) != 0 && m_bySessionType == 8) {
    MS_INFO_TRACE("CMmClientSession::OnMcsEncryptInfo, use MCS encrypt INFO to encrypt voip data!");
    InitEncryptEx(&info);
  }
  m_pSink->OnMcsEncryptInfo(&info);
}

int CMmClientSession::InitEncryptEx(const MmSessionEncryptInfoEx* aInfo) {
  MS_INFO_TRACE("CMmClientSession::InitEncryptEx");
  if (aInfo == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pMcsEncryptInfo");
    return CM_RESULT_NULL_POINTER;
  }
  // A new encryptor replaces the old one each time, so no key material of the former is carried
  // over.
  m_pEncrypt = std::make_unique<CNewMultMediaEncrypt>();
  MS_INFO_TRACE("CMmClientSession::InitEncryptEx, random length = " << aInfo->strRandom.size() << ", iv length = "
                                                                    << aInfo->strIV.size());
  // Initialize takes the IV through a pointer that is not const, so it gets a copy and aInfo stays
  // unchanged. An empty IV is passed as null with length 0.
  std::string iv = aInfo->strIV;
  // The conference id takes part with its low 32 bits only, as in InitEncrypt: 4294967301 counts
  // as 5.
  return m_pEncrypt->Initialize(1, aInfo->strRandom.c_str(), nullptr, static_cast<std::uint32_t>(m_qwConfId),
                                m_dwSiteId, m_dwMeetingKey, 0, 1536,
                                iv.empty() ? nullptr : reinterpret_cast<unsigned char*>(iv.data()),
                                static_cast<int>(iv.size()), aInfo->wKeyVersion);
}

int CMmClientSession::InitEncrypt() {
  // Dropped first, so a missing random leaves the session without an encryptor instead of with one
  // that uses earlier keys.
  m_pEncrypt.reset();
  if (m_Random.empty()) {
    MS_ERROR_TRACE("CMmClientSession::InitEncrypt, Null");
    return CM_RESULT_NULL_POINTER;
  }
  m_pEncrypt = std::make_unique<CNewMultMediaEncrypt>();
  MS_INFO_TRACE("CMmClientSession::InitEncrypt");
  unsigned char iv[16] = {};
  unsigned int ivLen = 0;
  std::uint16_t version = 1;
  // For server type 1 an IV of 16 bytes is derived from conference id, site id and meeting key,
  // and the key version is 2. Other server types get no IV and version 1. ivLen tells CreateIV the
  // size of the buffer, and its value afterwards decides whether an IV is passed on.
  if (m_dwServerType == 1) {
    ivLen = sizeof iv;
    if (CNewMultMediaEncrypt::CreateIV(nullptr, 0, static_cast<std::uint32_t>(m_qwConfId), m_dwSiteId, m_dwMeetingKey,
                                       iv, ivLen) != 0) {
      MS_ERROR_TRACE("CMmClientSession::InitEncrypt, CNewMultMediaEncrypt::CreateIV failed.");
      return CM_RESULT_FAILURE;
    }
    version = 2;
  }
  return m_pEncrypt->Initialize(1, reinterpret_cast<const char*>(m_Random.data()), nullptr,
                                static_cast<std::uint32_t>(m_qwConfId), m_dwSiteId, m_dwMeetingKey, 0, 1536,
                                ivLen != 0 ? iv : nullptr, static_cast<int>(ivLen), version);
}

CmResult CMmClientSession::PickFromResponse(CCmMessageBlock* pmbBlock, CCmString& aAddr, std::uint16_t& aPort,
                                            std::uint16_t& aSequence) {
  if (pmbBlock == nullptr) {
    MS_ERROR_TRACE("CMmClientSession::PickFromResponse, pmbBlock = NULL");
    return CM_RESULT_NULL_POINTER;
  }
  // The answer may be spread over a chain of blocks. Joined into one text, a key that crosses a
  // block border can still be found. The pointers used below lead into this local string, so
  // whatever is kept has to be copied before the return.
  std::string text = pmbBlock->FlattenChained();
  MS_INFO_TRACE("CMmClientSession::PickFromResponse, Response = " << text.c_str() << " this=" << this);
  char* const all = text.data();
  const int total = static_cast<int>(text.size());
  static const char kHttp[] = "http://";
  const char* head = ConSecOptBase::consearch(all, total, kHttp, 7);
  if (head == nullptr) {
    MS_ERROR_TRACE("CMmClientSession::PickFromResponse, paddr=" << static_cast<const void*>(nullptr)
                                                                << ", phead=" << static_cast<const void*>(all));
    return CM_RESULT_FAILURE;
  }
  char* server = all + (head - all) + 7;
  int rest = total - static_cast<int>(server - all);
  const char* slash = ConSecOptBase::consearch(server, rest, "/", 1);
  const int serverLen = slash != nullptr ? static_cast<int>(slash - server) : rest;
  if (serverLen <= 0) {
    MS_ERROR_TRACE("CMmClientSession::PickFromResponse");
    return CM_RESULT_FAILURE;
  }
  char* cursor = server + serverLen;
  int remaining = rest - serverLen;
  // Cleared for each answer, so marks from an earlier one do not reach ConnectCmdTransport when
  // this one has no "&DMZ=1".
  m_cDmzFlag = 0;
  m_strGatewayHeader.clear();

  if (ConSecOptBase::consearch(cursor, remaining, "&DMZ=1", 6) != nullptr) {
    MS_INFO_TRACE("CMmClientSession::PickFromResponse, find DMZ=1 this=" << this);
    // In this case the gateway is the MCC host the session itself contacted, so SessionCopy has to
    // have saved that address already.
    if (m_pszMCCAddr.empty()) {
      MS_ERROR_TRACE("CMmClientSession::PickFromResponse, DMZ=1, m_pszMCCAddr == NULL");
      return CM_RESULT_FAILURE;
    }
    long sequence = 0;
    if (!ConSecOptBase::key_number(cursor, remaining, "sequenceid=", 11, sequence)) {
      MS_ERROR_TRACE("CMmClientSession::PickFromResponse, get sequid error");
      return CM_RESULT_FAILURE;
    }
    // Cuts off a port if there is one. Without a colon find returns npos, and substr then takes
    // the whole address.
    m_strGatewayAddr = m_pszMCCAddr.substr(0, m_pszMCCAddr.find(':'));
    m_wGatewayPort = 443;
    aSequence = static_cast<std::uint16_t>(sequence);
    aAddr.assign(server, static_cast<std::size_t>(serverLen));
    aPort = 80;
    m_strGatewayHeader = aAddr;
    m_cDmzFlag = 1;
    m_byMediaServerKind = 2;
    MS_INFO_TRACE("CMmClientSession::PickFromResponse, DMZ type, sslgateway addr=" << m_strGatewayAddr.c_str()
                                                                                  << ", port=" << 443
                                                                                  << ", server_type=" << 2);
    return CM_RESULT_OK;
  }

  CCmString host;
  // Port 80 applies when the server text names none, and 443 plays the same part for the gateway
  // below.
  std::uint16_t port = 80;
  if (!MmSplitHostPort(server, serverLen, host, port)) {
    MS_ERROR_TRACE("CMmClientSession::PickFromResponse, get address error");
    return CM_RESULT_FAILURE;
  }
  long sequence = 0;
  if (!ConSecOptBase::key_number(cursor, remaining, "sequenceid=", 11, sequence)) {
    MS_ERROR_TRACE("CMmClientSession::PickFromResponse, get sequid error");
    return CM_RESULT_FAILURE;
  }
  const bool pellas = m_dwServerType == 1;
  char* gateway = nullptr;
  int gatewayLen = 0;
  // Server type 1 closes the gateway text with a different marker, and the length passed has to
  // match it: 7 for "&PELLAS" and 4 for "&SPA".
  const bool found = ConSecOptBase::key_strcontent(cursor, remaining, gateway, gatewayLen, "&SSLGateway=", 12,
                                                   pellas ? "&PELLAS" : "&SPA", pellas ? 7 : 4);
  // A gateway entry without content counts as no gateway, and the server is then reached directly.
  if (found && gateway != nullptr && gatewayLen > 0) {
    CCmString gwHost;
    std::uint16_t gwPort = 443;
    if (!MmSplitHostPort(gateway, gatewayLen, gwHost, gwPort)) {
      MS_ERROR_TRACE("CMmClientSession::PickFromResponse, get spainfo error");
      return CM_RESULT_FAILURE;
    }
    // The kind makes ConnectCmdTransport choose the gateway route. It is set only after the
    // gateway text has been split, so an unusable text does not switch the route.
    m_byMediaServerKind = pellas ? 2 : 1;
    m_wGatewayPort = gwPort;
    m_strGatewayAddr = gwHost;
    MS_INFO_TRACE("CMmClientSession::PickFromResponse, spaddr=" << m_strGatewayAddr.c_str()
                                                               << ", spaport=" << m_wGatewayPort << " this=" << this);
  } else {
    MS_INFO_TRACE("CMmClientSession::PickFromResponse, not spa this=" << this);
  }
  // The outputs are written last, so each failure above leaves the caller's address, port and
  // sequence unchanged. The sequence keeps 16 bits: 65537 would become 1.
  aAddr = host;
  aPort = port;
  aSequence = static_cast<std::uint16_t>(sequence);
  return CM_RESULT_OK;
}

}  // namespace _NEWCS_

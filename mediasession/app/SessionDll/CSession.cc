/*
 * Takes a streaming session through its stages: ask the session manager for a server, connect to
 * it, exchange the RTSP requests, then pass the arriving audio to the sink. Connector callbacks
 * and timers move it from stage to stage. Recovery goes through Disconnect, which cancels the
 * timers, so a new try is scheduled after that call. Initialize must come before JoinSession, on
 * the thread that will run the session. RTSP answers, cut frames and UDP packets share m_pRecvBuf,
 * so one user must be finished before the next writes.
 */
#include "mediasession/app/SessionDll/CSession.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "mediasession/app/SessionDll/CABSessionThreadProxy.h"
#include "mediasession/app/SessionDll/CAudioStreamAcceptor.h"
#include "mediasession/app/SessionDll/CRTCPConnector.h"
#include "mediasession/app/SessionDll/CRTSPClient.h"
#include "mediasession/app/SessionDll/CSSMConnector.h"
#include "mediasession/app/SessionDll/CWSSConnector.h"
#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"
#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_proxy.h"
#include "outside/quorvan/cm_transport.h"
#include "outside/util/cm_certificate.h"
#include "outside/util/cm_message_block.h"
#include "platform/base/run_loop.h"

namespace {

// Also the limit for a command frame: with its 4-byte header it must fit, so its payload is at
// most 16380 bytes. RecvRTSPResponse needs at least kRtspBufferSize bytes of the same buffer.
constexpr std::uint32_t kRecvBufSize = 16384;
constexpr std::uint32_t kRtspBufSize = kRtspBufferSize;

// Connect results that end the join.
constexpr CmResult kJoinEnds1 = 31000019;
constexpr CmResult kJoinEnds2 = 31000020;
// A lost connection that asks for the manager again over SSL.
constexpr CmResult kNeedSsl = 31000017;

// Seeds the generator behind GetRandomInterval, which spreads the reconnect delays. A failure is
// traced and does not stop the session from being made.
std::uint32_t SeedFromOpenSsl() {
  std::uint32_t seed = 0;
  if (!evpwrap::RandomBytes(reinterpret_cast<std::uint8_t*>(&seed), sizeof seed))
    MS_ERROR_TRACE("CSession, RAND_bytes failed");
  return seed;
}

// Query values travel percent-encoded, except letters, digits and "-._~=",
// so a Base64 ticket passes unchanged.
void AppendEscaped(std::string& aOut, const unsigned char* aData, std::uint32_t aLen) {
  static const char kHex[] = "0123456789ABCDEF";
  for (std::uint32_t i = 0; i < aLen; ++i) {
    const unsigned char c = aData[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '=') {
      aOut += static_cast<char>(c);
    } else {
      aOut += '%';
      // '/' is 0x2F: the high half gives '2' and the low half 'F', so it travels as "%2F". The
      // byte is unsigned, which keeps both indexes within 0..15.
      aOut += kHex[c >> 4];
      aOut += kHex[c & 15];
    }
  }
}

// Host and decimal port split at the first colon; the port must lie in
// 1..65535. No colon gives the default port.
bool SplitHostPort(const std::string& aText, std::uint16_t aDefault, std::string& aHost, std::uint16_t& aPort) {
  // A second colon ends up among the digits and fails the test below, so "a:b:80" is refused.
  const std::size_t colon = aText.find(':');
  aHost = aText.substr(0, colon);
  // A zero byte would cut the host short of what the answer names.
  if (aHost.empty() || aHost.find('\0') != std::string::npos) return false;
  if (colon == std::string::npos) {
    aPort = aDefault;
    return true;
  }
  const std::string digits = aText.substr(colon + 1);
  // Five digits reach 99999 at most, so the sum cannot overflow. "65536" passes this test and is
  // refused by the range check after the loop.
  if (digits.empty() || digits.size() > 5) return false;
  std::uint32_t port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (port == 0 || port > 65535) return false;
  aPort = static_cast<std::uint16_t>(port);
  return true;
}

constexpr std::uint32_t kHeaderLen = 4;  // '$', channel, 16-bit length
constexpr std::uint32_t kMaxMediaLen = 524;
constexpr std::uint32_t kMinRtpLen = 13;  // a header of 12 and a byte
// Stands in m_dwRemainLen when fewer than 4 header bytes have arrived, so that the frame's length
// is not known yet. A real remainder cannot reach it, as a frame is at most 16384 bytes.
constexpr std::uint32_t kFrameIncomplete = 0xFFFFFFFF;

// The caller owns the result and frees it with delete[]. The byte past aLen lets it be used as a C
// string too, and a length of 0 gives an empty one.
unsigned char* CopyWithZero(const unsigned char* aData, std::uint32_t aLen) {
  auto* copy = new unsigned char[aLen + 1];
  if (aLen != 0) std::memcpy(copy, aData, aLen);
  copy[aLen] = 0;
  return copy;
}

}  // namespace

// Order matters towards the end: the RTSP client takes the WSS connector's pointer, so that
// connector is made first and gets its own link back through SetRTSPClient afterwards. The session
// takes one reference on each connector here, which the destructor gives back.
CSession::CSession(CABSessionThreadProxy* aSink) : m_pSink(aSink), m_random(SeedFromOpenSsl()) {
  InitProxy(0);
  m_pConnMgr = CCmConnectionManager::Instance();
  m_pChannelMgr = CCmChannelManager::Instance();
  m_pSsmConnector = new CSSMConnector(this, m_pChannelMgr);
  m_pSsmConnector->AddReference();
  m_pReconnTimer = new CCmTimerWrapperID();
  m_pStreamDownTimer = new CCmTimerWrapperID();
  m_pKeepAliveTimer = new CCmTimerWrapperID();
  m_pListenTimer = new CCmTimerWrapperID();
  m_pWssConnector = new CWSSConnector(this, m_pChannelMgr, m_pConnMgr);
  m_pWssConnector->AddReference();
  m_pAcceptor = new CAudioStreamAcceptor(this, m_pConnMgr, m_pChannelMgr, nullptr);
  m_pAcceptor->AddReference();
  m_pRtcpConnector = new CRTCPConnector(this, m_pChannelMgr, m_pConnMgr);
  m_pRtcpConnector->AddReference();
  m_pRTSPClient = new CRTSPClient(this, m_pConnMgr, m_pWssConnector);
  m_pRecvBuf = new unsigned char[kRecvBufSize]();
  m_pTimeOut = new CCmTimeValue[4];
  m_pWssConnector->SetRTSPClient(m_pRTSPClient);
  m_pRtspBuf = new unsigned char[kRtspBufSize];
}

CSession::~CSession() {
  delete m_pRTSPClient;
  // The connectors are counted: the session's reference goes, and with it
  // the connector unless a callback in progress still holds it.
  m_pSsmConnector->ReleaseReference();
  m_pWssConnector->ReleaseReference();
  m_pRtcpConnector->ReleaseReference();
  m_pAcceptor->ReleaseReference();
  delete m_pReconnTimer;
  delete m_pStreamDownTimer;
  delete m_pKeepAliveTimer;
  delete m_pListenTimer;
  delete[] m_lpFileName;
  delete[] m_pRecvBuf;
  delete[] m_pRtspBuf;
  delete[] m_pLocationId;
  delete[] m_pTimeOut;
  delete[] m_pszWssAddr;
  m_pSsmUrl = nullptr;
  m_pSink = nullptr;
}

// Takes the ticket, ids and encryption type for the joins that follow; it connects to nothing. The
// ticket is copied, so the caller may free its buffer. The unnamed parameters are ignored.
int CSession::Initialize(unsigned char* aTicket, unsigned int aTicketLen, unsigned char*, unsigned int, unsigned int,
                         unsigned int, unsigned long long aConfId, bool aConfIdVer, unsigned char* aLocationId,
                         unsigned int aLocationIdLen, unsigned char aEncryption) {
  MS_INFO_TRACE("CSession::Initialize() bEncryption " << static_cast<unsigned int>(aEncryption) << ", conf id = "
                                                      << static_cast<unsigned long>(aConfId) << " this=" << this);
  // Made on the factory's thread, driven from here on.
  m_pSsmConnector->m_Est.Reset2CurrentThreadId();
  m_pRtcpConnector->m_Est.Reset2CurrentThreadId();
  m_pLoop = &platform::RunLoop::Current();
  m_pClock = m_pLoop->clock();
  // A session may be initialized again, so what an earlier run left open or scheduled is stopped
  // before the new values are stored.
  Disconnect();
  m_dwReConn = 0;
  if (aTicket == nullptr || aTicketLen == 0) {
    MS_ERROR_TRACE("CSession::Initialize(), lpFileName is NULL or dwFileNamelen is 0" << " this=" << this);
    return SC_FAILURE;
  }
  // Waits in seconds: [0] before a reconnect after a lost connection, [1] after "Streaming down",
  // [2] the silence allowed on the audio stream, [3] after "Session Canceld".
  m_pTimeOut[0] = CCmTimeValue(150, 0);
  m_pTimeOut[1] = CCmTimeValue(45, 0);
  m_pTimeOut[2] = CCmTimeValue(45, 0);
  m_pTimeOut[3] = CCmTimeValue(300, 0);
  delete[] m_lpFileName;
  m_lpFileName = CopyWithZero(aTicket, aTicketLen);
  m_dwFileNameLen = aTicketLen;
  m_bInitialized = true;
  m_bSsmConnected = false;
  m_bWssConnected = false;
  m_qwConfId = aConfId;
  m_bConfIdVer = aConfIdVer;
  // A null location id keeps the one from an earlier call; the ticket is replaced every time.
  if (aLocationId != nullptr) {
    delete[] m_pLocationId;
    m_pLocationId = CopyWithZero(aLocationId, aLocationIdLen);
    m_dwLocationIdLen = aLocationIdLen;
  }
  if (aEncryption == 0) {
    // The ticket then travels in the clear to the session manager.
    MS_WARNING_TRACE("CSession::Initialize(), encryption type 0: the ticket goes to the session manager over plain HTTP"
                     << ", conf id = " << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
    m_bSSL = false;
    return SC_OK;
  }
  if (aEncryption == 2) {
    m_bSSL = true;
    return SC_OK;
  }
  MS_ERROR_TRACE("CSession::Initialize(),not supported \t\t\t             encryption type.encryption type "
                 << static_cast<unsigned int>(aEncryption) << " this=" << this);
  return SC_FAILURE;
}

// A result of 0 means that the connection attempt has started; how the join ends is reported to
// the sink. With SSL on, aPort has no effect, because ConnToSSM then uses 443.
int CSession::JoinSession(char* aServer, int aPort) {
  MS_INFO_TRACE("CSession::JoinSession(),server ip = " << (aServer ? aServer : "") << ",port = " << aPort
                                                       << ",conf id = " << static_cast<unsigned long>(m_qwConfId)
                                                       << " this=" << this);
  const char* pszAppSvrIP = aServer;
  MS_ASSERT_PTR_RETURN(pszAppSvrIP, SC_FAILURE);
  if (!m_bInitialized) {
    MS_ERROR_TRACE("CSession::JoinSession, UnInitalized, ConfId: " << static_cast<unsigned long>(m_qwConfId)
                                                                  << " this=" << this);
    return SC_NOT_INITIALIZED;
  }
  return ConnToSSM(aServer, static_cast<std::uint16_t>(aPort), 1);
}

int CSession::LeaveSession() {
  MS_INFO_TRACE("CSession::LeaveSession(),conf id = " << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
  if (m_bWssConnected) {
    ICmTransport* pTransport = m_pWssConnector->GetTransport();
    MS_ASSERT_PTR_RETURN(pTransport, SC_FAILURE);
    char* buffer = reinterpret_cast<char*>(m_pRtspBuf);
    // Reject needs the open transport, so it must run before Disconnect closes it.
    m_pRTSPClient->Reject(buffer, pTransport);
  }
  Disconnect();
  m_spaHosts.Clear();
  if (m_pSink) m_pSink->OnLeaveSession(SS_LEAVE_REASON);
  return SC_OK;
}

// The common way back to an idle session. It leaves m_bSSL, m_pSsmUrl, m_dwReConn and the pending
// certificate flag alone, because a reconnect builds on them. Since it cancels the timers, callers
// schedule theirs after it.
int CSession::Disconnect() {
  MS_INFO_TRACE("CSession::Disconnect(),conf id = " << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
  m_pSsmConnector->Disconnect();
  m_pWssConnector->Disconnect();
  m_pRtcpConnector->Disconnect();
  m_pAcceptor->StopListen();
  m_pReconnTimer->Cancel(false);
  m_pStreamDownTimer->Cancel(false);
  m_pKeepAliveTimer->Cancel(false);
  CancelListenTimer();
  m_bSsmConnected = false;
  m_bWssConnected = false;
  m_bSsmAnswered = false;
  m_bDataArrived = false;
  // Anyone who needs this flag must read it before calling Disconnect, as OnTimer does, or set it
  // afterwards, as OnConnect does.
  m_bSwitchToSsl = false;
  ResetReassembly();
  return SC_OK;
}

// aValue is read as the type the option implies: text for the location and gateway, a 32-bit
// number for the version, feature and payload options, one signed char for the certificate
// decision. A wrong type cannot be detected here.
int CSession::SetOpt(unsigned int aOption, void* aValue) {
  MS_INFO_TRACE("CSession::SetOpt(), option = " << aOption << ", value = " << aValue << ", conf id = "
                                                << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
  switch (aOption) {
    case SS_OPT_SPA_ID:
      if (aValue == nullptr) {
        MS_ERROR_TRACE("CSession::SetOpt(), option spa_location_id value is NULL" << " this=" << this);
        return SC_BAD_OPTION;
      }
      m_strSpaId = static_cast<const char*>(aValue);
      MS_INFO_TRACE("CSession::SetOpt(), SPAID = " << m_strSpaId.c_str() << " this=" << this);
      return SC_OK;
    case SS_OPT_SSL_GATEWAY: {
      if (aValue == nullptr) {
        MS_ERROR_TRACE("CSession::SetOpt(), option proxy_ssl_gateway value is NULL" << " this=" << this);
        return SC_BAD_OPTION;
      }
      const std::string text = static_cast<const char*>(aValue);
      const std::size_t slashes = text.find("//");
      m_strSslGateway = slashes == std::string::npos ? text : text.substr(slashes + 2);
      MS_INFO_TRACE("CSession::SetOpt(), DC SSL Gateway = " << m_strSslGateway.c_str() << " this=" << this);
      return SC_OK;
    }
    case SS_OPT_PAYLOAD_TYPE:
      if (aValue == nullptr) {
        MS_ERROR_TRACE("CSession::SetOpt(),option value is NULL" << " this=" << this);
        return SC_BAD_OPTION;
      }
      m_dwPayloadType = *static_cast<const std::uint32_t*>(aValue);
      return SC_OK;
    // For this option and the two after it a null value is no error: the number set before stays
    // and the result is SC_OK.
    case SS_OPT_REQUIRED_VERSION:
      if (aValue == nullptr)
        MS_INFO_TRACE("CSession::SetOpt Required VerInfo: Null" << " this=" << this);
      else
        m_dwRequiredVer = *static_cast<const std::uint32_t*>(aValue);
      return SC_OK;
    case SS_OPT_CLIENT_VERSION:
      if (aValue == nullptr)
        MS_INFO_TRACE("CSession::SetOpt Client VerInfo: Null" << " this=" << this);
      else
        m_dwClientVer = *static_cast<const std::uint32_t*>(aValue);
      return SC_OK;
    case SS_OPT_FEATURE_INFO:
      if (aValue == nullptr)
        MS_INFO_TRACE("CSession::SetOpt FeatrueInfo: Null" << " this=" << this);
      else
        m_dwFeatureInfo = *static_cast<const std::uint32_t*>(aValue);
      return SC_OK;
    case SS_OPT_6:
      if (aValue == nullptr) {
        MS_ERROR_TRACE("CSession::SetOpt(), option 6 value is NULL" << " this=" << this);
        return SC_BAD_OPTION;
      }
      m_dwOption6 = *static_cast<const std::uint32_t*>(aValue);
      return SC_OK;
    case SS_OPT_CERT_DECISION: {
      if (aValue == nullptr) {
        MS_ERROR_TRACE("CSession::SetOpt(), option 9 value is NULL" << " this=" << this);
        return SC_BAD_OPTION;
      }
      // The value 1 means that the user cancelled, which ends the join. Other values are recorded
      // under the key OnSSLCertification stored, and the connection starts again if a decision was
      // pending.
      const signed char aFlag = *static_cast<const signed char*>(aValue);
      MS_INFO_TRACE("CSession::SetOpt(),aFlag = " << static_cast<int>(aFlag)
                                                  << ", dwCerPendingStatus=" << m_dwCerPendingStatus << " this=" << this);
      if (aFlag == 1) {
        m_dwCerPendingStatus = 0;
        MS_INFO_TRACE("CSession::SetOpt(), user cancel, aFlag=" << static_cast<int>(aFlag) << " this=" << this);
        if (m_pSink) m_pSink->OnJoinSession(SS_JOIN_STOPPED);
        return SC_OK;
      }
      SetActionForCert(m_strCerKey, aFlag);
      if (m_dwCerPendingStatus & 1) {
        MS_INFO_TRACE("CSession::SetOpt(), restart connect" << " this=" << this);
        MS_ASSERT_PTR_RETURN(m_pSsmUrl.Get(), SC_BAD_OPTION);
        // Host and port are copied out first, because ConnToSSM puts a new URL in m_pSsmUrl and
        // lets go of the one they came from.
        const CCmString host = m_pSsmUrl->GetHostName();
        const std::uint16_t port = m_pSsmUrl->GetPort();
        m_dwCerPendingStatus = 0;
        Disconnect();
        ConnToSSM(host.c_str(), port, 1);
        return SC_OK;
      }
      MS_INFO_TRACE("CSession::SetOpt(), certification flag" << ", dwCerPendingStatus=" << m_dwCerPendingStatus
                                                             << " this=" << this);
      return SC_OK;
    }
    default:
      MS_INFO_TRACE("CSession::SetOpt(),unknown Opt type = " << aOption << ", conf id = "
                                                             << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
      return SC_BAD_OPTION;
  }
}

// The pointer handed out leads into the session itself, so it is good just as long as the session
// lives and shows later changes. For another option aValue is left as it was.
int CSession::GetOpt(unsigned int aOption, void*& aValue) {
  if (aOption == SS_OPT_PAYLOAD_TYPE) {
    aValue = &m_dwPayloadType;
    return SC_OK;
  }
  MS_INFO_TRACE("CSession::GetOpt(),unknown Opt type = " << aOption << " this=" << this);
  return SC_OK;
}

int CSession::StreamingEvent(int aType, void* aBuffer) {
  MS_INFO_TRACE("CSession::StreamingEvent(), type = " << aType << " this=" << this);
  if (m_pszWssAddr == nullptr || m_pszWssAddr[0] == '\0' || aBuffer == nullptr) return SC_FAILURE;
  // The text is cut to kSsCertKeyBufferSize - 1 characters, so a caller's buffer of
  // kSsCertKeyBufferSize bytes holds it with its zero byte. The buffer's size is not passed in and
  // is therefore a precondition.
  const std::size_t len = std::min<std::size_t>(std::strlen(m_pszWssAddr), kSsCertKeyBufferSize - 1);
  auto* out = static_cast<char*>(aBuffer);
  std::memset(out, 0, len + 1);
  std::memcpy(out, m_pszWssAddr, len);
  return SC_OK;
}

// The object is gone when this returns; the caller must drop its pointer.
int CSession::Destroy() {
  delete this;
  return SC_OK;
}

int CSession::RequireServerData(signed char) { return SC_OK; }

// Acts while audio is playing, and just for the HTTP and SSL connection types. With another type
// there is nothing to rebuild and the result is SC_OK.
int CSession::RebuildDataTpt() {
  MS_INFO_TRACE("CSession::RebuildDataTpt()" << " this=" << this);
  if (!m_bWssConnected) {
    MS_WARNING_TRACE("CSession::RebuildDataTpt, Connect Not Built" << " this=" << this);
    return SC_FAILURE;
  }
  std::uint32_t step = 0;
  m_pRTSPClient->GetRTSPClientStatus(step);
  if (step != CRTSPClient::CMRGC_Playing) {
    MS_WARNING_TRACE("CSession::RebuildDataTpt, Error, " << step << " this=" << this);
    return SC_FAILURE;
  }
  std::uint32_t type = CMRGT_NONE;
  m_pWssConnector->GetConnectorType(type);
  if (type == CMRGT_SSL || type == CMRGT_HTTP) return m_pWssConnector->Rebuild();
  return SC_OK;
}

int CSession::GetTicketVersion(unsigned char* aTicket, unsigned int aLength, unsigned char& aVersion) {
  return CMediaConfTicketFormat::GetVersion(aTicket, aLength, aVersion);
}

// One handler for the session's timers, told apart by the pointer. It is also called directly with
// m_pReconnTimer when the keep-alive finds no transport.
void CSession::OnTimer(CCmTimerWrapperID* aTimer) {
  CCmTimerWrapperID* aId = aTimer;
  if (aId == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "aId");
    return;
  }
  if (aId == m_pReconnTimer || aId == m_pStreamDownTimer) {
    MS_INFO_TRACE("CSession::OnTimer(), conf id = " << static_cast<unsigned long>(m_qwConfId)
                                                    << ", ReConn: " << m_dwReConn << " this=" << this);
    // When the server was reached through a gateway, the third round of reconnects gives up the
    // location id: the count goes 1, 2, 3, then back to 0, and ConnToSSM leaves "locationid" out
    // from then on.
    if (++m_dwReConn >= 3 && m_bSpa) {
      m_bNoLocationId = true;
      m_dwReConn = 0;
    }
    if (!m_pSsmUrl) {
      MsAssertFailed(__FILE__, __LINE__, "m_pSsmUrl.Get()");
      return;
    }
    const std::string host = m_pSsmUrl->GetHostName().c_str();
    const std::uint16_t port = m_pSsmUrl->GetPort();
    // Worked out before Disconnect below, which clears m_bSwitchToSsl; m_bSSL follows just before
    // ConnToSSM, which picks scheme and port by it. The stream-down timer does not cause the
    // switch.
    const bool toSsl = m_bSwitchToSsl && aId == m_pReconnTimer;
    if (toSsl) MS_INFO_TRACE("CSession::OnTimer(), Reconnect SSM, Switch Connection Type" << " this=" << this);
    if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_RECONNECTING);
    Disconnect();
    if (toSsl) m_bSSL = true;
    ConnToSSM(host.c_str(), port, 1);
    return;
  }
  if (aId == m_pKeepAliveTimer) {
    std::uint32_t step = 0;
    m_pRTSPClient->GetRTSPClientStatus(step);
    // OPTIONS serves as the keep-alive once audio plays. In an earlier stage the timer leaves a
    // trace and nothing more, so it does not cut into the request sequence.
    if (step == CRTSPClient::CMRGC_Playing) {
      ICmTransport* pTransport = m_pWssConnector->GetTransport();
      if (pTransport != nullptr) {
        char* request = reinterpret_cast<char*>(m_pRtspBuf);
        m_pRTSPClient->SendOptionRequest(request, pTransport, nullptr, nullptr);
        return;
      }
      Disconnect();
      MS_WARNING_TRACE("CSession::OnTimer(), Failed to keep alive (Trpt can't use),conf id = "
                       << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
      // Runs the reconnect at once instead of waiting for the timer. The Disconnect before it has
      // cleared m_bSwitchToSsl, so this round keeps the present scheme.
      OnTimer(m_pReconnTimer);
      return;
    }
    MS_WARNING_TRACE("CSession::OnTimer, status: " << step << " this=" << this);
    return;
  }
  if (aId == m_pListenTimer) {
    // Packets do not move the timer, so when it fires the real silence is measured here. If the
    // last packet was stamped 15 s ago with a limit of 45 s, the timer is set for the 30 s still
    // left.
    const platform::Duration timeout = std::chrono::microseconds(m_pTimeOut[2].GetTotalInUsec());
    const platform::Duration now = m_pLoop->Now();
    if (m_pClock != m_pLoop->clock()) {
      // Stamps on another clock say nothing: the wait starts again.
      m_pClock = m_pLoop->clock();
      m_listenLast = now;
    }
    const platform::Duration quiet = now - m_listenLast;
    if (m_bListenArmed && quiet < timeout) {
      // At least one microsecond, because a remainder below that would round down to a wait of 0.
      // The value is then split into seconds and microseconds.
      const auto left = std::max<long long>(1, std::chrono::duration_cast<std::chrono::microseconds>(timeout - quiet).count());
      // If scheduling fails the flag turns false, and the next packet's ArmListenTimer tries
      // again.
      m_bListenArmed = m_pListenTimer->Schedule(this, CCmTimeValue(left / 1000000, left % 1000000), 0) == 0;
      return;
    }
    MS_INFO_TRACE("CSession::OnTimer(), ListenTimer,conf id = " << static_cast<unsigned long>(m_qwConfId)
                                                               << " this=" << this);
    CancelListenTimer();
    OnListenTimeOut();
  }
}

// Null is refused here; ReSetSink is the way to take the sink away. Without a sink the session
// keeps running and its reports are skipped.
void CSession::SetSink(CABSessionThreadProxy* aSink) {
  CABSessionThreadProxy* pSink = aSink;
  if (pSink == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pSink");
    return;
  }
  m_pSink = pSink;
}

void CSession::ReSetSink() {
  MS_INFO_TRACE("CSession::ReSetSink, OldSink: " << static_cast<void*>(m_pSink.Get()) << " this=" << this);
  m_pSink = nullptr;
}

// The result lies in aBase..aBase + aRange - 1: (10, 10) gives 10 to 19 seconds, (2, 3) gives 2 to
// 4. A range of 0 is handled apart, since the modulo would divide by zero.
std::uint32_t CSession::GetRandomInterval(std::uint32_t aBase, std::uint32_t aRange) {
  if (aRange == 0) return aBase;
  return aBase + static_cast<std::uint32_t>(m_random() % aRange);
}

// Decides which connect failures are put to the user. A code missing from this list is handled as
// a plain failure and tried again by timer.
bool CSession::IsSSLCertification(long aCode) {
  switch (aCode) {
    case 12037:
    case 12038:
    case 12045:
    case 12057:
    case 12169:
    case 12170:
      return true;
    default:
      return false;
  }
}

// On failure aText keeps what it held.
int CSession::GetSSLCertification(long aCode, CCmString& aText) {
  const char* text = GetCertificate(aCode);
  if (text == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "GetCertificate(cmErrorCode)");
    return SC_BAD_OPTION;
  }
  aText = text;
  return SC_OK;
}

// Parks the session until the user decides: it keeps the key, sets the pending bit, closes
// everything and notifies the sink. No reconnect is scheduled; SetOpt with SS_OPT_CERT_DECISION
// carries on from here.
void CSession::OnSSLCertification(long aCode, const CCmString& aKey) {
  MS_INFO_TRACE("CSession::OnSSLCertification()" << ", cmErrorCode" << aCode << ", strCerKey=" << aKey.c_str()
                                                 << " this=" << this);
  m_strCerKey = aKey;
  if (m_dwCerPendingStatus & 1)
    MS_INFO_TRACE("CSession::OnSSMConnectCertification, once only have one ssl certification, dwCerPendingStatus="
                  << m_dwCerPendingStatus << " this=" << this);
  // Disconnect does not clear this bit, so it survives the call below and is still there when the
  // decision arrives.
  m_dwCerPendingStatus |= 1;
  Disconnect();
  if (!m_pSink) {
    MsAssertFailed(__FILE__, __LINE__, "m_pSink");
    return;
  }
  // The sink gets a pointer to this local object and must copy what it wants to keep before it
  // returns.
  CSSLCertificationInfo info;
  info.m_iErrorCode = static_cast<std::int32_t>(aCode);
  info.m_strCerKey = aKey;
  m_pSink->OnStreamingEventNotify(SS_EVENT_SSL_CERTIFICATE, &info);
}

const char* CSession::ASStrChr(const char* aText, char aCh, unsigned int aLength) {
  if (aText == nullptr) {
    MS_ERROR_TRACE("CSession::ASStrChr, Error pszSource is NULL");
    return nullptr;
  }
  return FindChrInStr(aText, aCh, aLength);
}

// The search covers aLength bytes and does not stop at a zero byte, so that many bytes must be
// readable.
const char* CSession::FindChrInStr(const char* aText, char aCh, unsigned int aLength) {
  if (aText == nullptr) return nullptr;
  for (unsigned int i = 0; i < aLength; ++i)
    if (aText[i] == aCh) return aText + i;
  return nullptr;
}

// Builds the manager's URL and starts the request. With the ticket "a/b" and a required version of
// 5 the query reads "ticket=a%2Fb&version=5". A 0 or unset option adds no parameter.
int CSession::ConnToSSM(const char* aHost, std::uint16_t aPort, signed char aSaveUrl) {
  MS_ASSERT_PTR_RETURN(m_lpFileName, SC_FAILURE);
  std::string text = m_bSSL ? "https://" : "http://";
  // With SSL the port is 443 whatever the caller passed, which matters when a reconnect moves from
  // HTTP to HTTPS with the old URL's port.
  const std::uint16_t port = m_bSSL ? 443 : aPort;
  text += aHost != nullptr ? aHost : "";
  text += "/tndsa.smi?ticket=";
  AppendEscaped(text, m_lpFileName, m_dwFileNameLen);
  // m_bNoLocationId is set after repeated gateway failures or a refusal by the server; the id
  // itself stays stored but is no longer sent.
  if (!m_bNoLocationId && m_pLocationId != nullptr && m_pLocationId[0] != 0) {
    text += "&locationid=";
    AppendEscaped(text, m_pLocationId, m_dwLocationIdLen);
  }
  if (m_dwRequiredVer != 0) text += "&version=" + std::to_string(m_dwRequiredVer);
  if (m_bConfIdVer) text += "&confidver=1";
  CCmHttpUrl* url = nullptr;
  const CmResult rv = m_pChannelMgr->CreateUrl(url, text);
  if (rv != 0 || url == nullptr) {
    MS_ERROR_TRACE("CSession::ConnToSSM, Failed, " << rv << " this=" << this);
    return SC_FAILURE;
  }
  CCmComAutoPtr<CCmHttpUrl> held(url);
  url->ReleaseReference();  // CreateUrl's reference; `held` keeps it
  // Reconnects start from the saved URL. A redirect passes 0 here, so the next try goes back to
  // the first manager and not to the one it was sent to.
  if (aSaveUrl) m_pSsmUrl = url;
  // m_pSsmUrl refers to the same object when it was saved above, so this port is also what OnTimer
  // and SetOpt read back.
  url->SetPort(port);
  return m_pSsmConnector->Connect(url);
}

// Receives the connect results of three connectors, told apart by pointer: the manager's, the
// streaming server's and the RTCP one. Success starts that connector's next step, failure closes
// the session's connections and in general plans a reconnect.
void CSession::OnConnect(void* aConnector, CmResult aResult) {
  MS_INFO_TRACE("CSession::OnConnect(),conf id = " << static_cast<unsigned long>(m_qwConfId) << ",result = "
                                                   << aResult << " this=" << this);
  // These two results end the join for good: the sink is told, and no reconnect is scheduled.
  if (aResult == kJoinEnds1 || aResult == kJoinEnds2) {
    if (m_pSink) m_pSink->OnJoinSession(SS_JOIN_STOPPED);
    return;
  }
  if (aConnector == m_pSsmConnector) {
    if (aResult == 0) {
      m_bSsmConnected = true;
      m_pReconnTimer->Cancel(false);
      const int rv = m_pSsmConnector->SendData(m_lpFileName, m_dwFileNameLen);
      if (rv != 0)
        MS_ERROR_TRACE("CSession::OnConnect(), SendData() Failed,conf id = "
                       << static_cast<unsigned long>(m_qwConfId) << ",ret = " << rv << " this=" << this);
      // Now the timer guards the answer: if none arrives within 10 to 19 seconds, it starts a new
      // try. It covers a failed SendData as well; OnReceiveFromSSM cancels it.
      m_pReconnTimer->Schedule(this, CCmTimeValue(static_cast<long>(GetRandomInterval(10, 10)), 0), 1);
      return;
    }
    Disconnect();
    if (aResult == SC_CERTIFICATE_DECISION) {
      if (m_pSink) m_pSink->OnJoinSession(SS_JOIN_CERTIFICATE);
      return;
    }
    // Must follow the Disconnect above, which would clear it. A failure over plain HTTP makes the
    // reconnect timer's next try use SSL; once on SSL the session stays there.
    if (!m_bSSL) m_bSwitchToSsl = true;
    MS_ERROR_TRACE("CSession::OnConnect(),Failed to connect in SSL( SSM ),join failed ,conf id = "
                   << static_cast<unsigned long>(m_qwConfId) << ", m_bSSL = " << static_cast<int>(m_bSSL)
                   << " this=" << this);
    m_pReconnTimer->Schedule(this, CCmTimeValue(static_cast<long>(GetRandomInterval(10, 10)), 0), 1);
    return;
  }
  if (aConnector == m_pWssConnector) {
    if (aResult == 0) {
      m_bWssConnected = true;
      m_pReconnTimer->Cancel(false);
      ICmTransport* pTransport = m_pWssConnector->GetTransport();
      if (pTransport == nullptr) {
        MsAssertFailed(__FILE__, __LINE__, "pTransport");
        return;
      }
      // The local address is passed along with the RTSP requests. When it cannot be read, the
      // server connection is closed and opened again over SSL; the manager need not be asked
      // again.
      const int local = GetLocalAddr(pTransport, m_localAddr);
      if (local != 0) {
        MS_ERROR_TRACE("CSession::OnConnect(), GetLocalAddr() Failed, dwResult = " << local << " this=" << this);
        m_pKeepAliveTimer->Cancel(false);
        CancelListenTimer();
        m_bWssConnected = false;
        m_pWssConnector->Disconnect();
        m_bDataArrived = false;
        m_pWssConnector->SwitchConnectionTypeSSL();
        m_pWssConnector->Connect(m_pszWssAddr, m_wWssPort);
        return;
      }
      char* request = reinterpret_cast<char*>(m_pRtspBuf);
      const std::string text = m_localAddr.GetIpDisplayName().c_str();
      // Sends the request that fits the client's present status. The answers bring the later ones:
      // OnReceiveWSSResponse calls the same method for each following step.
      const std::uint32_t sent = m_pRTSPClient->SendRTSPRequest(request, pTransport, text.c_str());
      if (sent != 0) {
        // Like a later request that cannot be sent: the next way to listen.
        MS_ERROR_TRACE("CSession::OnConnect(), SendRTSPRequest() Failed, dwResult = " << sent << " this=" << this);
        OnListenTimeOut();
        return;
      }
      m_pKeepAliveTimer->Schedule(this, CCmTimeValue(45, 0), 0);
      return;
    }
    Disconnect();
    if (aResult == SC_CERTIFICATE_DECISION) {
      if (m_pSink) m_pSink->OnJoinSession(SS_JOIN_CERTIFICATE);
      return;
    }
    if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_RECONNECTING);
    // The server's address may no longer be good, so the retry begins at the manager and not with
    // this server.
    ArmReconnect(GetRandomInterval(10, 10));
    return;
  }
  if (aConnector == m_pRtcpConnector) {
    if (aResult == 0) {
      // Sends the session id to the server over the UDP transport. It is the numeric form, which
      // is 0 when the server's id is no 32-bit decimal number.
      CStreamingClientUdpConnection packet(0, m_pRTSPClient->GetRTSPSessionId());
      ICmTransport* transport = nullptr;
      m_pRtcpConnector->GetUDPTransport(transport);
      CCmMessageBlock* pMsgBlk = packet.m_pBlock;
      if (pMsgBlk == nullptr || transport == nullptr) {
        MsAssertFailed(__FILE__, __LINE__, "pMsgBlk");
        return;
      }
      const CmResult cmResult = transport->SendData(*pMsgBlk, nullptr);
      if (cmResult != 0) MsAssertFailed(__FILE__, __LINE__, "(cmResult == 0)");
      return;
    }
    Disconnect();
    if (aResult == SC_CERTIFICATE_DECISION) {
      if (m_pSink) m_pSink->OnJoinSession(SS_JOIN_CERTIFICATE);
      return;
    }
    m_pReconnTimer->Schedule(this, CCmTimeValue(static_cast<long>(GetRandomInterval(10, 10)), 0), 1);
    if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_RECONNECTING);
  }
}

void CSession::OnDisconnect(void* aConnector, CmResult aReason) {
  MS_INFO_TRACE("CSession::OnDisconnect(),conf id = " << static_cast<unsigned long>(m_qwConfId)
                                                      << ",reason = " << aReason << " this=" << this);
  if (aConnector == m_pSsmConnector) {
    // The answer time-out covers a manager that goes away.
    MS_INFO_TRACE("CSession::OnDisconnect(), SSM disconnect, dwResult = " << aReason << " this=" << this);
    return;
  }
  // For UDP a closed acceptor means that this way of listening failed, so the next type is tried.
  // With another type the event is ignored.
  if (aConnector == m_pAcceptor) {
    std::uint32_t type = CMRGT_NONE;
    m_pAcceptor->GetAcceptorType(type);
    if (type == CMRGT_UDP) OnListenTimeOut();
    return;
  }
  MS_INFO_TRACE("CSession::OnDisconnect(), WSS or Acceptor or RTCP disconnect, try reconnect,conf id = "
                << static_cast<unsigned long>(m_qwConfId) << ",dwResult = " << aReason << " this=" << this);
  Disconnect();
  if (aReason == kNeedSsl) {
    MS_INFO_TRACE("CSession::OnDisconnect(),need change to SSL.conf id = " << static_cast<unsigned long>(m_qwConfId)
                                                                           << " this=" << this);
    m_bSSL = true;
    if (m_pSsmUrl)
      m_pSsmConnector->Connect(m_pSsmUrl.Get());
    else
      MsAssertFailed(__FILE__, __LINE__, "m_pSsmUrl.Get()");
  } else {
    // Waits 150 seconds, much longer than the 10 to 19 after a failed connect. It is set after
    // Disconnect, which cancels this timer.
    m_pReconnTimer->Schedule(this, m_pTimeOut[0], 0);
  }
  if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_RECONNECTING);
}

// Called when a connector has sent; for the manager and the streaming server the answer is to
// disconnect that connector.
void CSession::OnResend(void* aConnector) {
  MS_INFO_TRACE("CSession::OnResend()" << " this=" << this);
  if (aConnector == m_pSsmConnector)
    m_pSsmConnector->Disconnect();
  else if (aConnector == m_pWssConnector)
    m_pWssConnector->Disconnect();
}

void CSession::OnReceiveWSSResponseStatus(long aStatus) {
  MS_INFO_TRACE("CSession::OnReceiveWSSResponseStatus,response status = " << aStatus << " this=" << this);
  // Another status closes everything and asks the manager again after 2 to 4 seconds, sooner than
  // after a failed connect.
  if (aStatus == 200) return;
  Disconnect();
  ArmReconnect(GetRandomInterval(2, 3), 1);
}

void CSession::OnStartListen(CAudioStreamAcceptor* aAcceptor) {
  MS_INFO_TRACE("CSession::OnStartListen(),conf id = " << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
  std::uint32_t type = CMRGT_NONE;
  if (aAcceptor != nullptr) aAcceptor->GetAcceptorType(type);
  m_pRtcpConnector->Disconnect();
  // The RTCP connection goes to the port after the audio port: with audio on 5000 it is 5001.
  // m_wListenPort is set when the SETUP answer is handled, so this must not run earlier.
  const unsigned short port = static_cast<unsigned short>(m_wListenPort + 1);
  if (m_pRtcpConnector->Connect(m_pszWssAddr, port, type) != 0) {
    MS_ERROR_TRACE("CSession::OnStartListen(), Connect() Failed,conf id = " << static_cast<unsigned long>(m_qwConfId)
                                                                            << " this=" << this);
    Disconnect();
    if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_RECONNECTING);
    ArmReconnect(GetRandomInterval(10, 10));
  }
}

// The manager's answer decides what follows: 200 names the streaming server, 600 names another
// manager to ask, and another status leads to a timed reconnect.
void CSession::OnReceiveFromSSM(long aStatus, CCmMessageBlock* aBody) {
  CCmMessageBlock* pMsgBlk = aBody;
  MS_INFO_TRACE("CSession::OnReceiveFromSSM()" << ",dwStatus = " << aStatus << ", length = "
                                               << (pMsgBlk ? pMsgBlk->GetChainedLength() : 0u) << " this=" << this);
  if (pMsgBlk == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pMsgBlk");
    return;
  }
  // The answer has arrived, so its time-out must not start a second request beside the steps
  // below.
  m_pReconnTimer->Cancel(false);
  if (aStatus == 200) {
    m_bSsmAnswered = true;
    // Cleared first because GetWssAddr just sets it, when the body names a gateway; otherwise the
    // value of an earlier answer would remain.
    m_bSpa = false;
    const int rv = GetWssAddr(pMsgBlk, m_pszWssAddr, m_wWssPort);
    if (rv != 0) {
      MS_ERROR_TRACE("CSession::OnReceiveFromSSM(), GetWSSAddr() Failed, join failed ,dwResult = " << rv
                                                                                                  << " this=" << this);
      Disconnect();
      if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_JOIN_FAILED);
      return;
    }
    m_pWssConnector->RenewUUID();
    // Once the session itself runs over SSL, the streaming connection must use it too; a gateway
    // forces it below in any case.
    if (m_bSSL) m_pWssConnector->SwitchConnectionTypeSSL();
    int connected;
    if (m_bSpa) {
      m_strWssAddrPort = (std::string(m_pszWssAddr) + ":" + std::to_string(m_wWssPort)).c_str();
      m_pWssConnector->SwitchConnectionTypeSSL();
      // Both branches go through a gateway: ids above 999999 use the address from the answer,
      // others the one set through SS_OPT_SSL_GATEWAY. For example 1000000 takes the first and
      // 999999 the second. The chosen host is flagged in m_spaHosts before connecting.
      if (m_qwConfId > 999999) {
        m_spaHosts.Flag(m_strSpaAddr);
        std::uint16_t port = m_wSpaPort;
        connected = m_pWssConnector->Connect(m_strSpaAddr.c_str(), port);
      } else {
        m_spaHosts.Flag(m_strSslGateway);
        CCmInetAddr gateway;
        gateway.Set(m_strSslGateway.c_str());
        std::uint16_t port = gateway.GetPort();
        connected = m_pWssConnector->Connect(gateway.GetIpDisplayName().c_str(), port);
      }
    } else {
      // Reset just for a direct server. With a gateway the count goes on until audio is set up, so
      // OnTimer can reach its third round and drop the location id.
      m_dwReConn = 0;
      connected = m_pWssConnector->Connect(m_pszWssAddr, m_wWssPort);
    }
    if (connected != 0) {
      MS_ERROR_TRACE("CSession::OnReceiveFromSSM(), WSS Connect() Failed, join failed ,dwResult = " << connected
                                                                                                   << " this=" << this);
      Disconnect();
      if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_JOIN_FAILED);
      return;
    }
    const std::uint32_t init = m_pRTSPClient->InitRTSPClientMsg(m_pszWssAddr, m_lpFileName, m_dwFileNameLen);
    if (init != 0) {
      MS_ERROR_TRACE("CSession::OnReceiveFromSSM(), InitRTSPClientMsg() Failed, dwResult = " << init
                                                                                            << " this=" << this);
      Disconnect();
      if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_JOIN_FAILED);
      return;
    }
    // The manager has done its part once the server connection is under way; its channel is closed
    // last, after the answer's body has been read.
    m_pSsmConnector->Disconnect();
    return;
  }
  if (aStatus == 600) {
    char* host = nullptr;
    std::uint16_t port = 0;
    // GetWssAddr writes the gateway members as a side effect, so they are saved here and put back
    // after the call. Host and port go to local variables, which leaves the present server address
    // alone.
    const bool spa = m_bSpa;
    const std::uint16_t spaPort = m_wSpaPort;
    const CCmString spaAddr = m_strSpaAddr;
    const int cmResult = GetWssAddr(pMsgBlk, host, port);
    // The other manager's answer names no gateway of this session.
    m_bSpa = spa;
    m_wSpaPort = spaPort;
    m_strSpaAddr = spaAddr;
    if (cmResult != 0) {
      MS_ERROR_TRACE("CSession::OnReceiveFromSSM(), can't pick new SSM addr, cmResult = " << cmResult
                                                                                         << " this=" << this);
      // Freed on failure as well: GetWssAddr may have allocated the host before it stumbled over a
      // malformed gateway.
      delete[] host;
      Disconnect();
      if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_JOIN_FAILED);
      return;
    }
    // The port in the answer is not used: the new manager is asked on 80, or on 443 with SSL.
    // ConnToSSM builds its own text from the host, so the copy can be freed right after.
    ConnToSSM(host, 80, 0);
    delete[] host;
    return;
  }
  MS_WARNING_TRACE("CSession::OnReceiveFromSSM(), SSM Response status != 200, status =  " << aStatus
                                                                                          << " this=" << this);
  Disconnect();
  ArmReconnect(GetRandomInterval(10, 10));
}

int CSession::GetWssAddr(CCmMessageBlock* aBody, char*& aHost, std::uint16_t& aPort) {
  if (aBody == nullptr) {
    MS_ERROR_TRACE("CSession::GetWssAddr, resp=null, conf id = " << static_cast<unsigned long>(m_qwConfId)
                                                                 << " this=" << this);
    return SC_FAILURE;
  }
  const std::string text = aBody->FlattenChained();
  // The answer may echo the ticket: only its length is traced.
  MS_INFO_TRACE("CSession::GetWssAddr, conf_id=" << static_cast<unsigned long>(m_qwConfId)
                                                 << ", length=" << text.size() << " this=" << this);
  static const char kScheme[] = "rtsp://";
  // If the body starts with the scheme and goes on with "h:554/x", from is 7, end is 12 and
  // "h:554" is split into host and port. Without a slash the address runs to the end of the text,
  // and without a port it is 80.
  const std::size_t at = text.find(kScheme);
  const std::size_t from = at == std::string::npos ? at : at + sizeof kScheme - 1;
  std::size_t end = from == std::string::npos ? from : text.find('/', from);
  if (end == std::string::npos) end = text.size();
  if (from == std::string::npos || from >= end) {
    MS_ERROR_TRACE("CSession::GetWssAddr, error" << " this=" << this);
    return SC_BAD_OPTION;
  }
  std::string host;
  std::uint16_t port = 0;
  if (!SplitHostPort(text.substr(from, end - from), 80, host, port)) {
    MS_ERROR_TRACE("CSession::GetWssAddr, get address error" << " this=" << this);
    return SC_BAD_OPTION;
  }
  // The old address is given up after the new one has proved valid, so a bad answer leaves it in
  // place.
  delete[] aHost;
  aHost = reinterpret_cast<char*>(CopyWithZero(reinterpret_cast<const unsigned char*>(host.data()),
                                               static_cast<std::uint32_t>(host.size())));
  aPort = port;
  static const char kGateway[] = "&SSLGateway=";
  // The search starts behind the server address. A missing or empty gateway is no error: the
  // result is SC_OK and m_bSpa stays as the caller left it.
  const std::size_t g = text.find(kGateway, end);
  if (g == std::string::npos) {
    MS_INFO_TRACE("CSession::GetWssAddr, not spa" << " this=" << this);
    return SC_OK;
  }
  const std::size_t gFrom = g + sizeof kGateway - 1;
  // The gateway ends at "&SPA" or, without that, at the end of the text, so "gw:8443&SPA=1" gives
  // the host "gw" and the port 8443. Without a port it is 443.
  std::size_t gEnd = text.find("&SPA", gFrom);
  if (gEnd == std::string::npos) gEnd = text.size();
  if (gEnd == gFrom) {
    MS_INFO_TRACE("CSession::GetWssAddr, not spa" << " this=" << this);
    return SC_OK;
  }
  std::string spaHost;
  std::uint16_t spaPort = 0;
  // On failure aHost and aPort already hold the server's new address, while the three gateway
  // members are still untouched.
  if (!SplitHostPort(text.substr(gFrom, gEnd - gFrom), 443, spaHost, spaPort)) {
    MS_ERROR_TRACE("CCSession::GetWssAddr, get spainfo error" << " this=" << this);
    return SC_BAD_OPTION;
  }
  m_bSpa = true;
  m_wSpaPort = spaPort;
  m_strSpaAddr = spaHost.c_str();
  MS_INFO_TRACE("CMmClientSession::PickFromResponse, spaddr=" << spaHost.c_str() << ", spaport=" << spaPort
                                                             << " this=" << this);
  return SC_OK;
}

void CSession::ArmReconnect(std::uint32_t aSeconds, unsigned aCount) {
  m_pReconnTimer->Schedule(this, CCmTimeValue(static_cast<long>(aSeconds), 0), aCount);
}

// Packets only note their time while the time-out is armed; the timer,
// when it comes due early, moves on to the time-out after the last packet.
// So no packet allocates. The stamp is the time the loop's round began,
// which reads no clock and is exact enough for 45 s.
void CSession::ArmListenTimer() {
  m_listenLast = m_pLoop->PassTime();
  if (!m_bListenArmed) [[unlikely]]
    m_bListenArmed = m_pListenTimer->Schedule(this, m_pTimeOut[2], 0) == 0;
}

void CSession::CancelListenTimer() {
  m_pListenTimer->Cancel(false);
  // The flag must fall together with the timer; otherwise ArmListenTimer would take it for running
  // and the silence would go unnoticed.
  m_bListenArmed = false;
}

// These four describe a frame cut by a block's end: bytes held in m_pRecvBuf, bytes still to come
// (0 for no such frame), payload length, and whether it is a command. The buffer's content is left
// alone, so a payload can still be read after the reset.
void CSession::ResetReassembly() {
  m_dwWriteLen = 0;
  m_dwRemainLen = 0;
  m_wPacketLen = 0;
  m_bCommandFrame = false;
}

// Called per frame: the usual payload goes straight on, the rest is judged
// (and traced) out of line.
inline void CSession::DeliverMedia(unsigned char* aPayload, std::uint32_t aLength) {
  // 0x80 is the first byte of an RTP header of version 2 without padding, extension or
  // contributing sources. Less than 13 bytes would be a header with no payload.
  if (aLength >= kMinRtpLen && aPayload[0] == 0x80) [[likely]] {
    if (m_pSink) m_pSink->OnDataIndication(aPayload, aLength);
    return;
  }
  OnDeliveryData(aPayload, aLength);
}

void CSession::OnRecvDataEx(CCmMessageBlock& aBlock) {
  // The frame code works on one contiguous range, so a chained block is refused whole.
  if (aBlock.GetNext() != nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "_block.GetNext() == __null");
    return;
  }
  if (m_pRTSPClient == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pRTSPClient");
    return;
  }
  // A block locked for reading is refused untouched (asking for its read
  // pointer reports the lock); the rounds below read its pointers directly.
  if (aBlock.m_Flag & CCmMessageBlock::READ_LOCKED) [[unlikely]] {
    static_cast<void>(aBlock.GetTopLevelReadPtr());
    return;
  }
  // A block may hold an RTSP answer, frames, and text again. Each round takes the text up to the
  // next '$' and then the frames from there; the loop ends when the block is used up or a step
  // returns false.
  while (aBlock.m_pReadPtr != aBlock.m_pWritePtr) {
    // Frame bytes need no search: a frame in progress or a '$' first.
    if (m_dwRemainLen == 0 && *aBlock.m_pReadPtr != '$' && !ReadTextBeforeFrames(aBlock)) return;
    // Frames end any answer still in pieces.
    if (m_pRTSPClient->GetBufferedLength() != 0) [[unlikely]]
      DropPartialResponse();
    // A frame that ends the block's interleaved part leaves text behind,
    // which the next round reads.
    if (!OnReceiveAudioData(aBlock)) return;
  }
}

void CSession::DropPartialResponse() {
  MS_ERROR_TRACE("CSession::OnRecvDataEx, Error" << " this=" << this);
  // The client keeps a partial answer in m_pRecvBuf, the buffer that cut frames are gathered in.
  // It must forget that text before a frame overwrites it, or the next answer would be joined to
  // frame bytes.
  m_pRTSPClient->DropPartialResponse();
}

// Hands the text at the block's start to the RTSP client. True means that the read pointer now
// stands on a '$' and frames follow; false means that the block is finished.
bool CSession::ReadTextBeforeFrames(CCmMessageBlock& aBlock) {
  const std::uint32_t n = aBlock.GetTopLevelLength();
  const unsigned char* data = aBlock.GetTopLevelReadPtr();
  const void* dollar = std::memchr(data, '$', n);
  if (dollar == nullptr) {
    OnReceiveWSSResponse(&aBlock);
    // What the RTSP client did not take is not an answer either.
    if (aBlock.GetTopLevelLength() > 0) aBlock.AdvanceTopLevelReadPtr(aBlock.GetTopLevelLength());
    return false;
  }
  const auto before = static_cast<std::uint32_t>(static_cast<const unsigned char*>(dollar) - data);
  // A block of its own limits the RTSP client to the text. The outer block then moves past all of
  // it, whatever the client took.
  CCmMessageBlock response(data, before);
  OnReceiveWSSResponse(&response);
  aBlock.AdvanceTopLevelReadPtr(before);
  return true;
}

// Once a stream: the first media ends the play request and tells the sink
// which road it came by.
void CSession::NoteMediaArrival() {
  std::uint32_t step = 0;
  m_pRTSPClient->GetRTSPClientStatus(step);
  // Audio can arrive before the PLAY answer. Moving the status on here makes a later answer count
  // as one received while playing.
  if (step == CRTSPClient::CMRGC_Play) m_pRTSPClient->SwitchRTSPClientStatus();
  if (!m_bDataArrived) {
    m_bDataArrived = true;
    std::uint32_t type = CMRGT_TCP;
    m_pWssConnector->GetConnectorType(type);
    MS_INFO_TRACE("CSession::OnReceiveAudioData(),connect type = " << type << " this=" << this);
    // The sink gets 1 for TCP, 2 for HTTP and 3 for SSL; OnReceiveAudioDataUDP reports 0 for UDP.
    // Another type gives -1 and no report.
    const int indication = type == CMRGT_TCP ? 1 : type == CMRGT_HTTP ? 2 : type == CMRGT_SSL ? 3 : -1;
    if (indication >= 0 && m_pSink) m_pSink->OnConnectionIndication(indication);
  }
}

// The reassembly starts again; unlike a command, a bad header leaves the
// time-out armed.
void CSession::DropInvalidFrame(std::uint32_t aChannel, std::uint32_t aLength) {
  MS_ERROR_TRACE("CSession::OnRecvData, Invalid Packet: " << aChannel << ", " << aLength << " this=" << this);
  ResetReassembly();
}

void CSession::TraceCutHeader(std::uint32_t aLength) {
  MS_WARNING_TRACE("CSession::OnReceiveAudioData, DataLen: " << aLength << " this=" << this);
}

// A whole command frame lies at the start of the buffer, aTaken bytes of
// the block read: it cancels the time-out and ends the block.
void CSession::OnCommandFrame(CCmMessageBlock& aBlock, std::uint32_t aTaken) {
  // The command may close the session or plan a long wait, so the silence time-out must not run
  // into it.
  CancelListenTimer();
  // Built before ResetReassembly, which sets m_wPacketLen to 0. The block is moved on before the
  // command is handled as well, since handling it can disconnect the session.
  CCmMessageBlock command(m_pRecvBuf, m_wPacketLen + kHeaderLen);
  ResetReassembly();
  aBlock.AdvanceTopLevelReadPtr(aTaken);
  OnReceiveRTCPCmd(command);
  // Bytes behind a command are dropped, because the connection they belong to may just have been
  // closed.
  if (aBlock.GetTopLevelLength() > 0) {
    MS_ERROR_TRACE("CSession::OnReceiveAudioData, Error, ChainLen: " << aBlock.GetTopLevelLength()
                                                                    << " this=" << this);
    aBlock.AdvanceTopLevelReadPtr(aBlock.GetTopLevelLength());
  }
}

// Splits interleaved data into frames: '$', a channel (0 audio, 1 command), a 16-bit length and
// the payload. A frame cut by the block's end is kept in m_pRecvBuf and finished with the next
// block. True means that text follows the frames, false that the block is done.
inline bool CSession::OnReceiveAudioData(CCmMessageBlock& aBlock) {
  std::uint32_t step = 0;
  m_pRTSPClient->GetRTSPClientStatus(step);
  if (step == CRTSPClient::CMRGC_Play || !m_bDataArrived) [[unlikely]] NoteMediaArrival();
  // The bytes are read through a pointer; the block learns how far once,
  // on the way out.
  unsigned char* const start = aBlock.m_pReadPtr;
  unsigned char* in = start;
  unsigned char* const end = aBlock.m_pWritePtr;
  // The length is big-endian: the bytes 2 and 12 give 2 * 256 + 12 = 524, the longest audio
  // payload allowed.
  auto lengthOf = [](const unsigned char* aHeader) {
    return (static_cast<std::uint32_t>(aHeader[2]) << 8) | aHeader[3];
  };
  // Media is 1..524 bytes; a command must fit the buffer with its header.
  auto bad = [](std::uint32_t aChannel, std::uint32_t aLength) {
    // The sum is checked for audio and commands alike, and the copies into m_pRecvBuf rely on it:
    // no accepted frame is longer than the buffer.
    return aLength == 0 || aChannel > 1 || (aChannel == 0 && aLength > kMaxMediaLen) ||
           aLength + kHeaderLen > kRecvBufSize;
  };
  // With a header that makes no sense the start of the next frame cannot be known, so the rest of
  // the block is skipped.
  auto invalid = [this, &in, end](std::uint32_t aChannel, std::uint32_t aLength) {
    DropInvalidFrame(aChannel, aLength);
    in = end;
  };
  // Keeps the n bytes left in the block: a frame's start, cut short.
  auto keep = [this, &in, end](std::uint32_t aOffset, std::uint32_t n) {
    // Fits because offset and n together stay below the frame's full length, which was checked
    // before, or below 4 while the header is incomplete.
    std::memcpy(m_pRecvBuf + aOffset, in, n);
    m_dwWriteLen = aOffset + n;
    in = end;
  };
  // Each turn that ends the block leaves this by break.
  do {
    // Only the block's start can continue a frame.
    if (m_dwRemainLen != 0) {
      const std::uint32_t n = static_cast<std::uint32_t>(end - in);
      if (m_dwRemainLen != kFrameIncomplete) {
        // With 300 bytes missing and 100 in the block, those 100 are added and 200 stay missing.
        // When exactly the missing number is there, the frame completes below.
        if (m_dwRemainLen > n) {
          const std::uint32_t remain = m_dwRemainLen - n;
          keep(m_dwWriteLen, n);
          m_dwRemainLen = remain;
          break;
        }
        std::memcpy(m_pRecvBuf + m_dwWriteLen, in, m_dwRemainLen);
        in += m_dwRemainLen;
        // The frame's kind was noted with its length: reading it back from
        // the bytes just copied would wait on the copy.
        if (m_bCommandFrame) {
          OnCommandFrame(aBlock, static_cast<std::uint32_t>(in - start));
          return false;
        }
        // Taken before the reset clears m_wPacketLen. The payload behind the stored header stays
        // in place until another frame is gathered.
        const std::uint32_t length = m_wPacketLen;
        ResetReassembly();
        DeliverMedia(m_pRecvBuf + kHeaderLen, length);
      } else {
        // The marker promises fewer than 4 stored bytes. If that is broken the subtraction below
        // would wrap, so the block is dropped instead.
        if (m_dwWriteLen >= kHeaderLen) {
          MsAssertFailed(__FILE__, __LINE__, "m_dwWriteLen < MM_HEADER_LEN");
          aBlock.AdvanceTopLevelReadPtr(n);
          return false;
        }
        // With 2 bytes held and 1 in the block there are 3, still no whole header; the marker
        // stays and the next block is awaited.
        if (m_dwWriteLen + n < kHeaderLen) {
          keep(m_dwWriteLen, n);
          break;
        }
        // With 2 bytes held, 2 more complete the header. Only then can channel and length be read
        // from the buffer and checked.
        const std::uint32_t need = kHeaderLen - m_dwWriteLen;
        std::memcpy(m_pRecvBuf + m_dwWriteLen, in, need);
        in += need;
        m_dwWriteLen = kHeaderLen;
        const std::uint32_t channel = m_pRecvBuf[1];
        const std::uint32_t length = lengthOf(m_pRecvBuf);
        if (bad(channel, length)) {
          invalid(channel, length);
          break;
        }
        m_wPacketLen = static_cast<std::uint16_t>(length);
        m_bCommandFrame = channel == 1;
        const std::uint32_t rest = static_cast<std::uint32_t>(end - in);
        // The header is already in the buffer, so the payload goes behind it and the remainder
        // counts payload alone: a length of 200 with 50 bytes here leaves 150.
        if (rest < length) {
          keep(kHeaderLen, rest);
          m_dwRemainLen = length - rest;
          break;
        }
        if (m_bCommandFrame) {
          // OnCommandFrame reads the frame from m_pRecvBuf, so the payload must join the header
          // there, though audio can be passed on from the block.
          std::memcpy(m_pRecvBuf + kHeaderLen, in, length);
          in += length;
          OnCommandFrame(aBlock, static_cast<std::uint32_t>(in - start));
          return false;
        }
        // Only the header was cut: the payload is handed on where it lies.
        ResetReassembly();
        in += length;
        DeliverMedia(in - length, length);
      }
    }
    // The frames after it start in the block.
    while (in != end) {
      // No '$' means that an RTSP answer follows. The result is then true, and OnRecvDataEx reads
      // it as text in its next round.
      if (in[0] != '$') break;
      const std::uint32_t n = static_cast<std::uint32_t>(end - in);
      // The usual case first: a whole media frame long enough for RTP is
      // handed on where it lies.
      if (n >= kHeaderLen && in[1] == 0) {
        const std::uint32_t length = lengthOf(in);
        // One unsigned comparison tests for 13..524: 524 gives 511 and passes, 525 gives 512 and
        // fails, and 12 wraps to a huge number and fails as well. The second test makes sure that
        // the whole payload is in the block.
        if (length - kMinRtpLen <= kMaxMediaLen - kMinRtpLen && length + kHeaderLen <= n) {
          in += length + kHeaderLen;
          DeliverMedia(in - length, length);  // inline: its length test folds into the range
          continue;
        }
      }
      // The block ends on this frame's start, or it is a command or bad.
      if (n < kHeaderLen) {
        TraceCutHeader(n);
        // One to three bytes of a header are stored from offset 0. The marker sends the next block
        // to the branch above that completes the header first.
        keep(0, n);
        m_dwRemainLen = kFrameIncomplete;
        break;
      }
      const std::uint32_t channel = in[1];
      const std::uint32_t length = lengthOf(in);
      if (bad(channel, length)) {
        invalid(channel, length);
        break;
      }
      const std::uint32_t frame = length + kHeaderLen;
      // Payloads of 1 to 12 bytes come here; OnDeliveryData drops them, and the frames behind them
      // are still read.
      if (channel == 0 && n >= frame) {
        // Whole, but too short for RTP.
        in += frame;
        OnDeliveryData(in - length, length);
        continue;
      }
      m_wPacketLen = static_cast<std::uint16_t>(length);
      m_bCommandFrame = channel == 1;
      if (n < frame) {
        keep(0, n);
        // The header is stored along with the payload here, so the remainder counts the whole
        // frame: a length of 200 makes a frame of 204, and with 100 bytes present 104 are missing.
        m_dwRemainLen = frame - n;
        break;
      }
      // Only a command frame is left here: whole media frames went above.
      std::memcpy(m_pRecvBuf, in, frame);
      in += frame;
      OnCommandFrame(aBlock, static_cast<std::uint32_t>(in - start));
      return false;
    }
  } while (false);
  // The paths that leave by break, or run to the block's end, meet here: the block learns what was
  // read and the silence wait starts anew, even if just part of a frame came. A command returns
  // earlier and leaves the time-out cancelled.
  aBlock.m_pReadPtr = in;
  ArmListenTimer();
  return in != end;
}

// The slow path beside DeliverMedia: it repeats the checks and traces what it drops. 1 means
// passed to the sink's side, 0 means dropped.
int CSession::OnDeliveryData(unsigned char* aPayload, std::uint32_t aLength) {
  const std::uint32_t dwDataLen = aLength;
  if (dwDataLen <= 12) {
    MsAssertFailed(__FILE__, __LINE__, "dwDataLen > 12");
    return 0;
  }
  if (aPayload[0] == 0x80) {
    if (m_pSink) m_pSink->OnDataIndication(aPayload, aLength);
    return 1;
  }
  MS_WARNING_TRACE("CSession::OnDeliveryData, WRONG PACKET drop it" << " this=" << this);
  return 0;
}

// A UDP packet has no '$' header: it goes to the sink whole and its first byte is not checked.
// Like interleaved audio it completes the PLAY step and restarts the silence wait.
void CSession::OnReceiveAudioDataUDP(CCmMessageBlock* aBlock) {
  CCmMessageBlock* pMsgBlk = aBlock;
  if (pMsgBlk == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pMsgBlk");
    return;
  }
  const std::uint32_t length = pMsgBlk->GetChainedLength();
  // m_pRecvBuf takes the whole packet, so a longer one is dropped before it counts as arrived
  // audio.
  if (length > kRecvBufSize) {
    MS_ERROR_TRACE("CSession::OnReceiveAudioDataUDP, too long, dropped: " << length << " this=" << this);
    return;
  }
  std::uint32_t step = 0;
  m_pRTSPClient->GetRTSPClientStatus(step);
  if (step == CRTSPClient::CMRGC_Play) m_pRTSPClient->SwitchRTSPClientStatus();
  if (!m_bDataArrived) {
    m_bDataArrived = true;
    if (m_pSink) m_pSink->OnConnectionIndication(0);
  }
  CancelListenTimer();
  // The packet is copied over whatever m_pRecvBuf holds, so a frame half gathered there must be
  // forgotten.
  ResetReassembly();
  pMsgBlk->Peek(m_pRecvBuf, length);
  if (m_pSink) m_pSink->OnDataIndication(m_pRecvBuf, length);
  ArmListenTimer();
}

// Looks for the command's text from the first 'S' in the frame and acts on three of them. Each
// disconnects first, since that cancels the timers, and then chooses what comes next: a wait of 45
// seconds, one of 300, or the end.
void CSession::OnReceiveRTCPCmd(CCmMessageBlock& aCommand) {
  MS_INFO_TRACE("CSession::OnReceiveRTCPCmd(), length = " << aCommand.GetChainedLength() << " this=" << this);
  const std::string frame = aCommand.FlattenChained();
  // The text is compared byte for byte from here, so the literals below must keep their exact
  // spelling.
  const std::size_t s = frame.find('S');
  if (s == std::string::npos) {
    MS_INFO_TRACE("CSession::OnReceiveRTCPCmd(), Can't match.rtcp cmd is not valid.conf id = "
                  << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
    return;
  }
  // A command counts only when its whole text lies within the frame.
  auto is = [&frame, s](const char* aText) { return frame.compare(s, std::strlen(aText), aText) == 0 &&
                                                    s + std::strlen(aText) <= frame.size(); };
  if (is("Streaming down")) {
    MS_INFO_TRACE("CSession::OnReceiveRTCPCmd(),Streaming down.try reconnect.conf id = "
                  << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
    Disconnect();
    m_pStreamDownTimer->Schedule(this, m_pTimeOut[1], 0);
    if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_RECONNECTING);
  } else if (is("Session Canceld")) {
    MS_INFO_TRACE("CSession::OnReceiveRTCPCmd(),Session Canceld.try reconnect.conf id = "
                  << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
    Disconnect();
    m_pReconnTimer->Schedule(this, m_pTimeOut[3], 0);
    if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_SESSION_CANCELED);
  } else if (is("Session Close")) {
    MS_INFO_TRACE("CSession::OnReceiveRTCPCmd(),Session Close.end session.conf id = "
                  << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
    // No timer is set after this: the session stays closed until a new join.
    Disconnect();
    if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_SESSION_CLOSED);
  }
}

void CSession::OnReceiveWSSResponse(CCmMessageBlock* aBlock) {
  CCmMessageBlock* pMsgBlk = aBlock;
  if (pMsgBlk == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pMsgBlk");
    return;
  }
  if (m_pRTSPClient == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pRTSPClient");
    return;
  }
  std::uint32_t before = 0;
  // Read before the answer is processed, because RecvRTSPResponse moves the status on. The older
  // value tells which request this answer belongs to.
  m_pRTSPClient->GetRTSPClientStatus(before);
  char* buffer = reinterpret_cast<char*>(m_pRecvBuf);
  std::uint32_t consumed = 0;
  std::uint16_t serverPort = 0;
  const std::uint32_t rv = m_pRTSPClient->RecvRTSPResponse(*pMsgBlk, buffer, consumed, serverPort);
  // During playback an answer belongs to a keep-alive OPTIONS. Its result is traced and otherwise
  // ignored, so a refused keep-alive does not stop the audio.
  if (before == CRTSPClient::CMRGC_Playing) {
    MS_INFO_TRACE("CSession::OnReceiveWSSResponse(), keep-alive answer, result = " << rv << " this=" << this);
    return;
  }
  if (rv != 0) {
    MS_WARNING_TRACE("CSession::OnReceiveWSSResponse(), RecvRTSPResponse() Failed, dwResult = " << rv
                                                                                               << " this=" << this);
    // A 501 to DESCRIBE sends the session back to the manager without its location id. Other
    // errors move on to the next way of listening.
    if (rv == 501 && before == CRTSPClient::CMRGC_Describes)
      OnRejectByServer();
    else
      OnListenTimeOut();
    return;
  }
  std::uint32_t step = 0;
  m_pRTSPClient->GetRTSPClientStatus(step);
  // The status reaches Play when SETUP has been answered, which is the point where the sink hears
  // that the join worked. The acceptor is prepared now, since it starts with the PLAY answer.
  if (step == CRTSPClient::CMRGC_Play) {
    if (m_pSink) m_pSink->OnJoinSession(SS_JOIN_OK);
    // An answer without a server port falls back to the port of the RTSP connection.
    m_wListenPort = serverPort != 0 ? serverPort : m_wWssPort;
    m_pAcceptor->SetAddr(m_pszWssAddr);
    m_pAcceptor->SetPort(m_wListenPort);
    m_pAcceptor->SetTimeOut(&m_pTimeOut[2]);
    m_pAcceptor->SetConfID(0);
    // PLAY follows below.
  }
  if (step == CRTSPClient::CMRGC_Playing) {
    MS_INFO_TRACE("CSession::OnReceiveWSSResponse(), rcStatus = " << step << " this=" << this);
    std::uint32_t type = CMRGT_NONE;
    m_pRTSPClient->GetListenType(type);
    const std::uint32_t listen = m_pAcceptor->StartListen(type, m_pszWssAddr, m_wListenPort);
    if (listen != 0) {
      MS_ERROR_TRACE("CSession::OnReceiveWSSResponse(), StartListen() Failed, dwResult = " << listen
                                                                                          << " this=" << this);
      OnListenTimeOut();
      return;
    }
    m_pKeepAliveTimer->Schedule(this, CCmTimeValue(45, 0), 0);
    // Starts the wait for the first packet: if none comes within 45 seconds, OnTimer calls
    // OnListenTimeOut and the next listen type is tried.
    ArmListenTimer();
    // Only now is the try a success, so the reconnect count starts over here, for gateway
    // connections too.
    m_dwReConn = 0;
    m_pReconnTimer->Cancel(false);
    return;
  }
  ICmTransport* pTransport = m_pWssConnector->GetTransport();
  if (pTransport == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  char* request = reinterpret_cast<char*>(m_pRtspBuf);
  const std::string local = m_localAddr.GetIpDisplayName().c_str();
  // Status Play or an earlier one comes here, and the client sends the request for that step over
  // the same transport.
  const std::uint32_t sent = m_pRTSPClient->SendRTSPRequest(request, pTransport, local.c_str());
  if (sent != 0) {
    MS_ERROR_TRACE("CSession::OnReceiveWSSResponse(), SendRTSPRequest() Failed, dwResult = " << sent
                                                                                            << " this=" << this);
    OnListenTimeOut();
    return;
  }
  m_pKeepAliveTimer->Schedule(this, CCmTimeValue(45, 0), 0);
}

// Gives up the present way of listening and tries the next on a new server connection. The manager
// is asked again when no type is left.
void CSession::OnListenTimeOut() {
  MS_INFO_TRACE("CSession::OnListenTimeOut,conf id = " << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
  ICmTransport* pTransport = m_pWssConnector->GetTransport();
  if (pTransport == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  std::uint32_t tried = CMRGT_NONE;
  // Remembered before InitRTSPClientMsg prepares the client anew; SwitchListenType then steps on
  // from this type and not from whatever the client holds after that.
  m_pRTSPClient->GetListenType(tried);
  char* request = reinterpret_cast<char*>(m_pRtspBuf);
  // Sent while the transport is still open; the steps below close it.
  m_pRTSPClient->Reject(request, pTransport);
  m_pRTSPClient->InitRTSPClientMsg(m_pszWssAddr, m_lpFileName, m_dwFileNameLen);
  m_pRTSPClient->SwitchListenType(tried);
  std::uint32_t next = CMRGT_NONE;
  m_pRTSPClient->GetListenType(next);
  if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_RECONNECTING);
  // CMRGT_NONE means that the listen types are used up. The session then closes fully and starts
  // again at the manager in 10 to 19 seconds.
  if (next == CMRGT_NONE) {
    Disconnect();
    ArmReconnect(GetRandomInterval(10, 10));
    m_bSsmConnected = false;
    m_bSsmAnswered = false;
    return;
  }
  // A partial Disconnect: the server's address and the manager's answer remain good, so just the
  // stream's timers and connection are reset before connecting to the same server.
  m_pKeepAliveTimer->Cancel(false);
  CancelListenTimer();
  m_bWssConnected = false;
  m_pWssConnector->Disconnect();
  // Makes the first packet on the new connection report its type to the sink again.
  m_bDataArrived = false;
  m_pWssConnector->Connect(m_pszWssAddr, m_wWssPort);
}

// Nothing calls it: the same checks, then a restart from the session
// manager without trying another listen type.
void CSession::OnListenTimeOutEx() {
  MS_INFO_TRACE("CSession::OnListenTimeOutEx, confid = " << static_cast<unsigned long>(m_qwConfId) << " this=" << this);
  if (m_pWssConnector == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pWssConnector");
    return;
  }
  ICmTransport* pTransport = m_pWssConnector->GetTransport();
  if (pTransport == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  char* request = reinterpret_cast<char*>(m_pRtspBuf);
  m_pRTSPClient->Reject(request, pTransport);
  Disconnect();
  ArmReconnect(GetRandomInterval(10, 10));
  m_bSsmConnected = false;
  m_bSsmAnswered = false;
  if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_RECONNECTING);
}

// SC_NOT_INITIALIZED stands for a missing transport and SC_FAILURE for one that cannot tell its
// address; callers treat both alike.
int CSession::GetLocalAddr(ICmTransport* aTransport, CCmInetAddr& aAddr) {
  if (aTransport == nullptr) return SC_NOT_INITIALIZED;
  if (aTransport->GetOption(CM_OPT_TRANSPORT_LOCAL_ADDR, &aAddr) != 0) return SC_FAILURE;
  return SC_OK;
}

void CSession::OnRejectByServer() {
  MS_INFO_TRACE("CSession::OnRejectByServer" << " this=" << this);
  if (m_pRTSPClient == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pRTSPClient");
    return;
  }
  m_pRTSPClient->InitRTSPClientMsg(m_pszWssAddr, m_lpFileName, m_dwFileNameLen);
  if (m_pSink) m_pSink->OnSessionStatus(SS_STATUS_RECONNECTING);
  Disconnect();
  // From now on ConnToSSM leaves the location id out. Disconnect does not touch this flag, so the
  // reconnect armed below already asks without it.
  m_bNoLocationId = true;
  ArmReconnect(GetRandomInterval(10, 10));
}

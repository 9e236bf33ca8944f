#include "mediasession/app/SessionDll/CWSSConnector.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mediasession/app/SessionDll/CDataChannelRebuild.h"
#include "mediasession/app/SessionDll/CRTSPClient.h"
#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/common/Mediaconfticket/MediaConfEncrypt.h"
#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_time_value.h"

namespace {

constexpr CmResult kFailure = 10001;
constexpr CmResult kMissingArgument = 10008;
constexpr std::uint32_t kTcpConnection = 0x100001;
constexpr std::uint32_t kTunnelChannelFlag = 4;
constexpr std::uint32_t kDirectChannelFlag = 0;
constexpr std::uint32_t kReceiveBufferLength = 0x100000;
constexpr std::size_t kGuidLength = 36;
constexpr const char* kTunnelPath = "/SmpDsBhgRl";
constexpr const char* kExpires = "Mon, 18 May 1974 00:00:00 GMT";
constexpr const char* kAccept = "application/x-rtsp-tunnelled, */*";

void SetFlag(ICmTransport* aTransport, std::uint32_t aOption) {
  std::uint8_t on = 1;
  if (aTransport != nullptr) aTransport->SetOption(aOption, &on);
}

}  // namespace

CWSSConnector::CWSSConnector(CSession* aSession, CCmChannelManager* aChannelManager,
                             CCmConnectionManager* aConnectionManager)
    : m_pSession(aSession),
      m_pChannelManager(aChannelManager),
      m_pConnectionManager(aConnectionManager),
      m_ctConnectType(CSession::CMRGT_NONE),
      m_pBase64(new CMediaConfEncrypt()) {
  MS_INFO_TRACE("CWSSConnector::CWSSConnector" << " this=" << this);
  char* guid = m_szGuid;
  GetGuid(guid);
}

CWSSConnector::~CWSSConnector() {
  Disconnect();
  delete m_pBase64;
  m_pPostUrl = nullptr;
  m_pGetUrl = nullptr;
  MS_INFO_TRACE("CWSSConnector::~CWSSConnector" << " this=" << this);
}

int CWSSConnector::GetGuid(char*& aBuffer) {
  unsigned char raw[kGuidLength];
  if (!evpwrap::RandomBytes(raw, sizeof raw)) {
    MS_ERROR_TRACE("CWSSConnector::GetGuid(), RAND_bytes() Failed" << " this=" << this);
    return kFailure;
  }
  unsigned char* encoded = nullptr;
  std::uint32_t length = 0;
  if (m_pBase64->Base64(raw, sizeof raw, 1, encoded, length, 0) == 0 && encoded != nullptr &&
      length >= kGuidLength) {
    std::memcpy(m_szGuid, encoded, kGuidLength);
  } else {
    // No id that could be sent; keep the old one rather than raw bytes.
    MS_ERROR_TRACE("CWSSConnector::GetGuid(), Base64() Failed" << " this=" << this);
    return kFailure;
  }
  m_szGuid[kGuidLength] = 0;
  if (aBuffer != m_szGuid && aBuffer != nullptr) std::memcpy(aBuffer, m_szGuid, kGuidLength + 1);
  MS_INFO_TRACE("CWSSConnector::GetGuid()," << m_szGuid << " this=" << this);
  return 0;
}

int CWSSConnector::RenewUUID() {
  char* guid = m_szGuid;
  return GetGuid(guid);
}

int CWSSConnector::SwitchConnectionTypeSSL() {
  MS_INFO_TRACE("CWSSConnector::SwitchConnectionTypeSSL()" << " this=" << this);
  m_ctConnectType = CSession::CMRGT_SSL;
  m_bTcpTried = true;
  m_bHttpTried = true;
  m_bSslTried = false;
  return 0;
}

int CWSSConnector::SwitchConnectType() {
  if (!m_bTcpTried)
    m_bTcpTried = true;
  else if (!m_bHttpTried)
    m_bHttpTried = true;
  else if (!m_bSslTried)
    m_bSslTried = true;
  return 0;
}

int CWSSConnector::GetTransport(ICmTransport*& aOut) {
  if (m_pTestTransport != nullptr) {
    aOut = m_pTestTransport;
    return 0;
  }
  if (m_ctConnectType == CSession::CMRGT_TCP)
    aOut = m_pTCPTransport.Get();
  else if (m_ctConnectType == CSession::CMRGT_HTTP || m_ctConnectType == CSession::CMRGT_SSL)
    aOut = m_pHttpPostChannel.Get();
  return 0;
}

ICmTransport* CWSSConnector::GetTransport() {
  ICmTransport* out = nullptr;
  GetTransport(out);
  return out;
}

int CWSSConnector::SendData(unsigned char* aData, const unsigned& aLength) {
  if (aData == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "lpData");
    return kMissingArgument;
  }
  const bool tcp = m_ctConnectType == CSession::CMRGT_TCP;
  ICmTransport* transport = nullptr;
  if (tcp)
    transport = m_pTCPTransport.Get();
  else if (m_ctConnectType == CSession::CMRGT_HTTP || m_ctConnectType == CSession::CMRGT_SSL)
    transport = m_pHttpPostChannel.Get();
  else
    return 0;
  CCmMessageBlock block(aData, aLength);
  const CmResult cmResult = transport != nullptr ? transport->SendData(block, nullptr) : kFailure;
  if (cmResult != 0) {
    MS_ERROR_TRACE((tcp ? "CWSSConnector::SendData(), SendData() Failed, "
                        : "CWSSConnector::SendData(), SendPrivateData() Failed, ")
                   << "cmResult = " << cmResult << " this=" << this);
    return kFailure;
  }
  return 0;
}

int CWSSConnector::Disconnect() { return Reset(); }

void CWSSConnector::DropChannel(CCmComAutoPtr<ICmChannelHttpClient>& aChannel) {
  if (aChannel) aChannel->Disconnect(0);
  aChannel = nullptr;
}

int CWSSConnector::Reset() {
  if (m_pTCPTransport) m_pTCPTransport->Disconnect(0);
  m_pTCPTransport = nullptr;
  if (m_pTCPConnector) m_pTCPConnector->CancelConnect(0);
  m_pTCPConnector = nullptr;
  DropChannel(m_pHttpPostChannel);
  DropChannel(m_pHttpGetChannel);
  m_getTimer.Cancel(false);
  EndRebuild(1);
  m_bTcpTried = m_bHttpTried = m_bSslTried = false;
  m_bPostHeader = m_bGetHeader = false;
  m_bDirectPost = false;
  return 0;
}

int CWSSConnector::Connect(const char* aAddress, const unsigned short& aPort) {
  MS_INFO_TRACE("CWSSConnector::Connect(), host = " << (aAddress ? aAddress : "") << ", port = " << aPort
                                                    << " this=" << this);
  if (m_bScriptedConnect) return m_scriptedConnectResult;
  if (aAddress == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "lpcAddr");
    return kMissingArgument;
  }
  if (!m_bTcpTried) {
    m_bTcpTried = true;
    MS_INFO_TRACE("CWSSConnector::Connect(), will connect in TCP," << aAddress << ":" << aPort << " this=" << this);
    return TCPConnect(aAddress, aPort);
  }
  if (!m_bHttpTried) {
    m_bHttpTried = true;
    MS_INFO_TRACE("CWSSConnector::Connect(), will connect in HTTP ( 80 )" << " this=" << this);
    return HTTPConnect(aAddress, 80);
  }
  m_bSslTried = true;
  MS_INFO_TRACE("CWSSConnector::Connect(), will connect in SSL" << " this=" << this);
  const unsigned short port = m_pSession != nullptr && m_pSession->IsSpa() ? aPort : 443;
  return HTTPConnect(aAddress, port);
}

int CWSSConnector::TCPConnect(const char* aAddress, const unsigned short& aPort) {
  if (aAddress == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "lpcAddr");
    return kMissingArgument;
  }
  if (m_pTCPTransport) m_pTCPTransport->Disconnect(0);
  if (m_pTCPConnector) m_pTCPConnector->CancelConnect(0);
  m_pTCPConnector = nullptr;
  ICmConnector* connector = nullptr;
  const CmResult cmResult = m_pConnectionManager != nullptr
                                ? m_pConnectionManager->CreateConnectionClient(kTcpConnection, connector)
                                : kFailure;
  if (cmResult != 0 || connector == nullptr) {
    MS_ERROR_TRACE("CWSSConnector::TCPConnect(), CreateConncetionClient() Failed, " << "cmResult = " << cmResult
                                                                                   << " this=" << this);
    return kFailure;
  }
  m_pTCPConnector = connector;
  connector->ReleaseReference();  // the manager's reference; the field holds one
  m_addrServer.Set(aAddress, aPort, true);
  m_wPort = aPort;
  m_pTCPConnector->AsycConnect(this, m_addrServer, nullptr, nullptr);
  return 0;
}

void CWSSConnector::ReportConnect(CmResult aResult) {
  if (m_pSession != nullptr) m_pSession->OnConnect(this, aResult);
}

void CWSSConnector::OnConnectIndication(CmResult aResult, ICmTransport* aTrpt, ICmAcceptorConnectorId* aRequestId) {
  CCmComAutoPtr<CWSSConnector> self(this);
  if (aResult == 0 && aRequestId != nullptr && aRequestId->IsConnector() && aTrpt != nullptr) {
    m_pTCPTransport = aTrpt;
    const CmResult opened = aTrpt->OpenWithSink(this);
    if (opened != 0) {
      MS_ERROR_TRACE("CWSSConnector::OnConnectIndication(), OpenWithSink() Failed, " << "Trpt = " << aTrpt
                                                                                    << " Conn = " << aRequestId
                                                                                    << " this=" << this);
      Disconnect();
      m_bTcpTried = true;
      ReportConnect(kFailure);
      return;
    }
    std::uint32_t length = kReceiveBufferLength;
    aTrpt->SetOption(CM_OPT_TRANSPORT_RCV_BUF_LEN, &length);
    m_ctConnectType = CSession::CMRGT_TCP;
    ReportConnect(0);
    return;
  }
  MS_WARNING_TRACE("CWSSConnector::OnConnectIndication(), Failed to connect " << "Addr = "
                                                                            << m_addrServer.GetIpDisplayName().c_str()
                                                                            << " Port = " << m_wPort
                                                                            << " this=" << this);
  if (CSession::IsSSLCertification(static_cast<long>(aResult))) {
    if (aRequestId == nullptr) {
      MsAssertFailed(__FILE__, __LINE__, "aRequestID");
      return;
    }
    CCmString text;
    CSession::GetSSLCertification(static_cast<long>(aResult), text);
    if (m_pSession != nullptr) m_pSession->OnSSLCertification(static_cast<long>(aResult), text);
    Disconnect();
    if (m_pRTSPClient != nullptr) m_pRTSPClient->ResetRTSPStatus();
    ReportConnect(SC_CERTIFICATE_DECISION);
    return;
  }
  const std::string address = m_addrServer.GetIpDisplayName().c_str();
  Disconnect();
  if (m_pRTSPClient != nullptr) m_pRTSPClient->ResetRTSPStatus();
  m_bTcpTried = true;
  const unsigned short port = 80;
  if (Connect(address.c_str(), port) != 0) ReportConnect(kFailure);
}

int CWSSConnector::CreateChannel(CCmComAutoPtr<ICmChannelHttpClient>& aChannel, CCmHttpUrl* aUrl,
                                 std::uint32_t aFlag) {
  DropChannel(aChannel);
  ICmChannelHttpClient* channel = nullptr;
  const CmResult cmResult = m_pChannelManager != nullptr
                                ? m_pChannelManager->CreateChannelHttpClient(channel, aUrl, aFlag)
                                : kFailure;
  if (cmResult != 0 || channel == nullptr) return cmResult != 0 ? static_cast<int>(cmResult) : kFailure;
  aChannel = channel;
  channel->ReleaseReference();
  return 0;
}

int CWSSConnector::HTTPConnect(const char* aAddress, const unsigned short& aPort) {
  if (aAddress == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "lpcAddr");
    return kMissingArgument;
  }
  m_addrServer.Set(aAddress, aPort, true);
  m_wPort = aPort;
  std::string text = m_bSslTried ? "https://" : "http://";
  text += aAddress;
  text += kTunnelPath;
  CCmHttpUrl* url = nullptr;
  CmResult cmResult = m_pChannelManager != nullptr ? m_pChannelManager->CreateUrl(url, text) : kFailure;
  if (cmResult != 0 || url == nullptr) {
    MS_INFO_TRACE("CWSSConnector::HTTPConnect(), CreateUrl() Failed( Post ), " << "cmResult = " << cmResult
                                                                              << " this=" << this);
    return kFailure;
  }
  m_pPostUrl = url;
  url->ReleaseReference();
  m_pPostUrl->SetNameAndPort(aAddress);
  m_pPostUrl->SetPort(aPort);
  text += m_szGuid;
  url = nullptr;
  cmResult = m_pChannelManager->CreateUrl(url, text);
  if (cmResult != 0 || url == nullptr) {
    MS_INFO_TRACE("CWSSConnector::HTTPConnect(), CreateUrl() Failed( Get ), " << "cmResult = " << cmResult
                                                                             << " this=" << this);
    return kFailure;
  }
  m_pGetUrl = url;
  url->ReleaseReference();
  m_pGetUrl->SetNameAndPort(aAddress);
  m_pGetUrl->SetPort(aPort);
  int rv = CreateChannel(m_pHttpPostChannel, m_pPostUrl.Get(), kTunnelChannelFlag);
  if (rv != 0) {
    MS_INFO_TRACE("CWSSConnector::HTTPConnect(), CreateChannelHttpClient() Failed( Post ), " << "cmResult = " << rv
                                                                                            << " this=" << this);
    return kFailure;
  }
  rv = CreateChannel(m_pHttpGetChannel, m_pGetUrl.Get(), kTunnelChannelFlag);
  if (rv != 0) {
    MS_INFO_TRACE("CWSSConnector::HTTPConnect(), CreateChannelHttpClient() Failed( Get ), " << "cmResult = " << rv
                                                                                           << " this=" << this);
    return kFailure;
  }
  SetFlag(m_pHttpPostChannel.Get(), CM_OPT_TRANSPORT_TUNNEL_315);
  cmResult = m_pHttpPostChannel->AsyncOpen(this);
  if (cmResult != 0) {
    MS_ERROR_TRACE("CWSSConnector::HTTPConnect(), AsyncOpen() Failed, " << "cmResult = " << cmResult
                                                                        << " this=" << this);
    return kFailure;
  }
  return 0;
}

bool CWSSConnector::IsSpa() const { return m_pSession != nullptr && m_pSession->IsSpa(); }

void CWSSConnector::SetSpaHeaders(ICmChannelHttpClient* aChannel) {
  if (!IsSpa()) return;
  aChannel->SetRequestHeader("TND-Redirection-Address", std::string("http://") + m_pSession->GetWssAddrPort());
  aChannel->SetRequestHeader("TND-Redirection-Option", "0");
  aChannel->SetRequestHeader("TND-Location-ID", m_pSession->GetConfId() > 999999 ? CCmString("0")
                                                                                 : m_pSession->GetSpaId());
}

void CWSSConnector::SendPostRequest() {
  ICmChannelHttpClient* post = m_pHttpPostChannel.Get();
  if (post == nullptr) return;
  post->SetRequestMethod("POST");
  post->SetRequestHeader("Pragma", "no-cache");
  post->SetRequestHeader("Expires", kExpires);
  post->SetRequestHeader("Accept", kAccept);
  post->SetRequestHeader("Content-type", "application/x-pncmd");
  post->SetRequestHeader("Content-length", "6720000");
  if (m_pSession != nullptr && m_pSession->IsSpa()) {
    SetSpaHeaders(post);
    SetFlag(post, CM_OPT_TRANSPORT_TUNNEL_312);
  }
  SetFlag(post, CM_OPT_TRANSPORT_TUNNEL_311);
  std::string line = m_szGuid;
  line += "\r\n";
  CCmMessageBlock block(line.data(), static_cast<std::uint32_t>(line.size()));
  post->SendData(block, nullptr);
}

void CWSSConnector::OnConnect(CmResult aResult, ICmChannel* aChannel, long aErrId) {
  MS_INFO_TRACE("CWSSConnector::OnConnect(),result = " << aResult << ", errId=" << aErrId << " this=" << this);
  CCmComAutoPtr<CWSSConnector> self(this);
  if (aResult == 0) {
    std::uint32_t length = kReceiveBufferLength;
    const CmResult cmResult = aChannel != nullptr ? aChannel->SetOption(CM_OPT_TRANSPORT_RCV_BUF_LEN, &length)
                                                  : kFailure;
    if (cmResult != 0) {
      MS_ERROR_TRACE("CWSSConnector::OnConnect(), SetOption() Failed, " << "cmResult = " << cmResult
                                                                        << " this=" << this);
      DropChannel(m_pHttpPostChannel);
      return;
    }
    m_ctConnectType = m_bSslTried ? CSession::CMRGT_SSL : CSession::CMRGT_HTTP;
    if (!m_bPostHeader) {
      SendPostRequest();
      m_bPostHeader = true;
      if (m_pSession != nullptr && m_pSession->IsSpa()) SetFlag(m_pHttpGetChannel.Get(), CM_OPT_TRANSPORT_TUNNEL_315);
      if (m_bDirectPost) {
        const int rv = CreateChannel(m_pHttpGetChannel, m_pGetUrl.Get(), kDirectChannelFlag);
        if (rv != 0) {
          MS_ERROR_TRACE("CWSSConnector::OnConnect(), create channel Failed, " << "cmResult = " << rv
                                                                               << " this=" << this);
          return;
        }
      }
      const CmResult opened = m_pHttpGetChannel ? m_pHttpGetChannel->AsyncOpen(this) : kFailure;
      if (opened != 0) {
        MS_ERROR_TRACE("CWSSConnector::OnConnect(), SendData() Failed, " << "cmResult = " << opened
                                                                         << " this=" << this);
        if (aChannel != nullptr) aChannel->Disconnect(0);
        ReportConnect(kFailure);
      }
      return;
    }
    if (!m_bGetHeader) m_getTimer.Schedule(this, CCmTimeValue(0, 500000), 1);
    return;
  }
  if (m_pRTSPClient != nullptr) m_pRTSPClient->ResetRTSPStatus();
  if (CSession::IsSSLCertification(static_cast<long>(aResult))) {
    if (aErrId == -1) {
      MsAssertFailed(__FILE__, __LINE__, "errId != -1");
      return;
    }
    CCmString text;
    CSession::GetSSLCertification(aErrId, text);
    if (m_pSession != nullptr) m_pSession->OnSSLCertification(static_cast<long>(aResult), text);
    ReportConnect(SC_CERTIFICATE_DECISION);
    return;
  }
  const std::string address = m_addrServer.GetIpDisplayName().c_str();
  if (!m_bHttpTried || !m_bSslTried) {
    const unsigned short port = !m_bHttpTried ? 80 : 443;
    if (Connect(address.c_str(), port) != 0) ReportConnect(kFailure);
    return;
  }
  if (m_pSession != nullptr && m_pSession->IsSpa() && !m_bDirectPost && aChannel != nullptr &&
      aChannel == m_pHttpPostChannel.Get()) {
    if (CreateChannel(m_pHttpPostChannel, m_pPostUrl.Get(), kDirectChannelFlag) == 0 &&
        m_pHttpPostChannel->AsyncOpen(this) == 0) {
      m_bDirectPost = true;
      MS_INFO_TRACE("CWSSConnector::OnConnect() Post,try direct connection for SPA." << " this=" << this);
      return;
    }
  }
  ReportConnect(kFailure);
}

void CWSSConnector::SetGetRequest(ICmChannelHttpClient* aChannel) {
  if (aChannel == nullptr) return;
  aChannel->SetRequestMethod("GET");
  aChannel->SetRequestHeader("Expires", kExpires);
  aChannel->SetRequestHeader("Pragma", "no-cache");
  aChannel->SetRequestHeader("Accept", kAccept);
  SetSpaHeaders(aChannel);
}

void CWSSConnector::OnTimer(CCmTimerWrapperID* aId) {
  if (aId != &m_getTimer || !m_bPostHeader || m_bGetHeader || !m_pHttpGetChannel) return;
  ICmChannelHttpClient* get = m_pHttpGetChannel.Get();
  SetGetRequest(get);
  SetFlag(get, CM_OPT_TRANSPORT_TUNNEL_312);
  CCmMessageBlock empty(0u);
  const CmResult cmResult = get->SendData(empty, nullptr);
  if (cmResult != 0) {
    MS_ERROR_TRACE("CWSSConnector::OnConnect(), SendData() Failed, " << "cmResult = " << cmResult
                                                                     << " this=" << this);
    CCmComAutoPtr<CWSSConnector> self(this);
    ReportConnect(kFailure);
  }
}

void CWSSConnector::OnReceive(CCmMessageBlock& aData, ICmTransport* aTrpt, void*) {
  if (aTrpt == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  if (aTrpt != m_pTCPTransport.Get() && aTrpt != m_pHttpGetChannel.Get() && aTrpt != m_pHttpPostChannel.Get()) {
    MsAssertFailed(__FILE__, __LINE__,
                   "(pTransport == m_pTCPTransport.Get()) || (pTransport == m_pHttpGetChannel.Get()) || "
                   "(pTransport == m_pHttpPostChannel.Get())");
    return;
  }
  CCmComAutoPtr<CWSSConnector> self(this);
  const bool tunnelHttp = m_ctConnectType == CSession::CMRGT_HTTP || m_ctConnectType == CSession::CMRGT_SSL;
  const bool confirming = m_bPostHeader && !m_bGetHeader;
  if (confirming) {
    if (!tunnelHttp) {
      MsAssertFailed(__FILE__, __LINE__,
                     "m_ctConnectType == CSession::CMRGT_HTTP || m_ctConnectType == CSession::CMRGT_SSL");
      return;
    }
    long status = 0;
    if (m_pHttpGetChannel) m_pHttpGetChannel->GetResponseStatus(status);
    if (status != 200) {
      if (m_pSession != nullptr) m_pSession->OnReceiveWSSResponseStatus(status);
      return;
    }
  }
  const std::uint32_t length = aData.GetChainedLength();
  if (length == 0) {
    MS_WARNING_TRACE("CWSSConnector::OnReceive(), Data length = 0" << " this=" << this);
    return;
  }
  if (!confirming) {
    if (m_pSession != nullptr) m_pSession->OnRecvDataEx(aData);
    return;
  }
  std::uint8_t answer = 0;
  if (!TakeTunnelAnswer(m_confirmBytes, aData.GetTopLevelReadPtr(), aData.GetTopLevelLength(), answer)) return;
  if (answer == 0) {
    m_bGetHeader = true;
    ReportConnect(0);
    return;
  }
  MS_ERROR_TRACE("CWSSConnector::OnReceive(), Recv msg from server, msg != 200" << " this=" << this);
  if (m_bSslTried) {
    Reset();
    ReportConnect(kFailure);
    return;
  }
  DropChannel(m_pHttpPostChannel);
  DropChannel(m_pHttpGetChannel);
  m_bPostHeader = m_bGetHeader = false;
  const std::string address = m_addrServer.GetIpDisplayName().c_str();
  const unsigned short port = 443;
  if (Connect(address.c_str(), port) != 0) ReportConnect(kFailure);
}

void CWSSConnector::OnSend(ICmTransport*, void*) {
  if (m_pSession != nullptr) m_pSession->OnResend(this);
}

void CWSSConnector::OnDisconnect(CmResult aReason, ICmTransport*) {
  CCmComAutoPtr<CWSSConnector> self(this);
  Disconnect();
  if (m_pSession != nullptr) m_pSession->OnDisconnect(this, aReason);
}

int CWSSConnector::Rebuild() {
  if (!m_pHttpGetChannel || !m_bPostHeader || !m_bGetHeader) {
    MS_WARNING_TRACE("CWSSConnector::Rebuild, Not Supported, PostHeader: " << (m_bPostHeader ? 1 : 0)
                                                                           << ", GetHeader: " << (m_bGetHeader ? 1 : 0)
                                                                           << ", GetChannel: "
                                                                           << m_pHttpGetChannel.Get()
                                                                           << " this=" << this);
    return kFailure;
  }
  if (m_pRebuildEngine != nullptr) {
    MS_WARNING_TRACE("CWSSConnector::Rebuild, One Rebuild Processing, " << static_cast<void*>(m_pRebuildEngine)
                                                                        << " this=" << this);
    return kFailure;
  }
  CCmComAutoPtr<CWSSConnector> self(this);
  m_pRebuildEngine = new CDataChannelRebuild(this);
  // A failed start has reported, and the rebuild is gone, when this returns.
  return m_pRebuildEngine->Connect();
}

void CWSSConnector::EndRebuild(signed char aDisconnectChannel) {
  CDataChannelRebuild* rebuild = m_pRebuildEngine;
  if (rebuild == nullptr) return;
  m_pRebuildEngine = nullptr;
  rebuild->Disconnect(aDisconnectChannel);
  delete rebuild;
}

void CWSSConnector::OnRebuild(unsigned aResult, ICmChannelHttpClient* aChannel) {
  if (m_pRebuildEngine == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pRebuildEngine");
    return;
  }
  if (aResult == 1 && aChannel != nullptr) {
    // Its answer must come here before the rebuild goes; a channel that
    // cannot move is dropped and the old GET stays.
    CCmComAutoPtr<ICmChannelHttpClient> channel(aChannel);
    const CmResult cmResult = aChannel->OpenWithSink(this);
    if (cmResult == 0) {
      DropChannel(m_pHttpGetChannel);
      m_pHttpGetChannel = aChannel;
      EndRebuild(0);
      return;
    }
    MS_ERROR_TRACE("CWSSConnector::OnRebuild, OpenWithSink Failed, " << cmResult << " this=" << this);
  }
  if (aResult == 1 && aChannel == nullptr) MS_ERROR_TRACE("CWSSConnector::OnRebuild, Channel Null" << " this=" << this);
  EndRebuild(1);
}

char* CWSSConnector::RtspStrChr(char* aStart, unsigned aLength, char aChar) {
  if (aStart == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pStart");
    return nullptr;
  }
  return static_cast<char*>(std::memchr(aStart, aChar, aLength));
}

bool CWSSConnector::TakeTunnelAnswer(std::string& aPending, const std::uint8_t* aData, std::uint32_t aLength,
                                     std::uint8_t& aAnswer) {
  if (aData == nullptr) return false;
  const std::size_t take = std::min<std::size_t>(aLength, 3 - std::min<std::size_t>(aPending.size(), 3));
  aPending.append(reinterpret_cast<const char*>(aData), take);
  if (aPending.size() < 3) return false;
  aAnswer = static_cast<std::uint8_t>(aPending[2]);
  aPending.clear();
  return true;
}

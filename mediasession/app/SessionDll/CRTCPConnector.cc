/*
 * Connects to the RTCP port, passes received data to the session and sends the session's data out.
 * On the UDP path Connect calls NonHttpConnect, whose result arrives in OnConnectIndication; the
 * transport is then opened with this object as sink and the session is told. HttpConnect is a
 * separate entry that opens an HTTP channel and gets its result in OnConnect. SendData chooses
 * between the two by the type that Connect recorded, not by which one is open. Callbacks that may
 * lead the session to drop this object hold a reference to it while they run.
 */
#include "mediasession/app/SessionDll/CRTCPConnector.h"

#include <string>

#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_message_block.h"

namespace {

constexpr CmResult kFailure = 10001;
constexpr std::uint32_t kUdpConnection = 2;
constexpr std::uint32_t kTcpConnection = 0x100001;
constexpr std::uint32_t kRtcpChannelFlag = 2;

}  // namespace

CRTCPConnector::CRTCPConnector(CSession* aSession, CCmChannelManager* aChannelManager,
                               CCmConnectionManager* aConnectionManager)
    : m_pSession(aSession),
      m_pChannelManager(aChannelManager),
      m_pConnectionManager(aConnectionManager),
      m_dwConnectType(CSession::CMRGT_NONE) {
  MS_INFO_TRACE("CRTCPConnector::CRTCPConnector" << " this=" << this);
}

// Disconnect closes whatever is still open, so that no transport or channel is left with this
// object as its sink.
CRTCPConnector::~CRTCPConnector() {
  Disconnect();
  m_pUrl = nullptr;
  MS_INFO_TRACE("CRTCPConnector::~CRTCPConnector" << " this=" << this);
}

// For a type other than CMRGT_UDP a return of 0 means only that the type was recorded; no
// connection is started and no callback follows. The recorded type later steers SendData.
int CRTCPConnector::Connect(const char* aAddress, const unsigned short& aPort, unsigned aType) {
  MS_INFO_TRACE("CRTCPConnector::Connect(),addr = " << (aAddress ? aAddress : "") << ",port = " << aPort
                                                    << ",type = " << aType << " this=" << this);
  m_dwConnectType = aType;
  if (aType != CSession::CMRGT_UDP) return 0;
  MS_INFO_TRACE("CRTCPConnector::Connect(), will connect in UDP" << " this=" << this);
  return NonHttpConnect(aAddress, aPort, CSession::CMRGT_UDP);
}

// A return of 0 means the attempt has started, not that it succeeded. UDP and TCP get a fresh
// connector on each call, while another type reuses the one already held and fails if there is
// none.
int CRTCPConnector::NonHttpConnect(const char* aAddress, const unsigned short& aPort, unsigned aType) {
  MS_INFO_TRACE("CRTCPConnector::NonHttpConnect() addr = " << (aAddress ? aAddress : "") << ",port = " << aPort
                                                           << ",type = " << aType << " this=" << this);
  // An attempt still pending is cancelled first, so that its late result is not taken for that of
  // the new one.
  if (m_pConnector) m_pConnector->CancelConnect(0);
  if (aType == CSession::CMRGT_UDP || aType == CSession::CMRGT_TCP) {
    m_pConnector = nullptr;
    ICmConnector* connector = nullptr;
    const CmResult rv =
        m_pConnectionManager != nullptr
            ? m_pConnectionManager->CreateConnectionClient(aType == CSession::CMRGT_UDP ? kUdpConnection
                                                                                        : kTcpConnection,
                                                           connector)
            : kFailure;
    if (rv != 0 || connector == nullptr) {
      MS_ERROR_TRACE("CRTCPConnector::NonHttpConnect(), CreateConnectionClient() Failed, " << "cmResult = " << rv
                                                                                          << " this=" << this);
      return kFailure;
    }
    m_pConnector = connector;
    connector->ReleaseReference();  // the manager's reference; m_pConnector holds one
  }
  if (!m_pConnector) return kFailure;
  // Starts from an empty address so that nothing of an earlier target remains. If the text cannot
  // be set, the connector is dropped too, and HasConnector then returns false.
  m_serverAddr = CCmInetAddr();
  if (m_serverAddr.Set(aAddress, aPort, true) != 0) {
    MS_ERROR_TRACE("CRTCPConnector::NonHttpConnect(), bad address" << " this=" << this);
    m_pConnector = nullptr;
    return kFailure;
  }
  m_wPort = aPort;
  // The connector may call back at once; keep it alive for the call.
  CCmComAutoPtr<ICmConnector> connector(m_pConnector.Get());
  connector->AsycConnect(this, m_serverAddr, nullptr, nullptr);
  return 0;
}

int CRTCPConnector::HttpConnect(const char* aAddress, const unsigned short& aPort) {
  MS_INFO_TRACE("CRTCPConnector::HttpConnect()" << " this=" << this);
  if (m_pUrl) {
    m_pUrl->SetNameAndPort(aAddress ? aAddress : "");
  } else {
    CCmHttpUrl* url = nullptr;
    const CmResult rv = m_pChannelManager != nullptr
                            ? m_pChannelManager->CreateUrl(url, std::string("http://") + (aAddress ? aAddress : ""))
                            : kFailure;
    if (rv != 0 || url == nullptr) {
      MS_INFO_TRACE("CRTCPConnector::HttpConnect(), CreateUrl() Failed, " << rv << " this=" << this);
      return kFailure;
    }
    m_pUrl = url;
    // Drops the reference received from CreateUrl, since m_pUrl holds its own.
    url->ReleaseReference();
  }
  m_pUrl->SetPort(aPort);
  // The old channel is disconnected before its replacement is created, so only one channel at a
  // time reports to this sink.
  if (m_pHttpChannel) {
    m_pHttpChannel->Disconnect(0);
    m_pHttpChannel = nullptr;
  }
  ICmChannelHttpClient* channel = nullptr;
  CmResult rv = m_pChannelManager->CreateChannelHttpClient(channel, m_pUrl.Get(), kRtcpChannelFlag);
  if (rv != 0 || channel == nullptr) {
    MS_INFO_TRACE("CRTCPConnector::HttpConnect(), CreateChannelHttpClient() Failed, " << rv << " this=" << this);
    return kFailure;
  }
  m_pHttpChannel = channel;
  channel->ReleaseReference();
  rv = m_pHttpChannel->AsyncOpen(this);
  if (rv != 0) {
    MS_ERROR_TRACE("CRTCPConnector::HttpConnect(), AsyncOpen() Failed, " << rv << " this=" << this);
    return kFailure;
  }
  return 0;
}

// Lends the pointer without adding a reference. It is null, still with a return of 0, until a UDP
// connection is up and again after Disconnect.
int CRTCPConnector::GetUDPTransport(ICmTransport*& aOut) {
  aOut = m_pUdpTransport.Get();
  return 0;
}

// Can be called repeatedly, because each member is cleared once it is closed and a null one is
// skipped. The URL and the recorded type survive.
int CRTCPConnector::Disconnect() {
  if (m_pUdpTransport) {
    m_pUdpTransport->Disconnect(0);
    m_pUdpTransport = nullptr;
  }
  if (m_pConnector) {
    m_pConnector->CancelConnect(0);
    m_pConnector = nullptr;
  }
  if (m_pHttpChannel) {
    m_pHttpChannel->Disconnect(0);
    m_pHttpChannel = nullptr;
  }
  return 0;
}

int CRTCPConnector::SendData(unsigned char* aData, const unsigned& aLength) {
  CCmMessageBlock block(aData, aLength);
  // Preset to failure, so that a missing channel or transport takes the same error path as a
  // failed send.
  CmResult cmResult = kFailure;
  if (m_dwConnectType == CSession::CMRGT_HTTP) {
    MS_INFO_TRACE("CRTCPConnector::SendData(), SendData() in HTTP" << " this=" << this);
    if (m_pHttpChannel) cmResult = m_pHttpChannel->SendData(block, nullptr);
  } else if (m_pUdpTransport) {
    cmResult = m_pUdpTransport->SendData(block, nullptr);
  }
  if (cmResult != 0) {
    MS_ERROR_TRACE("CRTCPConnector::SendData(), SendData() Failed, " << "cmResult = " << cmResult << " this=" << this);
    return kFailure;
  }
  return 0;
}

// A failed attempt is logged and its connector dropped, but the session hears only of success;
// HasConnector tells the two apart afterwards.
void CRTCPConnector::OnConnectIndication(CmResult aResult, ICmTransport* aTransport, ICmAcceptorConnectorId* aId) {
  MS_INFO_TRACE("CRTCPConnector::OnConnectIndication(),result = " << aResult << ",pTransport = "
                                                                  << static_cast<void*>(aTransport) << " this=" << this);
  // The session or the released connector may drop the last outside reference to this object
  // during the call.
  CCmComAutoPtr<CRTCPConnector> self(this);
  if (aResult == 0 && aId != nullptr && aId->IsConnector() && aTransport != nullptr) {
    // Stored before the session is told, so that the session can send or call GetUDPTransport from
    // within its OnConnect.
    m_pUdpTransport = aTransport;
    if (m_pUdpTransport->OpenWithSink(this) == 0) {
      m_pSession->OnConnect(this, 0);
      return;
    }
    MS_WARNING_TRACE("CRTCPConnector::OnConnectIndication(), OpenWithSink() Failed, "
                     << "Trpt = " << static_cast<void*>(aTransport) << " Conn = "
                     << static_cast<void*>(m_pConnector.Get()) << " this=" << this);
    m_pUdpTransport = nullptr;
    m_pConnector = nullptr;
    return;
  }
  MS_WARNING_TRACE("CRTCPConnector::OnConnectIndication(), Failed to connect "
                   << "Addr = " << m_serverAddr.GetIpDisplayName().c_str() << " Port = " << m_wPort
                   << " this=" << this);
  m_pUdpTransport = nullptr;
  m_pConnector = nullptr;
}

void CRTCPConnector::OnReceive(CCmMessageBlock& aData, ICmTransport*, void*) {
  CCmComAutoPtr<CRTCPConnector> self(this);
  m_pSession->OnReceiveRTCPCmd(aData);
}

void CRTCPConnector::OnSend(ICmTransport*, void*) {
  MS_INFO_TRACE("CRTCPConnector::OnSend()" << " this=" << this);
  m_pSession->OnResend(this);
}

void CRTCPConnector::OnDisconnect(CmResult aReason, ICmTransport*) {
  MS_INFO_TRACE("CRTCPConnector::OnDisconnect(),aReason = " << aReason << " this=" << this);
  // Keeps this object alive through both calls below. Everything is closed before the session
  // hears of it, so the session finds no stale transport and nothing it opens in the callback gets
  // closed here.
  CCmComAutoPtr<CRTCPConnector> self(this);
  Disconnect();
  m_pSession->OnDisconnect(this, aReason);
}

// Result of HttpConnect. Unlike the UDP path, it passes failures on to the session as well.
void CRTCPConnector::OnConnect(CmResult aResult, ICmChannel*, long) {
  MS_INFO_TRACE("CRTCPConnector::OnConnect(),reason = " << aResult << " this=" << this);
  m_pSession->OnConnect(this, aResult);
}

/*
 * Connects to a server over UDP and hands the session the audio that comes back. StartListen
 * begins an asynchronous connect; once a transport arrives, the acceptor wraps it in a fresh
 * CTcpUdpTransportSink, which sends an identifying packet and then reports connect, data and
 * disconnect to the acceptor, and so to the session. CHttpChannelSink feeds the same three reports
 * from an HTTP channel opened by one expected peer. Address, port and conference id must be set
 * before the connect completes, because the sink takes them at that moment. Sinks are reference
 * counted and guard themselves while they report, since a report can end in their release.
 */
#include "mediasession/app/SessionDll/CAudioStreamAcceptor.h"

#include <cstring>

#include "mediasession/app/SessionDll/CRTSPClient.h"
#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/app/SessionDll/IStreamingSession.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_message_block.h"

namespace {

constexpr std::uint32_t kUdpConnection = 2;
// Returned for an unknown listen type, a missing connection manager, a failed connector creation
// or a bad address; 0 stands for success.
constexpr std::uint32_t kFailure = 10001;
constexpr std::uint16_t kHttpPort = 80;

}  // namespace

CTcpUdpTransportSink::CTcpUdpTransportSink(CAudioStreamAcceptor* aAcceptor, const char* aAddress,
                                           std::uint16_t aPort, std::uint32_t aConfId)
    : m_pAcceptor(aAcceptor), m_wPort(aPort), m_dwConfId(aConfId) {
  m_serverAddr.Set(aAddress != nullptr ? aAddress : "", aPort, true);
}

CTcpUdpTransportSink::~CTcpUdpTransportSink() { Close(); }

// The member is emptied before Disconnect, so a nested call finds nothing left to do, while the
// local reference keeps the transport alive to the end. Calling it again is harmless, which lets
// the destructor, the acceptor and OnDisconnect all use it.
void CTcpUdpTransportSink::Close() {
  if (m_pTransport) {
    CCmComAutoPtr<ICmTransport> transport(m_pTransport.Get());
    m_pTransport = nullptr;
    transport->Disconnect(0);
  }
}

void CTcpUdpTransportSink::OnConnectIndication(CmResult aResult, ICmTransport* aTransport, ICmAcceptorConnectorId*) {
  MS_INFO_TRACE("CTcpUdpTransportSink::OnConnectIndication(),result = " << aResult << ",pTransport = "
                                                                         << static_cast<void*>(aTransport)
                                                                         << " this=" << this);
  // Stored ahead of the checks so that Close() can disconnect it on each failure path; with a null
  // transport Close() does nothing.
  m_pTransport = aTransport;
  if (aResult != 0 || aTransport == nullptr) {
    Close();
    return;
  }
  CCmInetAddr peer;
  CmResult rv = aTransport->GetOption(CM_OPT_TRANSPORT_PEER_ADDR, &peer);
  if (rv != 0) {
    MS_ERROR_TRACE("CTcpUdpTransportSink::OnConnectIndication(), GetOption() Failed, " << "cmResult = " << rv
                                                                                       << " this=" << this);
    Close();
    return;
  }
  rv = aTransport->OpenWithSink(this);
  if (rv != 0) {
    MS_ERROR_TRACE("CTcpUdpTransportSink::OnConnectIndication(), OpenWithSink() Failed " << "cmResult = " << rv
                                                                                        << " this=" << this);
    Close();
    // This makes the acceptor drop its reference to the sink. The sink survives because the
    // acceptor's OnConnectIndication, which called it, still holds one.
    m_pAcceptor->OnRemoteDisconnect(rv);
    return;
  }
  // Built from the conference id and the RTSP session id, so SetRTSPSessionId must have run
  // before. It goes out before the session hears of the connection.
  CStreamingClientUdpConnection packet(m_dwConfId, m_dwSessionId);
  if (packet.m_pBlock != nullptr) aTransport->SendData(*packet.m_pBlock, nullptr);
  m_pAcceptor->OnRemoteConnect(0);
}

void CTcpUdpTransportSink::OnReceive(CCmMessageBlock& aData, ICmTransport*, void*) {
  // After Close() any block still on its way is dropped.
  if (!m_pTransport) return;
  CCmInetAddr local;
  const CmResult rv = m_pTransport->GetOption(CM_OPT_TRANSPORT_LOCAL_ADDR, &local);
  if (rv != 0) {
    MS_WARNING_TRACE("CTcpUdpTransportSink::OnReceive(), GetOption() Failed, " << "cmResult = " << rv
                                                                               << " this=" << this);
    return;
  }
  // If the session answers the data by stopping the acceptor, m_pSink is cleared; this reference
  // keeps the sink alive until the call returns.
  CCmComAutoPtr<CTcpUdpTransportSink> self(this);
  m_pAcceptor->OnRemoteDataReceive(aData, local.GetPort());
}

void CTcpUdpTransportSink::OnSend(ICmTransport*, void*) {
  MS_INFO_TRACE("CTcpUdpTransportSink::OnSend()" << " this=" << this);
}

void CTcpUdpTransportSink::OnDisconnect(CmResult aReason, ICmTransport* aTrpt) {
  MS_INFO_TRACE("CTcpUdpTransportSink::OnDisconnect(),reason = " << aReason << "pTransport = "
                                                                  << static_cast<void*>(aTrpt) << " this=" << this);
  // OnRemoteDisconnect clears the acceptor's m_pSink, which may be the last other reference.
  CCmComAutoPtr<CTcpUdpTransportSink> self(this);
  Close();
  m_pAcceptor->OnRemoteDisconnect(aReason);
}

// The sink holds a reference to itself, so it needs no owner: it lives until Finish() gives that
// reference back after a refusal, a failed open or a disconnect.
CHttpChannelSink::CHttpChannelSink(CAudioStreamAcceptor* aAcceptor, const char* aAddress) : m_pAcceptor(aAcceptor) {
  m_expectedPeer.Set(aAddress != nullptr ? aAddress : "", kHttpPort, true);
  AddReference();
  m_bHeld = true;
}

CHttpChannelSink::~CHttpChannelSink() {
  if (m_pChannel) {
    CCmComAutoPtr<ICmChannelHttpServer> channel(m_pChannel.Get());
    m_pChannel = nullptr;
    channel->Disconnect(0);
  }
}

// The flag lets the reference be given back only once. It is cleared first because the release may
// destroy the object, so a caller without its own reference must not touch a member afterwards.
void CHttpChannelSink::Finish() {
  if (!m_bHeld) return;
  m_bHeld = false;
  ReleaseReference();
}

// The types must match before either address is read as IPv4 or IPv6. The port counts too: the
// expected address coming from port 80 is accepted, the same address from port 8080 is not.
bool CHttpChannelSink::IsExpectedPeer(const CCmInetAddr& aPeer) const {
  // An address text that is no numeric address names no peer.
  if (!m_expectedPeer.IsResolved() || aPeer.GetType() != m_expectedPeer.GetType()) return false;
  if (aPeer.IsIpv4()) {
    return aPeer.GetIpv4SockAddr().sin_addr.s_addr == m_expectedPeer.GetIpv4SockAddr().sin_addr.s_addr &&
           aPeer.GetPort() == m_expectedPeer.GetPort();
  }
  // All 16 bytes of the IPv6 address are compared; scope and flow information play no part.
  return aPeer.GetPort() == kHttpPort && std::memcmp(&aPeer.GetIpv6SockAddr().sin6_addr,
                                                     &m_expectedPeer.GetIpv6SockAddr().sin6_addr, 16) == 0;
}

void CHttpChannelSink::OnServerCreation(ICmChannelHttpServer* aServer) {
  CCmInetAddr peer;
  // A null server or a peer that cannot be read is treated like a stranger.
  const bool known = aServer != nullptr && aServer->GetOption(CM_OPT_TRANSPORT_PEER_ADDR, &peer) == 0;
  if (!known || !IsExpectedPeer(peer)) {
    MS_WARNING_TRACE("CHttpChannelSink::OnServerCreation, Reject connecting( Addr =" << peer.GetIpDisplayName().c_str()
                                                                                      << ", Port = " << peer.GetPort()
                                                                                      << " )" << " this=" << this);
    Finish();
    return;
  }
  // Set before the open, because OnReceive and OnDisconnect accept only events whose transport
  // equals m_pChannel. If the open fails, the destructor disconnects the channel.
  m_pChannel = aServer;
  const CmResult rv = aServer->OpenWithSink(this);
  if (rv != 0) {
    // Nothing can arrive on it: the channel goes, and the acceptor hears nothing.
    MS_ERROR_TRACE("CHttpChannelSink::OnServerCreation, OpenWithSink() Failed " << "cmResult = " << rv
                                                                               << " this=" << this);
    Finish();
    return;
  }
  CCmComAutoPtr<CHttpChannelSink> self(this);
  m_pAcceptor->OnRemoteConnect(0);
}

void CHttpChannelSink::OnReceive(CCmMessageBlock& aData, ICmTransport* aTrpt, void*) {
  MS_INFO_TRACE("CHttpChannelSink::OnDataArrival()" << " this=" << this);
  if (aTrpt == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport");
    return;
  }
  if (!m_pChannel || aTrpt != m_pChannel.Get()) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport == m_pChannel.Get()");
    return;
  }
  CCmComAutoPtr<CHttpChannelSink> self(this);
  m_pAcceptor->OnRemoteDataReceive(aData, kHttpPort);
}

void CHttpChannelSink::OnSend(ICmTransport*, void*) { MS_INFO_TRACE("CHttpChannelSink::OnSend()" << " this=" << this); }

void CHttpChannelSink::OnDisconnect(CmResult aReason, ICmTransport* aTrpt) {
  MS_INFO_TRACE("CHttpChannelSink::OnStopChannel()" << " this=" << this);
  if (!m_pChannel || aTrpt != m_pChannel.Get()) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport == m_pChannel.Get()");
    return;
  }
  CCmComAutoPtr<CHttpChannelSink> self(this);
  // The acceptor is told while the sink still holds its own reference; Finish() then gives that
  // up, and the object can go when self leaves scope.
  m_pAcceptor->OnRemoteDisconnect(aReason);
  Finish();
}

CAudioStreamAcceptor::CAudioStreamAcceptor(CSession* aSession, CCmConnectionManager* aConnectionManager,
                                           CCmChannelManager* aChannelManager, CCmTimeValue* aTimeOut)
    : m_pSession(aSession),
      m_pConnectionManager(aConnectionManager),
      m_pChannelManager(aChannelManager),
      m_pTimeOut(aTimeOut),
      m_dwType(CSession::CMRGT_NONE) {}

CAudioStreamAcceptor::~CAudioStreamAcceptor() {
  MS_INFO_TRACE("CAudioStreamAcceptor::~CAudioStreamAcceptor()" << " this=" << this);
  // The timer and the pending connect both report to this object, so they are cancelled before it
  // goes.
  m_timer.Cancel();
  if (m_pSink) {
    m_pSink->Close();
    m_pSink = nullptr;
  }
  if (m_pConnector) {
    m_pConnector->CancelConnect(0);
    m_pConnector = nullptr;
  }
}

// This address, like the port and conference id below, goes into the sink made on connect. The
// target of the connect comes from the arguments of StartListen instead.
void CAudioStreamAcceptor::SetAddr(const char* aAddress) {
  MS_INFO_TRACE("CAudioStreamAcceptor::SetAddr(),addr = " << (aAddress ? aAddress : "") << " this=" << this);
  m_pszAddr = aAddress;
}

void CAudioStreamAcceptor::SetPort(const std::uint16_t& aPort) {
  MS_INFO_TRACE("CAudioStreamAcceptor::SetPort(),port = " << aPort << " this=" << this);
  m_wPort = aPort;
}

void CAudioStreamAcceptor::SetConfID(const std::uint32_t& aConfId) {
  MS_INFO_TRACE("CAudioStreamAcceptor::SetConfID(),conf id = " << aConfId << " this=" << this);
  m_dwConfId = aConfId;
}

void CAudioStreamAcceptor::SetTimeOut(CCmTimeValue* aTimeOut) {
  MS_INFO_TRACE("CAudioStreamAcceptor::SetTimeOut()" << " this=" << this);
  m_pTimeOut = aTimeOut;
}

std::uint32_t CAudioStreamAcceptor::StartListen(const std::uint32_t& aType, const char* aAddress,
                                                const std::uint16_t& aPort) {
  MS_INFO_TRACE("CAudioStreamAcceptor::StartListen(),dwType = " << aType << ",addr = " << (aAddress ? aAddress : "")
                                                                << ",port = " << aPort << " this=" << this);
  switch (aType) {
    case CSession::CMRGT_UDP:
      return StartUDPListen(aAddress, aPort);
    case CSession::CMRGT_TCP:
      MS_INFO_TRACE("CAudioStreamAcceptor::StartListen(), will listen in TCP" << " this=" << this);
      return 0;
    case CSession::CMRGT_HTTP:
      MS_INFO_TRACE("CAudioStreamAcceptor::StartListen(), will listen in HTTP" << " this=" << this);
      return 0;
    case CSession::CMRGT_SSL:
      MS_INFO_TRACE("CAudioStreamAcceptor::StartListen(), will listen in SSL" << " this=" << this);
      return 0;
    default:
      return kFailure;
  }
}

// A result of 0 means the connect was started, not that it succeeded; the outcome arrives in
// OnConnectIndication. An earlier connect is cancelled first, so one connector is held at a time.
std::uint32_t CAudioStreamAcceptor::StartUDPListen(const char* aAddress, const std::uint16_t& aPort) {
  MS_INFO_TRACE("CAudioStreamAcceptor::StartUDPListen(),addr = " << (aAddress ? aAddress : "") << ",port = " << aPort
                                                                 << " this=" << this);
  if (m_pConnector) {
    m_pConnector->CancelConnect(0);
    m_pConnector = nullptr;
  }
  ICmConnector* connector = nullptr;
  const CmResult rv = m_pConnectionManager != nullptr
                          ? m_pConnectionManager->CreateConnectionClient(kUdpConnection, connector)
                          : kFailure;
  if (rv != 0 || connector == nullptr) {
    MS_ERROR_TRACE("CAudioStreamAcceptor::StartUDPListen(), CreateConncetionClient() Failed, " << "cmResult = " << rv
                                                                                             << " this=" << this);
    return kFailure;
  }
  // Must come before the release below, or the count could reach zero and destroy the connector.
  m_pConnector = connector;
  connector->ReleaseReference();  // the manager's reference; m_pConnector holds one
  m_peerAddr = CCmInetAddr();
  if (m_peerAddr.Set(aAddress != nullptr ? aAddress : "", aPort, true) != 0) {
    MS_ERROR_TRACE("CAudioStreamAcceptor::StartUDPListen(), bad address" << " this=" << this);
    m_pConnector = nullptr;
    return kFailure;
  }
  // Should a callback during the call start a new listen, m_pConnector would be cleared; this
  // reference keeps the connector alive until AsycConnect returns.
  CCmComAutoPtr<ICmConnector> keep(m_pConnector.Get());
  keep->AsycConnect(this, m_peerAddr, nullptr, nullptr);
  return 0;
}

std::uint32_t CAudioStreamAcceptor::StopListen() { return Reset(); }

std::uint32_t CAudioStreamAcceptor::Reset() {
  if (m_pSink) {
    CCmComAutoPtr<CTcpUdpTransportSink> sink(m_pSink.Get());
    // Detached before closing, so anything called back from Close() already finds the acceptor
    // without a sink.
    m_pSink = nullptr;
    sink->Close();
  }
  m_timer.Cancel();
  m_pTimeOut = nullptr;
  return 0;
}

void CAudioStreamAcceptor::OnConnectIndication(CmResult aResult, ICmTransport* aTransport,
                                               ICmAcceptorConnectorId* aId) {
  MS_INFO_TRACE("CAudioStreamAcceptor::OnConnectIndication(),result = " << aResult << ",pTransport = "
                                                                         << static_cast<void*>(aTransport)
                                                                         << " this=" << this);
  CCmComAutoPtr<CAudioStreamAcceptor> self(this);
  if (aResult != 0 || aTransport == nullptr) return;
  // The local reference outlasts the sink's OnConnectIndication below, even when a failed open
  // clears m_pSink on the way.
  CCmComAutoPtr<CTcpUdpTransportSink> sink(new CTcpUdpTransportSink(this, m_pszAddr, m_wPort, m_dwConfId));
  // Needed before the sink gets the transport, since its first packet carries this id. The session
  // must have its RTSP client by now.
  sink->SetRTSPSessionId(m_pSession->GetRTSPClient()->GetRTSPSessionId());
  // The previous transport is closed before its sink is replaced, so two never deliver audio side
  // by side.
  if (m_pSink) m_pSink->Close();
  m_pSink = sink.Get();
  m_timer.Cancel();
  std::uint32_t kind = 0;
  if (aTransport->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind) != 0) {
    MS_ERROR_TRACE("CAudioStreamAcceptor::OnConnectIndication(), GetOption() Failed" << " this=" << this);
    return;
  }
  // The lowest bit decides: 1 or 3 gives TCP, 2 gives UDP. It is set before the sink runs, because
  // that leads to the session's OnStartListen, which is handed this acceptor.
  m_dwType = (kind & 1) ? CSession::CMRGT_TCP : CSession::CMRGT_UDP;
  sink->OnConnectIndication(aResult, aTransport, aId);
}

void CAudioStreamAcceptor::OnTimer(CCmTimerWrapperID*) {
  MS_INFO_TRACE("CAudioStreamAcceptor::OnTimer()" << " this=" << this);
  m_timer.Cancel();
  OnTimeOut();
}

void CAudioStreamAcceptor::OnTimeOut() {
  MS_INFO_TRACE("CAudioStreamAcceptor::OnTimeOut()" << " this=" << this);
  // Stopping comes first, so a listen the session starts from its time-out handler is not torn
  // down again here.
  StopListen();
  m_pSession->OnListenTimeOut();
}

// Both sinks call this with 0 and only after a successful open, so the result is not passed on.
void CAudioStreamAcceptor::OnRemoteConnect(CmResult) { m_pSession->OnStartListen(this); }

void CAudioStreamAcceptor::OnRemoteDisconnect(CmResult aReason) {
  MS_INFO_TRACE("CAudioStreamAcceptor::OnRemoteDisconnect() reason = " << aReason << " this=" << this);
  // Sink and timer are cleared before the session is told, so it can start anew from its handler.
  // The calling sink must hold a reference to itself.
  m_pSink = nullptr;
  m_timer.Cancel();
  m_pSession->OnDisconnect(this, aReason);
}

// Every sink's blocks are the session's audio, whatever port they came on.
void CAudioStreamAcceptor::OnRemoteDataReceive(CCmMessageBlock& aData, std::uint16_t /*aPort*/) {
  // No copy is made here: the pointer is good only as long as the caller's block.
  m_pSession->OnReceiveAudioDataUDP(&aData);
}

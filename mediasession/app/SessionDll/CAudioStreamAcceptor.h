// Receives the audio stream for the session. Over UDP it connects to the
// streaming server's audio port, announces itself with the 9-byte
// connection packet and hands every datagram to the session; for the other
// listen types the audio arrives on the RTSP connection and nothing is
// opened here. Session thread only.
#pragma once

#include <cstdint>

#include "outside/quorvan/cm_channel_server.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_transport.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_reference_control_t.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "outside/util/cm_timer_wrapper_id_sink.h"
#include "platform/base/export.h"

class CAudioStreamAcceptor;
class CCmChannelManager;
class CSession;

// One audio transport: opens it, sends the connection packet and passes
// what arrives to the acceptor.
class QVX_EXPORT CTcpUdpTransportSink : public ICmAcceptorConnectorSink,
                                        public ICmTransportSink,
                                        public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  CTcpUdpTransportSink(CAudioStreamAcceptor* aAcceptor, const char* aAddress, std::uint16_t aPort,
                       std::uint32_t aConfId);
  ~CTcpUdpTransportSink() override;
  void OnReferenceDestory() override { delete this; }

  void SetRTSPSessionId(std::uint32_t aId) { m_dwSessionId = aId; }
  // Disconnects the transport and forgets it.
  void Close();

  void OnConnectIndication(CmResult aResult, ICmTransport* aTransport, ICmAcceptorConnectorId* aId) override;
  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrpt, void* aPara) override;
  void OnSend(ICmTransport* aTrpt, void* aPara) override;
  void OnDisconnect(CmResult aReason, ICmTransport* aTrpt) override;

 private:
  CCmComAutoPtr<ICmTransport> m_pTransport;
  CAudioStreamAcceptor* m_pAcceptor;
  std::uint16_t m_wPort;
  CCmInetAddr m_serverAddr;
  std::uint32_t m_dwConfId;
  std::uint32_t m_dwSessionId = 0;
};

// One HTTP server channel from the streaming server: taken only from the
// streaming server's address at port 80, then passes what arrives to the
// acceptor as data of port 80. It holds itself from construction until it
// refuses a channel or its channel goes, and then deletes itself; a caller
// that keeps a pointer beyond those calls takes a reference of its own.
class QVX_EXPORT CHttpChannelSink : public ICmTransportSink,
                                    public ICmChannelServerSink,
                                    public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  // The text is read here only: the expected peer is it with port 80.
  CHttpChannelSink(CAudioStreamAcceptor* aAcceptor, const char* aAddress);

  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrpt, void* aPara) override;
  void OnSend(ICmTransport* aTrpt, void* aPara) override;
  void OnDisconnect(CmResult aReason, ICmTransport* aTrpt) override;
  ~CHttpChannelSink() override;
  void OnServerCreation(ICmChannelHttpServer* aServer) override;
  void OnReferenceDestory() override { delete this; }

 private:
  // Same family; IPv4: address and port, IPv6: port and the 16 bytes.
  bool IsExpectedPeer(const CCmInetAddr& aPeer) const;
  // Gives up the reference the sink holds on itself (once).
  void Finish();

  CCmComAutoPtr<ICmChannelHttpServer> m_pChannel;
  CAudioStreamAcceptor* m_pAcceptor;
  CCmInetAddr m_expectedPeer;
  bool m_bHeld = false;
};

class QVX_EXPORT CAudioStreamAcceptor : public ICmAcceptorConnectorSink,
                                        public CCmTimerWrapperIDSink,
                                        public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  CAudioStreamAcceptor(CSession* aSession, CCmConnectionManager* aConnectionManager,
                       CCmChannelManager* aChannelManager, CCmTimeValue* aTimeOut);
  ~CAudioStreamAcceptor() override;
  void OnReferenceDestory() override { delete this; }

  // The text is kept, not copied: the caller keeps it alive.
  void SetAddr(const char* aAddress);
  void SetPort(const std::uint16_t& aPort);
  void SetConfID(const std::uint32_t& aConfId);
  void SetTimeOut(CCmTimeValue* aTimeOut);
  int GetAcceptorType(std::uint32_t& aType) const {
    aType = m_dwType;
    return 0;
  }
  std::uint32_t StartListen(const std::uint32_t& aType, const char* aAddress, const std::uint16_t& aPort);
  std::uint32_t StartUDPListen(const char* aAddress, const std::uint16_t& aPort);
  std::uint32_t StopListen();
  std::uint32_t Reset();

  void OnConnectIndication(CmResult aResult, ICmTransport* aTransport, ICmAcceptorConnectorId* aId) override;
  void OnTimer(CCmTimerWrapperID* aTimer) override;
  void OnTimeOut();

  // From the current sink.
  void OnRemoteConnect(CmResult aReason);
  void OnRemoteDisconnect(CmResult aReason);
  void OnRemoteDataReceive(CCmMessageBlock& aData, std::uint16_t aPort);

 private:
  CSession* m_pSession;
  CCmConnectionManager* m_pConnectionManager;
  [[maybe_unused]] CCmChannelManager* m_pChannelManager;
  CCmComAutoPtr<ICmConnector> m_pConnector;
  CCmInetAddr m_peerAddr;
  CCmTimerWrapperID m_timer;
  CCmTimeValue* m_pTimeOut;
  std::uint32_t m_dwType;
  CCmComAutoPtr<CTcpUdpTransportSink> m_pSink;
  const char* m_pszAddr = nullptr;
  std::uint16_t m_wPort = 0;
  std::uint32_t m_dwConfId = 0;
};

// The UDP path to the streaming server's RTCP port. For the UDP listen
// type it connects a UDP connection and tells the session; for any other
// type it records the type and stays idle.
#pragma once

#include <cstdint>

#include "outside/quorvan/cm_channel_manager.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_reference_control_t.h"
#include "platform/base/export.h"

class CSession;

class QVX_EXPORT CRTCPConnector : public ICmAcceptorConnectorSink,
                                  public ICmChannelSink,
                                  public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  CRTCPConnector(CSession* aSession, CCmChannelManager* aChannelManager, CCmConnectionManager* aConnectionManager);
  ~CRTCPConnector() override;
  // Deletes through the most derived type at the last release.
  void OnReferenceDestory() override { delete this; }

  int Connect(const char* aAddress, const unsigned short& aPort, unsigned aType);
  int NonHttpConnect(const char* aAddress, const unsigned short& aPort, unsigned aType);
  int HttpConnect(const char* aAddress, const unsigned short& aPort);
  int GetUDPTransport(ICmTransport*& aOut);
  int Disconnect();
  int SendData(unsigned char* aData, const unsigned& aLength);

  void OnConnectIndication(CmResult aResult, ICmTransport* aTransport, ICmAcceptorConnectorId* aId) override;
  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrpt, void* aPara) override;
  void OnSend(ICmTransport* aTrpt, void* aPara) override;
  void OnDisconnect(CmResult aReason, ICmTransport* aTrpt) override;
  void OnConnect(CmResult aResult, ICmChannel* aChannel, long aErrId) override;

  std::uint32_t GetConnectType() const { return m_dwConnectType; }
  bool HasConnector() const { return m_pConnector.Get() != nullptr; }

 private:
  CSession* m_pSession;
  CCmChannelManager* m_pChannelManager;
  CCmConnectionManager* m_pConnectionManager;
  CCmComAutoPtr<ICmChannelHttpClient> m_pHttpChannel;
  CCmComAutoPtr<CCmHttpUrl> m_pUrl;
  CCmComAutoPtr<ICmConnector> m_pConnector;
  CCmComAutoPtr<ICmTransport> m_pUdpTransport;
  CCmInetAddr m_serverAddr;
  std::uint16_t m_wPort = 0;
  std::uint32_t m_dwConnectType;
};

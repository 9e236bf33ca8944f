// The streaming-server connector as far as the session drives it today: each call is traced and answers success;
// what they do on the wire comes with their own code.
#pragma once

#include <cstdint>

#include "mediasession/common/ms_trace.h"

class CSession;
class CCmChannelManager;
class CCmConnectionManager;
class CCmTimeValue;
class CRTSPClient;
class ICmTransport;

class CWSSConnector {
 public:
  CWSSConnector(CSession* aSession, CCmChannelManager*, CCmConnectionManager*) : m_pSession(aSession) {
    MS_INFO_TRACE("CWSSConnector::CWSSConnector" << " this=" << this);
  }
  ~CWSSConnector() { MS_INFO_TRACE("CWSSConnector::~CWSSConnector" << " this=" << this); }

  void SetRTSPClient(CRTSPClient* aClient) { m_pRTSPClient = aClient; }
  int Disconnect() {
    MS_INFO_TRACE("CWSSConnector::Disconnect()" << " this=" << this);
    return 0;
  }
  // The connection to the streaming server comes with the connector's own
  // code; until then a connect is traced and answers what tests set.
  int Connect(const char* aHost, std::uint16_t& aPort) {
    MS_INFO_TRACE("CWSSConnector::Connect(), host = " << (aHost ? aHost : "") << ", port = " << aPort
                                                      << " this=" << this);
    return m_connectResult;
  }
  int SwitchConnectionTypeSSL() {
    MS_INFO_TRACE("CWSSConnector::SwitchConnectionTypeSSL()" << " this=" << this);
    return 0;
  }
  int RenewUUID() { return 0; }
  int Rebuild() {
    MS_INFO_TRACE("CWSSConnector::Rebuild()" << " this=" << this);
    return 0;
  }
  ICmTransport* GetTransport() const { return m_pTransport; }
  void SetTransportForTesting(ICmTransport* aTransport) { m_pTransport = aTransport; }
  void SetConnectResultForTesting(int aResult) { m_connectResult = aResult; }
  // Tests: the connection type the interleaved road reports.
  int GetConnectorType(std::uint32_t& aType) const {
    aType = m_dwType;
    return 0;
  }
  void SetConnectorTypeForTesting(std::uint32_t aType) { m_dwType = aType; }

 private:
  [[maybe_unused]] CSession* m_pSession;
  [[maybe_unused]] CRTSPClient* m_pRTSPClient = nullptr;
  std::uint32_t m_dwType = 36;  // TCP
  ICmTransport* m_pTransport = nullptr;
  int m_connectResult = 0;
};

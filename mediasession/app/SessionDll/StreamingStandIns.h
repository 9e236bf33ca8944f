// The streaming-server connector, the audio stream acceptor and the RTSP
// client as far as the session drives them today: each call is traced and
// answers success; what they do on the wire comes with their own code.
#pragma once

#include <cstdint>

#include "mediasession/common/ms_trace.h"

class CSession;
class CCmChannelManager;
class CCmConnectionManager;
class CCmTimeValue;
class ICmTransport;

class CRTSPClient {
 public:
  CRTSPClient(CSession* aSession, CCmConnectionManager*) : m_pSession(aSession) {
    MS_INFO_TRACE("CRTSPClient::CRTSPClient" << " this=" << this);
  }
  ~CRTSPClient() { MS_INFO_TRACE("CRTSPClient::~CRTSPClient" << " this=" << this); }

  // Teardown of the RTSP session on the transport.
  int Reject(unsigned char*, ICmTransport* aTransport) {
    MS_INFO_TRACE("CRTSPClient::Reject, pTransport = " << static_cast<void*>(aTransport) << " this=" << this);
    return 0;
  }
  std::uint32_t GetRTSPSessionId() const { return 0; }

 private:
  [[maybe_unused]] CSession* m_pSession;
};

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
  // No streaming-server connection yet.
  ICmTransport* GetTransport() const { return nullptr; }

 private:
  [[maybe_unused]] CSession* m_pSession;
  [[maybe_unused]] CRTSPClient* m_pRTSPClient = nullptr;
};

class CAudioStreamAcceptor {
 public:
  CAudioStreamAcceptor(CSession* aSession, CCmConnectionManager*, CCmChannelManager*, CCmTimeValue*)
      : m_pSession(aSession) {
    MS_INFO_TRACE("CAudioStreamAcceptor::CAudioStreamAcceptor" << " this=" << this);
  }
  ~CAudioStreamAcceptor() { MS_INFO_TRACE("CAudioStreamAcceptor::~CAudioStreamAcceptor" << " this=" << this); }

  int StopListen() {
    MS_INFO_TRACE("CAudioStreamAcceptor::StopListen()" << " this=" << this);
    return 0;
  }

 private:
  [[maybe_unused]] CSession* m_pSession;
};

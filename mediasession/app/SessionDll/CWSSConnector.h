// The connection to the streaming server: plain TCP to the port the session
// manager named, then an RTSP-over-HTTP tunnel on port 80, then the same
// tunnel over TLS on 443. The tunnel is a long POST that carries what the
// client sends and a GET whose body carries what the server sends; both
// name one random 36-character id. Everything runs on the session thread.
#pragma once

#include <cstdint>
#include <string>

#include "outside/quorvan/cm_channel_manager.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_reference_control_t.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "outside/util/cm_timer_wrapper_id_sink.h"
#include "platform/base/export.h"

class CSession;
class CRTSPClient;
class CDataChannelRebuild;
class CMediaConfEncrypt;

class QVX_EXPORT CWSSConnector : public ICmAcceptorConnectorSink,
                                 public ICmChannelSink,
                                 public CCmReferenceControlT<CCmMutexNullSingleThread>,
                                 public CCmTimerWrapperIDSink {
 public:
  CWSSConnector(CSession* aSession, CCmChannelManager* aChannelManager, CCmConnectionManager* aConnectionManager);
  ~CWSSConnector() override;
  CWSSConnector(const CWSSConnector&) = delete;
  CWSSConnector& operator=(const CWSSConnector&) = delete;
  void OnReferenceDestory() override { delete this; }

  int SetRTSPClient(CRTSPClient* aClient) {
    m_pRTSPClient = aClient;
    return 0;
  }
  int Connect(const char* aAddress, const unsigned short& aPort);
  int TCPConnect(const char* aAddress, const unsigned short& aPort);
  int HTTPConnect(const char* aAddress, const unsigned short& aPort);
  int SwitchConnectionTypeSSL();
  int SwitchConnectType();
  int RenewUUID();
  int GetGuid(char*& aBuffer);
  int GetTransport(ICmTransport*& aOut);
  // The transport every RTSP request goes on, or null.
  ICmTransport* GetTransport();
  int GetConnectorType(std::uint32_t& aType) const {
    aType = m_ctConnectType;
    return 0;
  }
  int SendData(unsigned char* aData, const unsigned& aLength);
  int Disconnect();
  int Reset();
  // Replaces the GET half of a confirmed tunnel; the POST half stays.
  int Rebuild();
  void OnRebuild(unsigned aResult, ICmChannelHttpClient* aChannel);
  bool IsRebuilding() const { return m_pRebuildEngine != nullptr; }
  // What a rebuild repeats: the GET URL and the GET request's method and
  // headers (with the gateway's in SPA mode).
  CCmHttpUrl* GetGetUrl() const { return m_pGetUrl.Get(); }
  void SetGetRequest(ICmChannelHttpClient* aChannel);
  bool IsSpa() const;
  static char* RtspStrChr(char* aStart, unsigned aLength, char aChar);
  // The server's answer in its first tunnel message is the message's third
  // byte: gathers pieces in aPending until three bytes have come, then
  // gives that byte and empties aPending.
  static bool TakeTunnelAnswer(std::string& aPending, const std::uint8_t* aData, std::uint32_t aLength,
                               std::uint8_t& aAnswer);

  const char* GetTunnelId() const { return m_szGuid; }

  void OnConnectIndication(CmResult aResult, ICmTransport* aTrpt, ICmAcceptorConnectorId* aRequestId) override;
  void OnConnect(CmResult aResult, ICmChannel* aChannel, long aErrId) override;
  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrpt, void* aPara) override;
  void OnSend(ICmTransport* aTrpt, void* aPara) override;
  void OnDisconnect(CmResult aReason, ICmTransport* aTrpt) override;
  void OnTimer(CCmTimerWrapperID* aId) override;

  // Tests of the session: a transport to hand out in place of the real
  // one, a result Connect answers without connecting, and a type.
  void SetTransportForTesting(ICmTransport* aTransport) { m_pTestTransport = aTransport; }
  void SetConnectResultForTesting(int aResult) {
    m_bScriptedConnect = true;
    m_scriptedConnectResult = aResult;
  }
  void SetConnectorTypeForTesting(std::uint32_t aType) { m_ctConnectType = aType; }

 private:
  void SendPostRequest();
  void SetSpaHeaders(ICmChannelHttpClient* aChannel);
  int CreateChannel(CCmComAutoPtr<ICmChannelHttpClient>& aChannel, CCmHttpUrl* aUrl, std::uint32_t aFlag);
  void DropChannel(CCmComAutoPtr<ICmChannelHttpClient>& aChannel);
  void ReportConnect(CmResult aResult);
  void EndRebuild(signed char aDisconnectChannel);

  CSession* m_pSession;
  CRTSPClient* m_pRTSPClient = nullptr;
  CCmChannelManager* m_pChannelManager;
  CCmConnectionManager* m_pConnectionManager;
  CCmComAutoPtr<ICmChannelHttpClient> m_pHttpPostChannel;
  CCmComAutoPtr<ICmChannelHttpClient> m_pHttpGetChannel;
  CCmComAutoPtr<CCmHttpUrl> m_pPostUrl;
  CCmComAutoPtr<CCmHttpUrl> m_pGetUrl;
  CCmComAutoPtr<ICmConnector> m_pTCPConnector;
  CCmComAutoPtr<ICmTransport> m_pTCPTransport;
  CCmInetAddr m_addrServer;
  std::uint16_t m_wPort = 0;
  char m_szGuid[37] = {};
  bool m_bTcpTried = false;
  bool m_bHttpTried = false;
  bool m_bSslTried = false;
  bool m_bPostHeader = false;
  bool m_bGetHeader = false;
  std::uint32_t m_ctConnectType;
  CCmTimerWrapperID m_getTimer;
  bool m_bDirectPost = false;
  CMediaConfEncrypt* m_pBase64;
  CDataChannelRebuild* m_pRebuildEngine = nullptr;
  // The first tunnel bytes while fewer than three have come.
  std::string m_confirmBytes;

  ICmTransport* m_pTestTransport = nullptr;
  bool m_bScriptedConnect = false;
  int m_scriptedConnectResult = 0;
};

// The streaming session: asks the streaming session manager for a
// streaming server, runs RTSP with it and hands the audio stream to its
// sink. Driven by its thread proxy on the session's own thread; every
// connector, transport and timer callback arrives on that thread too, so
// nothing here is locked.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "mediasession/app/SessionDll/IStreamingSession.h"
#include "outside/quorvan/cm_channel_manager.h"
#include "outside/quorvan/cm_proxy.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "outside/util/cm_timer_wrapper_id_sink.h"
#include "platform/base/export.h"
#include "platform/base/run_loop.h"

class CABSessionThreadProxy;
class CAudioStreamAcceptor;
class CCmConnectionManager;
class CCmMessageBlock;
class CRTCPConnector;
class CRTSPClient;
class CSSMConnector;
class CWSSConnector;
class ICmTransport;

class QVX_EXPORT CSession : public IStreamingSessionInterface, public CCmTimerWrapperIDSink {
 public:
  // Listen and connect types.
  enum : std::uint32_t { CMRGT_NONE = 33, CMRGT_SSL = 34, CMRGT_HTTP = 35, CMRGT_TCP = 36, CMRGT_UDP = 37 };

  // The proxy argument is the sink; the factory passes none and sets it
  // with SetSink.
  explicit CSession(CABSessionThreadProxy* aSink);
  ~CSession() override;

  int Initialize(unsigned char* aTicket, unsigned int aTicketLen, unsigned char* aOther, unsigned int aOtherLen,
                 unsigned int aValue1, unsigned int aValue2, unsigned long long aConfId, bool aConfIdVer,
                 unsigned char* aLocationId, unsigned int aLocationIdLen, unsigned char aEncryption) override;
  int JoinSession(char* aServer, int aPort) override;
  int LeaveSession() override;
  int SetOpt(unsigned int aOption, void* aValue) override;
  int GetOpt(unsigned int aOption, void*& aValue) override;
  // Copies the streaming server host into the buffer (kSsCertKeyBufferSize
  // bytes), cut to fit with its terminator.
  int StreamingEvent(int aType, void* aBuffer) override;
  int Destroy() override;
  int RequireServerData(signed char aFlag) override;
  int RebuildDataTpt() override;
  int GetTicketVersion(unsigned char* aTicket, unsigned int aLength, unsigned char& aVersion) override;

  void OnTimer(CCmTimerWrapperID* aTimer) override;

  void SetSink(CABSessionThreadProxy* aSink);
  void ReSetSink();
  int Disconnect();

  // Whole seconds: the base when the range is 0, else base + [0, range).
  std::uint32_t GetRandomInterval(std::uint32_t aBase, std::uint32_t aRange);
  // Tests: the generator of GetRandomInterval starts again from the seed.
  void SetRandomSeedForTesting(std::uint32_t aSeed) { m_random.seed(aSeed); }

  static bool IsSSLCertification(long aCode);
  static int GetSSLCertification(long aCode, CCmString& aText);
  void OnSSLCertification(long aCode, const CCmString& aKey);

  static const char* ASStrChr(const char* aText, char aCh, unsigned int aLength);
  static const char* FindChrInStr(const char* aText, char aCh, unsigned int aLength);

  // Reports of the connectors; a connector passes its own address.
  void OnConnect(void* aConnector, CmResult aResult);
  void OnDisconnect(void* aConnector, CmResult aReason);
  void OnResend(void* aConnector);
  void OnReceiveFromSSM(long aStatus, CCmMessageBlock* aBody);
  void OnReceiveRTCPCmd(CCmMessageBlock& aCommand);

  // Reads the streaming server (rtsp://host[:port]/...) and any SSL gateway
  // out of the manager's answer. 0, 10001 for a null body, 30000001 when no
  // usable server or port is named.
  int GetWssAddr(CCmMessageBlock* aBody, char*& aHost, std::uint16_t& aPort);

  // Every block received on the streaming-server connection: RTSP answers
  // and interleaved frames; a media frame whole in the block is handed on
  // where it lies, one cut across blocks is reassembled in the one receive
  // buffer. The sink's pointer is good for its call only. A chained block
  // or one locked for reading is refused untouched.
  void OnRecvDataEx(CCmMessageBlock& aBlock);
  // Every datagram of the acceptor's UDP connection.
  void OnReceiveAudioDataUDP(CCmMessageBlock* aBlock);
  void OnReceiveWSSResponse(CCmMessageBlock* aBlock);
  void OnListenTimeOut();
  void OnListenTimeOutEx();
  void OnRejectByServer();
  void OnReceiveWSSResponseStatus(long aStatus);
  // The transport's local address: 0, 10001 refused, 10002 no transport.
  int GetLocalAddr(ICmTransport* aTransport, CCmInetAddr& aAddr);
  bool IsWssConnected() const { return m_bWssConnected; }
  // The acceptor's UDP connection is up: RTCP follows on the port above.
  void OnStartListen(CAudioStreamAcceptor* aAcceptor);
  CAudioStreamAcceptor* GetAcceptor() const { return m_pAcceptor; }
  CWSSConnector* GetWssConnector() const { return m_pWssConnector; }

  // Builds the session manager request and starts it.
  int ConnToSSM(const char* aHost, std::uint16_t aPort, signed char aSaveUrl);

  // What tests and the connectors read.
  bool IsInitialized() const { return m_bInitialized; }
  bool IsSsmConnected() const { return m_bSsmConnected; }
  std::uint32_t GetCerPendingStatus() const { return m_dwCerPendingStatus; }
  const CCmString& GetCerKey() const { return m_strCerKey; }
  CSSMConnector* GetSsmConnector() const { return m_pSsmConnector; }
  CRTCPConnector* GetRtcpConnector() const { return m_pRtcpConnector; }
  CCmHttpUrl* GetSsmUrl() const { return m_pSsmUrl.Get(); }
  const char* GetWssAddrText() const { return m_pszWssAddr; }
  CRTSPClient* GetRTSPClient() const { return m_pRTSPClient; }
  bool IsNoLocationId() const { return m_bNoLocationId; }

  // What the streaming-server connector and the RTSP client read.
  bool IsSpa() const { return m_bSpa; }
  const CCmString& GetWssAddrPort() const { return m_strWssAddrPort; }
  const CCmString& GetSpaId() const { return m_strSpaId; }
  std::uint64_t GetConfId() const { return m_qwConfId; }
  bool GetConfIdVer() const { return m_bConfIdVer; }
  std::uint16_t GetWssPort() const { return m_wWssPort; }
  std::uint16_t GetListenPort() const { return m_wListenPort; }
  std::uint16_t GetSpaPort() const { return m_wSpaPort; }
  std::uint32_t GetRequiredVer() const { return m_dwRequiredVer; }
  std::uint32_t GetClientVer() const { return m_dwClientVer; }
  std::uint32_t GetFeatureInfo() const { return m_dwFeatureInfo; }
  std::uint32_t GetPayloadType() const { return m_dwPayloadType; }

 private:
  // Hands the text ahead of the block's first '$' to the RTSP client; false
  // when the block held text only.
  bool ReadTextBeforeFrames(CCmMessageBlock& aBlock);
  // True when text follows the frames in the block.
  [[gnu::always_inline]] inline bool OnReceiveAudioData(CCmMessageBlock& aBlock);
  // The rare turns of the receive, kept out of its way.
  [[gnu::cold, gnu::noinline]] void NoteMediaArrival();
  [[gnu::cold, gnu::noinline]] void DropInvalidFrame(std::uint32_t aChannel, std::uint32_t aLength);
  [[gnu::cold, gnu::noinline]] void TraceCutHeader(std::uint32_t aLength);
  [[gnu::cold, gnu::noinline]] void DropPartialResponse();
  [[gnu::noinline]] void OnCommandFrame(CCmMessageBlock& aBlock, std::uint32_t aTaken);
  void DeliverMedia(unsigned char* aPayload, std::uint32_t aLength);
  int OnDeliveryData(unsigned char* aPayload, std::uint32_t aLength);
  void ResetReassembly();
  void ArmReconnect(std::uint32_t aSeconds, unsigned aCount = 1);
  void ArmListenTimer();
  void CancelListenTimer();

  CRTSPClient* m_pRTSPClient = nullptr;
  CSSMConnector* m_pSsmConnector = nullptr;
  CWSSConnector* m_pWssConnector = nullptr;
  CRTCPConnector* m_pRtcpConnector = nullptr;
  CAudioStreamAcceptor* m_pAcceptor = nullptr;
  CCmComAutoPtr<CABSessionThreadProxy> m_pSink;
  CCmTimerWrapperID* m_pReconnTimer = nullptr;
  CCmTimerWrapperID* m_pStreamDownTimer = nullptr;
  CCmTimerWrapperID* m_pKeepAliveTimer = nullptr;
  CCmTimerWrapperID* m_pListenTimer = nullptr;
  bool m_bListenArmed = false;
  platform::Duration m_listenLast{};
  // The loop of the thread that drives the session (set in Initialize),
  // whose pass time stamps received media.
  platform::RunLoop* m_pLoop = &platform::RunLoop::Current();
  // The loop's clock as installed then (null for the system's); the listen
  // timer takes up a clock installed later.
  const platform::Clock* m_pClock = nullptr;
  CCmConnectionManager* m_pConnMgr = nullptr;
  CCmChannelManager* m_pChannelMgr = nullptr;
  unsigned char* m_pRecvBuf = nullptr;
  std::uint32_t m_dwWriteLen = 0;
  std::uint32_t m_dwRemainLen = 0;
  std::uint16_t m_wPacketLen = 0;
  bool m_bCommandFrame = false;  // the frame in the buffer is on channel 1
  CCmTimeValue* m_pTimeOut = nullptr;  // four values
  bool m_bInitialized = false;
  bool m_bDataArrived = false;
  bool m_bSSL = false;
  bool m_bSsmConnected = false;
  bool m_bWssConnected = false;
  bool m_bSsmAnswered = false;
  unsigned char* m_lpFileName = nullptr;
  std::uint32_t m_dwFileNameLen = 0;
  std::uint64_t m_qwConfId = 0;
  bool m_bConfIdVer = false;
  CCmInetAddr m_localAddr;
  CCmComAutoPtr<CCmHttpUrl> m_pSsmUrl;
  char* m_pszWssAddr = nullptr;
  std::uint16_t m_wWssPort = 0;
  std::uint16_t m_wListenPort = 0;
  std::uint32_t m_dwReConn = 0;
  bool m_bSpa = false;
  CCmString m_strWssAddrPort;
  CCmString m_strSpaAddr;
  std::uint16_t m_wSpaPort = 443;
  CCmString m_strSpaId;
  CCmString m_strSslGateway;
  // The gateway hosts the answers named, unmarked when the session leaves.
  CCmSPAHostFlags m_spaHosts;
  unsigned char* m_pLocationId = nullptr;
  std::uint32_t m_dwLocationIdLen = 0;
  bool m_bSwitchToSsl = false;
  std::uint32_t m_dwPayloadType = 0xFFFFFFFF;
  unsigned char* m_pRtspBuf = nullptr;
  std::uint32_t m_dwRequiredVer = 0x03040200;
  std::uint32_t m_dwClientVer = 0x001B0000;
  std::uint32_t m_dwOption6 = 0;
  std::uint32_t m_dwFeatureInfo = 0;
  bool m_bNoLocationId = false;
  CCmString m_strCerKey;
  std::uint32_t m_dwCerPendingStatus = 0;

  std::mt19937 m_random;
};

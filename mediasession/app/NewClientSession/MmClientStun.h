// Keeps one data connection of the newer session kinds bound and alive:
// the STUN bind on a connection (retransmitted over UDP with a doubling
// gap), keep-alive requests to the owner while bound, a reconnect through
// a STUN detection connector after a drop or 30 s of silence, and the end
// (the owner is told 30000014) 130 s after the last data received.
// Single-threaded; every timer on the owner's run loop.
#pragma once

#include <atomic>
#include <cstdint>

#include "mediasession/app/NewClientSession/ICmTransport.h"
#include "mediasession/app/NewClientSession/MmSessionTransport.h"
#include "mediasession/app/NewClientSession/MmStunBindOperator.h"
#include "mediasession/app/NewClientSession/RawTcpDataProcessor.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "platform/base/export.h"
#include "platform/base/run_loop.h"

class CCmStunDetectionConnector;

namespace _NEWCS_ {

// The owner (the data transport).
class IClientStunMessage {
 public:
  virtual ~IClientStunMessage() = default;
  virtual void OnStunBindFinish(ICmDetectionConnector* aConnector, ICmTransport* aTransport) = 0;
  virtual void OnDataTptDisconnect(CmResult aReason) = 0;
  virtual void OnStunKeepLiveTimeout() = 0;
};

// The connection is given up this long after the last data received.
constexpr long kClientStunGiveUpSec = 130;
// Silence while bound that starts a reconnect.
constexpr long kClientStunSilenceSec = 30;
constexpr std::int32_t kClientStunRetransmitStartMs = 50;

class QVX_EXPORT CMmClientStun : public CCmTimerWrapperIDSink,
                                 public ICmAcceptorConnectorSink,
                                 public ICmTransportSink,
                                 public IRawTcpDataProcessorSink {
 public:
  enum State : std::uint16_t { kIdle = 1, kBinding = 2, kBound = 3, kReconnecting = 4 };

  CMmClientStun(IClientStunMessage* aOwner, std::uint8_t aSessionType);
  ~CMmClientStun() override;

  void OnTimer(CCmTimerWrapperID* aId) override;
  void OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId* aRequestId) override;
  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void* aPara) override;
  void OnSend(ICmTransport*, void*) override {}
  void OnDisconnect(CmResult aReason, ICmTransport* aTrptId) override;
  void OnDataReceivedIndication(CCmMessageBlock& aData, ICmTransport* aTrpt) override;

  CmResult Initialize(const CCmString& aPwd, const CCmString& aUfrag, const CCmString& aPeerPwd,
                      const CCmString& aPeerUfrag, signed char bUdp);
  CmResult Initialize(const CCmInetAddr& aUdpAddr, const CCmInetAddr& aTcpAddr, const CCmInetAddr& aThird,
                      std::uint8_t aOptions, std::uint32_t aForcedType, signed char, CCmString, std::uint8_t,
                      SPA_DATA_HEADER* aHeader);
  void Reset();
  CmResult SendStunBindRequest(ICmTransport* aTransport);
  // 1 when the block was a STUN message.
  int ProcessMessage(CCmMessageBlock& aData, ICmTransport* aTransport);
  CmResult SendKeepAlive(ICmTransport* aTransport);
  bool IsStunMessage(CCmMessageBlock& aData) { return m_StunMessage.IsStunMessage(aData); }
  int GetStunRequestCount();

  // The owner's traffic on its connection. A send, on any thread, only
  // raises a flag: the watch tick, which alone reads the send time and runs
  // once per keep-alive interval, stamps its own time for it, which asks for
  // the same keep-alives as a stamp per packet.
  void NoteReceived();
  void NoteSent() { m_bSentSinceTick.store(true, std::memory_order_relaxed); }

  State GetState() const { return static_cast<State>(m_wState); }
  std::uint32_t KeepAliveIntervalSec() const { return m_dwKeepAliveSec; }
  bool StunReceived() const { return m_bStunReceived; }

 private:
  void SetState(std::uint16_t aState) {
    m_wPrevState = m_wState;
    m_wState = aState;
  }
  long SecondsSince(long long aStamp) const;
  void Reconnect();
  void ResetFailoverSuccess();
  void FailoverFail();
  void AddConnDataTpt();
  void DropOwn(CmResult aReason);

  bool m_bClientBindFinish = false;
  IClientStunMessage* m_pSink;
  CMmStunBindOperator m_StunMessage;
  CCmTimerWrapperID m_RetransmitTimer;
  CCmTimerWrapperID m_WatchTimer;
  CCmTimerWrapperID m_ReconnectTimer;
  std::atomic<long long> m_llLastRecv;
  long long m_llLastSend;
  std::atomic<bool> m_bSentSinceTick{false};  // raised by the sending thread
  long long m_llLastReconnect;
  std::uint16_t m_wState = kIdle;
  std::uint16_t m_wPrevState = kIdle;
  std::uint32_t m_dwKeepAliveSec = 0;
  std::int32_t m_nRetransmitMs = kClientStunRetransmitStartMs;
  CCmComAutoPtr<ICmTransport> m_pITransport;
  CCmComAutoPtr<ICmDetectionConnector> m_pConnector;
  CCmStunDetectionConnector* m_pStunConnector = nullptr;
  CCmString str_IcePwd, str_IceUfrag, strPeer_IcePwd, strPeer_IceUfrag;
  CCmInetAddr m_UdpAddr, m_TcpAddr, m_ThirdAddr;
  std::uint8_t m_byOptions = 0;
  std::uint32_t m_dwForcedType = 0;
  CRawTcpDataProcessor m_Reassembler;
  std::uint8_t m_bySessionType;
  bool m_bUdp = false;
  bool m_bStunReceived = false;
};

}  // namespace _NEWCS_

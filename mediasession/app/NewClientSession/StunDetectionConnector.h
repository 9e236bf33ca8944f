// Races several connection attempts to one media server and hands its sink
// exactly one result: the first usable transport, or the last failure once
// every attempt has failed. Attempts are numbered in the order added and
// number 1 wins as soon as it is ready; a later one that is ready waits
// its grace period and wins when nobody has by then. With the ICE strings
// given, an attempt is ready only after its STUN check succeeded over its
// own connection.
//
// Single-threaded: every call, indication and timer on the creating
// thread. The connector is deleted on a later loop turn after its last
// reference goes, so it may be released from inside its own indication.
#pragma once

#include <cstdint>
#include <list>

#include "mediasession/app/NewClientSession/ICmTransport.h"
#include "mediasession/app/NewClientSession/MmStunBindOperator.h"
#include "mediasession/app/NewClientSession/RawTcpDataProcessor.h"
#include "mediasession/common/cm_timer_delete.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_reference_control_t.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "platform/base/export.h"
#include "platform/base/run_loop.h"

// Connect results of the race.
constexpr CmResult CM_ERROR_NOT_ALIVE = 31000005;
constexpr CmResult CM_ERROR_LOST_RACE = 31000006;

// The STUN request on UDP is repeated at 100, 200, 400, 800, 1600 ms and
// then every 1600 ms; after the seventh request and one more interval
// without an answer the attempt fails.
constexpr std::int32_t kStunRetransmitStartMs = 100;
constexpr std::int32_t kStunRetransmitCapMs = 1600;
constexpr int kStunMaxRequests = 7;

class ICmStunDetectionConnector : public ICmDetectionConnector {
 public:
  virtual void InitStunBind(const CCmString& str_IcePwd, const CCmString& str_IceUfrag, const CCmString& strPeer_IcePwd,
                            const CCmString& strPeer_IceUfrag) = 0;
  virtual int GetStunRequestCount() = 0;
};

class QVX_EXPORT CCmStunDetectionConnector final : public ICmStunDetectionConnector,
                                                   public CCmReferenceControlTimerDeleteT<CCmMutexNullSingleThread> {
 public:
  class CConnectorItem;

  CCmStunDetectionConnector();
  ~CCmStunDetectionConnector() override;

  std::uint32_t AddReference() override;
  std::uint32_t ReleaseReference() override;
  bool IsConnector() override { return true; }
  ICmConnector* getExtId() override { return this; }
  void setExtId(ICmConnector*) override {}
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  void AsycConnect(ICmAcceptorConnectorSink* aSink, const CCmInetAddr& aAddrPeer, CCmTimeValue* aTimeout = nullptr,
                   CCmInetAddr* aAddrLocal = nullptr) override;
  void CancelConnect(CmResult aReason) override;
  CmResult AddConnection(std::uint32_t aType, const CCmInetAddr& aAddrPeer, CCmTimeValue* aDelay,
                         int aUnused = 1) override;
  void StartDetectionConnect(ICmAcceptorConnectorSink* aSink, CCmTimeValue* aTimeout) override;
  void InitStunBind(const CCmString& str_IcePwd, const CCmString& str_IceUfrag, const CCmString& strPeer_IcePwd,
                    const CCmString& strPeer_IceUfrag) override;
  int GetStunRequestCount() override;
  // Cancels every attempt but the winner.
  void CancelConnect(CConnectorItem* aWinner, CmResult aReason);

  // The derived type of a type with bit 0x40000, or 0 when it has none.
  static std::uint32_t DerivedType(std::uint32_t aType);

 private:
  friend class CConnectorItem;
  void CountFailure(CmResult aReason);
  void Win(CConnectorItem* aItem, CmResult aCancelReason);
  void BringForward(std::uint16_t aPriority);

  std::uint16_t m_wNextPriority = 1;
  bool m_bWinnerChosen = false;
  std::list<CCmComAutoPtr<CConnectorItem>> m_Items;
  ICmAcceptorConnectorSink* m_pSink = nullptr;
  CCmComAutoPtr<ICmConnector> m_pWinConnector;
  std::int32_t m_nFailedCount = 0;
  std::int32_t m_nAttemptCount = 0;
  bool m_bStunEnabled = false;
  CCmString str_IcePwd;
  CCmString str_IceUfrag;
  CCmString strPeer_IcePwd;
  CCmString strPeer_IceUfrag;
  // A race started with no attempts fails on the next loop turn.
  void OnEmptyRace();
  platform::RunLoop* m_pLoop = nullptr;
  platform::RunLoop::TimerId m_EmptyRaceTimer = 0;
};

class QVX_EXPORT CCmStunDetectionConnector::CConnectorItem final : public ICmAcceptorConnectorSink,
                                                                   public CCmReferenceControlT<CCmMutexNullSingleThread>,
                                                                   public CCmTimerWrapperIDSink,
                                                                   public ICmTransportSink,
                                                                   public IRawTcpDataProcessorSink {
 public:
  CConnectorItem(CCmStunDetectionConnector* aOuter, ICmConnector* aConnector, std::uint32_t aType,
                 const CCmInetAddr& aAddr, std::uint16_t aPriority, CCmTimeValue* aDelay);
  ~CConnectorItem() override;

  void OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId* aRequestId) override;
  void OnTimer(CCmTimerWrapperID* aId) override;
  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void* aPara) override;
  void OnSend(ICmTransport*, void*) override {}
  void OnDisconnect(CmResult aReason, ICmTransport* aTrptId) override;
  void OnDataReceivedIndication(CCmMessageBlock& aData, ICmTransport* aTrpt) override;

  void AsycConnect(CCmTimeValue* aTimeout);
  void BringForward();
  void CancelConnect(CmResult aReason);
  void InitStun(const CCmString& pwd, const CCmString& ufrag, const CCmString& peerPwd, const CCmString& peerUfrag);

  std::uint16_t Priority() const { return m_wPriority; }
  std::uint32_t Type() const { return m_dwType; }
  const CCmInetAddr& Address() const { return m_Addr; }
  void SetAddress(const CCmInetAddr& aAddr) { m_Addr = aAddr; }
  int TakeStunRequestCount() { return m_StunBind.GetStunRequestCount(); }
  std::int32_t RetransmitIntervalMs() const { return m_nInterval; }

 private:
  friend class CCmStunDetectionConnector;
  bool IsUdp() const { return (m_dwType & 0x2) != 0; }
  bool IsAlive();
  void DropTransport();
  void StopRetransmit();
  void Ready();
  void Failed(CmResult aReason);

  CCmComAutoPtr<ICmConnector> m_pConnector;
  CmResult m_nLastResult = 0;
  CCmComAutoPtr<ICmTransport> m_pITransport;
  std::uint32_t m_dwType;
  std::uint16_t m_wPriority;
  CCmInetAddr m_Addr;
  CCmStunDetectionConnector* m_pOuterClass;
  CCmTimerWrapperID m_GraceTimer;
  CCmTimeValue m_Grace;
  CCmTimerWrapperID m_StartTimer;
  CCmTimeValue m_StartDelay;
  CCmTimeValue m_SavedTimeout;
  bool m_bStartedEarly = false;
  CMmStunBindOperator m_StunBind;
  CCmTimerWrapperID m_RetransmitTimer;
  std::int32_t m_nInterval = kStunRetransmitStartMs;
  CRawTcpDataProcessor m_Framing;
  bool m_bStunEnabled = false;
  bool m_bCancelled = false;
  // Requests sent in this check, and whether the last interval ran out.
  int m_nRequestsSent = 0;
};

// Makes a race with its check off, for the framework's connection manager.
QVX_EXPORT ICmDetectionConnector* CreateStunDetectionConnectorWithoutCheck();

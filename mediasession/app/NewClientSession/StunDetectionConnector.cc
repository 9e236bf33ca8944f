/*
 * Races several connection attempts to a peer and gives the owner one result: the winning
 * transport, or a failure once every attempt has failed. AddConnection creates the attempts with
 * rising priority numbers and StartDetectionConnect starts them, some after a delay. An attempt
 * that connects first passes a STUN check if one is set up; then priority 1 wins at once, while
 * the others wait out a grace period. Win and CountFailure end the race, and both clear m_pSink
 * before calling it, so the owner hears once per start. InitStunBind must precede AddConnection.
 */
#include "mediasession/app/NewClientSession/StunDetectionConnector.h"

#include <vector>

#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_message_block.h"

using Item = CCmStunDetectionConnector::CConnectorItem;

namespace {

// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
CCmTimeValue FromMs(std::int32_t ms) { return CCmTimeValue(ms / 1000, (ms % 1000) * 1000); }

// The manager's racing connector: this race with its check off.
[[maybe_unused]] const bool g_registered = [] {
  // Runs during static initialisation, so the factory is in place without any explicit call.
  CCmConnectionManager::RegisterDetectionConnectorFactory(&CreateStunDetectionConnectorWithoutCheck);
  return true;
}();

}  // namespace

ICmDetectionConnector* CreateStunDetectionConnectorWithoutCheck() { return new CCmStunDetectionConnector(); }

// ---- the race --------------------------------------------------------------

CCmStunDetectionConnector::CCmStunDetectionConnector() : m_pLoop(&platform::RunLoop::Current()) {}

// Reports a race that had no attempts. The sink is taken out of the member first, so it cannot be
// told twice, and the extra reference keeps this object alive if the owner releases it inside the
// callback.
void CCmStunDetectionConnector::OnEmptyRace() {
  m_EmptyRaceTimer = 0;
  ICmAcceptorConnectorSink* sink = m_pSink;
  m_pSink = nullptr;
  MS_WARNING_TRACE("CCmStunDetectionConnector::StartDetectionConnect, no connection to race");
  AddReference();
  if (sink != nullptr) sink->OnConnectIndication(CM_RESULT_FAILURE, nullptr, this);
  ReleaseReference();
}

// The sink goes first, so cancelling cannot call the owner from here. An item may outlive this
// object through a reference held further up the call stack; clearing m_pOuterClass makes its
// later callbacks stop early.
CCmStunDetectionConnector::~CCmStunDetectionConnector() {
  m_pSink = nullptr;
  CancelConnect(static_cast<CmResult>(0));
  m_pWinConnector = nullptr;
  for (auto& item : m_Items) item->m_pOuterClass = nullptr;
  m_Items.clear();
}

std::uint32_t CCmStunDetectionConnector::AddReference() {
  return static_cast<std::uint32_t>(CCmReferenceControlT<CCmMutexNullSingleThread>::AddReference());
}

std::uint32_t CCmStunDetectionConnector::ReleaseReference() {
  return static_cast<std::uint32_t>(CCmReferenceControlT<CCmMutexNullSingleThread>::ReleaseReference());
}

// Works out the type of the backup attempt, or 0 for none. Without bit 0x40000 there is no backup;
// otherwise the first matching bit is replaced and the unrelated bits stay, so 0x40008 gives 0x4,
// 0x40108 gives 0x104 and 0x48000 gives 0x1.
std::uint32_t CCmStunDetectionConnector::DerivedType(std::uint32_t aType) {
  if (!(aType & 0x40000)) return 0;
  std::uint32_t t = aType & ~0x40000u;
  if (t & 0x8) return (t & ~0xCu) | 0x4;
  if (t & 0x20) return (t & ~0x30u) | 0x10;
  if (t & 0x80) return (t & ~0xC0u) | 0x40;
  if (t & 0x8000) return (t & ~0x8001u) | 0x1;
  return 0;
}

// Adds one attempt, and a second one when the type asks for a backup. Failing to create the first
// is an error; failing to create the backup is only traced, and the race goes on without it.
CmResult CCmStunDetectionConnector::AddConnection(std::uint32_t aType, const CCmInetAddr& aAddrPeer,
                                                  CCmTimeValue* aDelay, int) {
  MS_INFO_TRACE("CCmStunDetectionConnector::AddConnection type = " << aType << " addr = "
                                                                   << aAddrPeer.GetIpDisplayName().c_str()
                                                                   << " port = " << aAddrPeer.GetPort());
  CCmConnectionManager* manager = CCmConnectionManager::Instance();
  if (manager == nullptr) {
    MS_ERROR_TRACE("CCmStunDetectionConnector::AddConnection Connection manager cannot got");
    return CM_RESULT_FAILURE;
  }
  ICmConnector* first = nullptr;
  const CmResult rv = manager->CreateConnectionClient(aType & ~0x40000u, first);
  if (rv != 0 || first == nullptr) {
    MS_ERROR_TRACE("CCmStunDetectionConnector::AddConnection create connection failed, rv = " << rv);
    return CM_RESULT_FAILURE;
  }
  ICmConnector* second = nullptr;
  if (const std::uint32_t derived = DerivedType(aType)) {
    const CmResult rv2 = manager->CreateConnectionClient(derived, second);
    if (rv2 != 0) {
      MS_ERROR_TRACE("CCmStunDetectionConnector::AddConnection back connection failed, rv = " << rv2);
      second = nullptr;
    }
  }
  for (ICmConnector* connector : {first, second}) {
    if (connector == nullptr) continue;
    // The backup gets the next priority number after its main attempt, so when the main one fails,
    // BringForward finds the backup as the one to start.
    CCmComAutoPtr<Item> item(new Item(this, connector, aType, aAddrPeer, m_wNextPriority++, aDelay));
    connector->ReleaseReference();  // the item holds it now
    // The credentials are copied into the item now, so items made before InitStunBind run without
    // the check.
    if (m_bStunEnabled) item->InitStun(str_IcePwd, str_IceUfrag, strPeer_IcePwd, strPeer_IceUfrag);
    m_Items.push_back(item);
  }
  return CM_RESULT_OK;
}

// Resets the counters and starts the attempts in priority order. The number of attempts is fixed
// here, and the race has failed once that many failures are counted.
void CCmStunDetectionConnector::StartDetectionConnect(ICmAcceptorConnectorSink* aSink, CCmTimeValue* aTimeout) {
  m_pSink = aSink;
  m_nAttemptCount = static_cast<std::int32_t>(m_Items.size());
  m_bWinnerChosen = false;
  m_nFailedCount = 0;
  if (m_Items.empty()) {
    // Nothing can win or fail: tell the owner on the next loop turn.
    if (m_EmptyRaceTimer == 0)
      m_EmptyRaceTimer = m_pLoop->AddTimer(platform::Duration::zero(), platform::Duration::zero(), [this] { OnEmptyRace(); });
    return;
  }
  // An attempt may end the race from inside its start.
  std::vector<CCmComAutoPtr<Item>> items(m_Items.begin(), m_Items.end());
  // The loop walks a copy that holds references, because an attempt may report at once and its
  // callback may reach the owner or cancel the others. Once the race is decided, the remaining
  // attempts are not started.
  for (auto& item : items) {
    if (m_bWinnerChosen || m_nFailedCount >= m_nAttemptCount) break;
    item->AsycConnect(aTimeout);
  }
}

// Points every attempt at the same address, replacing those given to AddConnection, and then
// starts the race.
void CCmStunDetectionConnector::AsycConnect(ICmAcceptorConnectorSink* aSink, const CCmInetAddr& aAddrPeer,
                                            CCmTimeValue* aTimeout, CCmInetAddr*) {
  for (auto& item : m_Items) item->SetAddress(aAddrPeer);
  StartDetectionConnect(aSink, aTimeout);
}

// Stops every attempt without itself calling the owner's sink. The pending timer has to go too,
// since its callback holds a plain pointer to this object.
void CCmStunDetectionConnector::CancelConnect(CmResult aReason) {
  MS_INFO_TRACE("CCmStunDetectionConnector::CancelConnect cancel all");
  if (m_EmptyRaceTimer != 0) m_pLoop->CancelTimer(m_EmptyRaceTimer);
  m_EmptyRaceTimer = 0;
  std::vector<CCmComAutoPtr<Item>> items(m_Items.begin(), m_Items.end());
  for (auto& item : items) item->CancelConnect(aReason);
}

// Cancels the losers only; the winner's connector is left alone.
void CCmStunDetectionConnector::CancelConnect(CConnectorItem* aWinner, CmResult aReason) {
  MS_INFO_TRACE("CCmStunDetectionConnector::CancelConnect item = " << static_cast<const void*>(aWinner));
  std::vector<CCmComAutoPtr<Item>> items(m_Items.begin(), m_Items.end());
  for (auto& item : items)
    if (item.Get() != aWinner) item->CancelConnect(aReason);
}

void CCmStunDetectionConnector::InitStunBind(const CCmString& aPwd, const CCmString& aUfrag, const CCmString& aPeerPwd,
                                             const CCmString& aPeerUfrag) {
  str_IcePwd = aPwd;
  str_IceUfrag = aUfrag;
  strPeer_IcePwd = aPeerPwd;
  strPeer_IceUfrag = aPeerUfrag;
  m_bStunEnabled = true;
}

int CCmStunDetectionConnector::GetStunRequestCount() {
  int total = 0;
  for (auto& item : m_Items) total += item->TakeStunRequestCount();
  return total;
}

// Called once for each failed attempt. With three attempts the first two calls just count, and the
// third reports its own reason to the owner as the result of the race.
void CCmStunDetectionConnector::CountFailure(CmResult aReason) {
  ++m_nFailedCount;
  if (m_nFailedCount != m_nAttemptCount) return;
  MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::IsAllFailed");
  ICmAcceptorConnectorSink* sink = m_pSink;
  m_pSink = nullptr;
  AddReference();  // the sink may drop us from its callback
  if (sink != nullptr) sink->OnConnectIndication(aReason, nullptr, this);
  MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::IsAllFailed, end");
  CancelConnect(static_cast<CmResult>(0));
  ReleaseReference();
}

// Ends the race in favour of one item. The flag is set before anything else, so another attempt
// that reports during the callbacks below finds the race decided and drops its transport.
void CCmStunDetectionConnector::Win(CConnectorItem* aItem, CmResult aCancelReason) {
  m_bWinnerChosen = true;
  m_pWinConnector = aItem->m_pConnector.Get();
  ICmAcceptorConnectorSink* sink = m_pSink;
  m_pSink = nullptr;
  // These references keep the transport and the item alive while the members are cleared and the
  // owner is called.
  CCmComAutoPtr<ICmTransport> transport(aItem->m_pITransport.Get());
  CCmComAutoPtr<Item> keep(aItem);
  AddReference();
  // The winner's connection is the owner's from now on: the item lets go
  // of it without closing it.
  aItem->StopRetransmit();
  aItem->m_pITransport = nullptr;
  if (transport) transport->OpenWithSink(nullptr);
  if (sink != nullptr) sink->OnConnectIndication(aItem->m_nLastResult, transport.Get(), this);
  // The losers are cancelled after the owner has its transport. The winning item is skipped, and
  // as it no longer holds the transport, a later cancel of the whole race does not close that
  // connection through it.
  CancelConnect(aItem, aCancelReason);
  ReleaseReference();
}

// Priorities are handed out one after another, so the first match is the attempt meant. After the
// last attempt there is no match and nothing happens.
void CCmStunDetectionConnector::BringForward(std::uint16_t aPriority) {
  for (auto& item : m_Items)
    if (item->Priority() == aPriority) {
      item->BringForward();
      return;
    }
}

// ---- one attempt -----------------------------------------------------------

Item::CConnectorItem(CCmStunDetectionConnector* aOuter, ICmConnector* aConnector, std::uint32_t aType,
                     const CCmInetAddr& aAddr, std::uint16_t aPriority, CCmTimeValue* aDelay)
    : m_dwType(aType), m_wPriority(aPriority), m_Addr(aAddr), m_pOuterClass(aOuter), m_StunBind(STUN_BIND_MODE_CHECK) {
  m_pConnector = aConnector;
  m_Framing.SetSink(this);
  // The sign of the delay chooses its meaning. A value of +200000 us is a grace period of 0.2 s
  // between connecting and winning; -1500000 us is a start delay of 1 s and 500000 us. Zero sets
  // neither.
  if (aDelay != nullptr) {
    const std::int64_t us = aDelay->GetTotalInUsec();
    if (us > 0) m_Grace = *aDelay;
    if (us < 0) m_StartDelay = CCmTimeValue(static_cast<long>(-us / 1000000), static_cast<long>(-us % 1000000));
  }
}

Item::~CConnectorItem() {
  m_RetransmitTimer.Cancel();
  m_GraceTimer.Cancel();
  m_StartTimer.Cancel();
  m_pITransport = nullptr;
  m_pConnector = nullptr;
}

// The operator needs to know whether the connection is UDP, because on a stream it skips and
// writes the two-byte prefix itself.
void Item::InitStun(const CCmString& pwd, const CCmString& ufrag, const CCmString& peerPwd,
                    const CCmString& peerUfrag) {
  m_StunBind.Initialize(pwd, ufrag, peerPwd, peerUfrag, IsUdp() ? 1 : 0);
  m_bStunEnabled = true;
}

// Starts the attempt now or arms the start timer, depending on the delay.
void Item::AsycConnect(CCmTimeValue* aTimeout) {
  if (m_StartDelay.GetTotalInUsec() == 0) {
    if (m_pConnector) m_pConnector->AsycConnect(this, m_Addr, aTimeout, nullptr);
    return;
  }
  MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::AsycConnect, delay start connection, sec="
                << m_StartDelay.GetSec() << " usec=" << m_StartDelay.GetUsec());
  // The timeout is copied, as the caller's object may be gone when the timer fires. BringForward
  // turns a total of zero back into a null timeout.
  m_SavedTimeout = aTimeout != nullptr ? *aTimeout : CCmTimeValue();
  m_StartTimer.Schedule(this, m_StartDelay, 1);
}

// Starts a delayed attempt, either when its timer fires or earlier, when the attempt before it has
// failed. It does nothing for an attempt without a delay, for one already started this way, or
// after the race is decided.
void Item::BringForward() {
  if (m_StartDelay.GetTotalInUsec() == 0 || m_bStartedEarly || m_pOuterClass == nullptr) return;
  if (m_pOuterClass->m_bWinnerChosen || m_pOuterClass->m_nFailedCount >= m_pOuterClass->m_nAttemptCount) return;
  m_bStartedEarly = true;
  // When a failure brought the start forward, the timer is still pending and would otherwise fire
  // later for nothing.
  m_StartTimer.Cancel();
  CCmTimeValue timeout = m_SavedTimeout;
  if (m_pConnector)
    m_pConnector->AsycConnect(this, m_Addr, timeout.GetTotalInUsec() != 0 ? &timeout : nullptr, nullptr);
}

// Takes the connector's report and also the outcome of the STUN check, which calls it again. A
// successful attempt may therefore pass twice: first to begin the check, then, with the check
// finished, to reach Ready.
void Item::OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId* aRequestId) {
  MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::OnConnectIndication aReason = "
                << aReason << " aTrpt = " << static_cast<const void*>(aTrpt)
                << " aRequestId = " << static_cast<const void*>(aRequestId) << " m_wPriority = " << m_wPriority);
  if (m_pOuterClass == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pOuterClass");
    return;
  }
  if (m_bCancelled) {
    // A connector that reports after it was cancelled: the race is over.
    if (aTrpt != nullptr) aTrpt->Disconnect(0);
    return;
  }
  // The calls below can reach the owner, which may drop the race and with it this item.
  CCmComAutoPtr<Item> keep(this);
  m_nLastResult = aReason;
  m_pITransport = aTrpt;
  if (aReason != 0) {
    Failed(aReason);
    return;
  }
  if (m_bStunEnabled && !m_StunBind.IsStunBindFinish()) {
    // The item becomes the receiver before the request goes out, so that the answer arrives at
    // OnReceive.
    m_pITransport->OpenWithSink(this);
    m_StunBind.SendStunRequest(m_pITransport.Get(), 0);
    m_nRequestsSent = 1;
    // Datagrams can be lost, so over UDP the request is repeated; a stream delivers it by itself.
    if (IsUdp()) m_RetransmitTimer.Schedule(this, FromMs(m_nInterval), 1);
    MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::OnConnectIndication, start stun bind");
    return;
  }
  Ready();
}

// Decides what a usable connection means for the race. Suppose priority 2 has a grace of 200 ms
// and connects at 50 ms: if priority 1 connects before 250 ms it wins at once and cancels the
// other, otherwise priority 2 wins when its timer fires.
void Item::Ready() {
  MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::OnConnectIndication, len=" << m_Framing.GetSavedLength());
  CCmStunDetectionConnector* outer = m_pOuterClass;
  if (m_wPriority == 1) {
    if (outer->m_bWinnerChosen) {
      MS_WARNING_TRACE("CConnectorItem::OnConnectIndication(), Priority = TOP_PRIORITY, have to Disconnect");
      DropTransport();
    } else if (IsAlive()) {
      MS_INFO_TRACE("CConnectorItem::OnConnectIndication(), Final connection Priority = TOP_PRIORITY");
      outer->Win(this, 0);
    } else {
      MS_WARNING_TRACE("CConnectorItem::OnConnectIndication(), Final connection Priority = TOP_PRIORITY is not alive");
      Failed(CM_ERROR_NOT_ALIVE);
    }
    return;
  }
  if (outer->m_bWinnerChosen) {
    MS_INFO_TRACE("CConnectorItem::OnConnectIndication(), Priority != TOP_PRIORITY, no chance");
    DropTransport();
    return;
  }
  MS_INFO_TRACE("CConnectorItem::OnConnectIndication(), Priority != TOP_PRIORITY, have a chance, schedule timer");
  if (m_Grace.GetTotalInUsec() > 0)
    m_GraceTimer.Schedule(this, m_Grace, 1);
  else
    OnTimer(&m_GraceTimer);  // no grace period: it may win at once
}

void Item::Failed(CmResult aReason) {
  m_nLastResult = aReason;
  if (m_bCancelled) return;
  // One attempt counts as one failure, however many ways it fails.
  m_bCancelled = true;
  CCmStunDetectionConnector* outer = m_pOuterClass;
  outer->CountFailure(aReason);
  // The next attempt need not wait out its delay any longer: when priority 1 fails, priority 2
  // starts now.
  outer->BringForward(static_cast<std::uint16_t>(m_wPriority + 1));
}

// A missing transport or a failed query counts as not alive, so a connection lost during the grace
// period cannot win.
bool Item::IsAlive() {
  if (!m_pITransport) return false;
  signed char alive = 0;
  if (m_pITransport->GetOption(CM_OPT_TRANSPORT_TCP_KEEPALIVE, &alive) != 0) return false;
  return alive != 0;
}

void Item::DropTransport() {
  StopRetransmit();
  if (m_pITransport) m_pITransport->Disconnect(0);
  m_pITransport = nullptr;
}

// Also puts the interval back to its starting value, so that a later check begins with short waits
// again.
void Item::StopRetransmit() {
  m_RetransmitTimer.Cancel();
  m_nInterval = kStunRetransmitStartMs;
}

// Serves all three timers and tells them apart by address. Ready also calls it directly with the
// grace timer when there is no grace period.
void Item::OnTimer(CCmTimerWrapperID* aId) {
  if (m_pOuterClass == nullptr) return;
  CCmComAutoPtr<Item> keep(this);
  CCmStunDetectionConnector* outer = m_pOuterClass;
  if (aId == &m_StartTimer) {
    BringForward();
    return;
  }
  if (aId == &m_RetransmitTimer) {
    if (!m_pITransport) {
      MsAssertFailed(__FILE__, __LINE__, "m_pITransport.Get()");
      return;
    }
    // Tested before sending, so the last request also gets its full interval for an answer before
    // the attempt is given up.
    if (m_nRequestsSent >= kStunMaxRequests) {
      // The peer never answered: this attempt has failed.
      MS_WARNING_TRACE("CCmStunDetectionConnector::CConnectorItem::OnTimer, no stun answer, m_wPriority = "
                       << m_wPriority);
      DropTransport();
      Failed(CM_ERROR_NETWORK_CONNECT_TIMEOUT);
      return;
    }
    // Doubles the wait up to the cap. Comparing with half the cap before doubling keeps the result
    // from going past it.
    m_nInterval = m_nInterval >= kStunRetransmitCapMs / 2 ? kStunRetransmitCapMs : m_nInterval * 2;
    MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::OnTimer interval = " << m_nInterval);
    m_RetransmitTimer.Schedule(this, FromMs(m_nInterval), 1);
    m_StunBind.SendStunRequest(m_pITransport.Get(), 0);
    ++m_nRequestsSent;
    return;
  }
  if (aId == &m_GraceTimer) {
    // Another attempt may have won while this one waited, and then its connection is closed. If
    // not, it wins, and the others are cancelled as having lost the race.
    if (outer->m_bWinnerChosen) {
      MS_INFO_TRACE("CConnectorItem::OnTimer(), Disconnect Priority = " << m_wPriority);
      DropTransport();
    } else if (IsAlive()) {
      MS_INFO_TRACE("CConnectorItem::OnTimer(), Final connection Priority = " << m_wPriority);
      outer->Win(this, CM_ERROR_LOST_RACE);
    } else {
      MS_INFO_TRACE("CConnectorItem::OnTimer(), connection Priority = " << m_wPriority << "is not alive");
      Failed(CM_ERROR_NOT_ALIVE);
    }
  }
}

void Item::OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void*) {
  MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::OnReceive, nlen=" << aData.GetTopLevelLength()
                                                                              << ", bUDP=" << (IsUdp() ? 1 : 0));
  // Data from a transport this item no longer holds is ignored.
  if (aTrptId != m_pITransport.Get()) {
    MsAssertFailed(__FILE__, __LINE__, "aTrptId == m_pITransport.Get()");
    return;
  }
  CCmComAutoPtr<Item> keep(this);
  // A datagram is one complete message. Stream data can arrive in any pieces, so m_Framing
  // collects it and calls OnDataReceivedIndication for each frame. The reference above keeps the
  // item, and m_Framing inside it, alive until that returns.
  if (IsUdp())
    OnDataReceivedIndication(aData, aTrptId);
  else
    m_Framing.InputReceivedData(aData, aTrptId);
}

void Item::OnDataReceivedIndication(CCmMessageBlock& aData, ICmTransport* aTrpt) {
  // One stream block can carry several frames. If an earlier frame ended this attempt,
  // m_pITransport is already null and the rest stop here.
  if (m_pOuterClass == nullptr || !m_pITransport || aTrpt != m_pITransport.Get()) return;
  // A frame that comes after the check was decided belongs to the owner.
  if (!m_bStunEnabled || m_StunBind.IsStunBindFinish()) return;
  if (!m_StunBind.IsStunMessage(aData)) {
    MsAssertFailed(__FILE__, __LINE__, "m_StunBind.IsStunMessage(aData)");
    return;
  }
  // A failure here ends the whole attempt. A peer's request that was answered returns success but
  // does not finish the check, so the wait goes on.
  const CmResult rv = m_StunBind.ProcessStunMessage(aData, aTrpt);
  if (rv != 0) {
    MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::OnDataReceivedIndication, stun bind fail");
    // The transport is closed before the failure is reported, since the report may let the owner
    // release everything.
    DropTransport();
    OnConnectIndication(rv, nullptr, m_pOuterClass);
    return;
  }
  if (m_StunBind.IsStunBindFinish()) {
    MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::OnDataReceivedIndication, stun bind sucess");
    StopRetransmit();
    CCmComAutoPtr<ICmTransport> transport(m_pITransport.Get());
    // The check is finished now, so this second pass through OnConnectIndication goes on to Ready.
    OnConnectIndication(0, transport.Get(), m_pOuterClass);
  }
}

void Item::OnDisconnect(CmResult, ICmTransport*) {
  MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::OnDisconnect()");
  CCmComAutoPtr<Item> keep(this);
  DropTransport();
  // A disconnect before the race is decided is a failed attempt. An item already cancelled or
  // counted as failed stays silent, so no failure is counted twice.
  if (m_pOuterClass != nullptr && !m_bCancelled) OnConnectIndication(CM_RESULT_FAILURE, nullptr, m_pOuterClass);
  MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::OnDisconnect(), end");
}

void Item::CancelConnect(CmResult aReason) {
  MS_INFO_TRACE("CCmStunDetectionConnector::CConnectorItem::CancelConnect aReaon = " << aReason);
  // Set first, because disconnecting and cancelling may call back into this item, and those
  // reports must be taken as late ones and not as new failures.
  m_bCancelled = true;
  if (m_pITransport) m_pITransport->Disconnect(0);
  m_pITransport = nullptr;
  if (m_pConnector) m_pConnector->CancelConnect(aReason);
  m_StartTimer.Cancel();
  m_GraceTimer.Cancel();
  StopRetransmit();
}

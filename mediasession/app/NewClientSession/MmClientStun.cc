/*
 * Runs one data connection through a small state machine: bind, bound, reconnect, end. Received
 * blocks reach ProcessMessage directly over UDP or through the reassembler over TCP, and the
 * answer that finishes the bind hands connector and transport to the owner. From then on the watch
 * tick measures silence from m_llLastRecv and either asks for a keep-alive, reconnects or gives
 * up. Both Initialize forms must have run before a reconnect, which reads the stored credentials
 * and addresses again.
 */
#include "mediasession/app/NewClientSession/MmClientStun.h"

#include "mediasession/app/NewClientSession/StunDetectionConnector.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/low_tick_policy.h"

namespace _NEWCS_ {

namespace {

// Reasons after which a reconnect cannot help.
bool IsFinal(CmResult r) { return r == 31000004 || r == 31000005 || r == 31000006 || r == 31000012; }

// Splits into whole seconds and microseconds: 1600 ms becomes 1 s and 600,000 us.
CCmTimeValue Ms(std::int32_t ms) { return CCmTimeValue(ms / 1000, (ms % 1000) * 1000); }

}  // namespace

CMmClientStun::CMmClientStun(IClientStunMessage* aOwner, std::uint8_t aSessionType)
    : m_pSink(aOwner), m_StunMessage(1), m_bySessionType(aSessionType) {
  // The 130 s limit counts from construction, so a connection that never receives anything still
  // ends.
  m_llLastRecv = m_llLastSend = m_llLastReconnect = low_tick_policy::now();
  m_Reassembler.SetSink(this);
}

CMmClientStun::~CMmClientStun() {
  // Cleared first, so a callback set off by Reset finds no owner to call.
  m_pSink = nullptr;
  Reset();
}

// Ticks are microseconds and the result is cut to whole seconds, so 29.9 s of silence still counts
// as 29 and stays under the 30 s limit.
long CMmClientStun::SecondsSince(long long aStamp) const {
  long long d = low_tick_policy::now() - aStamp;
  if (d < 0) d += low_tick_policy::max_time_value();  // the coarse tick wrapped
  return static_cast<long>(d / 1000000);
}

void CMmClientStun::NoteReceived() { m_llLastRecv = low_tick_policy::now(); }

CmResult CMmClientStun::Initialize(const CCmString& aPwd, const CCmString& aUfrag, const CCmString& aPeerPwd,
                                   const CCmString& aPeerUfrag, signed char bUdp) {
  str_IcePwd = aPwd;
  str_IceUfrag = aUfrag;
  strPeer_IcePwd = aPeerPwd;
  strPeer_IceUfrag = aPeerUfrag;
  // Must come before SetState: it leaves the previous state at kIdle, so the watch tick does not
  // take this first bind for one that follows a reconnect.
  Reset();
  SetState(kBinding);
  m_bUdp = bUdp != 0;
  return m_StunMessage.Initialize(aPwd, aUfrag, aPeerPwd, aPeerUfrag, bUdp);
}

// Only stores the values; they take effect when AddConnDataTpt builds the next reconnect, and a
// running connection is not touched.
CmResult CMmClientStun::Initialize(const CCmInetAddr& aUdpAddr, const CCmInetAddr& aTcpAddr,
                                   const CCmInetAddr& aThird, std::uint8_t aOptions, std::uint32_t aForcedType,
                                   signed char, CCmString, std::uint8_t, SPA_DATA_HEADER*) {
  m_UdpAddr = aUdpAddr;
  m_TcpAddr = aTcpAddr;
  m_ThirdAddr = aThird;
  m_byOptions = aOptions;
  m_dwForcedType = aForcedType;
  return CM_RESULT_OK;
}

// Closes only a transport still held here. After a finished bind the pointer is null, so the
// owner's connection stays open.
void CMmClientStun::DropOwn(CmResult aReason) {
  if (m_pITransport) {
    m_pITransport->Disconnect(aReason);
    m_pITransport = nullptr;
  }
}

// Timers go first so none fires into a half-cleared object. Credentials, addresses and time stamps
// are kept.
void CMmClientStun::Reset() {
  m_RetransmitTimer.Cancel();
  m_WatchTimer.Cancel();
  m_ReconnectTimer.Cancel();
  m_wState = m_wPrevState = kIdle;
  if (m_pConnector) {
    m_pConnector->CancelConnect(0);
    m_pConnector = nullptr;
  }
  // A plain pointer to the object m_pConnector held; it must be cleared together with it or it
  // would dangle.
  m_pStunConnector = nullptr;
  DropOwn(0);
}

CmResult CMmClientStun::SendStunBindRequest(ICmTransport* aTransport) {
  const CmResult rv = m_StunMessage.SendStunRequest(aTransport, 1);
  // A request that went out reopens the bind, so ProcessMessage will act on the next finished
  // answer; a failed send leaves the flag alone.
  if (rv == 0) m_bClientBindFinish = false;
  return rv;
}

CmResult CMmClientStun::SendKeepAlive(ICmTransport* aTransport) {
  const CmResult rv = m_StunMessage.SendStunKeepLive(aTransport);
  // A failed send leaves the old stamp, so a later watch tick asks for the keep-alive again.
  if (rv == 0) m_llLastSend = low_tick_policy::now();  // on the loop: stamped at once
  return rv;
}

int CMmClientStun::GetStunRequestCount() {
  int n = m_StunMessage.GetStunRequestCount();
  // While a reconnect's race is held, its own requests count too.
  if (m_pStunConnector != nullptr) n += m_pStunConnector->GetStunRequestCount();
  return n;
}

// A failed attempt is retried after 5 s until 130 s have passed since the last data; a successful
// one becomes the transport to bind.
void CMmClientStun::OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId*) {
  if (aReason != 0) {
    const long since = SecondsSince(m_llLastRecv);
    if (since >= kClientStunGiveUpSec) {
      MS_INFO_TRACE("CMmClientStun::OnConnectIndication(), Max time Reconnection timeout, times = "
                    << since << " state = " << static_cast<unsigned>(m_wState));
      FailoverFail();
      return;
    }
    MS_INFO_TRACE("CMmClientStun::OnConnectIndication(), reconnect timer=5, times = " << since);
    if (m_ReconnectTimer.Schedule(this, CCmTimeValue(5, 0), 1) != 0) MsAssertFailed(__FILE__, __LINE__, "rv == 0");
    return;
  }
  if (aTrpt == nullptr) return;
  std::uint32_t kind = 0;
  aTrpt->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind);
  // The transport's real kind must match m_bUdp, because that flag later decides on retransmission
  // and on how received bytes are framed.
  if ((kind == CM_TRANSPORT_KIND_UDP) != m_bUdp) {
    MsAssertFailed(__FILE__, __LINE__, "bUdp == m_StunMessage.IsUDP()");
    return;
  }
  m_pITransport = aTrpt;
  // After a reconnect this leaves the pair kBinding with previous kReconnecting, which the watch
  // tick looks for.
  SetState(kBinding);
  m_pITransport->OpenWithSink(this);
  // With a first gap of 50 ms that doubles, requests go out at 0, 50, 150, 350 and 750 ms. TCP
  // resends by itself and needs no timer.
  if (m_bUdp) m_RetransmitTimer.Schedule(this, Ms(m_nRetransmitMs), 1);
  SendStunBindRequest(m_pITransport.Get());
}

void CMmClientStun::OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void*) {
  if (!m_pITransport || aTrptId != m_pITransport.Get()) {
    MsAssertFailed(__FILE__, __LINE__, "aTrptId == m_pITransport.Get()");
    return;
  }
  // TCP may split or join messages, so the reassembler collects them and calls back
  // OnDataReceivedIndication.
  if (!m_bUdp) {
    m_Reassembler.InputReceivedData(aData, aTrptId);
    return;
  }
  if (aData.GetNext() == nullptr) {
    ProcessMessage(aData, aTrptId);
    return;
  }
  // A chained datagram is joined into one buffer on a duplicate, which is destroyed below whether
  // or not the joining worked.
  CCmMessageBlock* combined = aData.DuplicateChained();
  if (combined->CombineSingleBuffer() != 0) {
    MsAssertFailed(__FILE__, __LINE__, "CombineSingleBuffer");
  } else {
    ProcessMessage(*combined, aTrptId);
  }
  combined->DestroyChained();
}

void CMmClientStun::OnDataReceivedIndication(CCmMessageBlock& aData, ICmTransport* aTrpt) {
  ProcessMessage(aData, aTrpt);
}

// The result tells only whether the block was STUN, so a message that failed processing still
// gives 1. The receive time is not stamped here; NoteReceived and a finished bind do that.
int CMmClientStun::ProcessMessage(CCmMessageBlock& aData, ICmTransport* aTransport) {
  if (!m_StunMessage.IsStunMessage(aData)) {
    MS_INFO_TRACE("CMmClientStun::ProcessMessage(), not a stun message");
    return 0;
  }
  m_bStunReceived = true;
  const CmResult rv = m_StunMessage.ProcessStunMessage(aData, aTransport);
  if (rv != 0) {
    MS_ERROR_TRACE("CMmClientStun::ProcessMessage(), rv=" << rv);
    return 1;
  }
  // Further STUN messages stop here, so the owner is told once per bind.
  if (m_bClientBindFinish) return 1;
  m_bClientBindFinish = m_StunMessage.IsStunBindFinish();
  if (m_bClientBindFinish) {
    SetState(kBound);
    // Kept while the owner is told: it may reset this object.
    CCmComAutoPtr<ICmDetectionConnector> connector(m_pConnector.Get());
    CCmComAutoPtr<ICmTransport> transport(m_pITransport.Get());
    // The owner must take its own references during this call, since the members are let go right
    // after it.
    if (m_pSink != nullptr) m_pSink->OnStunBindFinish(connector.Get(), transport.Get());
    ResetFailoverSuccess();
  }
  return 1;
}

// Starts the bound phase. The watch timer repeats and Reconnect does not cancel it, so it also
// supervises later rebinds.
void CMmClientStun::ResetFailoverSuccess() {
  if (m_bySessionType == 4)
    m_dwKeepAliveSec = 10;
  else
    m_dwKeepAliveSec = m_bUdp ? 1 : 5;
  m_WatchTimer.Schedule(this, CCmTimeValue(static_cast<long>(m_dwKeepAliveSec), 0), 0);
  m_RetransmitTimer.Cancel();
  m_ReconnectTimer.Cancel();
  m_nRetransmitMs = kClientStunRetransmitStartMs;
  // Without fresh stamps, a bind that finished 60 s after the last data would look silent for over
  // 30 s and reconnect at the first tick.
  m_llLastRecv = m_llLastSend = m_llLastReconnect = low_tick_policy::now();
  m_bSentSinceTick.store(false, std::memory_order_relaxed);
  // The owner holds the connection now: let go without closing anything.
  m_pConnector = nullptr;
  m_pStunConnector = nullptr;
  m_pITransport = nullptr;
}

void CMmClientStun::OnTimer(CCmTimerWrapperID* aId) {
  if (aId == &m_RetransmitTimer) {
    if (SecondsSince(m_llLastRecv) >= kClientStunGiveUpSec) {
      FailoverFail();
      return;
    }
    if (!m_pITransport) {
      MsAssertFailed(__FILE__, __LINE__, "m_pITransport.Get()");
      return;
    }
    SendStunBindRequest(m_pITransport.Get());
    // Doubling stops where a 32-bit interval would overflow; by then the
    // 130 s limit has long ended the attempts.
    if (m_nRetransmitMs < (1 << 30)) m_nRetransmitMs *= 2;
    MS_INFO_TRACE("CMmClientStun::OnTimer interval = " << m_nRetransmitMs);
    m_RetransmitTimer.Schedule(this, Ms(m_nRetransmitMs), 1);
    return;
  }
  if (aId == &m_ReconnectTimer) {
    Reconnect();
    return;
  }
  if (aId != &m_WatchTimer) return;
  // Reading and clearing in one step keeps a send that arrives at the same moment: it counts for
  // this tick or the next.
  if (m_bSentSinceTick.exchange(false, std::memory_order_relaxed)) m_llLastSend = low_tick_policy::now();
  const long sinceRecv = SecondsSince(m_llLastRecv);
  // Silence decides: under 30 s a keep-alive may be due, from 30 to 129 s a reconnect starts, from
  // 130 s the connection ends. With a 5 s interval, a send flagged since the last tick sets the
  // gap to 0 and no keep-alive is asked for.
  if (m_wState == kBound) {
    if (sinceRecv >= kClientStunGiveUpSec) {
      FailoverFail();
    } else if (sinceRecv < kClientStunSilenceSec) {
      if (SecondsSince(m_llLastSend) >= static_cast<long>(m_dwKeepAliveSec) && m_pSink != nullptr)
        m_pSink->OnStunKeepLiveTimeout();
    } else {
      MS_INFO_TRACE("CMmClientStun::OnTimer recv nothing in "
                    << sinceRecv << (m_bUdp ? " seconds, need reconnect, UDP link" : " seconds, need reconnect, TCP link"));
      Reconnect();
    }
    return;
  }
  // Covers a rebind whose connection came up but whose answer is missing. The 7 s run from the
  // start of the last reconnect, not from the connect.
  if (m_wState == kBinding && m_wPrevState == kReconnecting) {
    if (sinceRecv > kClientStunGiveUpSec - 1) {
      FailoverFail();
    } else if (SecondsSince(m_llLastReconnect) >= 7) {
      MS_INFO_TRACE("CMmClientStun::OnTimer(), haven't recv stunbind response, reconnect again, elapsed = "
                    << SecondsSince(m_llLastReconnect));
      Reconnect();
    }
  }
}

// Retires the old race and transport before building new ones, so only one attempt is held at a
// time. The outcome comes back through OnConnectIndication.
void CMmClientStun::Reconnect() {
  m_RetransmitTimer.Cancel();
  m_nRetransmitMs = kClientStunRetransmitStartMs;
  m_llLastReconnect = low_tick_policy::now();
  if (m_pConnector) {
    m_pConnector->CancelConnect(0);
    m_pConnector = nullptr;
  }
  m_pStunConnector = nullptr;
  DropOwn(31000011);
  SetState(kReconnecting);
  auto* race = new CCmStunDetectionConnector();
  race->InitStunBind(str_IcePwd, str_IceUfrag, strPeer_IcePwd, strPeer_IceUfrag);
  m_pConnector = race;
  m_pStunConnector = race;
  // The candidate has to be in place before the race starts below.
  AddConnDataTpt();
  CCmTimeValue timeout(10, 0);
  m_pConnector->StartDetectionConnect(this, &timeout);
}

// Adds exactly one candidate, of the same kind as the lost link.
void CMmClientStun::AddConnDataTpt() {
  if (!m_pConnector) {
    MsAssertFailed(__FILE__, __LINE__, "m_pConnector.Get()");
    return;
  }
  CCmTimeValue none(0, 0);
  if (m_bUdp) {
    m_pConnector->AddConnection(0x20002, m_UdpAddr, &none, 1);
    return;
  }
  // Type 3 forces TLS, while 0 and 2 leave it to bit 2 of the options: options 6 gives TLS,
  // options 5 plain TCP.
  const bool tls = m_dwForcedType == 3 || ((m_dwForcedType == 0 || m_dwForcedType == 2) && (m_byOptions & 2));
  if (tls) {
    CCmInetAddr ssl;
    // Only the host of the TCP address is used; its port is replaced by 443.
    ssl.Set(m_TcpAddr.GetIpDisplayName().c_str(), 443, true);
    m_pConnector->AddConnection(0x60008, ssl, &none, 1);
    return;
  }
  if (m_dwForcedType == 1) MS_ERROR_TRACE("CMmClientStun::AddConnDataTpt(), conflict, bUdp=" << (m_bUdp ? 1 : 0));
  m_pConnector->AddConnection(0x20001, m_TcpAddr, &none, 1);
}

// Drops the transport, then ends at once for a final reason or after 130 s without data; otherwise
// a reconnect follows after 5 s for UDP or 1 s for TCP.
void CMmClientStun::OnDisconnect(CmResult aReason, ICmTransport* aTrptId) {
  if (aTrptId != nullptr) aTrptId->Disconnect(0);
  DropOwn(0);
  if (IsFinal(aReason)) {
    MS_INFO_TRACE("CMmClientStun::OnDisconnect(), None Reconnection Disconnect, aReason=" << aReason);
    FailoverFail();
    return;
  }
  const long since = SecondsSince(m_llLastRecv);
  if (since < kClientStunGiveUpSec) {
    SetState(kReconnecting);
    MS_INFO_TRACE("CMmClientStun::OnDisconnect(), reconnect timer=5, times = " << since);
    m_ReconnectTimer.Schedule(this, CCmTimeValue(m_bUdp ? 5 : 1, 0), 1);
    return;
  }
  FailoverFail();
}

void CMmClientStun::FailoverFail() {
  // Everything is stopped before the owner hears of it, and neither this method nor its callers
  // touch a member after that call.
  Reset();
  if (m_pSink == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pSink");
    return;
  }
  m_pSink->OnDataTptDisconnect(30000014);
}

}  // namespace _NEWCS_

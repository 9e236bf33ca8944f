/*
 * Opens a second GET channel for the tunnel and judges it by the server's first answer. Connect
 * creates the channel and starts to open it, OnConnect sends the GET and starts the timer, and
 * OnReceive reads the answer. An error, a disconnect or a timeout on the way ends in Report with
 * result 0. The field m_pUpper doubles as the state: it is set while a report is still owed and
 * null once Report or Disconnect has run, so the callbacks test it before they use it.
 */
#include "mediasession/app/SessionDll/CDataChannelRebuild.h"

#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/app/SessionDll/CWSSConnector.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_time_value.h"

namespace {

// Stands in where a step fails without a result code of its own, so that a failure never comes
// back as 0.
constexpr int kFailure = 10001;
constexpr std::uint32_t kTunnelChannelFlag = 4;
constexpr long kAnswerWaitSeconds = 3;

}  // namespace

CDataChannelRebuild::CDataChannelRebuild(CWSSConnector* aUpper) : m_pUpper(aUpper) {
  MS_INFO_TRACE("CDataChannelRebuild::CDataChannelRebuild" << " this=" << this);
}

// Lets the channel go without disconnecting it; closing it takes a call to Disconnect with a
// nonzero flag first.
CDataChannelRebuild::~CDataChannelRebuild() {
  m_timer.Cancel(false);
  m_pHttpGetChannel = nullptr;
  MS_INFO_TRACE("CDataChannelRebuild::~CDataChannelRebuild" << " this=" << this);
}

// The owner may delete this object inside OnRebuild, so the pointer is copied and cleared and the
// timer stopped before the call, and no member is touched after it. A second call finds a null
// owner and reports nothing.
void CDataChannelRebuild::Report(unsigned aResult, ICmChannelHttpClient* aChannel) {
  CWSSConnector* upper = m_pUpper;
  m_pUpper = nullptr;  // one report only
  m_timer.Cancel(false);
  if (upper != nullptr) upper->OnRebuild(aResult, aChannel);
}

// On a nonzero return Report has already run and this object may be gone, so the caller must not
// touch it without checking. The code below likewise returns only local values after Report.
int CDataChannelRebuild::Connect() {
  if (m_pUpper == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pUpper");
    return kFailure;
  }
  CCmChannelManager* manager = CCmChannelManager::Instance();
  m_pHttpGetChannel = nullptr;
  ICmChannelHttpClient* channel = nullptr;
  CmResult cmResult = manager->CreateChannelHttpClient(channel, m_pUpper->GetGetUrl(), kTunnelChannelFlag);
  if (cmResult != 0 || channel == nullptr) {
    // A creation that returns 0 but yields no channel becomes 10001.
    const int code = cmResult != 0 ? static_cast<int>(cmResult) : kFailure;
    MS_ERROR_TRACE("CDataChannelRebuild::Connect, Create Get Channel Failed, " << code << " this=" << this);
    Report(0, nullptr);
    return code;
  }
  m_pHttpGetChannel = channel;
  channel->ReleaseReference();  // the manager's reference; the field holds one
  MS_INFO_TRACE("CDataChannelRebuild::Connect" << " this=" << this);
  if (m_pUpper->IsSpa()) {
    std::uint8_t on = 1;
    m_pHttpGetChannel->SetOption(CM_OPT_TRANSPORT_TUNNEL_315, &on);
  }
  cmResult = m_pHttpGetChannel->AsyncOpen(this);
  if (cmResult != 0) {
    MS_ERROR_TRACE("CDataChannelRebuild::Connect, AsyOpen Failed, " << cmResult << " this=" << this);
    Report(0, nullptr);
    return static_cast<int>(cmResult);
  }
  return 0;
}

// The owner is cleared before the channel is disconnected, so a callback raised by that disconnect
// cannot reach it. A flag of 0 leaves the channel open, as needed when the connector has taken it
// over.
int CDataChannelRebuild::Disconnect(signed char aDisconnectChannel) {
  MS_INFO_TRACE("CDataChannelRebuild::Disconnect, " << static_cast<int>(aDisconnectChannel) << " this=" << this);
  m_pUpper = nullptr;
  m_timer.Cancel(false);
  if (aDisconnectChannel != 0 && m_pHttpGetChannel) m_pHttpGetChannel->Disconnect(0);
  m_pHttpGetChannel = nullptr;
  return 0;
}

void CDataChannelRebuild::OnConnect(CmResult aResult, ICmChannel* aChannel, long aErrId) {
  if (m_pUpper == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pUpper");
    return;
  }
  if (aResult != 0) {
    // A certificate error gets an extra log line and then fails the rebuild like any other error.
    if (CSession::IsSSLCertification(static_cast<long>(aResult))) {
      MS_ERROR_TRACE("CDataChannelRebuild::OnConnect(), can't handle in rebuild, aReason="
                     << aResult << ", errId=" << aErrId << " this=" << this);
    }
    MS_WARNING_TRACE("CDataChannelRebuild::OnConnect, Failed, " << aResult << " this=" << this);
    Report(0, nullptr);
    return;
  }
  ICmChannelHttpClient* get = m_pHttpGetChannel.Get();
  // Only the channel created by the last Connect is accepted.
  if (aChannel == nullptr || aChannel != get) {
    MS_WARNING_TRACE("CDataChannelRebuild::OnConnect, Channel Failed" << " this=" << this);
    Report(0, nullptr);
    return;
  }
  // The connector fills in the request first, because the send below puts it on the wire.
  m_pUpper->SetGetRequest(get);
  std::uint8_t on = 1;
  CmResult cmResult = get->SetOption(CM_OPT_TRANSPORT_TUNNEL_312, &on);
  if (cmResult != 0) {
    MS_ERROR_TRACE("CDataChannelRebuild::OnConnect, SetOpt Failed, " << cmResult << " this=" << this);
    Report(0, nullptr);
    return;
  }
  MS_INFO_TRACE("CDataChannelRebuild::OnConnect, Send Header" << " this=" << this);
  // The empty block carries no body; sending it makes the channel issue the GET itself.
  CCmMessageBlock empty(0u);
  cmResult = get->SendData(empty, nullptr);
  if (cmResult != 0) {
    MS_ERROR_TRACE("CDataChannelRebuild::OnConnect, Send Failed, " << cmResult << " this=" << this);
    // A failed write may have ended the channel and reported through
    // OnDisconnect already.
    if (m_pUpper != nullptr) Report(0, nullptr);
    return;
  }
  // The wait starts after a successful send, so time spent on connecting does not count against
  // the 3 seconds.
  m_timer.Schedule(this, CCmTimeValue(kAnswerWaitSeconds, 0), 1);
}

void CDataChannelRebuild::OnReceive(CCmMessageBlock& aData, ICmTransport* aTrpt, void*) {
  if (aTrpt == nullptr || aTrpt != m_pHttpGetChannel.Get()) {
    MsAssertFailed(__FILE__, __LINE__, "pTransport == m_pHttpGetChannel.Get() && pTransport");
    return;
  }
  if (m_pUpper == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pUpper");
    return;
  }
  long status = 0;
  m_pHttpGetChannel->GetResponseStatus(status);
  if (status != 200) {
    MS_WARNING_TRACE("CDataChannelRebuild::OnReceive, Status: " << status << " this=" << this);
    Report(0, nullptr);
    return;
  }
  const std::uint32_t length = aData.GetChainedLength();
  // An empty block is no answer, so the timer keeps running.
  if (length == 0) return;
  m_timer.Cancel(false);
  // At least 4 bytes are needed: a first message of 3 bytes fails even though it has a third byte.
  if (length <= 3) {
    MS_WARNING_TRACE("CDataChannelRebuild::OnReceive, DataLen: " << length << " this=" << this);
    Report(0, nullptr);
    return;
  }
  MS_INFO_TRACE("CDataChannelRebuild::OnReceive, DataLen: " << length << " this=" << this);
  // The answer is the third byte of the first message.
  std::uint8_t answer = 1;
  // Offset 2 is the third byte, so 00 00 00 05 gives 0 and succeeds, while 00 00 01 05 fails. The
  // preset 1 makes a peek that delivers nothing count as a refusal.
  aData.Peek(&answer, 1, 2);
  if (answer == 0) {
    Report(1, m_pHttpGetChannel.Get());
    return;
  }
  MS_WARNING_TRACE("CDataChannelRebuild::OnReceive, DataLen: " << length << " this=" << this);
  Report(0, nullptr);
}

void CDataChannelRebuild::OnSend(ICmTransport*, void*) {}

void CDataChannelRebuild::OnDisconnect(CmResult aReason, ICmTransport*) {
  MS_WARNING_TRACE("CDataChannelRebuild::OnDisconnect, " << aReason << " this=" << this);
  if (m_pUpper == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pUpper");
    return;
  }
  Report(0, nullptr);
}

// A foreign timer id is only logged; the rebuild is reported as failed in either case.
void CDataChannelRebuild::OnTimer(CCmTimerWrapperID* aId) {
  if (aId == &m_timer)
    MS_INFO_TRACE("CDataChannelRebuild::OnTimer" << " this=" << this);
  else
    MS_ERROR_TRACE("CDataChannelRebuild::OnTimer, Error, " << static_cast<void*>(aId) << " this=" << this);
  if (m_pUpper == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pUpper");
    return;
  }
  Report(0, nullptr);
}

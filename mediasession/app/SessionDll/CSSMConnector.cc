/*
 * Drives the HTTP channel for the session's request to the session manager. Connect opens a
 * channel, the result arrives in OnConnect, and on success the session calls SendData, which
 * starts the GET; OnReceive then passes status and body on. Channel failures reach the session as
 * 10001 whatever their cause, except for a certificate that needs a decision. OnConnect, OnReceive
 * and OnDisconnect hold a reference to the connector until they return.
 */
#include "mediasession/app/SessionDll/CSSMConnector.h"

#include <string>

#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_message_block.h"

namespace {

constexpr CmResult kFailure = 10001;
constexpr std::uint32_t kRequestChannelFlag = 4;
constexpr std::uint32_t kReceiveBufferLength = 0x100000;

}  // namespace

CSSMConnector::CSSMConnector(CSession* aSession, CCmChannelManager* aChannelManager)
    : m_pSession(aSession), m_pChannelManager(aChannelManager) {
  MS_INFO_TRACE("CSSMConnector::CSSMConnector" << " this=" << this);
}

CSSMConnector::~CSSMConnector() {
  // The channel may have other holders and live on, so it is disconnected before the pointer goes;
  // its sink is about to disappear.
  if (m_pChannel) m_pChannel->Disconnect(0);
  m_pChannel = nullptr;
  MS_INFO_TRACE("CSSMConnector::~CSSMConnector" << " this=" << this);
}

CCmString CSSMConnector::TraceableUrl(CCmHttpUrl* aUrl) {
  if (aUrl == nullptr) return CCmString();
  const std::string spec = aUrl->GetAsciiSpec();
  return spec.substr(0, spec.find('?'));
}

int CSSMConnector::Connect(CCmHttpUrl* aUrl) {
  MS_INFO_TRACE("CSSMConnector::Connect(), Url = " << TraceableUrl(aUrl).c_str() << " this=" << this);
  // The session uses the same connector for redirects and reconnects, so a channel from an earlier
  // call is closed before its place is taken.
  if (m_pChannel) {
    m_pChannel->Disconnect(0);
    m_pChannel = nullptr;
  }
  ICmChannelHttpClient* channel = nullptr;
  CmResult cmResult = m_pChannelManager != nullptr
                          ? m_pChannelManager->CreateChannelHttpClient(channel, aUrl, kRequestChannelFlag)
                          : kFailure;
  if (cmResult != 0 || channel == nullptr) {
    MS_ERROR_TRACE("CSSMConnector::Connect(), CreateChannelHttpClient() Failed, " << "cmResult = " << cmResult
                                                                                 << " this=" << this);
    return kFailure;
  }
  m_pChannel = channel;
  channel->ReleaseReference();  // the manager's reference; m_pChannel holds one
  // A result of 0 means that opening has begun; the outcome comes through OnConnect. After a
  // failure here m_pChannel stays set until a later step replaces or drops it.
  cmResult = m_pChannel->AsyncOpen(this);
  if (cmResult != 0) {
    MS_ERROR_TRACE("CSSMConnector::Connect(), AsyncOpen() Failed, " << "cmResult = " << cmResult << " this=" << this);
    return kFailure;
  }
  return 0;
}

int CSSMConnector::SendData(unsigned char*, const unsigned& aLength) {
  MS_INFO_TRACE("CSSMConnector::SendData(),length = " << aLength << " this=" << this);
  // The data pointer is ignored and the length is just traced: a GET has no body, and sending the
  // empty block is what starts the request.
  CCmMessageBlock empty(0u);
  const CmResult cmResult = m_pChannel ? m_pChannel->SendData(empty, nullptr) : kFailure;
  if (cmResult != 0) {
    MS_ERROR_TRACE("CSSMConnector::SendData() Failed, " << "cmResult = " << cmResult << " this=" << this);
    return kFailure;
  }
  return 0;
}

int CSSMConnector::Disconnect() {
  // Having no channel counts as success. The pointer is kept after the call, so a second
  // Disconnect reaches the channel again.
  if (!m_pChannel) return 0;
  if (m_pChannel->Disconnect(0) != 0) {
    MS_ERROR_TRACE("CSSMConnector::Disconnect(), Cancel() Failed" << " this=" << this);
    return kFailure;
  }
  return 0;
}

void CSSMConnector::OnConnect(CmResult aResult, ICmChannel*, long aErrId) {
  MS_INFO_TRACE("CSSMConnector::OnConnect(),reason = " << aResult << ", errId=" << aErrId << " this=" << this);
  // A report may end the session and with it this connector.
  CCmComAutoPtr<CSSMConnector> self(this);
  if (aResult == 0) {
    std::uint32_t value = kReceiveBufferLength;
    const CmResult cmResult = m_pChannel ? m_pChannel->SetOption(CM_OPT_TRANSPORT_RCV_BUF_LEN, &value) : kFailure;
    if (cmResult != 0) {
      MS_ERROR_TRACE("CSSMConnector::OnConnect(), SetOption() Failed, " << "cmResult = " << cmResult
                                                                       << " this=" << this);
      // The channel goes before the session is told, because the session answers a failure by
      // calling Disconnect on this connector, which then finds nothing left to close.
      if (m_pChannel) m_pChannel->Disconnect(0);
      m_pChannel = nullptr;
      m_pSession->OnConnect(this, kFailure);
      return;
    }
    m_pChannel->SetRequestMethod("GET");
    m_pSession->OnConnect(this, 0);
    return;
  }
  // The results listed in IsSSLCertification lead to a decision about the certificate; other
  // failures go out as 10001, for which the session schedules a reconnect.
  if (!CSession::IsSSLCertification(static_cast<long>(aResult))) {
    m_pSession->OnConnect(this, kFailure);
    return;
  }
  if (aErrId == -1) {
    MsAssertFailed(__FILE__, __LINE__, "errId != -1");
    return;
  }
  CCmString text;
  CSession::GetSSLCertification(aErrId, text);
  // This call comes first: it stores the certificate key and marks a decision as pending. The
  // OnConnect after it then makes the session wait for that decision instead of scheduling another
  // try.
  m_pSession->OnSSLCertification(static_cast<long>(aResult), text);
  m_pSession->OnConnect(this, SC_CERTIFICATE_DECISION);
}

void CSSMConnector::OnReceive(CCmMessageBlock& aData, ICmTransport*, void*) {
  MS_INFO_TRACE("CSSMConnector::OnReceive(), Data length = " << aData.GetChainedLength() << " this=" << this);
  CCmComAutoPtr<CSSMConnector> self(this);
  // Without a channel the status stays 0, which the session handles like other statuses besides
  // 200 and 600: it disconnects and tries again later.
  long status = 0;
  if (m_pChannel) m_pChannel->GetResponseStatus(status);
  m_pSession->OnReceiveFromSSM(status, &aData);
}

void CSSMConnector::OnDisconnect(CmResult aReason, ICmTransport* aTrpt) {
  MS_INFO_TRACE("CSSMConnector::OnDisconnect(),reason = " << aReason << ", transport = "
                                                          << static_cast<void*>(aTrpt) << " this=" << this);
  CCmComAutoPtr<CSSMConnector> self(this);
  if (m_pChannel) m_pChannel->Disconnect(0);
  m_pSession->OnDisconnect(this, kFailure);
}

void CSSMConnector::OnSend(ICmTransport*, void*) {
  MS_INFO_TRACE("CSSMConnector::OnSend()" << " this=" << this);
  // The session responds by calling Disconnect on this connector.
  m_pSession->OnResend(this);
}

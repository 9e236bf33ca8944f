#include "mediasession/app/NewClientSession/MmMccTransport.h"

#include <atomic>
#include <string>

#include "mediasession/app/NewClientSession/MmSessionTransport.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_certificate.h"
#include "outside/util/cm_message_block.h"

namespace _NEWCS_ {

namespace {

constexpr CmResult kFailure = 30000001;
constexpr CmResult kMissing = 30000005;
constexpr CmResult kChannelEnded = 30000014;
constexpr std::uint32_t kOptReceiveBuffer = 132;

std::atomic<std::uint16_t> g_httpsPort{443};

// Query values keep unreserved characters and "+/=:" (so Base64 tickets
// pass unchanged); everything else is escaped, so "&", "#", "%" or a
// space cannot end the value or add a key.
void AppendEscaped(CCmString& aUrl, const std::uint8_t* aData, std::size_t aLen) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < aLen; ++i) {
    const std::uint8_t c = aData[i];
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~' || c == '+' || c == '/' || c == '=' || c == ':';
    if (keep) {
      aUrl += static_cast<char>(c);
    } else {
      aUrl += '%';
      aUrl += kDigits[c >> 4];
      aUrl += kDigits[c & 15];
    }
  }
}

void AppendEscaped(CCmString& aUrl, const CCmString& aText) {
  AppendEscaped(aUrl, reinterpret_cast<const std::uint8_t*>(aText.data()), aText.size());
}

bool HoldsControlByte(const char* aText) {
  for (const char* p = aText; *p != 0; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return true;
  return false;
}

// A short conference id is below 10000 for Pellas, below 1000000 elsewhere.
bool IsShortConfId(std::uint64_t aId, std::uint32_t aServerType) {
  if ((aId >> 32) != 0) return false;
  return static_cast<std::uint32_t>(aId) < (aServerType == 1 ? 10000u : 1000000u);
}

template <class T>
T* Opt(CMmClientSession* aSession, unsigned int aOption) {
  void* out = nullptr;
  if (aSession->GetOpt(aOption, out) != 0) return nullptr;
  return static_cast<T*>(out);
}

}  // namespace

CMmMccTransport::CMmMccTransport(CCmChannelManager* aChannelMgr, CMmClientSession* aSession)
    : m_pSession(aSession), m_pChannelMgr(aChannelMgr) {}

CMmMccTransport::~CMmMccTransport() {
  Disconnect(0);
  m_ConnectResults.clear();
}

void CMmMccTransport::SetHttpsPortForTesting(std::uint16_t aPort) { g_httpsPort.store(aPort); }

void CMmMccTransport::ResetForTesting() { g_httpsPort.store(443); }

bool CMmMccTransport::IsSSLCertification(CmResult aResult) { return CMmSessionTransport::IsSSLCertification(aResult); }

bool CMmMccTransport::IsPellas() const { return m_pSession != nullptr && m_pSession->m_dwServerType == 1; }

void CMmMccTransport::Drop(ICmChannelHttpClient*& aChannel) {
  if (aChannel == nullptr) return;
  ICmChannelHttpClient* c = aChannel;
  aChannel = nullptr;
  c->Disconnect(0);
  c->ReleaseReference();
}

CmResult CMmMccTransport::FormatTicket(CCmString& aUrl, std::uint8_t aSessType, const std::uint8_t* aTicket,
                                       std::uint32_t aTicketLen, const CCmString* aMcsAddr, const void* aLocationId,
                                       std::uint32_t aLocationIdLen, const std::uint8_t* aCbToken,
                                       std::uint32_t aCbTokenLen) {
  const char* page = nullptr;
  switch (aSessType) {
    case 4: page = "/tndmv.smi?ticket="; break;
    case 8: page = "/tndma.smi?ticket="; break;
    case 16: page = "/tndns.smi?ticket="; break;
    case 32: page = "/tndms.smi?ticket="; break;
    default: return kFailure;
  }
  aUrl += page;
  if (aTicket != nullptr) AppendEscaped(aUrl, aTicket, aTicketLen);
  const auto* location = static_cast<const std::uint8_t*>(aLocationId);
  if (!m_bReleased && location != nullptr && aLocationIdLen > 0 && location[0] != 0) {
    // A location id is text; a terminating NUL is not part of it.
    std::uint32_t n = 0;
    while (n < aLocationIdLen && location[n] != 0) ++n;
    aUrl += "&locationid=";
    AppendEscaped(aUrl, location, n);
  }
  aUrl += "&mcsip=";
  if (!m_bReleased && aMcsAddr != nullptr) AppendEscaped(aUrl, *aMcsAddr);
  if (m_pSession == nullptr) {
    MS_ERROR_TRACE("CMmMccTpt::FormatTicket, ClientSess: Null");
  } else {
    const unsigned char* hybrid = Opt<unsigned char>(m_pSession, MM_SESS_OPT_HYBRID_AUDIO);
    if (aSessType == 8 && hybrid != nullptr && *hybrid == 1) aUrl += "&hybrid=1";
    const bool shortId = IsShortConfId(m_pSession->m_qwConfId, m_pSession->m_dwServerType);
    if (m_pSession->m_dwRequiredServerVersion != 0 && !shortId)
      aUrl += "&version=" + std::to_string(m_pSession->m_dwRequiredServerVersion);
    // The key gets the "&" it would otherwise lack; a server that searches
    // for the key still finds it.
    if (shortId && !m_pSession->m_strSpaLocationId.empty()) {
      aUrl += "&spalocationid=";
      AppendEscaped(aUrl, m_pSession->m_strSpaLocationId);
    }
    if (m_pSession->m_byFjordel != 0) aUrl += "&fjordel=1";
  }
  if (aCbToken != nullptr && aCbTokenLen != 0) {
    aUrl += "&cbtoken=";
    AppendEscaped(aUrl, aCbToken, aCbTokenLen);
  }
  if (m_pSession != nullptr) {
    const StMmRevedInfo* info = Opt<StMmRevedInfo>(m_pSession, MM_SESS_OPT_RESERVED_INFO);
    if (info != nullptr && info->m_dwValue2 == 1) aUrl += "&confidver=1";
  }
  return 0;
}

CmResult CMmMccTransport::FormatBOTicket(CCmString& aUrl, std::uint8_t aSessType, const std::uint8_t* aTicket,
                                         std::uint32_t aTicketLen, const CCmString* aMcsAddr, signed char aHost,
                                         std::uint16_t aSequence, const void* aLocationId,
                                         std::uint32_t aLocationIdLen, const std::uint8_t* aCbToken,
                                         std::uint32_t aCbTokenLen) {
  MS_ASSERT_PTR_RETURN(m_pSession, kFailure);
  const CmResult r =
      FormatTicket(aUrl, aSessType, aTicket, aTicketLen, aMcsAddr, aLocationId, aLocationIdLen, aCbToken, aCbTokenLen);
  if (r != 0) return r;
  const unsigned char* hybrid = Opt<unsigned char>(m_pSession, MM_SESS_OPT_HYBRID_AUDIO);
  const bool hybridAudio = m_pSession->m_bySessionType == 8 && hybrid != nullptr && *hybrid == 1;
  if (aSessType == 32 || hybridAudio)
    aUrl += "&bo=1&sequenceid=" + std::to_string(m_pSession->m_dwBOSequenceId);
  else if (aHost != 0 && !m_bReconnect)
    aUrl += "&bo=1";
  else
    aUrl += "&bo=1&sequenceid=" + std::to_string(aSequence);
  return 0;
}

CmResult CMmMccTransport::Connect(const char* aMccAddr, std::uint16_t aPort, std::uint8_t aSessType,
                                  const std::uint8_t* aTicket, std::uint32_t aTicketLen, const void* aLocationId,
                                  std::uint32_t aLocationIdLen, const CCmString* aMcsAddr,
                                  const std::uint8_t* aCbToken, std::uint32_t aCbTokenLen) {
  return Open(false, 0, 0, aMccAddr, aPort, aSessType, aTicket, aTicketLen, aLocationId, aLocationIdLen, aMcsAddr,
              aCbToken, aCbTokenLen);
}

CmResult CMmMccTransport::Connect(signed char aHost, std::uint16_t aSequence, const char* aMccAddr,
                                  std::uint16_t aPort, std::uint8_t aSessType, const std::uint8_t* aTicket,
                                  std::uint32_t aTicketLen, const void* aLocationId, std::uint32_t aLocationIdLen,
                                  const CCmString* aMcsAddr, const std::uint8_t* aCbToken,
                                  std::uint32_t aCbTokenLen) {
  return Open(true, aHost, aSequence, aMccAddr, aPort, aSessType, aTicket, aTicketLen, aLocationId, aLocationIdLen,
              aMcsAddr, aCbToken, aCbTokenLen);
}

CmResult CMmMccTransport::CreateChannel(CCmHttpUrl* aUrl, ICmChannelHttpClient*& aChannel, const char* aFailTrace) {
  aChannel = nullptr;
  if (m_pChannelMgr == nullptr || m_pChannelMgr->CreateChannelHttpClient(aChannel, aUrl, 4) != 0 ||
      aChannel == nullptr) {
    MS_ERROR_TRACE(aFailTrace);
    aChannel = nullptr;
    return kFailure;
  }
  return 0;
}

CmResult CMmMccTransport::Open(bool aBreakOut, signed char aHost, std::uint16_t aSequence, const char* aMccAddr,
                               std::uint16_t aPort, std::uint8_t aSessType, const std::uint8_t* aTicket,
                               std::uint32_t aTicketLen, const void* aLocationId, std::uint32_t aLocationIdLen,
                               const CCmString* aMcsAddr, const std::uint8_t* aCbToken, std::uint32_t aCbTokenLen) {
  MS_ASSERT_PTR_RETURN(aMccAddr, kMissing);
  if (aTicket == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "lpTicket");
    return kMissing;
  }
  Disconnect(0);
  // The host becomes part of the URL and of two headers; a control byte
  // there could end a line or add one.
  if (HoldsControlByte(aMccAddr)) {
    MS_ERROR_TRACE("CMmMccTransport::Connect(), controller address holds a control byte");
    return kFailure;
  }
  const int* plain = m_pSession != nullptr ? Opt<int>(m_pSession, MM_SESS_OPT_PLAIN_HTTP) : nullptr;
  const bool http = plain != nullptr && *plain != 0;
  const std::uint16_t port = http ? aPort : g_httpsPort.load();
  CCmString url = http ? "http://" : "https://";
  url += aMccAddr;
  const CmResult fr = aBreakOut ? FormatBOTicket(url, aSessType, aTicket, aTicketLen, aMcsAddr, aHost, aSequence,
                                                 aLocationId, aLocationIdLen, aCbToken, aCbTokenLen)
                                : FormatTicket(url, aSessType, aTicket, aTicketLen, aMcsAddr, aLocationId,
                                               aLocationIdLen, aCbToken, aCbTokenLen);
  if (fr != 0) {
    if (aBreakOut)
      MS_ERROR_TRACE("CMmMccTransport::Connect(), BO, Error formating");
    else
      MS_ERROR_TRACE("CMmMccTransport::Connect(), Error formating");
    return fr;
  }
  CCmHttpUrl* u = nullptr;
  if (m_pChannelMgr == nullptr || m_pChannelMgr->CreateUrl(u, url) != 0 || u == nullptr) {
    if (aBreakOut)
      MS_ERROR_TRACE("CMmMccTransport::Connect(), BO, Error creating url");
    else
      MS_ERROR_TRACE("CMmMccTransport::Connect(), Error creating url");
    return kFailure;
  }
  u->SetPort(port);
  // Pellas: the controller is named in two headers; its text carries the
  // port unless the address already ends in it.
  CCmString host = aMccAddr;
  const CCmString portText = ":" + std::to_string(aPort);
  if (host.find(portText) == CCmString::npos) host += portText;
  const CCmString redirect = "http://" + host;
  auto headers = [&](ICmChannelHttpClient* c) {
    return c->SetRequestHeader("X-TND-Redirection-Address", redirect) == 0 && c->SetRequestHeader("Host", host) == 0;
  };
  m_body.clear();
  CmResult result = kFailure;
  if (!aBreakOut && IsPellas()) {
    m_ConnectResults.clear();
    if (CreateChannel(u, m_pFirstChannel, "CMmMccTransport::Connect(), Error creating Http client1") != 0 ||
        CreateChannel(u, m_pSecondChannel, "CMmMccTransport::Connect(), Error creating Http client2") != 0) {
      u->ReleaseReference();
      Disconnect(0);
      return kFailure;
    }
    for (ICmChannelHttpClient* c : {m_pFirstChannel, m_pSecondChannel}) {
      if (c->SetRequestMethod("GET") != 0 || !headers(c)) {
        u->ReleaseReference();
        Disconnect(0);
        return kFailure;
      }
    }
    result = m_pFirstChannel->AsyncOpen(this);
    if (m_pSecondChannel != nullptr) result = m_pSecondChannel->AsyncOpen(this);
  } else {
    const char* trace = aBreakOut ? "CMmMccTransport::Connect(), BO, Error creating Http client"
                                  : "CMmMccTransport::Connect(), Error creating Http client";
    if (CreateChannel(u, m_pMainChannel, trace) != 0) {
      u->ReleaseReference();
      return kFailure;
    }
    if ((aBreakOut && IsPellas() && !headers(m_pMainChannel)) || m_pMainChannel->SetRequestMethod("GET") != 0) {
      u->ReleaseReference();
      Disconnect(0);
      return kFailure;
    }
    result = m_pMainChannel->AsyncOpen(this);
  }
  u->ReleaseReference();
  return result;
}

CmResult CMmMccTransport::Send(CCmMessageBlock* aMsg) {
  MS_ASSERT_PTR_RETURN(m_pMainChannel, kMissing);
  MS_ASSERT_PTR_RETURN(aMsg, kMissing);
  return m_pMainChannel->SendData(*aMsg, nullptr);
}

CmResult CMmMccTransport::Disconnect(CmResult aReason) {
  m_answerTimer.Cancel();
  for (ICmChannelHttpClient** slot : {&m_pMainChannel, &m_pFirstChannel, &m_pSecondChannel}) {
    if (*slot == nullptr) continue;
    ICmChannelHttpClient* c = *slot;
    *slot = nullptr;
    c->Disconnect(aReason);
    c->ReleaseReference();
  }
  m_body.clear();
  return 0;
}

void CMmMccTransport::OnConnect(CmResult aResult, ICmChannel* aChannel, long aCertificateId) {
  if (IsSSLCertification(aResult)) {
    MS_INFO_TRACE("CMmMccTransport::OnConnect(), MCC ssl certification, errId=" << aCertificateId);
    if (aCertificateId == -1) {
      MsAssertFailed(__FILE__, __LINE__, "lCertificateId != -1");
      return;
    }
    const char* certificate = GetCertificate(aCertificateId);
    if (certificate == nullptr) {
      MsAssertFailed(__FILE__, __LINE__, "szCert");
      return;
    }
    if (m_pSession != nullptr) {
      m_pSession->OnTPSecurityCertification(1, CCmString(certificate));
      m_pSession->OnSSLCertification(aResult, static_cast<CMmMccTransport*>(nullptr));
    }
    return;
  }
  if (m_pFirstChannel != nullptr || m_pSecondChannel != nullptr) {
    if (aResult == 0 && aChannel != nullptr && aChannel == m_pFirstChannel) {
      m_pMainChannel = m_pFirstChannel;
      m_pFirstChannel = nullptr;
      Drop(m_pSecondChannel);
    } else if (aResult == 0 && aChannel != nullptr && aChannel == m_pSecondChannel) {
      m_pMainChannel = m_pSecondChannel;
      m_pSecondChannel = nullptr;
      Drop(m_pFirstChannel);
    }
    m_ConnectResults.emplace(aChannel, aResult);
    if (aResult != 0) {
      const auto first = m_ConnectResults.find(m_pFirstChannel);
      const auto second = m_ConnectResults.find(m_pSecondChannel);
      if (m_pFirstChannel == nullptr || m_pSecondChannel == nullptr || first == m_ConnectResults.end() ||
          second == m_ConnectResults.end() || first->second == 0 || second->second == 0)
        return;  // the other one may still connect
      Drop(m_pFirstChannel);
      Drop(m_pSecondChannel);
      if (m_pSession != nullptr) m_pSession->OnConnect(aResult, static_cast<CMmMccTransport*>(nullptr));
      return;
    }
  } else if (aResult != 0) {
    if (aChannel != m_pMainChannel) return;  // a channel this request no longer holds
    Drop(m_pMainChannel);
    if (m_pSession != nullptr) m_pSession->OnConnect(aResult, static_cast<CMmMccTransport*>(nullptr));
    return;
  }
  // A success from a channel this request no longer holds is dropped.
  if (m_pMainChannel == nullptr || aChannel != m_pMainChannel) return;
  std::uint32_t size = 0x100000;
  const CmResult set = m_pMainChannel->SetOption(kOptReceiveBuffer, &size);
  if (set != 0) {
    MS_ERROR_TRACE("CMmMccTransport::OnConnect(), SetOption() Failed, " << "cmResult = " << set);
    Drop(m_pMainChannel);
    if (m_pSession != nullptr) m_pSession->OnConnect(set, static_cast<CMmMccTransport*>(nullptr));
    return;
  }
  m_answerTimer.Schedule(&m_answerSink, CCmTimeValue(kAnswerSeconds, 0), 1);
  if (m_pSession != nullptr) m_pSession->OnConnect(0, this);
}

void CMmMccTransport::OnAnswerTimeout() {
  MS_WARNING_TRACE("CMmMccTransport::OnAnswerTimeout(), no answer within " << kAnswerSeconds << " s");
  Disconnect(0);
  if (m_pSession != nullptr)
    m_pSession->OnDisconnect(CM_ERROR_NETWORK_CONNECT_TIMEOUT, static_cast<CMmMccTransport*>(nullptr));
}

void CMmMccTransport::OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void*) {
  if (m_pMainChannel == nullptr || aTrptId != m_pMainChannel) return;
  const std::string piece = aData.FlattenChained();
  if (m_body.size() + piece.size() > kMaxResponseBody) {
    MS_ERROR_TRACE("CMmMccTransport::OnReceive(), answer longer than " << kMaxResponseBody);
    Disconnect(0);
    if (m_pSession != nullptr) m_pSession->OnDisconnect(kFailure, static_cast<CMmMccTransport*>(nullptr));
    return;
  }
  m_body += piece;
}

void CMmMccTransport::OnSend(ICmTransport*, void*) {
  Disconnect(0);
  if (m_pSession != nullptr) m_pSession->OnDisconnect(kChannelEnded, static_cast<CMmMccTransport*>(nullptr));
}

void CMmMccTransport::OnDisconnect(CmResult aReason, ICmTransport* aTrptId) {
  m_answerTimer.Cancel();
  // The framework ends a complete answer with reason 0: that is the
  // response, delivered whole, not a drop.
  long status = 0;
  if (aReason == 0 && m_pMainChannel != nullptr && aTrptId == m_pMainChannel &&
      m_pMainChannel->GetResponseStatus(status) == 0 && status != 0) {
    CCmMessageBlock body(reinterpret_cast<const std::uint8_t*>(m_body.data()),
                         static_cast<std::uint32_t>(m_body.size()));
    m_body.clear();
    if (m_pSession != nullptr) m_pSession->OnReceiveMCCResponse(&body, status);
    return;
  }
  if (m_pSession != nullptr) m_pSession->OnDisconnect(aReason, static_cast<CMmMccTransport*>(nullptr));
}

}  // namespace _NEWCS_

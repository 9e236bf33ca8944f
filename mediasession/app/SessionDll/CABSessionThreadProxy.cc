/*
 * Carries calls between a streaming session and its user when the two work on different threads.
 * Where IsSameThread holds, calls pass straight through. Otherwise calls to the session become
 * events on the owner thread's queue, and the session's callbacks become events on the main
 * thread's queue that end in the _M methods. Events copy the data they are given and hold the
 * session or proxy until they have run. LeaveSession and Destroy set a flag that Initialize
 * clears; while it is set, queued callbacks other than the leave notice are dropped.
 */
#include "mediasession/app/SessionDll/CABSessionThreadProxy.h"

#include <cstring>
#include <memory>
#include <vector>

#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_event_queue.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Posted events run after the caller has returned, so its buffer cannot be kept by address. A null
// pointer with a length and a pointer with length 0 both give an empty copy.
Bytes CopyOf(const unsigned char* aData, unsigned int aLen) {
  return aData != nullptr && aLen != 0 ? Bytes(aData, aData + aLen) : Bytes();
}

// The copy's bytes, or null for an empty copy.
unsigned char* DataOf(Bytes& aBytes) { return aBytes.empty() ? nullptr : aBytes.data(); }

// Gives the event to the thread's queue (posted, or sent when aSend); the
// queue owns it from then on. Without a thread or a queue the event is
// destroyed here with the assertion of the missing one.
int HandOver(ICmEvent* aEvent, ACmThread* aThread, const char* aThreadName, bool aSend) {
  // The thread's name serves only as the assertion's text. The event is used up on this path too,
  // so a caller must not touch it after HandOver, whatever the result.
  if (aThread == nullptr) {
    aEvent->OnDestorySelf();
    MsAssertFailed(__FILE__, __LINE__, aThreadName);
    return SC_BAD_OPTION;
  }
  ICmEventQueue* pEq = aThread->GetEventQueue();
  if (pEq == nullptr) {
    aEvent->OnDestorySelf();
    MsAssertFailed(__FILE__, __LINE__, "pEq");
    return SC_BAD_OPTION;
  }
  // For a posted event the result speaks of the queueing alone; what the session later makes of
  // the call does not come back to the caller.
  return aSend ? pEq->SendEvent(aEvent) : pEq->PostEvent(aEvent, 1);
}

}  // namespace

// Events towards the session's thread ---------------------------------------

class CEventInitialize final : public ICmEvent {
 public:
  // Takes its own copies of the three buffers, since the event is posted and runs later.
  CEventInitialize(IStreamingSessionInterface* aSession, unsigned char* aTicket, unsigned int aTicketLen,
                   unsigned char* aOther, unsigned int aOtherLen, unsigned int aValue1, unsigned int aValue2,
                   unsigned long long aConfId, bool aConfIdVer, unsigned char* aLocationId,
                   unsigned int aLocationIdLen, unsigned char aEncryption)
      : ICmEvent(0),
        m_pSession(aSession),
        m_ticket(CopyOf(aTicket, aTicketLen)),
        m_other(CopyOf(aOther, aOtherLen)),
        m_location(CopyOf(aLocationId, aLocationIdLen)),
        m_value1(aValue1),
        m_value2(aValue2),
        m_confId(aConfId),
        m_confIdVer(aConfIdVer),
        m_encryption(aEncryption) {}
  int OnEventFire() override {
    MS_ASSERT_PTR_RETURN(m_pSession.Get(), SC_BAD_OPTION);
    // The pointers lead into this event's copies and are good only during the call. An empty
    // buffer arrives as null with length 0. The session's own result is dropped here.
    m_pSession->Initialize(DataOf(m_ticket), static_cast<unsigned int>(m_ticket.size()), DataOf(m_other),
                           static_cast<unsigned int>(m_other.size()), m_value1, m_value2, m_confId, m_confIdVer,
                           DataOf(m_location), static_cast<unsigned int>(m_location.size()), m_encryption);
    return 0;
  }

 private:
  CCmComAutoPtr<IStreamingSessionInterface> m_pSession;
  Bytes m_ticket, m_other, m_location;
  unsigned int m_value1, m_value2;
  unsigned long long m_confId;
  bool m_confIdVer;
  unsigned char m_encryption;
};

// Keeps the option's value as raw bytes, with the size that GetOptLen gives for the option.
class ABSetOptEvent final : public ICmEvent {
 public:
  ABSetOptEvent(IStreamingSessionInterface* aSession, unsigned int aOption, const void* aValue)
      : ICmEvent(0), m_pSession(aSession), m_option(aOption) {
    unsigned int len = 0;
    // The cast only fits GetOptLen's parameter; the value is read, not written. An option that
    // GetOptLen does not know leaves m_value empty, so a new option needs a case there before it
    // can cross threads.
    if (CABSessionThreadProxy::GetOptLen(aOption, const_cast<void*>(aValue), len) == 0) {
      const auto* bytes = static_cast<const unsigned char*>(aValue);
      // The length of a text leaves out its NUL, so "abc" is copied as 3 bytes and the added zero
      // makes 4. A text of length 0 still becomes one byte and is not mistaken for a missing value
      // below.
      m_value.assign(bytes, bytes + len);
      // Texts arrive terminated.
      if (aOption == SS_OPT_SPA_ID || aOption == SS_OPT_SSL_GATEWAY) m_value.push_back(0);
    }
  }
  int OnEventFire() override {
    // The caller has long had its result by now, so an option of unknown size shows up only in the
    // trace and in what the queue gets.
    if (m_value.empty()) {
      MS_ERROR_TRACE("ABSetOptEvent, Null Value" << " this=" << this);
      return SC_BAD_OPTION;
    }
    MS_INFO_TRACE("ABSetOptEvent, OptType: " << m_option << " this=" << this);
    // No test of the session is needed here, because the proxy's SetOpt refuses a null one before
    // it builds the event.
    m_pSession->SetOpt(m_option, m_value.data());
    return 0;
  }

 private:
  CCmComAutoPtr<IStreamingSessionInterface> m_pSession;
  unsigned int m_option;
  Bytes m_value;
};

class CEventJoinSession final : public ICmEvent {
 public:
  // A null server becomes an empty text. The port is cut to 16 bits, as on the direct path: 443
  // stays 443, while 65616 becomes 80.
  CEventJoinSession(IStreamingSessionInterface* aSession, const char* aServer, int aPort)
      : ICmEvent(0), m_pSession(aSession), m_server(aServer ? aServer : ""), m_port(static_cast<std::uint16_t>(aPort)) {}
  int OnEventFire() override {
    MS_ASSERT_PTR_RETURN(m_pSession.Get(), SC_BAD_OPTION);
    MS_INFO_TRACE("CEventJoinSession::OnEventFire ABSession = " << static_cast<void*>(m_pSession.Get())
                                                               << " URL = " << m_server.c_str()
                                                               << " wPort = " << m_port << " this=" << this);
    // Passes the event's own copy of the server name, which ends with the event.
    m_pSession->JoinSession(m_server.data(), m_port);
    return 0;
  }

 private:
  CCmComAutoPtr<IStreamingSessionInterface> m_pSession;
  CCmString m_server;
  std::uint16_t m_port;
};

class CEventLeaveSession final : public ICmEvent {
 public:
  explicit CEventLeaveSession(IStreamingSessionInterface* aSession) : ICmEvent(0), m_pSession(aSession) {}
  int OnEventFire() override {
    MS_ASSERT_PTR_RETURN(m_pSession.Get(), SC_BAD_OPTION);
    MS_INFO_TRACE("CEventLeaveSession::OnEventFire ABSession = " << static_cast<void*>(m_pSession.Get())
                                                                << " this=" << this);
    // The result goes back to the queue; the proxy's LeaveSession does not pass it on to its
    // caller.
    return m_pSession->LeaveSession();
  }

 private:
  CCmComAutoPtr<IStreamingSessionInterface> m_pSession;
};

class CEventRebuildDataTpt final : public ICmEvent {
 public:
  explicit CEventRebuildDataTpt(IStreamingSessionInterface* aSession) : ICmEvent(0), m_pSession(aSession) {}
  int OnEventFire() override {
    MS_ASSERT_PTR_RETURN(m_pSession.Get(), SC_BAD_OPTION);
    MS_INFO_TRACE("CEventRebuildDataTpt::OnEventFire ABSession = " << static_cast<void*>(m_pSession.Get())
                                                                  << " this=" << this);
    // This event is posted, so the rebuild's result reaches the queue and not the code that asked
    // for it.
    return m_pSession->RebuildDataTpt();
  }

 private:
  CCmComAutoPtr<IStreamingSessionInterface> m_pSession;
};

// Takes a session reference over to the owner thread so that it is released there.
class CEventDestroy final : public ICmEvent {
 public:
  explicit CEventDestroy(IStreamingSessionInterface* aSession) : ICmEvent(0), m_pSession(aSession) {}
  int OnEventFire() override {
    MS_INFO_TRACE("CEventDestroy::OnEventFire ABSession = " << static_cast<void*>(m_pSession.Get())
                                                           << " this=" << this);
    // Released while the event runs and not when it is destroyed. The proxy has already given up
    // its own reference, so this may be the last one, and the session then ends on this thread.
    m_pSession = nullptr;
    return 0;
  }

 private:
  CCmComAutoPtr<IStreamingSessionInterface> m_pSession;
};

// Events towards the main thread -------------------------------------------

namespace {

enum class Callback { kJoin, kLeave, kStatus, kConnection };

}  // namespace

// Serves the four callbacks that carry a single number. K picks the _M method at compile time, and
// the held proxy reference keeps the proxy alive while the event waits in the queue.
template <Callback K>
class CProxyValueEvent : public ICmEvent {
 public:
  CProxyValueEvent(CABSessionThreadProxy* aProxy, int aValue) : ICmEvent(0), m_pSink(aProxy), m_value(aValue) {}
  int OnEventFire() override {
    MS_ASSERT_PTR_RETURN(m_pSink.Get(), SC_BAD_OPTION);
    CABSessionThreadProxy* p = m_pSink.Get();
    // Whether the user has left meanwhile is not asked here; the _M methods decide that.
    switch (K) {
      case Callback::kJoin:
        MS_INFO_TRACE("CEventOnJoinSession::OnEventFire sink = " << static_cast<void*>(p) << " iResult = "
                                                                 << m_value << " this=" << this);
        p->OnJoinSession_M(m_value);
        break;
      case Callback::kLeave:
        MS_INFO_TRACE("CEventOnLeaveSession::OnEventFire sink = " << static_cast<void*>(p) << " iReason = "
                                                                  << m_value << " this=" << this);
        p->OnLeaveSession_M(m_value);
        break;
      case Callback::kStatus:
        MS_INFO_TRACE("CEventOnSessionStatus::OnEventFire sink = " << static_cast<void*>(p) << " Status = "
                                                                   << m_value << " this=" << this);
        p->OnSessionStatus_M(m_value);
        break;
      case Callback::kConnection:
        MS_INFO_TRACE("CEventOnConnectionIndication::OnEventFire sink = "
                      << static_cast<void*>(p) << " Connection Type = " << m_value << " this=" << this);
        p->OnConnectionIndication_M(m_value);
        break;
    }
    return 0;
  }

 private:
  CCmComAutoPtr<CABSessionThreadProxy> m_pSink;
  int m_value;
};

// This class and the three after it only give the template's instances names; constructor and
// behaviour are inherited.
class CEventOnJoinSession final : public CProxyValueEvent<Callback::kJoin> {
  using CProxyValueEvent::CProxyValueEvent;
};
class CEventOnLeaveSession final : public CProxyValueEvent<Callback::kLeave> {
  using CProxyValueEvent::CProxyValueEvent;
};
class CEventOnSessionStatus final : public CProxyValueEvent<Callback::kStatus> {
  using CProxyValueEvent::CProxyValueEvent;
};
class CEventOnConnectionIndication final : public CProxyValueEvent<Callback::kConnection> {
  using CProxyValueEvent::CProxyValueEvent;
};

// Copies what aInfo points to while the caller still has it, by the type of the event. Types other
// than the certificate and the two jitter events travel without a payload.
class OnEventNotifyEvt final : public ICmEvent {
 public:
  OnEventNotifyEvt(CABSessionThreadProxy* aProxy, int aType, void* aInfo)
      : ICmEvent(0), m_pSink(aProxy), m_type(aType) {
    if (aType == SS_EVENT_SSL_CERTIFICATE) {
      if (aInfo == nullptr)
        MsAssertFailed(__FILE__, __LINE__, "pSSLCerInfo");
      else
        m_ssl = *static_cast<const CSSLCertificationInfo*>(aInfo);
    } else if ((aType == SS_EVENT_JITTER_1 || aType == SS_EVENT_JITTER_2) && aInfo != nullptr) {
      // Held by pointer so that a jitter event without info can still arrive as null.
      m_pJitter = std::make_unique<CJitterStatusInfo>(*static_cast<const CJitterStatusInfo*>(aInfo));
    }
  }
  int OnEventFire() override {
    MS_ASSERT_PTR_RETURN(m_pSink.Get(), SC_BAD_OPTION);
    // The payload lies inside this event, so the receiver has to copy what it wants to keep.
    void* payload = m_type == SS_EVENT_SSL_CERTIFICATE ? static_cast<void*>(&m_ssl) : m_pJitter.get();
    m_pSink->OnStreamingEventNotify_m(m_type, payload);
    return 0;
  }

 private:
  CCmComAutoPtr<CABSessionThreadProxy> m_pSink;
  int m_type;
  CSSLCertificationInfo m_ssl;
  std::unique_ptr<CJitterStatusInfo> m_pJitter;
};

// The proxy ------------------------------------------------------------------

CABSessionThreadProxy::CABSessionThreadProxy(ACmThread* aOwnerThread, IStreamingSessionInterface* aSession,
                                             IStreamingSessionSink* aSink)
    : m_pABSession(aSession), m_pABSessionSink(aSink), m_pOwnerThread(aOwnerThread) {
  MS_INFO_TRACE("CABSessionThreadProxy::CABSessionThreadProxy OwnerThread = "
                << static_cast<void*>(aOwnerThread) << " Session = " << static_cast<void*>(aSession)
                << " Sink = " << static_cast<void*>(aSink) << " this=" << this);
  CCmThreadManager* pManager = CCmThreadManager::Instance();
  if (pManager == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pManager");
    return;
  }
  // Looked up once and kept. If there is no main thread at this point, queued callbacks end in
  // HandOver's assertion.
  m_pMainThread = pManager->GetThread(CCmThreadManager::TT_MAIN);
}

CABSessionThreadProxy::~CABSessionThreadProxy() {
  MS_INFO_TRACE("CABSessionThreadProxy::~CABSessionThreadProxy" << " this=" << this);
}

int CABSessionThreadProxy::Initialize(unsigned char* aTicket, unsigned int aTicketLen, unsigned char* aOther,
                                      unsigned int aOtherLen, unsigned int aValue1, unsigned int aValue2,
                                      unsigned long long aConfId, bool aConfIdVer, unsigned char* aLocationId,
                                      unsigned int aLocationIdLen, unsigned char aEncryption) {
  // Lets a proxy be used again after a leave. It has to come before the session is started, or
  // callbacks from the new start could be dropped as late ones.
  m_bLeaved.store(false, std::memory_order_release);
  if (IsSameThread()) {
    MS_ASSERT_PTR_RETURN(m_pABSession.Get(), SC_BAD_OPTION);
    return m_pABSession->Initialize(aTicket, aTicketLen, aOther, aOtherLen, aValue1, aValue2, aConfId, aConfIdVer,
                                    aLocationId, aLocationIdLen, aEncryption);
  }
  auto* e = new CEventInitialize(m_pABSession.Get(), aTicket, aTicketLen, aOther, aOtherLen, aValue1, aValue2,
                                 aConfId, aConfIdVer, aLocationId, aLocationIdLen, aEncryption);
  // A result of the queue alone: a ticket that the session refuses does not show here, though it
  // does on the direct path.
  return HandOver(e, m_pOwnerThread, "m_pOwnerThread", false);
}

int CABSessionThreadProxy::SetOpt(unsigned int aOption, void* aValue) {
  void* lpValue = aValue;
  // The value is tested before the session, so with both missing the answer is SC_BAD_OPTION and
  // not SC_MISSING_OBJECT.
  MS_ASSERT_PTR_RETURN(lpValue, SC_BAD_OPTION);
  IStreamingSessionInterface* pSess = m_pABSession.Get();
  MS_ASSERT_PTR_RETURN(pSess, SC_MISSING_OBJECT);
  if (IsSameThread()) return pSess->SetOpt(aOption, aValue);
  // The option itself is not checked before queueing. An unknown one is found when the event is
  // built and refused when it runs.
  return HandOver(new ABSetOptEvent(pSess, aOption, aValue), m_pOwnerThread, "m_pOwnerThread", false);
}

// Tells ABSetOptEvent how many bytes to copy. Only the text options look at the value; on a
// failure aLength is left as it was.
int CABSessionThreadProxy::GetOptLen(unsigned int aOption, void* aValue, unsigned int& aLength) {
  switch (aOption) {
    case SS_OPT_SPA_ID:
    case SS_OPT_SSL_GATEWAY:
      if (aValue == nullptr) return SC_BAD_OPTION;
      aLength = static_cast<unsigned int>(std::strlen(static_cast<const char*>(aValue)));
      return 0;
    case SS_OPT_PAYLOAD_TYPE:
    case SS_OPT_REQUIRED_VERSION:
    case SS_OPT_CLIENT_VERSION:
    case SS_OPT_FEATURE_INFO:
    case SS_OPT_6:
      // The event reads exactly this many bytes from the caller's value, so the value must be at
      // least four bytes wide.
      aLength = 4;
      return 0;
    case SS_OPT_CERT_DECISION:
      aLength = 1;
      return 0;
    default:
      MS_INFO_TRACE("Unknown Opt: " << aOption);
      return SC_BAD_OPTION;
  }
}

// Answers from what the last certificate event left in the proxy and does not ask the session. The
// pointer passed in is the caller's buffer; it is written through and not replaced.
int CABSessionThreadProxy::GetOpt(unsigned int aOption, void*& aValue) {
  MS_ERROR_TRACE("CABSessionThreadProxy::GetOpt, Not Supported" << " this=" << this);
  if (aOption == SS_OPT_CERTIFICATE_KEY) {
    char* pCerKey = static_cast<char*>(aValue);
    MS_ASSERT_PTR_RETURN(pCerKey, 0);
    // The caller's buffer holds kSsCertKeyBufferSize bytes with the NUL.
    const std::size_t len = std::min<std::size_t>(m_strCerKey.size(), kSsCertKeyBufferSize - 1);
    // The length is capped one below the buffer size, which leaves room for the NUL. A key of
    // exactly kSsCertKeyBufferSize bytes loses its last one.
    std::memcpy(pCerKey, m_strCerKey.data(), len);
    pCerKey[len] = '\0';
    MS_INFO_TRACE("CABSessionThreadProxy::GetOpt, Opt: " << 8 << ", dwLen=" << static_cast<unsigned int>(len)
                                                        << " this=" << this);
    // Success is the key's length without the NUL here, not 0 as for the error code. A null buffer
    // gives 0 as well, the same as an empty key.
    return static_cast<int>(len);
  }
  if (aOption == SS_OPT_SSL_ERROR_CODE) {
    void* pValue = aValue;
    MS_ASSERT_PTR_RETURN(pValue, SC_MISSING_OBJECT);
    *static_cast<std::int32_t*>(pValue) = m_iSSLErrorCode;
    MS_INFO_TRACE("CABSessionThreadProxy::GetOpt, Opt: " << 7 << ", dwErrorCode=" << m_iSSLErrorCode
                                                        << " this=" << this);
    return 0;
  }
  MS_INFO_TRACE("Unknown Opt: " << aOption);
  return SC_BAD_OPTION;
}

// A null server is passed on unchanged on the direct path, but reaches the session as an empty
// text through the event.
int CABSessionThreadProxy::JoinSession(char* aServer, int aPort) {
  MS_INFO_TRACE("CABSessionThreadProxy::JoinSession URL = " << (aServer ? aServer : "") << " Port = " << aPort
                                                           << " this=" << this);
  if (IsSameThread()) {
    MS_ASSERT_PTR_RETURN(m_pABSession.Get(), SC_BAD_OPTION);
    return m_pABSession->JoinSession(aServer, static_cast<std::uint16_t>(aPort));
  }
  return HandOver(new CEventJoinSession(m_pABSession.Get(), aServer, aPort), m_pOwnerThread, "m_pOwnerThread",
                  false);
}

int CABSessionThreadProxy::LeaveSession() {
  // Set before the session hears of the leave, so that callbacks still under way are dropped from
  // here on.
  m_bLeaved.store(true, std::memory_order_release);
  MS_INFO_TRACE("CABSessionThreadProxy::LeaveSession" << " this=" << this);
  if (IsSameThread()) {
    MS_ASSERT_PTR_RETURN(m_pABSession.Get(), SC_BAD_OPTION);
    return m_pABSession->LeaveSession();
  }
  // Sent and not posted, so the session's leave has run when this returns.
  const int rv = HandOver(new CEventLeaveSession(m_pABSession.Get()), m_pOwnerThread, "m_pOwnerThread", true);
  // Reports only a missing thread or queue. HandOver's code alone cannot show that, since the
  // event's own result may have the same value, so both are tested again; with a queue in place
  // the answer is 0.
  return rv == SC_BAD_OPTION && (m_pOwnerThread == nullptr || m_pOwnerThread->GetEventQueue() == nullptr) ? rv : 0;
}

// Not carried across threads: a call here asserts and is refused.
int CABSessionThreadProxy::StreamingEvent(int, void*) {
  MsAssertFailed(__FILE__, __LINE__, "FALSE");
  return SC_BAD_OPTION;
}

int CABSessionThreadProxy::Destroy() {
  MS_INFO_TRACE("CABSessionThreadProxy::Destroy" << " this=" << this);
  m_bLeaved.store(true, std::memory_order_release);
  if (IsSameThread()) {
    // The session's end may end this proxy: nothing of it is touched after.
    CCmComAutoPtr<IStreamingSessionInterface> session(m_pABSession.Get());
    // The local still holds the session, so clearing the member cannot end it. The last release
    // falls to the next line, which uses nothing but the local.
    m_pABSession = nullptr;
    session = nullptr;
    return 0;
  }
  auto* e = new CEventDestroy(m_pABSession.Get());
  // The event has taken its own reference by now. Cleared any earlier, the member would have given
  // the event a null session.
  m_pABSession = nullptr;
  // Copied because the proxy may be gone once the event has run; the lines below use locals only.
  ACmThread* owner = m_pOwnerThread;
  const int rv = HandOver(e, owner, "m_pOwnerThread", true);
  return rv == SC_BAD_OPTION && (owner == nullptr || owner->GetEventQueue() == nullptr) ? rv : 0;
}

int CABSessionThreadProxy::RequireServerData(signed char) { return 0; }

int CABSessionThreadProxy::RebuildDataTpt() {
  IStreamingSessionInterface* pSess = m_pABSession.Get();
  MS_ASSERT_PTR_RETURN(pSess, SC_MISSING_OBJECT);
  if (IsSameThread()) return pSess->RebuildDataTpt();
  return HandOver(new CEventRebuildDataTpt(pSess), m_pOwnerThread, "m_pOwnerThread", false);
}

// Reads the version from the ticket's bytes on the calling thread, with no need of a session.
int CABSessionThreadProxy::GetTicketVersion(unsigned char* aTicket, unsigned int aLength, unsigned char& aVersion) {
  return CMediaConfTicketFormat::GetVersion(aTicket, aLength, aVersion);
}

// The session's side -----------------------------------------------------------

int CABSessionThreadProxy::OnJoinSession(int aResult) {
  MS_INFO_TRACE("CABSessionThreadProxy::OnJoinSession iResult = " << aResult << " this=" << this);
  if (IsSameThread()) {
    MS_ASSERT_PTR_RETURN(m_pABSessionSink, SC_BAD_OPTION);
    return m_pABSessionSink->OnJoinSession(aResult);
  }
  // This test spares an event that would be dropped anyway; OnJoinSession_M asks again for a leave
  // that comes while the event waits. The direct path above does not look at the flag.
  if (IsLeaved()) {
    MS_WARNING_TRACE("CABSessionThreadProxy::OnJoinSession, Leaved" << " this=" << this);
    return -1;
  }
  return HandOver(new CEventOnJoinSession(this, aResult), m_pMainThread, "m_pMainThread", false);
}

int CABSessionThreadProxy::OnLeaveSession(int aReason) {
  MS_INFO_TRACE("CABSessionThreadProxy::OnLeaveSession iReason = " << aReason << " this=" << this);
  if (IsSameThread()) {
    MS_ASSERT_PTR_RETURN(m_pABSessionSink, SC_BAD_OPTION);
    return m_pABSessionSink->OnLeaveSession(aReason);
  }
  // Queued without asking IsLeaved. LeaveSession sets the flag before the session reports its
  // leave, so a test here would swallow the very notice the user waits for.
  return HandOver(new CEventOnLeaveSession(this, aReason), m_pMainThread, "m_pMainThread", false);
}

int CABSessionThreadProxy::OnSessionStatus(int aStatus) {
  MS_INFO_TRACE("CABSessionThreadProxy::OnSessionStatus istatus = " << aStatus << " this=" << this);
  if (IsSameThread()) {
    MS_ASSERT_PTR_RETURN(m_pABSessionSink, SC_BAD_OPTION);
    return m_pABSessionSink->OnSessionStatus(aStatus);
  }
  if (IsLeaved()) {
    MS_WARNING_TRACE("CABSessionThreadProxy::OnSessStatus, Leaved" << " this=" << this);
    return -1;
  }
  // The session gets the queue's result; what the sink answers later on the main thread does not
  // come back to it.
  return HandOver(new CEventOnSessionStatus(this, aStatus), m_pMainThread, "m_pMainThread", false);
}

int CABSessionThreadProxy::OnConnectionIndication(int aType) {
  MS_INFO_TRACE("CABSessionThreadProxy, Connection type = " << aType << " this=" << this);
  if (IsSameThread()) {
    MS_ASSERT_PTR_RETURN(m_pABSessionSink, SC_BAD_OPTION);
    return m_pABSessionSink->OnConnectionIndication(aType);
  }
  if (IsLeaved()) {
    MS_WARNING_TRACE("CABSessionThreadProxy::OnConnInc, Leaved" << " this=" << this);
    return -1;
  }
  return HandOver(new CEventOnConnectionIndication(this, aType), m_pMainThread, "m_pMainThread", false);
}

// The one callback that is not queued: the sink runs on the thread that brings the data, so it has
// to cope with a thread other than the main one. The bytes are not copied and are good only during
// the call. The leave flag counts here even where IsSameThread holds.
int CABSessionThreadProxy::OnDataIndication(unsigned char* aData, unsigned int aLength) {
  MS_ASSERT_PTR_RETURN(m_pABSessionSink, SC_BAD_OPTION);
  if (IsLeaved()) {
    MS_WARNING_TRACE("CABSessionThreadProxy::OnDataIndication, Leaved" << " this=" << this);
    return -1;
  }
  return m_pABSessionSink->OnDataIndication(aData, aLength);
}

int CABSessionThreadProxy::OnStreamingEventNotify(int aType, void* aInfo) {
  MS_INFO_TRACE("OnStreamingEventNotify, iEventType = " << aType << " this=" << this);
  if (IsSameThread()) {
    // A certificate is not passed to the sink. Its error code and key are kept for GetOpt, and
    // each new one replaces the last.
    if (aType == SS_EVENT_SSL_CERTIFICATE) {
      void* pSSLCerInfo = aInfo;
      MS_ASSERT_PTR_RETURN(pSSLCerInfo, SC_MISSING_OBJECT);
      const auto* info = static_cast<const CSSLCertificationInfo*>(pSSLCerInfo);
      m_iSSLErrorCode = info->m_iErrorCode;
      m_strCerKey = info->m_strCerKey;
      return 0;
    }
    MS_ASSERT_PTR_RETURN(m_pABSessionSink, SC_BAD_OPTION);
    return m_pABSessionSink->OnStreamingEventNotify(aType, aInfo);
  }
  if (IsLeaved()) {
    MS_WARNING_TRACE("CABSessionThreadProxy::OnStreamingEventNotify, Leaved" << " this=" << this);
    return -1;
  }
  // The event copies the info while it is being built, so the caller may release aInfo as soon as
  // this returns.
  return HandOver(new OnEventNotifyEvt(this, aType, aInfo), m_pMainThread, "m_pMainThread", false);
}

void CABSessionThreadProxy::OnDataPathSwitched(unsigned char) { MsAssertFailed(__FILE__, __LINE__, "0"); }

// The main thread's halves -------------------------------------------------------

int CABSessionThreadProxy::OnJoinSession_M(int aResult) {
  MS_ASSERT_PTR_RETURN(m_pABSessionSink, SC_MISSING_OBJECT);
  // Catches a leave made between posting and running. If a join result is queued and LeaveSession
  // is called before the main thread gets to it, the event ends here with -1 and the sink hears
  // nothing.
  if (IsLeaved()) {
    MS_WARNING_TRACE("CABSessionThreadProxy::OnJoinSess_M, Leaved" << " this=" << this);
    return -1;
  }
  return m_pABSessionSink->OnJoinSession(aResult);
}

// Goes to the sink even after a leave, as in OnLeaveSession.
int CABSessionThreadProxy::OnLeaveSession_M(int aReason) {
  MS_ASSERT_PTR_RETURN(m_pABSessionSink, SC_MISSING_OBJECT);
  return m_pABSessionSink->OnLeaveSession(aReason);
}

int CABSessionThreadProxy::OnSessionStatus_M(int aStatus) {
  MS_ASSERT_PTR_RETURN(m_pABSessionSink, SC_MISSING_OBJECT);
  if (IsLeaved()) {
    MS_ERROR_TRACE("OCABSessionThreadProxy::OnSessStatus_M, Leaved" << " this=" << this);
    return -1;
  }
  return m_pABSessionSink->OnSessionStatus(aStatus);
}

int CABSessionThreadProxy::OnConnectionIndication_M(int aType) {
  MS_ASSERT_PTR_RETURN(m_pABSessionSink, SC_MISSING_OBJECT);
  if (IsLeaved()) {
    MS_WARNING_TRACE("CABSessionThreadProxy::OnConnInc_M, Leaved" << " this=" << this);
    return -1;
  }
  return m_pABSessionSink->OnConnectionIndication(aType);
}

int CABSessionThreadProxy::OnStreamingEventNotify_m(int aType, void* aPayload) {
  // Tested before the type, so without a sink a certificate is not kept either.
  MS_ASSERT_PTR_RETURN(m_pABSessionSink, 0);
  if (IsLeaved()) {
    MS_WARNING_TRACE("OnStreamEventNotify_m, Leaved" << " this=" << this);
    return -1;
  }
  if (aType == SS_EVENT_SSL_CERTIFICATE) {
    void* pSSLCerInfo = aPayload;
    MS_ASSERT_PTR_RETURN(pSSLCerInfo, 0);
    const auto* info = static_cast<const CSSLCertificationInfo*>(pSSLCerInfo);
    // The queued counterpart of the store in OnStreamingEventNotify. The payload ends with its
    // event, so both values are copied, here on the main thread.
    m_iSSLErrorCode = info->m_iErrorCode;
    m_strCerKey = info->m_strCerKey;
    return 0;
  }
  // The payload is null for types that carry none, so the sink has to allow for that. Its result
  // is dropped.
  m_pABSessionSink->OnStreamingEventNotify(aType, aPayload);
  return 0;
}

// Drives one client session on the library's own threads. Every call of
// the application is copied into an event: data sends run on
// "NewClientSession_send", everything else on "NewClientSession_task",
// where the session lives. The session's callbacks cross
// "NewClientSession_command" and reach the application's sink on the main
// thread as copies, in the session's order; media data, commands that
// start with 251 and the user-information request reach it at once, on
// the session's thread.
//
// The task thread holds the proxies' session lock while it runs anything
// (events, timers, socket indications) and the send thread takes it for
// each send, so a send never meets a session that is being changed or
// deleted.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "mediasession/app/NewClientSession/IMmClientSession.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_thread.h"
#include "platform/base/export.h"

class ICmEvent;

namespace _NEWCS_ {

class CMmClientSession;
class CMmClientSessionManager;

// The manager of every proxied session; made and deleted on the task
// thread.
extern QVX_EXPORT CMmClientSessionManager* s_pSessManager;

class QVX_EXPORT CMmSessionThreadProxy : public IMmClientSession, public IMmClientSessionSink {
 public:
  CMmSessionThreadProxy(unsigned char aSessType, IMmClientSessionSink* aSink);
  ~CMmSessionThreadProxy() override;
  // The last release: a proxy that ever queued a send is deleted on the
  // send thread behind its sends, which hold it uncounted.
  void OnReferenceDestory() override;

  // The application's face.
  int JoinSession(char* pszAddr, unsigned short port, unsigned char encrypt_type, unsigned char* lpTicket,
                  unsigned int ticketLen, unsigned char* aLocation, unsigned int aLocationLen, unsigned char* aRandom,
                  unsigned int aRandomLen, unsigned int aMeetingKey, unsigned int aSiteId,
                  unsigned long long aConfId) override;
  int JoinBoSession(char* pszAddr, unsigned short port, unsigned char encrypt_type, unsigned char* lpTicket,
                    unsigned int ticketLen, unsigned char* aLocation, unsigned int aLocationLen, signed char aBoKind,
                    unsigned short wSequence, unsigned char* aRandom, unsigned int aRandomLen,
                    unsigned int aMeetingKey, unsigned int aSiteId, unsigned long long aConfId) override;
  int LeaveSession(CMmSID aSessionId, unsigned int aReason) override;
  int JoinChannel(CMmSID, CMmSID, signed char) override;
  int LeaveChannel(CMmSID, CMmSID, unsigned int) override;
  // The data sends return the result of the last send that ran before the
  // call (0 for the first), since theirs is not known yet; 30000001 once
  // the application left or stopped; the dispatch code when the send could
  // not be queued.
  int SendData(CMmSID, unsigned char, unsigned char, unsigned char, unsigned short, unsigned int, unsigned char*,
               unsigned short, unsigned short) override;
  int SendDataNew(CMmSID, unsigned char, unsigned char, unsigned char, unsigned short, unsigned int, unsigned char*,
                  unsigned short, unsigned short, unsigned int) override;
  int SendRTCPData(CMmSID, unsigned short, unsigned char, signed char, unsigned char*) override;
  int SendCommand(CMmSID, unsigned char, unsigned int, unsigned char*, unsigned short) override;
  int SetQosParam(const MmQosControlPara&, const CMmSID&) override;
  int ClearQosParam(unsigned int, const CMmSID&) override;
  int SetQosOption(unsigned int, unsigned int, void*, unsigned int) override;
  int SendPlayCommand(CMmSID, unsigned char, unsigned int, unsigned char*, unsigned short) override;
  int ChangeRole(CMmSID, unsigned int) override;
  int SetOpt(unsigned int aOption, void* aValue) override;
  // Option 42 only: the certificate text into a buffer of
  // MM_SESS_OPT_TEXT_BUFFER_SIZE bytes, cut to fit; its length.
  int GetOpt(unsigned int aOption, void*& aValue) override;
  signed char GetSplitedTag() override { return 1; }
  int RebuildDataTpt(const MmStRebuildInfo&) override;
  // Waits until the task thread has closed the session, after everything
  // queued there before.
  void Stop() override;
  int GetTicketVersion(unsigned char* aTicket, unsigned int aLength, unsigned char& aVersion) override;
  int CreateIV(unsigned char* aSeed, unsigned int aSeedLen, unsigned int, unsigned int, unsigned int,
               unsigned char* aOut, unsigned int& aOutLen) override;
  void SetServerType(long aType) override;
  std::uint32_t GetServerVer() override;
  int SendSDPOffer(const char*) override;
  int SendData(unsigned int aLength, unsigned char* aData, unsigned char) override;

  // The session's face.
  int GetUserInfo(unsigned char*& aData, unsigned int& aLength) override;
  void OnSessionJoin(int aResult, int aReason, CMmSID aSessionId, CMmSID aUserId) override;
  void OnSessionLeave(int aResult, int aReason, CMmSID aSessionId) override;
  void OnRosterChanged(unsigned char, const CMmRosterInfo*, unsigned int aCount) override;
  void OnChannelJoinConfirm(int, CMmSID) override;
  void OnChannelLeaveNotify(int, CMmSID) override;
  void OnChannelChanged(unsigned char, CMmSID, CMmChannelInfo*, unsigned int aCount) override;
  void OnChannelSubscribe(CMmSID, signed char) override;
  void OnReceiveCommand(CMmSID, unsigned int aLength, unsigned char* aData) override;
  void OnReceiveData(CMmSID, unsigned char, unsigned char, unsigned short, unsigned int aLength,
                     unsigned char* aData) override;
  void OnReceiveVideoData(CMmSID, CMmSID, unsigned char, unsigned char, unsigned short, unsigned int, unsigned char*,
                          unsigned int) override;
  void OnReceiveRTCPData(CMmSID, unsigned char, unsigned short, unsigned char*) override {}
  void OnSessionStatus(CMmSID aSessionId, unsigned int aStatus) override;
  void OnIndicateRR(unsigned int) override {}
  void OnMcsEncryptInfo(MmSessionEncryptInfoEx*) override;
  void OnPerfRept(const StPerfRept*) override;
  void OnBandwidthAdjust(StRecvStatus*) override;
  void OnDataPathSwitched(unsigned char) override {}
  void OnNotifyDataTransptType(unsigned char) override;
  void OnUplinkNetFeedBack(const UpLinkNetFeedBackInfo&) override;
  void OnRebuildResult(CMmSID, int) override;
  void OnDownlinkStatusRept(const MmDownLinkNetStatusForSvc&, unsigned char, unsigned int) override;
  void OnDownLinkStatusEx(unsigned int, unsigned int, unsigned int) override;
  void OnSendDataNew(unsigned int) override;
  void OnDataConnInfo(const MmStConnInfo&, unsigned int) override;
  void OnSDPAnswer(const char*) override;
  void OnReceiveRTCPData(unsigned short aLength, unsigned char* aData, unsigned char) override;
  void OnReceiveRTPData(unsigned short aLength, unsigned char* aData, unsigned char) override;
  void OnSecurityCertification(signed char bMCC, CCmString aCertificateKey) override;

  // CAS data is handed on from the task thread, other data at once.
  void OnRecvData(CMmSID, unsigned char, unsigned char, unsigned short, unsigned int aLength, unsigned char* aData,
                  signed char bCas);

  // The value length SetOpt copies for an option: 0, 30000001 for an
  // option it does not copy, 30000005 for a null value.
  static int GetOptValLen(unsigned int aOption, void* aValue, unsigned int& aLength);

  // Queue an event on a thread; the queue owns it from then on, refused
  // or not. DoTask and DoSend: 0, 30000005 without an event or a thread,
  // else the queue's code.
  int DoTask(ICmEvent* aEvent, const char* aTag);
  int DoSend(ICmEvent* aEvent, const char* aTag);
  void DoForward(ICmEvent* aEvent, const char* aTag);
  void DoMain(ICmEvent* aEvent, const char* aTag);

  // Task thread only.
  void SessionLaunch_u(unsigned char aType);
  void SessionClose_u();
  // Runs a call on the session under the session lock, taken unless this
  // thread holds it; 30000005 while there is none.
  template <class F>
  int WithSess(F&& aCall);
  // The same for a send on the send thread, which holds the lock across a
  // run of sends.
  template <class F>
  int SendWithSess(F&& aCall);

  // The application's sink for a main-thread half; null (traced) when
  // there is none or the application has left.
  IMmClientSessionSink* SinkForMain(const char* aName);
  void OnSecurityCertification_m(signed char bMCC, const CCmString& aText);
  bool ForwardStopped() const { return m_bForwardStopped; }
  void MarkForwardStopped() { m_bForwardStopped = true; }
  // Written only when it changes, so the sending thread's copy stays valid.
  void SetLastSendResult(int aResult) {
    if (m_nLastSendResult.load(std::memory_order_relaxed) != aResult)
      m_nLastSendResult.store(aResult, std::memory_order_release);
  }
  IMmClientSessionSink* Sink() const { return m_pSink.load(std::memory_order_acquire); }

  bool IsStarted() const { return m_bStarted; }
  bool IsLeaved() const { return m_bLeaved.load(std::memory_order_acquire) != kNotLeft; }
  CMmClientSession* SessionForTesting();

  // Tests: the manager of proxied sessions (null when none), and dropping
  // it once the task thread is gone.
  static CMmClientSessionManager* SessManagerForTesting();
  static void ResetForTesting();
  // Tests: the threads waiting for the session lock now, and the turns
  // waiters have had.
  static unsigned SessLockWaitingForTesting();
  static unsigned SessLockTurnsForTesting();

 private:
  enum : std::uint8_t { kNotLeft = 0, kLeftSession = 1, kStopped = 2 };
  int Post(ACmThread* aThread, ICmEvent* aEvent);
  int SendStopped(const char* aWhat);
  int QueueSend(ICmEvent* aEvent, const char* aTag);
  void Relay(ICmEvent* aFirstHop, const char* aTag);
  ACmThread* FindOrCreate(int aId, const char* aName, const char* aFailed, const char* aMade, const char* aNull);

  // The fields the library's threads read for every event start a cache
  // line of their own, apart from the reference count that the counted
  // events change; the last send result has one too.
  alignas(64) ACmThread* m_pMainThread = nullptr;
  ACmThread* m_pTaskThread = nullptr;
  ACmThread* m_pForwardThread = nullptr;
  ACmThread* m_pSendThread = nullptr;
  bool m_bForwardStopped = false;  // forward thread only
  bool m_bStarted = false;
  std::atomic<IMmClientSessionSink*> m_pSink;
  CMmClientSession* m_pSess = nullptr;  // under the session lock
  unsigned char m_cSessType;
  std::atomic<std::uint8_t> m_bLeaved{kNotLeft};
  // Set by the first send queued and the first callback relayed; seen by
  // the last release, which the counted release (or the stop's wait for
  // the task thread) orders after them.
  std::atomic<bool> m_bSendQueued{false};
  std::atomic<bool> m_bRelayed{false};
  std::mutex m_CerKeyLock;
  CCmString m_strCerKey;
  alignas(64) std::atomic<int> m_nLastSendResult{0};
};

}  // namespace _NEWCS_

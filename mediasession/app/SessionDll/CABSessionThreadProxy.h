// Stands between the caller and the streaming session: the caller's calls
// run on the session's thread and the session's callbacks reach the
// caller's sink on the main thread, each carried by an event; when both
// threads are one, everything is forwarded directly. Audio data is handed
// on at once on the thread that delivers it. Once the caller has left,
// callbacks are dropped (all but OnLeaveSession).
#pragma once

#include <atomic>
#include <cstdint>

#include "mediasession/app/SessionDll/IStreamingSession.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_thread.h"
#include "platform/base/export.h"

class QVX_EXPORT CABSessionThreadProxy : public IStreamingSessionInterface, public IStreamingSessionSink {
 public:
  CABSessionThreadProxy(ACmThread* aOwnerThread, IStreamingSessionInterface* aSession, IStreamingSessionSink* aSink);
  ~CABSessionThreadProxy() override;

  // The caller's side.
  int Initialize(unsigned char* aTicket, unsigned int aTicketLen, unsigned char* aOther, unsigned int aOtherLen,
                 unsigned int aValue1, unsigned int aValue2, unsigned long long aConfId, bool aConfIdVer,
                 unsigned char* aLocationId, unsigned int aLocationIdLen, unsigned char aEncryption) override;
  int JoinSession(char* aServer, int aPort) override;
  int LeaveSession() override;
  int SetOpt(unsigned int aOption, void* aValue) override;
  // Options 7 and 8 only, answered here; 8 writes at most
  // kSsCertKeyBufferSize bytes, terminator included.
  int GetOpt(unsigned int aOption, void*& aValue) override;
  int StreamingEvent(int aType, void* aBuffer) override;
  int Destroy() override;
  int RequireServerData(signed char aFlag) override;
  int RebuildDataTpt() override;
  int GetTicketVersion(unsigned char* aTicket, unsigned int aLength, unsigned char& aVersion) override;

  // The number of bytes SetOpt copies for an option.
  static int GetOptLen(unsigned int aOption, void* aValue, unsigned int& aLength);

  // The session's side.
  int OnJoinSession(int aResult) override;
  int OnLeaveSession(int aReason) override;
  int OnSessionStatus(int aStatus) override;
  int OnDataIndication(unsigned char* aData, unsigned int aLength) override;
  int OnConnectionIndication(int aType) override;
  int OnStreamingEventNotify(int aType, void* aInfo) override;
  void OnDataPathSwitched(unsigned char aPath) override;

  // The main-thread halves, run by the callback events.
  int OnJoinSession_M(int aResult);
  int OnLeaveSession_M(int aReason);
  int OnSessionStatus_M(int aStatus);
  int OnConnectionIndication_M(int aType);
  int OnStreamingEventNotify_m(int aType, void* aPayload);

  bool IsSameThread() const { return m_pOwnerThread == m_pMainThread; }
  ACmThread* GetOwnerThread() const { return m_pOwnerThread; }
  bool HasSession() const { return m_pABSession.Get() != nullptr; }
  bool IsLeaved() const { return m_bLeaved.load(std::memory_order_acquire); }

 private:
  CCmComAutoPtr<IStreamingSessionInterface> m_pABSession;
  IStreamingSessionSink* m_pABSessionSink;
  ACmThread* m_pOwnerThread;
  ACmThread* m_pMainThread = nullptr;
  std::atomic<bool> m_bLeaved{false};
  std::int32_t m_iSSLErrorCode = 0;
  CCmString m_strCerKey;
};

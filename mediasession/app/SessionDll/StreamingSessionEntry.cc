/*
 * Builds a session with its thread proxy and chooses the thread the session runs on. The
 * plain-pointer factory goes through the smart-pointer one, so both apply the same checks. Every
 * refusal comes before the first allocation, so a failed call leaves the caller's place as it was.
 */
#include "mediasession/app/SessionDll/StreamingSessionEntry.h"

#include "mediasession/app/SessionDll/CABSessionThreadProxy.h"
#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_thread_manager.h"

int MMCreateStreamingSessionInstance(IStreamingSessionSink* aSink, CCmComAutoPtr<IStreamingSessionInterface>& aInstance,
                                     bool aSplit) {
  // The flag's byte as given: any non-zero byte splits.
  unsigned char splitByte = 0;
  static_assert(sizeof(bool) == 1);
  // Copying the byte avoids reading the bool itself, which is undefined when it holds a value such
  // as 2.
  __builtin_memcpy(&splitByte, &aSplit, 1);
  const bool split = splitByte != 0;
  MS_INFO_TRACE("Global::CreateStreamingSessionInstance, Splited: " << static_cast<int>(static_cast<signed char>(splitByte)));
  const bool pInstance = aInstance.Get() != nullptr;
  MS_ASSERT_RETURN(!pInstance, SC_ALREADY_SET);
  if (aSink == nullptr) return SC_MISSING_ARGUMENT;
  CCmThreadManager* pManager = CCmThreadManager::Instance();
  MS_ASSERT_PTR_RETURN(pManager, SC_MISSING_ARGUMENT);
  ACmThread* owner = nullptr;
  if (split) {
    // Found by id once it exists, so later split sessions share the thread the first one made.
    owner = pManager->GetThread(kABSessionThreadId);
    if (owner == nullptr) {
      const int rv = pManager->CreateUserTaskThread("ABSession_task", owner, 1, 1, kABSessionThreadId);
      if (rv != 0 || owner == nullptr) {
        MS_ERROR_TRACE("Global::CreateStreamingSessionInstance() create AB session Thread failed, rv = " << rv);
        return SC_FAILURE;
      }
    }
  } else {
    ACmThread* pMainThread = pManager->GetThread(CCmThreadManager::TT_MAIN);
    MS_ASSERT_PTR_RETURN(pMainThread, SC_MISSING_OBJECT);
    owner = pMainThread;
  }
  auto* session = new CSession(nullptr);
  auto* proxy = new CABSessionThreadProxy(owner, session, aSink);
  aInstance = proxy;
  // The reference the session takes here keeps the proxy alive once the plain factory's smart
  // pointer has gone.
  session->SetSink(proxy);
  return SC_OK;
}

int CreateStreamingSessionInstance(IStreamingSessionSink* aSink, IStreamingSessionInterface** aInstance, bool aSplit) {
  if (aInstance == nullptr) return SC_MISSING_ARGUMENT;
  CCmComAutoPtr<IStreamingSessionInterface> instance;
  const int rv = MMCreateStreamingSessionInstance(aSink, instance, aSplit);
  // Written only on success, so a failed call leaves the caller's pointer alone.
  if (rv == SC_OK) *aInstance = instance.Get();
  return rv;
}

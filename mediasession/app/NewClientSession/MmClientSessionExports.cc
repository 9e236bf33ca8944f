#include "mediasession/app/NewClientSession/MmClientSessionExports.h"

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmSessionThreadProxy.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_proxy.h"
#include "outside/quorvan/cm_thread_manager.h"

namespace {

// One thread: the application's main thread.
int s_iCreateCount = 0;
_NEWCS_::CMmClientSessionManager* pManager = nullptr;
ACmThread* s_pMainThread = nullptr;

}  // namespace

extern "C" {

int MMCreateClientSession(unsigned char aSessType, IMmClientSessionSink* aSink, IMmClientSession** aOut,
                          signed char aSplit) {
  if (s_iCreateCount++ == 0) InitProxy(1);
  MS_INFO_TRACE("Global::MMCreateClientSession, sess_type: " << static_cast<unsigned>(aSessType) << ", sess_sink: "
                                                             << static_cast<const void*>(aSink) << ", Splited: "
                                                             << static_cast<int>(aSplit)
                                                             << ", create_count: " << s_iCreateCount);
  if (aOut == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "ppClientSession");
    return 30000005;
  }
  if (aSplit != 0) {
    auto* proxy = new _NEWCS_::CMmSessionThreadProxy(aSessType, aSink);
    if (!proxy->IsStarted()) {
      delete proxy;
      MS_ERROR_TRACE("Global::MMCreateClientSessionEx, Create Error");
      return 30000001;
    }
    proxy->AddReference();
    *aOut = proxy;
    return 0;
  }
  if (pManager == nullptr) pManager = new _NEWCS_::CMmClientSessionManager();
  pManager->AddSession(aSessType, aSink, *aOut);
  return 0;
}

int MMDestroyClientSession(unsigned char aSessType, IMmClientSession** aSession) {
  --s_iCreateCount;
  MS_INFO_TRACE("Global::MMDestroyClientSession, sess_type: "
                << static_cast<unsigned>(aSessType)
                << ", client_sess: " << static_cast<const void*>(aSession != nullptr ? *aSession : nullptr)
                << ", create_count: " << s_iCreateCount);
  if (aSession == nullptr || *aSession == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pClientSession");
    return 30000005;
  }
  if ((*aSession)->GetSplitedTag() != 0) {
    (*aSession)->Stop();
    (*aSession)->ReleaseReference();
    *aSession = nullptr;
    return 0;
  }
  if (pManager == nullptr) {
    MS_ERROR_TRACE("Global::MMDestroyClientSession, pMan = NULL");
    return 30000005;
  }
  auto* session = static_cast<_NEWCS_::CMmClientSession*>(*aSession);
  pManager->RemoveSession(session);
  if (session == nullptr) *aSession = nullptr;
  if (pManager->GetSessionCount() == 0) {
    delete pManager;
    pManager = nullptr;
  }
  return 0;
}

int MmStartSSR() {
  MS_INFO_TRACE("Start_SSR");
  return 0;
}

int MmStopSSR() { return 30000001; }

int MmRegisterHttpProxyNotifaction(void* aNotification) {
  MS_INFO_TRACE("Global::MmRegisterHttpProxyNotifaction, aNotification=" << static_cast<const void*>(aNotification));
  RegisterProxyNotifaction(aNotification);
  return 0;
}

int MmRegisterProxyRequirement(void* aFunction) {
  MS_INFO_TRACE("Global::MmSetHttpProxyServerAddress func = " << static_cast<const void*>(aFunction));
  return 0;
}

int MmUnregisterProxyRequirement() {
  MS_INFO_TRACE("Global::MmUnregisterProxyRequirement");
  return 0;
}

int MmSetHttpProxyUsernameAndPassword(const char* aUserName, const char* aPassword) {
  MS_INFO_TRACE("Global::MmSetHttpProxyUsernameAndPassword, aUserName=" << "***" << " aPassword=" << "***");
  SetProxyUsernameAndPassword(aUserName != nullptr ? aUserName : "", aPassword != nullptr ? aPassword : "");
  return 0;
}

int MmSetProxy(char* aHost, char* aProxies) {
  MS_INFO_TRACE("Global::MmSetProxy, aHost=" << (aHost != nullptr ? aHost : "") << " aProxies = "
                                             << (aProxies != nullptr ? aProxies : ""));
  SetProxyList(aHost != nullptr ? aHost : "", aProxies != nullptr ? aProxies : "");
  return 0;
}

void MmTpHeartBeat() {
  CCmThreadManager* threads = CCmThreadManager::Instance();
  if (s_pMainThread == nullptr) {
    ACmThread* main = threads->GetThread(CCmThreadManager::TT_MAIN);
    if (main == nullptr) return;
    s_pMainThread = main;
    MS_INFO_TRACE("Global::MmTpHeartBeat(), s_pMainThread=" << static_cast<const void*>(s_pMainThread));
  }
  // The manager runs a heartbeat on the main thread only.
  if (threads->HeartBeat() != 0)
    MsAssertFailed(__FILE__, __LINE__, "CCmThreadManager::IsEqualCurrentThread(s_pMainThread->GetThreadId())");
}

void MmTpCleanup() {
  MS_INFO_TRACE("Global::MmTpCleanup()");
  CCmThreadManager::Instance()->CleanupOnlyOne();
  s_pMainThread = nullptr;
}

int MmSessionTpInitialize() { return 0; }
int MmSessionTpCleanup() { return 0; }

}  // extern "C"

namespace _NEWCS_ {

CMmClientSessionManager* MmDirectSessionManagerForTesting() { return pManager; }
int MmCreateCountForTesting() { return s_iCreateCount; }

void MmClientSessionResetForTesting() {
  if (pManager != nullptr) {
    for (CMmClientSession* s : std::list<CMmClientSession*>(pManager->Sessions())) pManager->RemoveSession(s);
    delete pManager;
  }
  pManager = nullptr;
  s_iCreateCount = 0;
  s_pMainThread = nullptr;
}

}  // namespace _NEWCS_

// The exported plain functions of the live media session client.
#pragma once

#include "mediasession/app/NewClientSession/IMmClientSession.h"
#include "platform/base/export.h"

extern "C" {
// Split 0: a session of the direct mode, in the process's direct-mode
// manager (made by the first create). Split non-zero: a started thread
// proxy with one reference for the caller; 30000001 and no object when it
// cannot start (off the main thread, say).
QVX_EXPORT int MMCreateClientSession(unsigned char aSessType, IMmClientSessionSink* aSink,
                                     IMmClientSession** aOut, signed char aSplit);
// Deletes the session and clears the caller's pointer; the manager goes
// with its last session. A proxy is stopped and the caller's reference
// dropped.
QVX_EXPORT int MMDestroyClientSession(unsigned char aSessType, IMmClientSession** aSession);
QVX_EXPORT int MmStartSSR();
QVX_EXPORT int MmStopSSR();
QVX_EXPORT int MmRegisterHttpProxyNotifaction(void* aNotification);
QVX_EXPORT int MmRegisterProxyRequirement(void* aFunction);
QVX_EXPORT int MmUnregisterProxyRequirement();
// Neither value is ever traced.
QVX_EXPORT int MmSetHttpProxyUsernameAndPassword(const char* aUserName, const char* aPassword);
QVX_EXPORT int MmSetProxy(char* aHost, char* aProxies);
// One heartbeat of the framework's main thread; on the main thread only.
QVX_EXPORT void MmTpHeartBeat();
QVX_EXPORT void MmTpCleanup();
QVX_EXPORT int MmSessionTpInitialize();
QVX_EXPORT int MmSessionTpCleanup();
}

namespace _NEWCS_ {
class CMmClientSessionManager;
// Tests: the direct-mode manager (null when none) and the create count.
QVX_EXPORT CMmClientSessionManager* MmDirectSessionManagerForTesting();
QVX_EXPORT int MmCreateCountForTesting();
// Tests: delete the direct-mode manager with its sessions and forget the
// process-wide state.
QVX_EXPORT void MmClientSessionResetForTesting();
}  // namespace _NEWCS_

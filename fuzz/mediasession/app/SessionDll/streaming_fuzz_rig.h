// What the streaming session's fuzz targets share: a main-thread session
// whose connectors are made by the target and whose HTTP goes to a loopback
// proxy that refuses, so no name is ever looked up.
#pragma once

#include <cstdint>

#include "fuzz/mediasession/loopback_fuzz.h"
#include "mediasession/app/SessionDll/CABSessionThreadProxy.h"
#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/app/SessionDll/IStreamingSession.h"
#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

namespace streaming_fuzz {

using loopback_fuzz::ScriptedConnector;

class Sink final : public IStreamingSessionSink {
 public:
  int OnJoinSession(int) override { return 0; }
  int OnLeaveSession(int) override { return 0; }
  int OnSessionStatus(int) override { return 0; }
  int OnDataIndication(unsigned char*, unsigned int) override { return 0; }
  int OnConnectionIndication(int) override { return 0; }
  int OnStreamingEventNotify(int, void*) override { return 0; }
  void OnDataPathSwitched(unsigned char) override {}
};

// Once per process: traces off, the network kept local with connectors
// from aFactory, and the main thread's event queue.
inline void SetUpProcess(CCmConnectionManager::ConnectorFactory aFactory) {
  set_external_trace_mask(-1);
  loopback_fuzz::KeepNetworkLocal(std::move(aFactory));
  CmAttachCurrentThreadWithEventQueue();
}

// A session on the main thread with its proxy, initialised with a ticket;
// it ends disconnected and its timers cancelled.
struct Rig {
  explicit Rig(unsigned char aEncryption) {
    session = new CSession(nullptr);
    proxy = new CABSessionThreadProxy(CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_MAIN), session,
                                      &sink);
    session->SetSink(proxy.Get());
    char ticket[] = "fuzz-ticket";
    session->Initialize(reinterpret_cast<unsigned char*>(ticket), sizeof ticket - 1, nullptr, 0, 0, 0, 5, false,
                        nullptr, 0, aEncryption);
  }
  ~Rig() {
    session->Disconnect();
    proxy->Destroy();
    for (int i = 0; i < 3; ++i) platform::RunLoop::Current().RunUntilIdle();
  }
  Sink sink;
  CSession* session;
  CCmComAutoPtr<CABSessionThreadProxy> proxy;
};

}  // namespace streaming_fuzz

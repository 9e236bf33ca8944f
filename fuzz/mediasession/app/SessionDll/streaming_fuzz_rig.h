// What the streaming session's fuzz targets share: a main-thread session
// whose connectors are made by the target and whose HTTP goes to a loopback
// proxy that refuses, so no name is ever looked up.
#pragma once

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "mediasession/app/SessionDll/CABSessionThreadProxy.h"
#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/app/SessionDll/IStreamingSession.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_request.h"

namespace streaming_fuzz {

// Answers a connect from the run loop, as a socket would, with the given
// result and transport, unless cancelled first.
class ScriptedConnector final : public ICmConnector {
 public:
  ScriptedConnector(CmResult aResult, ICmTransport* aTransport) : result_(aResult), transport_(aTransport) {}
  std::uint32_t AddReference() override { return ++refs_; }
  std::uint32_t ReleaseReference() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  bool IsConnector() override { return true; }
  void AsycConnect(ICmAcceptorConnectorSink* aSink, const CCmInetAddr&, CCmTimeValue*, CCmInetAddr*) override {
    sink_ = aSink;
    AddReference();
    platform::RunLoop::Current().PostTask([this] {
      ICmAcceptorConnectorSink* sink = sink_;
      sink_ = nullptr;
      if (sink != nullptr) sink->OnConnectIndication(result_, result_ == 0 ? transport_ : nullptr, this);
      ReleaseReference();
    });
  }
  void CancelConnect(CmResult) override { sink_ = nullptr; }

 private:
  std::uint32_t refs_ = 0;
  ICmAcceptorConnectorSink* sink_ = nullptr;
  CmResult result_;
  ICmTransport* transport_;
};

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

// A bound loopback port nobody listens on: connections to it are refused.
inline std::uint16_t ClosedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    __builtin_trap();
  return ntohs(a.sin_port);  // the socket stays open with the process
}

// Once per process: traces off, the refusing proxy, connectors from
// aFactory, and the main thread's event queue.
inline void SetUpProcess(CCmConnectionManager::ConnectorFactory aFactory) {
  set_external_trace_mask(-1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  platform::net::SetProxy("http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
  CCmConnectionManager::SetConnectorFactoryForTesting(std::move(aFactory));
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

// For fuzz targets whose code connects to the hosts its input names:
// connectors the target scripts, and HTTP to a loopback proxy that
// refuses, so no name is ever looked up.
#pragma once

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>

#include "fuzz/closed_port.h"
#include "outside/quorvan/cm_channel_manager.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_transport.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_request.h"

namespace loopback_fuzz {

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

// Every connect refused.
inline ICmConnector* Refusing(std::uint32_t) { return new ScriptedConnector(31000001, nullptr); }

// Once per process: the refusing proxy, connections made by aFactory, and
// HTTP channels that are refused (a target that scripts its peers installs
// its own channel factory afterwards), so that no name is ever looked up on
// a thread that would outlive the input.
inline void KeepNetworkLocal(CCmConnectionManager::ConnectorFactory aFactory) {
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  platform::net::SetProxy("http://127.0.0.1:" + std::to_string(fuzzhosts::ClosedLoopbackPort()));
  CCmConnectionManager::SetConnectorFactoryForTesting(std::move(aFactory));
  CCmChannelManager::SetConnectorFactoryForTesting(Refusing);
}

}  // namespace loopback_fuzz

// What a server sends on a racing attempt during its STUN check: the first
// byte picks UDP or a stream and the stream's piece size, the rest arrives
// on the attempt's connection, through its framing into the check.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mediasession/app/NewClientSession/StunDetectionConnector.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

namespace {

// The attempt's connection, without a network: sends succeed and vanish, and received bytes are
// pushed by hand through the stored sink. It lives on the stack, so the count starts at 1 for that
// owner and ReleaseReference never deletes.
class Transport final : public ICmTransport {
 public:
  std::uint32_t AddReference() override { return ++count; }
  std::uint32_t ReleaseReference() override { return --count; }
  CmResult OpenWithSink(ICmTransportSink* s) override {
    sink = s;
    return 0;
  }
  CmResult SendData(CCmMessageBlock&, void*) override { return 0; }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id == CM_OPT_TRANSPORT_PEER_ADDR) *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("192.0.2.1", 1);
    if (id == CM_OPT_TRANSPORT_TCP_KEEPALIVE) *static_cast<signed char*>(arg) = 1;
    if (id == CM_OPT_TRANSPORT_TRAN_TYPE) *static_cast<std::uint32_t*>(arg) = CM_TRANSPORT_KIND_UDP;
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  CmResult Disconnect(CmResult) override {
    sink = nullptr;
    return 0;
  }
  std::uint32_t count = 1;
  ICmTransportSink* sink = nullptr;
};

// Completes nothing by itself: AsycConnect just keeps the sink, and the entry point reports the
// connection later. The count starts at 0, so the first holder's reference owns the object and the
// last release deletes it.
class Connector final : public ICmConnector {
 public:
  std::uint32_t AddReference() override { return ++count; }
  std::uint32_t ReleaseReference() override {
    const std::uint32_t left = --count;
    if (left == 0) delete this;
    return left;
  }
  bool IsConnector() override { return true; }
  void AsycConnect(ICmAcceptorConnectorSink* s, const CCmInetAddr&, CCmTimeValue*, CCmInetAddr*) override { sink = s; }
  void CancelConnect(CmResult) override { sink = nullptr; }
  std::uint32_t count = 0;
  ICmAcceptorConnectorSink* sink = nullptr;
};

class Sink final : public ICmAcceptorConnectorSink {
 public:
  void OnConnectIndication(CmResult, ICmTransport*, ICmAcceptorConnectorId*) override {}
};

// The connector made most recently, held without a reference; it is therefore reset after each
// input.
Connector* g_last = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  static const bool ready = [] {
    set_external_trace_mask(-1);
    CmAttachCurrentThread();
    // The factory stays installed for the whole process, so it is set once, and it captures
    // nothing that belongs to a single input.
    CCmConnectionManager::SetConnectorFactoryForTesting([](std::uint32_t) {
      g_last = new Connector;
      return g_last;
    });
    return true;
  }();
  (void)ready;
  const bool udp = (data[0] & 1) != 0;
  // Ranges from 1 to 128, so a stream always advances. A first byte of 0x06 means a stream in
  // pieces of 4: ten bytes arrive as 4, 4 and 2.
  const size_t piece = (data[0] >> 1) + 1;
  Transport transport;
  Sink sink;
  auto* race = new CCmStunDetectionConnector();
  race->AddReference();
  race->InitStunBind("key", "own", "peer-key", "peer");
  race->AddConnection(udp ? 0x00020002 : 0x00020001, CCmInetAddr("192.0.2.1", 1), nullptr, 1);
  race->StartDetectionConnect(&sink, nullptr);
  if (g_last != nullptr && g_last->sink != nullptr) g_last->sink->OnConnectIndication(0, &transport, g_last);
  // The sink is tested again before each piece, because handling one piece may disconnect the
  // transport, which clears it.
  for (size_t at = 1; at < size && transport.sink != nullptr;) {
    const size_t n = udp ? size - at : std::min(piece, size - at);
    // Exactly sized, so that any read past the piece is caught.
    std::vector<std::uint8_t> bytes(data + at, data + at + n);
    CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(n));
    transport.sink->OnReceive(block, &transport, nullptr);
    at += n;
  }
  race->CancelConnect(static_cast<CmResult>(0));
  race->ReleaseReference();
  // Lets queued work run while the transport and the sink are still in scope.
  platform::RunLoop::Current().RunUntilIdle();
  g_last = nullptr;
  return 0;
}

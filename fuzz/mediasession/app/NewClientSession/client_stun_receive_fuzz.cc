// What a server sends to the client's STUN binding once its connection is
// up: the first byte picks UDP or a stream and the stream's piece size (a
// UDP message arrives whole, or in two chained blocks when the second bit is
// set); the rest arrives through the binding's receive handler, into its
// framing or straight into the check.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientStun.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

namespace {

class Transport final : public ICmTransport {
 public:
  explicit Transport(bool udp) : udp_(udp) {}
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
    if (id == CM_OPT_TRANSPORT_TRAN_TYPE)
      *static_cast<std::uint32_t*>(arg) = udp_ ? CM_TRANSPORT_KIND_UDP : CM_TRANSPORT_KIND_TCP;
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  CmResult Disconnect(CmResult) override {
    sink = nullptr;
    return 0;
  }
  std::uint32_t count = 1;
  ICmTransportSink* sink = nullptr;

 private:
  bool udp_;
};

class Owner final : public _NEWCS_::IClientStunMessage {
 public:
  void OnStunBindFinish(ICmDetectionConnector*, ICmTransport*) override {}
  void OnDataTptDisconnect(CmResult) override {}
  void OnStunKeepLiveTimeout() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  static const bool ready = [] {
    set_external_trace_mask(-1);
    CmAttachCurrentThread();
    return true;
  }();
  (void)ready;
  const bool udp = (data[0] & 1) != 0;
  const size_t piece = (data[0] >> 1) + 1;
  Transport transport(udp);
  Owner owner;
  {
    _NEWCS_::CMmClientStun stun(&owner, 8);
    stun.Initialize("key", "own", "peer-key", "peer", udp ? 1 : 0);
    stun.OnConnectIndication(0, &transport, nullptr);
    for (size_t at = 1; at < size && transport.sink != nullptr;) {
      const size_t n = udp ? size - at : std::min(piece, size - at);
      // Exactly sized, so that any read past the piece is caught.
      std::vector<std::uint8_t> bytes(data + at, data + at + n);
      CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(n));
      if (udp && (data[0] & 2) != 0 && n > 1) {
        // Split in two, as a chain.
        const size_t half = n / 2;
        CCmMessageBlock first(bytes.data(), static_cast<std::uint32_t>(half));
        CCmMessageBlock* second = new CCmMessageBlock(bytes.data() + half, static_cast<std::uint32_t>(n - half));
        first.Append(second);
        stun.OnReceive(first, &transport, nullptr);
      } else {
        stun.OnReceive(block, &transport, nullptr);
      }
      at += n;
    }
    stun.OnDisconnect(static_cast<CmResult>(0), &transport);
  }
  platform::RunLoop::Current().RunUntilIdle();
  return 0;
}

// What a media server sends on a data connection: the first byte picks the
// session kind, UDP or a stream and the stream's piece size; the rest
// arrives on the connection, through the framing into the PDU dispatch or
// the media/STUN demultiplexer.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

namespace {

class Transport final : public ICmTransport {
 public:
  explicit Transport(std::uint32_t kind) : kind(kind) {}
  std::uint32_t AddReference() override { return ++count; }
  std::uint32_t ReleaseReference() override { return --count; }
  CmResult OpenWithSink(ICmTransportSink* s) override {
    sink = s;
    return 0;
  }
  CmResult SendData(CCmMessageBlock&, void*) override { return 0; }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id == CM_OPT_TRANSPORT_PEER_ADDR || id == CM_OPT_TRANSPORT_LOCAL_ADDR)
      *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("192.0.2.1", 1);
    if (id == CM_OPT_TRANSPORT_TRAN_TYPE) *static_cast<std::uint32_t*>(arg) = kind;
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  CmResult Disconnect(CmResult) override {
    sink = nullptr;
    return 0;
  }
  std::uint32_t count = 0;
  std::uint32_t kind;
  ICmTransportSink* sink = nullptr;
};

// Reads what each handler is given, to the end, as a decoder would.
class Reader final : public _NEWCS_::CMmClientSessionManager {
 public:
  using _NEWCS_::CMmClientSessionManager::OnMcsDownLinkReport;
  void Drain(CCmMessageBlock* b) {
    std::uint8_t byte = 0;
    while (b->Read(&byte, 1) == 0) sum += byte;
  }
  void OnMcsQORDataRecv(unsigned int len, unsigned char* bytes, signed char, _NEWCS_::CMmSessionTransport*,
                        unsigned int) override {
    for (unsigned int i = 0; i < len; ++i) sum += bytes[i];
  }
  void OnMCSQVX2DataReceive(CCmMessageBlock* b, _NEWCS_::CMmSessionTransport*) override { Drain(b); }
  void OnMcsDownLinkReport(CCmMessageBlock* b, unsigned int, _NEWCS_::CMmSessionTransport*) override { Drain(b); }
  unsigned sum = 0;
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
  const bool classic = (data[0] & 1) != 0;
  const bool udp = (data[0] & 2) != 0;
  const size_t piece = (data[0] >> 2) + 1;
  Reader manager;
  Transport transport(udp ? CM_TRANSPORT_KIND_UDP : CM_TRANSPORT_KIND_TCP);
  {
    _NEWCS_::CMmDataTransport tpt(nullptr, &manager, classic ? 16 : 8, 2, 0);
    tpt.InitStunBind("key", "own", "peer-key", "peer");
    tpt.OnConnectIndication(0, &transport, nullptr);
    for (size_t at = 1; at < size && transport.sink != nullptr;) {
      const size_t n = udp ? size - at : std::min(piece, size - at);
      // Exactly sized, so that any read past the piece is caught.
      std::vector<std::uint8_t> bytes(data + at, data + at + n);
      CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(n));
      transport.sink->OnReceive(block, &transport, nullptr);
      at += n;
    }
  }
  platform::RunLoop::Current().RunUntilIdle();
  return 0;
}

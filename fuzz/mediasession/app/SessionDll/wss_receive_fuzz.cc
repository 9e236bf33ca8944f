// What a streaming server sends once a session has joined over TCP: the
// manager's answer names the server, the session's connector comes up on a
// transport of ours, and the server's bytes, RTSP answers and interleaved
// frames mixed, arrive through the connector's receive handler in chunks
// seeded by the first byte, against the session's own requests. With the
// first byte's top bit, every other chunk arrives instead on the audio
// connection the session's UDP setup opens, once it is up.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/mediasession/app/SessionDll/streaming_fuzz_rig.h"
#include "mediasession/app/SessionDll/CWSSConnector.h"
#include "outside/util/cm_message_block.h"

namespace {

class Transport final : public ICmTransport {
 public:
  explicit Transport(std::uint32_t aKind) : kind_(aKind) {}
  std::uint32_t AddReference() override { return ++count; }
  std::uint32_t ReleaseReference() override { return --count; }
  CmResult OpenWithSink(ICmTransportSink* s) override {
    sink = s;
    return 0;
  }
  CmResult SendData(CCmMessageBlock&, void*) override { return 0; }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id == CM_OPT_TRANSPORT_PEER_ADDR) *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("10.1.2.3", 554);
    if (id == CM_OPT_TRANSPORT_LOCAL_ADDR) *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("10.0.0.5", 2000);
    if (id == CM_OPT_TRANSPORT_TRAN_TYPE) *static_cast<std::uint32_t*>(arg) = kind_;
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
  std::uint32_t kind_;
};

// The transports the next TCP and UDP connects come up on, once each.
Transport* g_nextTcp = nullptr;
Transport* g_nextUdp = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 70000) return 0;
  static const bool ready = [] {
    streaming_fuzz::SetUpProcess([](std::uint32_t type) -> ICmConnector* {
      // The first TCP and UDP connects come up on our transports; any other
      // refuses.
      Transport** next = (type & 0xF) == 1 ? &g_nextTcp : (type & 0xF) == 2 ? &g_nextUdp : nullptr;
      Transport* t = next != nullptr ? *next : nullptr;
      if (next != nullptr) *next = nullptr;
      return new streaming_fuzz::ScriptedConnector(t != nullptr ? 0 : 31000001, t);
    });
    return true;
  }();
  (void)ready;
  Transport transport(CM_TRANSPORT_KIND_TCP), audio(CM_TRANSPORT_KIND_UDP);
  g_nextTcp = &transport;
  g_nextUdp = &audio;
  {
    streaming_fuzz::Rig rig(0);
    std::string answer = "url=rtsp://10.1.2.3:554/conf/1";
    CCmMessageBlock manager(answer.data(), static_cast<std::uint32_t>(answer.size()));
    rig.session->OnReceiveFromSSM(200, &manager);
    platform::RunLoop::Current().RunUntilIdle();
    CWSSConnector* wss = rig.session->GetWssConnector();
    unsigned seed = data[0];
    bool toAudio = false;
    for (std::size_t at = 1; at < size && transport.sink != nullptr;) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t n = std::min<std::size_t>(size - at, 1 + (seed >> 16) % 700);
      // Exactly sized, so that any read past the chunk is caught.
      std::vector<std::uint8_t> bytes(data + at, data + at + n);
      CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(n));
      at += n;
      toAudio = (data[0] & 0x80) != 0 && !toAudio;
      if (toAudio && audio.sink != nullptr)
        audio.sink->OnReceive(block, &audio, nullptr);
      else
        wss->OnReceive(block, &transport, nullptr);
      platform::RunLoop::Current().RunUntilIdle();
    }
  }
  g_nextTcp = g_nextUdp = nullptr;
  return 0;
}

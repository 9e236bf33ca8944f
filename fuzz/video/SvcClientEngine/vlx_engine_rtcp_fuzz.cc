// Received compound RTCP packets into an engine with source channels for
// SSRCs 1 to 4 and a transport sink that checks what goes out. Every input
// is copied into a buffer of exactly its size, so a read past it shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/base/process_clock.h"
#include "video/SvcClientEngine/vlx_engine_imp.h"
#include "video/SvcClientEngine/vlx_main.h"

namespace {

class CheckingTransport : public IVlxTransportSink {
 public:
  int SendRtpPacket(int, unsigned char*, int) override { return 0; }
  int SendRtcpPacket(unsigned char* data, int len, bool) override {
    if (data == nullptr || len <= 0 || len % 4 != 0) abort();
    return 0;
  }
};

IVlxEngine* Engine() {
  static IVlxEngine* engine = [] {
    static platform::ManualClock clock;
    clock.Set(std::chrono::seconds(100));
    platform::SetProcessClock(&clock);
    static CheckingTransport transport;
    IVlxEngine* e = nullptr;
    if (VlxCreateEngine(&e) != 0) abort();
    e->SetRtcpTransportSink(&transport);
    e->EnableRTCP(true);
    for (unsigned long ssrc = 1; ssrc <= 4; ++ssrc) {
      IVlxVideoSourceChannel* out = nullptr;
      if (e->CreateVideoSourceChannel(ssrc, 1, nullptr, &out) != 0) abort();
    }
    return e;
  }();
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IVlxEngine* engine = Engine();
  std::unique_ptr<unsigned char[]> copy(new unsigned char[size > 0 ? size : 1]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  const int rv = engine->InputRTCPPacket(size > 0 ? copy.get() : nullptr, static_cast<int>(size), 0);
  if (rv != 0 && rv != static_cast<int>(0x80000003u)) abort();
  return 0;
}

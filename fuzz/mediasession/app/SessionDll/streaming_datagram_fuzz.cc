// Datagrams of the audio and RTCP connections: the first byte picks the
// road and seeds the lengths; audio datagrams over the receive buffer are
// dropped, commands are matched only inside their frame.
#include <cstdint>

#include "mediasession/app/SessionDll/CSession.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 70000) return 0;
  set_external_trace_mask(-1);
  static CSession* session = [] {
    auto* s = new CSession(nullptr);  // lives with the process
    unsigned char ticket[] = "TKT";
    s->Initialize(ticket, 3, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0);
    return s;
  }();
  session->Disconnect();
  unsigned seed = data[0];
  std::size_t at = 1;
  while (at < size) {
    seed = seed * 1103515245u + 12345u;
    // Mostly short datagrams, now and then one over the buffer.
    const std::size_t want = (seed >> 28) == 0 ? 16000 + (seed >> 16) % 2000 : 1 + (seed >> 16) % 1500;
    const std::size_t n = std::min<std::size_t>(size - at, want);
    CCmMessageBlock block(data + at, static_cast<std::uint32_t>(n));
    at += n;
    if (seed & 0x100)
      session->OnReceiveAudioDataUDP(&block);
    else
      session->OnReceiveRTCPCmd(block);
  }
  return 0;
}

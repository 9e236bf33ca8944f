// What a streaming server sends on the RTSP connection, RTSP answers and
// interleaved frames mixed, in chunks seeded by the first byte: the session
// reassembles inside its one receive buffer and keeps its reassembly state
// within the buffer.
#include <cstdint>
#include <cstring>

#include "mediasession/app/SessionDll/CRTSPClient.h"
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
  const unsigned char ticket[] = "TKT";
  session->GetRTSPClient()->InitRTSPClientMsg("10.0.0.1", ticket, 3);
  unsigned seed = data[0];
  std::size_t at = 1;
  while (at < size) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t n = std::min<std::size_t>(size - at, 1 + (seed >> 16) % 700);
    CCmMessageBlock block(data + at, static_cast<std::uint32_t>(n));
    at += n;
    session->OnRecvDataEx(block);
    if (block.GetTopLevelLength() != 0) __builtin_trap();  // every byte is read
    if (session->GetRTSPClient()->GetBufferedLength() > kRtspBufferSize) __builtin_trap();
  }
  return 0;
}

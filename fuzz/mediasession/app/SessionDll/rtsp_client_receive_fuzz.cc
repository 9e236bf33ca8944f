// What a streaming server sends to the RTSP client, in chunks seeded by
// the first byte: the client gathers at most 8192 bytes, decodes answers
// inside them only, and its status stays between OPTIONS and playing.
#include <cstdint>
#include <memory>
#include <vector>

#include "mediasession/app/SessionDll/CRTSPClient.h"
#include "mediasession/app/SessionDll/CSession.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 40000) return 0;
  set_external_trace_mask(-1);
  static CSession* session = new CSession(nullptr);  // read for DESCRIBE only; lives with the process
  CRTSPClient client(session, nullptr, nullptr);
  const unsigned char ticket[] = "TKT";
  const std::uint32_t len = 3;
  client.InitRTSPClientMsg("10.0.0.1:554", ticket, len);
  std::vector<char> recv(16384);
  unsigned seed = data[0];
  std::size_t at = 1;
  while (at < size) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t n = std::min<std::size_t>(size - at, 1 + (seed >> 16) % 600);
    CCmMessageBlock block(data + at, static_cast<std::uint32_t>(n));
    at += n;
    const std::uint32_t before = client.GetBufferedLength();
    std::uint32_t consumed = 0;
    std::uint16_t port = 0;
    char* buf = recv.data();
    client.RecvRTSPResponse(block, buf, consumed, port);
    if (client.GetBufferedLength() > kRtspBufferSize) __builtin_trap();
    if (consumed > before + n) __builtin_trap();
    std::uint32_t status = 0;
    client.GetRTSPClientStatus(status);
    if (status < CRTSPClient::CMRGC_Option || status > CRTSPClient::CMRGC_Playing) __builtin_trap();
  }
  return 0;
}

// A connection controller's answer of any bytes, read by a client session;
// the first byte picks the client server type and whether a controller
// address is known.
#include <cstdint>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  static const bool ready = [] {
    set_external_trace_mask(-1);
    return true;
  }();
  (void)ready;
  _NEWCS_::CMmClientSession session;
  session.m_dwServerType = data[0] & 1;
  if (data[0] & 2) session.m_pszMCCAddr = "mcc.example:443";
  // Exactly sized, so that any read past the answer is caught; split in two
  // blocks where the second byte says.
  const size_t n = size - 1;
  const size_t cut = size > 1 ? data[1] % (n + 1) : 0;
  std::vector<std::uint8_t> a(data + 1, data + 1 + cut), b(data + 1 + cut, data + size);
  auto* first = new CCmMessageBlock(a.data(), static_cast<std::uint32_t>(a.size()));
  first->Append(new CCmMessageBlock(b.data(), static_cast<std::uint32_t>(b.size())));
  CCmString addr;
  std::uint16_t port = 0, seq = 0;
  session.PickFromResponse(first, addr, port, seq);
  first->DestroyChained();
  return 0;
}

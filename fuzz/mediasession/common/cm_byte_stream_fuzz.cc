// Session PDU fields read from outside bytes: the first byte counts the
// operations that follow it, the rest is the message block. A read never
// leaves the block's bytes, a failed stream never moves the read pointer
// again, and a string read is never longer than 65534 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "mediasession/common/cm_byte_stream.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 70000) return 0;
  set_external_trace_mask(-1);
  const size_t ops = data[0] % 32;
  if (size < 1 + ops) return 0;
  const uint8_t* op = data + 1;
  CCmMessageBlock block(op + ops, static_cast<std::uint32_t>(size - 1 - ops));
  CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal> is(block);
  const uint8_t* const end = block.m_pWritePtr;
  for (size_t i = 0; i < ops; ++i) {
    const uint8_t* const read_before = block.m_pReadPtr;
    const bool failed_before = is.m_ResultRead != 0;
    switch (op[i] % 5) {
      case 0: { std::uint8_t v = 0; is >> v; break; }
      case 1: { std::uint16_t v = 0; is >> v; break; }
      case 2: { std::uint32_t v = 0; is >> v; break; }
      case 3: {
        CCmString s("kept");
        is >> s;
        if (s.size() > 65534) abort();
        if (is.m_ResultRead != 0 && s != "kept" && failed_before) abort();
        break;
      }
      default: {
        std::uint8_t raw[64];
        is.Read(raw, op[i] % 64);
        break;
      }
    }
    if (block.m_pReadPtr > end || block.m_pReadPtr < read_before) abort();
    if (failed_before && block.m_pReadPtr != read_before) abort();
  }
  return 0;
}

// Media packets from the network: the CRC check answers 0 with the trailer
// cut off, or a failure with the packet untouched.
#include <cstdint>
#include <cstring>
#include <vector>

#include "mediasession/app/NewClientSession/MmCrcModule.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  set_external_trace_mask(-1);
  static CMmCrcModule* module = [] {
    auto* m = new CMmCrcModule(CrcModuleParam{1, 2, 4});
    m->SetDecryptKey(CCmString(24, 'k'), CCmString(16, 'v'));
    return m;
  }();
  CCmMessageBlock block(data, static_cast<std::uint32_t>(size));
  const CmResult rv = module->VerifyCrcCipher(block);
  const std::uint32_t left = block.GetTopLevelLength();
  if (rv == 0) {
    if (size <= 16 || left != size - 16) __builtin_trap();
  } else {
    if (left != size || (size && std::memcmp(block.m_pReadPtr, data, size) != 0)) __builtin_trap();
    if (size <= 16 && rv != MM_CRC_TOO_SHORT) __builtin_trap();
  }
  return 0;
}

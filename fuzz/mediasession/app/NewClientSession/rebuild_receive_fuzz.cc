// What a media server sends on a rebuilt connection before and as its bind
// answer: the first byte picks the session kind, the rest is one block.
#include <cstdint>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "mediasession/app/NewClientSession/MmRebuildEngine.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  static const bool ready = [] {
    set_external_trace_mask(-1);
    CmAttachCurrentThread();
    return true;
  }();
  (void)ready;
  _NEWCS_::CMmClientSessionManager manager;
  {
    const unsigned char type = (data[0] & 1) != 0 ? 16 : 8;
    _NEWCS_::CMmDataTransport tpt(nullptr, &manager, type, 2, 0);
    tpt.m_pEngine = new _NEWCS_::CMmRebuildEngine(nullptr, &tpt, type);
    tpt.m_pEngine->m_UserID = CMmSID(7);
    // Exactly sized, so that any read past the block is caught.
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    tpt.m_pEngine->OnReceive(block, nullptr, nullptr);
  }
  platform::RunLoop::Current().RunUntilIdle();
  return 0;
}

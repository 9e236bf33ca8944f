// The chat manager over framed records (mgr_frames.h): roster, version,
// raw and cache chat records and event lists, and steps that run a pass of
// its timer (which merges what came, events included, and parses it) and
// then its parser.
#include <cstddef>
#include <cstdint>

#include "fuzz/player/channels/mgr_frames.h"
#include "platform/base/run_loop.h"
#include "player/channels/chat/chat_cc_mgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static platform::ManualClock clock;
  platform::RunLoop::ResetForTesting();
  platform::RunLoop::Current().SetClock(&clock);
  {
    IQVXUICtrl ui;
    CQVXCCMgr mgr(&ui);
    mgr.SetInterfaces(mgrfuzz::kChannel, nullptr, nullptr);
    mgrfuzz::ForEachFrame(
        data, size,
        [&](uint32_t kind, const uint8_t* bytes, size_t n) {
          mgr.OnDataIndication(mgrfuzz::kChannel, 0, kind, static_cast<uint32_t>(n), bytes);
        },
        [&](const uint8_t*, size_t) {
          mgr.OnTimer();
          mgr.ParseMessage();
        });
    mgr.ParseMessage();
  }
  platform::RunLoop::ResetForTesting();
  return 0;
}

// Received animation events with arbitrary contexts, mixed with local
// steps and ticks, against a loaded time line.
#include <cstdint>
#include <cstdlib>

#include "fuzz/documentshare/zpdf/pdpage/anim_event_fuzz_support.h"

// Runs the input as a script against a fresh stage, one operation byte at a time, until the bytes
// run out or an event's head or context can't be read. Received events and local steps act on the
// same time line, so either can find it in a state the other left. At the end the time line's
// context must still serialize, or the process aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  animeventfuzz::Stage s;
  CPDMemArchive in(const_cast<unsigned char*>(data), static_cast<unsigned long>(size), 0);
  unsigned char op = 0;
  while (in.ReadExact(&op, 1)) {
    if (op >= 129) {
      unsigned char head[5];
      if (!in.ReadExact(head, sizeof head)) break;
      const unsigned long value = static_cast<unsigned long>(head[0]) | static_cast<unsigned long>(head[1]) << 8 |
                                  static_cast<unsigned long>(head[2]) << 16 |
                                  static_cast<unsigned long>(head[3]) << 24;
      std::unique_ptr<CPDAnimContext> context;
      if (head[4] != 0) {
        context = std::make_unique<CPDAnimContext>();
        if (!context->SerializeFromArchive(in)) break;
      }
      s.tl->OnAnimEventReceive(op, context.get(), s.Rect(), value);
      continue;
    }
    switch (op & 7) {
      // The clock moves before the tick so the tick sees the new time: 0x20 >> 3 is 4, hence 200
      // ms, and 128 gives the longest step, 800 ms.
      case 0: s.Advance(50l * (op >> 3)); s.tl->OnTimer(s.Rect()); break;
      case 1: s.tl->OnForwardOne(s.Rect()); break;
      case 2: s.tl->OnBackwardOne(s.Rect()); break;
      case 3: s.tl->OnShapeTrigger(s.Rect(), s.tl->GetInteractiveSequenceAt(static_cast<unsigned char>(op >> 3 & 1))); break;
      case 4: s.tl->OnFlushAll(s.Rect()); break;
      case 5: s.tl->SaveAnimContext(); break;
      case 6: s.remote.SetPlayingMode(!s.remote.QvxGetPlayingMode()); break;
      case 7: s.tl->RestoreAnimContext(s.doc.GetAnimContext(2), s.Rect()); break;
    }
  }
  // What it ends with is a context it can write.
  CPDMemArchive out;
  if (!s.tl->GetAnimContect()->SerializeToArchive(out)) std::abort();
  return 0;
}

// The listen side's audio buffer under a sequence of operations as the
// receiver and the player make them: set-ups with a frame size, received
// frames (of that size or not, of this source or another), pulls into
// buffers of any size, play times, buffer sizes, clears and timer passes.
// Frames and pull buffers are exact heap copies, so a read or write past
// them shows; a pulled frame is never longer than the buffer it went to.
// Each operation is a byte (op, source bit) and its fields, little-endian.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "video/SvcClientEngine/vlx_buffer_manager.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint32_t Take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes && n > 0; ++i, ++p, --n) v |= uint32_t(*p) << (8 * i);
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  CBufferManager buffer;
  Reader in{data, size};
  for (int ops = 0; in.n > 0 && ops < 1000; ++ops) {
    const uint32_t head = in.Take(1);
    const unsigned source = head & 0x80 ? 2 : 1;
    switch (head % 8) {
      // Frames up to 48 kHz stereo over 20 ms, and a few sizes below zero: the
      // pool holds 198 of them, made anew by each set-up.
      case 0: buffer.Initialize(source, int(in.Take(2) % 3856) - 16, in.Take(1)); break;
      case 1: {
        const size_t length = in.Take(2) % 4097;
        std::vector<uint8_t> frame(length);
        for (uint8_t& b : frame) b = uint8_t(in.Take(1));
        buffer.OnReceiveAudioData(source, frame.empty() ? nullptr : frame.data(), int(length), in.Take(4));
        break;
      }
      case 2: {
        const size_t length = in.Take(2) % 4097;
        std::vector<uint8_t> dest(length);
        unsigned ts = 0;
        int noData = 0;
        buffer.GetDataFrombuf(source, dest.empty() ? nullptr : dest.data(), int(length), ts, noData);
        break;
      }
      case 3: buffer.OnPlayTimeStamp(source, in.Take(4), in.Take(4), in.Take(1) & 1); break;
      case 4: buffer.SetBufSize(source, in.Take(1), in.Take(1)); break;
      case 5: buffer.ClearBuffer(); break;
      case 6: buffer.OnTimer(nullptr); break;
      default: buffer.OnAudioPlayerOpened(source, 8000 << (in.Take(1) % 3), 1 + in.Take(1) % 2); break;
    }
    if (buffer.GetQueuedCount() > CBufferManager::kPoolBlocks) std::abort();
  }
  return 0;
}

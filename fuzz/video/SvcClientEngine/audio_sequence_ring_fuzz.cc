// Random writes and reads on the audio sequence ring. Each operation is
// one byte: a write (low bit 0) takes a 16-bit sequence number and a
// length from the next bytes, a read (low bit 1) a length. The window,
// filled count and returned lengths must stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "video/SvcClientEngine/vlx_audio_sequence_ring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int slots = 1 + data[0] % 40;
  const int slot_size = 1 + data[1] % 64;
  const int wait = data[2] % 6;
  CVlxTNDAudioSequenceRingBuffer ring(slots, slot_size, wait, wait / 2, wait + 1);
  std::vector<uint8_t> buffer(256, 0xAB);
  for (size_t i = 3; i < size;) {
    const uint8_t op = data[i++];
    if ((op & 1) == 0) {
      if (i + 3 > size) break;
      const int seq = data[i] | (data[i + 1] << 8);
      int length = data[i + 2];
      i += 3;
      if ((op & 2) != 0) {
        ring.KeepBufferingAudioDataToBuffer(buffer.data(), length, seq, op);  // 0 whatever the write did
      } else if (ring.WriteAudioDataToBuffer(buffer.data(), length, seq, op) == 0 &&
                 (length < 0 || length > slot_size)) {
        std::abort();
      }
    } else {
      int length = op >> 1;
      unsigned long ts = 0;
      const int rv = ring.ReadAudioDataFromBuffer(buffer.data(), length, ts);
      if (rv == 0 ? (length < 0 || length > (op >> 1) || length > slot_size) : length != 0) std::abort();
    }
    const int window = ring.GetWindowSize();
    const int filled = ring.GetFilledCount();
    if (window < 0 || window > slots || filled < 0 || filled > window) std::abort();
  }
  return 0;
}

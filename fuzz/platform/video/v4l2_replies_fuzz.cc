// The V4L2 layer against arbitrary driver replies: capability, format,
// size and interval answers, buffer descriptions and dequeued buffers.
#include <cstddef>
#include <cstdint>

#include "fuzz/platform/video/v4l2_reply_tape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  v4l2_fuzz::TapeDevice device({data, size});
  v4l2_fuzz::Drive(device);
  return 0;
}

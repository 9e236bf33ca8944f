// JPEG coding in memory over libjpeg's 6.2 interface, row by row through
// callbacks of the caller: the output written through a 4 KiB staging
// buffer into blocks of the caller's allocator, the input read in place,
// and failures (a damaged or cut stream, an allocation refused) reported as
// false with nothing left allocated.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gfx {

struct JpegAllocator {
  void* (*grow)(void* block, uint64_t size);  // realloc-like; null refuses
  void (*release)(void* block);
};

struct JpegEncodeJob {
  int width = 0, height = 0;
  int quality = -1;  // below 0: the library's default
  // Fills `width` red, green, blue triples of picture row `row` (from the top).
  void (*row)(void* context, int row, uint8_t* rgb) = nullptr;
  void* context = nullptr;
  JpegAllocator allocator{};
  // Out: the stream, from allocator.grow (released by the caller).
  uint8_t* data = nullptr;
  uint64_t size = 0;
};

// The output starts at 64 KiB and grows in 64 KiB steps.
bool JpegEncodeRgb(JpegEncodeJob& job);

struct JpegDecodeJob {
  const uint8_t* data = nullptr;
  uint64_t length = 0;
  // Called once the header is read with the picture's size; false refuses.
  bool (*start)(void* context, int width, int height) = nullptr;
  // Each row as red, green, blue triples; `line` counts from 1 at the top.
  void (*row)(void* context, int line, const uint8_t* rgb) = nullptr;
  // Called after a failure that followed a successful start, to drop what
  // start allocated.
  void (*abandon)(void* context) = nullptr;
  void* context = nullptr;
};

bool JpegDecodeRgb(JpegDecodeJob& job);

}  // namespace platform::gfx

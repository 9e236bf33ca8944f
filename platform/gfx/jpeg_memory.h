// JPEG coding in memory over libjpeg's 6.2 interface. The one set of
// libjpeg managers every JPEG coder of ours installs: an error manager
// that returns to the caller's recovery point, a destination that stages
// the output 4 KiB at a time into blocks of the caller's allocator, and a
// source that hands libjpeg the stream in place and suspends where it
// ends. Above them, row-by-row coding through callbacks of the caller,
// failures (a damaged or cut stream, an allocation refused) reported as
// false with nothing left allocated.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses FILE

#include <jpeglib.h>

namespace platform::gfx {

struct JpegAllocator {
  void* (*grow)(void* block, uint64_t size);  // realloc-like; null refuses
  void (*release)(void* block);
};

// A libjpeg error long-jumps to `recovery`, which the frame driving the
// library sets with setjmp before its first libjpeg call; no C++ object
// with a destructor may live in that frame. Warnings and messages go
// nowhere.
struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf recovery;
};

// Returns the manager for the object's `err`, JpegErrorExit its exit.
jpeg_error_mgr* JpegUseErrors(JpegErrors* errors);
// Returns to the recovery point of the JpegErrors whose manager `cinfo`
// uses; the caller there destroys the libjpeg object.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo);

constexpr size_t kJpegStaging = 4096;
constexpr uint64_t kJpegOutputStep = 65536;

// The output starts at 64 KiB and grows in 64 KiB steps, the last one
// exactly; refused growth is a libjpeg error (out of memory).
struct JpegMemoryDestination {
  jpeg_destination_mgr pub;
  JpegAllocator allocator;
  uint8_t* buffer;     // the caller's once compression finishes
  uint64_t allocated;  // bytes at buffer
  uint64_t unwritten;  // bytes of buffer not written yet
  JOCTET staging[kJpegStaging];
};

// Allocates the first step and installs the destination on the object;
// false when the allocator refuses.
bool JpegUseMemoryDestination(j_compress_ptr cinfo, JpegMemoryDestination* dest, JpegAllocator allocator);
inline uint64_t JpegWrittenSize(const JpegMemoryDestination& dest) { return dest.allocated - dest.unwritten; }

// The stream is borrowed. Past its end the source has no data: libjpeg
// suspends, so jpeg_read_header returns JPEG_SUSPENDED, jpeg_start_decompress
// and jpeg_finish_decompress FALSE, jpeg_read_scanlines 0 rows, after
// every row the stream held has been read.
struct JpegMemorySource {
  jpeg_source_mgr pub;
  const uint8_t* data;
  uint64_t length;
  uint64_t offset;  // bytes handed to libjpeg
};

void JpegUseMemorySource(j_decompress_ptr cinfo, JpegMemorySource* src, const uint8_t* data, uint64_t length);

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

bool JpegEncodeRgb(JpegEncodeJob& job);

struct JpegDecodeJob {
  const uint8_t* data = nullptr;
  uint64_t length = 0;
  // Called once the header is read with the picture's size; false refuses.
  bool (*start)(void* context, int width, int height) = nullptr;
  // Each row as red, green, blue triples; `line` counts from 1 at the top.
  // A stream cut short delivers the rows it holds, then the call fails.
  void (*row)(void* context, int line, const uint8_t* rgb) = nullptr;
  // Called after a failure that followed a successful start, to drop what
  // start allocated.
  void (*abandon)(void* context) = nullptr;
  void* context = nullptr;
};

bool JpegDecodeRgb(JpegDecodeJob& job);

}  // namespace platform::gfx

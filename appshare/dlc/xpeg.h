// xpeg: the lossy still-image coder of the DLC codec, and its JFIF mode.
// Pixels are 32-bit B,G,R,X, bottom row first. Working memory is one
// process-wide record and calls take no lock: callers serialise them, and
// copy a compressed stream before the next compression.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagXpegSetting {
  int32_t width;
  int32_t height;
  int32_t bitCount;
  int32_t quality;
  int32_t stride;
  int32_t reserved1;
  const uint8_t* hollowTable;  // one byte (0 or 1) per 8x8 block, top row first
  int32_t reserved2;
  int32_t subsampleByQuality;
};

// Processor features found at start-up; bit 8 (SSE2) selects the SIMD paths.
extern int g_cpu;
constexpr int kCpuSse2 = 8;

// Compressors: the stream lives in the codec's output buffer until the next
// compression; null on failure.
const uint8_t* DLCXpegCompress(const tagXpegSetting* setting, const uint8_t* pixels,
                               uint32_t* outLength);
const uint8_t* DLCJpegCompress(tagXpegSetting* setting, const uint8_t* pixels,
                               uint32_t* outLength);

// Decompressors: a DLCXpegMemAlloc block of 4 x width x height bytes that
// the caller frees; null on failure.
uint8_t* DLCXpegDecompress(const uint8_t* stream, uint32_t length, uint32_t* outSize);
uint8_t* DLCJpegDecompress(const uint8_t* file, uint32_t length, uint32_t* outSize,
                           int32_t* outWidth, int32_t* outHeight);

void* DLCXpegMemAlloc(uint64_t size);
void DLCXpegMemFree(void* block);

// 64-byte aligned blocks; the two pointer-sized words before a block hold
// its size and the heap's own pointer, a layout the DLC allocator shares.
void* xpeg_malloc(uint64_t size);
void xpeg_free(void* block);

int dlc_get_cpu_type();
const uint32_t* dlc_get_cpu_id(uint32_t leaf);
void dlc_emms();

// Drops the process-wide working memory (tests only).
void XpegResetBuffersForTest();
// Capacity of the output stream buffer (tests only).
size_t XpegOutputCapacityForTest();

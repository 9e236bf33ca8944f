// The DLC screen-bitmap codec: a stream of up to two images of one size,
// a lossless one (text-like colours, exact) and a lossy one (xpeg) for the
// pixels the lossless image marks with the stream's key colour.
//
// Stream, little-endian: u32 total length (this field included), u32 key
// colour, u16 width, u16 height, u8 bits per pixel (24 or 32), then two
// sections, each u8 type, u32 length and the data. Types: 0 stored 24-bit
// rows, 1 xpeg, 2 zip of 24-bit rows, 10 lossless coder.
//
// Every block the codec hands out comes from dlc_malloc and goes back
// through dlc_free or DLCFree. The codec never throws.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagDLCImageInfo {
  uint32_t reserved;
  uint32_t width;
  uint32_t height;
  uint32_t stride;
  uint32_t keepColor;
  const uint8_t* bits;
};

struct tagDLCColorInfo {
  uint32_t reserved;
  uint32_t redMask;
  uint32_t greenMask;
  uint32_t blueMask;
  uint32_t bitCount;
  const uint32_t* colorTable;
};

using DLCZipFunction = int (*)(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                               unsigned long* destLen);
struct DLCZipModule {
  int started;
  DLCZipFunction compress;
  DLCZipFunction decompress;
};
extern DLCZipModule g_DLCZipModule;

// 64-byte aligned; the pointer-sized word before the block holds the heap
// block, the one before that the requested size (xpeg's layout).
void* dlc_malloc(uint64_t size);
void dlc_free(void* block);

int dlc_cpu_detect();
void dlc_cpu_restore(int features);
int DLCInitialize();
void DLCUninitialize();
// Unbinds the zip entries and clears the processor word (tests only).
void DLCResetForTest();

// A decoded bitmap of `height` rows, or null. `capacity` is the size of the
// bitmap the caller expects; a non-zero expected width or height must match
// the stream. `outBits` 24 or 32 makes every result rows of that depth; 0
// keeps the stream's rule (a merge follows its bits-per-pixel field, a
// single image is 24-bit).
uint8_t* DLCDecompress(const uint8_t* stream, uint32_t length, uint32_t capacity, int decodeLossless,
                       int decodeLossy, uint32_t expectedWidth, uint32_t expectedHeight, int outBits = 0);
uint8_t* DLCDecompressInternal(const uint8_t* stream, uint32_t length, uint32_t capacity, int decodeLossless,
                               int decodeLossy, uint32_t expectedWidth, uint32_t expectedHeight, int outBits = 0);
uint8_t* DLCDecompressEx(const uint8_t* stream, uint32_t length, uint32_t capacity, int decodeLossless,
                         int decodeLossy, const tagDLCImageInfo* info);
// 4 x width x height bytes of 32-bit pixels, merged in place, or null.
uint8_t* DLCDecompress2(const uint8_t* stream, uint32_t length, uint32_t capacity, int decodeLossless,
                        int decodeLossy);
void DLCGetInfoFromCompressedBitStream(const uint8_t* stream, uint32_t length, uint32_t* width, uint32_t* height,
                                       uint32_t* bitsPerPixel, uint32_t* length1);
void DLCFree(void* block);

// A zip container of the bytes, or null when zip is unbound or they do not shrink.
uint8_t* DLCZipCompress(const uint8_t* pixels, uint32_t length, uint32_t* compressedLength);
// `expected` bytes, or null; *inflated (when given) receives how many were inflated.
uint8_t* DLCZipDecompress(const uint8_t* container, uint32_t length, uint32_t expected,
                          uint64_t* inflated = nullptr);

// Row converters: 24-bit rows padded to 4 bytes <-> 32-bit pixels (rows of
// 4 x width). Byte 3 of the wide side and the narrow row padding are not written.
int Convert24BitsTo32BitsColor(uint8_t* dst, const uint8_t* src, uint32_t width, uint32_t height);
int Convert32BitsTo24BitsColor(uint8_t* dst, const uint8_t* src, uint32_t width, uint32_t height);

// Bytes of one row of `bits`-deep pixels, padded to 4 bytes.
inline uint64_t DLCRowBytes(uint64_t width, uint64_t bits) { return (width * bits + 31) / 32 * 4; }

// The top of the encoder: collects the coded sections and writes the stream.
class CDLCCompress {
 public:
  CDLCCompress() = default;
  CDLCCompress(const CDLCCompress&) = delete;
  CDLCCompress& operator=(const CDLCCompress&) = delete;
  ~CDLCCompress();

  // Quality-100 mode: the bitmap as zip (type 2) or stored (type 0) rows in section 1.
  int GZipLosslessCompress(const tagDLCImageInfo* image, const tagDLCColorInfo* colour);
  // The stream (dlc_malloc) and its length, or null.
  uint8_t* CombineAllParts(const tagDLCImageInfo* image, uint32_t* outLength);

  uint32_t losslessLength = 0;
  uint32_t lossyLength = 0;
  uint32_t streamLength = 0;
  uint8_t* losslessData = nullptr;  // types 0, 2: dlc_malloc; type 10: the general heap
  const uint8_t* lossyData = nullptr;  // in xpeg's output buffer
  uint8_t* stream = nullptr;
  uint8_t losslessType = 0;
  uint8_t lossyType = 0;
  uint32_t keyColor = 0;
  uint32_t outBitCount = 24;
};

uint8_t* DLCCompressEx(int mode, const tagDLCImageInfo* image, const tagDLCColorInfo* colour, int quality,
                       int lossless, int lossy, uint8_t* outBitsPerPixel, uint32_t* outLength);
uint8_t* DLCCompress(int mode, uint32_t width, uint32_t height, uint8_t bitsPerPixel, const uint8_t* pixels,
                     int quality, int lossless, int lossy, uint8_t* outBitsPerPixel, uint32_t* outLength);

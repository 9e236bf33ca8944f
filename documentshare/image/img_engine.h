// The two process-wide codec engines under the stored-bitmap codecs: zip
// (the base library's deflate frame) and JPEG (libjpeg over the drawing
// layer's memory managers and error manager). Each is on or off; while off, every operation of it
// fails. Buffers returned come from malloc and belong to the caller.
#pragma once

#include <cstdint>

struct tagZipModule {
  uint32_t initialised;
  int (*compress)(const unsigned char*, unsigned char*, unsigned long, unsigned long*);
  int (*decompress)(const unsigned char*, unsigned char*, unsigned long, unsigned long*);
};

struct tagJpegModule {
  uint32_t initialised;
};

struct jpeg_common_struct;

extern tagZipModule g_ZipModule;
extern tagJpegModule g_JpegModule;

extern "C" {

int InitZipEngine(int unused);
void FreeZipEngine();
// A zip body: 1F 8B 08 00 00 07, raw deflate, CRC-32 and length of the
// input (little-endian); null when off, on no memory or a failure.
uint8_t* ZipCompress(const uint8_t* bytes, uint32_t length, uint32_t* outSize);
// A new buffer of expectedSize bytes, zero past the inflated bytes. Null
// for a bad header, a body cut short, a CRC or length that does not match,
// or more data than expectedSize.
uint8_t* ZipDecompress(const uint8_t* body, uint32_t bodyLength, uint32_t expectedSize);
// 0 when zipping the bitmap is not worth it, else the sampled ratio (1 for
// a band too small to measure).
uint32_t TestZipIsAcceptable(const uint8_t* rows, int32_t width, int32_t height, uint16_t bitCount);

int InitJpegEngine(int unused);
void FreeJpegEngine();
// Do nothing; nothing installs them.
void PDJpegEmitErrorMessage(jpeg_common_struct* cinfo, int level);
void PDJpegOutputErrorMessage(jpeg_common_struct* cinfo);
void PDJpegFormatErrorMessage(jpeg_common_struct* cinfo, char* buffer);
void PDJpegResetErrorMgr(jpeg_common_struct* cinfo);
// Bottom-up bitmap rows (4, 8, 16, 24 or 32 bits) to a JPEG stream; a
// negative quality keeps the coder's default.
uint8_t* JpegCompressBitmap(const uint8_t* rows, int32_t width, int32_t height, uint16_t bitCount,
                            const uint8_t* palette, int quality, uint32_t* outSize);
// A whole JPEG stream to bottom-up rows of 16, 24 or 32 bits (row padding
// 0), in a buffer of the size at 32 bits. Null for a damaged stream, and
// for a truncated one once the rows it holds are decoded.
uint8_t* JpegDecompressBitmap(const uint8_t* bytes, uint32_t length, uint16_t targetBitCount);
// The sides from a header read through to the first scan; 0 for a
// header cut short.
int ReadHeaderInfoFromJpg(const uint8_t* bytes, uint32_t length, int32_t* width, int32_t* height);

// One top-down RGB row from bitmap row (height - line - 1), over the whole
// padded row; out must hold row bytes + 96 bytes. Returns the pixels (or
// bytes) converted.
int ConvertWindowsDIBtoTrueColorJpegDIB(const uint8_t* rows, uint8_t* out, int32_t line, int32_t width,
                                        int32_t height, uint16_t bitCount, const uint8_t* palette);
// Stores one decoded row (RGB triples, or grey bytes for colour space 1)
// into bitmap row (height - line); line counts from 1.
int ConvertJpegDIBtoWindowsDIB(int colorSpace, const uint8_t* row, uint8_t* rows, int32_t line,
                               int32_t width, int32_t height, uint16_t targetBitCount);

}  // extern "C"

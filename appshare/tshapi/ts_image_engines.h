// The share engine's image engines: JPEG and zip coding of bitmaps, the
// depth translations of bitmap rows, and the zip acceptability test.
// Bitmaps are device-independent rows: bottom row first, rows padded to 4
// bytes; 4 and 8 bits index a TSColorRGB palette, 16 bits are x555 words,
// 24 bits B, G, R, 32 bits B, G, R, X. Every returned block comes from
// TShAllocMem and is released with TShFreeMem.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_value_records.h"

extern int g_hJpegEngine;
// In a namespace of its own: the document engine has a zip module of the
// same name, and a tool may link both.
namespace tshare {
extern int g_ZipModule;
}
using tshare::g_ZipModule;
extern int g_pngEngine;
extern int g_DLCModule;

int InitJpegEngine();
void FreeJpegEngine();
int InitZipEngine();
void FreeZipEngine();
// The DLC engine: starts the DLC codec (processor probe, zip binding).
int InitDLCEngine();
void FreeDLCEngine();
void InitPNGEngine();
int LoadPNGEngine();
void FreePNGEngine();

// The stride of a bitmap row, 0 for sizes that do not fit 32 bits.
uint32_t TSDibStride(int width, int bits);

void* JpegCompressBitmap(const uint8_t* bits, int width, int height, int bits_per_pixel, const TSColorRGB* palette,
                         int quality, uint32_t* compressed_size);
// A bottom-up bitmap of width x height at 16, 24 or 32 bits; null for any
// other depth, a damaged or cut stream, or a picture of another size.
void* JpegDecompressBitmap(const uint8_t* stream, uint32_t length, int bits_per_pixel, int width, int height);

void* ZipCompress(const uint8_t* data, uint32_t length, uint32_t* compressed_size);
// Null unless exactly `expected` bytes inflated.
void* ZipDecompress(const uint8_t* member, uint32_t length, uint32_t expected);
// Inflates a gzip member into the caller's buffer of *size bytes; 0 with
// *size the inflated length, else the inflater's error (*size untouched).
int ZipDecompressInto(const uint8_t* member, uint32_t length, uint8_t* dest, uint32_t* size);
uint32_t TestZipIsAcceptable(const uint8_t* bits, int width, int height, int bits_per_pixel);

void* TranslateTo32BitColorImage(const uint8_t* bits, int width, int height, int bits_per_pixel,
                                 const TSColorRGB* palette, uint32_t* size);
void* TranslateTo16BitColorImage(const uint8_t* bits, int width, int height, int bits_per_pixel,
                                 const TSColorRGB* palette, uint32_t* size);
void* Translate32BitColorTo24BitColorImage(const uint8_t* pixels, int width, int height, uint32_t* size);
void* Translate16BitColorTo24BitColorImage(const uint8_t* pixels, int width, int height, uint32_t* size);

uint32_t CalcCheckSum(const uint8_t* data, uint32_t length);

// Stored document bitmaps: a Windows bitmap (header, palette, rows) to a
// bit count, a method (0 raw, 8 JPEG, 16 zip), a palette of red, green,
// blue triples and a body, and back; run-length bitmaps expanded and
// top-down rows turned bottom-up. Buffers returned come from malloc and
// belong to the caller.
#pragma once

#include <cstdint>

#include "documentshare/image/img_dib.h"

// Pixels a stored bitmap may have (8192 x 8192).
constexpr uint64_t kMaxStoredPixels = uint64_t(1) << 26;

enum : uint8_t { kBitmapRaw = 0, kBitmapJpeg = 8, kBitmapZip = 16 };

// Zero bits below the lowest one bit; 0 for a zero mask.
int MaskToRShift(uint32_t mask);
// 8 minus the length of the lowest run of one bits (negative for a run
// longer than 8: the field is then shifted right by that much more).
int MaskToLShift(uint32_t mask);
// Store one decoded pixel at column x of row y (rows of the width's row
// bytes); the 4-bit form sets the pixel's nibble.
void SetOneByteInRLE8(int32_t x, int32_t y, int32_t width, uint8_t value, uint8_t* rows);
void SetOneByteInRLE4(int32_t x, int32_t y, int32_t width, uint8_t value, uint8_t* rows);

extern "C" {

// 0 both engines on, 1 the zip engine failed, 2 the JPEG engine failed.
int InitImageEngine(int unused);
int DestroyImageEngine();

// 1 success, 0 failure. Bit-field images become 24-bit and top-down ones
// bottom-up; the caller's header then says so.
int CompressWindowsDIB(tagBITMAPINFO* header, const uint8_t* rows, int quality, uint8_t* outMethod,
                       uint16_t* outBitCount, uint8_t** outPalette, uint32_t* outPaletteLength,
                       uint8_t** outBody, uint32_t* outBodyLength);
int NoCompressWindowsDIB(tagBITMAPINFO* header, const uint8_t* rows, int quality, uint8_t* outMethod,
                         uint16_t* outBitCount, uint8_t** outPalette, uint32_t* outPaletteLength,
                         uint8_t** outBody, uint32_t* outBodyLength);
// 0 success, 1 failure. Quality 0 never gives JPEG.
int CompressBitmap(int32_t width, int32_t height, uint16_t bitCount, const uint8_t* palette,
                   uint32_t paletteLength, const uint8_t* rows, uint32_t rowsLength, int quality,
                   uint8_t* outMethod, uint16_t* outBitCount, uint8_t** outPalette,
                   uint32_t* outPaletteLength, uint8_t** outBody, uint32_t* outBodyLength);
int NoCompressBitmap(int32_t width, int32_t height, uint16_t bitCount, const uint8_t* palette,
                     uint32_t paletteLength, const uint8_t* rows, uint32_t rowsLength, int quality,
                     uint8_t* outMethod, uint16_t* outBitCount, uint8_t** outPalette,
                     uint32_t* outPaletteLength, uint8_t** outBody, uint32_t* outBodyLength);
// 0 success, 1 failure. The rows hold at least the bitmap's size (24-bit
// images sized at 32 bits per pixel), zero where the body has no bytes.
int DecompressBitmap(int32_t width, int32_t height, uint16_t bitCount, const uint8_t* palette,
                     uint32_t paletteLength, const uint8_t* body, uint32_t bodyLength, uint8_t method,
                     uint16_t* outBitCount, uint8_t** outPalette, uint32_t* outPaletteLength,
                     uint8_t** outRows, uint32_t* outRowsLength);
// 1 with a new header (and colour table) and rows, or 0.
int DecompressWindowsDIB(int32_t width, int32_t height, uint16_t bitCount, const uint8_t* palette,
                         uint32_t paletteLength, const uint8_t* body, uint32_t bodyLength, uint8_t method,
                         tagBITMAPINFO** outHeader, uint8_t** outRows);
// Turns top-down rows bottom-up in place: 1, or 0 when the height is not
// negative or there is no memory. The header is left alone.
int InvertWindowsDIB(const tagBITMAPINFO* header, uint8_t* rows);
// Plain rows from run-length data of the header's size of image; the
// header then says plain rows. Each accepts only its own kind.
uint8_t* DecodeRLE8Bitmap(tagBITMAPINFO* header, const uint8_t* data);
uint8_t* DecodeRLE4Bitmap(tagBITMAPINFO* header, const uint8_t* data);

}  // extern "C"

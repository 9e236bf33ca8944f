// The image record and its colour operations: bitmap rows to 32-bit
// pixels, tone curves, grey, black-and-white and watermark modes, blends
// and keyed copies. Pixels are 4 bytes: byte 0 unused, then red, green,
// blue. Colour values: red in bits 0-7, green 8-15, blue 16-23.
//
// Results: 1 success (also nothing to do), -3 bad argument, -1 no memory,
// 0 other failure. An operation making a record takes an output slot that
// must be null; on success it holds a malloc'd record with malloc'd pixels
// (release the pixels, then the record).
#pragma once

#include <cstdint>

struct tagPDImage {
  uint32_t width;
  uint32_t height;
  uint8_t* data;
  uint32_t rowBytes;
  uint32_t size;
};

struct tagPaletteTable {
  uint8_t red, green, blue;
};

// Windows-style rows ((width x bits + 31) / 32 x 4 bytes each) to pixels of
// width x 4 bytes per row, in the same row order.
int8_t ConvertTo32BitBitmap(uint32_t width, uint32_t height, uint16_t bitCount, const tagPaletteTable* palette,
                            const uint8_t* rows, uint8_t** out);
int8_t IncreaseImageContrast(tagPDImage* image, float factor, uint32_t* key);
int8_t DecreaseImageContrast(tagPDImage* image, float factor, uint32_t* key);

extern "C" {

int8_t ConvertToUnionImage(uint32_t width, uint32_t height, uint16_t bitCount, const tagPaletteTable* palette,
                           const uint8_t* rows, tagPDImage** out);
// Factors are clamped to [-0.5, 0.5]; below 0.01 in size they change nothing.
int8_t AdjustImageContrast(tagPDImage* image, float factor, uint32_t* key);
int8_t AdjustImageBrightless(tagPDImage* image, float factor, uint32_t* key);
int8_t AdjustImageBrightlessAndContrast(tagPDImage* image, float brightness, float contrast, uint32_t* key);
int8_t AdjustAnimImageContrast(tagPDImage* image, float scale, uint32_t* key);
int8_t ConvertImageToGrayScale(tagPDImage* image, uint32_t* key);
int8_t ConvertImageToBlackWhite(tagPDImage* image, uint32_t* key);
int8_t ConvertImageToWaterMask(tagPDImage* image, uint32_t* key);
// 2 grey, 3 black and white, 4 watermark; other types change nothing.
int8_t ChangeImageToColorType(tagPDImage* image, int type, uint32_t* key);

// Alpha in [0, 1]: the front weighs 1 - alpha, the back (or colour) alpha.
// Two images are blended over their common size, aligned on their last rows.
int8_t AdjustImageTransparency(const tagPDImage* front, const tagPDImage* back, tagPDImage** out, float alpha);
int8_t AdjustTransparency(const tagPDImage* front, tagPDImage* back, float alpha);
int8_t AdjustColorTransparency(uint32_t colour, const tagPDImage* image, tagPDImage** out, float alpha);
// Target = source blended with a colour, over the size both images share.
int8_t AdjustTransparencyWithColor(uint32_t colour, const tagPDImage* source, tagPDImage* target, float alpha);
// Every source pixel but those of the key colour copied onto the target,
// over the size both images share.
int8_t TransparencyBackground(const tagPDImage* source, tagPDImage* target, uint32_t key);

}  // extern "C"

namespace img {
// A record whose pixels lie where its fields say.
bool RecordOk(const tagPDImage* image);
// A new record of width x height pixels (rowBytes width x 4), pixels zeroed.
tagPDImage* NewRecord(uint64_t width, uint64_t height);
// A new record with the image's fields and zeroed pixels of its layout.
tagPDImage* SameLayout(const tagPDImage* image);
void FreeRecord(tagPDImage* image);
}  // namespace img

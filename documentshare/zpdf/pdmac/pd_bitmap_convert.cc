/*
 * Checks a document bitmap's record against its data, has it decompressed, and then reshapes the
 * rows for drawing. Rows with a colour table are looked up pixel by pixel, while deep rows without
 * one have their bytes reordered. Either step puts a new buffer in place of the decompressor's and
 * frees the old one, so the caller has one header and one row buffer to free. The CPDBitmap entry
 * points add the buffer length check and the clean-up after a failure.
 */
#include "documentshare/zpdf/pdmac/pd_bitmap_convert.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "documentshare/image/img_codec.h"

namespace {

// Bytes in a row padded to a multiple of four: 5 pixels of 24 bits are 120 bits, so 151 / 32 * 4 =
// 16. The 64-bit width keeps the product from wrapping.
size_t Stride(uint64_t width, unsigned bits) {
  return static_cast<size_t>((width * bits + 31) / 32 * 4);
}

bool KnownDepth(unsigned bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The leftmost pixel sits in the highest bits of its byte: at 1 bit, column 3 is shifted down by
// 4; at 4 bits, even columns take the upper half.
unsigned PaletteIndex(const unsigned char* row, size_t column, unsigned bits) {
  switch (bits) {
    case 1: return (row[column / 8] >> (7 - column % 8)) & 1u;
    case 4: return column % 2 == 0 ? row[column / 2] >> 4 : row[column / 2] & 0x0Fu;
    default: return row[column];
  }
}

// 24-bit rows from palettised ones; false when out of memory.
bool ExpandPalettised(tagBITMAPINFO* header, const tagPDColor* table, size_t entries,
                      unsigned char** rows) {
  tagBITMAPINFOHEADER& h = header->bmiHeader;
  const size_t width = static_cast<size_t>(h.biWidth);
  // A negative height marks rows stored top down; it is widened before negation because the lowest
  // 32-bit value has no positive counterpart.
  const size_t height = static_cast<size_t>(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight);
  const unsigned bits = h.biBitCount;
  const size_t stride = Stride(width, bits), stride24 = Stride(width, 24);
  auto* out = static_cast<unsigned char*>(std::calloc(stride24 * height, 1));
  if (out == nullptr) return false;
  static constexpr tagPDColor kBlack{0, 0, 0};
  for (size_t y = 0; y < height; ++y) {
    const unsigned char* in = *rows + y * stride;
    unsigned char* o = out + y * stride24;
    for (size_t x = 0; x < width; ++x) {
      const unsigned index = PaletteIndex(in, x, bits);
      // An index past the table takes its first entry (black with none).
      const tagPDColor& c = index < entries ? table[index] : entries > 0 ? table[0] : kBlack;
      o[3 * x] = c.red;
      o[3 * x + 1] = c.green;
      o[3 * x + 2] = c.blue;
    }
  }
  // The header changes only once the new rows are complete, so running out of memory leaves header
  // and rows still matching each other.
  h.biBitCount = 24;
  h.biSizeImage = static_cast<uint32_t>(stride24 * height);
  std::free(*rows);
  *rows = out;
  return true;
}

}  // namespace

// The two buffers must not overlap: each pixel's first byte is written before its third is read
// from the source. A fourth byte keeps its place, and depths other than 16, 24 and 32 leave the
// destination untouched.
void SwapBitmapBits(tagBITMAPINFO* header, unsigned char* destination, unsigned char* source) {
  if (header == nullptr) {
    std::printf("SwapBitmapBits:pPm is NULL.\n");
    return;
  }
  tagBITMAPINFOHEADER& h = header->bmiHeader;
  int rows = static_cast<int16_t>(h.biHeight);
  if (rows <= 0) {
    rows = -rows;
    h.biHeight = rows;
  }
  if (destination == nullptr || source == nullptr || h.biWidth <= 0) return;
  const unsigned bits = h.biBitCount;
  const size_t width = static_cast<size_t>(h.biWidth);
  const size_t stride = Stride(width, bits);
  for (size_t y = 0; y < static_cast<size_t>(rows); ++y) {
    const unsigned char* s = source + y * stride;
    unsigned char* d = destination + y * stride;
    for (size_t x = 0; x < width; ++x) {
      switch (bits) {
        case 32:
          d[4 * x] = s[4 * x + 2], d[4 * x + 1] = s[4 * x + 1], d[4 * x + 2] = s[4 * x];
          d[4 * x + 3] = s[4 * x + 3];
          break;
        case 24:
          d[3 * x] = s[3 * x + 2], d[3 * x + 1] = s[3 * x + 1], d[3 * x + 2] = s[3 * x];
          break;
        case 16:
          d[2 * x] = s[2 * x + 1], d[2 * x + 1] = s[2 * x];
          break;
        default:
          return;
      }
    }
  }
}

// Both outputs are cleared before the record is checked, so they can be freed after any result
// once the pointer checks have passed. They may still hold buffers when 0 is returned, for
// instance when the decompressed sides don't match the record, and then too they are the caller's
// to free.
int ConvertPDBitmaptoBitmap(tagPDBitmap* record, tagPDColor* table, unsigned long tableSize,
                            unsigned char* data, unsigned long dataLength, tagBITMAPINFO** header,
                            unsigned char** rows) {
  if (record == nullptr || header == nullptr || rows == nullptr) return 0;
  *header = nullptr, *rows = nullptr;
  const uint64_t width = record->width, height = record->height;
  const unsigned bits = record->bitsPerPixel;
  if (width == 0 || height == 0 || !KnownDepth(bits) || data == nullptr) return 0;
  // The pixel limit comes before the stride product below, which keeps that product small. The
  // data length must fit the decompressor's 32-bit parameter.
  if (width * height > kMaxStoredPixels || dataLength > UINT32_MAX) return 0;
  // Raw rows must all be there: a record stating more rows than its data
  // holds is refused, not padded.
  if (record->compression == 0 && dataLength < Stride(width, bits) * height) return 0;
  if (table == nullptr) tableSize = 0;
  const size_t tableBytes = tableSize > UINT32_MAX ? 0 : static_cast<size_t>(tableSize);

  const int ok = DecompressWindowsDIB(
      static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<uint16_t>(bits),
      reinterpret_cast<const uint8_t*>(table), static_cast<uint32_t>(tableBytes), data,
      static_cast<uint32_t>(dataLength), record->compression, header, rows);
  if (ok && *header != nullptr && *rows != nullptr) {
    const tagBITMAPINFOHEADER& h = (*header)->bmiHeader;
    // The decompressor's rows hold the image at its own depth; anything
    // else is refused rather than read short.
    if (h.biWidth != static_cast<int32_t>(width) || h.biHeight != static_cast<int32_t>(height) ||
        !KnownDepth(h.biBitCount))
      return 0;
  }
  if (ok && tableBytes != 0) {
    const unsigned depth = (*header)->bmiHeader.biBitCount;
    // Only whole three-byte entries count, so a table of 8 bytes has two colours.
    if (depth <= 8 && !ExpandPalettised(*header, table, tableBytes / 3, rows)) return 0;
    return 1;
  }
  if (ok) {
    const unsigned depth = (*header)->bmiHeader.biBitCount;
    // Without a colour table, rows of 8 bits or fewer stay as palette indexes; DrawRows in the
    // drawing front does not draw those.
    if (depth >= 16) {
      const size_t size = Stride(width, depth) * static_cast<size_t>(height);
      auto* out = static_cast<unsigned char*>(std::malloc(size));
      if (out == nullptr) return 0;
      SwapBitmapBits(*header, out, *rows);
      std::free(*rows);
      *rows = out;
    }
  }
  return ok;
}

// The outputs are cleared before any refusal, so a caller may free them whatever comes back.
int ConvertCPDBitmaptoBitmap(CPDBitmap* bitmap, tagBITMAPINFO** header, unsigned char** rows) {
  if (header != nullptr) *header = nullptr;
  if (rows != nullptr) *rows = nullptr;
  if (bitmap == nullptr) return 0;
  tagPDBitmap& record = bitmap->GetPDBitmapStru();
  // The record's data length must be inside the pixel buffer.
  if (record.pixelDataSize > bitmap->GetBitmapBitsBufferSize()) return 0;
  return ConvertPDBitmaptoBitmap(&record,
                                 reinterpret_cast<tagPDColor*>(bitmap->GetBitmapColorTableBuffer()),
                                 bitmap->GetBitmapColorTableBufferSize(),
                                 bitmap->GetBitmapBitsBuffer(), record.pixelDataSize, header,
                                 rows) != 0
             ? 1
             : 0;
}

unsigned char* PDBitmaptoMacBitmap(CPDBitmap* bitmap, tagBITMAPINFO** header) {
  unsigned char* rows = nullptr;
  if (header != nullptr) *header = nullptr;
  if (ConvertCPDBitmaptoBitmap(bitmap, header, &rows) != 0) return rows;
  // A refused conversion can leave either buffer behind; both go here, and the caller's header is
  // cleared so that it doesn't point at freed memory.
  std::free(rows);
  if (header != nullptr) {
    std::free(*header);
    *header = nullptr;
  }
  return nullptr;
}

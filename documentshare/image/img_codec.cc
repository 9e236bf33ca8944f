/*
 * Turns bitmaps into stored bodies and back, where a stored body is raw rows, a zip stream or a
 * JPEG with a method byte, a bit count and a palette of red, green, blue triples. The DIB entry
 * points normalise header, row order and colour masks in CompressDib and then join the plain
 * bitmap entry points in CompressImpl, which picks the method from depth, pixel count and trial
 * sizes. Decoding runs the other way: DecompressBitmap rebuilds rows and palette, and
 * DecompressWindowsDIB wraps them in a header. A separate path expands run-length coded DIBs into
 * plain rows. Functions with DIB in their name return 1 for success, the plain bitmap ones 0.
 */
#include "documentshare/image/img_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "documentshare/image/img_engine.h"
#include "documentshare/image/img_internal.h"

namespace {

bool PaletteBits(unsigned bits) { return bits == 1 || bits == 4 || bits == 8; }
bool TrueColourBits(unsigned bits) { return bits == 16 || bits == 24 || bits == 32; }

// Three bytes per colour: 6 for 1 bit, 48 for 4 bits, 768 for 8 bits.
uint64_t PaletteBytes(unsigned bits) { return 3 * (uint64_t(1) << bits); }

// A palette of 2^bits triples: the given bytes, zero past them.
uint8_t* WholePalette(const uint8_t* palette, uint32_t length, unsigned bits) {
  const uint64_t size = PaletteBytes(bits);
  uint8_t* out = static_cast<uint8_t*>(img::Alloc0(size));
  // The smaller size bounds the copy on both sides: with 30 bytes given for 8 bits, ten colours
  // are copied and 246 stay black.
  if (out && palette) std::memcpy(out, palette, size_t(std::min<uint64_t>(size, length)));
  return out;
}

// The caller's output pointers, passed around as one. The methods are const because they write
// through the pointers and never change them. Palette and body buffers belong to the caller once a
// call succeeds.
struct Outs {
  uint8_t* method;
  uint16_t* bitCount;
  uint8_t** palette;
  uint32_t* paletteLength;
  uint8_t** body;
  uint32_t* bodyLength;

  // Later stores do not test the pointers again, so this must hold before any other method runs.
  bool Valid() const { return method && bitCount && palette && paletteLength && body && bodyLength; }
  // Overwrites without freeing, so it is for outputs that own nothing yet. The bit count is left
  // alone.
  void Clear() const {
    *method = kBitmapRaw;
    *palette = nullptr;
    *paletteLength = 0;
    *body = nullptr;
    *bodyLength = 0;
  }
  // Undoes a half-finished result. Clear must have run earlier in the call, or this would free
  // whatever the caller's variables happened to hold. Clearing again afterwards leaves no dangling
  // pointers.
  void Release() const {
    std::free(*palette);
    std::free(*body);
    Clear();
  }
};

bool StoreRaw(const uint8_t* rows, uint32_t length, const Outs& o) {
  uint8_t* copy = static_cast<uint8_t*>(img::Alloc(length));
  if (copy == nullptr) return false;
  // A copy is needed because the rows belong to the caller or to a temporary that is freed before
  // the call returns.
  std::memcpy(copy, rows, length);
  *o.method = kBitmapRaw;
  *o.body = copy;
  *o.bodyLength = length;
  return true;
}

// Bodies of more than 1024 bytes are zipped when that gives something.
bool StoreZipOrRaw(const uint8_t* rows, uint32_t length, const Outs& o) {
  // Exactly 1024 bytes still goes raw.
  if (length > 1024) {
    uint32_t size = 0;
    // The zip buffer itself becomes the body, without another copy; a null result falls through to
    // the raw copy.
    if (uint8_t* zip = ZipCompress(rows, length, &size)) {
      *o.method = kBitmapZip;
      *o.body = zip;
      *o.bodyLength = size;
      return true;
    }
  }
  return StoreRaw(rows, length, o);
}

bool StoreJpegOrRaw(const uint8_t* rows, uint32_t length, int32_t w, int32_t h, uint16_t bits,
                    int quality, const Outs& o) {
  uint32_t size = 0;
  // The result is declared as 24 bits whatever the source depth, matching DecompressBitmap, which
  // decodes JPEG bodies at 24. The raw fallback keeps the bit count already set.
  if (uint8_t* jpeg = JpegCompressBitmap(rows, w, h, bits, nullptr, quality, &size)) {
    *o.method = kBitmapJpeg;
    *o.bitCount = 24;
    *o.body = jpeg;
    *o.bodyLength = size;
    return true;
  }
  return StoreRaw(rows, length, o);
}

// Returns 0 on success and 1 on failure; once the outputs are valid, a failure leaves palette and
// body null.
int CompressImpl(int32_t width, int32_t height, uint16_t bitCount, const uint8_t* palette, uint32_t paletteLength,
             const uint8_t* rows, uint32_t rowsLength, int quality, bool allowCompression, const Outs& o) {
  if (!o.Valid()) return 1;
  o.Clear();
  *o.bitCount = bitCount;
  // No rows counts as success with an empty raw body, before the dimensions are even looked at.
  if (rows == nullptr) return 0;
  // The sign tests come first so that the casts hold; the product is taken in 64 bits so that it
  // cannot wrap.
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxStoredPixels) return 1;
  if (!PaletteBits(bitCount) && !TrueColourBits(bitCount)) return 1;
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  // Pixels are read as pixels only when the rows hold the whole image.
  const bool whole = rowsLength >= DibRowBytes(width, bitCount) * uint64_t(height);

  uint8_t* expanded = nullptr;
  // A small image with a full palette is cheaper as true colour: at 384 pixels, 3 bytes each make
  // 1152, the same as 384 indexes plus the 768-byte palette, row padding aside. So 16 x 24 is
  // expanded and 16 x 25 is not.
  const bool small8 = bitCount == 8 && pixels <= 384 && paletteLength == 768 && palette && whole;
  // Indexed images leave through this branch and never reach JPEG, so their indexes are kept
  // exactly.
  if (PaletteBits(bitCount) && !small8) {
    *o.palette = WholePalette(palette, paletteLength, bitCount);
    if (*o.palette == nullptr) return 1;
    *o.paletteLength = uint32_t(PaletteBytes(bitCount));
    const bool ok = allowCompression ? StoreZipOrRaw(rows, rowsLength, o) : StoreRaw(rows, rowsLength, o);
    // The palette was stored before the body, so a failed body must take it back.
    if (!ok) o.Release();
    return ok ? 0 : 1;
  }
  if (small8) {
    const uint64_t in = DibRowBytes(width, 8), out = DibRowBytes(width, 24);
    // The loop writes just 3 * width bytes per row; zeroing gives any row padding a fixed value.
    expanded = static_cast<uint8_t*>(img::Alloc0(out * uint64_t(height)));
    if (expanded == nullptr) return 1;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* s = rows + in * uint64_t(y);
      uint8_t* d = expanded + out * uint64_t(y);
      for (int32_t x = 0; x < width; ++x, d += 3) {
        // The largest index, 255, reaches bytes 765 to 767, which is why small8 insists on a
        // palette of 768 bytes.
        const uint8_t* p = palette + 3 * s[x];
        // The palette runs red, green, blue, but DIB pixels run blue, green, red.
        d[0] = p[2], d[1] = p[1], d[2] = p[0];
      }
    }
    // From here on the expanded copy stands in for the input, so it must live until a body has
    // been stored.
    rows = expanded;
    rowsLength = uint32_t(out * uint64_t(height));
    bitCount = 24;
    *o.bitCount = 24;
  }

  // The method follows the pixel count. Below 2304 only zip is tried, so 47 x 48 = 2256 never
  // becomes JPEG while 48 x 48 = 2304 may. Below 32768 both are made and compared; from there on
  // TestZipIsAcceptable decides whether zip is tried at all. Quality 0 or incomplete rows rule
  // JPEG out.
  bool ok;
  if (!allowCompression) {
    ok = StoreRaw(rows, rowsLength, o);
  } else if (quality == 0 || pixels < 2304 || !whole) {
    ok = StoreZipOrRaw(rows, rowsLength, o);
  } else if (pixels < 32768) {
    uint32_t jpegSize = 0, zipSize = 0;
    uint8_t* jpeg = JpegCompressBitmap(rows, width, height, bitCount, nullptr, quality, &jpegSize);
    uint8_t* zip = ZipCompress(rows, rowsLength, &zipSize);
    // JPEG must be strictly smaller; on a tie the lossless zip is kept. The loser is freed, and
    // freeing null is harmless.
    if (jpeg && (zip == nullptr || jpegSize < zipSize)) {
      std::free(zip);
      *o.method = kBitmapJpeg, *o.bitCount = 24, *o.body = jpeg, *o.bodyLength = jpegSize;
      ok = true;
    } else if (zip) {
      std::free(jpeg);
      *o.method = kBitmapZip, *o.body = zip, *o.bodyLength = zipSize;
      ok = true;
    } else {
      ok = StoreRaw(rows, rowsLength, o);
    }
  } else if (TestZipIsAcceptable(rows, width, height, bitCount) == 0) {
    // A result of 0 goes straight to JPEG without spending time on a zip.
    ok = StoreJpegOrRaw(rows, rowsLength, width, height, bitCount, quality, o);
  } else {
    uint32_t zipSize = 0;
    uint8_t* zip = ZipCompress(rows, rowsLength, &zipSize);
    // Above 65536 pixels a zip is kept only if it shrinks the rows at least tenfold. The division
    // drops fractions: 3000000 bytes zipped to 310000 gives 9 and goes to JPEG, while 300000 gives
    // 10 and stays zip.
    if (zip && pixels > 65536 && rowsLength / zipSize < 10) {
      std::free(zip);
      ok = StoreJpegOrRaw(rows, rowsLength, width, height, bitCount, quality, o);
    } else if (zip) {
      *o.method = kBitmapZip, *o.body = zip, *o.bodyLength = zipSize;
      ok = true;
    } else {
      ok = StoreRaw(rows, rowsLength, o);
    }
  }
  std::free(expanded);
  if (!ok) o.Release();
  return ok ? 0 : 1;
}

// Returns 1 on success and 0 on failure, the reverse of CompressImpl. The caller's header may be
// changed: a top-down height turns positive and a bit-field image becomes 24 bits. Failures before
// CompressImpl is reached leave the outputs as they were.
int CompressDib(tagBITMAPINFO* header, const uint8_t* rows, int quality, bool allowCompression, const Outs& o) {
  if (header == nullptr || rows == nullptr || !o.Valid()) return 0;
  tagBITMAPINFOHEADER& h = header->bmiHeader;
  const int32_t width = h.biWidth;
  // INT32_MIN has no positive counterpart, so negating it on the next line would overflow.
  if (width <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return 0;
  const int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (uint64_t(width) * uint64_t(height) > kMaxStoredPixels) return 0;
  const uint32_t compression = h.biCompression;
  const bool pixelRows = compression == kBI_RGB || compression == kBI_BITFIELDS;
  // With bit fields the pixels start 12 bytes into rows, the size of three 32-bit masks.
  const uint8_t* pixels = compression == kBI_BITFIELDS ? rows + 12 : rows;

  uint8_t* owned = nullptr;
  // Captures by reference, so it frees whichever buffer is owned at the time of the call, even
  // after a replacement. Every return after an allocation has to go through it.
  auto done = [&](int result) {
    std::free(owned);
    return result;
  };

  if (h.biHeight < 0 && pixelRows) {
    // Stored bodies are bottom-up: reverse a copy of the rows.
    const uint64_t rb = DibRowBytes(width, h.biBitCount);
    owned = static_cast<uint8_t*>(img::Alloc(rb * uint64_t(height)));
    if (owned == nullptr) return 0;
    // With height 3, output row 0 comes from source row 2. This runs before the mask conversion,
    // so the row size is still that of the source depth.
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(owned + rb * uint64_t(y), pixels + rb * uint64_t(height - 1 - y), size_t(rb));
    pixels = owned;
  }

  if (compression == kBI_BITFIELDS) {
    const unsigned bits = h.biBitCount;
    if (bits != 16 && bits != 32) return done(0);
    const uint8_t* m = reinterpret_cast<const uint8_t*>(header) + 40;
    // Stored red first, but listed blue first so that the loop below writes bytes in DIB pixel
    // order.
    const uint32_t masks[3] = {img::Le32(m + 8), img::Le32(m + 4), img::Le32(m)};  // blue, green, red
    int right[3], left[3];
    // For the 5-6-5 red mask 0xF800 the shifts are right 11 and left 3, so a full field of 31
    // becomes 248. A field wider than 8 bits gives a negative left shift, applied as a right shift
    // that drops its low bits.
    for (int c = 0; c < 3; ++c) {
      right[c] = MaskToRShift(masks[c]);
      left[c] = MaskToLShift(masks[c]);
    }
    const uint64_t inRow = DibRowBytes(width, bits), outRow = DibRowBytes(width, 24);
    uint8_t* converted = static_cast<uint8_t*>(img::Alloc0(outRow * uint64_t(height)));
    if (converted == nullptr) return done(0);
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* s = pixels + inRow * uint64_t(y);
      uint8_t* d = converted + outRow * uint64_t(y);
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t v = bits == 32 ? img::Le32(s + 4 * size_t(x)) : img::Le16(s + 2 * size_t(x));
        for (int c = 0; c < 3; ++c) {
          const uint32_t field = (v & masks[c]) >> right[c];
          *d++ = uint8_t(left[c] >= 0 ? field << left[c] : field >> -left[c]);
        }
      }
    }
    // Only now may the reversed copy go, since pixels could point into it during the conversion.
    std::free(owned);
    owned = converted;
    pixels = converted;
    // The depth and the row length computed below are taken from this field.
    h.biBitCount = 24;
  }
  // The rows are bottom-up by now, and the header has to agree with them.
  if (h.biHeight < 0 && pixelRows) h.biHeight = height;

  const unsigned bits = h.biBitCount;
  uint8_t* palette = nullptr;
  uint32_t paletteLength = 0;
  if (bits <= 8) {
    if (!PaletteBits(bits)) return done(0);
    const uint32_t all = 1u << bits;
    const uint16_t used = uint16_t(h.biClrUsed);
    // With 8 bits, 16 used colours reads 16 table entries; 0, or 256, reads all 256.
    const uint32_t colours = used != 0 && used < uint16_t(all) ? used : all;
    palette = static_cast<uint8_t*>(img::Alloc0(PaletteBytes(bits)));  // entries past the used ones stay 0
    if (palette == nullptr) return done(0);
    for (uint32_t k = 0; k < colours; ++k) {
      palette[3 * k] = header->bmiColors[k].rgbRed;
      palette[3 * k + 1] = header->bmiColors[k].rgbGreen;
      palette[3 * k + 2] = header->bmiColors[k].rgbBlue;
    }
    paletteLength = uint32_t(PaletteBytes(bits));
  }
  // These formats have no fixed row size, so their length can only come from the header; all
  // others are computed from the dimensions.
  const bool sized = compression == kBI_RLE8 || compression == kBI_RLE4 || compression == kBI_JPEG ||
                     compression == kBI_PNG;
  const uint64_t rowsLength = sized ? h.biSizeImage : DibRowBytes(width, bits) * uint64_t(height);
  int rc = 1;
  // CompressImpl takes a 32-bit length, so anything longer fails here instead of being cut.
  if (rowsLength <= UINT32_MAX) {
    rc = CompressImpl(width, height, uint16_t(bits), palette, paletteLength, pixels, uint32_t(rowsLength),
                  quality, allowCompression, o);
  }
  std::free(palette);
  return done(rc == 0 ? 1 : 0);
}

// The rows a stored bitmap decodes to: 24-bit ones sized at 32 bits per
// pixel, except from a JPEG body.
uint64_t ExpectedRows(int32_t width, int32_t height, unsigned bits, uint8_t method) {
  // The same figure sizes the zip output, sets the least size of a raw buffer and fills
  // biSizeImage, so the three stay in step.
  const unsigned d = method == kBitmapJpeg ? 24 : bits == 24 ? 32 : bits;
  return DibRowBytes(width, d) * uint64_t(height);
}

// Expands run-length data into zeroed rows and rewrites the header to describe them as
// uncompressed. A null return leaves the header unchanged.
uint8_t* DecodeRle(tagBITMAPINFO* header, const uint8_t* data, bool fourBit) {
  if (header == nullptr || data == nullptr) return nullptr;
  tagBITMAPINFOHEADER& h = header->bmiHeader;
  if (fourBit ? (h.biCompression != kBI_RLE4 || h.biBitCount != 4)
              : (h.biCompression != kBI_RLE8 || h.biBitCount != 8))
    return nullptr;
  const int32_t width = h.biWidth, height = h.biHeight;
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxStoredPixels) return nullptr;
  const uint64_t size = DibRowBytes(width, h.biBitCount) * uint64_t(height);
  uint8_t* rows = static_cast<uint8_t*>(img::Alloc0(size));
  if (rows == nullptr) return nullptr;
  // The compressed length has to be read before biSizeImage is overwritten with the decoded size.
  const uint64_t length = h.biSizeImage;
  h.biCompression = kBI_RGB;
  h.biSizeImage = uint32_t(size);

  int64_t x = 0, y = 0;
  // Drops pixels outside the image, so an overlong run is clipped while x still advances by its
  // full length. The row is the current y, captured by reference.
  auto store = [&](int64_t col, uint8_t v) {
    if (col < 0 || col >= width || y < 0 || y >= height) return;
    if (fourBit) SetOneByteInRLE4(int32_t(col), int32_t(y), width, v, rows);
    else SetOneByteInRLE8(int32_t(col), int32_t(y), width, v, rows);
  };
  uint64_t pos = 0;
  // Each record starts with two bytes; a single leftover byte ends the loop.
  while (pos + 2 <= length) {
    const uint8_t n = data[pos], v = data[pos + 1];
    if (n > 0) {
      // A 4-bit run alternates the two halves of its value, high half first: n = 5 with 0x3A gives
      // 3, A, 3, A, 3.
      for (unsigned i = 0; i < n; ++i) store(x + i, fourBit ? uint8_t(i % 2 == 0 ? v >> 4 : v & 0x0F) : v);
      x += n;
      pos += 2;
    } else if (v == 0) {
      x = 0, ++y;
      pos += 2;
    } else if (v == 1) {
      pos += 2;
    } else if (v == 2) {
      // A jump right and down needs two more bytes; the pixels passed over stay 0.
      if (pos + 4 > length) break;
      x += data[pos + 2];
      y += data[pos + 3];
      pos += 4;
    } else {
      // v literal pixels follow. At 4 bits two share a byte, rounded up: 5 pixels take 3 bytes.
      const uint64_t bytes = fourBit ? (uint64_t(v) + 1) / 2 : v;
      if (pos + 2 + bytes > length) break;
      const uint8_t* p = data + pos + 2;
      for (unsigned i = 0; i < v; ++i)
        store(x + i, fourBit ? uint8_t(i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 0x0F) : p[i]);
      x += v;
      pos += 2 + bytes;
      // Literal data is padded to an even offset: a record at 0 with 3 data bytes ends at 5, and
      // the next starts at 6.
      pos += pos & 1;
    }
  }
  // Truncated data still yields the rows decoded so far, with the rest 0.
  return rows;
}

}  // namespace

// Counts the zero bits below the mask: 0x07E0 gives 5. Without the zero test the loop would never
// end.
int MaskToRShift(uint32_t mask) {
  if (mask == 0) return 0;
  int n = 0;
  while ((mask & 1) == 0) mask >>= 1, ++n;
  return n;
}

// How far a field must move left to fill 8 bits: 0x07E0 has a run of six ones and gives 2, a
// ten-bit mask gives -2. Only the lowest unbroken run of ones counts.
int MaskToLShift(uint32_t mask) {
  if (mask == 0) return 0;
  mask >>= MaskToRShift(mask);
  int run = 0;
  while (mask & 1) mask >>= 1, ++run;
  return 8 - run;
}

// The height is not known here, so the caller must keep y inside the buffer, as the store helper
// in DecodeRle does.
void SetOneByteInRLE8(int32_t x, int32_t y, int32_t width, uint8_t value, uint8_t* rows) {
  if (rows == nullptr || x < 0 || y < 0 || x >= width) return;
  rows[DibRowBytes(width, 8) * uint64_t(y) + uint64_t(x)] = value;
}

void SetOneByteInRLE4(int32_t x, int32_t y, int32_t width, uint8_t value, uint8_t* rows) {
  if (rows == nullptr || x < 0 || y < 0 || x >= width) return;
  uint8_t& b = rows[DibRowBytes(width, 4) * uint64_t(y) + uint64_t(x) / 2];
  // Even columns use the high half of the byte, and the neighbouring pixel is kept: writing 0xA at
  // an even x turns 0x12 into 0xA2.
  b = x % 2 == 0 ? uint8_t((b & 0x0F) | (value & 0x0F) << 4) : uint8_t((b & 0xF0) | (value & 0x0F));
}

extern "C" {

// Returns 0 when both engines start, 1 when zip fails and 2 when JPEG fails; the engines
// themselves report success as 1.
int InitImageEngine(int unused) {
  if (InitZipEngine(unused) != 1) return 1;
  if (InitJpegEngine(unused) != 1) return 2;
  return 0;
}

int DestroyImageEngine() {
  FreeZipEngine();
  FreeJpegEngine();
  return 0;
}

int CompressWindowsDIB(tagBITMAPINFO* header, const uint8_t* rows, int quality, uint8_t* outMethod,
                       uint16_t* outBitCount, uint8_t** outPalette, uint32_t* outPaletteLength,
                       uint8_t** outBody, uint32_t* outBodyLength) {
  return CompressDib(header, rows, quality, true,
                     Outs{outMethod, outBitCount, outPalette, outPaletteLength, outBody, outBodyLength});
}

// Quality has no effect here. Mask conversion, row reversal and the expansion of small 8-bit
// images still take place.
int NoCompressWindowsDIB(tagBITMAPINFO* header, const uint8_t* rows, int quality, uint8_t* outMethod,
                         uint16_t* outBitCount, uint8_t** outPalette, uint32_t* outPaletteLength,
                         uint8_t** outBody, uint32_t* outBodyLength) {
  return CompressDib(header, rows, quality, false,
                     Outs{outMethod, outBitCount, outPalette, outPaletteLength, outBody, outBodyLength});
}

int CompressBitmap(int32_t width, int32_t height, uint16_t bitCount, const uint8_t* palette,
                   uint32_t paletteLength, const uint8_t* rows, uint32_t rowsLength, int quality,
                   uint8_t* outMethod, uint16_t* outBitCount, uint8_t** outPalette,
                   uint32_t* outPaletteLength, uint8_t** outBody, uint32_t* outBodyLength) {
  return CompressImpl(width, height, bitCount, palette, paletteLength, rows, rowsLength, quality, true,
                  Outs{outMethod, outBitCount, outPalette, outPaletteLength, outBody, outBodyLength});
}

// The body is raw, yet a small 8-bit image may still come back as 24 bits without a palette.
int NoCompressBitmap(int32_t width, int32_t height, uint16_t bitCount, const uint8_t* palette,
                     uint32_t paletteLength, const uint8_t* rows, uint32_t rowsLength, int quality,
                     uint8_t* outMethod, uint16_t* outBitCount, uint8_t** outPalette,
                     uint32_t* outPaletteLength, uint8_t** outBody, uint32_t* outBodyLength) {
  return CompressImpl(width, height, bitCount, palette, paletteLength, rows, rowsLength, quality, false,
                  Outs{outMethod, outBitCount, outPalette, outPaletteLength, outBody, outBodyLength});
}

// Returns 0 on success. On failure both buffers stay null, though the bit count may already be
// set.
int DecompressBitmap(int32_t width, int32_t height, uint16_t bitCount, const uint8_t* palette,
                     uint32_t paletteLength, const uint8_t* body, uint32_t bodyLength, uint8_t method,
                     uint16_t* outBitCount, uint8_t** outPalette, uint32_t* outPaletteLength,
                     uint8_t** outRows, uint32_t* outRowsLength) {
  if (!outBitCount || !outPalette || !outPaletteLength || !outRows || !outRowsLength) return 1;
  *outPalette = nullptr, *outPaletteLength = 0, *outRows = nullptr, *outRowsLength = 0;
  *outBitCount = bitCount;
  // An empty body is an error here, although CompressBitmap produces one for null rows.
  if (body == nullptr || bodyLength == 0 || width <= 0 || height <= 0 ||
      uint64_t(width) * uint64_t(height) > kMaxStoredPixels)
    return 1;
  if (!PaletteBits(bitCount) && !TrueColourBits(bitCount)) return 1;
  const uint64_t expected = ExpectedRows(width, height, bitCount, method);
  uint8_t* rows = nullptr;
  uint64_t rowsLength = expected;
  switch (method) {
    case kBitmapZip:
      rows = ZipDecompress(body, bodyLength, uint32_t(expected));
      break;
    case kBitmapJpeg: {
      // The size in the JPEG header must match the stored one before anything is decoded, because
      // the caller interprets the rows by the stored size.
      int32_t w = 0, h = 0;
      if (ReadHeaderInfoFromJpg(body, bodyLength, &w, &h) && w == width && h == height)
        rows = JpegDecompressBitmap(body, bodyLength, 24);
      *outBitCount = 24;
      break;
    }
    case kBitmapRaw:
      // A short body is filled up with zeros and a longer one is kept whole.
      rowsLength = std::max<uint64_t>(expected, bodyLength);
      rows = static_cast<uint8_t*>(img::Alloc0(rowsLength));
      if (rows) std::memcpy(rows, body, bodyLength);
      break;
    default:
      break;
  }
  if (rows == nullptr) return 1;
  // A palette is returned only when one was given. JPEG results were set to 24 bits above and skip
  // this.
  if (*outBitCount <= 8 && palette && paletteLength > 0) {
    *outPalette = WholePalette(palette, paletteLength, *outBitCount);
    // The row output has not been assigned yet, so freeing here leaves the caller with nulls.
    if (*outPalette == nullptr) {
      std::free(rows);
      return 1;
    }
    *outPaletteLength = uint32_t(PaletteBytes(*outBitCount));
  }
  *outRows = rows;
  *outRowsLength = uint32_t(rowsLength);
  return 0;
}

int DecompressWindowsDIB(int32_t width, int32_t height, uint16_t bitCount, const uint8_t* palette,
                         uint32_t paletteLength, const uint8_t* body, uint32_t bodyLength, uint8_t method,
                         tagBITMAPINFO** outHeader, uint8_t** outRows) {
  if (outHeader == nullptr || outRows == nullptr) return 0;
  *outHeader = nullptr, *outRows = nullptr;
  if (width <= 0 || height <= 0 || bitCount == 0 || body == nullptr) return 0;
  uint16_t bits = 0;
  uint8_t* pal = nullptr;
  uint32_t palLength = 0;
  uint8_t* rows = nullptr;
  uint32_t rowsLength = 0;
  if (DecompressBitmap(width, height, bitCount, palette, paletteLength, body, bodyLength, method, &bits, &pal,
                       &palLength, &rows, &rowsLength) != 0)
    return 0;
  // Indexed depths get a full colour table of 4 bytes per entry: 8 bits makes 40 + 1024 = 1064
  // bytes.
  const uint64_t entries = bits <= 8 ? uint64_t(1) << bits : 0;
  auto* info = static_cast<tagBITMAPINFO*>(img::Alloc0(40 + 4 * entries));
  if (info == nullptr) {
    std::printf("DecompressWindowsDIB: pBmi is not allocated successfully!\n");
    std::free(pal);
    std::free(rows);
    return 0;
  }
  tagBITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = kBI_RGB;
  h.biSizeImage = uint32_t(ExpectedRows(width, height, bits, method));
  // Without a palette the colour table stays zeroed, so every entry is black.
  if (pal) {
    for (uint64_t k = 0; k < entries; ++k) {
      info->bmiColors[k].rgbBlue = pal[3 * k + 2];
      info->bmiColors[k].rgbGreen = pal[3 * k + 1];
      info->bmiColors[k].rgbRed = pal[3 * k];
    }
  }
  // The triples now live in the header's table; only header and rows pass to the caller.
  std::free(pal);
  *outHeader = info;
  *outRows = rows;
  return 1;
}

// Reverses top-down rows in place and returns 1; any other height returns 0 with the rows
// untouched. The header is const and keeps its negative height, so a second call would undo the
// first.
int InvertWindowsDIB(const tagBITMAPINFO* header, uint8_t* rows) {
  if (header == nullptr || rows == nullptr) return 0;
  const tagBITMAPINFOHEADER& h = header->bmiHeader;
  if (h.biHeight >= 0 || h.biHeight == INT32_MIN || h.biWidth <= 0) return 0;
  // Widened before negating, so the negation happens in 64 bits.
  const uint64_t height = uint64_t(-int64_t(h.biHeight));
  const uint64_t rb = DibRowBytes(h.biWidth, h.biBitCount);
  uint8_t* tmp = static_cast<uint8_t*>(img::Alloc(rb * height));
  if (tmp == nullptr) return 0;
  // A full second buffer is used because writing straight into rows would overwrite lines not yet
  // copied.
  for (uint64_t y = 0; y < height; ++y) std::memcpy(tmp + rb * y, rows + rb * (height - 1 - y), size_t(rb));
  std::memcpy(rows, tmp, size_t(rb * height));
  std::free(tmp);
  return 1;
}

// The flag picks the depth, and a header of the other depth or compression gives null.
uint8_t* DecodeRLE8Bitmap(tagBITMAPINFO* header, const uint8_t* data) { return DecodeRle(header, data, false); }
uint8_t* DecodeRLE4Bitmap(tagBITMAPINFO* header, const uint8_t* data) { return DecodeRle(header, data, true); }

}  // extern "C"

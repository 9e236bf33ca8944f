/*
 * Works on records of four-byte pixels, where bytes 1 to 3 are red, green and blue and byte 0 is
 * left out of the colour maths. Bitmaps of other depths are first brought into that form by
 * Convert. Contrast and brightness changes each build a 256-entry table and pass it to Apply,
 * which maps the pixels and the caller's key colour alike, so that TransparencyBackground can
 * still match the key afterwards. The blends mix two pictures, or a colour and a picture, with
 * weights prepared once in Blend. Results are 1 for success, -3 for bad arguments, -1 when no
 * memory block could be had and 0 for an unknown bit count.
 */
#include "documentshare/image/img_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "documentshare/image/img_dib.h"
#include "documentshare/image/img_internal.h"

namespace img {

// Checks that the pixel block really covers the rows the loops will walk. The last row needs only
// its pixels, not its padding: width 10, rowBytes 64 and height 3 need 64 * 2 + 40 = 168 bytes. An
// empty picture passes as long as data is not null, so callers that need pixels test the sides
// themselves.
bool RecordOk(const tagPDImage* image) {
  if (image == nullptr || image->data == nullptr) return false;
  if (image->width == 0 || image->height == 0) return true;
  const uint64_t row = uint64_t(image->width) * 4;
  return image->rowBytes >= row &&
         uint64_t(image->size) >= uint64_t(image->rowBytes) * (image->height - 1) + row;
}

tagPDImage* NewRecord(uint64_t width, uint64_t height) {
  // These limits come before the product: they keep rowBytes within 32 bits and the product below
  // within 64.
  if (width == 0 || height == 0 || width > UINT32_MAX / 4 || height > UINT32_MAX) return nullptr;
  const uint64_t size = width * 4 * height;
  if (size >= (uint64_t(1) << 31)) return nullptr;
  auto* r = static_cast<tagPDImage*>(std::malloc(sizeof(tagPDImage)));
  if (r == nullptr) return nullptr;
  r->data = static_cast<uint8_t*>(Alloc0(size));
  if (r->data == nullptr) {
    std::free(r);
    return nullptr;
  }
  r->width = uint32_t(width);
  r->height = uint32_t(height);
  r->rowBytes = uint32_t(width * 4);
  r->size = uint32_t(size);
  return r;
}

// A new record with the image's fields and zeroed pixels of its layout.
tagPDImage* SameLayout(const tagPDImage* image) {
  // May be larger than the source's own size, which is allowed to leave out the padding of the
  // last row.
  const uint64_t size = uint64_t(image->rowBytes) * image->height;
  if (size > UINT32_MAX) return nullptr;
  auto* r = static_cast<tagPDImage*>(std::malloc(sizeof(tagPDImage)));
  if (r == nullptr) return nullptr;
  *r = *image;
  r->size = uint32_t(size);
  // Until this line the copied record still points at the source's pixels; the new block must
  // replace that pointer so that the two records never share one.
  r->data = static_cast<uint8_t*>(img::Alloc0(size));
  if (r->data == nullptr) {
    std::free(r);
    return nullptr;
  }
  return r;
}

// A record is two blocks, so the pixels go first, while the pointer to them can still be read.
// Null is accepted.
void FreeRecord(tagPDImage* image) {
  if (image == nullptr) return;
  std::free(image->data);
  std::free(image);
}

}  // namespace img

namespace {

using Table = uint8_t[256];

// Bytes 1-3 of every pixel, and the key's three colour bytes, through the table.
int8_t Apply(tagPDImage* image, const Table t, uint32_t* key) {
  // Checked before the first write, so a refused picture is left as it was, and so is the key.
  if (!img::RecordOk(image)) return -3;
  for (uint32_t y = 0; y < image->height; ++y) {
    uint8_t* p = image->data + size_t(image->rowBytes) * y;
    for (uint32_t x = 0; x < image->width; ++x, p += 4) p[1] = t[p[1]], p[2] = t[p[2]], p[3] = t[p[3]];
  }
  if (key) {
    // The key holds red in its low byte, then green, then blue; its top byte comes back as 0.
    const uint32_t k = *key;
    *key = uint32_t(t[k & 0xFF]) | uint32_t(t[(k >> 8) & 0xFF]) << 8 | uint32_t(t[(k >> 16) & 0xFF]) << 16;
  }
  return 1;
}

// Grey (or black and white) from the three floored grey tables.
int8_t Grey(tagPDImage* image, uint32_t* key, bool blackWhite) {
  if (!img::RecordOk(image)) return -3;
  auto grey = [blackWhite](unsigned r, unsigned g, unsigned b) {
    const unsigned v = ((77 * r) >> 8) + ((151 * g) >> 8) + ((28 * b) >> 8);
    // Black and white splits at 128 after the flooring: a pixel of 128, 128, 128 sums to 38 + 75 +
    // 14 = 127 and turns black, while 129 in all three sums to 128 and turns white.
    return uint8_t(blackWhite ? (v >> 7 ? 255 : 0) : v);
  };
  for (uint32_t y = 0; y < image->height; ++y) {
    uint8_t* p = image->data + size_t(image->rowBytes) * y;
    for (uint32_t x = 0; x < image->width; ++x, p += 4) p[1] = p[2] = p[3] = grey(p[1], p[2], p[3]);
  }
  // The multiplication repeats the level in the three colour bytes: 0x50 becomes 0x505050.
  if (key) *key = grey(*key & 0xFF, (*key >> 8) & 0xFF, (*key >> 16) & 0xFF) * 0x010101u;
  return 1;
}

// Drops the 15 fraction bits and rounds down, also below zero: -1 stays -1, which the clamp then
// turns into 0.
int64_t Shr15(int64_t v) { return v >> 15; }

// Written so that NaN fails both comparisons and is refused.
bool AlphaOk(float alpha) { return alpha >= 0 && alpha <= 1; }

struct Blend {
  uint8_t a[256], b[256];  // a: weight 1 - alpha, b: weight alpha
  uint32_t k, kk;
  explicit Blend(float alpha) {
    // The weights are in 1/32768 and add up to exactly 32768, so two table values never sum past
    // 255 and the byte additions cannot wrap. At alpha 0 or 1 one table returns its input
    // unchanged; in between flooring may cost a level: white on white at 0.5 gives 127 + 127 =
    // 254.
    k = uint32_t(img::Trunc32(alpha * 32768.0f));
    kk = 32768 - k;
    for (uint32_t i = 0; i < 256; ++i) a[i] = uint8_t((i * kk) >> 15), b[i] = uint8_t((i * k) >> 15);
  }
};

// Pairs the rows from the last one in memory backwards, so pictures of different height meet at
// their last rows: with 10 and 6 rows, row 9 goes with row 5 and front rows 0 to 3 are unused.
// Each byte is read before the same place is written, so out may be the back picture itself.
void BlendRows(const tagPDImage& front, const tagPDImage& back, tagPDImage& out, const Blend& t) {
  const uint32_t w = std::min(front.width, back.width), h = std::min(front.height, back.height);
  for (uint32_t k = 0; k < h; ++k) {
    const uint8_t* f = front.data + size_t(front.rowBytes) * (front.height - 1 - k);
    const uint8_t* b = back.data + size_t(back.rowBytes) * (back.height - 1 - k);
    uint8_t* o = out.data + size_t(out.rowBytes) * (out.height - 1 - k);
    for (uint32_t x = 0; x < w; ++x, f += 4, b += 4, o += 4) {
      for (int c = 1; c <= 3; ++c) o[c] = uint8_t(t.a[f[c]] + t.b[b[c]]);
    }
  }
}

// The colour takes the weight 1 - alpha and the picture alpha, so alpha 1 shows the picture alone.
// The colour's share is the same for every pixel and is worked out once. Rows are paired from the
// first one in memory.
void BlendColour(uint32_t colour, const tagPDImage& src, tagPDImage& dst, const Blend& t) {
  const uint8_t term[4] = {0, uint8_t(((colour & 0xFF) * t.kk) >> 15), uint8_t((((colour >> 8) & 0xFF) * t.kk) >> 15),
                           uint8_t((((colour >> 16) & 0xFF) * t.kk) >> 15)};
  const uint32_t w = std::min(src.width, dst.width), h = std::min(src.height, dst.height);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* s = src.data + size_t(src.rowBytes) * y;
    uint8_t* d = dst.data + size_t(dst.rowBytes) * y;
    for (uint32_t x = 0; x < w; ++x, s += 4, d += 4) {
      for (int c = 1; c <= 3; ++c) d[c] = uint8_t(term[c] + t.b[s[c]]);
    }
  }
}

int8_t Convert(uint32_t width, uint32_t height, uint16_t bits, const tagPaletteTable* palette, const uint8_t* rows,
               uint8_t* out) {
  // Tested before the bit count, so an unknown depth of 8 or less gives -3 without a palette and 0
  // with one. Both refusals come before anything is written.
  if (bits <= 8 && palette == nullptr) return -3;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  const uint64_t outRow = uint64_t(width) * 4;
  // 32-bit rows are taken to be in the record's byte order already and are copied whole, byte 0
  // included.
  if (bits == 32) {
    std::memcpy(out, rows, size_t(outRow * height));
    return 1;
  }
  const uint64_t stride = DibRowBytes(width, bits);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* s = rows + stride * y;
    uint8_t* d = out + outRow * y;
    for (uint32_t x = 0; x < width; ++x, d += 4) {
      if (bits == 16) {
        const unsigned v = img::Le16(s + 2 * size_t(x));
        // Five bits per channel with red on top: 0x7FFF gives 248 three times, since the low three
        // bits stay 0.
        d[1] = uint8_t(((v >> 10) & 31) << 3), d[2] = uint8_t(((v >> 5) & 31) << 3), d[3] = uint8_t((v & 31) << 3);
      } else if (bits == 24) {
        // The source stores blue first, so the order is turned round.
        d[1] = s[3 * x + 2], d[2] = s[3 * x + 1], d[3] = s[3 * x];
      } else {
        unsigned index;
        if (bits == 1) index = (s[x / 8] >> (7 - x % 8)) & 1;
        else if (bits == 4) index = x % 2 == 0 ? s[x / 2] >> 4 : s[x / 2] & 0x0F;
        else index = s[x];
        d[1] = palette[index].red, d[2] = palette[index].green, d[3] = palette[index].blue;
      }
    }
  }
  return 1;
}

}  // namespace

// Gives a bare pixel buffer instead of a record; the caller frees it. *out is set only on success,
// and whatever it held before is not looked at.
int8_t ConvertTo32BitBitmap(uint32_t width, uint32_t height, uint16_t bitCount, const tagPaletteTable* palette,
                            const uint8_t* rows, uint8_t** out) {
  if (rows == nullptr || out == nullptr || width == 0 || height == 0) return -3;
  const uint64_t size = uint64_t(width) * 4 * height;
  uint8_t* buffer = static_cast<uint8_t*>(img::Alloc0(size));
  if (buffer == nullptr) buffer = static_cast<uint8_t*>(img::Alloc0(size));
  if (buffer == nullptr) return -1;
  const int8_t rc = Convert(width, height, bitCount, palette, rows, buffer);
  if (rc != 1) {
    std::free(buffer);
    return rc;
  }
  *out = buffer;
  return 1;
}

int8_t IncreaseImageContrast(tagPDImage* image, float factor, uint32_t* key) {
  // The negated test also refuses NaN, which a plain factor < 0 would let through.
  if (image == nullptr || !(factor >= 0)) return -3;
  if (std::fabs(factor) <= 0.01f) return 1;
  const int32_t e = img::Trunc32(factor * 255.0f);
  Table t;
  // Stretches the levels between e and 255 - e over the whole range, in 1/32768 steps. A factor of
  // 0.25 gives e = 63 and f = 130: level 62 maps to 0 and level 193 to 255. As e nears 128, f
  // nears 0, so from 127 on a plain split at 128 takes over.
  if (e < 127) {
    const float f = float(256 - 2 * e);
    const int64_t step = img::Trunc32(255.0f / f * 32768.0f);
    const int64_t offset = img::Trunc32(float(e * 255) / f * 32768.0f);
    for (int i = 0; i < 256; ++i) t[i] = img::Clamp255(Shr15((i + 1) * step - offset));
  } else {
    for (int i = 0; i < 256; ++i) t[i] = i < 128 ? 0 : 255;
  }
  return Apply(image, t, key);
}

int8_t DecreaseImageContrast(tagPDImage* image, float factor, uint32_t* key) {
  if (image == nullptr || !(factor <= 0)) return -3;
  if (std::fabs(factor) <= 0.01f) return 1;
  const int32_t e = img::Trunc32(-factor * 255.0f);
  Table t;
  if (e < 127) {
    // Squeezes the range towards the middle: a factor of -0.25 gives e = 63 and a step of 16640,
    // so 0 maps to 63 and 255 to 193. From e = 127 on every level becomes 128.
    const int64_t step = img::Trunc32(float(128 - e) / 128.0f * 32768.0f);
    for (int i = 0; i < 256; ++i) t[i] = img::Clamp255(Shr15((i + 1) * step + int64_t(e) * 32768));
  } else {
    std::memset(t, 128, sizeof t);
  }
  return Apply(image, t, key);
}

extern "C" {

int8_t ConvertToUnionImage(uint32_t width, uint32_t height, uint16_t bitCount, const tagPaletteTable* palette,
                           const uint8_t* rows, tagPDImage** out) {
  // *out must be null on entry, so a record the caller still holds is not overwritten and lost.
  if (rows == nullptr || out == nullptr || *out != nullptr) return -3;
  if (width == 0 || height == 0) return -3;
  tagPDImage* r = img::NewRecord(width, height);
  if (r == nullptr) return -1;
  const int8_t rc = Convert(width, height, bitCount, palette, rows, r->data);
  if (rc != 1) {
    img::FreeRecord(r);
    return rc;
  }
  *out = r;
  return 1;
}

int8_t AdjustImageContrast(tagPDImage* image, float factor, uint32_t* key) {
  // Within this range e reaches 127 at the ends, so 0.5 gives the hard split and -0.5 the flat
  // grey.
  factor = std::clamp(factor, -0.5f, 0.5f);
  if (std::isnan(factor) || std::fabs(factor) < 0.01f) return 1;
  if (image == nullptr) return -3;
  return factor > 0 ? IncreaseImageContrast(image, factor, key) : DecreaseImageContrast(image, factor, key);
}

int8_t AdjustImageBrightless(tagPDImage* image, float factor, uint32_t* key) {
  factor = std::clamp(factor, -0.5f, 0.5f);
  if (std::isnan(factor) || std::fabs(factor) < 0.01f) return 1;
  if (image == nullptr) return -3;
  // A factor of 0.25 gives 25 * 5.1 = 127.5, cut to 127: level 0 becomes 127, and 128 and above
  // become 255.
  const int32_t b = img::Trunc32(double(factor * 100.0f) * 5.1);
  Table t;
  for (int i = 0; i < 256; ++i) t[i] = img::Clamp255(i + b);
  return Apply(image, t, key);
}

int8_t AdjustImageBrightlessAndContrast(tagPDImage* image, float brightness, float contrast, uint32_t* key) {
  // NaN counts as no change, so the other adjustment still takes effect.
  if (std::isnan(brightness)) brightness = 0;
  if (std::isnan(contrast)) contrast = 0;
  brightness = std::clamp(brightness, -0.5f, 0.5f);
  contrast = std::clamp(contrast, -0.5f, 0.5f);
  if (image == nullptr) return -3;
  const bool b = std::fabs(brightness) >= 0.01f, c = std::fabs(contrast) >= 0.01f;
  if (!b && !c) return 1;
  if (!b) return AdjustImageContrast(image, contrast, key);
  if (!c) return AdjustImageBrightless(image, brightness, key);
  const int64_t B = img::Trunc32(double(brightness * 100.0f) * 5.1);
  const int64_t Bf = img::Trunc32(double(brightness * 100.0f) * 5.1 * 32768);
  const int32_t e = img::Trunc32(std::fabs(contrast) * 255.0f);
  int64_t step, base;
  if (contrast <= 0) {
    step = img::Trunc32(float(128 - e) / 128.0f * 32768.0f);
    base = int64_t(e) * 32768;
  } else if (e < 127) {
    const float f = float(256 - 2 * e);
    step = img::Trunc32(255.0f / f * 32768.0f);
    base = -int64_t(img::Trunc32(float(e * 255) / f * 32768.0f));
  } else {
    // The hard split written as a slope, so that the brightness shift can be added to it: without
    // the shift, level 126 gives 0 and 127 gives 255.
    step = 255 * 32768;
    base = -127 * 255 * 32768;
  }
  // Half of the brightness is added before the contrast slope, and so scaled by step, and half
  // after it. Doing both in one table clamps once; two calls in a row would clip levels in
  // between.
  const int64_t shift = (B * step + Bf) >> 1;
  Table t;
  for (int i = 0; i < 256; ++i) t[i] = img::Clamp255(Shr15((i + 1) * step + base + shift));
  return Apply(image, t, key);
}

int8_t AdjustAnimImageContrast(tagPDImage* image, float scale, uint32_t* key) {
  if (image == nullptr) return -3;
  // Scales around 128 in 1/256 steps: scale 2 gives step 512 and base -32768, so 63 maps to 0, 127
  // to 128 and 191 to 255. Scale 0 makes everything 128.
  const int64_t step = img::Trunc32(scale * 256.0f);
  const int64_t base = img::Trunc32((128.0f - scale * 128.0f) * 256.0f);
  Table t;
  for (int i = 0; i < 256; ++i) t[i] = img::Clamp255(((i + 1) * step + base) >> 8);
  return Apply(image, t, key);
}

int8_t ConvertImageToGrayScale(tagPDImage* image, uint32_t* key) { return Grey(image, key, false); }
int8_t ConvertImageToBlackWhite(tagPDImage* image, uint32_t* key) { return Grey(image, key, true); }
int8_t ConvertImageToWaterMask(tagPDImage* image, uint32_t* key) {
  // The result is a pale picture: black rises to 205, and levels from 162 up become white.
  return AdjustImageBrightlessAndContrast(image, 0.35f, -0.35f, key);
}

int8_t ChangeImageToColorType(tagPDImage* image, int type, uint32_t* key) {
  if (image == nullptr) return -3;
  switch (type) {
    case 2: return ConvertImageToGrayScale(image, key);
    case 3: return ConvertImageToBlackWhite(image, key);
    case 4: return ConvertImageToWaterMask(image, key);
    // Other types leave picture and key alone and still count as success.
    default: return 1;
  }
}

int8_t AdjustImageTransparency(const tagPDImage* front, const tagPDImage* back, tagPDImage** out, float alpha) {
  if (!img::RecordOk(front) || !img::RecordOk(back) || out == nullptr || *out != nullptr) return -3;
  if (!AlphaOk(alpha)) return -3;
  const uint32_t w = std::min(front->width, back->width), h = std::min(front->height, back->height);
  if (w == 0 || h == 0) return -3;
  // The result covers only the overlap of both pictures; its byte 0 stays at the 0 the record was
  // created with.
  tagPDImage* r = img::NewRecord(w, h);
  if (r == nullptr) return -1;
  BlendRows(*front, *back, *r, Blend(alpha));
  *out = r;
  return 1;
}

int8_t AdjustTransparency(const tagPDImage* front, tagPDImage* back, float alpha) {
  if (!img::RecordOk(front) || !img::RecordOk(back) || !AlphaOk(alpha)) return -3;
  // Blends in place: back is both source and target, keeps its pixels outside the overlap, and is
  // unchanged at alpha 1.
  BlendRows(*front, *back, *back, Blend(alpha));
  return 1;
}

int8_t AdjustColorTransparency(uint32_t colour, const tagPDImage* image, tagPDImage** out, float alpha) {
  if (!img::RecordOk(image) || out == nullptr || *out != nullptr || !AlphaOk(alpha)) return -3;
  if (image->width == 0 || image->height == 0) return -3;
  // The result keeps the row length of the source, padding included, so both can be walked with
  // the same offsets.
  tagPDImage* r = img::SameLayout(image);
  if (r == nullptr) return -1;
  BlendColour(colour, *image, *r, Blend(alpha));
  *out = r;
  return 1;
}

int8_t AdjustTransparencyWithColor(uint32_t colour, const tagPDImage* source, tagPDImage* target, float alpha) {
  if (!img::RecordOk(source) || !img::RecordOk(target) || !AlphaOk(alpha)) return -3;
  // Source and target may differ in size; target pixels outside the overlap stay as they are.
  BlendColour(colour, *source, *target, Blend(alpha));
  return 1;
}

int8_t TransparencyBackground(const tagPDImage* source, tagPDImage* target, uint32_t key) {
  if (!img::RecordOk(source) || !img::RecordOk(target)) return -3;
  const uint8_t r = uint8_t(key), g = uint8_t(key >> 8), b = uint8_t(key >> 16);
  const uint32_t w = std::min(source->width, target->width), h = std::min(source->height, target->height);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* s = source->data + size_t(source->rowBytes) * y;
    uint8_t* d = target->data + size_t(target->rowBytes) * y;
    for (uint32_t x = 0; x < w; ++x, s += 4, d += 4) {
      // Only an exact match in all three colours lets the target show through, so the key must
      // have gone through the same adjustments as the source. Other pixels are copied with their
      // byte 0.
      if (s[1] != r || s[2] != g || s[3] != b) std::memcpy(d, s, 4);
    }
  }
  return 1;
}

}  // extern "C"

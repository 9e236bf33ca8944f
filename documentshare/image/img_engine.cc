#include "documentshare/image/img_engine.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "documentshare/image/img_dib.h"
#include "documentshare/image/img_internal.h"
#include "documentshare/include/hmf/kq/pd_compress.h"
#include "platform/gfx/image.h"

tagZipModule g_ZipModule = {};
tagJpegModule g_JpegModule = {};

namespace {

using platform::gfx::Image;

constexpr int kDefaultJpegQuality = 75;

// Entropy-coded data cannot hold FF D9 (an FF there is followed by 00 or a
// restart code), so a stream whose first scan is not followed by an end of
// image was cut short; the coder would fill the missing rows with grey.
bool EndsWithImageEnd(std::span<const uint8_t> d) {
  size_t pos = 2;
  while (pos + 4 <= d.size()) {
    if (d[pos] != 0xFF) return false;
    const uint8_t marker = d[pos + 1];
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (marker == 0xD9) return false;
    const size_t length = size_t(d[pos + 2]) << 8 | d[pos + 3];
    if (length < 2 || pos + 2 + length > d.size()) return false;
    pos += 2 + length;
    if (marker == 0xDA) break;
  }
  for (size_t i = pos; i + 1 < d.size(); ++i) {
    if (d[i] == 0xFF && d[i + 1] == 0xD9) return true;
  }
  return false;
}

void PutRgb(uint8_t*& o, uint8_t r, uint8_t g, uint8_t b) {
  o[0] = r, o[1] = g, o[2] = b;
  o += 3;
}

}  // namespace

extern "C" {

int InitZipEngine(int) {
  g_ZipModule = {};
  // Stored bitmaps are large: they are deflated at the fastest level.
  g_ZipModule.compress = &CompressFast;
  g_ZipModule.decompress = &GZIP_Decompress;
  g_ZipModule.initialised = 1;
  return 1;
}

void FreeZipEngine() { g_ZipModule.initialised = 0; }

uint8_t* ZipCompress(const uint8_t* bytes, uint32_t length, uint32_t* outSize) {
  if (outSize) *outSize = 0;
  if (!g_ZipModule.initialised || g_ZipModule.compress == nullptr || bytes == nullptr ||
      outSize == nullptr || length == 0)
    return nullptr;
  // deflate's own worst case for this length, plus the frame.
  unsigned long room = deflateBound(nullptr, length) + kPDFrameOverhead;
  uint8_t* work = static_cast<uint8_t*>(img::Alloc(room));
  if (work == nullptr) return nullptr;
  if (g_ZipModule.compress(bytes, work, length, &room) != 0 || room > UINT32_MAX) {
    std::free(work);
    return nullptr;
  }
  uint8_t* body = static_cast<uint8_t*>(img::Alloc(room));
  if (body) std::memcpy(body, work, room);
  std::free(work);
  if (body) *outSize = static_cast<uint32_t>(room);
  return body;
}

uint8_t* ZipDecompress(const uint8_t* body, uint32_t bodyLength, uint32_t expectedSize) {
  if (!g_ZipModule.initialised || g_ZipModule.decompress == nullptr || body == nullptr ||
      bodyLength < kPDFrameOverhead)
    return nullptr;
  uint8_t* out = static_cast<uint8_t*>(img::Alloc(expectedSize));
  if (out == nullptr) return nullptr;
  unsigned long size = expectedSize;
  if (g_ZipModule.decompress(body, out, bodyLength, &size) != 0 || size > expectedSize) {
    std::free(out);
    return nullptr;
  }
  std::memset(out + size, 0, expectedSize - size);
  return out;
}

uint32_t TestZipIsAcceptable(const uint8_t* rows, int32_t width, int32_t height, uint16_t bitCount) {
  if (rows == nullptr || width <= 0 || height <= 0) return 0;
  const uint64_t h = uint64_t(height);
  uint64_t sample = h >= 800 ? 100 : std::max<uint64_t>(h / 8, 32);
  sample = std::min(sample, h);
  const uint64_t rowBytes = DibRowBytes(width, bitCount);
  const uint64_t size = rowBytes * sample;
  if (size <= 1024) return 1;
  if (size > UINT32_MAX) return 0;
  uint32_t zipped = 0;
  uint8_t* z = ZipCompress(rows + rowBytes * ((h - sample) / 2), uint32_t(size), &zipped);
  if (z == nullptr) return 0;
  std::free(z);
  const uint64_t ratio = size / (uint64_t(zipped) + 1);
  if (h < 32 ? ratio < 8 : ratio <= 10) return 0;
  return uint32_t(std::min<uint64_t>(ratio, UINT32_MAX));
}

int InitJpegEngine(int) {
  g_JpegModule = {};
  g_JpegModule.initialised = 1;
  return 1;
}

void FreeJpegEngine() { g_JpegModule.initialised = 0; }

int ConvertWindowsDIBtoTrueColorJpegDIB(const uint8_t* rows, uint8_t* out, int32_t line, int32_t width,
                                        int32_t height, uint16_t bitCount, const uint8_t* palette) {
  if (rows == nullptr || out == nullptr || line < 0 || line >= height) return 0;
  const uint64_t rowBytes = DibRowBytes(width, bitCount);
  const uint8_t* src = rows + rowBytes * uint64_t(height - line - 1);
  uint8_t* o = out;
  switch (bitCount) {
    case 32:
      for (uint64_t i = 0; i + 4 <= rowBytes; i += 4) PutRgb(o, src[i + 2], src[i + 1], src[i]);
      return int(rowBytes / 4);
    case 24:
      for (uint64_t i = 0; i + 3 <= rowBytes; i += 3) PutRgb(o, src[i + 2], src[i + 1], src[i]);
      return int(rowBytes / 3);
    case 16:
      for (uint64_t i = 0; i + 2 <= rowBytes; i += 2) {
        const unsigned v = img::Le16(src + i);
        PutRgb(o, uint8_t(((v >> 10) & 31) * 8), uint8_t(((v >> 5) & 31) * 8), uint8_t((v & 31) * 8));
      }
      return int(rowBytes / 2);
    case 8:
      if (palette == nullptr) return 0;
      for (uint64_t i = 0; i < rowBytes; ++i) {
        const uint8_t* p = palette + 3 * src[i];
        PutRgb(o, p[0], p[1], p[2]);
      }
      return int(rowBytes);
    case 4:
      if (palette == nullptr) return 0;
      for (uint64_t i = 0; i < rowBytes; ++i) {
        const uint8_t* hi = palette + 3 * (src[i] >> 4);
        const uint8_t* lo = palette + 3 * (src[i] & 0x0F);
        PutRgb(o, hi[0], hi[1], hi[2]);
        PutRgb(o, lo[0], lo[1], lo[2]);
      }
      return int(rowBytes);
    default:
      return bitCount - 16;
  }
}

int ConvertJpegDIBtoWindowsDIB(int colorSpace, const uint8_t* row, uint8_t* rows, int32_t line,
                               int32_t width, int32_t height, uint16_t targetBitCount) {
  if (row == nullptr || rows == nullptr || line < 1 || line > height || width <= 0) return 0;
  if (targetBitCount != 16 && targetBitCount != 24 && targetBitCount != 32) return targetBitCount - 32;
  const uint64_t rowBytes = DibRowBytes(width, targetBitCount);
  uint8_t* dst = rows + rowBytes * uint64_t(height - line);
  const bool grey = colorSpace == 1;
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t* p = grey ? row + x : row + 3 * size_t(x);
    const uint8_t r = p[0], g = grey ? p[0] : p[1], b = grey ? p[0] : p[2];
    if (targetBitCount == 24) {
      dst[0] = b, dst[1] = g, dst[2] = r;
      dst += 3;
    } else if (targetBitCount == 32) {
      dst[0] = b, dst[1] = g, dst[2] = r, dst[3] = 0;
      dst += 4;
    } else {
      const unsigned v = (b / 8u) | (g / 8u) << 5 | (r / 8u) << 10;
      dst[0] = uint8_t(v), dst[1] = uint8_t(v >> 8);
      dst += 2;
    }
  }
  return width;
}

uint8_t* JpegCompressBitmap(const uint8_t* rows, int32_t width, int32_t height, uint16_t bitCount,
                            const uint8_t* palette, int quality, uint32_t* outSize) {
  if (outSize) *outSize = 0;
  if (!g_JpegModule.initialised || rows == nullptr || outSize == nullptr || width <= 0 || height <= 0 ||
      width > Image::kMaxSide || height > Image::kMaxSide ||
      uint64_t(width) * uint64_t(height) > Image::kMaxPixels)
    return nullptr;
  if (bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
  if (bitCount <= 8 && palette == nullptr) return nullptr;
  Image picture(width, height);
  std::vector<uint8_t> rgb(size_t(DibRowBytes(width, 24) + 96) * 2);
  std::span<uint8_t> px = picture.pixels();
  for (int32_t line = 0; line < height; ++line) {
    ConvertWindowsDIBtoTrueColorJpegDIB(rows, rgb.data(), line, width, height, bitCount, palette);
    uint8_t* o = px.data() + picture.stride() * size_t(line);
    for (int32_t x = 0; x < width; ++x, o += 4) {
      std::memcpy(o, &rgb[3 * size_t(x)], 3);
      o[3] = 255;
    }
  }
  const std::optional<std::vector<uint8_t>> jpeg =
      picture.EncodeJpeg(quality < 0 ? kDefaultJpegQuality : quality);
  if (!jpeg || jpeg->empty() || jpeg->size() > UINT32_MAX) return nullptr;
  uint8_t* out = static_cast<uint8_t*>(img::Alloc(jpeg->size()));
  if (out == nullptr) return nullptr;
  std::memcpy(out, jpeg->data(), jpeg->size());
  *outSize = uint32_t(jpeg->size());
  return out;
}

uint8_t* JpegDecompressBitmap(const uint8_t* bytes, uint32_t length, uint16_t targetBitCount) {
  if (!g_JpegModule.initialised || bytes == nullptr || length == 0) return nullptr;
  if (targetBitCount != 16 && targetBitCount != 24 && targetBitCount != 32) return nullptr;
  const std::span<const uint8_t> data(bytes, length);
  if (!EndsWithImageEnd(data)) return nullptr;
  if (targetBitCount == 24) {
    // Straight into the rows, which are all the buffer holds.
    const std::optional<Image::Info> info = Image::Sniff(data);
    if (!info || info->format != Image::Format::kJpeg) return nullptr;
    const uint64_t stride = DibRowBytes(info->width, 24), size = stride * uint64_t(info->height);
    uint8_t* out = static_cast<uint8_t*>(img::Alloc(size));
    if (out == nullptr) return nullptr;
    if (Image::DecodeJpegBgrBottomUp(data, out, size_t(stride), size_t(size))) {
      const size_t pixels = size_t(info->width) * 3;
      if (pixels < stride) {
        for (uint64_t y = 0; y < uint64_t(info->height); ++y) std::memset(out + stride * y + pixels, 0, size_t(stride) - pixels);
      }
      return out;
    }
    std::free(out);  // a CMYK stream goes the converting way below
  }
  const std::optional<Image> picture = Image::FromJpegData(data);
  if (!picture || picture->empty()) return nullptr;
  const int32_t w = picture->width(), h = picture->height();
  uint8_t* out = static_cast<uint8_t*>(img::Alloc0(DibRowBytes(w, 32) * uint64_t(h)));
  if (out == nullptr) return nullptr;
  std::vector<uint8_t> rgb(size_t(w) * 3);
  const std::span<const uint8_t> px = picture->pixels();
  for (int32_t line = 0; line < h; ++line) {
    const uint8_t* p = px.data() + picture->stride() * size_t(line);
    for (int32_t x = 0; x < w; ++x) std::memcpy(&rgb[3 * size_t(x)], p + 4 * size_t(x), 3);
    ConvertJpegDIBtoWindowsDIB(2, rgb.data(), out, line + 1, w, h, targetBitCount);
  }
  return out;
}

int ReadHeaderInfoFromJpg(const uint8_t* bytes, uint32_t length, int32_t* width, int32_t* height) {
  if (!g_JpegModule.initialised || bytes == nullptr || width == nullptr || height == nullptr) return 0;
  const std::optional<Image::Info> info = Image::Sniff(std::span<const uint8_t>(bytes, length));
  if (!info || info->format != Image::Format::kJpeg || info->width == 0 || info->height == 0) return 0;
  *width = info->width;
  *height = info->height;
  return 1;
}

}  // extern "C"

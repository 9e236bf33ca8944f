/*
 * Converts device-independent bitmaps between depths, to and from JPEG and gzip, and judges
 * whether a picture is worth zipping. The JPEG calls give the codec row callbacks and a context
 * struct on their own stack, so pixels are converted one row at a time with no second full picture
 * here. The JPEG calls, ZipCompress and ZipDecompress return null until their engine's Init call
 * has set its flag. The depth translators check, allocate and convert by themselves and need no
 * engine. Output lengths are written only on success.
 */
#include "appshare/tshapi/ts_image_engines.h"

#include <cstring>

#include "appshare/dlc/dlc.h"
#include "appshare/tshapi/ts_alloc.h"
#include "documentshare/include/hmf/kq/pd_compress.h"
#include "outside/playercontract/trace_front.h"
#include "platform/gfx/jpeg_memory.h"

int g_hJpegEngine = 0;
namespace tshare {
int g_ZipModule = 0;
}
int g_DLCModule = 0;
int g_pngEngine = 0;

namespace {

using ZipFunction = int (*)(const unsigned char*, unsigned char*, unsigned long, unsigned long*);
ZipFunction g_zipCompress = nullptr;
ZipFunction g_zipDecompress = nullptr;

// Rounds the row's bits up to whole 32-bit words, in 64 bits so that a large width cannot wrap. 3
// pixels at 24 bits are 72 bits, so 3 words or 12 bytes.
uint64_t Stride64(int64_t width, int bits) { return uint64_t((width * bits + 31) / 32) * 4; }

bool SaneSize(int width, int height) { return width > 0 && height > 0; }

// top_row counts from the top of the picture, while the rows are stored bottom first: with height
// 10, row 0 is the stored row 9. The caller keeps top_row within 0 to height - 1.
const uint8_t* DibRow(const uint8_t* bits, uint64_t stride, int height, int top_row) {
  return bits + uint64_t(height - 1 - top_row) * stride;
}

void* Allocate(uint64_t size) { return TShAllocMem(size); }

// ---- JPEG rows

struct EncodeRows {
  const uint8_t* bits;
  int width, height, bpp;
  const TSColorRGB* palette;
  uint64_t stride;
};

// Encoder callback: row 0 is the top of the picture, and rgb takes width * 3 bytes. The depth and
// palette were checked by JpegCompressBitmap, which is why the default case can stand for 24 and
// 32 bits.
void WindowsRowToRgb(void* context, int row, uint8_t* rgb) {
  const auto& e = *static_cast<const EncodeRows*>(context);
  const uint8_t* s = DibRow(e.bits, e.stride, e.height, row);
  for (int x = 0; x < e.width; ++x, rgb += 3) {
    switch (e.bpp) {
      case 4:
      case 8: {
        // With 4 bits the left pixel is in the high half of the byte: 0xA3 gives index 10, then 3.
        const unsigned index = e.bpp == 8 ? s[x] : (x & 1 ? s[x / 2] & 15 : s[x / 2] >> 4);
        rgb[0] = e.palette[index].red;
        rgb[1] = e.palette[index].green;
        rgb[2] = e.palette[index].blue;
        break;
      }
      case 16: {
        const unsigned w = unsigned(s[x * 2] | (s[x * 2 + 1] << 8));
        // The top three bits of each 5-bit field are repeated below it, so the full range is
        // reached: 31 becomes 255 and 16 becomes 132.
        rgb[0] = uint8_t(((w >> 7) & 0xF8) | ((w >> 12) & 7));
        rgb[1] = uint8_t(((w >> 2) & 0xF8) | ((w >> 7) & 7));
        rgb[2] = uint8_t(((w << 3) & 0xF8) | ((w >> 2) & 7));
        break;
      }
      default: {  // 24, 32
        const uint8_t* p = s + size_t(x) * (e.bpp / 8);
        rgb[0] = p[2];
        rgb[1] = p[1];
        rgb[2] = p[0];
        break;
      }
    }
  }
}

// Shared by the three decoder callbacks. bitmap stays null until StartBitmap has allocated it, and
// passes to the caller of JpegDecompressBitmap when decoding succeeds.
struct DecodeRows {
  int bpp, width, height;
  uint64_t stride;
  uint8_t* bitmap;
};

bool StartBitmap(void* context, int width, int height) {
  auto& d = *static_cast<DecodeRows*>(context);
  // The bitmap is the cached bitmap's: a picture of another size would be
  // drawn past its rows or leave some unset.
  if (width != d.width || height != d.height) return false;
  // The size allows for 32 more pixels in each row, but rows are written at d.stride, so the spare
  // bytes all lie after the last row. 10 pixels at 24 bits take 32 bytes a row, while 128 are
  // allocated.
  const uint64_t size = ((uint64_t(d.bpp) * (uint64_t(width) + 32) + 31) / 32) * uint64_t(height) * 4;
  d.bitmap = static_cast<uint8_t*>(Allocate(size));
  return d.bitmap != nullptr;
}

void RgbToWindowsRow(void* context, int line, const uint8_t* rgb) {
  auto& d = *static_cast<DecodeRows*>(context);
  uint8_t* t = d.bitmap + uint64_t(d.height - line) * d.stride;
  for (int x = 0; x < d.width; ++x, rgb += 3) {
    switch (d.bpp) {
      case 32: t[x * 4] = rgb[2], t[x * 4 + 1] = rgb[1], t[x * 4 + 2] = rgb[0], t[x * 4 + 3] = 0; break;
      case 24: t[x * 3] = rgb[2], t[x * 3 + 1] = rgb[1], t[x * 3 + 2] = rgb[0]; break;
      default: {  // 16
        // Keeps the top five bits of each colour and leaves bit 15 clear: pure red gives 0x7C00,
        // stored low byte first.
        const unsigned w = ((rgb[0] >> 3) << 10) | ((rgb[1] >> 3) << 5) | (rgb[2] >> 3);
        t[x * 2] = uint8_t(w), t[x * 2 + 1] = uint8_t(w >> 8);
        break;
      }
    }
  }
}

// JpegDecompressBitmap frees nothing itself when decoding fails, so the block from StartBitmap is
// released here. The pointer is cleared so that it cannot be used or freed again.
void AbandonBitmap(void* context) {
  auto& d = *static_cast<DecodeRows*>(context);
  TShFreeMem(d.bitmap);
  d.bitmap = nullptr;
}

}  // namespace

// Answers 0, where InitZipEngine and InitDLCEngine answer 1. The flag, not the result, is what the
// JPEG calls test.
int InitJpegEngine() {
  g_hJpegEngine = 1;
  return 0;
}
void FreeJpegEngine() { g_hJpegEngine = 0; }

int InitZipEngine() {
  g_zipCompress = &GZIP_Compress;
  g_zipDecompress = &GZIP_Decompress;
  g_ZipModule = 1;
  return 1;
}
// The function pointers stay set; clearing the flag is enough to make ZipCompress and
// ZipDecompress refuse.
void FreeZipEngine() { g_ZipModule = 0; }

namespace {
void (*g_dlcUninitialize)() = nullptr;
}  // namespace

int InitDLCEngine() {
  g_dlcUninitialize = &DLCUninitialize;
  DLCInitialize();
  g_DLCModule = 1;
  return 1;
}
void FreeDLCEngine() {
  // The pointer is null until InitDLCEngine has run, so freeing an engine that was never started
  // only clears the flag.
  if (g_dlcUninitialize) g_dlcUninitialize();
  g_DLCModule = 0;
}

void InitPNGEngine() { g_pngEngine = 0; }
int LoadPNGEngine() {
  g_pngEngine = 0;
  return 1;
}
void FreePNGEngine() { g_pngEngine = 0; }

uint32_t TSDibStride(int width, int bits) {
  if (width <= 0 || bits <= 0) return 0;
  // A row too long for 32 bits gives 0, the same answer as a width or depth that is not positive,
  // so callers have one value to test.
  const uint64_t stride = Stride64(width, bits);
  return stride > UINT32_MAX ? 0 : uint32_t(stride);
}

void* JpegCompressBitmap(const uint8_t* bits, int width, int height, int bpp, const TSColorRGB* palette, int quality,
                         uint32_t* compressed_size) {
  if (!g_hJpegEngine) {
    TNDDEBUG("g_hJpegEngine==NULL\n");
    return nullptr;
  }
  // Other depths would leave the rows unset; indexed ones need their palette.
  const bool known = bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  if (!bits || !compressed_size || !SaneSize(width, height) || !known || (bpp <= 8 && !palette)) return nullptr;
  // The job keeps a pointer to this local, so the rows and the caller's bitmap must stay in place
  // until JpegEncodeRgb returns.
  EncodeRows rows{bits, width, height, bpp, palette, Stride64(width, bpp)};
  platform::gfx::JpegEncodeJob job;
  job.width = width;
  job.height = height;
  job.quality = quality;
  job.row = WindowsRowToRgb;
  job.context = &rows;
  // The codec grows its output with the share allocator, which is what lets the caller release
  // job.data with TShFreeMem.
  job.allocator = {TShReallocMem, TShFreeMem};
  // A stream longer than 32 bits can describe counts as a failure, because *compressed_size could
  // not hold its length.
  if (!platform::gfx::JpegEncodeRgb(job) || job.size > UINT32_MAX) {
    TShFreeMem(job.data);
    return nullptr;
  }
  *compressed_size = uint32_t(job.size);
  return job.data;
}

void* JpegDecompressBitmap(const uint8_t* stream, uint32_t length, int bpp, int width, int height) {
  if (!g_hJpegEngine) return nullptr;
  if ((bpp != 16 && bpp != 24 && bpp != 32) || !SaneSize(width, height) || !stream) return nullptr;
  DecodeRows rows{bpp, width, height, Stride64(width, bpp), nullptr};
  platform::gfx::JpegDecodeJob job;
  job.data = stream;
  job.length = length;
  job.start = StartBitmap;
  job.row = RgbToWindowsRow;
  job.abandon = AbandonBitmap;
  job.context = &rows;
  if (!platform::gfx::JpegDecodeRgb(job)) {
    TNDDEBUG("\r\nJpeg encounters an error\r\n");
    return nullptr;
  }
  TNDDEBUG("Jpeg is decompressing, compressed size=%d, bitmapsize=%d", int(length),
           int(rows.stride * uint64_t(height)));
  return rows.bitmap;
}

void* ZipCompress(const uint8_t* data, uint32_t length, uint32_t* compressed_size) {
  if (!data || length == 0 || !compressed_size || !g_ZipModule || !g_zipCompress) return nullptr;
  // The 4096 spare bytes give data that does not shrink room to be coded, so that the size test
  // below can judge the result.
  const uint64_t capacity = uint64_t(length) + 4096;
  auto* out = static_cast<uint8_t*>(Allocate(capacity));
  if (!out) return nullptr;
  unsigned long size = static_cast<unsigned long>(capacity);
  // A result longer than its input is dropped, one of equal length is kept. Null therefore also
  // means that zipping did not pay, and the caller should be ready to use the data as it is.
  if (g_zipCompress(data, out, length, &size) != 0 || size > length) {
    TShFreeMem(out);
    return nullptr;
  }
  *compressed_size = uint32_t(size);
  return out;
}

void* ZipDecompress(const uint8_t* member, uint32_t length, uint32_t expected) {
  if (!member || length == 0 || expected == 0 || !g_ZipModule || !g_zipDecompress) return nullptr;
  auto* out = static_cast<uint8_t*>(Allocate(expected));
  if (!out) return nullptr;
  // size goes in as the capacity of out and comes back as the inflated length.
  unsigned long size = expected;
  // Fewer bytes than expected would leave the rest of the block unset.
  if (g_zipDecompress(member, out, length, &size) != 0 || size != expected) {
    TShFreeMem(out);
    return nullptr;
  }
  return out;
}

// Calls GZIP_Decompress directly, so it works whether or not InitZipEngine has run. A member
// shorter than the buffer is a success too; the caller must read *size to learn how much was
// filled.
int ZipDecompressInto(const uint8_t* member, uint32_t length, uint8_t* dest, uint32_t* size) {
  if (size == nullptr) return -5;
  unsigned long inflated = *size;
  const int result = GZIP_Decompress(member, dest, length, &inflated);
  if (result == 0) *size = uint32_t(inflated);
  return result;
}

// Answers 0 for no, 1 for yes without a measurement, or the measured compression ratio. Pictures
// of at most 256 colours, of at most 4 rows or with a small sample pass at once; for the others a
// band from the middle is zipped as a trial.
uint32_t TestZipIsAcceptable(const uint8_t* bits, int width, int height, int bpp) {
  if (bpp <= 8) return 1;
  if (!bits || !SaneSize(width, height) || (bpp != 16 && bpp != 24 && bpp != 32)) return 0;
  const uint64_t stride = Stride64(width, bpp);
  const int step = bpp / 8;
  uint32_t colours[256];
  int count = 0;
  bool have_previous = false;
  uint32_t previous = 0;
  bool overflow = false;
  for (int y = 0; y < height && !overflow; ++y) {
    const uint8_t* row = bits + uint64_t(y) * stride;
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + size_t(x) * step;
      // The fourth byte of a 32-bit pixel is left out, so differences in it do not count as new
      // colours.
      const uint32_t c = step == 2 ? uint32_t(p[0] | (p[1] << 8)) : uint32_t(p[0] | (p[1] << 8) | (p[2] << 16));
      // Runs of one colour skip the table search, which is linear and can cost 256 comparisons a
      // pixel.
      if (have_previous && c == previous) continue;
      have_previous = true;
      previous = c;
      bool found = false;
      for (int i = 0; i < count && !found; ++i) found = colours[i] == c;
      if (found) continue;
      // The 257th different colour ends the count; the rest of the picture is not read.
      if (count == 256) {
        overflow = true;
        break;
      }
      colours[count++] = c;
    }
  }
  if (!overflow || height <= 4) return 1;
  const int band = height < 32 ? height : 32;
  const uint64_t band_bytes = uint64_t(band) * stride;
  if (band_bytes <= 1024) return 1;
  if (band_bytes > UINT32_MAX) return 0;
  uint32_t compressed = 0;
  // The band is centred: with height 100 it starts at stored row 34. ZipCompress also returns null
  // when the zip engine is off or the band grows, and both count as no.
  void* z = ZipCompress(bits + uint64_t((height - band) / 2) * stride, uint32_t(band_bytes), &compressed);
  if (!z) return 0;
  TShFreeMem(z);
  if (compressed == 0) return 0;
  const uint64_t ratio = band_bytes / compressed;
  // The division drops the fraction: a band of 19200 bytes zipped to 1700 gives 11 and passes,
  // zipped to 1800 it gives 10 and fails. Pictures under 32 rows need only 8.
  const uint64_t least = height >= 32 ? 11 : 8;
  return ratio < least ? 0 : uint32_t(ratio);
}

void* TranslateTo32BitColorImage(const uint8_t* bits, int width, int height, int bpp, const TSColorRGB* palette,
                                 uint32_t* size) {
  if (!bits || !size || !SaneSize(width, height)) return nullptr;
  if (bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  if (bpp <= 8 && !palette) return nullptr;
  const uint64_t out_size = uint64_t(width) * 4 * uint64_t(height);
  if (out_size > UINT32_MAX) return nullptr;
  // Rows are packed at width * 4, so the 128 extra bytes per row are spare room at the end and are
  // not part of *size.
  auto* out = static_cast<uint8_t*>(Allocate((uint64_t(width) * 4 + 128) * uint64_t(height)));
  if (!out) return nullptr;
  const uint64_t stride = Stride64(width, bpp);
  // Only the full value 31 is widened to 255, so white stays white; 30 becomes 240.
  auto widen = [](unsigned field) { return uint8_t(field == 31 ? 255 : field << 3); };
  for (int i = 0; i < height; ++i) {
    // Reading from the top while writing forward turns the picture over: the result has its top
    // row first, unlike the input.
    const uint8_t* s = DibRow(bits, stride, height, i);
    uint8_t* t = out + uint64_t(i) * width * 4;
    for (int x = 0; x < width; ++x, t += 4) {
      if (bpp <= 8) {
        const unsigned index = bpp == 8 ? s[x] : (x & 1 ? s[x / 2] & 15 : s[x / 2] >> 4);
        t[0] = palette[index].blue, t[1] = palette[index].green, t[2] = palette[index].red;
      } else if (bpp == 16) {
        const unsigned w = unsigned(s[x * 2] | (s[x * 2 + 1] << 8));
        t[0] = widen(w & 31), t[1] = widen((w >> 5) & 31), t[2] = widen((w >> 10) & 31);
      } else {
        const uint8_t* p = s + size_t(x) * (bpp / 8);
        t[0] = p[0], t[1] = p[1], t[2] = p[2];
      }
      t[3] = 255;
    }
  }
  *size = uint32_t(out_size);
  return out;
}

void* TranslateTo16BitColorImage(const uint8_t* bits, int width, int height, int bpp, const TSColorRGB* palette,
                                 uint32_t* size) {
  if (!bits || !size || !SaneSize(width, height)) return nullptr;
  if (bpp != 4 && bpp != 8 && bpp != 16) return nullptr;
  if (bpp <= 8 && !palette) return nullptr;
  const uint64_t out_size = uint64_t(width) * 2 * uint64_t(height);
  if (out_size > UINT32_MAX) return nullptr;
  // Output rows are top first and not padded: 3 pixels take 6 bytes here, against a stride of 8 in
  // the source. The 64 extra bytes per row are left out of *size.
  auto* out = static_cast<uint8_t*>(Allocate((uint64_t(width) * 2 + 64) * uint64_t(height)));
  if (!out) return nullptr;
  const uint64_t stride = Stride64(width, bpp);
  for (int i = 0; i < height; ++i) {
    const uint8_t* s = DibRow(bits, stride, height, i);
    uint8_t* t = out + uint64_t(i) * width * 2;
    if (bpp == 16) {
      std::memcpy(t, s, size_t(width) * 2);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const unsigned index = bpp == 8 ? s[x] : (x & 1 ? s[x / 2] & 15 : s[x / 2] >> 4);
      const TSColorRGB& c = palette[index];
      const unsigned w = ((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3);
      t[x * 2] = uint8_t(w), t[x * 2 + 1] = uint8_t(w >> 8);
    }
  }
  *size = uint32_t(out_size);
  return out;
}

namespace {

// Takes rows packed without padding and writes them in reverse order at a padded stride. Given the
// top-first result of TranslateTo32BitColorImage or TranslateTo16BitColorImage, it yields a
// bottom-up bitmap again.
template <typename Pixel>
void* To24(const uint8_t* pixels, int width, int height, uint32_t* size, int in_bytes, Pixel pixel) {
  if (!pixels || !size || !SaneSize(width, height)) return nullptr;
  const uint64_t stride = Stride64(width, 24);
  const uint64_t out_size = stride * uint64_t(height);
  if (out_size > UINT32_MAX) return nullptr;
  auto* out = static_cast<uint8_t*>(Allocate(out_size));
  if (!out) return nullptr;
  // Clears the padding, which the pixel loop does not write: 5 pixels fill 15 bytes of a 16-byte
  // row.
  std::memset(out, 0, size_t(out_size));
  const uint64_t in_stride = uint64_t(width) * in_bytes;
  for (int i = 0; i < height; ++i) {
    const uint8_t* s = DibRow(pixels, in_stride, height, i);
    uint8_t* t = out + uint64_t(i) * stride;
    for (int x = 0; x < width; ++x) pixel(s + size_t(x) * in_bytes, t + size_t(x) * 3);
  }
  *size = uint32_t(out_size);
  return out;
}

}  // namespace

void* Translate32BitColorTo24BitColorImage(const uint8_t* pixels, int width, int height, uint32_t* size) {
  return To24(pixels, width, height, size, 4,
              [](const uint8_t* s, uint8_t* t) { t[0] = s[0], t[1] = s[1], t[2] = s[2]; });
}

void* Translate16BitColorTo24BitColorImage(const uint8_t* pixels, int width, int height, uint32_t* size) {
  return To24(pixels, width, height, size, 2, [](const uint8_t* s, uint8_t* t) {
    const unsigned w = unsigned(s[0] | (s[1] << 8));
    // The fields are only shifted, so 31 becomes 248 here, not 255 as in
    // TranslateTo32BitColorImage.
    t[0] = uint8_t((w >> 7) & 0xF8), t[1] = uint8_t((w >> 2) & 0xF8), t[2] = uint8_t((w << 3) & 0xFF);
  });
}

// A plain byte sum modulo 2^32. The order of the bytes does not matter: 1, 2 and 2, 1 both give 3.
uint32_t CalcCheckSum(const uint8_t* data, uint32_t length) {
  if (!data) return 0;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < length; ++i) sum += data[i];
  return sum;
}

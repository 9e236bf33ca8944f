// Stored bitmap bodies, run-length bitmaps and JPEG streams from outside.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "documentshare/image/img_codec.h"
#include "documentshare/image/img_engine.h"
#include "fuzz/documentshare/image/codec_input.h"

namespace {

// Takes a little-endian value and moves the caller's cursor past it. With a single byte left it
// returns 0 and drops that byte, so the later fields read as 0 and the body is empty.
uint16_t Get16(const uint8_t*& p, size_t& n) {
  if (n < 2) {
    n = 0;
    return 0;
  }
  const uint16_t v = uint16_t(p[0] | p[1] << 8);
  p += 2, n -= 2;
  return v;
}

uint8_t Get8(const uint8_t*& p, size_t& n) {
  if (n < 1) return 0;
  --n;
  return *p++;
}

void Stored(const uint8_t* p, size_t n) {
  // The modulo gives 0 to 511: an input of 512 becomes 0, so empty sides are tried too.
  const int32_t w = int32_t(Get16(p, n) % (codec_fuzz::kMaxSide + 1));
  const int32_t h = int32_t(Get16(p, n) % (codec_fuzz::kMaxSide + 1));
  const uint16_t bits = Get8(p, n);
  const uint8_t method = Get8(p, n);
  // std::min takes n by reference and so compares with what is left after the length itself was
  // read. A length of 500 with 20 bytes left becomes 20, and the body is then empty.
  const size_t paletteLength = std::min<size_t>(Get16(p, n), n);
  // Exactly sized copies, so a read past either is caught.
  std::vector<uint8_t> palette(p, p + paletteLength);
  std::vector<uint8_t> body(p + paletteLength, p + n);
  uint16_t outBits = 0;
  uint8_t* outPalette = nullptr;
  uint8_t* rows = nullptr;
  uint32_t outPaletteLength = 0, rowsLength = 0;
  // Zero means success here, whereas DecompressWindowsDIB below is tested for non-zero.
  if (DecompressBitmap(w, h, bits, palette.empty() ? nullptr : palette.data(), uint32_t(palette.size()),
                       body.empty() ? nullptr : body.data(), uint32_t(body.size()), method, &outBits, &outPalette,
                       &outPaletteLength, &rows, &rowsLength) == 0) {
    // Everything the caller is told it may read.
    volatile uint8_t sink = 0;
    // A read every 61 bytes samples the rows cheaply. The read of the last byte after it checks
    // that the reported length is really there, and the volatile sink keeps the reads from being
    // optimised away.
    for (uint32_t i = 0; i < rowsLength; i += 61) sink = sink + rows[i];
    if (rowsLength) sink = sink + rows[rowsLength - 1];
    if (outPaletteLength) sink = sink + outPalette[outPaletteLength - 1];
  }
  std::free(outPalette);
  std::free(rows);
  tagBITMAPINFO* info = nullptr;
  if (DecompressWindowsDIB(w, h, bits, palette.empty() ? nullptr : palette.data(), uint32_t(palette.size()),
                           body.empty() ? nullptr : body.data(), uint32_t(body.size()), method, &info, &rows)) {
    volatile uint8_t sink = rows[info->bmiHeader.biSizeImage - 1];
    (void)sink;
  }
  std::free(info);
  std::free(rows);
}

void Rle(const uint8_t* p, size_t n, bool fourBit) {
  struct {
    tagBITMAPINFOHEADER h;
    tagRGBQUAD colours[16];
  } dib{};
  dib.h.biSize = 40;
  dib.h.biWidth = int32_t(Get16(p, n) % (codec_fuzz::kMaxSide + 1));
  dib.h.biHeight = int32_t(Get16(p, n) % (codec_fuzz::kMaxSide + 1));
  dib.h.biBitCount = fourBit ? 4 : 8;
  dib.h.biCompression = fourBit ? kBI_RLE4 : kBI_RLE8;
  // On the way in this is the length of the run-length data. After decoding, the same field is
  // taken as the length of the returned rows.
  dib.h.biSizeImage = uint32_t(n);
  std::vector<uint8_t> data(p, p + n);
  auto* info = reinterpret_cast<tagBITMAPINFO*>(&dib);
  // An empty vector may give a null data(), so the decoder gets a valid pointer instead.
  const uint8_t* bytes = data.empty() ? reinterpret_cast<const uint8_t*>("") : data.data();
  uint8_t* rows = fourBit ? DecodeRLE4Bitmap(info, bytes) : DecodeRLE8Bitmap(info, bytes);
  if (rows) {
    volatile uint8_t sink = rows[dib.h.biSizeImage - 1];
    (void)sink;
  }
  std::free(rows);
}

void Jpeg(const uint8_t* p, size_t n) {
  std::vector<uint8_t> data(p, p + n);
  if (data.empty()) return;
  int32_t w = 0, h = 0;
  if (!ReadHeaderInfoFromJpg(data.data(), uint32_t(n), &w, &h)) return;
  // The header alone tells the size, so large pictures are dropped before any decoding. The
  // product is taken in 64 bits, and 1024 x 1024 is the largest square let through.
  if (uint64_t(w) * uint64_t(h) > (uint64_t(1) << 20)) return;
  std::free(JpegDecompressBitmap(data.data(), uint32_t(n), 24));
  uint16_t bits = 0;
  uint8_t* palette = nullptr;
  uint8_t* rows = nullptr;
  uint32_t paletteLength = 0, rowsLength = 0;
  // Sends the same stream through the stored-bitmap entry, with the sides its own header gave.
  if (DecompressBitmap(w, h, 24, nullptr, 0, data.data(), uint32_t(n), kBitmapJpeg, &bits, &palette, &paletteLength,
                       &rows, &rowsLength) == 0) {
    volatile uint8_t sink = rows[rowsLength - 1];
    (void)sink;
  }
  std::free(palette);
  std::free(rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A function-local static runs the set-up once, on the first input, before any decoder is
  // called.
  static const int engines = InitImageEngine(0);
  (void)engines;
  if (size < 1) return 0;
  // Any first byte picks a road: 5 % 4 is 1, an 8-bit run-length input.
  switch (data[0] % codec_fuzz::kRoads) {
    case codec_fuzz::kStored: Stored(data + 1, size - 1); break;
    case codec_fuzz::kRle8: Rle(data + 1, size - 1, false); break;
    case codec_fuzz::kRle4: Rle(data + 1, size - 1, true); break;
    default: Jpeg(data + 1, size - 1); break;
  }
  return 0;
}

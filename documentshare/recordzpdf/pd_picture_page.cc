/*
 * Turns JPEG files, packed DIBs and decoded pixels into picture pages. Each Add function validates
 * its input, builds a bitmap header and calls ImportPicture, which makes one source-copy transfer
 * over the whole page and sizes the importing page to match. Validation has to come first, because
 * the converters behind ConvertBitBlt take the sizes in the header at their word. The GetCGImage
 * functions decode files or bytes into an image, which PDPixelImageOf presents in the form
 * AddPixMapPageFromCGImage takes. The Add functions return the record's id, or 0 on failure.
 */
#include "documentshare/recordzpdf/pd_picture_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/image/img_codec.h"
#include "documentshare/image/img_engine.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/recordzpdf/pd_bitblt_convert.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/encoding.h"
#include "platform/base/file_io.h"

namespace {

constexpr size_t kHeaderBytes = 40;
// Three 32-bit colour masks, which follow the header of a bit-field bitmap.
constexpr size_t kMaskBytes = 12;
// The colour table a copied header carries: 2^8 entries, all any depth
// the store takes can index.
constexpr size_t kMaxTableBytes = 4 * 256;

// The transfer every picture page makes, then the page frame.
unsigned long ImportPicture(int64_t width, int64_t height, unsigned char kind, tagBITMAPINFO* header,
                            unsigned char* pixels, CPDDocument* document, CPDShapeGeneral* shape) {
  // One size serves both the transfer and the page frame, so the picture covers the page exactly.
  const tagPOINT frame = PDPictureFrameTwips(width, height);
  const unsigned long id =
      ConvertBitBlt(tagPOINT{0, 0}, tagSIZE{frame.x, frame.y}, 0, 0, kPDRopSrcCopy, kPDBrushDIBPatternPacked,
                    nullptr, tagPOINT{0, 0}, kind, header, pixels, document, shape);
  // The frame is set whatever the transfer returned, so only the id tells whether the picture was
  // added.
  if (CPDWbPage* page = document->GetImportingPage()) {
    page->SetPageFrame(static_cast<unsigned short>(frame.x), static_cast<unsigned short>(frame.y));
  }
  return id;
}

// JPEG stores its lengths high byte first: 01 10 is 272.
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// These markers have no length field; reading one would take the following bytes for a segment
// size.
bool IsStandalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

// The result points into the image's own pixels, so the image must outlive it and stay unchanged.
PDPixelImage PDPixelImageOf(const platform::gfx::Image& image) {
  return PDPixelImage{image.pixels().data(), image.pixels().size(), image.width(), image.height(),
                      image.stride()};
}

void ImgDPtoTWIPS(tagPOINT* point) {
  if (point == nullptr) return;
  // Truncation goes toward zero, so a fraction of a twip is lost, never rounded up.
  point->x = static_cast<int32_t>(std::trunc(point->x * kPDTwipsPerPixel));
  point->y = static_cast<int32_t>(std::trunc(point->y * kPDTwipsPerPixel));
}

tagPOINT PDPictureFrameTwips(int64_t width, int64_t height) {
  // Sides are bounded before they are narrowed to 32 bits. A refused size gives a frame of 0 by 0.
  if (width <= 0 || height <= 0 || width > kPDMaxPictureSide || height > kPDMaxPictureSide) return {0, 0};
  tagPOINT corner{static_cast<int32_t>(width), static_cast<int32_t>(height)};
  tagPOINT origin{0, 0};
  ImgDPtoTWIPS(&corner);
  ImgDPtoTWIPS(&origin);
  long w = corner.x - origin.x;
  long h = corner.y - origin.y;
  // Taken before either side is limited, so it still holds the picture's true proportions.
  const float r = static_cast<float>(w) / static_cast<float>(h);
  if (w > kPDMaxPageTwips || h > kPDMaxPageTwips) {
    // The longer side becomes the limit and the other follows the ratio: twice as wide as high
    // gives the full limit by half of it. Equal sides take the second branch, where a ratio of 1
    // leaves a square.
    if (w > h) {
      w = kPDMaxPageTwips;
      h = static_cast<long>(std::trunc(static_cast<double>(kPDMaxPageTwips) / r));
    } else {
      w = static_cast<long>(std::trunc(static_cast<float>(kPDMaxPageTwips) * r));
      h = kPDMaxPageTwips;
    }
  }
  return tagPOINT{static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

// Walks the marker structure without decoding any pixels, because the transfer stores the bytes as
// they are and would keep a cut-off file just the same. Bytes after the end marker are not looked
// at.
bool PDJpegIsComplete(const uint8_t* d, size_t length) {
  if (d == nullptr || length < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  size_t pos = 2;
  bool scanned = false;
  for (;;) {
    if (pos >= length || d[pos] != 0xFF) return false;
    while (pos < length && d[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= length) return false;
    const uint8_t marker = d[pos++];
    // The end marker counts only after a scan, so FF D8 FF D9 alone is not complete.
    if (marker == 0xD9) return scanned;
    // A stuffed zero belongs inside scan data, which the inner loop handles; between segments it
    // is an error.
    if (marker == 0x00) return false;
    if (IsStandalone(marker)) continue;
    if (length - pos < 2) return false;
    const size_t segment = Be16(d + pos);
    // The length counts its own two bytes, so less than 2 is invalid. Comparing with what is left,
    // not adding to pos, cannot overflow.
    if (segment < 2 || segment > length - pos) return false;
    pos += segment;
    if (marker != 0xDA) continue;
    scanned = true;
    // Entropy-coded data up to the next marker: FF 00 is a stuffed byte,
    // FF D0..D7 a restart, FF FF a fill byte.
    for (;;) {
      const void* ff = pos < length ? std::memchr(d + pos, 0xFF, length - pos) : nullptr;
      if (ff == nullptr) return false;
      pos = static_cast<size_t>(static_cast<const uint8_t*>(ff) - d);
      // An FF as the last byte has no marker code behind it, so the data was cut short.
      if (pos + 1 >= length) return false;
      const uint8_t next = d[pos + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        pos += 2;
      } else if (next == 0xFF) {
        // One step only: the second FF may itself begin the marker.
        ++pos;
      } else {
        // pos stays on the FF, where the outer loop expects a marker. A progressive file passes
        // here after each scan and goes on to further tables and scans.
        break;
      }
    }
  }
}

// Checks that header, colour table and pixels all lie within length and tells where they are.
// Every size is computed in 64 bits and compared with the bytes left, so large header values
// cannot wrap into a passing one.
std::optional<PDPackedDIBLayout> PDCheckPackedDIB(const uint8_t* data, size_t length) {
  if (data == nullptr || length < kHeaderBytes) return std::nullopt;
  tagBITMAPINFOHEADER h;
  // Copied out because the data may not be aligned for the header type.
  std::memcpy(&h, data, kHeaderBytes);
  const int64_t width = h.biWidth;
  const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
  if (width <= 0 || height == 0 || width > kPDMaxPictureSide || height > kPDMaxPictureSide ||
      uint64_t(width) * uint64_t(height) > kMaxStoredPixels)
    return std::nullopt;
  const unsigned bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  switch (h.biCompression) {
    case kBI_RGB: break;
    case kBI_RLE8:
    case kBI_RLE4:
      // Run-length rows are bottom-up only.
      if (bits != (h.biCompression == kBI_RLE8 ? 8u : 4u) || h.biHeight < 0) return std::nullopt;
      break;
    case kBI_BITFIELDS:
      if (bits != 16 && bits != 32) return std::nullopt;
      break;
    default: return std::nullopt;
  }
  // The entry count comes from the file and may exceed what the depth can index; it is honoured
  // here because it decides where the pixels start.
  const uint64_t entries = bits <= 8 ? (h.biClrUsed != 0 ? uint64_t(h.biClrUsed) : uint64_t(1) << bits) : 0;
  const uint64_t table = 4 * entries;
  if (table > length - kHeaderBytes) return std::nullopt;
  const uint64_t rest = length - kHeaderBytes - table;
  uint64_t pixels = 0;
  if (h.biCompression == kBI_RLE8 || h.biCompression == kBI_RLE4) {
    // The length of run-length data does not follow from the sides, so a header that leaves it at
    // 0 is refused.
    pixels = h.biSizeImage;
    if (pixels == 0) return std::nullopt;
  } else {
    // Rows are padded to four bytes: at 24 bits a width of 10 takes 32 bytes, so two rows need 64.
    pixels = DibRowBytes(width, bits) * uint64_t(height);
    // The masks are counted with the pixels, so pixel_offset is 40 here and points at the masks,
    // not at the first row.
    if (h.biCompression == kBI_BITFIELDS) pixels += kMaskBytes;
  }
  if (pixels > rest) return std::nullopt;
  return PDPackedDIBLayout{width, height, size_t(table), size_t(kHeaderBytes + table), size_t(pixels)};
}

unsigned long AddJpgPageFromMemory(const char* data, unsigned long length, CPDDocument* document,
                                   CPDShapeGeneral* shape) {
  // The length has to fit the header's 32-bit byte count.
  if (data == nullptr || document == nullptr || shape == nullptr || length > UINT32_MAX) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  int32_t width = 0, height = 0;
  // The sides come from the JPEG itself, so the frame and the stored record match its data.
  if (!ReadHeaderInfoFromJpg(bytes, static_cast<uint32_t>(length), &width, &height)) return 0;
  if (!PDJpegIsComplete(bytes, length)) return 0;
  tagBITMAPINFO header{};
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = height;
  header.bmiHeader.biSizeImage = static_cast<uint32_t>(length);
  // The transfer copies the bytes; the caller keeps its buffer.
  return ImportPicture(width, height, kPDImageJPEG, &header,
                       const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(data)), document,
                       shape);
}

unsigned long AddBmpPageFromMemory(const char* data, unsigned long length, CPDDocument* document,
                                   CPDShapeGeneral* shape) {
  if (document == nullptr || shape == nullptr) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  // This also refuses null data.
  const std::optional<PDPackedDIBLayout> layout = PDCheckPackedDIB(bytes, length);
  if (!layout) return 0;
  // The converters change the header in place and read a whole colour
  // table (and bit-field masks after the header): they get a copy of their
  // own, never the caller's bytes.
  std::vector<uint8_t> header(kHeaderBytes + kMaxTableBytes + kMaskBytes, 0);
  // A table of 300 entries is cut to 1024 copied bytes, while pixel_offset still skips all 1200
  // and gives 1240. A shorter table leaves zeroed entries behind it.
  const size_t table = std::min(layout->table_bytes, kMaxTableBytes);
  std::memcpy(header.data(), bytes, kHeaderBytes + table);
  auto* info = reinterpret_cast<tagBITMAPINFO*>(header.data());
  // A bit-field bitmap has no colour table, so the masks go in its place right behind the header.
  if (info->bmiHeader.biCompression == kBI_BITFIELDS)
    std::memcpy(header.data() + kHeaderBytes, bytes + kHeaderBytes, kMaskBytes);
  return ImportPicture(layout->width, layout->height, kPDImageDIB, info,
                       const_cast<unsigned char*>(bytes + layout->pixel_offset), document, shape);
}

// Builds a bottom-up 24-bit DIB from pixels of four bytes. With packed set, header and rows share
// one block and only the header is to be freed; otherwise both are. Returns 0, or -1 with both
// outputs null once the output pointers themselves are valid.
int MacPixmap2WinBitmapBmiandBits(const PDPixelImage& image, tagBITMAPINFO** header, unsigned char** bits,
                                  int packed, int alphaLast) {
  if (header == nullptr || bits == nullptr) return -1;
  *header = nullptr;
  *bits = nullptr;
  const int64_t w = image.width, h = image.height;
  if (image.pixels == nullptr || w <= 0 || h <= 0 || w > kPDMaxPictureSide || h > kPDMaxPictureSide ||
      uint64_t(w) * uint64_t(h) > kMaxStoredPixels)
    return -1;
  const uint64_t rowPixels = uint64_t(w) * 4;
  if (image.bytes_per_row < rowPixels) return -1;
  // The last row needs only its pixels, not its padding: 10 pixels wide, 64 bytes a row and 3 rows
  // need 128 + 40 = 168 bytes.
  if (uint64_t(image.bytes_per_row) * uint64_t(h - 1) > image.size ||
      image.size - uint64_t(image.bytes_per_row) * uint64_t(h - 1) < rowPixels)
    return -1;
  const uint64_t stride = DibRowBytes(w, 24);
  const uint64_t total = stride * uint64_t(h);
  unsigned char* rows = nullptr;
  tagBITMAPINFO* info = nullptr;
  // Every pixel byte is written below; only the header and the padding
  // at the rows' ends are cleared.
  if (packed) {
    auto* block = static_cast<unsigned char*>(PDAllocMem(kHeaderBytes + total));
    if (block == nullptr) return -1;
    std::memset(block, 0, kHeaderBytes);
    info = reinterpret_cast<tagBITMAPINFO*>(block);
    rows = block + kHeaderBytes;
  } else {
    info = static_cast<tagBITMAPINFO*>(PDAllocMem0(sizeof(tagBITMAPINFO)));
    rows = static_cast<unsigned char*>(PDAllocMem(total));
    // One allocation may have succeeded alone, so both are released.
    if (info == nullptr || rows == nullptr) {
      PDFreeMem(info);
      PDFreeMem(rows);
      return -1;
    }
  }
  tagBITMAPINFOHEADER& hd = info->bmiHeader;
  hd.biSize = 40;
  hd.biWidth = static_cast<int32_t>(w);
  hd.biHeight = static_cast<int32_t>(h);
  hd.biPlanes = 1;
  hd.biBitCount = 24;
  hd.biCompression = kBI_RGB;
  hd.biSizeImage = static_cast<uint32_t>(total);
  hd.biXPelsPerMeter = 0x500000;
  hd.biYPelsPerMeter = 0x500000;
  // Blue, green, red from R, G, B, A (bytes 2, 1, 0) or A, R, G, B (3, 2, 1),
  // or from the low three bytes of a native word.
  const size_t b = alphaLast ? 2 : 3, g = alphaLast ? 1 : 2, r = alphaLast ? 0 : 1;
  // Zero to three bytes: a width of 10 has 30 bytes of colour in a row of 32, which leaves 2.
  const size_t padding = size_t(stride - uint64_t(w) * 3);
  for (int64_t i = 0; i < h; ++i) {
    // A positive height means the bottom row comes first, so the source is read from its last row
    // upward.
    const uint8_t* s = image.pixels + size_t(h - 1 - i) * image.bytes_per_row;
    unsigned char* d = rows + size_t(i) * stride;
    if (padding != 0) std::memset(d + size_t(w) * 3, 0, padding);
    if (image.native_words) {
      for (int64_t x = 0; x < w; ++x, s += 4, d += 3) {
        uint32_t word;
        // Copied because a row need not be aligned for words. The word 0xFF204060 writes 60, 40,
        // 20, which is blue, green, red.
        std::memcpy(&word, s, 4);
        d[0] = static_cast<unsigned char>(word);
        d[1] = static_cast<unsigned char>(word >> 8);
        d[2] = static_cast<unsigned char>(word >> 16);
      }
      continue;
    }
    for (int64_t x = 0; x < w; ++x, s += 4, d += 3) {
      d[0] = s[b];
      d[1] = s[g];
      d[2] = s[r];
    }
  }
  *header = info;
  *bits = rows;
  return 0;
}

// The unnamed int is ignored.
unsigned long AddPixMapPageFromCGImage(const PDPixelImage& image, int, CPDDocument* document,
                                       CPDShapeGeneral* shape, int alphaLast) {
  if (document == nullptr || shape == nullptr) return 0;
  tagBITMAPINFO* header = nullptr;
  unsigned char* bits = nullptr;
  // Unpacked, so header and bits are two blocks and both are freed below.
  if (MacPixmap2WinBitmapBmiandBits(image, &header, &bits, 0, alphaLast) != 0) return 0;
  // The stored bitmap is built from buffers the codec makes, so the header and rows can be freed
  // whether or not this succeeds.
  const unsigned long id = ImportPicture(image.width, image.height, kPDImageDIB, header, bits, document, shape);
  PDFreeMem(header);
  PDFreeMem(bits);
  return id;
}

// Returns 1 on success. On failure it returns 0 and leaves the caller's image as it was.
int GetCGImageFromImageData(std::span<const uint8_t> data, platform::gfx::Image* image) {
  if (image == nullptr) return 0;
  std::optional<platform::gfx::Image> decoded = platform::gfx::Image::FromData(data);
  if (!decoded || decoded->empty()) return 0;
  *image = std::move(*decoded);
  return 1;
}

int GetCGImageFromImageFile(const wchar_t* path, platform::gfx::Image* image) {
  if (path == nullptr || image == nullptr) return 0;
  std::string utf8;
  if (!platform::text::WideToUtf8(path, utf8) || utf8.empty()) return 0;
  std::vector<uint8_t> bytes;
  // The size limit bounds how much of a file is loaded before anything is decoded.
  if (!platform::ReadFile(utf8, kPDMaxPictureFileBytes, bytes)) return 0;
  return GetCGImageFromImageData(bytes, image);
}

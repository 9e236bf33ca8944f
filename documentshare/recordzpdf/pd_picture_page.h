// Pictures as document pages: JPEG bytes, packed Windows bitmaps and
// 4-byte-a-pixel images become one bitmap-transfer record in a general
// shape, and the document's importing page is sized to the picture in
// twips (17.7165 a pixel, the longer side at most 32768, the aspect kept).
//
// The pictures come from presenters' files: every header, table, row and
// stride is checked against the bytes given before anything is read, and
// what does not hold together is refused (0) with the page left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "documentshare/image/img_dib.h"
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "platform/gfx/image.h"

class CPDDocument;
class CPDShapeGeneral;

// Rows of 4 bytes a pixel from the top, bytes_per_row apart, in pixels of
// size bytes: R, G, B, A when alpha comes last, else A, R, G, B; or, with
// native_words, one native 32-bit word 0xAARRGGBB a pixel (what the
// platform's bitmaps hold), whichever way alpha is said to come.
struct PDPixelImage {
  const uint8_t* pixels = nullptr;
  size_t size = 0;
  int64_t width = 0;
  int64_t height = 0;
  size_t bytes_per_row = 0;
  bool native_words = false;
};
// A view of an image's pixels (R, G, B, A; alpha last).
PDPixelImage PDPixelImageOf(const platform::gfx::Image& image);

// Twips a pixel, and the longest side a page may have.
constexpr double kPDTwipsPerPixel = 17.7165;
constexpr long kPDMaxPageTwips = 32768;
// The largest side of a picture taken (the record keeps 16-bit signed
// source sizes).
constexpr int64_t kPDMaxPictureSide = 32767;

// Both coordinates times 17.7165, truncated.
void ImgDPtoTWIPS(tagPOINT* point);
// The page frame in twips for a picture of width x height pixels.
tagPOINT PDPictureFrameTwips(int64_t width, int64_t height);

// The id of the new drawing record, or 0 (the page unchanged when the
// picture is refused before its transfer).
unsigned long AddJpgPageFromMemory(const char* data, unsigned long length, CPDDocument* document,
                                   CPDShapeGeneral* shape);
unsigned long AddBmpPageFromMemory(const char* data, unsigned long length, CPDDocument* document,
                                   CPDShapeGeneral* shape);
// The second argument is not used.
unsigned long AddPixMapPageFromCGImage(const PDPixelImage& image, int unused, CPDDocument* document,
                                       CPDShapeGeneral* shape, int alphaLast);

// A 24-bit bottom-up DIB of the image (alpha dropped) from PDAllocMem:
// packed, one block of header and rows (*bits points into it); else a
// header and a separate row buffer. 0, or -1 with both null for an image
// whose rows do not fit its bytes or are too large.
int MacPixmap2WinBitmapBmiandBits(const PDPixelImage& image, tagBITMAPINFO** header, unsigned char** bits,
                                  int packed, int alphaLast);

// A PNG, JPEG or GIF file (at most kPDMaxPictureFileBytes) decoded into
// image: 1, or 0.
constexpr uint64_t kPDMaxPictureFileBytes = uint64_t(256) << 20;
int GetCGImageFromImageFile(const wchar_t* path, platform::gfx::Image* image);
int GetCGImageFromImageData(std::span<const uint8_t> data, platform::gfx::Image* image);

// What a packed DIB's header, colour table and pixels take of its bytes;
// nullopt when they do not fit in length or the header is not one the
// import stores (sides 1..kPDMaxPictureSide, 1, 4, 8, 16, 24 or 32 bits,
// plain, run-length or bit-field rows).
struct PDPackedDIBLayout {
  int64_t width = 0;
  int64_t height = 0;  // absolute
  size_t table_bytes = 0;
  size_t pixel_offset = 0;
  size_t pixel_bytes = 0;
};
std::optional<PDPackedDIBLayout> PDCheckPackedDIB(const uint8_t* data, size_t length);

// True when JPEG bytes run from their start marker through complete
// segments and entropy-coded scans to an end-of-image marker inside length.
bool PDJpegIsComplete(const uint8_t* data, size_t length);

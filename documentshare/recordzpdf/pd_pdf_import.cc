/*
 * Opens PDF documents and draws single pages into off-screen bitmaps for the picture import.
 * CreatePDFContextForPage and RenderIntoPDFContext each work out the page's size anew through
 * GetPDFArtBox and GetPDFRenderBox, so both must be given the same document, page number and
 * percentage for the drawing to fill the bitmap. PageIndex turns the outside numbering into the
 * renderer's indexes from 0.
 */
#include "documentshare/recordzpdf/pd_pdf_import.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/base/file_io.h"
#include "platform/gfx/color.h"

using platform::gfx::BitmapContext;
using platform::gfx::Image;
using platform::gfx::PdfDocument;
using GfxRect = platform::gfx::Rect;

namespace {

constexpr float kLimitedWidth = 1680;
constexpr unsigned long kRowBit = 0x4000;
constexpr float kMaxSide = 2147483647.0f;

// The page index of a number from 1, or -1.
int PageIndex(const PdfDocument& document, unsigned long pageNumber) {
  // Zero needs its own test, as subtracting 1 from it would wrap. A document of three pages
  // accepts 1 to 3 and gives 0 to 2.
  if (pageNumber == 0 || pageNumber > static_cast<unsigned long>(document.page_count())) return -1;
  return static_cast<int>(pageNumber - 1);
}

}  // namespace

std::unique_ptr<PdfDocument> OpenPDFDocumentFromData(std::span<const uint8_t> data) {
  return PdfDocument::FromData(data);
}

std::unique_ptr<PdfDocument> OpenPDFDocumentFromPath(const wchar_t* path) {
  if (path == nullptr) return nullptr;
  std::string utf8;
  if (!platform::text::WideToUtf8(path, utf8) || utf8.empty()) return nullptr;
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(utf8, PdfDocument::kMaxBytes, bytes)) return nullptr;
  return PdfDocument::FromData(bytes);
}

GfxRect GetPDFArtBox(const PdfDocument& document, unsigned long pageNumber) {
  const int index = PageIndex(document, pageNumber);
  if (index < 0) return GfxRect();
  const platform::gfx::Size size = document.PageSize(index);
  return GfxRect(0, 0, size.width, size.height);
}

GfxRect GetPDFRenderBox(const GfxRect& box, unsigned long percent) {
  if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width()) ||
      !std::isfinite(box.height()))
    return GfxRect();
  const float p = static_cast<float>(percent);
  float w = std::trunc(static_cast<float>(box.width()) * p / 100.0f);
  float h = std::trunc(static_cast<float>(box.height()) * p / 100.0f);
  // Written as negated ranges so that a NaN fails too. The upper bound also keeps the integer
  // casts below defined.
  if (!(w >= 1 && w < kMaxSide) || !(h >= 1 && h < kMaxSide)) return GfxRect();
  const unsigned long iw = static_cast<unsigned long>(w);
  // Bytes in a row of 32-bit pixels, which is four times the width. A width of 4200 gives 16800,
  // where bit 14 is set, so a 4200 by 3000 box becomes 1680 by 1200; a width of 1224 gives 4896
  // and is left alone.
  const unsigned long row = (iw * 32 + 31) / 32 * 4;
  if (row & kRowBit) {
    const float s = static_cast<float>(1680.0 / static_cast<double>(iw));
    w = kLimitedWidth;
    h = std::trunc(h * s);
    // A very flat page can shrink to less than one pixel high.
    if (!(h >= 1)) return GfxRect();
  }
  return GfxRect(box.x(), box.y(), w, h);
}

std::unique_ptr<BitmapContext> CreatePDFContextForPage(const PdfDocument* document, unsigned long pageNumber,
                                                       unsigned long percent) {
  if (document == nullptr) return nullptr;
  const GfxRect box = GetPDFArtBox(*document, pageNumber);
  if (box.IsEmpty()) return nullptr;
  const GfxRect r = GetPDFRenderBox(box, percent);
  // Tested before the casts to int and before memory is taken for the bitmap.
  if (r.IsEmpty() || r.width() > Image::kMaxSide || r.height() > Image::kMaxSide ||
      static_cast<uint64_t>(r.width()) * static_cast<uint64_t>(r.height()) > Image::kMaxPixels)
    return nullptr;
  // A bitmap context starts cleared (transparent black).
  return std::make_unique<BitmapContext>(static_cast<int>(r.width()), static_cast<int>(r.height()),
                                         BitmapContext::Origin::kTopLeft);
}

std::optional<PDPixelImage> RenderIntoPDFContext(const PdfDocument* document, unsigned long pageNumber,
                                          unsigned long percent, BitmapContext* context) {
  if (document == nullptr || context == nullptr) return std::nullopt;
  const int index = PageIndex(*document, pageNumber);
  if (index < 0) return std::nullopt;
  const GfxRect r = GetPDFRenderBox(GetPDFArtBox(*document, pageNumber), percent);
  if (r.IsEmpty()) return std::nullopt;
  // The box's origin is dropped: the page fills the bitmap from its corner.
  const GfxRect area(0, 0, r.width(), r.height());
  // Save and Restore keep the white fill colour from reaching later drawing in the caller's
  // context.
  context->Save();
  context->SetFillColor(platform::gfx::Color::White());
  // The bitmap starts transparent black and the import drops alpha, so without this fill the
  // unpainted parts of a page would turn black.
  context->FillRect(area);
  context->DrawPdfPage(*document, index, area);
  context->Restore();
  const auto* words = reinterpret_cast<const uint8_t*>(context->Words());
  if (words == nullptr) return std::nullopt;
  const size_t row = context->words_per_row() * 4;
  PDPixelImage image;
  image.pixels = words;
  image.size = row * static_cast<size_t>(context->height());
  image.width = context->width();
  image.height = context->height();
  image.bytes_per_row = row;
  // Makes MacPixmap2WinBitmapBmiandBits take colours by shifting whole words, whatever the
  // machine's byte order, and ignore its alphaLast argument.
  image.native_words = true;
  return image;
}

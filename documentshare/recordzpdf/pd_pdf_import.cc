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
using platform::gfx::Rect;

namespace {

constexpr float kLimitedWidth = 1680;
constexpr unsigned long kRowBit = 0x4000;
constexpr float kMaxSide = 2147483647.0f;

// The page index of a number from 1, or -1.
int PageIndex(const PdfDocument& document, unsigned long pageNumber) {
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

Rect GetPDFArtBox(const PdfDocument& document, unsigned long pageNumber) {
  const int index = PageIndex(document, pageNumber);
  if (index < 0) return Rect();
  const platform::gfx::Size size = document.PageSize(index);
  return Rect(0, 0, size.width, size.height);
}

Rect GetPDFRenderBox(const Rect& box, unsigned long percent) {
  if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width()) ||
      !std::isfinite(box.height()))
    return Rect();
  const float p = static_cast<float>(percent);
  float w = std::trunc(static_cast<float>(box.width()) * p / 100.0f);
  float h = std::trunc(static_cast<float>(box.height()) * p / 100.0f);
  if (!(w >= 1 && w < kMaxSide) || !(h >= 1 && h < kMaxSide)) return Rect();
  const unsigned long iw = static_cast<unsigned long>(w);
  const unsigned long row = (iw * 32 + 31) / 32 * 4;
  if (row & kRowBit) {
    const float s = static_cast<float>(1680.0 / static_cast<double>(iw));
    w = kLimitedWidth;
    h = std::trunc(h * s);
    if (!(h >= 1)) return Rect();
  }
  return Rect(box.x(), box.y(), w, h);
}

std::unique_ptr<BitmapContext> CreatePDFContextForPage(const PdfDocument* document, unsigned long pageNumber,
                                                       unsigned long percent) {
  if (document == nullptr) return nullptr;
  const Rect box = GetPDFArtBox(*document, pageNumber);
  if (box.IsEmpty()) return nullptr;
  const Rect r = GetPDFRenderBox(box, percent);
  if (r.IsEmpty() || r.width() > Image::kMaxSide || r.height() > Image::kMaxSide ||
      static_cast<uint64_t>(r.width()) * static_cast<uint64_t>(r.height()) > Image::kMaxPixels)
    return nullptr;
  // A bitmap context starts cleared (transparent black).
  return std::make_unique<BitmapContext>(static_cast<int>(r.width()), static_cast<int>(r.height()),
                                         BitmapContext::Origin::kTopLeft);
}

std::optional<Image> RenderIntoPDFContext(const PdfDocument* document, unsigned long pageNumber,
                                          unsigned long percent, BitmapContext* context) {
  if (document == nullptr || context == nullptr) return std::nullopt;
  const int index = PageIndex(*document, pageNumber);
  if (index < 0) return std::nullopt;
  const Rect r = GetPDFRenderBox(GetPDFArtBox(*document, pageNumber), percent);
  if (r.IsEmpty()) return std::nullopt;
  const Rect area(0, 0, r.width(), r.height());
  context->Save();
  context->SetFillColor(platform::gfx::Color::White());
  context->FillRect(area);
  context->DrawPdfPage(*document, index, area);
  context->Restore();
  return context->ToImage();
}

// PDF bytes from outside (shared documents) through the PDF loader; each
// page's size is read and the first pages drawn small.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/pdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::gfx::PdfDocument;
  std::unique_ptr<PdfDocument> doc = PdfDocument::FromData(std::span<const uint8_t>(data, size));
  if (!doc) return 0;
  for (int i = -1; i <= doc->page_count() && i < 4; ++i) {
    (void)doc->PageSize(i);
    platform::gfx::BitmapContext ctx(8, 8);
    ctx.DrawPdfPage(*doc, i, platform::gfx::Rect(0, 0, 8, 8));
  }
  return 0;
}

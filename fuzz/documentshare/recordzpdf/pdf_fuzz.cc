// PDF data from presenters, its first pages rendered and imported as
// picture pages the way the viewer does.
#include <algorithm>

#include "documentshare/recordzpdf/pd_pdf_import.h"
#include "documentshare/recordzpdf/pd_picture_page.h"
#include "fuzz/documentshare/recordzpdf/import_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  importfuzz::Scene scene;
  auto bytes = importfuzz::Exact(data, size);
  auto document = OpenPDFDocumentFromData(std::span<const uint8_t>(bytes.get(), size));
  if (!document) return 0;
  const unsigned long pages = std::min(document->page_count(), 2);
  for (unsigned long p = 1; p <= pages; ++p) {
    // A small scale keeps each input quick; the box rules are the same.
    constexpr unsigned long kPercent = 25;
    auto context = CreatePDFContextForPage(document.get(), p, kPercent);
    if (!context) continue;
    auto image = RenderIntoPDFContext(document.get(), p, kPercent, context.get());
    if (image) AddPixMapPageFromCGImage(*image, 0, scene.doc.get(), &scene.shape, 1);
  }
  return 0;
}

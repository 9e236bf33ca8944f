#include "documentshare/pdexport/pd_pdf_export.h"

#include <algorithm>
#include <memory>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/mppt/pd_engine_setup.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/base/encoding.h"
#include "platform/gfx/pdf.h"

namespace {

constexpr double kTwipsPerPoint = 20;
// The engine's pixel is twips / 15 x the zoom. Pages are drawn at four
// pixels a point, scaled down onto the page: what the engine rasterizes
// itself (text in faces the document embeds) is then sharp in print, and
// positions it rounds to whole pixels land within a quarter point.
constexpr double kPixelsPerPoint = 4;
constexpr double kDrawZoom = 15.0 / kTwipsPerPoint * kPixelsPerPoint;

// The process-wide state the engine draws with, given back afterwards.
class DrawingState {
 public:
  explicit DrawingState(CPDDocument* doc) : zoom_(DvGetZoomFactor()), active_(CDvApp::GetActiveDoc()) {
    DvSetZoomFactor(kDrawZoom);
    CDvApp::SetActiveDoc(CDvApp::ActiveDoc{true, 0, 0, doc});
  }
  ~DrawingState() {
    CDvApp::SetActiveDoc(active_);
    DvSetZoomFactor(zoom_);
  }

 private:
  double zoom_;
  CDvApp::ActiveDoc active_;
};

// The page onto a PDF page of paper's size (points); 0 x 0: the page's own.
// A page of another size is drawn fitted and centred on it, as a print
// puts it on its paper.
bool DrawPage(CPDDocument& doc, unsigned short number, platform::gfx::Size* paper, platform::gfx::PdfWriter& writer,
              std::string* error) {
  CPDWbPage page(&doc);
  const bool loaded = doc.GetNewPage(number, &page);
  // The document must not keep the page as its working page.
  struct Detach {
    CPDDocument& doc;
    CPDWbPage& page;
    ~Detach() { doc.DetachPage(&page); }
  } detach{doc, page};
  const std::string which = "page " + std::to_string(number + 1);
  if (!loaded || page.GetPDPageHeader() == nullptr) {
    *error = which + " does not load";
    return false;
  }
  const double width = page.GetPageWidth() / kTwipsPerPoint, height = page.GetPageHeight() / kTwipsPerPoint;
  if (width <= 0 || height <= 0) {
    *error = which + " has a size a PDF page cannot take";
    return false;
  }
  if (paper->width <= 0 || paper->height <= 0) *paper = platform::gfx::Size{width, height};
  platform::gfx::Context* context = writer.BeginPage(paper->width, paper->height);
  if (context == nullptr) {
    *error = which + " has a size a PDF page cannot take";
    return false;
  }
  const double fit = std::min(paper->width / width, paper->height / height);
  // The engine draws from the top left, y down; a PDF page runs y up.
  context->Save();
  context->Translate((paper->width - width * fit) / 2, paper->height - (paper->height - height * fit) / 2);
  context->Scale(fit / kPixelsPerPoint, -fit / kPixelsPerPoint);
  context->ClipToRect(platform::gfx::Rect(0, 0, width * kPixelsPerPoint, height * kPixelsPerPoint));
  GraphicContext gc(context,
                    PDFloatRect{0, 0, static_cast<float>(width * kPixelsPerPoint),
                                static_cast<float>(height * kPixelsPerPoint)},
                    0);
  gc.SetCurrentGC();
  GraphicContext* target = &gc;
  // Every shape group whole, its click builds all taken: a print has no
  // clicks. (A shape that enters by a timed effect stays as the page
  // starts, not entered.)
  page.Draw(&target, 1, 1, nullptr);
  if (CPDAnnotationPage* annotations = doc.GetAnnotationPage(number)) annotations->Draw(&target, &page);
  context->Restore();
  return true;
}

}  // namespace

bool PDDrawStoredDocumentAsPdf(const std::string& path, platform::gfx::PdfWriter& writer, std::string* error) {
  PDRegisterPageEngine();
  std::wstring wide;
  CPDDocument doc;
  if (!platform::text::Utf8ToWide(path, wide) || !doc.OpenFile(wide.c_str())) {
    *error = "\"" + path + "\" does not open as a stored document";
    return false;
  }
  const unsigned long pages = doc.GetPageCount();
  if (pages == 0 || pages > 0xFFFF) {
    *error = "\"" + path + "\" has no pages to print";
    return false;
  }
  DrawingState state(&doc);
  // Every page on the paper of the first: a page imported from a picture
  // has its picture's size, which is not the document's.
  platform::gfx::Size paper{0, 0};
  unsigned long drawn = 0;
  for (unsigned long n = 0; n < pages; ++n) {
    // A page the document counts but holds no data for (announced by a
    // presenter and never received) is no page of the PDF: drawn it would
    // be a blank one of the default size.
    if (doc.GetPageOffset(static_cast<long>(n)) < 0) continue;
    if (!DrawPage(doc, static_cast<unsigned short>(n), &paper, writer, error)) return false;
    ++drawn;
  }
  if (drawn == 0) *error = "\"" + path + "\" holds no page";
  return drawn != 0;
}

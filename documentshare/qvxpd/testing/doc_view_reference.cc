#include "documentshare/qvxpd/testing/doc_view_reference.h"

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_wb_layout.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/qvxpd/qvxpd_dll.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pd_wb_page_header.h"
#include "platform/base/encoding.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace qvxtesting {
namespace {

int16_t To16(double v) { return static_cast<int16_t>(static_cast<int32_t>(v)); }

// What the plug-in's document view shows: its light grey, the canvas (at
// least the page view's rectangle, at least the page) white over it, and
// the page view drawing into the canvas.
class PageCanvas : public platform::ui::View {
 public:
  PageCanvas(const platform::gfx::Rect& frame, CDvApp& app, platform::gfx::Size canvas)
      : View(frame), app_(app), canvas_(canvas) {}
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect&) override {
    context.SetFillColor(platform::gfx::Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1});
    context.FillRect(platform::gfx::Rect(0, 0, frame().width(), frame().height()));
    const platform::gfx::Rect all(0, 0, canvas_.width, canvas_.height);
    context.SetFillColor(platform::gfx::Color::White());
    context.FillRect(all);
    CDvWbView* view = app_.GetWbView();
    view->SetScreenPtr(&context);
    view->SetClientRect(::Rect{0, 0, To16(all.height()), To16(all.width())});
    view->OnPaint(1);
    view->SetScreenPtr(nullptr);
  }

 private:
  CDvApp& app_;
  platform::gfx::Size canvas_;
};

}  // namespace

DocViewReference::DocViewReference() {
  // The object kinds and drawing layers the plug-in itself registers.
  qvxpd::RegisterEngine();
  app_ = std::make_unique<CDvApp>();
}

DocViewReference::~DocViewReference() {
  if (doc_ != nullptr) {
    doc_->RemoveView(app_->GetWbView());
    app_->RemoveDocument(doc_.get());
  }
  CDvApp::SetActiveDoc(CDvApp::ActiveDoc{});
  doc_.reset();
  app_.reset();
  CDvWbView::FreeGworldBuffer();
}

bool DocViewReference::Open(const std::string& path, uint32_t docId, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (doc_ != nullptr) return fail("a document is open already");
  auto doc = std::make_unique<CPDDocument>();
  doc->SetDocID(docId);
  std::wstring wide;
  if (!platform::text::Utf8ToWide(path, wide)) return fail("the path is not UTF-8");
  if (!doc->OpenFile(wide.c_str())) return fail("\"" + path + "\" does not open as a stored document");
  doc_ = std::move(doc);
  app_->AddDocument(doc_.get());
  doc_->AddView(app_->GetWbView());
  app_->GetWbView()->SetMasterDoc(doc_.get());
  CDvApp::SetActiveDoc(CDvApp::ActiveDoc{true, 0, 0, doc_.get()});
  return true;
}

platform::gfx::Image DocViewReference::Render(uint32_t page, const std::vector<Rectangle>& marks,
                                              platform::gfx::Size view) {
  if (doc_ == nullptr || page >= static_cast<uint32_t>(doc_->GetPageCount())) return {};
  CPDWbPage* loaded = doc_->LoadPage(static_cast<long>(page), 0);
  if (loaded == nullptr) return {};
  doc_->SetCurrentPage(loaded);
  doc_->ChangeCurrentPage(static_cast<int>(page), 0);

  doc_->ClearAllAnnotationPages();
  for (const Rectangle& m : marks) {
    if (m.page != page) continue;
    CPDAnnotationPage* layer = doc_->GetAnnotationPage(static_cast<long>(page));
    if (layer == nullptr) {
      layer = new CPDAnnotationPage(doc_.get(), page);
      doc_->AddAnnotationPage(layer);
    }
    tagPDAnnotRect r;
    r.x1 = m.x1, r.y1 = m.y1, r.x2 = m.x2, r.y2 = m.y2;
    r.penWidth = m.width;
    r.red = m.colour.red, r.green = m.colour.green, r.blue = m.colour.blue;
    auto rect = std::make_unique<CPDAnnotRect>();
    rect->SetPDAnnotRectStru(r);
    rect->SetPDDocument(doc_.get());
    rect->SetObjectID(next_object_++);
    if (layer->AddAnnotationObject(rect.get()) != 0) rect.release();
  }
  loaded->InvalidSnapShot(0);

  // The page view's rectangle is the document view less its border, as
  // the plug-in's UI answers it.
  app_->SetCallback([view](unsigned int id, long, long, void* p1, void*, void*, void*) {
    if (id == 6002 && p1 != nullptr) {
      *static_cast<::Rect*>(p1) = ::Rect{0, 0, To16(view.height - 2), To16(view.width - 2)};
    }
  });
  const int clientW = static_cast<int>(view.width) - 2, clientH = static_cast<int>(view.height) - 2;
  const CPDWbPageHeader* header = loaded->GetPDPageHeader();
  const tagPOINT pixels = ConvertTwipToPixel(loaded->GetPageWidth(), loaded->GetPageHeight(), 0);
  const ::Rect canvas = DvCanvasRect(pixels.x, pixels.y, clientW, clientH,
                                     header != nullptr ? header->GetDocumentRotationDegree() : 0);
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, view);
  window->content_view().AddSubview(std::make_unique<PageCanvas>(
      platform::gfx::Rect(0, 0, view.width, view.height), *app_,
      platform::gfx::Size{static_cast<double>(canvas.right - canvas.left),
                          static_cast<double>(canvas.bottom - canvas.top)}));
  platform::gfx::Image shot = window->Snapshot();
  app_->SetCallback(CDvApp::UiCallback());
  return shot;
}

}  // namespace qvxtesting

/*
 * Draws one page of a stored document through a viewer of its own and returns the picture. Open
 * ties the document, the viewer's page view and the static active-document record together, and
 * the destructor undoes those ties in turn. Render then loads the page, replaces its annotations,
 * steps its click builds and paints twice through PageCanvas into offscreen windows, the second
 * picture being the result. The viewer talks back through a callback that lives only as long as
 * one Render. Zoom and active document are process state, so references must not overlap.
 */
#include "documentshare/qvxpd/testing/doc_view_reference.h"

#include <optional>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_text.h"
#include "documentshare/dvsrc/dv_wb_layout.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/qvxpd/qvxpd_dll.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "platform/base/encoding.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace qvxtesting {
namespace {

// Drops the fraction towards zero, so 717.9 becomes 717. Callers keep the value within 16 bits; a
// larger one would not survive the second cast.
int16_t To16(double v) { return static_cast<int16_t>(static_cast<int32_t>(v)); }

// The node the reference's marks come from: another participant's.
constexpr unsigned long kPresenterNode = 0x7F01;

// UTF-8 as the viewer's text units; null when the text is not UTF-8.
unsigned short* Units(const std::string& utf8, bool terminator, unsigned long& count) {
  std::u16string text;
  if (!platform::text::Utf8ToUtf16(utf8, text)) return nullptr;
  // The caller owns the buffer: it either frees it with PDFreeMem or hands it to an annotation.
  return DvTextUnits(text, terminator, count);
}

PDPointArray PointsOf(const std::vector<DocViewReference::Point>& points) {
  PDPointArray list;
  for (const DocViewReference::Point& p : points) list.Add(tagPDPoint{p.x, p.y}, 0);
  return list;
}

// Works on any annotation record with red, green and blue fields, so the record types need no
// common base.
template <typename Record>
void Paint(Record& rec, const DocViewReference::Colour& c) {
  rec.red = c.red, rec.green = c.green, rec.blue = c.blue;
}

// What the plug-in's document view shows: its light grey, the canvas (at
// least the page view's rectangle, at least the page) white over it inside
// the two-pixel border, and the page view drawing into the canvas.
class PageCanvas : public platform::ui::View {
 public:
  // The canvas size is separate from the frame because the canvas can be larger than the view;
  // Draw clips what sticks out.
  PageCanvas(const platform::gfx::Rect& frame, CDvApp& app, platform::gfx::Size canvas)
      : View(frame), app_(app), canvas_(canvas) {}
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect&) override {
    context.SetFillColor(platform::gfx::Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1});
    context.FillRect(platform::gfx::Rect(0, 0, frame().width(), frame().height()));
    // The canvas shows inside the view's border only.
    context.Save();
    // The border is taken off the right and bottom only: a 720 by 540 view is clipped to 718 by
    // 538, and the grey stays visible in the two-pixel strips beyond.
    context.ClipToRect(platform::gfx::Rect(0, 0, frame().width() - 2, frame().height() - 2));
    const platform::gfx::Rect all(0, 0, canvas_.width, canvas_.height);
    context.SetFillColor(platform::gfx::Color::White());
    context.FillRect(all);
    CDvWbView* view = app_.GetWbView();
    view->SetScreenPtr(&context);
    // This Rect lists top, left, bottom, right, so the height comes before the width.
    view->SetClientRect(::Rect{0, 0, To16(all.height()), To16(all.width())});
    view->OnPaint(1);
    // The context is only good for this Draw call, so the page view must not keep a pointer to it.
    view->SetScreenPtr(nullptr);
    context.Restore();
  }

 private:
  CDvApp& app_;
  platform::gfx::Size canvas_;
};

}  // namespace

// The set-up runs once per process, so a test may make several references in turn, or use a
// plug-in instance as well.
DocViewReference::DocViewReference() {
  // The object kinds and drawing layers the plug-in itself registers.
  qvxpd::RegisterEngine();
  app_ = std::make_unique<CDvApp>();
}

DocViewReference::~DocViewReference() {
  if (doc_ != nullptr) {
    // Both links are raw pointers, so the view is taken off the document and the document off the
    // viewer while both still exist.
    doc_->RemoveView(app_->GetWbView());
    app_->RemoveDocument(doc_.get());
  }
  // The static record still points at the document and would dangle once it is deleted.
  CDvApp::SetActiveDoc(CDvApp::ActiveDoc{});
  doc_.reset();
  app_.reset();
  // The buffer is static and goes last. The two resets above are explicit for this reason: left to
  // themselves, the members would be destroyed after this body, and so after this call.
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
  // Kept only once the file has opened: after a failure doc_ is still null, so Open can be called
  // again and Render gives an empty image.
  doc_ = std::move(doc);
  app_->AddDocument(doc_.get());
  doc_->AddView(app_->GetWbView());
  app_->GetWbView()->SetMasterDoc(doc_.get());
  CDvApp::SetActiveDoc(CDvApp::ActiveDoc{true, 0, 0, doc_.get()});
  return true;
}

DocViewReference::Mark DocViewReference::FromRectangle(const Rectangle& r) {
  Mark m;
  m.kind = Mark::Kind::kRectangle;
  m.page = r.page;
  m.points = {{r.x1, r.y1}, {r.x2, r.y2}};
  m.colour = r.colour;
  m.width = r.width;
  return m;
}

platform::gfx::Image DocViewReference::Render(uint32_t page, const std::vector<Rectangle>& marks,
                                              platform::gfx::Size view) {
  std::vector<Mark> all;
  for (const Rectangle& r : marks) all.push_back(FromRectangle(r));
  // The vector of marks selects the other overload, with its default of no build steps.
  return Render(page, all, view);
}

platform::gfx::Size DocViewReference::PageTwips(uint32_t page) {
  if (doc_ == nullptr || page >= static_cast<uint32_t>(doc_->GetPageCount())) return {};
  // The document keeps one page loaded, so asking for a size can change which one that is. Render
  // therefore loads its own page again and does not rely on an earlier call.
  CPDWbPage* loaded = doc_->LoadPage(static_cast<long>(page), 0);
  if (loaded == nullptr) return {};
  return {static_cast<double>(loaded->GetPageWidth()), static_cast<double>(loaded->GetPageHeight())};
}

// Turns one mark into an engine annotation on its page's layer; false when the mark has the wrong
// number of points, its text cannot be converted or the layer refuses it. Needs an open document,
// which Render checks first. An annotation belongs to its unique_ptr until the layer has accepted
// it, so each early return deletes it.
bool DocViewReference::AddMark(const Mark& m) {
  CPDAnnotationPage* layer = doc_->GetAnnotationPage(static_cast<long>(m.page));
  if (layer == nullptr) {
    // A page has no annotation layer until one is added. The new one is handed to the document and
    // not deleted here.
    layer = new CPDAnnotationPage(doc_.get(), m.page);
    doc_->AddAnnotationPage(layer);
  }
  std::unique_ptr<CPDAnnotation> object;
  switch (m.kind) {
    case Mark::Kind::kRectangle: {
      if (m.points.size() != 2) return false;
      tagPDAnnotRect r;
      r.x1 = m.points[0].x, r.y1 = m.points[0].y, r.x2 = m.points[1].x, r.y2 = m.points[1].y;
      r.penWidth = m.width;
      Paint(r, m.colour);
      auto rect = std::make_unique<CPDAnnotRect>();
      rect->SetPDAnnotRectStru(r);
      object = std::move(rect);
      break;
    }
    case Mark::Kind::kPen:
    case Mark::Kind::kHighlighter: {
      if (m.points.size() < 2) return false;
      tagPDAnnotStroke r;
      r.penWidth = m.width;
      Paint(r, m.colour);
      // The record's count and the point list set below both come from m.points and have to agree.
      r.pointCount = static_cast<uint32_t>(m.points.size());
      if (m.kind == Mark::Kind::kPen) {
        auto stroke = std::make_unique<CPDAnnotFreeHand>();
        stroke->SetPDAnnotFreeHandStru(r);
        stroke->SetPDAnnotFreeHandData(PointsOf(m.points));
        object = std::move(stroke);
      } else {
        auto stroke = std::make_unique<CPDAnnotHilight>();
        stroke->SetPDAnnotHilightStru(r);
        stroke->SetPDAnnotHilightData(PointsOf(m.points));
        object = std::move(stroke);
      }
      break;
    }
    case Mark::Kind::kText: {
      if (m.points.size() != 1 || m.text.empty()) return false;
      unsigned long textLen = 0, faceLen = 0;
      // The words are converted with a terminator, the typeface without. Both buffers are guarded,
      // so if one conversion fails the other buffer is still freed.
      std::unique_ptr<unsigned short, void (*)(void*)> text(Units(m.text, true, textLen), PDFreeMem);
      std::unique_ptr<unsigned short, void (*)(void*)> face(Units(m.face, false, faceLen), PDFreeMem);
      if (text == nullptr || face == nullptr) return false;
      tagPDAnnotText r;
      Paint(r, m.colour);
      r.x = m.points[0].x, r.y = m.points[0].y;
      r.height = m.height;
      // Four fifths above the baseline: a height of 360 gives 288 and 72. The descent is what
      // remains, not a rounded fifth, so the two always add up to the height: 361 gives 288 and
      // 73.
      r.ascent = static_cast<int16_t>(m.height * 4 / 5);
      r.descent = static_cast<int16_t>(m.height - r.ascent);
      auto note = std::make_unique<CPDAnnotText>();
      note->SetPDAnnotTextStru(r);
      // release() gives the buffers up to the note; freeing them here as well would free them
      // twice.
      note->SetPDAnnotTextFontName(face.release(), faceLen);
      note->SetPDAnnotTextExtraData(text.release(), textLen);
      object = std::move(note);
      break;
    }
    case Mark::Kind::kPointer: {
      if (m.points.size() != 1) return false;
      tagPDPointer r;
      Paint(r, m.colour);
      r.x = m.points[0].x, r.y = m.points[0].y;
      auto pointer = std::make_unique<CPDPointer>();
      pointer->SetPDPointerStru(r);
      // The label is optional: a pointer without text is added without one, while a label that is
      // not UTF-8 refuses the mark.
      if (!m.text.empty()) {
        unsigned long len = 0;
        unsigned short* label = Units(m.text, false, len);
        if (label == nullptr) return false;
        pointer->SetPDPointerTextData(label, len);
      }
      pointer->SetPDDocument(doc_.get());
      pointer->SetNodeID(kPresenterNode);
      pointer->SetObjectID(next_object_++);
      // Pointers go onto the layer by a call of their own, so this case finishes here and never
      // reaches the shared ending, where object would be null.
      if (layer->AddPointerObject(pointer.get()) == 0) return false;
      pointer.release();
      return true;
    }
  }
  object->SetPDDocument(doc_.get());
  object->SetNodeID(kPresenterNode);
  // The number runs on across marks and across Render calls, so annotations of this reference do
  // not share an id.
  object->SetObjectID(next_object_++);
  if (layer->AddAnnotationObject(object.get()) == 0) return false;
  object.release();
  return true;
}

platform::gfx::Image DocViewReference::Render(uint32_t page, const std::vector<Mark>& marks,
                                              platform::gfx::Size view, uint32_t buildSteps) {
  // Pages count from 0: with three pages, 0 to 2 pass and 3 gives an empty image.
  if (doc_ == nullptr || page >= static_cast<uint32_t>(doc_->GetPageCount())) return {};
  CPDWbPage* loaded = doc_->LoadPage(static_cast<long>(page), 0);
  if (loaded == nullptr) return {};
  doc_->SetCurrentPage(loaded);
  doc_->ChangeCurrentPage(static_cast<int>(page), 0);
  // The presenter's view follows the page shown: with the focus elsewhere,
  // asking for the focus page would load that one in this one's place.
  doc_->SetFocusPagePos(static_cast<int>(page));

  // Marks stay in the document after a Render, including those added before a refused one, so each
  // call starts by removing them.
  doc_->ClearAllAnnotationPages();
  for (const Mark& m : marks) {
    // A mark for another page is skipped without being checked; one refused on this page ends the
    // call with an empty image.
    if (m.page == page && !AddMark(m)) return {};
  }
  // The document keeps one page loaded: the one shown must still be it.
  loaded = doc_->GetCurrentPage();
  if (loaded == nullptr || doc_->GetCurrentPagePos() != static_cast<long>(page)) return {};
  // The click builds stepped as a presenter steps them: the group whose
  // turn it is, one step each.
  loaded->InitializeShapeGroup();
  // With a group of two steps followed by a group of one, buildSteps = 3 steps the first group
  // twice; the third turn finds it complete, moves on and steps the second. A fourth turn finds no
  // group left and gives the empty image.
  for (uint32_t i = 0; i < buildSteps; ++i) {
    CPDShapeGroup* group = loaded->GetCurrentAnimatingShapeGroup();
    while (group != nullptr && group->HasCompletedAllAnimatingSteps()) {
      group = loaded->GetNextAnimatingShapeGroup(group);
      // Recorded in the page so that the next turn starts from this group and not from the
      // completed one.
      if (group != nullptr) loaded->SetCurrentAnimatingShapeGroup(group);
    }
    if (group == nullptr) return {};
    group->GotoAnimatingStepN(group->GetCurAnimatingStep() + 1);
  }
  loaded->InvalidSnapShot(0);

  // The page view's rectangle is the document view less its border, as
  // the plug-in's UI answers it; the canvas frame is the one the viewer
  // asks the UI for.
  std::optional<::Rect> asked;
  // The viewer's questions to its UI. For 6002 the answer is written through p1: a 720 by 540 view
  // gives bottom 538 and right 718. For 6004 p1 carries the canvas frame the viewer wants, kept
  // for paint(). The lambda refers to the local asked, so it has to be removed before this
  // function returns.
  app_->SetCallback([view, &asked](unsigned int id, long, long, void* p1, void*, void*, void*) {
    if (id == 6002 && p1 != nullptr) {
      *static_cast<::Rect*>(p1) = ::Rect{0, 0, To16(view.height - 2), To16(view.width - 2)};
    }
    if (id == 6004 && p1 != nullptr) asked = *static_cast<const ::Rect*>(p1);
  });
  const int clientW = static_cast<int>(view.width) - 2, clientH = static_cast<int>(view.height) - 2;
  const CPDWbPageHeader* header = loaded->GetPDPageHeader();
  const int degree = header != nullptr ? header->GetDocumentRotationDegree() : 0;
  // Each call sizes the canvas afresh and paints into a new window, so nothing drawn by the first
  // call can show in the second.
  auto paint = [&]() {
    ::Rect canvas{};
    if (asked) {
      canvas = *asked;
    } else {
      // Used while the viewer has not asked for a frame: the page's twips as pixels, fitted to the
      // client size and the document's rotation.
      const tagPOINT pixels = ConvertTwipToPixel(loaded->GetPageWidth(), loaded->GetPageHeight(), 0);
      canvas = DvCanvasRect(pixels.x, pixels.y, clientW, clientH, degree);
    }
    auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, view);
    window->content_view().AddSubview(std::make_unique<PageCanvas>(
        platform::gfx::Rect(0, 0, view.width, view.height), *app_,
        platform::gfx::Size{static_cast<double>(canvas.right - canvas.left),
                            static_cast<double>(canvas.bottom - canvas.top)}));
    return window->Snapshot();
  };
  // The player's viewer keeps the whole page in the view (a shared
  // presentation's fit, set again at every jump): the page is laid out for
  // it, the viewer sets the canvas for that zoom, and the page is drawn.
  // The process zoom is the viewer's: given back afterwards.
  const double zoom = DvGetZoomFactor();
  app_->OnZoomFitToWindow(1);
  // This picture is thrown away. A frame the viewer asks for during painting arrives after this
  // canvas was sized, so only the second call can use it; the view is invalidated in between so
  // that it draws again.
  paint();
  app_->GetWbView()->InvalidateClient();
  platform::gfx::Image shot = paint();
  // An empty callback takes the place of the one that refers to asked, before that variable goes
  // out of scope.
  app_->SetCallback(CDvApp::UiCallback());
  DvSetZoomFactor(zoom);
  return shot;
}

}  // namespace qvxtesting

// The page view's structure: construction, the drawing context handed to
// annotation tools, layout, fit modes, the zoom stack and scrolling.

#include "documentshare/dvsrc/dv_wb_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_palette.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_rotation.h"
#include "documentshare/dvsrc/dv_wb_layout.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

constexpr unsigned short kTextAnnotation = 71;
constexpr unsigned short kPointerAnnotation = 72;
constexpr unsigned long kNotifyViewport = 10017;

// A null page or a page without a header counts as unturned, so callers such as QsOnLayoutPage may
// pass the focus page without checking it first.
int DegreeOf(const CPDWbPage* page) {
  const CPDWbPageHeader* header = page != nullptr ? page->GetPDPageHeader() : nullptr;
  return header != nullptr ? header->GetDocumentRotationDegree() : 0;
}

// Keeps the low 16 bits and reads them as signed: 300 stays 300, 40000 becomes -25536 and 70000
// becomes 4464.
int16_t Low16(long v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

}  // namespace

// ---- the drawing context ------------------------------------------------------

int CDvWbView::CDvWbViewContext::OnCommand(int command, unsigned long param) {
  return m_pView != nullptr ? m_pView->OnCommand(command, param) : 0;
}

// The caller's flag is ignored: 1 goes to InvalidateRect whatever was passed in.
int CDvWbView::CDvWbViewContext::OnInvalidateRect(Rect rect, int flag) {
  (void)flag;
  return InvalidateRect(m_pView, rect, 1);
}

// The tool must go on with the returned pointer, not the one it passed in: null means the object
// has been deleted here. Without a view or a master document the object comes back as it was,
// added to no document.
CPDIDObject* CDvWbView::CDvWbViewContext::OnDrawFinish(CPDIDObject* object) {
  if (object == nullptr || m_pView == nullptr) return object;
  auto* doc = dynamic_cast<CPDDocument*>(m_pView->GetMasterDoc());
  if (doc == nullptr) return object;
  object->SetPDDocument(doc);
  if (auto* annotation = dynamic_cast<CPDAnnotation*>(object)) annotation->SetNodeID(doc->GetUserId());
  // Text finished while the remote view holds an output lock is dropped. It is deleted before
  // AddAnnotationObject, so the document's annotations never see it.
  if (object->GetObjectType() == kTextAnnotation) {
    auto* remote = dynamic_cast<CDvRemoteView*>(doc->GetRemoteView());
    if (remote != nullptr && remote->GetOutputLockCount() != 0) {
      delete object;
      return nullptr;
    }
  }
  if (object->GetObjectType() == kPointerAnnotation) {
    // The previous local pointer goes before the new one is added at the end of this method, so
    // the new one takes its place.
    doc->DeleteLocalPointer();
    if (auto* pointer = dynamic_cast<CPDPointer*>(object)) {
      pointer->SetPointerColor(GetDvPalette().GetColor(m_pView->GetCurrentPointerType()));
      const std::wstring name = m_pView->GetApp() != nullptr ? m_pView->GetApp()->GetNodeName() : std::wstring();
      // One 16-bit unit a character, in a zeroed buffer with room for a
      // terminating unit.
      const size_t bytes = 2 * name.size() + 2;
      auto* units = static_cast<unsigned short*>(PDAllocMem(bytes));
      // If the allocation fails, the pointer is still added with its colour, just without a name.
      if (units != nullptr) {
        std::memset(units, 0, bytes);
        for (size_t i = 0; i < name.size(); ++i) units[i] = static_cast<unsigned short>(name[i] & 0xFFFF);
        // The length counts characters and leaves out the terminating unit: a five-character name
        // fills 12 bytes and is passed with length 5.
        pointer->SetPDPointerTextData(units, static_cast<unsigned long>(name.size()));
      }
    }
  }
  doc->AddAnnotationObject(object);
  return object;
}

// ---- construction -------------------------------------------------------------

CDvWbView::CDvWbView(CDvApp* app) : CPDView(app), m_oContext(this) { SetViewType(1); }

CDvWbView::~CDvWbView() {
  ClearZoomStack();
  ReleasePreviousPageSnapShot();
  m_bSwitchPage = 0;
  m_pSnapShotBuffer.reset();
  // The page buffer is shared by every page view; there is one view.
  m_pGwBuffer.reset();
}

unsigned long CDvWbView::CreateTimer(unsigned long id, unsigned long interval, void* data) {
  (void)id;
  (void)interval;
  (void)data;
  if (CDvApp* app = GetApp()) app->WakeWbViewTimer();
  return 0;
}

unsigned long CDvWbView::DeleteTimer(unsigned long id) {
  (void)id;
  return 0;
}

// Null both when there is no master document and when it is not a CPDDocument, so each caller has
// to test the result.
CPDDocument* CDvWbView::MasterDocument() const { return dynamic_cast<CPDDocument*>(GetMasterDoc()); }

bool CDvWbView::IsCentered() const { return GetApp() != nullptr && GetApp()->IsSupportShareContentCentered(); }
bool CDvWbView::IsInfoDoc(CPDDocument* doc) const { return GetApp() != nullptr && GetApp()->IsInfoDoc(doc); }
bool CDvWbView::IsQsDoc(CPDDocument* doc) const { return GetApp() != nullptr && GetApp()->IsQsDoc(doc); }

// The rectangle also stays as it was when the application cannot supply one. Callers therefore set
// theirs to zero first and then work with an empty client instead of stray values.
void CDvWbView::GetClientRect(Rect* rect) {
  if (rect == nullptr || GetApp() == nullptr) return;
  Rect r{0, 0, 0, 0};
  if (GetApp()->GetWbViewRect(r)) *rect = r;
}

// Rect is ordered top, left, bottom, right, so height comes before width. A client of top 20, left
// 10, bottom 620, right 810 gives {0, 0, 600, 800}. It uses the rectangle stored by SetClientRect,
// not the application's as GetClientRect does.
Rect CDvWbView::CalcLocalFrameRect() const {
  return Rect{0, 0, static_cast<int16_t>(m_rcClient.bottom - m_rcClient.top),
              static_cast<int16_t>(m_rcClient.right - m_rcClient.left)};
}

// A synchronized document is followed by its current page, any other by its focus page. Having no
// document gives 0, which differs from the -1 that MirrorZoom takes as no view page.
long CDvWbView::GetViewPagePos() {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return 0;
  return doc->GetSynchronizeFlag() != 0 ? doc->GetCurrentPagePos() : doc->GetFocusPagePos();
}

CPDWbPage* CDvWbView::GetFocusPage() {
  CPDDocument* doc = MasterDocument();
  return doc != nullptr ? doc->GetFocusPage() : nullptr;
}

long CDvWbView::GetViewOrgX() {
  CPDDocument* doc = MasterDocument();
  return doc != nullptr ? doc->GetZoomContext().GetOrgX() : 0;
}

long CDvWbView::GetViewOrgY() {
  CPDDocument* doc = MasterDocument();
  return doc != nullptr ? doc->GetZoomContext().GetOrgY() : 0;
}

// Setting the value already held does nothing, which spares a canvas update and keeps the
// snapshot. A real change scrolls at once, so setting both X and Y can update the canvas twice.
void CDvWbView::SetViewOrgX(long v) {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || doc->GetZoomContext().GetOrgX() == v) return;
  doc->GetZoomContext().SetOrgX(v);
  InvalidateClient();
  InvalidateSnapShot();
}

void CDvWbView::SetViewOrgY(long v) {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || doc->GetZoomContext().GetOrgY() == v) return;
  doc->GetZoomContext().SetOrgY(v);
  InvalidateClient();
  InvalidateSnapShot();
}

void CDvWbView::InvalidateSnapShot() {
  if (CPDWbPage* page = GetFocusPage()) page->InvalidSnapShot(0);
}

void CDvWbView::MirrorZoom(CPDDocument* doc) {
  const double zoom = GetViewPagePos() == -1 ? 0.5 : doc->GetDocZoomFactor();
  if (zoom != DvGetZoomFactor()) DvSetZoomFactor(zoom);
}

void CDvWbView::InvalidateClient() {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return;
  // Done before the focus page is looked up, so the process zoom is brought up to date even when
  // there is no page to lay out.
  MirrorZoom(doc);
  CPDWbPage* page = GetFocusPage();
  if (page == nullptr) return;
  const int degree = DegreeOf(page);
  const tagPOINT size = ConvertTwipToPixel(page->GetPageWidth(), page->GetPageHeight(), 0);
  const tagPOINT org = ConvertTwipToPixel(GetViewOrgX(), GetViewOrgY(), 0);
  // DvScrollPoint holds v before h, hence y first here, while WbViewScrollPointTo below is also
  // given v and then h.
  const DvScrollPoint scroll{Low16(org.y), Low16(org.x)};
  CDvApp* app = GetApp();
  if (app == nullptr) return;
  Rect view{0, 0, 0, 0};
  if (!app->GetWbViewRect(view)) view = Rect{0, 0, 0, 0};
  // These documents, and pages with either side equal to 1, take the whole view as their canvas.
  // No canvas is worked out from the page size, and the focus request below is skipped.
  if (IsInfoDoc(doc) || IsQsDoc(doc) || page->GetPageWidth() == 1 || page->GetPageHeight() == 1) {
    app->SetWbCanvasFrame(view);
    app->WbViewScrollPointTo(scroll.v, scroll.h);
    return;
  }
  const Rect canvas = DvCanvasRect(size.x, size.y, view.right - view.left, view.bottom - view.top, degree);
  app->SetWbCanvasFrame(canvas);
  app->SetFocusToTativeFrame();
  // Scrolling comes last, so that it applies to the canvas frame just set and not to the previous
  // one.
  app->WbViewScrollPointTo(scroll.v, scroll.h);
}

// The degree is filled in even without a focus page. In that case {0, 0} is returned but
// m_pageOrigin keeps its last value, so GetStoredPageOrigin can differ from this result.
platform::gfx::Point CDvWbView::GetPageOrigin(int& degree) {
  degree = GetCurrentPageDegree();
  CPDWbPage* page = GetFocusPage();
  if (page == nullptr) return {0, 0};
  Rect client{0, 0, 0, 0};
  GetClientRect(&client);
  m_pageOrigin = DvPageOrigin(tagPDSize{page->GetPageWidth(), page->GetPageHeight()}, client.right - client.left,
                              client.bottom - client.top, degree, 0);
  return m_pageOrigin;
}

// The caller owns the returned context and must delete it. It draws on the borrowed m_pScreen, so
// it must not outlive the paint or focus lock that supplied that screen.
GraphicContext* CDvWbView::CreateViewDC() {
  auto* gc = new GraphicContext(m_pScreen, nullptr, 0);
  if (IsCentered()) {
    int degree = 0;
    const platform::gfx::Point origin = GetPageOrigin(degree);
    // For centred content only the position moves to the page origin; the width and height stay as
    // the context reported them.
    PDFloatRect r = gc->GetRect();
    r.x = static_cast<float>(origin.x);
    r.y = static_cast<float>(origin.y);
    gc->SetRect(r);
  }
  return gc;
}

void CDvWbView::GetFocusPageRect(Rect* rect) {
  CPDWbPage* page = GetFocusPage();
  if (rect == nullptr || page == nullptr) return;
  const tagPOINT px = ConvertTwipToPixel(page->GetPageWidth(), page->GetPageHeight(), 0);
  *rect = Rect{0, 0, Low16(px.y - 2), Low16(px.x - 2)};
}

// ---- zoom -----------------------------------------------------------------------

void CDvWbView::PushZoomContext(const CDvZoomContext& context) {
  m_zoomStack.push_back(std::make_unique<CDvZoomContext>(context));
}

std::unique_ptr<CDvZoomContext> CDvWbView::PopZoomContext() { return nullptr; }

void CDvWbView::ClearZoomStack() { m_zoomStack.clear(); }

void CDvWbView::ZoomBack() {
  CPDDocument* doc = MasterDocument();
  std::unique_ptr<CDvZoomContext> back = PopZoomContext();
  if (doc == nullptr || back == nullptr) return;
  doc->GetZoomContext().SetOrgX(back->GetOrgX());
  doc->GetZoomContext().SetOrgY(back->GetOrgY());
  doc->SetDocZoomFactor(back->GetZoomFactor());
  doc->OnDocZoomContextChanged();
}

void CDvWbView::OnLayoutPage(const LayoutRequest* request) {
  // Against the notifications the layout itself sends; not a lock.
  static bool s_inLayout = false;
  // Setting the zoom below announces a change that may lead back here; such a nested call returns
  // at once instead of laying out again.
  if (s_inLayout || request == nullptr || GetApp() == nullptr) return;
  s_inLayout = true;
  // The destructor resets the flag on every way out, including the early returns below. A return
  // that left it set would block all later layouts in the process.
  struct Clear {
    ~Clear() { s_inLayout = false; }
  } clear;

  CPDDocument* doc = GetApp()->GetDocByDocID(request->docId);
  // A request for a document that is not the active one is dropped, and its zoom context stays
  // untouched.
  if (doc == nullptr || static_cast<CPDDoc*>(doc) != CDvApp::GetActiveDoc().document) return;
  if (IsQsDoc(doc)) {
    QsOnLayoutPage(doc, 0);
    return;
  }
  int fit = request->fitMode;
  doc->GetZoomContext().SetFitToWindow(fit);
  CPDWbPage* page = doc->GetFocusPage();
  // This size, in twips, stands when the document has no offset item for the page position;
  // otherwise the item's frame replaces it.
  tagPDSize pageSize{12240, 12540};
  int degree = 0;
  bool hasObject = false;
  if (page != nullptr && page->GetPDPageHeader() != nullptr) {
    degree = DegreeOf(page);
    hasObject = page->HasHMFEmbeddedObject();
  }
  // With no fit asked for, the document keeps its zoom and just the canvas, snapshot and read-out
  // are refreshed. A page with an embedded object does not stop here, since it is fitted below
  // whatever was requested.
  if (fit == kDvFitNone && !hasObject) {
    OnZoomContextChanged();
    m_bSwitchPage = 0;
    return;
  }
  // An embedded object overrides the request with a whole-page fit. The mode is written back so
  // that the zoom context, which SyncViewport reports, agrees with the zoom actually used.
  if (hasObject) {
    fit = kDvFitPage;
    doc->GetZoomContext().SetFitToWindow(fit);
  }
  const long pos = doc->GetSynchronizeFlag() != 0 ? doc->GetCurrentPagePos() : doc->GetFocusPagePos();
  if (const tagPDPageOffsetItem* item = doc->GetPageOffsetItem(pos)) {
    pageSize = {item->rcFrame.right - item->rcFrame.left,
                item->rcFrame.bottom - item->rcFrame.top};
    // A frame of 1 by 1 is a placeholder, and fitting it would give a meaningless zoom. The
    // document is marked with the placeholder fit and keeps its zoom, while the application is set
    // to fit the width.
    if (pageSize.cx == 1 && pageSize.cy == 1) {
      GetApp()->SetAppFitToWindow(kDvFitWidth);
      doc->GetZoomContext().SetFitToWindow(kDvFitPlaceholder);
      doc->OnDocZoomContextChanged();
      return;
    }
  }
  Rect view{0, 0, 0, 0};
  if (!GetApp()->GetWbViewRect(view)) view = Rect{0, 0, 0, 0};
  const double zoom =
      DvFitZoom(page != nullptr, pageSize, view.right - view.left, view.bottom - view.top, fit, degree);
  // Read back through the document on both sides of the change, so the test below compares what
  // the document really holds, not the zoom that was requested.
  const double before = doc->GetDocZoomFactor();
  doc->SetDocZoomFactor(zoom);
  doc->OnDocZoomContextChanged();
  // A page turn lays its page out too: at an unchanged zoom the picture
  // of the page left still fits, and the turn keeps its transition.
  if (doc->GetDocZoomFactor() != before) m_bSwitchPage = 0;
}

// The fit is to the whole page whatever mode the layout request named, and the mode in the zoom
// context is left alone. m_bSwitchPage is not cleared here either, unlike in OnLayoutPage.
void CDvWbView::QsOnLayoutPage(CPDDocument* doc, int flag) {
  (void)flag;
  if (doc == nullptr || GetApp() == nullptr) return;
  CPDWbPage* page = doc->GetFocusPage();
  tagPDSize pageSize{12240, 12540};
  const long pos = doc->GetSynchronizeFlag() != 0 ? doc->GetCurrentPagePos() : doc->GetFocusPagePos();
  if (const tagPDPageOffsetItem* item = doc->GetPageOffsetItem(pos)) {
    pageSize = {item->rcFrame.right - item->rcFrame.left,
                item->rcFrame.bottom - item->rcFrame.top};
  }
  Rect view{0, 0, 0, 0};
  if (!GetApp()->GetWbViewRect(view)) view = Rect{0, 0, 0, 0};
  const double zoom = DvFitZoom(page != nullptr, pageSize, view.right - view.left, view.bottom - view.top, kDvFitPage,
                                DegreeOf(page), false);
  doc->SetDocZoomFactor(zoom);
  doc->OnDocZoomContextChanged();
}

void CDvWbView::OnToolZoom(tagPDPoint p1, tagPDPoint p2, int flag) {
  (void)flag;
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return;
  const tagPOINT a = ConvertTwipToPixel(p1.x, p1.y, 0);
  const tagPOINT b = ConvertTwipToPixel(p2.x, p2.y, 0);
  // A drag less than 10 pixels wide counts as a click and becomes command 10135. Height plays no
  // part. The test also keeps the span, the divisor below, away from zero.
  if (std::abs(static_cast<long>(a.x) - b.x) < 10) {
    HandleCommand(10135, 0);
    return;
  }
  OnCommand(10145, 0);
  Rect client{0, 0, 0, 0};
  GetClientRect(&client);
  const tagPOINT left = ConvertPixelToTwip(client.left, client.top, 0);
  const tagPOINT right = ConvertPixelToTwip(client.right, client.bottom, 0);
  const double span = std::abs(static_cast<double>(p2.x) - p1.x);
  // The dragged width is to fill the client. If the client spans 12000 twips at zoom 1.0 and the
  // drag covers 3000, the result is 1.0 * 12000 / 3000 = 4.0, unless kDvMaxZoom is lower.
  const double zoom = std::min(doc->GetDocZoomFactor() * (static_cast<double>(right.x) - left.x) / span, kDvMaxZoom);
  // Already at the largest zoom, so nothing is saved and the view does not scroll to the dragged
  // area.
  if (DvGetZoomFactor() == zoom && zoom == kDvMaxZoom) return;
  // The copy is taken before the origin and zoom change, so the entry holds the view as it was
  // before the drag.
  PushZoomContext(doc->GetZoomContext());
  SetViewOrgX(p1.x);
  SetViewOrgY(p1.y);
  doc->SetDocZoomFactor(zoom);
  doc->OnDocZoomContextChanged();
}

void CDvWbView::OnZoomAtPoint(tagPDPoint p, bool zoomIn) {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return;
  OnCommand(10145, 0);
  const double zoom = DvStepZoom(doc->GetDocZoomFactor(), zoomIn);
  // A step that stays at the limit in its own direction ends here, so repeated clicks at the
  // largest or smallest zoom neither move the page nor add to the stack.
  if (DvGetZoomFactor() == zoom && zoom == (zoomIn ? kDvMaxZoom : kDvMinZoom)) return;
  PushZoomContext(doc->GetZoomContext());
  Rect client{0, 0, 0, 0};
  GetClientRect(&client);
  // The scroll origin is twips like every other caller's: the clicked
  // point goes to the middle of the client at the new zoom.
  const tagPDPoint origin = DvCentredOrigin(p, client.right - client.left, client.bottom - client.top, zoom);
  SetViewOrgX(origin.x);
  SetViewOrgY(origin.y);
  doc->SetDocZoomFactor(zoom);
  doc->OnDocZoomContextChanged();
}

void CDvWbView::OnZoomContextChanged() {
  InvalidateSnapShot();
  InvalidateClient();
  CDvApp* app = GetApp();
  if (app == nullptr) return;
  // Read after InvalidateClient, which mirrors the document's zoom into the process zoom; read
  // earlier, it could be the previous value. The cast cuts the fraction off, so 0.666 is shown as
  // 66.
  int percent = static_cast<int>(DvGetZoomFactor() * 100);
  auto* active = dynamic_cast<CPDDocument*>(CDvApp::GetActiveDoc().document);
  if (active != nullptr) {
    CPDWbPage* page = active->GetFocusPage();
    // A 1 by 1 placeholder page has no zoom worth showing, so the read-out says 100.
    if (page != nullptr && page->GetPageWidth() == 1 && page->GetPageHeight() == 1) percent = 100;
  }
  app->NotifyUIZoomChange(percent);
  // Embedded objects follow the zoom through their document's node.
  if (active != nullptr) active->OnSize();
}

// Changes to a page other than the one on view need no canvas update.
void CDvWbView::OnFocusPageZoomChanged(CPDWbPage* page) {
  if (page != nullptr && page == GetViewPage()) InvalidateClient();
}

void CDvWbView::SyncViewport(unsigned long ignored) {
  (void)ignored;
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return;
  CDvZoomContext& z = doc->GetZoomContext();
  ViewportRecord record{static_cast<int32_t>(GetViewPagePos()), z.GetFitToWindow(), static_cast<int32_t>(z.GetOrgX()),
                        static_cast<int32_t>(z.GetOrgY()), z.GetZoomFactor()};
  // The record lives on this stack frame and travels as a plain number, so a receiver must read it
  // during the call and not keep its address.
  doc->NotifyViews(this, kNotifyViewport, reinterpret_cast<unsigned long>(&record));
}

void CDvWbView::OnSyncViewportNotify(void* record) {
  CPDDocument* doc = MasterDocument();
  const auto* r = static_cast<const ViewportRecord*>(record);
  if (doc == nullptr || r == nullptr) return;
  // The record serves as a trigger: its page is compared, but its origin, fit mode and zoom are
  // not applied. The view repaints when the document is synchronized and shows that same page.
  if (doc->GetSynchronizeFlag() != 0 && r->page == GetViewPagePos()) OnPaint(1);
}

// A toggle. Turning synchronization on also brings the focus page in line with the current one;
// turning it off moves no page, but GetViewPagePos then reports the focus page again.
void CDvWbView::Synchronize() {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return;
  if (doc->GetSynchronizeFlag() != 0) {
    doc->SetSynchronizeFlag(0);
  } else {
    doc->SetSynchronizeFlag(1);
    doc->SynchronizeFocusWithCurrent();
  }
}

void CDvWbView::RefreshBothViews() {
  if (GetApp() != nullptr) GetApp()->SetFocusToTativeFrame();
}

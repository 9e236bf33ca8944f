// The page view's painting: the focus page into the shared page buffer,
// annotations over it, the picture turned onto the screen, the page's
// snapshot kept for fast repaints, document snapshots for the service.

#include <algorithm>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_wb_layout.h"
#include "documentshare/dvsrc/dv_wb_paint.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/pd_log.h"

namespace gfx = platform::gfx;

namespace {

constexpr unsigned short kNoPage = 0xFFFE;
// Each channel is 64 of 255. CreateSnapShot fills the area around a centred page with it.
constexpr gfx::Color kOutsideGrey{0.2509804, 0.2509804, 0.2509804, 1};

int DegreeOf(const CPDWbPage* page) {
  const CPDWbPageHeader* header = page != nullptr ? page->GetPDPageHeader() : nullptr;
  return header != nullptr ? header->GetDocumentRotationDegree() : 0;
}

// The page's size in pixels at the process zoom; a side of 1 twip or less
// lays the page out as a letter page.
tagPOINT PagePixels(const CPDWbPage* page) {
  long w = page->GetPageWidth(), h = page->GetPageHeight();
  if (w <= 1 || h <= 1) w = 12240, h = 15840;
  return ConvertTwipToPixel(w, h, 0);
}

// Makes the area transparent. The save and restore keep the clearing blend mode from applying to
// whatever is drawn next.
void Clear(gfx::Context& c, double w, double h) {
  c.Save();
  c.SetBlendMode(gfx::BlendMode::kClear);
  c.FillRect(gfx::Rect(0, 0, w, h));
  c.Restore();
}

void Fill(gfx::Context& c, const gfx::Color& colour, const gfx::Rect& r) {
  c.Save();
  c.SetFillColor(colour);
  c.FillRect(r);
  c.Restore();
}

// A negative side becomes 0, since the cast to unsigned long would turn -1 into a huge size. The
// caller owns the result, which may be null, so the buffers are tested before use.
std::unique_ptr<gfx::BitmapContext> NewBuffer(int w, int h) {
  gfx::BitmapContext* bitmap = CreateGCBitmap(nullptr, static_cast<unsigned long>(std::max(w, 0)),
                                              static_cast<unsigned long>(std::max(h, 0)));
  return std::unique_ptr<gfx::BitmapContext>(bitmap);
}

// Every pixel of the bitmap opaque.
bool Opaque(const gfx::BitmapContext& b) {
  // The words of a row are combined with AND, so one pixel with alpha 0xFE leaves 0xFE in the top
  // byte and the row fails. Testing after each row ends the scan early. The step is words_per_row,
  // which may be larger than the width.
  const uint32_t* row = b.Words();
  for (int y = 0; y < b.height(); ++y, row += b.words_per_row()) {
    uint32_t all = 0xFF000000u;
    for (int x = 0; x < b.width(); ++x) all &= row[x];
    if ((all >> 24) != 0xFF) return false;
  }
  return true;
}

// A buffer's sides as the UI's 16-bit records read them.
bool SameSize(const gfx::BitmapContext* b, int w, int h) {
  return b != nullptr && static_cast<int16_t>(b->width()) == static_cast<int16_t>(w) &&
         static_cast<int16_t>(b->height()) == static_cast<int16_t>(h);
}

}  // namespace

// Returns 1 only when the present buffer already has this size. It returns 0 even after making a
// new one, so callers test m_pGwBuffer and not the result. The old buffer is freed before the new
// one is made, so the two do not take memory at once.
int CDvWbView::CreateGworldBuffer(int w, int h, int recreate) {
  if (m_pGwBuffer != nullptr && m_pGwBuffer->width() == w && m_pGwBuffer->height() == h) return 1;
  if (recreate != 0) {
    m_pGwBuffer.reset();
    m_pGwBuffer = NewBuffer(w, h);
  }
  return 0;
}

// Follows the same contract as CreateGworldBuffer: 1 means the size already matched, and 0 says
// nothing about whether a new buffer was made.
int CDvWbView::CreateSnapShotBuffer(int w, int h, int recreate) {
  if (m_pSnapShotBuffer != nullptr && m_pSnapShotBuffer->width() == w && m_pSnapShotBuffer->height() == h) return 1;
  if (recreate != 0) {
    m_pSnapShotBuffer.reset();
    m_pSnapShotBuffer = NewBuffer(w, h);
  }
  return 0;
}

void CDvWbView::DrawPicture(gfx::Context& into, const gfx::RetainedImage& picture, int bw, int bh) {
  gfx::ImageDraw how;
  // The buffer holds the page upright; the picture turns with the context
  // and stays upright on the device.
  how.smooth = false;
  into.DrawImage(gfx::Rect(0, 0, bw, bh), picture, how);
}

void CDvWbView::OnPaint(int flag) {
  (void)flag;
  if (m_bDrawDisabled != 0 || m_pScreen == nullptr) return;
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || !doc->IsVisibleDoc()) return;
  Rect client{0, 0, 360, 360};
  GetClientRect(&client);
  const int W = client.right - client.left, H = client.bottom - client.top;
  if (W <= 0 || H <= 0) return;
  CDvApp* app = GetApp();
  if (app != nullptr && app->GetCurrentImportingDocID() != 0 && app->GetCurrentImportingDocID() == doc->GetDocID())
    return;
  // Comes before PagePixels, whose result depends on the process zoom.
  MirrorZoom(doc);

  CPDWbPage* page = GetFocusPage();
  if (page == nullptr || page->GetPageNo() == kNoPage) return;
  // Without this test PagePixels would lay such a page out as a letter page.
  if (page->GetPageWidth() == 1 && page->GetPageHeight() == 1 && doc->GetAppType() == 4) return;
  const tagPOINT size = PagePixels(page);
  const int w = size.x, h = size.y;
  const int degree = DegreeOf(page);
  int bw = 0, bh = 0;
  DvPaintBufferSize(w, h, W, H, degree, IsCentered(), bw, bh);

  GraphicContext screen(m_pScreen, PDFloatRect{0, 0, static_cast<float>(bw), static_cast<float>(bh)}, 0);
  screen.SetCurrentGC();
  SetFrameSize(tagSIZE{bw, bh});
  if (IsInfoDoc(doc)) {
    if (app != nullptr && app->ShouldSendSnapshot()) app->SendPDSnapshot(0);
    return;
  }
  // A picture kept at the old size no longer fits, so the page gives it up before the buffer is
  // replaced. The paint then goes on without a kept picture.
  if (!SameSize(m_pGwBuffer.get(), bw, bh)) {
    page->InvalidSnapShot(0);
    CreateGworldBuffer(bw, bh, 1);
  }
  if (m_pGwBuffer == nullptr) return;  // tried again at the next paint
  if (IsCentered()) {
    m_pageOrigin = DvPageOrigin(tagPDSize{page->GetPageWidth(), page->GetPageHeight()}, W, H, degree, 0);
  }
  // A transition under way is stepped to now and shows its frame; once
  // over, the page paints as usual.
  if (m_bSwitchPage == 0 && page->StepSlideTransition()) {
    PaintTransition(page, bw, bh, w, h, degree);
    return;
  }
  // A pending page switch gets here without being stepped, because starting its transition is
  // PaintFull's task.
  if (DvUsesSnapshotPath(page->GetCurrentSnapShot() != 0, degree, IsQsDoc(doc))) {
    PaintFast(doc, page, bw, bh, w, h);
  } else {
    PaintFull(doc, page, screen, bw, bh, w, h, degree);
  }
}

void CDvWbView::PaintFast(CPDDocument* doc, CPDWbPage* page, int bw, int bh, int w, int h) {
  (void)doc;
  (void)page;
  gfx::BitmapContext& buffer = *m_pGwBuffer;
  GraphicContext gc(&buffer, PDFloatRect{0, 0, static_cast<float>(bw), static_cast<float>(bh)}, 0);
  gc.SetCurrentGC();
  // In the centred layout only the page's own area is white; otherwise the page is taken to fill
  // the buffer.
  const gfx::Rect white = IsCentered() ? gfx::Rect(m_pageOrigin.x, m_pageOrigin.y, w, h) : gfx::Rect(0, 0, bw, bh);
  const gfx::AffineTransform t = buffer.CurrentTransform();
  const bool identity = t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
  // The kept picture drawn one to one over the whole buffer, opaque, hides
  // whatever lies under it; else a page that covers the whole buffer in
  // white replaces every pixel the clear would. Either is a pass over the
  // buffer for nothing.
  const gfx::RetainedImage* kept = PDImageOf(page->GetCurrentSnapShot());
  // PaintFull records in m_opaqueKept which kept picture it found opaque. The record is a weak
  // pointer, so once that picture is gone it matches nothing, not even a new picture at the same
  // address.
  const bool hidden = identity && kept != nullptr && !kept->empty() && m_opaqueKept.lock().get() == kept->impl() &&
                      kept->width() == bw && kept->height() == bh;
  if (!hidden) {
    // The clear is left out when the white area covers the buffer. A centred page that starts at x
    // = 100 does not cover it, so the strip beside it has to be cleared of the last paint.
    if (!identity || white.x() > 0 || white.y() > 0 || white.max_x() < bw || white.max_y() < bh)
      Clear(buffer, bw, bh);
    Fill(buffer, gfx::Color::White(), white);
  }
  GraphicContext* target = &gc;
  DrawSnapShot(&target);
  DrawAnnotation(&target);
  DrawLaserPointer(&gc);
  // Drawn straight from the buffer's pixels, with no copy: nothing draws
  // into the buffer until the picture is shown and sent.
  const gfx::RetainedImage picture = gfx::RetainedImage::ViewOf(buffer);
  m_pScreen->Save();
  DrawPicture(*m_pScreen, picture, bw, bh);
  m_pScreen->Restore();
  // This path draws without a page turn, so the service's copy is asked for with degree 0 and no
  // turn as well.
  if (GetApp() != nullptr && GetApp()->ShouldSendSnapshot()) SendDocumentSnapshot(picture, bw, bh, w, h, 0, false);
}

void CDvWbView::PaintTransition(CPDWbPage* page, int bw, int bh, int w, int h, int degree) {
  gfx::BitmapContext& buffer = *m_pGwBuffer;
  const bool centred = IsCentered();
  const gfx::Point at = centred ? m_pageOrigin : gfx::Point{0, 0};
  Clear(buffer, bw, bh);
  Fill(buffer, gfx::Color::White(), centred ? gfx::Rect(at.x, at.y, w, h) : gfx::Rect(0, 0, bw, bh));
  const gfx::RetainedImage frame = page->GetTransitionFrame();
  // An empty frame leaves the white page in place. Annotations and the laser pointer are not drawn
  // while a transition runs.
  if (!frame.empty()) {
    gfx::ImageDraw how;
    how.smooth = false;
    buffer.DrawImage(gfx::Rect(at.x, at.y, frame.width(), frame.height()), frame, how);
  }
  Rect client{0, 0, 360, 360};
  GetClientRect(&client);
  const DvPageTurn turn =
      DvPageTurnFor(w, h, client.right - client.left, client.bottom - client.top, degree, centred);
  m_pScreen->Save();
  DvApplyPageTurn(*m_pScreen, turn);
  DrawPicture(*m_pScreen, buffer.Snapshot(), bw, bh);
  m_pScreen->Restore();
}

void CDvWbView::PaintFull(CPDDocument* doc, CPDWbPage* page, GraphicContext& screen, int bw, int bh, int w, int h,
                          int degree) {
  gfx::BitmapContext& buffer = *m_pGwBuffer;
  const bool centred = IsCentered();
  if (IsQsDoc(doc)) {
    Rect c{0, 0, 0, 0};
    GetClientRect(&c);
    // The client in twips at zoom 1, each edge as a 16-bit value.
    const auto twips = [](int16_t v) { return static_cast<int32_t>(static_cast<int16_t>(v * 15)); };
    // At 15 twips to the pixel, a client of 100 by 80 pixels gives the frame {0, 0, 1500, 1200}.
    tagPDRect frame{twips(c.left), twips(c.top), twips(c.right), twips(c.bottom)};
    page->QsSetBackground(&frame);
    page->QsSetForegroundAndBackground(&frame);
  }
  // Owned here and deleted near the end, after the drawing that uses it. An early return added in
  // between would have to delete it too, and deal with pageHandle.
  auto* gc = new GraphicContext(&buffer, PDFloatRect{0, 0, static_cast<float>(bw), static_cast<float>(bh)}, 0);
  if (centred) {
    gc->SetRect(PDFloatRect{static_cast<float>(m_pageOrigin.x), static_cast<float>(m_pageOrigin.y),
                            static_cast<float>(w), static_cast<float>(h)});
  }
  gc->SetCurrentGC();
  Clear(buffer, bw, bh);
  const PDFloatRect r = gc->GetRect();
  Fill(buffer, gfx::Color::White(), gfx::Rect(r.x, r.y, r.width, r.height));
  GraphicContext* target = gc;
  Draw(&target);
  // Taken after the page is drawn and before annotations go on top. This is the picture the page
  // keeps, and PaintFast draws the current annotations over it; taken later, it would go on
  // showing annotations that have been deleted.
  const gfx::RetainedImage pagePicture = buffer.Snapshot();
  // Read only for a picture the page keeps.
  const bool pageOpaque = !page->GetShapeGroups().empty() && Opaque(buffer);
  DrawAnnotation(&target);
  DrawLaserPointer(gc);
  const gfx::RetainedImage fullPicture = buffer.Snapshot();
  // The handle has two possible ends below: a page with shape groups receives it through
  // SetCurrentSnapShot, and for other pages it is deleted.
  unsigned long pageHandle = PDNewImageHandle(pagePicture);

  Rect client{0, 0, 360, 360};
  GetClientRect(&client);
  const int W = client.right - client.left, H = client.bottom - client.top;
  const tagPDTransition* transition = page->GetPageTransition();
  bool shown = false;
  if (m_bSwitchPage != 0 && transition != nullptr && transition->wTransitionCode != 0) {
    // The transition takes the new page from a context holding the page
    // alone, at the page's size.
    const gfx::Point at = centred ? m_pageOrigin : gfx::Point{0, 0};
    gfx::BitmapContext* next = CreateGCBitmap(nullptr, static_cast<unsigned long>(std::max(w, 0)),
                                              static_cast<unsigned long>(std::max(h, 0)));
    if (next != nullptr) {
      gfx::ImageDraw how;
      how.smooth = false;
      // The negative offset brings the page part to the corner: with the page at (50, 20), the
      // whole buffer is drawn from (-50, -20).
      next->DrawImage(gfx::Rect(-at.x, -at.y, bw, bh), pagePicture, how);
    }
    // The old picture may be a whole page buffer: its page part, alike.
    const gfx::RetainedImage* old = PDImageOf(m_hPreviousSnapShot);
    if (old != nullptr && (old->width() != w || old->height() != h)) {
      if (gfx::BitmapContext* part = CreateGCBitmap(nullptr, static_cast<unsigned long>(std::max(w, 0)),
                                                    static_cast<unsigned long>(std::max(h, 0)))) {
        gfx::ImageDraw how;
        how.smooth = false;
        part->DrawImage(gfx::Rect(-at.x, -at.y, old->width(), old->height()), *old, how);
        const unsigned long cut = PDNewImageHandle(part->Snapshot());
        delete part;
        // The old handle is released only after its picture has been drawn into the part and the
        // cut has its own handle, because old points into it.
        ReleasePreviousPageSnapShot();
        m_hPreviousSnapShot = cut;
      }
    }
    // The last argument is 1 here and in DrawRealBackground, where the bitmap was made on the
    // spot, and 0 for the view's own buffers and the screen. If no bitmap could be made, the
    // transition gets the screen context instead.
    GraphicContext nextPage(next, PDFloatRect{0, 0, static_cast<float>(w), static_cast<float>(h)}, 1);
    GraphicContext* nextHandle = next != nullptr ? &nextPage : &screen;
    // Gives the transition the time at which the switch was announced, so time lost before this
    // paint counts toward its length.
    page->SetSlideTransitionTurn(m_switchAnnounced);
    page->StartSlideTransition(m_hPreviousSnapShot, &nextHandle, pageHandle, this);
    // With the flag cleared, later paints step the transition in OnPaint and do not start it
    // again.
    m_bSwitchPage = 0;
    // Under way, it goes on from the view timer and the paints show its
    // frame. Over at once (its time gone by), its last frame is the page
    // alone: the page is drawn as usual, with what lies on it.
    if (page->IsInTransition()) {
      PaintTransition(page, bw, bh, w, h, degree);
      shown = true;
    }
  }
  if (!shown) {
    const DvPageTurn turn = DvPageTurnFor(w, h, W, H, degree, centred);
    m_pScreen->Save();
    DvApplyPageTurn(*m_pScreen, turn);
    DrawPicture(*m_pScreen, fullPicture, bw, bh);
    m_pScreen->Restore();
  }
  if (GetApp() != nullptr && GetApp()->ShouldSendSnapshot())
    SendDocumentSnapshot(fullPicture, bw, bh, w, h, degree, true);
  if (!page->GetShapeGroups().empty()) {
    page->SetCurrentSnapShot(pageHandle, 0);
    page->SaveLastAnimatingOverTime();
    const gfx::RetainedImage* kept = PDImageOf(pageHandle);
    // Lets PaintFast skip its clear and white fill. A picture with see-through pixels resets the
    // record, so the background is drawn under it.
    m_opaqueKept = pageOpaque && kept != nullptr ? kept->Watch() : std::weak_ptr<const gfx::RetainedImage::Impl>{};
  } else {
    DeleteGCObject(pageHandle);
  }
  delete gc;
  if (page->GetTimeLineFlag() != 0) {
    // The fields of Rect run top, left, bottom, right, hence the height before the width.
    Rect area = centred ? Rect{0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w)} : client;
    DrawRealBackground(area);
    page->StartTimer();
    if (CPDDocument* doc = page->GetPDDocument()) doc->ApplyPendingAnimContext(page);
    PlayDatedAnimEvents(page);
  }
  // The picture of the old page serves one full paint, whether a transition used it or not.
  ReleasePreviousPageSnapShot();
}

void CDvWbView::SendDocumentSnapshot(const gfx::RetainedImage& picture, int bw, int bh, int w, int h, int degree,
                                     bool turn) {
  // Used below without a test: both callers check that the app exists before they call.
  CDvApp* app = GetApp();
  int cw = 0, ch = 0;
  app->GetWbCanvasFrameSize(cw, ch);
  // The service's picture has the canvas frame size the app reports, which need not be that of the
  // page buffer.
  if (!SameSize(m_pSnapShotBuffer.get(), cw, ch)) CreateSnapShotBuffer(cw, ch, 1);
  if (m_pSnapShotBuffer == nullptr) return;
  gfx::BitmapContext& snap = *m_pSnapShotBuffer;
  Rect client{0, 0, 360, 360};
  GetClientRect(&client);
  snap.Save();
  if (turn) {
    DvApplyPageTurn(snap, DvPageTurnFor(w, h, client.right - client.left, client.bottom - client.top, degree,
                                        IsCentered()));
  }
  Clear(snap, snap.width(), snap.height());
  DrawPicture(snap, picture, bw, bh);
  snap.Restore();
  app->SendPDSnapshot(PDNewImageHandle(snap.Snapshot()));
}

// ---- drawing into a context ----------------------------------------------------

void CDvWbView::Draw(void* context) {
  // The untyped argument is the address of a GraphicContext pointer, not the context itself.
  // Passing the context directly would compile and be misread.
  GraphicContext* gc = context != nullptr ? *static_cast<GraphicContext**>(context) : nullptr;
  if (gc != nullptr) gc->SetCurrentGC();
  CPDDocument* doc = MasterDocument();
  if (doc != nullptr) doc->GetRuntimeFont().FFSetupFont();
  CPDWbPage* page = GetFocusPage();
  if (page == nullptr) return;
  const bool edge = doc != nullptr && GetViewPagePos() != -1 && doc->GetAppType() != 1;
  const bool newer = GetApp() != nullptr && GetApp()->IsRovanta();
  // The order decides what covers what: the edge goes under the page when IsRovanta is true and
  // over it otherwise. In the second case it is drawn only if the context reports error 2, a
  // condition DrawSnapShot does not have.
  if (newer && edge) page->DrawPageEdge(context);
  page->Draw(context);
  if (!newer && edge && gc != nullptr && gc->GetError() == 2) page->DrawPageEdge(context);
}

void CDvWbView::DrawSnapShot(void* context) {
  CPDWbPage* page = GetFocusPage();
  if (page == nullptr) return;
  CPDDocument* doc = MasterDocument();
  GraphicContext* gc = context != nullptr ? *static_cast<GraphicContext**>(context) : nullptr;
  const bool edge = doc != nullptr && GetViewPagePos() != -1 && doc->GetAppType() != 1;
  const bool newer = GetApp() != nullptr && GetApp()->IsRovanta();
  if (newer && edge) {
    if (gc != nullptr && IsCentered()) {
      // PaintFast gives its context the whole buffer as rectangle, so the rectangle is moved to
      // the page's origin for the edge alone. It is put back before the kept picture is drawn,
      // since that picture spans the whole buffer.
      const PDFloatRect saved = gc->GetRect();
      gc->SetRect(PDFloatRect{static_cast<float>(m_pageOrigin.x), static_cast<float>(m_pageOrigin.y), saved.width,
                              saved.height});
      page->DrawPageEdge(context);
      gc->SetRect(saved);
    } else {
      page->DrawPageEdge(context);
    }
  }
  page->DrawSnapShot(context);
  if (!newer && edge) page->DrawPageEdge(context);
}

void CDvWbView::DrawAnnotation(void* context) {
  CPDDocument* doc = MasterDocument();
  CPDWbPage* page = GetFocusPage();
  if (doc == nullptr || page == nullptr) return;
  // Annotations need a valid page position, while DrawNotSupportHMF runs with or without one.
  if (GetViewPagePos() != -1) {
    if (CPDAnnotationPage* annotations = doc->FindAnnotationPage(page->GetPageNo())) annotations->Draw(context, true);
  }
  page->DrawNotSupportHMF(context);
}

void CDvWbView::DrawLaserPointer(GraphicContext* gc) {
  (void)gc;
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || GetApp() == nullptr) return;
  // Draws nothing into the context. It tells the app to take the pointer away when the document or
  // page shown is not the one the laser belongs to.
  if (doc->GetDocID() != m_dwLaserDoc || static_cast<uint32_t>(doc->GetCurrentPagePos()) != m_dwLaserPage)
    GetApp()->DrawLaserPointer(-1, -1);
}

void CDvWbView::PaintOutsidePageBackground(void* context) {
  GraphicContext* gc = context != nullptr ? *static_cast<GraphicContext**>(context) : nullptr;
  if (gc == nullptr || gc->GetCurrentGC() == nullptr) return;
  gc->SetCurrentGC();
  Clear(*gc->GetCurrentGC(), m_rcClient.right - m_rcClient.left, m_rcClient.bottom - m_rcClient.top);
}

void CDvWbView::DrawRealBackground(Rect& rect) {
  PDLog::TraceInfo(L"CDvWbView::DrawRealBackground.......");
  CPDWbPage* page = GetFocusPage();
  // A page that already has its background bitmap keeps it, so repeated full paints do not build
  // it again.
  if (page == nullptr || page->GetRealBackgroundBitmap() != 0) return;
  gfx::BitmapContext* bitmap = CreateGCBitmap(nullptr, static_cast<unsigned long>(std::max(rect.right - rect.left, 0)),
                                              static_cast<unsigned long>(std::max(rect.bottom - rect.top, 0)));
  if (bitmap == nullptr) return;
  auto* gc = new GraphicContext(
      bitmap, PDFloatRect{0, 0, static_cast<float>(bitmap->width()), static_cast<float>(bitmap->height())}, 1);
  gc->SetCurrentGC();
  GraphicContext* target = gc;
  page->DrawRealBackground(&target, 0);
  if (!page->GetShapeGroups().empty()) {
    PDLog::TraceInfo(L"XP: Set real background bitmap=%d", 1);
    // The page receives the context and it is not deleted here; without shape groups nobody takes
    // it, so it is deleted.
    page->SetRealBackgroundBitmap(gc);
  } else {
    delete gc;
  }
}

// Draws into the same buffer the paints use and returns a new image handle, or 0 when there is no
// buffer or, in the centred layout, no page. The caller has to release the handle. A centred page
// is placed at the origin stored by the last paint.
unsigned long CDvWbView::CreateSnapShot() {
  Rect client{0, 0, 0, 0};
  GetClientRect(&client);
  const int cw = client.right - client.left, ch = client.bottom - client.top;
  if (!SameSize(m_pGwBuffer.get(), cw, ch)) CreateGworldBuffer(cw, ch, 1);
  if (m_pGwBuffer == nullptr) return 0;
  gfx::BitmapContext& buffer = *m_pGwBuffer;
  Clear(buffer, cw, ch);
  GraphicContext gc(&buffer, PDFloatRect{0, 0, static_cast<float>(cw), static_cast<float>(ch)}, 0);
  if (IsCentered()) {
    CPDWbPage* page = GetFocusPage();
    if (MasterDocument() == nullptr || page == nullptr) return 0;
    Fill(buffer, kOutsideGrey, gfx::Rect(0, 0, buffer.width(), buffer.height()));
    const tagPOINT px = PagePixels(page);
    gc.SetRect(PDFloatRect{static_cast<float>(m_pageOrigin.x), static_cast<float>(m_pageOrigin.y),
                           static_cast<float>(px.x), static_cast<float>(px.y)});
  }
  gc.SetCurrentGC();
  GraphicContext* target = &gc;
  Draw(&target);
  DrawAnnotation(&target);
  DrawLaserPointer(&gc);
  const unsigned long image = PDNewImageHandle(buffer.Snapshot());
  if (CPDWbPage* page = GetFocusPage(); page != nullptr && page->GetTimeLineFlag() != 0) DrawRealBackground(client);
  return image;
}

void CDvWbView::SetPreviousPageSnapShot() {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || doc->GetCurrentView() != this) return;
  // A second switch announced before the first is painted keeps the first picture, so the
  // transition starts from the page last held.
  if (m_bSwitchPage != 0 && m_hPreviousSnapShot != 0) return;
  ReleasePreviousPageSnapShot();
  m_bSwitchPage = 1;
  m_switchAnnounced = platform::RunLoop::Main().Now();
  CPDWbPage* page = GetFocusPage();
  // The page being left shows the end of its transition.
  if (page != nullptr) page->CompleteSlideTransition();
  // The page's kept picture is handed over, not copied: the page forgets the handle, so that it
  // has one owner. Without such a picture a snapshot of the whole buffer is used, which PaintFull
  // cuts to the page's part.
  if (page != nullptr && page->GetCurrentSnapShot() != 0) {
    m_hPreviousSnapShot = page->GetCurrentSnapShot();
    page->SetCurrentSnapShotToNULL();
  } else if (m_pGwBuffer != nullptr) {
    m_hPreviousSnapShot = PDNewImageHandle(m_pGwBuffer->Snapshot());
  }
}

void CDvWbView::DateSwitch(platform::Duration ago) {
  if (m_bSwitchPage == 0) return;
  const platform::Duration now = platform::RunLoop::Main().Now();
  // The min stops the time from going below zero: at now = 5 s, an age of 2 s gives 3 s and an age
  // of 8 s gives 0.
  m_switchAnnounced = now - std::min(ago, now);
}

bool CDvWbView::PlayDatedAnimEvents(CPDWbPage* page) const {
  if (page == nullptr || !page->HasDatedAnimEvents()) return false;
  // Until two ticks close enough together have been measured, the time line's standard period is
  // used, and without a last tick the present time.
  const uint32_t period = m_timerPeriod != 0 ? m_timerPeriod : static_cast<uint32_t>(CPDTimeLine::kTimerPeriodMs);
  return page->PlayDatedAnimEvents(m_lastTimerTick.value_or(GetTickCount()), period);
}

// Drops a picture held earlier and takes a fresh one of the view as it stands. The flag is set
// only once a picture exists; on failure it stays 0 and no transition is waiting.
// SetPreviousPageSnapShot then finds both set and leaves them alone.
bool CDvWbView::HoldPageForSwitch() {
  ReleasePreviousPageSnapShot();
  m_bSwitchPage = 0;
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || doc->GetCurrentView() != this || GetFocusPage() == nullptr) return false;
  GetFocusPage()->CompleteSlideTransition();
  m_hPreviousSnapShot = CreateSnapShot();
  if (m_hPreviousSnapShot == 0) return false;
  // Held as a switch under way, the next one keeps this picture.
  m_bSwitchPage = 1;
  m_switchAnnounced = platform::RunLoop::Main().Now();
  return true;
}

void CDvWbView::ReleasePreviousPageSnapShot() {
  if (m_hPreviousSnapShot != 0) DeleteGCObject(m_hPreviousSnapShot);
  // Zeroing the handle makes a second call do nothing, where it would otherwise delete the same
  // object twice.
  m_hPreviousSnapShot = 0;
}

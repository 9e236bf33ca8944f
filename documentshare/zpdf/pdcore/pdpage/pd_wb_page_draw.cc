// Page drawing, snapshots, the page's drawing contexts, build-step frames
// and slide-transition frames.
//
// The drawing layer keeps images as immutable handles and selecting an
// image into a context changes nothing, so the picture a build step or a
// transition leaves is taken from the work context's pixels at the last
// frame.
#include <algorithm>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_host.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_shape_effect.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;

constexpr unsigned short kInfoPageNo = 0xFFFF;
constexpr unsigned char kColorFill = 1;
constexpr unsigned short kEmbeddedObjectType = 95;

// Contexts travel through this code as the address of a GraphicContext* variable, such as
// &m_pScreenGC, not as the context itself. A null handle and a handle to a null variable both give
// nullptr, so callers need a single test.
GraphicContext* Held(void* handle) { return handle != nullptr ? *static_cast<GraphicContext**>(handle) : nullptr; }

// The comparisons are strict, so rectangles that merely share an edge do not overlap: a.right 10
// against b.left 10 gives false.
bool Overlaps(const tagPDRect& a, const tagPDRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// Unlike Overlaps this includes the edges: a right of 10 against a left of 10 counts as touching.
// The high z-order list relies on it, so a neighbour that starts on a redrawn group's edge is
// redrawn too.
bool Touches(const tagPDRect& m, const tagPDRect& c) {
  return m.right >= c.left && c.right >= m.left && m.bottom >= c.top && c.bottom >= m.top;
}
tagPDRect Bounds(CPDShapeGroup* group, bool whole) {
  tagPDRect r{0, 0, 0, 0};
  group->GetDisplayBoundRect(&r, whole);
  return r;
}

// Entry effects whose frames stay inside the group's own bounds.
bool StaysInBounds(unsigned short code) {
  switch (code) {
    case 0: case 257: case 258: case 3844: case 769: case 770: case 1025: case 1026: case 1537:
    case 2305: case 2306: case 3073: case 3074: case 3345: case 3356:
      return true;
    default:
      // A code outside the cases and ranges gives false, and EstimateAnimatingIntersectPossibility
      // then assumes an overlap. An unlisted effect costs extra redrawing instead of leaving a
      // group above it uncovered.
      return (code >= 2561 && code <= 2568) || (code >= 2817 && code <= 2820) || (code >= 3337 && code <= 3340) ||
             (code >= 3351 && code <= 3355) || (code >= 3585 && code <= 3588);
  }
}

// A shape with a colour fill that is partly transparent lets what lies
// below show through, so drawing it over a frame needs the page below.
bool HasTransparentColorFill(CPDShapeGroup* group) {
  for (unsigned short i = 0; i < group->GetShapeItemCount(); ++i) {
    tagPDShapeItem* item = group->GetShapeItemAt(i);
    if (item == nullptr || item->shape == nullptr) continue;
    CPDFillFormat* fill = item->shape->GetCPDFillFormat(nullptr);
    if (fill == nullptr) continue;
    const tagPDFillFormat& rec = fill->GetPDFillFormatStru();
    // The payload byte is tested only after the fill type says colour. One matching shape is
    // enough to decide for the whole group.
    if (rec.fillType == kColorFill && rec.payload[3] != 0) return true;
  }
  return false;
}

// An image of the context's pixels; 0 without a bitmap.
unsigned long PictureOf(GraphicContext* gc) {
  // The cast yields null for a context that does not draw into a bitmap, and the result is then 0.
  // Otherwise each call makes a new handle, which the receiver has to keep or delete.
  auto* bitmap = gc != nullptr ? dynamic_cast<gfx::BitmapContext*>(gc->GetCurrentGC()) : nullptr;
  return bitmap != nullptr ? PDNewImageHandle(bitmap->Snapshot()) : 0;
}

// Clips rect to (0, 0, width, height) in place; a right below the left
// (a bottom above the top) collapses to zero width (height).
void ClipTo(tagPDRect& rect, long width, long height) {
  if (rect.left >= 0 && rect.top >= 0 && rect.right <= width && rect.bottom <= height) return;
  rect.left = static_cast<int32_t>(std::max<long>(rect.left, 0));
  rect.top = static_cast<int32_t>(std::max<long>(rect.top, 0));
  // The left edge is settled first because the right edge is measured against it. At width 100, a
  // rectangle from 120 to 150 keeps left 120, its right is first cut to 100 and then raised to
  // 120, so the width is zero and not negative.
  rect.right = static_cast<int32_t>(std::max<long>(rect.left, std::min<long>(rect.right, width)));
  rect.bottom = static_cast<int32_t>(std::max<long>(rect.top, std::min<long>(rect.bottom, height)));
}

}  // namespace

// ---- drawing -------------------------------------------------------------------

void CPDWbPage::Draw(void* gc) {
  ResetStatus();
  // While the animation is shown, the full argument is 0 and groups that are not visible are
  // skipped. Otherwise it is 1 and visibility is not asked. The page passes itself along only in
  // the first case.
  const bool shown = IsShowAnimation();
  if (m_pCPDTimeLine != nullptr || m_pShapeEffect != nullptr) {
    DrawXP(gc, shown ? 0 : 1, shown ? 0 : 1, shown ? this : nullptr);
    return;
  }
  Draw(gc, shown ? 0 : 1, shown ? 0 : 1, shown ? this : nullptr);
}

// Returns 0 when there is no context to draw on and 1 once the frame is stroked. The page size is
// converted from twips to pixels first, since the edge is drawn in pixels.
int CPDWbPage::DrawPageEdge(void* context) {
  const tagPOINT size = ConvertTwipToPixel(GetPageWidth(), GetPageHeight(), 0);
  GraphicContext* gc = Held(context);
  gfx::Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  if (cg == nullptr) return 0;
  cg->Save();
  gfx::Rect edge(0, 0, size.x, size.y);
  PDDocHost* host = m_pDocument != nullptr ? m_pDocument->GetApp() : nullptr;
  // For this kind of host the edge moves to the context's own origin and gets a white ground. The
  // fill comes before the stroke, which would otherwise be partly painted over.
  if (host != nullptr && host->IsRovanta()) {
    const PDFloatRect at = gc->GetRect();
    edge = gfx::Rect(at.x, at.y, size.x, size.y);
    cg->SetFillColor(gfx::Color::White());
    cg->FillRect(edge);
  }
  cg->SetStrokeColor(gfx::Color::FromRgba8(194, 194, 194));
  cg->SetLineWidth(1);
  cg->StrokeRect(edge);
  // Balances the Save above, so the grey stroke, the line width and the fill colour do not leak
  // into later drawing on the same context.
  cg->Restore();
  return 1;
}

void CPDWbPage::Draw(void* gc, int full, unsigned char, CPDWbPage*) {
  // Drawing is confined to the page's area, except for the page numbered kInfoPageNo, which may
  // draw outside it.
  if (GetPageNo() != kInfoPageNo) IntersectGCClipRect(gc, 0, 0, GetPageWidth(), GetPageHeight());
  const unsigned long size = m_pHeader != nullptr ? m_pHeader->GetPageSize() : 0;
  // A page without groups whose header reports a stored size is left undrawn. With a size of 0, or
  // without a header, the call carries on although there is nothing in the list.
  if (m_shapeGroups.empty() && size > 0) return;
  PDViewer* app = PDGetViewer();
  GraphicContext* target = Held(gc);
  if (target != nullptr && (app == nullptr || !app->IsInfoDoc(m_pDocument))) target->SetError(2);
  // Both drawing paths below share this loop, so the order of the groups and the visibility rule
  // are the same whether the target is the caller's context or the cached image.
  auto drawGroups = [this, full](void* into) {
    for (CPDShapeGroup* group : m_shapeGroups) {
      if (group == nullptr) continue;
      if (full != 0) {
        group->Draw(into, static_cast<unsigned char>(1), this);
      } else if (group->IsVisible()) {
        group->Draw(into, static_cast<unsigned char>(0), this);
      }
    }
  };
  if (app == nullptr || !app->IsSupportShareContentCentered()) {
    drawGroups(gc);
    return;
  }
  if (target == nullptr) return;
  // Through the cached page image: the groups go into the UI's image,
  // which then comes back and is drawn at the context's place.
  GraphicContext temporary(nullptr, target->GetRect(), 0);
  // The temporary wrapper is built without a drawing context and borrows the cached image's one
  // between the lock and the unlock.
  temporary.SetContext(app->WbCacheImageLock(&temporary));
  // Groups expect the address of a context pointer, so a local pointer variable is needed here;
  // passing &temporary would be read as something else.
  GraphicContext* handle = &temporary;
  drawGroups(&handle);
  const unsigned long image = app->WbCacheImageUnlock(&temporary);
  // Detaches the borrowed context before the wrapper goes out of scope, as it belongs to the
  // viewer's cached image.
  temporary.SetContext(nullptr);
  if (image != 0) DisplayBitmap(gc, nullptr, image, nullptr, 0, nullptr, 1);
  DeleteGCObject(image);
}

void CPDWbPage::DrawView(void* view, unsigned char annotations) {
  if (m_pDocument == nullptr) return;
  // The order matters: the old snapshot is dropped, a new one is taken from the view, and then it
  // is painted on a newly created screen context. Without a snapshot DrawSnapShot falls back to
  // drawing the groups.
  InvalidSnapShot(0);
  CreateSnapShot(view);
  PrepareScreenGC(view);
  DrawSnapShot(&m_pScreenGC);
  PDViewer* app = PDGetViewer();
  if (annotations != 0 && app != nullptr) {
    app->PrepareGC(view, m_pScreenGC);
    app->DrawAnnotation(view, m_pScreenGC);
  }
  // The screen context lives only for this call and m_pScreenGC is null afterwards. A caller that
  // goes on drawing has to run PrepareScreenGC again, as OnBeforeAnimatingOneStepCallback does.
  ReleaseScreenGC(view);
}

void CPDWbPage::PrepareScreenGC(void* view) {
  if (m_pDocument == nullptr) return;
  // Whatever screen context is still held goes back first; overwriting the pointer would lose it.
  ReleaseScreenGC(view);
  if (PDViewer* app = PDGetViewer()) m_pScreenGC = app->CreateGC(view);
}

void CPDWbPage::ReleaseScreenGC(void* view) {
  if (m_pScreenGC == nullptr) return;
  // The viewer made the context, so the viewer takes it back. Deleting it directly is the way out
  // when there is no viewer any more.
  if (PDViewer* app = PDGetViewer()) {
    app->ReleaseGC(view, m_pScreenGC);
  } else {
    delete m_pScreenGC;
  }
  m_pScreenGC = nullptr;
}

// Sets up the three contexts of an animation: the screen, the work context in which a frame is
// composed, and the snapshot context from which parts of the work context are restored. Earlier
// ones are released first. Without a viewer none of them is made.
void CPDWbPage::PrepareGCs(void* view) {
  if (m_pDocument == nullptr) return;
  ReleaseGCs(view);
  PrepareScreenGC(view);
  PDViewer* app = PDGetViewer();
  if (app == nullptr) return;
  m_pWorkGC = app->CreateMemoryGC(view);
  app->PrepareGC(view, m_pWorkGC);
  m_pSnapshotGC = app->CreateMemoryGC(view);
  app->PrepareGC(view, m_pSnapshotGC);
}

void CPDWbPage::ReleaseGCs(void* view) {
  if (m_pDocument == nullptr) return;
  ReleaseScreenGC(view);
  DeleteOffscreenGCs();
}

void CPDWbPage::DeleteOffscreenGCs() {
  DeleteGC(&m_pWorkGC);
  DeleteGC(&m_pSnapshotGC);
  // With the pointers cleared, Held gives nullptr for these handles and a second call has no old
  // context to delete.
  m_pWorkGC = m_pSnapshotGC = nullptr;
}

// Turns the finished work picture into the page's snapshot and ends the use of the background
// image. When the work context has no bitmap the background image itself becomes the snapshot, so
// it is deleted only when a new picture was made.
void CPDWbPage::KeepWorkPictureAsSnapshot() {
  const unsigned long result = PictureOf(m_pWorkGC);
  SetCurrentSnapShot(result != 0 ? result : m_hBackgroundSnapShot, 0);
  if (result != 0) DeleteGCObject(m_hBackgroundSnapShot);
  // The earlier image goes back into the work context and both fields are cleared.
  // ReleaseBackgroundSnapShot, which runs later from the Finish methods, would otherwise delete an
  // image that is already gone or is now the snapshot.
  SelectGCObject(&m_pWorkGC, m_hPreviousBitmap);
  m_hPreviousBitmap = 0;
  m_hBackgroundSnapShot = 0;
}

void CPDWbPage::DrawNotSupportHMF(void* gc) {
  GraphicContext* target = Held(gc);
  PDViewer* app = PDGetViewer();
  if (m_bNotSupportHMF == 0 || target == nullptr || target->GetCurrentGC() == nullptr || app == nullptr) return;
  const tagPDViewRect16 r = app->GetWbViewRect();
  // Only the size of the view rectangle is used and the picture starts at the origin: a view from
  // 100 to 740 gives a width of 640 at 0.
  app->DrawPng(target->GetCurrentGC(), "PD_NotSuportMedia.png",
               PDFloatRect{0, 0, static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top)});
}

void CPDWbPage::PaintOutsidePageBackground(void* view, void* gc) {
  // The old clip has to go first. Draw clips to the page, and excluding the page from such a clip
  // would leave nothing to paint.
  RemoveClipRgn(gc);
  ExcludeGCClipRect(gc, 0, 0, GetPageWidth(), GetPageHeight());
  if (PDViewer* app = PDGetViewer()) app->PaintOutsidePageBackground(view, Held(gc));
}

// The object type alone answers the question; no size is measured. The search ends at the first
// match.
bool CPDWbPage::HasLargeObject() const {
  for (CPDObjectTable* table : m_tables) {
    for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
      const tagPDObjectTableItem* item = table->GetItemAt(i);
      if (item != nullptr && item->pObject != nullptr && item->pObject->GetObjectType() == kEmbeddedObjectType)
        return true;
    }
  }
  return false;
}

void CPDWbPage::SetClientRect(void*, tagPDRect rect) {
  if (m_shapeGroups.empty()) return;
  // A right edge of 0 means that no rectangle is held yet. After that only a change of width
  // replaces it: with 0 to 800 held, 100 to 900 is ignored because both are 800 wide, even if the
  // heights differ.
  if (m_rcClient.right != 0 && m_rcClient.right - m_rcClient.left == rect.right - rect.left) return;
  m_rcClient = rect;
}

bool CPDWbPage::AddImportingGlobalObject(CPDIDObject* object) {
  m_importing.push_back(object);
  return true;
}

// Gives the ID of the first listed object that Compare accepts, in the order they were added, or 0
// when there is none. The second argument is not used.
unsigned long CPDWbPage::CompareImportingObject(CPDIDObject* object, unsigned long) {
  for (CPDIDObject* listed : m_importing) {
    if (listed != nullptr && listed->Compare(object)) return listed->GetObjectID();
  }
  return 0;
}

// ---- snapshots -----------------------------------------------------------------

void CPDWbPage::InvalidSnapShot(unsigned char force) {
  // The page numbered kInfoPageNo keeps its snapshot, and its backgrounds too, unless the caller
  // forces the matter.
  if (GetPageNo() == kInfoPageNo && force == 0) return;
  if (m_hCurrentSnapShot != 0) {
    PDLog::DebugInfo(L"Slide snapshot has been cleaned:%d", static_cast<int>(GetPageNo()));
    DeleteGCObject(m_hCurrentSnapShot);
    m_hCurrentSnapShot = 0;
  }
  // The time line and the shape effect were handed the same image as their background. They are
  // reset along with it, or they would go on using a deleted handle.
  if (m_pCPDTimeLine != nullptr) m_pCPDTimeLine->SetBackgroundBitmap(0, 0);
  if (m_pShapeEffect != nullptr) m_pShapeEffect->SetBackgroundBitmap(0);
  InvalidRealBackgroundBitmap();
}

// The page takes over the image and deletes it when it is replaced, so the caller must not delete
// it afterwards. Passing 0 leaves the page without a snapshot.
void CPDWbPage::SetCurrentSnapShot(unsigned long image, unsigned char) {
  if (image == m_hCurrentSnapShot) return;  // already held: dropping it would free what is being kept
  InvalidSnapShot(0);
  // A page that keeps its snapshot through InvalidSnapShot(0) would lose
  // the old picture here; it is released instead.
  if (m_hCurrentSnapShot != 0) DeleteGCObject(m_hCurrentSnapShot);
  m_hCurrentSnapShot = image;
  // The time line animates over the page as it was drawn last.
  if (m_pCPDTimeLine != nullptr) m_pCPDTimeLine->SetBackgroundBitmap(image, 0);
}

void CPDWbPage::CreateSnapShot(void* view) {
  PDViewer* app = PDGetViewer();
  // Without a viewer the snapshot becomes 0, and DrawSnapShot then draws the groups directly.
  SetCurrentSnapShot(app != nullptr ? app->CreateSnapShot(view) : 0);
  // SetCurrentSnapShot hands the image to the time line only, so the shape effect gets it here. It
  // must come second, because InvalidSnapShot clears the effect's background on the way.
  if (m_pShapeEffect != nullptr) m_pShapeEffect->SetBackgroundBitmap(m_hCurrentSnapShot);
}

void CPDWbPage::UpdateSnapShotForAnimation(unsigned long image) {
  // An image that is already the snapshot is not deleted here, since it is still stored or drawn
  // from below.
  if (m_hCurrentSnapShot != 0 && m_hCurrentSnapShot != image) {
    PDLog::DebugInfo(L"Slide snapshot has been cleaned:%d", static_cast<int>(GetPageNo()));
    DeleteGCObject(m_hCurrentSnapShot);
  }
  m_hCurrentSnapShot = 0;
  PDViewer* app = PDGetViewer();
  // Without centred sharing the image is stored unchanged. Otherwise it is drawn into a bitmap of
  // the canvas size, and a picture of that bitmap becomes the snapshot.
  if (app == nullptr || !app->IsSupportShareContentCentered()) {
    m_hCurrentSnapShot = image;
    return;
  }
  const PDFloatSize size = app->GetWbCanvasFrameSize();
  // The frame size is raised to at least 0 before the cast, as a negative float has no valid
  // unsigned value.
  gfx::BitmapContext* bitmap =
      CreateGCBitmap(nullptr, static_cast<unsigned long>(std::max(size.width, 0.0f)),
                     static_cast<unsigned long>(std::max(size.height, 0.0f)));
  if (bitmap != nullptr && app->GetWbView() != nullptr) {
    GraphicContext canvas(bitmap, PDFloatRect{0, 0, size.width, size.height}, 1);
    // The grey covers the whole canvas first, so it remains visible wherever the page, drawn next
    // at its own origin, does not reach.
    bitmap->SetFillColor(gfx::Color{0.2509804, 0.2509804, 0.2509804, 1});
    bitmap->FillRect(gfx::Rect(0, 0, bitmap->width(), bitmap->height()));
    const tagPDPoint origin = app->GetPageOrigin();
    const tagPDRect focus = app->GetFocusPageRect();
    if (const gfx::RetainedImage* picture = PDImageOf(image)) {
      gfx::ImageDraw how;
      how.smooth = false;
      bitmap->DrawImage(gfx::Rect(origin.x, origin.y, focus.right - focus.left, focus.bottom - focus.top),
                        *picture, how);
    }
    m_hCurrentSnapShot = PDNewImageHandle(bitmap->Snapshot());
  } else {
    // The snapshot stays 0 on this path, so the test below deletes the image that was passed in.
    delete bitmap;
  }
  // The image is used or cannot be: either way the page is done with it.
  if (image != m_hCurrentSnapShot) DeleteGCObject(image);
}

int CPDWbPage::DrawSnapShot(void* gc) {
  // Returns 0 here even though the page has been drawn: the result tells whether a snapshot was
  // shown, not whether anything was painted.
  if (m_hCurrentSnapShot == 0) {
    Draw(gc);
    return 0;
  }
  PDViewer* app = PDGetViewer();
  GraphicContext* target = Held(gc);
  if (app == nullptr || !app->IsSupportShareContentCentered() || target == nullptr)
    return DisplayBitmap(gc, nullptr, m_hCurrentSnapShot, nullptr, 0, nullptr, 0);
  const PDFloatRect saved = target->GetRect();
  const gfx::RetainedImage* picture = PDImageOf(m_hCurrentSnapShot);
  // For the duration of the call the context's rectangle is set to the picture's own size at the
  // origin, because the picture already covers the whole canvas. The saved rectangle is put back
  // for later drawing.
  target->SetRect(PDFloatRect{0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())});
  const int done = DisplayBitmap(gc, nullptr, m_hCurrentSnapShot, nullptr, 0, nullptr, 0);
  target->SetRect(saved);
  return done;
}

void CPDWbPage::ReleaseBackgroundSnapShot() {
  if (m_hPreviousBitmap != 0) {
    // The earlier image is selected back before the background image is deleted, so the work
    // context is not left holding a deleted one. The work context must therefore still exist.
    SelectGCObject(&m_pWorkGC, m_hPreviousBitmap);
    m_hPreviousBitmap = 0;
  }
  DeleteGCObject(m_hBackgroundSnapShot);
  m_hBackgroundSnapShot = 0;
}

// ---- build-step frames -----------------------------------------------------------

void CPDWbPage::PrepareAnimatingShapeGroup(void* view, CPDShapeGroup* group) {
  if (group == nullptr) return;
  PrepareGCs(view);
  // Starts as the list's size, so when no visible group lies above the animated one the second
  // loop does not run and the high list stays empty.
  size_t first = m_shapeGroups.size();
  for (size_t i = 0; i < m_shapeGroups.size(); ++i) {
    CPDShapeGroup* c = m_shapeGroups[i];
    if (c != nullptr && c->IsVisible() && c->GetZOrder() > group->GetZOrder()) {
      first = i;
      break;
    }
  }
  m_highZGroups.clear();
  for (size_t i = first; i < m_shapeGroups.size(); ++i) {
    CPDShapeGroup* c = m_shapeGroups[i];
    if (c == nullptr || !c->IsVisible()) continue;
    // A group joins the list if the animation may cover it, or if it touches one that has joined
    // already. Say B overlaps the animated group and C lies above B, touching only B: redrawing B
    // would cover part of C, so C has to follow. This works because the lower group is examined
    // first.
    if (EstimateAnimatingIntersectPossibility(c, group) || IntersectWithHighZGroupPossibility(m_highZGroups, c))
      m_highZGroups.push_back(c);
  }
  // An existing snapshot is used as it is. A missing one is made and shown at once, because the
  // background copy below is cloned from it.
  if (m_hCurrentSnapShot == 0) {
    CreateSnapShot(view);
    DrawSnapShot(&m_pScreenGC);
  }
  CreateBackgroundSnapShot(&m_pWorkGC);
  KeepSnapshotForRestore();
}

// The snapshot context holds the page as it was before the step: effects
// that move a group erase each frame from it (flag 1), and a created
// context is blank, which would leave every earlier frame on the page.
void CPDWbPage::KeepSnapshotForRestore() {
  CopyBitmap(&m_pSnapshotGC, 0, &m_pWorkGC, m_hCurrentSnapShot, nullptr, 0);
}

void CPDWbPage::FinishAnimatingShapeGroup(void* view) {
  // The images must be released before the contexts, because the first call still selects an image
  // into the work context.
  ReleaseBackgroundSnapShot();
  ReleaseGCs(view);
}

unsigned long CPDWbPage::CreateBackgroundSnapShot(void* workContext) {
  DeleteGCObject(m_hBackgroundSnapShot);
  // Frames are composed over a clone, so the page's snapshot stays as it was before the step. The
  // image selected until now is remembered for ReleaseBackgroundSnapShot and
  // KeepWorkPictureAsSnapshot.
  m_hBackgroundSnapShot = CloneBitmap(workContext, m_hCurrentSnapShot);
  m_hPreviousBitmap = SelectGCObject(workContext, m_hBackgroundSnapShot);
  return m_hPreviousBitmap;
}

bool CPDWbPage::EstimateAnimatingIntersectPossibility(CPDShapeGroup* candidate, CPDShapeGroup* animated) {
  if (candidate == nullptr || animated == nullptr) return false;
  // An effect that may leave the group's bounds can reach any place, so comparing rectangles would
  // prove nothing and the answer is true.
  if (!StaysInBounds(animated->GetAnimatingEntryEffect())) return true;
  return Overlaps(Bounds(candidate, true), Bounds(animated, true));
}

bool CPDWbPage::IntersectWithHighZGroupPossibility(const std::vector<CPDShapeGroup*>& list,
                                                   CPDShapeGroup* candidate) {
  if (candidate == nullptr) return false;
  // The candidate is measured with the flag off and the listed groups with it on. The test is
  // inclusive, so a shared edge is enough.
  const tagPDRect c = Bounds(candidate, false);
  for (CPDShapeGroup* m : list) {
    if (m != nullptr && Touches(Bounds(m, true), c)) return true;
  }
  return false;
}

long CPDWbPage::DrawHighZOrderShapeGroup(void* gc, tagPDRect* rect) {
  std::vector<CPDShapeGroup*> meeting;
  for (CPDShapeGroup* h : m_highZGroups) {
    if (h == nullptr) continue;
    if (rect != nullptr) {
      const tagPDRect b = Bounds(h, true);
      // Outside means strictly apart: a frame ending at 50 and a group starting at 50 still meet.
      const bool outside = rect->right < b.left || b.right < rect->left || rect->bottom < b.top || b.bottom < rect->top;
      // A group away from the frame is still drawn when it touches one that is about to be
      // redrawn, since that one could cover it. The list grows from low to high, so such chains
      // are followed.
      if (outside && !IntersectWithHighZGroupPossibility(meeting, h)) continue;
    }
    meeting.push_back(h);
  }
  const bool transparent = std::any_of(meeting.begin(), meeting.end(), HasTransparentColorFill);
  // One partly transparent group switches from redrawing single groups to redrawing the whole page
  // into the context.
  if (transparent) {
    Draw(gc);
  } else {
    for (CPDShapeGroup* h : meeting) h->Draw(gc, nullptr);
  }
  // The count is that of the whole high list, not of the groups drawn for this rectangle.
  return static_cast<long>(m_highZGroups.size());
}

long CPDWbPage::DrawHighZOrderShapeGroup(void* gc, tagPDPoint* position, tagPDSize* size) {
  // Without a position or a size there is no area to test, and the whole high list is drawn.
  if (position == nullptr || size == nullptr) return DrawHighZOrderShapeGroup(gc, static_cast<tagPDRect*>(nullptr));
  // A position of (10, 20) with a size of 30 by 40 becomes the rectangle 10, 20, 40, 60.
  tagPDRect rect{position->x, position->y, position->x + size->cx, position->y + size->cy};
  return DrawHighZOrderShapeGroup(gc, &rect);
}

unsigned long CPDWbPage::OnBeforeAnimatingOneStepCallback(CPDShapeGroup* group, tagPDRect*, void* view,
                                                          unsigned long) {
  // If no earlier group was dimmed or hidden, the page looks the same and the prepared contexts
  // stay valid.
  if (!DimOrHidePreviousShapeGroup(group, 0)) return 0;
  DrawView(view, 1);
  // DrawView has released the screen context on its way out, and the frames to come need one.
  if (m_pScreenGC == nullptr) PrepareScreenGC(view);
  // Both offscreen contexts are refilled from the new snapshot. With the old contents the next
  // frames would bring back the earlier group as it looked before it was dimmed or hidden.
  CopyBitmap(&m_pWorkGC, 0, &m_pSnapshotGC, m_hCurrentSnapShot, nullptr, 0);
  KeepSnapshotForRestore();
  return 0;
}

// Shows one finished frame and prepares the work context for the next. Bit 0x08 suppresses the
// showing, 0x10 leaves out the groups above, 0x06 with both bits set marks the end of a step, and
// 0x01 restores the frame's area. With 0x07 the end is handled and the restore bit is not looked
// at.
unsigned long CPDWbPage::OnAfterAnimatingOneStepCallback(CPDShapeGroup* group, tagPDRect* rect, void* view,
                                                         unsigned long flags) {
  if ((flags & 0x08) == 0) {
    // The groups above go into the work context before it is copied to the screen, so the animated
    // group does not flash on top of them.
    if ((flags & 0x10) == 0) DrawHighZOrderShapeGroup(&m_pWorkGC, rect);
    if (rect != nullptr) {
      // The caller's rectangle is cut in place, and the copies further down use the cut one.
      ClipTo(*rect, GetPageWidth(), GetPageHeight());
      DisplayBitmap(&m_pScreenGC, &m_pWorkGC, m_hBackgroundSnapShot, rect, 0, view, 0);
    }
  }
  if ((flags & 0x06) == 0x06) {
    CPDAnimationSettings* settings = group != nullptr ? group->GetPDAnimationSettings(this) : nullptr;
    // Here the group is hidden after its animation. The screen goes back to the page's snapshot,
    // and the work picture, which still shows the group, is not kept.
    if (settings != nullptr && settings->GetPDAnimationSettingsStru().afterEffect == 1) {
      group->Hide(nullptr);
      DrawSnapShot(&m_pScreenGC);
      return 1;
    }
    // The step is over when the last child step has been reached, or when there is no group to
    // ask. The area around the page is painted before the picture is taken, so that it becomes
    // part of the snapshot.
    if (group == nullptr || group->GetCurrentAnimatingChildStep() == group->GetAnimatingChildSteps()) {
      PaintOutsidePageBackground(view, &m_pWorkGC);
      KeepWorkPictureAsSnapshot();
      return 1;
    }
    // More child steps follow, so the finished child is copied into the snapshot context. Later
    // restores then bring back the page with this child on it.
    CopyBitmap(&m_pSnapshotGC, 0, &m_pWorkGC, m_hBackgroundSnapShot, rect, 0);
  } else if ((flags & 0x01) != 0) {
    // Copies the frame's area back from the snapshot context, so the next frame is drawn over a
    // page without this one.
    CopyBitmap(&m_pWorkGC, 0, &m_pSnapshotGC, m_hBackgroundSnapShot, rect, 2);
  }
  return 1;
}

unsigned long CPDWbPage::OnAfterAnimatingOneStepCallback(CPDShapeGroup* group, long x, long y, long width,
                                                         long height, void* view, unsigned long flags) {
  tagPDRect rect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + width),
                 static_cast<int32_t>(y + height)};
  return OnAfterAnimatingOneStepCallback(group, &rect, view, flags);
}

unsigned long CPDWbPage::OnAfterAnimatingOneStepCallback(CPDShapeGroup* group, tagPDPoint* position,
                                                         tagPDSize* size, void* view, unsigned long flags) {
  // Without a rectangle nothing is copied to the screen, but the end-of-step handling still runs.
  if (position == nullptr || size == nullptr) return OnAfterAnimatingOneStepCallback(group, nullptr, view, flags);
  return OnAfterAnimatingOneStepCallback(group, position->x, position->y, size->cx, size->cy, view, flags);
}

void CPDWbPage::RebuildBackground(tagPDRect* rect, unsigned long flags) {
  // Does the restoring part of a frame callback by itself; bits other than 0x01 have no effect.
  if ((flags & 0x01) != 0) CopyBitmap(&m_pWorkGC, 0, &m_pSnapshotGC, m_hBackgroundSnapShot, rect, 0);
}

// ---- slide transitions -------------------------------------------------------------

const tagPDTransition* CPDWbPage::GetPageTransition() const {
  // The pointer leads into the page header, so it is good only as long as that header exists.
  // Without a header it is null.
  return m_pHeader != nullptr ? &m_pHeader->GetPageTransition() : nullptr;
}

void CPDWbPage::SetPageTransition(const tagPDTransition& transition) {
  if (m_pHeader != nullptr) m_pHeader->SetPageTransition(transition);
}

void CPDWbPage::PrepareSlideTransition(void* view) {
  PrepareGCs(view);
  // The work context starts with a clone of the current snapshot, and the transition's frames are
  // composed over it.
  CreateBackgroundSnapShot(&m_pWorkGC);
  // Besides the screen, every frame goes to the page's own picture of it,
  // which outlives the paint a transition starts in.
  delete m_pTransitionScreenGC;
  m_pTransitionScreenGC = nullptr;
  if (PDViewer* app = PDGetViewer(); app != nullptr && m_pWorkGC != nullptr)
    m_pTransitionScreenGC = app->CreateMemoryGC(view);
}

void CPDWbPage::FinishSlideTransition(void* view) {
  ReleaseBackgroundSnapShot();
  ReleaseGCs(view);
  delete m_pTransitionScreenGC;
  m_pTransitionScreenGC = nullptr;
}

gfx::RetainedImage CPDWbPage::GetTransitionFrame() const {
  // The result is empty outside a transition. During one it is a picture of the frames collected
  // in the page's own context so far.
  if (!IsInTransition() || m_pTransitionScreenGC == nullptr) return {};
  const auto* bitmap = dynamic_cast<const gfx::BitmapContext*>(m_pTransitionScreenGC->GetCurrentGC());
  return bitmap != nullptr ? bitmap->Snapshot() : gfx::RetainedImage();
}

unsigned long CPDWbPage::OnAfterTransitingOneStepCallback(tagPDRect* rect, void* view, unsigned long flags) {
  // Frames come in the work context's pixels; a rectangle reaching past it
  // is cut to it so that no copy leaves a context.
  if (rect != nullptr && m_pWorkGC != nullptr) {
    // The limit is the work context's own size, where the build steps use the page's size.
    const PDFloatRect area = m_pWorkGC->GetRect();
    ClipTo(*rect, static_cast<long>(area.width), static_cast<long>(area.height));
  }
  if ((flags & 0x08) == 0 && rect != nullptr) {
    DisplayBitmap(&m_pScreenGC, &m_pWorkGC, m_hBackgroundSnapShot, rect, 0, view, 0);
    // The same area goes to the page's own context, so GetTransitionFrame can give the picture
    // without reading the screen.
    DisplayBitmap(&m_pTransitionScreenGC, &m_pWorkGC, m_hBackgroundSnapShot, rect, 0, view, 0);
  }
  if ((flags & 0x06) == 0x06) {
    // As with build steps, both bits of 0x06 must be set. This branch needs no rectangle, so a
    // call with null can end the transition without showing a frame.
    KeepWorkPictureAsSnapshot();
  } else if ((flags & 0x01) != 0 && rect != nullptr) {
    CopyBitmap(&m_pWorkGC, 0, &m_pSnapshotGC, m_hBackgroundSnapShot, rect, 0);
  }
  return 1;
}

unsigned long CPDWbPage::OnAfterTransitingOneStepCallback(long x, long y, long width, long height, void* view,
                                                          unsigned long flags) {
  tagPDRect rect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + width),
                 static_cast<int32_t>(y + height)};
  return OnAfterTransitingOneStepCallback(&rect, view, flags);
}

unsigned long CPDWbPage::OnAfterTransitingOneStepCallback(bool ellipse, const tagPDRect& box, const tagPOINT* points,
                                                          size_t count, void* view, unsigned long flags) {
  // Only the suppressing bit is read here. Restoring and keeping the last picture happen through
  // the rectangle form alone, so a transition made of shapes still needs a call to that form to
  // end.
  if ((flags & 0x08) != 0) return 1;
  ShowShapeFrame(&m_pScreenGC, ellipse, box, points, count, view);
  ShowShapeFrame(&m_pTransitionScreenGC, ellipse, box, points, count, view);
  return 1;
}

void CPDWbPage::ShowShapeFrame(GraphicContext** target, bool ellipse, const tagPDRect& box, const tagPOINT* points,
                               size_t count, void* view) {
  if (*target == nullptr || (*target)->GetCurrentGC() == nullptr) return;
  // A copy is cut to the work context while the ellipse below is still built from the full box, so
  // its curve keeps its shape when part of it lies outside.
  tagPDRect rect = box;
  if (m_pWorkGC != nullptr) {
    const PDFloatRect area = m_pWorkGC->GetRect();
    ClipTo(rect, static_cast<long>(area.width), static_cast<long>(area.height));
  }
  gfx::Context* screen = (*target)->GetCurrentGC();
  screen->Save();
  // Without antialiasing the clip has a hard edge, and no half-covered pixels remain along the
  // border of successive frames.
  screen->SetAntialias(false);
  screen->BeginPath();
  if (ellipse) {
    // Four quarter curves through the box's edge midpoints.
    const double l = box.left, t = box.top, r = box.right, b = box.bottom;
    // 0.5523 is the usual factor by which a cubic curve approximates a quarter circle. A box 200
    // wide and 100 high at the origin gives the centre (100, 50), kx 55.23 and ky 27.615.
    const double cx = (l + r) / 2, cy = (t + b) / 2, kx = (r - l) / 2 * 0.5523, ky = (b - t) / 2 * 0.5523;
    screen->MoveTo({r, cy});
    screen->CurveTo({r, cy + ky}, {cx + kx, b}, {cx, b});
    screen->CurveTo({cx - kx, b}, {l, cy + ky}, {l, cy});
    screen->CurveTo({l, cy - ky}, {cx - kx, t}, {cx, t});
    screen->CurveTo({cx + kx, t}, {r, cy - ky}, {r, cy});
  } else if (points != nullptr && count > 0) {
    screen->MoveTo({static_cast<double>(points[0].x), static_cast<double>(points[0].y)});
    for (size_t i = 1; i < count; ++i)
      screen->LineTo({static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
  }
  // Closing joins the last point to the first, so the caller's list need not repeat its starting
  // point.
  screen->ClosePath();
  screen->ClipToPath();
  DisplayBitmap(target, &m_pWorkGC, m_hBackgroundSnapShot, &rect, 0, view, 0);
  // Removes the shape clip again. Left in place, it would narrow every later frame to the part
  // shared with this shape.
  screen->Restore();
}

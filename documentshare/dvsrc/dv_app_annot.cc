// Annotation tool input: a tool's finished gesture, in view pixels, becomes
// an annotation object of the active document's current page; the tools
// that make nothing (laser pointer, eraser, zoom) reach the page view; the
// drawing code borrows the canvas focus and cached page image from the UI.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_rotation.h"
#include "documentshare/dvsrc/dv_text.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "platform/base/encoding.h"

namespace {

// Keeps the low 16 bits, so a value beyond the range wraps instead of stopping at the limit: 40000
// becomes -25536.
int16_t Low16(long v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

tagPOINT ToTwips(long x, long y) { return ConvertPixelToTwip(x, y, 0); }

// A tool's point, truncated toward zero as the pixel grid is.
long Trunc(double v) { return static_cast<long>(v); }

// How a view point reaches the current page: less the centring offset,
// then turned back by the page's turn.
struct PageMapping {
  // Both sizes are filled by GetPageAndClientSize and passed to each rotation, which needs them to
  // place the turned point.
  tagPDSize page{0, 0};
  tagPDSize client{0, 0};
  int undo = 0;         // the turn that undoes the page's
  // True only when there is an active document and its page information could be read; otherwise
  // degree stays 0. The text tool writes its rotation only when this is set.
  bool hasHeader = false;
  int degree = 0;       // the page's own turn
  bool centred = false;
  // In twips, like the points it is applied to, and used only when centred is set.
  tagPOINT offset{0, 0};

  // The offset belongs to the view, so it comes off before the turn. The other order would shift
  // the point along the wrong axes on a turned page. Points must already be in twips.
  void Map(tagPDPoint16& p) const {
    if (centred) OffSetOnePoint(&p, offset.x, offset.y);
    RotateOnePoint(&page, &client, &p, undo);
  }
  // The wider point type serves strokes and the tools in OnAnnoControlNotify, whose coordinates
  // are not cut to 16 bits.
  void Map(tagPDPoint& p) const {
    if (centred) OffSetOnePoint(&p, offset.x, offset.y);
    RotateOnePoint(&page, &client, &p, undo);
  }
  void Map(tagPDRect16& r) const {
    if (centred) OffSetOneRect(&r, offset.x, offset.y);
    RotateOneRect(&page, &client, &r, undo);
  }
};

// Gathers everything Map needs for the current page at the time of the call. It is built afresh
// for each gesture, since the page, its turn and the centring may change between two of them.
PageMapping MappingFor(const CDvApp& app, CDvWbView& view) {
  PageMapping m;
  GetPageAndClientSize(&m.page, &m.client);
  DvCurrentPageInfo info;
  // GetCurrentPageInfo is asked only when a document is active, and info is read only when that
  // call succeeds.
  m.hasHeader = app.HasActiveDoc() && app.GetCurrentPageInfo(info);
  m.degree = m.hasHeader ? info.degree : 0;
  m.undo = m.degree != 0 ? GetReverseDegree(m.degree) : 0;
  m.centred = app.IsSupportShareContentCentered();
  if (m.centred) {
    int viewDegree = 0;
    const platform::gfx::Point origin = view.GetPageOrigin(viewDegree);
    const tagPOINT o = ToTwips(Trunc(origin.x), Trunc(origin.y));
    if (viewDegree == 0 || viewDegree == 180) {
      m.offset = o;
    } else if (viewDegree == 90 || viewDegree == 270) {
      // With the view turned a quarter, the axes trade places: an origin of (300, 100) twips gives
      // an offset of (100, 300). A turn that is not one of the four leaves the offset at 0.
      m.offset = {o.y, o.x};
    }
  }
  return m;
}

// Converts the record in place from pixels to twips, so it may run only once on a record.
void ShapeToTwips(tagPDAnnotShape& rec) {
  const tagPOINT a = ToTwips(rec.x1, rec.y1);
  const tagPOINT b = ToTwips(rec.x2, rec.y2);
  rec.x1 = Low16(a.x);
  rec.y1 = Low16(a.y);
  rec.x2 = Low16(b.x);
  rec.y2 = Low16(b.y);
}

// A drag shorter than this many pixels is a click: the mark gets its
// standard size around the clicked point.
constexpr double kMarkClickPixels = 56.6929133858;

// Turns the two gesture points into the mark's box in twips. The drag length is measured first,
// while the record still holds pixels, because the threshold is in pixels.
void MarkBox(tagPDAnnotShape& rec, bool check) {
  const double dx = static_cast<double>(rec.x2) - rec.x1;
  const double dy = static_cast<double>(rec.y2) - rec.y1;
  const double d = std::sqrt(dx * dx + dy * dy);
  const tagPOINT t1 = ToTwips(rec.x1, rec.y1);
  const tagPOINT t2 = ToTwips(rec.x2, rec.y2);
  long left, top, right, bottom;
  if (d < kMarkClickPixels) {
    if (check) {
      // The check mark stands on the clicked point. A click at (1000, 1000) twips gives left 892,
      // top 638, right 1108 and bottom 1000.
      left = t1.x - 108, top = t1.y - 362, right = t2.x + 108, bottom = t2.y;
    } else {
      // The cross is centred on the clicked point. The same click gives left 928, top 874, right
      // 1072 and bottom 1126.
      left = t1.x - 72, top = t1.y - 126, right = t2.x + 72, bottom = t2.y + 126;
    }
  } else {
    // A real drag is put in order here, so its direction does not matter.
    left = std::min(t1.x, t2.x), top = std::min(t1.y, t2.y);
    right = std::max(t1.x, t2.x), bottom = std::max(t1.y, t2.y);
  }
  rec.x1 = Low16(left);
  rec.y1 = Low16(top);
  rec.x2 = Low16(right);
  rec.y2 = Low16(bottom);
}

// Each end is mapped by itself and stays in its own slot, so a line keeps its start and end, which
// matters for an arrow.
void MapShapePoints(tagPDAnnotShape& rec, const PageMapping& m) {
  tagPDPoint16 a{rec.x1, rec.y1}, b{rec.x2, rec.y2};
  m.Map(a);
  m.Map(b);
  rec.x1 = a.x, rec.y1 = a.y, rec.x2 = b.x, rec.y2 = b.y;
}

// Rectangles and ellipses are turned as a whole, because the corner that was top left need not be
// so after a turn.
void MapShapeRect(tagPDAnnotShape& rec, const PageMapping& m) {
  tagPDRect16 r{rec.x1, rec.y1, rec.x2, rec.y2};
  m.Map(r);
  rec.x1 = r.left, rec.y1 = r.top, rec.x2 = r.right, rec.y2 = r.bottom;
}

// The stroke's gesture points, truncated, in twips.
PDPointArray StrokePoints(const tagPDAnnotStroke& rec, const platform::gfx::Point* points) {
  // The caller must supply at least rec.pointCount points. A null pointer gives an empty list.
  PDPointArray list;
  if (points == nullptr) return list;
  for (uint32_t i = 0; i < rec.pointCount; ++i) {
    const tagPOINT t = ToTwips(Trunc(points[i].x), Trunc(points[i].y));
    list.Add(tagPDPoint{t.x, t.y}, 0);
  }
  return list;
}

// Works on copies, so the input list stays as it was, and the order of the points is kept.
PDPointArray MappedPoints(const PDPointArray& in, const PageMapping& m) {
  PDPointArray out;
  for (int i = 0; i < in.GetCount(); ++i) {
    tagPDPoint p = in[i];
    m.Map(p);
    out.Add(p, 0);
  }
  return out;
}

}  // namespace

// UTF-16 units in a buffer of PDAllocMem, line feeds and line separators
// made carriage returns; with terminator, a final 0 unit that is counted.
unsigned short* DvTextUnits(const std::u16string& text, bool terminator, unsigned long& count) {
  // The buffer has room for the final 0 either way; terminator decides only whether it is counted.
  // "ab" gives 3 with it and 2 without. Empty text still yields a buffer, which the caller must
  // free with PDFreeMem.
  count = static_cast<unsigned long>(text.size() + (terminator ? 1 : 0));
  auto* units = static_cast<unsigned short*>(PDAllocMem((text.size() + 1) * sizeof(unsigned short)));
  if (units == nullptr) return nullptr;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    units[i] = (c == 10 || c == 0x2028) ? 13 : static_cast<unsigned short>(c);
  }
  units[text.size()] = 0;
  return units;
}

// Turns a tool's record into an annotation that the caller owns. Records are rewritten in place on
// the way, so the same one must not be passed twice. GetWbView must not be null here;
// OnAnnoObjectCreate checks that first. A null result with refused set means unusable input; with
// refused clear, an unknown tool or a failed allocation.
CPDObject* CDvApp::BuildAnnotation(int32_t tool, void* record, void* extra1, void* extra2, bool& refused) {
  refused = false;
  CDvWbView& view = *GetWbView();
  switch (tool) {
    case 1: {
      auto& rec = *static_cast<tagPDPointer*>(record);
      const tagPOINT t = ToTwips(rec.x, rec.y);
      rec.x = Low16(t.x);
      rec.y = Low16(t.y);
      // The turn that undoes the page's also goes into the shape byte: 90 gives 90 / 90 * 64 = 64,
      // and 270 gives 192.
      const PageMapping m = MappingFor(*this, view);
      tagPDPoint16 p{rec.x, rec.y};
      m.Map(p);
      rec.x = p.x;
      rec.y = p.y;
      // The quarter turns ride in the shape byte's two high bits; the
      // shape itself (low six bits) is the labelled arrow, 0.
      rec.shapeID = static_cast<unsigned char>((m.undo / 90) * 64);
      auto pointer = std::make_unique<CPDPointer>();
      pointer->SetPDPointerStru(rec);
      return pointer.release();
    }
    case 3: {
      auto& rec = *static_cast<tagPDAnnotText*>(record);
      const auto* text = static_cast<const std::string*>(extra1);
      const auto* family = static_cast<const std::string*>(extra2);
      std::u16string text16, family16;
      // A null text or family is accepted and treated as empty. Only a string that cannot be
      // converted refuses the gesture.
      if ((text != nullptr && !platform::text::Utf8ToUtf16(*text, text16)) ||
          (family != nullptr && !platform::text::Utf8ToUtf16(*family, family16))) {
        refused = true;
        return nullptr;
      }
      unsigned long textLen = 0, fontLen = 0;
      // The holders free both buffers if either allocation fails; release below gives them up to
      // the note.
      std::unique_ptr<unsigned short, void (*)(void*)> textUnits(DvTextUnits(text16, true, textLen), PDFreeMem);
      std::unique_ptr<unsigned short, void (*)(void*)> fontUnits(DvTextUnits(family16, false, fontLen), PDFreeMem);
      if (textUnits == nullptr || fontUnits == nullptr) return nullptr;
      const tagPOINT t = ToTwips(rec.x, rec.y);
      rec.x = Low16(t.x);
      rec.y = Low16(t.y);
      // The height is a length, not a position, so it is converted alone and takes no part in the
      // mapping.
      rec.height = Low16(ToTwips(rec.height, 0).x);
      const PageMapping m = MappingFor(*this, view);
      tagPDPoint16 p{rec.x, rec.y};
      m.Map(p);
      rec.x = p.x;
      rec.y = p.y;
      // The rotation is kept in tenths of a degree, so a page turned by 90 stores 900. It is the
      // page's own turn, not the one that undoes it.
      if (m.hasHeader) rec.rotation = Low16(m.degree * 10);
      auto note = std::make_unique<CPDAnnotText>();
      note->SetPDAnnotTextStru(rec);
      note->SetPDAnnotTextFontName(fontUnits.release(), fontLen);
      note->SetPDAnnotTextExtraData(textUnits.release(), textLen);
      return note.release();
    }
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: {
      auto& rec = *static_cast<tagPDAnnotShape*>(record);
      // The two marks have a standard size for a click, so they go through MarkBox; the other
      // shapes take the dragged points as they are.
      if (tool == 9 || tool == 10) {
        MarkBox(rec, tool == 9);
      } else {
        ShapeToTwips(rec);
      }
      const PageMapping m = MappingFor(*this, view);
      // Both helpers expect twips, so the mapping has to follow the conversion above.
      if (tool == 7 || tool == 8) {
        MapShapeRect(rec, m);
      } else {
        MapShapePoints(rec, m);
      }
      switch (tool) {
        case 7: {
          auto shape = std::make_unique<CPDAnnotRect>();
          shape->SetPDAnnotRectStru(rec);
          return shape.release();
        }
        case 8: {
          auto shape = std::make_unique<CPDAnnotEllipse>();
          shape->SetPDAnnotEllipseStru(rec);
          return shape.release();
        }
        case 9: {
          auto shape = std::make_unique<CPDAnnotCheckMark>();
          shape->SetPDAnnotCheckMarkStru(rec);
          return shape.release();
        }
        case 10: {
          auto shape = std::make_unique<CPDAnnotXCheckMark>();
          shape->SetPDAnnotXCheckMarkStru(rec);
          return shape.release();
        }
        default: {
          // Arrow and double-arrow lines differ only by the record's kind
          // byte, which the tool set.
          auto shape = std::make_unique<CPDAnnotLine>();
          shape->SetPDAnnotLineStru(rec);
          return shape.release();
        }
      }
    }
    case 11:
    case 12: {
      auto& rec = *static_cast<tagPDAnnotStroke*>(record);
      const auto* points = static_cast<const platform::gfx::Point*>(extra1);
      // Without its points a gesture has nothing to draw.
      if (points == nullptr && rec.pointCount != 0) {
        refused = true;
        return nullptr;
      }
      const PDPointArray list = StrokePoints(rec, points);
      const PageMapping m = MappingFor(*this, view);
      if (tool == 11) {
        auto stroke = std::make_unique<CPDAnnotHilight>();
        stroke->SetPDAnnotHilightStru(rec);
        stroke->SetPDAnnotHilightData(list);
        // The points mapped are those the object gives back, not the list itself, and the mapped
        // ones then replace them. The freehand branch does the same.
        stroke->SetPDAnnotHilightData(MappedPoints(stroke->GetPDAnnotHilightData(), m));
        return stroke.release();
      }
      auto stroke = std::make_unique<CPDAnnotFreeHand>();
      stroke->SetPDAnnotFreeHandStru(rec);
      stroke->SetPDAnnotFreeHandData(list);
      stroke->SetPDAnnotFreeHandData(MappedPoints(stroke->GetPDAnnotFreeHandData(), m));
      return stroke.release();
    }
    default:
      return nullptr;
  }
}

// Returns 1 only when the finished object was handed to the drawing context, and 0 in every other
// case. Whatever is not handed over is deleted here.
int CDvApp::OnAnnoObjectCreate(int32_t tool, void* record, void* extra1, void* extra2) {
  CDvWbView* view = GetWbView();
  if (view == nullptr || record == nullptr) return 0;
  bool refused = false;
  CPDObject* built = BuildAnnotation(tool, record, extra1, extra2, refused);
  auto* object = dynamic_cast<CPDIDObject*>(built);
  if (object == nullptr) {
    // The cast fails both for no object and for one of another type. Deleting null does nothing,
    // so one line serves both.
    delete built;
    return 0;
  }
  // Without a document the drawing context hands the object back unowned.
  if (view->GetMasterDoc() == nullptr) {
    delete object;
    return 0;
  }
  view->GetDrawingContext().OnDrawFinish(object);
  return 1;
}

// Handles the tools that leave no annotation. Points arrive in view pixels and each tool converts
// them only as far as it needs.
int CDvApp::OnAnnoControlNotify(int32_t tool, platform::gfx::Point* p1, platform::gfx::Point* p2, void*) {
  CDvWbView* view = GetWbView();
  if (view == nullptr || p1 == nullptr) return 0;
  // With no second point the gesture counts as a click, since the two points then compare equal.
  if (p2 == nullptr) p2 = p1;
  switch (tool) {
    case 2:
      // The laser pointer takes view pixels, truncated but not mapped to the page.
      view->HandleLaserPointer(static_cast<int>(Trunc(p1->x)), static_cast<int>(Trunc(p1->y)));
      return 0;
    case 14: {
      const tagPOINT t = ToTwips(Trunc(p1->x), Trunc(p1->y));
      // The point is mapped in twips, as PageMapping requires, and then turned back into pixels
      // for the command.
      const PageMapping m = MappingFor(*this, *view);
      tagPDPoint p{t.x, t.y};
      m.Map(p);
      const tagPOINT px = ConvertTwipToPixel(p.x, p.y, 0);
      int32_t at[3] = {px.x, px.y, 1};
      // The array is passed by address and lives on this stack frame, so it is valid only during
      // the call.
      return view->GetDrawingContext().OnCommand(10141, reinterpret_cast<unsigned long>(at));
    }
    case 15: {
      // With centred content the zoom goes to the first point alone, and a dragged area is
      // ignored.
      if (IsSupportShareContentCentered()) {
        const tagPOINT t = ToTwips(Trunc(p1->x), Trunc(p1->y));
        view->OnZoomAtPoint(tagPDPoint{t.x, t.y}, true);
        return 0;
      }
      // The points are compared before truncation, so a drag of less than one pixel is still a
      // drag.
      if (*p1 == *p2) return view->OnCommand(10135, 0);
      // Sorting the coordinates makes the direction of the drag irrelevant: from (300, 200) to
      // (100, 50) gives the corners (100, 50) and (300, 200).
      const tagPOINT a = ToTwips(Trunc(std::min(p1->x, p2->x)), Trunc(std::min(p1->y, p2->y)));
      const tagPOINT b = ToTwips(Trunc(std::max(p1->x, p2->x)), Trunc(std::max(p1->y, p2->y)));
      view->OnToolZoom(tagPDPoint{a.x, a.y}, tagPDPoint{b.x, b.y}, 1);
      return 0;
    }
    case 16:
      if (IsSupportShareContentCentered()) {
        const tagPOINT t = ToTwips(Trunc(p1->x), Trunc(p1->y));
        view->OnZoomAtPoint(tagPDPoint{t.x, t.y}, false);
        return 0;
      }
      // Without centring the command carries no position, so the clicked point is not used.
      return view->HandleCommand(10136, 0);
    default:
      return 0;
  }
}

// True means the UI granted the lock, and the caller then has to end it with WbViewUnLockFocus. An
// unanswered request and a refused one both give false, and neither starts focus drawing.
bool CDvApp::WbViewLockFocus() {
  bool locked = false;
  long result = 0;
  platform::gfx::Context* focus = nullptr;
  if (!AskUi(6014, 0, 0, &locked, &focus, &result, nullptr)) return false;
  // The page view draws through the lock's context until the unlock.
  if (locked) {
    if (CDvWbView* view = GetWbView()) view->BeginFocusScreen(focus);
  }
  return locked;
}

void CDvApp::WbViewUnLockFocus() {
  // The lock's context goes with the lock.
  if (CDvWbView* view = GetWbView()) view->EndFocusScreen();
  long result = 0;
  AskUi(6015, 0, 0, nullptr, nullptr, &result, nullptr);
}

// The UI fills in ctx. The const_cast is there only because AskUi takes a pointer to non-const.
// WbCacheImageUnlock is the matching call.
void CDvApp::WbCacheImageLock(const GraphicContext* gc, void** ctx) {
  long result = 0;
  AskUi(6086, 0, 0, ctx, const_cast<GraphicContext*>(gc), &result, nullptr);
}

void CDvApp::WbCacheImageUnlock(const GraphicContext* gc, void** image) {
  long result = 0;
  AskUi(6087, 0, 0, image, const_cast<GraphicContext*>(gc), &result, nullptr);
}

void CDvApp::WbFreeCacheImage() {
  long result = 0;
  AskUi(6088, 0, 0, nullptr, nullptr, &result, nullptr);
}

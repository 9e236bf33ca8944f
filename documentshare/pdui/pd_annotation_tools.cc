/*
 * Turns mouse messages into annotation records and control notices for the bundle. The manager
 * owns one current tool and forwards messages to it; the tool gathers points in view coordinates,
 * shows a preview and sends its result when the gesture ends. Two-point tools preview on an
 * overlay across the window's content, while pen and highlighter strokes are drawn straight into
 * the view. The text tool keeps an editor on the page and sends its text at the next click or
 * reset. Tools read colour and modifiers from the manager, and the selected font and
 * g_fRestoreSize are shared by the whole process.
 */
#include "documentshare/pdui/pd_annotation_tools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/pdui/pd_canvas_view.h"
#include "documentshare/pdui/pd_ui_images.h"
#include "documentshare/pdui/pd_ui_mgr.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_records.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/focus_lock.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/window.h"

using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::FillRule;
using GPoint = platform::gfx::Point;
using GRect = platform::gfx::Rect;

// Indexed by the manager's colour index, which OnSetAnnotationColor keeps within 0 to 15. Entry 0,
// red, is also the fallback for a tool without a context.
const tagPDColor gColorPattle[16] = {
    {255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {128, 0, 0},     {0, 128, 0},   {0, 0, 128},
    {255, 255, 0}, {255, 0, 255}, {0, 255, 255},   {128, 128, 0},   {128, 0, 128}, {0, 128, 128},
    {128, 128, 128}, {192, 192, 192}, {0, 0, 0},   {28, 109, 200},
};

// The text size before zoom. The editor's font holds the zoomed size, so code that removes the
// editor puts this value back first.
int32_t g_fRestoreSize = 20;

namespace {

platform::gfx::Font DefaultSelectedFont() {
  platform::gfx::Font f;
  f.family = "Times New Roman";
  f.size = 20;
  return f;
}

// Built on first use and returned by reference, so PDSetSelectedFont changes the one copy that
// later callers read.
platform::gfx::Font& SelectedFont() {
  static platform::gfx::Font font = DefaultSelectedFont();
  return font;
}

int16_t To16(double v) {
  const double t = std::trunc(v);
  // Written as a negated >= so that NaN, which fails every ordered comparison, also ends here and
  // gives the minimum.
  if (!(t >= std::numeric_limits<int16_t>::min())) return std::numeric_limits<int16_t>::min();
  if (t > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(t);
}

// alpha runs from 0 to 1 and is scaled to the 0 to 255 range of the colour bytes.
Color PenColorOf(tagPDColor c, double alpha = 1) { return Color::FromRgba8(c.red, c.green, c.blue, alpha * 255); }

CPDBundle* Bundle() { return CPDBundle::GetInstance(); }

// Fills then strokes the path `add` builds, even-odd.
template <typename Add>
void FillAndStroke(Context& ctx, Add add) {
  // `add` runs twice, once for the fill and once for the stroke, so it must build the same path
  // both times and change no state.
  ctx.BeginPath();
  add();
  ctx.FillPath(FillRule::kEvenOdd);
  ctx.BeginPath();
  add();
  ctx.StrokePath();
}

void Clear(Context& ctx, int w, int h) {
  // Save and Restore keep the clearing blend mode from leaking into whatever is drawn next.
  ctx.Save();
  ctx.SetBlendMode(platform::gfx::BlendMode::kClear);
  ctx.FillRect(GRect(0, 0, w, h));
  ctx.Restore();
}

std::string Upper(std::string s) {
  // The cast to unsigned char matters: toupper is undefined for negative values, which bytes above
  // 127 can be where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Reads g_fRestoreSize at each call, so a new editor starts at the latest chosen size.
const platform::gfx::Font TextViewStartFont() {
  platform::gfx::Font f;
  f.family = "Times New Roman";
  f.size = g_fRestoreSize;
  return f;
}

}  // namespace

const platform::gfx::Font& PDSelectedFont() { return SelectedFont(); }
void PDSetSelectedFont(const platform::gfx::Font& font) { SelectedFont() = font; }

// Builds the name from the family without its spaces plus a style suffix: "Times New Roman", bold
// and italic, gives "TimesNewRoman-BoldItalic". A plain font gets no suffix.
// CPDTextTool::OnCreateObject searches the result for style words.
std::string PDFontPostScriptName(const platform::gfx::Font& font) {
  std::string name;
  for (char c : font.family)
    if (c != ' ') name += c;
  if (font.bold && font.italic) return name + "-BoldItalic";
  if (font.bold) return name + "-Bold";
  if (font.italic) return name + "-Italic";
  return name;
}

// Puts back both pieces of process-wide state, which would otherwise carry over from one test to
// the next.
void PDResetAnnotationToolsForTesting() {
  g_fRestoreSize = 20;
  SelectedFont() = DefaultSelectedFont();
}

// ---- tools' common part ----------------------------------------------------

int CPDAnnotationTool::OnMessage(unsigned long code, long, long, unsigned char) {
  SetCursorID(code);
  return 0;
}

// Maps view to window coordinates, the space the overlay is drawn in. Without a view the point
// comes back unchanged.
GPoint CPDAnnotationTool::ConvertToFeedbackPoint(GPoint p) { return m_pView ? m_pView->ConvertToWindow(p) : p; }

GPoint CPDAnnotationTool::ConvertFromFeedbackPoint(GPoint p) { return m_pView ? m_pView->ConvertFromWindow(p) : p; }

// ---- the feedback overlay --------------------------------------------------

CPDFeedBackWindow::CPDFeedBackWindow(platform::ui::View* over) {
  // Without a view in a window there is no bitmap and the overlay joins no tree;
  // GetFeedbackDrawContext then returns null, which callers must check.
  platform::ui::Window* window = over ? over->window() : nullptr;
  if (!window) return;
  platform::ui::View& content = window->content_view();
  const GRect all(0, 0, content.bounds().width(), content.bounds().height());
  SetFrame(all);
  // At least 1 by 1, so an empty content view still gives a valid bitmap size. The size is taken
  // once, here, and does not follow later changes of the window.
  const int w = std::max(1, static_cast<int>(all.width())), h = std::max(1, static_cast<int>(all.height()));
  m_pBitmap = std::make_unique<platform::gfx::BitmapContext>(w, h, platform::gfx::BitmapContext::Origin::kTopLeft);
  content.AddSubview(this);
}

// release() drops the returned ownership without deleting: this object is already being destroyed,
// and a delete here would destroy it twice.
CPDFeedBackWindow::~CPDFeedBackWindow() { RemoveFromSuperview().release(); }

// The context belongs to m_pBitmap and lives as long as the overlay; callers must not delete it.
Context* CPDFeedBackWindow::GetFeedbackDrawContext() {
  if (!m_pBitmap) return nullptr;
  if (superview()) superview()->AddSubview(this);  // to the front
  m_cgContext = m_pBitmap.get();
  return m_cgContext;
}

// Frees nothing. It marks the overlay for redisplay, and Draw then copies the bitmap to the
// screen, so call it after each round of drawing or the change may not show.
void CPDFeedBackWindow::ReleaseFeedbackDrawContext() { SetNeedsDisplay(); }

void CPDFeedBackWindow::Draw(Context& context, const GRect&) {
  if (m_pBitmap) context.DrawImage(bounds(), m_pBitmap->Snapshot());
}

// Scales and rounds to a whole number by adding 0.5 and truncating: 226 gives 7.93, then 8.43,
// then 8; 56 gives 2.
GPoint CGConvertTwipToPixel(long x, long y) {
  const auto one = [](long v) { return static_cast<double>(static_cast<float>(std::trunc(v / 15.0 * 0.5262 + 0.5))); };
  return {one(x), one(y)};
}

// The reverse scale but without rounding, so a round trip isn't exact: 226 becomes 8 pixels, and 8
// pixels become about 228.05.
GPoint CGConvertPixelToTwip(long x, long y) {
  const auto one = [](long v) { return static_cast<double>(static_cast<float>(v * 15 / 0.5262)); };
  return {one(x), one(y)};
}

// ---- two-point tools -------------------------------------------------------

CPD2PointDrawingTool::CPD2PointDrawingTool() = default;
CPD2PointDrawingTool::~CPD2PointDrawingTool() = default;

// Code 0 sets both points, code 2 moves the end and redraws, and code 1 finishes the gesture. The
// overlay is made on the first message that finds the view in a window, since it can't be built
// before that.
int CPD2PointDrawingTool::OnMessage(unsigned long code, long x, long y, unsigned char) {
  // The feedback overlay goes with the view's window, once there is one.
  if (!m_pFeedbackWindow && m_pView && m_pView->window()) {
    m_pFeedbackWindow = std::make_unique<CPDFeedBackWindow>(m_pView);
    // Cached for Clear, which has to cover the whole bitmap.
    m_nScreenWidth = m_pFeedbackWindow->ScreenWidth();
    m_nScreenHeight = m_pFeedbackWindow->ScreenHeight();
  }
  const GPoint p{static_cast<double>(static_cast<float>(x)), static_cast<double>(static_cast<float>(y))};
  switch (code) {
    case 0:
      m_ptStart = m_ptEnd = p;
      break;
    case 2:
      // A drag back onto the start is ignored, so the end stays at the last differing point.
      if (p == m_ptStart) break;
      m_ptEnd = p;
      // Must follow the assignment above, because it corrects m_ptEnd in place.
      ApplyShiftConstraint(static_cast<float>(p.x), static_cast<float>(p.y));
      DrawFeedback();
      break;
    // The message's own position isn't used: the object ends at the last dragged point, with any
    // constraint already applied. The records are sent from OnCreateObject, which first wipes this
    // last preview.
    case 1:
      DrawFeedback();
      OnCreateObject();
      break;
    default:
      break;
  }
  return 0;
}

// With the 0x20000 modifier set, tools 7 and 8 are forced to equal sides and tools 4 to 6 snap to
// horizontal, diagonal or vertical. From (10,10), a line dragged to (50,25) has ratio 15/40 =
// 0.375 and ends at (50,10); dragged to (50,30) the ratio is 0.5 and it ends at (50,50).
void CPD2PointDrawingTool::ApplyShiftConstraint(float x, float y) {
  if (!m_pContext || (m_pContext->GetModifierFlags() & 0x20000) == 0) return;
  const double dx = x - m_ptStart.x, dy = y - m_ptStart.y;
  // Takes the height from the width and keeps the direction of the drag: from (10,10), dx 40 and
  // dy -20 give y = -30. With dy 0 the sign is the opposite of dx.
  const double diagonalY = dx * dy > 0 ? m_ptStart.y + dx : m_ptStart.y - dx;
  switch (m_pContext->GetCurrentToolID()) {
    case 7:
    case 8:
      m_ptEnd.y = diagonalY;
      break;
    case 4:
    case 5:
    case 6: {
      const long ax = std::labs(static_cast<long>(dx)), ay = std::labs(static_cast<long>(dy));
      // A purely vertical drag is settled here, before the division by ax.
      if (ax == 0) {
        m_ptEnd.x = m_ptStart.x;
        break;
      }
      const double r = static_cast<double>(ay) / static_cast<double>(ax);
      if (r < 0.5)
        m_ptEnd.y = m_ptStart.y;
      else if (r < 2)
        m_ptEnd.y = diagonalY;
      else
        m_ptEnd.x = m_ptStart.x;
      break;
    }
    default:
      break;
  }
}

// Wipes the overlay each time it hands out the context, so every preview replaces the one before.
Context* CPD2PointDrawingTool::GetFeedbackDrawContext() {
  if (!m_pFeedbackWindow) return nullptr;
  m_pFeedbackContext = m_pFeedbackWindow->GetFeedbackDrawContext();
  if (m_pFeedbackContext) Clear(*m_pFeedbackContext, m_nScreenWidth, m_nScreenHeight);
  return m_pFeedbackContext;
}

void CPD2PointDrawingTool::ReleaseFeedbackDrawContext() {
  if (m_pFeedbackWindow) m_pFeedbackWindow->ReleaseFeedbackDrawContext();
}

void CPD2PointDrawingTool::ClearFeedback() {
  // Null until a preview has been drawn, in which case there is nothing to wipe.
  if (!m_pFeedbackContext) return;
  Clear(*m_pFeedbackContext, m_nScreenWidth, m_nScreenHeight);
  ReleaseFeedbackDrawContext();
}

// Needs a non-null m_pView, which its callers check. The clip stays in force until the context is
// restored, so wrap the call in Save and Restore.
void CPD2PointDrawingTool::ClipToViewOnScreen(Context& ctx) {
  const GRect onScreen = m_pView->ConvertRectToWindow(m_pView->bounds());
  ctx.ClipToRect(onScreen);
}

void CPD2PointDrawingTool::UpdateDrawContextClip() {
  if (!m_pFeedbackContext || !m_pView) return;
  m_pFeedbackContext->Save();
  ClipToViewOnScreen(*m_pFeedbackContext);
  m_pFeedbackContext->Restore();
}

void CPD2PointDrawingTool::RestoreDrawContext(Context* context) {
  if (context) context->Restore();
}

void CPD2PointDrawingTool::DrawFeedback() {
  if (!m_pView) return;
  // With both points equal there is nothing to show, except for tools that say a plain click has a
  // figure too.
  if (m_ptStart == m_ptEnd && !FeedbackWhenPointsCoincide()) return;
  Context* ctx = GetFeedbackDrawContext();
  if (!ctx) return;
  ctx->Save();
  ClipToViewOnScreen(*ctx);
  ctx->SetStrokeColor(Color::Black());
  ctx->SetLineWidth(1);
  // The figure is drawn in window coordinates, matching the overlay and the clip; the stored
  // points stay in view coordinates for the record.
  DrawFigure(*ctx, ConvertToFeedbackPoint(m_ptStart), ConvertToFeedbackPoint(m_ptEnd));
  ctx->Restore();
  ReleaseFeedbackDrawContext();
}

// Shared ending of the two-point shapes. `ordered` turns the points into smallest and largest
// corner: (50,10) and (20,40) become (20,10) and (50,40). Lines and arrows pass false, because
// swapping would reverse their direction. The preview is wiped even when no record follows.
void CPD2PointDrawingTool::SendRecord(MACPDToolType id, unsigned char kind, bool ordered,
                                      bool evenWhenPointsCoincide) {
  ClearFeedback();
  if (!evenWhenPointsCoincide && m_ptStart == m_ptEnd) return;
  tagPDAnnotShape rec{};
  rec.kind = kind;
  GPoint a = m_ptStart, b = m_ptEnd;
  if (ordered) {
    a = {std::min(m_ptStart.x, m_ptEnd.x), std::min(m_ptStart.y, m_ptEnd.y)};
    b = {std::max(m_ptStart.x, m_ptEnd.x), std::max(m_ptStart.y, m_ptEnd.y)};
  }
  rec.x1 = To16(a.x);
  rec.y1 = To16(a.y);
  rec.x2 = To16(b.x);
  rec.y2 = To16(b.y);
  rec.penWidth = 28;
  const tagPDColor c = m_pContext ? m_pContext->CurrentColor() : gColorPattle[0];
  rec.red = c.red;
  rec.green = c.green;
  rec.blue = c.blue;
  // rec is a local, so the pointer holds only for the length of this call.
  Bundle()->OnAnnoObjectCreate(id, &rec, nullptr, nullptr);
}

namespace {

struct IntRect {
  int16_t left, top, right, bottom;
};

// Cuts to whole 16-bit coordinates and sorts them, so widths and heights taken from the result are
// never negative.
IntRect Ordered(GPoint p, GPoint q) {
  return {To16(std::min(p.x, q.x)), To16(std::min(p.y, q.y)), To16(std::max(p.x, q.x)), To16(std::max(p.y, q.y))};
}

void StrokeBox(Context& ctx, GPoint p, GPoint q) {
  const IntRect r = Ordered(p, q);
  // The subtractions are done in int, so even a box from -32768 to 32767 gives its true width of
  // 65535.
  ctx.StrokeRect(GRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

// A path of segments round the ellipse inscribed in r.
void AddEllipse(Context& ctx, const GRect& r) {
  const double cx = r.x() + r.width() / 2, cy = r.y() + r.height() / 2, rx = r.width() / 2, ry = r.height() / 2;
  // Sets how far the control points lie from the axis points, so that each of the four curves
  // closely follows a quarter of the ellipse.
  constexpr double k = 0.5522847498;
  ctx.MoveTo({cx + rx, cy});
  ctx.CurveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
  ctx.CurveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
  ctx.CurveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
  ctx.CurveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
  ctx.ClosePath();
}

// Starts with MoveTo, so the triangle is a closed subpath of its own and can be added after a
// shaft in the same path.
void AddHead(Context& ctx, const GPoint head[3]) {
  ctx.MoveTo(head[0]);
  ctx.LineTo(head[1]);
  ctx.LineTo(head[2]);
  ctx.ClosePath();
}

constexpr double kHeadLength = 8, kHeadHalfWidth = 2;  // CGConvertTwipToPixel(226, 56)

}  // namespace

void CPDLineTool::DrawFigure(Context& ctx, GPoint p, GPoint q) {
  if (p == q) return;
  FillAndStroke(ctx, [&] {
    ctx.MoveTo(p);
    ctx.LineTo(q);
    ctx.ClosePath();
  });
}
void CPDLineTool::OnCreateObject() { SendRecord(4, 0, false, false); }

// Finds the triangle at the `to` end. For (0,0) to (100,0) with length 8 and half width 2, the
// base is (92,0) and d is (2.5,0.5), giving the corners (91.5,2.5) and (92.5,-2.5) and the tip
// (101.3,0.5). Equal points return false before any division and leave `out` unwritten.
bool CPDArrowLineTool::CalcArrowPoints(GPoint from, GPoint to, GPoint out[3], double length, double halfWidth) {
  if (from == to) return false;
  const double L = std::hypot(from.x - to.x, from.y - to.y);
  // A head takes at most half the line, so two heads on a short double arrow don't overlap along
  // it: a line of 10 gets heads of 5.
  if (length > L / 2) length = L / 2;
  const GPoint base{to.x + (from.x - to.x) * length / L, to.y + (from.y - to.y) * length / L};
  const GPoint d{(to.x - base.x) * halfWidth / length + 0.5, (to.y - base.y) * halfWidth / length + 0.5};
  out[1] = {base.x + (to.x - base.x) * 1.1 + 0.5, base.y + (to.y - base.y) * 1.1 + 0.5};
  out[0] = {base.x - d.y, base.y + d.x};
  out[2] = {base.x + d.y, base.y - d.x};
  return true;
}

void CPDArrowLineTool::DrawFigure(Context& ctx, GPoint p, GPoint q) {
  GPoint head[3];
  const bool withHead = CalcArrowPoints(p, q, head, kHeadLength, kHeadHalfWidth);
  FillAndStroke(ctx, [&] {
    ctx.MoveTo(p);
    ctx.LineTo(q);
    // `head` holds values only when CalcArrowPoints returned true.
    if (withHead) AddHead(ctx, head);
    ctx.ClosePath();
  });
}
void CPDArrowLineTool::OnCreateObject() { SendRecord(5, 1, false, false); }

void CPDDoubleArrowLineTool::DrawFigure(Context& ctx, GPoint p, GPoint q) {
  GPoint atQ[3], atP[3];
  // The second call swaps the points to put a head at the start. Both arrays must be filled before
  // either is drawn.
  const bool withHeads = CalcArrowPoints(p, q, atQ, kHeadLength, kHeadHalfWidth) &&
                         CalcArrowPoints(q, p, atP, kHeadLength, kHeadHalfWidth);
  FillAndStroke(ctx, [&] {
    ctx.MoveTo(p);
    ctx.LineTo(q);
    if (withHeads) {
      AddHead(ctx, atQ);
      AddHead(ctx, atP);
    }
    ctx.ClosePath();
  });
}
void CPDDoubleArrowLineTool::OnCreateObject() { SendRecord(6, 2, false, false); }

void CPDRectangleTool::DrawFigure(Context& ctx, GPoint p, GPoint q) { StrokeBox(ctx, p, q); }
// Sends sorted corners, so a box dragged up or left gives the same record as one dragged down and
// right.
void CPDRectangleTool::OnCreateObject() { SendRecord(7, 1, true, false); }

void CPDEllipseTool::DrawFigure(Context& ctx, GPoint p, GPoint q) {
  const IntRect r = Ordered(p, q);
  ctx.BeginPath();
  AddEllipse(ctx, GRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  ctx.StrokePath();
}
void CPDEllipseTool::OnCreateObject() { SendRecord(8, 1, true, false); }

// Expects a as the smaller and b as the larger corner. For (0,0) and (30,30) the points are
// (0,20), (15,30) and (30,0).
void CPDCheckMarkTool::CalcCheckMarkPoints(GPoint a, GPoint b, GPoint out[3]) {
  out[0] = {a.x, a.y + (b.y - a.y) * 2 / 3};
  out[1] = {(a.x + b.x) / 2, b.y};
  out[2] = {b.x, a.y};
}

// Ignores the converted points it is passed: it sorts the corners in view coordinates, computes
// the mark there and converts the three results.
void CPDCheckMarkTool::DrawFigure(Context& ctx, GPoint, GPoint) {
  const GPoint a{std::min(m_ptStart.x, m_ptEnd.x), std::min(m_ptStart.y, m_ptEnd.y)};
  const GPoint b{std::max(m_ptStart.x, m_ptEnd.x), std::max(m_ptStart.y, m_ptEnd.y)};
  GPoint c[3];
  CalcCheckMarkPoints(a, b, c);
  for (GPoint& pt : c) pt = ConvertToFeedbackPoint(pt);
  FillAndStroke(ctx, [&] {
    ctx.MoveTo(c[0]);
    ctx.LineTo(c[1]);
    ctx.LineTo(c[2]);
    ctx.ClosePath();
  });
}
// The last argument lets a plain click, with both points equal, still send a record; the X mark
// does the same.
void CPDCheckMarkTool::OnCreateObject() { SendRecord(9, 0, false, true); }

void CPDXMarkTool::DrawFigure(Context& ctx, GPoint p, GPoint q) {
  FillAndStroke(ctx, [&] {
    ctx.MoveTo(p);
    ctx.LineTo(q);
    // The second stroke mixes the coordinates of p and q to get the other diagonal of the box.
    ctx.MoveTo({q.x, p.y});
    ctx.LineTo({p.x, q.y});
    ctx.ClosePath();
  });
}
void CPDXMarkTool::OnCreateObject() { SendRecord(10, 0, false, true); }

namespace {

// Sends both points unsorted and unclamped, and also when they are equal, so a plain click still
// reaches the bundle as a zoom request. The points are locals, valid during the call.
void SendZoom(CPD2PointDrawingTool& tool, MACPDToolType id) {
  tool.ClearFeedback();
  GPoint start = tool.StartPoint(), end = tool.EndPoint();
  Bundle()->OnAnnoControlNotify(id, &start, &end, nullptr);
}

}  // namespace

void CPDZoomInTool::DrawFigure(Context& ctx, GPoint p, GPoint q) { StrokeBox(ctx, p, q); }
void CPDZoomInTool::OnCreateObject() { SendZoom(*this, 15); }
void CPDZoomOutTool::DrawFigure(Context& ctx, GPoint p, GPoint q) { StrokeBox(ctx, p, q); }
void CPDZoomOutTool::OnCreateObject() { SendZoom(*this, 16); }

// ---- multi-point tools -----------------------------------------------------

int CPDMultiPointDrawingTool::OnMessage(unsigned long code, long x, long y, unsigned char) {
  if (!m_pView) return 0;
  const GPoint p{static_cast<double>(static_cast<float>(x)), static_cast<double>(static_cast<float>(y))};
  switch (code) {
    case 0:
      m_bDrawing = true;
      m_points[0] = p;
      m_nPointCount = 1;
      break;
    case 2:
      // Repeated positions are dropped, and once kMaxPoints is reached further points are ignored
      // while the stroke can still be finished. The count test must come before the array access,
      // which would otherwise read index -1.
      if (m_nPointCount < kMaxPoints && m_nPointCount > 0 && !(p == m_points[m_nPointCount - 1])) {
        m_points[m_nPointCount++] = p;
        DrawFeedback();
      }
      break;
    case 1:
      // m_bDrawing lets one press yield at most one object; a release without a press sends
      // nothing.
      if (m_bDrawing) OnCreateObject();
      m_bDrawing = false;
      break;
    default:
      break;
  }
  return 0;
}

// Draws just the line between the last two points, relying on the earlier segments still being on
// screen, so the work per drag doesn't grow with the stroke.
void CPDMultiPointDrawingTool::DrawNewestSegment(double alpha, double width, bool fillAndStroke) {
  if (!m_pView || !m_pView->window() || m_nPointCount < 2) return;
  std::unique_ptr<platform::ui::FocusLock> lock = platform::ui::FocusLock::LockFocusIfCanDraw(*m_pView);
  // No lock means the view can't be drawn into now; the point is already stored and will still be
  // in the record.
  if (!lock) return;
  Context& ctx = lock->context();
  ctx.Save();
  ctx.SetLineCap(platform::gfx::LineCap::kRound);
  ctx.SetStrokeColor(PenColorOf(m_penColor, alpha));
  ctx.SetLineWidth(width);
  const GPoint a = m_points[m_nPointCount - 2], b = m_points[m_nPointCount - 1];
  if (fillAndStroke) {
    FillAndStroke(ctx, [&] {
      ctx.MoveTo(a);
      ctx.LineTo(b);
      ctx.ClosePath();
    });
  } else {
    ctx.BeginPath();
    ctx.MoveTo(a);
    ctx.LineTo(b);
    ctx.StrokePath();
  }
  ctx.Restore();
  lock->Flush();
}

namespace {

// Passes the tool's own fixed array, of which only the first `count` points belong to this stroke;
// the receiver has to go by pointCount.
void SendStroke(MACPDToolType id, unsigned char flag, int16_t width, tagPDColor c, uint16_t count,
                std::array<GPoint, CPDMultiPointDrawingTool::kMaxPoints>& points) {
  tagPDAnnotStroke rec{};
  rec.flag = flag;
  rec.penWidth = width;
  rec.red = c.red;
  rec.green = c.green;
  rec.blue = c.blue;
  rec.pointCount = count;
  Bundle()->OnAnnoObjectCreate(id, &rec, points.data(), nullptr);
}

}  // namespace

// A thin, faint line while dragging; the alpha and width here affect the preview, not the record.
void CPDPenTool::DrawFeedback() { DrawNewestSegment(0.3, 2, true); }

void CPDPenTool::OnCreateObject() {
  // A press and release without movement holds one point and makes no stroke.
  if (m_nPointCount < 2) return;
  const tagPDColor c = m_pContext ? m_pContext->CurrentColor() : m_penColor;
  SendStroke(12, 0, 28, c, m_nPointCount, m_points);
}

void CPDHilightTool::DrawFeedback() {
  // Only logs; the drawing below is still attempted, and LockFocusIfCanDraw decides whether it
  // happens.
  if (m_pView && m_pView->IsHidden())
    PDLog::DebugInfo(L"CPDHilightTool::DrawFeedback, [m_pView isHidden] = %d", 1);
  DrawNewestSegment(1.0, 8, false);
}

void CPDHilightTool::OnCreateObject() {
  // Unlike the pen, this needs the context, since the annotation mode comes from it.
  if (m_nPointCount < 2 || !m_pContext) return;
  // The mode is cut to its low byte to fit the record's flag: 257 would be sent as 1.
  SendStroke(11, static_cast<unsigned char>(m_pContext->GetAnnotOn() & 0xFF), 283, m_pContext->CurrentColor(),
             m_nPointCount, m_points);
}

// ---- eraser, pointer, laser, pan --------------------------------------------

int CPDEraserTool::OnMessage(unsigned long code, long x, long y, unsigned char) {
  if (code == 0) OnMouseDown(static_cast<int>(x), static_cast<int>(y));
  return 0;
}

int CPDEraserTool::OnMouseDown(int x, int y) {
  m_ptClick = {static_cast<double>(x), static_cast<double>(y)};
  OnDeleteObject();
  return 0;
}

// Sends the clicked point in view coordinates; what it hits is left to the receiver.
void CPDEraserTool::OnDeleteObject() { Bundle()->OnAnnoControlNotify(14, &m_ptClick, nullptr, nullptr); }

int CPDPointerTool::OnMessage(unsigned long code, long x, long y, unsigned char) {
  if (code == 0) OnMouseDown(static_cast<int>(x), static_cast<int>(y));
  return 0;
}

// Without a view it returns 1 and sends nothing, but OnMessage drops that value and still returns
// 0.
int CPDPointerTool::OnMouseDown(int x, int y) {
  if (!m_pView) return 1;
  m_ptClick = {static_cast<double>(x), static_cast<double>(y)};
  OnCreateObject();
  return 0;
}

void CPDPointerTool::OnCreateObject() {
  tagPDPointer rec{};
  rec.x = To16(m_ptClick.x);
  rec.y = To16(m_ptClick.y);
  Bundle()->OnAnnoObjectCreate(1, &rec, nullptr, nullptr);
}

// Listens to code 3, pointer movement, which is why the manager turns on m_bAcceptsMouseMoved for
// this tool.
int CPDLaserPointerTool::OnMessage(unsigned long code, long x, long y, unsigned char) {
  if (code == 3) OnMouseMoved(static_cast<int>(x), static_cast<int>(y));
  return 0;
}

int CPDLaserPointerTool::OnMouseMoved(int x, int y) {
  if (!m_pView) return 1;
  // The point sent has y reduced by 8: a move to (100,50) is reported as (100,42).
  GPoint at{static_cast<double>(x), static_cast<double>(y - 8)};
  Bundle()->OnAnnoControlNotify(2, &at, nullptr, nullptr);
  return 0;
}

// Moves the origin against the drag, so the content follows the pointer: origin v 100, h 200,
// grabbed at (50,50) and dragged to (60,45) gives v 105, h 190. Point lists v before h.
Point PDPanScrollPoint(Point origin, GPoint grab, long x, long y) {
  // Narrows through int32_t and, unlike To16, does not clamp.
  const auto delta16 = [](double v) { return static_cast<int16_t>(static_cast<int32_t>(v)); };
  const int16_t dx = delta16(x - grab.x), dy = delta16(y - grab.y);
  return Point{static_cast<int16_t>(origin.v - dy), static_cast<int16_t>(origin.h - dx)};
}

int CPDPanTool::OnMessage(unsigned long code, long x, long y, unsigned char) {
  if (code == 0) OnMouseDown(static_cast<int>(x), static_cast<int>(y));
  if (code == 2) OnMouseDrag(static_cast<int>(x), static_cast<int>(y));
  if (code == 4) OnMouseDblClick(static_cast<int>(x), static_cast<int>(y));
  return 0;
}

int CPDPanTool::OnMouseDown(int x, int y) {
  // Set at the press and left alone while dragging. Each drag scrolls from the current origin by
  // the whole offset to this point, so positions must be in coordinates that scroll with the
  // content, or earlier movement would be counted again.
  m_ptGrab = {static_cast<double>(x), static_cast<double>(y)};
  return 0;
}

int CPDPanTool::OnMouseDrag(int x, int y) {
  CPDUIMgr* ui = Bundle()->GetPDUIMgr();
  if (!ui) return 0;
  Point origin{};
  ui->GetWbViewOrigin(&origin);
  const Point to = PDPanScrollPoint(origin, m_ptGrab, x, y);
  ui->WbViewScrollPointTo(&to);
  return 0;
}

int CPDPanTool::OnMouseDblClick(int x, int y) {
  Bundle()->PDSetZoomAtPoint(tagPOINT{x, y}, true);
  return 0;
}

// Must run before OnDrawLaserPointer, which does nothing without an overlay and a view.
void CPDLocalLaserPointer::InitWithView(platform::ui::View* view) {
  m_plaserImage = PDImageNamed("laserpointer.png");
  m_pAttachedView = view;
  m_feedbackWindow = std::make_unique<CPDFeedBackWindow>(view);
}

void CPDLocalLaserPointer::OnDrawLaserPointer(int x, int y) {
  if (!m_feedbackWindow || !m_pAttachedView) return;
  Context* ctx = m_feedbackWindow->GetFeedbackDrawContext();
  if (!ctx) return;
  // Wipes the previous spot. If the image is missing, the emptied overlay is still shown, so no
  // old spot stays behind.
  Clear(*ctx, m_feedbackWindow->ScreenWidth(), m_feedbackWindow->ScreenHeight());
  if (m_plaserImage && !m_plaserImage->empty()) {
    const GPoint at = m_pAttachedView->ConvertToWindow({static_cast<double>(x), static_cast<double>(y)});
    const double w = m_plaserImage->width(), h = m_plaserImage->height();
    // Centres the image on the point: 16 by 16 at (100,50) starts at (92,42).
    ctx->DrawImage(GRect(at.x - w / 2, at.y - h / 2, w, h), *m_plaserImage);
  }
  m_feedbackWindow->ReleaseFeedbackDrawContext();
}

// ---- text --------------------------------------------------------------------

CPDTextToolView::CPDTextToolView(const GRect& frame) : StyledTextView(frame) {
  SetReadOnly(false);
  SetBackgroundColor(Color{0, 0, 1, 0});  // blue, not drawn
  SetTypingAttributes(TextViewStartFont(), Color::Black());
}

// Sets the style for new typing and, by setting the text again, for what is already there, so the
// editor has one style throughout. SetFont and SetTextColor come through here and keep the other
// attribute.
void CPDTextToolView::SetTypingAttributes(const platform::gfx::Font& font, const Color& color) {
  m_font = font;
  m_color = color;
  platform::ui::TextAttributes a;
  a.family = font.family;
  a.size = font.size;
  a.bold = font.bold;
  a.italic = font.italic;
  a.color = color;
  SetDefaultAttributes(a);
  const std::string text = TextUtf8();
  if (!text.empty()) SetText(text, a);
}

void CPDTextToolView::SetFont(const platform::gfx::Font& font) { SetTypingAttributes(font, m_color); }
void CPDTextToolView::SetTextColor(const Color& color) { SetTypingAttributes(m_font, color); }

void CPDTextToolView::Empty() {
  SelectAll();
  DeleteSelection();
}

// A click inside the editor goes to the page, so it ends the current entry and starts a new one
// rather than moving the caret.
bool CPDTextToolView::MouseDown(const platform::ui::MouseEvent& e) {
  if (superview()) return superview()->MouseDown(e);
  return StyledTextView::MouseDown(e);
}

bool CPDTextToolView::ResignFirstResponder() {
  // Losing the focus is a click on the page view at its (0, 0), which
  // commits the text and opens no new entry.
  if (platform::ui::View* page = superview()) {
    platform::ui::MouseEvent e;
    e.type = platform::ui::MouseEvent::Type::kDown;
    e.location = page->ConvertToWindow({0, 0});
    e.click_count = 1;
    e.modifiers = 0;
    page->MouseDown(e);
  }
  return true;
}

CPDTextTool::CPDTextTool() {
  MakeTextView();
  // Read back from the new editor, which took its size from g_fRestoreSize.
  g_fRestoreSize = static_cast<int32_t>(m_pTextView->Font().size);
}

// Sends no record: text still in the editor is dropped unless OnCreateObject ran first.
CPDTextTool::~CPDTextTool() {
  if (!m_pTextView) return;
  platform::gfx::Font f = m_pTextView->Font();
  f.size = g_fRestoreSize;
  m_pTextView->SetFont(f);
  RemoveTextView();
}

// The 1 by 1 frame is a placeholder until OnLButtonDown places the editor.
void CPDTextTool::MakeTextView() { m_pTextView = std::make_unique<CPDTextToolView>(GRect(0, 0, 1, 1)); }

void CPDTextTool::RemoveTextView() {
  if (!m_pTextView) return;
  // Taken out of the tree first, so losing the focus clicks nothing.
  std::unique_ptr<CPDTextToolView> view = std::move(m_pTextView);
  view->RemoveFromSuperview().release();
}

int CPDTextTool::OnMessage(unsigned long code, long x, long y, unsigned char) {
  if (code == 0) OnLButtonDown(static_cast<int>(x), static_cast<int>(y));
  if (code == 5 && m_pTextView) m_pTextView->SetNeedsDisplay();
  return 0;
}

void CPDTextTool::SetPenColor(tagPDColor color) {
  // Applies the shared font together with the colour. Its size is the one before zoom.
  if (m_pTextView) m_pTextView->SetTypingAttributes(PDSelectedFont(), PenColorOf(color));
}

int CPDTextTool::OnLButtonDown(int x, int y) {
  if (!m_pView) return 0;
  if (!m_pTextView) {
    MakeTextView();
    SetPenColor(m_pContext ? m_pContext->CurrentColor() : gColorPattle[0]);
  }
  // Sends the previous entry first, while m_nTextX and m_nTextY still hold its position, then
  // empties the editor so the same text isn't sent twice.
  OnCreateObject();
  m_pTextView->Empty();
  // The click made by ResignFirstResponder ends here: the text has been sent and no new entry
  // opens.
  if (x == 0 && y == 0) return 0;
  const int64_t zoom = static_cast<int64_t>(Bundle()->GetRealZoomFactor());
  // The zoom factor counts in ten-thousandths and the division drops the fraction: size 20 at
  // 15000 gives 30, at 12345 gives 24. Using int64_t keeps the product from overflowing.
  const float size = static_cast<float>(int64_t{g_fRestoreSize} * zoom / 10000);
  // Puts the line's middle at the click: y 100 with size 30 gives a top of 85.
  const int32_t top = static_cast<int32_t>(y - size / 2);
  m_nTextX = x + 4;
  m_nTextY = top;
  platform::gfx::Font f = m_pTextView->Font();
  f.size = size;
  m_pTextView->SetFont(f);
  if (!m_pTextView->superview()) {
    // Below the page view's other children.
    std::vector<platform::ui::View*> others = m_pView->subviews();
    // The list was copied before this call, so it lacks the editor. Adding each old child again
    // brings it in front and keeps their order.
    m_pView->AddSubview(m_pTextView.get());
    for (platform::ui::View* v : others) m_pView->AddSubview(v);
  }
  platform::ui::Window* window = m_pView->window();
  // The frame takes the window's size so that the text has room to grow; without a window it is
  // empty.
  const double w = window ? window->size().width : 0, h = window ? window->size().height : 0;
  m_pTextView->SetFrame(GRect(x, top, w, h));
  if (window) {
    // Comes after the editor has joined the tree and has its frame, so that typing goes to a
    // placed view.
    window->MakeFirstResponder(m_pTextView.get());
    if (window->IsVisible()) window->SetActive(true);
  }
  m_pView->SetNeedsDisplay();
  return 0;
}

// Sends the text but leaves it in the editor; a caller must then empty or remove the editor, or
// the next call sends it again. An empty editor sends nothing.
void CPDTextTool::OnCreateObject() {
  if (!m_pTextView || !m_pView) return;
  const std::string text = m_pTextView->String();
  if (text.empty()) return;
  const platform::gfx::Font& font = m_pTextView->Font();
  // Measured with the editor's font, so the values are at the zoomed size, like the position.
  const platform::gfx::FontMetrics m = platform::gfx::TextMeasurer::Current().Metrics(font);
  const std::string name = Upper(PDFontPostScriptName(font));
  tagPDAnnotText rec{};
  const tagPDColor c = m_pContext ? m_pContext->CurrentColor() : gColorPattle[0];
  rec.red = c.red;
  rec.green = c.green;
  rec.blue = c.blue;
  rec.x = To16(m_nTextX);
  rec.y = To16(m_nTextY);
  rec.ascent = To16(m.ascent);
  rec.descent = To16(-m.descent);
  // Uses rec.descent, so it must come after it. Ascent 18, descent 4 and leading 1 store the
  // descent as -4 and give 18 + 1 + 4 = 23.
  rec.height = To16(m.ascent + m.leading - rec.descent);
  rec.leading = To16(m.leading);
  // Decided by the upper-cased name, so a family that has the word in its own name counts as bold
  // as well.
  rec.weight = name.find("BOLD") != std::string::npos ? 700 : 0;
  rec.style = name.find("ITALIC") != std::string::npos || name.find("OBLIQUE") != std::string::npos ? 1 : 0;
  std::string family = font.family;
  // `text` is a const object, so the receiver must only read it. Both strings are locals and end
  // with this method.
  Bundle()->OnAnnoObjectCreate(3, &rec, const_cast<std::string*>(&text), &family);
}

void CPDTextTool::ResetTool() {
  if (!m_pView || !m_pTextView) return;
  OnCreateObject();
  // Sending hands control to the bundle, so the editor is checked again before use.
  if (!m_pTextView) return;
  platform::gfx::Font f = m_pTextView->Font();
  f.size = g_fRestoreSize;
  m_pTextView->SetFont(f);
  m_pTextView->Empty();
  RemoveTextView();
}

// Takes over the size alone and does not touch an open editor.
void CPDTextTool::UpdateFont(const platform::gfx::Font* font) {
  if (font) g_fRestoreSize = static_cast<int32_t>(font->size);
}

void CPDTextTool::NotifyZoomChange() {
  if (!m_pTextView) return;
  const int64_t zoom = static_cast<int64_t>(Bundle()->GetRealZoomFactor());
  platform::gfx::Font f = m_pTextView->Font();
  // Scales from g_fRestoreSize, not from the current size, so rounding doesn't build up: 15 at
  // 5000 gives 7, and back at 10000 gives 15 again.
  f.size = static_cast<double>(zoom * g_fRestoreSize / 10000);
  m_pTextView->SetFont(f);
}

// ---- the manager ---------------------------------------------------------------

const PDToolCursor* PDCursorForTool(MACPDToolType id) {
  struct Row {
    MACPDToolType id;
    PDToolCursor cursor;
  };
  // Static, so the pointer returned to a row stays valid for the rest of the run.
  static const Row rows[] = {
      {1, {"drawcursor_pointer.png", {15, 7}}},   {2, {"drawcursor_laser.png", {7, 15}}},
      {3, {"drawcursor_text.png", {7, 13}}},      {4, {"drawcursor_line.png", {3, 3}}},
      {5, {"drawcursor_arrowline.png", {3, 3}}},  {6, {"drawcursor_doublearrow.png", {3, 3}}},
      {7, {"drawcursor_rect.png", {3, 4}}},       {8, {"drawcursor_oval.png", {4, 4}}},
      {9, {"drawcursor_checkmark.png", {5, 12}}}, {10, {"drawcursor_xmark.png", {8, 7}}},
      {11, {"drawcursor_hilite.png", {0, 15}}},   {12, {"drawcursor_pen.png", {0, 15}}},
      {14, {"drawcursor_rubber.png", {7, 15}}},   {15, {"drawcursor_zoom_in.png", {3, 4}}},
      {16, {"drawcursor_zoom_out.png", {3, 4}}},
  };
  for (const Row& r : rows)
    if (r.id == id) return &r.cursor;
  // Ids without a row, such as 13 and -1, get null, and the caller must check for it.
  return nullptr;
}

// Resets the font for the whole process, not just for this manager; g_fRestoreSize keeps its
// value.
CPDAnnotationManage::CPDAnnotationManage() { PDSetSelectedFont(DefaultSelectedFont()); }

CPDAnnotationManage::~CPDAnnotationManage() = default;

// Null when there is no view or it is of another kind, so cursor changes are then skipped.
CPdCanvasView* CPDAnnotationManage::Canvas() const { return dynamic_cast<CPdCanvasView*>(m_pView); }

void CPDAnnotationManage::ClearCursor() {
  if (CPdCanvasView* canvas = Canvas()) canvas->clearCursor();
}

// Only stores the values: no tool exists until OnSetCurrentTool is called. ownerText is kept as a
// pointer, so the buffer must outlive its use here.
void CPDAnnotationManage::InitToolManage(platform::ui::View* view, char* ownerText, unsigned long capacity,
                                         MACPDToolType toolId, unsigned short colourIndex) {
  m_pView = view;
  m_pOwnerText = ownerText;
  m_nOwnerTextCapacity = capacity;
  SetColorIndex(colourIndex);
  m_nCurrentToolID = toolId;
}

// Replaces the tool object but leaves m_nCurrentToolID alone. The text branches elsewhere test
// that id, so it must name the same tool; RestoreCurrentTool sets it just before calling this.
void CPDAnnotationManage::OnSetCurrentTool(int toolId) {
  if (!m_pView) return;
  // The old tool is destroyed first, so its overlay or editor has left the window before a new one
  // is made.
  m_pCurrentTool.reset();
  m_bAcceptsMouseMoved = false;
  std::unique_ptr<CPDAnnotationTool> tool;
  switch (toolId) {
    case 1:
      // Without an owner text no pointer tool is made, and no tool is current afterwards.
      if (m_pOwnerText) tool = std::make_unique<CPDPointerTool>();
      break;
    case 2:
      tool = std::make_unique<CPDLaserPointerTool>();
      break;
    case 3: tool = std::make_unique<CPDTextTool>(); break;
    case 4: tool = std::make_unique<CPDLineTool>(); break;
    case 5: tool = std::make_unique<CPDArrowLineTool>(); break;
    case 6: tool = std::make_unique<CPDDoubleArrowLineTool>(); break;
    case 7: tool = std::make_unique<CPDRectangleTool>(); break;
    case 8: tool = std::make_unique<CPDEllipseTool>(); break;
    case 9: tool = std::make_unique<CPDCheckMarkTool>(); break;
    case 10: tool = std::make_unique<CPDXMarkTool>(); break;
    case 11: tool = std::make_unique<CPDHilightTool>(); break;
    case 12: tool = std::make_unique<CPDPenTool>(); break;
    case 14: tool = std::make_unique<CPDEraserTool>(); break;
    case 15:
      // When this check is true, neither zoom tool is made, and messages then go nowhere.
      if (!Bundle()->IsRovanta()) tool = std::make_unique<CPDZoomInTool>();
      break;
    case 16:
      if (!Bundle()->IsRovanta()) tool = std::make_unique<CPDZoomOutTool>();
      break;
    case -1:
      ClearCursor();
      break;
    default:
      break;
  }
  // An id that yields no tool skips this block and leaves the cursor as it was; -1 has already
  // cleared it above.
  if (tool) {
    if (const PDToolCursor* cursor = PDCursorForTool(toolId))
      if (CPdCanvasView* canvas = Canvas()) canvas->setCursor(cursor->image, cursor->hotSpot);
    if (toolId == 2) {
      if (platform::ui::Window* w = m_pView->window()) w->MakeFirstResponder(m_pView);
      m_bAcceptsMouseMoved = true;
    }
    tool->SetAnnotationContext(this);
    tool->SetAttachedView(m_pView);
    // The static_cast relies on the kind: a class may report kPDToolKindDraw only if it derives
    // from CPDAnnotationDrawTool.
    if (tool->GetToolKind() == kPDToolKindDraw)
      static_cast<CPDAnnotationDrawTool*>(tool.get())->SetPenColor(CurrentColor());
    m_pCurrentTool = std::move(tool);
  }
  if (platform::ui::Window* w = m_pView->window())
    if (w->IsVisible()) w->SetActive(true);
}

int CPDAnnotationManage::OnMessage(unsigned long code, long x, long y, unsigned char flags) {
  // The tool's result is dropped, so the caller gets 0 whether or not there was a tool.
  if (m_pCurrentTool) m_pCurrentTool->OnMessage(code, x, y, flags);
  return 0;
}

void CPDAnnotationManage::OnSetAnnotationColor(int index) {
  if (index < 0 || index > 15) return;  // past the palette: the colour stays
  m_nColorIndex = static_cast<unsigned short>(index);
  if (m_pCurrentTool && m_pCurrentTool->GetToolKind() == kPDToolKindDraw)
    static_cast<CPDAnnotationDrawTool*>(m_pCurrentTool.get())->SetPenColor(gColorPattle[m_nColorIndex]);
}

void CPDAnnotationManage::OnChangedFont(const platform::gfx::Font* font) {
  if (!font) return;
  PDSetSelectedFont(*font);
  // Kept even when the text tool isn't current, so the next editor opens at this size.
  g_fRestoreSize = static_cast<int32_t>(font->size);
  if (m_nCurrentToolID == 3 && m_pCurrentTool)
    if (auto* text = dynamic_cast<CPDTextTool*>(m_pCurrentTool.get())) text->UpdateFont(font);
}

void CPDAnnotationManage::ResetTextTool() {
  if (!m_pView || m_nCurrentToolID != 3 || !m_pCurrentTool) return;
  if (auto* text = dynamic_cast<CPDTextTool*>(m_pCurrentTool.get())) text->ResetTool();
}

void CPDAnnotationManage::ResetCurrentTool() {
  if (!m_pView) return;
  // Sends unfinished text before the tool goes, because the destructor doesn't.
  if (m_nCurrentToolID == 3 && m_pCurrentTool)
    if (auto* text = dynamic_cast<CPDTextTool*>(m_pCurrentTool.get())) text->OnCreateObject();
  m_pCurrentTool.reset();
  // Only the first reset saves: with tool 12 current, two resets in a row still restore 12, not
  // -1.
  if (!m_bToolSaved) {
    m_nSavedToolID = m_nCurrentToolID;
    m_bToolSaved = true;
  }
  m_nCurrentToolID = -1;
  m_bAcceptsMouseMoved = false;
  ClearCursor();
}

void CPDAnnotationManage::RestoreCurrentTool() {
  if (!m_bToolSaved) return;
  m_nCurrentToolID = m_nSavedToolID;
  // Runs after the id is set. The saved flag is cleared afterwards even if there is no view and no
  // tool was made.
  OnSetCurrentTool(m_nSavedToolID);
  m_bToolSaved = false;
}

// Lets the owner finish the current drawing from outside, without a release message; tools of
// other kinds are skipped.
void CPDAnnotationManage::OnCreateObjectSelf() {
  if (m_pCurrentTool && m_pCurrentTool->GetToolKind() == kPDToolKindDraw)
    static_cast<CPDAnnotationDrawTool*>(m_pCurrentTool.get())->OnCreateObject();
}

void CPDAnnotationManage::NotifyZoomChange() {
  // Only the text tool has anything to rescale, as its editor stays on the page between messages.
  if (!m_pView || m_nCurrentToolID != 3 || !m_pCurrentTool) return;
  if (auto* text = dynamic_cast<CPDTextTool*>(m_pCurrentTool.get())) text->NotifyZoomChange();
}

// The renderer's figures, pens, drawing modes and images, and the front the
// graphics records reach it through.
#include "documentshare/zpdf/pdmac/pd_rendering.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <span>

#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/checks.h"
#include "platform/gfx/image.h"

using platform::gfx::AffineTransform;
using platform::gfx::Color;
using platform::gfx::Point;
using GfxRect = platform::gfx::Rect;

namespace {

// Being slightly below pi, it turns 360 degrees into about 6.28318, just under the full turn that
// Turn caps at.
constexpr double kPi = 3.14159;  // the angle conversion of the stored arcs

// The result is rounded to float precision before it is widened again, so angles computed from it
// carry float rounding.
double ToRadians(float degrees) {
  return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0);
}

Color ColorOf(const tagPDColorAlpha& c) {
  return Color{c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
}

// The points as floats; empty when the array cannot be made.
std::vector<Point> CreatePoints(const tagPDPoint* points, unsigned long n) {
  // Callers take an empty result as nothing to draw, so a null array, a zero count and a failed
  // allocation all end the same way.
  std::vector<Point> out;
  if (points == nullptr || n == 0) return out;
  try {
    out.resize(n);
  } catch (const std::bad_alloc&) {
    return {};
  }
  for (unsigned long i = 0; i < n; ++i) {
    out[i] = Point{static_cast<double>(points[i].x), static_cast<double>(points[i].y)};
  }
  return out;
}

// The elliptic arc about (cx, cy) with semi-axes a, b from t0 through
// sweep radians, y = cy + b sin t; joins the figure with a line, or starts
// one.
void AddArcTo(PDOutline& path, double cx, double cy, double a, double b, double t0, double sweep) {
  // The negated vertical semi-axis is what makes y grow with sin t, so increasing angles run
  // toward larger y.
  path.AddArc(cx, cy, a, -b, t0, sweep);
}

// The turn from a0 to a1 the long or short way round, as the platform's
// arcs go: increasing (positive, at most a full turn) or decreasing.
double Turn(double a0, double a1, bool increasing) {
  // From 0 to 1.5 pi, the increasing way gives +1.5 pi. The decreasing way starts with d = -1.5
  // pi, which wraps to 0.5 pi and is returned as -0.5 pi.
  constexpr double kFull = 2 * std::numbers::pi;
  double d = increasing ? a1 - a0 : a0 - a1;
  if (d >= kFull) {
    d = kFull;
  } else if (d < 0) {
    d = std::fmod(d, kFull) + kFull;
    // A negative whole multiple of the full turn has remainder zero, so adding kFull lands on
    // kFull itself; this brings it back to 0 and keeps a wrapped turn below a full one.
    if (d >= kFull) d -= kFull;
  }
  return increasing ? d : -d;
}

}  // namespace

// ---- drawing ---------------------------------------------------------------

CPDDrawing::CPDDrawing(void* target, CPDWbPage* page) : m_pTarget(target), m_pPage(page) {
  GraphicContext* gc = PDContextOf(target);
  // Without a context m_pContext is left as it was initialised and no state is saved. The other
  // methods test that pointer, and the destructor uses it to decide whether there is a state to
  // restore.
  if (gc == nullptr || gc->GetCurrentGC() == nullptr) return;
  m_pContext = gc->GetCurrentGC();
  m_pContext->Save();
  const double zoom = DvGetZoomFactor();
  double ex = 1, ey = 1;
  DvGetViewExtFactor(ex, ey);
  // The net scale is zoom times the extent factor over 15: with zoom 2 and factor 1, 15 document
  // units cover 2 units of the context. The steps are rounded to float on the way.
  const float ax = static_cast<float>(15.0 / ex), ay = static_cast<float>(15.0 / ey);
  m_pContext->Scale(static_cast<float>(zoom / ax), static_cast<float>(zoom / ay));
}

CPDDrawing::~CPDDrawing() {
  // Pairs with the Save in the constructor, which drops the document scale and also any pen
  // settings that DrawCurve left outside a figure.
  if (m_pContext != nullptr) m_pContext->Restore();
}

// Several stored values share a result: 3, 4 and 5 give 4, while 2, 6 and 7 give 3. Values above 7
// fall back to 0, the same as value 0.
int GetInterpolationMode(unsigned char value) {
  switch (value) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 3;
    case 3: case 4: case 5: return 4;
    case 6: case 7: return 3;
    default: return 0;
  }
}

unsigned char CPDDrawing::SetDrawingMode(unsigned char kind, void* value) {
  if (value == nullptr) return 0;
  // Just one byte is read through the pointer, whatever the kind.
  const unsigned char v = *static_cast<const unsigned char*>(value);
  if (kind == 1) {
    // Value 3 leaves the present setting alone; it does not switch antialiasing off. Kinds other
    // than 1 and 4 are accepted with 1 and change nothing.
    if (v != 3 && m_pContext != nullptr) m_pContext->SetAntialias(true);
  } else if (kind == 4) {
    m_nInterpolation = GetInterpolationMode(v);
  }
  return 1;
}

unsigned char CPDDrawing::SetTransform(const CPDMatrix* matrix) {
  // No matrix counts as success, so a figure without one is drawn under the document scale alone.
  if (matrix == nullptr || m_pContext == nullptr) return 1;
  const tagPDMatrix& m = *matrix->GetMatrix();
  const AffineTransform t{m.a, m.b, m.c, m.d, m.tx, m.ty};
  // The check looks at the new matrix together with the current transform and runs before anything
  // is concatenated, so on a 0 the context's transform is unchanged.
  if (platform::gfx::checks::Transform(m_pContext->CurrentTransform(), t) != nullptr) return 0;
  m_pContext->ConcatTransform(t);
  return 1;
}

// Opens the bracket each figure is drawn in: state saved, m_path empty, matrix applied. After true
// the caller must reach EndFigure on each way out; after false the state is already restored and
// EndFigure must not be called, or it would pop a state belonging to someone else.
bool CPDDrawing::BeginFigure(const CPDMatrix* matrix) {
  if (m_pContext == nullptr) return false;
  m_pContext->Save();
  m_path = PDOutline();
  if (SetTransform(matrix) == 0) {
    m_pContext->Restore();
    return false;
  }
  return true;
}

// Uses m_pContext without a test, so it may run only after BeginFigure has returned true.
void CPDDrawing::EndFigure() {
  m_path = PDOutline();
  m_pContext->Restore();
}

void CPDDrawing::ClipToCurrentPath() {
  // Returning here leaves the clip as it is when the figure has no outline.
  if (m_path.empty()) return;
  m_path.Apply(*m_pContext);
  m_pContext->ClipToPath();
}

void CPDDrawing::FillCurrentPath() {
  // The outline is kept in m_path and applied again for each paint, so filling, clipping and
  // stroking one figure do not depend on the context's own path surviving the step before.
  m_path.Apply(*m_pContext);
  m_pContext->FillPath();
}

// The fill comes first so that the stroke lies on top of it. The value returned is the brush's; a
// pen alone gives 1.
unsigned char CPDDrawing::FillStrokePath(const CPDPen2* pen, const CPDBrush2* brush) {
  if (m_pContext == nullptr) return 1;
  int result = 1;
  if (brush != nullptr) {
    // Whatever the brush sets up, such as a clip or a colour, must be gone before the outline is
    // stroked. The pen settings below have no such bracket and last until the caller's EndFigure.
    m_pContext->Save();
    result = CreateGdipBrush(brush);
    m_pContext->Restore();
  }
  if (pen != nullptr) {
    CreateGdipPen(pen);
    m_path.Apply(*m_pContext);
    m_pContext->StrokePath();
  }
  return static_cast<unsigned char>(result);
}

// ---- pens ------------------------------------------------------------------

bool PenDashLengths(unsigned char style, int width, std::vector<double>& lengths) {
  const double w = width;
  switch (style) {
    // An empty list with true makes SetPenDashStyle set an empty dash, which means a solid line.
    // An unknown style gives false instead, and the dash already in the context stays.
    case 0: lengths = {}; return true;
    // Lengths are multiples of the pen width: style 1 with width 2 gives 6, 4, 6.
    case 1: lengths = {3 * w, 2 * w, 3 * w}; return true;
    case 2: lengths = {w, 2 * w, 2 * w, 2 * w, w}; return true;
    case 3: lengths = {2 * w, 2 * w, w, 2 * w, w}; return true;
    case 4: lengths = {3 * w, w, w, w, w, w, w}; return true;
    default: return false;
  }
}

void SetPenDashStyle(platform::gfx::Context* context, unsigned char phase, unsigned char style,
                     int width) {
  std::vector<double> lengths;
  if (context == nullptr || !PenDashLengths(style, width, lengths)) return;
  for (double& v : lengths) v = static_cast<float>(v);
  context->SetLineDash(lengths, phase);
}

void SetPenDashByArray(platform::gfx::Context* context, unsigned char phase,
                       const float* lengths, int count, int width) {
  if (context == nullptr || lengths == nullptr || count <= 0) return;
  std::vector<double> v(static_cast<size_t>(count));
  // The stored pattern counts in pen widths, so an entry of 2.5 with a pen 4 wide becomes 10. The
  // phase is passed on unscaled.
  for (int i = 0; i < count; ++i) v[i] = lengths[i] * static_cast<float>(width);
  context->SetLineDash(v, phase);
}

void CPDDrawing::CreateGdipPen(const CPDPen2* pen) {
  if (pen == nullptr || m_pContext == nullptr) return;
  // For other styles the context keeps its present width and colour, but the dash below is still
  // applied.
  if (pen->GetStyle() == 0) {
    m_pContext->SetLineWidth(static_cast<float>(pen->GetWidth()));
    m_pContext->SetStrokeColor(ColorOf(*pen->GetColor()));
  }
  const CPDDash* dash = pen->GetLineDash();
  if (dash == nullptr) return;
  // Just the low eight bits of the offset are used: 260 becomes 4.
  const auto phase = static_cast<unsigned char>(dash->GetDashOffset() & 0xFF);
  // A custom pattern takes precedence over the numbered dash style. Its count is limited while
  // still unsigned, since a larger value would turn negative as an int.
  if (const CPDCustomDash* custom = dash->GetCustomDash()) {
    SetPenDashByArray(m_pContext, phase, custom->GetPatterns(),
                      static_cast<int>(std::min<uint32_t>(custom->HeldCount(), INT32_MAX)),
                      pen->GetWidth());
  } else {
    SetPenDashStyle(m_pContext, phase, dash->GetDashStyle(), pen->GetWidth());
  }
}

// ---- figures ---------------------------------------------------------------

unsigned char CPDDrawing::DrawArc(const CPDArc2* arcValue, const CPDPen2* pen,
                                  const CPDMatrix* matrix) {
  // The null test stands first so that BeginFigure is not run for a missing value; otherwise a
  // saved state would be left without its EndFigure. The other figures rely on the same order.
  if (arcValue == nullptr || !BeginFigure(matrix)) return 1;
  // The cast is there just to call GetArc; the arc is read and not changed.
  const tagPDArc2& arc = *const_cast<CPDArc2*>(arcValue)->GetArc();
  // Widened to 64 bits before subtracting, because edges at -2,000,000,000 and 2,000,000,000 lie
  // further apart than 32 bits can hold.
  const auto w = static_cast<int64_t>(std::llabs(int64_t{arc.rect.right} - arc.rect.left));
  const auto h = static_cast<int64_t>(std::llabs(int64_t{arc.rect.bottom} - arc.rect.top));
  // A flat box leaves the vertical scale singular or undefined.
  if (pen != nullptr && w > 0 && h > 0) {
    const double cx = static_cast<float>(arc.rect.left + w / 2.0);
    const double cy = static_cast<float>(arc.rect.top + h / 2.0);
    const double a0 = ToRadians(arc.startAngle);
    const double a1 = static_cast<float>(a0 + ToRadians(arc.sweepAngle));
    const double r = w / 2.0;
    // Angles that are not numbers give no arc.
    if (!std::isfinite(a0) || !std::isfinite(a1)) {
      EndFigure();
      return 1;
    }
    // The circle's arc, scaled by h / w about the line y = cy.
    AddArcTo(m_path, cx, cy, r, r * (static_cast<double>(h) / w), a0, Turn(a0, a1, true));
    FillStrokePath(pen, nullptr);
  }
  EndFigure();
  return 1;
}

unsigned char CPDDrawing::DrawBezier(const CPDBezier* value, const CPDPen2* pen,
                                     const CPDMatrix* matrix) {
  if (value == nullptr || !BeginFigure(matrix)) return 1;
  const tagPDBezier2& b = *const_cast<CPDBezier*>(value)->GetBezier();
  const std::vector<Point> p = CreatePoints(b.points, 4);
  if (pen != nullptr && !p.empty()) {
    // First control point P3, second P1, end P2, as the records were drawn.
    m_path.MoveTo(p[0]);
    m_path.CurveTo(p[3], p[1], p[2]);
    FillStrokePath(pen, nullptr);
  }
  EndFigure();
  return 1;
}

unsigned char CPDDrawing::DrawBeziers(const CPDBeziers* value, const CPDPen2* pen,
                                      const CPDMatrix* matrix) {
  if (value == nullptr || !BeginFigure(matrix)) return 1;
  const std::vector<Point> p = CreatePoints(value->GetPoints(), value->GetPointsNum());
  if (pen != nullptr && !p.empty()) {
    m_path.MoveTo(p[0]);
    // Each curve takes three points after the current one. With 8 points, 1 to 3 and 4 to 6 make
    // two curves and the last point is left out, since a partial group would read past the end.
    for (size_t i = 1; i + 2 < p.size(); i += 3) m_path.CurveTo(p[i], p[i + 1], p[i + 2]);
    FillStrokePath(pen, nullptr);
  }
  EndFigure();
  return 1;
}

unsigned char CPDDrawing::DrawClosedCurve(const CPDClosedCurve* curve, const CPDPen2*,
                                          const CPDBrush2*, const CPDMatrix*) {
  // Cardinal curves are accepted and not drawn.
  if (curve == nullptr) return 1;
  // Two points or fewer are answered with 0 and three or more with 1; the point count is all that
  // is looked at.
  return curve->GetPointsNum() <= 2 ? 0 : 1;
}

unsigned char CPDDrawing::DrawCurve(const CPDCurve*, const CPDPen2* pen, const CPDMatrix*) {
  // Not drawn; the pen is applied outside any saved state and stays set for
  // the figures that follow, as stored documents were drawn.
  CreateGdipPen(pen);
  return 1;
}

unsigned char CPDDrawing::DrawEllipse(const CPDEllipse* value, const CPDPen2* pen,
                                      const CPDBrush2* brush, const CPDMatrix* matrix) {
  if (value == nullptr || !BeginFigure(matrix)) return 1;
  const tagPDRect& r = *const_cast<CPDEllipse*>(value)->GetRect();
  // The edges become doubles before the subtraction, so a very wide box cannot overflow the
  // integer type.
  m_path.AddEllipse(r.left, r.top, std::fabs(double(r.right) - r.left),
                    std::fabs(double(r.bottom) - r.top));
  const unsigned char result = FillStrokePath(pen, brush);
  EndFigure();
  return result;
}

unsigned char CPDDrawing::DrawLine(const CPDLine* value, const CPDPen2* pen,
                                   const CPDMatrix* matrix) {
  if (value == nullptr || !BeginFigure(matrix)) return 1;
  const tagPDLine& l = *const_cast<CPDLine*>(value)->GetLine();
  if (pen != nullptr) {
    m_path.MoveTo({double(l.x1), double(l.y1)});
    m_path.LineTo({double(l.x2), double(l.y2)});
    FillStrokePath(pen, nullptr);
  }
  EndFigure();
  return 1;
}

unsigned char CPDDrawing::DrawLines(const CPDLines* value, const CPDPen2* pen,
                                    const CPDMatrix* matrix) {
  if (value == nullptr || !BeginFigure(matrix)) return 1;
  const std::vector<Point> p = CreatePoints(value->GetPoints(), value->GetPointsNum());
  if (pen != nullptr && !p.empty()) {
    m_path.MoveTo(p[0]);
    // With a single point the loop does not run and the outline holds just its starting point.
    for (size_t i = 1; i < p.size(); ++i) m_path.LineTo(p[i]);
    FillStrokePath(pen, nullptr);
  }
  EndFigure();
  return 1;
}

unsigned char CPDDrawing::PreDrawPath(const CPDGraphicsPath* path, const CPDPen2*,
                                      const CPDBrush2* brush, const CPDMatrix* matrix) {
  // Applies to brushes of type 3, which carry the path gradient; for the rest DrawPath goes
  // straight to its own fill.
  if (brush == nullptr || brush->GetType() != 3 || path == nullptr) return 1;
  const CPDPathGradientBrush* gradient = brush->GetPathGradientBrush();
  if (!BeginFigure(matrix)) return 1;
  // Opaque white lies under the gradient unless surround colours are present, and then the first
  // of them is used for the whole path.
  tagPDColorAlpha under{255, 255, 255, 255};
  if (gradient != nullptr && gradient->GetSurroundColors() != nullptr &&
      gradient->GetSurroundColorsCount() > 0) {
    under = gradient->GetSurroundColors()[0];
  }
  CreateGdipGraphicsPath(m_path, nullptr, path);
  m_pContext->SetFillColor(ColorOf(under));
  FillCurrentPath();
  EndFigure();
  return 1;
}

unsigned char CPDDrawing::DrawPath(const CPDGraphicsPath* path, const CPDPen2* pen,
                                   const CPDBrush2* brush, const CPDMatrix* matrix) {
  if (path == nullptr) return 1;
  // Has to come before the figure proper, so that the gradient is painted over the plain colour.
  // It opens and closes a bracket of its own, which empties m_path, and therefore the path is
  // built again below.
  PreDrawPath(path, pen, brush, matrix);
  if (!BeginFigure(matrix)) return 1;
  CreateGdipGraphicsPath(m_path, nullptr, path);
  const unsigned char result = FillStrokePath(pen, brush);
  EndFigure();
  return result;
}

unsigned char CPDDrawing::DrawPie(const CPDPie* value, const CPDPen2* pen, const CPDBrush2* brush,
                                  const CPDMatrix* matrix) {
  if (value == nullptr || !BeginFigure(matrix)) return 1;
  const tagPDArc2& arc = *const_cast<CPDPie*>(value)->GetArc();
  const double w = std::fabs(double(arc.rect.right) - arc.rect.left);
  const double h = std::fabs(double(arc.rect.bottom) - arc.rect.top);
  // Always circular, from the larger side.
  const double r = std::max(w, h) / 2;
  // The sum is taken in 64 bits and halved as an integer, so edges 0 and 5 give a centre at 2.
  // DrawArc, by contrast, keeps the half.
  const Point c{static_cast<double>((int64_t{arc.rect.left} + arc.rect.right) / 2),
                static_cast<double>((int64_t{arc.rect.top} + arc.rect.bottom) / 2)};
  const double a0 = ToRadians(arc.startAngle);
  const double a1 = static_cast<float>(a0 + ToRadians(arc.sweepAngle));
  if (!std::isfinite(a0) || !std::isfinite(a1)) {
    EndFigure();
    return 1;
  }
  // Starting at the centre makes the arc's joining line the first side of the wedge, and the line
  // back to the centre is the second, so a pen strokes both sides as well as the arc.
  m_path.MoveTo(c);
  AddArcTo(m_path, c.x, c.y, r, r, a0, Turn(a0, a1, false));
  m_path.LineTo(c);
  const unsigned char result = FillStrokePath(pen, brush);
  EndFigure();
  return result;
}

unsigned char CPDDrawing::DrawPolygon(const CPDPolygon* value, const CPDPen2* pen,
                                      const CPDBrush2* brush, const CPDMatrix* matrix) {
  if (value == nullptr || !BeginFigure(matrix)) return 1;
  // Stays 1 when there are no points, so an empty polygon counts as drawn.
  unsigned char result = 1;
  const std::vector<Point> p = CreatePoints(value->GetPoints(), value->GetPointsNum());
  if (!p.empty()) {
    // Left open: the fill closes it, the stroke does not.
    m_path.MoveTo(p[0]);
    for (size_t i = 1; i < p.size(); ++i) m_path.LineTo(p[i]);
    result = FillStrokePath(pen, brush);
  }
  EndFigure();
  return result;
}

unsigned char CPDDrawing::DrawRect(const CPDRect* value, const CPDPen2* pen,
                                   const CPDBrush2* brush, const CPDMatrix* matrix) {
  if (value == nullptr || !BeginFigure(matrix)) return 1;
  const tagPDRect& r = *const_cast<CPDRect*>(value)->GetRect();
  m_path.AddRect(r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
  const unsigned char result = FillStrokePath(pen, brush);
  EndFigure();
  return result;
}

unsigned char CPDDrawing::DrawRects(const CPDRects* value, const CPDPen2* pen,
                                    const CPDBrush2* brush, const CPDMatrix* matrix) {
  if (value == nullptr || !BeginFigure(matrix)) return 1;
  unsigned char result = 1;
  const tagPDRect* rects = value->GetRects();
  // The count as 16 bits, as the records were drawn.
  const auto n = static_cast<uint16_t>(value->GetRectsNum());
  if (rects != nullptr && n > 0) {
    for (uint16_t i = 0; i < n; ++i) {
      const tagPDRect& r = rects[i];
      m_path.AddRect(r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
    }
    // The rectangles are gathered into one outline and painted once, so the brush is set up a
    // single time for the whole set.
    result = FillStrokePath(pen, brush);
  }
  EndFigure();
  return result;
}

// ---- clips -----------------------------------------------------------------

unsigned char CPDDrawing::SetClip(unsigned char, const CPDRegion2*, const CPDMatrix*) { return 1; }
unsigned char CPDDrawing::ResetClip() { return 1; }
unsigned char CPDDrawing::TranslateClip(const tagPDPoint&, const CPDMatrix*) { return 0; }

// ---- images ----------------------------------------------------------------

platform::gfx::RetainedImage CreateGdipImage(const CPDBitmap2* bitmap) {
  // Missing bits, data that cannot be decoded and a picture without content all give an empty
  // image, which DrawImage takes as nothing to draw.
  if (bitmap == nullptr || bitmap->GetBits() == nullptr || bitmap->GetBitsSize() == 0) return {};
  const std::optional<platform::gfx::Image> image = platform::gfx::Image::FromData(
      std::span<const uint8_t>(bitmap->GetBits(), bitmap->GetBitsSize()));
  if (!image || image->empty()) return {};
  return platform::gfx::RetainedImage(*image);
}

unsigned char CPDDrawing::DrawImage(const CPDBitmap2* bitmap, const tagPDPoint& upperLeft,
                                    const tagPDPoint& upperRight, const tagPDPoint& lowerLeft,
                                    const tagPDPoint& sourcePosition, const tagPDSize& sourceSize,
                                    const CPDMatrix* matrix) {
  if (m_pContext == nullptr) return 1;
  // Decoded before BeginFigure, so a bad picture can return without a state to restore.
  const platform::gfx::RetainedImage image = CreateGdipImage(bitmap);
  if (image.empty()) return 1;
  if (!BeginFigure(matrix)) return 1;
  platform::gfx::ImageDraw how;
  how.follow_transform = true;
  how.smooth = true;
  // The source part matters just when its size differs from the picture's. A 100 by 80 picture
  // with source size 50 by 40 at (10, 10) draws that part; with source size 100 by 80 the whole
  // picture is drawn and the position is ignored.
  if (image.width() != sourceSize.cx || image.height() != sourceSize.cy) {
    const GfxRect part(sourcePosition.x, sourcePosition.y, sourceSize.cx, sourceSize.cy);
    // A part outside the picture keeps the whole picture.
    if (part.Intersects(GfxRect(0, 0, image.width(), image.height()))) how.source = part;
  }
  // Comes after the matrix so that the flip acts in the figure's own units, and EndFigure removes
  // it. With the upper left at y = 100 and h = 50, the rectangle below starts at -150 and ends at
  // -100, which the flip maps back to 100 to 150.
  m_pContext->ConcatTransform({1, 0, 0, -1, 0, 0});
  // Width and height come from one coordinate of each corner pair, so a slant between the corners
  // has no effect; turning the picture is left to the matrix.
  const double w = std::fabs(double(upperLeft.x) - upperRight.x);
  const double h = std::fabs(double(upperLeft.y) - lowerLeft.y);
  m_pContext->DrawImage(GfxRect(upperLeft.x, -double(upperLeft.y) - h, w, h), image, how);
  EndFigure();
  return 1;
}

// ---- the front of the graphics records -------------------------------------

namespace {

// Adapts the record interface to a CPDDrawing it owns, so the state saved when that drawing is
// constructed is restored when this object is destroyed. Missing values are answered here with 0,
// before the figure functions, which would answer 1, see them.
class PDRenderingDrawing : public PDGraphicsDrawing {
 public:
  PDRenderingDrawing(void* target, CPDWbPage* page) : m_drawing(target, page) {}

  unsigned char DrawVector(const CPDVector* vector, const CPDPen2* pen, const CPDBrush2* brush,
                           const CPDMatrix* matrix) override {
    if (vector == nullptr || (pen == nullptr && brush == nullptr)) return 0;
    CPDDrawing& d = m_drawing;
    // The type picks both the getter and the figure function. A figure that takes just a pen still
    // answers 1 when given a brush alone, though nothing is painted.
    switch (vector->GetType()) {
      case 0: return Call(vector->GetArc(), [&](auto* v) { return d.DrawArc(v, pen, matrix); });
      case 1: return Call(vector->GetBezier(), [&](auto* v) { return d.DrawBezier(v, pen, matrix); });
      case 2: return Call(vector->GetBeziers(), [&](auto* v) { return d.DrawBeziers(v, pen, matrix); });
      case 3:
        return Call(vector->GetClosedCurve(),
                    [&](auto* v) { return d.DrawClosedCurve(v, pen, brush, matrix); });
      case 4: return Call(vector->GetCurve(), [&](auto* v) { return d.DrawCurve(v, pen, matrix); });
      case 5:
        return Call(vector->GetEllipse(), [&](auto* v) { return d.DrawEllipse(v, pen, brush, matrix); });
      case 6: return Call(vector->GetLine(), [&](auto* v) { return d.DrawLine(v, pen, matrix); });
      case 7: return Call(vector->GetLines(), [&](auto* v) { return d.DrawLines(v, pen, matrix); });
      case 8: return Call(vector->GetPath(), [&](auto* v) { return d.DrawPath(v, pen, brush, matrix); });
      case 9: return Call(vector->GetPie(), [&](auto* v) { return d.DrawPie(v, pen, brush, matrix); });
      case 10:
        return Call(vector->GetPolygon(), [&](auto* v) { return d.DrawPolygon(v, pen, brush, matrix); });
      case 11: return Call(vector->GetRect(), [&](auto* v) { return d.DrawRect(v, pen, brush, matrix); });
      case 12: return Call(vector->GetRects(), [&](auto* v) { return d.DrawRects(v, pen, brush, matrix); });
      default: return 0;
    }
  }

  unsigned char DrawRegion(unsigned char action, const CPDRegion2* region, const CPDBrush2* brush,
                           const CPDMatrix*) override {
    if (action != 0 || region == nullptr || brush == nullptr) return 0;
    return m_drawing.FillRegion(region, brush, nullptr);
  }

  unsigned char DrawClip(unsigned char action, const CPDRegion2* region, const tagPDPoint& offset,
                         const CPDMatrix*) override {
    // Actions 6 and 7 need no region and are handled first; 0 to 5 are refused with 0 when the
    // region is missing.
    if (action == 7) return m_drawing.TranslateClip(offset, nullptr);
    if (action == 6) return m_drawing.ResetClip();
    if (action <= 5 && region != nullptr) return m_drawing.SetClip(action, region, nullptr);
    return 0;
  }

  unsigned char SetDrawingMode(unsigned char kind, void* value) override {
    return value == nullptr ? 0 : m_drawing.SetDrawingMode(kind, value);
  }

  unsigned char DrawImage(const CPDBitmap2* bitmap, const CPDMatrix* matrix,
                          const tagPDPoint& upperLeft, const tagPDPoint& upperRight,
                          const tagPDPoint& lowerLeft, const tagPDPoint& srcPosition,
                          const tagPDSize& srcSize) override {
    if (bitmap == nullptr) return 0;
    return m_drawing.DrawImage(bitmap, upperLeft, upperRight, lowerLeft, srcPosition, srcSize,
                               matrix);
  }

 private:
  template <class V, class F>
  static unsigned char Call(V* value, F draw) {
    // Turns a vector whose stored value is absent into 0, so each case above can pass its getter's
    // result without a test.
    return value == nullptr ? 0 : draw(value);
  }

  CPDDrawing m_drawing;
};

std::unique_ptr<PDGraphicsDrawing> MakeDrawing(void* target, CPDWbPage* page) {
  return std::make_unique<PDRenderingDrawing>(target, page);
}

}  // namespace

// Registers the factory function, not a drawing; each call of MakeDrawing creates a new one, owned
// by whoever receives it.
void PDInstallGraphicsRenderer() { PDSetGraphicsDrawing(&MakeDrawing); }

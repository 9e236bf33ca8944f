/*
 * Paints a callout and the two curved arrows from the outlines that the base shape built. For the
 * callout it supplies a bounding box that takes in the tip. An arrow picks its outlines by index
 * and paints the lower one first and the upper one after it, so the upper one covers the overlap.
 * Clips are set inside a saved context state and end with it. The left arrow has its own fill but
 * inherits the stroke and shadow code, which reach the outlines through virtual getters.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/gp_own_painting.h"

#include "documentshare/image/gem_primitives.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shadow.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

namespace GdiplusRender {

namespace {

// Halves away from zero.
int32_t Rounded(double v) { return v > 0 ? Truncated(v + 0.5) : -Truncated(0.5 - v); }

CGContext* ContextOf(const tagShapeDrawingProperty& p) { return p.gc != nullptr ? p.gc->GetCurrentGC() : nullptr; }

}  // namespace

// With centre (50, 25), size 100 x 50 and adjust values -0.25 and 1, the tip is (50 - 25, 25 + 50)
// = (25, 75), so a shape at (0, 0) gets a box 100 wide and 75 high.
int COvalCallout::GetPathBoundRect(tagPOINT& origin, tagSIZE& size, const GpPath& path) {
  const tagShapeDrawingProperty& p = GetShapeDrawingProperty();
  if (p.adjust == nullptr || p.adjustCount < 2) return CShape::GetPathBoundRect(origin, size, path);
  // Widened to 64 bits so that x + w and y + h cannot overflow before S narrows them.
  const int64_t x = p.position.x, y = p.position.y, w = p.size.cx, h = p.size.cy;
  auto S = [](int64_t v) { return Truncated(static_cast<double>(v)); };
  const tagGemIntPoint points[5] = {
      {S(x), S(y)}, {S(x + w), S(y)}, {S(x + w), S(y + h)}, {S(x), S(y + h)},
      {S(p.centre.x + int64_t{Rounded(double(w) * p.adjust[0])}), S(p.centre.y + int64_t{Rounded(double(h) * p.adjust[1])})}};
  tagGemIntPoint o{}, s{};
  MiniBoundBox(points, 5, &o, &s);
  origin = {o.x, o.y};
  size = {s.x, s.y};
  return 1;
}

CCurvedRightArrow::CCurvedRightArrow(tagShapeDrawingProperty& property, const pd_geometric::Shape* shape)
    : CShape(property, shape) {
  // These pointers borrow from m_paths, so its entries must outlive them. The order is kept
  // because the getters address outlines by position.
  for (const std::unique_ptr<GpPath>& entry : m_paths)
    if (entry->strokeType() != 3 && entry->strokeType() != 4) m_outlines.push_back(entry.get());
}

// Callers that dereference the result for index 0 or 1 first check OutlineCount() against 2; the
// clip outline may still be null.
const CGPath* CCurvedRightArrow::Outline(size_t index) const {
  return index < m_outlines.size() ? &m_outlines[index]->path() : nullptr;
}

// The clip lasts until the context state is restored, so the caller must hold a SavedState around
// it.
void CCurvedRightArrow::ClipTo(CGContext& ctx, const CGPath* path) const {
  const tagShapeDrawingProperty& p = *m_pProperty;
  CGAffineTransform m;
  // The outlines are stored unplaced. The clip needs the same centre, rotation and flips that the
  // painters receive, or it would not line up with them.
  TransformMatrix(m, p.centre, p.rotation, static_cast<unsigned char>(p.flipH), static_cast<unsigned char>(p.flipV));
  (path != nullptr ? path->Transformed(m) : CGPath()).AddTo(ctx);
  ctx.ClipToPath();
}

void CCurvedRightArrow::FillWithShapeFill(const CGPath& path) {
  tagShapeDrawingProperty& p = *m_pProperty;
  GdiplusFillPath(p.gc, p.position, p.size, p.fill, p.rotation, p.centre, static_cast<unsigned char>(p.flipH),
                  static_cast<unsigned char>(p.flipV), path);
}

int CCurvedRightArrow::Fill() {
  CGContext* ctx = ContextOf(*m_pProperty);
  if (OutlineCount() < 2 || ctx == nullptr) return 0;
  {
    // The inner block ends the clip before the darker pass and before outline 0 is filled.
    SavedState saved(*ctx);
    ClipTo(*ctx, GetClipPath());
    FillWithShapeFill(*Outline(1));
  }
  CAdjustFill(pd_geometric::PathFillDarken).Fill(*m_pProperty, *Outline(1));
  FillWithShapeFill(*Outline(0));
  return 1;
}

// Without a clip outline the lower line is clipped away entirely, yet the upper one is still drawn
// and the result is 1.
int CCurvedRightArrow::Stroke() {
  CGContext* ctx = ContextOf(*m_pProperty);
  if (OutlineCount() < 2 || ctx == nullptr) return 0;
  tagShapeDrawingProperty& p = *m_pProperty;
  {
    SavedState saved(*ctx);
    ClipTo(*ctx, GetClipPath());
    GdiplusDrawPath(ctx, *GetLowPath(), p.line, p.rotation, p.centre, p.flipH, p.flipV);
  }
  GdiplusDrawPath(ctx, *GetUpPath(), p.line, p.rotation, p.centre, p.flipH, p.flipV);
  return 1;
}

int CCurvedRightArrow::Shadow() {
  CGContext* ctx = ContextOf(*m_pProperty);
  if (OutlineCount() < 2 || ctx == nullptr) return 0;
  tagShapeDrawingProperty& p = *m_pProperty;
  const auto flipH = static_cast<unsigned char>(p.flipH), flipV = static_cast<unsigned char>(p.flipV);
  if (HasPrstShadow(p.shadow)) {
    RenderPrstShadow(ctx, p.position, p.size, p.fill, p.line, p.shadow, p.rotation, p.centre, flipH, flipV,
                     GetLowPath());
    RenderPrstShadow(ctx, p.position, p.size, p.fill, p.line, p.shadow, p.rotation, p.centre, flipH, flipV,
                     GetUpPath());
    return 1;
  }
  // The outline made here is thrown away; the call tests that the shadow matrix is usable before
  // anything is painted.
  if (!GetShadowPath(*GetUpPath(), p.shadow.xml, p.position, p.size, p.rotation, p.centre, flipH, flipV)) return 0;
  auto shadowOf = [&](const CGPath* path) {
    GdiplusFillPathShadow(ctx, p.position, p.size, p.fill, p.shadow, p.rotation, p.centre, flipH, flipV, path);
    // A filled shape casts the shadow of its fill, and its line adds none of its own.
    if (!HasFill(p.fill))
      GdiplusStrokePathShdow(ctx, p.position, p.size, p.line, p.shadow, p.rotation, p.centre, flipH, flipV, path);
  };
  {
    SavedState saved(*ctx);
    const CGPath* clip = GetClipPath();
    // The clip must move with the shadow, so it goes through GetShadowPath instead of ClipTo,
    // which would put it at the shape itself.
    std::optional<CGPath> clipOutline;
    if (clip != nullptr)
      clipOutline = GetShadowPath(*clip, p.shadow.xml, p.position, p.size, p.rotation, p.centre, flipH, flipV);
    (clipOutline ? *clipOutline : CGPath()).AddTo(*ctx);
    ctx->ClipToPath();
    shadowOf(GetLowPath());
  }
  shadowOf(GetUpPath());
  return 1;
}

int CCurvedLeftArrow::Fill() {
  // The two helpers use the context and outlines 0 and 1 unchecked, so this test has to come
  // first.
  if (OutlineCount() < 2 || ContextOf(GetShapeDrawingProperty()) == nullptr) return 0;
  FillLowPath();
  FillUpPath();
  return 1;
}

int CCurvedLeftArrow::FillLowPath() {
  CGContext* ctx = ContextOf(GetShapeDrawingProperty());
  // Restored on return, which leaves FillUpPath unclipped.
  SavedState saved(*ctx);
  ClipTo(*ctx, Outline(0));
  FillWithShapeFill(*Outline(0));
  return 1;
}

int CCurvedLeftArrow::FillUpPath() {
  FillWithShapeFill(*Outline(1));
  // The darkening goes over the shape's fill; in the other order an opaque fill would hide it.
  CAdjustFill(pd_geometric::PathFillDarken).Fill(GetShapeDrawingProperty(), *Outline(1));
  return 1;
}

}  // namespace GdiplusRender

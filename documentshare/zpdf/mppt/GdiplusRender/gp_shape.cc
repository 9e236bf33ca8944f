/*
 * Turns a shape's geometry into a list of outlines and paints that list layer by layer. CShape
 * builds the list in its constructor; Draw() then chooses the layers from the fill, line and
 * shadow records that the drawing property refers to. Outlines stay unflipped and unrotated in the
 * list: the fill and draw calls work out the placement through TransformMatrix each time and make
 * the placed copy the context's current path for a brush or pen. The remaining functions test and
 * adjust the format records those painters read.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"

#include <cmath>

#include "documentshare/zpdf/mppt/GdiplusRender/gp_brush.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shadow.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

namespace GdiplusRender {

namespace {


// A null graphic context becomes a null CGContext, which the fill and draw calls take as nothing
// to paint.
CGContext* ContextOf(GraphicContext* gc) { return gc != nullptr ? gc->GetCurrentGC() : nullptr; }

// An infinite angle gives NaN for cosine and sine, which would spread to the path's points. The
// fill and draw calls test the matrix with this before they touch the context.
bool FiniteTransform(const CGAffineTransform& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}


// Types whose path gradient is drawn as a circle.
bool IsRadialPathType(unsigned long t) {
  return (t >= 17 && t <= 20) || (t >= 22 && t <= 24) || t == 27 || (t >= 31 && t <= 36) || t == 41 ||
         t == 42 || (t >= 45 && t <= 50) || (t >= 53 && t <= 58) || t == 67 || t == 68 || t == 76 ||
         t == 86 || t == 88 || (t >= 97 && t <= 104) || t == 106 || t == 107 || t == 202;
}

// Overlaps the list above without matching it: type 37 is only here, type 86 only there. An edit
// to one list does not carry over to the other.
bool IsFromCenterStyleType(unsigned long t) {
  return (t >= 18 && t <= 20) || (t >= 22 && t <= 24) || (t >= 31 && t <= 50) || (t >= 53 && t <= 59) ||
         t == 67 || t == 68 || t == 76 || t == 85 || t == 88 || (t >= 97 && t <= 104);
}


}  // namespace

// ---- shape painter --------------------------------------------------------

CShape::CShape(tagShapeDrawingProperty& property, const pd_geometric::Shape* shape) : m_pProperty(&property) {
  // MakeShape reads the line through m_pProperty, so the pointer has to be set before this call.
  MakeShape(shape);
}

// Appends to m_paths without clearing it, so a second call adds a second set of outlines.
// Arrowheads are fixed here from the line as it is now; a later change of arrow style does not
// rebuild them.
int CShape::MakeShape(const pd_geometric::Shape* shape) {
  if (shape == nullptr) return 0;
  const tagPDPptLineFormat line = m_pProperty->line;
  // Picks how Stroke() paints a head: arrow style 3 becomes stroke type 4, an open head drawn with
  // a pen, and styles 2, 4, 5 and 6 become type 3, a closed head filled with the line's colour.
  auto stroke = [](int32_t style) {
    return style == 3 ? static_cast<pd_geometric::PathStrokeType>(4) : static_cast<pd_geometric::PathStrokeType>(3);
  };
  for (size_t i = 0; i < shape->GetPathCount(); ++i) {
    const std::shared_ptr<pd_geometric::Path> path = shape->GetPath(static_cast<long>(i));
    // Skipping empty outlines here also means the cap builders get a path with at least one point.
    if (!path || path->GetPointCount() == 0) continue;
    if (line.lineStyle != kPptNone && path->GetPathStrokeType() != pd_geometric::PathStrokeNone) {
      if (line.startArrowStyle >= 2 && line.startArrowStyle <= 6)
        m_paths.push_back(std::make_unique<GpPath>(MakeLineBeginCapPath(path.get()), pd_geometric::PathFillNone,
                                                   stroke(line.startArrowStyle)));
      if (line.endArrowStyle >= 2 && line.endArrowStyle <= 6) {
        // A null end cap still takes a place in the list, as an empty path.
        std::unique_ptr<CGPath> end = MakeLineEndCapPath(path.get());
        m_paths.push_back(std::make_unique<GpPath>(end ? std::move(*end) : CGPath(), pd_geometric::PathFillNone,
                                                   stroke(line.endArrowStyle)));
      }
    }
    // Added after its heads, so within the stroke layer the outline is painted over them.
    m_paths.push_back(std::make_unique<GpPath>(*path));
  }
  return 1;
}

CGPath CShape::MakeLineBeginCapPath(const pd_geometric::Path* path) const {
  return GdiplusRender::MakeLineBeginCapPath(path, m_pProperty->line);
}

std::unique_ptr<CGPath> CShape::MakeLineEndCapPath(const pd_geometric::Path* path) const {
  return GdiplusRender::MakeLineEndCapPath(path, m_pProperty->line);
}

// Later layers cover earlier ones: an outer or preset shadow has to come before the fill, and an
// inner shadow after it to show on top. Fill, Stroke and Shadow are virtual, so a derived painter
// can replace a layer and keep this order.
int CShape::Draw() {
  tagShapeDrawingProperty& p = *m_pProperty;
  if (HasOuterShadow(p.shadow) || HasPrstShadow(p.shadow)) {
    Shadow();
    if (p.text != nullptr) p.text->Shadow();
  }
  if (HasFill(p.fill)) Fill();
  if (HasStroke(p.line)) Stroke();
  if (HasInnerShadow(p.shadow)) Shadow();
  return 1;
}

// Origin and size are truncated separately, towards zero: x -3.7 with width 10.9 gives -3 and 10.
int CShape::GetPathBoundRect(tagPOINT& origin, tagSIZE& size, const GpPath& path) {
  const platform::gfx::Rect box = path.path().BoundingBox();
  origin = {Truncated(box.x()), Truncated(box.y())};
  size = {Truncated(box.width()), Truncated(box.height())};
  return 1;
}

int CShape::Fill() {
  tagShapeDrawingProperty& p = *m_pProperty;
  for (const std::unique_ptr<GpPath>& entry : m_paths) {
    if (!entry->HasPath() || !entry->HasFill()) continue;
    // A normal outline takes the shape's fill, fitted to that outline's own box before rotation.
    // Other filled outlines get only a black or white shade from CAdjustFill, which does not paint
    // the shape's fill itself.
    if (entry->IsNormFill()) {
      tagPOINT origin{};
      tagSIZE size{};
      GetPathBoundRect(origin, size, *entry);
      GdiplusFillPath(p.gc, origin, size, p.fill, p.rotation, p.centre, static_cast<unsigned char>(p.flipH),
                      static_cast<unsigned char>(p.flipV), entry->path());
    } else {
      CAdjustFill(entry->fillType()).Fill(p, entry->path());
    }
  }
  return 1;
}

// Works on a copy, so dropping the arrow styles for one outline leaves the shared line record as
// it was for the next.
tagPDPptLineFormat CShape::LineFor(const GpPath& path) const {
  tagPDPptLineFormat line = m_pProperty->line;
  if (path.NoHeadStroke()) line.startArrowStyle = line.endArrowStyle = kPptNone;
  return line;
}

int CShape::Stroke() {
  tagShapeDrawingProperty& p = *m_pProperty;
  const auto flipH = static_cast<unsigned char>(p.flipH), flipV = static_cast<unsigned char>(p.flipV);
  for (const std::unique_ptr<GpPath>& entry : m_paths) {
    if (!entry->HasPath() || !entry->HasStroke()) continue;
    const tagPDPptLineFormat line = LineFor(*entry);
    // A closed arrowhead is an area, so it is filled with the line's colour and transparency; the
    // line's width, dashes and pattern play no part here.
    if (entry->strokeType() == 3) {
      GdiplusFillPath(p.gc, p.position, p.size, SolidFillFormat(line.color, line.transparency), p.rotation, p.centre,
                      flipH, flipV, entry->path());
    } else if (entry->strokeType() == 4) {
      // StrokeOpenArrowhead takes the context by reference, hence the null test first.
      if (CGContext* ctx = ContextOf(p.gc)) StrokeOpenArrowhead(*ctx, entry->path(), line, p);
    } else {
      GdiplusDrawPath(p.gc, entry->path(), line, p.rotation, p.centre, p.flipH, p.flipV);
    }
  }
  return 1;
}

void CShape::GetBoundedRectOfShape(tagPOINT& origin, tagSIZE& size) const {
  bool any = false;
  platform::gfx::Rect box;
  for (const std::unique_ptr<GpPath>& entry : m_paths) {
    if (!entry->HasPath()) continue;
    const platform::gfx::Rect r = entry->path().BoundingBox();
    // The first box is taken as it is, so the default rectangle never enters the union and cannot
    // stretch it.
    box = any ? box.Union(r) : r;
    any = true;
  }
  origin = {Truncated(box.x()), Truncated(box.y())};
  size = {Truncated(box.width()), Truncated(box.height())};
}

// Each outline casts its own shadow, but all are given the union box of the whole shape, so they
// share one frame of reference.
int CShape::Shadow() {
  tagShapeDrawingProperty& p = *m_pProperty;
  const auto flipH = static_cast<unsigned char>(p.flipH), flipV = static_cast<unsigned char>(p.flipV);
  tagPOINT origin{};
  tagSIZE size{};
  GetBoundedRectOfShape(origin, size);
  for (const std::unique_ptr<GpPath>& entry : m_paths) {
    if (!entry->HasPath()) continue;
    const tagPDPptLineFormat line = LineFor(*entry);
    const CGPath* path = &entry->path();
    // A preset shadow replaces the other kinds: the loop moves on before the fill and stroke
    // shadows below.
    if (HasPrstShadow(p.shadow)) {
      if (entry->IsNormFill()) {
        RenderPrstShadow(p.gc, origin, size, p.fill, line, p.shadow, p.rotation, p.centre, flipH, flipV, path);
      } else if (entry->IsAlwarsStrokeForShadow()) {
        // With an empty fill record, only the line is left to cast the preset shadow.
        tagPDPptFillFormat none{};
        none.kind = kPptNone;
        RenderPrstShadow(p.gc, origin, size, none, line, p.shadow, p.rotation, p.centre, flipH, flipV, path);
      }
      continue;
    }
    if (entry->IsNormFill())
      GdiplusFillPathShadow(p.gc, origin, size, p.fill, p.shadow, p.rotation, p.centre, flipH, flipV, path);
    // The line casts its own shadow when the shape has no fill, or when the outline asks for it
    // regardless. With a fill, the fill's shadow stands for the rest, and an inner shadow rules
    // out line shadows altogether.
    if (!HasInnerShadow(p.shadow) &&
        ((!HasFill(p.fill) && entry->HasStroke()) || entry->IsAlwarsStrokeForShadow()))
      GdiplusStrokePathShdow(p.gc, origin, size, line, p.shadow, p.rotation, p.centre, flipH, flipV, path);
  }
  return 1;
}

// ---- shading of sub-paths -------------------------------------------------

tagPDPptFillFormat* CAdjustFill::GetFillformat() const {
  switch (m_fillType) {
    case pd_geometric::PathFillDarken: return new tagPDPptFillFormat(SolidFillFormat(0, 0.8f));
    case pd_geometric::PathFillLighten: return new tagPDPptFillFormat(SolidFillFormat(0xFFFFFF, 0.8f));
    case pd_geometric::PathFillDarkenMore: return new tagPDPptFillFormat(SolidFillFormat(0, 0.6f));
    case pd_geometric::PathFillLightenMore: return new tagPDPptFillFormat(SolidFillFormat(0xFFFFFF, 0.6f));
    default: return nullptr;
  }
}

int CAdjustFill::Fill(tagShapeDrawingProperty& property, const CGPath& path) {
  return Fill(ContextOf(property.gc), property, path);
}

int CAdjustFill::Fill(CGContext* ctx, tagShapeDrawingProperty& property, const CGPath& path) {
  // GetFillformat allocates the record; the unique_ptr takes it over and frees it on each return.
  std::unique_ptr<tagPDPptFillFormat> record(GetFillformat());
  if (!record) return 0;
  // Opacities multiply, so the shade fades with the fill beneath. A fill at transparency 0.5 under
  // a 0.8 shade gives 1 - 0.5 x 0.2 = 0.9; over an opaque fill the shade stays at 0.8.
  record->color.transparency =
      1 - (1 - GetFillTransparency(property.fill)) * (1 - record->color.transparency);
  if (ctx != nullptr)
    GdiplusFillPath(ctx, property.position, property.size, *record, property.rotation, property.centre,
                    static_cast<unsigned char>(property.flipH), static_cast<unsigned char>(property.flipV), path);
  return 1;
}

// ---- fill and stroke primitives -------------------------------------------

int GdiplusFillPath(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                    float rotation, const tagPOINT& centre, unsigned char flipH, unsigned char flipV,
                    const CGPath& path) {
  if (!HasFill(fill) || ctx == nullptr) return 1;
  // The placing call may change the context's transform for the brush, so the state is saved
  // first.
  SavedState saved(*ctx);
  // The trailing 1 only selects the placing overload; its value is not read. A result of 1 from
  // this function does not tell whether the brush painted.
  if (GdiplusFillPath(ctx, position, size, fill, rotation, centre, flipH, flipV, path, 1) == 0) return 1;
  CPDGdiplusObjFactory::createGdiplusBrush(ctx, position, size, fill, rotation, centre, &path);
  return 1;
}

int GdiplusFillPath(GraphicContext* gc, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                    float rotation, const tagPOINT& centre, unsigned char flipH, unsigned char flipV,
                    const CGPath& path) {
  return GdiplusFillPath(ContextOf(gc), position, size, fill, rotation, centre, flipH, flipV, path);
}

int GdiplusFillPath(CGContext* ctx, tagPOINT, tagSIZE, const tagPDPptFillFormat& fill, float rotation,
                    const tagPOINT& centre, unsigned char flipH, unsigned char flipV, const CGPath& path, int) {
  if (ctx == nullptr) return 0;
  CGAffineTransform m;
  TransformMatrix(m, centre, rotation, flipH, flipV);
  if (!FiniteTransform(m)) return 0;
  ctx->SetAntialias(true);
  // The path is added already placed, and the transform changes only afterwards, for the brush. In
  // the reverse order the placement would act on the path twice. Restoring the transform is up to
  // the caller.
  path.Transformed(m).AddTo(*ctx);
  if (RotateWithShape(fill)) ctx->ConcatTransform(m);
  return 1;
}

int GdiplusDrawPath(CGContext* ctx, const CGPath& path, const tagPDPptLineFormat& line, float rotation,
                    const tagPOINT& centre, int flipH, int flipV) {
  if (!HasStroke(line) || ctx == nullptr) return 1;
  CGAffineTransform m;
  // The casts keep the low byte of each flip flag, so 256 would count as unflipped.
  TransformMatrix(m, centre, rotation, static_cast<unsigned char>(flipH), static_cast<unsigned char>(flipV));
  if (!FiniteTransform(m)) return 1;
  SavedState saved(*ctx);
  ctx->SetAntialias(true);
  // Only the path is placed; the context's transform stays as it was, so pen width and pattern are
  // not flipped or rotated.
  path.Transformed(m).AddTo(*ctx);
  CPDGdiplusObjFactory::createGdiplusPen(ctx, line.color, OpacityByte(line.transparency), line);
  return 1;
}

int GdiplusDrawPath(GraphicContext* gc, const CGPath& path, const tagPDPptLineFormat& line, float rotation,
                    const tagPOINT& centre, int flipH, int flipV) {
  return GdiplusDrawPath(ContextOf(gc), path, line, rotation, centre, flipH, flipV);
}

// ---- predicates and adjustments of records --------------------------------

bool HasFill(const tagPDPptFillFormat& fill) { return fill.kind != kPptNone && fill.kind != 5; }

bool HasStroke(const tagPDPptLineFormat& line) {
  // A dash style of kPptNone alone does not mean no line: with a pattern set, createGdiplusPen
  // strokes with the pattern cell.
  return line.dashStyle != kPptNone || line.pattern != kPptNone;
}

bool IsPathGradientFill(const tagPDPptFillFormat& fill) { return fill.kind == 13 && fill.xmlGrad.pathKind == 23; }

// Types in neither group keep path kind 23. Once changed, the fill fails the test above, so a
// repeated call does nothing.
int ChangePathToRadialOfGradientFill(tagPDPptFillFormat& fill, unsigned long type) {
  if (!IsPathGradientFill(fill)) return 1;
  if (type == 14 || type == 16)
    fill.xmlGrad.pathKind = 22;
  else if (IsRadialPathType(type))
    fill.xmlGrad.pathKind = 19;
  return 1;
}

bool IsFromCenterGradientFill(const tagPDPptFillFormat& fill) { return fill.kind == 9 && fill.gradientEx.style == 7; }

void ChangeGradientFillExFormatIfFromCenter(tagPDPptFillFormat& fill, unsigned long type) {
  if (IsFromCenterGradientFill(fill) && IsFromCenterStyleType(type)) fill.gradientEx.style = 128;
}

bool RotateWithShape(const tagPDPptFillFormat& fill) {
  // Only the low byte of the flag counts: 0x100 reads as false.
  auto low = [](int32_t flag) { return (flag & 0xFF) != 0; };
  switch (fill.kind) {
    case 9: return low(fill.gradientEx.rotateWithShape);
    case 10: return low(fill.textureEx.rotateWithShape);
    case 11: return low(fill.patternEx.rotateWithShape);
    case 12: return low(fill.pictureEx.rotateWithShape);
    case 13: return low(fill.xmlGrad.rotateWithShape);
    case 14: return low(fill.xmlPic.rotateWithShape);
    // Kinds without a flag, solid fills among them, turn with the shape.
    default: return true;
  }
}

float GetFillTransparency(const tagPDPptFillFormat& fill) {
  switch (fill.kind) {
    case 1: return fill.color.transparency;
    case 11: return fill.patternEx.transparency;
    case 10: return fill.textureEx.transparency;
    case 12: return fill.pictureEx.transparency;
    // This kind holds a percentage, so 25 gives 0.25; the others are already fractions. Kinds not
    // listed, such as gradients 9 and 13, count as opaque.
    case 14: return fill.xmlPic.transparency / 100.0f;
    default: return 0;
  }
}

// ---- placement ------------------------------------------------------------

int TransformMatrix(CGAffineTransform& m, const tagPOINT& centre, float angle, unsigned char flipH,
                    unsigned char flipV) {
  if (flipH) m = m.Concat(CGAffineTransform::Scaling(-1, 1));
  if (flipV) m = m.Concat(CGAffineTransform::Scaling(1, -1));
  if (HasRotation(angle)) {
    const float co = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float si = static_cast<float>(std::sin(static_cast<double>(angle)));
    m = CGAffineTransform{co, si, -si, co, 0, 0}.Concat(m);
  }
  // The translation is chosen so that the centre maps to itself, replacing any that m came with.
  // For a horizontal flip about (50, 20), the linear part sends the centre to (-50, 20), so tx is
  // 100 and ty 0, and a point at x 30 lands at 70.
  const CGPoint c{static_cast<float>(centre.x), static_cast<float>(centre.y)};
  const CGPoint p = CGAffineTransform{m.a, m.b, m.c, m.d, 0, 0}.Apply(c);
  m.tx = c.x - p.x;
  m.ty = c.y - p.y;
  return 1;
}

CGPath TransformPath(const CGPath& path, const tagPOINT& centre, float angle, unsigned char flipH,
                     unsigned char flipV, CGPath& out) {
  CGAffineTransform m;
  TransformMatrix(m, centre, angle, flipH, flipV);
  out = path.Transformed(m);
  return out;
}

// Smaller angles are dropped, a shift of at most about 0.1 pixel at 1000 pixels from the centre.
// NaN fails the comparison too and counts as no rotation.
bool HasRotation(float angle) { return std::fabs(angle) > 0.0001f; }

float AngleToRadian(float degrees) { return static_cast<float>(degrees * 3.1415926535897 / 180); }
float RadianToAngle(float radians) { return static_cast<float>(radians * 180 / 3.1415926535897); }

tagPDPptFillFormat SolidFillFormat(uint32_t colour, float transparency) {
  tagPDPptFillFormat fill{};
  fill.kind = 1;
  fill.color.color = colour;
  fill.color.transparency = transparency;
  return fill;
}

bool SetSolidFillColor(CGContext& ctx, uint32_t c, float transparency) {
  const double alpha = 1.0 - transparency;
  if (!std::isfinite(alpha)) return false;
  // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128/255 and blue 1.
  ctx.SetFillColor({(c & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c >> 16 & 0xFF) / 255.0, alpha});
  return true;
}

int StrokeOpenArrowhead(CGContext& ctx, const CGPath& path, const tagPDPptLineFormat& line,
                        const tagShapeDrawingProperty& p) {
  SavedState saved(ctx);
  // The pen sets no line cap, so the round cap set here lasts through the nested draw call.
  ctx.SetLineCap(platform::gfx::LineCap::kRound);
  ctx.SetLineJoin(platform::gfx::LineJoin::kMiter);
  tagPDPptLineFormat plain{};
  // Style 1 is solid, so dashes cannot break up the short head, and it makes HasStroke true even
  // when the shape's line is patterned. The join style left at 0 makes the pen choose mitre again.
  plain.dashStyle = 1;
  plain.lineStyle = 1;
  plain.pattern = kPptNone;
  plain.color = line.color;
  plain.transparency = line.transparency;
  plain.width = line.width;
  plain.startArrowStyle = plain.endArrowStyle = kPptNone;
  return GdiplusDrawPath(&ctx, path, plain, p.rotation, p.centre, p.flipH, p.flipV);
}

unsigned char OpacityByte(double transparency) {
  const double v = (1 - transparency) * 255;
  // Written as a negated test so that NaN also ends here. Both bounds come before the cast, which
  // is undefined for values out of range; transparency 0.5 gives 127.5, stored as 127.
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<unsigned char>(v);
}

}  // namespace GdiplusRender

/*
 * Makes shadow outlines and paints them. GetShadowPath is the core: it places an outline with its
 * shape, then scales, skews and shifts it about an alignment point. Described shadows go from
 * there to the fill and stroke painters. A preset kind is first turned into one or two such
 * descriptions by GetPrstShdwPath, and RenderPrstShadow chooses colours and paints the results.
 * Null contexts or outlines and unusable matrices are reported as 0, while a shape with nothing to
 * fill or stroke counts as done.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shadow.h"

#include <cmath>

#include "documentshare/image/gem_shadow.h"
#include "documentshare/image/img_color.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_util.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

namespace GdiplusRender {

namespace {

CGContext* ContextOf(GraphicContext* gc) { return gc != nullptr ? gc->GetCurrentGC() : nullptr; }

bool Finite(const CGAffineTransform& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}


tagPDPptFillFormat NoFill() {
  tagPDPptFillFormat f{};
  f.kind = kPptNone;
  return f;
}

// Both fields are cleared, since ShadowLine treats a pattern without a dash style as a visible
// line.
tagPDPptLineFormat NoLine() {
  tagPDPptLineFormat l{};
  l.dashStyle = l.pattern = kPptNone;
  return l;
}

// The shadow's line: solid for a patterned shape line, the shape's style
// and width, no arrowheads.
tagPDPptLineFormat ShadowLine(const tagPDPptLineFormat& shape, uint32_t colour, float transparency) {
  tagPDPptLineFormat l{};
  // The dash style falls back to 1 when the shape's line has a pattern but no dash style.
  l.dashStyle = shape.dashStyle == kPptNone && shape.pattern != kPptNone ? 1 : shape.dashStyle;
  l.lineStyle = shape.lineStyle;
  l.color = colour;
  l.pattern = kPptNone;
  l.transparency = transparency;
  l.width = shape.width;
  l.startArrowStyle = l.endArrowStyle = 1;
  return l;
}

// Red is the lowest byte. The top byte of the colour is dropped.
uint32_t Lighter(uint32_t c) {
  uint8_t r = 0, g = 0, b = 0;
  AdjustHSL(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF), 0, 0, 120.0 / 255, &r, &g, &b);
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

}  // namespace

bool HasOuterShadow(const tagPDPptShadowFormat& shadow) {
  // The kind is a character, so a record filled with zero bytes matches neither '0' nor '1'.
  return shadow.xml.present != 0 && shadow.xml.kind == '0';
}
bool HasInnerShadow(const tagPDPptShadowFormat& shadow) {
  return shadow.xml.present != 0 && shadow.xml.kind == '1';
}
bool HasPrstShadow(const tagPDPptShadowFormat& shadow) {
  // The test on xml.present keeps a preset from being reported together with an outer or inner
  // shadow.
  return shadow.type != kPptNone && shadow.type != 255 && shadow.xml.present == 0;
}

std::optional<CGPath> GetShadowPath(const CGPath& path, const tagPDPptShadowFormatXML& xml, tagPOINT position,
                                    tagSIZE size, float rotation, const tagPOINT& centre, unsigned char flipH,
                                    unsigned char flipV) {
  tagGemIntPoint a = GetTheAlignPointOfShadow(
      xml.alignment, {position.x, position.y},
      {Truncated(double(position.x) + size.cx), Truncated(double(position.y) + size.cy)});
  CGPath placed;
  TransformPath(path, centre, rotation, flipH, flipV, placed);
  // The rectangle passed in is the unrotated one. For a turned shape the alignment point is taken
  // again from the box of the placed outline.
  if (HasRotation(rotation)) {
    const platform::gfx::Rect box = placed.BoundingBox();
    a = GetTheAlignPointOfShadow(xml.alignment, {Truncated(box.min_x()), Truncated(box.min_y())},
                                 {Truncated(box.max_x()), Truncated(box.max_y())});
  }
  CGAffineTransform m{xml.xScale, std::tan(xml.ySkew), std::tan(xml.xSkew), xml.yScale, 0, 0};
  // An inner shadow moves against its direction; the fill painter then clips it to the shape.
  const float sign = xml.kind == '1' ? -1.0f : 1.0f;
  const float tx = static_cast<float>(a.x) + sign * static_cast<float>(xml.distance) * std::cos(xml.direction);
  const float ty = static_cast<float>(a.y) + sign * static_cast<float>(xml.distance) * std::sin(xml.direction);
  // The translation sends the alignment point to (tx, ty). With that point at (100, 200), yScale
  // 0.5, distance 10 and direction 0, it lands on (110, 200), while an outline point at (100, 100)
  // goes to (110, 150).
  m.tx = tx - (m.a * a.x + m.c * a.y);
  m.ty = ty - (m.b * a.x + m.d * a.y);
  if (!Finite(m)) return std::nullopt;
  return placed.Transformed(m);
}

int GdiplusFillPathShadow(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                          const tagPDPptShadowFormat& shadow, float rotation, const tagPOINT& centre,
                          unsigned char flipH, unsigned char flipV, const CGPath* path) {
  // Tested before the pointers, so a shape without a fill gives 1 even when the context is null.
  if (!HasFill(fill)) return 1;
  if (ctx == nullptr || path == nullptr) return 0;
  // Ends the colour and clip changes below on every return.
  SavedState saved(*ctx);
  std::optional<CGPath> outline =
      GetShadowPath(*path, shadow.xml, position, size, rotation, centre, flipH, flipV);
  if (!outline) return 0;
  // The opaque parts multiply: transparencies of 0.5 and 0.2 give 1 - 0.5 x 0.8 = 0.6.
  const tagPDPptFillFormat copy =
      SolidFillFormat(shadow.xml.color, 1 - (1 - shadow.xml.transparency) * (1 - GetFillTransparency(fill)));
  // The solid brush's colour; the outline is filled below.
  if (!SetSolidFillColor(*ctx, copy.color.color, copy.color.transparency)) return 1;
  ctx->SetAntialias(true);
  if (HasInnerShadow(shadow)) {
    // An inner shadow moved by 1 or less is not painted, and this counts as done.
    if (shadow.xml.distance <= 1) return 1;
    CGPath placed;
    // The clip is the placed shape itself, not the shadow. It has to be set before the shadow
    // outline is added, because both use the context's current path.
    TransformPath(*path, centre, rotation, flipH, flipV, placed);
    placed.AddTo(*ctx);
    ctx->ClipToPath();
  }
  outline->AddTo(*ctx);
  ctx->FillPath(platform::gfx::FillRule::kWinding);
  return 1;
}

// A null graphic context becomes a null drawing context, which the overload above handles.
int GdiplusFillPathShadow(GraphicContext* gc, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                          const tagPDPptShadowFormat& shadow, float rotation, const tagPOINT& centre,
                          unsigned char flipH, unsigned char flipV, const CGPath* path) {
  return GdiplusFillPathShadow(ContextOf(gc), position, size, fill, shadow, rotation, centre, flipH, flipV, path);
}

int GdiplusStrokePathShdow(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptLineFormat& line,
                           const tagPDPptShadowFormat& shadow, float rotation, const tagPOINT& centre,
                           unsigned char flipH, unsigned char flipV, const CGPath* path) {
  if (!HasStroke(line)) return 1;
  if (ctx == nullptr || path == nullptr) return 0;
  SavedState saved(*ctx);
  std::optional<CGPath> outline =
      GetShadowPath(*path, shadow.xml, position, size, rotation, centre, flipH, flipV);
  if (!outline) return 0;
  const unsigned char a = ShadowPenAlpha(shadow.xml.transparency, line.transparency);
  ctx->SetAntialias(true);
  // The outline has to be the context's current path before the pen call, which is the last step
  // here.
  outline->AddTo(*ctx);
  CPDGdiplusObjFactory::createGdiplusPen(ctx, shadow.xml.color, a, line);
  return 1;
}

int GdiplusStrokePathShdow(GraphicContext* gc, tagPOINT position, tagSIZE size, const tagPDPptLineFormat& line,
                           const tagPDPptShadowFormat& shadow, float rotation, const tagPOINT& centre,
                           unsigned char flipH, unsigned char flipV, const CGPath* path) {
  return GdiplusStrokePathShdow(ContextOf(gc), position, size, line, shadow, rotation, centre, flipH, flipV, path);
}

unsigned char ShadowPenAlpha(float shadowTransparency, float lineTransparency) {
  const double a = (1 - shadowTransparency) * 255.0 * (1 - lineTransparency);
  // The negated test also turns a NaN into 0. Transparencies of 0.5 and 0.5 give 63.75, cut to 63.
  return !(a > 0) ? 0 : a >= 255 ? 255 : static_cast<unsigned char>(a);
}

// For 0xC81400 the bytes 0, 20 and 200 become 102, 122 and 255, which gives 0xFF7A66; bits above
// the third byte are dropped.
unsigned long GetAdjustedShadowColor(unsigned long colour) {
  unsigned long out = 0;
  for (int k = 0; k < 3; ++k) {
    const unsigned long v = (colour >> (8 * k) & 0xFF) + 102;
    out |= (v > 255 ? 255 : v) << (8 * k);
  }
  return out;
}

// Translates the preset kind into scales, a skew, an alignment and a distance, so that
// GetShadowPath serves both sorts of shadow. On failure the list is left as it was.
bool GetPrstShdwPath(tagPOINT position, tagSIZE size, const tagPDPptShadowFormat& shadow, float rotation,
                     const tagPOINT& centre, unsigned char flipH, unsigned char flipV, const CGPath& path,
                     std::vector<CGPath>& list) {
  const float angle = AngleToRadian(40.89f);
  unsigned char align = 2;
  float xScale = 1, yScale = 1, xSkew = 0;
  float ox = shadow.offsetX, oy = shadow.offsetY;
  int outlines = 1;
  switch (shadow.type) {
    case 1: case 2: case 5: case 6: case 14: align = 6; break;
    case 3: case 11: yScale = 0.5f; xSkew = angle; break;
    case 4: case 12: yScale = 0.5f; xSkew = -angle; break;
    // A negative yScale mirrors the outline top to bottom about the alignment point.
    case 7: case 15: yScale = -0.5f; xSkew = angle; break;
    case 8: case 16: yScale = -0.5f; xSkew = -angle; break;
    case 9: align = 7; xScale = yScale = 0.75f; break;
    case 10: align = 6; xScale = yScale = 1.25f; break;
    // The doubled offset belongs to the first outline. An offset of (3, 4) gives a distance of 10,
    // and halving it below puts the second outline at 5, the offset as recorded.
    case 13: ox *= 2; oy *= 2; outlines = 2; break;
    case 17: outlines = 2; break;
    // Kind 18 starts on the opposite side and kind 17 on the recorded one. For both, the second
    // outline is turned by pi: with (3, 4), kind 18 gives (-3, -4) and then (3, 4).
    case 18: ox = -ox; oy = -oy; outlines = 2; break;
    case 19: yScale = 0.5f; break;
    case 20: yScale = -1; break;
    default: break;
  }
  tagPDPptShadowFormatXML xml{};
  xml.present = 1;
  xml.kind = '0';
  xml.alignment = align;
  xml.xScale = xScale;
  xml.yScale = yScale;
  xml.xSkew = xSkew;
  // The fraction is cut off, so an offset of (2, 2) has a distance of 2.
  xml.distance = Truncated(std::sqrt(double(ox) * ox + double(oy) * oy));
  xml.direction = xml.distance > 0 ? static_cast<float>(std::atan2(oy, ox)) : 0;
  std::optional<CGPath> first = GetShadowPath(path, xml, position, size, rotation, centre, flipH, flipV);
  if (!first) return false;
  list.push_back(std::move(*first));
  if (outlines == 2) {
    if (shadow.type == 13)
      xml.distance /= 2;
    else
      xml.direction = static_cast<float>(xml.direction + 3.141592653589793);
    std::optional<CGPath> second = GetShadowPath(path, xml, position, size, rotation, centre, flipH, flipV);
    if (!second) {
      // Takes the first outline back, so the caller never sees half a pair.
      list.pop_back();
      return false;
    }
    list.push_back(std::move(*second));
  }
  return true;
}

int RenderPrstShadow(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                     const tagPDPptLineFormat& line, const tagPDPptShadowFormat& shadow, float rotation,
                     const tagPOINT& centre, unsigned char flipH, unsigned char flipV, const CGPath* path) {
  if (ctx == nullptr || path == nullptr) return 0;
  std::vector<CGPath> outlines;
  if (!GetPrstShdwPath(position, size, shadow, rotation, centre, flipH, flipV, *path, outlines)) return 0;
  const uint32_t colour = shadow.color;
  const float t = shadow.transparency;
  // Fill kind 5 is treated like no fill, so the shadow then falls back to the line in the cases
  // below that test noFill.
  const bool noFill = fill.kind == kPptNone || fill.kind == 5;
  const int kind = shadow.type;
  // Rotation and flips are passed as zero because the outlines are already placed; giving them
  // again would turn the shadow twice.
  auto paint = [&](const CGPath& outline, const tagPDPptFillFormat& f, const tagPDPptLineFormat& l) {
    GdiplusFillPath(ctx, position, size, f, 0, centre, 0, 0, outline);
    GdiplusDrawPath(ctx, outline, l, 0, centre, 0, 0);
  };
  if (outlines.size() == 1) {
    // With the outline option set, the shadow gets a line of width 1 and a solid fill, even if the
    // shape has neither.
    if (shadow.outlineOption != 0) {
      tagPDPptLineFormat thin{};
      thin.dashStyle = 1;
      thin.lineStyle = 1;
      thin.color = colour;
      thin.pattern = kPptNone;
      thin.transparency = t;
      thin.width = 1.0f;
      thin.startArrowStyle = thin.endArrowStyle = 1;
      GdiplusDrawPath(ctx, outlines[0], thin, 0, centre, 0, 0);
      GdiplusFillPath(ctx, position, size, SolidFillFormat(colour, t), 0, centre, 0, 0, outlines[0]);
    } else if (noFill) {
      // Without a fill the shadow follows the shape's line; with one it is a plain fill without a
      // line.
      paint(outlines[0], NoFill(), ShadowLine(line, colour, t));
    } else {
      paint(outlines[0], SolidFillFormat(colour, t), NoLine());
    }
    return 1;
  }
  // A local copy, because AdjustFillFormat takes a pointer and the caller's fill is const.
  tagPDPptFillFormat shape = fill;
  tagPDPptFillFormat f1 = NoFill(), f2 = NoFill();
  tagPDPptLineFormat l1 = NoLine(), l2 = NoLine();
  // Kinds 13, 17 and 18 get here, as they have two outlines. This branch sets fills alone, so both
  // lines stay off.
  if (shadow.outlineOption != 0) {
    if (kind == 13) {
      f1 = SolidFillFormat(Lighter(colour), t);
      f2 = SolidFillFormat(colour, t);
    } else {
      f1 = AdjustFillFormat(&shape, 2);
      f2 = AdjustFillFormat(&shape, -2);
    }
  } else if (shadow.xml.colorOption != 0) {
    // The lightened colour goes to the first outline for kinds 13 and 18 and to the second for
    // kind 17. Both lines are drawn in any case, the fills just for a filled shape.
    const uint32_t c1 = kind == 13 || kind == 18 ? uint32_t(GetAdjustedShadowColor(colour)) : colour;
    const uint32_t c2 = kind == 17 ? uint32_t(GetAdjustedShadowColor(colour)) : colour;
    if (!noFill) {
      f1 = SolidFillFormat(c1, t);
      f2 = SolidFillFormat(c2, t);
    }
    l1 = ShadowLine(line, c1, t);
    l2 = ShadowLine(line, c2, t);
  } else if (noFill) {
    // For kinds 17 and 18 the first line is black (0) and the second has the shadow's colour.
    l1 = ShadowLine(line, kind == 13 ? Lighter(colour) : 0, t);
    l2 = ShadowLine(line, colour, t);
  } else if (kind == 13) {
    f1 = SolidFillFormat(Lighter(colour), t);
    l1 = ShadowLine(line, Lighter(colour), t);
    f2 = SolidFillFormat(colour, t);
    l2 = ShadowLine(line, colour, t);
  } else {
    // Kinds 17 and 18 shade the shape's own fill with opposite adjustments, and kind 17 swaps
    // which outline gets which.
    f1 = AdjustFillFormat(&shape, kind == 17 ? -2 : 2);
    f2 = AdjustFillFormat(&shape, kind == 17 ? 2 : -2);
    l1 = ShadowLine(line, f1.color.color, t);
    l2 = ShadowLine(line, colour, t);
  }
  // The order matters where the outlines overlap: the second is painted over the first.
  paint(outlines[0], f1, l1);
  paint(outlines[1], f2, l2);
  return 1;
}

int RenderPrstShadow(GraphicContext* gc, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                     const tagPDPptLineFormat& line, const tagPDPptShadowFormat& shadow, float rotation,
                     const tagPOINT& centre, unsigned char flipH, unsigned char flipV, const CGPath* path) {
  return RenderPrstShadow(ContextOf(gc), position, size, fill, line, shadow, rotation, centre, flipH, flipV, path);
}

}  // namespace GdiplusRender

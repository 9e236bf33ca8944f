/*
 * Computes and paints shape shadows in two ways. Preset shadows move, shear, scale or project the
 * outline in ShadowPoints by the shadow's type; PresetShadow then recolours copies of the shape's
 * fill and line and paints one or two copies. Effect shadows take their points from GetShadowPoint
 * with the xml part of the shadow format, and are filled and stroked straight on the context with
 * alpha. The per-shape entries turn their figure into points and join one of these paths; the
 * plain rounded rectangle and ellipse choose by xml.present. No state outlives a call, and the
 * caller's formats are copied before they are changed.
 */
#include "documentshare/zpdf/mppt/pdpptsd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_point.h"
#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_shadow.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/image/img_color.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/context.h"

// G and P below reinterpret lists of one point type as the other, so the two structs must keep the
// same size and also the same member order; the assertion covers the size only.
static_assert(sizeof(tagPOINT) == sizeof(tagGemIntPoint));

namespace pdpptwin {
namespace {

using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Point;

const tagGemIntPoint* G(const tagPOINT* p) { return reinterpret_cast<const tagGemIntPoint*>(p); }
tagPOINT* P(tagGemIntPoint* p) { return reinterpret_cast<tagPOINT*>(p); }

// Lists from the gem point routines are released with std::free. The array from ShadowPoints comes
// from PDAllocMem and needs PDFreeMem through FreePd instead, so the two deleters must not be
// swapped.
struct FreeGem {
  void operator()(tagGemIntPoint* p) const { std::free(p); }
};
using GemList = std::unique_ptr<tagGemIntPoint, FreeGem>;
using Region = std::unique_ptr<PDMutablePath>;

// Outlines past this many points are refused; the point routines count in
// int and a copy of the list must stay allocatable.
constexpr unsigned long kMaxPoints = 1ul << 24;

// A null graphic context gives a null drawing context, which lets callers test one pointer for
// both cases.
Context* ContextOf(GraphicContext* gc) { return gc != nullptr ? gc->GetCurrentGC() : nullptr; }

// NaN is handled first because std::clamp would pass it through and converting it to an integer is
// undefined. Infinities end at the int32 limits.
int32_t Clamp32(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}
// Takes sums made in 64 bits, such as left + width, so an edge past the int32 range sticks at the
// limit instead of wrapping.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Half away from zero: 2.5 gives 3, -2.5 gives -3.
int32_t RoundAway(double v) {
  // The negative branch mirrors the positive one: for -2.5 it truncates 0.5 + 2.5 = 3.0 and
  // negates it, while -0.4 truncates 0.9 and gives 0.
  if (std::isnan(v)) return 0;
  return v > 0 ? Clamp32(std::trunc(v + 0.5)) : Clamp32(-std::trunc(0.5 - v));
}

// Keeps alpha within 0 to 1; NaN becomes 0, which is fully transparent.
double Unit(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

// Red is the lowest byte of c, then green, then blue; the top byte is ignored. For example
// 0x00FF8000 gives red 0, green 128/255 and blue 1.
Color ColorOf(uint32_t c, double alpha) {
  return Color{(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, Unit(alpha)};
}

// Two kinds count as unfilled. Test through this function rather than against kPptNone alone, or
// kind 5 would be treated as a fill.
bool NoFillKind(int32_t kind) { return kind == kPptNone || kind == 5; }
bool NoFill(const tagPDPptFillFormat* fill) { return fill == nullptr || NoFillKind(fill->kind); }
// A line is visible when it has a dash style or a pattern; only the lack of both means no line.
bool NoLine(const tagPDPptLineFormat* line) {
  return line == nullptr || (line->dashStyle == kPptNone && line->pattern == kPptNone);
}

// A region of one closed figure, or null without points.
Region PolygonRegion(const tagPOINT* points, unsigned long count) {
  // The cast to int relies on count having passed the kMaxPoints check; callers get there by using
  // lists made by ShadowOf or Rotated, which return null for larger counts.
  if (points == nullptr || count == 0) return nullptr;
  return Region(CreatePolygonRgn(points, static_cast<int>(count), 1));
}

// Places the effect shadow's points, one for each input point. The shadow pointer is read
// unchecked, so callers test it for null first. The anchor is optional: only
// GetBoundedRectOuterShadowRgn passes one.
GemList ShadowOf(const tagPOINT* points, unsigned long count, const tagPDPptShadowFormat* s, float angle,
                 const tagPOINT* center, const tagPOINT* anchor) {
  if (points == nullptr || count == 0 || count > kMaxPoints) return nullptr;
  const tagPDPptShadowFormatXML& e = s->xml;
  return GemList(GetShadowPoint(G(points), static_cast<unsigned>(count), e.kind, e.alignment, e.xScale, e.yScale,
                                e.xSkew, e.ySkew, e.distance, e.direction, angle, G(center), G(anchor)));
}

// Runs for angle 0 as well, so callers always own a separate list on success and need no special
// case for an unturned shape.
GemList Rotated(const tagPOINT* points, unsigned long count, const tagPOINT* center, float angle) {
  if (points == nullptr || count == 0 || count > kMaxPoints) return nullptr;
  return GemList(RotatePolygonToPolygon(G(points), static_cast<int>(count), G(center), angle));
}

// The picture rectangle of a box: the whole box unless the fill is an XML
// picture, whose fill-rectangle insets (percent) move its edges in.
void PictureRect(tagPOINT origin, tagSIZE size, const tagPDPptFillFormat* fill, tagPOINT out[4]) {
  // Insets stay 0 for other fills. With origin x 100, width 200, left 10 and right 20 the insets
  // are 20 and 40, so the edges land at 120 and 260. A negative inset moves its edge outwards.
  // Corners run top-left, top-right, bottom-right, bottom-left.
  float l = 0, r = 0, t = 0, b = 0;
  if (fill != nullptr && fill->kind == 14) {
    const tagPDPptFillRect& f = fill->xmlPic.fillRect;
    l = float(f.left) / 100.0f * float(size.cx);
    r = float(f.right) / 100.0f * float(size.cx);
    t = float(f.top) / 100.0f * float(size.cy);
    b = float(f.bottom) / 100.0f * float(size.cy);
  }
  const float L = float(origin.x), T = float(origin.y), W = float(size.cx), H = float(size.cy);
  out[0] = {Clamp32(double(L + l)), Clamp32(double(T + t))};
  out[1] = {Clamp32(double(L + W - r)), Clamp32(double(T + t))};
  out[2] = {Clamp32(double(L + W - r)), Clamp32(double(T + H - b))};
  out[3] = {Clamp32(double(L + l)), Clamp32(double(T + H - b))};
}

void FillRegion(GraphicContext* gc, PDMutablePath* region, const tagPDPptShadowFormat* shadow) {
  // Placeholders for two reference parameters that ShadowAlphaEffect does not read.
  tagPOINT lo{}, hi{};
  ShadowAlphaEffect(gc, region, lo, hi, shadow);
}

// Fills region clipped to the inside of clip.
void FillInside(GraphicContext* gc, PDMutablePath* region, const PDMutablePath& clip,
                const tagPDPptShadowFormat* shadow) {
  // The clip is set between Save and Restore so that it ends with this fill; without the pair,
  // later drawing on the same context would stay cut to this shape. BeginPath comes first so that
  // points left from earlier drawing do not join the clip.
  Context* cg = ContextOf(gc);
  if (cg == nullptr || region == nullptr) return;
  cg->Save();
  cg->BeginPath();
  PDAddPath(*cg, clip);
  cg->ClipToPath(platform::gfx::FillRule::kWinding);
  FillRegion(gc, region, shadow);
  cg->Restore();
}

}  // namespace

// ---- preset shadow geometry ------------------------------------------------

tagPOINT* ShadowPoints(const tagPOINT* points, unsigned long count, tagPOINT origin, tagSIZE size,
                       const tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center,
                       unsigned char* copies) {
  // Builds the preset shadow outline in new memory that the caller frees with PDFreeMem. It holds
  // count points, or twice that for types with two copies, the first copy in front. copies is set
  // before any check, so it reads 1 on failure too and becomes 2 only on success.
  if (copies != nullptr) *copies = 1;
  if (points == nullptr || count == 0 || count > kMaxPoints || shadow == nullptr) return nullptr;
  const int kind = shadow->type;
  if (kind < 1 || kind > 20) return nullptr;
  // Offsets are held in 64 bits so that doubling them for type 13 or adding them to a far
  // coordinate cannot overflow before the final clamp.
  const int64_t ox = RoundAway(shadow->offsetX), oy = RoundAway(shadow->offsetY);
  int64_t L = origin.x, T = origin.y, W = size.cx, H = size.cy;
  GemList turned;
  const tagPOINT* src = points;
  // A turned shape is rotated first and its shadow is then built from the rotated points, so the
  // shadow falls in page directions rather than turning with the shape. This needs a centre; an
  // unturned shape does not.
  if (angle != 0.0f || std::isnan(angle)) {
    if (center == nullptr) return nullptr;
    turned.reset(RotatePointByDegree(G(points), static_cast<int>(count), G(center), angle));
    const int32_t r = Clamp32(L + W), b = Clamp32(T + H);
    const tagPOINT corners[4] = {{origin.x, origin.y}, {origin.x, b}, {r, b}, {r, origin.y}};
    GemList box(RotatePointByDegree(G(corners), 4, G(center), angle));
    if (!turned || !box) return nullptr;
    tagGemIntPoint o{}, s{};
    // The box becomes the upright bounds of the turned corners, because the base line and edges
    // below must fit the shape as it now lies. A 200 by 100 box at 0,0 turned 90 degrees about
    // 100,50 becomes one of 100 by 200 at 50,-50.
    MiniBoundBox(box.get(), 4, &o, &s);
    L = o.x, T = o.y, W = s.x, H = s.y;
    src = P(turned.get());
  }
  // B is the bottom edge and serves as the base line on which slanted and projected shadows stand;
  // y grows downwards.
  const int64_t R = L + W, B = T + H;
  // These types cast two copies. The same set must match the cases below that write out[count +
  // i], since that index exists only in the doubled array.
  const bool twice = kind == 13 || kind == 17 || kind == 18;
  const size_t total = size_t(count) * (twice ? 2 : 1);
  auto* out = static_cast<tagPOINT*>(PDAllocMem(size_t(count) * sizeof(tagPOINT)));
  if (out == nullptr) return nullptr;
  if (twice) {
    // The new pointer is kept apart from out so that a failed grow still leaves the first block
    // reachable to be freed.
    auto* grown = static_cast<tagPOINT*>(PDReallocMem(out, total * sizeof(tagPOINT)));
    if (grown == nullptr) {
      PDFreeMem(out);
      return nullptr;
    }
    out = grown;
  }
  const auto shift = [](const tagPOINT& p, int64_t dx, int64_t dy) {
    return tagPOINT{Clamp32(p.x + dx), Clamp32(p.y + dy)};
  };
  // Perspective: the projected height of a point d above the base line. A
  // point so far below it that the divisor is 0 or less has no projection.
  const auto perspective = [&](int64_t d, float depth, bool behind, int32_t* y) {
    // The lift climbs towards 118 as d grows, so even a very tall shape keeps a low shadow. With d
    // 125 and depth 125 it is 118 * 125 / 250 = 59; for B 200 that puts the point at y 141 behind
    // the shape or 259 in front of it.
    const float fd = float(d);
    if (fd + depth <= 0.0f) return false;
    const float lift = 118.0f * fd / (fd + depth);
    *y = RoundAway(behind ? float(B) - lift : float(B) + lift);
    return true;
  };
  for (unsigned long i = 0; i < count; ++i) {
    const tagPOINT& p = src[i];
    // d is the height above the base line, positive for points inside the box. A point with d 0
    // stays where it is in the slanted and projected types, which keeps the shadow attached to the
    // foot of the shape.
    const int64_t x = p.x, y = p.y, d = B - y;
    tagPOINT& q = out[i];
    switch (kind) {
      case 1: case 2: case 5: case 6: case 14: q = shift(p, ox, oy); break;
      // Slanted shadows lay the height along a 30 degree line: 0.8660254 is its cosine and 0.5 its
      // sine. With B 200, the point 300,100 has d 100 and goes to 213,150. Types 3 and 4 lean left
      // and right above the base line, 7 and 8 do so below it; the offsets play no part.
      case 3: q = {RoundAway(double(x) - 0.8660254 * double(d)), RoundAway(double(B) - 0.5 * double(d))}; break;
      case 4: q = {RoundAway(double(x) + 0.8660254 * double(d)), RoundAway(double(B) - 0.5 * double(d))}; break;
      case 7: q = {RoundAway(double(x) - 0.8660254 * double(d)), RoundAway(double(B) + 0.5 * double(d))}; break;
      case 8: q = {RoundAway(double(x) + 0.8660254 * double(d)), RoundAway(double(B) + 0.5 * double(d))}; break;
      // Shrinks to three quarters about the top-left corner, then adds the offset. With L 100 and
      // ox 10, x 300 becomes 200 * 0.75 + 110 = 260.
      case 9:
        q = {RoundAway(double(x - L) * 0.75 + double(L + ox)), RoundAway(double(y - T) * 0.75 + double(T + oy))};
        break;
      // Grows by a quarter about the bottom-right corner, then adds the offset. With R 300 and ox
      // 10, x 100 becomes 310 - 250 = 60.
      case 10:
        q = {RoundAway(double(R + ox) - double(R - x) * 1.25), RoundAway(double(B + oy) - double(B - y) * 1.25)};
        break;
      case 11: case 12: case 15: case 16: case 19: {
        // Types 11, 12 and 19 project upwards from the base line, 15 and 16 downwards. Type 19
        // also uses a larger depth, which makes its shadow lower for the same height.
        const bool behind = kind == 11 || kind == 12 || kind == 19;
        int32_t yp = 0;
        // One point without a projection discards the whole shadow, since a partly filled outline
        // would be useless; the array has to be freed before leaving.
        if (!perspective(d, kind == 19 ? 233.0f : 125.0f, behind, &yp)) {
          PDFreeMem(out);
          return nullptr;
        }
        // Measured from the rounded y, so the sideways shift agrees with the height that is really
        // used. It is positive for points above the base line in both directions.
        const float rise = float(behind ? B - yp : yp - B);
        float dx = 0;
        // The shift grows with the rise and with the distance from one edge. A rise of 59 at 71
        // right of L gives 59 * 236 / 118 = 118 to the left; type 12 or 16 mirrors this from the
        // right edge.
        if (kind == 11 || kind == 15) dx = -rise * (float(x - L + 165) / 118.0f);
        if (kind == 12 || kind == 16) dx = rise * (float(R - x + 165) / 118.0f);
        // Pulls points towards the vertical middle of the box, so the shadow narrows as it rises.
        // A point 60 left of the middle with a rise of 59 moves 30 to the right; one on the middle
        // does not move sideways.
        if (kind == 19) dx = rise * (float((L + (W >> 1)) - x) / 118.0f);
        q = {RoundAway(double(float(x) + dx)), yp};
        break;
      }
      case 13:
        // The copy at twice the offset comes first because copies are painted in array order,
        // which leaves the nearer one on top.
        q = shift(p, 2 * ox, 2 * oy);
        out[count + i] = shift(p, ox, oy);
        break;
      case 17:
        // Types 17 and 18 place the same two copies on opposite sides of the shape and differ in
        // which is painted last: the one at minus the offset for 17, at plus the offset for 18.
        q = shift(p, ox, oy);
        out[count + i] = shift(p, -ox, -oy);
        break;
      case 18:
        q = shift(p, -ox, -oy);
        out[count + i] = shift(p, ox, oy);
        break;
      // Mirrors the shape across its base line. With B 200 and oy 5, y 150 becomes 400 + 5 - 150 =
      // 255.
      case 20: q = {Clamp32(x + ox), Clamp32(2 * B + oy - y)}; break;
    }
  }
  if (twice && copies != nullptr) *copies = 2;
  return out;
}

// Finds the point that an effect shadow is aligned to, from the extremes of the outline after
// turning it. The centre is used only for a non-zero angle. Empty or oversized input and a failed
// rotation give 0,0, which a caller cannot tell from a real point there.
tagPOINT GetAlignmentOfShadow(const tagPOINT* points, unsigned long count, const tagPOINT* center, float angle,
                              unsigned char alignment) {
  if (points == nullptr || count == 0 || count > kMaxPoints) return {};
  GemList turned;
  const tagPOINT* src = points;
  if (angle != 0.0f) {
    turned = Rotated(points, count, center, angle);
    if (!turned) return {};
    src = P(turned.get());
  }
  const tagPOINT lo = MinimumPoint(src, static_cast<int>(count));
  const tagPOINT hi = MaximumPoint(src, static_cast<int>(count));
  const tagGemIntPoint a = GetTheAlignPointOfShadow(alignment, *G(&lo), *G(&hi));
  return {a.x, a.y};
}

// Lightens a colour by adding 102 to each of its three bytes, capped at 255; 153 is the last value
// that fits. 0xC08040 becomes 0xFFE6A6, as 64 gives 166, 128 gives 230 and 192 hits the cap. Bits
// above the low 24 are dropped.
unsigned long GetAdjustedShadowColor(unsigned long color) {
  unsigned long out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned long c = (color >> shift) & 0xFF;
    out |= (c <= 153 ? c + 102 : 255) << shift;
  }
  return out;
}

// Fills a region with the colour of the shadow's xml part; a transparency of 0.4 gives alpha 0.6.
// The two point arguments are neither read nor changed. The result is 1 even when nothing can be
// drawn, so it says nothing about success.
int ShadowAlphaEffect(GraphicContext* gc, PDMutablePath* region, tagPOINT&, tagPOINT&,
                      const tagPDPptShadowFormat* shadow) {
  Context* cg = ContextOf(gc);
  if (cg == nullptr || region == nullptr || shadow == nullptr) return 1;
  cg->Save();
  cg->SetLineWidth(2.0);
  cg->SetFillColor(ColorOf(shadow->xml.color, 1.0 - double(shadow->xml.transparency)));
  cg->BeginPath();
  PDAddPath(*cg, *region);
  cg->FillPath(platform::gfx::FillRule::kWinding);
  cg->Restore();
  return 1;
}

// ---- effect shadows ---------------------------------------------------------

int StrokeShadowLine(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                     const tagPDPptLineFormat* line, const tagPDPptShadowFormat* shadow, PDMutablePath*,
                     unsigned char closed) {
  // An invisible line counts as done and is tested before the points, so 0 comes back only for a
  // visible line that has no points.
  if (NoLine(line)) return 1;
  if (points == nullptr || count == 0) return 0;
  Context* cg = ContextOf(gc);
  if (cg == nullptr || shadow == nullptr) return 1;
  // Opacities multiply: a shadow at transparency 0.5 under a line at 0.2 gives 0.5 * 0.8 = 0.4.
  const float alpha = (1.0f - shadow->xml.transparency) * (1.0f - line->transparency);
  // An infinite or NaN width falls back to 1 before the clamp, which could not repair NaN.
  const double width = std::isfinite(line->width) ? std::clamp(double(line->width), 0.0, 1584.0) : 1.0;
  cg->Save();
  cg->SetStrokeColor(ColorOf(line->color, alpha));
  cg->SetLineWidth(width);
  cg->BeginPath();
  cg->MoveTo(Point{double(points[0].x), double(points[0].y)});
  for (unsigned long i = 1; i < count; ++i) cg->LineTo(Point{double(points[i].x), double(points[i].y)});
  // Adds the edge from the last point to the first, so callers do not repeat the first point for
  // closed outlines.
  if (closed != 0) cg->ClosePath();
  cg->StrokePath();
  cg->Restore();
  return 1;
}

// Casts the picture rectangle's own shadow, so that a picture fill with insets can limit the
// shape's shadow. The caller owns the region; null means the shadow could not be computed.
PDMutablePath* GetBoundedRectOuterShadowRgn(GraphicContext*, tagPOINT& origin, tagSIZE& size,
                                            const tagPDPptFillFormat* fill, const tagPDPptShadowFormat* shadow,
                                            float angle, const tagPOINT* center) {
  if (shadow == nullptr) return nullptr;
  tagPOINT rect[4];
  PictureRect(origin, size, fill, rect);
  const int32_t r = Clamp32(int64_t(origin.x) + size.cx), b = Clamp32(int64_t(origin.y) + size.cy);
  const tagPOINT box[4] = {{origin.x, origin.y}, {r, origin.y}, {r, b}, {origin.x, b}};
  // The anchor comes from the full box, not from the inset rectangle, so insets do not shift the
  // point the shadow is aligned to.
  const tagPOINT anchor = GetAlignmentOfShadow(box, 4, center, angle, shadow->xml.alignment);
  GemList s = ShadowOf(rect, 4, shadow, angle, center, &anchor);
  if (!s) return nullptr;
  return PolygonRegion(P(s.get()), 4).release();
}

PDMutablePath* GetBoundedRectInnerShadowRgn(GraphicContext*, PDMutablePath* shadowRegion, tagPOINT& origin,
                                            tagSIZE& size, const tagPDPptFillFormat* fill,
                                            const tagPDPptShadowFormat* shadow, float angle,
                                            const tagPOINT* center) {
  if (shadow == nullptr) return nullptr;
  tagPOINT rect[4];
  PictureRect(origin, size, fill, rect);
  if (GemList s = ShadowOf(rect, 4, shadow, angle, center, nullptr)) {
    Region own = PolygonRegion(P(s.get()), 4);
    if (shadowRegion != nullptr && own) CombineRgn(own.get(), shadowRegion, own.get(), 1);
  }
  // The region handed back, owned by the caller, is the picture rectangle turned like the shape;
  // null tells the caller to draw no inner shadow.
  GemList turned = Rotated(rect, 4, center, angle);
  if (!turned) return nullptr;
  return PolygonRegion(P(turned.get()), 4).release();
}

// Fills the shadow outline if the shape has a fill, then strokes it on top, so an unfilled shape
// still casts the shadow of its line. The result is 1 in each case, including when no points could
// be made.
int RenderOuterShadow(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                      tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                      tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  if (shadow == nullptr) return 1;
  GemList s = ShadowOf(points, count, shadow, angle, center, nullptr);
  if (!s) return 1;
  Region region = PolygonRegion(P(s.get()), count);
  if (!NoFill(fill) && region) {
    if (fill->kind == 14) {
      Region picture(GetBoundedRectOuterShadowRgn(gc, origin, size, fill, shadow, angle, center));
      // Here the picture's shadow region narrows down what is painted; if it cannot be built, the
      // outline's region is used as it is.
      if (picture) CombineRgn(region.get(), region.get(), picture.get(), 1);
    }
    FillRegion(gc, region.get(), shadow);
  }
  StrokeShadowLine(gc, P(s.get()), count, line, shadow, nullptr, 1);
  return 1;
}

// Needs a filled shape and never strokes, as an inner shadow lies within the fill. The turned
// outline serves as the clip that holds the paint inside the shape.
int RenderInnerShadow(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                      tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat*, tagPDPptShadowFormat* shadow,
                      float angle, const tagPOINT* center) {
  if (NoFill(fill) || shadow == nullptr) return 1;
  Region shadowRegion;
  if (GemList s = ShadowOf(points, count, shadow, angle, center, nullptr)) shadowRegion = PolygonRegion(P(s.get()), count);
  Region inner(GetBoundedRectInnerShadowRgn(gc, shadowRegion.get(), origin, size, fill, shadow, angle, center));
  GemList turned = Rotated(points, count, center, angle);
  if (!inner || !turned) return 1;
  Region shape = PolygonRegion(P(turned.get()), count);
  if (shape) FillInside(gc, inner.get(), *shape, shadow);
  return 1;
}

int WindowsRenderPolygonShadow(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                               tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                               tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  if (shadow == nullptr) return 1;
  // The kind is compared as the character '0', not the number 0. That value selects the outer
  // shadow and any other the inner one.
  if (shadow->xml.kind == '0') {
    RenderOuterShadow(gc, points, count, origin, size, fill, line, shadow, angle, center);
    return 1;
  }
  RenderInnerShadow(gc, points, count, origin, size, fill, line, shadow, angle, center);
  return 1;
}

// An open line has no inside, so its shadow is stroked without a closing edge and the shadow's
// kind is not consulted.
int WindowsRenderPolylineShadow(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                                tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, float angle,
                                const tagPOINT* center) {
  if (shadow == nullptr) return 1;
  GemList s = ShadowOf(points, count, shadow, angle, center, nullptr);
  if (s) StrokeShadowLine(gc, P(s.get()), count, line, shadow, nullptr, 0);
  return 1;
}

int WindowsRenderFreeformShadow(GraphicContext* gc, const pathData* paths, unsigned long pathCount,
                                tagPOINT origin, const int32_t*, tagSIZE size, tagPDPptFillFormat* fill,
                                tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, float angle,
                                const tagPOINT* center) {
  if (paths == nullptr || pathCount == 0 || shadow == nullptr) return 1;
  struct ShadowRun {
    GemList points;
    unsigned long count;
  };
  // One entry for each path, at the same index. Skipped paths keep an empty entry, so the stroke
  // loop can pair runs[p] with paths[p].
  std::vector<std::vector<ShadowRun>> runs(pathCount);
  // Every closed piece of every sub-path adds its figure to the freeform's
  // shadow and shape.
  PDMutablePath shadowArea, shapeArea;
  for (unsigned long p = 0; p < pathCount; ++p) {
    const pathData& path = paths[p];
    if (path.runs == nullptr) continue;
    for (uint32_t r = 0; r < path.runCount; ++r) {
      const tagPDPointRun& run = path.runs[r];
      GemList s = ShadowOf(run.points, run.count, shadow, angle, center, nullptr);
      // Only runs of two or more points on a path with a region count towards the filled areas;
      // other runs are kept for stroking alone.
      if (run.count > 1 && path.region != nullptr) {
        if (s) {
          if (Region fig = PolygonRegion(P(s.get()), run.count)) CombineRgn(&shadowArea, &shadowArea, fig.get(), 1);
        }
        if (GemList t = Rotated(run.points, run.count, center, angle)) {
          if (Region fig = PolygonRegion(P(t.get()), run.count)) CombineRgn(&shapeArea, &shapeArea, fig.get(), 1);
        }
      }
      // The points are moved out last, after the shadow figure has been built from them. A run
      // whose shadow failed is stored with a null list, which the stroke loop skips.
      runs[p].push_back({std::move(s), run.count});
    }
  }
  if (shadow->xml.kind == '0') {
    if (!NoFill(fill) && !shadowArea.figures.empty()) {
      if (fill->kind == 14) {
        Region picture(GetBoundedRectOuterShadowRgn(gc, origin, size, fill, shadow, angle, center));
        if (picture) CombineRgn(&shadowArea, &shadowArea, picture.get(), 1);
      }
      // The pieces are filled as one path rather than one by one, because overlapping translucent
      // pieces would otherwise show darker where they meet. Strokes follow, so they lie over the
      // fill.
      FillRegion(gc, &shadowArea, shadow);
    }
    if (!NoLine(line)) {
      for (unsigned long p = 0; p < pathCount; ++p) {
        // Each path decides for itself whether its line is drawn, apart from the line format
        // shared by the whole freeform.
        if (paths[p].stroked == 0) continue;
        for (const ShadowRun& run : runs[p]) {
          if (run.points) StrokeShadowLine(gc, P(run.points.get()), run.count, line, shadow, nullptr, 0);
        }
      }
    }
  } else if (!NoFill(fill) && !shapeArea.figures.empty()) {
    // A copy, since the picture may change the painted area while the untouched shape area is
    // still needed as the clip.
    PDMutablePath tint = shapeArea;
    if (fill->kind == 14) {
      Region picture(GetBoundedRectInnerShadowRgn(gc, &shadowArea, origin, size, fill, shadow, angle, center));
      if (picture) CombineRgn(&tint, &tint, picture.get(), 1);
    }
    FillInside(gc, &tint, shapeArea, shadow);
  }
  return 1;
}

// ---- preset shape shadows ---------------------------------------------------

namespace {

// The shape's fill as the rules read it: none for an open line.
tagPDPptFillFormat FillOrNone(const tagPDPptFillFormat* fill) {
  // Returns a copy, so the recolouring that follows does not reach the caller's fill. Null becomes
  // a zeroed format of kind kPptNone.
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  if (fill != nullptr) f = *fill;
  else f.kind = kPptNone;
  return f;
}

// Colour fill with c. A solid fill takes the colour and the shadow's
// transparency; a pattern keeps its cells on a background of c; any other
// fill becomes solid in c. An unfilled shape stays unfilled unless solid
// asks for a solid fill whatever the shape's.
void ColourFill(tagPDPptFillFormat& f, uint32_t c, const tagPDPptShadowFormat& s, bool solid) {
  // The transparency used here is the preset one, not that of the xml part. A fill of kind 2 takes
  // only the colour, while kind 11 takes the transparency too.
  if (!solid && NoFillKind(f.kind)) return;
  if (!solid && f.kind == 2) {
    f.pattern.backColor = c;
    return;
  }
  if (!solid && f.kind == 11) {
    f.patternEx.backColor = c;
    f.patternEx.transparency = s.transparency;
    return;
  }
  // Cleared first so that no picture or gradient settings of the old fill remain in the solid one.
  std::memset(&f, 0, sizeof f);
  f.kind = 1;
  f.color.color = c;
  f.color.transparency = s.transparency;
}

void ShadowLine(tagPDPptLineFormat& l, const tagPDPptLineFormat& shape, uint32_t c, const tagPDPptShadowFormat& s) {
  // The pattern is dropped below, so a line that was visible only through its pattern gets dash
  // style 1; otherwise it would vanish from the shadow. A shape with neither stays without a line.
  // The arrow styles are reset to 1.
  l.dashStyle = shape.dashStyle == kPptNone && shape.pattern != kPptNone ? 1 : shape.dashStyle;
  l.lineStyle = shape.lineStyle;
  l.color = c;
  l.pattern = kPptNone;
  l.transparency = s.transparency;
  l.width = shape.width;
  l.startArrowStyle = l.endArrowStyle = 1;
}
void NoLineOn(tagPDPptLineFormat& l) { l.dashStyle = l.pattern = kPptNone; }

// Raises the lightness through AdjustHSL and packs the result with red in the low byte again, the
// layout the input has.
uint32_t Lighter(uint32_t c) {
  uint8_t r = 0, g = 0, b = 0;
  AdjustHSL(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF), 0.0, 0.0, 0.47058823529411764, &r, &g, &b);
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// The overloads of Base, StrokeOutline and PaintCopy let the PresetShadow template serve both line
// formats; a further format would need one of each.
tagPDPptLineFormat& Base(tagPDPptLineFormat& l) { return l; }
tagPDPptLineFormat& Base(tagPDPptLineFormatEx& l) { return l.line; }

int StrokeOutline(GraphicContext* gc, const tagPOINT* p, unsigned long n, tagPDPptLineFormat* l, float a, const tagPOINT* c) {
  return StrokeWindowsPolygon(gc, p, n, l, a, c);
}
int StrokeOutline(GraphicContext* gc, const tagPOINT* p, unsigned long n, tagPDPptLineFormatEx* l, float a,
                  const tagPOINT* c) {
  return StrokeWindowsPolygonEx(gc, p, n, l, a, c);
}
// The angle passed is 0 because ShadowPoints has already turned the points, and a second angle
// would turn them twice. The box is measured from the copy itself, as moving, scaling or
// projecting has changed it.
int PaintCopy(GraphicContext* gc, tagPOINT* p, unsigned long n, tagPOINT centre, tagPDPptFillFormat* f,
              tagPDPptLineFormat* l) {
  tagGemIntPoint o{}, s{};
  MiniBoundBox(G(p), static_cast<int>(n), &o, &s);
  return WindowsPlayPolygon(gc, n, p, 0.0f, centre, tagPOINT{o.x, o.y}, tagSIZE{s.x, s.y}, 0, 0, f, l, nullptr,
                            nullptr);
}
int PaintCopy(GraphicContext* gc, tagPOINT* p, unsigned long n, tagPOINT centre, tagPDPptFillFormat* f,
              tagPDPptLineFormatEx* l) {
  tagGemIntPoint o{}, s{};
  MiniBoundBox(G(p), static_cast<int>(n), &o, &s);
  return WindowsPlayPolygonEx(gc, n, p, 0.0f, centre, tagPOINT{o.x, o.y}, tagSIZE{s.x, s.y}, 0, 0, f, l, nullptr,
                              nullptr);
}

struct FreePd {
  void operator()(tagPOINT* p) const { PDFreeMem(p); }
};

// The preset shadow of a closed outline. extended: the rules of the
// extended line format (solid colour fills, no unfilled shadow, the same
// shading for kinds 17 and 18).
template <class Line>
int PresetShadow(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin, tagSIZE size,
                 const tagPDPptFillFormat* shapeFill, Line* line, const tagPDPptShadowFormat* shadow, float angle,
                 const tagPOINT* center, bool extended) {
  // Returns 0 when shadow or line is null or ShadowPoints fails, and 1 otherwise; the results of
  // the painting calls are not passed on. The caller's fill and line stay unchanged, as all edits
  // go to sf and lineCopy.
  if (shadow == nullptr || line == nullptr) return 0;
  tagPDPptFillFormat shape = FillOrNone(shapeFill);
  const bool unfilled = NoFillKind(shape.kind);
  const bool variant = shadow->outlineOption != 0;
  // The extended rules give an unfilled shape no shadow, and that counts as success. The outline
  // variant is exempt.
  if (extended && unfilled && !variant) return 1;
  unsigned char copies = 1;
  std::unique_ptr<tagPOINT, FreePd> pts(ShadowPoints(points, count, origin, size, shadow, angle, center, &copies));
  if (!pts) return 0;
  const tagPDPptLineFormat& shapeLine = Base(*line);
  const uint32_t S = shadow->color;
  const int kind = shadow->type;
  const bool useColour = !extended && shadow->xml.colorOption != 0;
  tagPDPptFillFormat sf = shape;
  Line lineCopy = *line;
  tagPDPptLineFormat& sl = Base(lineCopy);
  // Works from the shape's fill and not from sf, so the shade of copy 2 does not build on that of
  // copy 1.
  const auto shaded = [&](char level) { sf = AdjustFillFormat(&shape, level); };
  // No fill when the shape has none; true when the fill part is done.
  const auto noneIfNone = [&]() {
    if (!unfilled) return false;
    sf.kind = kPptNone;
    return true;
  };

  if (copies == 1) {
    if (variant) {
      Line outline = *line;
      tagPDPptLineFormat& o = Base(outline);
      o.dashStyle = 1, o.lineStyle = 1, o.color = S, o.pattern = kPptNone;
      o.transparency = shadow->transparency, o.width = 1.0f, o.startArrowStyle = o.endArrowStyle = 1;
      // This outline follows the shape's original points, so it needs the angle and centre, unlike
      // the shadow copy painted after it.
      StrokeOutline(gc, points, count, &outline, angle, center);
      ColourFill(sf, S, *shadow, extended);
      ShadowLine(sl, shapeLine, S, *shadow);
      sl.dashStyle = NoLine(&shapeLine) ? kPptNone : 1;
      sl.lineStyle = 1;
    } else {
      if (!noneIfNone()) ColourFill(sf, S, *shadow, extended);
      ShadowLine(sl, shapeLine, S, *shadow);
    }
    // Under the plain rules a solid shadow goes without its line; patterned and unfilled shadows
    // keep theirs.
    if (!extended && sf.kind == 1) NoLineOn(sl);
    PaintCopy(gc, pts.get(), count, origin, &sf, &lineCopy);
    return 1;
  }

  const uint32_t LS = Lighter(S), AS = static_cast<uint32_t>(GetAdjustedShadowColor(S));
  // Under the plain rules, without the variant, the darker copy of types 17 and 18 lies at plus
  // the offset and the lighter one at minus it. Type 17 paints the darker first, so its lighter
  // copy ends on top; type 18 does the reverse.
  const bool darkFirst = extended ? false : kind == 17;  // copy 1 of kind 17 is the darker
  // Copy 1.
  if (variant) {
    // Variant copies have no line. Type 13 tints both copies with the shadow colour, the far one
    // lighter, while 17 and 18 shade the shape's own fill.
    if (kind == 13) ColourFill(sf, LS, *shadow, extended);
    else shaded(2);
    NoLineOn(sl);
  } else if (useColour) {
    // AS is the lightened colour. Type 17 takes S first and AS second; 13 and 18 the other way
    // round, which puts the full colour on top.
    const uint32_t c = kind == 17 ? S : AS;
    if (!noneIfNone()) ColourFill(sf, c, *shadow, false);
    ShadowLine(sl, shapeLine, c, *shadow);
  } else if (kind == 13) {
    if (!noneIfNone()) ColourFill(sf, LS, *shadow, extended);
    ShadowLine(sl, shapeLine, LS, *shadow);
  } else {
    if (!noneIfNone()) shaded(darkFirst ? -2 : 2);
    // The line matches the shaded fill so that no edge shows against it; an unfilled shape has no
    // such colour and uses 0.
    ShadowLine(sl, shapeLine, unfilled ? 0 : sf.color.color, *shadow);
  }
  PaintCopy(gc, pts.get(), count, origin, &sf, &lineCopy);
  // Copy 2, over copy 1.
  if (variant) {
    if (kind == 13) ColourFill(sf, S, *shadow, extended);
    else shaded(-2);
    NoLineOn(sl);
  } else if (useColour) {
    const uint32_t c = kind == 17 ? AS : S;
    if (!noneIfNone()) ColourFill(sf, c, *shadow, false);
    ShadowLine(sl, shapeLine, c, *shadow);
  } else {
    if (!noneIfNone()) {
      if (kind == 13) ColourFill(sf, S, *shadow, extended);
      else shaded(darkFirst ? 2 : -2);
    }
    ShadowLine(sl, shapeLine, S, *shadow);
  }
  // The second copy starts count points into the same array, which holds twice count because
  // copies was not 1 here.
  PaintCopy(gc, pts.get() + count, count, origin, &sf, &lineCopy);
  return 1;
}

// A flattened figure as the shadow entries hand it on.
struct Figure {
  // The list is owned by the figure, so pointers from points() hold only while the figure lives;
  // the entries keep it in a local until painting is done.
  GemList list;
  int n = 0;
  const tagPOINT* points() const { return P(list.get()); }
  unsigned long count() const { return static_cast<unsigned long>(n); }
  // Flattening can fail by a null list or by yielding no points, and both are refused before any
  // painting.
  bool ok() const { return list && n > 0; }
};
Figure RoundRectFigure(Rect r, unsigned long w, unsigned long h) {
  Figure f;
  // Corner sizes are cut to the largest int first, as a bigger unsigned value could turn negative
  // in the cast.
  f.list.reset(RoundRectToPolygon(r.left, r.top, r.right, r.bottom, static_cast<int>(std::min(w, 0x7FFFFFFFul)),
                                  static_cast<int>(std::min(h, 0x7FFFFFFFul)), &f.n, 0.0));
  return f;
}
Figure EllipseFigure(Rect r) {
  Figure f;
  f.list.reset(EllipseToPolygon(r.left, r.top, r.right, r.bottom, &f.n, 0.0));
  return f;
}
Figure PieFigure(Rect r, float a, float b) {
  Figure f;
  f.list.reset(PieToPolygon(r.left, r.top, r.right, r.bottom, double(a), double(b), 1, &f.n, 0.0));
  return f;
}
Figure ChordFigure(Rect r, float a, float b) {
  Figure f;
  f.list.reset(ChordToPolygon(r.left, r.top, r.right, r.bottom, double(a), double(b), 1, &f.n, 0.0));
  return f;
}

// Tells whether the shadow has an effect description, which then takes the place of the preset
// type. Null counts as no.
bool Effect(const tagPDPptShadowFormat* s) { return s != nullptr && s->xml.present != 0; }

}  // namespace

// Paints the preset shadow by the plain rules. A null fill is refused here; a shape without paint
// has to pass a format of an unfilled kind instead.
int ShadowWindowsPolygon(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                         tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                         tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  if (fill == nullptr) return 0;
  return PresetShadow(gc, points, count, origin, size, fill, line, shadow, angle, center, false);
}

// Same as the plain entry but by the extended rules, under which an unfilled shape without the
// outline option paints nothing and still returns 1.
int ShadowWindowsPolygonEx(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                           tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                           tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  if (fill == nullptr) return 0;
  return PresetShadow(gc, points, count, origin, size, fill, line, shadow, angle, center, true);
}

int ShadowWindowsPolyline(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                          tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                          tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  (void)fill;  // an open line casts an unfilled shadow
  // Passing null for the fill makes PresetShadow treat the shape as unfilled, whatever fill the
  // caller supplied, so just the line is recoloured.
  return PresetShadow(gc, points, count, origin, size, nullptr, line, shadow, angle, center, false);
}

int ShadowWindowsRectangle(GraphicContext* gc, Rect rect, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                           tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, float angle,
                           const tagPOINT* center) {
  const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  const tagPOINT corners[4] = {{l, t}, {l, b}, {r, b}, {r, t}};
  return ShadowWindowsPolygon(gc, corners, 4, origin, size, fill, line, shadow, angle, center);
}

int ShadowWindowsRoundRect(GraphicContext* gc, Rect rect, unsigned long ellipseWidth, unsigned long ellipseHeight,
                           tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                           tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  const Figure f = RoundRectFigure(rect, ellipseWidth, ellipseHeight);
  if (!f.ok()) return 0;
  // An effect description sends the flattened outline to the effect renderer; otherwise the preset
  // type decides the shape of the shadow.
  if (Effect(shadow))
    return WindowsRenderPolygonShadow(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
  return ShadowWindowsPolygon(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
}

// Uses the preset shadow without looking at xml.present, unlike the plain rounded rectangle.
int ShadowWindowsRoundRectEx(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                             unsigned long ellipseHeight, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                             tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow, float angle,
                             const tagPOINT* center) {
  const Figure f = RoundRectFigure(rect, ellipseWidth, ellipseHeight);
  if (!f.ok()) return 0;
  return ShadowWindowsPolygonEx(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
}

int ShadowWindowsRoundCaption(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                              unsigned long ellipseHeight, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                              tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, float angle,
                              const tagPOINT* center) {
  const Figure f = RoundRectFigure(rect, ellipseWidth, ellipseHeight);
  if (!f.ok()) return 0;
  return ShadowWindowsPolygon(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
}

int ShadowWindowsRoundCaptionEx(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                                unsigned long ellipseHeight, tagPOINT origin, tagSIZE size,
                                tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                                float angle, const tagPOINT* center) {
  const Figure f = RoundRectFigure(rect, ellipseWidth, ellipseHeight);
  if (!f.ok()) return 0;
  return ShadowWindowsPolygonEx(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
}

int ShadowWindowsEllipse(GraphicContext* gc, Rect rect, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                         tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, float angle,
                         const tagPOINT* center) {
  const Figure f = EllipseFigure(rect);
  if (!f.ok()) return 0;
  if (Effect(shadow))
    return WindowsRenderPolygonShadow(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
  return ShadowWindowsPolygon(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
}

int ShadowWindowsEllipseEx(GraphicContext* gc, Rect rect, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                           tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow, float angle,
                           const tagPOINT* center) {
  const Figure f = EllipseFigure(rect);
  if (!f.ok()) return 0;
  return ShadowWindowsPolygonEx(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
}

// The angles go to the flattener unchanged; angle is the separate turn of the whole shape, applied
// later about center.
int ShadowWindowsPies(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                      tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                      tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  const Figure f = PieFigure(rect, startAngle, endAngle);
  if (!f.ok()) return 0;
  return ShadowWindowsPolygon(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
}

int ShadowWindowsPiesEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                        tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                        tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  const Figure f = PieFigure(rect, startAngle, endAngle);
  if (!f.ok()) return 0;
  return ShadowWindowsPolygonEx(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
}

// Shares the pie's outline, so an arc is shadowed as the pie between the same two angles.
int ShadowWindowsArc(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                     tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                     tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  return ShadowWindowsPies(gc, rect, startAngle, endAngle, origin, size, fill, line, shadow, angle, center);
}

int ShadowWindowsArcEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                       tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                       tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  return ShadowWindowsPiesEx(gc, rect, startAngle, endAngle, origin, size, fill, line, shadow, angle, center);
}

int ShadowWindowsChords(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                        tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                        tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  const Figure f = ChordFigure(rect, startAngle, endAngle);
  if (!f.ok()) return 0;
  return ShadowWindowsPolygon(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
}

int ShadowWindowsChordsEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                          tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                          tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center) {
  const Figure f = ChordFigure(rect, startAngle, endAngle);
  if (!f.ok()) return 0;
  return ShadowWindowsPolygonEx(gc, f.points(), f.count(), origin, size, fill, line, shadow, angle, center);
}

// Draws nothing for a curve and returns 1, so callers go on as after a painted shadow.
int ShadowWindowsBezier(GraphicContext*, const tagPOINT*, unsigned long, tagPOINT, tagSIZE, tagPDPptFillFormat*,
                        tagPDPptLineFormat*, int, float, const tagPOINT*) {
  return 1;
}

}  // namespace pdpptwin

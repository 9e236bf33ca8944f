/*
 * Paints rounded rectangles, ellipses, arcs, pies and chords by deciding which layers a shape
 * needs and calling the matching painter for each. Layers go back to front: shadow, fill, an inner
 * shadow where supported, then outline, so later ones land on top. Small predicates turn a null or
 * "none" format into a skipped layer. The plain rounded rectangle and plain ellipses also honour
 * the shadow's xml effect, while the other functions test only its preset type. Nothing is kept
 * between calls, and a result of 1 does not mean that anything was drawn.
 */
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "documentshare/image/gem_curve.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptsd.h"

namespace pdpptwin {
namespace {

// Null, kPptNone and kind 5 all suppress the fill; every other kind reaches a fill painter.
bool NoFill(const tagPDPptFillFormat* fill) { return fill == nullptr || fill->kind == kPptNone || fill->kind == 5; }
// Both fields must be kPptNone to drop the outline: a format with dashStyle at kPptNone but some
// other pattern is still stroked.
bool NoLine(const tagPDPptLineFormat* line) {
  return line == nullptr || (line->dashStyle == kPptNone && line->pattern == kPptNone);
}
// Type 255 counts as no shadow, just like kPptNone. The xml part is not consulted, so callers that
// honour effects must test it separately.
bool Preset(const tagPDPptShadowFormat* s) { return s != nullptr && s->type != kPptNone && s->type != 255; }
// The kind only counts while xml.present is non-zero; a kind of 48 with present at 0 does not
// match kOuter.
bool Effect(const tagPDPptShadowFormat* s, unsigned char kind) {
  return s != nullptr && s->xml.present != 0 && s->xml.kind == kind;
}
bool ThreeD(const tagPDPptThreeDFormat* t) { return t != nullptr && t->kind != 0; }
// Keeps the low eight bits, so flip values must fit in a byte to stay non-zero: 1 stays 1, but 256
// would become 0.
unsigned char Flag(int v) { return static_cast<unsigned char>(v); }

// Outer effects are painted beneath the fill and inner ones over it. An xml effect of any other
// kind matches neither test and paints no shadow.
constexpr unsigned char kOuter = 48, kInner = 49;

// Both limits are inclusive: 32767 and -32768 fit, 32768 does not.
bool Fits16(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }
// Narrows without checking, so all four edges must have passed Fits16 first. The initialiser
// relies on the order top, left, bottom, right.
Rect To16(const PDRect32& r) {
  return Rect{static_cast<int16_t>(r.top), static_cast<int16_t>(r.left), static_cast<int16_t>(r.bottom),
              static_cast<int16_t>(r.right)};
}

// Deleter for point buffers that have to be released with std::free rather than delete[].
struct FreeGem {
  void operator()(tagGemIntPoint* p) const { std::free(p); }
};

}  // namespace

// The rectangle is not mirrored here; the flip values go only to the fill painter.
int WindowsPlayRoundRectangle(GraphicContext* gc, Rect rect, unsigned long cornerWidth, unsigned long cornerHeight,
                              float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                              tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                              tagPDPptThreeDFormat* threeD) {
  // A present xml effect replaces the preset type. With kind 49 and a valid preset, nothing is
  // painted here and the shadow appears only after the fill.
  const bool effect = shadow != nullptr && shadow->xml.present != 0;
  if (effect ? Effect(shadow, kOuter) : Preset(shadow))
    ShadowWindowsRoundRect(gc, rect, cornerWidth, cornerHeight, origin, size, fill, line, shadow, rotation, &centre);
  // A 3-D format ends the work with at most the first shadow painted: fill, inner shadow and
  // outline are all skipped.
  if (ThreeD(threeD)) return 1;
  if (!NoFill(fill))
    FillWindowsRoundRect(gc, rect, cornerWidth, cornerHeight, origin, size, fill, rotation, &centre, Flag(flipH),
                         Flag(flipV));
  // Has to follow the fill, which would otherwise paint over it.
  if (Effect(shadow, kInner))
    ShadowWindowsRoundRect(gc, rect, cornerWidth, cornerHeight, origin, size, fill, line, shadow, rotation, &centre);
  if (!NoLine(line)) StrokeWindowsRoundRect(gc, rect, cornerWidth, cornerHeight, line, rotation, &centre);
  return 1;
}

// Chooses the shadow by preset type alone, so there is no inner-shadow step and an xml effect does
// not override the preset.
int WindowsPlayRoundRectangleEx(GraphicContext* gc, Rect rect, unsigned long cornerWidth,
                                unsigned long cornerHeight, float rotation, tagPOINT centre, tagPOINT origin,
                                tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                                tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                                tagPDPptThreeDFormat* threeD) {
  if (Preset(shadow))
    ShadowWindowsRoundRectEx(gc, rect, cornerWidth, cornerHeight, origin, size, fill, line, shadow, rotation,
                             &centre);
  if (ThreeD(threeD)) return 1;
  if (!NoFill(fill))
    FillWindowsRoundRect(gc, rect, cornerWidth, cornerHeight, origin, size, fill, rotation, &centre, Flag(flipH),
                         Flag(flipV));
  // The outer pointer is tested first because NoLine receives the address of a member, and its own
  // null test cannot stand in for that check.
  if (line != nullptr && !NoLine(&line->line))
    StrokeWindowsRoundRectEx(gc, rect, cornerWidth, cornerHeight, line, rotation, &centre);
  return 1;
}

namespace {
// Mirrors by swapping opposite edges, so the result may be inverted: left 10 and right 50 become
// left 50 and right 10 when flipH is non-zero.
PDRect32 Flipped(PDRect32 r, int flipH, int flipV) {
  if (flipH != 0) std::swap(r.left, r.right);
  if (flipV != 0) std::swap(r.top, r.bottom);
  return r;
}
}  // namespace

// Returns 0 only when the polygon for a large ellipse cannot be built; at that point nothing has
// been painted.
int WindowsPlayEllipse32(GraphicContext* gc, PDRect32 box, float rotation, tagPOINT centre, tagPOINT origin,
                         tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                         tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  const PDRect32 r = Flipped(box, flipH, flipV);
  const bool effect = shadow != nullptr && shadow->xml.present != 0;
  // One edge out of range is enough to leave this branch: with left 0 and right 40000, the whole
  // ellipse is drawn as a polygon.
  if (Fits16(r.top) && Fits16(r.left) && Fits16(r.bottom) && Fits16(r.right)) {
    const Rect rect = To16(r);
    if (effect ? Effect(shadow, kOuter) : Preset(shadow))
      ShadowWindowsEllipse(gc, rect, origin, size, fill, line, shadow, rotation, &centre);
    if (ThreeD(threeD)) return 1;
    if (!NoFill(fill)) FillWindowsEllipse(gc, rect, origin, size, fill, rotation, &centre, Flag(flipH), Flag(flipV));
    if (Effect(shadow, kInner)) ShadowWindowsEllipse(gc, rect, origin, size, fill, line, shadow, rotation, &centre);
    if (!NoLine(line)) StrokeWindowsEllipse(gc, rect, line, rotation, &centre);
    return 1;
  }
  // Past 16 bits: the same flattening, painted as a polygon.
  int n = 0;
  // Built from the already mirrored edges. The unique_ptr frees the buffer on every return below.
  std::unique_ptr<tagGemIntPoint, FreeGem> list(EllipseToPolygon(r.left, r.top, r.right, r.bottom, &n, 0.0));
  if (!list || n <= 0) return 0;
  // Reads the points in place without copying, which requires tagGemIntPoint and tagPOINT to share
  // one layout. The pointer is valid only while list lives.
  const auto* pts = reinterpret_cast<const tagPOINT*>(list.get());
  const auto count = static_cast<unsigned long>(n);
  if (effect ? Effect(shadow, kOuter) : Preset(shadow)) {
    // Unlike the 16-bit branch, where one painter serves both cases, polygons use separate
    // painters for xml effects and preset shadows.
    if (effect) WindowsRenderPolygonShadow(gc, pts, count, origin, size, fill, line, shadow, rotation, &centre);
    else ShadowWindowsPolygon(gc, pts, count, origin, size, fill, line, shadow, rotation, &centre);
  }
  if (ThreeD(threeD)) return 1;
  if (!NoFill(fill)) FillWindowsPolygon(gc, pts, count, origin, size, fill, rotation, &centre, Flag(flipH), Flag(flipV));
  if (Effect(shadow, kInner))
    WindowsRenderPolygonShadow(gc, pts, count, origin, size, fill, line, shadow, rotation, &centre);
  if (!NoLine(line)) StrokeWindowsPolygon(gc, pts, count, line, rotation, &centre);
  return 1;
}

// Hands over the rectangle unflipped because WindowsPlayEllipse32 does the mirroring; swapping
// here as well would cancel it out.
int WindowsPlayEllipse(GraphicContext* gc, Rect rect, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                       int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                       tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  return WindowsPlayEllipse32(gc, PDRect32{rect.top, rect.left, rect.bottom, rect.right}, rotation, centre, origin,
                              size, flipH, flipV, fill, line, shadow, threeD);
}

// Mirrors the edges itself, since it does not go through WindowsPlayEllipse32, and it has no
// polygon branch.
int WindowsPlayEllipseEx(GraphicContext* gc, Rect rect, float rotation, tagPOINT centre, tagPOINT origin,
                         tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                         tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  Rect r = rect;
  if (flipH != 0) std::swap(r.left, r.right);
  if (flipV != 0) std::swap(r.top, r.bottom);
  if (Preset(shadow)) ShadowWindowsEllipseEx(gc, r, origin, size, fill, line, shadow, rotation, &centre);
  if (ThreeD(threeD)) return 1;
  if (!NoFill(fill)) FillWindowsEllipse(gc, r, origin, size, fill, rotation, &centre, Flag(flipH), Flag(flipV));
  if (line != nullptr && !NoLine(&line->line)) StrokeWindowsEllipseEx(gc, r, line, rotation, &centre);
  return 1;
}

// The 3-D format is ignored, so fill and outline are drawn even when one is set. Rectangle and
// angles pass through unmirrored, and order reaches the fill and stroke painters but not the
// shadow.
int WindowsPlayArc(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation, tagPOINT centre,
                   tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                   tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*, int order) {
  if (Preset(shadow))
    ShadowWindowsArc(gc, rect, startAngle, endAngle, origin, size, fill, line, shadow, rotation, &centre);
  if (!NoFill(fill))
    FillWindowsArc(gc, rect, startAngle, endAngle, origin, size, fill, rotation, &centre, order, Flag(flipH),
                   Flag(flipV));
  if (!NoLine(line)) StrokeWindowsArc(gc, rect, startAngle, endAngle, line, rotation, &centre, order);
  return 1;
}

// Takes no order from the caller: the fill always gets 1, and the extended stroke painter receives
// none.
int WindowsPlayArcEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation,
                     tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                     tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*) {
  if (Preset(shadow))
    ShadowWindowsArcEx(gc, rect, startAngle, endAngle, origin, size, fill, line, shadow, rotation, &centre);
  if (!NoFill(fill))
    FillWindowsArc(gc, rect, startAngle, endAngle, origin, size, fill, rotation, &centre, 1, Flag(flipH),
                   Flag(flipV));
  if (line != nullptr && !NoLine(&line->line))
    StrokeWindowsArcEx(gc, rect, startAngle, endAngle, line, rotation, &centre);
  return 1;
}

// Follows the arc sequence with a fixed 1 passed to the fill, and likewise ignores the 3-D format.
int WindowsPlayPie(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation, tagPOINT centre,
                   tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                   tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*) {
  if (Preset(shadow))
    ShadowWindowsPies(gc, rect, startAngle, endAngle, origin, size, fill, line, shadow, rotation, &centre);
  if (!NoFill(fill))
    FillWindowsPies(gc, rect, startAngle, endAngle, origin, size, fill, rotation, &centre, 1, Flag(flipH),
                    Flag(flipV));
  if (!NoLine(line)) StrokeWindowsPies(gc, rect, startAngle, endAngle, line, rotation, &centre);
  return 1;
}

int WindowsPlayPieEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation,
                     tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                     tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*) {
  if (Preset(shadow))
    ShadowWindowsPiesEx(gc, rect, startAngle, endAngle, origin, size, fill, line, shadow, rotation, &centre);
  if (!NoFill(fill))
    FillWindowsPies(gc, rect, startAngle, endAngle, origin, size, fill, rotation, &centre, 1, Flag(flipH),
                    Flag(flipV));
  if (line != nullptr && !NoLine(&line->line))
    StrokeWindowsPiesEx(gc, rect, startAngle, endAngle, line, rotation, &centre);
  return 1;
}

// Same layering as the pie, but the chord fill painter takes no order argument.
int WindowsPlayChord(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation,
                     tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                     tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*) {
  if (Preset(shadow))
    ShadowWindowsChords(gc, rect, startAngle, endAngle, origin, size, fill, line, shadow, rotation, &centre);
  if (!NoFill(fill))
    FillWindowsChords(gc, rect, startAngle, endAngle, origin, size, fill, rotation, &centre, Flag(flipH),
                      Flag(flipV));
  if (!NoLine(line)) StrokeWindowsChords(gc, rect, startAngle, endAngle, line, rotation, &centre);
  return 1;
}

int WindowsPlayChordEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation,
                       tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                       tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                       tagPDPptThreeDFormat*) {
  if (Preset(shadow))
    ShadowWindowsChordsEx(gc, rect, startAngle, endAngle, origin, size, fill, line, shadow, rotation, &centre);
  if (!NoFill(fill))
    FillWindowsChords(gc, rect, startAngle, endAngle, origin, size, fill, rotation, &centre, Flag(flipH),
                      Flag(flipV));
  // A null extended format simply leaves the chord without an outline; shadow and fill have
  // already been handled.
  if (line != nullptr && !NoLine(&line->line))
    StrokeWindowsChordsEx(gc, rect, startAngle, endAngle, line, rotation, &centre);
  return 1;
}

}  // namespace pdpptwin

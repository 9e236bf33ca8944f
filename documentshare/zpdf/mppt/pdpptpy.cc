/*
 * Paints polygons, open polylines, measure lines and rectangles by deciding which shadow, fill and
 * stroke routines to call and in what order. Small predicates decide whether a record asks for
 * anything to be painted, and each painting function tests its records through them before calling
 * a routine. Rectangles become four corner points and go through the polygon functions, while both
 * measure functions share one template that strokes point pairs. The functions keep no state
 * between calls, so the page order comes purely from the order of the calls inside each one.
 */
#include "documentshare/zpdf/mppt/pdpptpy.h"

#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptsd.h"

namespace pdpptwin {
namespace {

bool NoFill(const tagPDPptFillFormat* fill) { return fill == nullptr || fill->kind == kPptNone || fill->kind == 5; }
// A line counts as absent only when both dashStyle and pattern are kPptNone; with just one of them
// set to it, the line is still stroked.
bool NoLine(const tagPDPptLineFormat* line) {
  return line == nullptr || (line->dashStyle == kPptNone && line->pattern == kPptNone);
}
// Reads s without a null test, so callers check the pointer first. Both kPptNone and 255 count as
// no preset.
bool HasPreset(const tagPDPptShadowFormat* s) { return s->type != kPptNone && s->type != 255; }
// A record whose kind is 0 counts as no effect, the same as a null pointer.
bool ThreeD(const tagPDPptThreeDFormat* t) { return t != nullptr && t->kind != 0; }
bool Empty(const tagPOINT* points, unsigned long count) { return points == nullptr || count == 0; }

// Compared with xml.kind. A present effect record of any other kind paints no shadow at all.
constexpr unsigned char kOuter = 48, kInner = 49;

}  // namespace

int WindowsPlayPolygon(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation, tagPOINT centre,
                       tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                       tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  if (Empty(points, count)) return 1;
  if (shadow != nullptr) {
    // A present effect record shuts out the preset, even when it paints nothing here. With present
    // 1, kind 49 and a preset type set, this block draws nothing and the shadow comes after the
    // fill.
    if (shadow->xml.present != 0) {
      if (shadow->xml.kind == kOuter)
        WindowsRenderPolygonShadow(gc, points, count, origin, size, fill, line, shadow, rotation, &centre);
    } else if (HasPreset(shadow)) {
      ShadowWindowsPolygon(gc, points, count, origin, size, fill, line, shadow, rotation, &centre);
    }
  }
  // Returning here also skips the inner shadow, which is painted further down.
  if (ThreeD(threeD)) return 1;
  if (!NoFill(fill))
    FillWindowsPolygon(gc, points, count, origin, size, fill, rotation, &centre, static_cast<unsigned char>(flipH),
                       static_cast<unsigned char>(flipV));
  // Has to follow the fill, which would otherwise cover it, and precede the line, which stays on
  // top. It does not depend on NoFill, so an unfilled polygon still gets its inner shadow.
  if (shadow != nullptr && shadow->xml.present != 0 && shadow->xml.kind == kInner)
    WindowsRenderPolygonShadow(gc, points, count, origin, size, fill, line, shadow, rotation, &centre);
  if (!NoLine(line)) StrokeWindowsPolygon(gc, points, count, line, rotation, &centre);
  return 1;
}

int WindowsPlayPolygonEx(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation,
                         tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                         tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                         tagPDPptThreeDFormat* threeD) {
  if (Empty(points, count)) return 1;
  // xml.present is not consulted here; the preset type alone decides.
  if (shadow != nullptr && HasPreset(shadow))
    ShadowWindowsPolygonEx(gc, points, count, origin, size, fill, line, shadow, rotation, &centre);
  if (ThreeD(threeD)) return 1;
  if (!NoFill(fill))
    FillWindowsPolygon(gc, points, count, origin, size, fill, rotation, &centre, static_cast<unsigned char>(flipH),
                       static_cast<unsigned char>(flipV));
  // The extended record embeds a plain one, and that part decides whether there is a line. The
  // null test must come first because NoLine receives the address of a member.
  if (line != nullptr && !NoLine(&line->line)) StrokeWindowsPolygonEx(gc, points, count, line, rotation, &centre);
  return 1;
}

int WindowsPlayPolygon2Ex(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation,
                          tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                          tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                          tagPDPptThreeDFormat* threeD) {
  return WindowsPlayPolygonEx(gc, count, points, rotation, centre, origin, size, flipH, flipV, fill, line, shadow,
                              threeD);
}

int WindowsPlayPolyline(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation, tagPOINT centre,
                        tagPOINT origin, tagSIZE size, int, int, tagPDPptLineFormat* line,
                        tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  if (Empty(points, count)) return 1;
  if (shadow != nullptr) {
    if (shadow->xml.present != 0) {
      if (shadow->xml.kind == kOuter) WindowsRenderPolylineShadow(gc, points, count, line, shadow, rotation, &centre);
    } else if (HasPreset(shadow)) {
      // The fill argument is null because an open line has no interior to fill.
      ShadowWindowsPolyline(gc, points, count, origin, size, nullptr, line, shadow, rotation, &centre);
    }
  }
  if (ThreeD(threeD)) return 1;
  if (!NoLine(line)) StrokeWindowsPolyline(gc, points, count, line, rotation, &centre);
  return 1;
}

int WindowsPlayPolylineEx(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation,
                          tagPOINT centre, tagPOINT, tagSIZE, int, int, tagPDPptLineFormatEx* line,
                          tagPDPptShadowFormat*, tagPDPptThreeDFormat* threeD) {
  if (Empty(points, count)) return 1;
  if (ThreeD(threeD)) return 1;
  StrokeWindowsPolylineEx(gc, points, count, line, rotation, &centre);
  return 1;
}

namespace {

// Gives Measure one way to reach the plain line fields of either record type. The primary template
// has no body, so a further record type needs its own specialisation as well as a Segment
// overload.
template <class Line>
tagPDPptLineFormat& Base(Line& l);
template <>
tagPDPptLineFormat& Base(tagPDPptLineFormat& l) { return l; }
template <>
tagPDPptLineFormat& Base(tagPDPptLineFormatEx& l) { return l.line; }

int Segment(GraphicContext* gc, const tagPOINT* p, tagPDPptLineFormat* l, float r, const tagPOINT* c) {
  return StrokeWindowsPolyline(gc, p, 2, l, r, c);
}
int Segment(GraphicContext* gc, const tagPOINT* p, tagPDPptLineFormatEx* l, float r, const tagPOINT* c) {
  return StrokeWindowsPolylineEx(gc, p, 2, l, r, c);
}

// Each segment strokes a copy of the record, so the caller's arrowheads
// and width come back as they went in.
template <class Line>
int Measure(GraphicContext* gc, unsigned long count, const tagPOINT* points, float rotation, tagPOINT centre,
            Line* line) {
  // Dereferences line before anything else, so both callers must rule out null first.
  if (NoLine(&Base(*line)) || points == nullptr) return 1;
  // Integer division drops an unpaired last point: 5 points give 2 segments, (0, 1) and (2, 3),
  // and point 4 is ignored. A count of 0 or 1 strokes nothing and still answers 1.
  const unsigned long segments = count / 2;
  for (unsigned long i = 0; i < segments; ++i) {
    // The copy is taken afresh on every pass. Made once before the loop, it would carry the
    // cleared arrowheads into the last segment, which must keep the caller's.
    Line copy = *line;
    if (i + 1 < segments) Base(copy).startArrowStyle = Base(copy).endArrowStyle = kPptNone;
    Segment(gc, points + 2 * i, &copy, rotation, &centre);
  }
  return 1;
}

}  // namespace

int WindowsPlayMeasure(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation, tagPOINT centre,
                       tagPOINT, tagSIZE, int, int, tagPDPptLineFormat* line, tagPDPptShadowFormat*,
                       tagPDPptThreeDFormat* threeD) {
  if (ThreeD(threeD) || line == nullptr) return 1;
  return Measure(gc, count, points, rotation, centre, line);
}

int WindowsPlayMeasureEx(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation,
                         tagPOINT centre, tagPOINT, tagSIZE, int, int, tagPDPptLineFormatEx* line,
                         tagPDPptShadowFormat*, tagPDPptThreeDFormat* threeD) {
  // Tested before the null line, so the order fixes the answer: an active 3-D effect with no line
  // gives 1, while a 3-D record of kind 0 with no line gives 0.
  if (ThreeD(threeD)) return 1;
  if (line == nullptr) return 0;
  return Measure(gc, count, points, rotation, centre, line);
}

namespace {
// Walks round the box so that neighbouring entries share an edge and the closed outline does not
// cross itself. Left 10, top 20, right 110, bottom 70 gives (10, 20), (10, 70), (110, 70), (110,
// 20).
void Corners(Rect rect, tagPOINT out[4]) {
  const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  out[0] = {l, t}, out[1] = {l, b}, out[2] = {r, b}, out[3] = {r, t};
}
}  // namespace

int WindowsPlayRectangle(GraphicContext* gc, Rect rect, float rotation, tagPOINT centre, tagPOINT origin,
                         tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                         tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  // The corners live on this call's stack, so the pointer handed down is valid only until the
  // polygon call returns.
  tagPOINT corners[4];
  Corners(rect, corners);
  return WindowsPlayPolygon(gc, 4, corners, rotation, centre, origin, size, flipH, flipV, fill, line, shadow,
                            threeD);
}

int WindowsPlayRectangleEx(GraphicContext* gc, Rect rect, float rotation, tagPOINT centre, tagPOINT origin,
                           tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                           tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  tagPOINT corners[4];
  Corners(rect, corners);
  return WindowsPlayPolygonEx(gc, 4, corners, rotation, centre, origin, size, flipH, flipV, fill, line, shadow,
                              threeD);
}

}  // namespace pdpptwin

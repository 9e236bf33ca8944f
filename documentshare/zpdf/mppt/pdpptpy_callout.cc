// Callouts and captions: a box from the frame and leader lines built by
// the caller, painted as given.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/image/gem_curve.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptsd.h"

namespace pdpptwin {
namespace {

// Tells whether an edge can be stored in the 16-bit fields of Rect without losing bits.
bool Fits16(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The frame's box, kept in 32 bits: (left, top), (left, bottom), (right,
// bottom), (right, top).
struct Box {
  // The far edges are summed in 64 bits and held at the 32-bit limits: an origin of 2147483000
  // with a width of 1000 gives 2147483647 instead of wrapping to a negative edge.
  int32_t l, t, r, b;
  Box(tagPOINT origin, tagSIZE size)
      : l(origin.x), t(origin.y), r(Clamp32(int64_t(origin.x) + size.cx)), b(Clamp32(int64_t(origin.y) + size.cy)) {}
  void Corners(tagPOINT out[4]) const { out[0] = {l, t}, out[1] = {l, b}, out[2] = {r, b}, out[3] = {r, t}; }
  // Must hold before AsRect is used, because its casts keep just 16 bits; an edge of 40000 would
  // become -25536.
  bool Small() const { return Fits16(l) && Fits16(t) && Fits16(r) && Fits16(b); }
  Rect AsRect() const {
    return Rect{static_cast<int16_t>(t), static_cast<int16_t>(l), static_cast<int16_t>(b), static_cast<int16_t>(r)};
  }
};

// Where each list begins: list i after the counts of the lists before it.
// Lists 1 .. n-1 of the low 8 bits of the number; list 0 always. False
// when the points do not fit one 32-bit index range.
struct Lists {
  // For counts {2, 3} and number 2, start becomes {0, 2} and total 5. The total is 64 bits wide so
  // that the range check sees the true sum.
  std::vector<uint32_t> start, count;
  uint64_t total = 0;
  bool ok = false;
  Lists(const uint32_t* counts, uint32_t number) {
    if (counts == nullptr) return;
    // A number whose low byte is 0 still reads counts[0], so the counts array needs at least one
    // entry unless it is null. A number of 257 has low byte 1 and reads one list.
    const unsigned n = std::max(1u, number & 0xFFu);
    for (unsigned i = 0; i < n; ++i) {
      // Leaves ok false with the vectors partly filled, so callers have to test ok before using
      // start or count.
      if (total + counts[i] > UINT32_MAX) return;
      start.push_back(static_cast<uint32_t>(total));
      count.push_back(counts[i]);
      total += counts[i];
    }
    ok = true;
  }
};

// This pair of overloads lets the templates reach the basic line settings, such as colour and
// arrowheads, whichever line type they were instantiated with.
tagPDPptLineFormat& Plain(tagPDPptLineFormat& l) { return l; }
tagPDPptLineFormat& Plain(tagPDPptLineFormatEx& l) { return l.line; }

// The parameter list names LineT, so it works only inside a template that declares a type
// parameter of that name.
#define QVX_CALLOUT_TAIL                                                                                          \
  float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat *fill, \
      LineT *line, tagPDPptShadowFormat *shadow, tagPDPptThreeDFormat *threeD

// The Polyline and Polygon overloads differ only in the line type, and that type selects the plain
// or the Ex painter. Callout and Caption can therefore be written once for both.
int Polyline(GraphicContext* gc, unsigned long n, tagPOINT* p, float rotation, tagPOINT centre, tagPOINT origin,
             tagSIZE size, int flipH, int flipV, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
             tagPDPptThreeDFormat* threeD) {
  return WindowsPlayPolyline(gc, n, p, rotation, centre, origin, size, flipH, flipV, line, shadow, threeD);
}
int Polyline(GraphicContext* gc, unsigned long n, tagPOINT* p, float rotation, tagPOINT centre, tagPOINT origin,
             tagSIZE size, int flipH, int flipV, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
             tagPDPptThreeDFormat* threeD) {
  return WindowsPlayPolylineEx(gc, n, p, rotation, centre, origin, size, flipH, flipV, line, shadow, threeD);
}
int Polygon(GraphicContext* gc, unsigned long n, tagPOINT* p, float rotation, tagPOINT centre, tagPOINT origin,
            tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
            tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  return WindowsPlayPolygon(gc, n, p, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD);
}
int Polygon(GraphicContext* gc, unsigned long n, tagPOINT* p, float rotation, tagPOINT centre, tagPOINT origin,
            tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
            tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  return WindowsPlayPolygonEx(gc, n, p, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD);
}

enum class BoxKind { kBorder, kFillOnly };

// The callouts: the box, list 0, then the further lists; the plain form
// draws the further lists without arrowheads, on a copy of the line.
template <class LineT>
int Callout(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number, BoxKind kind,
            bool leaderArrowsOnly, QVX_CALLOUT_TAIL) {
  const Lists lists(counts, number);
  // Unusable input draws nothing, yet returns 1 like a finished drawing. A null point array is
  // accepted when all lists are empty, since no point is read then.
  if (!lists.ok || (lists.total != 0 && points == nullptr)) return 1;
  const Box box(origin, size);
  tagPOINT corners[4];
  box.Corners(corners);
  if (kind == BoxKind::kBorder) {
    Polygon(gc, 4, corners, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD);
  } else {
    // The borderless box goes straight to the fill routine, so the line, shadow and three-D
    // records play no part in the box itself; the leader lines still receive them.
    FillWindowsPolygon(gc, corners, 4, origin, size, fill, rotation, &centre, static_cast<unsigned char>(flipH),
                       static_cast<unsigned char>(flipV));
  }
  LineT bare{};
  LineT* rest = line;
  // Arrowheads are cleared on a local copy, so the caller's line keeps its settings and list 0 can
  // still be drawn with them. A null line is passed on unchanged.
  if (leaderArrowsOnly && line != nullptr) {
    bare = *line;
    Plain(bare).startArrowStyle = Plain(bare).endArrowStyle = kPptNone;
    rest = &bare;
  }
  // Lists are drawn after the box, so the leaders lie over it. Results of the single calls are not
  // collected.
  for (size_t i = 0; i < lists.start.size(); ++i)
    Polyline(gc, lists.count[i], points + lists.start[i], rotation, centre, origin, size, flipH, flipV,
             i == 0 ? line : rest, shadow, threeD);
  return 1;
}

// The sum is cut towards zero: 10 shifted by 2.7 gives 12, and -10 shifted by -2.7 gives -12. An
// infinite or NaN sum leaves the coordinate where it was, and the clamp keeps the cast within
// range.
int32_t Shifted(int32_t v, float d) {
  const float s = static_cast<float>(v) + d;
  if (!std::isfinite(s)) return v;
  return static_cast<int32_t>(std::clamp(std::trunc(double(s)), double(INT32_MIN), double(INT32_MAX)));
}

// The rounded box: the round-caption routines for a box of 16-bit edges,
// else its outline flattened and painted as a polygon.
int RoundBox(GraphicContext* gc, const Box& box, unsigned long cw, unsigned long ch, float rotation, tagPOINT centre,
             tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
             tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int RoundBox(GraphicContext* gc, const Box& box, unsigned long cw, unsigned long ch, float rotation, tagPOINT centre,
             tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
             tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);

// Flattens the rounded rectangle to points and paints them as an ordinary polygon, so fill, line,
// shadow and three-D settings apply as they do for a square box.
template <class LineT>
int RoundOutline(GraphicContext* gc, const Box& box, unsigned long cw, unsigned long ch, QVX_CALLOUT_TAIL) {
  int n = 0;
  // Corner sizes are capped before the cast to int, as a larger unsigned value could turn
  // negative.
  tagGemIntPoint* raw = RoundRectToPolygon(box.l, box.t, box.r, box.b, static_cast<int>(std::min(cw, 0x7FFFFFFFul)),
                                           static_cast<int>(std::min(ch, 0x7FFFFFFFul)), &n, 0);
  if (raw != nullptr && n > 0)
    Polygon(gc, n, reinterpret_cast<tagPOINT*>(raw), rotation, centre, origin, size, flipH, flipV, fill, line, shadow,
            threeD);
  // The array is owned here and released whether or not it was painted; freeing a null pointer
  // does nothing.
  std::free(raw);
  return 1;
}

int RoundBox(GraphicContext* gc, const Box& box, unsigned long cw, unsigned long ch, float rotation, tagPOINT centre,
             tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
             tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  // Boxes with an edge outside 16 bits cannot go through Rect, so they take the flattened outline,
  // which works with the 32-bit edges.
  if (!box.Small())
    return RoundOutline<tagPDPptLineFormat>(gc, box, cw, ch, rotation, centre, origin, size, flipH, flipV, fill, line,
                                            shadow, threeD);
  return WindowsPlayRoundCaption(gc, box.AsRect(), cw, ch, rotation, centre, origin, size, flipH, flipV, fill, line,
                                 shadow, threeD);
}
int RoundBox(GraphicContext* gc, const Box& box, unsigned long cw, unsigned long ch, float rotation, tagPOINT centre,
             tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
             tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  if (!box.Small())
    return RoundOutline<tagPDPptLineFormatEx>(gc, box, cw, ch, rotation, centre, origin, size, flipH, flipV, fill, line,
                                              shadow, threeD);
  return WindowsPlayRoundCaptionEx(gc, box.AsRect(), cw, ch, rotation, centre, origin, size, flipH, flipV, fill, line,
                                   shadow, threeD);
}

// The captions: the leader lines shifted by the shadow offset in the
// shadow's colour, the box, then the leader lines.
template <class LineT>
int Caption(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number, bool rounded,
            unsigned long cw, unsigned long ch, QVX_CALLOUT_TAIL) {
  const Lists lists(counts, number);
  if (!lists.ok || (lists.total != 0 && points == nullptr)) return 1;
  // A missing shadow gives offsets of 0, so a non-zero offset below also proves that shadow can be
  // dereferenced for its colour.
  const float dx = shadow != nullptr ? shadow->offsetX : 0, dy = shadow != nullptr ? shadow->offsetY : 0;
  if ((dx != 0 || dy != 0) && line != nullptr) {
    // The shift is applied to a copy, because the original points are needed unshifted for the
    // final leader lines.
    std::vector<tagPOINT> copy(points, points + lists.total);
    // Width, dashes and arrowheads carry over from the caller's line; only the colour is replaced.
    LineT tinted = *line;
    Plain(tinted).color = shadow->color;
    for (tagPOINT& p : copy) {
      // An axis with no offset is skipped, which keeps its coordinates exact: Shifted works in
      // float, which cannot hold every integer above 16777216.
      if (dx != 0) p.x = Shifted(p.x, dx);
      if (dy != 0) p.y = Shifted(p.y, dy);
    }
    // The shifted lines are painted before the box, so the box covers whatever part of them falls
    // behind it.
    for (size_t i = 0; i < lists.start.size(); ++i)
      Polyline(gc, lists.count[i], copy.data() + lists.start[i], rotation, centre, origin, size, flipH, flipV, &tinted,
               shadow, threeD);
  }
  const Box box(origin, size);
  if (rounded) {
    RoundBox(gc, box, cw, ch, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD);
  } else {
    tagPOINT corners[4];
    box.Corners(corners);
    // The square box takes the general polygon path and ignores cw and ch, which is why the square
    // captions can pass 0 for both.
    Polygon(gc, 4, corners, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD);
  }
  // The real leaders come last, over both their shifted copies and the box.
  for (size_t i = 0; i < lists.start.size(); ++i)
    Polyline(gc, lists.count[i], points + lists.start[i], rotation, centre, origin, size, flipH, flipV, line, shadow,
             threeD);
  return 1;
}

// The shadow routine runs only for types other than kPptNone and 255. This is separate from the
// offsets, which Caption reads whatever the type is.
bool PresetShadow(const tagPDPptShadowFormat* s) { return s != nullptr && s->type != kPptNone && s->type != 255; }
bool Fills(const tagPDPptFillFormat* f) { return f != nullptr && f->kind != kPptNone && f->kind != 5; }
// Either a dash style or a pattern is enough for the outline to be stroked.
bool Strokes(const tagPDPptLineFormat* l) {
  return l != nullptr && (l->dashStyle != kPptNone || l->pattern != kPptNone);
}

}  // namespace

#define QVX_TAIL(LineT)                                                                                           \
  float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat *fill, \
      LineT *line, tagPDPptShadowFormat *shadow, tagPDPptThreeDFormat *threeD
// Passes on the parameters by the names that QVX_TAIL declares, so the two macros have to be
// changed together, and in the same order.
#define QVX_PASS rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD

// The line pointer's type fixes LineT. The true flag restricts arrowheads to list 0, while the Ex
// form passes false and leaves them on all lists.
int WindowsPlayBorderCallout(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                             QVX_TAIL(tagPDPptLineFormat)) {
  return Callout(gc, points, counts, number, BoxKind::kBorder, true, QVX_PASS);
}
int WindowsPlayBorderCalloutEx(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                               QVX_TAIL(tagPDPptLineFormatEx)) {
  return Callout(gc, points, counts, number, BoxKind::kBorder, false, QVX_PASS);
}
// Differs from the bordered form only in how the box is painted; the leader lines are handled
// alike.
int WindowsPlayNoBorderCallout(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                               QVX_TAIL(tagPDPptLineFormat)) {
  return Callout(gc, points, counts, number, BoxKind::kFillOnly, true, QVX_PASS);
}
int WindowsPlayNoBorderCalloutEx(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                                 QVX_TAIL(tagPDPptLineFormatEx)) {
  return Callout(gc, points, counts, number, BoxKind::kFillOnly, false, QVX_PASS);
}
int WindowsPlayBorderCaption(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                             QVX_TAIL(tagPDPptLineFormat)) {
  return Caption(gc, points, counts, number, false, 0, 0, QVX_PASS);
}
int WindowsPlayBorderCaptionEx(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                               QVX_TAIL(tagPDPptLineFormatEx)) {
  return Caption(gc, points, counts, number, false, 0, 0, QVX_PASS);
}
// The corner sizes go unchanged to RoundBox, which picks the 16-bit or the flattened route from
// the box's edges.
int WindowsPlayRoundedCaption(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                              unsigned long cornerWidth, unsigned long cornerHeight, QVX_TAIL(tagPDPptLineFormat)) {
  return Caption(gc, points, counts, number, true, cornerWidth, cornerHeight, QVX_PASS);
}
int WindowsPlayRoundedCaptionEx(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                                unsigned long cornerWidth, unsigned long cornerHeight, QVX_TAIL(tagPDPptLineFormatEx)) {
  return Caption(gc, points, counts, number, true, cornerWidth, cornerHeight, QVX_PASS);
}

int WindowsPlayRoundCaption(GraphicContext* gc, Rect box, unsigned long cornerWidth, unsigned long cornerHeight,
                            QVX_TAIL(tagPDPptLineFormat)) {
  // The shadow is painted first so that the fill and the outline lie on top of it.
  if (PresetShadow(shadow))
    ShadowWindowsRoundCaption(gc, box, cornerWidth, cornerHeight, origin, size, fill, line, shadow, rotation, &centre);
  // A three-D record with a non-zero kind ends the work here: the shadow may already be painted,
  // but the flat fill and outline are not.
  if (threeD != nullptr && threeD->kind != 0) return 1;
  if (Fills(fill))
    FillWindowsRoundRect(gc, box, cornerWidth, cornerHeight, origin, size, fill, rotation, &centre,
                         static_cast<unsigned char>(flipH), static_cast<unsigned char>(flipV));
  // Stroked after the fill, which would otherwise cover the inner half of the line.
  if (Strokes(line)) StrokeWindowsRoundRect(gc, box, cornerWidth, cornerHeight, line, rotation, &centre);
  return 1;
}
int WindowsPlayRoundCaptionEx(GraphicContext* gc, Rect box, unsigned long cornerWidth, unsigned long cornerHeight,
                              QVX_TAIL(tagPDPptLineFormatEx)) {
  // Follows the same order as the plain form: shadow, three-D test, fill, outline. Keep the two in
  // step when changing either.
  if (PresetShadow(shadow))
    ShadowWindowsRoundCaptionEx(gc, box, cornerWidth, cornerHeight, origin, size, fill, line, shadow, rotation,
                                &centre);
  if (threeD != nullptr && threeD->kind != 0) return 1;
  if (Fills(fill))
    FillWindowsRoundRect(gc, box, cornerWidth, cornerHeight, origin, size, fill, rotation, &centre,
                         static_cast<unsigned char>(flipH), static_cast<unsigned char>(flipV));
  // The null test has to come first, because the address of the inner line record may only be
  // formed from a valid line pointer.
  if (line != nullptr && Strokes(&line->line))
    StrokeWindowsRoundRectEx(gc, box, cornerWidth, cornerHeight, line, rotation, &centre);
  return 1;
}

#define QVX_UNREAD_TAIL                                                                                    \
  GraphicContext*, float, tagPOINT, tagPOINT, tagSIZE, int, int, tagPDPptFillFormat*, tagPDPptLineFormat*, \
      tagPDPptShadowFormat*, tagPDPptThreeDFormat*
int WindowsPlayRoundedRectangularCallout(QVX_UNREAD_TAIL) { return 1; }
int WindowsPlayOvalCallout(QVX_UNREAD_TAIL) { return 1; }
int WindowsPlayCloudCallout(QVX_UNREAD_TAIL) { return 1; }
int WindowsPlayBalloon(QVX_UNREAD_TAIL) { return 1; }

}  // namespace pdpptwin

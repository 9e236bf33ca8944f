/*
 * Moves, mirrors and rotates integer point lists, and makes rotated outlines of basic shapes.
 * RotatePolygonToPolygon finds a centre when none is given and passes the work to
 * RotatePointByDegree; most shape functions use BuildRotated, which first builds the upright
 * outline and then turns it. AddPoints1, the mirror functions and BoundBox write into the caller's
 * data, while functions returning a pointer allocate a new list to be released with std::free.
 * Rotation angles are in radians, unlike the start and end angles of arcs, chords and pies.
 */
#include "documentshare/image/gem_transform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "documentshare/image/gem_bezier.h"
#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_internal.h"
#include "documentshare/image/gem_primitives.h"

namespace {

// Reflecting 10 about 30 gives 50. It works in 64 bits because 2 * about - v can leave the 32-bit
// range, and the callers saturate the result.
int64_t Mirror(int64_t v, int64_t about) { return 2 * about - v; }

tagGemIntPoint* Copy(const tagGemIntPoint* points, int count) {
  auto* out = gem::AllocArray<tagGemIntPoint>(static_cast<size_t>(count));
  // Keeps zero and negative counts away from memcpy, where a negative one would turn into a huge
  // size.
  if (out && count > 0) std::memcpy(out, points, size_t(count) * sizeof(tagGemIntPoint));
  return out;
}

// The centre of the list when none is given.
tagGemIntPoint CentreOf(const tagGemIntPoint* points, int count) {
  int cx = 0, cy = 0;
  if (count > 0) {
    // A zero-area list has no centroid; its bounding box has a centre.
    tagGemIntPoint origin, size;
    MiniBoundBox(points, count, &origin, &size);
    cx = gem::Saturate(origin.x + int64_t{size.x} / 2);
    cy = gem::Saturate(origin.y + int64_t{size.y} / 2);
  }
  // Replaces the box centre when a centroid can be computed. For (0, 0), (10, 0), (20, 0) the area
  // is zero, so the box centre (10, 0) stays.
  PolygonCentroid(points, count, &cx, &cy);
  return tagGemIntPoint{cx, cy};
}

tagGemIntPoint RectCentre(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return tagGemIntPoint{gem::Halve(int64_t{left} + right), gem::Halve(int64_t{top} + bottom)};
}

// Builds a list, rotates it about `centre` (null: the rectangle's centre)
// with `rotate`, and frees the unrotated list.
template <class Build, class Rotate>
tagGemIntPoint* BuildRotated(int32_t left, int32_t top, int32_t right, int32_t bottom,
                             const tagGemIntPoint* centre, double angle, int* count, Build build, Rotate rotate) {
  // count is required because the builder reports the length through it and the rotation then
  // reads it back.
  if (!count) return nullptr;
  tagGemIntPoint c = centre ? *centre : RectCentre(left, top, right, bottom);
  tagGemIntPoint* raw = build(count);
  if (!raw) return nullptr;
  // c is passed even when the caller gave no centre, since RotatePointByDegree returns null
  // without one. An arc or pie thus turns about the middle of its rectangle, not about the
  // centroid of its own points.
  tagGemIntPoint* out = rotate(raw, *count, &c, angle);
  std::free(raw);
  return out;
}

}  // namespace

tagGemIntPoint* OffsetPoints(const tagGemIntPoint* points, int count, int dx, int dy) {
  if (!points) return nullptr;
  tagGemIntPoint* out = Copy(points, count);
  if (out) AddPoints1(out, count, dx, dy);
  return out;
}

int AddPoints1(tagGemIntPoint* points, int count, int dx, int dy) {
  if (!points) return 0;
  for (int i = 0; i < count; ++i)
    points[i] = tagGemIntPoint{gem::Saturate(int64_t{points[i].x} + dx), gem::Saturate(int64_t{points[i].y} + dy)};
  return count;
}

void MirrorPoints1(tagGemIntPoint* points, int count, unsigned char flipX, unsigned char flipY) {
  tagGemIntPoint origin{0, 0};
  MirrorPoints2(points, count, &origin, flipX, flipY);
}

void MirrorPoints2(tagGemIntPoint* points, int count, const tagGemIntPoint* centre, unsigned char flipX,
                   unsigned char flipY) {
  if (!points || !centre) return;
  for (int i = 0; i < count; ++i) {
    // flipX exchanges left and right, flipY top and bottom. The list order stays the same, so a
    // single flip reverses the winding of a polygon.
    if (flipX) points[i].x = gem::Saturate(Mirror(points[i].x, centre->x));
    if (flipY) points[i].y = gem::Saturate(Mirror(points[i].y, centre->y));
  }
}

tagGemIntPoint* RotatePointByDegree(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                    double angle) {
  if (!points || !centre) return nullptr;
  // Copying first means that an angle of 0 still yields a separate list which the caller can free.
  tagGemIntPoint* out = Copy(points, count);
  if (!out || angle == 0.0) return out;
  // The angle goes straight to sin and cos, so it is in radians despite the function's name. As y
  // grows downward, a positive angle turns clockwise on the page: pi/2 takes (10, 0) about the
  // origin to (0, 10).
  double s = std::sin(angle), c = std::cos(angle);
  double cx = centre->x, cy = centre->y;
  for (int i = 0; i < count; ++i) {
    double dx = points[i].x - cx, dy = points[i].y - cy;
    // Single precision is part of the result: a double just below a half
    // whose float is the half rounds away from zero.
    out[i].x = gem::Round(static_cast<float>(cx + dx * c - dy * s));
    // A float holds every whole number only up to 16777216, so coordinates beyond that can shift
    // by a unit or more.
    out[i].y = gem::Round(static_cast<float>(cy + dx * s + dy * c));
  }
  return out;
}

// Turns the points by the direction of a to b, taking sine and cosine from the line itself instead
// of from an angle. A line pointing straight right leaves the points where they are.
tagGemIntPoint* RotatePointByLine(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                  const tagGemIntPoint* a, const tagGemIntPoint* b) {
  if (!points || !centre || !a || !b) return nullptr;
  tagGemIntPoint* out = Copy(points, count);
  double d = V2IntDistanceBetween2Points(a, b);
  // Covers a failed allocation, which returns null, and coinciding a and b, which have no
  // direction and return an unrotated copy.
  if (!out || d == 0) return out;
  // For a = (0, 0) and b = (3, 4) c is 0.6 and s is 0.8, so a point 10 to the right of the centre
  // lands 6 right of and 8 below it.
  double c = static_cast<double>(int64_t{b->x} - a->x) / d, s = static_cast<double>(int64_t{b->y} - a->y) / d;
  double cx = centre->x, cy = centre->y;
  for (int i = 0; i < count; ++i) {
    double dx = points[i].x - cx, dy = points[i].y - cy;
    // Rounds straight from double, without the float step of RotatePointByDegree, so the two can
    // differ by a unit for the same angle.
    out[i].x = gem::Round(cx + dx * c - dy * s);
    out[i].y = gem::Round(cy + dx * s + dy * c);
  }
  return out;
}

tagGemIntPoint* RotatePolygonToPolygon(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                       double angle) {
  if (!points) return nullptr;
  // Returns before a centre is sought, since an unrotated copy does not depend on one.
  if (angle == 0.0) return Copy(points, count);
  tagGemIntPoint c = centre ? *centre : CentreOf(points, count);
  return RotatePointByDegree(points, count, &c, angle);
}

tagGemIntPoint* RotatePolylineToPolyline(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                         double angle) {
  // With a null centre the polyline is treated as closed when its centroid is taken.
  return RotatePolygonToPolygon(points, count, centre, angle);
}

tagGemIntPoint* RotateBezierToBezier(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                     double angle) {
  // Turning the control points turns the curve itself, so no flattening is needed. A null centre
  // means the centroid of the control points' polygon, not of the curve.
  return RotatePolygonToPolygon(points, count, centre, angle);
}

// Replaces the box by the upright box around its rotated corners. A box at (0, 0) sized 10 by 4,
// turned by pi/2 about its centre (5, 2), becomes origin (3, -3) and size (4, 10).
void BoundBox(tagGemIntPoint* origin, tagGemIntPoint* size, float angle, const tagGemIntPoint* centre) {
  if (!origin || !size || angle == 0.0f) return;
  int64_t x = origin->x, y = origin->y, w = size->x, h = size->y;
  auto P = [](int64_t px, int64_t py) { return tagGemIntPoint{gem::Saturate(px), gem::Saturate(py)}; };
  // The corners run around the box without crossing, which the centroid needs when centre is null.
  // The 64-bit width and height keep x + w and y + h from overflowing.
  const tagGemIntPoint corners[4] = {P(x, y), P(x, y + h), P(x + w, y + h), P(x + w, y)};
  tagGemIntPoint* r = RotatePolygonToPolygon(corners, 4, centre, angle);
  if (!r) return;
  // origin and size are written last, so a failed rotation leaves the box as it was.
  MiniBoundBox(r, 4, origin, size);
  std::free(r);
}

tagGemIntPoint* RotateRectToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    const tagGemIntPoint* centre, double angle, int* count) {
  const tagGemIntPoint corners[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
  tagGemIntPoint* r = RotatePolygonToPolygon(corners, 4, centre, angle);
  // Unlike in BuildRotated, count may be null here, and it is left alone when the rotation fails.
  if (r && count) *count = 4;
  return r;
}

tagGemIntPoint* RotateEllipseToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                       const tagGemIntPoint* centre, double angle, int* count) {
  // The ellipse is flattened upright and its points are then turned, so the number of points does
  // not depend on the angle.
  return BuildRotated(
      left, top, right, bottom, centre, angle, count,
      [&](int* n) { return EllipseToPolygon(left, top, right, bottom, n, 0); }, RotatePointByDegree);
}

tagGemIntPoint* RotateArcToPolyline(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                    double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                    double angle, int* count) {
  // startDeg and endDeg are measured on the upright ellipse; the rotation is applied to the
  // finished points.
  return BuildRotated(
      left, top, right, bottom, centre, angle, count,
      [&](int* n) { return ArcToPolyline2(left, top, right, bottom, startDeg, endDeg, direction, n, 0); },
      RotatePointByDegree);
}

tagGemIntPoint* RotateRoundRectToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                         int ellipseWidth, int ellipseHeight, const tagGemIntPoint* centre,
                                         double angle, int* count) {
  // The corner sizes belong to the upright rectangle, so the rounding turns together with the
  // sides.
  return BuildRotated(
      left, top, right, bottom, centre, angle, count,
      [&](int* n) { return RoundRectToPolygon(left, top, right, bottom, ellipseWidth, ellipseHeight, n, 0); },
      RotatePointByDegree);
}

tagGemIntPoint* RotateChordToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                     double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                     double angle, int* count) {
  return BuildRotated(
      left, top, right, bottom, centre, angle, count,
      [&](int* n) { return ChordToPolygon(left, top, right, bottom, startDeg, endDeg, direction, n, 0); },
      RotatePointByDegree);
}

tagGemIntPoint* RotatePieToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                   double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                   double angle, int* count) {
  // Pies cut from one rectangle and turned by the same angle with a null centre share one pivot,
  // so they still fit together up to rounding.
  return BuildRotated(
      left, top, right, bottom, centre, angle, count,
      [&](int* n) { return PieToPolygon(left, top, right, bottom, startDeg, endDeg, direction, n, 0); },
      RotatePointByDegree);
}

tagGemIntPoint* RotateBezierToPolyline(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                       double angle, int* outCount) {
  if (!points || !outCount) return nullptr;
  // Flattening comes first, so a null centre below means the centroid of the flattened points. It
  // can differ from the centre RotateBezierToBezier finds from the control points.
  tagGemIntPoint* flat = BezierToPolyline(points, count, outCount, 8);
  if (!flat) return nullptr;
  tagGemIntPoint* out = RotatePolylineToPolyline(flat, *outCount, centre, angle);
  std::free(flat);
  return out;
}

tagGemIntPoint* RotateEllipseToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      const tagGemIntPoint* centre, double angle, int* count) {
  // The result holds control points, and count is their number, so it must be drawn as a Bezier
  // chain and not as a polygon.
  return BuildRotated(
      left, top, right, bottom, centre, angle, count,
      [&](int* n) { return EllipseToBezier(left, top, right, bottom, n); }, RotateBezierToBezier);
}

tagGemIntPoint* RotateArcToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                  double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                  double angle, int* count) {
  return BuildRotated(
      left, top, right, bottom, centre, angle, count,
      [&](int* n) { return ArcToBezier(left, top, right, bottom, startDeg, endDeg, direction, n); },
      RotateBezierToBezier);
}

tagGemIntPoint* RotateRoundRectToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                        int ellipseWidth, int ellipseHeight, const tagGemIntPoint* centre,
                                        double angle, int* count) {
  return BuildRotated(
      left, top, right, bottom, centre, angle, count,
      [&](int* n) { return RoundRectToBezier(left, top, right, bottom, ellipseWidth, ellipseHeight, n); },
      RotateBezierToBezier);
}

tagGemIntPoint* RotateChordToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                    double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                    double angle, int* count) {
  return BuildRotated(
      left, top, right, bottom, centre, angle, count,
      [&](int* n) { return ChordToBezier(left, top, right, bottom, startDeg, endDeg, direction, n); },
      RotateBezierToBezier);
}

tagGemIntPoint* RotatePieToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                  double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                  double angle, int* count) {
  // The builder's list is upright and temporary: BuildRotated frees it, and the caller receives
  // the turned copy made by RotateBezierToBezier.
  return BuildRotated(
      left, top, right, bottom, centre, angle, count,
      [&](int* n) { return PieToBezier(left, top, right, bottom, startDeg, endDeg, direction, n); },
      RotateBezierToBezier);
}

/*
 * Rotates single points in place, picks the extremes of a point list and turns an arc's radial
 * points into angles. Both rotations pass through RotateAbout, which takes 64-bit coordinates so
 * that differences of 32-bit values cannot overflow; they differ in how a point is read and
 * written back. GetStartEndAngleOfArc also rewrites the arc it is given, so callers see the
 * normalised rectangle afterwards.
 */
#include "documentshare/image/gem_point.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "documentshare/image/gem_internal.h"
#include "documentshare/image/gem_primitives.h"

namespace {

// Both point forms go through one rotation; false when nothing moves.
bool RotateAbout(int64_t x, int64_t y, int64_t cx, int64_t cy, double angle, int32_t* ox, int32_t* oy) {
  if (angle == 0.0 || (x == cx && y == cy)) return false;
  double s = std::sin(angle), c = std::cos(angle);
  double dx = static_cast<double>(x - cx), dy = static_cast<double>(y - cy);
  *ox = gem::Round(cx + dx * c - dy * s);
  *oy = gem::Round(cy + dx * s + dy * c);
  return true;
}

}  // namespace

void RotateOnePointByDegree(tagGemPoint16* point, const tagGemPoint16* centre, double angle) {
  if (!point || !centre) return;
  int32_t x, y;
  // x and y have no value unless RotateAbout returns true, so the early return must stay ahead of
  // the writes.
  if (!RotateAbout(point->x, point->y, centre->x, centre->y, angle, &x, &y)) return;
  point->x = static_cast<int16_t>(x);
  point->y = static_cast<int16_t>(y);
}

void RotateOnePointByDegree32(tagPDPoint* point, const tagPDPoint* centre, double angle) {
  if (!point || !centre) return;
  // tagPDPoint belongs to the document data model; its layout is that of
  // tagGemIntPoint, so it is read and written as bytes.
  tagGemIntPoint p, c;
  std::memcpy(&p, static_cast<const void*>(point), sizeof p);
  std::memcpy(&c, static_cast<const void*>(centre), sizeof c);
  // p may serve as input and output at once because the coordinates are passed by value.
  if (!RotateAbout(p.x, p.y, c.x, c.y, angle, &p.x, &p.y)) return;
  std::memcpy(static_cast<void*>(point), &p, sizeof p);
}

tagPOINT MaximumPoint(const tagPOINT* points, int count) {
  if (!points) return tagPOINT{0, 0};
  tagPOINT lo, hi;
  gem::Extremes(points, count, &lo, &hi);
  return hi;
}

tagPOINT MinimumPoint(const tagPOINT* points, int count) {
  if (!points) return tagPOINT{0, 0};
  tagPOINT lo, hi;
  gem::Extremes(points, count, &lo, &hi);
  return lo;
}

int GetStartEndAngleOfArc(tagGemArc* arc, float* start, float* end) {
  if (!arc || !start || !end) return 0;
  if (arc->left > arc->right) {
    std::swap(arc->left, arc->right);
    arc->clockwise = !arc->clockwise;
  }
  if (arc->top > arc->bottom) {
    std::swap(arc->top, arc->bottom);
    arc->clockwise = !arc->clockwise;
  }
  // The exchanged points are stored in the arc while clockwise keeps its value, so a repeated call
  // on the same counter-clockwise arc exchanges them again.
  if (!arc->clockwise) {
    std::swap(arc->startX, arc->endX);
    std::swap(arc->startY, arc->endY);
  }
  double cx = arc->left + (static_cast<double>(arc->right) - arc->left) / 2.0;
  double cy = arc->top + (static_cast<double>(arc->bottom) - arc->top) / 2.0;
  // The last argument differs so that a direction of zero reads as 0 for the start and 360 for the
  // end. Two points straight right of the centre thus span a full turn.
  double s = gem::RadialAngle(arc->startX, arc->startY, cx, cy, 0.0);
  double e = gem::RadialAngle(arc->endX, arc->endY, cx, cy, 2 * M_PI);
  *start = static_cast<float>(s * 180 / M_PI);
  *end = static_cast<float>(e * 180 / M_PI);
  return 1;
}

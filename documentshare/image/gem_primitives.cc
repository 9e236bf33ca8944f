/*
 * Supplies the arithmetic that the outline code builds on: vector operations on doubles, and
 * point, line and polygon operations on 32-bit integers. Integer coordinates are widened before
 * differences or products are formed, and results return to 32 bits through the rounding and
 * saturating helpers in gem. Nothing is kept between calls. Arrays returned here come from
 * gem::AllocArray and belong to the caller, who releases them with std::free.
 */
#include "documentshare/image/gem_primitives.h"

#include <cmath>

#include "documentshare/image/gem_internal.h"

using gem::Wide;

double V2SquaredLength(const tagGemPoint* v) { return v ? v->x * v->x + v->y * v->y : 0.0; }

double V2Length(const tagGemPoint* v) { return std::sqrt(V2SquaredLength(v)); }

double V2Dot(const tagGemPoint* a, const tagGemPoint* b) {
  return a && b ? a->x * b->x + a->y * b->y : 0.0;
}

double V2DistanceBetween2Points(const tagGemPoint* a, const tagGemPoint* b) {
  if (!a || !b) return 0.0;
  double dx = a->x - b->x, dy = a->y - b->y;
  return std::sqrt(dx * dx + dy * dy);
}

tagGemPoint* V2Negate(tagGemPoint* v) {
  if (v) {
    v->x = -v->x;
    v->y = -v->y;
  }
  return v;
}

tagGemPoint* V2Normalize(tagGemPoint* v) {
  if (!v) return v;
  double len = V2Length(v);
  if (len != 0.0) {
    v->x /= len;
    v->y /= len;
  }
  return v;
}

tagGemPoint* V2Scale(tagGemPoint* v, double newLength) {
  if (!v) return v;
  double len = V2Length(v);
  if (len != 0.0) {
    // The length is held in a local because x changes before y is scaled. (3, 4) with a new length
    // of 10 becomes (6, 8); a negative length also reverses the vector.
    v->x *= newLength / len;
    v->y *= newLength / len;
  }
  return v;
}

tagGemPoint V2ScaleByRatio(const tagGemPoint* v, double ratio) {
  if (!v) return tagGemPoint{0, 0};
  return tagGemPoint{v->x * ratio, v->y * ratio};
}

tagGemPoint* V2Add(const tagGemPoint* a, const tagGemPoint* b, tagGemPoint* out) {
  if (!a || !b || !out) return nullptr;
  // out may be the same object as a or b, since each component is read before it is overwritten.
  out->x = a->x + b->x;
  out->y = a->y + b->y;
  return out;
}

double V2IntDistanceBetween2Points(const tagGemIntPoint* a, const tagGemIntPoint* b) {
  if (!a || !b) return 0.0;
  // A difference can need 33 bits and its square nearly 65, so the sum of squares is formed in
  // Wide rather than int64_t.
  Wide dx = int64_t{a->x} - b->x, dy = int64_t{a->y} - b->y;
  return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

tagGemIntPoint CalculateCenterPoint(const tagGemIntPoint* a, const tagGemIntPoint* b) {
  if (!a || !b) return tagGemIntPoint{0, 0};
  return tagGemIntPoint{gem::Halve(int64_t{a->x} + b->x), gem::Halve(int64_t{a->y} + b->y)};
}

tagGemIntPoint CalculateHitPoint(const tagGemIntPoint* from, const tagGemIntPoint* to, float distance) {
  if (!from || !to) return tagGemIntPoint{0, 0};
  double len = V2IntDistanceBetween2Points(from, to);
  if (len == 0.0) return *from;
  // From (0, 0) toward (30, 40) with distance 10, k is 0.2 and the result (6, 8). A distance above
  // len passes beyond `to`, and a negative one goes the other way.
  double k = distance / len;
  return tagGemIntPoint{gem::Round(from->x + static_cast<double>(int64_t{to->x} - from->x) * k),
                        gem::Round(from->y + static_cast<double>(int64_t{to->y} - from->y) * k)};
}

float CalculateDegree(const tagGemIntPoint* from, const tagGemIntPoint* to) {
  if (!from || !to) return 0.0f;
  int64_t dx = int64_t{to->x} - from->x, dy = int64_t{to->y} - from->y;
  // The axis cases come first so that dx is not zero in the division below. Two coinciding points
  // give pi.
  if (dy == 0) return from->x >= to->x ? static_cast<float>(M_PI) : 0.0f;
  if (dx == 0) return to->y < from->y ? static_cast<float>(3 * M_PI / 2) : static_cast<float>(M_PI / 2);
  // The absolute value makes theta an acute angle, which the tests below place in its quadrant: dx
  // = -1, dy = 1 gives pi/4 and then 3 pi/4.
  float theta = std::atan(std::fabs(static_cast<float>(dy) / static_cast<float>(dx)));
  if (dx > 0 && dy > 0) return theta;
  if (dx < 0 && dy > 0) return static_cast<float>(M_PI - theta);
  if (dx < 0) return static_cast<float>(M_PI + theta);
  return static_cast<float>(2 * M_PI - theta);
}

// Even codes are the axes and odd codes the diagonals, rising clockwise on the page from 1 at the
// lower right. (5, 5) around (10, 10) has both differences negative and gives 5.
int GetQuadrant(double px, double py, double cx, double cy) {
  double dx = px - cx, dy = py - cy;
  if (dx > 0) return dy > 0 ? 1 : dy < 0 ? 7 : 8;
  if (dx < 0) return dy > 0 ? 3 : dy < 0 ? 5 : 4;
  return dy < 0 ? 6 : 2;
}

namespace {

// Slope and intercept of the non-vertical line through p and q; the
// intercept's products are exact.
void SlopeIntercept(const tagGemIntPoint& p, const tagGemIntPoint& q, double* k, double* n) {
  // p.x and q.x must differ, or this divides by zero. For (1, 3) and (3, 7) the slope is 2 and the
  // intercept (3 * 3 - 1 * 7) / 2 = 1.
  double run = static_cast<double>(int64_t{q.x} - p.x);
  *k = static_cast<double>(int64_t{q.y} - p.y) / run;
  *n = static_cast<double>(Wide{q.x} * p.y - Wide{p.x} * q.y) / run;
}

}  // namespace

// Treats both inputs as endless lines, so the crossing may lie outside the given points. Vertical
// lines have no slope and take their own branches.
int CalculateCrossPoint(const tagGemIntPoint* a1, const tagGemIntPoint* a2, const tagGemIntPoint* b1,
                        const tagGemIntPoint* b2, tagGemIntPoint* out) {
  if (!a1 || !a2 || !b1 || !b2 || !out) return 0;
  bool aVertical = a1->x == a2->x, bVertical = b1->x == b2->x;
  double kA = 0, nA = 0, kB = 0, nB = 0;
  if (!aVertical) SlopeIntercept(*a1, *a2, &kA, &nA);
  if (!bVertical) SlopeIntercept(*b1, *b2, &kB, &nB);
  // y = x and y = -x + 4 give x = (4 - 0) / 2 = 2 and y = (1 * 4 + 1 * 0) / 2 = 2. Equal slopes
  // would divide by zero; there equal intercepts mean one shared line, and a2 stands for the
  // crossing.
  if (!aVertical && !bVertical) {
    if (kA == kB) {
      if (nA != nB) return 0;
      *out = *a2;
      return 1;
    }
    *out = tagGemIntPoint{gem::Round((nB - nA) / (kA - kB)), gem::Round((kA * nB - kB * nA) / (kA - kB))};
    return 1;
  }
  if (aVertical && !bVertical) {
    // Two equal points define no line, so there is nothing to cross.
    if (a1->y == a2->y) return 0;
    *out = tagGemIntPoint{a1->x, gem::Round(kB * a1->x + nB)};
    return 1;
  }
  if (!aVertical) {
    if (b1->y == b2->y) return 0;
    *out = tagGemIntPoint{b1->x, gem::Round(kA * b1->x + nA)};
    return 1;
  }
  // Both vertical: only a shared end-point y counts; the x positions are
  // not compared.
  if (a1->y == b1->y || a1->y == b2->y) {
    *out = tagGemIntPoint{a1->x, a1->y};
    return 1;
  }
  if (a2->y == b1->y || a2->y == b2->y) {
    *out = tagGemIntPoint{a1->x, a2->y};
    return 1;
  }
  return 0;
}

int CalculateMinDisPoint(const tagGemIntPoint* a, const tagGemIntPoint* b, const tagGemIntPoint* p,
                         tagGemIntPoint* out) {
  if (!a || !b || !p || !out) return 0;
  if (a->x == b->x) {
    *out = tagGemIntPoint{gem::Trunc((static_cast<double>(a->x) + b->x) / 2),
                          gem::Trunc((static_cast<double>(a->y) + b->y) / 2)};
    return 1;
  }
  double k, n;
  SlopeIntercept(*a, *b, &k, &n);
  // Projects p onto y = kx + n; the foot may lie beyond a or b. For the line through (0, 0) and
  // (10, 10) and p = (10, 0), k is 1, n is 0, d is 2 and the foot is (5, 5).
  double d = k * k + 1;
  *out = tagGemIntPoint{gem::Round((p->x + k * p->y - k * n) / d), gem::Round((k * k * p->y + k * p->x + n) / d)};
  return 1;
}

int LineIntersectEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, const tagGemIntPoint* p1,
                         const tagGemIntPoint* p2, tagGemIntPoint* out) {
  if (!p1 || !p2 || !out) return 0;
  if (left == right || top == bottom) return 0;
  double cx = (static_cast<double>(left) + right) / 2, cy = (static_cast<double>(top) + bottom) / 2;
  double a = (static_cast<double>(right) - left) / 2, b = (static_cast<double>(bottom) - top) / 2;
  int64_t dx = int64_t{p2->x} - p1->x, dy = int64_t{p2->y} - p1->y;
  double a2 = a * a, b2 = b * b;
  double ex = p1->x - cx, ey = p1->y - cy;
  // Putting p1 + t * (p2 - p1) into the ellipse equation gives qa * t^2 + qb * t + qc = 0. For a
  // circle of radius 10 about the origin and a line from (-20, 0) to (20, 0), the terms are 16,
  // -16 and 3, so t is 0.25 and 0.75 and x is -10 and 10.
  double qa = gem::Square(dx) / a2 + gem::Square(dy) / b2;
  double qb = 2 * (static_cast<double>(dx) * ex / a2 + static_cast<double>(dy) * ey / b2);
  double qc = ex * ex / a2 + ey * ey / b2 - 1;
  double disc = qb * qb - 4 * qa * qc;
  // qa is 0 when p1 and p2 coincide. The negated comparison also rejects a NaN discriminant.
  if (qa == 0 || !(disc >= 0)) return 0;
  auto at = [&](double t) {
    return tagGemIntPoint{gem::Round(p1->x + t * static_cast<double>(dx)),
                          gem::Round(p1->y + t * static_cast<double>(dy))};
  };
  if (disc == 0) {
    out[0] = at(-qb / (2 * qa));
    return 1;
  }
  double root = std::sqrt(disc);
  out[0] = at((-qb - root) / (2 * qa));
  out[1] = at((-qb + root) / (2 * qa));
  // The roots are ordered along p1 to p2, so a line running leftward needs the exchange. On a
  // vertical line both x are equal and the order along the line stays.
  if (out[1].x < out[0].x) {
    tagGemIntPoint t = out[0];
    out[0] = out[1];
    out[1] = t;
  }
  return 2;
}

tagGemIntPoint* CalculateParallelLine(const tagGemIntPoint* p1, const tagGemIntPoint* p2, float distance) {
  if (!p1 || !p2 || (p1->x == p2->x && p1->y == p2->y)) return nullptr;
  double len = V2IntDistanceBetween2Points(p1, p2);
  double s = static_cast<double>(int64_t{p2->y} - p1->y) / len;
  double c = static_cast<double>(int64_t{p2->x} - p1->x) / len;
  double d = distance;
  auto* line = gem::AllocArray<tagGemIntPoint>(2);
  if (!line) return nullptr;
  // (s, -c) is the unit normal. Travelling right from (0, 0) to (10, 0) with distance 5 gives (0,
  // -5) and (10, -5), which is up on the page.
  line[0] = tagGemIntPoint{gem::Round(p1->x + d * s), gem::Round(p1->y - d * c)};
  line[1] = tagGemIntPoint{gem::Round(p2->x + d * s), gem::Round(p2->y - d * c)};
  return line;
}

namespace {

bool Same(const tagGemIntPoint& a, const tagGemIntPoint& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// out is written only on a hit. The backward search can also hit index 0, so a return of 0 alone
// does not tell a miss from that hit.
int FindDiffPoint(const tagGemIntPoint* points, unsigned int count, tagGemIntPoint* out, unsigned char forward) {
  if (!points || !out || count == 0) return 0;
  if (forward) {
    for (unsigned int i = 1; i < count; ++i) {
      if (!Same(points[i], points[0])) {
        *out = points[i];
        return static_cast<int>(i);
      }
    }
    return 0;
  }
  // The signed 64-bit index lets a count of 1 start at -1 and skip the loop, where an unsigned one
  // would wrap.
  for (int64_t j = int64_t{count} - 2; j >= 0; --j) {
    if (!Same(points[j], points[count - 1])) {
      *out = points[j];
      return static_cast<int>(j);
    }
  }
  return 0;
}

tagGemIntPoint* FilterPoints(const tagGemIntPoint* points, unsigned int count, unsigned int* outCount) {
  if (!points || !outCount) return nullptr;
  *outCount = count;
  if (count == 0) return nullptr;  // there is no last point to keep
  // outCount already holds count here, so a null return can come with a non-zero count; callers
  // must test the pointer.
  auto* kept = gem::AllocArray<tagGemIntPoint>(count);
  if (!kept) return nullptr;
  unsigned int n = 0;
  // Keeps the last point of each run: A A B B becomes A B. The last and first points are not
  // compared, so a closing repeat of the first point survives.
  for (unsigned int j = 0; j + 1 < count; ++j)
    if (!Same(points[j], points[j + 1])) kept[n++] = points[j];
  kept[n++] = points[count - 1];
  *outCount = n;
  return kept;
}

int PolygonCentroid(const tagGemIntPoint* points, int count, int* cx, int* cy) {
  if (!points || !cx || !cy) return 0;
  // Two points enclose no area, so their midpoint is used instead.
  if (count == 2) {
    *cx = gem::Halve(int64_t{points[0].x} + points[1].x);
    *cy = gem::Halve(int64_t{points[0].y} + points[1].y);
    return 1;
  }
  // 128-bit sums: the products of two coordinates already need 64 bits.
  Wide s = 0, sx = 0, sy = 0;
  // j trails i and starts at the last point, which closes the polygon. s ends as twice the signed
  // area, hence the division by 3 * s below; the sign cancels, so either winding works. A 6 by 6
  // square at the origin gives s = 72, sx = 648 and cx = 3.
  for (int i = 0, j = count - 1; i < count; j = i++) {
    Wide w = Wide{points[j].x} * points[i].y - Wide{points[i].x} * points[j].y;
    s += w;
    sx += (Wide{points[i].x} + points[j].x) * w;
    sy += (Wide{points[i].y} + points[j].y) * w;
  }
  // Returns 1 without touching cx and cy, so callers need to set them beforehand, as CentreOf
  // does.
  if (s == 0) return 1;
  *cx = gem::Saturate(sx / (3 * s));
  *cy = gem::Saturate(sy / (3 * s));
  return 1;
}

void MiniBoundBox(const tagGemIntPoint* points, int count, tagGemIntPoint* origin, tagGemIntPoint* size) {
  if (!points || !origin || !size || count < 1) return;
  tagGemIntPoint lo, hi;
  // Both corners are found before origin and size are written. The width of a box can exceed 32
  // bits, which is why it is taken in 64 bits and saturated.
  gem::Extremes(points, count, &lo, &hi);
  *origin = lo;
  *size = tagGemIntPoint{gem::Saturate(int64_t{hi.x} - lo.x), gem::Saturate(int64_t{hi.y} - lo.y)};
}

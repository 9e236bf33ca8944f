/*
 * Fits cubic Beziers to a point list by least squares, splitting wherever one curve misses the
 * error bound. FitCurve sizes the output for the worst case, takes the end tangents from the
 * outermost point pairs and lets FitCubic work through a stack of spans. For each span, points get
 * parameters by chord length, a curve is solved for and its worst squared distance measured; a
 * near miss is refined with Newton steps, a larger one is split. Finished curves go to the shared
 * list without their last point, so spans must finish in left-to-right order and FitCurve adds the
 * final point.
 */
#include "documentshare/image/gem_fit.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "documentshare/image/gem_internal.h"
#include "documentshare/image/gem_primitives.h"

namespace {

// Rounds of refitting a near miss gets before it is split instead.
constexpr int kMaxIterations = 4;

tagGemPoint V2SubII(tagGemPoint a, tagGemPoint b) { return tagGemPoint{a.x - b.x, a.y - b.y}; }
tagGemPoint V2AddII(tagGemPoint a, tagGemPoint b) { return tagGemPoint{a.x + b.x, a.y + b.y}; }
tagGemPoint V2ScaleIII(tagGemPoint v, double s) { return tagGemPoint{v.x * s, v.y * s}; }

// Cubic Bernstein weights, which sum to 1 for every u; at u = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
double B0(double u) { return (1 - u) * (1 - u) * (1 - u); }
double B1(double u) { return 3 * u * (1 - u) * (1 - u); }
double B2(double u) { return 3 * u * u * (1 - u); }
double B3(double u) { return u * u * u; }

// The point of a Bezier of degree 1 to 3 at t (de Casteljau).
tagGemPoint BezierII(int degree, const tagGemPoint* v, double t) {
  tagGemPoint tmp[4];
  for (int i = 0; i <= degree; ++i) tmp[i] = v[i];
  for (int i = 1; i <= degree; ++i)
    for (int j = 0; j <= degree - i; ++j)
      tmp[j] = tagGemPoint{(1 - t) * tmp[j].x + t * tmp[j + 1].x, (1 - t) * tmp[j].y + t * tmp[j + 1].y};
  return tmp[0];
}

// v is a copy, so normalising it in place leaves the caller's vector alone.
tagGemPoint Unit(tagGemPoint v) { return *V2Normalize(&v); }

tagGemPoint ComputeLeftTangent(const tagGemPoint* d, int end) { return Unit(V2SubII(d[end + 1], d[end])); }
tagGemPoint ComputeRightTangent(const tagGemPoint* d, int end) { return Unit(V2SubII(d[end - 1], d[end])); }
// Averages the steps on both sides of c, so c needs a neighbour on each side. The result points
// back toward lower indices: for (0, 0), (1, 0), (2, 0) it is (-1, 0).
tagGemPoint ComputeCenterTangent(const tagGemPoint* d, int c) {
  tagGemPoint back = V2SubII(d[c - 1], d[c]), ahead = V2SubII(d[c], d[c + 1]);
  return Unit(tagGemPoint{(back.x + ahead.x) / 2, (back.y + ahead.y) / 2});
}

// Cumulative chord lengths, normalised to end at 1 unless the span is
// shorter than 0.01.
std::vector<double> ChordLengthParameterize(const tagGemPoint* d, int first, int last) {
  // Indexed from the start of the span, not of the input. Gaps of 3 and 1 give parameters 0, 0.75
  // and 1.
  std::vector<double> u(static_cast<size_t>(last - first + 1), 0.0);
  for (int i = first + 1; i <= last; ++i)
    u[i - first] = u[i - first - 1] + V2DistanceBetween2Points(&d[i], &d[i - 1]);
  double total = u[last - first];
  if (std::fabs(total) > 0.01)
    for (int i = first + 1; i <= last; ++i) u[i - first] /= total;
  return u;
}

struct Curve {
  tagGemPoint p[4];
};

// Least-squares inner control points along the fixed end tangents; the
// rows are per span, so a span of any length fits.
Curve GenerateBezier(const tagGemPoint* d, int first, int last, const std::vector<double>& u, tagGemPoint tHat1,
                     tagGemPoint tHat2) {
  // The end points and tangent directions are fixed, which leaves two unknowns, the distances
  // alphaL and alphaR along the tangents. The loop sums up their 2 by 2 normal equations.
  int m = last - first + 1;
  double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
  for (int i = 0; i < m; ++i) {
    tagGemPoint a0 = tHat1, a1 = tHat2;
    V2Scale(&a0, B1(u[i]));
    V2Scale(&a1, B2(u[i]));
    c00 += V2Dot(&a0, &a0);
    c01 += V2Dot(&a0, &a1);
    c11 += V2Dot(&a1, &a1);
    // The curve with both inner control points collapsed onto the ends; what is left in tmp is
    // what the tangent terms have to make up.
    tagGemPoint fit = V2AddII(V2AddII(V2ScaleIII(d[first], B0(u[i])), V2ScaleIII(d[first], B1(u[i]))),
                              V2AddII(V2ScaleIII(d[last], B2(u[i])), V2ScaleIII(d[last], B3(u[i]))));
    tagGemPoint tmp = V2SubII(d[first + i], fit);
    x0 += V2Dot(&a0, &tmp);
    x1 += V2Dot(&a1, &tmp);
  }
  double c10 = c01;
  double det = c00 * c11 - c10 * c01;
  double detC0X = c00 * x1 - c01 * x0;
  double detXC1 = x0 * c11 - x1 * c01;
  // A singular system gets a tiny determinant in place of 0. If that is 0 too, the alphas stay 0
  // and the fallback below applies.
  if (det == 0) det = c00 * c11 * 1e-11;
  double alphaL = 0, alphaR = 0;
  if (det != 0) {
    alphaL = detXC1 / det;
    alphaR = detC0X / det;
  }
  Curve c;
  c.p[0] = d[first];
  c.p[3] = d[last];
  // NaN alphas fall back as well.
  if (!(alphaL >= 1e-6) || !(alphaR >= 1e-6)) {
    // Both tangents point into the span, so a negative alpha would put a control point behind its
    // end. A third of the chord is used instead: ends 9 apart give handles of 3.
    double dist = V2DistanceBetween2Points(&d[last], &d[first]) / 3;
    alphaL = alphaR = dist;
  }
  c.p[1] = V2AddII(c.p[0], V2ScaleIII(tHat1, alphaL));
  c.p[2] = V2AddII(c.p[3], V2ScaleIII(tHat2, alphaR));
  return c;
}

// Largest squared distance of the interior points to the curve, and where.
double ComputeMaxError(const tagGemPoint* d, int first, int last, const Curve& c, const std::vector<double>& u,
                       int* split) {
  // Starts inside the span: with every distance NaN it stays the split.
  *split = first + (last - first + 1) / 2;
  // The split has to lie strictly inside the span, or splitting would not shorten it. Among equal
  // distances the last point wins.
  double maxDist = 0;
  for (int i = first + 1; i < last; ++i) {
    tagGemPoint diff = V2SubII(BezierII(3, c.p, u[i - first]), d[i]);
    double dist = V2SquaredLength(&diff);
    if (dist >= maxDist) {
      maxDist = dist;
      *split = i;
    }
  }
  return maxDist;
}

// One Newton step toward the parameter where the offset from p is perpendicular to the curve, that
// is, where (Q(u) - p) . Q'(u) is 0. q1 and q2 are the control points of the first and second
// derivatives. The result is not clamped to 0..1.
double NewtonRaphsonRootFind(const Curve& q, tagGemPoint p, double u) {
  tagGemPoint q1[3], q2[2];
  for (int i = 0; i < 3; ++i) q1[i] = V2ScaleIII(V2SubII(q.p[i + 1], q.p[i]), 3);
  for (int i = 0; i < 2; ++i) q2[i] = V2ScaleIII(V2SubII(q1[i + 1], q1[i]), 2);
  tagGemPoint qu = BezierII(3, q.p, u), q1u = BezierII(2, q1, u), q2u = BezierII(1, q2, u);
  tagGemPoint off = V2SubII(qu, p);
  double numerator = V2Dot(&off, &q1u);
  double denominator = V2Dot(&q1u, &q1u) + V2Dot(&off, &q2u);
  if (denominator == 0) return u;  // no step to take
  return u - numerator / denominator;
}

std::vector<double> Reparameterize(const tagGemPoint* d, int first, int last, const std::vector<double>& u,
                                   const Curve& c) {
  std::vector<double> out(u.size());
  for (int i = first; i <= last; ++i) out[i - first] = NewtonRaphsonRootFind(c, d[i], u[i - first]);
  return out;
}

int OutputControlPoints(const Curve& c, int count, tagGemPointList* list) {
  // There is no bounds check here; the capacity computed in FitCurve has to cover every write.
  for (int i = 0; i < count; ++i) list->points[list->count++] = c.p[i];
  return count;
}

// Both indices are inclusive and neighbouring spans share their split point. tHat1 points forward
// from first and tHat2 backward from last.
struct Span {
  int first, last;
  tagGemPoint tHat1, tHat2;
};

// Fits spans left to right; a span that misses the bound is split at its
// worst point, the left part fitted first. An explicit stack keeps long
// inputs off the call stack.
void FitCubic(const tagGemPoint* d, int first, int last, tagGemPoint tHat1, tagGemPoint tHat2, double error,
              tagGemPointList* list) {
  std::vector<Span> todo{{first, last, tHat1, tHat2}};
  const double iterationError = error * error;
  while (!todo.empty()) {
    Span s = todo.back();
    todo.pop_back();
    Curve c;
    // Two points leave nothing between them to measure, so the span is accepted whatever the
    // error. This also ends the splitting when error is 0 and no longer span can pass.
    if (s.last - s.first + 1 == 2) {
      double dist = V2DistanceBetween2Points(&d[s.last], &d[s.first]) / 3;
      c.p[0] = d[s.first];
      c.p[3] = d[s.last];
      c.p[1] = V2AddII(c.p[0], V2ScaleIII(s.tHat1, dist));
      c.p[2] = V2AddII(c.p[3], V2ScaleIII(s.tHat2, dist));
      OutputControlPoints(c, 3, list);
      continue;
    }
    std::vector<double> u = ChordLengthParameterize(d, s.first, s.last);
    c = GenerateBezier(d, s.first, s.last, u, s.tHat1, s.tHat2);
    int split = 0;
    double maxError = ComputeMaxError(d, s.first, s.last, c, u, &split);
    bool fitted = maxError < error;
    // Only misses below the square of the bound are refined: with error 4, a result of 10 is
    // refined and one of 20 is split at once. For an error up to 1 this range is empty.
    if (!fitted && maxError < iterationError) {
      for (int i = 0; i < kMaxIterations && !fitted; ++i) {
        u = Reparameterize(d, s.first, s.last, u, c);
        c = GenerateBezier(d, s.first, s.last, u, s.tHat1, s.tHat2);
        maxError = ComputeMaxError(d, s.first, s.last, c, u, &split);
        fitted = maxError < error;
      }
    }
    if (fitted) {
      OutputControlPoints(c, 3, list);
      continue;
    }
    // Both parts use the same tangent line at the split, in opposite directions, so the two curves
    // meet there without a corner.
    tagGemPoint centre = ComputeCenterTangent(d, split);
    tagGemPoint back = centre;
    V2Negate(&back);
    // The right part goes in first so that the left one is popped next, which keeps the output in
    // point order.
    todo.push_back(Span{split, s.last, back, s.tHat2});
    todo.push_back(Span{s.first, split, s.tHat1, centre});
  }
}

}  // namespace

// The array comes from malloc and passes to the caller. *count is set to 0 for unusable points but
// left untouched when memory runs out.
tagGemPoint* FitCurve(const tagGemPoint* points, int n, double error, int* count) {
  if (!points || n < 2) {
    if (count) *count = 0;
    return nullptr;
  }
  if (!count) return nullptr;
  // The worst case is one curve per pair of neighbours, 3 points each, plus the final point: 5
  // input points need 13.
  size_t capacity = 3 * (static_cast<size_t>(n) - 1) + 1;
  // The list keeps its capacity and count in int32_t.
  if (capacity > INT32_MAX) return nullptr;
  auto* out = gem::AllocArray<tagGemPoint>(capacity);
  if (!out) return nullptr;
  tagGemPointList list{out, static_cast<int32_t>(capacity), 0};
  try {
    // The left tangent reads points[1] and the right one points[n - 2], hence the minimum of 2
    // points.
    FitCubic(points, 0, n - 1, ComputeLeftTangent(points, 0), ComputeRightTangent(points, n - 1), error, &list);
  } catch (const std::bad_alloc&) {
    std::free(out);
    return nullptr;
  }
  // Closes the chain with the end that each curve leaves out; k curves have written 3k points, so
  // the count becomes 3k + 1.
  list.points[list.count] = points[n - 1];
  *count = list.count + 1;
  return out;
}

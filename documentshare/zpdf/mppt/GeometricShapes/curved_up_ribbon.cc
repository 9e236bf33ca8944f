#include "documentshare/zpdf/mppt/GeometricShapes/banner_shapes.h"

#include <algorithm>

#include "documentshare/image/gem_bezier_math.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

float CurvedUpRibbon::GetAdj1() { return AdjustAt(*this, 1); }
float CurvedUpRibbon::GetAdj2() { return AdjustAt(*this, 2); }

namespace {

constexpr int32_t kFlatteningRoom = 50;  // points

// The lower edge flattened: a buffer of the allocator's that is freed on
// every way out.
class Flattening {
 public:
  Flattening() : points_(static_cast<tagGemIntPoint*>(PDAllocMem(kFlatteningRoom * sizeof(tagGemIntPoint)))) {}
  ~Flattening() { PDFreeMem(points_); }
  Flattening(const Flattening&) = delete;
  Flattening& operator=(const Flattening&) = delete;

  // False when there is no buffer, its growth failed or nothing came out.
  bool Run(const tagGemPoint (&control)[3]) {
    if (points_ == nullptr) return false;
    BezierToPolygon(control, &count_, 0.1f, &points_);
    return points_ != nullptr && count_ > 0;
  }
  int32_t Count() const { return count_; }
  // The point n - i - 1, the index held inside the curve: adjust values
  // outside the usual range (or NaN) would reach outside it.
  Point FromEnd(int32_t i) const {
    const int64_t index = std::clamp<int64_t>(int64_t{count_} - i - 1, 0, int64_t{count_} - 1);
    return Point(points_[index].x, points_[index].y);
  }

 private:
  tagGemIntPoint* points_;
  int32_t count_ = 0;
};

// The cubic segment from s to t with its first control point on s and the
// second level with t at the middle x.
void Curve(const Point& s, const Point& t, Point (&out)[4]) {
  out[0] = s;
  out[1] = s;
  out[2] = Pt((int64_t{s.x} + t.x) / 2, t.y);
  out[3] = t;
}

}  // namespace

bool CurvedUpRibbon::MakePaths() {
  const GeometricProperty& p = *GetGemProp();
  const int64_t l = p.rect.left, t = p.rect.top, w = p.rect.width, h = p.rect.height, b = t + h;
  const int64_t cx = p.center.x;
  const float a1 = GetAdj1();
  const float a2 = GetAdj2();
  const double adj0 = AdjustAt(*this, 0);
  const int64_t rise = RoundFloatProduct(h, a2);                // the arch's rise
  const int64_t band = RoundFloatProduct(h, 1.0f - a1 - a2);    // the band's thickness
  const int64_t w1 = RoundToInt((0.374815 - adj0) * static_cast<double>(w) * 2);
  const int64_t w2 = RoundToInt((0.5 - adj0) * static_cast<double>(w) * 2);
  if (w2 == 0) return false;
  const int64_t tail = RoundToInt(static_cast<double>(static_cast<float>(h) * (1.0f - a2) - static_cast<float>(band)));
  const Point a0 = Pt(l, b - tail);
  const Point b0 = Pt(l, b);
  const Point notch =
      Pt(l + (w >> 3), RoundToInt(static_cast<double>(static_cast<float>((int64_t{a0.y} + b0.y) >> 1) -
                                                       (a2 / 2.0f) * static_cast<float>(tail))));

  Flattening lower;
  const tagGemPoint control[3] = {{static_cast<double>(b0.x), static_cast<double>(b0.y)},
                                  {static_cast<double>((l + cx) >> 1), static_cast<double>(b - rise)},
                                  {static_cast<double>(cx), static_cast<double>(b - rise)}};
  if (!lower.Run(control)) return false;
  const float n = static_cast<float>(lower.Count());
  const int32_t i1 = TruncToInt(static_cast<double>(static_cast<float>(w1) / static_cast<float>(w) * n));
  const int32_t i2 = TruncToInt(static_cast<double>(static_cast<float>(w2) / static_cast<float>(w) * n));
  const Point fold = lower.FromEnd(i1);
  const Point side = lower.FromEnd(i2);

  const Point e = Pt(cx - w1 / 2, fold.y);              // the fold's inner corner
  const Point lo = Pt(side.x, int64_t{side.y} - tail);  // the tail's top meets the band
  const Point m = Pt(lo.x, int64_t{lo.y} - band);       // the band's outer top corner
  const Point top = Pt(cx, t);
  const Point o = Pt(e.x, int64_t{e.y} - band);
  const Point pm = Pt(cx, b - rise - band);
  const Point q5 = Pt(m.x, int64_t{m.y} + tail);
  Point z1[4], z2[4], z3[4], z4[4], z5[4];
  Curve(b0, e, z1);
  Curve(a0, lo, z2);
  Curve(m, top, z3);
  Curve(o, pm, z4);
  Curve(q5, o, z5);

  auto body = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(body)) return false;
  auto leftFold = NewShapePath(*this, PathFillDarken, PathStrokeNoHead);
  auto rightFold = NewShapePath(*this, PathFillDarken, PathStrokeNoHead);
  if (!CheckPath(leftFold) || !CheckPath(rightFold)) return false;
  Path u = ScratchPath(*this);
  if (!u.Valid()) return false;

  // The left half: from the top's middle down the band, along the tail,
  // through the notch and back along the arched lower edge.
  u.AddBeziers(z3, 4);
  u.Reverse();
  body->AddPath(&u, 1);
  u.Reset();
  u.AddBeziers(z2, 4);
  u.Reverse();
  body->AddPath(&u, 1);
  body->AddLine(a0, notch);
  body->AddLine(notch, b0);
  body->AddBeziers(z1, 4);
  body->AddBeziers(z4, 4);
  // The right half: all of that mirrored and run back to the top.
  u.Reset();
  u.AddPath(body.get(), 1);
  u.Transform(p.center, 1, 0, 0);
  u.Reverse();
  body->AddPath(&u, 1);
  // The band's sides in front of the tails.
  u.Reset();
  u.AddLine(m, q5);
  body->AddPath(&u, 0);
  u.Transform(p.center, 1, 0, 0);
  body->AddPath(&u, 0);

  leftFold->AddLines(&e, 1);
  leftFold->AddBeziers(z5, 4);
  u.Reset();
  u.AddPath(leftFold.get(), 1);
  u.Transform(p.center, 1, 0, 0);
  rightFold->AddPath(&u, 1);

  AddPath(body);
  AddPath(leftFold);
  AddPath(rightFold);
  Transform();
  return true;
}

}  // namespace pd_geometric

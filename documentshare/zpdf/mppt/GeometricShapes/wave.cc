#include "documentshare/zpdf/mppt/GeometricShapes/banner_shapes.h"

#include <cstdlib>

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

long Wave::GetHorizonOffset() {
  return RoundToInt((static_cast<double>(AdjustAt(*this, 1)) - 0.5) * 2 * GetGemProp()->rect.width);
}

long Wave::GetWaveLength() { return Sat(int64_t{GetGemProp()->rect.width} - std::labs(GetHorizonOffset())); }

// Four quarter segments, each with one control point on a key point and
// the other level with the crest or trough at the middle x.
std::vector<Point> Wave::GetWavePoints(const Point* k) {
  auto mid = [](const Point& a, const Point& b) { return Pt((int64_t{a.x} + b.x) / 2, b.y); };
  return {k[0], k[0], mid(k[0], k[1]), k[1], Pt((int64_t{k[1].x} + k[2].x) / 2, k[1].y), k[2], k[2],
          k[2], mid(k[2], k[3]), k[3], Pt((int64_t{k[3].x} + k[4].x) / 2, k[3].y), k[4], k[4]};
}

bool Wave::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int64_t g = GetHorizonOffset();
  const int64_t a = RoundFloatProduct(r.height, AdjustAt(*this, 0));  // amplitude
  const int64_t len = GetWaveLength();
  // The edge shifted left starts at the box's left.
  const int64_t x0 = g < 0 ? int64_t{r.left} - g : r.left;
  const int64_t t = r.top;
  const Point keys[5] = {Pt(x0, t + a), Pt(x0 + len / 4, t), Pt(x0 + len / 2, t + a), Pt(x0 + (3 * len) / 4, t + 2 * a),
                         Pt(x0 + len, t + a)};
  const std::vector<Point> chain = GetWavePoints(keys);
  if (chain.empty()) return false;
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  Path scratch = ScratchPath(*this);
  if (!CheckPath(path) || !scratch.Valid()) return false;
  scratch.AddBeziers(chain.data(), static_cast<long>(chain.size()));
  path->AddPath(&scratch, 1);
  scratch.Translate(static_cast<long>(g), static_cast<long>(int64_t{r.height} - 2 * a));
  scratch.Reverse();
  path->AddPath(&scratch, 1);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric

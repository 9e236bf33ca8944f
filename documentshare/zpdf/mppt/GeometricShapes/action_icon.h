// The icon square of an action button: side s, the smaller side of the
// bevel's face (negative for a crossed-over face, which turns the icon
// half a turn), centred on the shape's centre point.
#pragma once

#include <cmath>

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

namespace pd_geometric {

struct IconFactor {
  double fx;
  double fy;
};

class IconFrame {
 public:
  explicit IconFrame(Bevel& button) {
    Rect face;
    button.GetFaceRect(face);
    s = SmallerSide(face);
    cx = button.GetGemProp()->center.x;
    cy = button.GetGemProp()->center.y;
  }
  // rnd(f × s), the product in double precision.
  int64_t Offset(double f) const { return RoundToInt(f * static_cast<double>(s)); }
  int32_t X(double f) const { return Sat(cx + Offset(f)); }
  int32_t Y(double f) const { return Sat(cy + Offset(f)); }
  Point At(const IconFactor& f) const { return Point(X(f.fx), Y(f.fy)); }
  // Every point of a factor table, in order.
  template <size_t N>
  void Place(const IconFactor (&table)[N], Point (&out)[N]) const {
    for (size_t i = 0; i < N; ++i) out[i] = At(table[i]);
  }

  int64_t s = 0;
  int64_t cx = 0;
  int64_t cy = 0;
};

// Mirrors a shape's last path, the icon, about the centre's x.
inline bool MirrorIcon(Shape& shape) {
  if (shape.GetPathCount() == 0) return false;
  shape.GetPath(static_cast<long>(shape.GetPathCount()) - 1)->Transform(shape.GetGemProp()->center, 1, 0, 0);
  return true;
}

}  // namespace pd_geometric

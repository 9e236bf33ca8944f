#include "documentshare/zpdf/mppt/GeometricShapes/figure_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

namespace {

// One point about the centre: x = fx × w and y = fy × h, each rounded.
struct Factor {
  double fx;
  double fy;
};

}  // namespace

bool Sun::MakePaths() {
  const GeometricProperty& p = *GetGemProp();
  const double w = p.rect.width;
  const double h = p.rect.height;
  const double a = AdjustAt(*this, 0);
  const double d = a - 0.5;
  const double e = 0.5 - a;
  // The body's four extremes, then each ray as tip and two base corners.
  const Factor table[28] = {
      {0, d * h},  // body
      {d * w, 0},
      {0, e * h},
      {e * w, 0},
      {0, -0.5 * h},  // top ray
      {d * 0.2857 * w, d * 1.1943 * h},
      {e * 0.2857 * w, d * 1.1943 * h},
      {-0.3528 * w, -0.3528 * h},  // upper left
      {d * 1.0457 * w, d * 0.64 * h},
      {d * 0.64 * w, d * 1.0457 * h},
      {-0.5 * w, 0},  // left
      {d * 1.1943 * w, e * 0.2857 * h},
      {d * 1.1943 * w, d * 0.2857 * h},
      {-0.3528 * w, 0.3528 * h},  // lower left
      {d * 0.64 * w, e * 1.0457 * h},
      {d * 1.0457 * w, e * 0.64 * h},
      {0, 0.5 * h},  // bottom
      {e * 0.2857 * w, e * 1.1943 * h},
      {d * 0.2857 * w, e * 1.1943 * h},
      {0.3528 * w, 0.3528 * h},  // lower right
      {e * 1.0457 * w, e * 0.64 * h},
      {e * 0.64 * w, e * 1.0457 * h},
      {0.5 * w, 0},  // right
      {e * 1.1943 * w, d * 0.2857 * h},
      {e * 1.1943 * w, e * 0.2857 * h},
      {0.3528 * w, -0.3528 * h},  // upper right
      {e * 0.64 * w, d * 1.0457 * h},
      {e * 1.0457 * w, d * 0.64 * h},
  };
  Point pts[28];
  for (int i = 0; i < 28; ++i) pts[i] = Point(RoundToInt(table[i].fx), RoundToInt(table[i].fy));
  MoveBy(pts, 28, p.center.x, p.center.y);
  const Rect body = Box(pts[1].x, pts[0].y, int64_t{pts[3].x} - pts[1].x, int64_t{pts[2].y} - pts[0].y);

  auto sun = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(sun)) return false;
  Path scratch = ScratchPath(*this);
  scratch.AddEllipse(body);
  sun->AddPath(&scratch, 0);
  for (int i = 4; i < 28; i += 3) {
    scratch.Reset();
    scratch.AddPolygon(&pts[i], 3);
    sun->AddPath(&scratch, 0);
  }
  return AddPath(sun);
}

}  // namespace pd_geometric

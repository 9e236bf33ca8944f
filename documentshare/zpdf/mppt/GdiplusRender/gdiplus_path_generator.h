// The renderer's curve point generator for the preset geometry: it makes no
// points, so ellipses and arcs stay as segment records in the outlines and
// the path conversion draws them as true curves.
#pragma once

#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace GdiplusRender {

class GdiplusPathGenerator : public pd_geometric::PathGenerator {
 public:
  ~GdiplusPathGenerator() override = default;
  // No points; false.
  bool MakeArcPoints(const pd_geometric::Rect& box, float start, float sweep, pd_geometric::Point*& points,
                     unsigned char*& types) override;
  bool MakeEllipsePoints(const pd_geometric::Rect& box, pd_geometric::Point*& points,
                         unsigned char*& types) override;
  // Leaves the point as the caller set it; true.
  bool GetPointInEllipseByAnlge(pd_geometric::Rect& box, float angle, pd_geometric::Point& point) override;
};

}  // namespace GdiplusRender

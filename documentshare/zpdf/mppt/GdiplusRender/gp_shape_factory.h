// The painter class of an autoshape type.
#pragma once

#include <memory>

#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"

namespace GdiplusRender {

class CShapeFactory {
 public:
  // A new painter holding the shape's outlines, or null for types without
  // one (below 1, 108, 137 to 223, above 225).
  static std::unique_ptr<CShape> MakeShape(int type, tagShapeDrawingProperty& property,
                                           const pd_geometric::Shape* shape);
};

}  // namespace GdiplusRender

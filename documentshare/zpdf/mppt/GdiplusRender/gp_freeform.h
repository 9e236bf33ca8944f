// Free-drawn outlines: a stand-in until the freeform painter exists. It
// keeps no outline, so it paints nothing.
#pragma once

#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"

namespace GdiplusRender {

class CFreeform : public CShape {
 public:
  // A freeform stream of count points and marks, read during the call.
  CFreeform(tagShapeDrawingProperty& property, unsigned long count, tagPOINT* points, long* marks);
};

}  // namespace GdiplusRender

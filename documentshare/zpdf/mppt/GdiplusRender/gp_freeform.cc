#include "documentshare/zpdf/mppt/GdiplusRender/gp_freeform.h"

namespace GdiplusRender {

CFreeform::CFreeform(tagShapeDrawingProperty& property, unsigned long, tagPOINT*, long*) : CShape(property, nullptr) {}

}  // namespace GdiplusRender

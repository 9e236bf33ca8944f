// The shape's private format copies while it animates.
#include "documentshare/zpdf/pdcore/pd_shape.h"

void CPDShape::ScaleLine(float, float) {}

void CPDShape::ScaleFill(float, float) {}

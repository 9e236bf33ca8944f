/*
 * Declines to make arc or ellipse points, leaving the output pointers unset so there is nothing to
 * free, yet reports success for a single ellipse point without computing it.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/gdiplus_path_generator.h"

namespace GdiplusRender {

bool GdiplusPathGenerator::MakeArcPoints(const pd_geometric::Rect&, float, float, pd_geometric::Point*&,
                                         unsigned char*&) {
  return false;
}

bool GdiplusPathGenerator::MakeEllipsePoints(const pd_geometric::Rect&, pd_geometric::Point*&, unsigned char*&) {
  return false;
}

bool GdiplusPathGenerator::GetPointInEllipseByAnlge(pd_geometric::Rect&, float, pd_geometric::Point&) {
  return true;
}

}  // namespace GdiplusRender

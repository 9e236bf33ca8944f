// Gradient fills: stand-ins until the gradient painters exist; each paints
// nothing and answers 0.
#include "documentshare/zpdf/mppt/GdiplusRender/pd_gdiplus_pen.h"

int CPDGdiplusObjFactory::createGradientBrush(CGContext*, tagPOINT, tagSIZE, float, const tagPOINT&,
                                              const tagPDPptGradientFill&, const GdiplusRender::CGPath*) {
  return 0;
}
int CPDGdiplusObjFactory::createGradientExBrush(CGContext*, tagPOINT, tagSIZE, float, const tagPOINT&,
                                                const tagPDPptGradientFillEx&, const GdiplusRender::CGPath*) {
  return 0;
}
int CPDGdiplusObjFactory::createXmlGradientBrush(CGContext*, tagPOINT, tagSIZE, float, const tagPOINT&,
                                                 const tagPDPptXMLGradFill&, const GdiplusRender::CGPath*, int) {
  return 0;
}

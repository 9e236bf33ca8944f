#include "documentshare/zpdf/mppt/GdiplusRender/gp_shadow.h"

namespace GdiplusRender {

bool HasOuterShadow(const tagPDPptShadowFormat& shadow) {
  return shadow.xml.present != 0 && shadow.xml.kind == '0';
}
bool HasInnerShadow(const tagPDPptShadowFormat& shadow) {
  return shadow.xml.present != 0 && shadow.xml.kind == '1';
}
bool HasPrstShadow(const tagPDPptShadowFormat& shadow) {
  return shadow.type != kPptNone && shadow.type != 255 && shadow.xml.present == 0;
}

int GdiplusFillPathShadow(CGContext*, tagPOINT, tagSIZE, const tagPDPptFillFormat&, const tagPDPptShadowFormat&,
                          float, const tagPOINT&, unsigned char, unsigned char, const CGPath*) {
  return 1;
}
int GdiplusFillPathShadow(GraphicContext*, tagPOINT, tagSIZE, const tagPDPptFillFormat&,
                          const tagPDPptShadowFormat&, float, const tagPOINT&, unsigned char, unsigned char,
                          const CGPath*) {
  return 1;
}
int GdiplusStrokePathShdow(CGContext*, tagPOINT, tagSIZE, const tagPDPptLineFormat&, const tagPDPptShadowFormat&,
                           float, const tagPOINT&, unsigned char, unsigned char, const CGPath*) {
  return 1;
}
int GdiplusStrokePathShdow(GraphicContext*, tagPOINT, tagSIZE, const tagPDPptLineFormat&,
                           const tagPDPptShadowFormat&, float, const tagPOINT&, unsigned char, unsigned char,
                           const CGPath*) {
  return 1;
}
int RenderPrstShadow(CGContext*, tagPOINT, tagSIZE, const tagPDPptFillFormat&, const tagPDPptLineFormat&,
                     const tagPDPptShadowFormat&, float, const tagPOINT&, unsigned char, unsigned char,
                     const CGPath*) {
  return 1;
}
int RenderPrstShadow(GraphicContext*, tagPOINT, tagSIZE, const tagPDPptFillFormat&, const tagPDPptLineFormat&,
                     const tagPDPptShadowFormat&, float, const tagPOINT&, unsigned char, unsigned char,
                     const CGPath*) {
  return 1;
}

}  // namespace GdiplusRender

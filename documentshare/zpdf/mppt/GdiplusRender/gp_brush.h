// The picture side of the brush factory: the working pixel buffer's
// effects, the stretch rectangle of a fill rectangle.
#pragma once

#include "documentshare/zpdf/mppt/GdiplusRender/pd_gdiplus_pen.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"

namespace GdiplusRender {

enum EffectType : int {
  kEffectBlackWhite = 0,
  kEffectGrayscale = 1,
  kEffectDuotone = 2,
  kEffectColorMatrix = 4,
  kEffectTransparentColor = 6,
  kEffectAlphaScale = 7,
};

// Rows i (inputs blue, green, red, alpha, 1 x 255), columns k (outputs in
// the same order).
struct tagFloatColorMatrix {
  float m[5][5];
};

// Changes a buffer of width x height pixels, 4 bytes each (red, green,
// blue, alpha not premultiplied), in place; 1. The table is not used.
int ProcessBitmap(int width, int height, unsigned char* pixels, unsigned char* table, EffectType effect,
                  unsigned long colour1, unsigned long colour2, float amount, tagFloatColorMatrix* matrix);

// The part of the box the fill rectangle's four percentages leave; 1.
int getStretchRect(const tagPOINT& position, const tagSIZE& size, const tagPDPptFillRect& fillRect,
                   platform::gfx::Rect& out);
int handleStretch(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptFillRect& fillRect,
                  platform::gfx::Rect& out);

}  // namespace GdiplusRender

namespace GdiplusRender {
// Whether a picture fill's adjustments (transparency, transparent colour,
// brightness, contrast, effect) change its pixels.
bool NeedsPixelProcessing(const tagPDPptXMLPicFill& fill);
}  // namespace GdiplusRender

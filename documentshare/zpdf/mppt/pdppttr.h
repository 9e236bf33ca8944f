// Transparency bitmaps of the older autoshape painter: the 8 x 8 dither
// cells of coverage 0..64 and the transparent region fill with its three
// workers, which draw nothing.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"

class GraphicContext;
// The region record a transparent fill receives; never read.
struct OpaqueRgnHandle;

namespace pdpptwin {

// The cell of level 0..64 as 8 row bytes, one bit a dot, level bits set;
// PDAllocMem, the caller frees it. Null above 64 or without memory.
unsigned char* CreateTransPackedDIB(unsigned long level);

// Modes 0, 1 and 3 dither, 2 blends by alpha; 0 above 3.
int TransparentFill(GraphicContext* gc, OpaqueRgnHandle* region, tagPOINT origin, tagSIZE size,
                    RGBColor color, float transparency, unsigned char mode);
// 1; draws nothing.
int TransparentFillDither(GraphicContext* gc, OpaqueRgnHandle* region, tagPOINT origin, tagSIZE size,
                          RGBColor color, float transparency);
// 0; draws nothing.
int TransparentFillMask(GraphicContext* gc, OpaqueRgnHandle* region, tagPOINT origin, tagSIZE size,
                        RGBColor color, float transparency);
// 1; draws nothing.
int TransparentFillAlpha(GraphicContext* gc, OpaqueRgnHandle* region, tagPOINT origin, tagSIZE size,
                         RGBColor color, float transparency);

}  // namespace pdpptwin

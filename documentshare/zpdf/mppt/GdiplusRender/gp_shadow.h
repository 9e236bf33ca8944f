// Which shadow a shape has, and the painters of shadows and preset shadows
// of one outline.
#pragma once

#include "documentshare/zpdf/mppt/GdiplusRender/pd_gdiplus_pen.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_line_cap.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "documentshare/zpdf/pddata/pd_type.h"

class GraphicContext;

namespace GdiplusRender {

// A described shadow ("0" outer, "1" inner) takes precedence over a preset
// kind.
bool HasOuterShadow(const tagPDPptShadowFormat& shadow);
bool HasInnerShadow(const tagPDPptShadowFormat& shadow);
bool HasPrstShadow(const tagPDPptShadowFormat& shadow);

// Stand-ins until the shadow painters exist: each draws nothing and
// answers 1.
int GdiplusFillPathShadow(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                          const tagPDPptShadowFormat& shadow, float rotation, const tagPOINT& centre,
                          unsigned char flipH, unsigned char flipV, const CGPath* path);
int GdiplusFillPathShadow(GraphicContext* gc, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                          const tagPDPptShadowFormat& shadow, float rotation, const tagPOINT& centre,
                          unsigned char flipH, unsigned char flipV, const CGPath* path);
int GdiplusStrokePathShdow(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptLineFormat& line,
                           const tagPDPptShadowFormat& shadow, float rotation, const tagPOINT& centre,
                           unsigned char flipH, unsigned char flipV, const CGPath* path);
int GdiplusStrokePathShdow(GraphicContext* gc, tagPOINT position, tagSIZE size, const tagPDPptLineFormat& line,
                           const tagPDPptShadowFormat& shadow, float rotation, const tagPOINT& centre,
                           unsigned char flipH, unsigned char flipV, const CGPath* path);
int RenderPrstShadow(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                     const tagPDPptLineFormat& line, const tagPDPptShadowFormat& shadow, float rotation,
                     const tagPOINT& centre, unsigned char flipH, unsigned char flipV, const CGPath* path);
int RenderPrstShadow(GraphicContext* gc, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                     const tagPDPptLineFormat& line, const tagPDPptShadowFormat& shadow, float rotation,
                     const tagPOINT& centre, unsigned char flipH, unsigned char flipV, const CGPath* path);

}  // namespace GdiplusRender

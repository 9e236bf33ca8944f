// Which shadow a shape has, and the painters of described and preset
// shadows of one outline. Shadows have hard edges: the outline is placed
// with its shape, then scaled and skewed about an alignment point and moved
// by the distance, all on its points (a scale of 0 flattens it).
#pragma once

#include <optional>
#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/pd_gdiplus_pen.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_line_cap.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class GraphicContext;

namespace GdiplusRender {

// A described shadow ("0" outer, "1" inner) takes precedence over a preset
// kind.
bool HasOuterShadow(const tagPDPptShadowFormat& shadow);
bool HasInnerShadow(const tagPDPptShadowFormat& shadow);
bool HasPrstShadow(const tagPDPptShadowFormat& shadow);

// The shadow outline of an unplaced outline under the shape's placement,
// or nullopt when its matrix is not finite.
std::optional<CGPath> GetShadowPath(const CGPath& path, const tagPDPptShadowFormatXML& xml, tagPOINT position,
                                    tagSIZE size, float rotation, const tagPOINT& centre, unsigned char flipH,
                                    unsigned char flipV);
// 1 done or nothing to draw; 0 when the shadow outline cannot be made.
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
// The integer part of (1 - shadow transparency) x 255 x (1 - line
// transparency), held to 0..255.
unsigned char ShadowPenAlpha(float shadowTransparency, float lineTransparency);
// Each colour byte + 102, at most 255.
unsigned long GetAdjustedShadowColor(unsigned long colour);

// The one or two outlines of a preset shadow kind, appended to list.
bool GetPrstShdwPath(tagPOINT position, tagSIZE size, const tagPDPptShadowFormat& shadow, float rotation,
                     const tagPOINT& centre, unsigned char flipH, unsigned char flipV, const CGPath& path,
                     std::vector<CGPath>& list);
// Paints the preset shadow of one outline; 0 when its outlines cannot be
// made.
int RenderPrstShadow(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                     const tagPDPptLineFormat& line, const tagPDPptShadowFormat& shadow, float rotation,
                     const tagPOINT& centre, unsigned char flipH, unsigned char flipV, const CGPath* path);
int RenderPrstShadow(GraphicContext* gc, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                     const tagPDPptLineFormat& line, const tagPDPptShadowFormat& shadow, float rotation,
                     const tagPOINT& centre, unsigned char flipH, unsigned char flipV, const CGPath* path);

}  // namespace GdiplusRender

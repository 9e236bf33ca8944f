// Windows-style regions as paths: rectangle and polygon regions, the one
// combination the drawing code relies on, bounding boxes, clip selection
// and document regions as paths for the region and clip records.
//
// A region is a PDMutablePath owned by whoever created it (delete).
#pragma once

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/context.h"

class CPDRegion;

// The closed rectangle (left, top, right - left, bottom - top).
PDMutablePath* CreateRectRgn(int left, int top, int right, int bottom);
// One closed figure through the points; a count below 1 (or no points)
// gives an empty path. The fill mode is not used.
PDMutablePath* CreatePolygonRgn(const tagPOINT* points, int count, int fillMode);
// -1 when a path is null, else 0. Mode 1 appends the second source's
// figures to the first source; the destination and the other modes change
// nothing.
int CombineRgn(PDMutablePath* destination, PDMutablePath* first, const PDMutablePath* second,
               int mode);
// The path's bounding box truncated into box (right = left + width and
// bottom = top + height, from the truncated left and top); an empty path
// gives an empty box at 0. Always 0; box untouched when an argument is null.
int GetRgnBox(const PDMutablePath* path, Rect* box);
// Clips the context's drawing context to the path (non-zero winding). 0
// when either is null, else 1.
int SelectClipRgn(GraphicContext* gc, const PDMutablePath* path);
// A path of one rectangle per entry of the region's list, each the bounding
// box of the entries so far; a one-entry list grows by one device pixel.
// context: the variable holding the GraphicContext pointer. Null when
// either argument is null.
PDMutablePath* PDRegiontoMacRegion(void* context, const CPDRegion* region);

// The bounding box of every point of the path; empty at 0 for none.
platform::gfx::Rect PDPathBounds(const PDMutablePath& path);
// Adds the path's figures to the context's current path.
void PDAddPath(platform::gfx::Context& context, const PDMutablePath& path);
// The GraphicContext a drawing handle holds, or null.
inline GraphicContext* PDContextOf(void* handle) {
  return handle != nullptr ? *static_cast<GraphicContext**>(handle) : nullptr;
}

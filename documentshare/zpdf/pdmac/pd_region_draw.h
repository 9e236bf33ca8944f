// The region, clip and pattern-rectangle primitives of the document's
// drawing records.
#pragma once

#include <memory>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_outline.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"

// Mode 0 or 3 fills the region with the brush (none: the null brush), 1
// strokes it with the present stroke settings, 2 does nothing: 1. Any
// other mode paints nothing: 0. The region stays the caller's; the two
// values, colours and raster operation are not applied.
int MacDrawRegion(void* context, unsigned char mode, long, long, RGBColor, RGBColor, int rop,
                  const _tagLogBrush* brush, const PDMutablePath* region);
// Changes the clip by the clip mode (0 intersect, 1 subtract, 2 keep, 3
// intersect, of bounding boxes; 4 nothing; 5 save; 6 restore; 7 forget the
// clip region; 8 intersect with the outline). The region always passes to
// it: modes 0 and 8 give it to the context as its clip region, the others
// free it. A restore without a save of its own is ignored. 0 for a null
// handle or context, mode 7 and modes above 8, else 1.
int MacDrawClip(void* context, unsigned char mode, std::unique_ptr<PDMutablePath> region);
// Fills the rectangle (sides raised to 1) with the second colour, or a
// solid brush's own; nothing with the null brush (also for none). 1.
int MacDrawPattern(void* context, const tagPOINT& origin, const tagSIZE& size, RGBColor first,
                   RGBColor second, unsigned long rop, const _tagLogBrush* brush);

// The outline of a region path.
PDOutline PDOutlineOf(const PDMutablePath& path);

// Older freeform point lists (one segment type per point: 0 a line point,
// non-zero a curve point) flattened into an integer polyline.
#pragma once

#include "documentshare/include/hmf/kq/pd_rect.h"

namespace GdiplusRender {

// True with a new PDAllocMem array (released with PDFreeMem) and its count;
// false, with nothing allocated, on empty input or failure.
bool FreeFormToPolyline(int count, const tagPOINT* points, const int* types, int* outCount, tagPOINT** outPoints);

}  // namespace GdiplusRender

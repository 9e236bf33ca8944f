// Send-side cache-update helpers.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_value_records.h"

// Left and top rounded up, right and bottom down, to the grid (by the
// remainder, so toward zero below 0). 1, or 0 with right and bottom set to
// left and top when nothing of the rectangle is left.
int RectSnap2Grid(TSRect16* rect, int16_t gridWidth, int16_t gridHeight);

// The preset pattern cells (pd_pattern_cells.h) and the solid fill a fill
// record shades to at a level from -5 (darker) to 5 (lighter).
#pragma once

#include <cstdint>

#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "documentshare/zpdf/pdmac/pd_pattern_cells.h"
// The colour (0x00BBGGRR) that stands for a fill.
int BaseFillColor(tagPDPptFillFormat* fill);
// A solid fill of the base colour shaded by level; kind -2 for no fill.
tagPDPptFillFormat AdjustFillFormat(tagPDPptFillFormat* fill, char level);

// Pens: a shape's line stroked at once into the current path, with no pen
// object: width (at least 1), colour and alpha or an opaque 8 x 8 preset
// pattern tiled on device pixels, join, and dashes in multiples of the
// truncated width. No line cap is set and no arrowheads are drawn.
#pragma once

#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "platform/gfx/context.h"

using CGContext = platform::gfx::Context;

// Dash styles beyond the document's own byte.
constexpr unsigned long kPptDash128 = 128;

class CPDGdiplusObjFactory {
 public:
  // 1 when stroked; 0 when a patterned line's cell cannot be built. A
  // patterned line (dash style -2) is coloured by the line's own colours.
  static int createGdiplusPen(CGContext* ctx, unsigned long colour, unsigned char alpha,
                              const tagPDPptLineFormat& line);
};

// False, leaving the dash, for a null context or an unknown style.
bool GdiplusSetPenDashStyle(CGContext* ctx, unsigned long dashStyle, unsigned long unit);
// 2 round, 1 bevel, anything else mitre; 1.
int SetLineJoinStyle(CGContext* ctx, int joinStyle);

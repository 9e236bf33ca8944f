// Arrowhead outlines at the ends of a shape's line.
#pragma once

#include <memory>

#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "platform/gfx/path.h"

namespace GdiplusRender {

using CGPoint = platform::gfx::Point;
using CGPath = platform::gfx::Path;

// Size factors of the arrowhead classes 0 to 3 (times the line width).
extern const double WH_SCALE[4];

// The start (begin) or end arrowhead of `line` at `lineEnd`, turned by
// `angle` (radians, pointing out of the line), or null when that end has
// none. `stop` receives where the line should end when the head moves it;
// otherwise it keeps what the caller put there.
std::unique_ptr<CGPath> CreateLineCapPath(const tagPDPptLineFormat& line, CGPoint lineEnd, float angle,
                                          bool begin, CGPoint& stop, int tipOnEnd);

// One arrowhead of the given style (2 triangle, 3 open arrow, 4 stealth,
// 5 diamond, 6 oval) and size classes, or null for any other style. Classes
// above 3 count as 3.
std::unique_ptr<CGPath> GetGdipCustomLineCap(CGPoint lineEnd, unsigned long style,
                                             unsigned long lengthClass, unsigned long widthClass,
                                             unsigned long lineWidth, float angle, CGPoint& stop,
                                             int tipOnEnd);

}  // namespace GdiplusRender

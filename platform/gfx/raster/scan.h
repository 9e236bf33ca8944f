// Scan conversion into pixel regions: a pixel belongs to a shape when its
// centre does. Polygons fill by the even-odd rule; arcs are wedges of the
// oval inscribed in a rectangle, their angles in degrees from 12 o'clock
// clockwise, measured against the rectangle (45 degrees points at its
// top-right corner whatever its proportions).
#pragma once

#include <cstdint>
#include <span>

#include "platform/gfx/raster/region.h"

namespace platform::gfx::raster {

struct IntPoint {
  int32_t x = 0, y = 0;
};

Region ScanPolygon(std::span<const IntPoint> points);
Region ScanOval(const IntRect& bounds);
// A negative arc runs counter-clockwise; 360 or more is the whole oval.
Region ScanArc(const IntRect& bounds, int start_degrees, int arc_degrees);
// Only the part inside `within` (what a caller will keep anyway): the
// cost is that of the rows and pixels looked at, however large the shape.
Region ScanOval(const IntRect& bounds, const IntRect& within);
Region ScanArc(const IntRect& bounds, int start_degrees, int arc_degrees, const IntRect& within);
Region ScanPolygon(std::span<const IntPoint> points, const IntRect& within);

}  // namespace platform::gfx::raster

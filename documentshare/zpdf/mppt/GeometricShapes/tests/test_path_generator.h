// Stands in for the shape renderer's generator: answers the ellipse point
// and expands nothing.
#pragma once

#include <cmath>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

namespace pd_geometric::testing {

class TestPathGenerator : public PathGenerator {
 public:
  bool MakeArcPoints(const Rect&, float, float, Point*&, unsigned char*&) override { return false; }
  bool MakeEllipsePoints(const Rect&, Point*&, unsigned char*&) override { return false; }
  bool GetPointInEllipseByAnlge(Rect& box, float angle, Point& point) override {
    const double a = angle * 3.141592653589793 / 180.0;
    // Truncated, and saturated for angles or boxes out of range.
    point = Point(TruncToInt(box.left + box.width / 2.0 * (1 + std::cos(a))),
                  TruncToInt(box.top + box.height / 2.0 * (1 + std::sin(a))));
    return true;
  }
};

struct Entry {
  int32_t x;
  int32_t y;
  unsigned char type;
  bool operator==(const Entry&) const = default;
};

inline std::vector<Entry> Entries(const Path& path) {
  std::vector<Entry> out;
  for (size_t i = 0; i < path.GetPointCount(); ++i)
    out.push_back({path.GetPathPoints()[i].x, path.GetPathPoints()[i].y, path.GetPathTypes()[i]});
  return out;
}

// A path holding the entries, as a shape would have built it.
inline Path PathOf(const std::vector<Entry>& entries, PathGenerator* generator) {
  std::vector<Point> points;
  std::vector<unsigned char> types;
  for (const Entry& e : entries) {
    points.push_back({e.x, e.y});
    types.push_back(e.type);
  }
  return Path(points.data(), types.data(), static_cast<long>(points.size()), generator, PathFillNormal,
              PathStrokeNoHead);
}

inline void PrintTo(const Entry& e, std::ostream* os) {
  *os << "(" << e.x << ", " << e.y << ", 0x" << std::hex << int(e.type) << std::dec << ")";
}

}  // namespace pd_geometric::testing

#include "platform/gfx/raster/scan.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::gfx::raster {

namespace {

// Adds one row's runs [x0, x1) to the rectangles of a region in the making.
void AddRun(std::vector<IntRect>& rects, int32_t y, int32_t x0, int32_t x1) {
  if (x1 > x0) rects.push_back(IntRect{x0, y, x1 - x0, 1});
}

// The rows [top, bottom) of a polygon, each run cut to `within` when given.
Region ScanPolygonRows(std::span<const IntPoint> points, int32_t top, int32_t bottom, const IntRect* within) {
  std::vector<IntRect> rects;
  std::vector<double> xs;
  const double left = within ? double(within->x) : 0, right = within ? double(within->x) + within->width : 0;
  for (int32_t y = top; y < bottom; ++y) {
    const double cy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const IntPoint& a = points[i];
      const IntPoint& b = points[(i + 1) % points.size()];
      if ((a.y <= cy) == (b.y <= cy)) continue;  // no crossing (horizontal edges too)
      xs.push_back(a.x + (cy - a.y) * double(b.x - a.x) / double(b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    // Even-odd: pixels whose centres lie between crossings 0-1, 2-3, ...
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      double x0 = std::ceil(xs[i] - 0.5), x1 = std::ceil(xs[i + 1] - 0.5);
      if (within) x0 = std::clamp(x0, left, right), x1 = std::clamp(x1, left, right);
      AddRun(rects, y, int32_t(x0), int32_t(x1));
    }
  }
  return Region(std::span<const IntRect>(rects));
}

}  // namespace

Region ScanPolygon(std::span<const IntPoint> points) {
  if (points.size() < 3) return Region();
  int32_t top = points[0].y, bottom = points[0].y;
  for (const IntPoint& p : points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  return ScanPolygonRows(points, top, bottom, nullptr);
}

Region ScanPolygon(std::span<const IntPoint> points, const IntRect& within) {
  if (points.size() < 3 || within.empty()) return Region();
  int64_t top = points[0].y, bottom = points[0].y;
  for (const IntPoint& p : points) top = std::min<int64_t>(top, p.y), bottom = std::max<int64_t>(bottom, p.y);
  top = std::max<int64_t>(top, within.y);
  bottom = std::min<int64_t>(bottom, int64_t(within.y) + within.height);
  if (top >= bottom) return Region();
  return ScanPolygonRows(points, int32_t(top), int32_t(bottom), &within);
}

Region ScanOval(const IntRect& bounds) { return ScanArc(bounds, 0, 360, bounds); }

Region ScanArc(const IntRect& bounds, int start_degrees, int arc_degrees) {
  return ScanArc(bounds, start_degrees, arc_degrees, bounds);
}

Region ScanOval(const IntRect& bounds, const IntRect& within) { return ScanArc(bounds, 0, 360, within); }

Region ScanArc(const IntRect& bounds, int start_degrees, int arc_degrees, const IntRect& within) {
  if (bounds.empty() || within.empty() || arc_degrees == 0) return Region();
  const double rx = bounds.width / 2.0, ry = bounds.height / 2.0;
  const double cx = bounds.x + rx, cy = bounds.y + ry;
  const bool whole = arc_degrees >= 360 || arc_degrees <= -360;
  // Clockwise from 12 o'clock; a negative arc is the same wedge started at
  // its other end.
  int start = start_degrees, sweep = arc_degrees;
  if (sweep < 0) start += sweep, sweep = -sweep;
  start = ((start % 360) + 360) % 360;
  // 64-bit ends: a rectangle at the edge of the coordinate range.
  const int64_t top = std::max<int64_t>(bounds.y, within.y);
  const int64_t bottom = std::min<int64_t>(int64_t(bounds.y) + bounds.height, int64_t(within.y) + within.height);
  const int64_t left = std::max<int64_t>(bounds.x, within.x);
  const int64_t right = std::min<int64_t>(int64_t(bounds.x) + bounds.width, int64_t(within.x) + within.width);
  std::vector<IntRect> rects;
  for (int64_t y = top; y < bottom; ++y) {
    int64_t run = -1;
    for (int64_t x = left; x <= right; ++x) {
      bool in = false;
      if (x < right) {
        // In the unit circle the rectangle maps to, so angles follow it.
        const double ux = (double(x) + 0.5 - cx) / rx, uy = (double(y) + 0.5 - cy) / ry;
        in = ux * ux + uy * uy <= 1.0;
        if (in && !whole) {
          double angle = std::atan2(ux, -uy) * 180.0 / M_PI;  // 0 up, clockwise
          if (angle < 0) angle += 360;
          double from = angle - start;
          if (from < 0) from += 360;
          in = from <= sweep;
        }
      }
      if (in && run < 0) run = x;
      if (!in && run >= 0) AddRun(rects, int32_t(y), int32_t(run), int32_t(x)), run = -1;
    }
  }
  return Region(std::span<const IntRect>(rects));
}

}  // namespace platform::gfx::raster

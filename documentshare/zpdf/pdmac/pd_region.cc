/*
 * Represents regions as paths made of straight-edged figures, builds them from rectangles,
 * polygons or a document region, and measures, joins or clips with them. The creating functions
 * return a path allocated with new that the caller owns, and they give null when memory runs out.
 * SelectClipRgn is where a path meets a drawing context: PDAddPath replays its figures there and
 * the winding rule turns them into the clip.
 */
#include "documentshare/zpdf/pdmac/pd_region.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

namespace {

using platform::gfx::Point;

void AddRect(PDMutablePath& path, double x, double y, double w, double h) {
  PDMutablePath::Figure f;
  // With sizes of zero or more, the corners run in the same direction for each rectangle. Under
  // the winding rule, overlapping rectangles therefore add up instead of cancelling out.
  f.points = {Point{x, y}, Point{x + w, y}, Point{x + w, y + h}, Point{x, y + h}};
  f.closed = true;
  path.figures.push_back(std::move(f));
}

}  // namespace

platform::gfx::Rect PDPathBounds(const PDMutablePath& path) {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const auto& f : path.figures) {
    for (const Point& p : f.points) {
      // The first point seeds all four limits; starting from the zeros would pull the origin into
      // the box. A path without points gives an empty rectangle at 0, 0.
      if (!any) {
        x0 = x1 = p.x, y0 = y1 = p.y, any = true;
        continue;
      }
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  }
  return platform::gfx::Rect(x0, y0, x1 - x0, y1 - y0);
}

void PDAddPath(platform::gfx::Context& context, const PDMutablePath& path) {
  for (const auto& f : path.figures) {
    // Skips figures without points, as the first one is read straight away. The path is added to
    // whatever the context already holds, so callers wanting a fresh path must begin it
    // themselves.
    if (f.points.empty()) continue;
    context.MoveTo(f.points[0]);
    for (size_t i = 1; i < f.points.size(); ++i) context.LineTo(f.points[i]);
    if (f.closed) context.ClosePath();
  }
}

PDMutablePath* CreateRectRgn(int left, int top, int right, int bottom) {
  auto* path = new (std::nothrow) PDMutablePath;
  if (path == nullptr) return nullptr;
  try {
    // The edges become doubles before the subtraction, so far-apart int values cannot overflow.
    AddRect(*path, left, top, double(right) - left, double(bottom) - top);
  } catch (const std::bad_alloc&) {
    delete path;
    return nullptr;
  }
  return path;
}

PDMutablePath* CreatePolygonRgn(const tagPOINT* points, int count, int /*fillMode*/) {
  auto* path = new (std::nothrow) PDMutablePath;
  // Null points or a count below 1 give an empty path rather than null; null means that memory ran
  // out.
  if (path == nullptr || points == nullptr || count < 1) return path;
  try {
    PDMutablePath::Figure f;
    f.points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) f.points.push_back(Point{double(points[i].x), double(points[i].y)});
    f.closed = true;
    path->figures.push_back(std::move(f));
  } catch (const std::bad_alloc&) {
    delete path;
    return nullptr;
  }
  return path;
}

int CombineRgn(PDMutablePath* destination, PDMutablePath* first, const PDMutablePath* second,
               int mode) {
  if (destination == nullptr || first == nullptr || second == nullptr) return -1;
  // Mode 1 appends the second path's figures to the first, which then holds the union. Other modes
  // change nothing and return 0 as well.
  if (mode == 1) {
    // A copy first, so a path combined with itself doubles once.
    try {
      const std::vector<PDMutablePath::Figure> added = second->figures;
      first->figures.insert(first->figures.end(), added.begin(), added.end());
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  return 0;
}

int GetRgnBox(const PDMutablePath* path, Rect* box) {
  if (path == nullptr || box == nullptr) return 0;
  const platform::gfx::Rect b = PDPathBounds(*path);
  box->left = static_cast<int16_t>(std::trunc(b.x()));
  box->top = static_cast<int16_t>(std::trunc(b.y()));
  // The far edges are measured from the already truncated near ones: 1.5 to 4.75 gives left 1,
  // then 1 + 3.25 truncated to 4.
  box->right = static_cast<int16_t>(std::trunc(box->left + b.width()));
  box->bottom = static_cast<int16_t>(std::trunc(box->top + b.height()));
  return 0;
}

int SelectClipRgn(GraphicContext* gc, const PDMutablePath* path) {
  if (gc == nullptr || path == nullptr) return 0;
  if (platform::gfx::Context* cg = gc->GetCurrentGC()) {
    cg->BeginPath();
    PDAddPath(*cg, *path);
    cg->ClipToPath(platform::gfx::FillRule::kWinding);
  }
  // Returns 1 even when there is no drawing context to clip; 0 means only that an argument was
  // null.
  return 1;
}

PDMutablePath* PDRegiontoMacRegion(void* context, const CPDRegion* region) {
  if (context == nullptr || region == nullptr) return nullptr;
  auto* path = new (std::nothrow) PDMutablePath;
  if (path == nullptr) return nullptr;
  const tagPDRect* rects = region->GetRectListBuffer();
  // 16 bytes an entry; the count keeps its low 16 bits.
  const size_t count = rects != nullptr ? (region->GetRectListBufferSize() / 16) & 0xFFFF : 0;
  int64_t left = 100000, top = 100000, right = 0, bottom = 0;
  try {
    for (size_t i = 0; i < count; ++i) {
      // The limits run on from entry to entry, so each figure is the box around all rectangles so
      // far. After (10, 10, 20, 20), an entry (30, 5, 40, 15) adds the box (10, 5, 40, 20).
      left = std::min<int64_t>(left, rects[i].left);
      top = std::min<int64_t>(top, rects[i].top);
      right = std::max<int64_t>(right, rects[i].right);
      bottom = std::max<int64_t>(bottom, rects[i].bottom);
      double w = double(right - left), h = double(bottom - top);
      if (count == 1) {
        // One device pixel in user space, as a length (a flipped space
        // would otherwise shrink the box).
        platform::gfx::Point pixel{1, 1};
        GraphicContext* gc = PDContextOf(context);
        if (gc != nullptr && gc->GetCurrentGC() != nullptr) {
          const platform::gfx::AffineTransform inv = gc->GetCurrentGC()->CurrentTransform().Inverted();
          // Applies the inverse transform to the step (1, 1) without its translation, because a
          // length is wanted and not a position. At a scale of 2 the pixel is 0.5, so a width of
          // 10 becomes 10.5.
          pixel = {inv.a * 1 + inv.c * 1, inv.b * 1 + inv.d * 1};
        }
        w += std::fabs(pixel.x);
        h += std::fabs(pixel.y);
      }
      AddRect(*path, double(left), double(top), w, h);
    }
  } catch (const std::bad_alloc&) {
    delete path;
    return nullptr;
  }
  return path;
}

/*
 * Paints and clips with document regions, reaching the drawing context through the handle passed
 * in. Clip modes 0, 1 and 3 reduce the present clip and the region to whole-unit bounding boxes,
 * combine those and clip to the resulting rectangles; mode 8 clips to the region's real outline.
 * The painting functions work between Save and Restore, so their brush settings end with the call.
 * Clip changes are left in force, and the save count kept in the GraphicContext pairs mode 5 with
 * mode 6.
 */
#include "documentshare/zpdf/pdmac/pd_region_draw.h"

#include <cmath>
#include <vector>

#include "documentshare/zpdf/pdmac/pd_path_draw.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/raster/region.h"

namespace {

using platform::gfx::Context;
using platform::gfx::raster::IntRect;
using platform::gfx::raster::Region;

// Whole units covering the box (a hair of rounding noise aside).
Region Covering(const platform::gfx::Rect& r) {
  if (r.IsEmpty()) return Region();
  constexpr double kNoise = 1e-6;
  // The noise term keeps an edge at 1.9999999 on 2 instead of dropping it to 1, while a real
  // fraction still widens the box: 2.3 to 4.2 becomes 2 to 5.
  const double x0 = std::floor(r.min_x() + kNoise), y0 = std::floor(r.min_y() + kNoise);
  const double x1 = std::ceil(r.max_x() - kNoise), y1 = std::ceil(r.max_y() - kNoise);
  // Casting a double outside the int32 range is undefined, so edges are limited first. With both
  // at the limit the width is 2e9, which still fits in int32.
  auto clamp = [](double v) { return static_cast<int32_t>(std::fmax(-1e9, std::fmin(1e9, v))); };
  return Region(IntRect{clamp(x0), clamp(y0), clamp(x1) - clamp(x0), clamp(y1) - clamp(y0)});
}

void ClipTo(Context& cg, const Region& region) {
  // A subtraction can leave several rectangles around a hole, so they go to the context in one
  // call as a single area.
  std::vector<platform::gfx::Rect> rects;
  for (const IntRect& r : region.Rects()) rects.emplace_back(r.x, r.y, r.width, r.height);
  cg.ClipToRects(rects);
}

std::unique_ptr<PDMutablePath> RectPath(const platform::gfx::Rect& r) {
  auto path = std::make_unique<PDMutablePath>();
  PDMutablePath::Figure f;
  f.points = {{r.min_x(), r.min_y()}, {r.max_x(), r.min_y()}, {r.max_x(), r.max_y()},
              {r.min_x(), r.max_y()}};
  f.closed = true;
  path->figures.push_back(std::move(f));
  return path;
}

_tagLogBrush NullBrush() {
  _tagLogBrush brush{};
  FastStockBrushToLogBrush(5, &brush);
  return brush;
}

}  // namespace

PDOutline PDOutlineOf(const PDMutablePath& path) {
  PDOutline out;
  for (const auto& f : path.figures) {
    // A figure without points has no points[0] to start from.
    if (f.points.empty()) continue;
    out.MoveTo(f.points[0]);
    for (size_t i = 1; i < f.points.size(); ++i) out.LineTo(f.points[i]);
    if (f.closed) out.Close();
  }
  return out;
}

int MacDrawRegion(void* context, unsigned char mode, long, long, RGBColor, RGBColor, int,
                  const _tagLogBrush* brush, const PDMutablePath* region) {
  GraphicContext* gc = PDContextOf(context);
  // The mode is tested before the context, so mode 4 answers 0 even for a null handle, while mode
  // 1 answers 1.
  if (mode > 3) return 0;
  if (gc == nullptr || gc->GetCurrentGC() == nullptr) return 1;
  Context& cg = *gc->GetCurrentGC();
  cg.Save();
  DvSetCurrentGC(gc);
  const _tagLogBrush none = NullBrush();
  const _tagLogBrush& use = brush != nullptr ? *brush : none;
  const PDOutline outline = region != nullptr ? PDOutlineOf(*region) : PDOutline();
  if (mode == 0 || mode == 3) {
    MacCreateBrush(&cg, &use);
    FillAndStrokePath(&cg, outline, 0, nullptr, &use);
  } else if (mode == 1) {
    outline.Apply(cg);
    cg.StrokePath();
  }
  cg.Restore();
  return 1;
}

int MacDrawClip(void* context, unsigned char mode, std::unique_ptr<PDMutablePath> region) {
  GraphicContext* gc = PDContextOf(context);
  if (gc == nullptr || gc->GetCurrentGC() == nullptr) return 0;
  gc->SetCurrentGC();
  Context& cg = *gc->GetCurrentGC();
  const platform::gfx::Rect clip = cg.ClipBoundingBox();
  switch (mode) {
    case 0:
      if (region != nullptr) {
        // A clip of 0 to 100 and a region box of 50 to 150 leave 50 to 100. The bounds must be
        // read before the move, which empties region.
        ClipTo(cg, Covering(clip).Intersect(Covering(PDPathBounds(*region))));
        gc->SetClipRgn(std::move(region));
      }
      return 1;
    case 1:
      if (region != nullptr) ClipTo(cg, Covering(clip).Subtract(Covering(PDPathBounds(*region))));
      return 1;
    case 2:
      if (region != nullptr) gc->SetClipRgn(RectPath(clip));
      return 1;
    case 3:
      if (region != nullptr) {
        ClipTo(cg, Covering(clip).Intersect(Covering(PDPathBounds(*region))));
        // The box is read again here because the recorded region has to match the clip just
        // narrowed, not the one taken on entry.
        gc->SetClipRgn(RectPath(cg.ClipBoundingBox()));
      }
      return 1;
    case 4: return 1;
    case 5:
      cg.Save();
      gc->SetClipSaveCount(gc->GetClipSaveCount() + 1);
      return 1;
    case 6:
      // Only a state this context's clip records saved is restored.
      if (gc->GetClipSaveCount() > 0) {
        cg.Restore();
        gc->SetClipSaveCount(gc->GetClipSaveCount() - 1);
      }
      gc->SetClipRgn(nullptr);
      return 1;
    case 7:
      gc->SetClipRgn(nullptr);
      return 0;
    case 8:
      if (region != nullptr) {
        PDOutlineOf(*region).Apply(cg);
        cg.ClipToPath(platform::gfx::FillRule::kWinding);
        gc->SetClipRgn(std::move(region));
      }
      return 1;
    default: return 0;
  }
}

int MacDrawPattern(void* context, const tagPOINT& origin, const tagSIZE& size, RGBColor,
                   RGBColor second, unsigned long, const _tagLogBrush* brush) {
  GraphicContext* gc = PDContextOf(context);
  if (gc == nullptr || gc->GetCurrentGC() == nullptr) return 1;
  Context& cg = *gc->GetCurrentGC();
  cg.Save();
  DvSetCurrentGC(gc);
  // Set before MacCreateBrush so that a solid brush can replace it with its own colour.
  cg.SetFillColor(platform::gfx::Color::FromRgba8(second.red & 0xFF, second.green & 0xFF,
                                                  second.blue & 0xFF));
  const double w = size.cx > 0 ? size.cx : 1, h = size.cy > 0 ? size.cy : 1;
  const _tagLogBrush none = NullBrush();
  const _tagLogBrush& use = brush != nullptr ? *brush : none;
  MacCreateBrush(&cg, &use);
  if (use.kind != 1) {
    PDOutline rect;
    rect.AddRect(origin.x, origin.y, w, h);
    rect.Apply(cg);
    cg.FillPath(platform::gfx::FillRule::kWinding);
  }
  cg.Restore();
  return 1;
}

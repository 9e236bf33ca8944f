// The brushes of the graphics records: solid, hatch, texture, linear and
// path gradients, each painting the current path of the renderer.
#include <algorithm>
#include <cmath>
#include <memory>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdmac/pd_triangle_fill.h"
#include "documentshare/zpdf/pdmac/pd_pattern_cells.h"
#include "documentshare/zpdf/pdmac/pd_rendering.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"

using platform::gfx::Color;
using platform::gfx::Gradient;
using platform::gfx::Point;
using GfxRect = platform::gfx::Rect;

namespace {

Color ColorOf(const tagPDColorAlpha& c) {
  return Color{c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
}

// Per component a × (1 − f) + b × f.
Color Mix(const tagPDColorAlpha& a, const tagPDColorAlpha& b, float f) {
  // The interpolation stays in floating point and is not rounded back to a byte: 0 and 255 with f
  // = 0.25 give 63.75, stored as 0.25.
  auto mix = [f](unsigned char x, unsigned char y) {
    return (x * (1 - f) + y * f) / 255.0;
  };
  return Color{mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue),
               mix(a.alpha, b.alpha)};
}

// Red goes in the low byte and alpha is dropped: red 0x11, green 0x22, blue 0x33 give 0x332211.
unsigned long Rgb24(const tagPDColorAlpha& c) {
  return c.red + (c.green << 8) + (static_cast<unsigned long>(c.blue) << 16);
}

// Stops a factors blend gives between colours a and b.
void FactorStops(const CPDFactorsBlend& blend, const tagPDColorAlpha& a,
                 const tagPDColorAlpha& b, Gradient& g) {
  // One count drives both arrays, read in step. Factor 0 gives colour a and factor 1 gives b. A
  // count of zero adds no stops, which makes both gradient brushes paint nothing.
  const uint32_t m = blend.HeldCount();
  for (uint32_t j = 0; j < m; ++j) {
    g.stops.push_back({blend.GetBlendPositions()[j], Mix(a, b, blend.GetBlendFactors()[j])});
  }
}

}  // namespace

// Styles 0 to 5 and those above 53 fall back to 0, and 6 to 17 shift down to 1 to 12. The table
// has 36 entries for 18 to 53, so its length and both bounds must change together.
unsigned char GdipHatchStyle(unsigned char style) {
  static constexpr unsigned char kFrom18[] = {
      21, 22, 15, 16, 25, 26, 20, 19, 29, 30, 14, 13, 28, 27, 32, 31, 37, 33,
      38, 48, 40, 35, 44, 42, 46, 45, 24, 47, 18, 43, 23, 17, 36, 41, 0,  34};
  if (style <= 5) return 0;
  if (style <= 17) return static_cast<unsigned char>(style - 5);
  if (style <= 53) return kFrom18[style - 18];
  return 0;
}

// A null brush, a null context or an unknown type counts as success. The result can be 0 only
// through the path gradient, when its bitmap fill fails.
int CPDDrawing::CreateGdipBrush(const CPDBrush2* brush) {
  if (brush == nullptr || m_pContext == nullptr) return 1;
  switch (brush->GetType()) {
    case 0:
      // Unlike the other brushes, this case does not save the context, so the fill colour stays
      // set after the return. FillRegion puts its own Save and Restore around the call.
      m_pContext->SetFillColor(ColorOf(*brush->GetColor()));
      FillCurrentPath();
      return 1;
    case 1: CreateGdiHatchBrush(brush->GetHatchBrush()); return 1;
    case 2: CreateGdipTextureBrush(brush->GetTextureBrush()); return 1;
    case 3: return CreateGdipPathGradientBrush(brush->GetPathGradientBrush());
    case 4: CreateGdipLinearGradientBrush(brush->GetLinearGradientBrush()); return 1;
    default: return 1;
  }
}

void CPDDrawing::CreateGdiHatchBrush(const CPDHatchBrush* hatch) {
  if (hatch == nullptr || m_pContext == nullptr) return;
  // The deleter hands the block back to PDFreeMem on each way out of the method. A null block
  // means no pattern, and nothing is painted.
  std::unique_ptr<unsigned char, void (*)(void*)> block(
      CreatePDPatternPackedDIB(GdipHatchStyle(hatch->GetStyle()), Rgb24(*hatch->GetForeColor()),
                               Rgb24(*hatch->GetBackColor())),
      &PDFreeMem);
  if (!block) return;
  platform::gfx::Image cell(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Pixels are four bytes each, eight to a row: x = 3, y = 2 starts at byte 4 × (3 + 16) = 76.
      // The fourth byte is ignored and each pixel is made opaque, so the alpha of the hatch
      // colours has no effect.
      const unsigned char* px = block.get() + 4 * (x + 8 * y);
      cell.SetPixel(x, y, {px[0], px[1], px[2], 255});
    }
  }
  m_pContext->Save();
  // The platform lays pattern cells out in device pixels, whatever the
  // renderer's scale, the record's matrix or the zoom.
  m_pContext->SetFillPattern(platform::gfx::RetainedImage(cell));
  FillCurrentPath();
  m_pContext->Restore();
}

void CPDDrawing::CreateGdipTextureBrush(const CPDTextureBrush* texture) {
  if (texture == nullptr || m_pContext == nullptr) return;
  const platform::gfx::RetainedImage image = CreateGdipImage(texture->GetBitmap(m_pPage));
  if (image.empty()) return;
  const CPDMatrix* transform = texture->GetTransform(m_pPage);
  m_pContext->Save();
  // The clip is set before the brush's transform is applied, so that transform moves the tiles and
  // not the outline that bounds them. The closing Restore removes clip, transform and flip
  // together.
  ClipToCurrentPath();
  if (SetTransform(transform) != 0) {
    // With y flipped, row j is drawn from -(j + 1) × h up to -j × h. For h = 10 and j = 2 that is
    // -30 to -20, which is 20 to 30 before the flip.
    m_pContext->ConcatTransform({1, 0, 0, -1, 0, 0});
    const double w = image.width(), h = image.height();
    const GfxRect box = m_pContext->ClipBoundingBox();
    // Rounding outwards covers tiles that are only partly visible: a box from x = 5 to 25 with w =
    // 10 gives columns 0 up to but not including 3. Rows use the negated y bounds because of the
    // flip, so max_y gives the first row.
    const double colFirst = std::floor(box.min_x() / w), colEnd = std::ceil(box.max_x() / w);
    const double rowFirst = std::floor(-box.max_y() / h), rowEnd = std::ceil(-box.min_y() / h);
    // Tiles beyond this many are not drawn (a picture far smaller than a
    // device pixel).
    constexpr double kMaxTiles = 1 << 16;
    const double cols = colEnd - colFirst, rows = rowEnd - rowFirst;
    // The limit applies to the whole grid: 300 × 300 = 90000 tiles exceeds 65536, so none are
    // drawn, not even the first ones. The finite test rejects infinite and NaN products before the
    // casts to int.
    if (std::isfinite(cols * rows) && cols * rows <= kMaxTiles) {
      platform::gfx::ImageDraw how;
      how.follow_transform = true;
      for (int r = 0; r < static_cast<int>(rows); ++r) {
        for (int c = 0; c < static_cast<int>(cols); ++c) {
          const double i = colFirst + c, j = rowFirst + r;
          m_pContext->DrawImage(GfxRect(i * w, -(j + 1) * h, w, h), image, how);
        }
      }
    }
  }
  m_pContext->Restore();
}

void CPDDrawing::CreateGdipLinearGradientBrush(const CPDLinearGradientBrush* brush) {
  if (brush == nullptr || m_pContext == nullptr) return;
  m_pContext->Save();
  Gradient g;
  bool ok = SetTransform(brush->GetTransform(m_pPage)) != 0;
  // Interpolation colours take precedence over a factors blend. If they are present but hold no
  // entries, the blend is not tried and nothing is painted.
  if (const CPDInterpColors* interp = brush->GetInterpColors(); ok && interp != nullptr) {
    const uint32_t n = interp->HeldCount();
    for (uint32_t k = 0; k < n; ++k) {
      g.stops.push_back({interp->GetBlendPositions()[k], ColorOf(interp->GetColors()[k])});
    }
  } else if (ok && brush->GetBlendType() == 3 && brush->GetFactorsBlend() != nullptr) {
    FactorStops(*brush->GetFactorsBlend(), *brush->GetStartColor(), *brush->GetEndColor(), g);
  }
  // Plain two-colour, bell and triangular blends give no stops: nothing is
  // painted, as the records were drawn.
  if (ok && !g.stops.empty()) {
    ClipToCurrentPath();
    const tagPDPoint& s = *brush->GetStartPoint();
    const tagPDPoint& e = *brush->GetEndPoint();
    m_pContext->DrawLinearGradient(g, {double(s.x), double(s.y)}, {double(e.x), double(e.y)});
  }
  m_pContext->Restore();
}

// Keeps the gradient bitmap's longer side at no more than about 2000 pixels: 2500 by 800 gives 2,
// so 1250 by 400, while 1500 still gives 1. The negated comparisons and the final range test turn
// NaN or infinite results into 1 before the cast.
int PathFillDivisor(double w, double h) {
  if (!(w > 1000) && !(h > 1000)) return 1;
  const double m = w > h ? w : h;
  const double s = std::trunc(static_cast<float>(m / 1000));
  return s >= 1 && s < 2147483647.0 ? static_cast<int>(s) : 1;
}

// Paints a fan of triangles around the centre into a bitmap, then stretches that over the bounding
// box of the points. The caller's points are overwritten with bitmap coordinates, so they must not
// be reused afterwards.
int CreateRectanglePathFill(platform::gfx::Context* target, Point centre, Point* points,
                            int count, const Gradient& gradient) {
  if (target == nullptr || points == nullptr || count < 1) return 0;
  double minX = points[0].x, minY = points[0].y, maxX = minX, maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, points[i].x);
    minY = std::min(minY, points[i].y);
    maxX = std::max(maxX, points[i].x);
    maxY = std::max(maxY, points[i].y);
  }
  const double w = maxX - minX, h = maxY - minY;
  const int s = PathFillDivisor(w, h);
  const double bw = w / s, bh = h / s;
  // A box below one unit (or beyond what the platform holds) makes no
  // bitmap.
  if (!(bw >= 1) || !(bh >= 1) || bw > platform::gfx::Image::kMaxSide ||
      bh > platform::gfx::Image::kMaxSide ||
      static_cast<uint64_t>(bw) * static_cast<uint64_t>(bh) > platform::gfx::Image::kMaxPixels) {
    return 0;
  }
  platform::gfx::BitmapContext bitmap(static_cast<int>(bw), static_cast<int>(bh));
  if (bitmap.width() != static_cast<int>(bw) || bitmap.surface() == nullptr) return 0;
  // Centre and points get the same shift and scale. With s = 2 and minX = 100, x = 600 becomes 300
  // - 50 = 250.
  const Point c{centre.x / s - minX / s, centre.y / s - minY / s};
  for (int i = 0; i < count; ++i) points[i] = {points[i].x / s - minX / s, points[i].y / s - minY / s};
  for (int i = 0; i + 1 < count; ++i) GradientTriangleFill(&bitmap, c, points[i], points[i + 1], &gradient);
  // Closes the fan from the last point back to the first. Four points give three triangles in the
  // loop and a fourth here; with two points the loop has already drawn the only one.
  if (count > 2) GradientTriangleFill(&bitmap, c, points[0], points[count - 1], &gradient);
  const platform::gfx::RetainedImage image = bitmap.Snapshot();
  platform::gfx::ImageDraw how;
  how.follow_transform = true;
  how.smooth = true;
  // Drawing at the full w by h undoes the divisor.
  target->DrawImage(GfxRect(minX, minY, w, h), image, how);
  return 1;
}

int CPDDrawing::CreateGdipPathGradientBrush(const CPDPathGradientBrush* brush) {
  if (brush == nullptr || m_pContext == nullptr) return 1;
  const tagPDColorAlpha centreColour = *brush->GetCenterColor();
  // Opaque white stands in when the record has no surround colours; otherwise only the first is
  // used, whatever the count. It matters only to the factors blend.
  tagPDColorAlpha surround{255, 255, 255, 255};
  if (brush->GetSurroundColors() != nullptr && brush->GetSurroundColorsCount() > 0) {
    surround = brush->GetSurroundColors()[0];
  }
  const CPDGraphicsPath* boundary = brush->GetPath();
  const CPDPathData* data = boundary != nullptr ? boundary->GetPathData() : nullptr;
  // Leaves before Save, so there is no saved state to restore.
  if (data == nullptr || data->GetPoints() == nullptr || data->GetTypes() == nullptr) return 1;
  m_pContext->Save();
  const uint32_t n = data->GetPointsCount();
  bool curved = false;
  for (uint32_t i = 0; i < n; ++i) curved = curved || (data->GetTypes()[i] & 0x0F) == 3;
  int result = 1;
  if (SetTransform(brush->GetTransform(m_pPage)) != 0) {
    const Point c{double(brush->GetCenterPoint()->x), double(brush->GetCenterPoint()->y)};
    Gradient g;
    if (const CPDInterpColors* interp = brush->GetInterpColors()) {
      // Reversed, so that the gradient starts at the centre.
      const uint32_t k = interp->HeldCount();
      for (uint32_t i = 0; i < k; ++i) {
        // Positions 0, 0.3, 1 become 0, 0.7, 1 with the colours in reverse order, so the positions
        // still ascend.
        const uint32_t r = k - 1 - i;
        g.stops.push_back({1 - interp->GetBlendPositions()[r], ColorOf(interp->GetColors()[r])});
      }
    } else if (brush->GetBlendType() == 3 && brush->GetFactorsBlend() != nullptr) {
      FactorStops(*brush->GetFactorsBlend(), centreColour, surround, g);
    }
    if (const CPDScaleColors* focus = brush->GetScaleColors()) {
      // The factors are stored in thousandths: 500 halves and 1000 leaves the size alone.
      m_pContext->Scale(focus->GetXScaleFactors() / 1000.0, focus->GetYScaleFactors() / 1000.0);
    }
    if (!g.stops.empty()) {
      std::vector<Point> points(n);
      for (uint32_t i = 0; i < n; ++i) {
        points[i] = {double(data->GetPoints()[i].x), double(data->GetPoints()[i].y)};
      }
      if (curved) {
        double r = 0;
        for (const Point& p : points) {
          // The radius is the largest horizontal or vertical distance, not the straight-line one,
          // and curve control points count too. Offsets of 45 and 45 give r = 45 although that
          // point is about 63.6 away, hence extend_end to colour the clip beyond the circle.
          r = std::max({r, std::fabs(std::trunc(p.x - c.x)), std::fabs(std::trunc(p.y - c.y))});
        }
        m_pContext->Save();
        ClipToCurrentPath();
        g.extend_end = true;
        m_pContext->DrawRadialGradient(g, c, 0, c, r);
        m_pContext->Restore();
      } else {
        m_pContext->Save();
        ClipToCurrentPath();
        // A single curve point anywhere selects the radial branch, so this fan sees straight-edged
        // boundaries only. It overwrites points, which are not read again.
        result = CreateRectanglePathFill(m_pContext, c, points.data(),
                                         static_cast<int>(std::min<uint32_t>(n, INT32_MAX)), g);
        m_pContext->Restore();
      }
    }
  }
  m_pContext->Restore();
  return result;
}

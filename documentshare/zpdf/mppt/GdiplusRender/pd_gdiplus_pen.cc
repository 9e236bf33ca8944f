/*
 * Strokes the context's current path with a line record, so the caller must add the path first.
 * createGdiplusPen sets width, colour or pattern, join and dashes inside a saved state, leaving
 * none of them behind.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/pd_gdiplus_pen.h"

#include <cmath>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_util.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "platform/gfx/image.h"
#include "platform/gfx/retained.h"

platform::gfx::RetainedImage PatternCellImage(const unsigned char* block) {
  platform::gfx::Image cell(kPatternCellSide, kPatternCellSide);
  for (int y = 0; y < kPatternCellSide; ++y)
    for (int x = 0; x < kPatternCellSide; ++x) {
      // Four bytes a pixel, row by row: pixel (3, 2) starts at byte 4 x (2 x 8 + 3) = 76.
      const unsigned char* p = block + 4 * (y * kPatternCellSide + x);
      cell.SetPixel(x, y, {p[0], p[1], p[2], 255});
    }
  return platform::gfx::RetainedImage(cell);
}

bool GdiplusSetPenDashStyle(CGContext* ctx, unsigned long dashStyle, unsigned long unit) {
  if (ctx == nullptr) return false;
  const double u = static_cast<double>(static_cast<uint32_t>(unit));
  std::vector<double> lengths;
  switch (dashStyle) {
    // The empty list sets a solid line, clearing any dash already on the context.
    case 1: break;
    case 2: case 3: lengths = {u, u}; break;
    case 4: lengths = {4 * u, 3 * u}; break;
    // With unit 2 this is 8 on, 6 off, 2 on, 6 off.
    case 5: lengths = {4 * u, 3 * u, u, 3 * u}; break;
    case 6: lengths = {8 * u, 3 * u, u, 3 * u, u, 3 * u}; break;
    case 7: lengths = {8 * u, 3 * u}; break;
    case 8: lengths = {8 * u, 3 * u, u, 3 * u}; break;
    case kPptDash128: lengths = {3 * u, u}; break;
    default: return false;
  }
  ctx->SetLineDash(lengths, 0);
  return true;
}

int SetLineJoinStyle(CGContext* ctx, int joinStyle) {
  if (ctx == nullptr) return 1;
  using platform::gfx::LineJoin;
  ctx->SetLineJoin(joinStyle == 2 ? LineJoin::kRound : joinStyle == 1 ? LineJoin::kBevel : LineJoin::kMiter);
  return 1;
}

int CPDGdiplusObjFactory::createGdiplusPen(CGContext* ctx, unsigned long colour, unsigned char alpha,
                                           const tagPDPptLineFormat& line) {
  if (ctx == nullptr) return 0;
  GdiplusRender::SavedState saved(*ctx);
  // NaN, infinite and widths below 1 stroke 1 wide.
  const float width = line.width >= 1.0f && std::isfinite(line.width) ? line.width : 1.0f;
  ctx->SetLineWidth(width);
  ctx->SetStrokeColor(platform::gfx::Color::FromRgba8(colour & 0xFF, colour >> 8 & 0xFF,
                                                      colour >> 16 & 0xFF, alpha));
  if (line.dashStyle == kPptNone) {
    // The cell is built from the line's two colours, so the colour and alpha arguments do not show
    // in a patterned line. PatternCellImage copies the pixels, which lets the block be freed
    // straight after.
    unsigned char* block = CreatePDPatternPackedDIB(static_cast<uint32_t>(line.pattern), line.color,
                                                    line.backColor);
    if (block == nullptr) return 0;
    ctx->SetStrokePattern(PatternCellImage(block));
    PDFreeMem(block);
  }
  SetLineJoinStyle(ctx, static_cast<int>(line.joinStyle));
  // The unit is the width truncated; huge widths keep the largest unit.
  const unsigned long unit = width < 4294967295.0f ? static_cast<unsigned long>(width) : 0xFFFFFFFFul;
  // Width 2.7 gives unit 2. For a patterned line, kPptNone matches no dash style, so the context's
  // dash stays as it was.
  GdiplusSetPenDashStyle(ctx, static_cast<uint32_t>(line.dashStyle), unit);
  ctx->StrokePath();
  return 1;
}

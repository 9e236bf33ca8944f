#include "documentshare/dvsrc/dv_wb_layout.h"

#include <algorithm>

#include "documentshare/dvsrc/dv_globals.h"

namespace {

bool IsQuarterTurn(int degree) { return degree == 90 || degree == 270; }

int16_t Edge(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

double DvFitZoom(bool hasPage, tagPDSize page, int32_t clientW, int32_t clientH, int32_t fitMode, int degree,
                 bool swapForTurn) {
  const double cw = static_cast<double>(clientW) * 15, ch = static_cast<double>(clientH) * 15;
  double pw = page.cx, ph = page.cy;
  if (swapForTurn && IsQuarterTurn(degree)) std::swap(pw, ph);
  if (!hasPage || pw <= 1 || ph <= 1 || cw == 0 || ch == 0) return 1.0;
  switch (fitMode) {
    case kDvFitPage: return pw / ph >= cw / ch ? cw / pw : ch / ph;
    case kDvFitWidth: return cw / pw;
    default: return 1.0;
  }
}

Rect DvCanvasRect(int32_t pageW, int32_t pageH, int32_t viewW, int32_t viewH, int degree) {
  const bool turned = IsQuarterTurn(degree);
  Rect r{0, 0, 0, 0};
  r.right = Edge(std::max(turned ? pageH : pageW, viewW));
  r.bottom = Edge(std::max(turned ? pageW : pageH, viewH));
  return r;
}

platform::gfx::Point DvPageOrigin(tagPDSize pageTwips, int32_t clientW, int32_t clientH, int degree,
                                  double zoom) {
  if (pageTwips.cx <= 1 || pageTwips.cy <= 1) pageTwips = {12240, 15840};
  const tagPOINT px = ConvertTwipToPixel(pageTwips.cx, pageTwips.cy, zoom);
  const double w = px.x, h = px.y;
  // A quarter-turned page shows its width across the client's height.
  const double across = IsQuarterTurn(degree) ? clientH : clientW;
  const double down = IsQuarterTurn(degree) ? clientW : clientH;
  platform::gfx::Point origin;
  if (across > w) origin.x = (across - w) / 2;
  if (down > h) origin.y = (down - h) / 2;
  return origin;
}

double DvStepZoom(double zoom, bool zoomIn) {
  return zoomIn ? std::min(zoom * kDvZoomStep, kDvMaxZoom) : std::max(zoom / kDvZoomStep, kDvMinZoom);
}

tagPDPoint DvCentredOrigin(tagPDPoint clicked, int32_t clientW, int32_t clientH, double newZoom) {
  const tagPOINT half = ConvertPixelToTwip(clientW / 2, clientH / 2, newZoom);
  const auto side = [](int32_t at, int32_t back) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{at} - back, 0, INT32_MAX));
  };
  return {side(clicked.x, half.x), side(clicked.y, half.y)};
}

#include "documentshare/dvsrc/dv_wb_layout.h"

#include <algorithm>

#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_rotation.h"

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

DvZoomPreset DvZoomPresetFor(uint32_t param) {
  static constexpr double kFactors[] = {0.25, 0.5, 0.75, 1.0, 1.25};
  DvZoomPreset p;
  if (param == 4) p.kind = DvZoomPreset::kFitWindow;
  if (param == 5) p.kind = DvZoomPreset::kFitWidth;
  if (param >= 6) {
    p.kind = DvZoomPreset::kFactor;
    p.factor = param <= 10 ? kFactors[param - 6] : (static_cast<double>(param) - 8) * 0.5;
  }
  return p;
}

namespace {

int32_t CeilDiv(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b - 1) / b); }

}  // namespace

DvLaserGrid DvLaserGridFor(int32_t pageW, int32_t pageH, int32_t clientW, int32_t clientH) {
  DvLaserGrid g;
  if (pageW <= 0 || pageH <= 0 || clientW <= 0 || clientH <= 0) return g;
  g.columns = std::max(pageW / clientW + 1, 3);
  g.rows = std::max(pageH / clientH + 1, 3);
  g.cellW = CeilDiv(pageW, g.columns);
  g.cellH = CeilDiv(pageH, g.rows);
  return g;
}

bool DvLaserCellOf(const DvLaserGrid& grid, int32_t pageW, int32_t pageH, int degree, int32_t x, int32_t y,
                   int32_t& column, int32_t& row) {
  if (grid.cellW <= 0 || grid.cellH <= 0 || x < 0 || y < 0 || x >= pageW || y >= pageH) return false;
  if (degree == 90 || degree == 180) y = pageH - y;
  if (degree == 180 || degree == 270) x = pageW - x;
  column = x / grid.cellW;
  row = y / grid.cellH;
  return true;
}

tagPDPoint DvLaserPanDelta(tagPDRect cell, tagPDRect visible, int32_t pageW, int32_t pageH, int degree) {
  const auto inside = [&](int32_t x, int32_t y) {
    return x >= visible.left && x <= visible.right && y > visible.top && y <= visible.bottom;
  };
  tagPDPoint d{0, 0};
  if (inside(cell.left, cell.top) && inside(cell.right, cell.bottom)) return d;
  if (cell.left < visible.left) d.x = cell.left - visible.left - 5;
  if (cell.top < visible.top) d.y = cell.top - visible.top - 5;
  if (cell.right > visible.right) d.x = cell.right - visible.right + (cell.right < pageW ? 5 : 0);
  if (cell.bottom > visible.bottom) d.y = cell.bottom - visible.bottom + (cell.bottom < pageH ? 5 : 0);
  if (degree == 90 || degree == 270) std::swap(d.x, d.y);
  return d;
}

bool DvLaserSendPacer::Tick(bool laserTool, bool ordinaryDoc) {
  if (!laserTool) {
    m_nTicks = 0;
    return false;
  }
  return m_nTicks++ % 10 == 0 && ordinaryDoc;
}

tagPDPoint DvLaserViewToPage(int32_t x, int32_t y, tagPDSize pageTwips, int degree, platform::gfx::Point origin,
                             bool centred) {
  const tagPOINT t = ConvertPixelToTwip(x, y, DvGetZoomFactor());
  tagPDPoint p{t.x, t.y};
  if (centred) {
    const tagPOINT o = ConvertPixelToTwip(static_cast<long>(origin.x), static_cast<long>(origin.y), DvGetZoomFactor());
    if (IsQuarterTurn(degree)) {
      OffSetOnePoint(&p, o.y, o.x);
    } else {
      OffSetOnePoint(&p, o.x, o.y);
    }
  }
  if (centred || degree != 0) RotateOnePoint(&pageTwips, nullptr, &p, GetReverseDegree(degree));
  const tagPOINT px = ConvertTwipToPixel(p.x, p.y, 0);
  return {px.x, px.y};
}

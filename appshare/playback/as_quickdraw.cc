#include "appshare/playback/as_quickdraw.h"

#include <algorithm>
#include <cstdlib>

#include "appshare/playback/as_qd_helpers.h"
#include "platform/gfx/raster/rop.h"
#include "platform/gfx/raster/scaled_copy.h"
#include "platform/gfx/raster/scan.h"
#include "platform/gfx/raster/text.h"

namespace raster = platform::gfx::raster;

namespace {

GrafPtr g_port = nullptr;

uint32_t Rgb(const RGBColor& c) { return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | (c.blue >> 8); }

// The port's clip in device pixels.
raster::Region DeviceClip(const GrafPort& port) {
  raster::Region r(port.bits ? port.bits->bounds() : raster::IntRect{});
  if (port.clipSet) {
    raster::Region c = port.clip;
    c.Translate(-port.originH, -port.originV);
    r.Intersect(c);
  }
  return r;
}

}  // namespace

PixMap NewPixMapDefaults() {
  PixMap pm;
  pm.hRes = pm.vRes = 72 << 16;
  return pm;
}

uint32_t PixMapPixel(const PixMap& pm, int x, int y) {
  const int w = pm.bounds.right - pm.bounds.left;
  const int h = pm.bounds.bottom - pm.bounds.top;
  if (!pm.baseAddr || x < 0 || y < 0 || x >= w || y >= h) return 0;
  const uint8_t* row = pm.baseAddr + size_t(y) * (pm.rowBytes & 0x3FFF);
  switch (pm.pixelSize) {
    case 32: {
      const uint8_t* p = row + size_t(x) * 4;
      return (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    case 16: {
      const uint16_t word = uint16_t((row[size_t(x) * 2] << 8) | row[size_t(x) * 2 + 1]);
      auto widen = [](unsigned v) { return (v << 3) | (v >> 2); };
      return (widen((word >> 10) & 31) << 16) | (widen((word >> 5) & 31) << 8) | widen(word & 31);
    }
    case 1:
    case 2:
    case 4:
    case 8: {
      const int b = pm.pixelSize;
      const size_t bit = size_t(x) * b;
      const unsigned index = (row[bit / 8] >> (8 - b - bit % 8)) & ((1u << b) - 1);
      if (!pm.pmTable || !*pm.pmTable || index > (*pm.pmTable)->ctSize) return 0;
      return Rgb((*pm.pmTable)->ctTable[index].rgb);
    }
    default: return 0;
  }
}

raster::Bitmap32 PixMapToBitmap(const PixMap& pm) {
  const int w = pm.bounds.right - pm.bounds.left;
  const int h = pm.bounds.bottom - pm.bounds.top;
  raster::Bitmap32 out(w, h);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.Set(x, y, PixMapPixel(pm, x, y));
  return out;
}

GrafPtr GetPort() { return g_port; }
void SetPort(GrafPtr port) { g_port = port; }

void InitPortOver(GrafPort& port, raster::Bitmap32& bits) {
  port = GrafPort{};
  port.bits = &bits;
  port.portRect = Rect{0, 0, int16_t(bits.height()), int16_t(bits.width())};
}

void SetOrigin(int16_t h, int16_t v) {
  if (!g_port) return;
  const int dh = h - g_port->originH, dv = v - g_port->originV;
  g_port->originH = h;
  g_port->originV = v;
  g_port->portRect.left = int16_t(g_port->portRect.left + dh);
  g_port->portRect.right = int16_t(g_port->portRect.right + dh);
  g_port->portRect.top = int16_t(g_port->portRect.top + dv);
  g_port->portRect.bottom = int16_t(g_port->portRect.bottom + dv);
}

void ClipRect(const Rect& r) {
  if (!g_port) return;
  g_port->clip = raster::Region(raster::IntRect{r.left, r.top, r.right - r.left, r.bottom - r.top});
  g_port->clipSet = true;
}

Rect GetPortBounds(GrafPtr port) { return port ? port->portRect : Rect{}; }

void StdBits(const PixMap& src, const Rect& src_rect, const Rect& dst_rect, int16_t mode, const raster::Region* mask) {
  if (!g_port || !g_port->bits) return;
  const raster::Bitmap32 source = PixMapToBitmap(src);
  raster::Region clip = DeviceClip(*g_port);
  if (mask) {
    raster::Region m = *mask;
    m.Translate(-g_port->originH, -g_port->originV);
    clip.Intersect(m);
  }
  const raster::IntRect from{src_rect.left - src.bounds.left, src_rect.top - src.bounds.top,
                             src_rect.right - src_rect.left, src_rect.bottom - src_rect.top};
  const raster::IntRect to{dst_rect.left - g_port->originH, dst_rect.top - g_port->originV,
                           dst_rect.right - dst_rect.left, dst_rect.bottom - dst_rect.top};
  if (mode == transparent) {
    raster::ScaledCopy(*g_port->bits, to, source, from, 0xCC, &clip, Rgb(g_port->backColor));
    return;
  }
  raster::ScaledCopy(*g_port->bits, to, source, from, uint8_t(AS_TxMode2Rop3(0, mode & 7)), &clip);
}

void MoveTo(int16_t h, int16_t v) {
  if (g_port) g_port->penLoc = Point{v, h};
}

namespace {

raster::IntRect DeviceRect(const GrafPort& port, const Rect& r) {
  return raster::IntRect{r.left - port.originH, r.top - port.originV, r.right - r.left, r.bottom - r.top};
}

// Applies the pen's pattern in its mode over an area of device pixels.
void PaintArea(GrafPort& port, raster::Region area) {
  if (!port.bits) return;
  area.Intersect(DeviceClip(port));
  const int16_t mode = port.penMode;
  const uint8_t rop3 = uint8_t(AS_TxMode2Rop3(1, mode >= patCopy && mode <= notPatBic ? mode - patCopy : 0));
  const uint32_t fore = Rgb(port.foreColor), back = Rgb(port.backColor);
  const PixPat* pix = port.penPixPat ? *port.penPixPat : nullptr;
  const PixMap* cell = pix && pix->patType == 1 && pix->patMap ? *pix->patMap : nullptr;
  const int cw = cell ? cell->bounds.right - cell->bounds.left : 8;
  const int ch = cell ? cell->bounds.bottom - cell->bounds.top : 8;
  if (cw <= 0 || ch <= 0) return;
  for (const raster::IntRect& r : area.Rects()) {
    for (int py = r.y; py < r.y + r.height; ++py) {
      uint32_t* row = port.bits->Row(py);
      const int cy = (((py + port.originV - port.patOriginV) % ch) + ch) % ch;
      for (int px = r.x; px < r.x + r.width; ++px) {
        const int cx = (((px + port.originH - port.patOriginH) % cw) + cw) % cw;
        uint32_t p;
        if (cell) {
          p = PixMapPixel(*cell, cx, cy);
        } else if (pix && pix->patType == 2) {
          p = Rgb(pix->rgb);
        } else {
          p = ((port.penPat[cy] >> (7 - cx)) & 1) ? fore : back;
        }
        row[px] = raster::Rop3(rop3, p, 0, row[px]) | raster::Bitmap32::kOpaque;
      }
    }
  }
}

}  // namespace

void LineTo(int16_t h, int16_t v) {
  if (!g_port) return;
  GrafPort& port = *g_port;
  const int x0 = port.penLoc.h, y0 = port.penLoc.v;
  port.penLoc = Point{v, h};
  if (!port.bits || port.penWidth <= 0 || port.penHeight <= 0) return;
  // The pen's footprint along the line, each pixel once.
  raster::Region area;
  const int dx = std::abs(h - x0), dy = -std::abs(v - y0);
  const int sx = x0 < h ? 1 : -1, sy = y0 < v ? 1 : -1;
  int x = x0, y = y0, err = dx + dy;
  for (;;) {
    area.Union(raster::Region(raster::IntRect{x - port.originH, y - port.originV, port.penWidth, port.penHeight}));
    if (x == h && y == v) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  PaintArea(port, area);
}

void PaintRect(const Rect& r) {
  if (g_port) PaintArea(*g_port, raster::Region(DeviceRect(*g_port, r)));
}

void FrameRect(const Rect& r) {
  if (!g_port) return;
  raster::Region frame(DeviceRect(*g_port, r));
  const Rect inner{int16_t(r.top + g_port->penHeight), int16_t(r.left + g_port->penWidth),
                   int16_t(r.bottom - g_port->penHeight), int16_t(r.right - g_port->penWidth)};
  frame.Subtract(raster::Region(DeviceRect(*g_port, inner)));
  PaintArea(*g_port, frame);
}

void PaintRgn(const raster::Region& local) {
  if (!g_port) return;
  raster::Region area = local;
  area.Translate(-g_port->originH, -g_port->originV);
  PaintArea(*g_port, area);
}

void PaintPoly(const std::vector<Point>& vertices) {
  if (!g_port) return;
  std::vector<raster::IntPoint> points;
  for (const Point& p : vertices) points.push_back({p.h - g_port->originH, p.v - g_port->originV});
  PaintArea(*g_port, raster::ScanPolygon(points));
}

void PaintOval(const Rect& r) {
  if (g_port) PaintArea(*g_port, raster::ScanOval(DeviceRect(*g_port, r)));
}

void PaintArc(const Rect& r, int16_t start_angle, int16_t arc_angle) {
  if (g_port) PaintArea(*g_port, raster::ScanArc(DeviceRect(*g_port, r), start_angle, arc_angle));
}

int16_t GetFNum(const std::string& face) { return int16_t(raster::RasterFonts::Shared().FontNumber(face)); }

void DrawText(std::string_view text) {
  if (!g_port || !g_port->bits) return;
  GrafPort& port = *g_port;
  raster::TextRun run;
  run.font = port.txFont;
  run.style = port.txFace;
  run.size = port.txSize;
  run.space_extra = port.spExtra;
  const raster::Region clip = DeviceClip(port);
  const int32_t advance = raster::RasterFonts::Shared().Draw(
      *port.bits, port.penLoc.h - port.originH, port.penLoc.v - port.originV, text, run, Rgb(port.foreColor), &clip);
  port.penLoc.h = int16_t(port.penLoc.h + (advance >> 16));
}

/*
 * Turns QuickDraw-style calls into pixel writes on the 32-bit bitmap behind one current port;
 * without a port they draw nothing. Setters store pen, colour, clip and text state in that port
 * and the drawing calls read it back, so state must be set before the shape. Local coordinates
 * become device pixels by subtracting the port's origin. Pen shapes become a region that PaintArea
 * cuts to the clip and fills, while copies, erasing, inverting and text take their own routes.
 */
#include "appshare/playback/as_quickdraw.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_set>

#include "platform/gfx/raster/rop.h"
#include "platform/gfx/raster/scaled_copy.h"
#include "platform/gfx/raster/scan.h"
#include "platform/gfx/raster/text.h"

namespace raster = platform::gfx::raster;

namespace {

// Borrowed, not owned. DisposeGWorld clears it when that world's port is current; whoever sets up
// a port with InitPortOver has to switch away before the port goes.
GrafPtr g_port = nullptr;

// Keeps the high byte of each 16-bit component, so 0x80FF becomes 0x80. The top byte stays 0,
// which is why direct pixel writes add kOpaque.
uint32_t Rgb(const RGBColor& c) { return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | (c.blue >> 8); }

// The port's clip in device pixels.
raster::Region DeviceClip(const GrafPort& port) {
  raster::Region r(port.bits ? port.bits->bounds() : raster::IntRect{});
  // clipSet tells no clip from an empty one: without it the whole bitmap shows, with it an empty
  // clip hides everything.
  if (port.clipSet) {
    raster::Region c = port.clip;
    c.Translate(-port.originH, -port.originV);
    r.Intersect(c);
  }
  return r;
}

}  // namespace

int16_t AS_TxMode2Rop3(int pattern, int16_t mode) {
  // These pixels hold black as 0 while the modes count black as one, so "or" becomes an AND: black
  // under mode 1 (0x88) gives 0 & D = 0, still black.
  static constexpr int16_t kSource[8] = {0xCC, 0x88, 0x99, 0xBB, 0x33, 0x22, 0x66, 0xEE};
  static constexpr int16_t kPattern[8] = {0xF0, 0xA0, 0xA5, 0xAF, 0x0F, 0x0A, 0x5A, 0xFA};
  // Mode 10 picks entry 2; a mode outside 0 to 15, such as 36 or -1, falls back to plain copy.
  const int k = (mode >= 0 && mode <= 15) ? mode % 8 : 0;
  return pattern ? kPattern[k] : kSource[k];
}

PixMap NewPixMapDefaults() {
  PixMap pm;
  pm.hRes = pm.vRes = 72 << 16;
  return pm;
}

// x and y count from the map's top-left pixel, not in the coordinates of its bounds. The 0 for a
// failed read cannot be told from a black pixel.
uint32_t PixMapPixel(const PixMap& pm, int x, int y) {
  const int w = pm.bounds.right - pm.bounds.left;
  const int h = pm.bounds.bottom - pm.bounds.top;
  if (!pm.baseAddr || x < 0 || y < 0 || x >= w || y >= h) return 0;
  // An attached bitmap is read before rowBytes matters, since PortPixMap may have had to clamp
  // that field.
  if (pm.pmExt) return static_cast<const raster::Bitmap32*>(pm.pmExt)->At(x, y) & 0xFFFFFF;
  const uint8_t* row = pm.baseAddr + size_t(y) * (pm.rowBytes & 0x3FFF);
  switch (pm.pixelSize) {
    case 32: {
      const uint8_t* p = row + size_t(x) * 4;
      return (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    case 16: {
      const uint16_t word = uint16_t((row[size_t(x) * 2] << 8) | row[size_t(x) * 2 + 1]);
      // Repeating the top bits in the low ones reaches full range: 31 becomes 248 | 7 = 255, and
      // 16 becomes 128 | 4 = 132.
      auto widen = [](unsigned v) { return (v << 3) | (v >> 2); };
      return (widen((word >> 10) & 31) << 16) | (widen((word >> 5) & 31) << 8) | widen(word & 31);
    }
    case 1:
    case 2:
    case 4:
    case 8: {
      const int b = pm.pixelSize;
      const size_t bit = size_t(x) * b;
      // The leftmost pixel sits in the highest bits. With 4-bit pixels, x = 2 starts at bit 8 and
      // shifts byte 1 down by 4; x = 3 starts at bit 12 and shifts it by 0.
      const unsigned index = (row[bit / 8] >> (8 - b - bit % 8)) & ((1u << b) - 1);
      // ctSize is one less than the number of entries, so an index equal to it is still valid.
      if (!pm.pmTable || !*pm.pmTable || index > (*pm.pmTable)->ctSize) return 0;
      return Rgb((*pm.pmTable)->ctTable[index].rgb);
    }
    default: return 0;
  }
}

raster::Bitmap32 PixMapToBitmap(const PixMap& pm) {
  if (pm.pmExt) return static_cast<const raster::Bitmap32*>(pm.pmExt)->Copy();
  const int w = pm.bounds.right - pm.bounds.left;
  const int h = pm.bounds.bottom - pm.bounds.top;
  raster::Bitmap32 out(w, h);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.Set(x, y, PixMapPixel(pm, x, y));
  return out;
}

GrafPtr GetPort() { return g_port; }
void SetPort(GrafPtr port) { g_port = port; }

// Every setting returns to its default, including origin, clip and pen. The port only points at
// the bitmap, which must outlive it.
void InitPortOver(GrafPort& port, raster::Bitmap32& bits) {
  port = GrafPort{};
  port.bits = &bits;
  port.portRect = Rect{0, 0, int16_t(bits.height()), int16_t(bits.width())};
}

// Renames coordinates without moving pixels: going from 0 to -8 turns a portRect of 0..100 into
// -8..92. Clip and pen location keep their local numbers and so land on other pixels, unless the
// caller shifts them too, as ShadowPatternBlt does with the clip.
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
  // Made relative to the map's corner: with bounds.left at 10, a source left of 12 reads from
  // column 2.
  raster::IntRect from{src_rect.left - src.bounds.left, src_rect.top - src.bounds.top,
                       src_rect.right - src_rect.left, src_rect.bottom - src_rect.top};
  // A world's pixels are read in place; a copy inside one port reads a
  // copy of the source part first, as the two may overlap.
  const auto* direct = static_cast<const raster::Bitmap32*>(src.pmExt);
  raster::Bitmap32 converted;
  const raster::Bitmap32* source = direct;
  if (direct && direct == g_port->bits) {
    raster::IntRect part = from;
    const int x0 = std::max(part.x, 0), y0 = std::max(part.y, 0);
    const int x1 = std::min(part.x + part.width, direct->width()), y1 = std::min(part.y + part.height, direct->height());
    if (x1 <= x0 || y1 <= y0) return;
    converted = raster::Bitmap32(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y) std::copy(direct->Row(y) + x0, direct->Row(y) + x1, converted.Row(y - y0));
    // Only the offset changes, not the size, so the scale stays as asked: a part at x = 5 now
    // starts at 0, one at x = -3 stays at -3.
    from.x -= x0;
    from.y -= y0;
    source = &converted;
  } else if (!direct) {
    converted = PixMapToBitmap(src);
    source = &converted;
  }
  raster::Region clip = DeviceClip(*g_port);
  if (mask) {
    raster::Region m = *mask;
    m.Translate(-g_port->originH, -g_port->originV);
    clip.Intersect(m);
  }
  const raster::IntRect to{dst_rect.left - g_port->originH, dst_rect.top - g_port->originV,
                           dst_rect.right - dst_rect.left, dst_rect.bottom - dst_rect.top};
  // Has to be tested before the mask below: 36 & 7 is 4, which would draw an inverted copy.
  if (mode == transparent) {
    raster::ScaledCopy(*g_port->bits, to, *source, from, 0xCC, &clip, Rgb(g_port->backColor));
    return;
  }
  // Pattern modes are accepted too and drop to their source twins, patXor (10) to srcXor (2).
  raster::ScaledCopy(*g_port->bits, to, *source, from, uint8_t(AS_TxMode2Rop3(0, mode & 7)), &clip);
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
  // area is this function's own copy, so the caller's region is left alone. The cut also keeps the
  // direct row writes below inside the bitmap.
  area.Intersect(DeviceClip(port));
  const int16_t mode = port.penMode;
  // patXor (10) selects entry 2, 0xA5. Anything that is not a pattern mode, transparent included,
  // uses copy.
  const uint8_t rop3 = uint8_t(AS_TxMode2Rop3(1, mode >= patCopy && mode <= notPatBic ? mode - patCopy : 0));
  const uint32_t fore = Rgb(port.foreColor), back = Rgb(port.backColor);
  const PixPat* pix = port.penPixPat ? *port.penPixPat : nullptr;
  // A full-colour pattern without a map gets no cell and, not being solid, falls back to the
  // one-bit penPat.
  const PixMap* cell = pix && pix->patType == 1 && pix->patMap ? *pix->patMap : nullptr;
  const int cw = cell ? cell->bounds.right - cell->bounds.left : 8;
  const int ch = cell ? cell->bounds.bottom - cell->bounds.top : 8;
  // A cell without area would make the remainders below divide by zero.
  if (cw <= 0 || ch <= 0) return;
  const bool solid = !cell && pix && pix->patType == 2;
  const auto pattern_at = [&](int cx, int cy) {
    if (cell) return PixMapPixel(*cell, cx, cy);
    if (solid) return Rgb(pix->rgb);
    return ((port.penPat[cy] >> (7 - cx)) & 1) ? fore : back;
  };
  // Transparent: the pattern's back-colour pixels leave the destination.
  if (mode == transparent) {
    for (const raster::IntRect& r : area.Rects()) {
      for (int py = r.y; py < r.y + r.height; ++py) {
        uint32_t* row = port.bits->Row(py);
        // % keeps the sign in C++, so adding ch lifts negative results: -3 in an 8-high cell gives
        // -3, then 5.
        const int cy = (((py + port.originV - port.patOriginV) % ch) + ch) % ch;
        for (int px = r.x; px < r.x + r.width; ++px) {
          const uint32_t p = pattern_at((((px + port.originH - port.patOriginH) % cw) + cw) % cw, cy);
          // The test is on colour alone, so a full-colour cell's pixels, or a whole solid pattern,
          // that equal the back colour are skipped as well.
          if (p != back) row[px] = raster::Rop3(rop3, p, 0, row[px]) | raster::Bitmap32::kOpaque;
        }
      }
    }
    return;
  }
  // Otherwise the cell (a solid colour's one pixel), tiled from the
  // pattern origin by the raster library.
  const int tw = solid ? 1 : cw, th = solid ? 1 : ch;
  raster::Bitmap32 tile(tw, th);
  for (int cy = 0; cy < th; ++cy)
    for (int cx = 0; cx < tw; ++cx) tile.Row(cy)[cx] = pattern_at(cx, cy);
  raster::Blit3(
      *port.bits, area.Bounds(), rop3,
      raster::Rop3Operands{nullptr, 0, 0, &tile, port.patOriginH - port.originH, port.patOriginV - port.originV},
      &area);
}

}  // namespace

// Steps along the line with an integer error term, gathers the pen's rectangles into one region
// and paints that once. In a xor mode, stamps painted one by one would cancel where they overlap.
void LineTo(int16_t h, int16_t v) {
  if (!g_port) return;
  GrafPort& port = *g_port;
  const int x0 = port.penLoc.h, y0 = port.penLoc.v;
  // The pen moves even when nothing is drawn, so the next LineTo still starts at the right point.
  port.penLoc = Point{v, h};
  if (!port.bits || port.penWidth <= 0 || port.penHeight <= 0) return;
  // The pen's footprint along the line, each pixel once. Only the part
  // within the clip is painted, so only that is gathered: a line across the
  // whole coordinate range would otherwise union tens of thousands of pen
  // rectangles, each into a region as long as the line so far.
  const raster::IntRect keep = DeviceClip(port).Bounds();
  raster::Region area;
  // dy is kept negative so that one error term serves both axes. From (0,0) to (4,2), dx = 4, dy =
  // -2 and err starts at 2; the path is (0,0), (1,1), (2,1), (3,2), (4,2).
  const int dx = std::abs(h - x0), dy = -std::abs(v - y0);
  const int sx = x0 < h ? 1 : -1, sy = y0 < v ? 1 : -1;
  int x = x0, y = y0, err = dx + dy;
  // Each coordinate only moves towards the end: once the pen has passed the
  // clip's box on either axis it cannot come back to it.
  const auto passed = [&](int px, int py) {
    const int left = px - port.originH, top = py - port.originV;
    return (sx > 0 ? left >= keep.x + keep.width : left + port.penWidth <= keep.x) ||
           (sy > 0 ? top >= keep.y + keep.height : top + port.penHeight <= keep.y);
  };
  const int64_t boxLeft = int64_t(std::min<int>(x0, h)) - port.originH;
  const int64_t boxTop = int64_t(std::min<int>(y0, v)) - port.originV;
  const int64_t boxRight = int64_t(std::max<int>(x0, h)) - port.originH + port.penWidth;
  const int64_t boxBottom = int64_t(std::max<int>(y0, v)) - port.originV + port.penHeight;
  const bool missed = keep.empty() || boxRight <= keep.x || boxLeft >= int64_t(keep.x) + keep.width ||
                      boxBottom <= keep.y || boxTop >= int64_t(keep.y) + keep.height;
  if (!missed) for (;;) {
    const raster::IntRect pen{x - port.originH, y - port.originV, port.penWidth, port.penHeight};
    if (pen.x < keep.x + keep.width && keep.x < pen.x + pen.width && pen.y < keep.y + keep.height &&
        keep.y < pen.y + pen.height)
      area.Union(raster::Region(pen));
    // Tested after the union, so the end point is drawn and a line of no length still stamps the
    // pen once.
    if (x == h && y == v) break;
    if (passed(x, y)) break;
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
  // With a pen of 2, a rectangle from 0 to 10 loses its inside from 2 to 8.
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

// Polygons, ovals and arcs are scanned only where the port can show them.
void PaintPoly(const std::vector<Point>& vertices) {
  if (!g_port) return;
  std::vector<raster::IntPoint> points;
  for (const Point& p : vertices) points.push_back({p.h - g_port->originH, p.v - g_port->originV});
  PaintArea(*g_port, raster::ScanPolygon(points, DeviceClip(*g_port).Bounds()));
}

void PaintOval(const Rect& r) {
  if (g_port) PaintArea(*g_port, raster::ScanOval(DeviceRect(*g_port, r), DeviceClip(*g_port).Bounds()));
}

void PaintArc(const Rect& r, int16_t start_angle, int16_t arc_angle) {
  if (g_port)
    PaintArea(*g_port,
              raster::ScanArc(DeviceRect(*g_port, r), start_angle, arc_angle, DeviceClip(*g_port).Bounds()));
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
  // The advance is 16.16, so 0x58000 moves the pen 5 pixels; the half pixel is dropped and not
  // carried to the next call.
  port.penLoc.h = int16_t(port.penLoc.h + (advance >> 16));
}

namespace {

// Shared by all ports. It starts with the bit set, so InvertRect inverts plainly until a caller
// clears it.
uint8_t g_hiliteMode = kHiliteBit;
// Lets IsLiveWorldPort check a pointer by its address alone, without reading a port that may be
// gone.
std::unordered_set<GrafPtr>& LiveWorldPorts() {
  static std::unordered_set<GrafPtr> ports;
  return ports;
}
RGBColor g_hiliteRGB{0, 0, 0xFFFF};

// Fills an area of device pixels with one colour, within the clip.
void FillArea(GrafPort& port, raster::Region area, uint32_t rgb) {
  if (!port.bits) return;
  area.Intersect(DeviceClip(port));
  for (const raster::IntRect& r : area.Rects()) {
    for (int py = r.y; py < r.y + r.height; ++py) {
      uint32_t* row = port.bits->Row(py);
      std::fill(row + r.x, row + r.x + r.width, rgb | raster::Bitmap32::kOpaque);
    }
  }
}

}  // namespace

void FramePoly(const std::vector<Point>& vertices) {
  // The outline stays open unless the last vertex repeats the first, and the pen is left at the
  // last vertex.
  if (!g_port || vertices.empty()) return;
  MoveTo(vertices[0].h, vertices[0].v);
  for (size_t i = 1; i < vertices.size(); ++i) LineTo(vertices[i].h, vertices[i].v);
}

// Counts as inside only what all four shifted copies cover, then removes it. For a span from 0 to
// 10 and a pen of 2, the copies cover 2..12 and -2..8, the inside is 2..8, and the bands 0..2 and
// 8..10 remain.
void FrameRgn(const raster::Region& local) {
  if (!g_port) return;
  raster::Region outer = local;
  outer.Translate(-g_port->originH, -g_port->originV);
  raster::Region inner = outer;
  const int pw = g_port->penWidth, ph = g_port->penHeight;
  const int shifts[4][2] = {{pw, 0}, {-pw, 0}, {0, ph}, {0, -ph}};
  for (const auto& s : shifts) {
    raster::Region moved = outer;
    moved.Translate(s[0], s[1]);
    inner.Intersect(moved);
  }
  outer.Subtract(inner);
  PaintArea(*g_port, outer);
}

void FrameArc(const Rect& r, int16_t start_angle, int16_t arc_angle) {
  if (!g_port) return;
  const raster::IntRect outer = DeviceRect(*g_port, r);
  const raster::IntRect shown = DeviceClip(*g_port).Bounds();
  raster::Region edge = raster::ScanArc(outer, start_angle, arc_angle, shown);
  const raster::IntRect inner{outer.x + g_port->penWidth, outer.y + g_port->penHeight,
                              outer.width - 2 * g_port->penWidth, outer.height - 2 * g_port->penHeight};
  // Removing the whole inner oval leaves only the rim, without the wedge's straight sides. A pen
  // that fills the oval makes inner empty (width 10, pen 5), and the wedge is then painted solid.
  if (!inner.empty()) edge.Subtract(raster::ScanOval(inner, shown));
  PaintArea(*g_port, edge);
}

void EraseRect(const Rect& r) {
  if (g_port) FillArea(*g_port, raster::Region(DeviceRect(*g_port, r)), Rgb(g_port->backColor));
}

void InvertRect(const Rect& r) {
  if (!g_port || !g_port->bits) return;
  GrafPort& port = *g_port;
  raster::Region area(DeviceRect(port, r));
  area.Intersect(DeviceClip(port));
  const bool hilite = (g_hiliteMode & kHiliteBit) == 0;
  const uint32_t back = Rgb(port.backColor), mark = Rgb(g_hiliteRGB);
  for (const raster::IntRect& a : area.Rects()) {
    for (int py = a.y; py < a.y + a.height; ++py) {
      uint32_t* row = port.bits->Row(py);
      for (int px = a.x; px < a.x + a.width; ++px) {
        const uint32_t p = row[px] & 0xFFFFFF;
        uint32_t out = p ^ 0xFFFFFF;
        if (hilite) out = p == back ? mark : p == mark ? back : p;
        row[px] = out | raster::Bitmap32::kOpaque;
      }
    }
  }
  // The request lasts for one call, so a caller has to clear the bit before each highlight.
  if (hilite) g_hiliteMode |= kHiliteBit;
}

void FillCRect(const Rect& r, PixPatHandle pattern) {
  if (!g_port || !pattern || !*pattern) return;
  GrafPort& port = *g_port;
  const int16_t mode = port.penMode;
  const PixPatHandle pen = port.penPixPat;
  // PaintArea takes pattern and mode from the port, so both are lent to it for one call and the
  // caller's pen is put back.
  port.penMode = patCopy;
  port.penPixPat = pattern;
  PaintArea(port, raster::Region(DeviceRect(port, r)));
  port.penMode = mode;
  port.penPixPat = pen;
}

void PenMode(int16_t mode) {
  if (g_port) g_port->penMode = mode;
}
void PenPat(const Pattern pattern) {
  if (!g_port) return;
  std::copy(pattern, pattern + 8, g_port->penPat);
  g_port->penPixPat = nullptr;
}
void PenPixPat(PixPatHandle pattern) {
  if (!g_port || !pattern || !*pattern) return;
  // A one-bit pixel pattern draws as its one-bit cell.
  if ((*pattern)->patType == 0) {
    PenPat((*pattern)->pat1Data);
    return;
  }
  // The port keeps the handle, not a copy, so the pattern must stay alive until the pen changes.
  g_port->penPixPat = pattern;
}
void PenSize(int16_t width, int16_t height) {
  if (!g_port) return;
  g_port->penWidth = width;
  g_port->penHeight = height;
}
void RGBForeColor(const RGBColor& c) {
  if (g_port) g_port->foreColor = c;
}
void RGBBackColor(const RGBColor& c) {
  if (g_port) g_port->backColor = c;
}
void SetClip(const raster::Region& local) {
  if (!g_port) return;
  g_port->clip = local;
  g_port->clipSet = true;
}
void TextFont(int16_t font) {
  if (g_port) g_port->txFont = font;
}
void TextFace(uint8_t face) {
  if (g_port) g_port->txFace = face;
}
void TextSize(int16_t size) {
  if (g_port) g_port->txSize = size;
}
void SpaceExtra(int32_t extra) {
  if (g_port) g_port->spExtra = extra;
}

PixPatHandle NewPixPat() {
  auto** handle = new PixPat*;
  *handle = new PixPat{};
  return handle;
}
void DisposePixPat(PixPatHandle pattern) {
  if (!pattern) return;
  delete *pattern;
  delete pattern;
}
void MakeRGBPat(PixPatHandle pattern, const RGBColor& c) {
  if (!pattern || !*pattern) return;
  (*pattern)->patType = 2;
  (*pattern)->rgb = c;
}

uint8_t LMGetHiliteMode() { return g_hiliteMode; }
void LMSetHiliteMode(uint8_t mode) { g_hiliteMode = mode; }
RGBColor LMGetHiliteRGB() { return g_hiliteRGB; }
void LMSetHiliteRGB(const RGBColor& c) { g_hiliteRGB = c; }

int16_t NewGWorld(GWorldPtr* world, int16_t pixelSize, const Rect& bounds, CTabHandle, void*, uint32_t) {
  if (!world) return kMemFullErr;
  *world = nullptr;
  const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  if (w <= 0 || h <= 0) return kMemFullErr;
  auto made = std::make_unique<GWorldRec>();
  made->bits = raster::Bitmap32(w, h, 0xFFFFFFu);
  if (made->bits.empty()) return kMemFullErr;
  // port, pixMap and pixMapPtr point into the record itself, so it must stay at its heap address.
  // The port is set up first because PortPixMap reads its bitmap.
  InitPortOver(made->port, made->bits);
  (void)pixelSize;
  made->pixMap = PortPixMap(&made->port);
  LiveWorldPorts().insert(&made->port);
  *world = made.release();
  return 0;
}

void DisposeGWorld(GWorldPtr world) {
  if (!world) return;
  // Has to happen before the delete, or later drawing calls would write through a dangling port.
  if (g_port == &world->port) g_port = nullptr;
  LiveWorldPorts().erase(&world->port);
  delete world;
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) { return world ? &world->pixMapPtr : nullptr; }
bool IsLiveWorldPort(GrafPtr port) { return LiveWorldPorts().count(port) != 0; }
GrafPtr GWorldPort(GWorldPtr world) { return world ? &world->port : nullptr; }
uint8_t* GetPixBaseAddr(PixMapHandle pm) { return pm && *pm ? (*pm)->baseAddr : nullptr; }

PixMap PortPixMap(GrafPtr port) {
  PixMap pm = NewPixMapDefaults();
  // An empty bitmap has no first row to point at; the map returned then has a null baseAddr, which
  // PixMapPixel answers with 0.
  if (!port || !port->bits || port->bits->empty()) return pm;
  raster::Bitmap32& bits = *port->bits;
  pm.baseAddr = reinterpret_cast<uint8_t*>(bits.Row(0));
  // The row-bytes field holds 14 bits; the true stride is the bitmap's.
  pm.rowBytes = uint16_t(std::min<int64_t>(int64_t(bits.width()) * 4, 0x3FFF) | kPixMapFlag);
  // Bounds start at 0 whatever the port's origin, so source rectangles for this map count in
  // device pixels.
  pm.bounds = Rect{0, 0, int16_t(bits.height()), int16_t(bits.width())};
  pm.pixelType = kDirectPixelType;
  pm.pixelSize = 32;
  pm.cmpCount = 3;
  pm.cmpSize = 8;
  // Lets StdBits read the bitmap directly and notice a copy within one port. The map borrows the
  // bitmap and is valid only while it lives.
  pm.pmExt = &bits;
  return pm;
}

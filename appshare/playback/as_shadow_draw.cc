/*
 * Replays drawing orders as QuickDraw-style calls on the current port, which the caller must have
 * set. The functions mostly take the clip, set colours, pen mode and pattern, then paint, frame or
 * copy. What they set stays on the port, and a null clip leaves the earlier one in force, so one
 * order's state can reach the next. Pattern fills are cut into tiles, and paths are rebuilt as
 * vertex lists before they are filled.
 */
#include "appshare/playback/as_shadow_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "appshare/util/as_trace.h"
#include "platform/gfx/raster/scan.h"

namespace raster = platform::gfx::raster;

const RGBColor kBlackColor{0, 0, 0};
const RGBColor kWhiteColor{0xFFFF, 0xFFFF, 0xFFFF};

namespace {

int g_lastChunks = 0;

void Trace(int level, const std::string& text) { AsTraceRaw(level, "Mac", text.c_str()); }

void UseClip(const ShRegion* clip) {
  if (clip) SetClip(*clip);
}

// Also makes white the colour that transparent mode leaves out.
void BlackOnWhite() {
  RGBForeColor(kBlackColor);
  RGBBackColor(kWhiteColor);
}

// A one-bit pattern paints as its cell, any other kind as a pixel pattern.
void ApplyPattern(PixPatHandle pattern) {
  if (!pattern || !*pattern) return;
  if ((*pattern)->patType == 0)
    PenPat((*pattern)->pat1Data);
  else
    PenPixPat(pattern);
}

std::string RectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The walk over a rectangle in tiles of w x h from its top-left, in rows;
// the last tile of a row or column is cut at the rectangle's edge. Tiles
// that miss the port (local coordinates) would draw nothing and are skipped.
template <class Visit>
void WalkTiles(const Rect& rect, int w, int h, Visit visit) {
  GrafPtr port = GetPort();
  // Copied, because a visit may shift the port's own portRect through SetOrigin.
  const Rect bounds = port ? port->portRect : Rect{};
  int left = rect.left, top = rect.top;
  for (;;) {
    // A width of 150 in tiles of 64 gives 0..64, 64..128 and 128..150. The sums are ints, so left
    // + w does not wrap at 16 bits.
    const int right = std::min<int>(rect.right, left + w);
    const int bottom = std::min<int>(rect.bottom, top + h);
    if (right > bounds.left && left < bounds.right && bottom > bounds.top && top < bounds.bottom)
      visit(left, top, right, bottom);
    if (right >= rect.right && bottom >= rect.bottom) return;
    if (right < rect.right) {
      left += w;
    } else {
      left = rect.left;
      top += h;
    }
  }
}

// The text made length-prefixed in place: its first 255 characters at most,
// the length byte first.
unsigned char* ToLengthPrefixed(char* text) {
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  // The characters move up by one, over the old terminator, so the buffer needs no spare byte:
  // "ab" and its 0 become 2, a, b. The result has no terminator.
  std::memmove(text + 1, text, n);
  text[0] = char(n);
  return reinterpret_cast<unsigned char*>(text);
}

}  // namespace

int ShadowPatternChunksForTesting() { return g_lastChunks; }

// 1 is not in the table and gives 0, so a full-colour cell one pixel wide or high takes
// ShadowPatternBlt's own tiling.
int IsPowerOf2(int n) {
  static constexpr int kPowers[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 0};
  for (int i = 0; kPowers[i] != 0; ++i)
    if (kPowers[i] == n) return 1;
  return 0;
}

int ShadowDestinationBlt(const Rect& rect, int16_t operation, PixPatHandle pattern, const ShRegion* clip) {
  UseClip(clip);
  if (operation == 2) {
    InvertRect(rect);
  } else if (operation == 0 || operation == 1) {
    if (!pattern) {
      Trace(4, "ShadowDestinationBlt. hPixPat = nil");
      return 0;
    }
    FillCRect(rect, pattern);
  }
  return 0;
}

int ShadowPatternBlt(const Rect& rect, const RGBColor& back, const RGBColor& fore, int16_t mode, PixPatHandle pattern,
                     const ShRegion* clip, uint8_t highlight, const Point* origin) {
  g_lastChunks = 0;
  Trace(2, "\tShadowPatternBlt ---- pRect = (" + RectText(rect) + ")");
  if (!pattern || !*pattern) {
    Trace(4, "ShadowPatternBlt. hPixPat = nil");
    return 0;
  }
  const PixPat& pat = **pattern;
  PixMap cell;
  int ptnw = 0, ptnh = 0;
  uint32_t xPats = 0, yPats = 0;
  if (pat.patType == 1) {
    if (!pat.patMap || !*pat.patMap) return 0;
    cell = **pat.patMap;
    ptnw = cell.bounds.right - cell.bounds.left;
    ptnh = cell.bounds.bottom - cell.bounds.top;
    if (ptnw <= 0 || ptnh <= 0) return 0;
    // Unsigned: a rectangle turned inside out counts as very many tiles.
    xPats = uint32_t(rect.right - rect.left) / uint32_t(ptnw) + 1;
    // An upper bound, not the exact count: 96 pixels over a 24-pixel cell give 96 / 24 + 1 = 5,
    // though four tiles fill them.
    yPats = uint32_t(rect.bottom - rect.top) / uint32_t(ptnh) + 1;
    if (xPats > kMaxPatternTiles || yPats > kMaxPatternTiles) return 0;
  }
  BlackOnWhite();
  UseClip(clip);
  PenMode(mode);
  if (highlight == 1) {
    Trace(2, "Get a high light call, pRect=" + RectText(rect) + ")");
    // InvertRect sets the highlight bit again by itself; the saved byte puts back whatever the
    // caller had. Pixels of the back colour become fore and the other way round.
    const uint8_t saved = LMGetHiliteMode();
    LMSetHiliteMode(uint8_t(saved & ~kHiliteBit));
    LMSetHiliteRGB(fore);
    RGBBackColor(back);
    InvertRect(rect);
    LMSetHiliteMode(saved);
    return 0;
  }
  if (pat.patType == 1 && (!IsPowerOf2(ptnw) || !IsPowerOf2(ptnh))) {
    Trace(2, "Using My own pattern blit, ptnw=" + std::to_string(uint32_t(ptnw)) + "ptnh=" +
                 std::to_string(uint32_t(ptnh)) + ", xPats=" + std::to_string(xPats) +
                 ", yPats=" + std::to_string(yPats));
    // Tiles start at the rectangle's corner, not at the port's pattern origin. An edge tile takes
    // an equally small part of the cell, so nothing is scaled: a width of 100 over a 24-pixel cell
    // ends with the cell's first 4 columns.
    WalkTiles(rect, ptnw, ptnh, [&](int l, int t, int r, int b) {
      ++g_lastChunks;
      const Rect from{0, 0, int16_t(b - t), int16_t(r - l)};
      const Rect to{int16_t(t), int16_t(l), int16_t(b), int16_t(r)};
      StdBits(cell, from, to, mode, nullptr);
    });
    Trace(2, "done");
    return 0;
  }
  PenMode(mode);
  PenPixPat(pattern);
  GrafPtr port = GetPort();
  // PaintArea anchors the pattern to the port, not to the piece being painted, so the chunks join
  // without seams.
  WalkTiles(rect, kPatternChunk, kPatternChunk, [&](int l, int t, int r, int b) {
    ++g_lastChunks;
    Rect chunk{int16_t(t), int16_t(l), int16_t(b), int16_t(r)};
    if (origin && port) {
      ShRegion moved = port->clip;
      const bool had = port->clipSet;
      // Shifts the pattern, not the shape: with origin->h = 3, a chunk at 10 becomes 7 under an
      // origin of -3, still device column 10, while the cell's column 0 now falls on column 3. The
      // clip moves by the same amount to stay on its pixels.
      SetOrigin(int16_t(-origin->h), int16_t(-origin->v));
      moved.Translate(-origin->h, -origin->v);
      if (had) SetClip(moved);
      chunk = Rect{int16_t(chunk.top - origin->v), int16_t(chunk.left - origin->h), int16_t(chunk.bottom - origin->v),
                   int16_t(chunk.right - origin->h)};
      PaintRect(chunk);
      // Goes back to 0 and not to a saved value, so the port must come in with its origin at 0.
      SetOrigin(0, 0);
      if (had) {
        moved.Translate(origin->h, origin->v);
        SetClip(moved);
      }
    } else {
      UseClip(clip);
      PaintRect(chunk);
    }
  });
  UseClip(clip);
  return 0;
}

int ShadowMemoryBlt(const Rect& destination, int16_t mode, const Rect& source, const RGBColor&, const RGBColor&,
                    PixMapHandle pixMap, const ShRegion* clip) {
  if (source.right - source.left >= 1001) {
    Trace(2, "ShadowMemoryBlt----pSrcRect=(" + std::to_string(source.right) + "," + std::to_string(source.bottom) +
                 ")" + ",pDestRect=(" + std::to_string(destination.right - destination.left) + "," +
                 std::to_string(destination.bottom - destination.top) + ")");
  }
  if (!pixMap || !*pixMap) {
    Trace(4, "ShadowMemoryBlt. hPixMap = nil");
    return 0;
  }
  UseClip(clip);
  BlackOnWhite();
  // The sender's 16 x 5 strip at (576, 0) is never copied.
  if (source.left == 576 && source.top == 0 && source.right == 592 && source.bottom == 5) return 0;
  if ((*pixMap)->bounds.right > kMaxPixMapRight) return 0;
  // StdBits scales if the two rectangles differ in size.
  StdBits(**pixMap, source, destination, mode, nullptr);
  return 0;
}

int ShadowScreenBlt(GrafPtr port, const Rect* source, int16_t mode, int16_t dx, int16_t dy, const ShRegion* clip) {
  if (!source) return 0;
  UseClip(clip);
  // The same size moved by dx and dy, so nothing is scaled. If port is also the current one,
  // StdBits copies the source part first.
  const Rect destination{int16_t(source->top + dy), int16_t(source->left + dx), int16_t(source->bottom + dy),
                         int16_t(source->right + dx)};
  if (!port) return 0;
  BlackOnWhite();
  StdBits(PortPixMap(port), *source, destination, mode, nullptr);
  return 0;
}

int ShadowRectangle(int, const Rect& rect, int16_t penWidth, int16_t penHeight, const RGBColor& back,
                    const RGBColor& fore, int16_t penMode, const uint8_t* penPattern, int16_t fillMode,
                    PixPatHandle fill, const ShRegion* clip) {
  UseClip(clip);
  // The fill goes first so that the frame lands on top. It paints in black on white and the frame
  // in its own colours, so the colours are set twice.
  if (fill) {
    BlackOnWhite();
    PenMode(fillMode);
    ApplyPattern(fill);
    PaintRect(rect);
  }
  if (penPattern) {
    RGBForeColor(fore);
    RGBBackColor(back);
    PenSize(penWidth, penHeight);
    PenMode(penMode);
    PenPat(penPattern);
    FrameRect(rect);
  }
  return 0;
}

int ShadowOpaqueRectangle(const Rect& rect, const RGBColor& colour, const ShRegion* clip) {
  UseClip(clip);
  BlackOnWhite();
  PixPatHandle pattern = NewPixPat();
  MakeRGBPat(pattern, colour);
  FillCRect(rect, pattern);
  // Can be freed at once, since FillCRect has already given the port its former pen pattern back.
  DisposePixPat(pattern);
  return 0;
}

int ShadowFrame(const ShRegion& frame, int16_t penWidth, int16_t penHeight, int16_t mode, const RGBColor& back,
                const RGBColor& fore, PixPatHandle pattern, const ShRegion* clip) {
  UseClip(clip);
  RGBForeColor(fore);
  RGBBackColor(back);
  PenSize(penWidth, penHeight);
  PenMode(mode);
  // Without a pattern, the frame uses whatever pen pattern the port still has.
  ApplyPattern(pattern);
  FrameRgn(frame);
  return 0;
}

int ShadowLine(int, int16_t startH, int16_t startV, int16_t endH, int16_t endV, const RGBColor& back,
               const RGBColor& fore, int16_t mode, int16_t width, const uint8_t* penPattern, const ShRegion* clip) {
  UseClip(clip);
  RGBForeColor(fore);
  RGBBackColor(back);
  // Without a pattern nothing is drawn and the pen location stays, though clip and colours have
  // changed.
  if (!penPattern) return 0;
  PenMode(mode);
  PenPat(penPattern);
  Trace(2, "PenSize is " + std::to_string(width));
  PenSize(width, width);
  MoveTo(startH, startV);
  LineTo(endH, endV);
  return 0;
}

int ShadowTextOut(int opaque, int16_t h, int16_t v, char* text, int16_t font, uint8_t face, int16_t size,
                  int32_t extra, int, const RGBColor& back, const RGBColor& fore, const Rect* erase,
                  const ShRegion* clip) {
  UseClip(clip);
  RGBForeColor(fore);
  RGBBackColor(back);
  // The sender's position is the text's top; the pen goes on the baseline
  // 12 pixels below, whatever the size.
  MoveTo(h, int16_t(v + 12));
  TextFont(font);
  TextFace(face);
  TextSize(size);
  SpaceExtra(extra);
  // Needs the back colour set above, and has to come before the text, which it would otherwise
  // wipe out.
  if (erase && opaque == 1) EraseRect(*erase);
  if (!text) return 0;
  // Rewrites the caller's buffer, so the same buffer cannot be passed again as plain text.
  const unsigned char* counted = ToLengthPrefixed(text);
  DrawText(std::string_view(reinterpret_cast<const char*>(counted + 1), counted[0]));
  return 0;
}

int ShadowPolyDraw(const std::vector<Point>* polygon, int, int16_t mode, const RGBColor& back, const RGBColor& fore,
                   int16_t penWidth, int16_t, const uint8_t* penPattern, const ShRegion* clip) {
  if (!polygon) return 0;
  UseClip(clip);
  RGBForeColor(fore);
  RGBBackColor(back);
  PenMode(mode);
  if (penPattern) PenPat(penPattern);
  // The pen is square; the height argument is not used.
  PenSize(penWidth, penWidth);
  FramePoly(*polygon);
  return 0;
}

int ShadowPolyFill(const std::vector<Point>* polygon, int opaque, const RGBColor&, const RGBColor&,
                   PixPatHandle pattern, const ShRegion* clip) {
  if (!polygon) return 0;
  UseClip(clip);
  PenMode(opaque == 1 ? patCopy : transparent);
  ApplyPattern(pattern);
  BlackOnWhite();
  PaintPoly(*polygon);
  return 0;
}

int ShadowPathFill(const std::vector<Point>* polygon, int opaque, const RGBColor&, const RGBColor&,
                   PixPatHandle pattern, const ShRegion* clip, int count, const TSPoint16* points,
                   const uint8_t* types, int, int, const TSPen*) {
  if (!polygon) return 0;
  UseClip(clip);
  PenMode(opaque == 1 ? patCopy : transparent);
  // An unusable point list counts as empty: PaintPoly then gets no vertices, and the call still
  // returns 1.
  if (count < 0 || (count > 0 && (!points || !types))) count = 0;
  enum : uint8_t { kLineTo = 2, kBezierTo = 4, kMoveTo = 6, kClose = 1 };
  int figures = 0;
  for (int i = 0; i < count; ++i) {
    const int kind = types[i] & ~kClose;
    if (kind == kBezierTo) {
      // A curve takes three entries, and i now lands on its last, whose close flag is the one
      // counted.
      i += 2;
      if (i >= count) break;
    }
    // A move counts and so does a close, so types 6, 2, 3 make 2 although there is one outline,
    // which sends it through the region branch below.
    if (kind == kMoveTo || (types[i] & kClose)) ++figures;
  }
  // The replayed outline: one vertex list per figure.
  std::vector<std::vector<raster::IntPoint>> outline(1);
  raster::IntPoint start{}, pen{};
  auto lineTo = [&](raster::IntPoint p) {
    if (outline.back().empty()) outline.back().push_back(pen);
    outline.back().push_back(p);
    pen = p;
  };
  auto at = [&](int i) { return raster::IntPoint{points[i].x, points[i].y}; };
  for (int i = 0; i < count; ++i) {
    const int kind = types[i] & ~kClose;
    if (kind == kLineTo) {
      lineTo(at(i));
    } else if (kind == kBezierTo) {
      if (i + 1 < count && (types[i + 1] & kClose)) lineTo(start);
      i += 2;
      if (i >= count) break;
      if (types[i] & kClose) lineTo(start);
    } else if (kind == kMoveTo) {
      if (!outline.back().empty()) outline.emplace_back();
      pen = start = at(i);
    }
    // A figure is also closed when the next entry is a move: for types 6, 2, 2, 6 the line back to
    // the start is added at the third entry.
    if ((types[i] & kClose) || (i + 1 < count && (types[i + 1] & ~kClose) == kMoveTo)) lineTo(start);
  }
  if (!pattern) return 1;
  ApplyPattern(pattern);
  if (figures < 2) {
    std::vector<Point> poly;
    for (const auto& figure : outline)
      for (const raster::IntPoint& p : figure) poly.push_back(Point{int16_t(p.y), int16_t(p.x)});
    PaintPoly(poly);
  } else {
    // A region recorded from outlines: areas inside an odd number of them,
    // each scanned only over the port's pixels.
    const GrafPtr port = GetPort();
    if (!port || !port->bits) return 1;
    // In local coordinates, like the outline; PaintRgn does the shift to device pixels later.
    const raster::IntRect shown{port->originH, port->originV, port->bits->width(), port->bits->height()};
    ShRegion area;
    for (const auto& figure : outline) {
      if (figure.size() < 3) continue;
      const ShRegion shape = raster::ScanPolygon(figure, shown);
      // Union less overlap is an exclusive or: a square inside a square leaves a hole, and a third
      // inside that is filled again.
      ShRegion both = area;
      both.Intersect(shape);
      area.Union(shape);
      area.Subtract(both);
    }
    PaintRgn(area);
  }
  return 1;
}

int ShadowPie(int kind, const Rect& rect, int16_t start, int16_t arc, int16_t penWidth, int16_t, int opaque,
              const RGBColor& back, const RGBColor& fore, int16_t, const uint8_t* penPattern, int16_t,
              PixPatHandle fill, const ShRegion* clip) {
  UseClip(clip);
  PenMode(opaque == 1 ? patCopy : transparent);
  // Kind 3 draws only the rim, in the given colours; kind 1 draws rim and fill in black on white;
  // other kinds draw nothing.
  if (kind == 3) {
    RGBForeColor(fore);
    RGBBackColor(back);
    if (penPattern) {
      PenPat(penPattern);
      PenSize(penWidth, penWidth);
      FrameArc(rect, start, arc);
    }
  } else if (kind == 1) {
    BlackOnWhite();
    if (penPattern) {
      PenPat(penPattern);
      PenSize(penWidth, penWidth);
      FrameArc(rect, start, arc);
    }
    // Painted after the rim and over the whole wedge, so an opaque fill also covers the rim's
    // pixels.
    if (fill) {
      ApplyPattern(fill);
      PaintArc(rect, start, arc);
    }
  }
  return 0;
}

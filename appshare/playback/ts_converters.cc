/*
 * Turns TS bitmaps, brushes, rectangle lists and paths into QuickDraw pixel maps, patterns,
 * regions, off-screen worlds and polygons. One pixel routine serves both the pixel map and the
 * off-screen world, and bitmap, hatch and 8 x 8 brushes go through the pixel-map converter too.
 * Paths are walked once per call and fed to a sink that either records points or draws into the
 * current port. The handles given out are addresses of the converters' own pointer members, so
 * they are good only while the converter lives and until its next conversion or close.
 */
#include "appshare/playback/ts_converters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "appshare/playback/as_qd_helpers.h"
#include "appshare/tshapi/ts_alloc.h"
#include "outside/playercontract/trace_front.h"

namespace {

constexpr uint64_t kColorTableBytes = 2064;

void MacTrace(int level, const std::string& text) { TNDTRACERAW(level, "Mac", "", text.c_str()); }

// Source rows are padded to whole 32-bit words: 9 pixels of 1 bit take 4 bytes, 3 pixels of 24
// bits (72 bits) take 12.
uint64_t SourceRowBytes(int64_t w, int bits) { return uint64_t((w * bits + 31) / 32) * 4; }

// Depths 1 and 24 are widened to 32; any other passes through unchanged, even an unsupported one,
// so callers must still check it.
int TargetBits(int bits) { return (bits == 1 || bits == 24) ? 32 : bits; }

// The palette must hold 2^bits entries. ctSize is the last index and not the count: 4 bits give 16
// entries and a ctSize of 15.
void FillColorTable(ColorTable* ctab, int bits, const TSColorRGB* palette) {
  const int n = 1 << bits;
  ctab->ctSeed = 0;
  ctab->ctFlags = 0;
  ctab->ctSize = uint16_t(n - 1);
  for (int i = 0; i < n; ++i) {
    ctab->ctTable[i].value = uint16_t(i);
    AS_TSRGBColor2RGBColor(&palette[i], &ctab->ctTable[i].rgb);
  }
  // Marked changed: our drawing reads the table afresh on every copy.
}

// Wipes the record before filling it, so defaults must not refer to the same record. It stores
// base and ctab without owning them, and row_bytes must be below kPixMapFlag or the flag could not
// be told from the size.
void FillRecord(PixMap* pm, const PixMap& defaults, int w, int h, int pixel_size, uint8_t* base, CTabHandle ctab,
                uint16_t row_bytes) {
  *pm = PixMap{};
  pm->pmVersion = 4;
  pm->packType = defaults.packType;
  pm->packSize = defaults.packSize;
  pm->hRes = defaults.hRes;
  pm->vRes = defaults.vRes;
  pm->bounds = Rect{0, 0, int16_t(h), int16_t(w)};
  pm->pixelSize = int16_t(pixel_size);
  pm->baseAddr = base;
  pm->pmTable = ctab;
  pm->rowBytes = uint16_t(row_bytes | kPixMapFlag);
  const bool direct = pixel_size >= 16;
  pm->pixelType = direct ? kDirectPixelType : 0;
  pm->cmpCount = direct ? 3 : 1;
  // Bits per component: 8 at depth 32, 5 at depth 16, and the whole pixel for indexed depths.
  pm->cmpSize = int16_t(pixel_size == 32 ? 8 : pixel_size == 16 ? 5 : pixel_size);
}

}  // namespace

// Does no bounds checks: pixels must hold every padded source row, and target at least |h| rows of
// target_row_bytes each. False means an unsupported depth, a refused 32-bit source or a 1-bit
// source without both colours.
bool TSConvertPixels(int16_t w16, int16_t h16, int bits, const uint8_t* pixels, const TSColor* first,
                     const TSColor* second, uint8_t* target, uint64_t target_row_bytes, bool allow_32) {
  const int64_t w = std::abs(int(w16)), h = std::abs(int(h16));
  const uint64_t src_row = SourceRowBytes(w, bits);
  // A positive height means the source is stored bottom row first, so rows are flipped: with h =
  // 3, source row 0 lands in target row 2. A negative height keeps the order. The sign of the
  // width has no effect.
  auto target_row = [&](int64_t i) { return target + uint64_t(h16 > 0 ? h - 1 - i : i) * target_row_bytes; };
  switch (bits) {
    case 1: {
      if (!first || !second) return false;
      std::memset(target, 0xFF, size_t(h * target_row_bytes));
      for (int64_t i = 0; i < h; ++i) {
        const uint8_t* s = pixels + uint64_t(i) * src_row;
        uint8_t* t = target_row(i);
        for (int64_t x = 0; x < w; ++x) {
          // The highest bit of a byte is its leftmost pixel: x = 10 reads bit 5 of byte 1. A set
          // bit takes the second colour, a clear one the first.
          const TSColor& c = ((s[x / 8] >> (7 - x % 8)) & 1) ? *second : *first;
          t[x * 4] = 0;
          t[x * 4 + 1] = c.red;
          t[x * 4 + 2] = c.green;
          t[x * 4 + 3] = c.blue;
        }
      }
      return true;
    }
    case 2:
    case 4:
    case 8:
      // Copies whole padded rows, so the target row must be at least as long. Both callers round
      // these depths the same way, which makes the two lengths equal.
      for (int64_t i = 0; i < h; ++i) std::memcpy(target_row(i), pixels + uint64_t(i) * src_row, size_t(src_row));
      return true;
    case 16:
    case 24:
    case 32: {
      // The pixel-map converter allows 32-bit sources; the off-screen world does not and ends up
      // empty for them.
      if (bits == 32 && !allow_32) return false;
      std::memset(target, 0, size_t(h * target_row_bytes));
      for (int64_t i = 0; i < h; ++i) {
        const uint8_t* s = pixels + uint64_t(i) * src_row;
        uint8_t* t = target_row(i);
        for (int64_t x = 0; x < w; ++x) {
          if (bits == 16) {
            // Swaps the two bytes to put the high one first: 1F 7C becomes 7C 1F.
            t[x * 2] = s[x * 2 + 1];
            t[x * 2 + 1] = s[x * 2];
          } else {
            const uint8_t* p = s + x * (bits / 8);
            // Source pixels run blue, green, red; target pixels run spare byte, red, green, blue.
            // Only a 32-bit source has a fourth byte to carry over.
            t[x * 4] = bits == 32 ? p[3] : 0;
            t[x * 4 + 1] = p[2];
            t[x * 4 + 2] = p[1];
            t[x * 4 + 3] = p[0];
          }
        }
      }
      return true;
    }
    default: return false;
  }
}

// ---- bitmap to pixel map

int CTSBitmap2PixMap::Init(uint64_t capacity) {
  // Frees the old buffers first, so a repeated Init does not leak, but handles from earlier
  // conversions become invalid.
  Close();
  m_defaults = NewPixMapDefaults();
  m_pPixMap = static_cast<PixMap*>(AS_AllocMem(sizeof(PixMap)));
  m_pPixels = static_cast<uint8_t*>(AS_AllocMem(capacity));
  if (!m_pPixMap || !m_pPixels) {
    MacTrace(8, "System runs of memory at CTSBitmap2PixMap::Init. dwPixMapDataSize = " + std::to_string(capacity));
    Close();
    return 0;
  }
  *m_pPixMap = PixMap{};
  static_assert(sizeof(ColorTable) <= kColorTableBytes);
  m_pCTab = static_cast<ColorTable*>(AS_AllocMem(kColorTableBytes));
  if (!m_pCTab) {
    MacTrace(8, "System runs of memory at CTSBitmap2PixMap::Init. ctabSize = " + std::to_string(kColorTableBytes));
    Close();
    return 0;
  }
  *m_pCTab = ColorTable{};
  // Set only once all three blocks exist, so a failed Init leaves a capacity of 0 and the next
  // Convert allocates again.
  m_capacity = capacity;
  return 1;
}

void CTSBitmap2PixMap::Close() {
  AS_FreeMem(m_pPixels);
  AS_FreeMem(m_pPixMap);
  AS_FreeMem(m_pCTab);
  m_pPixels = nullptr;
  m_pPixMap = nullptr;
  m_pCTab = nullptr;
  m_hPixMap = nullptr;
  m_hCTab = nullptr;
  m_capacity = 0;
}

// Returns 1 only when the pixels were converted. The handles are set before the input is checked,
// so after a 0 they may refer to an older or half-prepared record; go by the return value.
int CTSBitmap2PixMap::Convert(int16_t w, int16_t h, int bits, const TSColorRGB* palette, const uint8_t* pixels,
                              const TSColor* first, const TSColor* second) {
  const int64_t aw = std::abs(int(w)), ah = std::abs(int(h));
  // Four bytes a pixel cover the padded rows of every supported depth, even a single 1-bit pixel,
  // whose row is 4 bytes. The buffer is therefore reused until a bitmap with more pixels arrives.
  const uint64_t need = 4 * uint64_t(aw) * uint64_t(ah);
  if ((m_capacity < need || !m_pPixMap) && !Init(std::max(need, m_capacity))) return 0;
  m_hPixMap = &m_pPixMap;
  m_hCTab = &m_pCTab;
  if (!pixels) return 0;
  if (bits >= 2 && bits <= 8 && !palette) return 0;
  const int pixel_size = TargetBits(bits);
  const uint64_t row_bytes = uint64_t((pixel_size * aw + 31) / 32) * 4;
  // Row bytes share their word with the pixel-map flag.
  if (row_bytes >= kPixMapFlag || m_capacity < uint64_t(ah) * row_bytes) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Convert TSBitmap to PixMap failed. The bitmap is too large : , "
                  "bitmapBitsPerPixel = %d, width = %d, height = %d",
                  bits, int(w), int(h));
    MacTrace(8, text);
    return 0;
  }
  FillRecord(m_pPixMap, m_defaults, int(aw), int(ah), pixel_size, m_pPixels, m_hCTab, uint16_t(row_bytes));
  if (bits == 2 || bits == 4 || bits == 8) FillColorTable(m_pCTab, bits, palette);
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  return TSConvertPixels(w, h, bits, pixels, first, second, m_pPixels, row_bytes, true) ? 1 : 0;
}

// ---- brush to pattern

namespace {

// One byte per row, bottom row first, because the cell is converted with a positive height. In the
// third entry 0x80 lights the leftmost pixel of the bottom row and 0x01 the rightmost of the top
// row, so the line rises to the right.
constexpr uint8_t kHatches[6][8] = {
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10}, {0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18},
};

}  // namespace

// Must run before Convert, which returns 0 while the two pattern records are missing. The result
// is that of the pixel map's own Init.
int CTSBrush2Pattern::Init(uint64_t capacity) {
  Close();
  m_pSolidPat = new PixPat{};
  m_pBitmapPat = new PixPat{};
  return m_pixMap.Init(capacity);
}

void CTSBrush2Pattern::Close() {
  delete m_pSolidPat;
  delete m_pBitmapPat;
  m_pSolidPat = nullptr;
  m_pBitmapPat = nullptr;
  m_hCurrent = nullptr;
  m_pixMap.Close();
}

// The current handle is cleared first, so any failure leaves no pattern rather than the previous
// one. On success it refers to the solid or the bitmap record, which the next Convert may
// overwrite.
int CTSBrush2Pattern::Convert(const TSBrush* brush, int16_t w, int16_t h, int bits, const TSColorRGB* palette,
                              const uint8_t* pixels, const TSColor* first, const TSColor* second) {
  m_hCurrent = nullptr;
  if (!brush || !m_pSolidPat || !m_pBitmapPat) return 0;
  int ok = 0;
  switch (brush->style) {
    case 0:
      *m_pSolidPat = PixPat{};
      m_pSolidPat->patType = 2;
      AS_TSRGBColor2RGBColor(&brush->color, &m_pSolidPat->rgb);
      m_hCurrent = &m_pSolidPat;
      return 1;
    case 2:
    case 3: {
      // Eight 1-bit pixels fill one byte, but source rows are padded to 4, hence 32 bytes with row
      // r at r * 4. This route needs both colours, or the conversion fails.
      uint8_t cell[32] = {};
      // A hatch number above 5 falls back to the first hatch instead of reading past the table.
      const uint8_t* rows = brush->style == 2 ? kHatches[brush->hatch <= 5 ? brush->hatch : 0] : brush->pattern.data();
      for (int r = 0; r < 8; ++r) cell[r * 4] = rows[r];
      ok = m_pixMap.Convert(8, 8, 1, nullptr, cell, first, second);
      break;
    }
    case 4: {
      char text[160];
      std::snprintf(text, sizeof text, "brushBitmapWidth = %d, brushBitmapHeight = %d, brushBitmapBitsPerPixel=%d",
                    int(w), int(h), bits);
      MacTrace(2, text);
      if (bits == 0 || (bits <= 8 && !palette) || !pixels) return 0;
      TSColor c0 = first ? *first : TSColor{}, c1 = second ? *second : TSColor{};
      // For a 1-bit bitmap the palette wins over the colours passed in: entry 0 paints clear bits
      // and entry 1 set bits.
      if (bits == 1 && palette) {
        c0.red = palette[0].red, c0.green = palette[0].green, c0.blue = palette[0].blue;
        c1.red = palette[1].red, c1.green = palette[1].green, c1.blue = palette[1].blue;
      }
      ok = m_pixMap.Convert(w, h, bits, palette, pixels, &c0, &c1);
      break;
    }
    default: return 0;  // 1: no pattern
  }
  if (!ok) return 0;
  *m_pBitmapPat = PixPat{};
  m_pBitmapPat->patType = 1;
  // The pattern borrows the pixel map from m_pixMap, so converting or closing that one changes or
  // ends this pattern too.
  m_pBitmapPat->patMap = m_pixMap.GetPixMapHandle();
  m_hCurrent = &m_pBitmapPat;
  return 1;
}

// ---- rectangles to region

CTSRegion2Rgn::CTSRegion2Rgn(int count, const TSRect16* rects) {
  for (int i = 0; rects && i < count; ++i) {
    const TSRect16& r = rects[i];
    // The rectangles' right and bottom edges are exclusive: left 2, right 10 gives a width of 8.
    // Overlapping or repeated rectangles merge in the union, and a null list leaves the region
    // empty.
    m_rgn.Union(platform::gfx::raster::Region(
        platform::gfx::raster::IntRect{r.left, r.top, r.right - r.left, r.bottom - r.top}));
  }
}

// ---- bitmap to off-screen world

CTSBitmap2GWorld::CTSBitmap2GWorld(int16_t w, int16_t h, int bits, const TSColorRGB* palette, const uint8_t* pixels,
                                   const TSColor* first, const TSColor* second)
    : m_bits(uint8_t(bits)), m_width(w), m_height(h) {
  const int depth = TargetBits(bits);
  const int ah = std::abs(int(h));
  // Every early return leaves m_world null, which is how a failure shows. A negative height is
  // accepted as top-down rows, but a width must be positive.
  if (w <= 0 || ah <= 0) return;
  char text[160];
  std::snprintf(text, sizeof text, "CreateMyGWorld NewGWorld(pixelSize=%d, rect=(0, 0, %d, %d)", depth, int(w), ah);
  MacTrace(2, text);
  auto world = std::make_unique<GWorld>();
  const uint64_t row_bytes = uint64_t((int64_t(depth) * w + 31) / 32) * 4;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 32) return;
  if (row_bytes >= kPixMapFlag) return;
  // Zero-filled, since a null pixels pointer is no error here and yields a blank world.
  world->pixels.assign(size_t(row_bytes * uint64_t(ah)), 0);
  // The record points into the world itself, at its pixel storage and its ctabPtr. Moving the
  // unique_ptr keeps both addresses, but resizing pixels later would leave baseAddr stale.
  FillRecord(&world->pixMap, NewPixMapDefaults(), w, ah, depth, world->pixels.data(), &world->ctabPtr,
             uint16_t(row_bytes));
  bool ok = true;
  if (bits >= 2 && bits <= 8) {
    if (palette)
      FillColorTable(&world->ctab, bits, palette);
    else
      ok = false;
  }
  if (ok && pixels) ok = TSConvertPixels(w, h, bits, pixels, first, second, world->pixels.data(), row_bytes, false);
  if (!ok) {
    std::snprintf(text, sizeof text, "CTSBitmap2GWorld, DisposeGWorld(%p)", static_cast<void*>(world.get()));
    MacTrace(2, text);
    return;
  }
  m_world = std::move(world);
}

// Only traces; the world is freed by its unique_ptr after this body.
CTSBitmap2GWorld::~CTSBitmap2GWorld() {
  if (!m_world) return;
  char text[80];
  std::snprintf(text, sizeof text, "~CTSBitmap2GWorld, DisposeGWorld(%p)", static_cast<void*>(m_world.get()));
  MacTrace(2, text);
}

// ---- path to polygon

struct CTSPath2Poly::Sink {
  virtual ~Sink() = default;
  virtual void Move(int16_t h, int16_t v) = 0;
  virtual void Line(int16_t h, int16_t v) = 0;
  // The current point. Move and Line must both update it, because the curve code compares against
  // it to skip repeated points.
  Point last;
};

// Evaluates the cubic at 256 equal steps, starting after p0, which the sink is expected to have
// reached already. At the last step u is exactly 0, so the curve ends on p3 itself.
void CTSPath2Poly::PolyBezierTo(Sink& sink, TSPoint16 p0, TSPoint16 p1, TSPoint16 p2, TSPoint16 p3) {
  for (int i = 1; i <= 256; ++i) {
    const double t = i / 256.0, u = 1 - t;
    auto at = [&](double a, double b, double c, double d) {
      return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
    };
    // Coordinates are cut toward zero, so on short curves many steps give the same pixel; the test
    // below drops those repeats.
    const Point p{int16_t(std::trunc(at(p0.y, p1.y, p2.y, p3.y))), int16_t(std::trunc(at(p0.x, p1.x, p2.x, p3.x)))};
    if (p.h == sink.last.h && p.v == sink.last.v) continue;
    sink.Line(p.h, p.v);
  }
}

// The low bit of a type asks for a closing line to points[0]; the rest selects line (2), curve (4)
// or move (6). Other values draw nothing themselves.
void CTSPath2Poly::Walk(int count, const TSPoint16* points, const uint8_t* types, Sink& sink) {
  for (int i = 0; i < count; ++i) {
    int last = i;
    switch (types[i] & ~1) {
      case 2: sink.Line(points[i].x, points[i].y); break;
      case 4:
        // A curve starts at the previous point and uses three of its own. If one is lacking, the
        // walk ends there and what was already sent to the sink stays: with count 5, a curve at
        // index 3 would need index 5.
        if (i == 0 || i + 2 >= count) return;
        PolyBezierTo(sink, points[i - 1], points[i], points[i + 1], points[i + 2]);
        if ((types[i + 1] & 1) || (types[i + 2] & 1)) sink.Line(points[0].x, points[0].y);
        // With the loop's own increment this passes all three curve points.
        i += 2;
        last = i;
        break;
      case 6: sink.Move(points[i].x, points[i].y); break;
      default: break;
    }
    if (types[last] & 1) sink.Line(points[0].x, points[0].y);
  }
}

// Replaces the polygon of the previous call, except when the input is refused, which leaves the
// old one in place.
int CTSPath2Poly::Convert(int count, const TSPoint16* points, const uint8_t* types) {
  if (count < 2 || !points || !types) return 0;
  struct Recorder : Sink {
    std::vector<Point>* poly;
    void Move(int16_t h, int16_t v) override {
      // Point stores the vertical coordinate first, the reverse of the argument order.
      last = Point{v, h};
      if (poly->empty()) poly->push_back(last);
    }
    void Line(int16_t h, int16_t v) override {
      if (poly->empty()) poly->push_back(last);
      last = Point{v, h};
      poly->push_back(last);
    }
  } recorder;
  m_poly.clear();
  recorder.poly = &m_poly;
  Walk(count, points, types, recorder);
  return 1;
}

// Works on the current port and leaves its settings changed afterwards. A null clip, colour or
// pattern keeps what the port has. The result is 1 even when there is no port or path, so it does
// not tell whether anything was drawn.
int CTSPath2Poly::Draw(int count, const TSPoint16* points, const uint8_t* types, int, int16_t pen_mode,
                       const RGBColor* back, const RGBColor* fore, int16_t pen_size, int, const uint8_t* pen_pattern,
                       const platform::gfx::raster::Region* clip) {
  GrafPtr port = GetPort();
  if (!port || !points || !types) return 1;
  if (clip) {
    port->clip = *clip;
    port->clipSet = true;
  }
  if (back) port->backColor = *back;
  if (fore) port->foreColor = *fore;
  port->penMode = pen_mode;
  if (pen_pattern) std::memcpy(port->penPat, pen_pattern, 8);
  port->penWidth = port->penHeight = pen_size;
  struct Drawer : Sink {
    void Move(int16_t h, int16_t v) override {
      last = Point{v, h};
      MoveTo(h, v);
    }
    void Line(int16_t h, int16_t v) override {
      last = Point{v, h};
      LineTo(h, v);
    }
  } drawer;
  // Starts from the port's pen position, so a path that does not begin with a move continues from
  // there.
  drawer.last = port->penLoc;
  Walk(count, points, types, drawer);
  return 1;
}

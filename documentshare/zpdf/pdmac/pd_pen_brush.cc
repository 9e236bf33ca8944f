/*
 * Turns document pens and brushes into the plain records that the drawing primitives read.
 * PDPentoMacPen chooses between the plain and the extended pen conversion, and both share
 * FillLogPen for their common fields. The stock functions write into a record of the caller's or,
 * without one, into the same shared records, so a stock pen overwrites the last converted plain
 * pen. PDPentoGdipPen uses no record at all and sets the current drawing context directly, which
 * means a context must have been made current first.
 */
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"

#include <cstring>
#include <vector>

#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdmac/pd_bitmap_convert.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

namespace {

// Plain and stock pens share the first record while extended pens have their own, so one pen of
// each sort can be held at the same time.
_tagLogPen g_LogPen{};
_tagExtLogPen g_ExtLogPen{};
_tagLogBrush g_LogBrush{};

void FillPattern(Pattern& p, unsigned char row) { std::memset(p.pat, row, sizeof p.pat); }

// The line pattern row of pen styles 0 to 6; style 7 (user dashes) has no
// pattern of its own and draws solid.
constexpr unsigned char kPenRows[8] = {0xFF, 0xE7, 0x99, 0xC9, 0xEA, 0x00, 0xFF, 0xFF};

constexpr unsigned char kHatchRows[6][8] = {
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},  // horizontal
    {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// The common fields of both pen records; false for a style above 7.
bool FillLogPen(const tagPDPen& stru, _tagLogPen& out) {
  // The style is tested before it indexes the eight rows and before anything is written, so a
  // refused pen leaves the previous record whole.
  if (stru.style > 7) return false;
  FillPattern(out.pattern, kPenRows[stru.style]);
  out.width = static_cast<float>(stru.width);
  out.height = out.width;
  out.color = PDColorToMacColor(stru.color);
  out.style = stru.style;
  return true;
}

// Line-end nibble to the Windows bits: 0 round, 1 the first, 2 the second.
bool LineEndBits(unsigned nibble, uint32_t first, uint32_t& out) {
  // The second choice is the first one's bit doubled: for joins 0x1000 and 0x2000, for caps 0x100
  // and 0x200.
  if (nibble > 2) return false;
  out = nibble == 0 ? 0 : nibble == 1 ? first : first * 2;
  return true;
}

void FillStockPen(_tagLogPen& pen, const RGBColor& color, uint32_t style, float width,
                  int patternRow) {
  pen.color = color;
  pen.style = style;
  pen.width = width;
  pen.height = width;
  // The row is an int so that a negative value, outside the byte range, can mean "leave the
  // pattern alone".
  if (patternRow >= 0) FillPattern(pen.pattern, static_cast<unsigned char>(patternRow));
}

}  // namespace

_tagLogPen* DvGetPen() { return &g_LogPen; }
_tagExtLogPen* DvGetExtPen() { return &g_ExtLogPen; }
_tagLogBrush* DvGetBrush() { return &g_LogBrush; }

void DvResetPenBrushForTesting() {
  g_LogPen = {};
  g_ExtLogPen = {};
  g_LogBrush = {};
}

RGBColor PDColorToMacColor(tagPDColor c) {
  // Multiplying by 257 repeats the byte in both halves, so 0 to 255 covers the full 16-bit range:
  // 255 becomes 65535 and 0x80 becomes 0x8080.
  return {static_cast<uint16_t>(c.red * 257), static_cast<uint16_t>(c.green * 257),
          static_cast<uint16_t>(c.blue * 257)};
}

tagPDColor MacColorToPDColor(RGBColor c) {
  // Division undoes the multiplication exactly for values made by PDColorToMacColor and rounds
  // others down: 1000 becomes 3.
  return {static_cast<unsigned char>(c.red / 257), static_cast<unsigned char>(c.green / 257),
          static_cast<unsigned char>(c.blue / 257)};
}

uint32_t PDColorToGdipColor(tagPDColor c, unsigned char alpha) {
  // Alpha is widened to unsigned before the shift, since 255 shifted by 24 does not fit a signed
  // 32-bit int. Opaque red gives 0xFFFF0000.
  return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(c.red) << 16 |
         static_cast<uint32_t>(c.green) << 8 | c.blue;
}

RGBColor WRGB2MRGB(short red, short green, short blue) {
  return {static_cast<uint16_t>(red * 257), static_cast<uint16_t>(green * 257),
          static_cast<uint16_t>(blue * 257)};
}

_tagLogPen* PDPentoMacLogPen(const CPDPen* pen) {
  if (pen == nullptr || !FillLogPen(pen->GetPDPenStru(), g_LogPen)) return nullptr;
  return &g_LogPen;
}

_tagExtLogPen* PDPentoMacExtLogPen(const CPDPen* pen) {
  if (pen == nullptr) return nullptr;
  const tagPDPen& stru = pen->GetPDPenStru();
  uint32_t join = 0, cap = 0;
  // The low nibble is the join and the high one the cap: 0x21 gives join 0x1000 and cap 0x200.
  // FillLogPen stands last, so a bad nibble refuses the pen before the shared record is touched.
  if (!LineEndBits(stru.joinCap & 0x0Fu, 0x1000, join) ||
      !LineEndBits(stru.joinCap >> 4, 0x100, cap) || !FillLogPen(stru, g_ExtLogPen)) {
    return nullptr;
  }
  g_ExtLogPen.join = join;
  g_ExtLogPen.cap = cap;
  return &g_ExtLogPen;
}

void* PDPentoMacPen(const CPDPen* pen, unsigned long* kind) {
  unsigned long chosen = kPDPenRecordLog;
  void* record = nullptr;
  if (pen == nullptr) {
    record = StockPenToLogPen(7);
  } else if (pen->GetPDPenStru().style == 7 || pen->GetPDPenStru().joinCap != 0) {
    chosen = kPDPenRecordExt;
    record = PDPentoMacExtLogPen(pen);
  } else {
    record = PDPentoMacLogPen(pen);
  }
  // The kind is stored even when the conversion refused, so callers must test the returned record
  // and not the kind.
  if (kind != nullptr) *kind = chosen;
  return record;
}

_tagLogBrush* PDBrushtoMacBrush(const CPDBrush* brush) {
  if (brush == nullptr) return nullptr;
  const tagPDBrush& stru = brush->GetPDBrushStru();
  _tagLogBrush& out = g_LogBrush;
  switch (stru.style) {
    case 0:
    case 1:
      out.kind = stru.style;
      out.hatch = 0;
      FillPattern(out.pattern, 0xFF);
      break;
    case 2:
      // Checked before the first write, because the hatch number indexes a table of six rows. A
      // refused brush leaves the shared record as it was.
      if (stru.hatch > 5) return nullptr;
      out.kind = 2;
      out.hatch = stru.hatch;
      std::memcpy(out.pattern.pat, kHatchRows[stru.hatch], sizeof out.pattern.pat);
      break;
    default:
      // 5 goes through the bitmap conversion; 3 (a pattern whose record
      // is not settled), 4, 6 and above draw nothing.
      return nullptr;
  }
  // Clears pointers left by an earlier bitmap brush, whose buffers belong to the caller and may
  // already be freed.
  out.header = nullptr;
  out.bits = nullptr;
  out.color = PDColorToMacColor(stru.color);
  return &out;
}

_tagLogBrush* PDBrushAndPDBitmaptoMacBrush(const CPDBrush* /*brush*/, CPDBitmap* bitmap) {
  _tagLogBrush& out = g_LogBrush;
  // The record is returned as kind 6 even when the bitmap does not convert. FillPath then finds a
  // null header or null bits and paints nothing.
  out.kind = 6;
  out.hatch = 0;
  out.header = nullptr;
  out.bits = PDBitmaptoMacBitmap(bitmap, &out.header);
  FillPattern(out.pattern, 0xFF);
  out.color = {0, 0, 0};
  return &out;
}

_tagLogPen* FastStockPenToLogPen(int number, _tagLogPen* record) {
  _tagLogPen& pen = record != nullptr ? *record : g_LogPen;
  switch (number) {
    case 6: FillStockPen(pen, WRGB2MRGB(255, 255, 255), 0, 1.0f, 0xFF); break;
    case 7: FillStockPen(pen, WRGB2MRGB(0, 0, 0), 0, 1.0f, 0xFF); break;
    case 8: FillStockPen(pen, WRGB2MRGB(0, 0, 0), 5, 0.0f, 0x00); break;
    default: FillStockPen(pen, WRGB2MRGB(0, 0, 0), 0, 1.0f, -1); break;
  }
  return &pen;
}

_tagLogPen* StockPenToLogPen(int number) { return FastStockPenToLogPen(number, nullptr); }

_tagLogBrush* FastStockBrushToLogBrush(int number, _tagLogBrush* record) {
  _tagLogBrush& brush = record != nullptr ? *record : g_LogBrush;
  short level = 255;
  uint32_t kind = 0;
  switch (number) {
    case 1: level = 192; break;
    case 2: level = 128; break;
    case 3: level = 64; break;
    case 4: level = 0; break;
    case 5: level = 0; kind = 1; break;
    default: break;  // 0 and every other number: white
  }
  brush.kind = kind;
  brush.hatch = 0;
  brush.header = nullptr;
  FillPattern(brush.pattern, 0xFF);
  brush.color = WRGB2MRGB(level, level, level);
  return &brush;
}

_tagLogBrush* StockBrushToLogBrush(int number) { return FastStockBrushToLogBrush(number, nullptr); }

int PDPentoGdipPen(const CPDPen* pen) {
  GraphicContext* gc = DvGetCurrentGC();
  if (pen == nullptr || gc == nullptr || gc->GetCurrentGC() == nullptr) return 0;
  platform::gfx::Context& cg = *gc->GetCurrentGC();
  const tagPDPen& stru = pen->GetPDPenStru();

  long width = stru.width;
  if (gc->GetMapMode() == GraphicContext::kMapTwips) width = ConvertTwipToPixel(width);
  // Widths of 1, 0 and below all become 1, which also keeps the dash lengths derived from the
  // width above zero.
  if (width < 2) width = 1;
  const double w = static_cast<double>(width);

  cg.SetStrokeColor(platform::gfx::Color::FromRgba8(stru.color.red, stru.color.green,
                                                    stru.color.blue));
  cg.SetLineWidth(w);
  using platform::gfx::LineCap;
  using platform::gfx::LineJoin;
  // A nibble above 2 falls back to a flat cap or a miter join here, whereas PDPentoMacExtLogPen
  // refuses such a pen.
  switch (stru.joinCap >> 4) {
    case 0: cg.SetLineCap(LineCap::kRound); break;
    case 1: cg.SetLineCap(LineCap::kSquare); break;
    default: cg.SetLineCap(LineCap::kButt); break;
  }
  switch (stru.joinCap & 0x0F) {
    case 0: cg.SetLineJoin(LineJoin::kRound); break;
    case 1: cg.SetLineJoin(LineJoin::kBevel); break;
    default: cg.SetLineJoin(LineJoin::kMiter); break;
  }

  // Dash lengths are multiples of the line width, alternating drawn and empty: style 3 at width 2
  // gives 8, 6, 2, 6.
  std::vector<double> dash;
  switch (stru.style) {
    case 0:
    // Solid and inside-frame pens leave the list empty, and it is still passed on below so that it
    // takes the place of an earlier pen's dashes.
    case 6: break;
    case 1: dash = {4 * w, 3 * w}; break;
    case 2:
    case 7: dash = {w, w}; break;
    case 3: dash = {4 * w, 3 * w, w, 3 * w}; break;
    case 4: dash = {8 * w, 3 * w, w, 3 * w, w, 3 * w}; break;
    default: return 0;  // null pen and unknown styles
  }
  cg.SetLineDash(dash, 0);
  return 1;
}

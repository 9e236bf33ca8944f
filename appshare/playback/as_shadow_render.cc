/*
 * Turns the drawing orders of a share session into calls on the drawing primitives, converting
 * rectangles, colours, raster codes, brushes, pens and clips to QuickDraw form on the way.
 * TShInstallDrawingCallbacks puts the callbacks into the registration's slots; the usual callback
 * then traces its order, makes the shared image current through Begin, converts its values, picks
 * the port with Target and draws. The bitmap and brush converters are globals made by
 * SharePlayBack_Init and dropped by SharePlayBack_Close, so Init has to run before an order with a
 * bitmap or brush can use them. The callbacks return 0 whether they drew or not, so the result
 * does not tell the caller that an order was dropped.
 */
#include "appshare/playback/as_shadow_render.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "appshare/playback/as_playback_owner.h"
#include "appshare/playback/as_qd_helpers.h"
#include "appshare/playback/as_shadow_draw.h"
#include "appshare/playback/as_shadow_session.h"
#include "appshare/playback/as_shadow_surface.h"
#include "appshare/util/as_trace.h"
#include "outside/playercontract/trace_front.h"

// Both converters are null before SharePlayBack_Init and after SharePlayBack_Close, and the code
// that converts with them tests for that. Their results are used by one order at a time and are
// not disposed of by the callbacks.
CTSBitmap2PixMap* _gTSBitmap2PixMap = nullptr;
CTSBrush2Pattern* _gTSBrush2Pattern = nullptr;

namespace {

// One less than this is the longest trace line, 2047 characters.
constexpr size_t kTraceLineSize = 2048;
constexpr double kPi = 3.1415926;  // the sender's own value, not a longer one
// Two of QuickDraw's arithmetic transfer modes. Lines and paths treat 35 specially: a line keeps
// the mode and inverts its colour, a path switches to 39 and keeps its colour.
constexpr int16_t kPenModeSubPin = 35, kPenModeAdMin = 39;

// One level-2 line: "[file:line] name :: " and the labelled values.
class OrderTrace {
 public:
  OrderTrace(const char* file, int line, const char* name) {
    m_text = "[" + std::string(file) + ":" + std::to_string(line) + "] " + name + " :: ";
  }
  ~OrderTrace() { AsTraceRaw(2, "Mac", m_text.c_str()); }
  OrderTrace& Text(const char* text) {
    Append(text);
    return *this;
  }
  // The format has to suit T after the usual promotions, because the compiler cannot check a
  // format that arrives as a parameter. Callers widen a uint8_t to unsigned for %u and %x for that
  // reason.
  template <class T>
  OrderTrace& Value(const char* label, const char* format, T value) {
    Append(label);
    // Longer values are cut to 62 characters. The longest text the callbacks pass is four 16-bit
    // numbers, at worst -32768 four times with three two-character separators: 4 * 6 + 3 * 2 = 30,
    // which fits.
    char buffer[63];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n >= 0) Append(buffer);
    return *this;
  }
  OrderTrace& Colour(const char* label, const TSColor& c) {
    Append(label);
    Append((std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue)).c_str());
    return *this;
  }

 private:
  // Ignores null and drops what goes past the limit without a sign in the log. With 2040
  // characters already held, a text of 20 adds only its first 2047 - 2040 = 7.
  void Append(const char* text) {
    if (!text || m_text.size() >= kTraceLineSize - 1) return;
    m_text.append(text, std::min(std::strlen(text), kTraceLineSize - 1 - m_text.size()));
  }
  std::string m_text;
};
// A macro, so that __LINE__ is the line of the order being traced. It makes a temporary, which
// dies at the end of the full statement; the destructor then sends all the chained values as one
// line.
#define ORDER_TRACE(name) OrderTrace(__FILE_NAME__, __LINE__, name)

RGBColor Rgb(const TSColor& c) {
  RGBColor out;
  AS_TSColor2RGBColor(&c, &out);
  return out;
}

// Rect is ordered top, left, bottom, right, so x and y change places: x 10, y 20, w 30, h 40 gives
// {20, 10, 60, 40}. The sums are made in int and cut back to 16 bits, so the far edges have to
// stay within 32767.
Rect XYWH(int16_t x, int16_t y, int16_t w, int16_t h) {
  return Rect{y, x, int16_t(y + h), int16_t(x + w)};
}

Rect LTRB(int16_t l, int16_t t, int16_t r, int16_t b) { return Rect{t, l, b, r}; }

// The drawing frame's start: the owner, the shared image made current (and
// marked changed). Null when there is nothing to draw into.
ASOffScreen* Begin(tagTsAsce* context) {
  ISharePlayBackOwner* owner = TShOwnerOf(context);
  if (!owner) return nullptr;
  ASOffScreen* image = owner->GetOffscreenForPlaybackDraw();
  if (!image) return nullptr;
  // From here until Target is called the shared image is the current port, so a callback that
  // gives up during its conversions has not touched a memory surface.
  UTL_SetPort(&image->port);
  return image;
}

// The order's target made current: the memory surface of both ids, or the
// shared image when either is 0. A pair that names no surface leaves the
// shared image current when shared_on_missing, else gives null.
GrafPtr Target(ASOffScreen* image, uint16_t applicationId, uint16_t bitmapId, bool shared_on_missing,
               bool* on_shared = nullptr) {
  // Set before the lookup, so it is also true after falling back to the shared image and when null
  // is returned. Only a surface that was found clears it.
  if (on_shared) *on_shared = true;
  if (applicationId != 0 && bitmapId != 0) {
    if (GWorldPtr world = ShadowGetGWordByBID(applicationId, bitmapId)) {
      UTL_SetPort(GWorldPort(world));
      if (on_shared) *on_shared = false;
      return GWorldPort(world);
    }
    if (!shared_on_missing) return nullptr;
    UTL_SetPort(&image->port);
    return &image->port;
  }
  UTL_SetPort(&image->port);
  return &image->port;
}

// The pen of an order: its width, pattern and colour, or width 1 and solid.
struct PenValues {
  int16_t width = 1;
  const uint8_t* pattern = kSolidPat;
};
// fore comes in as the order's colour and is overwritten only when there is a pen; without one the
// order's colour draws a solid outline of width 1. Callers that need the order's colour afterwards
// have to set it again, as TSShadow_Pie does.
PenValues PenOf(const TSPen* pen, RGBColor* fore) {
  PenValues out;
  if (pen) {
    out.width = pen->width;
    out.pattern = AS_PenStyle2PenPattern(pen->style);
    *fore = Rgb(pen->color);
  }
  return out;
}

// Null covers each way to have no pattern: no brush record, no brush in it, no converter, or a
// failed conversion. Callers differ in what they make of it: pattern blits, three-way blits and
// frames drop the order, while rectangles and pies go on with a null fill. The pattern stays with
// the converter, so callers do not dispose of it.
PixPatHandle ConvertBrush(const TShBrushValues* brush, const TSColor& fore, const TSColor& back) {
  if (!brush || !brush->brush || !_gTSBrush2Pattern) return nullptr;
  if (!_gTSBrush2Pattern->Convert(brush->brush, brush->width, brush->height, brush->bitsPerPixel, brush->colorTable,
                                  brush->bits, &fore, &back))
    return nullptr;
  return _gTSBrush2Pattern->GetPattern();
}

// The name starts at byte 15, an odd offset, so each unit is copied out with memcpy instead of
// being read through a uint16_t pointer that could be misaligned. Without a 0 the loop stops after
// 1023 units. An empty name gives an empty string, which leads to the system font in TextOrder.
std::string FaceName(const uint8_t* font) {
  // The face name's UTF-16 units follow the ten fields; a 0 ends it.
  const uint8_t* name = font + 15;
  std::vector<uint16_t> units;
  for (size_t i = 0; i < 1023; ++i) {
    uint16_t u;
    std::memcpy(&u, name + 2 * i, 2);
    if (u == 0) break;
    units.push_back(u);
  }
  CKQUnicodeString2AnsiString ansi(units.data(), uint16_t(units.size()));
  return units.empty() ? std::string() : std::string(ansi.GetCString());
}

// The common body of both text callbacks. shared_on_missing decides whether text for an unknown
// memory surface is dropped or goes to the shared image, and textRect, when given, becomes the
// rectangle ShadowTextOut erases.
int TextOrder(const char* name, bool shared_on_missing, tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId,
              uint8_t backgroundMode, int16_t x, int16_t y, TSColor back, TSColor fore, int16_t charExtra,
              uint32_t textOptions, const uint8_t* font, uint16_t charCount, const uint16_t* chars,
              const TSRect16* textRect, int16_t clipCount, const TSRect16* clip) {
  CFuncTrace scope(name);
  ORDER_TRACE(name)
      .Value(" startX = ", "%hd", x)
      .Value(" startY = ", "%hd", y)
      .Colour(" bColor = ", back)
      .Colour(" fColor = ", fore)
      .Value(" numOfChars = ", "%hu", charCount);
  // The top bit of textOptions drops the order, since 0x80000000 reads as a negative int32_t. The
  // trace has already been started and sent by then, so the log also shows text that was not
  // drawn.
  if (int32_t(textOptions) < 0) return 0;
  ISharePlayBackOwner* owner = TShOwnerOf(context);
  if (!owner) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  // Only mode 1 is transparent; every other value, 0 included, draws the background.
  const int opaque = backgroundMode != 1;
  CTSRegion2Rgn region(clipCount, clip);
  if (!font) return 0;
  // Just the first five 16-bit fields are needed: the first is the size and the fifth the weight.
  // They are copied because the record is a byte array with no promise of alignment.
  int16_t words[5];
  std::memcpy(words, font, sizeof words);
  // Bold starts at 700. The compare is unsigned, so a weight with its top bit set counts as a
  // large value and not as a negative one.
  const bool bold = uint16_t(words[4]) > 699;
  // QuickDraw's style bits are 1 for bold, 2 for italic and 4 for underline, while the order has
  // italic in bit 0 and underline in bit 1 of textOptions. Weight 700 with options 3 gives 1 | 2 |
  // 4 = 7.
  const uint8_t face = uint8_t((bold ? 1 : 0) | ((textOptions & 1) ? 2 : 0) | ((textOptions & 2) ? 4 : 0));
  const int16_t size = words[0];
  // An unknown face gives 0, the system font.
  const int16_t fontNumber = GetFNum(FaceName(font));
  const CKQUnicodeString2AnsiString text(charCount ? chars : nullptr, charCount);
  char buffer[1024 + 1];
  std::memcpy(buffer, text.GetCString(), text.GetLength() + 1);
  // The port is chosen after the conversions and directly before drawing. With shared_on_missing
  // false, ids that name no surface end the order here.
  if (!Target(image, applicationId, bitmapId, shared_on_missing)) return 0;
  Rect erase;
  if (textRect) erase = LTRB(textRect->left, textRect->top, textRect->right, textRect->bottom);
  ShadowTextOut(opaque, x, y, buffer, fontNumber, face, size, charExtra, 0, Rgb(back), Rgb(fore),
                textRect ? &erase : nullptr, region.GetRgn());
  return 0;
}

}  // namespace

// ---- scope guards

namespace {
constexpr int kBundleTraceLevel = 1;  // fixed in this bundle: no enter or leave lines
}

CFuncTrace::CFuncTrace(const char* name) : m_name(name) {
  if (kBundleTraceLevel >= 6) OutputDebugString(1, ("Enter  -- " + std::string(m_name) + "\n").c_str());
}
CFuncTrace::~CFuncTrace() {
  if (kBundleTraceLevel >= 6) OutputDebugString(1, ("Leave  -- " + std::string(m_name) + "\n").c_str());
}

// ---- converters

int SharePlayBack_Init() {
  // Deleting first lets Init run again without leaking the earlier pair; on the first call both
  // pointers are null and delete does nothing. A second call replaces the converters, so no
  // pattern or pixel map taken from the old ones may still be in use.
  delete _gTSBitmap2PixMap;
  delete _gTSBrush2Pattern;
  _gTSBitmap2PixMap = new CTSBitmap2PixMap;
  _gTSBitmap2PixMap->Init(kBitmapConverterWorkSize);
  _gTSBrush2Pattern = new CTSBrush2Pattern;
  _gTSBrush2Pattern->Init(kBrushConverterWorkSize);
  SharePlayBackX_Init();
  return 1;
}

int SharePlayBack_Close() {
  // Runs in the reverse order of Init, so the converters are still there while
  // SharePlayBackX_Close works. Setting the pointers to null afterwards makes a late bitmap or
  // brush order find no converter, and lets Close be followed by another Init.
  SharePlayBackX_Close();
  delete _gTSBitmap2PixMap;
  delete _gTSBrush2Pattern;
  _gTSBitmap2PixMap = nullptr;
  _gTSBrush2Pattern = nullptr;
  return 1;
}

// Gives the angle of (x, y) around the centre in whole degrees, clockwise from straight up, as
// QuickDraw counts arcs, with y growing downwards. Results run from 0 to 360: straight up is 360,
// not 0, and the centre itself gives 270. Fractions are cut, and kPi lies just below pi, so angles
// come out slightly large: from centre (0, 0), (10, -10) gives 45.0000008 and so 45, but (10, 10)
// gives 180 - 45.0000008 and so 134. A longer kPi would change such results.
int TSPieAngle(int cx, int cy, int x, int y) {
  const double d = std::abs(x - cx);
  auto deg = [](double v) { return std::atan(v) * 180 / kPi; };
  // Each quadrant divides the horizontal distance by the vertical one, both positive, and adds or
  // subtracts the result from a half or full turn. The test for equal y comes before the last
  // division, so the divisor is never 0.
  if (x > cx) {
    if (y < cy) return int(deg(d / (cy - y)));
    if (y == cy) return 90;
    return int(180 - deg(d / (y - cy)));
  }
  if (y > cy) return int(180 + deg(d / (y - cy)));
  if (y == cy) return 270;
  return int(360 - deg(d / (cy - y)));
}

// ---- drawing callbacks

int TSShadow_DestinationBlt(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x,
                            int16_t y, int16_t width, int16_t height, uint8_t rop3, int16_t clipCount,
                            const TSRect16* clip) {
  if (!TShOwnerOf(context)) return 0;
  // Constructed before Begin changes the port and destroyed after the locals declared below it, on
  // every return, so it spans all the port changes made here. The other drawing callbacks keep the
  // same order.
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  PixPatHandle pattern = nullptr;
  int16_t operation;
  // These are the GDI raster codes that need no source: 0x00 blackens, 0xFF whitens and 0x55
  // inverts. Other codes leave before a pattern has been made, so there is nothing to dispose of
  // on that path.
  switch (rop3) {
    case 0x00:
      operation = 0;
      pattern = NewPixPat();
      MakeRGBPat(pattern, kBlackColor);
      break;
    case 0xFF:
      operation = 1;
      pattern = NewPixPat();
      MakeRGBPat(pattern, kWhiteColor);
      break;
    case 0x55: operation = 2; break;
    default: return 0;
  }
  // This pattern belongs to the callback, unlike one from the brush converter, and has to outlive
  // the draw below. For 0x55 it is null, and unique_ptr then does not call the disposer.
  const std::unique_ptr<PixPat*, void (*)(PixPatHandle)> owned(pattern, DisposePixPat);
  CTSRegion2Rgn region(clipCount, clip);
  Target(image, applicationId, bitmapId, true);
  ShadowDestinationBlt(XYWH(x, y, width, height), operation, pattern, region.GetRgn());
  return 0;
}

int TSShadow_PatternBlt(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                        int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore,
                        const TShBrushValues* brush, int16_t clipCount, const TSRect16* clip, uint8_t fillOption) {
  if (!brush || !brush->brush || !TShOwnerOf(context)) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  CTSRegion2Rgn region(clipCount, clip);
  const TSBrush& b = *brush->brush;
  // The pattern is built with the brush's own colour as its foreground, not the order's fore,
  // which goes separately to ShadowPatternBlt. The other callbacks with a brush convert it with
  // fore.
  TSColor brushColour;
  brushColour.red = b.color.red;
  brushColour.green = b.color.green;
  brushColour.blue = b.color.blue;
  PixPatHandle pattern = ConvertBrush(brush, brushColour, back);
  if (!pattern) return 0;
  const int16_t mode = AS_Rop32PatMode(1, rop3);
  bool onShared = true;
  if (!Target(image, applicationId, bitmapId, false, &onShared)) return 0;
  // Point is ordered vertical, horizontal, so originX 3 and originY 5 give {5, 3}.
  const Point origin{int16_t(b.originY), int16_t(b.originX)};
  // Has to follow Target, which sets onShared. Only a fill of the shared image is given the brush
  // origin; on a memory surface, or with an origin of (0, 0), the primitive gets null.
  const bool useOrigin = onShared && (b.originX != 0 || b.originY != 0);
  ShadowPatternBlt(XYWH(x, y, width, height), Rgb(back), Rgb(fore), mode, pattern, region.GetRgn(), fillOption,
                   useOrigin ? &origin : nullptr);
  return 0;
}

int TSShadow_MemoryBlt(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                       int16_t width, int16_t height, uint8_t rop3, int16_t sourceX, int16_t sourceY, TSColor back,
                       TSColor fore, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bitsPerPixel,
                       const TSColorRGB* colorTable, uint32_t, const uint8_t* bits, int16_t clipCount,
                       const TSRect16* clip, TSColor) {
  CFuncTrace scope("TSShadow_MemoryBlt");
  {
    char destination[96];
    std::snprintf(destination, sizeof destination, "%hd, %hd, %hd, %hd", x, y, width, height);
    char source[64];
    std::snprintf(source, sizeof source, "%hd, %hd", sourceX, sourceY);
    ORDER_TRACE("TSShadow_MemoryBlt")
        .Value(" destination = ", "%s", destination)
        .Value(", source = ", "%s", source)
        .Value(" bitmapBitsPerPixel = ", "%u", unsigned(bitsPerPixel))
        .Value(" applicationID = ", "%hu", applicationId)
        .Value(" bitmapID = ", "%hu", bitmapId)
        .Value(" rop3 = 0x", "%x", unsigned(rop3))
        .Colour(" bColor = ", back)
        .Colour(" fColor = ", fore);
  }
  if (!TShOwnerOf(context)) return 0;
  // The height goes straight into both rectangles, where a negative one would put the bottom above
  // the top: y 20 with height -5 gives bottom 15. TSShadow_Memory3WayBlt takes the absolute value
  // for its own codes, but what it passes on here meets this test.
  if (bitmapHeight < 0) {
    AsTraceRaw(8, "Mac", "The bitmapHeight should not be a negative number.");
    return 0;
  }
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image || !_gTSBitmap2PixMap) return 0;
  CTSRegion2Rgn region(clipCount, clip);
  const int16_t mode = AS_Rop32PatMode(0, rop3);
  // The bitmap's own size, not the order's, sets both rectangles.
  const Rect destination = XYWH(x, y, bitmapWidth, bitmapHeight);
  const Rect source = XYWH(sourceX, sourceY, bitmapWidth, bitmapHeight);
  if (!_gTSBitmap2PixMap->Convert(bitmapWidth, bitmapHeight, bitsPerPixel, colorTable, bits, &fore, &back)) return 0;
  Target(image, applicationId, bitmapId, true);
  ShadowMemoryBlt(destination, mode, source, Rgb(back), Rgb(fore), _gTSBitmap2PixMap->GetPixMapHandle(),
                  region.GetRgn());
  return 0;
}

// Combines bitmap, brush and destination for three raster codes by running two or three primitives
// in a row, since QuickDraw's transfer modes take one source at a time. The notes in the branches
// use QuickDraw's bits, where 1 is black and 0 is white, with s, p and d for bitmap, pattern and
// destination.
int TSShadow_Memory3WayBlt(tagTsAsce* context, uint32_t asceId, uint16_t applicationId, uint16_t bitmapId, int16_t x,
                           int16_t y, int16_t width, int16_t height, uint8_t rop3, int16_t sourceX, int16_t sourceY,
                           TSColor back, TSColor fore, const TSBrush* brush, int16_t brushWidth, int16_t brushHeight,
                           uint8_t brushBitsPerPixel, const uint8_t* brushBits, int16_t bitmapWidth,
                           int16_t bitmapHeight, uint8_t bitsPerPixel, const TSColorRGB* colorTable,
                           const uint8_t* bits, int16_t clipCount, const TSRect16* clip) {
  CFuncTrace scope("TSShadow_Memory3WayBlt");
  {
    char destination[96];
    std::snprintf(destination, sizeof destination, "%hd, %hd, %hd, %hd", x, y, width, height);
    // A named object, because the brush values are added only when there is a brush. It sends its
    // line at the end of this block, so for a code passed on to TSShadow_MemoryBlt this line comes
    // before the one traced there.
    OrderTrace line(__FILE_NAME__, __LINE__, "TSShadow_Memory3WayBlt");
    line.Value(" applicationID = ", "%hu", applicationId)
        .Value(" bitmapID = ", "%hu", bitmapId)
        .Value(" rop3 = 0x", "%x", unsigned(rop3))
        .Colour(" bColor = ", back)
        .Colour(" fColor = ", fore);
    if (brush) {
      line.Value(" brush style = ", "%u", unsigned(brush->style)).Value(" brush hatch = ", "%u", unsigned(brush->hatch));
      TSColor c;
      c.red = brush->color.red, c.green = brush->color.green, c.blue = brush->color.blue;
      line.Colour(" brush color = ", c);
    }
    line.Value(" destination = ", "%s", destination)
        .Value(" brushBitmapBitsPerPixel = ", "%u", unsigned(brushBitsPerPixel))
        .Value(" bitmapBitsPerPixel = ", "%u", unsigned(bitsPerPixel));
  }
  // Any other code is drawn as a plain bitmap blit that ignores the brush. This comes before the
  // port is saved or changed, because TSShadow_MemoryBlt does its own setup and owner check.
  if (rop3 != 0xB8 && rop3 != 0x69 && rop3 != 0xE2) {
    return TSShadow_MemoryBlt(context, asceId, applicationId, bitmapId, x, y, width, height, rop3, sourceX, sourceY,
                              back, fore, bitmapWidth, bitmapHeight, bitsPerPixel, colorTable, 0, bits, clipCount,
                              clip, TSColor{});
  }
  if (!TShOwnerOf(context)) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image || !_gTSBitmap2PixMap) return 0;
  // The source position is not used: the bitmap is drawn from its corner.
  const Rect destination = XYWH(x, y, width, height);
  // The height may be negative here, so its size alone is used: -16 gives a source 16 rows high.
  const Rect source{0, 0, int16_t(std::abs(int(bitmapHeight))), bitmapWidth};
  const RGBColor b = Rgb(back), f = Rgb(fore);
  CTSRegion2Rgn region(clipCount, clip);
  // The brush bits and the bitmap share one colour table, as the order carries only one.
  const TShBrushValues brushValues{brush, brushWidth, brushHeight, brushBitsPerPixel, colorTable, brushBits};
  // A null brush gives no pattern, so the three codes handled here draw nothing without one.
  PixPatHandle pattern = ConvertBrush(&brushValues, fore, back);
  if (!pattern) return 0;
  if (!_gTSBitmap2PixMap->Convert(bitmapWidth, bitmapHeight, bitsPerPixel, colorTable, bits, &fore, &back)) return 0;
  PixMapHandle s = _gTSBitmap2PixMap->GetPixMapHandle();
  const ShRegion* rgn = region.GetRgn();
  // Black bitmap pixels take the pattern and white ones keep the destination. The first step gives
  // d ^ ~p, the or sets it to 1 where s is 1, and the last step applies ^ ~p again. With p 0 and d
  // 1, s 1 runs 0, 1, 0, which is p; s 0 runs 0, 0, 1, which is d. The two pattern steps must
  // match, or the white pixels would not return to d.
  if (rop3 == 0xB8) {
    Target(image, applicationId, bitmapId, true);
    ShadowPatternBlt(destination, b, f, notPatXor, pattern, rgn, 0, nullptr);
    ShadowMemoryBlt(destination, srcOr, source, b, f, s, rgn);
    ShadowPatternBlt(destination, b, f, notPatXor, pattern, rgn, 0, nullptr);
  } else if (rop3 == 0x69) {
    // The result is ~(d ^ s ^ p): the first step gives d ^ ~s and the second applies ^ p. With all
    // three 0, the steps give 1 and then 1.
    Target(image, applicationId, bitmapId, true);
    ShadowMemoryBlt(destination, notSrcXor, source, b, f, s, rgn);
    ShadowPatternBlt(destination, b, f, patXor, pattern, rgn, 0, nullptr);
  } else {
    // The reverse choice: white bitmap pixels take the pattern and black ones keep the
    // destination. The last step needs the untouched destination, so d ^ ~p, or-ed with s, is
    // built in a temporary world as t, and the shared image then becomes d ^ ~t. Where s is 1, t
    // is 1 and d stays; where s is 0, d ^ ~(d ^ ~p) leaves p.
    GWorldPtr temp = nullptr;
    NewGWorld(&temp, 32, Rect{0, 0, height, width}, nullptr, nullptr, 0);
    if (!temp) return 0;
    // Disposes of the temporary world at the end of this branch, after the last blit has read from
    // it and Target has moved the current port away from it.
    const std::unique_ptr<GWorldRec, void (*)(GWorldPtr)> owned(temp, DisposeGWorld);
    const Rect area{0, 0, height, width};
    const PixMap shared = PortPixMap(&image->port);
    UTL_SetPort(GWorldPort(temp));
    // QuickDraw tints a copy with the port's foreground and background colours; black on white
    // makes srcCopy carry the pixels over unchanged.
    RGBForeColor(kBlackColor);
    RGBBackColor(kWhiteColor);
    // The temporary world starts at (0, 0), so the destination's pixels move to that corner, and
    // the next two steps work in area without a clip. The order's clip applies only to the final
    // blit.
    StdBits(shared, destination, area, srcCopy, nullptr);
    ShadowPatternBlt(area, b, f, notPatXor, pattern, nullptr, 0, nullptr);
    ShadowMemoryBlt(area, srcOr, area, b, f, s, nullptr);
    Target(image, applicationId, bitmapId, true);
    ShadowMemoryBlt(destination, notSrcXor, area, b, f, GetGWorldPixMap(temp), rgn);
  }
  return 0;
}

int TSShadow_ScreenBlt(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                       int16_t width, int16_t height, uint8_t rop3, int16_t sourceX, int16_t sourceY,
                       int16_t clipCount, const TSRect16* clip) {
  CFuncTrace scope("TSShadow_ScreenBlt");
  {
    char destination[96];
    std::snprintf(destination, sizeof destination, "%hd, %hd, %hd, %hd", x, y, width, height);
    ORDER_TRACE("TSShadow_ScreenBlt")
        .Value(" applicationID = ", "%hu", applicationId)
        .Value(" bitmapID = ", "%hu", bitmapId)
        .Value(" rop3 = 0x", "%x", unsigned(rop3))
        .Value(" destination = ", "%s", destination)
        .Value(" sourceX = ", "%hd", sourceX)
        .Value(" sourceY = ", "%hd", sourceY);
  }
  if (!TShOwnerOf(context)) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  CTSRegion2Rgn region(clipCount, clip);
  const Rect source = XYWH(sourceX, sourceY, width, height);
  // The move is passed as an offset from the source: sourceX 100 and x 80 give dx -20, a shift to
  // the left.
  const int16_t dx = int16_t(x - sourceX), dy = int16_t(y - sourceY);
  const int16_t mode = AS_Rop32PatMode(0, rop3);
  // Ids that name no surface drop the order. Falling back to the shared image would copy pixels
  // that have nothing to do with the surface meant.
  GrafPtr port = Target(image, applicationId, bitmapId, false);
  if (!port) return 0;
  ShadowScreenBlt(port, &source, mode, dx, dy, region.GetRgn());
  return 0;
}

int TSShadow_Frame(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t frameCount,
                   const TSRect16* frameRects, int16_t frameWidth, int16_t frameHeight, uint8_t rop3, TSColor back,
                   TSColor fore, const TShBrushValues* brush, int16_t clipCount, const TSRect16* clip) {
  CFuncTrace scope("TSShadow_Frame");
  ORDER_TRACE("TSShadow_Frame")
      .Value(" applicationID = ", "%hu", applicationId)
      .Value(" bitmapID = ", "%hu", bitmapId)
      .Value(" rop3 = 0x", "%x", unsigned(rop3))
      .Value(" numOfFrameRect = ", "%hd", frameCount)
      .Colour(" bColor = ", back)
      .Colour(" fColor = ", fore)
      .Value(" brushBitmapBitsPerPixel = ", "%u", unsigned(brush ? brush->bitsPerPixel : 0))
      .Value(" brushStyle = ", "%u", unsigned(brush && brush->brush ? brush->brush->style : 0))
      .Value(" rgn = ", "%hd", clipCount);
  if (!TShOwnerOf(context)) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  // The rectangles of the order are joined into one region, so the frame follows the outline of
  // the whole shape and not each rectangle. The clip is a second region of its own.
  CTSRegion2Rgn frame(frameCount, frameRects);
  CTSRegion2Rgn region(clipCount, clip);
  const int16_t mode = AS_Rop32PatMode(1, rop3);
  // A frame is painted with the brush alone, so without a pattern there is nothing to draw.
  PixPatHandle pattern = ConvertBrush(brush, fore, back);
  if (!pattern) return 0;
  Target(image, applicationId, bitmapId, true);
  ShadowFrame(*frame.GetRgn(), frameWidth, frameHeight, mode, Rgb(back), Rgb(fore), pattern, region.GetRgn());
  return 0;
}

int TSShadow_Rectangle(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                       int16_t left, int16_t top, int16_t right, int16_t bottom, TSColor back, TSColor fore,
                       uint8_t rop2, const TSPen* pen, const TShBrushValues* brush, int16_t clipCount,
                       const TSRect16* clip) {
  CFuncTrace scope("TSShadow_Rectangle");
  {
    char destination[96];
    std::snprintf(destination, sizeof destination, "%hd, %hd, %hd, %hd", left, top, right, bottom);
    ORDER_TRACE("TSShadow_Rectangle")
        .Value(" applicationID = ", "%hu", applicationId)
        .Value(" bitmapID = ", "%hu", bitmapId)
        .Value(" rop2 = ", "%u", unsigned(rop2))
        .Value(" destination = ", "%s", destination)
        .Colour(" bColor = ", back)
        .Colour(" fColor = ", fore)
        .Value(" brushStype = ", "%u", unsigned(brush && brush->brush ? brush->brush->style : 0))
        .Value(" brushBitmapBitsPerPixel = ", "%u", unsigned(brush ? brush->bitsPerPixel : 0));
  }
  if (!TShOwnerOf(context)) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  CTSRegion2Rgn region(clipCount, clip);
  const int16_t penMode = AS_Rop22PenMode(rop2);
  RGBColor f = Rgb(fore);
  const PenValues p = PenOf(pen, &f);
  // May be null, which does not end the order: the outline can still be drawn without a fill.
  PixPatHandle fill = ConvertBrush(brush, fore, back);
  Target(image, applicationId, bitmapId, true);
  // One pen width serves for both directions. The raster code affects only the outline, through
  // penMode; the fill is passed patCopy whatever rop2 says.
  ShadowRectangle(backgroundMode != 1, LTRB(left, top, right, bottom), p.width, p.width, Rgb(back), f, penMode,
                  p.pattern, patCopy, fill, region.GetRgn());
  return 0;
}

int TSShadow_OpaqueRectangle(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x,
                             int16_t y, int16_t width, int16_t height, TSColor fill, int16_t clipCount,
                             const TSRect16* clip) {
  CFuncTrace scope("TSShadow_OpaqueRectangle");
  {
    char destination[96];
    std::snprintf(destination, sizeof destination, "%hd, %hd, %hd, %hd", x, y, width, height);
    ORDER_TRACE("TSShadow_OpaqueRectangle")
        .Value(" applicationID = ", "%hu", applicationId)
        .Value(" bitmapID = ", "%hu", bitmapId)
        .Value(" destination = ", "%s", destination)
        .Colour(" fillColor = ", fill);
  }
  if (!TShOwnerOf(context)) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  CTSRegion2Rgn region(clipCount, clip);
  Target(image, applicationId, bitmapId, true);
  ShadowOpaqueRectangle(XYWH(x, y, width, height), Rgb(fill), region.GetRgn());
  return 0;
}

int TSShadow_Line(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                  int16_t startX, int16_t startY, int16_t endX, int16_t endY, TSColor back, TSColor fore,
                  uint8_t rop2, const TSPen* pen, int16_t clipCount, const TSRect16* clip) {
  CFuncTrace scope("TSShadow_Line");
  {
    char destination[96];
    std::snprintf(destination, sizeof destination, "%hd, %hd, %hd, %hd", startX, startY, endX, endY);
    ORDER_TRACE("TSShadow_Line")
        .Value(" applicationID = ", "%hu", applicationId)
        .Value(" bitmapID = ", "%hu", bitmapId)
        .Value(" rop2 = ", "%u", unsigned(rop2))
        .Value(", penStyle = 0x", "%x", unsigned(pen ? pen->style : 0))
        .Value(" destination = ", "%s", destination)
        .Colour(" bColor = ", back)
        .Colour(" fColor = ", fore)
        .Value(" pen widht = ", "%u", unsigned(pen ? pen->width : 1));
  }
  if (!TShOwnerOf(context)) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  CTSRegion2Rgn region(clipCount, clip);
  const int16_t penMode = AS_Rop22PenMode(rop2);
  RGBColor f = Rgb(fore);
  const PenValues p = PenOf(pen, &f);
  // Follows PenOf so that the pen's colour is inverted when there is a pen, and the order's
  // otherwise. Each 16-bit component is flipped: 0x1200 becomes 0xEDFF.
  if (penMode == kPenModeSubPin) f = RGBColor{uint16_t(~f.red), uint16_t(~f.green), uint16_t(~f.blue)};
  Target(image, applicationId, bitmapId, true);
  ShadowLine(backgroundMode != 1, startX, startY, endX, endY, Rgb(back), f, penMode, p.width, p.pattern,
             region.GetRgn());
  return 0;
}

int TSShadow_DesktopSave(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t action,
                         uint32_t saveId, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  CFuncTrace scope("TSShadow_DesktopSave");
  {
    char destination[96];
    std::snprintf(destination, sizeof destination, "%hd, %hd, %hd, %hd", left, top, right, bottom);
    ORDER_TRACE("TSShadow_DesktopSave")
        .Value(" applicationID = ", "%hu", applicationId)
        .Value(" bitmapID = ", "%hu", bitmapId)
        .Value(" action = ", "%u", unsigned(action))
        .Value(" saveID = ", "%u", saveId)
        .Value(" destination = ", "%s", destination);
  }
  if (!TShOwnerOf(context)) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  // Makes the surface current before ShadowDesktopSave, which is given the action, the id and the
  // rectangle but no port.
  Target(image, applicationId, bitmapId, true);
  ShadowDesktopSave(action, saveId, LTRB(left, top, right, bottom));
  return 0;
}

int TSShadow_Text(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                  int16_t x, int16_t y, TSColor back, TSColor fore, int16_t charExtra, uint32_t textOptions,
                  const uint8_t* font, uint16_t charCount, const uint16_t* chars, const TSRect16*, const int16_t*,
                  int16_t clipCount, const TSRect16* clip, uint16_t, uint16_t) {
  // Plain text passes no rectangle, so nothing is erased first, and text for an unknown surface is
  // dropped.
  return TextOrder("TSShadow_Text", false, context, applicationId, bitmapId, backgroundMode, x, y, back, fore,
                   charExtra, textOptions, font, charCount, chars, nullptr, clipCount, clip);
}

int TSShadow_ExtText(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                     int16_t x, int16_t y, TSColor back, TSColor fore, int16_t charExtra, uint32_t textOptions,
                     const uint8_t* font, uint16_t charCount, const uint16_t* chars, const TSRect16* textRect,
                     const int16_t*, int16_t clipCount, const TSRect16* clip, uint16_t, uint16_t) {
  // Unlike TSShadow_Text, this passes the rectangle on and draws to the shared image when the ids
  // name no surface.
  return TextOrder("TSShadow_ExtText", true, context, applicationId, bitmapId, backgroundMode, x, y, back, fore,
                   charExtra, textOptions, font, charCount, chars, textRect, clipCount, clip);
}

int TSShadow_Path(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                  int8_t pathAction, int8_t pathOption, TSColor back, TSColor fore, uint8_t rop2, const TSPen* pen,
                  uint8_t, const TShBrushValues* brush, uint16_t pointCount, const TSPoint16* points,
                  const uint8_t* types, int16_t clipCount, const TSRect16* clip) {
  CFuncTrace scope("TSShadow_Path");
  ORDER_TRACE("TSShadow_Path")
      .Value(" applicationID = ", "%hu", applicationId)
      .Value(" bitmapID = ", "%hu", bitmapId)
      .Value(" rop2 = 0x", "%x", unsigned(rop2))
      .Value(" pointCount = ", "%hu", pointCount);
  if (!TShOwnerOf(context)) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  const int opaque = backgroundMode != 1;
  int16_t penMode = AS_Rop22PenMode(rop2);
  CTSRegion2Rgn region(clipCount, clip);
  CTSPath2Poly path;
  PixPatHandle fill = nullptr;
  const std::vector<Point>* polygon = nullptr;
  // Only the filling actions need the path as one polygon, and a path that cannot be converted
  // ends the order before anything is drawn. polygon points into path, so path has to live until
  // the drawing is done.
  if (pathAction == 2 || pathAction == 3) {
    fill = ConvertBrush(brush, fore, back);
    if (!path.Convert(pointCount, points, types)) return 0;
    polygon = &path.GetPoly();
  }
  RGBColor f = Rgb(fore);
  const PenValues p = PenOf(pen, &f);
  // Inverted with the order's colour, again with the pen's, and once more
  // for the mode that replaces it: drawn as given.
  if (penMode == kPenModeSubPin) penMode = kPenModeAdMin;
  bool onShared = true;
  Target(image, applicationId, bitmapId, true, &onShared);
  const RGBColor b = Rgb(back);
  const ShRegion* rgn = region.GetRgn();
  switch (pathAction) {
    case 3:
      // The fill goes first so that the outline lies on top of it. Each part is left out on its
      // own: a missing brush still leaves the outline, and a null pen pattern still leaves the
      // fill.
      if (fill) ShadowPolyFill(polygon, opaque, b, f, fill, rgn);
      if (p.pattern) ShadowPolyDraw(polygon, opaque, penMode, b, f, p.width, p.width, p.pattern, rgn);
      break;
    case 2:
      if (!fill) break;
      // ShadowPathFill also gets the raw points, types, option and pen and is used for the shared
      // image only; a memory surface gets the plain polygon fill.
      if (onShared)
        ShadowPathFill(polygon, opaque, b, f, fill, rgn, pointCount, points, types, 2, pathOption, pen);
      else
        ShadowPolyFill(polygon, opaque, b, f, fill, rgn);
      break;
    case 0:
    case 1:
      // Outline only, drawn from the order's points and types by the path object itself, without
      // the polygon, which is null for these actions.
      if (p.pattern) path.Draw(pointCount, points, types, opaque, penMode, &b, &f, p.width, p.width, p.pattern, rgn);
      break;
    default: break;
  }
  return 0;
}

int TSShadow_FloodFill(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t, int16_t, TSColor, uint8_t, TSColor, TSColor,
                       const TShBrushValues*, int16_t, const TSRect16*) {
  return 0;
}

int TSShadow_Pie(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t pieKind,
                 TSRect16 bound, TSPoint16 firstRadial, TSPoint16 secondRadial, uint8_t arcDirection,
                 uint8_t backgroundMode, uint8_t rop2, TSColor back, TSColor fore, const TSPen* pen,
                 const TShBrushValues* brush, int16_t clipCount, const TSRect16* clip) {
  CFuncTrace scope("TSShadow_Pie");
  {
    char rect[96], first[48], second[48];
    std::snprintf(rect, sizeof rect, "%hd, %hd, %hd, %hd", bound.left, bound.top, bound.right, bound.bottom);
    std::snprintf(first, sizeof first, "%hd, %hd", firstRadial.x, firstRadial.y);
    std::snprintf(second, sizeof second, "%hd, %hd", secondRadial.x, secondRadial.y);
    ORDER_TRACE("TSShadow_Pie")
        .Value(" applicationID = ", "%hu", applicationId)
        .Value(" bitmapID = ", "%hu", bitmapId)
        .Value(" rop2 = ", "%u", unsigned(rop2))
        .Value(" boundRect = ", "%s", rect)
        .Value(", firstRadial = ", "%s", first)
        .Value(", secondRadial = ", "%s", second)
        .Value(", arcDirection = ", "%u", unsigned(arcDirection));
  }
  if (!TShOwnerOf(context)) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  // Whole-number halves: left 10 and right 31 give 41 / 2 = 20.
  const int cx = (bound.left + bound.right) / 2, cy = (bound.top + bound.bottom) / 2;
  const int start = TSPieAngle(cx, cy, firstRadial.x, firstRadial.y);
  const int end = TSPieAngle(cx, cy, secondRadial.x, secondRadial.y);
  // QuickDraw takes a start and a signed sweep, positive being clockwise, so direction 1 gives a
  // negative arc. Adding 360 keeps the value before % between 0 and 720, as both angles lie in 0
  // to 360. With start 90 and end 360, direction 1 gives -(90 % 360) = -90, and any other gives
  // 630 % 360 = 270.
  const int arc = arcDirection == 1 ? -((start + 360 - end) % 360) : (end + 360 - start) % 360;
  CTSRegion2Rgn region(clipCount, clip);
  const int16_t penMode = AS_Rop22PenMode(rop2);
  RGBColor f = Rgb(fore);
  const PenValues p = PenOf(pen, &f);
  f = Rgb(fore);  // a pie's outline keeps the order's colour
  PixPatHandle fill = ConvertBrush(brush, fore, back);
  Target(image, applicationId, bitmapId, true);
  ShadowPie(pieKind, LTRB(bound.left, bound.top, bound.right, bound.bottom), int16_t(start), int16_t(arc), p.width,
            p.width, backgroundMode != 1, Rgb(back), f, penMode, p.pattern, patCopy, fill, region.GetRgn());
  return 0;
}

// Only hands the ids, action and size on. It draws nothing itself, so it needs neither the saved
// world nor the shared image, just an owner.
int TSShadow_IE5MemoryDC(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t action,
                         int16_t width, int16_t height, uint8_t bitsPerPixel) {
  std::string line = "TSShadow_IE5MemoryDC :: ";
  line += " applicationID = " + std::to_string(applicationId) + " bitmapID = " + std::to_string(bitmapId) +
          " nAction = " + std::to_string(action) + " bitmapWidth = " + std::to_string(width) +
          " bitmapHeight = " + std::to_string(height) + " bitsPixel = " + std::to_string(bitsPerPixel);
  AsTraceRaw(2, "Mac", line.c_str());
  if (!TShOwnerOf(context)) return 0;
  ShadowIE5MemoryDC(applicationId, bitmapId, action, width, height, bitsPerPixel);
  return 0;
}

int TSShadow_IE5BitBlt(tagTsAsce* context, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                       int16_t width, int16_t height, int16_t sourceX, int16_t sourceY, uint8_t rop3, TSColor back,
                       TSColor fore, int16_t clipCount, const TSRect16* clip, uint16_t) {
  CFuncTrace scope("TSShadow_IE5BitBlt");
  {
    char destination[96];
    std::snprintf(destination, sizeof destination, "%hd, %hd, %hd, %hd", x, y, width, height);
    ORDER_TRACE("TSShadow_IE5BitBlt")
        .Value(" applicationID = ", "%hu", applicationId)
        .Value(" bitmapID = ", "%hu", bitmapId)
        .Value(" rop3 = ", "%u", unsigned(rop3))
        .Value(" deestination = ", "%s", destination);
  }
  if (!TShOwnerOf(context)) return 0;
  CTSSaveMyGWorld saved;
  ASOffScreen* image = Begin(context);
  if (!image) return 0;
  CTSRegion2Rgn region(clipCount, clip);
  const int16_t mode = AS_Rop32PatMode(1, rop3);
  // The ids do not choose the target here, so Target is not used: the shared image is made
  // current, and the ids go to ShadowIE5BitBlt with both rectangles, which have the same size.
  UTL_SetPort(&image->port);
  ShadowIE5BitBlt(applicationId, bitmapId, XYWH(x, y, width, height), XYWH(sourceX, sourceY, width, height), mode,
                  Rgb(back), Rgb(fore), region.GetRgn());
  return 0;
}

// The slots share one callback type while the functions have different parameter lists, so the
// compiler cannot tell when a function is put in the wrong slot or its parameters change. Keep
// each signature in step with the order its slot is called for. r must not be null, and slots not
// named here are left as they were.
void TShInstallDrawingCallbacks(tagTShareRegistration* r) {
  r->slot[kTShDestinationBltSlot] = TShAsCallback(TSShadow_DestinationBlt);
  r->slot[kTShPatternBltSlot] = TShAsCallback(TSShadow_PatternBlt);
  r->slot[kTShMemoryBltSlot] = TShAsCallback(TSShadow_MemoryBlt);
  r->slot[kTShMemory3WayBltSlot] = TShAsCallback(TSShadow_Memory3WayBlt);
  r->slot[kTShScreenBltSlot] = TShAsCallback(TSShadow_ScreenBlt);
  r->slot[kTShFrameSlot] = TShAsCallback(TSShadow_Frame);
  r->slot[kTShRectangleSlot] = TShAsCallback(TSShadow_Rectangle);
  r->slot[kTShOpaqueRectangleSlot] = TShAsCallback(TSShadow_OpaqueRectangle);
  r->slot[kTShLineSlot] = TShAsCallback(TSShadow_Line);
  r->slot[kTShDesktopSaveSlot] = TShAsCallback(TSShadow_DesktopSave);
  r->slot[kTShTextSlot] = TShAsCallback(TSShadow_Text);
  r->slot[kTShExtTextSlot] = TShAsCallback(TSShadow_ExtText);
  r->slot[kTShPathSlot] = TShAsCallback(TSShadow_Path);
  r->slot[kTShFloodFillSlot] = TShAsCallback(TSShadow_FloodFill);
  r->slot[kTShPieSlot] = TShAsCallback(TSShadow_Pie);
  r->slot[kTShIE5MemoryDCSlot] = TShAsCallback(TSShadow_IE5MemoryDC);
  r->slot[kTShIE5BitBltSlot] = TShAsCallback(TSShadow_IE5BitBlt);
}

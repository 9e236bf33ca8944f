// The small QuickDraw-style layer the playback draws with: colour, rectangle
// and point records, pixel maps with colour tables, patterns, and ports over
// 32-bit raster bitmaps. Pixel maps hold their pixels most significant byte
// first (32 bits: X, R, G, B; 16 bits: a big-endian x555 word; 2 to 8 bits:
// indices into the colour table), rows from the top. One current port for
// the process, used from the one thread that drives the playback.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/raster/bitmap32.h"
#include "platform/gfx/raster/region.h"

struct RGBColor {
  uint16_t red = 0, green = 0, blue = 0;
};
struct Rect {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
};
struct Point {
  int16_t v = 0, h = 0;
};

struct ColorSpec {
  uint16_t value = 0;
  RGBColor rgb;
};
struct ColorTable {
  uint32_t ctSeed = 0;
  uint16_t ctFlags = 0;
  uint16_t ctSize = 0;  // entries - 1
  ColorSpec ctTable[256];
};
using CTabHandle = ColorTable**;

constexpr uint16_t kPixMapFlag = 0x8000;  // in rowBytes
constexpr int16_t kDirectPixelType = 16;

struct PixMap {
  uint8_t* baseAddr = nullptr;
  uint16_t rowBytes = 0;  // with kPixMapFlag
  Rect bounds;
  int16_t pmVersion = 0;
  int16_t packType = 0;
  int32_t packSize = 0;
  int32_t hRes = 0, vRes = 0;  // 16.16
  int16_t pixelType = 0;
  int16_t pixelSize = 0;
  int16_t cmpCount = 0;
  int16_t cmpSize = 0;
  uint32_t pixelFormat = 0;
  CTabHandle pmTable = nullptr;
  void* pmExt = nullptr;
};
using PixMapHandle = PixMap**;

// The defaults a fresh pixel map comes with (72 dpi, version 0).
PixMap NewPixMapDefaults();

// The colour of one pixel of a pixel map as 0xRRGGBB (components widened
// from their high bits); outside its bounds or of an unknown size: 0.
uint32_t PixMapPixel(const PixMap& pm, int x, int y);
// The whole pixel map as a raster bitmap (empty for an empty one).
platform::gfx::raster::Bitmap32 PixMapToBitmap(const PixMap& pm);

using Pattern = uint8_t[8];

// A pen or fill pattern: a one-bit 8 x 8 cell in the fore and back colours,
// or (type 1) a full-colour cell from a pixel map.
struct PixPat {
  int16_t patType = 0;  // 0 one-bit, 1 full colour, 2 solid colour
  Pattern pat1Data = {};
  PixMapHandle patMap = nullptr;
  RGBColor rgb;
};
using PixPatHandle = PixPat**;

// Transfer modes: source 0-7, pattern 8-15, as black-is-one on direct pixels.
enum : int16_t {
  srcCopy = 0,
  srcOr,
  srcXor,
  srcBic,
  notSrcCopy,
  notSrcOr,
  notSrcXor,
  notSrcBic,
  patCopy = 8,
  patOr,
  patXor,
  patBic,
  notPatCopy,
  notPatOr,
  notPatXor,
  notPatBic,
  transparent = 36,
};

// The rop3 that draws a transfer mode taken modulo 8 (outside 0-15 as 0),
// as a source mode, or with pattern set as a pattern mode.
int16_t AS_TxMode2Rop3(int pattern, int16_t mode);

struct GrafPort {
  platform::gfx::raster::Bitmap32* bits = nullptr;
  Rect portRect;                       // in local coordinates
  int16_t originH = 0, originV = 0;    // local coordinates of the top-left pixel
  platform::gfx::raster::Region clip;  // local coordinates
  bool clipSet = false;                // false: the whole port
  RGBColor foreColor;
  RGBColor backColor{0xFFFF, 0xFFFF, 0xFFFF};
  int16_t penWidth = 1, penHeight = 1;
  int16_t penMode = patCopy;
  Pattern penPat = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // A full-colour or solid pen pattern in place of penPat when set.
  PixPatHandle penPixPat = nullptr;
  // Local coordinates where pattern cells start.
  int16_t patOriginH = 0, patOriginV = 0;
  Point penLoc;
  // Text: a font number, style bits (bold 1, italic 2, underline 4), size
  // in pixels, and 16.16 pixels added to each space.
  int16_t txFont = 0;
  uint8_t txFace = 0;
  int16_t txSize = 12;
  int32_t spExtra = 0;
};
using GrafPtr = GrafPort*;

GrafPtr GetPort();
void SetPort(GrafPtr port);
// A port over a bitmap: bounds (0, 0)-(width, height), clip all of it.
void InitPortOver(GrafPort& port, platform::gfx::raster::Bitmap32& bits);
void SetOrigin(int16_t h, int16_t v);
void ClipRect(const Rect& r);
Rect GetPortBounds(GrafPtr port);

// Copies src_rect of a pixel map onto dst_rect of the current port (nearest
// scaling) in a source mode, within the port's clip and the mask region
// (local coordinates) when given. Mode 36 leaves pixels of the back colour.
void StdBits(const PixMap& src, const Rect& src_rect, const Rect& dst_rect, int16_t mode,
             const platform::gfx::raster::Region* mask);

// Pen lines in the current port: a rectangular pen of the port's size with
// its top left on the path, in the pen mode and pattern.
void MoveTo(int16_t h, int16_t v);
void LineTo(int16_t h, int16_t v);

// Shapes painted with the pen's pattern and mode, within the clip. A frame
// is the pen's width inside the rectangle's edge.
void PaintRect(const Rect& r);
void FrameRect(const Rect& r);
void PaintRgn(const platform::gfx::raster::Region& local);
void PaintPoly(const std::vector<Point>& vertices);  // even-odd
void PaintOval(const Rect& r);
void PaintArc(const Rect& r, int16_t start_angle, int16_t arc_angle);

void FramePoly(const std::vector<Point>& vertices);
void FrameRgn(const platform::gfx::raster::Region& local);
// The oval's edge, a pen width deep, within the wedge.
void FrameArc(const Rect& r, int16_t start_angle, int16_t arc_angle);
// The back colour over the rectangle, whatever the pen.
void EraseRect(const Rect& r);
// Inverts the colour bits; with the highlight bit of the highlight mode
// cleared it swaps the back and highlight colours instead and sets the bit
// again.
void InvertRect(const Rect& r);
// The pattern in copy mode, whatever the pen.
void FillCRect(const Rect& r, PixPatHandle pattern);

// Pen, colour and text state of the current port.
void PenMode(int16_t mode);
void PenPat(const Pattern pattern);  // also drops a pixel pattern
void PenPixPat(PixPatHandle pattern);
void PenSize(int16_t width, int16_t height);
void RGBForeColor(const RGBColor& c);
void RGBBackColor(const RGBColor& c);
void SetClip(const platform::gfx::raster::Region& local);
void TextFont(int16_t font);
void TextFace(uint8_t face);
void TextSize(int16_t size);
void SpaceExtra(int32_t extra);

PixPatHandle NewPixPat();
void DisposePixPat(PixPatHandle pattern);
void MakeRGBPat(PixPatHandle pattern, const RGBColor& c);

// The low-memory highlight settings: bit 7 of the mode (QuickDraw's bit 0)
// set means plain inverting.
constexpr uint8_t kHiliteBit = 0x80;
uint8_t LMGetHiliteMode();
void LMSetHiliteMode(uint8_t mode);
RGBColor LMGetHiliteRGB();
void LMSetHiliteRGB(const RGBColor& c);

// An off-screen world: 32-bit pixels, a port over them and a pixel map
// that names them (its pmExt is the bitmap, so copies read it directly).
struct GWorldRec {
  platform::gfx::raster::Bitmap32 bits;
  GrafPort port;
  PixMap pixMap;
  PixMap* pixMapPtr = &pixMap;
};
using GWorldPtr = GWorldRec*;
constexpr int16_t kMemFullErr = -108;
constexpr uint32_t kKeepLocal = 8, kUseTempMem = 4;
// Every depth is held as 32-bit pixels, erased to white. kMemFullErr when
// the bounds are empty or too large.
int16_t NewGWorld(GWorldPtr* world, int16_t pixelSize, const Rect& bounds, CTabHandle table, void* device,
                  uint32_t flags);
void DisposeGWorld(GWorldPtr world);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
// Whether the port is that of a world not yet disposed.
bool IsLiveWorldPort(GrafPtr port);
GrafPtr GWorldPort(GWorldPtr world);
uint8_t* GetPixBaseAddr(PixMapHandle pm);
// A pixel map that names a port's own pixels (for copies out of a port).
PixMap PortPixMap(GrafPtr port);

// 8-bit text in the fore colour from the pen location on its baseline,
// within the clip; the pen moves on by the text's advance.
void DrawText(std::string_view text);
int16_t GetFNum(const std::string& face);

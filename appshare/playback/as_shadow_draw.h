// The drawing primitives of the share renderer: one drawing-layer shape
// into the current port (the shared image or a memory surface) from values
// already converted from the share order. Each makes a given clip region the
// port's clip; a null clip leaves whatever clip the last primitive set. None
// restores the port state it changes. All return 0 unless stated.
#pragma once

#include <cstdint>
#include <vector>

#include "appshare/playback/as_quickdraw.h"
#include "appshare/tshapi/ts_value_records.h"

using ShRegion = platform::gfx::raster::Region;

extern const RGBColor kBlackColor, kWhiteColor;

// 1 for 2, 4, ..., 32768; 0 otherwise (1 included).
int IsPowerOf2(int n);
// The side of the chunks a pattern is painted in.
constexpr int kPatternChunk = 100;
// Tiles across or down beyond this draw nothing.
constexpr uint32_t kMaxPatternTiles = 2048;
// Pixel maps whose bounds reach further right are not copied.
constexpr int kMaxPixMapRight = 4000;

// How many chunks or tiles the last pattern fill painted.
int ShadowPatternChunksForTesting();

// operation 0, 1: fill with the pattern; 2: invert; others nothing.
int ShadowDestinationBlt(const Rect& rect, int16_t operation, PixPatHandle pattern, const ShRegion* clip);
int ShadowPatternBlt(const Rect& rect, const RGBColor& back, const RGBColor& fore, int16_t mode, PixPatHandle pattern,
                     const ShRegion* clip, uint8_t highlight, const Point* origin);
int ShadowMemoryBlt(const Rect& destination, int16_t mode, const Rect& source, const RGBColor& back,
                    const RGBColor& fore, PixMapHandle pixMap, const ShRegion* clip);
int ShadowScreenBlt(GrafPtr port, const Rect* source, int16_t mode, int16_t dx, int16_t dy, const ShRegion* clip);
int ShadowRectangle(int opaque, const Rect& rect, int16_t penWidth, int16_t penHeight, const RGBColor& back,
                    const RGBColor& fore, int16_t penMode, const uint8_t* penPattern, int16_t fillMode,
                    PixPatHandle fill, const ShRegion* clip);
int ShadowOpaqueRectangle(const Rect& rect, const RGBColor& colour, const ShRegion* clip);
int ShadowFrame(const ShRegion& frame, int16_t penWidth, int16_t penHeight, int16_t mode, const RGBColor& back,
                const RGBColor& fore, PixPatHandle pattern, const ShRegion* clip);
int ShadowLine(int opaque, int16_t startH, int16_t startV, int16_t endH, int16_t endV, const RGBColor& back,
               const RGBColor& fore, int16_t mode, int16_t width, const uint8_t* penPattern, const ShRegion* clip);
// text is made length-prefixed in place (at most 255 characters).
int ShadowTextOut(int opaque, int16_t h, int16_t v, char* text, int16_t font, uint8_t face, int16_t size,
                  int32_t extra, int unused, const RGBColor& back, const RGBColor& fore, const Rect* erase,
                  const ShRegion* clip);
int ShadowPolyDraw(const std::vector<Point>* polygon, int opaque, int16_t mode, const RGBColor& back,
                   const RGBColor& fore, int16_t penWidth, int16_t penHeight, const uint8_t* penPattern,
                   const ShRegion* clip);
int ShadowPolyFill(const std::vector<Point>* polygon, int opaque, const RGBColor& back, const RGBColor& fore,
                   PixPatHandle pattern, const ShRegion* clip);
// Path action 2 (fill) only; 1 when drawn, 0 without a polygon.
int ShadowPathFill(const std::vector<Point>* polygon, int opaque, const RGBColor& back, const RGBColor& fore,
                   PixPatHandle pattern, const ShRegion* clip, int count, const TSPoint16* points,
                   const uint8_t* types, int action, int option, const TSPen* pen);
// Kind 1 a filled pie, 3 an arc outline; others nothing.
int ShadowPie(int kind, const Rect& rect, int16_t start, int16_t arc, int16_t penWidth, int16_t penHeight, int opaque,
              const RGBColor& back, const RGBColor& fore, int16_t penMode, const uint8_t* penPattern,
              int16_t fillMode, PixPatHandle fill, const ShRegion* clip);

// Lengths from which the curved shapes are drawn: the sun's inset, the
// moon's offset, the corner ovals of brackets, braces and the plaque.
#include <algorithm>

#include "documentshare/zpdf/mppt/pdpptasp/adj_numeric.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

// round(extent * f), the product in single precision.
int32_t Scaled(int64_t extent, float f) { return RoundHalfAway(ToFloat(extent) * f); }

// Twice a length, held to the int32 range.
int32_t Twice(int64_t v) { return SaturateInt64(2 * v); }

// Turns adjust[0] into the oval size shared by the double bracket, the double brace and the
// plaque. On false neither output is written.
bool CornerOvals(tagPDRect rect, uint8_t adjustCount, const float* adjust, int32_t* ovalWidth,
                 int32_t* ovalHeight, const tagSIZE* size) {
  if (!HasAdjust(adjustCount, adjust, 1)) return false;
  const Frame f(rect);
  // A reference size with an empty side cannot be divided by: measure on
  // the rectangle instead.
  if (size != nullptr && size->cx > 0 && size->cy > 0) {
    // The radius is rounded before it is doubled, so d is even unless it saturates. It is measured
    // on the reference size, then stretched on each axis separately. With size 100 x 50, a
    // rectangle of 200 x 50 and 0.167: 50 * 0.167 = 8.35 gives 8, d is 16, and the oval is 32 wide
    // and 16 high.
    const int32_t d = Twice(Scaled(std::min(size->cx, size->cy), adjust[0]));
    *ovalWidth = RoundHalfAway((ToFloat(f.W) / ToFloat(size->cx)) * ToFloat(d));
    *ovalHeight = RoundHalfAway((ToFloat(f.H) / ToFloat(size->cy)) * ToFloat(d));
    return true;
  }
  // Without a usable reference both axes take the same d, so the corners stay circular whatever
  // the rectangle's proportions.
  const int32_t d = Twice(Scaled(std::min(f.W, f.H), adjust[0]));
  *ovalWidth = d;
  *ovalHeight = d;
  return true;
}

}  // namespace

bool GetAdjSun(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t, int32_t* innerWidth,
               int32_t* innerHeight) {
  if (!HasAdjust(adjustCount, adjust, 1)) return false;
  const Frame f(rect);
  // The inset is taken off both sides: 0.25 on a width of 200 leaves 100, 0.5 leaves zero, and
  // anything larger gives a negative length.
  const float twice = 2.0f * adjust[0];
  const float rest = 1.0f - twice;
  *innerWidth = Scaled(f.W, rest);
  *innerHeight = Scaled(f.H, rest);
  return true;
}

// The result is a distance, not a coordinate: rect.left is not added to it.
bool GetAdjMoon(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t,
                int32_t* innerOffset) {
  if (!HasAdjust(adjustCount, adjust, 1)) return false;
  *innerOffset = Scaled(Frame(rect).W, adjust[0]);
  return true;
}

bool GetAdjDoubleBracket(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t,
                         int32_t* ovalWidth, int32_t* ovalHeight, const tagSIZE* size) {
  return CornerOvals(rect, adjustCount, adjust, ovalWidth, ovalHeight, size);
}

bool GetAdjDoubleBrace(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t,
                       int32_t* ovalWidth, int32_t* ovalHeight, const tagSIZE* size) {
  return CornerOvals(rect, adjustCount, adjust, ovalWidth, ovalHeight, size);
}

bool GetAdjPlaque(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t, int32_t* ovalWidth,
                  int32_t* ovalHeight, const tagSIZE* size) {
  return CornerOvals(rect, adjustCount, adjust, ovalWidth, ovalHeight, size);
}

// The oval is twice the rectangle's width, so half of it spans the full width. Its height follows
// adjust[0] alone: a height of 300 and 0.25 give 75, doubled to 150.
bool GetAdjSingleBracket(uint8_t, tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t,
                         int32_t* ovalWidth, int32_t* ovalHeight) {
  if (!HasAdjust(adjustCount, adjust, 1)) return false;
  const Frame f(rect);
  *ovalWidth = Twice(f.W);
  *ovalHeight = Twice(Scaled(f.H, adjust[0]));
  return true;
}

// Unlike the single bracket, the oval is only as wide as the rectangle. Two adjustments are
// required because tipOffset reads adjust[1]; it is counted from the top edge without rect.top, so
// a height of 300 and 0.5 give 150.
bool GetAdjSingleBrace(uint8_t, tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t,
                       int32_t* ovalWidth, int32_t* ovalHeight, int32_t* tipOffset) {
  if (!HasAdjust(adjustCount, adjust, 2)) return false;
  const Frame f(rect);
  *ovalWidth = SaturateInt64(f.W);
  *ovalHeight = Twice(Scaled(f.H, adjust[0]));
  *tipOffset = Scaled(f.H, adjust[1]);
  return true;
}

void GetAdjBentArrow(tagPDRect, uint8_t, const float*, uint8_t, uint8_t) {}

// Measures of the layered and curved shapes: round-rectangle, caption and
// bevel lengths, the can's ellipse, the cube's face, the folded corner's
// curl and the smiley face.
#include <algorithm>
#include <cmath>

#include "documentshare/zpdf/mppt/pdpptasp/adj_numeric.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

int32_t Scaled(int64_t extent, float f) { return RoundHalfAway(ToFloat(extent) * f); }

// round((min * f) * 2), the product with f first.
int32_t Diameter(int64_t smaller, float f) { return RoundHalfAway((ToFloat(smaller) * f) * 2.0f); }

// round((extent / reference) * d), the quotient first.
int32_t Stretched(int64_t extent, int32_t reference, int32_t d) {
  // The reference is a divisor and must not be zero; callers get here only after UsableSize has
  // passed. An extent of 300 over a reference of 100 with d = 20 gives 60.
  return RoundHalfAway((ToFloat(extent) / ToFloat(reference)) * ToFloat(d));
}

// A null pointer or a side of zero or less sends the callers to the rectangle's own smaller side.
bool UsableSize(const tagSIZE* size) { return size != nullptr && size->cx > 0 && size->cy > 0; }

// Keeps the 32-bit pattern, so a negative length, as from a rectangle whose right is less than its
// left, comes out as that value plus 2^32.
uint32_t Bits(int32_t v) { return static_cast<uint32_t>(v); }

// The arguments go top, left, bottom, right. All four have the same type, so a swapped pair would
// compile. Each edge saturates on its own.
tagAdjRect Box(int64_t top, int64_t left, int64_t bottom, int64_t right) {
  return tagAdjRect{SaturateInt64(top), SaturateInt64(left), SaturateInt64(bottom), SaturateInt64(right)};
}

}  // namespace

bool GetAdjRoundRect(uint8_t shapeType, tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t,
                     uint8_t, uint32_t* ovalWidth, uint32_t* ovalHeight, const tagSIZE* size) {
  const Frame f(rect);
  if (shapeType == 69) {
    *ovalWidth = Bits(Scaled(f.W, 0.33f));
    *ovalHeight = Bits(SaturateInt64(f.H));
    return true;
  }
  if (shapeType != 5 && shapeType != 62) return false;
  // Only type 5 reads adjust, so only it needs the check, and the check must come before the read
  // below. Types 62 and 69 work with no adjustments at all.
  if (shapeType == 5 && !HasAdjust(adjustCount, adjust, 1)) return false;
  const float k = shapeType == 62 ? 0.22f : adjust[0];
  if (UsableSize(size)) {
    // Here the doubling comes before the rounding, unlike the bracket ovals: 50 and 0.167 give
    // 16.7, rounded to 17, where rounding first would give 16.
    const int32_t d = Diameter(std::min(size->cx, size->cy), k);
    *ovalWidth = Bits(Stretched(f.W, size->cx, d));
    *ovalHeight = Bits(Stretched(f.H, size->cy, d));
    return true;
  }
  const int32_t r = Diameter(std::min(f.W, f.H), k);
  *ovalHeight = Bits(r);
  *ovalWidth = Bits(r);
  return true;
}

bool GetAdjCaption(uint8_t, tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t,
                   uint32_t* ovalWidth, uint32_t* ovalHeight) {
  // Seven values are required because the corner uses the last of them, adjust[6]; the first six
  // are not used here.
  if (!HasAdjust(adjustCount, adjust, 7)) return false;
  const Frame f(rect);
  const int32_t r = Diameter(std::min(f.W, f.H), adjust[6]);
  *ovalHeight = Bits(r);
  *ovalWidth = Bits(r);
  return true;
}

bool GetAdjBevel(uint8_t, tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t,
                 uint32_t* bevelInset) {
  if (!HasAdjust(adjustCount, adjust, 1)) return false;
  const Frame f(rect);
  *bevelInset = Bits(Scaled(std::min(f.W, f.H), adjust[0]));
  return true;
}

// The ellipse box spans the full width from the top edge down to fraction adjust[0]. The remaining
// height is taken from the rounded box, so the two parts add up to the full height. With top -10,
// height 10 and 0.25, the lower edge is -7.5, rounded to -8: the box is 2 high and 8 remain, where
// rounding 2.5 alone would give 3.
bool GetAdjCan(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t,
               tagAdjRect* ellipseRect, int32_t* remainingHeight) {
  if (!HasAdjust(adjustCount, adjust, 1)) return false;
  const Frame f(rect);
  const tagAdjRect box = Box(f.T, f.L, f.Y(adjust[0]), f.L + f.W);
  *ellipseRect = box;
  *remainingHeight = SaturateInt64(f.H - (int64_t(box.bottom) - box.top));
  return true;
}

bool GetAdjCube(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH, uint8_t flipV,
                tagAdjRect* frontRect, int32_t* depthX, int32_t* depthY, const tagSIZE* size) {
  if (!HasAdjust(adjustCount, adjust, 1)) return false;
  const Frame f(rect);
  int32_t dx, dy;
  if (UsableSize(size)) {
    const int32_t d = Scaled(std::min(size->cx, size->cy), adjust[0]);
    dx = Stretched(f.W, size->cx, d);
    dy = Stretched(f.H, size->cy, d);
  } else {
    dx = dy = Scaled(std::min(f.W, f.H), adjust[0]);
  }
  *depthX = dx;
  *depthY = dy;
  // Each flip moves the opposite edge of the front face. On a 100 x 100 rectangle at the origin
  // with 0.25 and no size, the face is top 25, left 0, bottom 100, right 75; with both flips it is
  // 0, 25, 75, 100.
  const int64_t top = flipV ? f.T : f.T + dy, bottom = flipV ? f.B - dy : f.B;
  const int64_t left = flipH ? f.L + dx : f.L, right = flipH ? f.R : f.R - dx;
  *frontRect = Box(top, left, bottom, right);
  return true;
}

// boundsRect is in the rectangle's coordinates, but foldPoint is relative to its upper left
// corner: neither L nor T is added.
bool GetAdjFoldedCorner(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH, uint8_t flipV,
                        tagAdjRect* boundsRect, tagPDPoint* foldPoint) {
  if (!HasAdjust(adjustCount, adjust, 1)) return false;
  const Frame f(rect);
  const float a0 = adjust[0];
  const float one = 1.0f, two = 2.0f;
  *boundsRect = Box(f.T, f.L, f.T + f.H, f.L + f.W);
  // Squares of sides up to 2^32 - 1 pass 64 bits: they are taken in double.
  const double ww = static_cast<double>(f.W) * static_cast<double>(f.W);
  const double hh = static_cast<double>(f.H) * static_cast<double>(f.H);
  const float w = ToFloat(f.W);
  int32_t x = 0;
  // The width is a divisor below, so a zero width leaves x at 0; y is still computed.
  if (f.W != 0) {
    if (flipH == 0) {
      const float lead = w * (one + a0);
      const float back = (static_cast<float>(hh) * (one - a0)) / w;
      x = RoundHalfAway((lead - back) / two);
    } else {
      // This is the width minus the unflipped x, worked out algebraically instead of from the
      // rounded value. For 100 x 50 and 0.75 the unflipped branch gives (175 - 6.25) / 2 = 84.375,
      // and this one 15.625.
      x = RoundHalfAway(((static_cast<float>(ww + hh) * (one - a0)) / w) / two);
    }
  }
  const int32_t y = Scaled(f.H, flipV == 0 ? a0 : Complement(a0));
  *foldPoint = tagPDPoint{x, y};
  return true;
}

bool GetAdjSmileyFace(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t flipV,
                      tagAdjRect* faceRect, tagAdjRect* leftEyeRect, tagAdjRect* rightEyeRect,
                      tagAdjRect* mouthRect, tagPDPoint* mouthPoint1, tagPDPoint* mouthPoint2) {
  if (!HasAdjust(adjustCount, adjust, 1)) return false;
  const Frame f(rect);
  const float a = adjust[0];
  const double ad = static_cast<double>(a);
  // Written as a negated comparison so that NaN also counts as a frown.
  const bool frown = !(ad >= 0.7628);
  // A frown is first worked out as the matching smile and reflected later: 0.72 becomes 0.809166.
  const float smile = frown ? static_cast<float>(1.529166 - ad) : a;  // mirrored about 0.764583
  const double sd = static_cast<double>(smile);
  const float two = 2.0f, oneF = 1.0f;
  const float twice = two * smile;
  const float k = std::fabs(
      static_cast<float>(((static_cast<double>(twice) - 0.811111) - 0.718055) * 0.529166));
  // k falls to zero as smile nears 0.764583, so root and the mouth's half width m grow without
  // limit there. The band test near the end discards the mouth box for those values.
  const float root = std::sqrt(oneF / k);
  const float m = static_cast<float>(static_cast<double>(f.W) * (sd - 0.5) * static_cast<double>(root) / 4.0);
  const float n = static_cast<float>(static_cast<double>(f.H) * (sd - 0.5));
  const int64_t cx = f.L + f.W / 2, cy = f.T + f.H / 2;  // truncated toward zero

  *faceRect = Box(f.T, f.L, f.B, f.R);
  // Multiplying before dividing keeps the precision: 17 * 100 / 60 is 28, while 100 / 60 first
  // would give 17. The products are formed in 64 bits.
  tagAdjRect left = Box(f.T + 17 * f.H / 60, f.L + 17 * f.W / 60, f.T + 23 * f.H / 60, f.L + 23 * f.W / 60);
  // 37 and 43 are 60 - 23 and 60 - 17, the left eye's fractions mirrored. Top and bottom are
  // reused so that the eyes stay level.
  tagAdjRect right = Box(left.top, f.L + 37 * f.W / 60, left.bottom, f.L + 43 * f.W / 60);

  const int32_t yM = RoundHalfAwayDouble(static_cast<double>(f.T) + static_cast<double>(f.H) * (1.529166 - sd));
  tagPDPoint p1{SaturateInt64(f.L + f.W / 4), yM}, p2{SaturateInt64(f.L + 3 * f.W / 4), yM};
  const float fcx = ToFloat(cx), fcy = ToFloat(cy);
  tagAdjRect mouth{RoundHalfAway(fcy - n), RoundHalfAway(fcx - m), RoundHalfAway(fcy + n), RoundHalfAway(fcx + m)};

  // Reflects the smile about the line at 0.7628 of the height. For 100 x 100 at the origin and
  // 0.72, yF is 76: the mouth's ends move from y = 72 to 80, and its box from 19..81 to 71..133.
  // The swap makes mouthPoint1 the right-hand end.
  if (frown) {
    const int64_t yF = RoundHalfAwayDouble(static_cast<double>(f.T) + static_cast<double>(f.H) * 0.7628);
    std::swap(p1, p2);
    p1.y = SaturateInt64(2 * yF - p1.y);
    p2.y = SaturateInt64(2 * yF - p2.y);
    const int64_t t1 = 2 * yF - mouth.top, t2 = 2 * yF - mouth.bottom;
    // Reflection puts the old top below the old bottom, so the two are sorted again.
    mouth.top = SaturateInt64(std::min(t1, t2));
    mouth.bottom = SaturateInt64(std::max(t1, t2));
  }
  // Reflects about the face's centre, after any frown. Edges stay in their own fields, so an eye
  // at 28..38 about a centre of 50 ends with top 72 and bottom 62. The face box is its own mirror
  // image and is left out.
  if (flipV != 0) {
    for (tagAdjRect* r : {&left, &right, &mouth}) {
      r->top = SaturateInt64(2 * cy - r->top);
      r->bottom = SaturateInt64(2 * cy - r->bottom);
    }
    p1.y = SaturateInt64(2 * cy - p1.y);
    p2.y = SaturateInt64(2 * cy - p2.y);
  }
  // Close to a straight mouth the box is zeroed and only the two end points describe it. The test
  // uses the original adjustment, not smile, and comes after the flip, which would otherwise move
  // the zeros to 2 * cy.
  if (ad > 0.758 && ad < 0.772) mouth = tagAdjRect{0, 0, 0, 0};
  *leftEyeRect = left;
  *rightEyeRect = right;
  *mouthRect = mouth;
  *mouthPoint1 = p1;
  *mouthPoint2 = p2;
  return true;
}

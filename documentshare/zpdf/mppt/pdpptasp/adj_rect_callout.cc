// The rectangular callout: the rectangle with a triangular pointer spliced
// into the side the tip lies beyond.
#include <initializer_list>

#include "documentshare/zpdf/mppt/pdpptasp/adj_callout_case.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace pdpptasp {

// The regions overlap beyond the corners and the first match wins, so the order of the tests is
// part of the result. With u = -0.2 and v = 1.3 both kBottomLeft and kLeftLower fit, and the
// bottom wins; with v = -0.3 instead, kLeftUpper is reached before kTopLeft. PointerTriangle
// relies on the same choice.
CalloutCase ChooseCalloutCase(float u, float v) {
  if (u < 0.5f && v > 1.0f) return CalloutCase::kBottomLeft;
  if (u > 0.5f && v > 1.0f) return CalloutCase::kBottomRight;
  if (u < 0.0f && v > 0.5f) return CalloutCase::kLeftLower;
  if (u < 0.0f && v < 0.5f) return CalloutCase::kLeftUpper;
  if (u < 0.5f && v < 0.0f) return CalloutCase::kTopLeft;
  if (u > 0.5f && v < 0.0f) return CalloutCase::kTopRight;
  if (u > 1.0f && v < 0.5f) return CalloutCase::kRightUpper;
  if (u > 1.0f && v > 0.5f) return CalloutCase::kRightLower;
  // Reached for a tip inside the rectangle or on its edge, for NaN, and for a tip exactly on a
  // centre line, since the comparisons are strict: u = 0.5 with v = 1.4 ends here.
  return CalloutCase::kNone;
}

}  // namespace pdpptasp

namespace {

// The pointer's base runs over these fractions of the half side.
constexpr float kBaseNear = 0.333f;
constexpr float kBaseFar = 0.836f;

}  // namespace

// All cases yield seven points, clockwise from the top-left corner, so the count does not depend
// on where the tip lies.
tagPDPoint* GetAdjRectangularCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                     uint8_t flipH, uint8_t flipV, uint32_t* pointCount) {
  // Both adjust values are read below, and testing before the allocation leaves nothing to release
  // on failure.
  if (!HasAdjust(adjustCount, adjust, 2)) return nullptr;
  tagPDPoint* p = NewOutline(7, pointCount);
  if (p == nullptr) return nullptr;
  const Frame f(rect);
  const float u = TipFraction(adjust[0], flipH);
  const float v = TipFraction(adjust[1], flipV);
  const tagPDPoint tip{f.X(u), f.Y(v)};
  // The halves stay in 64 bits because the distance between two 32-bit edges can exceed the 32-bit
  // range.
  const int64_t w2 = HalveDown(f.W);
  const int64_t h2 = HalveDown(f.H);
  const float one = 1.0f;
  const int32_t L = f.Left(), T = f.Top(), R = f.Right(), B = f.Bottom();
  const tagPDPoint lt{L, T}, rt{R, T}, rb{R, B}, lb{L, B};
  // Nothing checks the length here: a list must hold exactly seven points, as more would write
  // past the allocation and fewer would leave points unset.
  auto set = [p](std::initializer_list<tagPDPoint> points) {
    std::copy(points.begin(), points.end(), p);
  };
  switch (ChooseCalloutCase(u, v)) {
    case CalloutCase::kBottomLeft:
      set({lt,
           rt,
           rb,
           {ScaledCoord(f.L, w2, kBaseFar), B},
           tip,
           {ScaledCoord(f.L, w2, kBaseNear), B},
           lb});
      break;
    // The base is the bottom-left one shifted by half the width, not its mirror image. For a width
    // of 200 it covers offsets of about 133 to 184 from the left edge, and the larger comes first
    // because the bottom is walked right to left.
    case CalloutCase::kBottomRight:
      set({lt,
           rt,
           rb,
           {ScaledCoord(f.L, w2, one + kBaseFar), B},
           tip,
           {ScaledCoord(f.L, w2, one + kBaseNear), B},
           lb});
      break;
    // The left side is walked upwards after the lower-left corner, so the base point nearer the
    // bottom precedes the tip; swapping the two would make the outline cross itself.
    case CalloutCase::kLeftLower:
      set({lt,
           rt,
           rb,
           lb,
           {L, ScaledFromEdge(f.B, h2, kBaseNear)},
           tip,
           {L, ScaledFromEdge(f.B, h2, kBaseFar)}});
      break;
    case CalloutCase::kLeftUpper:
      set({lt,
           rt,
           rb,
           lb,
           {L, ScaledCoord(f.T, h2, kBaseFar)},
           tip,
           {L, ScaledCoord(f.T, h2, kBaseNear)}});
      break;
    case CalloutCase::kTopLeft:
      set({lt,
           {ScaledCoord(f.L, w2, kBaseNear), T},
           tip,
           {ScaledCoord(f.L, w2, kBaseFar), T},
           rt,
           rb,
           lb});
      break;
    case CalloutCase::kTopRight:
      set({lt,
           {ScaledFromEdge(f.R, w2, kBaseFar), T},
           tip,
           {ScaledFromEdge(f.R, w2, kBaseNear), T},
           rt,
           rb,
           lb});
      break;
    case CalloutCase::kRightUpper:
      set({lt,
           rt,
           {R, ScaledCoord(f.T, h2, kBaseNear)},
           tip,
           {R, ScaledCoord(f.T, h2, kBaseFar)},
           rb,
           lb});
      break;
    case CalloutCase::kRightLower:
      set({lt,
           rt,
           {R, ScaledFromEdge(f.B, h2, kBaseFar)},
           tip,
           {R, ScaledFromEdge(f.B, h2, kBaseNear)},
           rb,
           lb});
      break;
    case CalloutCase::kNone:
      // No pointer: the last three points close the rectangle at its
      // lower-left corner, so all seven are defined.
      set({lt, rt, rb, lb, lb, lb, lb});
      break;
  }
  return p;
}

// Where a callout's pointer leaves its rectangle: the side and the half of
// it that carry the pointer's base, chosen from the tip's position (u, v)
// as fractions of the width and height, flips already applied.
#pragma once

#include <cstdint>

namespace pdpptasp {

enum class CalloutCase : uint8_t {
  kBottomLeft = 1,
  kBottomRight,
  kLeftLower,
  kLeftUpper,
  kTopLeft,
  kTopRight,
  kRightUpper,
  kRightLower,
  kNone,  // the tip inside the rectangle, on an edge, or on a centre line
};

// The first matching side wins, so a tip beyond a corner goes to the
// bottom when below, else to the left side, else to the top.
CalloutCase ChooseCalloutCase(float u, float v);

// The tip's fractions: a0 and a1, or their complements where flipped.
inline float TipFraction(float a, uint8_t flip) {
  const float one = 1.0f;
  return flip != 0 ? one - a : a;
}

}  // namespace pdpptasp

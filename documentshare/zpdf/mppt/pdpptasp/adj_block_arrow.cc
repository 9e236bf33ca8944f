// Straight block arrows: the four single arrows, the two double arrows and
// the four-way arrow. A flip picks another list computed from the
// complementary fraction, never a mirror of the rounded points.
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

// The head's base line for the list a single arrow picks: a0 itself when
// its flip is clear, 1 - a0 when set.
Coord HeadBase(float a0, uint8_t flip) { return At(flip != 0 ? Complement(a0) : a0); }

// Starts at the upper end of the tail.
tagPDPoint* Rightward(const tagPDRect& rect, Coord xh, float a1, uint32_t* pointCount) {
  const Coord y1 = At(a1);
  const Coord y2 = At(Complement(a1));
  const VertexRule rules[] = {{Lo(), y1}, {xh, y1}, {xh, Lo()}, {Hi(), Mid()},
                              {xh, Hi()}, {xh, y2}, {Lo(), y2}};
  return OutlineFromRules(rect, rules, pointCount);
}

// Starts at the tip.
tagPDPoint* Leftward(const tagPDRect& rect, Coord xh, float a1, uint32_t* pointCount) {
  const Coord y1 = At(a1);
  const Coord y2 = At(Complement(a1));
  const VertexRule rules[] = {{Lo(), Mid()}, {xh, Lo()}, {xh, y1},  {Hi(), y1},
                              {Hi(), y2},    {xh, y2},   {xh, Hi()}};
  return OutlineFromRules(rect, rules, pointCount);
}

// Starts at the tip.
tagPDPoint* Upward(const tagPDRect& rect, Coord yh, float a1, uint32_t* pointCount) {
  const Coord x1 = At(a1);
  const Coord x2 = At(Complement(a1));
  const VertexRule rules[] = {{Mid(), Lo()}, {Hi(), yh}, {x2, yh},  {x2, Hi()},
                              {x1, Hi()},    {x1, yh},   {Lo(), yh}};
  return OutlineFromRules(rect, rules, pointCount);
}

// Starts at the left end of the tail.
tagPDPoint* Downward(const tagPDRect& rect, Coord yh, float a1, uint32_t* pointCount) {
  const Coord x1 = At(a1);
  const Coord x2 = At(Complement(a1));
  const VertexRule rules[] = {{x1, Lo()},    {x2, Lo()}, {x2, yh}, {Hi(), yh},
                              {Mid(), Hi()}, {Lo(), yh}, {x1, yh}};
  return OutlineFromRules(rect, rules, pointCount);
}

}  // namespace

tagPDPoint* GetAdjRightArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                             uint8_t flipH, uint8_t /*flipV*/, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 2)) return nullptr;
  const Coord xh = HeadBase(adjust[0], flipH);
  return flipH != 0 ? Leftward(rect, xh, adjust[1], pointCount)
                    : Rightward(rect, xh, adjust[1], pointCount);
}

tagPDPoint* GetAdjLeftArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                            uint8_t /*flipV*/, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 2)) return nullptr;
  const Coord xh = HeadBase(adjust[0], flipH);
  return flipH != 0 ? Rightward(rect, xh, adjust[1], pointCount)
                    : Leftward(rect, xh, adjust[1], pointCount);
}

tagPDPoint* GetAdjUpArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                          uint8_t /*flipH*/, uint8_t flipV, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 2)) return nullptr;
  const Coord yh = HeadBase(adjust[0], flipV);
  return flipV != 0 ? Downward(rect, yh, adjust[1], pointCount)
                    : Upward(rect, yh, adjust[1], pointCount);
}

tagPDPoint* GetAdjDownArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                            uint8_t /*flipH*/, uint8_t flipV, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 2)) return nullptr;
  const Coord yh = HeadBase(adjust[0], flipV);
  return flipV != 0 ? Upward(rect, yh, adjust[1], pointCount)
                    : Downward(rect, yh, adjust[1], pointCount);
}

tagPDPoint* GetAdjLeftRightArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                 uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 2)) return nullptr;
  const Coord xl = At(adjust[0]);
  const Coord xr = At(Complement(adjust[0]));
  const Coord y1 = At(adjust[1]);
  const Coord y2 = At(Complement(adjust[1]));
  const VertexRule rules[] = {{Lo(), Mid()}, {xl, Lo()}, {xl, y1}, {xr, y1}, {xr, Lo()},
                              {Hi(), Mid()}, {xr, Hi()}, {xr, y2}, {xl, y2}, {xl, Hi()}};
  return OutlineFromRules(rect, rules, pointCount);
}

tagPDPoint* GetAdjUpDownArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                              uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 2)) return nullptr;
  const Coord x1 = At(adjust[0]);
  const Coord x2 = At(Complement(adjust[0]));
  const Coord yt = At(adjust[1]);
  const Coord yb = At(Complement(adjust[1]));
  const VertexRule rules[] = {{Mid(), Lo()}, {Hi(), yt}, {x2, yt}, {x2, yb}, {Hi(), yb},
                              {Mid(), Hi()}, {Lo(), yb}, {x1, yb}, {x1, yt}, {Lo(), yt}};
  return OutlineFromRules(rect, rules, pointCount);
}

tagPDPoint* GetAdjQuadArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                            uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 3)) return nullptr;
  // Fraction k and its complement; the same Coord serves x and y.
  Coord n[3];
  Coord c[3];
  for (int k = 0; k < 3; ++k) {
    n[k] = At(adjust[k]);
    c[k] = At(Complement(adjust[k]));
  }
  // Up, right, down and left arm, from the upper tip.
  const VertexRule rules[] = {
      {Mid(), Lo()}, {c[0], n[2]}, {c[1], n[2]}, {c[1], n[1]}, {c[2], n[1]}, {c[2], n[0]},
      {Hi(), Mid()}, {c[2], c[0]}, {c[2], c[1]}, {c[1], c[1]}, {c[1], c[2]}, {c[0], c[2]},
      {Mid(), Hi()}, {n[0], c[2]}, {n[1], c[2]}, {n[1], c[1]}, {n[2], c[1]}, {n[2], c[0]},
      {Lo(), Mid()}, {n[2], n[0]}, {n[2], n[1]}, {n[1], n[1]}, {n[1], n[2]}, {n[0], n[2]}};
  return OutlineFromRules(rect, rules, pointCount);
}

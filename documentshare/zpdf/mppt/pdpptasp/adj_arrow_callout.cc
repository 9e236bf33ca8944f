// Arrow callouts: a text box with one, two or four block arrows whose tips
// touch the rectangle's sides at their midpoints. A flipped single-arrow
// callout takes the opposite kind's list with 1 - a0 and 1 - a2.
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

constexpr uint8_t kCalloutValues = 4;

// The four fractions as coordinates: n[k] is ak, c[k] its complement.
struct Fractions {
  Coord n[4];
  Coord c[4];

  explicit Fractions(const float* a) {
    for (int k = 0; k < 4; ++k) {
      n[k] = At(a[k]);
      c[k] = At(Complement(a[k]));
    }
  }
};

// box and head are the box side and the head base (a0 and a2, or their
// complements when flipped); a1 and a3 place the head corners and the shaft.
tagPDPoint* RightList(const tagPDRect& rect, Coord box, Coord head, const Fractions& f,
                      uint32_t* pointCount) {
  const VertexRule rules[] = {{Lo(), Lo()},   {box, Lo()},   {box, f.n[3]},  {head, f.n[3]},
                              {head, f.n[1]}, {Hi(), Mid()}, {head, f.c[1]}, {head, f.c[3]},
                              {box, f.c[3]},  {box, Hi()},   {Lo(), Hi()}};
  return OutlineFromRules(rect, rules, pointCount);
}

tagPDPoint* LeftList(const tagPDRect& rect, Coord box, Coord head, const Fractions& f,
                     uint32_t* pointCount) {
  const VertexRule rules[] = {{Lo(), Mid()}, {head, f.n[1]}, {head, f.n[3]}, {box, f.n[3]},
                              {box, Lo()},   {Hi(), Lo()},   {Hi(), Hi()},   {box, Hi()},
                              {box, f.c[3]}, {head, f.c[3]}, {head, f.c[1]}};
  return OutlineFromRules(rect, rules, pointCount);
}

tagPDPoint* UpList(const tagPDRect& rect, Coord box, Coord head, const Fractions& f,
                   uint32_t* pointCount) {
  const VertexRule rules[] = {{Mid(), Lo()}, {f.c[1], head}, {f.c[3], head}, {f.c[3], box},
                              {Hi(), box},   {Hi(), Hi()},   {Lo(), Hi()},   {Lo(), box},
                              {f.n[3], box}, {f.n[3], head}, {f.n[1], head}};
  return OutlineFromRules(rect, rules, pointCount);
}

tagPDPoint* DownList(const tagPDRect& rect, Coord box, Coord head, const Fractions& f,
                     uint32_t* pointCount) {
  const VertexRule rules[] = {{Lo(), Lo()},   {Hi(), Lo()},   {Hi(), box},   {f.c[3], box},
                              {f.c[3], head}, {f.c[1], head}, {Mid(), Hi()}, {f.n[1], head},
                              {f.n[3], head}, {f.n[3], box},  {Lo(), box}};
  return OutlineFromRules(rect, rules, pointCount);
}

using CalloutList = tagPDPoint* (*)(const tagPDRect&, Coord, Coord, const Fractions&, uint32_t*);

// The list of the arrow's own kind, or with the flip set the opposite
// kind's with the box side and head base from the complements.
tagPDPoint* SingleCallout(const tagPDRect& rect, uint8_t adjustCount, const float* adjust,
                          uint8_t flip, CalloutList own, CalloutList opposite,
                          uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, kCalloutValues)) return nullptr;
  const Fractions f(adjust);
  if (flip != 0) return opposite(rect, f.c[0], f.c[2], f, pointCount);
  return own(rect, f.n[0], f.n[2], f, pointCount);
}

}  // namespace

tagPDPoint* GetAdjRightArrowCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                    uint8_t flipH, uint8_t /*flipV*/, uint32_t* pointCount) {
  return SingleCallout(rect, adjustCount, adjust, flipH, RightList, LeftList, pointCount);
}

tagPDPoint* GetAdjLeftArrowCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                   uint8_t flipH, uint8_t /*flipV*/, uint32_t* pointCount) {
  return SingleCallout(rect, adjustCount, adjust, flipH, LeftList, RightList, pointCount);
}

tagPDPoint* GetAdjUpArrowCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                 uint8_t /*flipH*/, uint8_t flipV, uint32_t* pointCount) {
  return SingleCallout(rect, adjustCount, adjust, flipV, UpList, DownList, pointCount);
}

tagPDPoint* GetAdjDownArrowCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                   uint8_t /*flipH*/, uint8_t flipV, uint32_t* pointCount) {
  return SingleCallout(rect, adjustCount, adjust, flipV, DownList, UpList, pointCount);
}

tagPDPoint* GetAdjLeftRightArrowCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                        uint8_t /*flipH*/, uint8_t /*flipV*/,
                                        uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, kCalloutValues)) return nullptr;
  const Fractions f(adjust);
  const Coord* n = f.n;
  const Coord* c = f.c;
  const VertexRule rules[] = {
      {Lo(), Mid()}, {n[2], n[1]}, {n[2], n[3]}, {n[0], n[3]},  {n[0], Lo()}, {c[0], Lo()},
      {c[0], n[3]},  {c[2], n[3]}, {c[2], n[1]}, {Hi(), Mid()}, {c[2], c[1]}, {c[2], c[3]},
      {c[0], c[3]},  {c[0], Hi()}, {n[0], Hi()}, {n[0], c[3]},  {n[2], c[3]}, {n[2], c[1]}};
  return OutlineFromRules(rect, rules, pointCount);
}

tagPDPoint* GetAdjUpDownArrowCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                     uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, kCalloutValues)) return nullptr;
  const Fractions f(adjust);
  const Coord* n = f.n;
  const Coord* c = f.c;
  const VertexRule rules[] = {
      {Mid(), Lo()}, {c[1], n[2]}, {c[3], n[2]}, {c[3], n[0]},  {Hi(), n[0]}, {Hi(), c[0]},
      {c[3], c[0]},  {c[3], c[2]}, {c[1], c[2]}, {Mid(), Hi()}, {n[1], c[2]}, {n[3], c[2]},
      {n[3], c[0]},  {Lo(), c[0]}, {Lo(), n[0]}, {n[3], n[0]},  {n[3], n[2]}, {n[1], n[2]}};
  return OutlineFromRules(rect, rules, pointCount);
}

tagPDPoint* GetAdjQuadArrowCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                   uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, kCalloutValues)) return nullptr;
  const Fractions f(adjust);
  const Coord* n = f.n;
  const Coord* c = f.c;
  // From the upper tip; the right, lower and left tips are vertices 8, 16, 24.
  const VertexRule rules[] = {
      {Mid(), Lo()}, {c[1], n[2]}, {c[3], n[2]},  {c[3], n[0]}, {c[0], n[0]},  {c[0], n[3]},
      {c[2], n[3]},  {c[2], n[1]}, {Hi(), Mid()}, {c[2], c[1]}, {c[2], c[3]},  {c[0], c[3]},
      {c[0], c[0]},  {c[3], c[0]}, {c[3], c[2]},  {c[1], c[2]}, {Mid(), Hi()}, {n[1], c[2]},
      {n[3], c[2]},  {n[3], c[0]}, {n[0], c[0]},  {n[0], c[3]}, {n[2], c[3]},  {n[2], c[1]},
      {Lo(), Mid()}, {n[2], n[1]}, {n[2], n[3]},  {n[0], n[3]}, {n[0], n[0]},  {n[3], n[0]},
      {n[3], n[2]},  {n[1], n[2]}};
  return OutlineFromRules(rect, rules, pointCount);
}

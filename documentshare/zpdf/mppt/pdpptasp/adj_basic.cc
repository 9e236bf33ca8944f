// Parallelogram, trapezoid, diamond, octagon, triangles, hexagon, cross
// and regular pentagon.
#include <algorithm>

#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

// The four cut lines of the octagon and the cross.
struct CutLines {
  // Left and right cuts, then top and bottom cuts, as final rounded coordinates and not as
  // distances from the sides.
  int32_t xl, xr, yt, yb;
};

// Finds how far the corners are cut in. With a usable reference size the cut is measured there and
// stretched to the frame on each axis; otherwise one distance serves both axes.
CutLines FindCutLines(const Frame& frame, float a0, const tagSIZE* size) {
  // A reference size with an empty side cannot be divided by: measure on
  // the rectangle itself, as without one.
  if (size != nullptr && size->cx > 0 && size->cy > 0) {
    // The cut is rounded to a whole reference unit before it is scaled. A 200 by 100 size with a0
    // = 0.25 gives k = 25; a frame 400 wide and 100 high then gets dx = 50 and dy = 25.
    const int32_t k = RoundHalfAway(ToFloat(std::min(size->cx, size->cy)) * a0);
    const float dx = (ToFloat(frame.W) / ToFloat(size->cx)) * ToFloat(k);
    const float dy = (ToFloat(frame.H) / ToFloat(size->cy)) * ToFloat(k);
    // Left and top add the offset while right and bottom subtract it, each rounded on its own
    // after the sum.
    return CutLines{RoundHalfAway(ToFloat(frame.L) + dx), RoundHalfAway(ToFloat(frame.R) - dx),
                    RoundHalfAway(ToFloat(frame.T) + dy), RoundHalfAway(ToFloat(frame.B) - dy)};
  }
  // The shorter side sets the distance, so the cuts are equal on both axes: 400 by 100 with a0 =
  // 0.25 cuts 25 everywhere.
  const float d = ToFloat(std::min(frame.W, frame.H)) * a0;
  return CutLines{RoundHalfAway(ToFloat(frame.L) + d), RoundHalfAway(ToFloat(frame.R) - d),
                  RoundHalfAway(ToFloat(frame.T) + d), RoundHalfAway(ToFloat(frame.B) - d)};
}

// A vertex of the octagon or the cross: indices into the x lines (L, xl,
// xr, R) and the y lines (T, yt, yb, B).
struct CutVertex {
  // Both must stay in 0..3, since CutOutline indexes its four-entry tables without a check.
  uint8_t x, y;
};

// Builds an outline from a table of line indices. N comes from the table itself, so the allocated
// count and the fill loop cannot disagree. The new array goes to the caller, and null means
// missing adjust values or a failed allocation.
template <size_t N>
tagPDPoint* CutOutline(const tagPDRect& rect, uint8_t adjustCount, const float* adjust,
                       const tagSIZE* size, const CutVertex (&vertices)[N],
                       uint32_t* pointCount) {
  // Must come before adjust[0] is read below.
  if (!HasAdjust(adjustCount, adjust, 1)) return nullptr;
  tagPDPoint* points = NewOutline(static_cast<uint32_t>(N), pointCount);
  if (points == nullptr) return nullptr;
  const Frame f(rect);
  const CutLines c = FindCutLines(f, adjust[0], size);
  const int32_t xs[4] = {f.Left(), c.xl, c.xr, f.Right()};
  const int32_t ys[4] = {f.Top(), c.yt, c.yb, f.Bottom()};
  for (size_t i = 0; i < N; ++i) points[i] = tagPDPoint{xs[vertices[i].x], ys[vertices[i].y]};
  return points;
}

}  // namespace

// Slants the top edge's left end and the bottom edge's right end by a0 of the width.
tagPDPoint* GetAdjParallelogram(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                uint8_t flipH, uint8_t flipV, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 1)) return nullptr;
  const Coord near = At(adjust[0]);
  const Coord far = At(Complement(adjust[0]));
  // Both flips together are a half turn, which maps a parallelogram onto itself, so they share the
  // unflipped list. With a0 = 0.25 its corners are at x 0.25 and 1 on top, 0.75 and 0 below; a
  // single flip gives 0 and 0.75 on top, 1 and 0.25 below.
  if ((flipH != 0) == (flipV != 0)) {
    const VertexRule plain[] = {{near, Lo()}, {Hi(), Lo()}, {far, Hi()}, {Lo(), Hi()}};
    return OutlineFromRules(rect, plain, pointCount);
  }
  const VertexRule mirrored[] = {{Lo(), Lo()}, {far, Lo()}, {Hi(), Hi()}, {near, Hi()}};
  return OutlineFromRules(rect, mirrored, pointCount);
}

// The short edge runs from a0 to 1 - a0, at the bottom unless flipV is set. The shape is its own
// left-right mirror image, so flipH has no effect.
tagPDPoint* GetAdjTrapezoid(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                            uint8_t /*flipH*/, uint8_t flipV, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 1)) return nullptr;
  const Coord near = At(adjust[0]);
  const Coord far = At(Complement(adjust[0]));
  if (flipV == 0) {
    const VertexRule wideTop[] = {{Lo(), Lo()}, {Hi(), Lo()}, {far, Hi()}, {near, Hi()}};
    return OutlineFromRules(rect, wideTop, pointCount);
  }
  const VertexRule wideBottom[] = {{near, Lo()}, {far, Lo()}, {Hi(), Hi()}, {Lo(), Hi()}};
  return OutlineFromRules(rect, wideBottom, pointCount);
}

tagPDPoint* GetAdjDiamond(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                          uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  // Runs top, left, bottom, right, the opposite way round from the octagon and cross tables. It
  // needs no adjust values, so none are checked.
  static constexpr VertexRule kDiamond[] = {{Mid(), Lo()}, {Lo(), Mid()}, {Mid(), Hi()},
                                            {Hi(), Mid()}};
  return OutlineFromRules(rect, kDiamond, pointCount);
}

tagPDPoint* GetAdjOctagon(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                          uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount,
                          const tagSIZE* size) {
  // Clockwise from the top edge's left end; {3, 1}, for example, is the point (R, yt).
  static constexpr CutVertex kOctagon[] = {{1, 0}, {2, 0}, {3, 1}, {3, 2},
                                           {2, 3}, {1, 3}, {0, 2}, {0, 1}};
  return CutOutline(rect, adjustCount, adjust, size, kOctagon, pointCount);
}

// a0 places the apex along the width, and flipH mirrors it: 0.25 becomes 0.75. flipV moves the
// apex to the bottom edge and the base to the top.
tagPDPoint* GetAdjIsoscelesTriangle(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                    uint8_t flipH, uint8_t flipV, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 1)) return nullptr;
  const Coord apex = At(flipH != 0 ? Complement(adjust[0]) : adjust[0]);
  if (flipV == 0) {
    const VertexRule up[] = {{apex, Lo()}, {Hi(), Hi()}, {Lo(), Hi()}};
    return OutlineFromRules(rect, up, pointCount);
  }
  const VertexRule down[] = {{Lo(), Lo()}, {Hi(), Lo()}, {apex, Hi()}};
  return OutlineFromRules(rect, down, pointCount);
}

tagPDPoint* GetAdjRightTriangle(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                                uint8_t flipH, uint8_t flipV, uint32_t* pointCount) {
  // The right angle sits bottom left; flipH moves it right, flipV up.
  static constexpr VertexRule kLists[4][3] = {
      {{Lo(), Lo()}, {Lo(), Hi()}, {Hi(), Hi()}},
      {{Lo(), Hi()}, {Hi(), Hi()}, {Hi(), Lo()}},
      {{Lo(), Lo()}, {Lo(), Hi()}, {Hi(), Lo()}},
      {{Lo(), Lo()}, {Hi(), Hi()}, {Hi(), Lo()}},
  };
  // Bit 0 is flipH and bit 1 is flipV, so the order of kLists is fixed: both flips pick list 3,
  // with the right angle top right.
  const int list = (flipH != 0 ? 1 : 0) + (flipV != 0 ? 2 : 0);
  return OutlineFromRules(rect, kLists[list], pointCount);
}

// The side tips stay at mid height and a0 insets the top and bottom edges from both ends, so
// neither flip would change the shape.
tagPDPoint* GetAdjHexagon(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                          uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 1)) return nullptr;
  const Coord near = At(adjust[0]);
  const Coord far = At(Complement(adjust[0]));
  const VertexRule hexagon[] = {{near, Lo()}, {far, Lo()},  {Hi(), Mid()},
                                {far, Hi()},  {near, Hi()}, {Lo(), Mid()}};
  return OutlineFromRules(rect, hexagon, pointCount);
}

tagPDPoint* GetAdjCross(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                        uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount,
                        const tagSIZE* size) {
  // Round the four arms from the top arm's left corner.
  static constexpr CutVertex kCross[] = {{1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {2, 2},
                                         {2, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 1}, {1, 1}};
  return CutOutline(rect, adjustCount, adjust, size, kCross, pointCount);
}

// Places the five corners from fixed proportions, so the adjust values are not read and may be
// absent.
tagPDPoint* GetAdjRegularPentagon(tagPDRect rect, uint8_t /*adjustCount*/,
                                  const float* /*adjust*/, uint8_t /*flipH*/, uint8_t flipV,
                                  uint32_t* pointCount) {
  const Frame f(rect);
  // The apex and both base corners are measured from the left side in terms of this one half
  // width, so they shift together when it is rounded. With d = 100, xb lies 162 right of L.
  const int64_t d = HalveDown(f.W);
  const int32_t apex = Narrow(f.L + d);
  const int32_t xa = RoundHalfAway(ToFloat(f.L) + ToFloat(d) * kGoldenRest);
  const int32_t xb = RoundHalfAway(ToFloat(f.L) + ToFloat(d) * 1.618f);
  if (flipV == 0) {
    const int32_t ya = f.Y(kGoldenRest);
    const tagPDPoint v[] = {
        {apex, f.Top()}, {f.Right(), ya}, {xb, f.Bottom()}, {xa, f.Bottom()}, {f.Left(), ya}};
    return OutlineFromPoints(v, pointCount);
  }
  // Upside down, the flat edge is on top and the side corners use the other height factor; the x
  // values are shared with the upright list.
  const int32_t yv = f.Y(kGoldenCut);
  const tagPDPoint v[] = {
      {xa, f.Top()}, {xb, f.Top()}, {f.Right(), yv}, {apex, f.Bottom()}, {f.Left(), yv}};
  return OutlineFromPoints(v, pointCount);
}

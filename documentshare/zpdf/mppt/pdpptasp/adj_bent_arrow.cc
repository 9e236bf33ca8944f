// Bent and notched block arrows, the pentagon and the chevron. Each factor
// is formed in single precision in the grouping written beside it:
// a0 + (1 - a1) and (a0 + 1) - a1 are different numbers. The three-way
// arrow's side arms are computed in double.
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

constexpr float kOne = 1.0f;
constexpr float kTwo = 2.0f;

// The coordinates the L-shaped and bent-up arrows share, in single
// precision; a trailing p marks the complement 1 - ak.
struct BendLines {
  // Lines at a0, a1, a2 and their complements. In the lists below, a0 is the head's near corner,
  // a1 the shaft's outer edge and a2 the head's base.
  int32_t x0, x0p, x1, x1p, x2, x2p;
  int32_t y0, y0p, y1, y1p, y2, y2p;
  // Halfway between a0 and the far side, the middle of a head that spans a0..1: a0 = 0.5 puts the
  // tip at 0.75, or at 0.25 when mirrored.
  int32_t xt, xtp, yt, ytp;  // the tips
  // The inner edge keeps the same margin to the head's corner as the outer edge does, which
  // centres the shaft on the tip: a0 = 0.5 and a1 = 0.875 give 0.625..0.875 around 0.75. xj is the
  // same sum as xi in the other grouping, used by the lists flipped only vertically; swapping them
  // can move an edge by a unit.
  int32_t xi, yi, xj;        // the shafts' inner edges
  // The complement of the inner edge, as 1 - (a0 + 1 - a1) is a1 - a0: 0.375 for the values above.
  int32_t xd, yd;            // the inner edges when mirrored

  BendLines(const Frame& f, const float* a)
      : x0(f.X(a[0])),
        x0p(f.X(kOne - a[0])),
        x1(f.X(a[1])),
        x1p(f.X(kOne - a[1])),
        x2(f.X(a[2])),
        x2p(f.X(kOne - a[2])),
        y0(f.Y(a[0])),
        y0p(f.Y(kOne - a[0])),
        y1(f.Y(a[1])),
        y1p(f.Y(kOne - a[1])),
        y2(f.Y(a[2])),
        y2p(f.Y(kOne - a[2])),
        xt(f.HalfX(kOne + a[0])),
        xtp(f.HalfX(kOne - a[0])),
        yt(f.HalfY(kOne + a[0])),
        ytp(f.HalfY(kOne - a[0])),
        xi(f.X(a[0] + (kOne - a[1]))),
        yi(f.Y(a[0] + (kOne - a[1]))),
        xj(f.X((a[0] + kOne) - a[1])),
        xd(f.X(a[1] - a[0])),
        yd(f.Y(a[1] - a[0])) {}
};

}  // namespace

// An up arrow joined to a bar with a head at each end. On the x axis a0 and a1 place the up head's
// corner and shaft; the same two values set the half heights of the side heads and bar. a2 is the
// up head's length, and half of it the side heads' length.
tagPDPoint* GetAdjLeftRightUpArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                   uint8_t /*flipH*/, uint8_t flipV, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 3)) return nullptr;
  const Frame f(rect);
  const float a0 = adjust[0];
  const float a1 = adjust[1];
  const float a2 = adjust[2];
  const int32_t u0 = f.X(a0);
  const int32_t u0p = f.X(kOne - a0);
  const int32_t u1 = f.X(a1);
  const int32_t u1p = f.X(kOne - a1);
  const int32_t xs = f.HalfX(a2);
  const int32_t cx = f.MidX();
  const int32_t L = f.Left(), T = f.Top(), R = f.Right(), B = f.Bottom();
  // The side arms in double.
  const double hd = double(f.H);
  // Half the height of a side head, and below it half the thickness of the bar. H = 200 with a0 =
  // 0.25 and a1 = 0.375 gives 50 and 25.
  const double arm = hd * (0.5 - double(a0));
  const double shaft = hd * (0.5 - double(a1));
  if (flipV == 0) {
    const int32_t xsp = f.X(kOne - a2 / kTwo);
    const int32_t yh = f.Y(a2);
    const double bd = double(f.B);
    // The side heads rest on the bottom edge, so the tip line lies one arm above it. With T = 0, B
    // = 200 and the values above: ym = 150, yc = 100, ys = 125 and ysp = 175.
    const int32_t ym = RoundHalfAwayDouble(bd - arm);
    const int32_t yc = RoundHalfAwayDouble(bd - arm * 2.0);
    const int32_t ys = RoundHalfAwayDouble(bd - (arm + shaft));
    // Two separately rounded values: may lie one unit below B.
    const int32_t ysp = SaturateInt64(int64_t(ym) + RoundHalfAwayDouble(shaft));
    // Clockwise from the upper tip.
    const tagPDPoint v[] = {{cx, T},  {u0p, yh}, {u1p, yh},  {u1p, ys}, {xsp, ys}, {xsp, yc},
                            {R, ym},  {xsp, B},  {xsp, ysp}, {xs, ysp}, {xs, B},   {L, ym},
                            {xs, yc}, {xs, ys},  {u1, ys},   {u1, yh},  {u0, yh}};
    return OutlineFromPoints(v, pointCount);
  }
  const double td = double(f.T);
  // Flipped, the side heads hang from the top edge: with T = 0 and the same values, yn = 50 and yt
  // = 25, and the mirrored lines below give ye = 100 and yu = 75.
  const int32_t yn = RoundHalfAwayDouble(td + arm);
  const int32_t yt = RoundHalfAwayDouble((td + arm) - shaft);
  // Mirrored about the rounded tip line, in integers.
  const int32_t xr = SaturateInt64(f.L + f.R - xs);
  // Doubling is done in 64 bits, so a large coordinate cannot wrap before the result is brought
  // back to 32.
  const int32_t ye = SaturateInt64(2 * int64_t(yn) - f.T);
  const int32_t yu = SaturateInt64(2 * int64_t(yn) - yt);
  const int32_t yd = f.Y(kOne - a2);
  const tagPDPoint v[] = {{L, yn},  {xs, T},  {xs, yt},  {xr, yt},  {xr, T},   {R, yn},
                          {xr, ye}, {xr, yu}, {u1p, yu}, {u1p, yd}, {u0p, yd}, {cx, B},
                          {u0, yd}, {u1, yd}, {u1, yu},  {xs, yu},  {xs, ye}};
  return OutlineFromPoints(v, pointCount);
}

// Two arrows meeting at a right-angled elbow. Each flip state has its own twelve-vertex list,
// because the mirrored coordinates are rounded from their own factors and not reflected from the
// unflipped ones.
tagPDPoint* GetAdjLeftUpArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                              uint8_t flipH, uint8_t flipV, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 3)) return nullptr;
  const Frame f(rect);
  const BendLines c(f, adjust);
  const int32_t L = f.Left(), T = f.Top(), R = f.Right(), B = f.Bottom();
  // Up tip on the right, left tip at the bottom; (x1, y1) is the elbow's outer corner and (xi, yi)
  // its inner one.
  if (flipH == 0 && flipV == 0) {
    const tagPDPoint v[] = {{c.xt, T},    {R, c.y2},    {c.x1, c.y2}, {c.x1, c.y1},
                            {c.x2, c.y1}, {c.x2, B},    {L, c.yt},    {c.x2, c.y0},
                            {c.x2, c.yi}, {c.xi, c.yi}, {c.xi, c.y2}, {c.x0, c.y2}};
    return OutlineFromPoints(v, pointCount);
  }
  // Up tip on the left, right tip at the bottom.
  if (flipV == 0) {
    const tagPDPoint v[] = {{c.xtp, T},    {c.x0p, c.y2}, {c.xd, c.y2},  {c.xd, c.yi},
                            {c.x2p, c.yi}, {c.x2p, c.y0}, {R, c.yt},     {c.x2p, B},
                            {c.x2p, c.y1}, {c.x1p, c.y1}, {c.x1p, c.y2}, {L, c.y2}};
    return OutlineFromPoints(v, pointCount);
  }
  // Left tip at the top, down tip on the right; the inner corner is (xj, yd).
  if (flipH == 0) {
    const tagPDPoint v[] = {{L, c.ytp},    {c.x2, T},    {c.x2, c.y1p}, {c.x1, c.y1p},
                            {c.x1, c.y2p}, {R, c.y2p},   {c.xt, B},     {c.x0, c.y2p},
                            {c.xj, c.y2p}, {c.xj, c.yd}, {c.x2, c.yd},  {c.x2, c.y0p}};
    return OutlineFromPoints(v, pointCount);
  }
  // Right tip at the top, down tip on the left. This list starts at the elbow's outer corner and
  // not at a tip.
  const tagPDPoint v[] = {{c.x1p, c.y1p}, {c.x2p, c.y1p}, {c.x2p, T},   {R, c.ytp},
                          {c.x2p, c.y0p}, {c.x2p, c.yd},  {c.xd, c.yd}, {c.xd, c.y2p},
                          {c.x0p, c.y2p}, {c.xtp, B},     {L, c.y2p},   {c.x1p, c.y2p}};
  return OutlineFromPoints(v, pointCount);
}

// One arrow whose shaft turns into a plain bar that ends flush with the rectangle's side.
tagPDPoint* GetAdjBentUpArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                              uint8_t flipH, uint8_t flipV, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 3)) return nullptr;
  const Frame f(rect);
  const BendLines c(f, adjust);
  const float a0 = adjust[0];
  const float a1 = adjust[1];
  // Equal to a1 - a0 in exact arithmetic, but grouped differently from xd, so the two may round
  // apart.
  const int32_t xm = f.X((kOne - a0) - (kOne - a1));
  // Makes the bar as thick, as a share of the height, as the shaft is wide as a share of the
  // width. For a0 = 0.5 and a1 = 0.875 the shaft takes 0.25 of the width, and the bar runs from
  // 0.75 to 1; ysp is the flipped counterpart, 0.25.
  const int32_t ys = f.Y(a0 + (kOne - a1) * kTwo);
  const int32_t ysp = f.Y((kOne - a0) - (kOne - a1) * kTwo);
  const int32_t L = f.Left(), T = f.Top(), R = f.Right(), B = f.Bottom();
  if (flipH == 0 && flipV == 0) {
    const tagPDPoint v[] = {{c.xt, T}, {R, c.y2},  {c.x1, c.y2}, {c.x1, B},   {L, B},
                            {L, ys},   {c.xi, ys}, {c.xi, c.y2}, {c.x0, c.y2}};
    return OutlineFromPoints(v, pointCount);
  }
  if (flipV == 0) {
    const tagPDPoint v[] = {{c.xtp, T}, {c.x0p, c.y2}, {xm, c.y2},    {xm, ys}, {R, ys},
                            {R, B},     {c.x1p, B},    {c.x1p, c.y2}, {L, c.y2}};
    return OutlineFromPoints(v, pointCount);
  }
  if (flipH == 0) {
    const tagPDPoint v[] = {{L, T},        {c.x1, T},     {c.x1, c.y2p}, {R, c.y2p}, {c.xt, B},
                            {c.x0, c.y2p}, {c.xj, c.y2p}, {c.xj, ysp},   {L, ysp}};
    return OutlineFromPoints(v, pointCount);
  }
  const tagPDPoint v[] = {{c.x1p, T},     {R, T},     {R, ysp},   {xm, ysp},     {xm, c.y2p},
                          {c.x0p, c.y2p}, {c.xtp, B}, {L, c.y2p}, {c.x1p, c.y2p}};
  return OutlineFromPoints(v, pointCount);
}

// a0 is where the head begins and a1 the shaft's upper edge. The vertical flip is ignored because
// the shape is symmetric about its middle line.
tagPDPoint* GetAdjNotchedRightArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                    uint8_t flipH, uint8_t /*flipV*/, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 2)) return nullptr;
  const Frame f(rect);
  const float a0 = adjust[0];
  const float a1 = adjust[1];
  const int32_t y1 = f.Y(a1);
  const int32_t y2 = f.Y(kOne - a1);
  const int32_t cy = f.MidY();
  const int32_t L = f.Left(), T = f.Top(), R = f.Right(), B = f.Bottom();
  if (flipH == 0) {
    const int32_t xh = f.X(a0);
    // The product W * (1 - a0) times (1 - 2 a1), not a factor formed first.
    const float depth = (ToFloat(f.W) * (kOne - a0)) * (kOne - a1 * kTwo);
    // This depth makes the notch's sides parallel to the head's. W = 400, a0 = 0.75 and a1 = 0.25
    // give 100 * 0.5, so the notch point lies 50 right of L.
    const int32_t xn = RoundHalfAway(ToFloat(f.L) + depth);
    const tagPDPoint v[] = {{L, y1}, {xh, y1}, {xh, T}, {R, cy},
                            {xh, B}, {xh, y2}, {L, y2}, {xn, cy}};
    return OutlineFromPoints(v, pointCount);
  }
  const int32_t xh = f.X(kOne - a0);
  // The same notch measured from the left side: 0.75 + 0.125 = 0.875 of the width, which is 50
  // short of R in that example.
  const int32_t xn = f.X(a0 + ((kOne - a0) * a1) * kTwo);
  const tagPDPoint v[] = {{L, cy},  {xh, T}, {xh, y1}, {R, y1},
                          {xn, cy}, {R, y2}, {xh, y2}, {xh, B}};
  return OutlineFromPoints(v, pointCount);
}

// A rectangle whose one end narrows to a point from a0 onward; flipH moves the point to the left
// side and uses 1 - a0.
tagPDPoint* GetAdjPentagon(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                           uint8_t /*flipV*/, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 1)) return nullptr;
  const Coord x = At(adjust[0]);
  const Coord xp = At(Complement(adjust[0]));
  if (flipH == 0) {
    const VertexRule rules[] = {{Lo(), Lo()}, {x, Lo()}, {Hi(), Mid()}, {x, Hi()}, {Lo(), Hi()}};
    return OutlineFromRules(rect, rules, pointCount);
  }
  const VertexRule rules[] = {{Lo(), Mid()}, {xp, Lo()}, {Hi(), Lo()}, {Hi(), Hi()}, {xp, Hi()}};
  return OutlineFromRules(rect, rules, pointCount);
}

// The notch sits at the complement of the point's start, so it is as deep as the point is long: a0
// = 0.75 starts the point at 0.75 and puts the notch at 0.25. Flipped, the two x values trade
// places.
tagPDPoint* GetAdjChevron(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                          uint8_t /*flipV*/, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 1)) return nullptr;
  const Coord x = At(adjust[0]);
  const Coord xp = At(Complement(adjust[0]));
  if (flipH == 0) {
    const VertexRule rules[] = {{Lo(), Lo()}, {x, Lo()},    {Hi(), Mid()},
                                {x, Hi()},    {Lo(), Hi()}, {xp, Mid()}};
    return OutlineFromRules(rect, rules, pointCount);
  }
  const VertexRule rules[] = {{Lo(), Mid()}, {xp, Lo()},   {Hi(), Lo()},
                              {x, Mid()},    {Hi(), Hi()}, {xp, Hi()}};
  return OutlineFromRules(rect, rules, pointCount);
}

/*
 * Draws a rounded rectangle with a pointed wedge as one closed path. Adjust values 0 and 1 place
 * the tip as fractions of width and height from the centre, and value 2 sets the corner radius.
 * The tip's quadrant and its larger offset choose one of eight half edges for the wedge. MakePaths
 * then chains the four corners clockwise from the one after that edge and finishes with the wedge.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/callout_shapes.h"

#include <cmath>

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// Numbered clockwise from the bottom right: 0 bottom right, 1 bottom left, 2 top left, 3 top
// right. Zero offsets count as right and below.
int RoundedRectangularCallout::whichQuadrant() {
  const bool right = AdjustAt(*this, 0) >= 0;
  const bool below = AdjustAt(*this, 1) >= 0;
  if (right) return below ? 0 : 3;
  return below ? 1 : 2;
}

// True puts the wedge on the top or bottom edge, false on a side edge. Fractions are compared, not
// lengths, and a tie is false: offsets 0.5 and 0.5 choose the right edge.
bool RoundedRectangularCallout::LieX() {
  return std::fabs(static_cast<double>(AdjustAt(*this, 1))) > std::fabs(static_cast<double>(AdjustAt(*this, 0)));
}
bool RoundedRectangularCallout::LieY() { return !LieX(); }
bool RoundedRectangularCallout::LieInBRX() { return whichQuadrant() == 0 && LieX(); }
bool RoundedRectangularCallout::LieInBRY() { return whichQuadrant() == 0 && LieY(); }
bool RoundedRectangularCallout::LieInBLX() { return whichQuadrant() == 1 && LieX(); }
bool RoundedRectangularCallout::LieInBLY() { return whichQuadrant() == 1 && LieY(); }
bool RoundedRectangularCallout::LieInTLX() { return whichQuadrant() == 2 && LieX(); }
bool RoundedRectangularCallout::LieInTLY() { return whichQuadrant() == 2 && LieY(); }
bool RoundedRectangularCallout::LieInTRX() { return whichQuadrant() == 3 && LieX(); }
bool RoundedRectangularCallout::LieInTRY() { return whichQuadrant() == 3 && LieY(); }

namespace {

// These values index boxes, starts and corners, so the arrays must keep this order.
enum Corner { BL, TL, TR, BR };

}  // namespace

bool RoundedRectangularCallout::MakePaths() {
  const GeometricProperty& p = *GetGemProp();
  const int64_t l = p.rect.left, t = p.rect.top, w = p.rect.width, h = p.rect.height, r = l + w, b = t + h;
  const int64_t cr = RoundFloatProduct(SmallerSide(p.rect), AdjustAt(*this, 2));
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  // Margins that centre a wedge of a quarter side in the straight half of
  // an edge.
  const int64_t dx = RoundToInt(static_cast<double>((static_cast<float>(w / 2 - cr) - fw * 0.25f) / 2.0f));
  // With height 200 and radius 20 the straight half is 80, the wedge takes 50, and dy is 15.
  const int64_t dy = RoundToInt(static_cast<double>((static_cast<float>(h / 2 - cr) - fh * 0.25f) / 2.0f));

  const Rect boxes[4] = {Box(l, b - 2 * cr, 2 * cr, 2 * cr), Box(l, t, 2 * cr, 2 * cr),
                         Box(r - 2 * cr, t, 2 * cr, 2 * cr), Box(r - 2 * cr, b - 2 * cr, 2 * cr, 2 * cr)};
  const float starts[4] = {90, 180, 270, 0};
  // Each corner gets its own path because the order in which they join depends on the wedge's
  // edge, chosen further down.
  Path corners[4] = {ScratchPath(*this), ScratchPath(*this), ScratchPath(*this), ScratchPath(*this)};
  for (int i = 0; i < 4; ++i) {
    if (!corners[i].Valid()) return false;
    corners[i].AddArc(boxes[i], starts[i], 90);
  }

  const Point tip(TruncToInt(static_cast<double>(static_cast<float>(p.center.x) + fw * AdjustAt(*this, 0))),
                  TruncToInt(static_cast<double>(static_cast<float>(p.center.y) + fh * AdjustAt(*this, 1))));
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;

  // The wedge's start on its edge (centred in the half edge on the longer
  // side, right after the corner on the shorter one), its far end a
  // quarter side on, and the corners from the one after the wedge's edge.
  const bool wide = h < w;
  // Gives the point a quarter side from the start: from 300 on a side of 400 with sign -1 it is
  // 200.
  auto along = [](int64_t from, float side, float sign) {
    return TruncToInt(static_cast<double>(static_cast<float>(from) + sign * side * 0.25f));
  };
  Point p0;
  Point p2;
  bool exchanged = false;
  Corner order[4] = {BL, TL, TR, BR};
  auto set = [&](Corner c0, Corner c1, Corner c2, Corner c3) {
    order[0] = c0;
    order[1] = c1;
    order[2] = c2;
    order[3] = c3;
  };
  if (LieInBRX()) {
    p0 = Pt(wide ? r - cr - dx : r - cr, b);
    p2 = Pt(along(p0.x, fw, -1), b);
    set(BL, TL, TR, BR);
  } else if (LieInBRY()) {
    p0 = Pt(r, wide ? b - cr : b - cr - dy);
    p2 = Pt(r, along(p0.y, fh, -1));
    // Set where p0 lies after p2 in the clockwise run. The wedge is then written from p2 to p0;
    // otherwise the outline would cross itself at the wedge's foot.
    exchanged = true;
    set(BR, BL, TL, TR);
  } else if (LieInBLX()) {
    p0 = Pt(wide ? l + cr + dx : l + cr, b);
    p2 = Pt(along(p0.x, fw, 1), b);
    exchanged = true;
    set(BL, TL, TR, BR);
  } else if (LieInBLY()) {
    p0 = Pt(l, wide ? b - cr : b - cr - dy);
    p2 = Pt(l, along(p0.y, fh, -1));
    set(TL, TR, BR, BL);
  } else if (LieInTLY()) {
    p0 = Pt(l, wide ? t + cr : t + cr + dy);
    p2 = Pt(l, along(p0.y, fh, 1));
    exchanged = true;
    set(TL, TR, BR, BL);
  } else if (LieInTLX()) {
    p0 = Pt(wide ? l + cr + dx : l + cr, t);
    p2 = Pt(along(p0.x, fw, 1), t);
    set(TR, BR, BL, TL);
  } else if (LieInTRX()) {
    p0 = Pt(wide ? r - cr - dx : r - cr, t);
    p2 = Pt(along(p0.x, fw, -1), t);
    exchanged = true;
    set(TR, BR, BL, TL);
  } else {  // TRY
    p0 = Pt(r, wide ? t + cr : t + cr + dy);
    p2 = Pt(r, along(p0.y, fh, 1));
    set(BR, BL, TL, TR);
  }

  // The last corner ends on the wedge's edge, so the wedge's lines carry on from it and closing
  // the figure leads back to the first corner.
  for (Corner c : order) path->AddPath(&corners[c], 1);
  const Point wedge[3] = {exchanged ? p2 : p0, tip, exchanged ? p0 : p2};
  path->AddLines(wedge, 3);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric

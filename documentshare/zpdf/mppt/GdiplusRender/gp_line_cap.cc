/*
 * Builds arrowhead outlines in a frame whose origin is the line's end and whose x axis points out
 * of the line, then turns them by angle and shifts them to that end. CreateLineCapPath picks the
 * style, classes and width for one end and hands them to GetGdipCustomLineCap, which can also be
 * called directly and so does its own range checks.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/gp_line_cap.h"

#include <cmath>

namespace GdiplusRender {

const double WH_SCALE[4] = {0.0, 2.0, 2.6667, 5.0};

namespace {

constexpr unsigned long kMaxClass = 3;
// Widths beyond this are not a line any more; keeps the integer part defined.
constexpr float kMaxCapWidth = 1.0e6f;

unsigned long Class(unsigned long c) { return c > kMaxClass ? kMaxClass : c; }

// Class numbers are stored signed; a negative one is as out of range as a
// large one and counts as the smallest.
unsigned long ClassOf(int32_t c) { return c < 0 ? 0 : static_cast<unsigned long>(c); }

}  // namespace

std::unique_ptr<CGPath> CreateLineCapPath(const tagPDPptLineFormat& line, CGPoint lineEnd, float angle,
                                          bool begin, CGPoint& stop, int tipOnEnd) {
  if (line.startArrowStyle <= 1 && line.endArrowStyle <= 1) return nullptr;
  // Lines up to 3 wide, and a NaN width, get heads sized for 3; wider ones lose their fraction,
  // 4.7 counting as 4.
  unsigned long width = 3;
  if (line.width > 3) width = line.width < kMaxCapWidth ? static_cast<unsigned long>(line.width)
                                                        : static_cast<unsigned long>(kMaxCapWidth);
  const int32_t style = begin ? line.startArrowStyle : line.endArrowStyle;
  if (style < 2) return nullptr;
  const int32_t length = begin ? line.startLengthClass : line.endLengthClass;
  const int32_t across = begin ? line.startWidthClass : line.endWidthClass;
  return GetGdipCustomLineCap(lineEnd, static_cast<unsigned long>(style), ClassOf(length), ClassOf(across),
                              width, angle, stop, tipOnEnd);
}

std::unique_ptr<CGPath> GetGdipCustomLineCap(CGPoint lineEnd, unsigned long style,
                                             unsigned long lengthClass, unsigned long widthClass,
                                             unsigned long lineWidth, float angle, CGPoint& stop,
                                             int tipOnEnd) {
  // Applies to direct callers, as CreateLineCapPath passes at least 3. The head is then sized for
  // width 2 and class 2: a triangle is 2.6667 * 2 = 5.3334 long.
  if (lineWidth == 0 || lineWidth == 1) {
    lineWidth = 2;
    lengthClass = widthClass = 2;
  }
  if (style < 2 || style > 6) return nullptr;
  lengthClass = Class(lengthClass);
  widthClass = Class(widthClass);
  const double L = WH_SCALE[lengthClass], H = WH_SCALE[widthClass], W = static_cast<double>(lineWidth);
  const platform::gfx::AffineTransform turn = platform::gfx::AffineTransform::Rotation(angle);
  // Frame point -> page, through 32-bit floats like the stored points.
  auto place = [&](double x, double y) {
    const CGPoint q = turn.Apply(CGPoint{static_cast<float>(x), static_cast<float>(y)});
    return CGPoint{static_cast<float>(q.x + lineEnd.x), static_cast<float>(q.y + lineEnd.y)};
  };

  auto path = std::make_unique<CGPath>();
  switch (style) {
    case 2: {
      const double t = tipOnEnd == 0 ? 0.7 * W : 0.0;
      const CGPoint pts[3] = {place(t - L * W, -H * W / 2), place(t, 0), place(t - L * W, H * W / 2)};
      path->AddLines(pts, 3);
      // One unit inside the head's base, so line and head overlap. With class 2 and width 3 the
      // base is at about -8 and the stop at -7.
      if (tipOnEnd != 0) stop = place(1 - L * W, 0);
      break;
    }
    case 3: {
      const double A = static_cast<double>(lengthClass), B = static_cast<double>(widthClass);
      // Makes both arms 2 * A * W long whatever the width class, as long as under is positive. A =
      // B = 2 and W = 3 give h = 1.732: 10.39 back, 6 aside, arm length 12.
      const float under = static_cast<float>(A * A - (B / 2) * (B / 2));
      const double h = under > 0 ? std::sqrt(under) : 0.0;  // a short, wide head lies flat
      const CGPoint pts[3] = {place(-2 * h * W, -B * W), place(0, 0), place(-2 * h * W, B * W)};
      path->AddLines(pts, 3);
      if (tipOnEnd == 0) stop = place(0.3 * W, 0);
      break;
    }
    case 4: {
      const CGPoint pts[4] = {place(0, 0), place(-L * W, -H * W / 2), place(-0.6 * L * W, 0),
                              place(-L * W, H * W / 2)};
      path->AddLines(pts, 4);
      // The line ends one unit past the notch at -0.6 * L * W, not at the rear points.
      if (tipOnEnd != 0) stop = place(1 - 0.6 * L * W, 0);
      break;
    }
    case 5: {
      const CGPoint pts[4] = {place(L * W / 2, 0), place(0, H * W / 2), place(-L * W / 2, 0),
                              place(0, -H * W / 2)};
      path->AddLines(pts, 4);
      break;
    }
    case 6: {
      // Turned while still centred on the origin, so the turn does not shift the oval's centre off
      // the line end.
      platform::gfx::Rect box = turn.Apply(platform::gfx::Rect(-L * W / 2, -H * W / 2, L * W, H * W));
      box.origin.x += lineEnd.x;
      box.origin.y += lineEnd.y;
      path->AddEllipseInRect(box);
      break;
    }
  }
  return path;
}

}  // namespace GdiplusRender

/*
 * Converts points, sizes and rectangles between view, window base, screen and backing coordinates,
 * and turns an AppKit version into a release code. View conversions pass through the window's
 * top-left coordinates and mirror y by the window's height; a view without a window skips the
 * mirroring. Screen conversions add or subtract the origin of the window's frame. The one piece of
 * state is the version override, which no conversion here reads.
 */
#include "widgetkit/tnd_meeting_geometry.h"

#include <cmath>

#include "widgetkit/cukyr_tools_box_view.h"

namespace TndMeetingAdditions {

namespace {

constexpr double kNewestKnown = 1265;
// Zero or less means no override, and AppKitVersion then answers kNewestKnown.
double g_version = 0;

// Window coordinates (top-left, y down) and base ones (bottom-left, y up).
Point WindowToBase(const platform::ui::Window& w, Point p) { return Point{p.x, w.size().height - p.y}; }
// The bottom edge, max_y with y down, becomes the origin with y up. In a window 600 high, y 100
// and height 50 give 600 - 150 = 450. Applying it twice gives the rectangle back, so it serves
// both directions.
Rect WindowRectToBase(const platform::ui::Window& w, const Rect& r) {
  return Rect(r.x(), w.size().height - r.max_y(), r.width(), r.height());
}

}  // namespace

void SetAppKitVersionForTesting(double version) { g_version = version; }
double AppKitVersion() { return g_version > 0 ? g_version : kNewestKnown; }

Rect convertRectToScreen_Tnd(const platform::ui::Window* w, const Rect& r) {
  if (!w) return Rect();
  // Both paths agree here: a window of one pixel a point moves a rectangle
  // by its origin and keeps its size.
  const Rect f = widgetkit::WindowScreenFrame(*w);
  return Rect(f.x() + r.x(), f.y() + r.y(), r.width(), r.height());
}

Rect convertRectFromScreen_Tnd(const platform::ui::Window* w, const Rect& r) {
  if (!w) return Rect();
  const Rect f = widgetkit::WindowScreenFrame(*w);
  return Rect(r.x() - f.x(), r.y() - f.y(), r.width(), r.height());
}

Point convertBaseToScreen_Tnd(const platform::ui::Window* w, Point p) {
  if (!w) return Point{0, 0};
  // The 10 by 10 size is only a carrier: the origin doesn't depend on it, and it is thrown away.
  return convertRectToScreen_Tnd(w, Rect(p, Size{10, 10})).origin;
}

Point convertScreenToBase_Tnd(const platform::ui::Window* w, Point p) {
  if (!w) return Point{0, 0};
  return convertRectFromScreen_Tnd(w, Rect(p, Size{10, 10})).origin;
}

Rect convertRectToBacking_Tnd(const platform::ui::Window*, const Rect& r) { return r; }
Rect convertRectFromBacking_Tnd(const platform::ui::Window*, const Rect& r) { return r; }

Point convertPointToBase_Tnd(const platform::ui::View* v, Point p) {
  // Without a view, points and sizes come back unchanged, whereas the rectangle versions answer
  // the zero rectangle.
  if (!v) return p;
  const Point in_window = v->ConvertToWindow(p);
  return v->window() ? WindowToBase(*v->window(), in_window) : in_window;
}

Point convertPointFromBase_Tnd(const platform::ui::View* v, Point p) {
  if (!v) return p;
  const Point in_window = v->window() ? WindowToBase(*v->window(), p) : p;  // the flip is its own inverse
  return v->ConvertFromWindow(in_window);
}

Size convertSizeToBase_Tnd(const platform::ui::View* v, Size s) {
  if (!v) return s;
  // No mirroring is needed, since turning y over moves a rectangle but keeps its size.
  const Rect r = v->ConvertRectToWindow(Rect(Point{0, 0}, s));
  return r.size;
}

Size convertSizeFromBase_Tnd(const platform::ui::View* v, Size s) {
  if (!v) return s;
  return v->ConvertRectFromWindow(Rect(Point{0, 0}, s)).size;
}

Rect convertRectToBase_Tnd(const platform::ui::View* v, const Rect& r) {
  if (!v) return Rect();
  const Rect in_window = v->ConvertRectToWindow(r);
  return v->window() ? WindowRectToBase(*v->window(), in_window) : in_window;
}

Rect convertRectFromBase_Tnd(const platform::ui::View* v, const Rect& r) {
  if (!v) return Rect();
  // The steps of convertRectToBase_Tnd in reverse: mirror into window coordinates first, then go
  // down into the view.
  const Rect in_window = v->window() ? WindowRectToBase(*v->window(), r) : r;
  return v->ConvertRectFromWindow(in_window);
}

Point convertPointToBacking_Tnd(const platform::ui::View*, Point p) { return p; }
Point convertPointFromBacking_Tnd(const platform::ui::View*, Point p) { return p; }
Size convertSizeToBacking_Tnd(const platform::ui::View*, Size s) { return s; }
Size convertSizeFromBacking_Tnd(const platform::ui::View*, Size s) { return s; }
Rect convertRectToBacking_Tnd(const platform::ui::View*, const Rect& r) { return r; }
Rect convertRectFromBacking_Tnd(const platform::ui::View*, const Rect& r) { return r; }
Rect convertRectToBacking_Tnd(const platform::ui::Screen*, const Rect& r) { return r; }
Rect convertRectFromBacking_Tnd(const platform::ui::Screen*, const Rect& r) { return r; }

}  // namespace TndMeetingAdditions

int GetOSVersion() {
  // Only the whole part counts, so 1138.5 gives 107. The later tests are exact matches: a version
  // between the listed ones, such as 1100, falls through to 109.
  const double v = std::floor(TndMeetingAdditions::AppKitVersion());
  if (v < 1038) return 105;
  if (v == 1038) return 106;
  if (v == 1138) return 107;
  if (v == 1187) return 108;
  return 109;
}

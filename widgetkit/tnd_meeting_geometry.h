// Coordinate conversions that work on every platform release, and the
// release code. A window's base coordinates are y up from its bottom-left
// corner and the screen's y up from the main screen's bottom-left corner
// (cukyr_tools_box_view.h). Our windows have one pixel a point, so the
// newer releases' conversions and the older ones (a rectangle's origin
// moved, its size kept) agree, and backing conversions give their argument
// back. The version only picks the release code; it is injectable for
// tests. Main thread only.
#pragma once

#include "platform/base/export.h"
#include "platform/gfx/rect.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

// 105 below AppKit 1038, 106 at 1038, 107 at 1138, 108 at 1187, else 109.
extern "C" QVX_EXPORT int GetOSVersion();

namespace TndMeetingAdditions {

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;

// The AppKit version the release code and the conversions go by (the
// newest one this library knows unless set); 0 restores it.
QVX_EXPORT void SetAppKitVersionForTesting(double version);
QVX_EXPORT double AppKitVersion();

// Windows; (0, 0) or the zero rectangle without a window.
QVX_EXPORT Point convertBaseToScreen_Tnd(const platform::ui::Window* window, Point p);
QVX_EXPORT Point convertScreenToBase_Tnd(const platform::ui::Window* window, Point p);
QVX_EXPORT Rect convertRectToScreen_Tnd(const platform::ui::Window* window, const Rect& r);
QVX_EXPORT Rect convertRectFromScreen_Tnd(const platform::ui::Window* window, const Rect& r);
QVX_EXPORT Rect convertRectToBacking_Tnd(const platform::ui::Window* window, const Rect& r);
QVX_EXPORT Rect convertRectFromBacking_Tnd(const platform::ui::Window* window, const Rect& r);

// Views, to and from their window's base coordinates.
QVX_EXPORT Point convertPointToBase_Tnd(const platform::ui::View* view, Point p);
QVX_EXPORT Point convertPointFromBase_Tnd(const platform::ui::View* view, Point p);
QVX_EXPORT Size convertSizeToBase_Tnd(const platform::ui::View* view, Size s);
QVX_EXPORT Size convertSizeFromBase_Tnd(const platform::ui::View* view, Size s);
QVX_EXPORT Rect convertRectToBase_Tnd(const platform::ui::View* view, const Rect& r);
QVX_EXPORT Rect convertRectFromBase_Tnd(const platform::ui::View* view, const Rect& r);
QVX_EXPORT Point convertPointToBacking_Tnd(const platform::ui::View* view, Point p);
QVX_EXPORT Point convertPointFromBacking_Tnd(const platform::ui::View* view, Point p);
QVX_EXPORT Size convertSizeToBacking_Tnd(const platform::ui::View* view, Size s);
QVX_EXPORT Size convertSizeFromBacking_Tnd(const platform::ui::View* view, Size s);
QVX_EXPORT Rect convertRectToBacking_Tnd(const platform::ui::View* view, const Rect& r);
QVX_EXPORT Rect convertRectFromBacking_Tnd(const platform::ui::View* view, const Rect& r);

// Screens.
QVX_EXPORT Rect convertRectToBacking_Tnd(const platform::ui::Screen* screen, const Rect& r);
QVX_EXPORT Rect convertRectFromBacking_Tnd(const platform::ui::Screen* screen, const Rect& r);

}  // namespace TndMeetingAdditions

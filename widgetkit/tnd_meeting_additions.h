// Additions to colours and images that the controls and other deliverables
// share.
//
// Colours: numbers 0x00RRGGBB (the top byte ignored) or 0xRRGGBBAA, each
// 8-bit channel c becoming c / 255.0. A Quartz colour is the same value
// here.
//
// Images: drawn into the current context (nothing without one), in its
// coordinates; rectangles are in points, image parts measured from the
// image's bottom-left corner. The three- and nine-part drawings stretch
// the middle parts of a small image over a frame and copy its corners one
// to one; their one-point overlaps hide seams. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/gfx/color.h"
#include "platform/gfx/rect.h"
#include "platform/ui/view_image.h"

namespace TndMeetingAdditions {

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::ViewImage;
using Operation = platform::ui::ViewImage::Operation;

// Colours.
QVX_EXPORT Color colorWithRGB_alpha(uint32_t rgb, float alpha);
QVX_EXPORT Color colorWithRGBA(uint32_t rgba);
QVX_EXPORT Color cgcolorWithRGB_alpha(uint32_t rgb, float alpha);
QVX_EXPORT Color CGColor(const Color& color);

// Images.
// Upside down in rect (upright in a flipped view).
QVX_EXPORT void drawFlippedInRect_operation_fraction(const ViewImage& image, const Rect& rect,
                                                     Operation op, float fraction);
QVX_EXPORT void drawFlippedInRect_operation(const ViewImage& image, const Rect& rect, Operation op);
// Fills rect with copies of the image, one of them with its bottom-left
// corner at origin.
QVX_EXPORT void drawTiledInRect_origin_operation(const ViewImage& image, const Rect& rect, Point origin,
                                                 Operation op);
// A copy of the image with the badge, resized to scale times the image's
// size (the badge keeps that size), dissolved into its bottom-right
// corner; the image itself without a badge.
QVX_EXPORT ViewImage::Ptr imageByApplyingBadge_withAlpha_scale(const ViewImage::Ptr& image,
                                                               const ViewImage::Ptr& badge, float alpha,
                                                               float scale);
QVX_EXPORT ViewImage::Ptr subImageInRect(const ViewImage& image, const Rect& rect);
// count images side by side, each rect's width wide, as high as the image,
// from rect's x; step_x is not used (the step is rect's width).
QVX_EXPORT std::vector<ViewImage::Ptr> subImagesInRect_stepX_count(const ViewImage& image, const Rect& rect,
                                                                  float step_x, int count);
// Left cap, stretched middle, right cap, each radius wide and as high as
// the image whatever the frame's height.
QVX_EXPORT void drawSplitThirdPartToFrame_withRoundRadius(const ViewImage& image, const Rect& frame,
                                                         float radius);
QVX_EXPORT ViewImage::Ptr joinSplitThirdPartToFrame_withRoundRadius(const ViewImage& image,
                                                                    const Rect& frame, float radius);
QVX_EXPORT void drawSplitNinePartToFrame_withRadiusX_withRadiusY(const ViewImage& image, const Rect& frame,
                                                                float rx, float ry);
QVX_EXPORT void drawSplitNinePartToFrame_withRadius(const ViewImage& image, const Rect& frame, float r);
// The same pieces with the seams elsewhere: edges without overlap, the
// top and bottom strips copied, the centre on its own.
QVX_EXPORT void drawSplitNinePartToFrameEx_withRadiusX_withRadiusY(const ViewImage& image,
                                                                  const Rect& frame, float rx, float ry);
QVX_EXPORT void drawSplitNinePartToFrameEx_withRadius(const ViewImage& image, const Rect& frame, float r);
// Turned anticlockwise by degrees about its centre; sides swapped for
// quarter turns, a square of the longer side plus 20 for other angles; the
// image itself for whole turns.
QVX_EXPORT ViewImage::Ptr imageRotated(const ViewImage::Ptr& image, float degrees);

}  // namespace TndMeetingAdditions

namespace TndAdditions {

// Where a range was not found.
inline constexpr size_t kNotFound = SIZE_MAX;
struct Range {
  size_t location = kNotFound;
  size_t length = 0;
  friend bool operator==(const Range&, const Range&) = default;
};

// Cuts the first `open` (ASCII letters compared without case) out of s and
// the last `close` at or after where it stood, and answers the range of
// the text between them in the changed s (byte offsets). Not found:
// kNotFound, and s keeps what was cut by then.
QVX_EXPORT Range getRangeFromSeparator(std::string* s, const std::string& open, const std::string& close);

}  // namespace TndAdditions

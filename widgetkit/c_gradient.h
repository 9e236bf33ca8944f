// Small utilities: CGradient fills rectangles of the current context with
// a gradient of two or more colour stops; CUColorView paints its bounds in
// one colour (a copy of what it was given); CUTruncateHelper shortens a
// string character by character, ending it in "...", until it fits a
// width. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/gfx/paint.h"
#include "platform/gfx/rect.h"
#include "platform/ui/text_attributes.h"
#include "platform/ui/view.h"

class QVX_EXPORT CGradient {
 public:
  using Color = platform::gfx::Color;
  // From the start colour at 0 to the end colour at 1.
  static std::shared_ptr<CGradient> gradientWithBeginningColor_endingColor(const Color& begin, const Color& end);
  CGradient(const Color& begin, const Color& end);
  // Exactly these stops (pairs up to the shorter list). Colours carry no
  // colour space of their own here: the argument of that name is gone.
  CGradient(const std::vector<Color>& colors, const std::vector<float>& locations);

  // A new gradient with one more stop, placed before the first stop beyond
  // position (after stops at the same place); this one is unchanged.
  std::shared_ptr<CGradient> addColorStop_atPosition(const Color& color, float position) const;
  // Linearly across rect at angle degrees (0: left edge to right edge),
  // reaching both ends at the corners.
  void fillRect_angle(const platform::gfx::Rect& rect, float angle) const;
  // From the centre of rect out to its corners.
  void radialFillRect(const platform::gfx::Rect& rect) const;

  const std::vector<platform::gfx::GradientStop>& stops() const { return gradient_.stops; }

 private:
  platform::gfx::Gradient gradient_;
};

class QVX_EXPORT CUColorView : public platform::ui::View {
 public:
  using View::View;
  void setColor(const std::optional<platform::gfx::Color>& color);
  const std::optional<platform::gfx::Color>& color() const { return color_; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  std::optional<platform::gfx::Color> color_;
};

class QVX_EXPORT CUTruncateHelper {
 public:
  // The string without its last characters and with "..." so that it fits
  // the rectangle's width less the margin; the shortest candidate is the
  // first character and "...". Fewer than three characters come back
  // whole; no string or no attributes give "". Callers pass strings that do
  // not fit: the whole string is never tried.
  static std::string TruncateCharByChar(const std::string* string, const platform::ui::TextAttributes* attributes,
                                        const platform::gfx::Rect& rect, float margin);
};

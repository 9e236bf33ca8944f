// Vertical measures of a font: ascent above and descent below the baseline
// (both positive), and the gap added between lines.
#pragma once

namespace platform::gfx {

struct FontMetrics {
  double ascent = 0;
  double descent = 0;
  double leading = 0;
  double line_height() const { return ascent + descent + leading; }
};

}  // namespace platform::gfx

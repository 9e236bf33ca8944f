// The one place text is measured. Layout code asks TextMeasurer::Current();
// tests install a FixedTextMeasurer to pin widths independent of installed
// fonts. The default is PangoTextMeasurer, which agrees with what
// CairoContext::DrawText draws.
#pragma once

#include <string>
#include <string_view>

#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"

namespace platform::gfx {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual FontMetrics Metrics(const Font& font) = 0;
  // Advance width of UTF-8 text set on one line in one font.
  virtual double Width(std::string_view utf8, const Font& font) = 0;

  // Main thread. The installed measurer, or the process's Pango measurer.
  static TextMeasurer& Current();
  // Borrowed; null restores the Pango measurer.
  static void SetCurrent(TextMeasurer* measurer);
  // Restores the Pango measurer and empties its caches.
  static void ResetForTesting();
};

// text as it fits width in font on one line: whole, or cut at a character
// boundary and ended with an ellipsis; empty when not even that fits.
// Measured by the current measurer.
std::string FitTextToWidth(std::string_view text, const Font& font, double width);

}  // namespace platform::gfx

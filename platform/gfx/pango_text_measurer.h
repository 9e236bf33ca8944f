// Measures with Pango over fontconfig, on its own font map with the same
// font options as drawing. Widths are cached by font and text (chat lines
// repeat words a lot); the cache is dropped whole when it grows large.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gfx/text_measurer.h"

namespace platform::gfx {

class PangoTextMeasurer : public TextMeasurer {
 public:
  PangoTextMeasurer();
  ~PangoTextMeasurer() override;
  PangoTextMeasurer(const PangoTextMeasurer&) = delete;
  PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

  FontMetrics Metrics(const Font& font) override;
  double Width(std::string_view utf8, const Font& font) override;
  void ClearCache();
  // ASCII text is shaped with the font alone, skipping Pango's layout
  // (itemising, fallback fonts), which gives the same widths much faster.
  // Off: everything goes through a layout (tests compare the two).
  void SetFastAscii(bool on) { fast_ascii_ = on; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool fast_ascii_ = true;
};

}  // namespace platform::gfx

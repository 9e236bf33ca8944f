// A measurer for geometry tests: every code point is advance_em × size
// wide, and ascent and descent are fixed fractions of the size.
#pragma once

#include "platform/gfx/text_measurer.h"

namespace platform::gfx {

class FixedTextMeasurer : public TextMeasurer {
 public:
  explicit FixedTextMeasurer(double advance_em = 0.5, double ascent_em = 0.75,
                             double descent_em = 0.25)
      : advance_em_(advance_em), ascent_em_(ascent_em), descent_em_(descent_em) {}

  FontMetrics Metrics(const Font& font) override {
    return {font.size * ascent_em_, font.size * descent_em_, 0};
  }
  double Width(std::string_view utf8, const Font& font) override {
    size_t code_points = 0;
    for (unsigned char c : utf8)
      if ((c & 0xC0) != 0x80) ++code_points;
    return double(code_points) * advance_em_ * font.size;
  }

 private:
  double advance_em_, ascent_em_, descent_em_;
};

}  // namespace platform::gfx

// What text is drawn with: a family name as fontconfig knows it (unknown
// names fall back to a default face), a size in points (= pixels at the
// layer's 72 dpi) and the bold and italic switches.
#pragma once

#include <string>

namespace platform::gfx {

struct Font {
  std::string family = "DejaVu Sans";
  double size = 12;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace platform::gfx

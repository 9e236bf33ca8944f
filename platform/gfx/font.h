// What text is drawn with: a family name as fontconfig knows it (unknown
// names fall back to a default face), a size in points (= pixels at the
// layer's 72 dpi) and the bold and italic switches. A face made from
// memory (FontFace), when set, is used instead of the family.
#pragma once

#include <memory>
#include <string>

namespace platform::gfx {

class FontFace;

struct Font {
  std::string family = "DejaVu Sans";
  double size = 12;
  bool bold = false;
  bool italic = false;
  std::shared_ptr<const FontFace> face = nullptr;
  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace platform::gfx

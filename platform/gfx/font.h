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

// The face the system's own controls and captions use; a size of 0 or
// less is its default size.
inline constexpr double kUserInterfaceFontSize = 13;
inline Font UserInterfaceFont(double size = 0) {
  return Font{"DejaVu Sans", size > 0 ? size : kUserInterfaceFontSize, false, false, nullptr};
}

}  // namespace platform::gfx

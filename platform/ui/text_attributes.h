// The look of a run of styled text: font family, size, bold, italic,
// underline and colour.
#pragma once

#include <string>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"

namespace platform::ui {

struct TextAttributes {
  std::string family = "DejaVu Sans";
  double size = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  gfx::Color color = gfx::Color::Black();

  gfx::Font font() const { return gfx::Font{family, size, bold, italic}; }
  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

}  // namespace platform::ui

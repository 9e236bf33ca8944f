// Shared Pango pieces of the layer: the font description for a Font and the
// font options both measuring and drawing use, so the two agree on widths.
#pragma once

#include <pango/pangocairo.h>

#include <string>
#include <string_view>

#include "platform/gfx/font.h"

namespace platform::gfx::pango_support {

// Owned by the caller (pango_font_description_free).
PangoFontDescription* NewDescription(const Font& font);
// Metric hinting off, grey antialiasing, glyph positions not rounded.
void ApplyFontOptions(PangoContext* context);
// Text Pango accepts: invalid sequences become U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace platform::gfx::pango_support

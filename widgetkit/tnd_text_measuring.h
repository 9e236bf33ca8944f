// The size a text takes laid out in a box of a given width or height:
// lines wrap at the width, lines that start below the height are left
// out, an empty last line after a final line break does not count, and 3
// points are added to the height of any text that is not empty. Measuring
// goes through platform::ui::TextLayout, so through the current text
// measurer. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/base/export.h"
#include "platform/gfx/font.h"
#include "platform/gfx/size.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/text_attributes.h"

// The typesetter behaviour of the next measurement only; -1 is the latest.
// Our layout has one behaviour, so the value is kept and set back to -1.
extern "C" QVX_EXPORT int gNSStringGeometricsTypesetterBehavior;

namespace TndMeetingAdditions {

// Attributed text.
QVX_EXPORT platform::gfx::Size sizeForWidth_height(const platform::ui::StyledText& text, float width, float height);
QVX_EXPORT float heightForWidth(const platform::ui::StyledText& text, float width);
QVX_EXPORT float widthForHeight(const platform::ui::StyledText& text, float height);

// UTF-8 text in one set of attributes.
QVX_EXPORT platform::gfx::Size sizeForWidth_height_attributes(const std::string& text, float width, float height,
                                                              const platform::ui::TextAttributes& attributes);
QVX_EXPORT float heightForWidth_attributes(const std::string& text, float width,
                                           const platform::ui::TextAttributes& attributes);
QVX_EXPORT float widthForHeight_attributes(const std::string& text, float height,
                                           const platform::ui::TextAttributes& attributes);

// In a font; no font is an error the system log hears of, and (0, 0).
QVX_EXPORT platform::gfx::Size sizeForWidth_height_font(const std::string& text, float width, float height,
                                                        const platform::gfx::Font* font);
QVX_EXPORT float heightForWidth_font(const std::string& text, float width, const platform::gfx::Font* font);
QVX_EXPORT float widthForHeight_font(const std::string& text, float height, const platform::gfx::Font* font);

// Where system-log lines go (standard error unless replaced; null
// restores it).
QVX_EXPORT void SetSystemLogForTesting(std::function<void(const std::string&)> log);

}  // namespace TndMeetingAdditions

// Paragraph styles with a maximum line height, and one-run title strings
// (font, paragraph style, colour over the whole text) that the popups'
// texts are built from. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/gfx/color.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/text_attributes.h"

namespace widgetkit {

struct TndParagraphStyle {
  enum class Alignment { kLeft, kCenter, kRight, kJustified, kNatural };
  enum class LineBreak { kWordWrapping, kCharWrapping, kClipping, kTruncatingHead, kTruncatingTail,
                         kTruncatingMiddle };
  Alignment alignment = Alignment::kNatural;
  LineBreak lineBreakMode = LineBreak::kWordWrapping;
  float maximumLineHeight = 0;  // 0: no limit
  friend bool operator==(const TndParagraphStyle&, const TndParagraphStyle&) = default;
};

// A styled string with one paragraph style over all of it.
struct TndAttributedTitle {
  platform::ui::StyledText text;
  TndParagraphStyle paragraphStyle;
};

}  // namespace widgetkit

namespace MaxLineHeight {

using widgetkit::TndParagraphStyle;
// Centred, word wrapping.
QVX_EXPORT TndParagraphStyle getDefaultParagraphStyleWithMaxLineHeight(float height);
QVX_EXPORT TndParagraphStyle getCenterAlignmentTruncateTailParagraphStyleWithMaxLineHeight(float height);
QVX_EXPORT TndParagraphStyle getLeftAlignmentTruncateTailParagraphStyleWithMaxLineHeight(float height);
QVX_EXPORT TndParagraphStyle getLeftAlignmentWordWrapingParagraphStyleWithMaxLineHeight(float height);
// The given style's alignment and line breaking with the new height; no
// style: the default one above.
QVX_EXPORT TndParagraphStyle extendParagraphStyle_maxLineHeight(const TndParagraphStyle* style, float height);

}  // namespace MaxLineHeight

namespace ControlTitle {

// The string in the named font at size (a family that is not installed
// falls back to "Lucida Grande"), the colour and the paragraph style; null
// for no or an empty string, no colour or no paragraph style.
QVX_EXPORT std::shared_ptr<widgetkit::TndAttributedTitle> attributeTitleWithString_fontName_fontSize_fontColor_paragraphStyle(
    const std::string* string, const std::string& fontName, float fontSize,
    const std::optional<platform::gfx::Color>& fontColor, const widgetkit::TndParagraphStyle* paragraphStyle);

}  // namespace ControlTitle

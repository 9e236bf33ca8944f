/*
 * Builds small value objects for the popups' texts: paragraph styles, and titles in one font and
 * colour. The MaxLineHeight functions differ just in the alignment and line breaking they pass to
 * Make, and ControlTitle joins such a style with a string. Nothing is shared between calls.
 */
#include "widgetkit/popups/tnd_paragraph_style.h"

#include "platform/gfx/font_lookup.h"

namespace MaxLineHeight {

namespace {
TndParagraphStyle Make(TndParagraphStyle::Alignment a, TndParagraphStyle::LineBreak b, float height) {
  TndParagraphStyle s;
  s.alignment = a;
  s.lineBreakMode = b;
  s.maximumLineHeight = height;
  return s;
}
using A = TndParagraphStyle::Alignment;
using B = TndParagraphStyle::LineBreak;
}  // namespace

TndParagraphStyle getDefaultParagraphStyleWithMaxLineHeight(float height) {
  return Make(A::kCenter, B::kWordWrapping, height);
}
TndParagraphStyle getCenterAlignmentTruncateTailParagraphStyleWithMaxLineHeight(float height) {
  return Make(A::kCenter, B::kTruncatingTail, height);
}
TndParagraphStyle getLeftAlignmentTruncateTailParagraphStyleWithMaxLineHeight(float height) {
  return Make(A::kLeft, B::kTruncatingTail, height);
}
TndParagraphStyle getLeftAlignmentWordWrapingParagraphStyleWithMaxLineHeight(float height) {
  return Make(A::kLeft, B::kWordWrapping, height);
}
// Alignment, line breaking and height are all the fields a style has, so a field added to the
// struct must be carried over here too or it falls back to its default.
TndParagraphStyle extendParagraphStyle_maxLineHeight(const TndParagraphStyle* style, float height) {
  if (!style) return getDefaultParagraphStyleWithMaxLineHeight(height);
  return Make(style->alignment, style->lineBreakMode, height);
}

}  // namespace MaxLineHeight

namespace ControlTitle {

std::shared_ptr<widgetkit::TndAttributedTitle> attributeTitleWithString_fontName_fontSize_fontColor_paragraphStyle(
    const std::string* string, const std::string& fontName, float fontSize,
    const std::optional<platform::gfx::Color>& fontColor, const widgetkit::TndParagraphStyle* paragraphStyle) {
  // The null test on the string comes before empty(), and the paragraph style and colour are
  // dereferenced below without another check.
  if (!string || string->empty() || !paragraphStyle || !fontColor) return nullptr;
  platform::ui::TextAttributes a;
  a.family = platform::gfx::HasFontFamily(fontName) ? fontName : "Lucida Grande";
  a.size = fontSize;
  a.color = *fontColor;
  auto title = std::make_shared<widgetkit::TndAttributedTitle>();
  title->text.AppendUtf8(*string, a);
  // The style is copied, so the caller's may go once this returns.
  title->paragraphStyle = *paragraphStyle;
  return title;
}

}  // namespace ControlTitle

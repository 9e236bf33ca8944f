// Texts of the progress window's views: a small text view of our own (one
// line, one font, a colour, optionally a second colour from some byte on),
// a link-like button, and the framework's string tables.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"

// The width of text in a font, through the replaceable measurer.
double FuzzyTextWidth(const std::string& text, const platform::gfx::Font& font);

// The English text key in the table "Localizable_<language>" of the
// framework's resources; the key itself when the table or entry is missing.
// A language that is not a plain name reads no table.
std::string FuzzyWindowLocalizedString(const std::string& key, const std::string& language);

class FuzzyTextField : public platform::ui::View {
 public:
  explicit FuzzyTextField(const platform::gfx::Rect& frame);
  const std::string& stringValue() const { return text_; }
  void setStringValue(std::string text);
  // The text from byte split on in second_color; split 0: one colour.
  void setColoredString(std::string text, size_t split, const platform::gfx::Color& first,
                        const platform::gfx::Color& second);
  size_t colorSplit() const { return split_; }
  const platform::gfx::Color& textColor() const { return color_; }
  const platform::gfx::Color& secondColor() const { return second_; }
  void setTextColor(const platform::gfx::Color& c);
  const platform::gfx::Font& font() const { return font_; }
  void setFont(const platform::gfx::Font& f);
  // Drawn in the middle of the field instead of from its left edge.
  void setCentered(bool on) { centered_ = on; }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;

 private:
  bool centered_ = false;
  std::string text_;
  size_t split_ = 0;
  platform::gfx::Font font_ = platform::gfx::UserInterfaceFont();
  platform::gfx::Color color_ = platform::gfx::Color::Black();
  platform::gfx::Color second_ = platform::gfx::Color::Black();
};

// A text that acts on a click (the problem-report link).
class FuzzyLinkButton : public platform::ui::Control {
 public:
  explicit FuzzyLinkButton(const platform::gfx::Rect& frame);
  const std::string& title() const { return title_; }
  void setTitle(std::string title, const platform::gfx::Color& color);
  const platform::gfx::Color& titleColor() const { return color_; }
  const platform::gfx::Font& font() const { return font_; }
  void setFont(const platform::gfx::Font& f) { font_ = f; }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;

 private:
  std::string title_;
  platform::gfx::Font font_ = platform::gfx::UserInterfaceFont();
  platform::gfx::Color color_ = platform::gfx::Color::Black();
};

// A plain text tooltip: a bubble without an arrow whose whole content is a
// view of centred, word-wrapped text with fixed paddings. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/gfx/color.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/view.h"
#include "widgetkit/popups/c_velloran_bubble.h"

class QVX_EXPORT CVelloranTooltipView : public platform::ui::View {
 public:
  struct Layout {
    float textWidth_, leftPadding_, topPadding_, rightPadding_, bottomPadding_;
  };
  // Null text is drawn as the empty string.
  explicit CVelloranTooltipView(const char* text, int width = 340);
  bool IsFlipped() const override { return false; }

  void setTip(const char* text) { setTip_withColor(text, std::nullopt); }
  // 14-point system font; grey 0x666666 without a colour.
  void setTip_withColor(const char* text, std::optional<platform::gfx::Color> color);
  // Recolours the current text; nothing without text.
  void setTipColor(const platform::gfx::Color& color);
  const std::shared_ptr<const platform::ui::StyledText>& attrTip() const { return attr_tip_; }
  // Every assignment lays the view out and redraws it.
  void setAttrTip(std::shared_ptr<const platform::ui::StyledText> text);

  // (0, -10) without text; below 30 points high, 10 less.
  platform::gfx::Size textSize() const;
  void layout();
  const Layout& layoutInfo() const { return layout_; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

  static constexpr double kLineSpacing = 10;

 private:
  Layout layout_;
  std::shared_ptr<const platform::ui::StyledText> attr_tip_;
};

class QVX_EXPORT CVelloranTooltip : public CVelloranBubble {
 public:
  explicit CVelloranTooltip(const char* text, int width = 340);

  // Keeps the window's lower left corner while the bubble resizes.
  void setTipText(const char* text);
  void setTextColor(std::optional<platform::gfx::Color> color);
  std::optional<platform::gfx::Color> textColor() const { return text_color_; }
  // The content's client view when it is a tooltip view.
  CVelloranTooltipView* toolTipView();

 private:
  std::optional<platform::gfx::Color> text_color_;
};

#include "widgetkit/popups/c_velloran_tooltip.h"

#include <algorithm>

#include "platform/ui/screen.h"
#include "platform/ui/text_layout.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Rect;
using platform::gfx::Size;

namespace {

platform::ui::TextAttributes TipAttributes(const platform::gfx::Color& color) {
  platform::ui::TextAttributes a;
  a.size = 14;
  a.color = color;
  return a;
}

// Lines of text at that width, and the spacing added between them.
struct Lines {
  Size size;
  size_t count = 0;
};

Lines Measure(const platform::ui::StyledText& text, double width) {
  Lines out;
  if (text.length() == 0) return out;
  platform::ui::TextLayout layout(text);
  layout.SetWidth(width);
  for (const auto& p : layout.Paragraphs()) out.count += std::max<size_t>(p.lines.size(), 1);
  out.size = VelloranTextBoundingSize(text, width);
  if (out.count > 1) out.size.height += CVelloranTooltipView::kLineSpacing * double(out.count - 1);
  return out;
}

}  // namespace

CVelloranTooltipView::CVelloranTooltipView(const char* text, int width)
    : View(Rect(0, 0, width, 200)), layout_{float(width - 32), 16, 14, 16, 13} {
  setTip(text);
}

void CVelloranTooltipView::setTip_withColor(const char* text, std::optional<platform::gfx::Color> color) {
  auto s = std::make_shared<platform::ui::StyledText>();
  s->AppendUtf8(text ? text : "",
                TipAttributes(color ? *color : TndMeetingAdditions::colorWithRGB_alpha(0x666666, 1.0f)));
  setAttrTip(std::move(s));
}

void CVelloranTooltipView::setTipColor(const platform::gfx::Color& color) {
  if (!attr_tip_) return;
  auto s = std::make_shared<platform::ui::StyledText>(*attr_tip_);
  s->on_change = nullptr;
  s->ModifyAttributes(0, s->length(), [&](platform::ui::TextAttributes& a) { a.color = color; });
  setAttrTip(std::move(s));
}

void CVelloranTooltipView::setAttrTip(std::shared_ptr<const platform::ui::StyledText> text) {
  attr_tip_ = std::move(text);
  layout();
  SetNeedsDisplay();
}

Size CVelloranTooltipView::textSize() const {
  if (!attr_tip_) return {0, -10};
  Size s = Measure(*attr_tip_, layout_.textWidth_).size;
  if (s.height < 30) s.height -= 10;
  return s;
}

void CVelloranTooltipView::layout() {
  const Size t = textSize();
  SetFrameSize({t.width + layout_.leftPadding_ + layout_.rightPadding_,
                t.height + layout_.topPadding_ + layout_.bottomPadding_});
}

void CVelloranTooltipView::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (!attr_tip_ || attr_tip_->length() == 0) return;
  const Size t = textSize();
  // Lines run down from the top of the text rectangle, each centred in it.
  ctx.Save();
  ctx.Translate(layout_.leftPadding_, layout_.bottomPadding_ + t.height);
  ctx.Scale(1, -1);
  platform::ui::TextLayout lines(*attr_tip_);
  lines.SetWidth(layout_.textWidth_);
  double y = 0;
  for (const auto& p : lines.Paragraphs()) {
    for (const auto& line : p.lines) {
      const double x = (t.width - line.width) / 2;
      for (const auto& f : line.fragments)
        ctx.DrawText(attr_tip_->Utf8(f.start, f.end), {x + f.x, y + line.ascent}, f.attributes.font(),
                     f.attributes.color, f.attributes.underline);
      y += line.height + kLineSpacing;
    }
  }
  ctx.Restore();
}

CVelloranTooltip::CVelloranTooltip(const char* text, int width)
    : CVelloranBubble([] {
        auto d = CVelloranBubbleDescription::defaultDescription();
        d->setBExternalClientView(true);
        d->setBHasArrow(false);
        d->setFCornerRadius(2.0f);
        return d;
      }()) {
  setExternalClientView(std::make_unique<CVelloranTooltipView>(text, width));
  window().SetLevel(platform::ui::WindowLevelForKey(platform::ui::kFloatingWindowLevelKey));
}

CVelloranTooltipView* CVelloranTooltip::toolTipView() {
  return dynamic_cast<CVelloranTooltipView*>(contentView().clientView());
}

void CVelloranTooltip::setTipText(const char* text) {
  if (CVelloranTooltipView* v = toolTipView()) v->setTip_withColor(text, text_color_);
  const platform::gfx::Point origin = frame().origin;
  updateExternalClientView();
  const Rect now = frame();
  window().SetScreenFrame(platform::ui::Screen::RectFromYUp(Rect(origin, now.size)));
}

void CVelloranTooltip::setTextColor(std::optional<platform::gfx::Color> color) {
  if (CVelloranTooltipView* v = toolTipView(); v && color) v->setTipColor(*color);
  text_color_ = color;
}

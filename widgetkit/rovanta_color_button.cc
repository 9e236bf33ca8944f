/*
 * Gives an image button replaceable coloured cells and lays out an icon and its title as one
 * centred group. The host button's Draw paints background, then icon, then title; the icon cell
 * draws both icon and title in the icon step and lets the title step pass. One IconLayout call
 * places the two, so they agree on the measured title width.
 */
#include "widgetkit/rovanta_color_button.h"

#include "platform/gfx/text_measurer.h"
#include "widgetkit/tnd_meeting_additions.h"
#include "widgetkit/tnd_text_measuring.h"

using platform::gfx::Rect;
using platform::ui::ViewImage;

RovantaColorButton::RovantaColorButton(const Rect& frame, std::string title)
    : RovantaImageButton(frame, std::move(title)) {
  setRovantaCell();
}

// The old cell is destroyed here, so references taken earlier from rovantaCell() dangle, and its
// scheme, icon and text colours go with it.
void RovantaColorButton::setRovantaCell() {
  // The button's action stays the button's: only the look is replaced.
  setCell(std::make_unique<RovantaImageButtonCell>());
}

RovantaIconImageButtonCell::Layout RovantaIconImageButtonCell::IconLayout(const Rect& bounds,
                                                                         platform::gfx::Size icon,
                                                                         const std::string& title) const {
  const double W = bounds.width(), H = bounds.height(), iw = icon.width, ih = icon.height;
  const double th = font().size + 4;
  const double tw = TndMeetingAdditions::widthForHeight_font(title, float(th), &font());
  // With W 200, a 16-wide icon and tw 68, group is 16 + 30 + 60 + 10 = 116, x is 42 + 15 = 57 and
  // the title runs from 83 to 143, leaving 57 on both sides.
  const double group = iw + 30 + (tw - 8) + 10;
  Layout out;
  if (W >= group) {
    const double x = (W - group) / 2 + 15;
    out.icon = Rect(x, (H - ih) / 2, iw, ih);
    out.title = Rect(x + iw + 10, (H - th) / 2, tw - 8, th);
  } else {
    // Too narrow to centre: the icon keeps the left margin and the title gets the rest, so W 100
    // with a 16-wide icon leaves it 44, clipped when drawn.
    out.icon = Rect(15, (H - ih) / 2, iw, ih);
    out.title = Rect(iw + 25, (H - th) / 2, W - 30 - iw - 10, th);
  }
  return out;
}

void RovantaIconImageButtonCell::drawTitle_withFrame(platform::gfx::Context& ctx, const std::string& title,
                                                     const Rect& frame, const platform::ui::Button& view) const {
  const uint32_t rgb = view.IsHighlighted() ? pressedTextRGB() : view.IsEnabled() ? normalTextRGB() : disabledTextRGB();
  const auto m = platform::gfx::TextMeasurer::Current().Metrics(font());
  ctx.Save();
  ctx.ClipToRect(frame);
  ctx.DrawText(title, {frame.x(), frame.y() + (frame.height() - (m.ascent + m.descent)) / 2 + m.ascent}, font(),
               TndMeetingAdditions::colorWithRGB_alpha(rgb, 1.0f));
  ctx.Restore();
}

Rect RovantaIconImageButtonCell::drawTitle_withFrame_inView(platform::gfx::Context& ctx, const std::string& title,
                                                            const Rect& frame, const platform::ui::Button& view) const {
  // The icon step has already drawn the title; falling through would paint it a second time,
  // centred over the whole button.
  if (image()) return frame;
  return RovantaImageButtonCell::drawTitle_withFrame_inView(ctx, title, frame, view);
}

void RovantaIconImageButtonCell::drawImage_withFrame_inView(platform::gfx::Context& ctx, const ViewImage::Ptr& image,
                                                            const Rect&, const platform::ui::Button& view) const {
  if (!image) return;
  const Layout l = IconLayout(Rect({0, 0}, view.bounds().size), image->size(), view.title());
  drawTitle_withFrame(ctx, view.title(), l.title, view);
  // Upright in the flipped button.
  platform::ui::ScopedCurrentContext current(&ctx);
  TndMeetingAdditions::drawFlippedInRect_operation_fraction(*image, l.icon, ViewImage::Operation::kSourceOver,
                                                            view.IsEnabled() ? 1.0f : 0.5f);
}

#include "widgetkit/tnd_rovanta_round_rect_view.h"

#include "platform/ui/current_context.h"
#include "widgetkit/tnd_drawing.h"

using platform::gfx::Color;
using platform::gfx::Rect;

void TndRovantaRoundRectView::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Rect b = bounds();
  platform::ui::ScopedCurrentContext current(&ctx);
  ctx.SetFillColor(Color::White());
  ctx.FillRect(b);
  if (!header_color_) header_color_ = Color::Clear();
  TndStrokeRoundRectWithBezierFill(b, 1, radius_, line_color_, *header_color_);
  // The lower half, with its own border: a line across the middle.
  TndStrokeRoundRectWithBezierFill(Rect(0, 0, b.width(), b.height() / 2), 1, radius_, line_color_, Color::White());
}

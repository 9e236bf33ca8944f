/*
 * Draws a grey rounded rectangle and puts it behind a client's views in a transparent floating
 * window. The window's constructor builds the content view and hands it to the view tree; each
 * redraw then builds the outline from the view's current bounds, so a resize needs no other call.
 * The same outline can also be appended to a path that a caller is building.
 */
#include "widgetkit/popups/cu_round_rect_window.h"

#include "platform/gfx/path.h"
#include "platform/ui/screen.h"

using platform::gfx::Path;
using platform::gfx::Point;
using platform::gfx::Rect;

CURoundRectWindowContentView::CURoundRectWindowContentView(const Rect& frame) : View(frame) {}

namespace {

// Unit arcs in a space scaled by (ow, oh) from the rectangle's corner.
Path OvalCornerRect(const Rect& rect, double ow, double oh) {
  // Dividing by ow and oh lets plain arcs of radius 1 become elliptical corners once scaled back,
  // so neither may be 0. A 100 by 40 rectangle with 10 and 10 becomes 10 by 4 here, and the start
  // (10, 2) maps back to (100, 20) from the corner.
  const double fw = rect.width() / ow, fh = rect.height() / oh;
  Path unit;
  unit.MoveTo({fw, fh / 2});
  unit.ArcToPoint({fw, fh}, {fw / 2, fh}, 1);
  unit.ArcToPoint({0, fh}, {0, fh / 2}, 1);
  unit.ArcToPoint({0, 0}, {fw / 2, 0}, 1);
  unit.ArcToPoint({fw, 0}, {fw, fh / 2}, 1);
  unit.Close();
  const auto to_rect = platform::gfx::AffineTransform::Translation(rect.x(), rect.y())
                           .Concat(platform::gfx::AffineTransform::Scaling(ow, oh));
  return unit.Transformed(to_rect);
}

}  // namespace

void CURoundRectWindowContentView::Draw(platform::gfx::Context& ctx, const Rect&) {
  ctx.SetFillColor(kFill);
  ctx.SetStrokeColor(kOutline);
  platform::gfx::FillThenStroke(ctx, OvalCornerRect(bounds(), kOval, kOval));
}

void CURoundRectWindowContentView::AddRoundedRectToPath(platform::gfx::Context& ctx, const Rect& rect, double ow,
                                                        double oh) {
  if (ow == 0 || oh == 0) {
    ctx.AddRect(rect);
    return;
  }
  const Path path = OvalCornerRect(rect, ow, oh);
  for (const Path::Element& e : path.elements()) {
    switch (e.op) {
      case Path::Op::kMove: ctx.MoveTo(e.p[0]); break;
      case Path::Op::kLine: ctx.LineTo(e.p[0]); break;
      case Path::Op::kCurve: ctx.CurveTo(e.p[0], e.p[1], e.p[2]); break;
      case Path::Op::kClose: ctx.ClosePath(); break;
    }
  }
}

CURoundRectWindow::CURoundRectWindow(const Rect& frame)
    : window_(platform::ui::Window::Create(frame.size)) {
  window_->SetStyleMask(platform::ui::kTexturedBackgroundWindowMask);
  window_->SetScreenFrame(platform::ui::Screen::RectFromYUp(frame));
  window_->SetOpaque(false);
  window_->SetHasShadow(true);
  window_->SetBackgroundColor(platform::gfx::Color::Clear());
  window_->SetLevel(platform::ui::WindowLevelForKey(platform::ui::kFloatingWindowLevelKey));
  auto view = std::make_unique<CURoundRectWindowContentView>(Rect(0, 0, 6, 6));
  view->SetFrame(Rect(0, 0, frame.width(), frame.height()));
  view->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  // The view tree owns the view; content_ only borrows it and is valid while window_ lives.
  content_ = static_cast<CURoundRectWindowContentView*>(window_->content_view().AddSubview(std::move(view)));
}

#include "documentshare/pdui/pd_ui_images.h"

#include <cmath>

#include "platform/gfx/bitmap_context.h"

namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;

// A circle as a path of segments (the context has no arc call).
void AddCircle(BitmapContext& ctx, Point c, double r) {
  ctx.BeginPath();
  constexpr int kSteps = 24;
  for (int i = 0; i <= kSteps; ++i) {
    const double a = 2 * M_PI * i / kSteps;
    const Point p{c.x + r * std::cos(a), c.y + r * std::sin(a)};
    if (i == 0)
      ctx.MoveTo(p);
    else
      ctx.LineTo(p);
  }
  ctx.ClosePath();
}

// A round pointer with its tip at (3, 3): black rim, white face.
platform::gfx::Image FingerCursor() {
  BitmapContext ctx(16, 16, BitmapContext::Origin::kTopLeft);
  ctx.SetFillColor(Color::Black());
  AddCircle(ctx, Point{7, 7}, 6);
  ctx.FillPath();
  ctx.SetFillColor(Color::White());
  AddCircle(ctx, Point{7, 7}, 4.5);
  ctx.FillPath();
  ctx.SetFillColor(Color::Black());
  ctx.FillRect(Rect(2, 2, 3, 3));
  return ctx.ToImage();
}

// A red dot with a lighter core.
platform::gfx::Image LaserPointer() {
  BitmapContext ctx(16, 16, BitmapContext::Origin::kTopLeft);
  ctx.SetFillColor(Color{0.85, 0, 0, 1});
  AddCircle(ctx, Point{8, 8}, 7);
  ctx.FillPath();
  ctx.SetFillColor(Color{1, 0.45, 0.45, 1});
  AddCircle(ctx, Point{8, 8}, 3);
  ctx.FillPath();
  return ctx.ToImage();
}

std::function<std::optional<platform::gfx::Image>(const std::string&)>& Source() {
  static std::function<std::optional<platform::gfx::Image>(const std::string&)> source;
  return source;
}

}  // namespace

std::optional<platform::gfx::Image> PDImageNamed(const std::string& name) {
  if (Source()) return Source()(name);
  if (name == "drawcursor_finger.png") return FingerCursor();
  if (name == "laserpointer.png") return LaserPointer();
  return std::nullopt;
}

void PDSetImageSourceForTesting(std::function<std::optional<platform::gfx::Image>(const std::string&)> source) {
  Source() = std::move(source);
}

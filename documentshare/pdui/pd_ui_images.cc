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

// A disc of one colour with a smaller one of another on it.
platform::gfx::Image Dot(int side, const Color& outer, Point at, double r, const Color& inner, Point inner_at,
                         double inner_r) {
  BitmapContext ctx(side, side, BitmapContext::Origin::kTopLeft);
  ctx.SetFillColor(outer);
  AddCircle(ctx, at, r);
  ctx.FillPath();
  ctx.SetFillColor(inner);
  AddCircle(ctx, inner_at, inner_r);
  ctx.FillPath();
  return ctx.ToImage();
}

// A red dot with a lighter core.
platform::gfx::Image LaserPointer() {
  return Dot(16, Color{0.85, 0, 0, 1}, Point{8, 8}, 7, Color{1, 0.45, 0.45, 1}, Point{8, 8}, 3);
}

// A page with a coloured band and the type's short name: the loading
// indicator's file-type pictures.
platform::gfx::Image FileTypePicture(const Color& band, const char* text) {
  BitmapContext ctx(48, 48, BitmapContext::Origin::kTopLeft);
  ctx.SetFillColor(Color::White());
  ctx.FillRect(Rect(8, 2, 32, 44));
  ctx.SetStrokeColor(Color{0.45, 0.45, 0.45, 1});
  ctx.SetLineWidth(1);
  ctx.StrokeRect(Rect(8.5, 2.5, 31, 43));
  ctx.SetFillColor(band);
  ctx.FillRect(Rect(9, 26, 30, 12));
  platform::gfx::Font font;
  font.size = 8;
  font.bold = true;
  ctx.DrawText(text, Point{11, 35}, font, Color::White());
  return ctx.ToImage();
}

// The advance panel's logo: a blue ball with a light spot.
platform::gfx::Image Ball() {
  return Dot(32, Color{0.1, 0.35, 0.75, 1}, Point{16, 16}, 14, Color{0.6, 0.75, 1, 1}, Point{11, 11}, 4);
}

std::optional<platform::gfx::Image> FileTypePictureNamed(const std::string& name) {
  struct Row {
    const char* name;
    Color band;
    const char* text;
  };
  static const Row rows[] = {
      {"flash", {0.8, 0.1, 0.1, 1}, "FLV"},   {"keynote", {0.2, 0.5, 0.9, 1}, "KEY"},
      {"rtf&text", {0.4, 0.4, 0.4, 1}, "TXT"}, {"ppt", {0.85, 0.4, 0.1, 1}, "PPT"},
      {"word", {0.15, 0.35, 0.7, 1}, "DOC"},   {"xls", {0.1, 0.55, 0.25, 1}, "XLS"},
      {"pdf", {0.75, 0.05, 0.05, 1}, "PDF"},   {"png", {0.5, 0.2, 0.6, 1}, "PNG"},
      {"hmf", {0.1, 0.45, 0.55, 1}, "HMF"},    {"unknow", {0.55, 0.55, 0.55, 1}, "?"},
  };
  for (const Row& r : rows)
    if (name == r.name) return FileTypePicture(r.band, r.text);
  return std::nullopt;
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
  if (name == "tandorball.png") return Ball();
  return FileTypePictureNamed(name);
}

void PDSetImageSourceForTesting(std::function<std::optional<platform::gfx::Image>(const std::string&)> source) {
  Source() = std::move(source);
}

/*
 * Draws small bitmaps in code and hands them out by name. PDImageNamed first looks at the
 * replaceable function kept in Source(); with none set, it tries three fixed names, then the tool
 * cursors, then the file-type table, and a name matching none of them yields nullopt. Each drawn
 * picture is painted afresh on its own BitmapContext with a top-left origin, so y grows downwards
 * and nothing is cached. Later painting covers earlier painting, so the order of the fills and
 * strokes shapes every figure.
 */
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
  // Only builds the path: the caller sets the fill colour and calls FillPath after each circle.
  ctx.BeginPath();
  constexpr int kSteps = 24;
  // The bound is inclusive, giving 25 points, the last back on the first. At i = 6 the angle is a
  // quarter turn, so the point is (c.x, c.y + r), the bottom of the circle.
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
  // Radius 4.5 over radius 6 leaves a black rim 1.5 wide.
  AddCircle(ctx, Point{7, 7}, 4.5);
  ctx.FillPath();
  ctx.SetFillColor(Color::Black());
  // Painted last, or the white face would cover its inner corner. The square spans 2 to 5 both
  // ways and so holds the tip at (3, 3), the hot spot CPDUIMgr::setCursor passes with this
  // picture.
  ctx.FillRect(Rect(2, 2, 3, 3));
  return ctx.ToImage();
}

// The annotation tools' cursors: a small black figure of the tool on a
// white rim, 16 x 16.
std::optional<platform::gfx::Image> ToolCursor(const std::string& name) {
  // A name's position here is the case number in the switch below, so reordering the table changes
  // which figure a name gets.
  static const char* const kNames[] = {
      "drawcursor_pointer.png",   "drawcursor_laser.png",       "drawcursor_text.png",
      "drawcursor_line.png",      "drawcursor_arrowline.png",   "drawcursor_doublearrow.png",
      "drawcursor_rect.png",      "drawcursor_oval.png",        "drawcursor_checkmark.png",
      "drawcursor_xmark.png",     "drawcursor_hilite.png",      "drawcursor_pen.png",
      "drawcursor_rubber.png",    "drawcursor_zoom_in.png",     "drawcursor_zoom_out.png",
  };
  int which = -1;
  // The bound must equal the number of names in the table.
  for (int i = 0; i < 15; ++i)
    if (name == kNames[i]) which = i;
  if (which < 0) return std::nullopt;
  BitmapContext ctx(16, 16, BitmapContext::Origin::kTopLeft);
  const auto figure = [&](const Color& c, double width) {
    ctx.SetStrokeColor(c);
    ctx.SetLineWidth(width);
    ctx.BeginPath();
    switch (which) {
      case 0:  // an arrow pointing left
        ctx.MoveTo({15, 7});
        ctx.LineTo({3, 7});
        ctx.MoveTo({7, 3});
        ctx.LineTo({3, 7});
        ctx.LineTo({7, 11});
        break;
      case 2:  // an I-beam
        ctx.MoveTo({7, 2});
        ctx.LineTo({7, 14});
        ctx.MoveTo({4, 2});
        ctx.LineTo({10, 2});
        ctx.MoveTo({4, 14});
        ctx.LineTo({10, 14});
        break;
      // The rectangle tool and both zoom tools share this figure.
      case 6:
      case 13:
      case 14:  // a box
        ctx.AddRect(Rect(3, 4, 10, 8));
        break;
      case 7:  // an oval
        // Traced by hand because the radii differ, 4.5 across and 4 down, which AddCircle cannot
        // do.
        for (int i = 0; i <= 24; ++i) {
          const double a = 2 * M_PI * i / 24;
          const Point p{8 + 4.5 * std::cos(a), 8 + 4 * std::sin(a)};
          if (i == 0)
            ctx.MoveTo(p);
          else
            ctx.LineTo(p);
        }
        break;
      case 8:  // a tick
        ctx.MoveTo({2, 9});
        ctx.LineTo({5, 12});
        ctx.LineTo({13, 3});
        break;
      case 9:  // a cross
        ctx.MoveTo({3, 2});
        ctx.LineTo({13, 12});
        ctx.MoveTo({13, 2});
        ctx.LineTo({3, 12});
        break;
      // Taken by 1, 3, 4, 5, 10, 11 and 12: laser, the line and arrow tools, highlighter, pen and
      // rubber look alike.
      default:  // a slanted stroke from the hot spot
        ctx.MoveTo({3, 3});
        ctx.LineTo({13, 13});
        break;
    }
    ctx.StrokePath();
  };
  // The wide white stroke goes first; the thin black one on the same path then leaves one unit of
  // white on either side.
  figure(Color::White(), 3);
  figure(Color::Black(), 1);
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
  // The half-unit offset puts a line one unit wide on whole pixels: the left edge at 8.5 covers 8
  // to 9, and the right edge at 39.5 ends at 40, flush with the page.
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

// Matching is exact and case-sensitive, on type names rather than file extensions: "word" gives
// the DOC picture, "doc" gives nullopt. "unknow" is an ordinary row, so a caller wanting the "?"
// picture must ask for it by that name.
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

// Returned by reference so that the setter below can assign to the one stored function.
std::function<std::optional<platform::gfx::Image>(const std::string&)>& Source() {
  static std::function<std::optional<platform::gfx::Image>(const std::string&)> source;
  return source;
}

}  // namespace

std::optional<platform::gfx::Image> PDImageNamed(const std::string& name) {
  // A set source answers for every name: its nullopt goes straight to the caller, without falling
  // back to the drawn pictures.
  if (Source()) return Source()(name);
  if (name == "drawcursor_finger.png") return FingerCursor();
  if (name == "laserpointer.png") return LaserPointer();
  if (name == "tandorball.png") return Ball();
  if (auto cursor = ToolCursor(name)) return cursor;
  return FileTypePictureNamed(name);
}

void PDSetImageSourceForTesting(std::function<std::optional<platform::gfx::Image>(const std::string&)> source) {
  Source() = std::move(source);
}

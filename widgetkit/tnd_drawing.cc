/*
 * Builds rounded rectangles in two ways: one traces tangent arcs into a context, the other returns
 * a path of four elliptical quarter arcs. The two-colour box uses the second, filling a smaller
 * shape over a larger one, so its border is what remains visible of the first fill.
 */
#include "widgetkit/tnd_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/current_context.h"

using platform::gfx::Path;
using platform::gfx::Point;
using platform::gfx::Rect;

void AddRoundedRectToPath(platform::gfx::Context& context, const Rect& rect, float radius) {
  const double mid_x = rect.min_x() + rect.width() / 2, mid_y = rect.min_y() + rect.height() / 2;
  Path p;
  // Starting halfway along a side keeps the start clear of the corners; the radius is passed on
  // unclamped, unlike in RoundedRectPath.
  p.MoveTo({rect.max_x(), mid_y});
  p.ArcToPoint({rect.max_x(), rect.max_y()}, {mid_x, rect.max_y()}, radius);
  p.ArcToPoint({rect.min_x(), rect.max_y()}, {rect.min_x(), mid_y}, radius);
  p.ArcToPoint({rect.min_x(), rect.min_y()}, {mid_x, rect.min_y()}, radius);
  p.ArcToPoint({rect.max_x(), rect.min_y()}, {rect.max_x(), mid_y}, radius);
  p.Close();
  p.AddTo(context);
}

void TndStrokeRoundRectWithBezierFill(const Rect& rect, float line_width, float radius,
                                      const platform::gfx::Color& outer,
                                      const platform::gfx::Color& inner) {
  platform::gfx::Context* ctx = platform::ui::CurrentContext();
  if (!ctx) return;
  ctx->SetFillColor(outer);
  widgetkit::RoundedRectPath(rect, radius, radius).AddTo(*ctx);
  ctx->FillPath();
  const double w = line_width;
  const Rect box(rect.x() + w, rect.y() + w, rect.width() - 2 * w, rect.height() - 2 * w);
  // Width 2 and radius 5 give 3.6; radius 1 gives -0.4, which RoundedRectPath turns into square
  // corners.
  const float inner_radius = float(double(radius) - 0.7 * w);
  ctx->SetFillColor(inner);
  widgetkit::RoundedRectPath(box, inner_radius, inner_radius).AddTo(*ctx);
  ctx->FillPath();
}

namespace widgetkit {

Path RoundedRectPath(const Rect& rect, double rx, double ry) {
  Path p;
  if (rect.IsEmpty()) return p;
  rx = std::clamp(rx, 0.0, rect.width() / 2);
  ry = std::clamp(ry, 0.0, rect.height() / 2);
  // Written as negations so that NaN also ends here; past this point rx is above 0 and can divide.
  if (!(rx > 0) || !(ry > 0)) {
    const Point corners[] = {{rect.min_x(), rect.min_y()}, {rect.max_x(), rect.min_y()},
                             {rect.max_x(), rect.max_y()}, {rect.min_x(), rect.max_y()}};
    p.AddLines(corners, 4);
    p.Close();
    return p;
  }
  constexpr double kPi = 3.141592653589793;
  // Arcs have radius rx and are scaled vertically: rx 10 with ry 5 gives 0.5.
  const double y_scale = ry / rx;
  p.AddArc({rect.max_x() - rx, rect.min_y() + ry}, rx, y_scale, -kPi / 2, 0);
  p.AddArc({rect.max_x() - rx, rect.max_y() - ry}, rx, y_scale, 0, kPi / 2);
  p.AddArc({rect.min_x() + rx, rect.max_y() - ry}, rx, y_scale, kPi / 2, kPi);
  p.AddArc({rect.min_x() + rx, rect.min_y() + ry}, rx, y_scale, kPi, 3 * kPi / 2);
  p.Close();
  return p;
}

}  // namespace widgetkit

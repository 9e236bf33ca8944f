#include "platform/gfx/cairo_context.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/gfx/cairo_pixels.h"
#include "platform/gfx/pango_support.h"

namespace platform::gfx {

namespace {

bool IsMirrored(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return m.xx * m.yy - m.xy * m.yx < 0;
}

}  // namespace

CairoContext::CairoContext(cairo_t* cr) : cr_(cairo_reference(cr)) {
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

CairoContext::~CairoContext() { cairo_destroy(cr_); }

void CairoContext::Save() {
  cairo_save(cr_);
  saved_.push_back(state_);
}

void CairoContext::Restore() {
  if (saved_.empty()) return;
  cairo_restore(cr_);
  state_ = saved_.back();
  saved_.pop_back();
}

void CairoContext::Translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }
void CairoContext::Scale(double sx, double sy) { cairo_scale(cr_, sx, sy); }
void CairoContext::Rotate(double radians) { cairo_rotate(cr_, radians); }

void CairoContext::ConcatTransform(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

AffineTransform CairoContext::CurrentTransform() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void CairoContext::SetFillColor(const Color& c) { state_.fill = c; }
void CairoContext::SetStrokeColor(const Color& c) { state_.stroke = c; }
void CairoContext::SetLineWidth(double width) { cairo_set_line_width(cr_, width); }

void CairoContext::UseColor(const Color& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

void CairoContext::BeginPath() { cairo_new_path(cr_); }
void CairoContext::MoveTo(Point p) { cairo_move_to(cr_, p.x, p.y); }
void CairoContext::LineTo(Point p) { cairo_line_to(cr_, p.x, p.y); }
void CairoContext::CurveTo(Point c1, Point c2, Point e) {
  cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
}
void CairoContext::AddRect(const Rect& r) { cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height()); }
void CairoContext::ClosePath() { cairo_close_path(cr_); }

void CairoContext::FillPath() {
  UseColor(state_.fill);
  cairo_fill(cr_);
}

void CairoContext::StrokePath() {
  UseColor(state_.stroke);
  cairo_stroke(cr_);
}

void CairoContext::ClipToPath() { cairo_clip(cr_); }

// The shortcuts keep the path being built: they set it aside and put it back.
namespace {
class PathAside {
 public:
  explicit PathAside(cairo_t* cr) : cr_(cr), path_(cairo_copy_path(cr)) { cairo_new_path(cr); }
  ~PathAside() {
    cairo_new_path(cr_);
    if (path_->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr_, path_);
    cairo_path_destroy(path_);
  }

 private:
  cairo_t* cr_;
  cairo_path_t* path_;
};
}  // namespace

void CairoContext::FillRect(const Rect& r) {
  PathAside aside(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  UseColor(state_.fill);
  cairo_fill(cr_);
}

void CairoContext::StrokeRect(const Rect& r) {
  PathAside aside(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  UseColor(state_.stroke);
  cairo_stroke(cr_);
}

void CairoContext::ClipToRect(const Rect& r) {
  PathAside aside(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  cairo_clip(cr_);
}

Rect CairoContext::ClipBoundingBox() const {
  double x0, y0, x1, y1;
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

void CairoContext::DrawImage(const Rect& rect, const Image& image) {
  if (image.empty() || rect.IsEmpty()) return;
  cairo_surface_t* s = cairo_pixels::SurfaceFromImage(image);
  if (!s) return;
  PathAside aside(cr_);
  cairo_save(cr_);
  cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(cr_);
  // Upright on the device: in a y-up space the image's top row is at max y.
  if (IsMirrored(cr_)) {
    cairo_translate(cr_, rect.x(), rect.max_y());
    cairo_scale(cr_, rect.width() / image.width(), -rect.height() / image.height());
  } else {
    cairo_translate(cr_, rect.x(), rect.y());
    cairo_scale(cr_, rect.width() / image.width(), rect.height() / image.height());
  }
  cairo_set_source_surface(cr_, s, 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(s);
}

void CairoContext::DrawText(std::string_view utf8, Point origin, const Font& font,
                            const Color& color, bool underline) {
  if (utf8.empty()) return;
  PathAside aside(cr_);
  cairo_save(cr_);
  cairo_translate(cr_, origin.x, origin.y);
  if (IsMirrored(cr_)) cairo_scale(cr_, 1, -1);
  PangoLayout* layout = pango_cairo_create_layout(cr_);
  pango_support::ApplyFontOptions(pango_layout_get_context(layout));
  pango_layout_context_changed(layout);
  PangoFontDescription* desc = pango_support::NewDescription(font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  const std::string text = pango_support::ValidUtf8(utf8);
  pango_layout_set_text(layout, text.data(), int(text.size()));
  if (underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  const double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
  cairo_move_to(cr_, 0, -baseline);
  UseColor(color);
  pango_cairo_show_layout(cr_, layout);
  g_object_unref(layout);
  cairo_restore(cr_);
}

}  // namespace platform::gfx

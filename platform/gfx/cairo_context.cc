/*
 * Draws paths, images, gradients, text and PDF pages through a cairo_t, and keeps beside it, in
 * state_, what cairo has no setting for: colours, pattern cells, alpha, shadow. Values are checked
 * before cairo gets them, because a cairo_t that once fails ignores all later calls. A drawing
 * call first notes the device pixels it may touch, while the path and clip are still in place,
 * then runs its cairo calls through Painted, which adds a group when a shadow or alpha needs one.
 * Save and Restore move cairo's state and state_ together.
 */
#include "platform/gfx/cairo_context.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/cairo_pixels.h"
#include "platform/gfx/checks.h"
#include "platform/gfx/pango_support.h"
#include "platform/gfx/pdf.h"
#include "platform/gfx/retained_impl.h"

namespace platform::gfx {

namespace {

// A negative determinant means the y axis runs against cairo's downward one. After a scale by (1,
// -1) it is 1 * -1 - 0 = -1, so mirrored; a rotation alone keeps it at 1. A second flip cancels
// the first.
bool IsMirrored(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return m.xx * m.yy - m.xy * m.yx < 0;
}

// Cairo computes x' = xx*x + xy*y + x0, so b is yx and c is xy: the middle two are not in the
// order of their names.
AffineTransform FromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

cairo_operator_t Operator(BlendMode m) {
  switch (m) {
    case BlendMode::kNormal: return CAIRO_OPERATOR_OVER;
    case BlendMode::kMultiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::kScreen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::kOverlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::kDarken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::kLighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::kColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::kColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::kHardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::kSoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::kDifference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::kExclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::kHue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::kSaturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::kColor: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::kLuminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::kClear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::kCopy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::kXor: return CAIRO_OPERATOR_XOR;
    case BlendMode::kPlusLighter: return CAIRO_OPERATOR_ADD;
  }
  // Reached only by a value outside the enumerators, which then draws as kNormal.
  return CAIRO_OPERATOR_OVER;
}

// The shortcuts keep the path being built: they set it aside and put it back.
class PathAside {
 public:
  // The copy is in user space, so the transform when this object goes must be the one it was made
  // under. That is why callers declare it before cairo_save and call cairo_restore before the
  // scope ends; cairo's save does not cover the path.
  explicit PathAside(cairo_t* cr) : cr_(cr), path_(cairo_copy_path(cr)) { cairo_new_path(cr); }
  ~PathAside() {
    cairo_new_path(cr_);
    // Appending a path whose copy failed would put the whole cairo_t into an error state.
    if (path_->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr_, path_);
    cairo_path_destroy(path_);
  }

 private:
  cairo_t* cr_;
  cairo_path_t* path_;
};

// Three box blurs of radius r approximate a Gaussian of sigma r; in place
// on an A8 surface.
void BlurAlpha(cairo_surface_t* s, int r) {
  if (r <= 0) return;
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  // Each pass overwrites its own input, so the row or column is first copied here; the longer side
  // fits both directions.
  std::vector<uint8_t> line(size_t(std::max(w, h)));
  const int window = 2 * r + 1;
  auto pass = [&](uint8_t* first, int n, int step) {
    for (int k = 0; k < n; ++k) line[size_t(k)] = first[ptrdiff_t(k) * step];
    int sum = 0;
    // The window's sum around pixel 0. Places past either end count as 0, so the blur fades out at
    // the surface's edges.
    for (int k = -r; k <= r; ++k) sum += (k >= 0 && k < n) ? line[size_t(k)] : 0;
    for (int k = 0; k < n; ++k) {
      first[ptrdiff_t(k) * step] = uint8_t((sum + window / 2) / window);
      // Slides the window from k to k + 1: one value leaves, one enters, so the cost per pixel
      // does not grow with r.
      const int out = k - r, in = k + r + 1;
      if (out >= 0) sum -= line[size_t(out)];
      if (in < n) sum += line[size_t(in)];
    }
  };
  // One box of width 2r + 1 has variance r(r + 1) / 3, so three in a row give r(r + 1), a sigma
  // slightly above r. Rows and columns can be blurred apart because the blur is separable.
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < h; ++y) pass(data + size_t(y) * size_t(stride), w, 1);
    for (int x = 0; x < w; ++x) pass(data + x, h, stride);
  }
  cairo_surface_mark_dirty(s);
}

void AddStops(cairo_pattern_t* p, const Gradient& g) {
  if (g.stops.empty()) return;
  const Color& first = g.stops.front().color;
  const Color& last = g.stops.back().color;
  // One-sided extension: cairo pads both ends or neither, so a padded
  // pattern gets a clear end where the gradient must stop.
  const bool pad = g.extend_start || g.extend_end;
  // Two stops at offset 0 make a hard edge: padding before the start repeats the clear one, while
  // the gradient itself begins with the first colour. The order of adding decides which side each
  // is on.
  if (pad && !g.extend_start) {
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, first.r, first.g, first.b, first.a);
  }
  // Cairo's stops lie in 0..1, so offsets outside are moved to the nearer end.
  for (const GradientStop& s : g.stops)
    cairo_pattern_add_color_stop_rgba(p, std::clamp(s.offset, 0.0, 1.0), s.color.r, s.color.g,
                                      s.color.b, s.color.a);
  // The mirror of the start: last colour first, then clear, so what is padded past the end is
  // clear.
  if (pad && !g.extend_end) {
    cairo_pattern_add_color_stop_rgba(p, 1, last.r, last.g, last.b, last.a);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
  }
  cairo_pattern_set_extend(p, pad ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
}

// The device box around four user-space corners.
void DeviceBox(cairo_t* cr, double x0, double y0, double x1, double y1, double out[4]) {
  // All four corners are needed because a turned box has its extremes at any of them. The unit
  // square turned by 45 degrees spans about -0.71..0.71 in x and 0..1.41 in y.
  double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
  out[0] = std::min({xs[0], xs[1], xs[2], xs[3]});
  out[1] = std::min({ys[0], ys[1], ys[2], ys[3]});
  out[2] = std::max({xs[0], xs[1], xs[2], xs[3]});
  out[3] = std::max({ys[0], ys[1], ys[2], ys[3]});
}

}  // namespace

// An empty box is left out rather than joined, or its coordinates would stretch the result to a
// place nothing was drawn.
PixelBox PixelBox::Union(const PixelBox& b) const {
  if (empty()) return b;
  if (b.empty()) return *this;
  return {std::min(x0, b.x0), std::min(y0, b.y0), std::max(x1, b.x1), std::max(y1, b.y1)};
}

// Keeps a short list of boxes that together cover everything added, of which none contains
// another. The cover may grow larger than what was added but does not lose any of it.
void DrawnBoxes::Add(const PixelBox& b) {
  if (b.empty()) return;
  size_t kept = 0;
  for (size_t i = 0; i < count_; ++i) {
    // This return cannot leave the list half compacted: had an earlier box been dropped for lying
    // in b, a box holding b would hold that one too, which the list rules out.
    if (boxes_[i].Contains(b)) return;
    if (!b.Contains(boxes_[i])) boxes_[kept++] = boxes_[i];
  }
  count_ = kept;
  if (count_ < kBoxes) {
    boxes_[count_++] = b;
    return;
  }
  // The list is full, so b joins the box whose union with it adds the least area. For b =
  // 10,0..20,10 a box 0,0..10,10 grows by 200 - 100 = 100.
  size_t best = 0;
  int64_t growth = INT64_MAX;
  for (size_t i = 0; i < count_; ++i) {
    const int64_t g = boxes_[i].Union(b).area() - boxes_[i].area();
    if (g < growth) growth = g, best = i;
  }
  const PixelBox merged = boxes_[best].Union(b);
  // The last box fills the hole, which frees a slot. The union goes through Add again since it may
  // now swallow other boxes; with a slot free, that call does not merge again.
  boxes_[best] = boxes_[--count_];
  Add(merged);
}

void DrawnBoxes::Add(std::span<const PixelBox> boxes) {
  for (const PixelBox& b : boxes) Add(b);
}

// True when an opaque source would simply replace the pixels under it. BitmapContext::OpaqueTarget
// depends on this before it hands out memory to write directly.
bool CairoContext::DrawsPlainOver() const {
  return !state_.shadow.active() && state_.alpha >= 1 && cairo_get_operator(cr_) == CAIRO_OPERATOR_OVER;
}

// Must give the same answer as the test at the top of Painted. A colour carries the alpha in its
// own source, so only a shadow forces it into a group; patterns and images need one for alpha too.
bool CairoContext::Grouped(bool colour_source) const {
  return state_.shadow.active() || (!colour_source && state_.alpha < 1);
}

// For draws whose reach is not worked out: the whole clip is recorded, which bounds whatever they
// change. Cairo gives the clip in user space, so it takes the same way as other user boxes.
void CairoContext::NoteClip() {
  if (drawn_record_ == nullptr) return;
  double x0, y0, x1, y1;
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  NoteUserBox(x0, y0, x1, y1, 0);
}

// Turns a user-space box, grown by grow on each side, into whole device pixels within the clip. An
// edge pair 10.2..20.7 becomes 9..22, and with a clip that ends at 15 it becomes 9..15.
void CairoContext::NoteUserBox(double x0, double y0, double x1, double y1, double grow) {
  if (drawn_record_ == nullptr) return;
  double box[4], clip[4];
  DeviceBox(cr_, x0 - grow, y0 - grow, x1 + grow, y1 + grow, box);
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
  DeviceBox(cr_, cx0, cy0, cx1, cy1, clip);
  // Antialiasing touches the pixels a box's edges cross, and one more
  // either side is kept for rounding; the clip's pixels bound it.
  const double bx0 = std::max(std::floor(box[0]) - 1, std::floor(clip[0]));
  const double by0 = std::max(std::floor(box[1]) - 1, std::floor(clip[1]));
  const double bx1 = std::min(std::ceil(box[2]) + 1, std::ceil(clip[2]));
  const double by1 = std::min(std::ceil(box[3]) + 1, std::ceil(clip[3]));
  // Written as negated comparisons so that a NaN edge also ends here.
  if (!(bx0 < bx1) || !(by0 < by1)) return;
  // Converting a double outside int's range is undefined, so the edges are held to plus or minus
  // 2^30 first.
  constexpr double kFar = 1 << 30;
  auto at = [&](double v) { return int(std::clamp(v, -kFar, kFar)); };
  drawn_record_->Add(PixelBox{at(bx0), at(by0), at(bx1), at(by1)});
}

// Call it while the path is still set and before drawing. A grouped draw can have a shadow that
// falls far from the path, so there the whole clip is noted instead.
void CairoContext::NotePath(bool stroke, bool colour_source) {
  if (drawn_record_ == nullptr) return;
  if (Grouped(colour_source)) return NoteClip();
  double x0, y0, x1, y1;
  // These extents leave out the line width, which is why a stroke needs grow.
  cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
  double grow = 0;
  if (stroke) {
    // How far a stroke reaches past its path: half the width, times the
    // miter limit at miter joins or the square cap's diagonal.
    double reach = cairo_get_line_cap(cr_) == CAIRO_LINE_CAP_SQUARE ? M_SQRT2 : 1;
    if (cairo_get_line_join(cr_) == CAIRO_LINE_JOIN_MITER) reach = std::max(reach, cairo_get_miter_limit(cr_));
    // In user units, like the line width. Width 2 with miter joins and a limit of 10 gives 2 / 2 *
    // 10 = 10.
    grow = cairo_get_line_width(cr_) / 2 * reach;
  }
  NoteUserBox(x0, y0, x1, y1, grow);
}

// Takes a reference of its own, so the caller still has to drop its one.
CairoContext::CairoContext(cairo_t* cr) : cr_(cairo_reference(cr)) {
  // Winding is the rule between calls: FillPath and ClipToPath set another only for their own
  // path, and the rectangle shortcuts count on finding it.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

CairoContext::~CairoContext() {
  // The cairo_t may live on (a PDF page, a window): leave it as found.
  while (!saved_.empty()) Restore();
  // The cached surfaces belong to this context; Resampled itself does not free them.
  for (Resampled& r : resampled_) cairo_surface_destroy(r.pixels);
  cairo_destroy(cr_);
}

// One cairo_save per entry of saved_, so both stacks have the same depth. Restore pops them
// together.
void CairoContext::Save() {
  cairo_save(cr_);
  saved_.push_back(state_);
}

void CairoContext::Restore() {
  // An unmatched cairo_restore would leave the cairo_t in error for good, so an extra Restore is
  // ignored.
  if (saved_.empty()) return;
  cairo_restore(cr_);
  state_ = saved_.back();
  saved_.pop_back();
}

// The new transform is checked together with the current one, since two acceptable factors can
// have an unusable product. Cairo must not see such a matrix: it would stop drawing altogether.
bool CairoContext::CheckedTransform(const AffineTransform& t) {
  if (const char* why = checks::Transform(CurrentTransform(), t)) return Refuse(why);
  return true;
}

void CairoContext::Translate(double dx, double dy) {
  if (CheckedTransform(AffineTransform::Translation(dx, dy))) cairo_translate(cr_, dx, dy);
}
void CairoContext::Scale(double sx, double sy) {
  if (CheckedTransform(AffineTransform::Scaling(sx, sy))) cairo_scale(cr_, sx, sy);
}
void CairoContext::Rotate(double radians) {
  if (CheckedTransform(AffineTransform::Rotation(radians))) cairo_rotate(cr_, radians);
}

void CairoContext::ConcatTransform(const AffineTransform& t) {
  if (!CheckedTransform(t)) return;
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  // Puts t before the current transform, the same order as AffineTransform::Concat.
  cairo_transform(cr_, &m);
}

AffineTransform CairoContext::CurrentTransform() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  return FromCairo(m);
}

void CairoContext::SetFillColor(const Color& c) {
  if (!checks::Finite(c)) return (void)Refuse("non-finite colour");
  state_.fill = c;
  // UseFill prefers a pattern that is not empty, so the old one has to go for the colour to show.
  // The setting made last wins.
  state_.fill_pattern = RetainedImage();
}
void CairoContext::SetStrokeColor(const Color& c) {
  if (!checks::Finite(c)) return (void)Refuse("non-finite colour");
  state_.stroke = c;
  state_.stroke_pattern = RetainedImage();
}
// An empty cell brings the fill back to the current colour.
void CairoContext::SetFillPattern(const RetainedImage& cell) { state_.fill_pattern = cell; }
void CairoContext::SetStrokePattern(const RetainedImage& cell) { state_.stroke_pattern = cell; }
// Records where the user origin lies on the device now. Later transforms do not move the pattern;
// only another call or a Restore does.
void CairoContext::AnchorPatterns() {
  const AffineTransform t = CurrentTransform();
  state_.pattern_origin = {t.tx, t.ty};
}

void CairoContext::SetLineWidth(double width) {
  if (!std::isfinite(width) || width < 0) return (void)Refuse("bad line width");
  cairo_set_line_width(cr_, width);
}

void CairoContext::SetLineCap(LineCap cap) {
  cairo_set_line_cap(cr_, cap == LineCap::kRound    ? CAIRO_LINE_CAP_ROUND
                          : cap == LineCap::kSquare ? CAIRO_LINE_CAP_SQUARE
                                                    : CAIRO_LINE_CAP_BUTT);
}

void CairoContext::SetLineJoin(LineJoin join) {
  cairo_set_line_join(cr_, join == LineJoin::kRound    ? CAIRO_LINE_JOIN_ROUND
                           : join == LineJoin::kBevel ? CAIRO_LINE_JOIN_BEVEL
                                                      : CAIRO_LINE_JOIN_MITER);
}

void CairoContext::SetMiterLimit(double limit) {
  if (!std::isfinite(limit)) return (void)Refuse("non-finite miter limit");
  // A miter's length is at least the line's width, so a limit below 1 has no meaning and is raised
  // to 1.
  cairo_set_miter_limit(cr_, std::max(limit, 1.0));
}

void CairoContext::SetLineDash(std::span<const double> lengths, double phase) {
  if (const char* why = checks::Dash(lengths, phase)) return (void)Refuse(why);
  // No lengths means a solid line again.
  cairo_set_dash(cr_, lengths.data(), int(lengths.size()), phase);
}

void CairoContext::SetAlpha(double alpha) {
  if (!std::isfinite(alpha)) return (void)Refuse("non-finite alpha");
  // Only stored, as cairo has no overall alpha: UseColor multiplies it in, and PaintSource applies
  // it to groups and patterns. NaN is refused above because clamp would let it through.
  state_.alpha = std::clamp(alpha, 0.0, 1.0);
}

// The mode lives in cairo's operator, not in state_, so cairo_save and cairo_restore carry it.
void CairoContext::SetBlendMode(BlendMode mode) { cairo_set_operator(cr_, Operator(mode)); }

void CairoContext::SetShadow(const Shadow& shadow) {
  if (const char* why = checks::ShadowValues(shadow)) return (void)Refuse(why);
  state_.shadow = shadow;
}

void CairoContext::SetAntialias(bool on) {
  cairo_set_antialias(cr_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CairoContext::UseColor(const Color& c) {
  // Colour alpha 0.5 under a state alpha of 0.5 gives 0.25. Inside a group state_.alpha is 1, so
  // it is not applied twice.
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * state_.alpha);
}

void CairoContext::UseFill() {
  if (state_.fill_pattern.empty()) return UseColor(state_.fill);
  UseCell(state_.fill_pattern);
}

void CairoContext::UseStroke() {
  if (state_.stroke_pattern.empty()) return UseColor(state_.stroke);
  UseCell(state_.stroke_pattern);
}

void CairoContext::UseCell(const RetainedImage& cell) {
  // Pattern space is device space moved to the pattern origin: the cells
  // keep to device pixels, counted from that origin.
  cairo_pattern_t* p = cairo_pattern_create_for_surface(cell.impl()->surface);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  // A cell's pixels land one to one on device pixels, so no filter should mix them.
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  // A pattern matrix maps user space to pattern space, so the current transform less the origin
  // gives device pixels counted from it. With the user origin at device (100, 50) and the anchor
  // at (96, 48), user (0, 0) reads cell pixel (4, 2).
  m.x0 -= state_.pattern_origin.x;
  m.y0 -= state_.pattern_origin.y;
  cairo_pattern_set_matrix(p, &m);
  cairo_set_source(cr_, p);
  // The context holds its own reference as long as this is the source.
  cairo_pattern_destroy(p);
}

// Runs draw once, either straight onto the target or into a group. draw has to set its source
// itself, since one set before would not get the group's alpha of 1. colour_source says that the
// source comes from UseColor and so already holds the alpha.
template <class Draw>
void CairoContext::Painted(bool colour_source, Draw&& draw) {
  const bool shadow = state_.shadow.active();
  if (!shadow && (colour_source || state_.alpha >= 1)) {
    draw();
    return;
  }
  // Paint into a group, then the shadow from the group's alpha, then the
  // group itself with the state's alpha and blend mode.
  const double alpha = state_.alpha;
  const cairo_operator_t op = cairo_get_operator(cr_);
  cairo_push_group(cr_);
  // Inside the group the content is simply laid down; the blend mode is meant for the finished
  // group against what lies below.
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  // Left at 0.5, the alpha would count in the draw and again when the group is painted, giving
  // 0.25.
  state_.alpha = 1;
  draw();
  state_.alpha = alpha;
  cairo_pattern_t* group = cairo_pop_group(cr_);
  // Before the group, so the shadow lies under it.
  if (shadow) PaintShadow(group);
  cairo_set_operator(cr_, op);
  PaintSource(group);
  cairo_pattern_destroy(group);
}

// Builds an alpha mask from the group, blurs it and paints the shadow colour through it. The
// content surface belongs to the pattern and is not destroyed here.
void CairoContext::PaintShadow(cairo_pattern_t* group) {
  cairo_surface_t* content = nullptr;
  if (cairo_pattern_get_surface(group, &content) != CAIRO_STATUS_SUCCESS) return;
  const Shadow& sh = state_.shadow;
  cairo_save(cr_);
  // From here all is in device pixels: the shadow's offset and blur do not scale or turn with the
  // current transform.
  cairo_identity_matrix(cr_);
  double x0, y0, x1, y1;
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  // Half the blur, rounded: a blur of 10 gives 5, a blur of 5 gives 3.
  const int r = int(std::lround(sh.blur / 2));
  // The mask is the clip's pixel box with r more on each side. A clip 0..100 with r = 5 starts at
  // -5 and is 110 wide.
  const double ix0 = std::floor(x0) - r, iy0 = std::floor(y0) - r;
  const double w = std::ceil(x1) + r - ix0, h = std::ceil(y1) + r - iy0;
  constexpr double kMaxSide = 8192;
  // With an empty clip or a mask side over 8192 the shadow is left out; the group is still painted
  // by the caller.
  if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, int(w), int(h));
    cairo_t* m = cairo_create(mask);
    // The group's device offset places its content in device space; the
    // offset's y is up, the device's down.
    cairo_set_source_surface(m, content, sh.offset.width - ix0, -sh.offset.height - iy0);
    // The mask holds alpha only, so the content's colours drop out here.
    cairo_paint(m);
    cairo_destroy(m);
    BlurAlpha(mask, r);
    // The group was drawn at full alpha, so the state's alpha has to fade the shadow here.
    cairo_set_source_rgba(cr_, sh.color.r, sh.color.g, sh.color.b, sh.color.a * state_.alpha);
    cairo_mask_surface(cr_, mask, ix0, iy0);
    cairo_surface_destroy(mask);
  }
  cairo_restore(cr_);
}

// Covers the whole clip and takes no notice of the path. Called within a group it finds alpha 1
// and paints plainly.
void CairoContext::PaintSource(cairo_pattern_t* source) {
  cairo_set_source(cr_, source);
  if (state_.alpha >= 1)
    cairo_paint(cr_);
  else
    cairo_paint_with_alpha(cr_, state_.alpha);
}

void CairoContext::BeginPath() { cairo_new_path(cr_); }
void CairoContext::MoveTo(Point p) {
  // A refused point leaves the path as it was, and building can go on after it.
  if (!checks::Finite(p)) return (void)Refuse("non-finite point");
  cairo_move_to(cr_, p.x, p.y);
}
void CairoContext::LineTo(Point p) {
  if (!checks::Finite(p)) return (void)Refuse("non-finite point");
  cairo_line_to(cr_, p.x, p.y);
}
void CairoContext::CurveTo(Point c1, Point c2, Point e) {
  // One bad point drops the whole segment, not only that point.
  if (!checks::Finite(c1) || !checks::Finite(c2) || !checks::Finite(e))
    return (void)Refuse("non-finite point");
  cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
}
void CairoContext::AddRect(const Rect& r) {
  if (!checks::Finite(r)) return (void)Refuse("non-finite rectangle");
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
}
void CairoContext::ClosePath() { cairo_close_path(cr_); }

void CairoContext::FillPath(FillRule rule) {
  cairo_set_fill_rule(cr_, rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                      : CAIRO_FILL_RULE_WINDING);
  // Needs the path, so it comes before the path is cleared, and after the fill rule is set.
  NotePath(false, state_.fill_pattern.empty());
  Painted(state_.fill_pattern.empty(), [&] {
    UseFill();
    cairo_fill_preserve(cr_);
  });
  // The path is used up by the call, as with StrokePath and ClipToPath.
  cairo_new_path(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void CairoContext::StrokePath() {
  NotePath(true, state_.stroke_pattern.empty());
  Painted(state_.stroke_pattern.empty(), [&] {
    UseStroke();
    cairo_stroke_preserve(cr_);
  });
  cairo_new_path(cr_);
}

void CairoContext::ClipToPath(FillRule rule) {
  cairo_set_fill_rule(cr_, rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                      : CAIRO_FILL_RULE_WINDING);
  // Narrows the clip by intersection and clears the path. Only a Restore to an earlier Save widens
  // it again.
  cairo_clip(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void CairoContext::FillRect(const Rect& r) {
  if (!checks::Finite(r)) return (void)Refuse("non-finite rectangle");
  // The caller's path comes back at the end of the scope, which also discards the rectangle kept
  // by the preserving fill.
  PathAside aside(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  NotePath(false, state_.fill_pattern.empty());
  Painted(state_.fill_pattern.empty(), [&] {
    UseFill();
    cairo_fill_preserve(cr_);
  });
}

void CairoContext::StrokeRect(const Rect& r) {
  if (!checks::Finite(r)) return (void)Refuse("non-finite rectangle");
  PathAside aside(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  NotePath(true, state_.stroke_pattern.empty());
  Painted(state_.stroke_pattern.empty(), [&] {
    UseStroke();
    cairo_stroke_preserve(cr_);
  });
}

void CairoContext::ClipToRect(const Rect& r) {
  if (!checks::Finite(r)) return (void)Refuse("non-finite rectangle");
  PathAside aside(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  cairo_clip(cr_);
}

void CairoContext::ClipToRects(std::span<const Rect> rects) {
  // All are checked before the path or clip is touched, so one bad rectangle leaves both
  // unchanged.
  for (const Rect& r : rects)
    if (!checks::Finite(r)) return (void)Refuse("non-finite rectangle");
  PathAside aside(cr_);
  // Each rectangle drawn the same way round: the winding rule unites them.
  for (const Rect& r : rects) {
    if (r.IsEmpty()) continue;
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  }
  // If no rectangle was added, the path is empty and the clip then lets nothing through.
  cairo_clip(cr_);
}

// In user space, and only the box around the clip: for a path or a turned clip, parts of it may
// lie outside the clip.
Rect CairoContext::ClipBoundingBox() const {
  double x0, y0, x1, y1;
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

void CairoContext::DrawLinearGradient(const Gradient& g, Point start, Point end) {
  if (const char* why = checks::Stops(g)) return (void)Refuse(why);
  if (!checks::Finite(start) || !checks::Finite(end)) return (void)Refuse("non-finite point");
  if (g.stops.empty()) return;
  cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
  AddStops(p, g);
  // A gradient is painted over the whole clip, not over a path, so the clip is what changes.
  NoteClip();
  // The stops' colours do not hold the state's alpha, hence false: below 1 it takes a group.
  Painted(false, [&] { PaintSource(p); });
  cairo_pattern_destroy(p);
}

void CairoContext::DrawRadialGradient(const Gradient& g, Point c0, double r0, Point c1,
                                      double r1) {
  if (const char* why = checks::Stops(g)) return (void)Refuse(why);
  // The two radii are checked for finiteness as a pair; a negative one would put the pattern in
  // error.
  if (!checks::Finite(c0) || !checks::Finite(c1) || !checks::Finite({r0, r1}) || r0 < 0 || r1 < 0)
    return (void)Refuse("bad radial gradient");
  if (g.stops.empty()) return;
  cairo_pattern_t* p = cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1);
  AddStops(p, g);
  NoteClip();
  Painted(false, [&] { PaintSource(p); });
  cairo_pattern_destroy(p);
}

void CairoContext::DrawMeshGradient(std::span<const MeshPatch> patches) {
  if (const char* why = checks::Mesh(patches)) return (void)Refuse(why);
  if (patches.empty()) return;
  cairo_pattern_t* p = cairo_pattern_create_mesh();
  for (const MeshPatch& patch : patches) {
    cairo_mesh_pattern_begin_patch(p);
    cairo_mesh_pattern_move_to(p, patch.corners[0].x, patch.corners[0].y);
    // Straight sides from corner to corner; ending the patch closes the last one. Colour i below
    // belongs to corner i.
    for (size_t i = 1; i < patch.corners.size(); ++i)
      cairo_mesh_pattern_line_to(p, patch.corners[i].x, patch.corners[i].y);
    for (size_t i = 0; i < patch.colors.size(); ++i) {
      const Color& c = patch.colors[i];
      cairo_mesh_pattern_set_corner_color_rgba(p, unsigned(i), c.r, c.g, c.b, c.a);
    }
    cairo_mesh_pattern_end_patch(p);
  }
  NoteClip();
  Painted(false, [&] { PaintSource(p); });
  cairo_pattern_destroy(p);
}

void CairoContext::DrawImage(const Rect& rect, const Image& image) {
  if (image.empty() || rect.IsEmpty()) return;
  DrawImage(rect, RetainedImage(image));
}

void CairoContext::DrawImage(const Rect& rect, const RetainedImage& image, const ImageDraw& how) {
  if (image.empty() || !checks::Finite(rect) || rect.IsEmpty()) return;
  const Rect whole(0, 0, image.width(), image.height());
  // An empty source stands for the whole image. One that sticks out is cut to the image and what
  // is left still fills all of rect: 80..120 of a 100 pixel wide image stretches 80..100 over it.
  const Rect src = how.source.IsEmpty() ? whole : how.source.Intersection(whole);
  if (!checks::Finite(src) || src.IsEmpty()) return;
  if (const char* why = checks::Placement(rect, src.width(), src.height()))
    return (void)Refuse(why);
  cairo_surface_t* surface = image.impl()->surface;
  cairo_surface_t* part = nullptr;
  // A surface of its own for the part makes padding, tiling and smoothing stop at the part's
  // edges; with the whole image, neighbouring pixels would bleed in.
  if (src != whole) {
    part = cairo_surface_create_for_rectangle(surface, src.x(), src.y(), src.width(), src.height());
    surface = part;
  }
  // Pattern space is the (part) image's pixels; the pattern matrix maps
  // user space there. The top row goes to the rect's max y in a y-up space
  // (or when the image follows the transform), else to its min y.
  const bool top_at_max = how.follow_transform || IsMirrored(cr_);
  // Image pixels per user unit. For 200 x 100 pixels in a rect at (10, 20) of 100 x 50 both are 2.
  // With the top at max y, user x 10 gives -20 + 20 = 0, and user y 70 gives -140 + 140 = 0, the
  // top row.
  const double sx = src.width() / rect.width(), sy = src.height() / rect.height();
  cairo_matrix_t m;
  if (top_at_max)
    cairo_matrix_init(&m, sx, 0, 0, -sy, -rect.x() * sx, rect.max_y() * sy);
  else
    cairo_matrix_init(&m, sx, 0, 0, sy, -rect.x() * sx, -rect.y() * sy);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(surface);
  cairo_pattern_set_matrix(p, &m);
  // Padding repeats the edge pixels, so smoothing does not fade the border into transparency.
  cairo_pattern_set_extend(p, how.tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  if (!how.smooth)
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  else if (how.best)
    cairo_pattern_set_filter(p, CAIRO_FILTER_BEST);
  PathAside aside(cr_);
  // When tiling, rect gives only the size and place of one tile; the tiles fill the clip.
  if (how.tile) {
    NoteClip();
    Painted(false, [&] {
      cairo_set_source(cr_, p);
      cairo_paint(cr_);
    });
  } else {
    cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
    NotePath(false, false);
    // Reads the current path, so the rectangle has to be set by now. The surface stays with the
    // cache and must not be destroyed here.
    cairo_surface_t* resampled = how.best ? ResampledFor(src, image, m, p) : nullptr;
    if (resampled != nullptr) {
      // The filter's pixels are already on device pixels: copied through
      // the path's coverage and the clip with no filter.
      cairo_matrix_t user;
      cairo_get_matrix(cr_, &user);
      // The path is already held in device coordinates, so changing the matrix does not move it.
      cairo_identity_matrix(cr_);
      cairo_set_source_surface(cr_, resampled, 0, 0);
      cairo_fill_preserve(cr_);
      cairo_set_matrix(cr_, &user);
    } else {
      Painted(false, [&] {
        cairo_set_source(cr_, p);
        cairo_fill_preserve(cr_);
      });
    }
  }
  cairo_pattern_destroy(p);
  if (part) cairo_surface_destroy(part);
}

// Returns the image as already filtered for the current path, from the cache or made now, or null
// when the caller has to draw the usual way. A repeated draw at the same place then skips the
// costly filter.
cairo_surface_t* CairoContext::ResampledFor(const Rect& src, const RetainedImage& image,
                                           const cairo_matrix_t& pattern_matrix, cairo_pattern_t* pattern) {
  // Only straight onto an image surface's own pixels: no group (shadow,
  // alpha), no device offset or scale, a plain blend.
  if (state_.shadow.active() || state_.alpha < 1) return nullptr;
  if (cairo_get_operator(cr_) != CAIRO_OPERATOR_OVER) return nullptr;
  cairo_surface_t* target = cairo_get_group_target(cr_);
  if (target != cairo_get_target(cr_) || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return nullptr;
  double ox, oy, dsx, dsy;
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_surface_get_device_scale(target, &dsx, &dsy);
  if (ox != 0 || oy != 0 || dsx != 1 || dsy != 1) return nullptr;
  cairo_matrix_t device;
  cairo_get_matrix(cr_, &device);
  // The pixels the draw composites, found as cairo finds them (the path's
  // fixed-point box rounded out, within the clip and the surface): the
  // filter's phase is set from their centre, so the copy is made over the
  // same box.
  double px0, py0, px1, py1, cx0, cy0, cx1, cy1;
  // With the identity matrix cairo reports the extents in device pixels. The real matrix is put
  // back before any return.
  cairo_identity_matrix(cr_);
  cairo_path_extents(cr_, &px0, &py0, &px1, &py1);
  cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
  cairo_set_matrix(cr_, &device);
  const int x0 = std::max({0, int(std::floor(px0)), int(std::floor(cx0))});
  const int y0 = std::max({0, int(std::floor(py0)), int(std::floor(cy0))});
  const int x1 = std::min({cairo_image_surface_get_width(target), int(std::ceil(px1)), int(std::ceil(cx1))});
  const int y1 = std::min({cairo_image_surface_get_height(target), int(std::ceil(py1)), int(std::ceil(cy1))});
  // Nothing visible; the caller's ordinary draw then does nothing either.
  if (x0 >= x1 || y0 >= y1) return nullptr;
  const double d[6] = {device.xx, device.yx, device.xy, device.yy, device.x0, device.y0};
  const double box[4] = {double(x0), double(y0), double(x1), double(y1)};
  const double m[6] = {pattern_matrix.xx, pattern_matrix.yx, pattern_matrix.xy,
                       pattern_matrix.yy, pattern_matrix.x0, pattern_matrix.y0};
  const double source[4] = {src.x(), src.y(), src.width(), src.height()};
  cairo_surface_t* in = image.impl()->surface;
  // The bytes are read directly below, so pending drawing must reach them first.
  cairo_surface_flush(in);
  const auto same_pixels = [&](const RetainedImage& kept) {
    if (kept.impl() == image.impl()) return true;
    // A different image object with equal bytes also matches, so a picture that is rebuilt for
    // each redraw still hits the cache.
    if (kept.width() != image.width() || kept.height() != image.height()) return false;
    cairo_surface_t* k = kept.impl()->surface;
    const int stride = cairo_image_surface_get_stride(in);
    if (cairo_image_surface_get_stride(k) != stride) return false;
    return std::equal(cairo_image_surface_get_data(in),
                      cairo_image_surface_get_data(in) + size_t(stride) * image.height(),
                      cairo_image_surface_get_data(k));
  };
  for (size_t i = 0; i < resampled_.size(); ++i) {
    Resampled& r = resampled_[i];
    // The pixel comparison stands last because it may read the whole image; it runs only when all
    // the numbers agree.
    if (r.target != target || !std::equal(d, d + 6, r.device) || !std::equal(box, box + 4, r.rect) ||
        !std::equal(m, m + 6, r.pattern) || !std::equal(source, source + 4, r.source) || !same_pixels(r.image))
      continue;
    // Moves the hit to the front and the ones before it back by one: A B C with a hit on C becomes
    // C A B. So the last entry is the one unused for longest. r now names another entry, hence
    // front().
    std::rotate(resampled_.begin(), resampled_.begin() + i, resampled_.begin() + i + 1);
    return resampled_.front().pixels;
  }
  // The filter run once over the box, its pixels kept from device (0, 0)
  // so the pattern meets each pixel with the same numbers as on the target.
  cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1, y1);
  if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(pixels);
    return nullptr;
  }
  cairo_t* c = cairo_create(pixels);
  // Cairo ties a source to the matrix in force when it is set. The device matrix is therefore set
  // first, and the identity after it serves only the rectangle, which is in device pixels.
  cairo_set_matrix(c, &device);
  cairo_set_source(c, pattern);
  cairo_identity_matrix(c);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(c, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(c);
  cairo_destroy(c);
  cairo_surface_flush(pixels);
  // Makes room before the insert, so the cache does not pass kResampledKept entries.
  if (resampled_.size() == kResampledKept) {
    cairo_surface_destroy(resampled_.back().pixels);
    resampled_.pop_back();
  }
  Resampled r;
  // Keeping the image alive also keeps its impl's address from being reused, which the pointer
  // comparison above relies on.
  r.image = image;
  std::copy(d, d + 6, r.device);
  std::copy(box, box + 4, r.rect);
  std::copy(m, m + 6, r.pattern);
  std::copy(source, source + 4, r.source);
  // Kept only to be compared; no reference is taken.
  r.target = target;
  r.pixels = pixels;
  resampled_.insert(resampled_.begin(), r);
  return pixels;
}

// glyphs points to count cairo_glyph_t, with positions relative to origin and y down. The origin
// is the start of the baseline.
void CairoContext::GlyphsAt(Point origin, const FontFace& face, double size, const void* glyphs,
                            int count, const Color& color, bool underline, double width) {
  PathAside aside(cr_);
  cairo_save(cr_);
  cairo_translate(cr_, origin.x, origin.y);
  // In a y-up space glyphs would stand on their heads; flipping about the baseline makes y run
  // down in both cases.
  if (IsMirrored(cr_)) cairo_scale(cr_, 1, -1);
  cairo_set_font_face(cr_, face.impl()->face);
  // NaN fails both comparisons and so also becomes 12.
  cairo_set_font_size(cr_, size > 0 && size < 4096 ? size : 12);
  NoteClip();
  Painted(true, [&] {
    UseColor(color);
    cairo_show_glyphs(cr_, static_cast<const cairo_glyph_t*>(glyphs), count);
    if (underline && width > 0) {
      const double t = face.impl()->underline_thickness * size;
      // The position is a fraction of the size, negative below the baseline, and marks the line's
      // middle. Position -0.1, thickness 0.05 and size 20 give t = 1 and a top at 2 - 0.5 = 1.5.
      cairo_rectangle(cr_, 0, -face.impl()->underline_position * size - t / 2, width, t);
      cairo_fill(cr_);
    }
  });
  cairo_restore(cr_);
}

void CairoContext::DrawText(std::string_view utf8, Point origin, const Font& font,
                            const Color& color, bool underline) {
  if (utf8.empty()) return;
  if (!checks::Finite(origin) || !checks::Finite(color)) return (void)Refuse("non-finite text");
  if (font.face) {
    // The loop steps by lead bytes and trusts them, so malformed input must be made valid before
    // it.
    const std::string text = pango_support::ValidUtf8(utf8);
    std::vector<cairo_glyph_t> glyphs;
    double x = 0;
    for (const char* c = text.c_str(); *c; c = g_utf8_next_char(c)) {
      const uint32_t g = font.face->GlyphIndex(g_utf8_get_char(c));
      glyphs.push_back({g, x, 0});
      // Each character advances by its own width alone, with no kerning or shaping. The final x is
      // the text's width, which becomes the underline's length.
      x += font.face->Width(std::string_view(c, size_t(g_utf8_next_char(c) - c)), font.size);
    }
    GlyphsAt(origin, *font.face, font.size, glyphs.data(), int(glyphs.size()), color, underline, x);
    return;
  }
  DrawTextLayout(TextLayout(utf8, font, underline), origin, color);
}

void CairoContext::DrawTextLayout(const TextLayout& layout, Point origin, const Color& color) {
  if (layout.empty() || layout.text().empty()) return;
  if (!checks::Finite(origin) || !checks::Finite(color)) return (void)Refuse("non-finite text");
  // DrawText takes its face branch for such a font and does not come back here, so the two do not
  // call each other endlessly.
  if (layout.font().face) return DrawText(layout.text(), origin, layout.font(), color,
                                          layout.underline());
  PathAside aside(cr_);
  cairo_save(cr_);
  cairo_translate(cr_, origin.x, origin.y);
  if (IsMirrored(cr_)) cairo_scale(cr_, 1, -1);
  // Pango places a layout by its top left corner. Moving up by the baseline's depth puts the first
  // baseline on origin.
  cairo_move_to(cr_, 0, -layout.impl()->baseline);
  NoteClip();
  Painted(true, [&] {
    UseColor(color);
    pango_cairo_show_layout(cr_, layout.impl()->layout);
  });
  cairo_restore(cr_);
}

void CairoContext::DrawGlyphs(const GlyphRun& run, Point origin, const Color& color) {
  if (!run.face || run.glyphs.empty()) return;
  if (!checks::Finite(origin) || !checks::Finite(color) || !std::isfinite(run.size))
    return (void)Refuse("non-finite glyphs");
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(run.glyphs.size());
  for (const GlyphRun::Glyph& g : run.glyphs) {
    // Checked while collecting, so a single bad position refuses the run before anything is drawn.
    if (!checks::Finite(g.position)) return (void)Refuse("non-finite glyphs");
    // Run positions have y up while GlyphsAt wants it down: a glyph raised by 5 goes in as -5.
    glyphs.push_back({g.index, g.position.x, -g.position.y});
  }
  GlyphsAt(origin, *run.face, run.size, glyphs.data(), int(glyphs.size()), color, false, 0);
}

void CairoContext::DrawPdfPage(const PdfDocument& doc, int page, const Rect& rect) {
  if (!checks::Finite(rect)) return (void)Refuse("non-finite rectangle");
  const Size size = doc.PageSize(page);
  // The negated tests turn away a NaN page size as well as zero.
  if (rect.IsEmpty() || !(size.width > 0) || !(size.height > 0)) return;
  if (const char* why = checks::Placement(rect, size.width, size.height)) return (void)Refuse(why);
  PathAside aside(cr_);
  cairo_save(cr_);
  // The clip to rect follows before Painted, so even a shadow stays inside it and rect is enough
  // to note here. It is noted while the caller's transform still holds.
  NoteUserBox(rect.x(), rect.y(), rect.max_x(), rect.max_y(), 0);
  cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(cr_);
  // The page's own space runs from its top left, y down.
  if (IsMirrored(cr_)) {
    cairo_translate(cr_, rect.x(), rect.max_y());
    // A 600 x 800 page in a 300 x 400 rect scales by 0.5 and -0.5 from the rect's top left, so
    // page y 800 lands on the rect's min y.
    cairo_scale(cr_, rect.width() / size.width, -rect.height() / size.height);
  } else {
    cairo_translate(cr_, rect.x(), rect.y());
    cairo_scale(cr_, rect.width() / size.width, rect.height() / size.height);
  }
  // The page brings its own colours, so the state's alpha can reach it only through a group.
  Painted(false, [&] { doc.RenderPage(page, cr_); });
  cairo_restore(cr_);
}

}  // namespace platform::gfx

/*
 * Turns each accepted drawing call into a log entry that can be compared field by field or as
 * text. A call is checked first, then updates the running graphics state, and then goes through
 * Record, which copies that state into a new entry; the caller fills in what is particular to that
 * operation. Refusal comes before state or log is touched, so a refused call leaves both as they
 * were. Save and Restore keep a stack of whole states, while the bounds of the path under
 * construction lie outside that stack. The text helpers at the top serve ToString, which Log joins
 * line by line.
 */
#include "platform/gfx/recording_context.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "platform/gfx/checks.h"
#include "platform/gfx/pdf.h"

namespace platform::gfx {

namespace {

// These names begin the lines of Log, so changing one changes the text that any comparison with a
// log sees. The switch has no default, which lets a compiler warn when a new kind lacks a name; a
// value outside the enum falls through to "?".
const char* KindName(RecordingContext::OpKind k) {
  using K = RecordingContext::OpKind;
  switch (k) {
    case K::kSave: return "save";
    case K::kRestore: return "restore";
    case K::kConcatTransform: return "concat";
    case K::kSetFillColor: return "fill-color";
    case K::kSetStrokeColor: return "stroke-color";
    case K::kSetFillPattern: return "fill-pattern";
    case K::kSetLineWidth: return "line-width";
    case K::kSetLineCap: return "line-cap";
    case K::kSetLineJoin: return "line-join";
    case K::kSetMiterLimit: return "miter-limit";
    case K::kSetLineDash: return "dash";
    case K::kSetAlpha: return "alpha";
    case K::kSetBlendMode: return "blend";
    case K::kSetShadow: return "shadow";
    case K::kSetAntialias: return "antialias";
    case K::kBeginPath: return "begin-path";
    case K::kMoveTo: return "move-to";
    case K::kLineTo: return "line-to";
    case K::kCurveTo: return "curve-to";
    case K::kAddRect: return "add-rect";
    case K::kClosePath: return "close-path";
    case K::kFillPath: return "fill-path";
    case K::kStrokePath: return "stroke-path";
    case K::kClipToPath: return "clip-path";
    case K::kFillRect: return "fill-rect";
    case K::kStrokeRect: return "stroke-rect";
    case K::kClipToRect: return "clip-rect";
    case K::kClipToRects: return "clip-rects";
    case K::kLinearGradient: return "linear-gradient";
    case K::kRadialGradient: return "radial-gradient";
    case K::kMeshGradient: return "mesh-gradient";
    case K::kDrawImage: return "image";
    case K::kDrawText: return "text";
    case K::kDrawTextLayout: return "text-layout";
    case K::kDrawGlyphs: return "glyphs";
    case K::kDrawPdfPage: return "pdf-page";
    case K::kSetStrokePattern: return "stroke-pattern";
  }
  return "?";
}

const char* BlendName(BlendMode m) {
  // Looked up by the numeric value of the mode, so the names must stay in the order of the
  // BlendMode enumerators. The table has 20 entries: 19 gives "plus-lighter", and 20 or more gives
  // "?" through the bound check below.
  static const char* const kNames[] = {
      "normal", "multiply", "screen", "overlay", "darken", "lighten", "color-dodge",
      "color-burn", "hard-light", "soft-light", "difference", "exclusion", "hue", "saturation",
      "color", "luminosity", "clear", "copy", "xor", "plus-lighter"};
  const size_t i = size_t(m);
  return i < std::size(kNames) ? kNames[i] : "?";
}

std::string Num(double v) {
  char buf[32];
  // %g keeps six significant digits and drops trailing zeros: 2.0 prints as "2", and 1234567 as
  // "1.23457e+06". Values that differ only beyond that, such as 100000 and 100000.4, read the same
  // in the log, so exact checks need the fields of the op. Even the longest such result fits the
  // buffer.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Built by appending: GCC 12 warns falsely on literal + string chains.
std::string Cat(std::initializer_list<std::string_view> parts) {
  // The views may point into temporary strings such as those from Num, which live until the end of
  // the caller's full expression. The text must therefore be copied here, and no view kept.
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

std::string PointText(Point p) { return Cat({Num(p.x), ",", Num(p.y)}); }

std::string RectText(const Rect& r) {
  // Origin first, then size, not the far corner: a rectangle at 1,2 that is 3 wide and 4 high
  // reads "(1,2 3x4)".
  return Cat({"(", Num(r.x()), ",", Num(r.y()), " ", Num(r.width()), "x", Num(r.height()), ")"});
}

std::string ColorText(const Color& c) {
  return Cat({"rgba(", Num(c.r), ",", Num(c.g), ",", Num(c.b), ",", Num(c.a), ")"});
}

std::string StopsText(const Gradient& g) {
  std::string s;
  // Stops are written in their stored order, each as offset and colour, with a leading space so
  // the result can be appended straight after the points. A gradient without stops or extension
  // adds nothing.
  for (const GradientStop& st : g.stops)
    s += Cat({" ", Num(st.offset), ":", ColorText(st.color)});
  if (g.extend_start) s += " extend-start";
  if (g.extend_end) s += " extend-end";
  return s;
}

std::string FontText(const Font& font) {
  // The "face:" prefix tells a font loaded as a face from one asked for by family name, even when
  // both names are the same. When a face is present its own family wins and font.family is not
  // printed.
  return Cat({font.face ? "face:" : "", font.face ? font.face->family() : font.family, " ",
              Num(font.size), font.bold ? " bold" : "", font.italic ? " italic" : ""});
}

}  // namespace

std::string RecordingContext::Op::ToString() const {
  using K = OpKind;
  // Kinds without a case of their own below, such as save, close-path and stroke-path, are logged
  // by name alone. This includes concat, whose matrix must be read from the op's transform field.
  std::string s = KindName(kind);
  switch (kind) {
    case K::kFillRect: case K::kStrokeRect: case K::kClipToRect: case K::kAddRect:
      s += Cat({" ", RectText(rect)});
      break;
    case K::kClipToRects:
      for (const Rect& r : rects) s += Cat({" ", RectText(r)});
      break;
    case K::kMoveTo: case K::kLineTo: case K::kCurveTo:
      for (const Point& p : points) s += Cat({" ", PointText(p)});
      break;
    case K::kSetFillColor: case K::kSetStrokeColor:
      s += Cat({" ", ColorText(color)});
      break;
    case K::kSetFillPattern: case K::kSetStrokePattern:
      // Only the size of the pattern cell is kept in the op, so two cells of equal size with
      // different pixels log the same.
      s += Cat({" ", std::to_string(image_width), "x", std::to_string(image_height)});
      break;
    case K::kSetLineWidth:
      s += Cat({" ", Num(line_width)});
      break;
    case K::kSetLineCap:
      s += paint.cap == LineCap::kRound    ? " round"
           : paint.cap == LineCap::kSquare ? " square"
                                           : " butt";
      break;
    case K::kSetLineJoin:
      s += paint.join == LineJoin::kRound    ? " round"
           : paint.join == LineJoin::kBevel ? " bevel"
                                            : " miter";
      break;
    case K::kSetMiterLimit:
      s += Cat({" ", Num(paint.miter_limit)});
      break;
    case K::kSetLineDash:
      for (double v : paint.dash) s += Cat({" ", Num(v)});
      // The phase is written even when there are no dash lengths, so a solid line set with phase 0
      // reads "dash phase 0".
      s += Cat({" phase ", Num(paint.dash_phase)});
      break;
    case K::kSetAlpha:
      s += Cat({" ", Num(paint.alpha)});
      break;
    case K::kSetBlendMode:
      s += Cat({" ", BlendName(paint.blend)});
      break;
    case K::kSetShadow:
      s += Cat({" ", Num(paint.shadow.offset.width), ",", Num(paint.shadow.offset.height),
                " blur ", Num(paint.shadow.blur), " ", ColorText(paint.shadow.color)});
      break;
    case K::kSetAntialias:
      s += paint.antialias ? " on" : " off";
      break;
    case K::kFillPath: case K::kClipToPath:
      // The winding rule is the default and is left unsaid; only even-odd shows in the log.
      if (rule == FillRule::kEvenOdd) s += " even-odd";
      break;
    case K::kLinearGradient:
      // Indexes two points without a check, relying on DrawLinearGradient having stored start and
      // end. An op of this kind made in another way must do the same; the radial case needs two
      // radii in values as well.
      s += Cat({" ", PointText(points[0]), " to ", PointText(points[1]), StopsText(gradient)});
      break;
    case K::kRadialGradient:
      s += Cat({" ", PointText(points[0]), " r", Num(values[0]), " to ", PointText(points[1]),
                " r", Num(values[1]), StopsText(gradient)});
      break;
    case K::kMeshGradient:
      // Each patch gets its own brackets, with every corner joined to the colour at the same
      // index.
      for (const MeshPatch& p : mesh) {
        s += " [";
        for (size_t i = 0; i < p.corners.size(); ++i)
          s += Cat({i ? " " : "", PointText(p.corners[i]), ":", ColorText(p.colors[i])});
        s += "]";
      }
      break;
    case K::kDrawImage:
      s += Cat({" ", RectText(rect), " ", std::to_string(image_width), "x",
                std::to_string(image_height)});
      // An empty source stands for the whole image, so it is left out. The flags that follow are
      // written only where they are set, except smooth, where it is the absence that shows, as
      // "nearest".
      if (!image_draw.source.IsEmpty()) s += Cat({" from ", RectText(image_draw.source)});
      if (image_draw.follow_transform) s += " follow-transform";
      if (!image_draw.smooth) s += " nearest";
      if (image_draw.best) s += " best";
      if (image_draw.tile) s += " tile";
      break;
    case K::kDrawText: case K::kDrawTextLayout:
      // The text goes in as it is, without escaping, so a quote or line break inside it appears
      // unchanged and can split the log line.
      s += Cat({" \"", text, "\" at ", PointText(points[0]), " ", FontText(font),
                underline ? " underline" : "", " ", ColorText(color)});
      break;
    case K::kDrawGlyphs:
      s += Cat({" at ", PointText(points[0]), " ", FontText(font)});
      for (const GlyphRun::Glyph& g : glyphs)
        s += Cat({" ", std::to_string(g.index), "@", PointText(g.position)});
      s += Cat({" ", ColorText(color)});
      break;
    case K::kDrawPdfPage:
      s += Cat({" ", std::to_string(page), " ", RectText(rect)});
      break;
    default:
      break;
  }
  return s;
}

// The rest of the state starts from its defaults: black colours and a line width of 1.
RecordingContext::RecordingContext(Rect device_bounds) { state_.device_clip = device_bounds; }

RecordingContext::Op& RecordingContext::Record(OpKind kind) {
  // The reference points into the vector and is good only until the next Record, which may move
  // the entries. Callers fill in their fields at once and don't hold on to it.
  Op& op = ops_.emplace_back();
  op.kind = kind;
  // Copied by value, so later changes of state don't reach back into the log. Because setters
  // change the state before they call Record, their own op already shows the new value.
  op.transform = state_.transform;
  op.line_width = state_.line_width;
  op.paint = state_.paint;
  op.clip = state_.device_clip;
  return op;
}

AffineTransform RecordingContext::CurrentTransform() const { return state_.transform; }

std::vector<RecordingContext::Op> RecordingContext::OpsOfKind(OpKind kind) const {
  std::vector<Op> out;
  // The matches are copied out, so unlike references into ops() they survive further recording and
  // Clear.
  for (const Op& op : ops_)
    if (op.kind == kind) out.push_back(op);
  return out;
}

std::vector<std::string> RecordingContext::Texts() const {
  std::vector<std::string> out;
  // Glyph runs carry indices instead of characters and so don't appear here.
  for (const Op& op : ops_)
    if (op.kind == OpKind::kDrawText || op.kind == OpKind::kDrawTextLayout)
      out.push_back(op.text);
  return out;
}

std::string RecordingContext::Log() const {
  std::string out;
  for (const Op& op : ops_) out += op.ToString() + "\n";
  return out;
}

void RecordingContext::Save() {
  Record(OpKind::kSave);
  saved_.push_back(state_);
}

void RecordingContext::Restore() {
  // A Restore without a matching Save changes nothing and isn't logged either, so save and restore
  // ops in the log pair up unless Clear came between them.
  if (saved_.empty()) return;
  // Logged before the state goes back, so this op shows the settings being left; the next op is
  // the first to show the restored ones.
  Record(OpKind::kRestore);
  state_ = saved_.back();
  saved_.pop_back();
}

bool RecordingContext::Transform(const AffineTransform& t) {
  // The check gets both the current matrix and the new one, and answers a reason for refusal or
  // null when all is well. The other checks that yield a reason work in the same way.
  if (const char* why = checks::Transform(state_.transform, t)) return Refuse(why);
  state_.transform = state_.transform.Concat(t);
  // Recorded after the change, so the op holds the combined matrix and not just the step that was
  // asked for. Translate, Scale and Rotate all end here and log as concat, with no trace of which
  // was called.
  Record(OpKind::kConcatTransform);
  return true;
}

void RecordingContext::Translate(double dx, double dy) {
  Transform(AffineTransform::Translation(dx, dy));
}
void RecordingContext::Scale(double sx, double sy) { Transform(AffineTransform::Scaling(sx, sy)); }
void RecordingContext::Rotate(double radians) { Transform(AffineTransform::Rotation(radians)); }
void RecordingContext::ConcatTransform(const AffineTransform& t) { Transform(t); }

void RecordingContext::SetFillColor(const Color& c) {
  if (!checks::Finite(c)) return (void)Refuse("non-finite colour");
  state_.fill = c;
  // A plain colour replaces a pattern in force, so the flag must be cleared or later fills would
  // still be logged as patterned.
  state_.paint.fill_pattern = false;
  Record(OpKind::kSetFillColor).color = c;
}

void RecordingContext::SetStrokeColor(const Color& c) {
  if (!checks::Finite(c)) return (void)Refuse("non-finite colour");
  state_.stroke = c;
  state_.paint.stroke_pattern = false;
  Record(OpKind::kSetStrokeColor).color = c;
}

void RecordingContext::SetFillPattern(const RetainedImage& cell) {
  // The fill colour stays in the state under the pattern. An empty cell clears the flag, and fills
  // count as plain colour again.
  state_.paint.fill_pattern = !cell.empty();
  Op& op = Record(OpKind::kSetFillPattern);
  op.image_width = cell.width();
  op.image_height = cell.height();
}

void RecordingContext::SetStrokePattern(const RetainedImage& cell) {
  state_.paint.stroke_pattern = !cell.empty();
  Op& op = Record(OpKind::kSetStrokePattern);
  op.image_width = cell.width();
  op.image_height = cell.height();
}

// Carried in the paint of the ops that follow, not logged as an op.
void RecordingContext::AnchorPatterns() {
  // Takes the device position of the user-space origin at this moment. Later transforms don't move
  // it; it stays until the next call here or until Restore brings back an older one.
  state_.paint.pattern_origin = {state_.transform.tx, state_.transform.ty};
}

void RecordingContext::SetLineWidth(double width) {
  // Zero is allowed; only negative and non-finite widths are refused.
  if (!std::isfinite(width) || width < 0) return (void)Refuse("bad line width");
  state_.line_width = width;
  Record(OpKind::kSetLineWidth);
}

void RecordingContext::SetLineCap(LineCap cap) {
  state_.paint.cap = cap;
  Record(OpKind::kSetLineCap);
}

void RecordingContext::SetLineJoin(LineJoin join) {
  state_.paint.join = join;
  Record(OpKind::kSetLineJoin);
}

void RecordingContext::SetMiterLimit(double limit) {
  if (!std::isfinite(limit)) return (void)Refuse("non-finite miter limit");
  // Limits below 1 are raised to 1, so 0.5 is logged as 1. The finite test has to come first,
  // since std::max would hand a NaN through.
  state_.paint.miter_limit = std::max(limit, 1.0);
  Record(OpKind::kSetMiterLimit);
}

void RecordingContext::SetLineDash(std::span<const double> lengths, double phase) {
  if (const char* why = checks::Dash(lengths, phase)) return (void)Refuse(why);
  state_.paint.dash.assign(lengths.begin(), lengths.end());
  state_.paint.dash_phase = phase;
  Record(OpKind::kSetLineDash);
}

void RecordingContext::SetAlpha(double alpha) {
  if (!std::isfinite(alpha)) return (void)Refuse("non-finite alpha");
  // Out-of-range values are clamped and logged as clamped: 1.5 becomes 1 and -0.2 becomes 0.
  // Infinity is refused above instead of being clamped.
  state_.paint.alpha = std::clamp(alpha, 0.0, 1.0);
  Record(OpKind::kSetAlpha);
}

void RecordingContext::SetBlendMode(BlendMode mode) {
  state_.paint.blend = mode;
  Record(OpKind::kSetBlendMode);
}

void RecordingContext::SetShadow(const Shadow& shadow) {
  if (const char* why = checks::ShadowValues(shadow)) return (void)Refuse(why);
  state_.paint.shadow = shadow;
  Record(OpKind::kSetShadow);
}

void RecordingContext::SetAntialias(bool on) {
  state_.paint.antialias = on;
  Record(OpKind::kSetAntialias);
}

void RecordingContext::BeginPath() {
  path_device_bounds_ = Rect();
  Record(OpKind::kBeginPath);
}

void RecordingContext::AddToPath(Point p) {
  // Union ignores empty rectangles, so a bare point would add nothing to the bounds. A tiny square
  // gives it some extent, and a purely horizontal or vertical line still gets bounds that aren't
  // empty.
  const Rect dot(p, Size{1e-9, 1e-9});
  // Transformed as the point is added, so a later change of transform doesn't move the part of the
  // path already built.
  path_device_bounds_ = path_device_bounds_.Union(state_.transform.Apply(dot));
}

void RecordingContext::MoveTo(Point p) {
  if (!checks::Finite(p)) return (void)Refuse("non-finite point");
  AddToPath(p);
  Record(OpKind::kMoveTo).points = {p};
}

void RecordingContext::LineTo(Point p) {
  if (!checks::Finite(p)) return (void)Refuse("non-finite point");
  AddToPath(p);
  Record(OpKind::kLineTo).points = {p};
}

void RecordingContext::CurveTo(Point c1, Point c2, Point e) {
  if (!checks::Finite(c1) || !checks::Finite(c2) || !checks::Finite(e))
    return (void)Refuse("non-finite point");
  // The control points count as well. A curve of this kind stays within the hull of its four
  // points, so the bounds cover it but may be larger than the curve itself.
  for (Point p : {c1, c2, e}) AddToPath(p);
  Record(OpKind::kCurveTo).points = {c1, c2, e};
}

void RecordingContext::AddRect(const Rect& r) {
  if (!checks::Finite(r)) return (void)Refuse("non-finite rectangle");
  path_device_bounds_ = path_device_bounds_.Union(state_.transform.Apply(r));
  Record(OpKind::kAddRect).rect = r;
}

void RecordingContext::ClosePath() { Record(OpKind::kClosePath); }

void RecordingContext::FillPath(FillRule rule) {
  Op& op = Record(OpKind::kFillPath);
  // The colour is stored even when a pattern is in force; paint.fill_pattern in the same op tells
  // whether it applies.
  op.color = state_.fill;
  op.rule = rule;
  // Filling uses up the path, as stroking and clipping do, so a ClipToPath right after it finds no
  // bounds.
  path_device_bounds_ = Rect();
}

void RecordingContext::StrokePath() {
  Record(OpKind::kStrokePath).color = state_.stroke;
  path_device_bounds_ = Rect();
}

void RecordingContext::ClipToPath(FillRule rule) {
  // The clip is kept as one device rectangle, so only the bounds of the path count here, not its
  // shape or the fill rule. With no path the bounds are empty and so is the clip from then on.
  state_.device_clip = state_.device_clip.Intersection(path_device_bounds_);
  Record(OpKind::kClipToPath).rule = rule;
  path_device_bounds_ = Rect();
}

void RecordingContext::FillRect(const Rect& r) {
  if (!checks::Finite(r)) return (void)Refuse("non-finite rectangle");
  Op& op = Record(OpKind::kFillRect);
  op.rect = r;
  op.color = state_.fill;
}

void RecordingContext::StrokeRect(const Rect& r) {
  if (!checks::Finite(r)) return (void)Refuse("non-finite rectangle");
  Op& op = Record(OpKind::kStrokeRect);
  op.rect = r;
  op.color = state_.stroke;
}

void RecordingContext::ClipToRect(const Rect& r) {
  if (!checks::Finite(r)) return (void)Refuse("non-finite rectangle");
  // Intersected before recording, so the op's clip field already includes this rectangle. Clips
  // only shrink; Restore is the way back to a larger one.
  state_.device_clip = state_.device_clip.Intersection(state_.transform.Apply(r));
  Record(OpKind::kClipToRect).rect = r;
}

void RecordingContext::ClipToRects(std::span<const Rect> rects) {
  // All rectangles are checked before any is used, so one bad entry refuses the whole call and
  // leaves the clip alone.
  for (const Rect& r : rects)
    if (!checks::Finite(r)) return (void)Refuse("non-finite rectangle");
  Rect bounds;
  // The clip becomes the box around all the rectangles, gaps included: with no transform, 0,0
  // 10x10 and 20,0 10x10 give 0,0 30x10. An empty list gives an empty clip. The op keeps the
  // separate rectangles in user space.
  for (const Rect& r : rects) bounds = bounds.Union(state_.transform.Apply(r));
  state_.device_clip = state_.device_clip.Intersection(bounds);
  Record(OpKind::kClipToRects).rects.assign(rects.begin(), rects.end());
}

Rect RecordingContext::ClipBoundingBox() const {
  // The clip is held in device space and taken back through the current transform, so the answer
  // changes with it: under a scale of 2, a device clip of 0,0 100x100 is answered as 0,0 50x50.
  return state_.transform.Inverted().Apply(state_.device_clip);
}

void RecordingContext::DrawLinearGradient(const Gradient& g, Point start, Point end) {
  if (const char* why = checks::Stops(g)) return (void)Refuse(why);
  if (!checks::Finite(start) || !checks::Finite(end)) return (void)Refuse("non-finite point");
  Op& op = Record(OpKind::kLinearGradient);
  op.gradient = g;
  op.points = {start, end};
}

void RecordingContext::DrawRadialGradient(const Gradient& g, Point c0, double r0, Point c1,
                                          double r1) {
  if (const char* why = checks::Stops(g)) return (void)Refuse(why);
  // Radii of zero pass, negative ones don't. The order of points and values stored below, start
  // circle first, is what ToString reads.
  if (!checks::Finite(c0) || !checks::Finite(c1) || !checks::Finite({r0, r1}) || r0 < 0 || r1 < 0)
    return (void)Refuse("bad radial gradient");
  Op& op = Record(OpKind::kRadialGradient);
  op.gradient = g;
  op.points = {c0, c1};
  op.values = {r0, r1};
}

void RecordingContext::DrawMeshGradient(std::span<const MeshPatch> patches) {
  if (const char* why = checks::Mesh(patches)) return (void)Refuse(why);
  Record(OpKind::kMeshGradient).mesh.assign(patches.begin(), patches.end());
}

void RecordingContext::RecordImage(const Rect& rect, int width, int height,
                                   const ImageDraw& how) {
  const Rect whole(0, 0, width, height);
  // The part of the source outside the image is cut off before the check: for a 100x50 image and
  // source 80,0 40x50, the check sees 20 by 50. The op still keeps the source as the caller gave
  // it.
  const Rect src = how.source.IsEmpty() ? whole : how.source.Intersection(whole);
  // With nothing to place, because the target is empty or the source misses the image, the check
  // is skipped, but the op is still logged.
  if (!src.IsEmpty() && !rect.IsEmpty())
    if (const char* why = checks::Placement(rect, src.width(), src.height()))
      return (void)Refuse(why);
  Op& op = Record(OpKind::kDrawImage);
  op.rect = rect;
  op.image_width = width;
  op.image_height = height;
  op.image_draw = how;
}

void RecordingContext::DrawImage(const Rect& rect, const Image& image) {
  RecordImage(rect, image.width(), image.height(), {});
}

void RecordingContext::DrawImage(const Rect& rect, const RetainedImage& image,
                                 const ImageDraw& how) {
  RecordImage(rect, image.width(), image.height(), how);
}

void RecordingContext::DrawText(std::string_view utf8, Point origin, const Font& font,
                                const Color& color, bool underline) {
  if (!checks::Finite(origin) || !checks::Finite(color)) return (void)Refuse("non-finite text");
  Op& op = Record(OpKind::kDrawText);
  op.text = std::string(utf8);
  op.points = {origin};
  op.font = font;
  op.color = color;
  op.underline = underline;
}

void RecordingContext::DrawTextLayout(const TextLayout& layout, Point origin, const Color& color) {
  if (!checks::Finite(origin) || !checks::Finite(color)) return (void)Refuse("non-finite text");
  Op& op = Record(OpKind::kDrawTextLayout);
  // The text comes from the layout, which has already put it through ValidUtf8, whereas DrawText
  // logs the bytes it was given.
  op.text = layout.text();
  op.points = {origin};
  op.font = layout.font();
  op.color = color;
  op.underline = layout.underline();
}

void RecordingContext::DrawGlyphs(const GlyphRun& run, Point origin, const Color& color) {
  if (!checks::Finite(origin) || !checks::Finite(color) || !std::isfinite(run.size))
    return (void)Refuse("non-finite glyphs");
  // One bad position refuses the whole run, so no partly recorded run gets into the log.
  for (const GlyphRun::Glyph& g : run.glyphs)
    if (!checks::Finite(g.position)) return (void)Refuse("non-finite glyphs");
  Op& op = Record(OpKind::kDrawGlyphs);
  op.points = {origin};
  op.font.face = run.face;
  // The run has a face and no family name, so any name a default Font brings is cleared and can't
  // show up in the log.
  op.font.family.clear();
  op.font.size = run.size;
  op.glyphs = run.glyphs;
  op.color = color;
}

void RecordingContext::DrawPdfPage(const PdfDocument& doc, int page, const Rect& rect) {
  if (!checks::Finite(rect)) return (void)Refuse("non-finite rectangle");
  const Size size = doc.PageSize(page);
  // A page size that isn't positive skips the placement check, but the op is logged with the page
  // number as asked for.
  if (!rect.IsEmpty() && size.width > 0 && size.height > 0)
    if (const char* why = checks::Placement(rect, size.width, size.height))
      return (void)Refuse(why);
  Op& op = Record(OpKind::kDrawPdfPage);
  op.page = page;
  op.rect = rect;
}

}  // namespace platform::gfx

#include "platform/gfx/recording_context.h"

#include <cstdio>

namespace platform::gfx {

namespace {

const char* KindName(RecordingContext::OpKind k) {
  using K = RecordingContext::OpKind;
  switch (k) {
    case K::kSave: return "save";
    case K::kRestore: return "restore";
    case K::kConcatTransform: return "concat";
    case K::kSetFillColor: return "fill-color";
    case K::kSetStrokeColor: return "stroke-color";
    case K::kSetLineWidth: return "line-width";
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
    case K::kDrawImage: return "image";
    case K::kDrawText: return "text";
  }
  return "?";
}

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string RectText(const Rect& r) {
  return "(" + Num(r.x()) + "," + Num(r.y()) + " " + Num(r.width()) + "x" + Num(r.height()) + ")";
}

std::string ColorText(const Color& c) {
  return "rgba(" + Num(c.r) + "," + Num(c.g) + "," + Num(c.b) + "," + Num(c.a) + ")";
}

}  // namespace

std::string RecordingContext::Op::ToString() const {
  using K = OpKind;
  std::string s = KindName(kind);
  switch (kind) {
    case K::kFillRect: case K::kStrokeRect: case K::kClipToRect: case K::kAddRect:
      s += " " + RectText(rect);
      break;
    case K::kMoveTo: case K::kLineTo: case K::kCurveTo:
      for (const Point& p : points) s += " " + Num(p.x) + "," + Num(p.y);
      break;
    case K::kSetFillColor: case K::kSetStrokeColor:
      s += " " + ColorText(color);
      break;
    case K::kSetLineWidth:
      s += " " + Num(line_width);
      break;
    case K::kDrawImage:
      s += " " + RectText(rect) + " " + std::to_string(image_width) + "x" +
           std::to_string(image_height);
      break;
    case K::kDrawText:
      s += " \"" + text + "\" at " + Num(points[0].x) + "," + Num(points[0].y) + " " +
           font.family + " " + Num(font.size) + (font.bold ? " bold" : "") +
           (font.italic ? " italic" : "") + (underline ? " underline" : "") + " " +
           ColorText(color);
      break;
    default:
      break;
  }
  return s;
}

RecordingContext::RecordingContext(Rect device_bounds) { state_.device_clip = device_bounds; }

RecordingContext::Op& RecordingContext::Log(OpKind kind) {
  Op& op = ops_.emplace_back();
  op.kind = kind;
  op.transform = state_.transform;
  op.line_width = state_.line_width;
  return op;
}

std::vector<RecordingContext::Op> RecordingContext::OpsOfKind(OpKind kind) const {
  std::vector<Op> out;
  for (const Op& op : ops_)
    if (op.kind == kind) out.push_back(op);
  return out;
}

std::vector<std::string> RecordingContext::Texts() const {
  std::vector<std::string> out;
  for (const Op& op : ops_)
    if (op.kind == OpKind::kDrawText) out.push_back(op.text);
  return out;
}

void RecordingContext::Save() {
  Log(OpKind::kSave);
  saved_.push_back(state_);
}

void RecordingContext::Restore() {
  if (saved_.empty()) return;
  Log(OpKind::kRestore);
  state_ = saved_.back();
  saved_.pop_back();
}

void RecordingContext::Translate(double dx, double dy) {
  ConcatTransform(AffineTransform::Translation(dx, dy));
}
void RecordingContext::Scale(double sx, double sy) {
  ConcatTransform(AffineTransform::Scaling(sx, sy));
}
void RecordingContext::Rotate(double radians) {
  ConcatTransform(AffineTransform::Rotation(radians));
}

void RecordingContext::ConcatTransform(const AffineTransform& t) {
  state_.transform = state_.transform.Concat(t);
  Log(OpKind::kConcatTransform);
}

void RecordingContext::SetFillColor(const Color& c) {
  state_.fill = c;
  Log(OpKind::kSetFillColor).color = c;
}

void RecordingContext::SetStrokeColor(const Color& c) {
  state_.stroke = c;
  Log(OpKind::kSetStrokeColor).color = c;
}

void RecordingContext::SetLineWidth(double width) {
  state_.line_width = width;
  Log(OpKind::kSetLineWidth);
}

void RecordingContext::BeginPath() {
  path_device_bounds_ = Rect();
  Log(OpKind::kBeginPath);
}

void RecordingContext::MoveTo(Point p) {
  path_device_bounds_ = path_device_bounds_.Union(state_.transform.Apply(Rect(p, Size{1e-9, 1e-9})));
  Log(OpKind::kMoveTo).points = {p};
}

void RecordingContext::LineTo(Point p) {
  path_device_bounds_ = path_device_bounds_.Union(state_.transform.Apply(Rect(p, Size{1e-9, 1e-9})));
  Log(OpKind::kLineTo).points = {p};
}

void RecordingContext::CurveTo(Point c1, Point c2, Point e) {
  for (Point p : {c1, c2, e})
    path_device_bounds_ = path_device_bounds_.Union(state_.transform.Apply(Rect(p, Size{1e-9, 1e-9})));
  Log(OpKind::kCurveTo).points = {c1, c2, e};
}

void RecordingContext::AddRect(const Rect& r) {
  path_device_bounds_ = path_device_bounds_.Union(state_.transform.Apply(r));
  Log(OpKind::kAddRect).rect = r;
}

void RecordingContext::ClosePath() { Log(OpKind::kClosePath); }

void RecordingContext::FillPath() {
  Log(OpKind::kFillPath).color = state_.fill;
  path_device_bounds_ = Rect();
}

void RecordingContext::StrokePath() {
  Log(OpKind::kStrokePath).color = state_.stroke;
  path_device_bounds_ = Rect();
}

void RecordingContext::ClipToPath() {
  state_.device_clip = state_.device_clip.Intersection(path_device_bounds_);
  Log(OpKind::kClipToPath);
  path_device_bounds_ = Rect();
}

void RecordingContext::FillRect(const Rect& r) {
  Op& op = Log(OpKind::kFillRect);
  op.rect = r;
  op.color = state_.fill;
}

void RecordingContext::StrokeRect(const Rect& r) {
  Op& op = Log(OpKind::kStrokeRect);
  op.rect = r;
  op.color = state_.stroke;
}

void RecordingContext::ClipToRect(const Rect& r) {
  state_.device_clip = state_.device_clip.Intersection(state_.transform.Apply(r));
  Log(OpKind::kClipToRect).rect = r;
}

Rect RecordingContext::ClipBoundingBox() const {
  return state_.transform.Inverted().Apply(state_.device_clip);
}

void RecordingContext::DrawImage(const Rect& rect, const Image& image) {
  Op& op = Log(OpKind::kDrawImage);
  op.rect = rect;
  op.image_width = image.width();
  op.image_height = image.height();
}

void RecordingContext::DrawText(std::string_view utf8, Point origin, const Font& font,
                                const Color& color, bool underline) {
  Op& op = Log(OpKind::kDrawText);
  op.text = std::string(utf8);
  op.points = {origin};
  op.font = font;
  op.color = color;
  op.underline = underline;
}

}  // namespace platform::gfx

// A context that draws nothing and logs every operation, with the current
// transform and paint settings at that moment, so tests can check drawing
// exactly. It keeps the graphics state itself (transform, colours, line
// style, alpha, blend mode, shadow, clip bounds) so CurrentTransform and
// ClipBoundingBox answer as a real context would, and refuses what the
// cairo backend refuses, so refused operations are not logged.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/context.h"

namespace platform::gfx {

class RecordingContext : public Context {
 public:
  enum class OpKind {
    kSave, kRestore, kConcatTransform, kSetFillColor, kSetStrokeColor, kSetFillPattern,
    kSetLineWidth, kSetLineCap, kSetLineJoin, kSetMiterLimit, kSetLineDash, kSetAlpha,
    kSetBlendMode, kSetShadow, kSetAntialias, kBeginPath, kMoveTo, kLineTo, kCurveTo, kAddRect, kClosePath,
    kFillPath, kStrokePath, kClipToPath, kFillRect, kStrokeRect, kClipToRect, kClipToRects,
    kLinearGradient, kRadialGradient, kMeshGradient, kDrawImage, kDrawText, kDrawTextLayout,
    kDrawGlyphs, kDrawPdfPage, kSetStrokePattern,
  };
  // The paint settings in force when an op ran.
  struct Paint {
    double alpha = 1;
    BlendMode blend = BlendMode::kNormal;
    Shadow shadow;
    bool fill_pattern = false;  // fills use a pattern, not the fill colour
    bool stroke_pattern = false;  // strokes use a pattern, not the stroke colour
    Point pattern_origin;  // device point where pattern cells start
    LineCap cap = LineCap::kButt;
    LineJoin join = LineJoin::kMiter;
    double miter_limit = 10;
    std::vector<double> dash;
    double dash_phase = 0;
    bool antialias = true;
  };
  struct Op {
    OpKind kind;
    AffineTransform transform;  // user to device when the op ran
    Paint paint;
    Rect rect;                  // rectangles, images, PDF pages
    std::vector<Rect> rects;    // ClipToRects
    std::vector<Point> points;  // path points; DrawText*, DrawGlyphs: the baseline origin;
                                // gradients: start and end (centres)
    std::vector<double> values; // radii; dash lengths then phase; alpha; miter limit
    Color color;                // the colour used (fill, stroke or text)
    double line_width = 1;
    FillRule rule = FillRule::kWinding;
    Gradient gradient;
    std::vector<MeshPatch> mesh;
    Font font;                  // DrawText, DrawTextLayout
    std::string text;           // DrawText, DrawTextLayout
    bool underline = false;     // DrawText, DrawTextLayout
    int image_width = 0, image_height = 0;  // DrawImage, SetFillPattern, SetStrokePattern
    ImageDraw image_draw;       // DrawImage
    std::vector<GlyphRun::Glyph> glyphs;  // DrawGlyphs
    int page = -1;              // DrawPdfPage
    Rect clip;                  // the device clip in force
    // Where a text baseline origin lands on the device.
    Point DeviceOrigin() const { return points.empty() ? Point{} : transform.Apply(points[0]); }
    std::string ToString() const;
  };

  // device_bounds is what ClipBoundingBox gives before any clip.
  explicit RecordingContext(Rect device_bounds = Rect(0, 0, 1e6, 1e6));

  const std::vector<Op>& ops() const { return ops_; }
  std::vector<Op> OpsOfKind(OpKind kind) const;
  // The texts of the DrawText and DrawTextLayout ops, in order.
  std::vector<std::string> Texts() const;
  // Every op's ToString, one a line.
  std::string Log() const;
  void Clear() { ops_.clear(); }

#include "platform/gfx/context_overrides.inc"

 private:
  struct State {
    AffineTransform transform;
    Color fill = Color::Black();
    Color stroke = Color::Black();
    double line_width = 1;
    Paint paint;
    Rect device_clip;
  };
  Op& Record(OpKind kind);
  bool Transform(const AffineTransform& t);
  void AddToPath(Point p);
  void RecordImage(const Rect& rect, int width, int height, const ImageDraw& how);

  std::vector<Op> ops_;
  State state_;
  std::vector<State> saved_;
  Rect path_device_bounds_;  // for ClipToPath
};

}  // namespace platform::gfx

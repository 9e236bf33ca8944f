// A context that draws nothing and logs every operation, with the current
// transform and paint settings at that moment, so tests can check drawing
// exactly. It keeps the graphics state itself (transform, colours, line
// width, clip bounds) so CurrentTransform and ClipBoundingBox answer as a
// real context would.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/context.h"

namespace platform::gfx {

class RecordingContext : public Context {
 public:
  enum class OpKind {
    kSave, kRestore, kConcatTransform, kSetFillColor, kSetStrokeColor, kSetLineWidth,
    kBeginPath, kMoveTo, kLineTo, kCurveTo, kAddRect, kClosePath, kFillPath, kStrokePath,
    kClipToPath, kFillRect, kStrokeRect, kClipToRect, kDrawImage, kDrawText,
  };
  struct Op {
    OpKind kind;
    AffineTransform transform;  // user to device when the op ran
    Rect rect;                  // rectangles, images
    std::vector<Point> points;  // MoveTo, LineTo, CurveTo; DrawText: the baseline origin
    Color color;                // the colour used (fill, stroke or text)
    double line_width = 1;
    Font font;                  // DrawText
    std::string text;           // DrawText
    bool underline = false;     // DrawText
    int image_width = 0, image_height = 0;  // DrawImage
    // Where a DrawText baseline origin lands on the device.
    Point DeviceOrigin() const { return points.empty() ? Point{} : transform.Apply(points[0]); }
    std::string ToString() const;
  };

  // device_bounds is what ClipBoundingBox gives before any clip.
  explicit RecordingContext(Rect device_bounds = Rect(0, 0, 1e6, 1e6));

  const std::vector<Op>& ops() const { return ops_; }
  std::vector<Op> OpsOfKind(OpKind kind) const;
  // The texts of the DrawText ops, in order.
  std::vector<std::string> Texts() const;
  void Clear() { ops_.clear(); }

  void Save() override;
  void Restore() override;
  void Translate(double dx, double dy) override;
  void Scale(double sx, double sy) override;
  void Rotate(double radians) override;
  void ConcatTransform(const AffineTransform& t) override;
  AffineTransform CurrentTransform() const override { return state_.transform; }
  void SetFillColor(const Color& c) override;
  void SetStrokeColor(const Color& c) override;
  void SetLineWidth(double width) override;
  void BeginPath() override;
  void MoveTo(Point p) override;
  void LineTo(Point p) override;
  void CurveTo(Point c1, Point c2, Point end) override;
  void AddRect(const Rect& r) override;
  void ClosePath() override;
  void FillPath() override;
  void StrokePath() override;
  void ClipToPath() override;
  void FillRect(const Rect& r) override;
  void StrokeRect(const Rect& r) override;
  void ClipToRect(const Rect& r) override;
  Rect ClipBoundingBox() const override;
  void DrawImage(const Rect& rect, const Image& image) override;
  void DrawText(std::string_view utf8, Point baseline_origin, const Font& font,
                const Color& color, bool underline = false) override;

 private:
  struct State {
    AffineTransform transform;
    Color fill = Color::Black();
    Color stroke = Color::Black();
    double line_width = 1;
    Rect device_clip;
  };
  Op& Log(OpKind kind);

  std::vector<Op> ops_;
  State state_;
  std::vector<State> saved_;
  Rect path_device_bounds_;  // for ClipToPath
};

}  // namespace platform::gfx

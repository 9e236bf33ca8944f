// Context over a cairo drawing context (any surface). Text goes through
// PangoCairo with metric hinting off, so drawn widths match TextMeasurer's
// Pango measurer. For the layer's own backends (bitmap contexts, window
// backends); the rest of the system sees only Context.
#pragma once

#include <vector>

#include "platform/gfx/context.h"

typedef struct _cairo cairo_t;

namespace platform::gfx {

class CairoContext : public Context {
 public:
  // Takes a reference on cr and keeps cr's current transform as the start.
  explicit CairoContext(cairo_t* cr);
  ~CairoContext() override;
  CairoContext(const CairoContext&) = delete;
  CairoContext& operator=(const CairoContext&) = delete;

  cairo_t* cairo() const { return cr_; }

  void Save() override;
  void Restore() override;
  void Translate(double dx, double dy) override;
  void Scale(double sx, double sy) override;
  void Rotate(double radians) override;
  void ConcatTransform(const AffineTransform& t) override;
  AffineTransform CurrentTransform() const override;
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
    Color fill = Color::Black();
    Color stroke = Color::Black();
  };
  void UseColor(const Color& c);

  cairo_t* cr_;
  State state_;
  std::vector<State> saved_;
};

}  // namespace platform::gfx

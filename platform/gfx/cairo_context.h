// Context over a cairo drawing context (any surface). Text goes through
// PangoCairo with metric hinting off, so drawn widths match TextMeasurer's
// Pango measurer; faces made from memory go to cairo's FreeType fonts. For
// the layer's own backends (bitmap contexts, PDF pages, window backends);
// the rest of the system sees only Context.
#pragma once

#include <vector>

#include "platform/gfx/context.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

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
  void SetFillPattern(const RetainedImage& cell) override;
  void SetStrokePattern(const RetainedImage& cell) override;
  void AnchorPatterns() override;
  void SetLineWidth(double width) override;
  void SetLineCap(LineCap cap) override;
  void SetLineJoin(LineJoin join) override;
  void SetMiterLimit(double limit) override;
  void SetLineDash(std::span<const double> lengths, double phase) override;
  void SetAlpha(double alpha) override;
  void SetBlendMode(BlendMode mode) override;
  void SetShadow(const Shadow& shadow) override;
  void SetAntialias(bool on) override;
  void BeginPath() override;
  void MoveTo(Point p) override;
  void LineTo(Point p) override;
  void CurveTo(Point c1, Point c2, Point end) override;
  void AddRect(const Rect& r) override;
  void ClosePath() override;
  void FillPath(FillRule rule = FillRule::kWinding) override;
  void StrokePath() override;
  void ClipToPath(FillRule rule = FillRule::kWinding) override;
  void FillRect(const Rect& r) override;
  void StrokeRect(const Rect& r) override;
  void ClipToRect(const Rect& r) override;
  void ClipToRects(std::span<const Rect> rects) override;
  Rect ClipBoundingBox() const override;
  void DrawLinearGradient(const Gradient& g, Point start, Point end) override;
  void DrawRadialGradient(const Gradient& g, Point start_center, double start_radius,
                          Point end_center, double end_radius) override;
  void DrawMeshGradient(std::span<const MeshPatch> patches) override;
  void DrawImage(const Rect& rect, const Image& image) override;
  void DrawImage(const Rect& rect, const RetainedImage& image, const ImageDraw& how = {}) override;
  void DrawText(std::string_view utf8, Point baseline_origin, const Font& font,
                const Color& color, bool underline = false) override;
  void DrawTextLayout(const TextLayout& layout, Point baseline_origin,
                      const Color& color) override;
  void DrawGlyphs(const GlyphRun& run, Point baseline_origin, const Color& color) override;
  void DrawPdfPage(const PdfDocument& doc, int page, const Rect& rect) override;

 private:
  struct State {
    Color fill = Color::Black();
    Color stroke = Color::Black();
    RetainedImage fill_pattern;  // used for fills when set
    RetainedImage stroke_pattern;  // used for strokes when set
    double alpha = 1;
    Shadow shadow;
    Point pattern_origin;  // device point where cells start
  };
  void UseColor(const Color& c);
  void UseFill();
  void UseStroke();
  // A cell tiled from the pattern origin as the source.
  void UseCell(const RetainedImage& cell);
  // Runs draw (which sets its source and paints) under the shadow and
  // alpha of the state. Sources that are not a plain colour need a group
  // for alpha; colours take it in UseColor.
  template <class Draw>
  void Painted(bool colour_source, Draw&& draw);
  void PaintShadow(cairo_pattern_t* group);
  void PaintSource(cairo_pattern_t* source);  // over the clip, with alpha
  bool CheckedTransform(const AffineTransform& t);
  void GlyphsAt(Point origin, const FontFace& face, double size, const void* glyphs, int count,
                const Color& color, bool underline, double width);

  cairo_t* cr_;
  State state_;
  std::vector<State> saved_;
};

}  // namespace platform::gfx

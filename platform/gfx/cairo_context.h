// Context over a cairo drawing context (any surface). Text goes through
// PangoCairo with metric hinting off, so drawn widths match TextMeasurer's
// Pango measurer; faces made from memory go to cairo's FreeType fonts. For
// the layer's own backends (bitmap contexts, PDF pages, window backends);
// the rest of the system sees only Context.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/context.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace platform::gfx {

// Whole device pixels [x0, x1) x [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  bool Contains(const PixelBox& b) const { return x0 <= b.x0 && y0 <= b.y0 && x1 >= b.x1 && y1 >= b.y1; }
  PixelBox Union(const PixelBox& b) const;
  int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * (y1 - y0); }
};

// The device pixels a context may have changed: a few boxes (they may
// overlap); past kBoxes a new box joins the one it grows least.
class DrawnBoxes {
 public:
  static constexpr size_t kBoxes = 8;
  void Add(const PixelBox& b);
  void Add(std::span<const PixelBox> boxes);
  void Clear() { count_ = 0; }
  std::span<const PixelBox> boxes() const { return {boxes_.data(), count_}; }

 private:
  std::array<PixelBox, kBoxes> boxes_{};
  size_t count_ = 0;
};

class CairoContext : public Context {
 public:
  // Takes a reference on cr and keeps cr's current transform as the start.
  explicit CairoContext(cairo_t* cr);
  ~CairoContext() override;
  CairoContext(const CairoContext&) = delete;
  CairoContext& operator=(const CairoContext&) = delete;

  cairo_t* cairo() const { return cr_; }
  // Whether drawing lays paint plainly over what is there: normal blend,
  // full alpha, no shadow.
  bool DrawsPlainOver() const;

#include "platform/gfx/context_overrides.inc"

 protected:
  // Set by a subclass that keeps a record of what each drawing call
  // changes (the call's device bounds within the clip).
  DrawnBoxes* drawn_record_ = nullptr;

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

  // The record's additions: the clip, or a user-space box within it,
  // widened by `grow` user units. Each is widened to whole pixels.
  bool Grouped(bool colour_source) const;
  void NoteClip();
  void NoteUserBox(double x0, double y0, double x1, double y1, double grow);
  void NotePath(bool stroke, bool colour_source);

  // A smooth-filtered image resampled once onto device pixels (the pixels
  // the filter gives, before any clip or coverage), kept for redraws of
  // the same image under the same transform into the same surface.
  struct Resampled {
    RetainedImage image;  // the source drawn (its pixels are compared)
    double device[6] = {};  // user space to device space
    double rect[4] = {};  // the device box composited
    double pattern[6] = {}, source[4] = {};
    cairo_surface_t* target = nullptr;
    cairo_surface_t* pixels = nullptr;  // ARGB32 from device (0, 0), owned
  };
  static constexpr size_t kResampledKept = 4;
  // The resampled pixels for a draw of image through pattern (whose matrix
  // is pattern_matrix) over the current path, made when none kept match;
  // null when the draw is to go through the filter itself.
  cairo_surface_t* ResampledFor(const Rect& src, const RetainedImage& image, const cairo_matrix_t& pattern_matrix,
                                cairo_pattern_t* pattern);

  cairo_t* cr_;
  std::vector<Resampled> resampled_;
  State state_;
  std::vector<State> saved_;
};

}  // namespace platform::gfx

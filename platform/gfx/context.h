// The drawing interface every view and drawing routine talks to. Two
// backends: CairoContext (real pixels) and RecordingContext (a log of every
// operation, so tests can compare drawing exactly).
//
// A context keeps a graphics state (transform, paint, line style, alpha,
// blend mode, shadow, clip) that Save/Restore push and pop. Coordinates are
// user space; the current transform maps them to device space. A bitmap
// context starts with its origin at the bottom left and y up; a view is
// handed a context already set to its own coordinates. Text is always drawn
// upright on the device, whichever way y runs, with its baseline starting at
// the point given.
//
// What would break the backend for good (a transform that cannot be
// inverted, non-finite numbers, a dash of no length) is refused: the
// operation is skipped, counted in refusals() and named in last_refusal(),
// and the context draws on.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/gfx/affine_transform.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/image.h"
#include "platform/gfx/paint.h"
#include "platform/gfx/point.h"
#include "platform/gfx/rect.h"
#include "platform/gfx/retained.h"

namespace platform::gfx {

class PdfDocument;

// How DrawImage places an image in its rectangle.
struct ImageDraw {
  // Part of the image to draw, in image pixels from its top left; empty:
  // the whole image.
  Rect source;
  // false: upright on the device whatever the transform. true: through the
  // current transform like any drawing (the top row at the rectangle's
  // max y), so a transform that flips mirrors the image.
  bool follow_transform = false;
  // false: nearest pixel when scaling (for pixel-exact copies).
  bool smooth = true;
  // true: the slowest, best filter when scaling (smooth stays true).
  bool best = false;
  // true: the image repeats from rect in every direction and paints the
  // whole clip, one copy per rect.
  bool tile = false;
};

class Context {
 public:
  virtual ~Context() = default;

  // Graphics state.
  virtual void Save() = 0;
  virtual void Restore() = 0;  // an unbalanced Restore does nothing

  // Transform (each new one applies before the current one).
  virtual void Translate(double dx, double dy) = 0;
  virtual void Scale(double sx, double sy) = 0;
  virtual void Rotate(double radians) = 0;
  virtual void ConcatTransform(const AffineTransform& t) = 0;
  virtual AffineTransform CurrentTransform() const = 0;  // user to device

  // Paint settings. A fill colour replaces a fill pattern and back.
  virtual void SetFillColor(const Color& c) = 0;
  virtual void SetStrokeColor(const Color& c) = 0;
  // Fills (FillPath, FillRect) tile the cell from the pattern origin, one
  // cell pixel a device pixel, its row 0 towards the top of the device,
  // whatever the transform: the cells stay put when the user space moves.
  virtual void SetFillPattern(const RetainedImage& cell) = 0;
  // Strokes tile the cell the same way, opaque; a stroke colour replaces
  // it and back.
  virtual void SetStrokePattern(const RetainedImage& cell) = 0;
  // The pattern origin starts at device pixel (0, 0). This moves it to
  // where the user-space origin now lies on the device, until the state is
  // restored: whoever hands a context over at an offset (a view in its
  // window) calls it, so the drawing's cells do not depend on where its
  // surface starts.
  virtual void AnchorPatterns() = 0;
  virtual void SetLineWidth(double width) = 0;
  virtual void SetLineCap(LineCap cap) = 0;
  virtual void SetLineJoin(LineJoin join) = 0;
  virtual void SetMiterLimit(double limit) = 0;
  // Dash lengths in user units, alternating on and off, starting phase
  // units into the pattern; no lengths: solid lines.
  virtual void SetLineDash(std::span<const double> lengths, double phase) = 0;
  // Multiplies the alpha of everything painted (0 to 1).
  virtual void SetAlpha(double alpha) = 0;
  virtual void SetBlendMode(BlendMode mode) = 0;
  // A shadow under everything painted until it is cleared (an inactive
  // Shadow clears it) or the state restored.
  virtual void SetShadow(const Shadow& shadow) = 0;
  // Off: shapes cover whole pixels only (pixel-exact drawing into raster
  // bitmaps); text keeps its own smoothing. On by default.
  virtual void SetAntialias(bool on) = 0;

  // Path building; the path is part of neither the state nor Save/Restore,
  // and FillPath, StrokePath and ClipToPath consume it.
  virtual void BeginPath() = 0;
  virtual void MoveTo(Point p) = 0;
  virtual void LineTo(Point p) = 0;
  virtual void CurveTo(Point c1, Point c2, Point end) = 0;
  virtual void AddRect(const Rect& r) = 0;
  virtual void ClosePath() = 0;
  virtual void FillPath(FillRule rule = FillRule::kWinding) = 0;
  virtual void StrokePath() = 0;
  virtual void ClipToPath(FillRule rule = FillRule::kWinding) = 0;

  // Shortcuts that leave the current path alone.
  virtual void FillRect(const Rect& r) = 0;
  virtual void StrokeRect(const Rect& r) = 0;
  virtual void ClipToRect(const Rect& r) = 0;
  // Clips to the union of the rectangles (a region); none clips all away.
  virtual void ClipToRects(std::span<const Rect> rects) = 0;
  // Clip bounds in user space (the whole device when unclipped).
  virtual Rect ClipBoundingBox() const = 0;

  // Gradients paint the whole clip (clip to a path first to fill it).
  virtual void DrawLinearGradient(const Gradient& g, Point start, Point end) = 0;
  virtual void DrawRadialGradient(const Gradient& g, Point start_center, double start_radius,
                                  Point end_center, double end_radius) = 0;
  virtual void DrawMeshGradient(std::span<const MeshPatch> patches) = 0;

  // The image fills rect, its top row at the rect's top on the device.
  virtual void DrawImage(const Rect& rect, const Image& image) = 0;
  virtual void DrawImage(const Rect& rect, const RetainedImage& image,
                         const ImageDraw& how = {}) = 0;

  // UTF-8 text in one font and colour on one line from baseline_origin.
  // Invalid UTF-8 is drawn with replacement characters.
  virtual void DrawText(std::string_view utf8, Point baseline_origin, const Font& font,
                        const Color& color, bool underline = false) = 0;
  virtual void DrawTextLayout(const TextLayout& layout, Point baseline_origin,
                              const Color& color) = 0;
  virtual void DrawGlyphs(const GlyphRun& run, Point baseline_origin, const Color& color) = 0;

  // One page (from 0) of a PDF document scaled into rect, upright.
  virtual void DrawPdfPage(const PdfDocument& doc, int page, const Rect& rect) = 0;

  uint64_t refusals() const { return refusals_; }
  const char* last_refusal() const { return last_refusal_; }

 protected:
  // Counts and names a refused operation; false.
  bool Refuse(const char* what) {
    ++refusals_;
    last_refusal_ = what;
    return false;
  }

 private:
  uint64_t refusals_ = 0;
  const char* last_refusal_ = "";
};

}  // namespace platform::gfx

// The drawing interface every view and drawing routine talks to. Two
// backends: CairoContext (real pixels) and RecordingContext (a log of every
// operation, so tests can compare drawing exactly).
//
// A context keeps a graphics state (transform, colours, line width, clip)
// that Save/Restore push and pop. Coordinates are user space; the current
// transform maps them to device space. A bitmap context starts with its
// origin at the bottom left and y up; a view is handed a context already set
// to its own coordinates. Text is always drawn upright on the device,
// whichever way y runs, with its baseline starting at the point given.
#pragma once

#include <string_view>

#include "platform/gfx/affine_transform.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/image.h"
#include "platform/gfx/point.h"
#include "platform/gfx/rect.h"

namespace platform::gfx {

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

  // Paint settings.
  virtual void SetFillColor(const Color& c) = 0;
  virtual void SetStrokeColor(const Color& c) = 0;
  virtual void SetLineWidth(double width) = 0;

  // Path building; the path is part of neither the state nor Save/Restore,
  // and FillPath, StrokePath and ClipToPath consume it.
  virtual void BeginPath() = 0;
  virtual void MoveTo(Point p) = 0;
  virtual void LineTo(Point p) = 0;
  virtual void CurveTo(Point c1, Point c2, Point end) = 0;
  virtual void AddRect(const Rect& r) = 0;
  virtual void ClosePath() = 0;
  virtual void FillPath() = 0;  // non-zero winding
  virtual void StrokePath() = 0;
  virtual void ClipToPath() = 0;

  // Shortcuts that leave the current path alone.
  virtual void FillRect(const Rect& r) = 0;
  virtual void StrokeRect(const Rect& r) = 0;
  virtual void ClipToRect(const Rect& r) = 0;
  // Clip bounds in user space (the whole device when unclipped).
  virtual Rect ClipBoundingBox() const = 0;

  // The image fills rect, its top row at the rect's top on the device.
  virtual void DrawImage(const Rect& rect, const Image& image) = 0;

  // UTF-8 text in one font and colour on one line from baseline_origin.
  // Invalid UTF-8 is drawn with replacement characters.
  virtual void DrawText(std::string_view utf8, Point baseline_origin, const Font& font,
                        const Color& color, bool underline = false) = 0;
};

}  // namespace platform::gfx

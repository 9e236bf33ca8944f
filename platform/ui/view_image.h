// An image as view code draws it: a size in points (drawing scales its
// pixels to it, so resizing keeps the pixels), the pixels, and a flipped
// mark. It draws through the current transform like any drawing: in a y-up
// space its top row lands at the top of the rectangle, in a y-down
// (flipped) space upside down, unless the image is marked flipped.
// Source rectangles are in points from the image's bottom-left corner; an
// empty one means the whole image.
//
// An image made by reference to a file reads it when first needed; a file
// that cannot be read gives an image of no size that draws nothing.
// Drawing into an image (LockFocus) works in points, y up from its
// bottom-left corner, and the drawing context is current meanwhile. Shared
// by reference (Ptr). Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/context.h"
#include "platform/gfx/image.h"
#include "platform/gfx/rect.h"
#include "platform/gfx/retained.h"
#include "platform/ui/current_context.h"

namespace platform::ui {

class ViewImage {
 public:
  using Ptr = std::shared_ptr<ViewImage>;
  // How drawn pixels meet what is there: copy replaces (inside the
  // rectangle), source-over paints over, plus-darker adds both and takes 1
  // off, stopping at black (exact over an opaque destination).
  enum class Operation { kClear = 0, kCopy = 1, kSourceOver = 2, kPlusDarker = 11 };

  // Transparent, one pixel a point.
  static Ptr WithSize(gfx::Size size);
  static Ptr FromImage(const gfx::Image& image);
  static Ptr ByReferencingFile(std::string path);
  // Pixels, size and mark copied (a file not yet read is read first).
  Ptr Copy() const;

  gfx::Size size() const;
  void SetSize(gfx::Size size);
  bool IsFlipped() const { return flipped_; }
  void SetFlipped(bool flipped) { flipped_ = flipped; }
  // False for an image without pixels (an unreadable file).
  bool IsValid() const;
  const gfx::Image& pixels() const;
  void SetPixels(const gfx::Image& pixels);  // the size becomes theirs

  // Draws the source part into rect. best: the slowest, best filter.
  void Draw(gfx::Context& ctx, const gfx::Rect& rect, const gfx::Rect& from, Operation op,
            double fraction, bool best = false) const;
  // The same into the current context (nothing without one).
  void DrawInRect(const gfx::Rect& rect, const gfx::Rect& from, Operation op, double fraction) const;
  // At its own size with its bottom-left corner at p.
  void DrawAtPoint(gfx::Point p, const gfx::Rect& from, Operation op, double fraction) const;

  class Focus {
   public:
    ~Focus();  // the drawing goes into the image
    Focus(const Focus&) = delete;
    Focus& operator=(const Focus&) = delete;
    gfx::Context& context() { return *bitmap_; }

   private:
    friend class ViewImage;
    explicit Focus(ViewImage& image);
    ViewImage& image_;
    std::unique_ptr<gfx::BitmapContext> bitmap_;
    std::optional<ScopedCurrentContext> current_;
  };
  // Null for an image of no pixels' size.
  std::unique_ptr<Focus> LockFocus();

 private:
  ViewImage() = default;
  void Load() const;
  const gfx::RetainedImage& Retained() const;
  const gfx::RetainedImage& Inverted() const;

  mutable std::optional<std::string> path_;  // set until the file is read
  mutable gfx::Image pixels_;
  mutable std::optional<gfx::Size> size_;  // unset: the pixels' size
  bool flipped_ = false;
  mutable gfx::RetainedImage retained_;
  mutable gfx::RetainedImage inverted_;
};

}  // namespace platform::ui

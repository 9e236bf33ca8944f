// The bitmaps behind the UI's cache image. A lock makes one of them the
// drawing target, holding the borrower's picture; the unlock answers an
// image that shares that bitmap's pixels instead of a copy of them.
//
// A bitmap whose image is still held somewhere is never drawn into again:
// the next lock takes another one, so an image once returned never
// changes. Two bitmaps are kept, enough for a borrower that keeps the last
// frame while it composes the next one; with both still held a new bitmap
// takes the place of one (its image keeps the old pixels alive).
// Main thread only, like all drawing.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/rect.h"
#include "platform/gfx/retained.h"

class PDCacheImageRep {
 public:
  static constexpr size_t kBitmaps = 2;

  // A target of rect's size (truncated to whole pixels) with picture's
  // pixels drawn into rect, or cleared when picture is not a bitmap. Null
  // for a size below one pixel or above Image::kMaxSide, which also drops
  // the bitmaps (one still lent lives on until its lock ends).
  platform::gfx::BitmapContext* Lock(const platform::gfx::Rect& rect, const platform::gfx::Context* picture);
  // An image of the bitmap the last lock answered: what was drawn into it
  // since. Empty without a lock to end. Ending an inner lock of nested
  // ones answers a copy, since the outer borrower draws on.
  platform::gfx::RetainedImage Unlock();

  // The bitmaps held now.
  size_t BitmapCount() const;

 private:
  struct Bitmap {
    std::unique_ptr<platform::gfx::BitmapContext> context;
    // The image last answered for it; shared while its receiver holds it.
    platform::gfx::RetainedImage given;
  };
  size_t Pick(int width, int height);
  void Drop(Bitmap& b);

  std::array<Bitmap, kBitmaps> m_bitmaps;
  size_t m_current = kBitmaps;  // none
  int m_depth = 0;              // locks not yet ended
  std::vector<std::unique_ptr<platform::gfx::BitmapContext>> m_retired;
};

// The bitmaps behind the UI's cache image. A lock makes one of them the
// drawing target, holding the borrower's picture; the unlock answers an
// image that shares that bitmap's pixels instead of a copy of them.
//
// A bitmap whose image is still held somewhere is never drawn into again:
// the next lock takes another one, so an image once returned never
// changes. A lock of the same picture again copies only what differs:
// what the bitmap drew since it was filled, and what the picture drew
// since then (both from their records of drawn pixels). Two bitmaps are kept, enough for a borrower that keeps the last
// frame while it composes the next one; with both still held a new bitmap
// takes the place of one (its image keeps the old pixels alive).
// Main thread only, like all drawing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
    // Whether it held the picture of m_pictureMark, except for what its
    // own record since its mark `filled` shows and what `pending` adds.
    bool synced = false;
    uint64_t filled = 0;
    platform::gfx::DrawnBoxes pending;
  };
  size_t Pick(int width, int height);
  void Drop(Bitmap& b);

  std::array<Bitmap, kBitmaps> m_bitmaps;
  size_t m_current = kBitmaps;  // none
  int m_depth = 0;              // locks not yet ended
  uint64_t m_pictureMark = 0;   // the picture's mark at the last whole copy
  std::vector<std::unique_ptr<platform::gfx::BitmapContext>> m_retired;
};

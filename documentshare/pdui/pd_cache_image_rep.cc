#include "documentshare/pdui/pd_cache_image_rep.h"

#include "platform/gfx/color.h"
#include "platform/gfx/context.h"

namespace gfx = platform::gfx;

namespace {

bool Held(const gfx::RetainedImage& image) { return !image.empty() && image.IsShared(); }

}  // namespace

size_t PDCacheImageRep::BitmapCount() const {
  size_t n = 0;
  for (const Bitmap& b : m_bitmaps) n += b.context != nullptr ? 1 : 0;
  return n;
}

void PDCacheImageRep::Drop(Bitmap& b) {
  // A bitmap still lent to an outer borrower lives until its lock ends.
  if (m_depth > 0 && b.context != nullptr) m_retired.push_back(std::move(b.context));
  b = {};
}

size_t PDCacheImageRep::Pick(int width, int height) {
  for (Bitmap& b : m_bitmaps) {
    if (b.context != nullptr && (b.context->width() != width || b.context->height() != height)) Drop(b);
  }
  // The bitmap of the last lock first, so that a borrower that let go of
  // its image keeps drawing into the same memory; then a free one; then an
  // empty place; else the other one is replaced (its image keeps its own
  // reference to the pixels).
  auto usable = [&](size_t i) { return m_bitmaps[i].context != nullptr && !Held(m_bitmaps[i].given); };
  size_t pick = kBitmaps;
  if (m_current < kBitmaps && usable(m_current)) pick = m_current;
  for (size_t i = 0; pick == kBitmaps && i < kBitmaps; ++i) {
    if (usable(i)) pick = i;
  }
  for (size_t i = 0; pick == kBitmaps && i < kBitmaps; ++i) {
    if (m_bitmaps[i].context == nullptr) pick = i;
  }
  if (pick == kBitmaps) pick = m_current == 0 ? 1 : 0;
  Bitmap& b = m_bitmaps[pick];
  if (b.context != nullptr && Held(b.given)) Drop(b);
  b.given = {};
  // The engine draws its frames into it from the top left, y down.
  if (b.context == nullptr) b.context = std::make_unique<gfx::BitmapContext>(width, height, gfx::BitmapContext::Origin::kTopLeft);
  return pick;
}

gfx::BitmapContext* PDCacheImageRep::Lock(const gfx::Rect& rect, const gfx::Context* picture) {
  const int w = static_cast<int>(rect.width()), h = static_cast<int>(rect.height());
  if (w <= 0 || h <= 0 || w > gfx::Image::kMaxSide || h > gfx::Image::kMaxSide) {
    for (Bitmap& b : m_bitmaps) Drop(b);
    m_current = kBitmaps;
    return nullptr;
  }
  m_current = Pick(w, h);
  ++m_depth;
  gfx::BitmapContext& bitmap = *m_bitmaps[m_current].context;
  const auto* own = dynamic_cast<const gfx::BitmapContext*>(picture);
  const gfx::Rect whole(0, 0, w, h);
  if (own != nullptr && own != &bitmap && rect == whole && own->width() == w && own->height() == h) {
    // The picture covers the bitmap pixel for pixel: a copy gives what
    // clearing and blending it over the clear bitmap would. Each bitmap
    // still in step with the picture learns what the picture drew since
    // the last copy; the one lent now needs only that and its own
    // drawing since it was filled.
    const bool same = m_pictureMark != 0 && own->mark() == m_pictureMark;
    for (Bitmap& b : m_bitmaps) {
      if (same && b.synced) {
        b.pending.Add(own->DrawnSinceMark());
      } else {
        b.synced = false;
      }
    }
    m_pictureMark = own->MarkDrawn();
    Bitmap& lent = m_bitmaps[m_current];
    if (lent.synced && bitmap.mark() == lent.filled) {
      lent.pending.Add(bitmap.DrawnSinceMark());
      bitmap.CopyPixels(*own, lent.pending.boxes());
    } else {
      const gfx::PixelBox all{0, 0, w, h};
      bitmap.CopyPixels(*own, {&all, 1});
    }
    lent.pending.Clear();
    lent.filled = bitmap.MarkDrawn();
    lent.synced = true;
    return &bitmap;
  }
  m_bitmaps[m_current].synced = false;
  gfx::RetainedImage source;
  if (own != nullptr) {
    // Drawn straight from the borrower's pixels; only a borrower that
    // draws into this very bitmap needs a copy first.
    source = own == &bitmap ? own->Snapshot() : gfx::RetainedImage::ViewOf(*own);
  }
  bitmap.Save();
  bitmap.SetBlendMode(gfx::BlendMode::kCopy);
  if (!source.empty() && rect == whole && source.width() == w && source.height() == h) {
    gfx::ImageDraw how;
    how.smooth = false;
    bitmap.DrawImage(whole, source, how);
    bitmap.Restore();
    return &bitmap;
  }
  bitmap.SetFillColor(gfx::Color::Clear());
  bitmap.FillRect(whole);
  bitmap.Restore();
  if (!source.empty()) bitmap.DrawImage(rect, source);
  return &bitmap;
}

gfx::RetainedImage PDCacheImageRep::Unlock() {
  if (m_depth == 0) return {};
  if (m_current == kBitmaps) {
    if (--m_depth == 0) m_retired.clear();
    return {};
  }
  Bitmap& b = m_bitmaps[m_current];
  if (--m_depth > 0) return b.context->Snapshot();
  m_retired.clear();
  b.given = gfx::RetainedImage::ViewOf(*b.context);
  return b.given;
}

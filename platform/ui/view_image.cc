/*
 * Holds an image's pixels with a size in points, paints them into a context and lets callers draw
 * into them. An image made from a path stays unread until Load runs, so methods that need pixels_
 * call Load first. Draw uses two derived forms, Retained and Inverted, built on first need and
 * emptied by SetPixels; code that changes the pixels has to go through it. LockFocus hands out a
 * bitmap copy, which replaces the pixels when the Focus is destroyed.
 */
#include "platform/ui/view_image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/file_io.h"

namespace platform::ui {

namespace {
// Image files the views name are small; anything larger is refused unread.
constexpr uint64_t kMaxImageFileBytes = 64u << 20;
}  // namespace

ViewImage::Ptr ViewImage::WithSize(gfx::Size size) {
  Ptr p(new ViewImage());
  // Rounds up so that a fractional size still fits: 10.2 by 5 points gives 11 by 5 pixels, while
  // size_ keeps 10.2. Negative sizes give no pixels.
  const int w = int(std::ceil(std::max(0.0, size.width)));
  const int h = int(std::ceil(std::max(0.0, size.height)));
  p->pixels_ = gfx::Image(w, h);
  p->size_ = size;
  return p;
}

ViewImage::Ptr ViewImage::FromImage(const gfx::Image& image) {
  Ptr p(new ViewImage());
  p->pixels_ = image;
  return p;
}

ViewImage::Ptr ViewImage::ByReferencingFile(std::string path) {
  Ptr p(new ViewImage());
  p->path_ = std::move(path);
  return p;
}

ViewImage::Ptr ViewImage::Copy() const {
  Load();
  Ptr p(new ViewImage());
  p->pixels_ = pixels_;
  p->size_ = size_;
  p->flipped_ = flipped_;
  return p;
}

void ViewImage::Load() const {
  if (!path_) return;
  std::vector<uint8_t> bytes;
  if (ReadFile(*path_, kMaxImageFileBytes, bytes)) {
    if (std::optional<gfx::Image> image = gfx::Image::FromData(bytes)) pixels_ = std::move(*image);
  }
  // Cleared on failure too, so a file is tried only once and an unreadable one leaves the image
  // empty for good unless SetPixels fills it.
  path_.reset();
}

gfx::Size ViewImage::size() const {
  Load();
  if (size_) return *size_;
  return gfx::Size{double(pixels_.width()), double(pixels_.height())};
}

void ViewImage::SetSize(gfx::Size size) {
  Load();
  size_ = size;
}

bool ViewImage::IsValid() const {
  Load();
  return !pixels_.empty();
}

const gfx::Image& ViewImage::pixels() const {
  Load();
  return pixels_;
}

void ViewImage::SetPixels(const gfx::Image& pixels) {
  // Without this a later Load would replace the new pixels with the file's.
  path_.reset();
  pixels_ = pixels;
  size_.reset();
  retained_ = {};
  inverted_ = {};
}

const gfx::RetainedImage& ViewImage::Retained() const {
  if (retained_.empty() && !pixels_.empty()) retained_ = gfx::RetainedImage(pixels_);
  return retained_;
}

// Each colour channel taken from its alpha (the pixels are premultiplied):
// what plus-darker adds to an inverted destination.
const gfx::RetainedImage& ViewImage::Inverted() const {
  if (inverted_.empty() && !pixels_.empty()) {
    gfx::Image inv = pixels_;
    std::span<uint8_t> px = inv.pixels();
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
      const uint8_t a = px[i + 3];
      // With alpha 200, a channel of 50 becomes 150. A fully transparent pixel stays 0 and so adds
      // nothing. The min keeps a channel above its alpha from wrapping round.
      for (size_t c = 0; c < 3; ++c) px[i + c] = uint8_t(a - std::min(a, px[i + c]));
    }
    inverted_ = gfx::RetainedImage(inv);
  }
  return inverted_;
}

void ViewImage::Draw(gfx::Context& ctx, const gfx::Rect& rect, const gfx::Rect& from, Operation op,
                     double fraction, bool best) const {
  Load();
  if (pixels_.empty() || rect.IsEmpty()) return;
  const gfx::Size pts = size();
  // Guards the divisions below, and written this way it also turns away NaN.
  if (!(pts.width > 0) || !(pts.height > 0)) return;
  gfx::ImageDraw how;
  how.follow_transform = true;
  how.best = best;
  if (!from.IsEmpty()) {
    // Points from the bottom left to pixels from the top left.
    const double sx = pixels_.width() / pts.width, sy = pixels_.height() / pts.height;
    // For 200 by 100 pixels shown as 100 by 50 points, the scale is 2. A source at (10, 5) of 20
    // by 10 points then becomes x 20, y (50 - 5 - 10) * 2 = 70, 40 by 20 pixels.
    how.source = gfx::Rect(from.x() * sx, (pts.height - from.y() - from.height()) * sy,
                           from.width() * sx, from.height() * sy);
    if (how.source.Intersection(gfx::Rect(0, 0, pixels_.width(), pixels_.height())).IsEmpty()) return;
  }
  ctx.Save();
  if (flipped_) {
    // Mirrored about the rectangle's middle, so the top row lands at its
    // min y.
    ctx.Translate(0, 2 * rect.y() + rect.height());
    // Together with the translation this maps y to 2 * rect.y + height - y. For y 10 and height
    // 20, the edges 10 and 30 swap, so the rectangle covers the same area.
    ctx.Scale(1, -1);
  }
  switch (op) {
    case Operation::kClear:
      ctx.SetBlendMode(gfx::BlendMode::kClear);
      ctx.FillRect(rect);
      break;
    case Operation::kCopy:
    case Operation::kSourceOver:
      ctx.SetBlendMode(op == Operation::kCopy ? gfx::BlendMode::kCopy : gfx::BlendMode::kNormal);
      ctx.SetAlpha(fraction);
      ctx.DrawImage(rect, Retained(), how);
      break;
    case Operation::kPlusDarker:
      // max(0, D + S - 1) as 1 - min(1, (1 - D) + (1 - S)): invert what is
      // there, add the inverted image, invert back.
      ctx.ClipToRect(rect);
      ctx.SetFillColor(gfx::Color::White());
      // Difference with white gives 1 - D. For D 0.7 and S 0.6 the steps give 0.3, then 0.3 + 0.4
      // = 0.7, then 0.3, which is D + S - 1.
      ctx.SetBlendMode(gfx::BlendMode::kDifference);
      ctx.FillRect(rect);
      ctx.SetBlendMode(gfx::BlendMode::kPlusLighter);
      ctx.SetAlpha(fraction);
      ctx.DrawImage(rect, Inverted(), how);
      // The fraction may only weaken the added image. The second inversion needs full strength to
      // undo the first.
      ctx.SetAlpha(1);
      ctx.SetBlendMode(gfx::BlendMode::kDifference);
      ctx.FillRect(rect);
      break;
  }
  ctx.Restore();
}

void ViewImage::DrawInRect(const gfx::Rect& rect, const gfx::Rect& from, Operation op,
                           double fraction) const {
  if (gfx::Context* ctx = CurrentContext()) Draw(*ctx, rect, from, op, fraction);
}

void ViewImage::DrawAtPoint(gfx::Point p, const gfx::Rect& from, Operation op, double fraction) const {
  // A given source part is drawn at its own size in points, not stretched to the whole image's
  // size.
  const gfx::Size s = from.IsEmpty() ? size() : from.size;
  DrawInRect(gfx::Rect(p, s), from, op, fraction);
}

ViewImage::Focus::Focus(ViewImage& image) : image_(image) {
  const gfx::Image& px = image.pixels();
  bitmap_ = std::make_unique<gfx::BitmapContext>(px.width(), px.height());
  // Copy puts the existing pixels in unchanged, transparency included, before normal blending is
  // set for the caller.
  bitmap_->SetBlendMode(gfx::BlendMode::kCopy);
  bitmap_->DrawImage(gfx::Rect(0, 0, px.width(), px.height()), px);
  bitmap_->SetBlendMode(gfx::BlendMode::kNormal);
  const gfx::Size pts = image.size();
  // Lets callers draw in points. LockFocus has already refused sizes that are not positive, so
  // neither division is by zero.
  bitmap_->Scale(px.width() / pts.width, px.height() / pts.height);
  current_.emplace(bitmap_.get());
}

ViewImage::Focus::~Focus() {
  // The bitmap stops being current before its content is taken and it is destroyed.
  current_.reset();
  // SetPixels drops the size in points, so it is saved and put back. The Focus keeps only a
  // reference, so the image must outlive it, and pixels set on the image meanwhile are overwritten
  // here.
  const std::optional<gfx::Size> size = image_.size_;
  image_.SetPixels(bitmap_->ToImage());
  image_.size_ = size;
}

std::unique_ptr<ViewImage::Focus> ViewImage::LockFocus() {
  // Calling size() also loads a referenced file, so pixels_ can be tested directly on the next
  // line.
  const gfx::Size pts = size();
  if (pixels_.empty() || !(pts.width > 0) || !(pts.height > 0)) return nullptr;
  return std::unique_ptr<Focus>(new Focus(*this));
}

}  // namespace platform::ui

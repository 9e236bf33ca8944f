#include "platform/media/movie_view.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/affine_transform.h"

namespace platform::media {
namespace {

bool None(const gfx::Size& s) { return !(s.width > 0 && s.height > 0); }

}  // namespace

void MovieView::setMovie(Movie* movie) {
  if (movie_ != nullptr && movie_ != movie && !None(asked_)) movie_->setPictureSize({});
  movie_ = movie;
  filled_ = false;
  shown_.reset();
  retained_ = {};
  asked_ = asked_before_ = {};
  natural_ = {};
  SetNeedsDisplay();
}

void MovieView::setPictureHook(PictureHook hook) {
  hook_ = std::move(hook);
  // The hook sees the pictures as decoded.
  if (hook_ && movie_ != nullptr && !None(asked_)) {
    movie_->setPictureSize({});
    asked_ = asked_before_ = {};
  }
}

bool MovieView::Paint(gfx::Context& context, std::shared_ptr<const MoviePicture> picture, gfx::Rect b) {
  filled_ = false;
  if (!picture || picture->width <= 0 || picture->height <= 0 ||
      picture->words.size() < size_t(picture->width) * size_t(picture->height))
    return false;
  const gfx::Size size{double(picture->width), double(picture->height)};
  // A picture of a size asked for (now or before) is fitted as the
  // natural one was.
  if (None(natural_) || (size != asked_ && size != asked_before_)) natural_ = size;
  const double sx = b.width() / natural_.width;
  const double sy = b.height() / natural_.height;
  const double w = natural_.width * (keep_aspect_ ? std::min(sx, sy) : sx);
  const double h = natural_.height * (keep_aspect_ ? std::min(sx, sy) : sy);
  gfx::Rect place(b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h);
  // Drawn upright on whole device pixels (a transform that only scales and
  // moves): the place's edges are rounded to them, and without a hook the
  // movie is asked for pictures of that many pixels, which then draw as a
  // copy.
  const gfx::AffineTransform t = context.CurrentTransform();
  if (t.b == 0 && t.c == 0 && t.a != 0 && t.d != 0) {
    const gfx::Rect device = t.Apply(place);
    const double x0 = std::round(device.min_x()), y0 = std::round(device.min_y());
    const double x1 = std::round(device.max_x()), y1 = std::round(device.max_y());
    if (x1 - x0 < 1 || y1 - y0 < 1) return false;
    const gfx::Size pixels{x1 - x0, y1 - y0};
    if (!hook_ && pixels != asked_) {
      asked_before_ = asked_;
      asked_ = pixels;
      movie_->setPictureSize(pixels);
      // This time's picture at that size: what a draw shows does not hang
      // on whether the view was drawn before.
      std::shared_ptr<const MoviePicture> again = movie_->currentNativePicture();
      if (again && again->width > 0 && again->height > 0 &&
          again->words.size() >= size_t(again->width) * size_t(again->height))
        picture = std::move(again);
    }
    place = t.Inverted().Apply(gfx::Rect(x0, y0, x1 - x0, y1 - y0));
  }
  if (picture != shown_) {
    if (hook_) hook_(*picture);
    // The decoded picture is shared and never changed again: drawn from
    // where it lies, opaque, so a draw at its own size is one copy.
    retained_ = gfx::RetainedImage::Borrowing(picture, picture->words.data(), picture->width, picture->height,
                                              size_t(picture->width), true);
    shown_ = std::move(picture);
  }
  if (retained_.empty()) return false;
  context.DrawImage(place, retained_, gfx::ImageDraw{});
  // The picture is opaque and padded out to its place's edges.
  constexpr double kSlack = 1e-6;
  filled_ = place.min_x() <= b.min_x() + kSlack && place.min_y() <= b.min_y() + kSlack &&
            place.max_x() >= b.max_x() - kSlack && place.max_y() >= b.max_y() - kSlack;
  filled_bounds_ = b;
  return true;
}

bool MovieView::IsOpaque() const {
  if (!filled_ || movie_ == nullptr || !shown_ || bounds() != filled_bounds_) return false;
  const gfx::AffineTransform t = TransformToWindow();
  const gfx::AffineTransform& f = filled_transform_;
  // Only upright, where the picture's edges lie on whole pixels: turned, its
  // edges are blended with what lies under them.
  if (f.b != 0 || f.c != 0) return false;
  // Where it lay in its window when it filled them.
  return t.a == f.a && t.b == f.b && t.c == f.c && t.d == f.d && t.tx == f.tx && t.ty == f.ty;
}

std::shared_ptr<const MoviePicture> MovieView::Current() const {
  if (movie_ == nullptr || !movie_->hasVideo()) return nullptr;
  return movie_->currentNativePicture();
}

void MovieView::Draw(gfx::Context& context, const gfx::Rect&) {
  Paint(context, Current(), bounds());
  filled_transform_ = TransformToWindow();
}

}  // namespace platform::media

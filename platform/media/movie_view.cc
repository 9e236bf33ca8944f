#include "platform/media/movie_view.h"

#include <algorithm>

namespace platform::media {

void MovieView::setMovie(Movie* movie) {
  movie_ = movie;
  shown_.reset();
  retained_ = {};
  SetNeedsDisplay();
}

void MovieView::Draw(gfx::Context& context, const gfx::Rect&) {
  if (movie_ == nullptr || !movie_->hasVideo()) return;
  std::shared_ptr<const MoviePicture> picture = movie_->currentNativePicture();
  if (!picture || picture->width <= 0 || picture->height <= 0 ||
      picture->words.size() < size_t(picture->width) * size_t(picture->height))
    return;
  if (picture != shown_) {
    if (hook_) hook_(*picture);
    // The decoded picture is shared and never changed again: drawn from
    // where it lies, opaque, so a draw at its own size is one copy.
    retained_ = gfx::RetainedImage::Borrowing(picture, picture->words.data(), picture->width, picture->height,
                                              size_t(picture->width), true);
    shown_ = std::move(picture);
  }
  if (retained_.empty()) return;
  const gfx::Rect b = bounds();
  const double sx = b.width() / retained_.width();
  const double sy = b.height() / retained_.height();
  const double w = retained_.width() * (keep_aspect_ ? std::min(sx, sy) : sx);
  const double h = retained_.height() * (keep_aspect_ ? std::min(sx, sy) : sy);
  context.DrawImage(gfx::Rect(b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h), retained_,
                    gfx::ImageDraw{});
}

}  // namespace platform::media

// A view that shows a movie's current picture, scaled to its bounds and
// centred (keeping the picture's aspect unless told otherwise). It never
// owns the movie. A picture hook sees each new picture before it is
// drawn, on the drawing thread. Without a hook the view asks the movie for
// pictures at the device pixels it draws them on, which it then copies
// there unscaled (the hook sees them at their natural size). Main thread
// only.
#pragma once

#include <functional>
#include <memory>

#include "platform/gfx/retained.h"
#include "platform/media/movie.h"
#include "platform/ui/view.h"

namespace platform::media {

class MovieView : public ui::View {
 public:
  using View::View;
  void setMovie(Movie* movie);
  Movie* movie() const { return movie_; }
  void setPreservesAspectRatio(bool keep) { keep_aspect_ = keep; }
  bool preservesAspectRatio() const { return keep_aspect_; }
  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;
  // While its last draw filled its bounds whole with an opaque picture
  // (its aspect that of the bounds), as it stands now: a redraw of its
  // area, each new frame, then starts at it, the views it covers undrawn.
  bool IsOpaque() const override;

  using PictureHook = std::function<void(const MoviePicture& picture)>;
  // Empty for none.
  void setPictureHook(PictureHook hook);

 private:
  // The current picture, null without one.
  std::shared_ptr<const MoviePicture> Current() const;
  // Draws picture over its place in b (its aspect kept unless told
  // otherwise) in context; false when there is nothing to draw.
  bool Paint(gfx::Context& context, std::shared_ptr<const MoviePicture> picture, gfx::Rect b);

  Movie* movie_ = nullptr;
  // The last picture drawn and its converted form, so a redraw of the same
  // frame converts nothing.
  std::shared_ptr<const MoviePicture> shown_;
  gfx::RetainedImage retained_;
  // The sizes asked of the movie, now and before (empty: none), and the
  // size of the last picture of neither, which its place is fitted to.
  gfx::Size asked_;
  gfx::Size asked_before_;
  gfx::Size natural_;
  bool keep_aspect_ = true;
  PictureHook hook_;
  // Set by a draw that filled the bounds whole: those bounds and the
  // view's place in its window then.
  bool filled_ = false;
  gfx::Rect filled_bounds_;
  gfx::AffineTransform filled_transform_;
};

}  // namespace platform::media

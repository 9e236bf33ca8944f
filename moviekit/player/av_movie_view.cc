#include "moviekit/player/av_movie_view.h"

bool AVMovieView::MouseDown(const platform::ui::MouseEvent& e) {
  // Every press is ours: the movie view's own click handling never runs.
  if (e.button == platform::ui::MouseEvent::Button::kPrimary && e.click_count > 1 && myMovieDelegate != nullptr)
    myMovieDelegate->toggleMovieStatus();
  return true;
}

// The player's movie view: a double click asks its delegate to toggle
// play and pause; single clicks, right and middle clicks do nothing, and
// there is no context menu. The delegate is not owned. Main thread only.
#pragma once

#include "platform/base/export.h"
#include "platform/media/movie_view.h"

class TNDMovieActionProtocal {
 public:
  virtual ~TNDMovieActionProtocal() = default;
  virtual void toggleMovieStatus() {}
};

class QVX_EXPORT AVMovieView : public platform::media::MovieView {
 public:
  using MovieView::MovieView;
  TNDMovieActionProtocal* movieDelegate() const { return myMovieDelegate; }
  void setMovieDelegate(TNDMovieActionProtocal* delegate) { myMovieDelegate = delegate; }

  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool AcceptsFirstResponder() const override { return false; }
  bool mouseDownCanMoveWindow() const { return true; }
  // No contextual menu.
  void* menuForEvent(const platform::ui::MouseEvent&) const { return nullptr; }

 private:
  TNDMovieActionProtocal* myMovieDelegate = nullptr;
};

// Drawing straight onto a view's part of its window, outside the window's
// drawing pass: what is drawn shows at once (at Flush or unlock) and stays
// until that part of the window is drawn again from the view tree. The
// context works in the view's coordinates, clipped to its visible part.
// Offscreen it is the window's bitmap; with GTK a drawing frame of the
// window's surface. Main thread only; a view is locked once at a time.
#pragma once

#include <memory>

#include "platform/gfx/context.h"

namespace platform::ui {

class View;

class FocusLock {
 public:
  // Null when the view cannot draw now: not in a shown window's tree (an
  // offscreen window counts as shown), hidden, nothing of it visible, or
  // already locked.
  static std::unique_ptr<FocusLock> LockFocusIfCanDraw(View& view);
  ~FocusLock();  // unlocks
  FocusLock(const FocusLock&) = delete;
  FocusLock& operator=(const FocusLock&) = delete;

  gfx::Context& context() { return *context_; }
  // Shows what was drawn so far.
  void Flush();
  // Locks held now (all windows).
  static int Held();

  struct Surface;

 private:
  FocusLock() = default;
  std::unique_ptr<Surface> surface_;
  gfx::Context* context_ = nullptr;
};

}  // namespace platform::ui

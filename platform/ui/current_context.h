// The context drawing goes to now, for drawing code that is not handed one
// (helpers called from inside a view's Draw, drawing into an image while
// its focus is locked). The view tree makes each view's context current
// while it draws; a ScopedCurrentContext does so for any other context and
// puts the previous one back when it ends. Null when nothing draws. Main
// thread only.
#pragma once

#include "platform/gfx/context.h"

namespace platform::ui {

gfx::Context* CurrentContext();

class ScopedCurrentContext {
 public:
  explicit ScopedCurrentContext(gfx::Context* context);
  ~ScopedCurrentContext();
  ScopedCurrentContext(const ScopedCurrentContext&) = delete;
  ScopedCurrentContext& operator=(const ScopedCurrentContext&) = delete;

 private:
  gfx::Context* previous_;
};

}  // namespace platform::ui

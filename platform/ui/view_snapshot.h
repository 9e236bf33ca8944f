// An image of what a view shows now: the view and its subviews, cut to the
// part its superviews let show, at its bounds' size (top row first, the
// rest transparent). Empty for an empty view.
#pragma once

#include "platform/gfx/image.h"
#include "platform/ui/view.h"

namespace platform::ui {

gfx::Image SnapshotView(View& view);

}  // namespace platform::ui

// Where an image goes in a target rectangle: aspect fit when neither side
// matches, else its own size centred. Offsets are from 0, not from the
// target's origin.
#pragma once

#include "platform/base/export.h"
#include "platform/gfx/rect.h"
#include "platform/gfx/size.h"

namespace ImageScaleResize {
QVX_EXPORT platform::gfx::Rect getScaleResize(platform::gfx::Size image, const platform::gfx::Rect& target);
}  // namespace ImageScaleResize

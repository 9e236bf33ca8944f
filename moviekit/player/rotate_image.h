// A copy of an image turned by a quarter, half or three quarters about its
// centre (the angle rounded up to the next quarter turn within 0 to 360
// degrees); other angles give a plain copy. The copy keeps the size.
#pragma once

#include "platform/base/export.h"
#include "platform/ui/view_image.h"

QVX_EXPORT platform::ui::ViewImage::Ptr rotateImage(const platform::ui::ViewImage::Ptr& image, float angle);

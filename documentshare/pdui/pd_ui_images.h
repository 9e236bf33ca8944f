// The bridge's pictures by resource name, drawn in code: the annotation
// cursor "drawcursor_finger.png" and the laser pointer "laserpointer.png"
// (the artwork is ours to choose). Tests may replace the source. None for
// an unknown name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/gfx/image.h"

std::optional<platform::gfx::Image> PDImageNamed(const std::string& name);
// Null restores the drawn pictures.
void PDSetImageSourceForTesting(std::function<std::optional<platform::gfx::Image>(const std::string&)> source);

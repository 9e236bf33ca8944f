// The bridge's pictures by resource name, drawn in code: the annotation
// cursors ("drawcursor_finger.png" and each tool's "drawcursor_….png"), the laser pointer "laserpointer.png",
// the advance panel's "tandorball.png" and the loading indicator's
// file-type pictures ("ppt", "word", ..., "unknow"); the artwork is ours. Tests may replace the source. None for
// an unknown name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/gfx/image.h"

std::optional<platform::gfx::Image> PDImageNamed(const std::string& name);
// Null restores the drawn pictures.
void PDSetImageSourceForTesting(std::function<std::optional<platform::gfx::Image>(const std::string&)> source);

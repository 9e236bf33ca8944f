// Whether the system can give a face for a family name: the family itself
// or one the font configuration offers in its place (a metric-compatible
// alias), as opposed to the default face every unknown name falls back to.
#pragma once

#include <string>

namespace platform::gfx {

// Main thread. Answers are kept for the life of the process.
bool HasFontFamily(const std::string& family);

}  // namespace platform::gfx

// A width and height (double precision). Negative sizes are not normalised.
#pragma once

namespace platform::gfx {

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace platform::gfx

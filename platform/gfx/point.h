// A point in a drawing space (double precision, in that space's units).
#pragma once

namespace platform::gfx {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace platform::gfx

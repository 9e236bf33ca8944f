// A pattern cell that tells where it was sampled: the pixel at column x,
// row y of the 8 x 8 cell has red x * 32 and green y * 32. A cell pixel
// found at some place of a drawing gives the phase of the cells there.
#pragma once

#include <cstdint>

#include "platform/gfx/image.h"

namespace platform::gfx::test_util {

inline Image PositionCell() {
  Image cell(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) cell.SetPixel(x, y, {uint8_t(x * 32), uint8_t(y * 32), 200, 255});
  return cell;
}

// v modulo the cell's size, never negative.
inline int Mod8(int v) { return ((v % 8) + 8) % 8; }

}  // namespace platform::gfx::test_util

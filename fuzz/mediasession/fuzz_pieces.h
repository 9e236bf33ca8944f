// How the network targets cut their input into the pieces a connection
// delivers: each length is drawn from a seed byte's sequence, 1 to 700
// bytes. Seed writers use the same sequence to line pieces up with what
// they mean to reach.
#pragma once

#include <cstddef>

namespace loopback_fuzz {

inline std::size_t NextPieceLength(unsigned& aSeed) {
  aSeed = aSeed * 1103515245u + 12345u;
  return 1 + (aSeed >> 16) % 700;
}

}  // namespace loopback_fuzz

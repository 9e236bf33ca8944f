// Helpers of the image tests: byte vectors and malloc'd results.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace img_test {

using Bytes = std::vector<uint8_t>;

struct Freer {
  void operator()(void* p) const { std::free(p); }
};
using Owned = std::unique_ptr<uint8_t, Freer>;

}  // namespace img_test

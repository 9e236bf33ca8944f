/*
 * Keeps a pixman region inside the Region object's own storage and forwards the set operations to
 * it. Every constructor leaves that storage initialised, since the other methods and the
 * destructor hand it straight to pixman. Rectangles turn into corner boxes on the way in and back
 * into position and size on the way out.
 */
#include "platform/gfx/raster/region.h"

#include <pixman.h>

#include <algorithm>
#include <limits>

namespace platform::gfx::raster {

// The storage is only a look-alike of pixman's struct; if pixman's grew, its calls would write
// past the object, so the build stops here.
static_assert(sizeof(pixman_region32_t) <= sizeof(Region) &&
              alignof(pixman_region32_t) <= alignof(Region));

namespace {

pixman_region32_t* P(void* p) { return static_cast<pixman_region32_t*>(p); }
const pixman_region32_t* P(const void* p) { return static_cast<const pixman_region32_t*>(p); }

// pixman boxes are corners; sides that would overflow are cut.
pixman_box32_t Box(const IntRect& r) {
  // Summed in 64 bits, then cut: x = 2147483640 with width 10 ends at 2147483647, leaving 7
  // columns.
  const int64_t x2 = int64_t(r.x) + std::max(r.width, 0);
  const int64_t y2 = int64_t(r.y) + std::max(r.height, 0);
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  return {r.x, r.y, int32_t(std::min(x2, kMax)), int32_t(std::min(y2, kMax))};
}

IntRect FromBox(const pixman_box32_t& b) { return {b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1}; }

}  // namespace

Region::Region() { pixman_region32_init(P(pixman())); }

Region::Region(const IntRect& r) {
  if (r.empty()) {
    pixman_region32_init(P(pixman()));
    return;
  }
  const pixman_box32_t b = Box(r);
  pixman_region32_init_rect(P(pixman()), b.x1, b.y1, unsigned(b.x2 - b.x1), unsigned(b.y2 - b.y1));
}

Region::Region(std::span<const IntRect> rects) {
  std::vector<pixman_box32_t> boxes;
  // The input may overlap and come in any order; pixman sorts and merges it. Empty rectangles are
  // dropped first, and if pixman fails the region becomes empty, still valid to destroy.
  for (const IntRect& r : rects)
    if (!r.empty()) boxes.push_back(Box(r));
  if (boxes.empty())
    pixman_region32_init(P(pixman()));
  else if (!pixman_region32_init_rects(P(pixman()), boxes.data(), int(boxes.size())))
    pixman_region32_init(P(pixman()));
}

Region::~Region() { pixman_region32_fini(P(pixman())); }

Region::Region(const Region& o) {
  // The copy replaces what the target holds, so the target must already be a valid region.
  pixman_region32_init(P(pixman()));
  pixman_region32_copy(P(pixman()), P(o.pixman()));
}

Region& Region::operator=(const Region& o) {
  if (this != &o) pixman_region32_copy(P(pixman()), P(o.pixman()));
  return *this;
}

bool Region::empty() const { return !pixman_region32_not_empty(P(pixman())); }

bool Region::Contains(int32_t x, int32_t y) const {
  return pixman_region32_contains_point(P(pixman()), x, y, nullptr);
}

IntRect Region::Bounds() const {
  // An empty region reports the all-zero rectangle, not whatever position its extents still have.
  if (empty()) return {};
  return FromBox(*pixman_region32_extents(P(pixman())));
}

std::vector<IntRect> Region::Rects() const {
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(P(pixman()), &n);
  std::vector<IntRect> out;
  out.reserve(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i)
    if (boxes[i].x2 > boxes[i].x1 && boxes[i].y2 > boxes[i].y1) out.push_back(FromBox(boxes[i]));
  return out;
}

Region& Region::Union(const Region& o) {
  pixman_region32_union(P(pixman()), P(pixman()), P(o.pixman()));
  return *this;
}

Region& Region::Intersect(const Region& o) {
  pixman_region32_intersect(P(pixman()), P(pixman()), P(o.pixman()));
  return *this;
}

Region& Region::Subtract(const Region& o) {
  pixman_region32_subtract(P(pixman()), P(pixman()), P(o.pixman()));
  return *this;
}

Region& Region::Translate(int32_t dx, int32_t dy) {
  pixman_region32_translate(P(pixman()), dx, dy);
  return *this;
}

// Pixman keeps regions in one banded form, so non-empty regions covering the same pixels are equal
// however they were built.
bool operator==(const Region& a, const Region& b) {
  return pixman_region32_equal(P(a.pixman()), P(b.pixman()));
}

}  // namespace platform::gfx::raster

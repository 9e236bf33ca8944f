// A set of whole device pixels made of rectangles (over pixman regions),
// for clips and the areas raster operations touch. Coordinates are pixels
// from the top left, rectangles half-open (right and bottom outside).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform::gfx::raster {

struct IntRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

class Region {
 public:
  Region();
  explicit Region(const IntRect& r);  // an empty rectangle gives an empty region
  explicit Region(std::span<const IntRect> rects);
  ~Region();
  Region(const Region& o);
  Region& operator=(const Region& o);

  bool empty() const;
  bool Contains(int32_t x, int32_t y) const;
  IntRect Bounds() const;
  // Non-overlapping rectangles in rows from the top, left to right.
  std::vector<IntRect> Rects() const;

  Region& Union(const Region& o);
  Region& Intersect(const Region& o);
  Region& Subtract(const Region& o);
  Region& Translate(int32_t dx, int32_t dy);
  friend bool operator==(const Region& a, const Region& b);

  const void* pixman() const { return &storage_; }
  void* pixman() { return &storage_; }

 private:
  // pixman_region32_t, kept opaque: extents (4 x int32) and a data pointer.
  struct Storage {
    int32_t x1, y1, x2, y2;
    void* data;
  } storage_;
};

}  // namespace platform::gfx::raster

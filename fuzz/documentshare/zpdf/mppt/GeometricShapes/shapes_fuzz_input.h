// The byte form of one shape build, shared by the fuzz target and its
// seed writer:
//   code, factory (bit 0: the older-document factory)
//   left, top, width, height, center x, center y (int32, little-endian)
//   adjustCount (a byte; 255 means no adjust array at all)
//   adjust values (float bits, little-endian); missing bytes read as zero
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace shapefuzz {

constexpr uint8_t kNoArray = 255;

struct Build {
  uint8_t code = 0;
  uint8_t factory = 0;
  pd_geometric::Rect rect;
  pd_geometric::Point center;
  uint8_t adjustCount = 0;
  std::vector<float> adjust;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() {
    uint8_t b = 0;
    Take(&b, 1);
    return b;
  }
  uint32_t Word() {
    uint8_t b[4] = {};
    Take(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }

 private:
  void Take(uint8_t* out, size_t n) {
    const size_t have = pos_ < size_ ? size_ - pos_ : 0;
    const size_t got = n < have ? n : have;
    if (got > 0) std::memcpy(out, data_ + pos_, got);
    pos_ += got;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

inline Build Decode(const uint8_t* data, size_t size) {
  Reader r(data, size);
  Build b;
  b.code = r.Byte();
  b.factory = r.Byte() & 1;
  b.rect.left = int32_t(r.Word());
  b.rect.top = int32_t(r.Word());
  b.rect.width = int32_t(r.Word());
  b.rect.height = int32_t(r.Word());
  b.center.x = int32_t(r.Word());
  b.center.y = int32_t(r.Word());
  b.adjustCount = r.Byte();
  const unsigned values = b.adjustCount == kNoArray ? 0 : b.adjustCount;
  for (unsigned i = 0; i < values; ++i) {
    const uint32_t w = r.Word();
    float f;
    std::memcpy(&f, &w, sizeof(f));
    b.adjust.push_back(f);
  }
  return b;
}

inline void PutWord(std::vector<uint8_t>& out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
}

inline std::vector<uint8_t> Encode(const Build& b) {
  std::vector<uint8_t> out = {b.code, b.factory};
  for (int32_t v : {b.rect.left, b.rect.top, b.rect.width, b.rect.height, b.center.x, b.center.y})
    PutWord(out, uint32_t(v));
  out.push_back(b.adjustCount == kNoArray ? kNoArray : uint8_t(b.adjust.size()));
  for (float f : b.adjust) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    PutWord(out, w);
  }
  return out;
}

}  // namespace shapefuzz

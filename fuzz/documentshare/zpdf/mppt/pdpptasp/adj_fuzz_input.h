// The byte form of one outline call, shared by the fuzz target and its seed
// writer:
//   selector (low three bits: 0 polygon, 1 arc, 2 donut, 3 no-symbol (shapeType
//   128 and above: the layered shapes by shapeType % 8: round rectangle 5,
//   62 or 69 by shapeType / 8 % 3, caption, bevel, can, cube, folded corner,
//   smiley, round rectangle of code shapeType),
//   4 block arc, 5 curve lengths (shapeType % 8: sun, moon, double
//   bracket, double brace, plaque, single bracket, single brace, bent
//   arrow), 6 open lines (shapeType % 4: poly-polyline of shapeType, straight
//   and elbow connectors, measure; the first adjust value past those read
//   is the rotation), 7 round callouts (shapeType % 3: rounded rectangular,
//   oval, cloud))
//   shapeType, flags (bit 0: null adjust, bit 1: a size follows the flips)
//   left, top, right, bottom (int32, little-endian)
//   adjustCount, flipH, flipV
//   [cx, cy (int32)]
//   adjust values (float bits, little-endian); missing bytes read as zero
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

namespace adjfuzz {

enum Selector : uint8_t { kPolygon = 0, kArc = 1, kDonut = 2, kNoSymbol = 3, kBlockArc = 4,
                         kCurveLengths = 5, kOpenLines = 6,
                         kRoundCallouts = 7 };
enum Flags : uint8_t { kNullAdjust = 1, kHasSize = 2 };

struct Call {
  uint8_t selector = kPolygon;
  uint8_t shapeType = 0;
  uint8_t flags = 0;
  tagPDRect rect{};
  uint8_t adjustCount = 0;
  uint8_t flipH = 0, flipV = 0;
  tagSIZE size{};
  std::vector<float> adjust;  // adjustCount values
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

inline float FloatBits(uint32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof(f));
  return f;
}

inline Call Decode(const uint8_t* data, size_t size) {
  Reader r(data, size);
  Call c;
  c.selector = r.Byte() & 7;
  c.shapeType = r.Byte();
  c.flags = r.Byte();
  c.rect.left = int32_t(r.Word());
  c.rect.top = int32_t(r.Word());
  c.rect.right = int32_t(r.Word());
  c.rect.bottom = int32_t(r.Word());
  c.adjustCount = r.Byte();
  c.flipH = r.Byte();
  c.flipV = r.Byte();
  if ((c.flags & kHasSize) != 0) {
    c.size.cx = int32_t(r.Word());
    c.size.cy = int32_t(r.Word());
  }
  for (unsigned i = 0; i < c.adjustCount; ++i) c.adjust.push_back(FloatBits(r.Word()));
  return c;
}

inline void PutWord(std::vector<uint8_t>& out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
}

inline std::vector<uint8_t> Encode(const Call& c) {
  std::vector<uint8_t> out = {c.selector, c.shapeType, c.flags};
  PutWord(out, uint32_t(c.rect.left));
  PutWord(out, uint32_t(c.rect.top));
  PutWord(out, uint32_t(c.rect.right));
  PutWord(out, uint32_t(c.rect.bottom));
  out.push_back(uint8_t(c.adjust.size()));
  out.push_back(c.flipH);
  out.push_back(c.flipV);
  if ((c.flags & kHasSize) != 0) {
    PutWord(out, uint32_t(c.size.cx));
    PutWord(out, uint32_t(c.size.cy));
  }
  for (float f : c.adjust) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    PutWord(out, w);
  }
  return out;
}

}  // namespace adjfuzz

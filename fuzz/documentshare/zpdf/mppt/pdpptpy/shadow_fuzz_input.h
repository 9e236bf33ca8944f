// The shadow fuzz input, read by the target and written by its seed tool.
// Little-endian fields: shadow kind (int16), offsets x and y (int16, in
// quarters), shadow transparency (byte / 255), flags (bit 0 outline
// variant, bit 1 effect shadow, bit 2 shadow colour, bit 3 3-D effect, bit
// 4 coordinates times 4096), effect kind and alignment (bytes), distance
// (int16), direction (int16, thousandths of a radian), scales x and y
// (int16, percent), skews x and y (int16, thousandths of a radian), effect
// transparency (byte / 255), fill kind (byte, an index into kFillKinds),
// pattern number (byte), line dash style and pattern (int8 each), rotation
// (int16, thousandths of a radian), then points of two int16, x then y.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"

namespace pdpptpyfuzz {

constexpr size_t kHeader = 29;
constexpr size_t kMaxPoints = 64;
// Fill kinds whose records hold no pointers.
constexpr int32_t kFillKinds[] = {1, 2, 3, 5, -2, 7, 9, 11, 13, 0, 99};

struct Input {
  int16_t type = 0;
  float offsetX = 0, offsetY = 0, transparency = 0;
  uint8_t flags = 0, effectKind = 0, alignment = 0;
  int32_t distance = 0;
  float direction = 0, xScale = 1, yScale = 1, xSkew = 0, ySkew = 0, effectTransparency = 0;
  int32_t fillKind = 1;
  uint8_t pattern = 0;
  int8_t dash = 1, linePattern = -2;
  float rotation = 0;
  std::vector<tagPOINT> points;
};

inline int16_t I16(const uint8_t* p) { return static_cast<int16_t>(uint16_t{p[0]} | uint16_t{p[1]} << 8); }

inline bool Decode(const uint8_t* d, size_t size, Input& in) {
  if (size < kHeader) return false;
  in.type = I16(d);
  in.offsetX = I16(d + 2) / 4.0f;
  in.offsetY = I16(d + 4) / 4.0f;
  in.transparency = d[6] / 255.0f;
  in.flags = d[7];
  in.effectKind = d[8];
  in.alignment = d[9];
  in.distance = I16(d + 10);
  in.direction = I16(d + 12) / 1000.0f;
  in.xScale = I16(d + 14) / 100.0f;
  in.yScale = I16(d + 16) / 100.0f;
  in.xSkew = I16(d + 18) / 1000.0f;
  in.ySkew = I16(d + 20) / 1000.0f;
  in.effectTransparency = d[22] / 255.0f;
  in.fillKind = kFillKinds[d[23] % (sizeof kFillKinds / sizeof kFillKinds[0])];
  in.pattern = d[24];
  in.dash = static_cast<int8_t>(d[25]);
  in.linePattern = static_cast<int8_t>(d[26]);
  in.rotation = I16(d + 27) / 1000.0f;
  const int32_t scale = (in.flags & 16) != 0 ? 4096 : 1;
  for (size_t off = kHeader; size - off >= 4 && in.points.size() < kMaxPoints; off += 4)
    in.points.push_back({I16(d + off) * scale, I16(d + off + 2) * scale});
  return true;
}

class Writer {
 public:
  // Fields in the order of the layout above.
  Writer(int16_t type, int16_t quarterX, int16_t quarterY, uint8_t transparency, uint8_t flags, uint8_t effectKind,
         uint8_t alignment, int16_t distance, int16_t direction, int16_t xScale, int16_t yScale, int16_t xSkew,
         int16_t ySkew, uint8_t effectTransparency, uint8_t fillIndex, uint8_t pattern, int8_t dash,
         int8_t linePattern, int16_t rotation) {
    Short(type), Short(quarterX), Short(quarterY);
    bytes_.insert(bytes_.end(), {transparency, flags, effectKind, alignment});
    Short(distance), Short(direction), Short(xScale), Short(yScale), Short(xSkew), Short(ySkew);
    bytes_.insert(bytes_.end(), {effectTransparency, fillIndex, pattern, static_cast<uint8_t>(dash),
                                 static_cast<uint8_t>(linePattern)});
    Short(rotation);
  }
  Writer& Point(int16_t x, int16_t y) {
    Short(x), Short(y);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void Short(int16_t v) {
    bytes_.push_back(static_cast<uint8_t>(uint16_t(v)));
    bytes_.push_back(static_cast<uint8_t>(uint16_t(v) >> 8));
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace pdpptpyfuzz

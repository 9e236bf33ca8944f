// The freeform fuzz input: 32 bytes of fill, line and shadow fields, then
// entries of nine bytes (mark, x and y as little-endian int32). Header:
// fill selector, fill red, green, blue, fill transparency, gradient style,
// variant, path kind; line dash, width, start style, start length class,
// start width class, end style, end length class, end width class, line
// transparency; shadow kind, present flag, XML kind, alignment, distance,
// direction, x and y scale, x and y skew (signed bytes), x and y offset
// (signed), outline option, colour option.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptrn.h"

namespace gpfreeformfuzz {

constexpr size_t kHeader = 32;
constexpr size_t kEntry = 9;
constexpr size_t kMaxEntries = 70000;

struct Input {
  uint8_t header[kHeader] = {};
  std::vector<tagPOINT> points;
  std::vector<long> marks;
};

inline int32_t Int(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

inline bool Decode(const uint8_t* data, size_t size, Input& in) {
  if (size < kHeader) return false;
  for (size_t i = 0; i < kHeader; ++i) in.header[i] = data[i];
  for (size_t off = kHeader; size - off >= kEntry && in.marks.size() < kMaxEntries; off += kEntry) {
    in.marks.push_back(data[off]);
    in.points.push_back({Int(data + off + 1), Int(data + off + 5)});
  }
  return true;
}

inline std::vector<uint8_t> Encode(const Input& in) {
  std::vector<uint8_t> out(in.header, in.header + kHeader);
  for (size_t i = 0; i < in.marks.size(); ++i) {
    out.push_back(static_cast<uint8_t>(in.marks[i]));
    for (int32_t v : {in.points[i].x, in.points[i].y})
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
  }
  return out;
}

}  // namespace gpfreeformfuzz

// The path walker fuzz input: a line header (width, then style, length
// class and width class of the start and of the end arrowhead, one byte
// each) and points of nine bytes (type, x and y as little-endian int32).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"

namespace gppathfuzz {

constexpr size_t kHeader = 7;
constexpr size_t kPoint = 9;

struct Input {
  tagPDPptLineFormat line{};
  std::vector<pd_geometric::Point> points;
  std::vector<unsigned char> types;
};

inline int32_t Int(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

inline bool Decode(const uint8_t* data, size_t size, Input& in) {
  if (size < kHeader) return false;
  in.line.width = data[0];
  in.line.startArrowStyle = static_cast<int8_t>(data[1]);
  in.line.startLengthClass = static_cast<int8_t>(data[2]);
  in.line.startWidthClass = static_cast<int8_t>(data[3]);
  in.line.endArrowStyle = static_cast<int8_t>(data[4]);
  in.line.endLengthClass = static_cast<int8_t>(data[5]);
  in.line.endWidthClass = static_cast<int8_t>(data[6]);
  for (size_t off = kHeader; size - off >= kPoint; off += kPoint) {
    in.types.push_back(data[off]);
    in.points.emplace_back(Int(data + off + 1), Int(data + off + 5));
  }
  return true;
}

inline std::vector<uint8_t> Encode(const Input& in) {
  std::vector<uint8_t> out = {static_cast<uint8_t>(in.line.width),
                              static_cast<uint8_t>(in.line.startArrowStyle),
                              static_cast<uint8_t>(in.line.startLengthClass),
                              static_cast<uint8_t>(in.line.startWidthClass),
                              static_cast<uint8_t>(in.line.endArrowStyle),
                              static_cast<uint8_t>(in.line.endLengthClass),
                              static_cast<uint8_t>(in.line.endWidthClass)};
  for (size_t i = 0; i < in.points.size(); ++i) {
    out.push_back(in.types[i]);
    for (int32_t v : {in.points[i].x, in.points[i].y})
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
  }
  return out;
}

}  // namespace gppathfuzz

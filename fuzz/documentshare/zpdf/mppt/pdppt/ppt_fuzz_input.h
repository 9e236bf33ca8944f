// Input of the shape entry fuzz target: which entry, the stored fill,
// line, shadow and 3-D records and the entry's arguments, as one flat
// little-endian layout that the seed tool writes and the target reads
// (bytes past the end read as 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pptfuzz {

struct Input {
  uint8_t entry = 0;    // 0 autoshape, 1 freeform, 2 polyline, 3 picture, 4 media
  uint8_t present = 0;  // bits: fill, line, shadow, 3-D, arrowheads, extended arrowheads, dash, matrix
  uint8_t version = 100;
  uint8_t mapMode = 0;
  uint8_t fillType = 0;
  uint8_t fillPayload[52] = {};
  uint8_t stopCount = 0;  // stops held by the record
  uint8_t line[16] = {};  // fill kind, dash, style, width (2), colours (7), arrow flag, two u16
  uint8_t arrows[14] = {};
  uint8_t dash[21] = {};
  uint8_t shadow[48] = {};
  uint8_t threeD[16] = {};
  uint8_t shapeType = 1;
  uint8_t flipH = 0, flipV = 0;
  uint16_t rotation = 0;
  int32_t position[2] = {};
  int32_t size[2] = {1500, 1500};
  int32_t centre[2] = {};
  int32_t adjust[8] = {};
  uint8_t adjustCount = 0;
  int16_t matrix[6] = {};  // offsets, centres, rotation, scale in tenths
  std::vector<int16_t> points;  // pairs
  std::vector<uint8_t> types;
  uint8_t picture[24] = {};  // transparent colour, crops, mode, brightness, contrast, bitmap kind
};

template <class IO>
void Fields(IO& io, Input& in) {
  io(in.entry), io(in.present), io(in.version), io(in.mapMode), io(in.fillType);
  for (auto& b : in.fillPayload) io(b);
  io(in.stopCount);
  for (auto& b : in.line) io(b);
  for (auto& b : in.arrows) io(b);
  for (auto& b : in.dash) io(b);
  for (auto& b : in.shadow) io(b);
  for (auto& b : in.threeD) io(b);
  io(in.shapeType), io(in.flipH), io(in.flipV), io(in.rotation);
  for (auto& v : in.position) io(v);
  for (auto& v : in.size) io(v);
  for (auto& v : in.centre) io(v);
  for (auto& v : in.adjust) io(v);
  io(in.adjustCount);
  for (auto& v : in.matrix) io(v);
  for (auto& b : in.picture) io(b);
  io.Points(in.points, in.types);
}

struct Writer {
  std::vector<uint8_t> out;
  template <class T>
  void operator()(T& v) {
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
  }
  void Points(std::vector<int16_t>& points, std::vector<uint8_t>& types) {
    uint8_t n = static_cast<uint8_t>(types.size());
    (*this)(n);
    for (size_t i = 0; i < n; ++i) {
      (*this)(points[2 * i]), (*this)(points[2 * i + 1]), (*this)(types[i]);
    }
  }
};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  template <class T>
  void operator()(T& v) {
    uint64_t x = 0;
    for (size_t i = 0; i < sizeof(T); ++i) x |= uint64_t(at < size ? data[at++] : 0) << (8 * i);
    v = static_cast<T>(x);
  }
  void Points(std::vector<int16_t>& points, std::vector<uint8_t>& types) {
    uint8_t n = 0;
    (*this)(n);
    points.resize(2 * size_t(n));
    types.resize(n);
    for (size_t i = 0; i < n; ++i) (*this)(points[2 * i]), (*this)(points[2 * i + 1]), (*this)(types[i]);
  }
};

inline std::vector<uint8_t> Encode(Input in) {
  Writer w;
  Fields(w, in);
  return w.out;
}

inline Input Decode(const uint8_t* data, size_t size) {
  Input in;
  Reader r{data, size};
  Fields(r, in);
  return in;
}

}  // namespace pptfuzz

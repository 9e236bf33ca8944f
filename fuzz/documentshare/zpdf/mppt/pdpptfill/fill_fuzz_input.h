// The fill fuzz inputs, read by the targets and written by their seed tool.
//
// Picture input: a kind byte (picture data kind, or 0xFF for a plain
// 32-bit buffer), width and height as little-endian int16, a bit count
// byte, then the picture's bytes.
//
// Fill input: a kind byte, a 64-byte sub-record copied over the fill
// format's union (its pointers are replaced: a picture's data by the tail,
// gradient stops by the tail read as stops), a point count byte and points
// of two little-endian int16 each, then the tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"

namespace pdpptfillfuzz {

constexpr size_t kPictureHeader = 1 + 2 + 2 + 1;
constexpr size_t kRecord = 64;
constexpr size_t kMaxPoints = 16;

inline int16_t Short(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

struct Picture {
  uint8_t kind = 0;
  int16_t width = 0, height = 0;
  uint8_t bits = 0;
  std::vector<uint8_t> bytes;
};

inline bool DecodePicture(const uint8_t* data, size_t size, Picture& out) {
  if (size < kPictureHeader) return false;
  out.kind = data[0];
  out.width = Short(data + 1);
  out.height = Short(data + 3);
  out.bits = data[5];
  out.bytes.assign(data + kPictureHeader, data + size);
  return true;
}

inline std::vector<uint8_t> WritePicture(uint8_t kind, int16_t w, int16_t h, uint8_t bits,
                                         const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out = {kind,
                              static_cast<uint8_t>(w & 0xFF),
                              static_cast<uint8_t>((uint16_t(w) >> 8) & 0xFF),
                              static_cast<uint8_t>(h & 0xFF),
                              static_cast<uint8_t>((uint16_t(h) >> 8) & 0xFF),
                              bits};
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

struct Fill {
  uint8_t kind = 0;
  uint8_t record[kRecord] = {};
  std::vector<tagPOINT> points;
  std::vector<uint8_t> tail;
};

inline bool DecodeFill(const uint8_t* data, size_t size, Fill& out) {
  if (size < 2 + kRecord) return false;
  out.kind = data[0];
  std::memcpy(out.record, data + 1, kRecord);
  size_t at = 1 + kRecord;
  const size_t n = data[at++] % (kMaxPoints + 1);
  if (size - at < n * 4) return false;
  for (size_t i = 0; i < n; ++i, at += 4) out.points.push_back({Short(data + at), Short(data + at + 2)});
  out.tail.assign(data + at, data + size);
  return true;
}

inline std::vector<uint8_t> WriteFill(uint8_t kind, const void* record, size_t recordSize,
                                      const std::vector<tagPOINT>& points, const std::vector<uint8_t>& tail) {
  std::vector<uint8_t> out(1 + kRecord, 0);
  out[0] = kind;
  std::memcpy(out.data() + 1, record, recordSize < kRecord ? recordSize : kRecord);
  out.push_back(static_cast<uint8_t>(points.size()));
  for (const tagPOINT& p : points) {
    for (int32_t v : {p.x, p.y}) {
      out.push_back(static_cast<uint8_t>(v & 0xFF));
      out.push_back(static_cast<uint8_t>((uint32_t(v) >> 8) & 0xFF));
    }
  }
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

}  // namespace pdpptfillfuzz

// The picture fill fuzz input: 24 bytes of fill fields, then the encoded
// image. Fields: fill kind selector (14 XML picture, 10 texture-ex, 12
// picture-ex, 4 and 6 classic), mode, the four crops and the four fill
// rectangle percentages (signed bytes), transparency, brightness, contrast
// (bytes), the transparent colour (red, green, blue), effect, rotate with
// shape, rotation (signed, tenths of a radian), the elapsed ticks since the
// start (little-endian 16 bits), the picture's data kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptrn.h"

namespace gppicturefuzz {

constexpr size_t kHeader = 24;

struct Input {
  uint8_t kind = 14, mode = 1;
  int8_t crop[4] = {}, fillRect[4] = {};
  uint8_t transparency = 0, brightness = 50, contrast = 50;
  uint8_t key[3] = {};
  uint8_t effect = 1, rotateWithShape = 1;
  int8_t rotation = 0;
  uint16_t elapsed = 0;
  uint8_t dataKind = kPptImageFile;
  std::vector<uint8_t> image;
};

inline bool Decode(const uint8_t* data, size_t size, Input& in) {
  if (size < kHeader) return false;
  const uint8_t* p = data;
  in.kind = *p++;
  in.mode = *p++;
  for (int8_t& c : in.crop) c = static_cast<int8_t>(*p++);
  for (int8_t& c : in.fillRect) c = static_cast<int8_t>(*p++);
  in.transparency = *p++;
  in.brightness = *p++;
  in.contrast = *p++;
  for (uint8_t& c : in.key) c = *p++;
  in.effect = *p++;
  in.rotateWithShape = *p++;
  in.rotation = static_cast<int8_t>(*p++);
  in.elapsed = static_cast<uint16_t>(p[0] | p[1] << 8);
  p += 2;
  in.dataKind = *p++;
  in.image.assign(data + kHeader, data + size);
  return true;
}

inline std::vector<uint8_t> Encode(const Input& in) {
  std::vector<uint8_t> out = {in.kind, in.mode};
  for (int8_t c : in.crop) out.push_back(static_cast<uint8_t>(c));
  for (int8_t c : in.fillRect) out.push_back(static_cast<uint8_t>(c));
  out.insert(out.end(), {in.transparency, in.brightness, in.contrast, in.key[0], in.key[1], in.key[2], in.effect,
                         in.rotateWithShape, static_cast<uint8_t>(in.rotation), static_cast<uint8_t>(in.elapsed),
                         static_cast<uint8_t>(in.elapsed >> 8), in.dataKind});
  out.insert(out.end(), in.image.begin(), in.image.end());
  return out;
}

}  // namespace gppicturefuzz

// DLC streams made by our own coders, for tests and seed corpora: the
// lossless coder's section, xpeg's, and the stream around them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "appshare/dlc/dlc.h"
#include "appshare/dlc/dlc_lossless.h"
#include "appshare/dlc/xpeg.h"

namespace dlctest {

using Bytes = std::vector<uint8_t>;

// Section type 10 for w x h pixels of 0x00RRGGBB; the palette is the key
// colour, then the other colours in the image.
inline Bytes LosslessSection(uint32_t w, uint32_t h, const uint32_t* px, uint32_t key) {
  std::set<uint32_t> colours(px, px + size_t(w) * h);
  colours.erase(key);
  std::vector<uint32_t> palette = {key};
  palette.insert(palette.end(), colours.begin(), colours.end());
  auto c = std::make_unique<CLosslessCompressor>();
  if (!c->StartCompress(uint32_t(palette.size()), int(w), int(h)) || !c->CompressVersionNumber() ||
      !c->CompressColorNumber(uint32_t(palette.size())))
    return {};
  for (uint32_t colour : palette)
    if (!c->m_tree.CompressOneColor(colour)) return {};
  if (!c->CompressImage(int(w), int(h), px, 4 * w) || !c->FinishCompress()) return {};
  size_t n = 0;
  uint8_t* out = c->TakeOutput(&n);
  Bytes b(out, out + n);
  std::free(out);
  return b;
}

// Section type 1: the whole picture through xpeg.
inline Bytes XpegSection(uint32_t w, uint32_t h, const uint32_t* px, int quality = 90) {
  const uint32_t stride = 4 * ((w + 15) / 16 * 16);
  std::vector<uint8_t> rows(size_t(stride) * h);
  for (uint32_t y = 0; y < h; ++y) std::memcpy(rows.data() + size_t(y) * stride, px + size_t(y) * w, 4 * w);
  std::vector<uint8_t> hollow(size_t((w + 7) / 8) * ((h + 7) / 8), 0);
  tagXpegSetting s{};
  s.width = int32_t(w);
  s.height = int32_t(h);
  s.bitCount = 24;
  s.quality = quality;
  s.stride = int32_t(stride);
  s.reserved1 = 1;
  s.hollowTable = hollow.data();
  uint32_t len = 0;
  const uint8_t* out = DLCXpegCompress(&s, rows.data(), &len);
  return out ? Bytes(out, out + len) : Bytes{};
}

struct Section {
  uint8_t type = 0;
  Bytes data;
};

// The stream as the encoder's writer lays it out; `bits` replaces the
// bits-per-pixel byte (the writer always says 24).
inline Bytes Stream(uint32_t w, uint32_t h, uint32_t key, const Section& one, const Section& two, uint8_t bits = 24) {
  CDLCCompress c;
  c.keyColor = key;
  c.losslessType = 0;  // the copy below is a dlc_malloc block whatever it holds
  c.losslessLength = uint32_t(one.data.size());
  if (!one.data.empty()) {
    c.losslessData = static_cast<uint8_t*>(dlc_malloc(one.data.size()));
    std::memcpy(c.losslessData, one.data.data(), one.data.size());
  }
  c.lossyType = two.type;
  c.lossyLength = uint32_t(two.data.size());
  c.lossyData = two.data.empty() ? nullptr : two.data.data();
  tagDLCImageInfo info{0, w, h, 0, 0, nullptr};
  uint32_t len = 0;
  uint8_t* s = c.CombineAllParts(&info, &len);
  if (!s) return {};
  Bytes b(s, s + len);
  DLCFree(s);
  if (!one.data.empty()) b[13] = one.type;
  b[12] = bits;
  return b;
}

// A lossless-only stream of the picture.
inline Bytes LosslessStream(uint32_t w, uint32_t h, const uint32_t* px, uint32_t key = 0x000001) {
  return Stream(w, h, key, {10, LosslessSection(w, h, px, key)}, {});
}

}  // namespace dlctest

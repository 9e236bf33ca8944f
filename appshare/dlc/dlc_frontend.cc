/*
 * Prepares pictures for the coders by deciding which pixels are kept exactly and which go to the
 * lossy picture. CPictureConverter first brings the source to 24-bit colours in 32-bit words. For
 * the split, RetrieveColorList gathers the colours of solid blocks, ExtractLosslessImage keeps the
 * pixels of those colours and puts a key elsewhere, and ExtractLossyImage then turns that result
 * into its complement, so the order is fixed. The reduced-palette route instead maps each pixel to
 * a small set of colours through the shared g_hashColorMap and smooths lone pixels.
 */
#include "appshare/dlc/dlc_frontend.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

// Indexed by a block's area in pixels. Areas up to 5 add nothing, and 16 or more never reach the
// table because AddOneColor handles them first.
const uint32_t g_WeightByBlockSize[16] = {0,    0,    0,    0,    0,    0,    867,  1387,
                                          2220, 2553, 2936, 3376, 3883, 4465, 5135, 5905};

// ---- colour list ----

CColorObject* CColorCollector::CheckAndCreateColorObject(uint32_t colour, bool* created) {
  // A colour already listed keeps its entry and weight, and `created` tells the caller which case
  // it was.
  auto [it, fresh] = m_objects.try_emplace(Key(colour), CColorObject{colour, 0});
  if (created) *created = fresh;
  return &it->second;
}

CColorObject* CColorCollector::CompareColorWithList(uint32_t colour) {
  auto it = m_objects.find(Key(colour));
  return it == m_objects.end() ? nullptr : &it->second;
}

// Small blocks of one colour add up: two of 8 pixels give 2220 + 2220 = 4440. A single block of 16
// pixels or more sets the forced weight at once.
void CColorCollector::AddOneColor(uint32_t colour, uint64_t area) {
  bool created = false;
  CColorObject* o = CheckAndCreateColorObject(colour, &created);
  if (area >= 16)
    o->weight = kDlcForcedWeight;
  else if (created)
    o->weight = g_WeightByBlockSize[area];
  else
    o->weight += g_WeightByBlockSize[area];
}

void CColorCollector::RemoveLightColors() {
  // The weight must be above kDlcKeepWeight; an entry exactly at it is dropped.
  std::erase_if(m_objects, [](const auto& e) { return e.second.weight <= kDlcKeepWeight; });
}

// Counts up from 0 to the first value whose key is not taken, so with 0 and 1 listed it gives 2.
// The answer holds only until another colour is added.
uint32_t CColorCollector::GetColorNotFoundInList() const {
  uint32_t v = 0;
  while (m_objects.count(Key(v))) ++v;
  return v;
}

std::vector<uint32_t> CColorCollector::Colors() const {
  std::vector<uint32_t> out;
  out.reserve(m_objects.size());
  for (const auto& e : m_objects) out.push_back(e.second.color);
  return out;
}

// All three channels must differ by less than the limit: with 10, a difference of 9 still counts
// as near and 10 does not. The top byte is ignored.
bool RangeColor_CheckAdjacentPixel(uint32_t x, uint32_t y, int limit) {
  for (int k = 0; k < 3; ++k) {
    const int a = int(x >> (8 * k) & 0xFF), b = int(y >> (8 * k) & 0xFF);
    if (std::abs(a - b) >= limit) return false;
  }
  return true;
}

// ---- colour list of an image ----

namespace {

constexpr int kRange = 10;

// A rectangle of one colour that has kept the same start and length in each row from row0 down to
// the row last read.
struct Block {
  uint32_t start, length, colour, row0;
};

struct Weigher {
  const uint32_t* pixels;
  size_t stride;
  uint32_t width;
  CColorCollector* list;

  // The block ends before row r; `below` is the colour under it, if any.
  void Weigh(const Block& b, uint32_t r, const uint32_t* below) {
    // Row r is not part of the block: a length of 20 with row0 = 3 and r = 9 covers 6 rows, 120
    // pixels.
    const uint64_t area = uint64_t(b.length) * (r - b.row0);
    // Large blocks count whatever surrounds them; the neighbour tests below are for smaller ones.
    if (area >= 400) {
      list->AddOneColor(b.colour, area);
      return;
    }
    if (area < uint64_t(COLORBLOCK_CONSTANT)) return;
    // A near colour underneath suggests a soft transition and not an edge, so the block does not
    // vote for its colour.
    if (below && RangeColor_CheckAdjacentPixel(b.colour, *below, kRange)) return;
    const uint32_t* row = pixels + size_t(r - 1) * stride;
    // Looks along the block's last row for the first pixel to the right that differs and applies
    // the same nearness test to it. With none up to the border, the block counts.
    for (uint32_t x = b.start + b.length; x < width; ++x)
      if (row[x] != b.colour) {
        if (!RangeColor_CheckAdjacentPixel(row[x], b.colour, kRange)) list->AddOneColor(b.colour, area);
        return;
      }
    list->AddOneColor(b.colour, area);
  }
};

struct Run {
  uint32_t start, end, colour;
};

// The runs cover the row from left to right without gaps, `end` is one past the last pixel, and
// neighbouring runs differ in colour. RetrieveColorList depends on all three.
void RunsOf(const uint32_t* row, uint32_t width, std::vector<Run>* runs) {
  runs->clear();
  for (uint32_t x = 0; x < width;) {
    uint32_t e = x + 1;
    while (e < width && row[e] == row[x]) ++e;
    runs->push_back({x, e, row[x]});
    x = e;
  }
}

}  // namespace

// Grows rectangles downwards row by row. `above` holds the open blocks of the previous row, sorted
// and without gaps; each is either carried into `current` or closed and weighed, and `current`
// ends up covering the new row in the same way.
int CPictureDivider::RetrieveColorList(uint32_t width, uint32_t height, const uint32_t* pixels, size_t stride,
                                       CColorCollector* list, uint32_t keepColor) {
  if (!list || !pixels) return 0;
  list->ForceColor(0x000000);
  list->ForceColor(0xFFFFFF);
  // 0 means no extra colour; black is in the list anyway.
  if (keepColor) list->ForceColor(keepColor);
  if (width == 0 || height == 0) return 1;
  Weigher weigher{pixels, stride, width, list};
  std::vector<Run> runs;
  std::vector<Block> above, current;
  RunsOf(pixels, width, &runs);
  for (const Run& run : runs) above.push_back({run.start, run.end - run.start, run.colour, 0});
  for (uint32_t r = 1; r < height; ++r) {
    RunsOf(pixels + size_t(r) * stride, width, &runs);
    current.clear();
    // Runs on across all runs of the row, so each block is handled once, by the run in which it
    // starts.
    size_t bi = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
      const Run& run = runs[k];
      uint32_t pos = run.start;
      for (; bi < above.size() && above[bi].start < run.end; ++bi) {
        const Block& b = above[bi];
        const uint32_t end = b.start + b.length;
        if (end <= run.end) {
          if (b.colour == run.colour) {
            // Where a run is wider than the block above it, the extra parts open new blocks. A red
            // block at 2..4 over a red run 0..9 gives new blocks 0..1 and 5..9 beside the
            // continued one.
            if (b.start > pos) current.push_back({pos, b.start - pos, run.colour, r});
            current.push_back(b);
            pos = end;
          } else {
            // `pos` stays put here, so the run's pixels under this closed block are covered by a
            // block opened later.
            weigher.Weigh(b, r, &run.colour);
          }
        } else {
          // The block reaches past this run. If the run has the block's own colour, the colour
          // that breaks it is the next run's, which must exist because the block ends within the
          // width.
          const uint32_t* below = b.colour == run.colour ? &runs[k + 1].colour : &run.colour;
          weigher.Weigh(b, r, below);
        }
      }
      if (pos < run.end) current.push_back({pos, run.end - pos, run.colour, r});
    }
    std::swap(above, current);
  }
  // Blocks touching the bottom edge have no colour beneath them, hence the null.
  for (const Block& b : above) weigher.Weigh(b, height, nullptr);
  // Must wait until all blocks are weighed, since a colour may pass the threshold only by adding
  // up many small ones.
  list->RemoveLightColors();
  return 1;
}

void CPictureDivider::CollectAllColors(uint32_t width, uint32_t height, const uint32_t* pixels, size_t stride,
                                       CColorCollector* list) {
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) list->ForceColor(pixels[size_t(y) * stride + x]);
}

// ---- lossless and lossy images ----

namespace {

int Ch(uint32_t c, int k) { return int(c >> (8 * k) & 0xFF); }
int Distance(uint32_t a, uint32_t b) {
  return std::abs(Ch(a, 0) - Ch(b, 0)) + std::abs(Ch(a, 1) - Ch(b, 1)) + std::abs(Ch(a, 2) - Ch(b, 2));
}

}  // namespace

// Reads all eight neighbours, so p must not lie on the border. The left and right ones are not
// compared for equality; the caller has done that already.
bool dlcfront::IsAlonePoint(const uint32_t* p, size_t stride) {
  const uint32_t c = p[0] & 0xFFFFFF;
  const uint32_t* up = p - stride;
  const uint32_t* down = p + stride;
  const uint32_t six[6] = {up[-1], up[0], up[1], down[-1], down[0], down[1]};
  for (uint32_t n : six)
    if ((n & 0xFFFFFF) == c) return false;
  const uint32_t eight[8] = {up[-1], up[0], up[1], p[-1], p[1], down[-1], down[0], down[1]};
  int total = 0;
  for (int k = 0; k < 3; ++k) {
    int sum = 0;
    for (uint32_t n : eight) sum += Ch(n, k);
    // The neighbours' mean is compared with the pixel channel by channel. A black pixel among
    // 0x202020 gives 3 * 32 = 96 and is alone; among 0x404040 it gives 192 and stays, as a strong
    // contrast.
    total += std::abs(sum / 8 - Ch(c, k));
  }
  return total < 150;
}

void dlcfront::ExtractLosslessImage(const uint32_t* source, uint32_t* destination, uint32_t width, size_t stride,
                                    uint32_t height, CColorCollector* list, uint32_t key) {
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t* s = source + size_t(y) * stride;
    uint32_t* d = destination + size_t(y) * stride;
    for (uint32_t x = 0; x < width; ++x) {
      // Repeats take the left result and save a lookup. It is the same result the pixel would get,
      // as a pixel with an equal side neighbour is not tested for being alone.
      if (x > 0 && s[x] == s[x - 1]) {
        d[x] = d[x - 1];
        continue;
      }
      const bool listed = list->CompareColorWithList(s[x]) != nullptr;
      uint32_t out = listed ? s[x] : key;
      // The position tests ensure a full ring of neighbours before IsAlonePoint reads it. That
      // reading is also why source and destination must be separate buffers.
      if (listed && y >= 1 && y + 2 <= height && x >= 1 && x + 2 <= width && s[x] != s[x - 1] && s[x] != s[x + 1] &&
          IsAlonePoint(s + x, stride))
        out = key;
      d[x] = out;
    }
  }
}

namespace {

// Mean of the working pixels under the key, then the lossy block: working
// pixels under the key, the mean elsewhere. Gives the key count.
uint32_t FillLossySubImage(uint32_t* lossless, const uint32_t* working, size_t stride, uint32_t width,
                           uint32_t height, uint32_t key) {
  uint64_t sum[3] = {0, 0, 0};
  uint32_t count = 0;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      if (lossless[size_t(y) * stride + x] == key) {
        const uint32_t c = working[size_t(y) * stride + x];
        for (int k = 0; k < 3; ++k) sum[k] += uint64_t(Ch(c, k));
        ++count;
      }
  uint32_t mean = 0;
  if (count)
    mean = uint32_t(sum[2] / count) << 16 | uint32_t(sum[1] / count) << 8 | uint32_t(sum[0] / count);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t& p = lossless[size_t(y) * stride + x];
      // Pixels kept exactly are filled with the mean of the others, so the lossy block has no
      // sharp edges where the exact colours stood. With no key pixel the mean is 0.
      p = p == key ? working[size_t(y) * stride + x] : mean;
    }
  return count;
}

}  // namespace

void dlcfront::ExtractLossyImage(const uint32_t* working, uint32_t* lossless, uint32_t width, size_t stride,
                                 uint32_t height, uint32_t key, uint8_t* hollow, bool* allCovered) {
  *allCovered = true;
  const uint32_t columns = (width + 7) / 8, rows = (height + 7) / 8;
  for (uint32_t br = 0; br < rows; ++br) {
    // Blocks are counted from the bottom: at height 20 they cover rows 12..19, 4..11 and 0..3, so
    // a short block lies at the top. The hollow table follows the same order.
    const uint32_t rowEnd = height - 8 * br, rowStart = rowEnd >= 8 ? rowEnd - 8 : 0;
    for (uint32_t bx = 0; bx < columns; ++bx) {
      const uint32_t x0 = 8 * bx, bw = std::min(8u, width - x0);
      const size_t at = size_t(rowStart) * stride + x0;
      const uint32_t n = FillLossySubImage(lossless + at, working + at, stride, bw, rowEnd - rowStart, key);
      // 1 marks a block that is kept exactly throughout and needs no lossy data.
      hollow[size_t(br) * columns + bx] = n == 0 ? 1 : 0;
      if (n) *allCovered = false;
    }
  }
}

// Works in place from the top left, so the left and upper neighbours may already have been
// replaced. Border pixels are left as they are, having no full ring.
void dlcfront::ExtractLosslessImageFor8Bit(uint32_t* px, uint32_t width, uint32_t height) {
  for (uint32_t y = 1; y + 1 < height; ++y)
    for (uint32_t x = 1; x + 1 < width; ++x) {
      uint32_t* p = px + size_t(y) * width + x;
      const uint32_t* up = p - width;
      const uint32_t* down = p + width;
      const uint32_t c = *p;
      const uint32_t eight[8] = {p[-1], p[1], up[-1], up[0], up[1], down[-1], down[0], down[1]};
      bool alone = true;
      for (uint32_t n : eight) alone = alone && n != c;
      if (!alone) continue;
      int total = 0;
      for (uint32_t n : eight) total += Distance(n, c);
      // The sum runs over eight neighbours, so an average difference of 200 or more (8 * 200 =
      // 1600) keeps the pixel as a deliberate dot.
      if (total > 1599) continue;
      // These four come earlier in the scan and are final by now. On a tie the first in this order
      // wins, because the comparison below is strict.
      const uint32_t candidates[4] = {p[-1], up[0], up[-1], up[1]};
      uint32_t best = candidates[0];
      int bestDistance = Distance(best, c);
      for (int k = 1; k < 4; ++k)
        if (Distance(candidates[k], c) < bestDistance) {
          best = candidates[k];
          bestDistance = Distance(best, c);
        }
      *p = best;
    }
}

void dlcfront::FillLosslessImageMask(const uint32_t* pixels, uint8_t* mask, uint32_t width, uint32_t height,
                                     CColorCollector* list) {
  // The lossless image's rule, with the key standing for "not kept".
  std::vector<uint32_t> image(size_t(width) * height);
  // As no listed colour equals this key, a key in the result can only mean a pixel that was not
  // kept.
  const uint32_t key = list->GetColorNotFoundInList();
  ExtractLosslessImage(pixels, image.data(), width, width, height, list, key);
  for (size_t i = 0; i < image.size(); ++i) mask[i] = image[i] != key;
}

// ---- converters ----

void CPictureConverter::Initialize(const tagDLCColorInfo* colour, const tagDLCImageInfo* image,
                                   uint32_t destinationStridePixels) {
  // Has to run before either conversion. sourceStride is in bytes while destinationStride is in
  // pixels, and the palette is borrowed, not copied.
  width = image->width;
  height = image->height;
  bitCount = colour->bitCount;
  sourceStride = image->stride;
  destinationStride = destinationStridePixels;
  redMask = colour->redMask;
  greenMask = colour->greenMask;
  blueMask = colour->blueMask;
  palette = colour->colorTable;
}

int CPictureConverter::ConvertImageFor32BitMode(const uint8_t* source, uint32_t* destination) const {
  if (bitCount != 32) return 0;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* s = source + size_t(y) * sourceStride;
    uint32_t* d = destination + size_t(y) * destinationStride;
    // Byte 3 of the source is dropped, so colours compare equal whatever it held. Words past the
    // width are not written and keep what the caller put there.
    for (uint32_t x = 0; x < width; ++x)
      d[x] = uint32_t(s[4 * x]) | uint32_t(s[4 * x + 1]) << 8 | uint32_t(s[4 * x + 2]) << 16;
  }
  return 1;
}

// ---- reduced palette ----

namespace {

// The first 216 entries are a 6 x 6 x 6 cube at 36r + 6g + b: r = 1, g = 2, b = 3 gives entry 51,
// 0x336699. Eight fixed colours follow from 216, and the rest stay 0.
constexpr std::array<uint32_t, 256> MakePalette8() {
  std::array<uint32_t, 256> p{};
  const uint32_t steps[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p[size_t(36 * r + 6 * g + b)] = steps[r] << 16 | steps[g] << 8 | steps[b];
  const uint32_t keep[8] = {0xECE9D8, 0x5F5F5F, 0xD4D0C8, 0x777777, 0xF1F1F1, 0xF8F8F8, 0xD8E4F8, 0xC6D6EF};
  for (int i = 0; i < 8; ++i) p[size_t(216 + i)] = keep[i];
  return p;
}
constexpr std::array<uint32_t, 256> kPalette8 = MakePalette8();

template <int kStep>
constexpr std::array<uint8_t, 256> MakeRound() {
  std::array<uint8_t, 256> t{};
  // Rounds to the nearest of six levels 51 apart, giving the level's value or, with kStep 0, its
  // number: 100 becomes 102 or 2. The change from the first level to the second lies between 25
  // and 26.
  for (int v = 0; v < 256; ++v) t[size_t(v)] = uint8_t(kStep ? 51 * ((v + 25) / 51) : (v + 25) / 51);
  return t;
}
constexpr std::array<uint8_t, 256> kRound = MakeRound<1>();
constexpr std::array<uint8_t, 256> kRound2 = MakeRound<0>();

constexpr std::array<uint16_t, 512> MakeSquares() {
  std::array<uint16_t, 512> t{};
  // Entry k holds the square of k - 255. The largest, 255 * 255 = 65025, still fits 16 bits.
  for (int k = 0; k <= 510; ++k) t[size_t(k)] = uint16_t((k - 255) * (k - 255));
  t[511] = 0;
  return t;
}
constexpr std::array<uint16_t, 512> kSquares = MakeSquares();

}  // namespace

const uint32_t ColorPaletteFor8Bits[256] = {
#define P(i) kPalette8[i]
#define P8(i) P(i), P(i + 1), P(i + 2), P(i + 3), P(i + 4), P(i + 5), P(i + 6), P(i + 7)
    P8(0),   P8(8),   P8(16),  P8(24),  P8(32),  P8(40),  P8(48),  P8(56),  P8(64),  P8(72),  P8(80),
    P8(88),  P8(96),  P8(104), P8(112), P8(120), P8(128), P8(136), P8(144), P8(152), P8(160), P8(168),
    P8(176), P8(184), P8(192), P8(200), P8(208), P8(216), P8(224), P8(232), P8(240), P8(248)};
#undef P8
#undef P
// Points into the palette at its eight fixed colours; zero entries follow them.
const uint32_t* const KeepColorTable = ColorPaletteFor8Bits + 216;
const uint32_t ColorPaletteFor4Bits[16] = {0x000000, 0xC0C0C0, 0x808080, 0xFFFFFF, 0x000080, 0x0000FF,
                                           0x800080, 0xFF00FF, 0x008000, 0x00FF00, 0x808000, 0xFFFF00,
                                           0x800000, 0xFF0000, 0x008080, 0x00FFFF};
const uint8_t RoundColorTable[256] = {
#define R(i) kRound[i]
#define R8(i) R(i), R(i + 1), R(i + 2), R(i + 3), R(i + 4), R(i + 5), R(i + 6), R(i + 7)
    R8(0),   R8(8),   R8(16),  R8(24),  R8(32),  R8(40),  R8(48),  R8(56),  R8(64),  R8(72),  R8(80),
    R8(88),  R8(96),  R8(104), R8(112), R8(120), R8(128), R8(136), R8(144), R8(152), R8(160), R8(168),
    R8(176), R8(184), R8(192), R8(200), R8(208), R8(216), R8(224), R8(232), R8(240), R8(248)};
#undef R
// R8 expands R where it is used, so redefining R alone makes the same R8 lines read the other
// table.
#define R(i) kRound2[i]
const uint8_t RoundColorTable2[256] = {
    R8(0),   R8(8),   R8(16),  R8(24),  R8(32),  R8(40),  R8(48),  R8(56),  R8(64),  R8(72),  R8(80),
    R8(88),  R8(96),  R8(104), R8(112), R8(120), R8(128), R8(136), R8(144), R8(152), R8(160), R8(168),
    R8(176), R8(184), R8(192), R8(200), R8(208), R8(216), R8(224), R8(232), R8(240), R8(248)};
#undef R8
#undef R
const uint16_t SquareTable[512] = {
#define S(i) kSquares[i]
#define S8(i) S(i), S(i + 1), S(i + 2), S(i + 3), S(i + 4), S(i + 5), S(i + 6), S(i + 7)
#define S64(i) S8(i), S8(i + 8), S8(i + 16), S8(i + 24), S8(i + 32), S8(i + 40), S8(i + 48), S8(i + 56)
    S64(0), S64(64), S64(128), S64(192), S64(256), S64(320), S64(384), S64(448)};
#undef S64
#undef S8
#undef S
// Shifted so that a signed channel difference from -255 to 255 can be the index directly.
const uint16_t* const SquareTable2 = SquareTable + 255;

// Shared by all reduced-palette conversions, each of which clears it first, and it has no lock, so
// two of them must not overlap.
CHashColorMap g_hashColorMap;

void CHashColorMap::Initialize() {
  m_pool.assign(kPool, Entry{});
  m_buckets.assign(kBuckets, -1);
  // Unused entries are chained through `next`, the field that links a bucket once an entry is in
  // use; -1 ends either chain.
  for (int i = 0; i < kPool; ++i) m_pool[size_t(i)].next = i + 1 < kPool ? i + 1 : -1;
  m_free = 0;
  m_newest = m_oldest = -1;
}

// A hit does not move the entry in the age list, so entries are reused in order of insertion and
// not of last use.
bool CHashColorMap::Find(uint32_t key, uint32_t* value) const {
  if (m_buckets.empty()) return false;
  for (int32_t i = m_buckets[size_t(Bucket(key))]; i >= 0; i = m_pool[size_t(i)].next)
    if (m_pool[size_t(i)].key == key) {
      *value = m_pool[size_t(i)].value;
      return true;
    }
  return false;
}

// Takes a free entry or, when none is left, the oldest one. The result is already the newest in
// the age list but in no bucket, which Insert must put right.
int32_t CHashColorMap::AllocColorPair() {
  int32_t i = m_free;
  if (i >= 0) {
    m_free = m_pool[size_t(i)].next;
  } else {
    // The oldest entry leaves its bucket and the age list.
    i = m_oldest;
    Entry& e = m_pool[size_t(i)];
    if (e.prev >= 0)
      m_pool[size_t(e.prev)].next = e.next;
    else
      m_buckets[size_t(Bucket(e.key))] = e.next;
    // The bucket is found from the old key, so the entry has to be unlinked before Insert
    // overwrites that key.
    if (e.next >= 0) m_pool[size_t(e.next)].prev = e.prev;
    // agePrev leads towards newer entries and ageNext towards older ones, so the next oldest is at
    // agePrev.
    m_oldest = e.agePrev;
    if (m_oldest >= 0) m_pool[size_t(m_oldest)].ageNext = -1;
    if (m_newest == i) m_newest = -1;
  }
  Entry& e = m_pool[size_t(i)];
  e.agePrev = -1;
  e.ageNext = m_newest;
  if (m_newest >= 0) m_pool[size_t(m_newest)].agePrev = i;
  m_newest = i;
  if (m_oldest < 0) m_oldest = i;
  return i;
}

// Does not look for an existing entry; callers use Find first. A new entry goes to the head of its
// bucket and would hide an older one with the same key.
void CHashColorMap::Insert(uint32_t key, uint32_t value) {
  if (m_pool.empty()) Initialize();
  const int32_t i = AllocColorPair();
  Entry& e = m_pool[size_t(i)];
  e.key = key;
  e.value = value;
  const int b = Bucket(key);
  e.prev = -1;
  e.next = m_buckets[size_t(b)];
  if (e.next >= 0) m_pool[size_t(e.next)].prev = i;
  m_buckets[size_t(b)] = i;
}

// Leaves the map without storage; Find then reports a miss, and the next Insert sets it up again.
void DLCResetColorMapForTest() { g_hashColorMap = CHashColorMap{}; }

namespace {

uint32_t ReducedColour(uint32_t f) {
  uint32_t candidate = uint32_t(RoundColorTable[f >> 16 & 0xFF]) << 16 | uint32_t(RoundColorTable[f >> 8 & 0xFF]) << 8 |
                       RoundColorTable[f & 0xFF];
  // Compared as one number, so red decides first: 0x330000 skips the search and 0x660000 enters
  // it.
  if (candidate > 0x454545) {
    auto dist = [f](uint32_t c) {
      int d = 0;
      for (int k = 0; k < 3; ++k) d += SquareTable2[Ch(f, k) - Ch(c, k)];
      return d;
    };
    int best = dist(candidate);
    for (int i = 0; i < 8; ++i) {
      const int d = dist(KeepColorTable[i]);
      // A fixed colour must be strictly closer to replace the cube colour. Pixel 0xECE9D8 arrives
      // masked as 0xE8E8D8 and rounds to 0xFFFFCC at distance 1202, but fixed colour 0xECE9D8 is
      // at 17 and wins.
      if (d < best) {
        best = d;
        candidate = KeepColorTable[i];
      }
    }
  }
  return candidate;
}

}  // namespace

int CPictureConverter::ConvertImageFor8BitMode(const uint8_t* source, uint32_t* destination) const {
  if (bitCount != 32) return 0;
  // Starts empty for each picture, so nothing is carried over from an earlier one.
  g_hashColorMap.Initialize();
  for (int i = 0; i < 8; ++i) g_hashColorMap.Insert(KeepColorTable[i], KeepColorTable[i]);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* s = source + size_t(y) * sourceStride;
    // Rows are written `width` pixels apart and not destinationStride, so the buffer must have no
    // gaps.
    uint32_t* d = destination + size_t(y) * width;
    uint32_t previous = 0, out = 0;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = uint32_t(s[4 * x]) | uint32_t(s[4 * x + 1]) << 8 | uint32_t(s[4 * x + 2]) << 16;
      // Keeps the upper 5, 6 and 5 bits, so colours that differ in the low bits share one map
      // entry and one result.
      const uint32_t f = p & 0xF8FCF8;
      // Within a run the last result is reused without a lookup. The first pixel always looks it
      // up, as `previous` holds no real colour yet.
      if (x == 0 || f != previous) {
        if (!g_hashColorMap.Find(f, &out)) {
          out = ReducedColour(f);
          g_hashColorMap.Insert(f, out);
        }
      }
      previous = f;
      d[x] = out;
    }
  }
  return 1;
}

// ---- exported helpers ----

const uint32_t* DLCGetClrTable(int mode) {
  // The caller must know the length, 16 colours here and 8 for mode 12. Both are static tables and
  // must not be freed.
  if (mode == 13) return ColorPaletteFor4Bits;
  if (mode == 12) return KeepColorTable;
  return nullptr;
}

// Replaces the caller's pixels by the lossless image and reports the key that marks the rest. On
// failure the key is not written.
bool DLCGetFlashBmp(uint32_t* pixels, uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t* keyColor) {
  if (bitsPerPixel != 32 || !pixels || !keyColor || uint64_t(width) * height < 16) return false;
  const size_t n = size_t(width) * height;
  // The top byte must go first, or equal colours would differ and could miss the key comparison.
  for (size_t i = 0; i < n; ++i) pixels[i] &= 0xFFFFFF;
  CColorCollector list;
  if (!CPictureDivider::RetrieveColorList(width, height, pixels, width, &list, 0)) return false;
  const uint32_t key = list.GetColorNotFoundInList();
  // The extraction reads neighbours that it would already have overwritten, so it works from a
  // copy.
  std::vector<uint32_t> copy(pixels, pixels + n);
  dlcfront::ExtractLosslessImage(copy.data(), pixels, width, width, height, &list, key);
  *keyColor = key;
  return true;
}

// Gives one byte per pixel, 1 where the lossless image would keep it. Unlike DLCGetFlashBmp it
// leaves the pixels unchanged, top bytes included.
int DLCGetLosslessImageMask(uint32_t* pixels, uint32_t width, uint32_t height, uint8_t* mask) {
  if (!pixels || !mask || width == 0 || height == 0) return 0;
  CColorCollector list;
  if (!CPictureDivider::RetrieveColorList(width, height, pixels, width, &list, 0)) return 0;
  dlcfront::FillLosslessImageMask(pixels, mask, width, height, &list);
  return 1;
}

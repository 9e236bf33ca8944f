// The DLC encoder's front end: which pixels of a screen bitmap are
// text-like (the colour list, coded losslessly) and which are photographic
// (replaced by the key colour and handed to xpeg with a hollow table); and
// the reduced-palette mapping of the eight-bit mode. Only a sender uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "appshare/dlc/dlc.h"

constexpr int COLORBLOCK_CONSTANT = 6;
// A colour stays in the list with a weight above this.
constexpr uint32_t kDlcKeepWeight = 6790;
constexpr uint32_t kDlcForcedWeight = 6791;
extern const uint32_t g_WeightByBlockSize[16];

struct CColorObject {
  uint32_t color;
  uint32_t weight;
};

// Colours ordered by their low five bits, then ascending.
class CColorCollector {
 public:
  void Initialize() { m_objects.clear(); }
  CColorObject* CheckAndCreateColorObject(uint32_t colour, bool* created);
  CColorObject* CompareColorWithList(uint32_t colour);
  void AddOneColor(uint32_t colour, uint64_t area);
  void ForceColor(uint32_t colour) { CheckAndCreateColorObject(colour, nullptr)->weight = kDlcForcedWeight; }
  // Drops every colour of weight kDlcKeepWeight or less.
  void RemoveLightColors();
  // The smallest value no colour object holds.
  uint32_t GetColorNotFoundInList() const;
  std::vector<uint32_t> Colors() const;
  size_t size() const { return m_objects.size(); }

 private:
  static uint64_t Key(uint32_t c) { return uint64_t(c & 31) << 32 | c; }
  std::map<uint64_t, CColorObject> m_objects;
};

// True when each channel of x and y differs by less than `limit`.
bool RangeColor_CheckAdjacentPixel(uint32_t x, uint32_t y, int limit);

namespace CPictureDivider {
// Builds the colour list of a w x h image of 0x00RRGGBB pixels (stride in
// pixels); 0 for a null list or pixels.
int RetrieveColorList(uint32_t width, uint32_t height, const uint32_t* pixels, size_t stride, CColorCollector* list,
                      uint32_t keepColor);
void CollectAllColors(uint32_t width, uint32_t height, const uint32_t* pixels, size_t stride, CColorCollector* list);
}  // namespace CPictureDivider

class CPictureConverter {
 public:
  void Initialize(const tagDLCColorInfo* colour, const tagDLCImageInfo* image, uint32_t destinationStride);
  int ConvertImageFor32BitMode(const uint8_t* source, uint32_t* destination) const;
  int ConvertImageFor8BitMode(const uint8_t* source, uint32_t* destination) const;
  int ConvertImageFor4BitMode(const uint8_t*, uint32_t*) const { return 0; }

  uint32_t width = 0, height = 0, bitCount = 0, sourceStride = 0, destinationStride = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  const uint32_t* palette = nullptr;
};

// The front end's steps; strides in pixels.
namespace dlcfront {
void ExtractLosslessImage(const uint32_t* source, uint32_t* destination, uint32_t width, size_t stride,
                          uint32_t height, CColorCollector* list, uint32_t key);
void ExtractLossyImage(const uint32_t* working, uint32_t* lossless, uint32_t width, size_t stride, uint32_t height,
                       uint32_t key, uint8_t* hollow, bool* allCovered);
void ExtractLosslessImageFor8Bit(uint32_t* pixels, uint32_t width, uint32_t height);
void FillLosslessImageMask(const uint32_t* pixels, uint8_t* mask, uint32_t width, uint32_t height,
                           CColorCollector* list);
bool IsAlonePoint(const uint32_t* pixel, size_t stride);
}  // namespace dlcfront

// The reduced palettes.
extern const uint32_t ColorPaletteFor8Bits[256];
extern const uint32_t* const KeepColorTable;
extern const uint32_t ColorPaletteFor4Bits[16];
extern const uint8_t RoundColorTable[256];
extern const uint8_t RoundColorTable2[256];
extern const uint16_t SquareTable[512];
extern const uint16_t* const SquareTable2;

// The reduced-palette cache: 4096 buckets over a pool of 512 entries; when
// full, the oldest entry goes.
class CHashColorMap {
 public:
  static constexpr int kBuckets = 4096, kPool = 512;
  void Initialize();
  bool Find(uint32_t key, uint32_t* value) const;
  void Insert(uint32_t key, uint32_t value);

 private:
  struct Entry {
    int32_t next, prev;        // bucket chain
    int32_t ageNext, agePrev;  // age list, newest first
    uint32_t key, value;
  };
  static int Bucket(uint32_t f) { return int((f ^ (f >> 12)) & 0xFFF); }
  int32_t AllocColorPair();
  std::vector<Entry> m_pool;
  std::vector<int32_t> m_buckets;
  int32_t m_free = -1, m_newest = -1, m_oldest = -1;
};
extern CHashColorMap g_hashColorMap;
// Empties the cache and drops its pool (tests only).
void DLCResetColorMapForTest();

const uint32_t* DLCGetClrTable(int mode);
bool DLCGetFlashBmp(uint32_t* pixels, uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t* keyColor);
int DLCGetLosslessImageMask(uint32_t* pixels, uint32_t width, uint32_t height, uint8_t* mask);

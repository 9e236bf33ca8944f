// Field readers and writers shared by the brush, pen and drawing records:
// little-endian ids, floats and colours, and the counted arrays of the
// gradients, dashes and compound lines. Readers return false when the
// bytes are not all there; array readers also when the count cannot fit
// in the bytes left, before anything is allocated.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/pddata/pd_color_type.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

namespace pdgraphics {

constexpr uint32_t kNoID = 0xFFFFFFFF;

inline bool ReadU8(CPDArchive& ar, unsigned char& v) { return ar.ReadExact(&v, 1); }
inline bool ReadID(CPDArchive& ar, uint32_t& v) { return CPDID32(v).SerializeFromArchive(ar); }
inline void WriteID(CPDArchive& ar, uint32_t v) { CPDID32(v).SerializeToArchive(ar); }
inline bool ReadFloat(CPDArchive& ar, float& v) { return CPDFloat(v).SerializeFromArchive(ar); }
inline void WriteFloat(CPDArchive& ar, float v) { CPDFloat(v).SerializeToArchive(ar); }
inline bool ReadColor(CPDArchive& ar, tagPDColorAlpha& c) {
  unsigned char b[4];
  if (!ar.ReadExact(b, 4)) return false;
  c = {b[0], b[1], b[2], b[3]};
  return true;
}
inline void WriteColor(CPDArchive& ar, const tagPDColorAlpha& c) {
  ar << c.red << c.green << c.blue << c.alpha;
}

// Four-byte entries (floats or colours) of a counted array.
template <class T>
bool ReadEntries(CPDArchive& ar, uint32_t count, CPDValueArray<T>& out) {
  static_assert(sizeof(T) == 4);
  out.Clear();
  if (count == 0) return true;
  if (!pdobj::Fits(ar, uint64_t{count} * 4)) return false;
  T* block = static_cast<T*>(PDAllocMem(static_cast<size_t>(count) * 4));
  if (block == nullptr) return false;
  out.Adopt(count, block);
  for (uint32_t i = 0; i < count; ++i) {
    bool ok;
    if constexpr (sizeof(T) == 4 && std::is_same_v<T, float>) {
      ok = ReadFloat(ar, block[i]);
    } else {
      ok = ReadColor(ar, block[i]);
    }
    if (!ok) return false;
  }
  return true;
}

template <class T>
void WriteEntries(CPDArchive& ar, uint32_t count, const T* entries) {
  for (uint32_t i = 0; i < count; ++i) {
    if constexpr (std::is_same_v<T, float>) {
      WriteFloat(ar, entries[i]);
    } else {
      WriteColor(ar, entries[i]);
    }
  }
}

// Both absent, or both held with equal bytes over count entries.
template <class T>
bool SameEntries(const T* a, const T* b, uint32_t count) {
  if (a == nullptr || b == nullptr) return a == nullptr && b == nullptr;
  return count == 0 || std::memcmp(a, b, size_t{count} * sizeof(T)) == 0;
}

// Both absent, or both held and equal by their own Compare.
template <class T>
bool SamePart(const T* a, const T* b) {
  if (a == nullptr || b == nullptr) return a == nullptr && b == nullptr;
  return a->Compare(b);
}

inline bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool SameColor(const tagPDColorAlpha& a, const tagPDColorAlpha& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}
inline bool SamePoint(const tagPDPoint& a, const tagPDPoint& b) { return a.x == b.x && a.y == b.y; }

}  // namespace pdgraphics

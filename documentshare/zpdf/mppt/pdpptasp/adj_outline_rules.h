// Pieces shared by the polygon outline functions: the allocation step of
// the family contract, the adjust-count check, and vertex lists written as
// rules (an edge, a centre line or a fraction of the extent) that are
// evaluated against a rectangle, optionally flipped per axis.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "documentshare/zpdf/mppt/pdpptasp/adj_numeric.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

namespace pdpptasp {

// Stores count, then allocates count points; null when that fails.
tagPDPoint* NewOutline(uint32_t count, uint32_t* pointCount);

// At least `needed` values are there to be read.
inline bool HasAdjust(uint8_t adjustCount, const float* adjust, uint8_t needed) {
  return adjust != nullptr && adjustCount >= needed;
}

// One coordinate of a vertex. kLow and kHigh are the axis's first and last
// edge (L and R, or T and B), kMid its centre line, kFrac the scaled
// coordinate of fraction f.
struct Coord {
  enum Kind : uint8_t { kLow, kHigh, kMid, kFrac };
  Kind kind;
  float f;
};

constexpr Coord Lo() { return Coord{Coord::kLow, 0.0f}; }
constexpr Coord Hi() { return Coord{Coord::kHigh, 0.0f}; }
constexpr Coord Mid() { return Coord{Coord::kMid, 0.0f}; }
constexpr Coord At(float f) { return Coord{Coord::kFrac, f}; }

struct VertexRule {
  Coord x;
  Coord y;
};

// A flip exchanges the two edges and takes each fraction's complement,
// computed afresh (never the mirror of the rounded point).
int32_t EvalX(const Frame& frame, Coord c, bool flipped);
int32_t EvalY(const Frame& frame, Coord c, bool flipped);

// Stores count, allocates and fills the outline from rules[0..count).
tagPDPoint* OutlineFromRules(const tagPDRect& rect, const VertexRule* rules, uint32_t count,
                             bool flipX, bool flipY, uint32_t* pointCount);

template <size_t N>
tagPDPoint* OutlineFromRules(const tagPDRect& rect, const VertexRule (&rules)[N], bool flipX,
                             bool flipY, uint32_t* pointCount) {
  return OutlineFromRules(rect, rules, static_cast<uint32_t>(N), flipX, flipY, pointCount);
}

// Lists chosen by the caller, used as they stand.
template <size_t N>
tagPDPoint* OutlineFromRules(const tagPDRect& rect, const VertexRule (&rules)[N],
                             uint32_t* pointCount) {
  return OutlineFromRules(rect, rules, false, false, pointCount);
}

// Stores N, allocates and copies points computed beforehand.
template <size_t N>
tagPDPoint* OutlineFromPoints(const tagPDPoint (&vertices)[N], uint32_t* pointCount) {
  tagPDPoint* points = NewOutline(static_cast<uint32_t>(N), pointCount);
  if (points == nullptr) return nullptr;
  std::copy(vertices, vertices + N, points);
  return points;
}

}  // namespace pdpptasp

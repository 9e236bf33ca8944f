// Values and geometry the animation engine shares with the animatable state
// of pages and shapes: the typed value of property and set effects with its
// stored form, integer rectangle operations, bounding boxes of rotated and
// skewed rectangles and points along a motion path (the animation target
// record is pd_anim_object.h's). None of them keeps state.
//
// Floats become integers through PDRound (half away from zero) or
// PDTruncate (toward zero). Both saturate at the target type's range and
// give 0 for NaN, so a path fraction that extrapolates or a huge scale
// never reaches an undefined float-to-integer cast.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDShapeGroup;

// ---- float to integer -----------------------------------------------------

template <class T>
T PDTruncate(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (v <= lo) return std::numeric_limits<T>::min();
  if (v >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

// Half away from zero: v > 0 gives the integer part of v + 0.5, otherwise
// minus the integer part of 0.5 - v.
template <class T = int32_t>
T PDRound(double v) {
  if (std::isnan(v)) return 0;
  return v > 0 ? PDTruncate<T>(std::trunc(v + 0.5)) : PDTruncate<T>(-std::trunc(0.5 - v));
}

// Integer rectangle edges built from animated geometry stop at the ends of
// 32 bits instead of wrapping.
inline int32_t PDSaturate(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// ---- typed value ----------------------------------------------------------

enum : uint8_t {
  PDVT_EMPTY = 0,
  PDVT_BOOL = 1,
  PDVT_LONG = 2,
  PDVT_FLOAT = 3,
  PDVT_FORMULA = 4,  // id of a string object holding a formula
  PDVT_STRING = 5,   // id of a string object holding a text
  PDVT_COLOR = 6,
  PDVT_BYTE = 7,
  PDVT_WORD = 8,
};

// A type code and a 32-bit value word; a byte-sized value is its first
// byte, a 16-bit value its first two, a colour its first three.
struct tagPDVariant {
  uint8_t type = PDVT_EMPTY;
  union {
    uint32_t dwValue = 0;
    int32_t lValue;
    float fValue;
    uint8_t byValue;
    uint16_t wValue;
    uint8_t bytes[4];
  };
};

// Stored size, type byte included: 1 for types without payload.
unsigned long sizeofPDVariant(tagPDVariant& v);
// Type byte, then the type's payload, little-endian; returns 1.
int SerializePDVariantToArchive(tagPDVariant& v, CPDArchive& ar);
// Type byte, then the payload that type has; a type without payload
// leaves the value word as it was. 0 when the bytes are not all there.
int SerializePDVariantFromArchive(tagPDVariant& v, CPDArchive& ar);

// Conversions: bool is the low byte as it stands (256 gives 0, 3 gives 3);
// types without a number give 0.
float GetFloatFromPDVariant(tagPDVariant& v);
long GetLongFromPDVariant(tagPDVariant& v);
unsigned char GetByteFromPDVariant(tagPDVariant& v);
unsigned char GetBoolFromPDVariant(tagPDVariant& v);
unsigned short GetWordFromPDVariant(tagPDVariant& v);

// ---- rectangles -----------------------------------------------------------
// A null pointer is treated as not given: no intersection, no inclusion,
// and the null rectangle from the rectangle-valued functions.

// Edges that only touch intersect.
bool RectIntersect(const tagPDRect* a, const tagPDRect* b);
bool RectEqual(const tagPDRect* a, const tagPDRect* b);
bool RectUnequal(const tagPDRect* a, const tagPDRect* b);
// a lies inside b.
bool RectIncluded(const tagPDRect* a, const tagPDRect* b);
// The null rectangle is not special: it pulls the union toward (0, 0).
tagPDRect RectOr(const tagPDRect* a, const tagPDRect* b);
// Null rectangle when the two do not intersect.
tagPDRect RectAnd(const tagPDRect* a, const tagPDRect* b);
bool IsNotNullRect(const tagPDRect* r);

// ---- geometry -------------------------------------------------------------

// Bounding box of the rectangle rotated about the centre (degrees; null
// centre: the rectangle's own); exactly 0 gives it unchanged.
tagPDRect RectRotate(const tagPDRect* rect, const tagPDPoint* centre, double angle);
// Skews widen right (X) or bottom (Y) by |round(side x tan(angle))|; left
// and top never move, and -a widens as a does.
tagPDRect RectSkewX(const tagPDRect* rect, float angle);
tagPDRect RectSkewY(const tagPDRect* rect, float angle);
// Centre of a rectangle: position + size / 2 in single precision, + 0.5,
// truncated toward zero.
tagPDPoint Centroid(const tagPDPoint* position, const tagPDSize* size);
// The point at fraction of a polyline's length (segmentLengths[i] from
// point i to i + 1, totalLength their sum). Not clamped: a fraction
// outside 0..1 extrapolates along the first or last segment.
tagPDPoint16 LocatePointAtPath(float fraction, unsigned long count, const tagPDPoint16* points,
                               const float* segmentLengths, float totalLength);
// All three bytes the colour's grey level.
tagPDColor GrayScaleColor(const tagPDColor& color);
// Hundredths as a fraction: 100 gives 1.0. Signed: the shape renderer
// passes signed fields to the same function.
float ConvertPDPercentToPPTPercent(long hundredths);

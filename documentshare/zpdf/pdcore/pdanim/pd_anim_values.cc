/*
 * Converts typed animation values to and from their archive form and to plain numbers, and
 * computes the rectangles and path points that animation steps need. Writer, reader and size query
 * depend on one payload layout per type code, so a value written here reads back with the same
 * bits. The narrower getters go through GetLongFromPDVariant and inherit its truncation. The
 * rectangle and geometry functions work on copies, answer null pointers with a fixed result and
 * stop at the integer range instead of wrapping.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"

#include <algorithm>
#include <cstdlib>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/image/img_color.h"

namespace {

// Degrees to radians as the stored geometry was made with.
constexpr double kDegToRad = 0.01745329;

// Sums are formed in 64 bits first and narrowed only here, so an edge pushed past INT32_MAX stays
// at INT32_MAX.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The count includes the type byte: a colour is 1 + 3 = 4, a word 1 + 2 = 3. The reader takes its
// payload length from this table, so a changed payload must change here, in the writer and in the
// reader together.
unsigned long StoredSize(uint8_t type) {
  switch (type) {
    case PDVT_BOOL:
    case PDVT_BYTE:
      return 2;
    case PDVT_LONG:
    case PDVT_FLOAT:
    case PDVT_FORMULA:
    case PDVT_STRING:
      return 5;
    case PDVT_COLOR:
      return 4;
    case PDVT_WORD:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

// ---- typed value ----------------------------------------------------------

unsigned long sizeofPDVariant(tagPDVariant& v) { return StoredSize(v.type); }

// An unknown type writes its type byte alone, which matches the stored size of 1 and keeps the
// following data aligned for the reader.
int SerializePDVariantToArchive(tagPDVariant& v, CPDArchive& ar) {
  ar << v.type;
  switch (v.type) {
    case PDVT_BOOL:
    case PDVT_BYTE:
      ar << v.byValue;
      break;
    case PDVT_LONG:
    case PDVT_FORMULA:
    case PDVT_STRING:
      ar << static_cast<unsigned int>(v.dwValue);
      break;
    case PDVT_FLOAT:
      ar << v.fValue;
      break;
    case PDVT_COLOR:
      ar << v.bytes[0] << v.bytes[1] << v.bytes[2];
      break;
    case PDVT_WORD:
      ar << v.wValue;
      break;
    default:
      break;
  }
  return 1;
}

int SerializePDVariantFromArchive(tagPDVariant& v, CPDArchive& ar) {
  unsigned char type = 0;
  if (!ar.ReadExact(&type, 1)) return 0;
  // The largest stored size is 5, so the payload never exceeds the four-byte buffer below.
  const unsigned long payload = StoredSize(type) - 1;
  unsigned char bytes[4] = {};
  if (!ar.ReadExact(bytes, payload)) return 0;
  // Assigned only after both reads succeeded, so a short archive leaves the caller's variant as it
  // was.
  v.type = type;
  switch (type) {
    case PDVT_BOOL:
    case PDVT_BYTE:
      v.byValue = bytes[0];
      break;
    case PDVT_COLOR:
      v.bytes[0] = bytes[0];
      v.bytes[1] = bytes[1];
      v.bytes[2] = bytes[2];
      break;
    case PDVT_WORD:
      v.wValue = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
      break;
    case PDVT_LONG:
    case PDVT_FLOAT:
    case PDVT_FORMULA:
    case PDVT_STRING:
      // Each byte is widened to unsigned before shifting, because a high byte of 0x80 or more
      // shifted by 24 would overflow a signed int. A float arrives through the same word: its bits
      // are stored in dwValue and read back as fValue.
      v.dwValue = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                  static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
      break;
    default:
      break;
  }
  return 1;
}

// Formula and string variants hold an object id, not a number, so they give 0 here just as colours
// and empty values do.
float GetFloatFromPDVariant(tagPDVariant& v) {
  switch (v.type) {
    case PDVT_BOOL:
    case PDVT_BYTE:
      return v.byValue;
    case PDVT_LONG:
      return static_cast<float>(v.lValue);
    case PDVT_FLOAT:
      return v.fValue;
    case PDVT_WORD:
      return v.wValue;
    default:
      return 0;
  }
}

long GetLongFromPDVariant(tagPDVariant& v) {
  switch (v.type) {
    case PDVT_BOOL:
    case PDVT_BYTE:
      return v.byValue;
    case PDVT_LONG:
      return v.lValue;
    case PDVT_FLOAT:
      // The fraction is dropped toward zero, so 2.7 gives 2 and -2.7 gives -2; NaN gives 0.
      return PDTruncate<int32_t>(v.fValue);
    case PDVT_WORD:
      return v.wValue;
    default:
      return 0;
  }
}

unsigned short GetWordFromPDVariant(tagPDVariant& v) {
  // Keeps the low 16 bits without saturating: -1 gives 65535 and 65536 gives 0.
  return static_cast<unsigned short>(static_cast<uint32_t>(GetLongFromPDVariant(v)) & 0xFFFFu);
}

unsigned char GetByteFromPDVariant(tagPDVariant& v) {
  return static_cast<unsigned char>(static_cast<uint32_t>(GetLongFromPDVariant(v)) & 0xFFu);
}

unsigned char GetBoolFromPDVariant(tagPDVariant& v) { return GetByteFromPDVariant(v); }

// ---- animated object ------------------------------------------------------

bool IdenticalAnimObject(const tagPDAnimObject* a, const tagPDAnimObject* b) {
  // Two null pointers do not count as identical; both records must exist and agree in group,
  // level, unit and range.
  return a != nullptr && b != nullptr && a->group == b->group && a->level == b->level &&
         a->unit == b->unit && a->first == b->first && a->last == b->last;
}

// ---- rectangles -----------------------------------------------------------

bool RectIntersect(const tagPDRect* a, const tagPDRect* b) {
  if (a == nullptr || b == nullptr) return false;
  // The strict comparisons make shared edges count: 0..10 and 10..20 intersect at 10.
  return !(b->left > a->right || b->top > a->bottom || b->right < a->left || b->bottom < a->top);
}

bool RectEqual(const tagPDRect* a, const tagPDRect* b) {
  return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top &&
         a->right == b->right && a->bottom == b->bottom;
}

// As the plain negation of RectEqual, this is true whenever a pointer is null, even when both are.
bool RectUnequal(const tagPDRect* a, const tagPDRect* b) { return !RectEqual(a, b); }

// The bounds are inclusive, so a rectangle is included in itself.
bool RectIncluded(const tagPDRect* a, const tagPDRect* b) {
  return a != nullptr && b != nullptr && a->left >= b->left && a->top >= b->top &&
         a->right <= b->right && a->bottom <= b->bottom;
}

tagPDRect RectOr(const tagPDRect* a, const tagPDRect* b) {
  if (a == nullptr || b == nullptr) return tagPDRect{};
  return tagPDRect{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                   std::max(a->bottom, b->bottom)};
}

tagPDRect RectAnd(const tagPDRect* a, const tagPDRect* b) {
  // This test also covers null pointers. Rectangles that only touch pass it and give a zero-width
  // or zero-height result, such as left 10 and right 10, which IsNotNullRect still accepts.
  if (!RectIntersect(a, b)) return tagPDRect{};
  return tagPDRect{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                   std::min(a->bottom, b->bottom)};
}

bool IsNotNullRect(const tagPDRect* r) {
  return r != nullptr && (r->left != 0 || r->top != 0 || r->right != 0 || r->bottom != 0);
}

// ---- geometry -------------------------------------------------------------

tagPDRect RectRotate(const tagPDRect* rect, const tagPDPoint* centre, double angle) {
  if (rect == nullptr) return tagPDRect{};
  if (angle == 0) return *rect;
  tagGemIntPoint c{};
  if (centre != nullptr) c = tagGemIntPoint{centre->x, centre->y};
  int count = 0;
  tagGemIntPoint* pts = RotateRectToPolygon(rect->left, rect->top, rect->right, rect->bottom,
                                            centre != nullptr ? &c : nullptr, angle * kDegToRad, &count);
  // Without a polygon the unrotated rectangle is the fallback, so callers still get a usable box.
  if (pts == nullptr) return *rect;
  // The box starts at the first corner rather than at zero; a zero start would pull the origin
  // into boxes that lie away from it.
  tagPDRect box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (int i = 1; i < count; ++i) {
    box.left = std::min(box.left, pts[i].x);
    box.top = std::min(box.top, pts[i].y);
    box.right = std::max(box.right, pts[i].x);
    box.bottom = std::max(box.bottom, pts[i].y);
  }
  // The polygon belongs to this function once returned, and must be released after the last corner
  // is read.
  std::free(pts);
  return box;
}

namespace {

// A side of 100 at 45 degrees gives 100, and at -45 degrees also 100, since the sign is dropped
// after rounding. The negation is done in 64 bits because INT32_MIN has no positive counterpart in
// 32.
int64_t SkewWidening(int64_t side, float angle) {
  const int32_t d = PDRound<int32_t>(static_cast<double>(side) * std::tan(angle * kDegToRad));
  return d < 0 ? -static_cast<int64_t>(d) : d;
}

}  // namespace

tagPDRect RectSkewX(const tagPDRect* rect, float angle) {
  if (rect == nullptr) return tagPDRect{};
  tagPDRect r = *rect;
  // The height is taken in 64 bits, as bottom minus top can exceed 32 bits when the edges lie at
  // opposite ends of the range.
  r.right = Saturate(r.right + SkewWidening(static_cast<int64_t>(r.bottom) - r.top, angle));
  return r;
}

tagPDRect RectSkewY(const tagPDRect* rect, float angle) {
  if (rect == nullptr) return tagPDRect{};
  tagPDRect r = *rect;
  r.bottom = Saturate(r.bottom + SkewWidening(static_cast<int64_t>(r.right) - r.left, angle));
  return r;
}

tagPDPoint Centroid(const tagPDPoint* position, const tagPDSize* size) {
  if (position == nullptr || size == nullptr) return tagPDPoint{};
  // Position 10 with size 5 gives 12.5, and the added 0.5 makes the result 13.
  const float x = static_cast<float>(position->x) + static_cast<float>(size->cx) / 2.0f;
  const float y = static_cast<float>(position->y) + static_cast<float>(size->cy) / 2.0f;
  return tagPDPoint{PDTruncate<int32_t>(x + 0.5f), PDTruncate<int32_t>(y + 0.5f)};
}

tagPDPoint16 LocatePointAtPath(float fraction, unsigned long count, const tagPDPoint16* points,
                               const float* segmentLengths, float totalLength) {
  if (points == nullptr || count == 0) return tagPDPoint16{};
  // The exact ends return stored points directly, so they carry no interpolation error and need no
  // segment lengths.
  if (fraction == 0) return points[0];
  if (fraction == 1) return points[count - 1];
  if (count == 1) return points[0];
  // A single segment is interpolated by coordinate and ignores the length arguments: from 0 to 100
  // at 0.25 gives 25.5 before truncation, so 25.
  if (count == 2) {
    const auto at = [&](float a, float b) {
      return PDTruncate<int16_t>(a * (1 - fraction) + b * fraction + 0.5f);
    };
    return tagPDPoint16{at(points[0].x, points[1].x), at(points[0].y, points[1].y)};
  }
  if (segmentLengths == nullptr || totalLength == 0) return points[0];
  // Walks the segments until their running length covers the target. With lengths 40 and 60 and
  // fraction 0.5 the target is 50; the sum passes it at 100, in the second segment.
  const float target = totalLength * fraction;
  float sum = 0;
  for (unsigned long i = 0; i + 1 < count; ++i) {
    sum += segmentLengths[i];
    if (sum >= target) {
      // The hit is measured backwards from the segment's end, which is why the points are passed
      // in reverse; in the example above the distance is 100 - 50 = 50 from the last point.
      const tagGemIntPoint from{points[i + 1].x, points[i + 1].y};
      const tagGemIntPoint to{points[i].x, points[i].y};
      const tagGemIntPoint hit = CalculateHitPoint(&from, &to, sum - target);
      // The hit point has 32-bit coordinates, so it is clamped before narrowing; a bare cast could
      // wrap to the opposite side.
      return tagPDPoint16{static_cast<int16_t>(std::clamp<int32_t>(hit.x, INT16_MIN, INT16_MAX)),
                          static_cast<int16_t>(std::clamp<int32_t>(hit.y, INT16_MIN, INT16_MAX))};
    }
  }
  // Reached when the running sum stays just short of the target, as float rounding can cause close
  // to the end.
  return points[count - 1];
}

tagPDColor GrayScaleColor(const tagPDColor& color) {
  uint8_t r = 0, g = 0, b = 0;
  GrayScaleColor8(color.red, color.green, color.blue, &r, &g, &b);
  // The first output fills all three channels, which makes the result a neutral grey by
  // construction.
  return tagPDColor{r, r, r};
}

float ConvertPDPercentToPPTPercent(long hundredths) {
  return static_cast<float>(hundredths) / 100.0f;
}

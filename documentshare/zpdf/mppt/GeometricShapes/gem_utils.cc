/*
 * Supplies the arithmetic behind the preset shapes: rounding, angles, inset and arc boxes derived
 * from adjust values, and the turning of finished shapes and their bounds. Angles between points
 * are degrees in a space whose y axis points down. Box sums are mostly taken in 64 bits and
 * clamped on the way back to int32. Shapes get their paths from NewShapePath and test them with
 * CheckPath before use.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

namespace pd_geometric {

namespace {

constexpr double kPi = 3.141592653589793;

// Converting a NaN or an out-of-range double to int32_t is undefined, so those cases are settled
// before the cast.
int32_t Saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

tagPDRect ToPDRect(const Rect& r) { return {r.GetLeft(), r.GetTop(), r.GetRight(), r.GetBottom()}; }

Rect FromAdjRect(const tagAdjRect& r) {
  return Rect(r.left, r.top, static_cast<int32_t>(static_cast<int64_t>(r.right) - r.left),
              static_cast<int32_t>(static_cast<int64_t>(r.bottom) - r.top));
}

uint8_t LowByte(uint32_t count) { return static_cast<uint8_t>(count & 0xFF); }

// The angle of (dx, dy) given the tangent argument's numerator.
float AngleFromQuadrant(int64_t dx, int64_t dy, float numerator) {
  const int q = GetQuadrant(static_cast<double>(dx), static_cast<double>(dy), 0, 0);
  // A vertical offset would divide by zero below, so the quadrant code alone picks straight up
  // (270) or down (90).
  if (dx == 0) return q == 6 ? 270.0f : 90.0f;
  const float r = RadianToAngle(static_cast<float>(std::atan(static_cast<double>(numerator / static_cast<float>(dx)))));
  if (q == 1 || q == 2) return r;
  // atan only answers between -90 and 90, so the quadrant code restores the lost half turn: dx =
  // -10 and dy = 10 give -45, which becomes 135.
  if (q >= 3 && q <= 6) return 180.0f + r;
  return 360.0f + r;
}

}  // namespace

// Each sign is rounded on its own side: 2.5 becomes trunc(3.0) = 3 and -2.5 becomes -trunc(3.0) =
// -3. A NaN takes the second branch and ends as 0 in Saturate.
int32_t RoundToInt(double v) { return Saturate(v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v)); }

int32_t TruncToInt(double v) { return Saturate(std::trunc(v)); }

float RadianToAngle(float radians) {
  const float scaled = radians * 180.0f;
  return static_cast<float>(static_cast<double>(scaled) / kPi);
}

float AngleToRadian(float degrees) { return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0); }

// The inset is a share of the shorter side and is the same on all four sides: a 200 by 100 box
// with ratio 0.25 gives e = 25 and an inner box of 150 by 50. A ratio above 0.5 makes the shorter
// inner side negative, which callers must expect because the result is still true.
bool calculateDualRect(const GeometricProperty& property, float ratio, Rect& outer, Rect& inner) {
  const Rect& r = property.rect;
  outer = r;
  const float m = static_cast<float>(std::min(r.width, r.height));
  const int32_t e = RoundToInt(static_cast<double>(m * ratio));
  // 64-bit sums, saturated: a ratio from the document may be far out of range.
  inner = Rect(TruncToInt(static_cast<double>(int64_t{r.left} + e)), TruncToInt(static_cast<double>(int64_t{r.top} + e)),
               TruncToInt(static_cast<double>(int64_t{r.width} - 2 * int64_t{e})),
               TruncToInt(static_cast<double>(int64_t{r.height} - 2 * int64_t{e})));
  return true;
}

bool calculatePptDualRect(const GeometricProperty& property, float /*ratio*/, Rect& outer, Rect& inner) {
  tagAdjRect o{};
  tagAdjRect i{};
  if (!GetAdjDonut(ToPDRect(property.rect), LowByte(property.adjustCount), property.adjustValues, 0, 0, &o, &i))
    return false;
  outer = FromAdjRect(o);
  inner = FromAdjRect(i);
  return true;
}

// The sweep runs in the direction of growing angles: 350 to 10 gives -340, then 20. Equal angles
// give 0, not a full turn. At most one turn is added to each input, so both should be above -360.
float GetSweepAngle(float start, float end) {
  if (start < 0) start += 360.0f;
  if (end < 0) end += 360.0f;
  float d = end - start;
  if (d < 0) d += 360.0f;
  return d;
}

bool GetArcInfo(float& start, float& sweep, const GeometricProperty& property) {
  if (property.adjustValues == nullptr || property.adjustCount < 2) return false;
  // Adjust values hold degrees divided by 100: 2.7 and 0.9 mean 270 to 90, a sweep of about 180.
  start = property.adjustValues[0] * 100.0f;
  sweep = GetSweepAngle(start, property.adjustValues[1] * 100.0f);
  return true;
}

// Here start is read and never written, so the caller must set it first. The sweep runs from it to
// 0 degrees: 270 gives 90. On false, box and sweep keep their old values.
bool GetPptArcInfo(Rect& box, float& start, float& sweep, const GeometricProperty& property) {
  if (property.adjustValues == nullptr || property.adjustCount < 2) return false;
  tagAdjRect ellipse{};
  tagPDPoint p1{};
  tagPDPoint p2{};
  if (!GetAdjArc(ToPDRect(property.rect), LowByte(property.adjustCount), property.adjustValues, 0, 0, &ellipse,
                 &p1, &p2))
    return false;
  box = FromAdjRect(ellipse);
  sweep = GetSweepAngle(start, 0.0f);
  return true;
}

float CalculateAngle(const Point& point, const Point& center) {
  const int64_t dx = static_cast<int64_t>(point.x) - center.x;
  const int64_t dy = static_cast<int64_t>(point.y) - center.y;
  return AngleFromQuadrant(dx, dy, static_cast<float>(dy));
}

// Scaling dy by width / height turns the ellipse into a circle, so the result is the parametric
// angle and not the visual one. In a 200 by 100 box, an offset of (50, 25) becomes (50, 50) and
// gives 45 degrees instead of about 27.
float CalculateAngleInEllipse(const Rect& box, const Point& point, const Point& center) {
  if (box.height == 0) return 0.0f;
  const int64_t dx = static_cast<int64_t>(point.x) - center.x;
  const int64_t dy = static_cast<int64_t>(point.y) - center.y;
  const float k = static_cast<float>(box.width) / static_cast<float>(box.height);
  return AngleFromQuadrant(dx, dy, static_cast<float>(dy) * k);
}

// Works in place about the property's centre, so a second call adds to the first. The return value
// counts the paths and says nothing about whether each Transform succeeded.
size_t TransformShape(const Shape& shape, unsigned char flipH, unsigned char flipV, float angle) {
  const size_t count = shape.GetPathCount();
  const Point center = shape.GetGemProp()->center;
  for (size_t i = 0; i < count; ++i) shape.GetPath(static_cast<long>(i))->Transform(center, flipH, flipV, angle);
  return count;
}

// The result is the upright box around the turned corners, not the turned rectangle itself. A
// quarter turn of a 200 by 100 box at (0, 0) pivots on (100, 50) and gives 100 by 200 at (50,
// -50).
void RotateRect(Rect& rect, float angle) {
  if (angle == 0.0f) return;
  const tagGemIntPoint c = {Saturate(static_cast<double>(int64_t{rect.left} + rect.width / 2)),
                            Saturate(static_cast<double>(int64_t{rect.top} + rect.height / 2))};
  const tagGemIntPoint corners[4] = {{rect.GetLeft(), rect.GetTop()},
                                     {rect.GetLeft(), rect.GetBottom()},
                                     {rect.GetRight(), rect.GetBottom()},
                                     {rect.GetRight(), rect.GetTop()}};
  tagGemIntPoint* turned = RotatePointByDegree(corners, 4, &c, angle);
  // Without turned corners the rectangle stays as it was.
  if (turned == nullptr) return;
  int64_t minX = turned[0].x, maxX = turned[0].x, minY = turned[0].y, maxY = turned[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min<int64_t>(minX, turned[i].x);
    maxX = std::max<int64_t>(maxX, turned[i].x);
    minY = std::min<int64_t>(minY, turned[i].y);
    maxY = std::max<int64_t>(maxY, turned[i].y);
  }
  // The returned array belongs to this function, and its last read is above.
  PDFreeMem(turned);
  rect = Rect(static_cast<int32_t>(minX), static_cast<int32_t>(minY), TruncToInt(static_cast<double>(maxX - minX)),
              TruncToInt(static_cast<double>(maxY - minY)));
}

// A handle can exist without an implementation, so both levels are tested.
bool CheckPath(const std::shared_ptr<Path>& path) { return path != nullptr && path->Valid(); }

namespace {
// Shapes are built on the painting thread; one limit per thread keeps
// parallel tests apart.
thread_local long pathCreationLimit = -1;
}  // namespace

std::shared_ptr<Path> NewShapePath(const Shape& shape, PathFillType fill, PathStrokeType stroke) {
  if (pathCreationLimit == 0) return nullptr;
  // A limit of 2 lets two paths through and then stays at 0 until it is set again; -1 is never
  // counted down.
  if (pathCreationLimit > 0) --pathCreationLimit;
  return std::make_shared<Path>(shape.GetPathGenerator(), fill, stroke);
}

void SetPathCreationLimitForTesting(long count) { pathCreationLimit = count < 0 ? -1 : count; }

}  // namespace pd_geometric

// Geometry shared by the preset shapes.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

// Half away from zero; NaN gives 0 and the result is clamped to int32.
int32_t RoundToInt(double v);
// Toward zero, with the same NaN and range handling.
int32_t TruncToInt(double v);

float RadianToAngle(float radians);
float AngleToRadian(float degrees);
bool calculateDualRect(const GeometricProperty& property, float ratio, Rect& outer, Rect& inner);
// Boxes from the outline library's ring routine; false, outputs untouched,
// when it refuses (no adjust value).
bool calculatePptDualRect(const GeometricProperty& property, float ratio, Rect& outer, Rect& inner);
float GetSweepAngle(float start, float end);
bool GetArcInfo(float& start, float& sweep, const GeometricProperty& property);
bool GetPptArcInfo(Rect& box, float& start, float& sweep, const GeometricProperty& property);
float CalculateAngle(const Point& point, const Point& center);
float CalculateAngleInEllipse(const Rect& box, const Point& point, const Point& center);
size_t TransformShape(const Shape& shape, unsigned char flipH, unsigned char flipV, float angle);
void RotateRect(Rect& rect, float angle);
bool CheckPath(const std::shared_ptr<Path>& path);

// A new empty path on the shape's generator; null once the test limit
// below is used up.
std::shared_ptr<Path> NewShapePath(const Shape& shape, PathFillType fill, PathStrokeType stroke);

// Test hook: after `count` more paths NewShapePath answers null; a negative
// count (the default) lifts the limit. Lets tests reach the failure paths
// of the shapes, which real allocation failures would not show.
void SetPathCreationLimitForTesting(long count);

}  // namespace pd_geometric

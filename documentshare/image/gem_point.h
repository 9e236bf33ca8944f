// Rotation of one point, the extremes of a point list and the angles of an
// arc given by radial points.
#pragma once

#include "documentshare/image/gem_types.h"
#include "documentshare/include/hmf/kq/pd_rect.h"

struct tagPDPoint;  // two int32 (x, y), as tagGemIntPoint

extern "C" {

// Rotate the point in place about the centre; nothing changes for a null
// argument, an angle of exactly 0 or a point on the centre. The 16-bit form
// keeps the low 16 bits of the rounded result.
void RotateOnePointByDegree(tagGemPoint16* point, const tagGemPoint16* centre, double angle);
void RotateOnePointByDegree32(tagPDPoint* point, const tagPDPoint* centre, double angle);

// Largest (smallest) x and, independently, y of the first count points (the
// first point alone for a count below 2); (0, 0) for a missing list.
tagPOINT MaximumPoint(const tagPOINT* points, int count);
tagPOINT MinimumPoint(const tagPOINT* points, int count);

// Normalises the arc's rectangle (each exchange toggles clockwise), puts the
// start first in increasing angle, and gives both angles in degrees: start
// in [0, 360), end in (0, 360]. 0 when a pointer is missing.
int GetStartEndAngleOfArc(tagGemArc* arc, float* start, float* end);

}  // extern "C"

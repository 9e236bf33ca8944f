// Vector functions on floating points and the integer point and line
// primitives the other geometry functions are built on.
#pragma once

#include <cstdint>

#include "documentshare/image/gem_types.h"

extern "C" {

// Floating vectors; null arguments give 0, null or no effect.
double V2SquaredLength(const tagGemPoint* v);
double V2Length(const tagGemPoint* v);
double V2Dot(const tagGemPoint* a, const tagGemPoint* b);
double V2DistanceBetween2Points(const tagGemPoint* a, const tagGemPoint* b);
tagGemPoint* V2Negate(tagGemPoint* v);
// A zero vector stays unchanged.
tagGemPoint* V2Normalize(tagGemPoint* v);
// Sets the length in place; a zero vector stays unchanged.
tagGemPoint* V2Scale(tagGemPoint* v, double newLength);
tagGemPoint V2ScaleByRatio(const tagGemPoint* v, double ratio);
// out = a + b; null (nothing written) when any pointer is null.
tagGemPoint* V2Add(const tagGemPoint* a, const tagGemPoint* b, tagGemPoint* out);

double V2IntDistanceBetween2Points(const tagGemIntPoint* a, const tagGemIntPoint* b);
tagGemIntPoint CalculateCenterPoint(const tagGemIntPoint* a, const tagGemIntPoint* b);
// The point at the distance from `from` toward `to`; `from` itself when the
// two coincide.
tagGemIntPoint CalculateHitPoint(const tagGemIntPoint* from, const tagGemIntPoint* to, float distance);
// Direction of from->to in [0, 2 pi).
float CalculateDegree(const tagGemIntPoint* from, const tagGemIntPoint* to);
// Position code 1-8 of (px, py) around (cx, cy): 1 lower right, 2 straight
// below (or the centre), 3 lower left, 4 left, 5 upper left, 6 straight above,
// 7 upper right, 8 right.
int GetQuadrant(double px, double py, double cx, double cy);
// 1 and the crossing of the lines a1a2 and b1b2 in out; 0 when none.
int CalculateCrossPoint(const tagGemIntPoint* a1, const tagGemIntPoint* a2, const tagGemIntPoint* b1,
                        const tagGemIntPoint* b2, tagGemIntPoint* out);
// 1 and the foot of the perpendicular from p onto the line ab.
int CalculateMinDisPoint(const tagGemIntPoint* a, const tagGemIntPoint* b, const tagGemIntPoint* p,
                         tagGemIntPoint* out);
// 0, 1 or 2 crossings of the whole line p1p2 with the ellipse inscribed in
// the rectangle; with 2, out[0] has the smaller x.
int LineIntersectEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, const tagGemIntPoint* p1,
                         const tagGemIntPoint* p2, tagGemIntPoint* out);
// New 2-point array: p1p2 moved sideways; a positive distance moves it to
// the left of its direction on the page. Null when p1 = p2.
tagGemIntPoint* CalculateParallelLine(const tagGemIntPoint* p1, const tagGemIntPoint* p2, float distance);
// Forward: index of the first point differing from points[0]. Backward
// (forward = 0): index of the last point before the end differing from
// points[count - 1]. 0 when there is none; the point goes to out.
int FindDiffPoint(const tagGemIntPoint* points, unsigned int count, tagGemIntPoint* out,
                  unsigned char forward);
// New array without consecutive duplicates.
tagGemIntPoint* FilterPoints(const tagGemIntPoint* points, unsigned int count, unsigned int* outCount);
// 1 and the centroid; a zero-area list leaves the outputs unwritten.
int PolygonCentroid(const tagGemIntPoint* points, int count, int* cx, int* cy);
void MiniBoundBox(const tagGemIntPoint* points, int count, tagGemIntPoint* origin, tagGemIntPoint* size);

}  // extern "C"

// Outlines parallel to a polyline or a closed polygon, one output vertex per
// input vertex, with mitred joins. A positive distance lies to the left of
// the direction of travel on the page.
#pragma once

#include "documentshare/image/gem_types.h"

extern "C" {

// New array of count points, *outCount = count; null (and *outCount 0 for
// missing points) on failure or when all points coincide.
tagGemIntPoint* CalculateParallelPolyline(const tagGemIntPoint* points, unsigned int count, float distance,
                                          unsigned int* outCount);
// The polygon closes from its last point to its first; a repeated first
// point at the end is allowed.
tagGemIntPoint* CalculateParallelPolygon(const tagGemIntPoint* points, unsigned int count, float distance,
                                         unsigned int* outCount);

}  // extern "C"

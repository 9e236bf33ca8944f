// Shapes as chains of cubic Beziers, and chains flattened back to
// polylines at a fixed arc-length spacing.
//
// A chain is a start point followed by three points (control 1, control 2,
// end) per segment: 1 + 3 k points. Rectangles are left, top, right,
// bottom; angles in degrees. Results are new malloc'd arrays; a null count
// pointer gives null.
#pragma once

#include <cstdint>

#include "documentshare/image/gem_types.h"

extern "C" {

// 13 points: from the left end of the horizontal axis through the top,
// the right and the bottom.
tagGemIntPoint* EllipseToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, int* count);
// 25 points: the four corners and the four straight sides (segments whose
// control points lie on their ends), from (left, top + ry).
tagGemIntPoint* RoundRectToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, int ellipseWidth,
                                  int ellipseHeight, int* count);
// The arc sampled and refitted at the error 4.
tagGemIntPoint* ArcToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                            double endDeg, unsigned char direction, int* count);
// The arc chain and a straight segment back to its start (3 more points).
tagGemIntPoint* ChordToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                              double endDeg, unsigned char direction, int* count);
// The arc chain and straight segments to the centre and back (6 more).
tagGemIntPoint* PieToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                            double endDeg, unsigned char direction, int* count);
// Straight segments through the polyline; without the start point when
// withStart is 0 (a chain that continues from the pen).
tagGemIntPoint* PolylineToBezier(const tagGemIntPoint* points, int count, int* outCount, unsigned char withStart);
tagGemIntPoint* FitPointsToBezier(const tagGemIntPoint* points, int count, int* outCount);
// The fitted chain flattened again; a chord length of 0 or less means 8.
tagGemIntPoint* FitPointsToPolyline(const tagGemIntPoint* points, int count, int* outCount, int chordLength);
// One point every chordLength units of arc length, and the end of each
// segment; a chord length of 0 or less means 8. A partial segment at the
// end of the chain is left out.
tagGemIntPoint* BezierToPolyline(const tagGemIntPoint* chain, int count, int* outCount, int chordLength);

}  // extern "C"

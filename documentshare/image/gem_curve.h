// Elliptic arcs, ellipses, rounded rectangles, chords, pies and sine waves
// as point lists.
//
// Rectangles are left, top, right, bottom; the ellipse is the one inscribed
// (a side of 0 counts as 1). Angles in degrees grow toward +y. The flatness
// bounds the distance between chords and curve; 0 selects the default.
#pragma once

#include <cstdint>

#include "documentshare/image/gem_types.h"

extern "C" {

// Floating samplers: 1 and the list (through *out) with its count, or 0.
//
// From the ray through (x1, y1) to the ray through (x2, y2); direction 1
// (after a reversed rectangle side inverts it) runs through increasing
// angles, 0 through decreasing ones. The list starts at the start point and
// ends at the end point, both as given. Default flatness 0.1.
int ArcToFloatPolyline(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2, unsigned char direction, tagGemPoint** out, int* count,
                       double flatness);
// From the start angle to the end angle (signed sweep) on the parametric
// ellipse; direction 0 reverses the list. Flatness 0 keeps the count the
// caller placed in *count.
int ArcToFloatPolyline2(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                        double endDeg, unsigned char direction, tagGemPoint** out, int* count, double flatness);
// A whole turn whose first and last points are the start and end points.
int ArcToFloatPolyline3(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1,
                        int32_t x2, int32_t y2, unsigned char direction, tagGemPoint** out, int* count,
                        double flatness);
// As ArcToFloatPolyline2 with the count taken from the absolute sweep.
int ArcToFloatPolyline4(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                        double endDeg, unsigned char direction, tagGemPoint** out, int* count, double flatness);

// Integer forms: a new array (rounded) or null; flatness 0 means 0.01.
tagGemIntPoint* ArcToPolyline(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1,
                              int32_t x2, int32_t y2, unsigned char direction, int* count, double flatness);
tagGemIntPoint* ArcToPolyline2(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                               double endDeg, unsigned char direction, int* count, double flatness);
tagGemIntPoint* ArcToPolyline3(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, unsigned char direction, int* count, double flatness);
tagGemIntPoint* ArcToPolyline4(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                               double endDeg, unsigned char direction, int* count, double flatness);
// Closed polygon from the rightmost point through increasing angles.
tagGemIntPoint* EllipseToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, int* count,
                                 double flatness);
// Four corner arcs (top left first) and the first point again.
tagGemIntPoint* RoundRectToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, int ellipseWidth,
                                   int ellipseHeight, int* count, double flatness);
// ArcToPolyline4 and its first point again.
tagGemIntPoint* ChordToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                               double endDeg, unsigned char direction, int* count, double flatness);
// ArcToPolyline4, the centre and the first point again.
tagGemIntPoint* PieToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                             double endDeg, unsigned char direction, int* count, double flatness);
// A sine wave between the two points, one point per unit along x
// (horizontal) or y, always advancing by +1; a positive sine moves toward
// -y (horizontal) or +x. 0 when startDeg > endDeg.
int SinToFloatPolyline(int amplitude, double startDeg, double endDeg, int32_t x0, int32_t y0, int32_t x1,
                       int32_t y1, unsigned char horizontal, tagGemIntPoint** out, int* count, double unused);

}  // extern "C"

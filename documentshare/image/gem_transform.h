// Moving, mirroring and rotating point lists, the box of a rotated
// rectangle, and each curve approximation combined with a rotation.
//
// The rotating functions never change their input and return a new
// malloc'd array; the in-place ones allocate nothing.
#pragma once

#include <cstdint>

#include "documentshare/image/gem_types.h"

extern "C" {

tagGemIntPoint* OffsetPoints(const tagGemIntPoint* points, int count, int dx, int dy);
int AddPoints1(tagGemIntPoint* points, int count, int dx, int dy);
// Negate x (flipX), y (flipY) or both, in place.
void MirrorPoints1(tagGemIntPoint* points, int count, unsigned char flipX, unsigned char flipY);
// Mirror about the centre, in place.
void MirrorPoints2(tagGemIntPoint* points, int count, const tagGemIntPoint* centre, unsigned char flipX,
                   unsigned char flipY);
// Each point rotated about the centre; the coordinates pass through single
// precision before they are rounded.
tagGemIntPoint* RotatePointByDegree(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                    double angle);
// Rotated by the direction of a->b; an unrotated copy when a = b.
tagGemIntPoint* RotatePointByLine(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                  const tagGemIntPoint* a, const tagGemIntPoint* b);
// A null centre means the centroid of the list, or the centre of its
// bounding box when the list has no area.
tagGemIntPoint* RotatePolygonToPolygon(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                       double angle);
tagGemIntPoint* RotatePolylineToPolyline(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                         double angle);
tagGemIntPoint* RotateBezierToBezier(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                     double angle);
// Replaces origin and size by the axis-aligned box of that rectangle
// rotated about the centre (null: the rectangle's centre).
void BoundBox(tagGemIntPoint* origin, tagGemIntPoint* size, float angle, const tagGemIntPoint* centre);
// The corners (left, top), (left, bottom), (right, bottom), (right, top)
// rotated; *count = 4 when count is given.
tagGemIntPoint* RotateRectToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    const tagGemIntPoint* centre, double angle, int* count);

// A curve approximation at its default flatness, rotated about the centre
// (null: the rectangle's centre).
tagGemIntPoint* RotateEllipseToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                       const tagGemIntPoint* centre, double angle, int* count);
tagGemIntPoint* RotateArcToPolyline(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                    double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                    double angle, int* count);
tagGemIntPoint* RotateRoundRectToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                         int ellipseWidth, int ellipseHeight, const tagGemIntPoint* centre,
                                         double angle, int* count);
tagGemIntPoint* RotateChordToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                     double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                     double angle, int* count);
tagGemIntPoint* RotatePieToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                   double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                   double angle, int* count);
// Flattened at the chord length 8; a null centre means the centroid of
// the polyline.
tagGemIntPoint* RotateBezierToPolyline(const tagGemIntPoint* points, int count, const tagGemIntPoint* centre,
                                       double angle, int* outCount);
tagGemIntPoint* RotateEllipseToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      const tagGemIntPoint* centre, double angle, int* count);
tagGemIntPoint* RotateArcToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                  double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                  double angle, int* count);
tagGemIntPoint* RotateRoundRectToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                        int ellipseWidth, int ellipseHeight, const tagGemIntPoint* centre,
                                        double angle, int* count);
tagGemIntPoint* RotateChordToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                    double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                    double angle, int* count);
tagGemIntPoint* RotatePieToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                                  double endDeg, unsigned char direction, const tagGemIntPoint* centre,
                                  double angle, int* count);

}  // extern "C"

// Outline functions of the presentation autoshapes: one function per shape
// kind, from the shape's bounding rectangle, its adjust values (fractions,
// or angles in degrees for the arc) and its two flip bytes (0 = not
// flipped, anything else = flipped).
//
// Polygon functions store their fixed point count through pointCount, then
// return one PDAllocMem block of 8 bytes per point (x, y; the first point
// not repeated), or null when the allocation fails; the caller frees it with
// PDFreeMem. A function that reads adjust values and is given fewer than it
// reads (or a null adjust) reads nothing, writes nothing and answers null or
// false. pointCount and every output pointer must be valid.
//
// Coordinates are evaluated in single precision, operation by operation,
// and rounded half away from zero; the rectangle is used as given, never
// normalised. The functions keep no state and are reentrant.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "platform/base/export.h"

// tagSIZE (pd_type.h) is a reference size here: insets are measured in its
// units and then stretched to the rectangle (W / cx, H / cy). Never written.

// An ellipse box: 32-bit fields in the order top, left, bottom, right, so
// boxes far outside the 16-bit range (long flat arcs) stay exact.
struct tagAdjRect {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;
};

extern "C" {

// The polygon outline of autoshape type shapeType, or null (with pointCount
// untouched) for a type without one. size reaches the octagon, the cross and
// the four-point star only.
QVX_EXPORT tagPDPoint* GetAdjPolygon(uint8_t shapeType, tagPDRect rect, uint8_t adjustCount,
                                     const float* adjust, uint8_t flipH, uint8_t flipV,
                                     uint32_t* pointCount, const tagSIZE* size);

// Basic polygons. a0 is read by the parallelogram (slant, of W), trapezoid
// (short-side inset, of W), octagon and cross (corner or arm inset, of the
// shorter side), isosceles triangle (apex, of W) and hexagon (inset, of W).
// A size with a side of 0 or less counts as no size.
QVX_EXPORT tagPDPoint* GetAdjParallelogram(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                           uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjTrapezoid(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                       uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjDiamond(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                     uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjOctagon(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                     uint8_t flipH, uint8_t flipV, uint32_t* pointCount,
                                     const tagSIZE* size);
QVX_EXPORT tagPDPoint* GetAdjIsoscelesTriangle(tagPDRect rect, uint8_t adjustCount,
                                               const float* adjust, uint8_t flipH, uint8_t flipV,
                                               uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjRightTriangle(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                           uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjHexagon(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                     uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjCross(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                   uint8_t flipH, uint8_t flipV, uint32_t* pointCount,
                                   const tagSIZE* size);
QVX_EXPORT tagPDPoint* GetAdjRegularPentagon(tagPDRect rect, uint8_t adjustCount,
                                             const float* adjust, uint8_t flipH, uint8_t flipV,
                                             uint32_t* pointCount);

// Straight block arrows. The single arrows read a0 (the head's base line,
// along the arrow) and a1 (the shaft's edge, across it) and only the flip
// along their axis; the double arrows read a0 of W and a1 of H and no
// flip; the four-way arrow reads a0 (head corners), a1 (shaft edges) and
// a2 (head base lines) and no flip.
QVX_EXPORT tagPDPoint* GetAdjRightArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                        uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjLeftArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                       uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjUpArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                     uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjDownArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                       uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjLeftRightArrow(tagPDRect rect, uint8_t adjustCount,
                                            const float* adjust, uint8_t flipH, uint8_t flipV,
                                            uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjUpDownArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                         uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjQuadArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                       uint8_t flipH, uint8_t flipV, uint32_t* pointCount);

// Bent and notched block arrows and the arrow-like signs. The three-way
// arrow reads a0 to a2 and only flipV; the L-shaped and bent-up arrows read
// a0 to a2 and both flips; the notched arrow reads a0, a1 and flipH; the
// pentagon and the chevron read a0 and flipH.
QVX_EXPORT tagPDPoint* GetAdjLeftRightUpArrow(tagPDRect rect, uint8_t adjustCount,
                                              const float* adjust, uint8_t flipH, uint8_t flipV,
                                              uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjLeftUpArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                         uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjBentUpArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                         uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjNotchedRightArrow(tagPDRect rect, uint8_t adjustCount,
                                               const float* adjust, uint8_t flipH, uint8_t flipV,
                                               uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjPentagon(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                      uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjChevron(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                     uint8_t flipH, uint8_t flipV, uint32_t* pointCount);

// Arrow callouts: each reads a0 (box side), a1 (head corners), a2 (head
// base) and a3 (shaft sides). The right and left kinds read flipH, the up
// and down kinds flipV, the double and four-way kinds no flip.
QVX_EXPORT tagPDPoint* GetAdjRightArrowCallout(tagPDRect rect, uint8_t adjustCount,
                                               const float* adjust, uint8_t flipH, uint8_t flipV,
                                               uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjLeftArrowCallout(tagPDRect rect, uint8_t adjustCount,
                                              const float* adjust, uint8_t flipH, uint8_t flipV,
                                              uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjUpArrowCallout(tagPDRect rect, uint8_t adjustCount,
                                            const float* adjust, uint8_t flipH, uint8_t flipV,
                                            uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjDownArrowCallout(tagPDRect rect, uint8_t adjustCount,
                                              const float* adjust, uint8_t flipH, uint8_t flipV,
                                              uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjLeftRightArrowCallout(tagPDRect rect, uint8_t adjustCount,
                                                   const float* adjust, uint8_t flipH,
                                                   uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjUpDownArrowCallout(tagPDRect rect, uint8_t adjustCount,
                                                const float* adjust, uint8_t flipH, uint8_t flipV,
                                                uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjQuadArrowCallout(tagPDRect rect, uint8_t adjustCount,
                                              const float* adjust, uint8_t flipH, uint8_t flipV,
                                              uint32_t* pointCount);

// Stars. The 4-point star reads a0 (its inner points' inset; from 0.496
// up they sit on the centre) and, when not null and both sides are
// positive, a reference size for the inset; the 5-point star reads no value
// and only flipV (upside down); the 8- to 32-point stars read a0 (the inner
// ellipse is 1 - 2 a0 of the tips'). No other flip is read.
QVX_EXPORT tagPDPoint* GetAdj4PointStar(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                        uint8_t flipH, uint8_t flipV, uint32_t* pointCount,
                                        const tagSIZE* size);
QVX_EXPORT tagPDPoint* GetAdj5PointStar(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                        uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdj8PointStar(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                        uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdj16PointStar(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                         uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdj24PointStar(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                         uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdj32PointStar(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                         uint8_t flipH, uint8_t flipV, uint32_t* pointCount);

// The rectangular callout: the rectangle with a pointer whose tip is at
// (a0 of W, a1 of H), each complemented where its flip is set. Seven
// points; a tip inside the rectangle, on an edge or on a centre line draws
// the plain rectangle.
QVX_EXPORT tagPDPoint* GetAdjRectangularCallout(tagPDRect rect, uint8_t adjustCount,
                                                const float* adjust, uint8_t flipH, uint8_t flipV,
                                                uint32_t* pointCount);

// Fixed-table outlines: no adjust value is read.
QVX_EXPORT tagPDPoint* GetAdjLightingBoltPolygon(tagPDRect rect, uint8_t adjustCount,
                                                 const float* adjust, uint8_t flipH, uint8_t flipV,
                                                 uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjExplosion1(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                        uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjExplosion2(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                        uint8_t flipH, uint8_t flipV, uint32_t* pointCount);

// Flowchart symbols: no adjust value is read.
QVX_EXPORT tagPDPoint* GetAdjDecision(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                      uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjData(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                  uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjPreparation(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                         uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjManualInput(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                         uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjManualOperation(tagPDRect rect, uint8_t adjustCount,
                                             const float* adjust, uint8_t flipH, uint8_t flipV,
                                             uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjOffpageConnector(tagPDRect rect, uint8_t adjustCount,
                                              const float* adjust, uint8_t flipH, uint8_t flipV,
                                              uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjCard(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                  uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjCollate(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                     uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjExtract(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                     uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
QVX_EXPORT tagPDPoint* GetAdjMerge(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                   uint8_t flipH, uint8_t flipV, uint32_t* pointCount);

// The arc: a0 and a1 are its two angles in degrees, counter-clockwise on the
// page from the +x axis; the arc runs clockwise from a0 to a1, and rect holds
// the arc and its ellipse's centre. Writes the whole ellipse's box and the
// end points of a0 and a1. False, with nothing written, for fewer than two
// values, a NaN or unreducible angle, or an ellipse whose semi-axis would
// be unbounded (equal angles on a quadrant boundary).
QVX_EXPORT bool GetAdjArc(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                          uint8_t flipV, tagAdjRect* arcRect, tagPDPoint* arcPoint1,
                          tagPDPoint* arcPoint2);

// Ring boxes: the outer box is rect, the inner one is inset by a0 of W on
// the left and right and a0 of H at the top and bottom. The flips have no
// effect on the boxes; the no-symbol's bar angle is 135 degrees unless
// exactly one flip is set (45). False, with nothing written, without a0.
QVX_EXPORT bool GetAdjDonut(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                            uint8_t flipV, tagAdjRect* outerRect, tagAdjRect* innerRect);
QVX_EXPORT bool GetAdjNoSymbol(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                               uint8_t flipH, uint8_t flipV, tagAdjRect* outerRect,
                               tagAdjRect* innerRect, float* slashAngle);

// The block arc: a band between the ellipse of rect and the concentric one
// of half-sides W * a1 and H * a1, ending at the angle a0 (degrees,
// counter-clockwise on the page) and at its mirror 180 - a0. Writes both
// boxes and, on each ellipse, the end points at a0 (point 1) and 180 - a0
// (point 2); flipV reflects the four points through the centre, flipH
// changes nothing. An angle outside -180..180 is first reduced by whole
// turns into (-180, 180]. False, with nothing written, for fewer than two
// values or an angle that is not finite.
QVX_EXPORT bool GetAdjBlockArc(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                               uint8_t flipV, tagAdjRect* outerRect, tagPDPoint* outerPoint1,
                               tagPDPoint* outerPoint2, tagAdjRect* innerRect, tagPDPoint* innerPoint1,
                               tagPDPoint* innerPoint2);

// Lengths of the curved shapes (page units, not coordinates; the flips
// change nothing). Each is false, with nothing written, without the adjust
// values it reads (a0; the single brace a0 and a1).
// The sun's inner rectangle: W and H times 1 - 2 * a0.
QVX_EXPORT bool GetAdjSun(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                          uint8_t flipV, int32_t* innerWidth, int32_t* innerHeight);
// The moon's offset: W * a0.
QVX_EXPORT bool GetAdjMoon(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                           uint8_t flipV, int32_t* innerOffset);
// The corner ovals (full width and height) of the double bracket, double
// brace and plaque: twice the smaller side times a0, or, with a reference
// size whose sides are both positive, twice its smaller side times a0
// stretched by W / cx and H / cy.
QVX_EXPORT bool GetAdjDoubleBracket(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                    uint8_t flipH, uint8_t flipV, int32_t* ovalWidth, int32_t* ovalHeight,
                                    const tagSIZE* size);
QVX_EXPORT bool GetAdjDoubleBrace(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                                  uint8_t flipV, int32_t* ovalWidth, int32_t* ovalHeight, const tagSIZE* size);
QVX_EXPORT bool GetAdjPlaque(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                             uint8_t flipV, int32_t* ovalWidth, int32_t* ovalHeight, const tagSIZE* size);
// The single bracket's ovals (2 W by twice H * a0) and the single brace's
// (W by twice H * a0) with its tip H * a1 below the top; shapeType is not
// read.
QVX_EXPORT bool GetAdjSingleBracket(uint8_t shapeType, tagPDRect rect, uint8_t adjustCount,
                                    const float* adjust, uint8_t flipH, uint8_t flipV, int32_t* ovalWidth,
                                    int32_t* ovalHeight);
QVX_EXPORT bool GetAdjSingleBrace(uint8_t shapeType, tagPDRect rect, uint8_t adjustCount,
                                  const float* adjust, uint8_t flipH, uint8_t flipV, int32_t* ovalWidth,
                                  int32_t* ovalHeight, int32_t* tipOffset);
// The bent arrow's entry of the family: reads and writes nothing.
QVX_EXPORT void GetAdjBentArrow(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                                uint8_t flipV);

// Open lines. Every array comes from PDAllocMem and is the caller's to
// free with PDFreeMem; counts are stored before the allocations.
// The leader line of the line callouts 109 to 124, 227 and 228 (point k
// at L + round(W * a(2k)), T + round(H * a(2k + 1))) and, for those with
// an accent bar, the bar over the full height as a second polyline.
// Null with nothing written for other codes or too few adjust values;
// null with pointCounts null when an allocation fails.
QVX_EXPORT tagPDPoint* GetAdjPolyPolyline(uint8_t shapeType, tagPDRect rect, uint8_t adjustCount,
                                          const float* adjust, uint8_t flipH, uint8_t flipV,
                                          uint32_t** pointCounts, uint32_t* polylineCount);
// Corner to corner, the corners chosen by the flips; reads no adjust value.
QVX_EXPORT tagPDPoint* GetAdjStraightConnector(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                               uint8_t flipH, uint8_t flipV, uint32_t* pointCount);
// Three segments bending at a0 of the width (or of the height with flipH,
// or of the box turned a quarter when rotation is not 0; both flips give
// the layout turned a half turn).
QVX_EXPORT tagPDPoint* GetAdjElbowConnector(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                            uint8_t flipH, uint8_t flipV, float rotation,
                                            uint32_t* pointCount);
// A measure line from (s0, s1) to (s2, s3) with its two end ticks, sk the
// smaller side times ak truncated; nine adjust values; rotation and flips
// are not read. Points 0-1 and 2-3 are the ticks, 4-5 the line; when the
// ends meet, the ticks collapse onto them.
QVX_EXPORT tagPDPoint* GetAdjMeasure(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                                     uint8_t flipV, float rotation, uint32_t* pointCount);

// The pointer triangle of the rounded rectangular callout: three points
// Q1, P, Q2 (one PDAllocMem block of 24 bytes; no count), the tip P at
// L + round(W * u), T + round(H * v) and the base on the side the tip's
// case picks, at 0.16 and 0.42 of it from the corner of its half. The oval
// callout gives the same triangle. Null, writing nothing, without a0 and
// a1 or when the allocation fails.
QVX_EXPORT tagPDPoint* GetAdjRoundedRectangularCallout(tagPDRect rect, uint8_t adjustCount,
                                                       const float* adjust, uint8_t flipH, uint8_t flipV);
QVX_EXPORT tagPDPoint* GetAdjOvalCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                         uint8_t flipH, uint8_t flipV);
// The cloud callout's three bubbles, largest first, leading from the cloud
// to the tip (the third centred on it), in whichever quadrant the tip
// lies; a tip on a centre line leads straight up, down, left or right.
// False, with nothing written, without a0 and a1.
QVX_EXPORT bool GetAdjCloudCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                                   uint8_t flipV, tagAdjRect* bubbleRect1, tagAdjRect* bubbleRect2,
                                   tagAdjRect* bubbleRect3);

// Measures of the layered and curved shapes. Boxes are 32-bit records and
// values read back from them are the 32-bit ones; a reference size counts
// only with both sides positive. False, with nothing written, without the
// adjust values read (a0; the caption a6; none for codes 62 and 69).
// Corner ovals of the rounded rectangle (5, from a0), the alternate process
// (62, 0.22) and the terminator (69: 0.33 of W by H); false for other codes.
// The unsigned outputs carry the bit pattern of a signed value.
QVX_EXPORT bool GetAdjRoundRect(uint8_t shapeType, tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                uint8_t flipH, uint8_t flipV, uint32_t* ovalWidth, uint32_t* ovalHeight,
                                const tagSIZE* size);
QVX_EXPORT bool GetAdjCaption(uint8_t shapeType, tagPDRect rect, uint8_t adjustCount, const float* adjust,
                              uint8_t flipH, uint8_t flipV, uint32_t* ovalWidth, uint32_t* ovalHeight);
QVX_EXPORT bool GetAdjBevel(uint8_t shapeType, tagPDRect rect, uint8_t adjustCount, const float* adjust,
                            uint8_t flipH, uint8_t flipV, uint32_t* bevelInset);
// The can's top ellipse (a0 of H high) and the height below it.
QVX_EXPORT bool GetAdjCan(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                          uint8_t flipV, tagAdjRect* ellipseRect, int32_t* remainingHeight);
// The cube's front face and its depth (a0 of the smaller side) along x and
// y; the flips move the depth bands to the left and the bottom.
QVX_EXPORT bool GetAdjCube(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                           uint8_t flipV, tagAdjRect* frontRect, int32_t* depthX, int32_t* depthY,
                           const tagSIZE* size);
// The folded corner's bounds and its curl centre as offsets from (L, T);
// a zero width gives the x offset 0.
QVX_EXPORT bool GetAdjFoldedCorner(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                                   uint8_t flipV, tagAdjRect* boundsRect, tagPDPoint* foldPoint);
// The smiley's face, eyes and mouth boxes and the mouth's end points; a0
// below 0.7628 frowns, strictly between 0.758 and 0.772 the mouth box is
// all zeros; flipV mirrors the eyes and mouth about the centre.
QVX_EXPORT bool GetAdjSmileyFace(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                                 uint8_t flipV, tagAdjRect* faceRect, tagAdjRect* leftEyeRect,
                                 tagAdjRect* rightEyeRect, tagAdjRect* mouthRect, tagPDPoint* mouthPoint1,
                                 tagPDPoint* mouthPoint2);

}  // extern "C"

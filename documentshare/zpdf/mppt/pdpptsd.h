// Shadows of the older autoshape painter: the preset shadow geometry of
// the twenty shadow kinds, the effect (outer and inner) shadows of
// polygons, polylines and freeforms, and the preset shadow of each shape
// kind, painted as copies of the shape through the polygon painter.
//
// Points are tagPOINT; rotations are radians about the centre given.
// Results are 1 for success (also with nothing to draw) and 0 for a
// refusal. The painters draw through the process-wide current context, so
// they run on the page's drawing thread only.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"

class GraphicContext;
struct PDMutablePath;

namespace pdpptwin {

// One flattened piece of a freeform sub-path.
struct tagPDPointRun {
  tagPOINT* points;
  uint32_t count;
};

// One sub-path of a freeform: its pieces, whether it is stroked, its
// closed area (null: none) and the entries it was built from.
struct pathData {
  tagPDPointRun* runs;
  uint32_t runCount;
  int32_t stroked;
  PDMutablePath* region;
  tagPOINT* sourcePoints;
  uint32_t sourceCount;
};

// ---- preset shadow geometry ------------------------------------------------

// The shadow outline of kind 1 to 20 in page coordinates (rotated by angle
// about center): count points, or 2 x count for kinds 13, 17 and 18 (copy
// 1 first), PDAllocMem'd for the caller. *copies gets 1 or 2. Null for
// another kind, a failed allocation or rotation, or a perspective point
// that lies so far below the base line that the projection has no place.
tagPOINT* ShadowPoints(const tagPOINT* points, unsigned long count, tagPOINT origin, tagSIZE size,
                       const tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center,
                       unsigned char* copies);
// The anchor of alignment code 0..8 on the box of the rotated points;
// (0, 0) for other codes.
tagPOINT GetAlignmentOfShadow(const tagPOINT* points, unsigned long count, const tagPOINT* center, float angle,
                              unsigned char alignment);
// Every channel raised by 102, at most 255.
unsigned long GetAdjustedShadowColor(unsigned long color);
// Fills region with the effect colour at 1 - effect transparency; 1.
int ShadowAlphaEffect(GraphicContext* gc, PDMutablePath* region, tagPOINT& minPoint, tagPOINT& maxPoint,
                      const tagPDPptShadowFormat* shadow);

// ---- effect shadows ---------------------------------------------------------

// A solid stroke of the shadow outline (page coordinates) in the line's
// colour; 1 also without a line, 0 without points.
int StrokeShadowLine(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                     const tagPDPptLineFormat* line, const tagPDPptShadowFormat* shadow, PDMutablePath* region,
                     unsigned char closed);
PDMutablePath* GetBoundedRectOuterShadowRgn(GraphicContext* gc, tagPOINT& origin, tagSIZE& size,
                                            const tagPDPptFillFormat* fill, const tagPDPptShadowFormat* shadow,
                                            float angle, const tagPOINT* center);
PDMutablePath* GetBoundedRectInnerShadowRgn(GraphicContext* gc, PDMutablePath* shadowRegion, tagPOINT& origin,
                                            tagSIZE& size, const tagPDPptFillFormat* fill,
                                            const tagPDPptShadowFormat* shadow, float angle,
                                            const tagPOINT* center);
int RenderOuterShadow(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                      tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                      tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
// The tint lies inside the shape's rotated outline only.
int RenderInnerShadow(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                      tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                      tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
// Outer for effect kind '0', inner otherwise; 1.
int WindowsRenderPolygonShadow(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                               tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                               tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
// The open shadow line of a polyline; never closed, never filled; 1.
int WindowsRenderPolylineShadow(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                                tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, float angle,
                                const tagPOINT* center);
// The effect shadow of every piece of every sub-path; the closed areas of
// all sub-paths cast it together. commands is not read; 1.
int WindowsRenderFreeformShadow(GraphicContext* gc, const pathData* paths, unsigned long pathCount,
                                tagPOINT origin, const int32_t* commands, tagSIZE size, tagPDPptFillFormat* fill,
                                tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, float angle,
                                const tagPOINT* center);

// ---- preset shape shadows ---------------------------------------------------

// One or two copies of the outline by the shadow kind, filled and lined by
// the shadow rules; 0 when ShadowPoints gives nothing.
int ShadowWindowsPolygon(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                         tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                         tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
int ShadowWindowsPolygonEx(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                           tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                           tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
// fill may be null (an open line has none).
int ShadowWindowsPolyline(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                          tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                          tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);

int ShadowWindowsRectangle(GraphicContext* gc, Rect rect, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                           tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, float angle,
                           const tagPOINT* center);
int ShadowWindowsRoundRect(GraphicContext* gc, Rect rect, unsigned long ellipseWidth, unsigned long ellipseHeight,
                           tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                           tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
int ShadowWindowsRoundRectEx(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                             unsigned long ellipseHeight, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                             tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow, float angle,
                             const tagPOINT* center);
int ShadowWindowsRoundCaption(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                              unsigned long ellipseHeight, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                              tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, float angle,
                              const tagPOINT* center);
int ShadowWindowsRoundCaptionEx(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                                unsigned long ellipseHeight, tagPOINT origin, tagSIZE size,
                                tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                                float angle, const tagPOINT* center);
int ShadowWindowsEllipse(GraphicContext* gc, Rect rect, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                         tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, float angle,
                         const tagPOINT* center);
int ShadowWindowsEllipseEx(GraphicContext* gc, Rect rect, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                           tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow, float angle,
                           const tagPOINT* center);
int ShadowWindowsPies(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                      tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                      tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
int ShadowWindowsPiesEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                        tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                        tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
// An arc casts the shadow of its pie.
int ShadowWindowsArc(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                     tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                     tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
int ShadowWindowsArcEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                       tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                       tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
int ShadowWindowsChords(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                        tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                        tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
int ShadowWindowsChordsEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                          tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                          tagPDPptShadowFormat* shadow, float angle, const tagPOINT* center);
// Paints nothing; 1.
int ShadowWindowsBezier(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                        tagSIZE size, tagPDPptFillFormat* fill, tagPDPptLineFormat* line, int shadow, float angle,
                        const tagPOINT* center);

}  // namespace pdpptwin

// The older autoshape painter's frame and its simplest members: polygons,
// polylines, measure lines, rectangles, and the picture, media and PNG
// entries (which draw nothing).
//
// Every member takes the outline in the context's logical units and the
// common tail: rotation (radians, about centre), centre, the frame's
// origin and size, the flips (handed to the fill only), then the fill,
// line, shadow and 3-D records; shadow and 3-D may be null. The order on
// the page is: outer effect shadow or preset shadow, fill, inner effect
// shadow, line. A 3-D effect stops a member after its shadow. Members
// answer 1 whatever the painting routines answer; they draw through the
// process-wide current context, on the page's drawing thread only.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "documentshare/zpdf/mppt/pdpptsd.h"

class GraphicContext;
struct PDMutablePath;

namespace pdpptwin {

int WindowsPlayPolygon(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation, tagPOINT centre,
                       tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                       tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// Preset shadows only (an effect record is painted as its preset kind), no
// inner shadow.
int WindowsPlayPolygonEx(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation,
                         tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                         tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                         tagPDPptThreeDFormat* threeD);
int WindowsPlayPolygon2Ex(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation,
                          tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                          tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                          tagPDPptThreeDFormat* threeD);
// An open line: outer effect shadow or preset shadow, then the line.
int WindowsPlayPolyline(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation, tagPOINT centre,
                        tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptLineFormat* line,
                        tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// The line only; no shadow.
int WindowsPlayPolylineEx(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation,
                          tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                          tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// count / 2 separate segments (points 2i, 2i + 1); arrowheads on the last
// one only. The caller's line record is left as it was.
int WindowsPlayMeasure(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation, tagPOINT centre,
                       tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptLineFormat* line,
                       tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// 0 without a line record and without a 3-D record.
int WindowsPlayMeasureEx(GraphicContext* gc, unsigned long count, tagPOINT* points, float rotation,
                         tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                         tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// The corners (left, top), (left, bottom), (right, bottom), (right, top);
// the flips reach only the fill.
int WindowsPlayRectangle(GraphicContext* gc, Rect rect, float rotation, tagPOINT centre, tagPOINT origin,
                         tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                         tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayRectangleEx(GraphicContext* gc, Rect rect, float rotation, tagPOINT centre, tagPOINT origin,
                           tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                           tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);

// Accept their arguments, draw nothing and answer 1.
int WindowsPlayPicture(GraphicContext* gc, tagPDPptShapePicture* picture, tagPOINT position, tagSIZE size,
                       tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                       float fraction, float rotation, tagPOINT* centre, unsigned char flag, unsigned char flipH,
                       unsigned char flipV);
int WindowsPlayPictureEx(GraphicContext* gc, tagPDPptShapePicture* picture, tagPOINT position, tagSIZE size,
                         tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                         float fraction, float rotation, tagPOINT* centre);
int WindowsPlayMedia(GraphicContext* gc, tagPDPptShapeMedia* media, tagPOINT position, tagSIZE size,
                     tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow);
int WindowsPlayMediaEx(GraphicContext* gc, tagPDPptShapeMedia* media, tagPOINT position, tagSIZE size,
                       tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow);
int WindowsPlayPNG(GraphicContext* gc, tagPDPptShapePicture* picture, tagPOINT position, tagSIZE size, float a,
                   float b, tagPOINT* centre, unsigned char flag1, unsigned char flag2, unsigned char flag3);

// ---- rounded rectangles, ellipses, arcs, pies and chords ------------------
//
// The figure goes unchanged to the fill, stroke and shadow routines. The
// rounded rectangle and the ellipse follow the polygon's order (effect
// shadows included, 3-D stops after the shadow); their Ex forms and the arc,
// pie and chord paint a preset shadow only, and the arc, pie and chord do
// not read the 3-D record. The ellipse swaps the edges its flips name
// before painting; the others hand the flips to the fill only. Angles are
// degrees from +x towards +y. All answer 1.

// A box of 32-bit edges, for boxes computed by other members that may lie
// past the 16 bits of a Rect.
struct PDRect32 {
  int32_t top, left, bottom, right;
};

int WindowsPlayRoundRectangle(GraphicContext* gc, Rect rect, unsigned long cornerWidth, unsigned long cornerHeight,
                              float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                              tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                              tagPDPptThreeDFormat* threeD);
int WindowsPlayRoundRectangleEx(GraphicContext* gc, Rect rect, unsigned long cornerWidth,
                                unsigned long cornerHeight, float rotation, tagPOINT centre, tagPOINT origin,
                                tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                                tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                                tagPDPptThreeDFormat* threeD);
int WindowsPlayEllipse(GraphicContext* gc, Rect rect, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                       int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                       tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayEllipseEx(GraphicContext* gc, Rect rect, float rotation, tagPOINT centre, tagPOINT origin,
                         tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line,
                         tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// The ellipse of a 32-bit box: the same painting; a box past 16 bits is
// flattened here and painted through the polygon routines.
int WindowsPlayEllipse32(GraphicContext* gc, PDRect32 rect, float rotation, tagPOINT centre, tagPOINT origin,
                         tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                         tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// order: non-zero runs the arc from the start angle to the end angle.
int WindowsPlayArc(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation, tagPOINT centre,
                   tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                   tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, int order);
int WindowsPlayArcEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation,
                     tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                     tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayPie(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation, tagPOINT centre,
                   tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                   tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayPieEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation,
                     tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                     tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayChord(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation,
                     tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                     tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayChordEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float rotation,
                       tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                       tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                       tagPDPptThreeDFormat* threeD);

// ---- freeforms -----------------------------------------------------------
//
// Entries are a point and a segment type each. Older layout: 0 a vertex,
// other types may start a cubic curve. Newer layout: 7 a sub-path header
// (the types of the next three entries are its stroke flag, an unread
// entry and its fill flag; its own entries start at the fourth), 8 the end
// of the sub-path, 2 a move-to starting a piece, 0 a vertex, 1 a curve
// point, 3 to 5 skipped, 6 the piece's last point. Curves are flattened;
// the Ex members close the outline on its first point. More than
// kMaxFreeformEntries entries, or a count without points or types, are
// refused (0, nothing painted).

constexpr unsigned long kMaxFreeformEntries = 65535;

int WindowsPlayFreeform(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                        float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                        tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                        tagPDPptThreeDFormat* threeD);
int WindowsPlayFreeformEx(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                          float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                          tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                          tagPDPptThreeDFormat* threeD);
// One piece of a newer sub-path: flattened, its fill region built (none
// for no fill) and both handed out when asked for (points PDAllocMem'd,
// region to delete); nothing handed out with a 3-D effect. The Ex form
// also paints the piece's preset shadow. Neither strokes.
int WindowsPlayFreeformXML(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                           float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                           tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                           tagPDPptThreeDFormat* threeD, tagPOINT** outPoints, unsigned long* outCount,
                           PDMutablePath** outRegion);
int WindowsPlayFreeformExXML(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                             float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                             tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                             tagPDPptThreeDFormat* threeD, tagPOINT** outPoints, unsigned long* outCount,
                             PDMutablePath** outRegion);
// One sub-path split into pieces at entry 0 and every later move-to. The
// record owns its piece list, the pieces' points and the joined region;
// release it with ReleasePathData. The Ex form fills the joined region
// itself and keeps no region.
pathData WindowsPlayPath(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                         float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                         tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                         tagPDPptThreeDFormat* threeD);
pathData WindowsPlayPathEx(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                           float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                           tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                           tagPDPptThreeDFormat* threeD);
void ReleasePathData(pathData& path);
// A whole freeform of the newer layout: outer effect shadow, the fills of
// the filled sub-paths, inner effect shadow, then every piece of each
// stroked sub-path as an open line. A header whose flags or first entry do
// not lie before its end marker makes no sub-path. The caller's records
// are left as they were.
int WindowsPlayFreeformV2(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                          float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                          tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                          tagPDPptThreeDFormat* threeD);
// Preset shadows of the pieces, the fills, then the strokes.
int WindowsPlayFreeformExV2(GraphicContext* gc, unsigned long count, const tagPOINT* points, const int32_t* types,
                            float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                            tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                            tagPDPptThreeDFormat* threeD);

// ---- can, cube, bevel and folded corner ----------------------------------
//
// Outlines are built around (0, 0) from the frame size, rounded half away
// from zero, mirrored by the flips and moved to the centre; faces are
// filled with the shape's fill shaded lighter or darker. Adjust values: the
// first is read; a count of 0 or a value that is not finite answers 0 and
// paints nothing.

// a: the top ellipse's height as a fraction of the height. 0 when a
// flattening fails.
int WindowsPlayCan(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                   tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                   tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// Front, top (lighter) and side (darker) faces of the given depths.
int WindowsPlayCube(GraphicContext* gc, Rect rect, unsigned long depthX, unsigned long depthY, float rotation,
                    tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                    tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// The effect shadow of the outline; shaded faces for a solid fill only.
int WindowsPlayCubeXML(GraphicContext* gc, Rect rect, unsigned long depthX, unsigned long depthY, float rotation,
                       tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                       tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// A border of the width (scaled by size / reference when one is given)
// with four shaded faces; width 0 paints the plain rectangle and answers 0.
int WindowsPlayBevel(GraphicContext* gc, unsigned long bevelWidth, float rotation, tagPOINT centre, tagPOINT origin,
                     tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                     tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* reference);
// a: where the fold begins, as a fraction of the width and height. 0 when
// the fold cannot be fitted.
int WindowsPlayFoldedCorner(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                            tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                            tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                            tagPDPptThreeDFormat* threeD);
// a: the fold's size as a fraction of the shorter side.
int WindowsPlayFoldedCornerXML(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                               tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                               tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                               tagPDPptThreeDFormat* threeD);

// ---- action buttons --------------------------------------------------------
//
// A bevelled frame (WindowsPlayBevel with the same arguments) and a glyph
// laid out on the square face inside the bevels: every glyph point is a
// coefficient pair times the face extents, rounded half away from zero,
// mirrored by the flips and moved to the centre. Shaded pieces are solid
// in the fill's darkest shade (transparency 0.6 for a fill that is not
// solid). The answer is 1 when the frame and every piece drawn answered 1;
// a flat frame (bevel width 0) counts as drawn.

int WindowsPlayCustom(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre, tagPOINT origin,
                      tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                      tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* referenceSize);
int WindowsPlayBackorPrevious(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre,
                              tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                              tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD,
                              const tagSIZE* referenceSize);
int WindowsPlayForwardorNext(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre,
                             tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                             tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD,
                             const tagSIZE* referenceSize);
int WindowsPlayBeginning(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre, tagPOINT origin,
                         tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                         tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* referenceSize);
int WindowsPlayEnd(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre, tagPOINT origin,
                   tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                   tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* referenceSize);
int WindowsPlayHome(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre, tagPOINT origin,
                    tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                    tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* referenceSize);
// The action button (the flowchart document shape is another member).
int WindowsPlayDocument(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre, tagPOINT origin,
                        tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                        tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* referenceSize);
int WindowsPlayInformation(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre,
                           tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                           tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD,
                           const tagSIZE* referenceSize);
int WindowsPlaySound(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre, tagPOINT origin,
                     tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                     tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* referenceSize);
int WindowsPlayMovie(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre, tagPOINT origin,
                     tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                     tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* referenceSize);
// Glyphs with arcs and fitted curves. The outline is assembled before
// anything is drawn: when an arc, a curve or the outline cannot be made
// the answer is 0 and nothing at all is drawn, not even the frame. A help
// arc whose box is 2 units or less wide or high is left out.
int WindowsPlayHelp(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre, tagPOINT origin,
                    tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                    tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* referenceSize);
int WindowsPlayReturn(GraphicContext* gc, unsigned long bevelWidth, float angle, tagPOINT centre, tagPOINT origin,
                      tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                      tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* referenceSize);

// ---- smiley face, donut, no-symbol and block arc ---------------------------
//
// The smiley, donut and no-symbol take their figures ready made (ellipses
// inscribed in the rectangles); the donut and no-symbol fill a ring with
// holes run the other way round on the current path (non-zero winding),
// and paint no shadow. They answer 1 once run through, 0 when a region
// cannot be made.

// Face through WindowsPlayEllipse (no 3-D), eyes one shade darker, then the
// lines and the mouth: a straight line for an all-zero mouth rectangle, else
// the arc of the mouth rectangle's ellipse from start to end. No line, no
// mouth.
int WindowsPlaySmileyFace(GraphicContext* gc, Rect face, Rect leftEye, Rect rightEye, Rect mouth,
                          tagPOINT mouthStart, tagPOINT mouthEnd, float rotation, tagPOINT centre, tagPOINT origin,
                          tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                          tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// The ring filled, then the inner and the outer ellipse stroked.
int WindowsPlayDonut(GraphicContext* gc, Rect outer, Rect inner, float rotation, tagPOINT centre, tagPOINT origin,
                     tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                     tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// barAngle 135 (the flips equal) or anything else (45): the bar's diagonal.
// Above a ring fraction of 0.3333 a disc with the outer and middle-third
// ellipses stroked; otherwise the ring less two holes beside the bar (a
// side whose bar edge does not cross the inner ellipse twice has no hole),
// and the outer ellipse stroked.
int WindowsPlayNoSymbol(GraphicContext* gc, Rect outer, Rect inner, float barAngle, float rotation, tagPOINT centre,
                        tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                        tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD,
                        float ringFraction);
// Adjust values: the angle A (degrees; the block runs from A clockwise to
// 180 - A) and the inner radii as a fraction of the frame. Two finite
// values are needed, else 0. Painted through WindowsPlayPolygon.
int WindowsPlayBlockArc(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                        tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                        tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);

// ---- heart, sun and moon ---------------------------------------------------
//
// Built about (0, 0) from the frame size, mirrored and moved to the centre.
// With a 3-D effect the arcs are flattened at 0.06.

int WindowsPlayHeartPolygon(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                            int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                            tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// a: the disc's radii are (0.5 - a) of the frame. Preset shadows of the disc
// and rays first, then the disc and the eight rays; a 3-D effect paints
// nothing. 0 without a finite adjust value.
int WindowsPlaySun(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                   tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                   tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// thickness: the crescent's width at its middle, in logical units.
int WindowsPlayMoon(GraphicContext* gc, unsigned long thickness, float rotation, tagPOINT centre, tagPOINT origin,
                    tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                    tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);

// ---- brackets, braces and plaque -------------------------------------------
//
// Corner width and height are the corner ellipse's; a width or height of 2
// or less gives the straight small-corner form laid out on the frame. The
// brackets and braces are filled closed but stroked open (no line along
// the closing edges); they answer 1 when every fill and stroke taken
// answered 1, 0 when an arc cannot be flattened.

int WindowsPlayDoubleBracket(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight,
                             float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                             tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                             tagPDPptThreeDFormat* threeD);
int WindowsPlayDoubleBrace(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight, float rotation,
                           tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                           tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                           tagPDPptThreeDFormat* threeD);
// Concave corners; painted through WindowsPlayPolygon.
int WindowsPlayPlaque(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight, float rotation,
                      tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                      tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// A left bracket across the whole width.
int WindowsPlaySingleBracket(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight,
                             float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                             tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                             tagPDPptThreeDFormat* threeD);
// A left brace whose tip lies tipHeight below the top (with flipV too); the
// newer documents' form paints no shadow and strokes no closing edge.
int WindowsPlaySingleBraceXML(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight,
                              unsigned long tipHeight, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                              int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                              tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// Painted closed through WindowsPlayPolygon, then stroked open once more.
int WindowsPlaySingleBrace(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight,
                           unsigned long tipHeight, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                           int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                           tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);

// ---- block and curved arrows -----------------------------------------------
//
// Adjust values are read only as far as the count holds them and must be
// finite; otherwise the member answers 0 and paints nothing.

// a0: the head's base as a fraction of the width; a1: the shaft's upper
// edge as a fraction of the height. Painted through WindowsPlayPolygon.
int WindowsPlayBentArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                         tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                         tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// A fixed shape: the adjust values are not read.
int WindowsPlayUTurnArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                          tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                          tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                          tagPDPptThreeDFormat* threeD);
// Two stripes and the arrow filled as one region and stroked one by one; no
// shadow, no 3-D. The answer is the AND of the fill and strokes made (1
// when none is made).
int WindowsPlayStripedRightArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                                 tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                                 tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                                 tagPDPptThreeDFormat* threeD, unsigned char unused);
// A band along the frame's ellipse from angle a0 to a1 (degrees, clockwise
// as seen), its inner edge at 2|a2| of the outer, ending in a head; built
// in page units and mirrored about the frame's centre. A sweep of more than
// 3600 degrees answers 0.
int WindowsPlayCircularArrowCallout(GraphicContext* gc, unsigned char adjustCount, const float* adjust,
                                    float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH,
                                    int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                                    tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// A darker band and an arrow, both curved strips, in page units; the right
// and down arrows paint the arrow over the band, the left and up ones the
// band over the arrow. 0 when memory runs out (a first piece stays).
int WindowsPlayCurvedRightArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                                tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                                tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                                tagPDPptThreeDFormat* threeD);
int WindowsPlayCurvedLeftArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                               tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                               tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                               tagPDPptThreeDFormat* threeD);
int WindowsPlayCurvedUpArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                             tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                             tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                             tagPDPptThreeDFormat* threeD);
int WindowsPlayCurvedDownArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                               tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                               tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                               tagPDPptThreeDFormat* threeD);

// ---- flowchart symbols -------------------------------------------------------
//
// Fixed proportions from the frame size alone. Closed outlines go to
// WindowsPlayPolygon, inner lines to WindowsPlayPolyline (the predefined
// process's lines cast no shadow); the answer is the AND of the calls
// made, 0 with nothing painted when a curve or arc cannot be made. The
// junction and the or paint the frame's ellipse unflipped first.
int WindowsPlayPredefinedProcess(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                                 int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                                 tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayInternalStorage(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                               int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                               tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayInternalStorageXML(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                                  int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                                  tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayDocument(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH,
                        int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                        tagPDPptThreeDFormat* threeD);
int WindowsPlayMultidocument(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                             int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                             tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayPunchedTape(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                           int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                           tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlaySummingJunction(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                               int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                               tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayOr(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH,
                  int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                  tagPDPptThreeDFormat* threeD);
int WindowsPlaySort(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH,
                    int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                    tagPDPptThreeDFormat* threeD);
int WindowsPlayStoredData(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH,
                          int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                          tagPDPptThreeDFormat* threeD);
int WindowsPlayDelay(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH,
                     int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                     tagPDPptThreeDFormat* threeD);
int WindowsPlaySequentialAccessStorage(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin,
                                       tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                                       tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                                       tagPDPptThreeDFormat* threeD);
int WindowsPlayMagneticDisk(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                            int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                            tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayDirectAccessStorage(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                                   int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                                   tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayDisplay(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH,
                       int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                       tagPDPptThreeDFormat* threeD);

// ---- callouts and captions -------------------------------------------------
//
// The box is the frame (origin to origin + size, 32-bit edges); the leader
// lines are the caller's point lists, painted as given. List 0 is the
// first counts[0] points and is always painted; each further list of the
// low 8 bits of number begins after the counts of the lists before it.
// Lists whose points do not fit a 32-bit index range paint nothing. All
// answer 1. The plain callouts draw the further lists without arrowheads;
// the caller's records are never changed.
// The box filled or painted whole, then the lists.
int WindowsPlayBorderCallout(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                             float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                             tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                             tagPDPptThreeDFormat* threeD);
int WindowsPlayBorderCalloutEx(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                               float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                               tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                               tagPDPptThreeDFormat* threeD);
int WindowsPlayNoBorderCallout(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                               float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                               tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                               tagPDPptThreeDFormat* threeD);
int WindowsPlayNoBorderCalloutEx(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                                 float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                                 tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                                 tagPDPptThreeDFormat* threeD);
// With a shadow offset, the lists once more first: moved by the offset
// (truncated) in the shadow's colour.
int WindowsPlayBorderCaption(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                             float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                             tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                             tagPDPptThreeDFormat* threeD);
int WindowsPlayBorderCaptionEx(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                               float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                               tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                               tagPDPptThreeDFormat* threeD);
int WindowsPlayRoundedCaption(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                              unsigned long cornerWidth, unsigned long cornerHeight, float rotation, tagPOINT centre,
                              tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                              tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayRoundedCaptionEx(GraphicContext* gc, tagPOINT* points, const uint32_t* counts, uint32_t number,
                                unsigned long cornerWidth, unsigned long cornerHeight, float rotation, tagPOINT centre,
                                tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                                tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
// A rounded box: preset shadow, then (without a 3-D effect) fill and line.
int WindowsPlayRoundCaption(GraphicContext* gc, Rect box, unsigned long cornerWidth, unsigned long cornerHeight,
                            float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                            tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                            tagPDPptThreeDFormat* threeD);
int WindowsPlayRoundCaptionEx(GraphicContext* gc, Rect box, unsigned long cornerWidth, unsigned long cornerHeight,
                              float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                              tagPDPptFillFormat* fill, tagPDPptLineFormatEx* line, tagPDPptShadowFormat* shadow,
                              tagPDPptThreeDFormat* threeD);
// Callout kinds this painter does not draw: nothing is painted.
int WindowsPlayRoundedRectangularCallout(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin,
                                         tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                                         tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                                         tagPDPptThreeDFormat* threeD);
int WindowsPlayOvalCallout(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                           int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                           tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayCloudCallout(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                            int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                            tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayBalloon(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH,
                       int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                       tagPDPptThreeDFormat* threeD);

// ---- waves -------------------------------------------------------------------
//
// a0: the amplitude as a fraction of the height; a1: where the lower edge
// lies against the upper one (0.5 straight below). One period across the
// band, two for the double wave; built in the frame's coordinates and
// flipped about the centre. An edge of no width paints nothing and answers
// 1; 0 without adjust values, for an edge more than twice the frame wide,
// or when the wave cannot be sampled.
int WindowsPlayWave(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation, tagPOINT centre,
                    tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                    tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayDoubleWave(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                          tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                          tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                          tagPDPptThreeDFormat* threeD);

// Scrolls: a0 sizes the roll, on the reference size when one is given (a
// reference with a zero side answers 0) and scaled with the frame. With a0
// 0 only the sheet and its shadow are painted. 0 when an arc cannot be
// made or without a finite adjust value.
int WindowsPlayVerticalScroll(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                              tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                              tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                              tagPDPptThreeDFormat* threeD, const tagSIZE* referenceSize);
int WindowsPlayHorizontalScroll(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                                tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                                tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                                tagPDPptThreeDFormat* threeD, const tagSIZE* referenceSize);

// ---- ribbons -----------------------------------------------------------------
//
// a0: the band's left end as a fraction of the width; a1: the tails' drop
// (up) or the band's (down). Tails and band in the fill, folds a shade
// darker; built in the frame's coordinates and flipped about the centre.
// 0 with fewer than two adjust values, a value that is not finite, or an
// arc that cannot be made.
int WindowsPlayUpRibbon(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                        tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                        tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD);
int WindowsPlayDownRibbon(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                          tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                          tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                          tagPDPptThreeDFormat* threeD);

// Curved ribbons: band and tails bent along one arch; a2 the arch's
// height. 0 with fewer than three adjust values, one not finite, a frame or
// band of no width, or samples that do not lie on the arch.
int WindowsPlayCurvedUpRibbon(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                              tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                              tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                              tagPDPptThreeDFormat* threeD);
int WindowsPlayCurvedDownRibbon(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                                tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                                tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                                tagPDPptThreeDFormat* threeD);

}  // namespace pdpptwin

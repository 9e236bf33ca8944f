// Line stroking of the older autoshape painter: line format and preset
// dashes, arrowheads, patterned lines, dashed Beziers, the custom dash of
// the extended line format and one stroker per outline kind.
//
// Points are tagPOINT in the drawing context's units; every routine draws
// on the platform context behind the GraphicContext, fills and strokes
// with the context's current colours and answers 1 for success (also when
// there is nothing to draw) and 0 for a refusal. Drawing uses the
// process-wide current context and the shared pen and brush records, so it
// runs on the page's drawing thread only.
//
// Device coordinates are handed to the platform context as 32-bit values,
// never cut to 16 bits (the arrowhead ellipse boxes included): a cut turns
// a large outline into a plainly wrong one.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"

class GraphicContext;
struct _tagLogBrush;

namespace pdpptwin {

// ---- line format and dash styles -------------------------------------------

// Width (integer part, at least 1), stroke and fill colour and preset dash
// from the record. A dash code outside 1..8 sets a solid line, so a line
// never inherits the previous shape's dash. 0 without gc, record or context.
int SetLineFormat(GraphicContext* gc, tagPDPptLineFormat* format);
// Preset dash 1..8 scaled by unit, phase 0; 0 (dash unchanged) for any
// other code or without a context.
int SetDashLineStyle(GraphicContext* gc, unsigned long style, unsigned long unit);
// The preset's lengths as a new PDAllocMem array (the caller frees it).
// Style 1: count 1, no array. Style 3 sets variant. Other codes answer 0
// with lengths and count untouched; variant is cleared in every case.
int GetDashLineStyleData(unsigned long style, unsigned long unit, unsigned long** lengths,
                         unsigned long* count, int* variant);
// side, or side with its low bit inverted, by the segment's direction.
int CalculateOffsetDirection(tagPOINT from, tagPOINT to, unsigned char side);

// ---- arrowheads ------------------------------------------------------------

// The arrowhead of kind 2..18 at tip for a line arriving from `from`.
// Kinds 2..6 are sized by the length and width classes times lineWidth,
// kinds 7..18 by the size widthClass (device units). When from equals tip
// there is no direction: nothing is drawn (kind 6 needs none and is drawn).
// 0 for a refused kind or class (context untouched) or a failed outline.
int StrokeWindowsArrowhead(GraphicContext* gc, tagPOINT from, tagPOINT tip, unsigned long lineWidth,
                           _tagLogBrush* brush, unsigned long kind, unsigned long lengthClass,
                           unsigned long widthClass);

// ---- line stroking entry points ------------------------------------------

// Widths whose integer part is 0 become 1.0 in the caller's record; widths
// outside 0..1584 are refused. The 9x strokers shorten the caller's first
// and last points under the arrowheads.
int StrokeWindowsLine(GraphicContext* gc, tagPOINT* points, unsigned long count,
                      tagPDPptLineFormat* format, int closed);
int StrokeWindows9xLine(GraphicContext* gc, tagPOINT* points, unsigned long count,
                        tagPDPptLineFormat* format, int closed);
// Draws nothing.
int StrokeWindowsNTLine(GraphicContext* gc, tagPOINT* points, unsigned long count,
                        tagPDPptLineFormat* format, int closed);
int StrokeWindows9xDashLine(GraphicContext* gc, tagPOINT* points, unsigned long count,
                            tagPDPptLineFormat* format, int closed);
// Extended arrowheads placed by walking along a copy of the line, the line
// shortened under them, then stroked solid or with the custom dash.
int StrokeWindowsLineEx(GraphicContext* gc, tagPOINT* points, unsigned long count,
                        tagPDPptLineFormatEx* format, int closed);
// Groups of dashes of two lengths, each dash followed by the gap. Dash
// lengths below 1 count as 1 and a negative gap as 0, so every line ends.
int DashLineEx(GraphicContext* gc, tagPOINT* points, unsigned long count, int closed,
               long dashRecordStyle, long firstDashCount, long firstDashLength,
               long secondDashCount, long secondDashLength, long dashGap);

// ---- patterned lines -------------------------------------------------------

// One to three filled bands along the path in the fore colour, by the line
// style's layout. 0 without a pattern cell (nothing drawn) or when a band
// cannot be built.
int StrokeWindows9xPatternedLine(GraphicContext* gc, tagPOINT* points, unsigned long count,
                                 tagPDPptLineFormat* format, int closed);
// The chain flattened, then drawn as a patterned line.
int StrokeWindows9xPatternedBezier(GraphicContext* gc, tagPOINT* points, unsigned long count,
                                   tagPDPptLineFormat* format, int closed);

// ---- dashed Beziers and single segments ----------------------------------

// Arrowheads, then each band of the line style's layout dashed by its width.
// A dash code without a preset strokes the band solid.
int StrokeWindows9xDashBezier(GraphicContext* gc, tagPOINT* points, unsigned long count,
                              tagPDPptLineFormat* format, int closed);
int Dash9xSingleBezier(GraphicContext* gc, tagPOINT* points, unsigned long count,
                       unsigned long bandWidth, unsigned long color, unsigned long* lengths,
                       unsigned long lengthCount, int variant);
// Solid only: any lengthCount but 1 draws nothing.
int Dash9xSingleLine(GraphicContext* gc, tagPOINT* points, unsigned long count, unsigned long width,
                     unsigned long color, unsigned long* lengths, unsigned long lengthCount,
                     int variant, int closed);
// One segment, or with widen a quadrilateral around it, added to the
// current context's path.
int MacSingleLineFromTo(tagPOINT from, tagPOINT to, int width, int widen);

// ---- shape outline strokers ----------------------------------------------

// The caller's points are never changed; a record asking for no line
// (dash style and pattern both -2) answers 1 without drawing.
int StrokeWindowsPolyline(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                          tagPDPptLineFormat* format, float angle, const tagPOINT* center);
int StrokeWindowsPolylineEx(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                            tagPDPptLineFormatEx* format, float angle, const tagPOINT* center);
int StrokeWindowsPolygon(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                         tagPDPptLineFormat* format, float angle, const tagPOINT* center);
int StrokeWindowsPolygonEx(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                           tagPDPptLineFormatEx* format, float angle, const tagPOINT* center);
int StrokeWindowsRectangle(GraphicContext* gc, Rect rect, tagPDPptLineFormat* format, float angle,
                           tagPOINT* center);
int StrokeWindowsRectangleEx(GraphicContext* gc, Rect rect, tagPDPptLineFormatEx* format,
                             float angle, tagPOINT* center);
int StrokeWindowsEllipse(GraphicContext* gc, Rect rect, tagPDPptLineFormat* format, float angle,
                         tagPOINT* center);
int StrokeWindowsEllipseEx(GraphicContext* gc, Rect rect, tagPDPptLineFormatEx* format,
                           float angle, tagPOINT* center);
// keepOrder 0 reverses the arc's points (the arrowheads change ends).
int StrokeWindowsArc(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                     tagPDPptLineFormat* format, float angle, tagPOINT* center, int keepOrder);
int StrokeWindowsArcEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                       tagPDPptLineFormatEx* format, float angle, tagPOINT* center);
int StrokeWindowsChords(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                        tagPDPptLineFormat* format, float angle, tagPOINT* center);
int StrokeWindowsChordsEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                          tagPDPptLineFormatEx* format, float angle, tagPOINT* center);
int StrokeWindowsPies(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                      tagPDPptLineFormat* format, float angle, tagPOINT* center);
int StrokeWindowsPiesEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                        tagPDPptLineFormatEx* format, float angle, tagPOINT* center);
int StrokeWindowsRoundRect(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                           unsigned long ellipseHeight, tagPDPptLineFormat* format, float angle,
                           tagPOINT* center);
int StrokeWindowsRoundRectEx(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                             unsigned long ellipseHeight, tagPDPptLineFormatEx* format,
                             float angle, tagPOINT* center);
// May set the caller's record width to 1.0, as StrokeWindowsLine does.
int StrokeWindowsBezier(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                        tagPDPptLineFormat* format, int closed, float angle,
                        const tagPOINT* center);
// Draws nothing; 1.
int StrokeWindowsBezierEx(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                          tagPDPptLineFormatEx* format, int closed, float angle,
                          const tagPOINT* center);
int StrokeWindows9xBezier(GraphicContext* gc, tagPOINT* points, unsigned long count,
                          tagPDPptLineFormat* format, int closed);
// Draws nothing; 1 with format and points, else 0.
int StrokeWindowsNTBezier(GraphicContext* gc, tagPOINT* points, unsigned long count,
                          tagPDPptLineFormat* format, int closed);

// Clears the process-wide state the strokers leave behind: the current
// context and the shared pen and brush records.
void ResetLineStateForTesting();

}  // namespace pdpptwin

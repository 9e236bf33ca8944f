// Pen moves, lines, polylines, small circles and Bezier chains given in
// twips, drawn straight on a drawing context (a pointer to the caller's
// current-context pointer). Points are converted to pixels on the current
// context and, unless the context's pattern flags are 6, lowered by half
// its pen height (circles are not lowered).
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"

class GraphicContext;

extern "C" {

void MoveToAction(int x, int y, GraphicContext** gc);
// A line from the current point, stroked at once.
void LineToAction(int x, int y, GraphicContext** gc);
// Moves to the first point, adds a line to every point (the first one
// included) and strokes; pixel coordinates wrap to 16 bits.
void PolylineAction(const tagPOINT* points, int count, GraphicContext** gc);
// The circle's outline when the context has a pixel pattern, then a stroke
// of the current path in any case. Diameters 0 and 1 give radius 1.
void CircleAction(int x, int y, int diameter, GraphicContext** gc);
// A start point and three points per cubic segment (count 3n + 1), or one
// segment of three points from the first (count 3); a partial segment at the
// end is dropped. Stroked.
void PolyBezierToAction(const tagPOINT* points, int count, GraphicContext** gc);

}  // extern "C"

// The drawing layer's Bezier run: count twip points (control 1, control 2,
// end per segment) converted and lowered like the actions', added as cubics
// to the current path of gc, whose current point is the pixel start point.
void PolyBezierTo(GraphicContext* gc, int16_t startV, int16_t startH, const tagPOINT* points, int16_t count,
                  unsigned long flags);

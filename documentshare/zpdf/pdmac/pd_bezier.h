// Cubic Bezier curves as runs of line segments, flattened in integer
// arithmetic by midpoint subdivision until the error estimate reaches zero
// (within about one device unit). Each segment is its own move-and-line
// figure on the current context's drawing context; nothing is painted.
#pragma once

#include "documentshare/include/hmf/kq/pd_rect.h"

// From the start point (device units) through points[0], points[1]
// (control points) to points[2] (end), in logical units converted to
// pixels; unless the pen style is 6 (inside frame) each y is raised by half
// the context's pen height. Nothing without a current drawing context or
// with fewer than 3 points; later points are not used.
void PolyBezierTo(short startX, short startY, const tagPOINT* points, short count,
                  unsigned long penStyle);
void draw3rdDegreeBezierOuter(long x0, long y0, long x1, long y1, long x2, long y2, long x3,
                              long y3);
void draw3rdDegreeBezierInner(long x0, long y0, long x1, long y1, long x2, long y2, long x3,
                              long y3, long level);

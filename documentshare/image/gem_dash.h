// Dashed strokes of a polyline and of a chain of cubic Beziers (twips),
// drawn with the path actions. A pattern alternates dash and gap lengths
// from entry 0 and repeats; the place in it carries across segment joints,
// so a dash that crosses a joint is one stroke through it. With the dot
// flag, dashes become circles.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"

class GraphicContext;

extern "C" {

// A chain: the start point, then control 1, control 2 and end per segment.
// 1 when drawn, 0 without points or pattern. A pattern of one entry, of no
// entries or of zero lengths only draws the chain solid.
int DashBezier(const tagPOINT* points, int count, const uint32_t* pattern, uint32_t patternCount, int dot,
               GraphicContext** gc);
// 1 when drawn, 0 without points or pattern or when memory runs out. A
// pattern of at most one entry or of lengths summing to 0 draws the
// polyline solid. closed: an unfinished dash runs on through the first
// point along the first segment.
int DashLine(const tagPOINT* points, int count, const int32_t* pattern, uint32_t patternCount, int dot, int closed,
             GraphicContext** gc);

}  // extern "C"

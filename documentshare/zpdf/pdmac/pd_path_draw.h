// The path primitive of the document's drawing records: sets a Windows-like
// pen and brush on the drawing context, builds the outline its path kind
// asks for (ellipse, wedge, chord, arc, rectangle, line, polyline, polygon,
// Bezier chain, typed path) and fills, strokes or clips it.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "documentshare/zpdf/pdmac/pd_outline.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"

// The binary raster operation that paints nothing.
constexpr int kPDRop2Nop = 11;

// context: the variable holding the GraphicContext pointer, made current.
// Points are logical units; a count below what the kind needs draws
// nothing. 1, except 0 for a typed path (kinds 10, 12, 14, 15) whose draw
// mode is above 4 and for an outline that cannot be allocated. The unnamed bytes and the colours are not read.
int MacDrawPath(void* context, unsigned char pathKind, unsigned short count,
                const unsigned char* types, const tagPDPoint* points, unsigned char drawMode,
                unsigned char, unsigned char, RGBColor, RGBColor, int rop, unsigned long penKind,
                const void* pen, const _tagLogBrush* brush);
// Line width (at least 20 either way) and stroke colour of the current
// context from a pen record of kind 1 or 2; style 5 sets width 0, styles 7
// and above change nothing.
void MacCreatePen(unsigned long penKind, const void* pen);
// A solid brush sets the fill colour; other kinds change nothing.
void MacCreateBrush(platform::gfx::Context* context, const _tagLogBrush* brush);
// Fills the outline with the brush, then strokes it when there is a pen
// (the null-style pen draws no line). 1.
int FillAndStrokePath(platform::gfx::Context* context, const PDOutline& outline,
                      unsigned long penKind, const void* pen, const _tagLogBrush* brush);
// Fills the outline with a bitmap-pattern brush's tiled rows; anything
// else fills nothing. 0 for a null or null-kind brush, else 1.
int FillPath(platform::gfx::Context* context, const PDOutline& outline, const _tagLogBrush* brush);
// Path records are never selected as the clip here: nothing, 0.
int MacClipPath(void* context, unsigned char, unsigned short, const unsigned char*,
                const tagPDPoint*, int);

// The text-run primitive: one run of a document page drawn in the
// document's embedded fonts through the active document's font space, or,
// when the space has no such font, in the system face of the same name
// (else "Times New Roman").
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"

// context: the drawing handle (pointer to the variable holding the
// GraphicContext). position, reference: logical units; cellSize: the
// font's cell width (x) and height (y). The text is painted in the second
// colour; the first is handed to the font space only. scaled: 1 for runs
// drawn at their record's own scale, 0 for paragraph text.
// 1 when the run was drawn or had nothing to draw; 0 for a missing
// context, face name or characters, no font space, text on the
// information page, or advances that cannot be held.
int MacDrawTextFFusion(void* context, tagPDPoint& position, tagPDPoint& cellSize,
                       tagPDPoint& reference, RGBColor first, RGBColor second,
                       const wchar_t* faceName, const PDTextParameter& text,
                       unsigned char scaled);

// The process-wide current text position the font space moves (device
// pixels), and the start of the last run drawn in current-position mode
// ((-1, -1) until one is).
tagPDPoint& PDCurrentTextPosition();
tagPDPoint& PDLastPositionRunStart();
// Back to (0, 0) and (-1, -1) (a new drawing session, and tests).
void PDResetTextPosition();

// Each coordinate times s, truncated.
tagPDPoint ScalePoint(float s, tagPDPoint p);
// Each value divided by e, rounded half away from zero.
tagPDPoint DeflateSize(tagPDPoint size, float e);

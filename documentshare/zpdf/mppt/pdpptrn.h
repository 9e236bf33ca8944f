// The shape renderer's drawing records and the conversions that build them
// from a shape's document formats for one drawing call: colours become
// 0x00BBGGRR values, percentages fractions, tenths of a degree radians and
// twips device pixels (through the drawing context's mapping). Records are
// plain values, zeroed before they are filled; -2 in a kind, style or
// pattern field means none. Picture data and gradient stops a record holds
// are the caller's: ReleasePptFillFormat / PDFreeMem after drawing.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdshape/pd_ppt_records.h"

class CPDDocument;
class CPDFillFormat;
class CPDShadowFormat;
class CPDStrokeLineFormat;
class CPDThreeDFormat;
class CPDWbPage;
class GraphicContext;

// ---- record conversions ---------------------------------------------------
// The XML picture fill writes the tick count into the document record once.
tagPDPptFillFormat RenderPDFillFormat(CPDFillFormat* format, CPDDocument* doc, CPDWbPage* page);
tagPDPptPicture RenderPDBitmapID(unsigned long bitmapId, CPDDocument* doc, CPDWbPage* page);
tagPDPptPicture RenderPDBitmapIDXML(unsigned long bitmapId, CPDDocument* doc, CPDWbPage* page);
tagPDPptLineFormat RenderPDLineFormat(GraphicContext* gc, CPDStrokeLineFormat* format,
                                      CPDDocument* doc);
// Width kept in twips, no version rule, value and join left 0.
tagPDPptLineFormat RenderPDLineFormat(CPDStrokeLineFormat* format, CPDDocument* doc);
tagPDPptLineFormatEx RenderPDLineFormatEx(GraphicContext* gc, CPDStrokeLineFormat* format,
                                          CPDDocument* doc);
tagPDPptShadowFormat RenderPDShadowFormat(GraphicContext* gc, CPDShadowFormat* format,
                                          CPDDocument* doc);
tagPDPptThreeDFormat RenderPDThreeDFormat(GraphicContext* gc, CPDThreeDFormat* format,
                                          CPDDocument* doc);
// Placeholders: nothing is looked up.
tagPDPptMediaRecord RenderPDSoundID(unsigned long id, CPDDocument* doc);
tagPDPptMediaRecord RenderPDVideoID(unsigned long id, CPDDocument* doc);
tagPDPptFont RenderPDFontID(unsigned long id, CPDDocument* doc);
tagPDPptPicture RenderPDBitmapIDForPNG(unsigned long id, CPDDocument* doc);

// Moves and scales points in place; the number of points.
long DMatrixPoints(tagPOINT* points, long count, tagDMatrix* matrix);

// Frees the picture data or stops the fill's kind holds and clears them.
void ReleasePptFillFormat(tagPDPptFillFormat& fill);

// The tick source of picture start times and of animated picture frames;
// null restores GetTickCount.
using PptTickSource = uint32_t (*)();
void SetPptTickSource(PptTickSource source);
uint32_t PptTicks();

// The drawing front of the document's drawing records: turns a record's
// stored values (document colours, pens, brushes, regions, bitmaps, packed
// mode bytes) into the plain values of the drawing primitives, calls the
// primitive and frees what the conversion made.
//
// The records reach it through PDDrawFront once PDInstallDrawingFront has
// run; the context argument is the record's GraphicContext. Objects a
// record names (a bitmap-pattern brush's bitmap, a text run's face name)
// are looked up on the page being drawn (the document's current page when
// that is null).
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

namespace PDFront {

// 1, or 0 when an inline colour cannot be held.
int DrawPath(void* gc, unsigned char kind, unsigned short count, const unsigned char* types,
             const tagPDPoint* points, unsigned char operation, unsigned char low,
             unsigned char middle, tagPDColor first, tagPDColor second, unsigned char rop2,
             const CPDPen* pen, const CPDBrush* brush, uint32_t brushColor, CPDWbPage* page);
int DrawPath_extern(void* gc, unsigned char kind, unsigned short count,
                    const unsigned char* types, const tagPDPoint* points, unsigned char operation,
                    unsigned char low, unsigned char middle, tagPDColor first, tagPDColor second,
                    unsigned char rop2, const CPDPen* pen, const CPDBrush* brush,
                    uint32_t brushColor, CPDWbPage* page);
int ClipPath(void* gc, unsigned char kind, unsigned short count, const unsigned char* types,
             const tagPDPoint* points, int mode);
int DrawRegion(void* gc, unsigned char kind, short first, short second, tagPDColor firstColour,
               tagPDColor secondColour, unsigned char rop2, const CPDBrush* brush,
               const CPDRegion* region, CPDWbPage* page);
int DrawClip(void* gc, unsigned char mode, const CPDRegion* region, bool noRegion, CPDWbPage* page);
// 0 when a brush is given and does not convert.
int DrawPattern(void* gc, const tagPDPoint& origin, const tagPDSize& size, tagPDColor first,
                tagPDColor second, unsigned char rop3, const CPDBrush* brush, CPDWbPage* page);
// The bitmap scaled into the destination; 0x88 (white), 0xEE (black) and
// 0xB8 (the brush through the first colour, the second transparent) by
// colour masking, every other operation a copy. 0 for a zero extent, data
// that does not decode or convert, or a failure while drawing; else 1.
int DrawBitmap(void* gc, const tagPDPoint& destination, const tagPDPoint& source,
               const tagPDSize& destinationSize, const tagPDSize& sourceSize, tagPDColor first,
               tagPDColor second, unsigned char rop3, const CPDBrush* brush,
               const CPDBitmap* bitmap, CPDWbPage* page);
// One text pass through the text-run primitive, in the face the parameter's
// descriptor names (its face-name string looked up on the page being drawn).
// 0 for a null context; else 1, also when the descriptor or its face-name
// string is missing (nothing is drawn then).
int DrawPDText(void* gc, const tagPDPoint& origin, const tagPDPoint& centre, tagPDColor first,
               tagPDColor second, const PDTextParameter& parameter, unsigned char mode,
               CPDWbPage* page);

}  // namespace PDFront

// Sends the records' drawing calls to this front.
void PDInstallDrawingFront();

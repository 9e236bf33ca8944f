// Pens, brushes and colours of the document's drawing records in the plain,
// Windows-like records the drawing primitives take; the stock pens and
// brushes; the stroke set-up of graphics-record pens; colour conversions.
//
// Each conversion fills one of three process-wide scratch records and
// returns its address (or null when it refuses); a record stays valid until
// the next conversion into it. Painting thread only.
#pragma once

#include <cstdint>

#include "documentshare/image/img_dib.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

class CPDPen;
class CPDBrush;
class CPDBitmap;

// A colour of three 16-bit channels.
struct RGBColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};

// An 8 x 8 bit pattern, one byte a row, top row first.
struct Pattern {
  unsigned char pat[8];
};

struct _tagLogPen {
  uint32_t reserved;  // never written by the conversions
  Pattern pattern;    // line pattern of the style
  float width;        // logical units
  float height;       // always the width
  RGBColor color;
  uint32_t style;     // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 null,
                      // 6 inside frame, 7 user style
};

struct _tagExtLogPen : _tagLogPen {
  uint32_t join;  // 0 round, 0x1000 bevel, 0x2000 miter
  uint32_t cap;   // 0 round, 0x100 square, 0x200 flat
};

struct _tagLogBrush {
  uint32_t kind;                   // 0 solid, 1 null, 2 hatch, 6 bitmap pattern
  uint32_t hatch;                  // kind 2: hatch style 0..5
  tagBITMAPINFO* header;           // kind 6: header and colour table, else null
  unsigned char* bits;             // kind 6: pixel rows, else null
  Pattern pattern;
  RGBColor color;
};

// What MacCreatePen is told the pen record is.
enum : unsigned long { kPDPenRecordLog = 1, kPDPenRecordExt = 2 };

_tagLogPen* DvGetPen();
_tagExtLogPen* DvGetExtPen();
_tagLogBrush* DvGetBrush();
// Zeroes the three shared records.
void DvResetPenBrushForTesting();

// Channels x 257, and back by integer division.
RGBColor PDColorToMacColor(tagPDColor color);
tagPDColor MacColorToPDColor(RGBColor color);
// alpha << 24 | red << 16 | green << 8 | blue.
uint32_t PDColorToGdipColor(tagPDColor color, unsigned char alpha);
// Each 8-bit channel x 257, kept to 16 bits. The transition code's helper;
// the stock objects use it.
RGBColor WRGB2MRGB(short red, short green, short blue);

// The record for a pen and, in kind, which one it is: the stock black pen
// (kind 1) for null, the extended record (kind 2) for style 7 or any
// line-end byte, else the plain record (kind 1). Null when the chosen
// conversion refuses.
void* PDPentoMacPen(const CPDPen* pen, unsigned long* kind);
// Null for a null pen or a style above 7.
_tagLogPen* PDPentoMacLogPen(const CPDPen* pen);
// Null also for a join or cap nibble above 2.
_tagExtLogPen* PDPentoMacExtLogPen(const CPDPen* pen);

// Solid, null and hatched brushes; null for a null brush, a hatch above 5
// and the styles it does not convert (3, 4, 5, 6 and above).
_tagLogBrush* PDBrushtoMacBrush(const CPDBrush* brush);
// A bitmap-pattern brush (kind 6, black) over the bitmap's rows; header and
// rows are null when the bitmap does not convert. They come from malloc and
// belong to the caller, which frees both after drawing.
_tagLogBrush* PDBrushAndPDBitmaptoMacBrush(const CPDBrush* brush, CPDBitmap* bitmap);

// Stock pens 6 white, 7 black, 8 null; any other number a black solid pen
// that keeps the record's pattern. Into record, or the scratch pen when it
// is null.
_tagLogPen* FastStockPenToLogPen(int number, _tagLogPen* record);
_tagLogPen* StockPenToLogPen(int number);
// Stock brushes 0 white, 1 light grey, 2 grey, 3 dark grey, 4 black, 5 null;
// any other number white. The bits pointer is left as it was.
_tagLogBrush* FastStockBrushToLogBrush(int number, _tagLogBrush* record);
_tagLogBrush* StockBrushToLogBrush(int number);

// Sets the stroke colour, width, cap, join and dash of the current
// context's drawing context from the pen. 0 for a null pen, no current
// context or one without a drawing context, and for the null style and
// styles above 7 (after colour, width, cap and join are set).
int PDPentoGdipPen(const CPDPen* pen);

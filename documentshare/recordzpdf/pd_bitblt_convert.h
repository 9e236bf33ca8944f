// Windows block transfers as document drawing records: a transfer that
// reads its source becomes a bitmap-transfer record (type 3) naming a
// stored bitmap, one that reads only a pattern a pattern record (type 2);
// either may name a brush. Bitmaps and brushes are resources of the
// document's importing page and are stored once when equal; the record
// goes to a general shape.
//
// The converters trust the sizes of the bitmaps handed to them: the
// importers that read outside files check every header, table and row
// against the bytes there before calling in.
#pragma once

#include <cstdint>

#include "documentshare/image/img_dib.h"
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDBitmap;
class CPDBrush;
class CPDDocument;
class CPDShapeGeneral;

// A Windows logical brush: style (0 solid, 1 hollow, 2 hatched), colour
// (0x00BBGGRR), hatch 0 to 5.
struct tagLOGBRUSH {
  uint32_t lbStyle;
  uint32_t lbColor;
  uint32_t lbHatch;
};

// Image kinds of ConvertBitBlt.
enum : unsigned char { kPDImageDIB = 0, kPDImageJPEG = 1 };
// Brush kinds of ConvertBrushtoPDBrushID: a tagLOGBRUSH, or a packed DIB
// pattern (header, colour table, rows).
enum : unsigned long { kPDBrushLog = 3, kPDBrushDIBPattern = 4, kPDBrushDIBPatternPacked = 5 };

constexpr unsigned long kPDRopSrcCopy = 0x00CC0020;

// (c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF).
tagPDColor WindowsColorToPDColor(unsigned long color);

// The pixels of a packed DIB: after the 40-byte header and, for 8 bits or
// fewer, the colours-used entries (all 2^bits when 0).
unsigned char* LocatetoBits(tagBITMAPINFO* dib);

// The id of the new drawing record in the shape, or 0. A negative
// destination height is turned positive by moving y. For a JPEG the header
// carries only the width, the height and the byte count (biSizeImage) of
// the JPEG data in pixels; the data are copied, never taken over.
unsigned long ConvertBitBlt(tagPOINT destination, tagSIZE destinationSize, unsigned long colour1,
                            unsigned long colour2, unsigned long rop, unsigned long brushKind,
                            void* brushData, tagPOINT source, unsigned char imageKind,
                            tagBITMAPINFO* header, unsigned char* pixels, CPDDocument* document,
                            CPDShapeGeneral* shape);

// Brush ids: a brush object on the importing page, or for a solid brush
// 0xFE000000 plus its colour (no object); -1 for none.
long ConvertBrushtoPDBrushID(unsigned long kind, void* data, CPDDocument* document);
long ConvertLogBrushtoPDBrushID(tagLOGBRUSH* brush, CPDDocument* document);
CPDBrush* ConvertLogBrushtoCPDBrush(tagLOGBRUSH* brush);
long ConvertDIBPatternBrushtoPDBrushID(tagBITMAPINFO* dib, CPDDocument* document);
CPDBrush* ConvertDIBPatternBrushtoCPDBrush(tagBITMAPINFO* dib, CPDDocument* document);

// Stored bitmaps (compressed by the stored-bitmap codec at quality 75);
// run-length rows are expanded first. The header may be changed in place
// (compression, height sign). -1 / null on failure.
long ConvertBitmaptoPDBitmapID(tagBITMAPINFO* header, unsigned char* pixels, CPDDocument* document);
CPDBitmap* ConvertBitmaptoCPDBitmap(tagBITMAPINFO* header, unsigned char* pixels);
// A JPEG kept as it is (format 8, 24 bits), the bytes copied.
long ConvertJpgtoPDBitmapID(tagBITMAPINFO* header, unsigned char* jpeg, CPDDocument* document);
CPDBitmap* ConvertJpgtoCPDBitmap(tagBITMAPINFO* header, unsigned char* jpeg);

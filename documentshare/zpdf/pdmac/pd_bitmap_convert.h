// Document bitmaps to uncompressed Windows bitmaps in the form the drawing
// code paints: palettised rows with a colour table become 24-bit rows, red
// first; 16-, 24- and 32-bit rows get their bytes swapped red first. The
// header and rows come from malloc and belong to the caller.
#pragma once

#include "documentshare/image/img_dib.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"

// Non-zero on success. table holds tableSize bytes of red, green, blue
// entries; the record's sides and depth are checked before anything is
// decompressed (at most kMaxStoredPixels pixels).
int ConvertPDBitmaptoBitmap(tagPDBitmap* record, tagPDColor* table, unsigned long tableSize,
                            unsigned char* data, unsigned long dataLength, tagBITMAPINFO** header,
                            unsigned char** rows);
// 0 for a null bitmap; the bitmap's pixel buffer must hold the record's data
// length.
int ConvertCPDBitmaptoBitmap(CPDBitmap* bitmap, tagBITMAPINFO** header, unsigned char** rows);
// The rows, or null.
unsigned char* PDBitmaptoMacBitmap(CPDBitmap* bitmap, tagBITMAPINFO** header);
// Reorders pixel bytes red first from source rows into destination rows of
// the same stride; a height read as a signed 16-bit value of 0 or below is
// made positive and that many rows are done in their stored order.
void SwapBitmapBits(tagBITMAPINFO* header, unsigned char* destination, unsigned char* source);

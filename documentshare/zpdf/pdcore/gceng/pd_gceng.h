// Off-screen bitmaps and the copies between them. A context handle points
// to a variable holding a GraphicContext pointer; an image handle is a
// retained platform image carried in an unsigned long (0 for none), released
// with DeleteGCObject.
#pragma once

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

// A zeroed 32-bit bitmap context (R, G, B, A, colour premultiplied, origin
// at the top left, y down, as the engine draws); null when a side is 0 or
// too large. Hand it to
// a GraphicContext with ownsBitmap 1, which frees it.
platform::gfx::BitmapContext* CreateGCBitmap(void*, unsigned long width, unsigned long height);

// The image behind a handle (null for 0).
const platform::gfx::RetainedImage* PDImageOf(unsigned long image);
// A new handle holding a copy of the reference to image.
unsigned long PDNewImageHandle(const platform::gfx::RetainedImage& image);

// Draws rect (plus margin, clipped to the source's clip box) of the source
// bitmap context into the destination at the same place, or without a
// rectangle or source the whole image into the destination's drawing
// rectangle. Makes the destination current unless keepCurrent. 1, or 0 when
// nothing could be drawn.
int DisplayBitmap(void* destination, void* source, unsigned long image, tagPDRect* rect,
                  long margin, void*, unsigned long keepCurrent);
// As DisplayBitmap, with the pixels of the given image, never changing the
// current context.
int DisplayBitmapFromImg(void* destination, void* source, unsigned long image, tagPDRect* rect,
                         long margin, void*);
int CopyBitmap(void* destination, unsigned long destinationImage, void* source,
               unsigned long sourceImage, tagPDRect* rect, long margin);
// Draws the image into the context's drawing rectangle and returns an image
// of the whole bitmap (the caller releases it); 0 for a null handle or image.
unsigned long CloneBitmap(void* context, unsigned long image);
// Destroys the context the handle holds; the handle's variable is left.
void DeleteGC(void* context);
int DeleteGCObject(unsigned long image);
// Both corners through LPtoDP on the context (twips only); 0 for no rect.
int PDRectLPtoDP(void* context, tagPDRect* rect);

// Device-context calls kept for their callers; they change nothing.
unsigned long SelectGCObject(void* context, unsigned long object);
void RemoveClipRgn(void* context);
void ExcludeGCClipRect(void* context, long left, long top, long right, long bottom);
void IntersectGCClipRect(void* context, long left, long top, long right, long bottom);
// Makes the context current; paints nothing.
void SolidFill(void* context, tagPDColor* colour, tagPDRect* rect);
// 1 for a well-ordered rectangle, else 0; copies nothing.
int CopyGC(unsigned long*, unsigned long*, void*, tagPDRect* rect);

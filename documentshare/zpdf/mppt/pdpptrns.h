// Logical (twip) to device (pixel) mapping of the renderer's points,
// rectangles, sizes, widths and heights through the drawing context's
// point converters. A length is the second of two converted points minus
// the first (the origin), so a mapping that moves the origin still gives
// lengths. 16-bit inputs are sign-extended first.
#pragma once

#include "documentshare/zpdf/mppt/pdpptrn.h"

class GraphicContext;

int PDPointsLPtoDP(GraphicContext* gc, tagPOINT* points, int count);
int PDPointsDPtoLP(GraphicContext* gc, tagPOINT* points, int count);
int PDPointsLPtoDP(GraphicContext* gc, const tagPDPoint* source, int count, tagPOINT* destination);
int PDPoints16LPtoDP(GraphicContext* gc, const tagPDPoint16* source, int count, tagPOINT* destination);
int PDPoints16DPtoLP(GraphicContext* gc, const tagPDPoint16* source, int count, tagPOINT* destination);
// Corners written back truncated to 16 bits.
int PDRectLPtoDP(GraphicContext* gc, Rect* rect);
int PDRectDPtoLP(GraphicContext* gc, Rect* rect);
tagPDRect PDRect16LPtoDP(GraphicContext* gc, const tagPDRect16* rect);
tagPDRect PDRect16DPtoLP(GraphicContext* gc, const tagPDRect16* rect);
int PDSizeLPtoDP(GraphicContext* gc, tagSIZE* size);
int PDSizeDPtoLP(GraphicContext* gc, tagSIZE* size);
tagSIZE PDSize16LPtoDP(GraphicContext* gc, const tagPDSize16* size);
tagSIZE PDSize16DPtoLP(GraphicContext* gc, const tagPDSize16* size);
tagSIZE PDSize32LPtoDP(GraphicContext* gc, const tagPDSize* size);
int PDWidthLPtoDP(GraphicContext* gc, long* width);
int PDWidthDPtoLP(GraphicContext* gc, long* width);
int PDHeightLPtoDP(GraphicContext* gc, long* height);
int PDHeightDPtoLP(GraphicContext* gc, long* height);
int32_t PDWidth16LPtoDP(GraphicContext* gc, const short* width);
int32_t PDWidth16DPtoLP(GraphicContext* gc, const short* width);
int32_t PDHeight16LPtoDP(GraphicContext* gc, const short* height);
int32_t PDHeight16DPtoLP(GraphicContext* gc, const short* height);

// The page's side of an entry effect: its size in twips, the step
// callback that shows a rectangle of the off-screen context, the high
// z-order groups drawn over what moves and the background put back. The
// page implements it; the effects' tests give a recording fake. A class
// that implements it and declares the forms below itself hides them.
#pragma once

#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDShapeGroup;

class CPDAnimationPage {
 public:
  virtual ~CPDAnimationPage() = default;
  virtual unsigned short GetPageWidth() const = 0;
  virtual unsigned short GetPageHeight() const = 0;
  virtual unsigned long OnAfterAnimatingOneStepCallback(CPDShapeGroup* group, tagPDRect* rect, void* view,
                                                        unsigned long flags) = 0;
  // The number of high z-order groups; those meeting rect are drawn into
  // context.
  virtual long DrawHighZOrderShapeGroup(void* context, tagPDRect* rect) = 0;
  // With flag 1: rect of the page's snapshot back into the off-screen
  // background.
  virtual void RebuildBackground(tagPDRect* rect, unsigned long flags) = 0;

  // The rectangle (x, y, x + width, y + height).
  unsigned long OnAfterAnimatingOneStepCallback(CPDShapeGroup* group, long x, long y, long width, long height,
                                                void* view, unsigned long flags) {
    tagPDRect rect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + width),
                   static_cast<int32_t>(y + height)};
    return OnAfterAnimatingOneStepCallback(group, &rect, view, flags);
  }
  // The rectangle at point of size.
  unsigned long OnAfterAnimatingOneStepCallback(CPDShapeGroup* group, const tagPDPoint* point,
                                                const tagPDSize* size, void* view, unsigned long flags) {
    return OnAfterAnimatingOneStepCallback(group, point->x, point->y, size->cx, size->cy, view, flags);
  }
  long DrawHighZOrderShapeGroup(void* context, const tagPDPoint* point, const tagPDSize* size) {
    tagPDRect rect{point->x, point->y, static_cast<int32_t>(static_cast<long>(point->x) + size->cx),
                   static_cast<int32_t>(static_cast<long>(point->y) + size->cy)};
    return DrawHighZOrderShapeGroup(context, &rect);
  }

 protected:
  CPDAnimationPage() = default;
  CPDAnimationPage(const CPDAnimationPage&) = default;
  CPDAnimationPage& operator=(const CPDAnimationPage&) = default;
};

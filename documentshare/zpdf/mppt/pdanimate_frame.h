// What every entry effect shares: its arguments, the halved step counts,
// drawing the group, showing rectangles and copying pixels of the
// off-screen context.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/mppt/pdanimate.h"
#include "platform/gfx/retained.h"

class GraphicContext;

namespace pdanimate {

GraphicContext* ContextOf(void* offscreen);

// One run of an effect: its arguments and the rectangle being revealed.
struct Play {
  CPDShapeGroup* group;
  CPDAnimationPage* page;
  void* view;
  unsigned short code;
  void* offscreen;
  tagPDPoint* point;
  tagPDSize* size;
  tagPDRect* pageRect;
  long x, y, w, h;
  bool halved;  // more than one child step

  Play(CPDShapeGroup* g, CPDAnimationPage* p, void* v, unsigned short c, void* o, tagPDPoint* pt, tagPDSize* sz,
       tagPDRect* pr);
  long Steps(long whole, long half) const { return halved ? half : whole; }
  // The group into the off-screen context, no page.
  void DrawGroup() const;
  // The page's high z-order groups over (point, size).
  void DrawHigh() const;
  // Both: what an effect that reveals in place starts with.
  void Reveal() const {
    DrawGroup();
    DrawHigh();
  }
  unsigned long Show(long left, long top, long width, long height, unsigned long flags = kAnimShow) const;
  unsigned long Show(tagPDRect rect, unsigned long flags) const;
  // (point, size) with the finishing flags.
  void Finish() const;
};

// The pixels of a context's bitmap; empty without one.
platform::gfx::RetainedImage PictureOf(GraphicContext* gc);
// Replaces the pixels of (x, y, width, height) of the context by those of
// picture from (sx, sy), alpha times.
void PutPixels(GraphicContext* gc, const platform::gfx::RetainedImage& picture, long x, long y, long width,
               long height, long sx, long sy, double alpha = 1.0, bool replace = true);

// The start size of a zoom from the page centre for a group record of
// width x height: 20 twips on the shorter side. Both sides non-zero.
tagPDSize ZoomFromCentreStart(long width, long height);

}  // namespace pdanimate

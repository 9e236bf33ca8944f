// The renderer's device-space entry: one shape in pixels and radians,
// already converted into drawing records, played through its outline
// geometry and the painter. The entries of pdppt hand every shape here; the
// playback itself is a library of its own.
#pragma once

#include "documentshare/zpdf/mppt/pdpptrn.h"

class GraphicContext;

namespace GdiplusRender {

// A shape's text as the painter sees it; its owner deletes the concrete
// object directly.
class TextBox {
 public:
  virtual int Shadow() = 0;

 protected:
  ~TextBox() = default;
};

int PlayAutoShape(unsigned long autoShapeType, GraphicContext* gc, tagPOINT& position, tagSIZE& size,
                  float rotation, tagPOINT& centre, int flipH, int flipV, float* adjust,
                  unsigned long adjustCount, tagPDPptFillFormat& fill, tagPDPptLineFormat& line,
                  tagPDPptShadowFormat& shadow, tagPDPptThreeDFormat& threeD, int version,
                  TextBox* text);
int PlayFreeform(GraphicContext* gc, int count, tagPOINT* points, int* types, float rotation,
                 tagPOINT& centre, tagPOINT& position, tagSIZE& size, int flipH, int flipV,
                 tagPDPptFillFormat& fill, tagPDPptLineFormat& line, tagPDPptShadowFormat& shadow,
                 tagPDPptThreeDFormat& threeD);
int PlayPolyline(GraphicContext* gc, int count, tagPOINT* points, float rotation, tagPOINT& centre,
                 tagPOINT& position, tagSIZE& size, int flipH, int flipV, tagPDPptLineFormat& line,
                 tagPDPptShadowFormat& shadow, tagPDPptThreeDFormat& threeD);
int PlayPicture(GraphicContext* gc, tagPDPptShapePicture& picture, tagPOINT& centre,
                tagPOINT& position, tagSIZE& size, float rotation, int flipH, int flipV,
                float transparency);

}  // namespace GdiplusRender

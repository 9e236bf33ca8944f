// What the model draws its shapes through: the shape renderer above it
// implements this and installs itself (PDInstallShapeRenderer), so pages
// and shapes never name it. With none installed, shapes draw nothing and
// the calls answer false.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdshape/pd_ppt_records.h"

class CPDDocument;
class CPDFillFormat;
class CPDShadowFormat;
class CPDShapeGroup;
class CPDShapeMedia;
class CPDShapePicture;
class CPDStrokeLineFormat;
class CPDTextBox;
class CPDThreeDFormat;
class CPDWbPage;

class IPDShapeRenderer {
 public:
  virtual ~IPDShapeRenderer() = default;
  virtual bool AnimateShapeGroup(CPDShapeGroup* group, unsigned short effect, void* a, CPDWbPage* page, void* b) = 0;
  virtual bool RenderPDShapeAutoShape(void* target, unsigned char autoShapeType, unsigned char adjustCount,
                                      const int32_t* adjust, unsigned short rotation, tagPDPoint centre,
                                      tagPDPoint position, tagPDSize size, unsigned char flipH, unsigned char flipV,
                                      CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                      CPDThreeDFormat* threeD, CPDDocument* doc, CPDWbPage* page, CPDTextBox* text,
                                      tagPDSize* frame) = 0;
  virtual bool RenderPDShapeAutoFreeform(void* target, unsigned short count, const tagPDPoint16* points,
                                         const unsigned char* types, unsigned short rotation, tagPDPoint centre,
                                         tagPDPoint position, tagPDSize size, unsigned char flipH, unsigned char flipV,
                                         CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                         CPDThreeDFormat* threeD, CPDDocument* doc, CPDWbPage* page, void* matrix,
                                         unsigned char flag) = 0;
  virtual bool RenderPDShapeAutoPolyline(void* target, unsigned short count, const tagPDPoint16* points,
                                         unsigned short rotation, tagPDPoint centre, tagPDPoint position,
                                         tagPDSize size, unsigned char flipH, unsigned char flipV,
                                         CPDStrokeLineFormat* line, CPDShadowFormat* shadow, CPDThreeDFormat* threeD,
                                         CPDDocument* doc, void* matrix) = 0;
  virtual bool RenderPDShapePicture(void* target, CPDShapePicture* picture, tagPDPoint position, tagPDSize size,
                                    CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                    CPDDocument* doc, CPDWbPage* page, float transparency, int32_t rotation,
                                    const tagPDPoint* centre, unsigned char flipH, unsigned char flipV) = 0;
  virtual bool RenderPDShapeMedia(void* target, CPDShapeMedia* media, tagPDPoint position, tagPDSize size,
                                  CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                  CPDDocument* doc, CPDWbPage* page) = 0;
  // The average colour of a texture fill's picture; false when it has none.
  virtual bool TextureFillAverageColor(CPDFillFormat* fill, CPDDocument* doc, CPDWbPage* page,
                                       tagPDColor* colour) = 0;
};

// Not owned; null takes it away.
void PDSetShapeRenderer(IPDShapeRenderer* renderer);
IPDShapeRenderer* PDShapeRenderer();
// The installed renderer, or one that draws nothing and answers false.
IPDShapeRenderer& PDShapeRendererOrNone();

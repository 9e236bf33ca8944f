// The renderer's facade and its document-shape entries. A page's shape
// calls IPDPPT while the page view draws; each entry turns one stored
// shape into device units and drawing records, switches the drawing
// context to device units (map mode 1) and hands the shape to the
// playback. Every entry takes a drawing target: a record whose first
// member is the page's GraphicContext*. Entries answer 1 or 0 and keep
// nothing between calls.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "documentshare/zpdf/mppt/GdiplusRender/gdiplus_play.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"

class CPDDocument;
class CPDFillFormat;
class CPDShadowFormat;
class CPDShapeGroup;
class CPDStrokeLineFormat;
class CPDTextBox;
class CPDThreeDFormat;
class CPDWbPage;
class GraphicContext;
namespace pdtransit {
class Transition;
}

unsigned char RenderPDShapeAutoShape(void* target, unsigned char autoShapeType, unsigned char adjustCount,
                                     const int32_t* adjust, unsigned short rotation, tagPDPoint centre,
                                     tagPDPoint position, tagPDSize size, unsigned char flipH,
                                     unsigned char flipV, CPDFillFormat* fill, CPDStrokeLineFormat* line,
                                     CPDShadowFormat* shadow, CPDThreeDFormat* threeD, CPDDocument* doc,
                                     CPDWbPage* page, CPDTextBox* text, tagPDSize* frame);
unsigned char RenderPDShapeAutoFreeform(void* target, unsigned short count, const tagPDPoint16* points,
                                        const unsigned char* types, unsigned short rotation,
                                        tagPDPoint centre, tagPDPoint position, tagPDSize size,
                                        unsigned char flipH, unsigned char flipV, CPDFillFormat* fill,
                                        CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                        CPDThreeDFormat* threeD, CPDDocument* doc, CPDWbPage* page,
                                        tagDMatrix* matrix, unsigned char flag);
unsigned char RenderPDShapeAutoPolyline(void* target, unsigned short count, const tagPDPoint16* points,
                                        unsigned short rotation, tagPDPoint centre, tagPDPoint position,
                                        tagPDSize size, unsigned char flipH, unsigned char flipV,
                                        CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                        CPDThreeDFormat* threeD, CPDDocument* doc, tagDMatrix* matrix);
unsigned char RenderPDShapePicture(void* target, CPDShapePicture* picture, tagPDPoint position,
                                   tagPDSize size, CPDFillFormat* fill, CPDStrokeLineFormat* line,
                                   CPDShadowFormat* shadow, CPDDocument* doc, CPDWbPage* page,
                                   float transparency, int32_t rotation, const tagPDPoint* centre,
                                   unsigned char flipH, unsigned char flipV);
unsigned char RenderPDShapeMedia(void* target, CPDShapeMedia* media, tagPDPoint position, tagPDSize size,
                                 CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                 CPDDocument* doc, CPDWbPage* page);
// Path gradients of autoshapes: the path kind by shape type, rotate with
// the shape, and for rectangle paths a focus from the centre. 1.
unsigned char AdjustFillFormat(unsigned char autoShapeType, tagPDPptFillFormat& fill);

// The painter's view of a document text box: draws its shadow on the
// adapter's context. Owns nothing.
class CPDPptTextBox final : public GdiplusRender::TextBox {
 public:
  CPDPptTextBox(CPDTextBox* box, GraphicContext* gc, void* page) : m_pTextBox(box), m_pGC(gc), m_pPage(page) {}
  int Shadow() override;

 private:
  CPDTextBox* m_pTextBox;
  GraphicContext* m_pGC;  // its address is a drawing target
  void* m_pPage;
};

class IPDPPT {
 public:
  IPDPPT() = delete;

  static IPDPPT* NewPDPPT() { return nullptr; }
  static void DeletePDPPT(IPDPPT*&, int) {}
  static bool TransitSlide(void* oldTarget, void* newTarget, unsigned long value, CPDWbPage* page,
                           void* extra);
  // As TransitSlide, leaving what is not due yet to the transition's steps;
  // null when it refused.
  static std::unique_ptr<pdtransit::Transition> StartTransitSlide(void* oldTarget, void* newTarget,
                                                                  unsigned long value, CPDWbPage* page, void* extra,
                                                                  std::optional<uint64_t> since = std::nullopt);
  static bool AnimateShapeGroup(CPDShapeGroup* group, unsigned short effect, void* a, CPDWbPage* page,
                                void* b);
  static bool RenderPDShapeAutoShape(void* target, unsigned char autoShapeType, unsigned char adjustCount,
                                     const int32_t* adjust, unsigned short rotation, tagPDPoint centre,
                                     tagPDPoint position, tagPDSize size, unsigned char flipH,
                                     unsigned char flipV, CPDFillFormat* fill, CPDStrokeLineFormat* line,
                                     CPDShadowFormat* shadow, CPDThreeDFormat* threeD, CPDDocument* doc,
                                     CPDWbPage* page, CPDTextBox* text, tagPDSize* frame);
  static bool RenderPDShapeAutoFreeform(void* target, unsigned short count, const tagPDPoint16* points,
                                        const unsigned char* types, unsigned short rotation,
                                        tagPDPoint centre, tagPDPoint position, tagPDSize size,
                                        unsigned char flipH, unsigned char flipV, CPDFillFormat* fill,
                                        CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                        CPDThreeDFormat* threeD, CPDDocument* doc, CPDWbPage* page,
                                        void* matrix, unsigned char flag);
  static bool RenderPDShapeAutoPolyline(void* target, unsigned short count, const tagPDPoint16* points,
                                        unsigned short rotation, tagPDPoint centre, tagPDPoint position,
                                        tagPDSize size, unsigned char flipH, unsigned char flipV,
                                        CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                        CPDThreeDFormat* threeD, CPDDocument* doc, void* matrix);
  static bool RenderPDShapePicture(void* target, CPDShapePicture* picture, tagPDPoint position,
                                   tagPDSize size, CPDFillFormat* fill, CPDStrokeLineFormat* line,
                                   CPDShadowFormat* shadow, CPDDocument* doc, CPDWbPage* page,
                                   float transparency, int32_t rotation, const tagPDPoint* centre,
                                   unsigned char flipH, unsigned char flipV);
  static bool RenderPDShapeMedia(void* target, CPDShapeMedia* media, tagPDPoint position, tagPDSize size,
                                 CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                 CPDDocument* doc, CPDWbPage* page);
  // Stores the conversion when out is given (the caller then owns what it
  // holds); true.
  static bool RenderPDFillFormat(CPDFillFormat* fill, CPDDocument* doc, CPDWbPage* page,
                                 tagPDPptFillFormat* out);
  static tagSIZE PDSize16LPtoDP(GraphicContext* gc, tagPDSize16* size);
  // Converts a copy (zero for null); the caller's size is left.
  static tagSIZE PDSizeLPtoDP(GraphicContext* gc, tagPDSize* size);
  // Measures nothing.
  static int GetTextExtentEx(GraphicContext* gc, const uint16_t* text, int length, int flag, int* extents);
};

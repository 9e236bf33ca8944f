/*
 * Connects the model's shape renderer interface to the IPDPPT drawing functions. The model calls
 * through the one renderer object that PDInstallShapeRenderer registers, and the drawing and
 * animation calls go straight on to IPDPPT with their results returned unchanged. The average
 * colour of a texture fill is the exception: it is worked out here from the fill's bitmap.
 */
#include "documentshare/zpdf/mppt/pd_ppt_shape_renderer.h"

#include "documentshare/image/img_color.h"
#include "documentshare/zpdf/mppt/pdppt.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_renderer.h"

namespace {

// Holds no state, so a single instance can serve all calls. The forwarding methods keep the
// argument order of the interface; a parameter added there has to be passed on here as well.
class CPDPptShapeRenderer final : public IPDShapeRenderer {
 public:
  bool AnimateShapeGroup(CPDShapeGroup* group, unsigned short effect, void* a, CPDWbPage* page, void* b) override {
    return IPDPPT::AnimateShapeGroup(group, effect, a, page, b);
  }
  bool RenderPDShapeAutoShape(void* target, unsigned char autoShapeType, unsigned char adjustCount,
                              const int32_t* adjust, unsigned short rotation, tagPDPoint centre, tagPDPoint position,
                              tagPDSize size, unsigned char flipH, unsigned char flipV, CPDFillFormat* fill,
                              CPDStrokeLineFormat* line, CPDShadowFormat* shadow, CPDThreeDFormat* threeD,
                              CPDDocument* doc, CPDWbPage* page, CPDTextBox* text, tagPDSize* frame) override {
    return IPDPPT::RenderPDShapeAutoShape(target, autoShapeType, adjustCount, adjust, rotation, centre, position,
                                          size, flipH, flipV, fill, line, shadow, threeD, doc, page, text, frame);
  }
  bool RenderPDShapeAutoFreeform(void* target, unsigned short count, const tagPDPoint16* points,
                                 const unsigned char* types, unsigned short rotation, tagPDPoint centre,
                                 tagPDPoint position, tagPDSize size, unsigned char flipH, unsigned char flipV,
                                 CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                 CPDThreeDFormat* threeD, CPDDocument* doc, CPDWbPage* page, void* matrix,
                                 unsigned char flag) override {
    return IPDPPT::RenderPDShapeAutoFreeform(target, count, points, types, rotation, centre, position, size, flipH,
                                             flipV, fill, line, shadow, threeD, doc, page, matrix, flag);
  }
  bool RenderPDShapeAutoPolyline(void* target, unsigned short count, const tagPDPoint16* points,
                                 unsigned short rotation, tagPDPoint centre, tagPDPoint position, tagPDSize size,
                                 unsigned char flipH, unsigned char flipV, CPDStrokeLineFormat* line,
                                 CPDShadowFormat* shadow, CPDThreeDFormat* threeD, CPDDocument* doc,
                                 void* matrix) override {
    return IPDPPT::RenderPDShapeAutoPolyline(target, count, points, rotation, centre, position, size, flipH, flipV,
                                             line, shadow, threeD, doc, matrix);
  }
  bool RenderPDShapePicture(void* target, CPDShapePicture* picture, tagPDPoint position, tagPDSize size,
                            CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow, CPDDocument* doc,
                            CPDWbPage* page, float transparency, int32_t rotation, const tagPDPoint* centre,
                            unsigned char flipH, unsigned char flipV) override {
    return IPDPPT::RenderPDShapePicture(target, picture, position, size, fill, line, shadow, doc, page, transparency,
                                        rotation, centre, flipH, flipV);
  }
  bool RenderPDShapeMedia(void* target, CPDShapeMedia* media, tagPDPoint position, tagPDSize size,
                          CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow, CPDDocument* doc,
                          CPDWbPage* page) override {
    return IPDPPT::RenderPDShapeMedia(target, media, position, size, fill, line, shadow, doc, page);
  }
  // Renders the fill into a temporary record and averages the pixels of its bitmap. On false,
  // *colour is left as it was, so the caller needs a colour of its own to fall back on.
  bool TextureFillAverageColor(CPDFillFormat* fill, CPDDocument* doc, CPDWbPage* page, tagPDColor* colour) override {
  tagPDPptFillFormat f;
  IPDPPT::RenderPDFillFormat(fill, doc, page, &f);
  const tagPDPptPicture& pic = f.texture.picture;
  bool found = false;
  // The size test comes before the cast below, so that a whole header is there to be read.
  if (f.kind == 4 && pic.dataKind == kPptDib && pic.data != nullptr && pic.dataSize >= sizeof(tagBITMAPINFOHEADER)) {
    const auto* info = reinterpret_cast<const tagBITMAPINFO*>(pic.data);
    const tagBITMAPINFOHEADER& h = info->bmiHeader;
    // Bitmaps of up to 8 bits a pixel carry a colour table between header and pixels, counted here
    // at its full length of four bytes an entry: 8 bits gives 4 << 8 = 1024 bytes, 1 bit gives 8,
    // and 24 bits gives none.
    const uint64_t table = h.biBitCount <= 8 ? uint64_t(4) << h.biBitCount : 0;
    // A negative height is let through, since a DIB uses it to mark rows stored top down. The last
    // test requires at least one byte after the table.
    if (h.biWidth > 0 && h.biHeight != 0 && sizeof(tagBITMAPINFOHEADER) + table < pic.dataSize) {
      // The result is packed with the first colour component in its low byte, and is unpacked in
      // that order below.
      const uint32_t c = AverageDIBColor(info, pic.data + sizeof(tagBITMAPINFOHEADER) + table);
      *colour = tagPDColor{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)};
      found = true;
    }
  }
  // Reached whether or not a colour was found, as the rendered fill has to be released either way.
  // pic refers into f, so nothing may read it after this.
  ReleasePptFillFormat(f);
  return found;
  }
};

}  // namespace

void PDInstallShapeRenderer() {
  // Static because the model is given its address, which must stay valid after this function
  // returns.
  static CPDPptShapeRenderer renderer;
  PDSetShapeRenderer(&renderer);
}

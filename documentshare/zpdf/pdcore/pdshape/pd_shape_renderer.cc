/*
 * Holds the one process-wide pointer to the shape renderer and hands it out in two ways: raw,
 * where null means none is installed, or as a reference that falls back to a stateless object
 * whose calls answer false. Stores and loads of the pointer are atomic, but that covers the
 * pointer alone. The renderer itself is not owned here, so whoever installs it must keep it alive
 * until it is replaced and no caller still uses it.
 */
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_renderer.h"

#include <atomic>

namespace {

// Its calls leave out-parameters such as the average colour untouched, so a caller may read them
// only after a true answer.
class NoShapeRenderer final : public IPDShapeRenderer {
 public:
  bool AnimateShapeGroup(CPDShapeGroup*, unsigned short, void*, CPDWbPage*, void*) override { return false; }
  bool RenderPDShapeAutoShape(void*, unsigned char, unsigned char, const int32_t*, unsigned short, tagPDPoint,
                              tagPDPoint, tagPDSize, unsigned char, unsigned char, CPDFillFormat*,
                              CPDStrokeLineFormat*, CPDShadowFormat*, CPDThreeDFormat*, CPDDocument*, CPDWbPage*,
                              CPDTextBox*, tagPDSize*) override {
    return false;
  }
  bool RenderPDShapeAutoFreeform(void*, unsigned short, const tagPDPoint16*, const unsigned char*, unsigned short,
                                 tagPDPoint, tagPDPoint, tagPDSize, unsigned char, unsigned char, CPDFillFormat*,
                                 CPDStrokeLineFormat*, CPDShadowFormat*, CPDThreeDFormat*, CPDDocument*, CPDWbPage*,
                                 void*, unsigned char) override {
    return false;
  }
  bool RenderPDShapeAutoPolyline(void*, unsigned short, const tagPDPoint16*, unsigned short, tagPDPoint, tagPDPoint,
                                 tagPDSize, unsigned char, unsigned char, CPDStrokeLineFormat*, CPDShadowFormat*,
                                 CPDThreeDFormat*, CPDDocument*, void*) override {
    return false;
  }
  bool RenderPDShapePicture(void*, CPDShapePicture*, tagPDPoint, tagPDSize, CPDFillFormat*, CPDStrokeLineFormat*,
                            CPDShadowFormat*, CPDDocument*, CPDWbPage*, float, int32_t, const tagPDPoint*,
                            unsigned char, unsigned char) override {
    return false;
  }
  bool RenderPDShapeMedia(void*, CPDShapeMedia*, tagPDPoint, tagPDSize, CPDFillFormat*, CPDStrokeLineFormat*,
                          CPDShadowFormat*, CPDDocument*, CPDWbPage*) override {
    return false;
  }
  bool TextureFillAverageColor(CPDFillFormat*, CPDDocument*, CPDWbPage*, tagPDColor*) override { return false; }
};

std::atomic<IPDShapeRenderer*> g_renderer{nullptr};

}  // namespace

void PDSetShapeRenderer(IPDShapeRenderer* renderer) { g_renderer.store(renderer); }

IPDShapeRenderer* PDShapeRenderer() { return g_renderer.load(); }

IPDShapeRenderer& PDShapeRendererOrNone() {
  static NoShapeRenderer none;
  // Loaded once into a local, so the null test and the dereference see the same pointer even when
  // another thread swaps the renderer in between.
  IPDShapeRenderer* r = g_renderer.load();
  return r != nullptr ? *r : none;
}

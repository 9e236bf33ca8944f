#include "documentshare/zpdf/mppt/pdppt_standins.h"

#include <cmath>
#include <cstdint>

#include "documentshare/zpdf/pdcore/pd_wb_page.h"
#include "documentshare/zpdf/pdmac/pd_graphic_context.h"

namespace pptstandin {
namespace {
int g_shadowCalls = 0;
OldPainterCalls g_oldCalls;
AnimateHook g_hook = nullptr;

int32_t Pixel(long twips, double zoom) {
  const double v = static_cast<double>(twips) / 15.0 * zoom + 0.5;
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}
}  // namespace

int TextBoxShadow(CPDTextBox*, void*, tagPDAnimObject*, CPDWbPage*) {
  ++g_shadowCalls;
  return 0;
}
int TextBoxShadowCalls() { return g_shadowCalls; }
void ResetTextBoxShadowCalls() { g_shadowCalls = 0; }

const tagPDTransition* TransitionPageOf::GetPageTransition() {
  CPDWbPageHeader* header = m_pPage->GetPDPageHeader();
  return header != nullptr ? &header->GetPageTransition() : nullptr;
}
unsigned short TransitionPageOf::GetPageWidth() { return m_pPage->GetPageWidth(); }
unsigned short TransitionPageOf::GetPageHeight() { return m_pPage->GetPageHeight(); }
unsigned long TransitionPageOf::OnAfterTransitingOneStepCallback(tagPDRect* rect, void* view, unsigned long flags) {
  return m_pPage->OnAfterTransitingOneStepCallback(rect, view, flags);
}
unsigned long TransitionPageOf::OnAfterTransitingOneStepCallback(const tagPDTransitionShape& shape, void* view,
                                                                 unsigned long flags) {
  return m_pPage->OnAfterTransitingOneStepCallback(shape.ellipse, shape.box, shape.points.data(),
                                                   shape.points.size(), view, flags);
}
int AnimateShapeGroup(CPDShapeGroup* group, unsigned short effect, void* context, CPDWbPage* page, void*) {
  if (g_hook != nullptr) g_hook(group, effect, context, page);
  return 1;
}
void SetAnimateHookForTesting(AnimateHook hook) { g_hook = hook; }

int WindowsPlayPicture(GraphicContext*, tagPDPptShapePicture&, tagPDPptFillFormat&, tagPDPptLineFormat&,
                       tagPDPptShadowFormat&) {
  ++g_oldCalls.picture;
  return 1;
}
int WindowsPlayMedia(GraphicContext*, tagPDPptShapeMedia&, tagPDPptFillFormat&, tagPDPptLineFormat&,
                     tagPDPptShadowFormat&) {
  ++g_oldCalls.media;
  return 1;
}
int WindowsPlayMediaEx(GraphicContext*, tagPDPptShapeMedia&, tagPDPptFillFormat&, tagPDPptLineFormatEx&,
                       tagPDPptShadowFormat&) {
  ++g_oldCalls.mediaEx;
  return 1;
}
OldPainterCalls GetOldPainterCalls() { return g_oldCalls; }
void ResetOldPainterCalls() { g_oldCalls = {}; }

tagPOINT ConvertTwipToPixel(long x, long y, double zoom) {
  const GraphicContext* gc = DvGetCurrentGC();
  if (gc != nullptr && gc->GetMapMode() == GraphicContext::kMapPixels)
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  if (zoom == 0) zoom = DvGetZoomFactor();
  return {Pixel(x, zoom), Pixel(y, zoom)};
}

}  // namespace pptstandin

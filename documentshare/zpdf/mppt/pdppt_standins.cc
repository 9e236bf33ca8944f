/*
 * Counts calls in file-wide globals and answers each entry with a fixed result. The shadow and
 * painter counters keep growing until their own reset function runs, so an exact count needs a
 * reset first. AnimateShapeGroup counts nothing: it passes its arguments to the installed hook, if
 * there is one, and answers 1 either way.
 */
#include "documentshare/zpdf/mppt/pdppt_standins.h"


namespace pptstandin {
namespace {
int g_shadowCalls = 0;
OldPainterCalls g_oldCalls;
AnimateHook g_hook = nullptr;
}  // namespace

int TextBoxShadow(CPDTextBox*, void*, tagPDAnimObject*, CPDWbPage*) {
  ++g_shadowCalls;
  return 0;
}
int TextBoxShadowCalls() { return g_shadowCalls; }
void ResetTextBoxShadowCalls() { g_shadowCalls = 0; }

int AnimateShapeGroup(CPDShapeGroup* group, unsigned short effect, void* context, CPDWbPage* page, void*) {
  // The unnamed last argument stays behind, as the hook type has no place for it.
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

}  // namespace pptstandin

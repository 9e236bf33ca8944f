// Stand-ins for neighbours the renderer's entries use that are not built
// yet: the text box's shadow, the slide transition engine, the older shape painter and the
// viewer's twip-to-pixel conversion. Each is the least the entries need;
// replace them when their own components land.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pdcore/pd_shape_picture.h"

class CPDShapeGroup;
class CPDTextBox;
class CPDWbPage;
struct tagPDAnimObject;

namespace pptstandin {

// The text box's shadow: draws nothing; counts its calls for tests.
int TextBoxShadow(CPDTextBox* box, void* target, tagPDAnimObject* anim, CPDWbPage* page);
int TextBoxShadowCalls();
void ResetTextBoxShadowCalls();

// The page's transition side: the header's transition record and size,
// and the page's own step callbacks.
class TransitionPageOf final : public CPDTransitionPage {
 public:
  explicit TransitionPageOf(CPDWbPage* page) : m_pPage(page) {}
  const tagPDTransition* GetPageTransition() override;
  unsigned short GetPageWidth() override;
  unsigned short GetPageHeight() override;
  using CPDTransitionPage::OnAfterTransitingOneStepCallback;
  unsigned long OnAfterTransitingOneStepCallback(tagPDRect* rect, void* view, unsigned long flags) override;
  unsigned long OnAfterTransitingOneStepCallback(const tagPDTransitionShape& shape, void* view,
                                                 unsigned long flags) override;

 private:
  CPDWbPage* m_pPage;
};

// One child step of a group's entry effect: 1.
int AnimateShapeGroup(CPDShapeGroup* group, unsigned short effect, void* a, CPDWbPage* page, void* b);
// Tests watch the steps played through this (tests/played_effects.h);
// null for none.
using AnimateHook = void (*)(CPDShapeGroup* group, unsigned short effect, void* context, CPDWbPage* page);
void SetAnimateHookForTesting(AnimateHook hook);

// The older painter: draws nothing, answers 1; counts its calls for tests.
int WindowsPlayPicture(GraphicContext* gc, tagPDPptShapePicture& picture, tagPDPptFillFormat& fill,
                       tagPDPptLineFormat& line, tagPDPptShadowFormat& shadow);
int WindowsPlayMedia(GraphicContext* gc, tagPDPptShapeMedia& media, tagPDPptFillFormat& fill,
                     tagPDPptLineFormat& line, tagPDPptShadowFormat& shadow);
int WindowsPlayMediaEx(GraphicContext* gc, tagPDPptShapeMedia& media, tagPDPptFillFormat& fill,
                       tagPDPptLineFormatEx& line, tagPDPptShadowFormat& shadow);
struct OldPainterCalls {
  int picture = 0, media = 0, mediaEx = 0;
};
OldPainterCalls GetOldPainterCalls();
void ResetOldPainterCalls();

// The viewer's conversion with its view extent at 1: unchanged while the
// current context is in device units, else each coordinate
// value / 15 x zoom + 0.5, truncated (zoom 0: the process zoom).
tagPOINT ConvertTwipToPixel(long x, long y, double zoom);

}  // namespace pptstandin

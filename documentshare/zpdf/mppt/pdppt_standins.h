// Stand-ins for neighbours the renderer's entries use that are not built
// yet: the text box's shadow and the older shape painter, and the test
// hook on the entry-effect steps. Each is the least the entries need;
// replace them when their own components land.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptrn.h"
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

}  // namespace pptstandin

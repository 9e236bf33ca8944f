// Entry effects of shape groups: the dispatcher that plays one effect for
// the group's current child step, the effects themselves and the functions
// that save, move, scale and restore a group's placement while an effect
// moves it.
//
// An effect draws into the page's off-screen context and shows each display
// step through the page's step callback; the call returns when the effect
// is over. Nothing survives it: a moved group is put back before it ends.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdpage/pd_animation_page.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"

class CPDShapeGroup;
class CPDWbPage;

// Step-callback flags.
enum : unsigned long {
  kAnimRestore = 1,       // redraw high groups, show, then the snapshot back under the rectangle
  kAnimMoveFinish = 6,    // redraw high groups, show and finish the step
  kAnimShow = 16,         // show only
  kAnimShowFinish = 22,   // show and finish the step
};

namespace pdanimate {

// The effect each code plays.
enum class Effect : uint8_t {
  kNone,
  kAppear,
  kBlinds,
  kCheckerboard,
  kCover,
  kDissolve,
  kFade,
  kUnCover,
  kRandomBars,
  kStrips,
  kWipe,
  kBox,
  kFly,
  kPeek,
  kCrawl,
  kZoom,
  kStretch,  // also 0x9000 to 0x9003, which it does not play
  kSwivel,
  kSpiral,
  kSplit,
  kFlashOnce,
};
Effect EffectOf(unsigned short code);
const char* EffectName(Effect effect);

// Real to integer, halves away from zero, held to the 32-bit range (NaN
// gives 0).
long Round(double v);
// Toward zero, held to the 32-bit range (NaN gives 0).
long Trunc(double v);

}  // namespace pdanimate

// The codes a random entry effect picks from (the group's own table).
extern const unsigned short (&aAnimationEntryEffect)[55];

// The saved placement of a group while an effect moves it. The arrays
// belong to the record: saved by SaveShapeGroupLocation, freed by
// RestoreShapeGroupLocation.
struct tagShapeGroupLocation {
  unsigned char shapeCount;
  tagPDPoint origin;
  int32_t width;
  int32_t height;
  tagPDPoint* itemPositions;
  tagPDSize* shapeSizes;
};

// Plays the effect of code for the group's current child step. 1.
unsigned char AnimateShapeGroup(CPDShapeGroup* group, unsigned short code, void* offscreen, CPDWbPage* page,
                                void* view);
// The same on the page's animation side.
unsigned char AnimateShapeGroup(CPDShapeGroup* group, unsigned short code, void* offscreen,
                                CPDAnimationPage* page, void* view);

// The effects: group, page, view, code, off-screen context (a pointer to a
// GraphicContext*), the top-left and size of what is revealed and the page
// rectangle, in twips (the dispatcher's copies: an effect may change them).
// 1 ran, 0 for a code not its own or a resource that failed.
using EntryEffect = unsigned char(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                                  void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect);
EntryEffect AnimateAppear;
EntryEffect AnimateBlinds;
EntryEffect AnimateBox;
EntryEffect AnimateCheckerboard;
EntryEffect AnimateCover;
EntryEffect AnimateCrawl;
EntryEffect AnimateDissolve;
EntryEffect AnimateFade;
EntryEffect AnimateFlashOnce;
EntryEffect AnimateFly;
EntryEffect AnimatePeek;
EntryEffect AnimateRandomBars;
EntryEffect AnimateSpiral;
EntryEffect AnimateSplit;
EntryEffect AnimateStretch;
EntryEffect AnimateStrips;
EntryEffect AnimateSwivel;
EntryEffect AnimateUnCover;
EntryEffect AnimateWipe;
EntryEffect AnimateZoom;

// False when an array cannot be had. Items the group does not hold are
// skipped, here and on restore.
bool SaveShapeGroupLocation(CPDShapeGroup* group, tagShapeGroupLocation* location);
// Puts the record, items, sizes and text back, clears the custom-draw
// flags and frees the arrays. True.
bool RestoreShapeGroupLocation(CPDShapeGroup* group, tagShapeGroupLocation* location);
// Moves and/or resizes the whole group to a new box from the saved
// placement. A zero saved side keeps the sizes (nothing to scale from).
void ResetShapeGroupLocation(CPDShapeGroup* group, tagShapeGroupLocation* location, tagPDPoint* point,
                             tagPDSize* size);
// Offsets and scales what the build animates (the whole group, its shape or
// its text) about an anchor; reserved has no effect.
void ResetShapeGroupLocation(CPDShapeGroup* group, tagShapeGroupLocation* location, long dx, long dy, float sx,
                             float sy, unsigned char anchor, unsigned char reserved, tagPDPoint* point);
void AdjustShapeGroupLocation(CPDShapeGroup* group, tagShapeGroupLocation* location, long dx, long dy, float sx,
                              float sy, unsigned char anchor, unsigned char reserved, tagPDPoint* point);
void AdjustShapeLocation(CPDShapeGroup* group, tagShapeGroupLocation* location, long dx, long dy, float sx,
                         float sy, unsigned char anchor, tagPDPoint* point);
void AdjustTextLocation(CPDShapeGroup* group, tagShapeGroupLocation* location, long dx, long dy, float sx,
                        float sy, unsigned char anchor, unsigned char reserved, tagPDPoint* point);
// 300 twips out on every side.
void AdjustDirtyRect(tagPDRect* rect);

// Stand-ins for what shape groups use of neighbours that are not written
// yet: the page's asynchronous moves, interactive effects and build
// preparation. Each is the least a group needs and records what it was
// asked, so that tests can read it back; replace each when its own
// component lands.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pddata/pd_type.h"

class CDvApp;
class CPDShapeGroup;
class CPDView;
class CPDTags;

// Stand-ins for the page's moves and effects. Each move records the
// page's number as the document's last viewed slide before it moves; a
// slide index at or beyond the page count becomes -1 (the last slide).
namespace pdshapestandin {

enum MoveKind { kNextPage, kPreviousPage, kSwitchPage, kEndShow };
struct Move {
  MoveKind kind;
  long index;  // kSwitchPage: the page position, -1 for the last slide
};
void AsyncNextPage(CPDWbPage* page);
void AsyncPreviousPage(CPDWbPage* page);
void AsyncEndShow(CPDWbPage* page);
void AsyncSwitchPage(CPDWbPage* page, long index);
long GetLastViewedSlideIndex(CPDWbPage* page);
const std::vector<Move>& GetMoves();

// Interactive effects (codes 1, 2, 7, 8, 9, 16 to 20) and the preparation
// before a build step; recorded as (group, code) and (group).
bool OnShapeEffect(CPDWbPage* page, CPDShapeGroup* group, unsigned long code, unsigned long a,
                   unsigned long b);
struct Effect {
  CPDShapeGroup* group;
  unsigned long code;
};
const std::vector<Effect>& GetEffects();
void OnBeforeAnimatingOneStepCallback(CPDWbPage* page, CPDShapeGroup* group, const tagPDRect* rect,
                                      CPDView* view, unsigned char flag);
const std::vector<CPDShapeGroup*>& GetPreparedSteps();

void ResetForTesting();

}  // namespace pdshapestandin

// Stand-ins for the animatable-state operations a time-line page calls on
// its groups and text boxes until their own classes carry them: the text
// box's visibility for animation and the two forms of a group's animated
// drawing. Each has the arguments of the call it stands for, with the
// object first; the drawing draws the group in its final state (the beside
// form leaves out a group a running target names) and records each call
// for the tests.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "documentshare/zpdf/pddata/pd_type.h"

class CPDShapeGroup;
class CPDTextBox;
class CPDTimeLine;
class CPDWbPage;
struct tagPDAnimObject;

namespace pdanimstate {

// CPDTextBox::GetVisibleForXP: true unless a test hid the box.
unsigned char TextBoxGetVisibleForXP(CPDTextBox* box);
void SetTextBoxVisibleForXP(CPDTextBox* box, bool visible);

// CPDShapeGroup::DrawXP(gc, original, plain, target, page).
void GroupDrawXP(CPDShapeGroup* group, void* gc, unsigned char original, unsigned char plain,
                 tagPDAnimObject* target, CPDWbPage* page);
// CPDShapeGroup::DrawXP(gc, original, target, running targets, page).
void GroupDrawXPBeside(CPDShapeGroup* group, void* gc, unsigned char original, tagPDAnimObject* target,
                       const std::vector<tagPDAnimObject*>& running, CPDWbPage* page);

// CPDTextBox::SetVisibility(v, no target): the box's visibility for
// animation, read back by TextBoxGetVisibleForXP.
void TextBoxSetVisibility(CPDTextBox* box, unsigned char visible);

// CPDShapeGroup::OnGrayScale(on), recorded; the visibility gate (1 until
// set) and the visibility an effect last asked for (1 unless a test sets
// it); GetCurDrawingRectXP(skew): the group's normal bound.
void GroupOnGrayScale(CPDShapeGroup* group, unsigned char on);
const std::vector<std::pair<CPDShapeGroup*, unsigned char>>& GetGrayScaleCalls();
void GroupSetVisibilityGate(CPDShapeGroup* group, unsigned char on);
unsigned char GroupGetVisibilityGate(CPDShapeGroup* group);
void GroupSetAnimVisibility(CPDShapeGroup* group, unsigned char on);
unsigned char GroupGetAnimVisibility(CPDShapeGroup* group);
tagPDRect GroupGetCurDrawingRectXP(CPDShapeGroup* group, unsigned char skew);

// CPDTextBox::GetCurColor(count, which, target): a PDAllocMem copy of the
// box's colours (those a test gave it, else none); ResetColor(colours,
// count, used, which, target): the colours become the box's, each call
// recorded with its count and the target's level.
tagPDColor* TextBoxGetCurColor(CPDTextBox* box, unsigned long& count, unsigned long which, tagPDAnimObject* target);
void TextBoxResetColor(CPDTextBox* box, const tagPDColor* colours, unsigned long count, unsigned long& used,
                       unsigned long which, tagPDAnimObject* target);
void SetTextBoxColors(CPDTextBox* box, const std::vector<tagPDColor>& colours);
struct ColorCall {
  CPDTextBox* box;
  tagPDColor colour;
  unsigned long count;
  int level;
};
const std::vector<ColorCall>& GetColorCalls();

// The time line's frame drawing for a quick-start effect set, recorded by
// name with the time line's animated objects and dirty rectangles at the
// time (as "name objects rects"); the bitmap calls keep or give images.
void TimeLineCall(CPDTimeLine* timeLine, const char* name);
void TimeLineSetBackgroundBitmapForQS(CPDTimeLine* timeLine, unsigned long image);
unsigned long TimeLineGetOffScreenBitmapForQS(CPDTimeLine* timeLine);
unsigned long TimeLineExtractOffScreeBitMap(CPDTimeLine* timeLine);
void TimeLineRestoreOffScreeBitMap(CPDTimeLine* timeLine, unsigned long image);
const std::vector<std::string>& GetTimeLineCalls();

// The quick-start page's re-basing of animatable properties: the
// saved-properties flag cleared and SaveProperties of groups, shapes, text
// boxes and paragraphs, and a shape's original position or size set, each
// recorded in order as "<kind> <what>" with the object.
void Rebase(const char* what, const void* object);
struct RebaseCall {
  std::string what;
  const void* object;
};
const std::vector<RebaseCall>& GetRebaseCalls();

struct DrawCall {
  CPDShapeGroup* group;
  bool beside;  // the form that leaves out the running targets
  unsigned char original, plain;
  CPDWbPage* page;
  std::size_t running;
};
const std::vector<DrawCall>& GetDrawCalls();
void Reset();

}  // namespace pdanimstate

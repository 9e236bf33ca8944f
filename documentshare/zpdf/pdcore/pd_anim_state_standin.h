// Stand-ins for the animatable-state operations a time-line page calls on
// its groups and text boxes until their own classes carry them: the text
// box's visibility for animation and the two forms of a group's animated
// drawing. Each has the arguments of the call it stands for, with the
// object first; the drawing draws the group in its final state (the beside
// form leaves out a group a running target names) and records each call
// for the tests.
#pragma once

#include <cstddef>
#include <vector>

class CPDShapeGroup;
class CPDTextBox;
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

/*
 * Keeps the animation state and call records of groups, text boxes and time lines in
 * function-local statics, outside the objects themselves. The setters and drawing calls write to
 * shared containers, mostly keyed by object address, and the getters read them back, with a
 * default where nothing was stored. The call lists grow in call order until Reset empties them.
 * Nothing here owns the objects whose addresses it holds, and no access is locked.
 */
#include "documentshare/zpdf/pdcore/pd_anim_state_standin.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pd_timeline.h"

#include "documentshare/zpdf/pdcore/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"

namespace pdanimstate {
namespace {

// Holds only the hidden boxes, so a box that was never mentioned counts as visible without being
// registered first.
std::set<CPDTextBox*>& Hidden() {
  static std::set<CPDTextBox*> hidden;
  return hidden;
}
std::vector<DrawCall>& Calls() {
  static std::vector<DrawCall> calls;
  return calls;
}
// The vectors keep order and repeats, so a test can check sequences; the maps keep only the last
// value stored for an object.
struct State {
  std::vector<std::pair<CPDShapeGroup*, unsigned char>> gray;
  std::map<CPDShapeGroup*, unsigned char> gate, animVisible;
  std::map<CPDTextBox*, std::vector<tagPDColor>> colours;
  std::vector<ColorCall> colourCalls;
  std::vector<std::string> timeLine;
  std::map<CPDTimeLine*, unsigned long> qsBackground;
  std::vector<RebaseCall> rebase;
};
// Built on the first call, so it does not depend on the order in which other files' statics are
// initialised.
State& The() {
  static State state;
  return state;
}

}  // namespace

// A null box reports 0, even though it can never be found among the hidden ones by a normal
// lookup.
unsigned char TextBoxGetVisibleForXP(CPDTextBox* box) { return box != nullptr && Hidden().count(box) == 0 ? 1 : 0; }

void SetTextBoxVisibleForXP(CPDTextBox* box, bool visible) {
  if (visible) {
    Hidden().erase(box);
  } else {
    Hidden().insert(box);
  }
}

// The call is recorded before the group draws, so any calls made during that drawing come later in
// the list. A null group is neither recorded nor drawn.
void GroupDrawXP(CPDShapeGroup* group, void* gc, unsigned char original, unsigned char plain, tagPDAnimObject*,
                 CPDWbPage* page) {
  if (group == nullptr) return;
  Calls().push_back({group, false, original, plain, page, 0});
  group->Draw(gc, static_cast<unsigned char>(1), page);
}

void GroupDrawXPBeside(CPDShapeGroup* group, void* gc, unsigned char original, tagPDAnimObject*,
                       const std::vector<tagPDAnimObject*>& running, CPDWbPage* page) {
  if (group == nullptr) return;
  // Recorded even when the group is then left out. The size counts null entries too: three targets
  // with one null are recorded as 3, and the plain flag is stored as 0.
  Calls().push_back({group, true, original, 0, page, running.size()});
  const bool animated = std::any_of(running.begin(), running.end(), [group](const tagPDAnimObject* t) {
    return t != nullptr && t->group == group;
  });
  if (!animated) group->Draw(gc, static_cast<unsigned char>(1), page);
}

const std::vector<DrawCall>& GetDrawCalls() { return Calls(); }

void TextBoxSetVisibility(CPDTextBox* box, unsigned char visible) { SetTextBoxVisibleForXP(box, visible != 0); }

void GroupOnGrayScale(CPDShapeGroup* group, unsigned char on) { The().gray.emplace_back(group, on); }
const std::vector<std::pair<CPDShapeGroup*, unsigned char>>& GetGrayScaleCalls() { return The().gray; }
void GroupSetVisibilityGate(CPDShapeGroup* group, unsigned char on) { The().gate[group] = on; }
// Uses find because operator[] would insert a 0 for an unknown group and turn its default of 1
// into a closed gate.
unsigned char GroupGetVisibilityGate(CPDShapeGroup* group) {
  auto it = The().gate.find(group);
  return it != The().gate.end() ? it->second : 1;
}
void GroupSetAnimVisibility(CPDShapeGroup* group, unsigned char on) { The().animVisible[group] = on; }
unsigned char GroupGetAnimVisibility(CPDShapeGroup* group) {
  auto it = The().animVisible.find(group);
  return it != The().animVisible.end() ? it->second : 1;
}
// The rectangle starts at zero, so a null group gives an empty one.
tagPDRect GroupGetCurDrawingRectXP(CPDShapeGroup* group, unsigned char) {
  tagPDRect r{0, 0, 0, 0};
  if (group != nullptr) group->GetNormalBoundRect(&r);
  return r;
}

// The count is cleared first and set only on success, so every null return comes with a count of
// 0. The returned block is a separate PDAllocMem allocation that passes to the caller; changing it
// does not affect the stored colours.
tagPDColor* TextBoxGetCurColor(CPDTextBox* box, unsigned long& count, unsigned long, tagPDAnimObject*) {
  count = 0;
  auto it = The().colours.find(box);
  if (it == The().colours.end() || it->second.empty()) return nullptr;
  auto* out = static_cast<tagPDColor*>(PDAllocMem(it->second.size() * sizeof(tagPDColor)));
  if (out == nullptr) return nullptr;
  std::copy(it->second.begin(), it->second.end(), out);
  count = it->second.size();
  return out;
}
// Only the first colour is kept in the record, beside the full count, and a null target is
// recorded as level 0. The colours that TextBoxGetCurColor reads are left alone; SetTextBoxColors
// is what changes them.
void TextBoxResetColor(CPDTextBox* box, const tagPDColor* colours, unsigned long count, unsigned long& used,
                       unsigned long, tagPDAnimObject* target) {
  used = 0;
  if (box == nullptr || colours == nullptr) return;
  The().colourCalls.push_back({box, colours[0], count, target != nullptr ? target->level : 0});
  used = count;
}
void SetTextBoxColors(CPDTextBox* box, const std::vector<tagPDColor>& colours) { The().colours[box] = colours; }
const std::vector<ColorCall>& GetColorCalls() { return The().colourCalls; }

void TimeLineCall(CPDTimeLine* timeLine, const char* name) {
  std::string entry = name;
  // With three animated objects and two dirty rectangles the entry reads "name 3 2"; for a null
  // time line it is the name alone.
  if (timeLine != nullptr) {
    entry += " " + std::to_string(timeLine->GetAnimObjects().size()) + " " +
             std::to_string(timeLine->GetDirtyRects().size());
  }
  The().timeLine.push_back(entry);
}
void TimeLineSetBackgroundBitmapForQS(CPDTimeLine* timeLine, unsigned long image) {
  The().qsBackground[timeLine] = image;
  TimeLineCall(timeLine, "SetBackgroundBitmapForQS");
}
// Gives back the image last set as background for this time line, or 0 if none was set. Unlike its
// neighbours it adds no entry to the log.
unsigned long TimeLineGetOffScreenBitmapForQS(CPDTimeLine* timeLine) {
  auto it = The().qsBackground.find(timeLine);
  return it != The().qsBackground.end() ? it->second : 0;
}
unsigned long TimeLineExtractOffScreeBitMap(CPDTimeLine* timeLine) {
  TimeLineCall(timeLine, "ExtractOffScreeBitMap");
  return 0;
}
void TimeLineRestoreOffScreeBitMap(CPDTimeLine* timeLine, unsigned long) {
  TimeLineCall(timeLine, "RestoreOffScreeBitMap");
}
const std::vector<std::string>& GetTimeLineCalls() { return The().timeLine; }

void Rebase(const char* what, const void* object) { The().rebase.push_back({what, object}); }
const std::vector<RebaseCall>& GetRebaseCalls() { return The().rebase; }

// State is keyed by address, so without this a new object placed at a reused address would take
// over an earlier one's values.
void Reset() {
  Hidden().clear();
  Calls().clear();
  The() = State{};
}

}  // namespace pdanimstate

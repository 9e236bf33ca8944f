#include "documentshare/zpdf/pdcore/pd_anim_state_standin.h"

#include <algorithm>
#include <set>

#include "documentshare/zpdf/pdcore/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"

namespace pdanimstate {
namespace {

std::set<CPDTextBox*>& Hidden() {
  static std::set<CPDTextBox*> hidden;
  return hidden;
}
std::vector<DrawCall>& Calls() {
  static std::vector<DrawCall> calls;
  return calls;
}

}  // namespace

unsigned char TextBoxGetVisibleForXP(CPDTextBox* box) { return box != nullptr && Hidden().count(box) == 0 ? 1 : 0; }

void SetTextBoxVisibleForXP(CPDTextBox* box, bool visible) {
  if (visible) {
    Hidden().erase(box);
  } else {
    Hidden().insert(box);
  }
}

void GroupDrawXP(CPDShapeGroup* group, void* gc, unsigned char original, unsigned char plain, tagPDAnimObject*,
                 CPDWbPage* page) {
  if (group == nullptr) return;
  Calls().push_back({group, false, original, plain, page, 0});
  group->Draw(gc, static_cast<unsigned char>(1), page);
}

void GroupDrawXPBeside(CPDShapeGroup* group, void* gc, unsigned char original, tagPDAnimObject*,
                       const std::vector<tagPDAnimObject*>& running, CPDWbPage* page) {
  if (group == nullptr) return;
  Calls().push_back({group, true, original, 0, page, running.size()});
  const bool animated = std::any_of(running.begin(), running.end(), [group](const tagPDAnimObject* t) {
    return t != nullptr && t->group == group;
  });
  if (!animated) group->Draw(gc, static_cast<unsigned char>(1), page);
}

const std::vector<DrawCall>& GetDrawCalls() { return Calls(); }

void Reset() {
  Hidden().clear();
  Calls().clear();
}

}  // namespace pdanimstate

/*
 * Holds one hook for the whole program and forwards each noted step to it, doing nothing while
 * none is set.
 */
#include "documentshare/zpdf/mppt/pdppt_step_hook.h"

namespace pptsteps {
namespace {
AnimateHook g_hook = nullptr;
}  // namespace

void SetAnimateHookForTesting(AnimateHook hook) { g_hook = hook; }
void NoteStep(CPDShapeGroup* group, unsigned short effect, void* context, CPDWbPage* page) {
  if (g_hook != nullptr) g_hook(group, effect, context, page);
}

}  // namespace pptsteps

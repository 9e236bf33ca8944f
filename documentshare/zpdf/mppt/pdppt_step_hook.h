// A hook on the entry-effect steps the facade plays, for the tests that
// watch builds (tests/played_effects.h).
#pragma once

class CPDShapeGroup;
class CPDWbPage;

namespace pptsteps {

// Called with each step before it plays; null for none.
using AnimateHook = void (*)(CPDShapeGroup* group, unsigned short effect, void* context, CPDWbPage* page);
void SetAnimateHookForTesting(AnimateHook hook);
void NoteStep(CPDShapeGroup* group, unsigned short effect, void* context, CPDWbPage* page);

}  // namespace pptsteps

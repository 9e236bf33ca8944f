// The entry-effect steps the facade was asked to play, for the tests that
// watch builds: a log kept from the first ResetPlayedEffects on, and an
// observer called as each step would draw the group.
#pragma once

#include <vector>

#include "documentshare/zpdf/mppt/pdppt_step_hook.h"

namespace pptsteps {

struct PlayedEffect {
  CPDShapeGroup* group;
  unsigned short effect;
};
using AnimateObserver = void (*)(CPDShapeGroup* group, void* context, CPDWbPage* page);

namespace played_detail {
inline std::vector<PlayedEffect>& Log() {
  static std::vector<PlayedEffect> log;
  return log;
}
inline bool& Logging() {
  static bool on = false;
  return on;
}
inline AnimateObserver& Observer() {
  static AnimateObserver observer = nullptr;
  return observer;
}
inline void Hook(CPDShapeGroup* group, unsigned short effect, void* context, CPDWbPage* page) {
  if (Logging()) Log().push_back({group, effect});
  if (Observer() != nullptr) Observer()(group, context, page);
}
}  // namespace played_detail

inline const std::vector<PlayedEffect>& GetPlayedEffects() { return played_detail::Log(); }
inline void ResetPlayedEffects() {
  played_detail::Log().clear();
  played_detail::Logging() = true;
  SetAnimateHookForTesting(&played_detail::Hook);
}
// Null for none.
inline void SetAnimateObserver(AnimateObserver observer) {
  played_detail::Observer() = observer;
  SetAnimateHookForTesting(&played_detail::Hook);
}

}  // namespace pptsteps

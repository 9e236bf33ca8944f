// One held interface of a module (a status interface, a receiver): set or
// cleared under the module's lock. Setting refuses (20001) while a different
// one is held; clearing answers 0 when none is held and refuses a different
// one.
#pragma once

#include "audio/AudioEngine/aqe/tnd_ae_aqe_types.h"
#include "outside/util/cm_mutex_guard_t.h"
#include "outside/util/cm_mutex_thread_recursive.h"

template <class T>
int AqeReplaceHeld(T*& held, T* wanted, bool remove, CCmMutexThreadRecursive& lock) {
  CCmMutexGuardT<CCmMutexThreadRecursive> g(lock);
  if (remove) {
    if (held == nullptr) return TNDAE_SUCCESS;
    if (held != wanted) return TNDAE_AQE_ERR_FAILED;
    held = nullptr;
    return TNDAE_SUCCESS;
  }
  if (held != nullptr && held != wanted) return TNDAE_AQE_ERR_FAILED;
  held = wanted;
  return TNDAE_SUCCESS;
}

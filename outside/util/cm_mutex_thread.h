// A plain (non-recursive) mutex: locking it again on the owning thread
// deadlocks.
#pragma once

#include "outside/util/cm_mutex_thread_base.h"

class QVX_EXPORT CCmMutexThread : public CCmMutexThreadBase {
 public:
  CCmMutexThread();
  // Defined in the library, so its vtable lives there only.
  ~CCmMutexThread() override;
};

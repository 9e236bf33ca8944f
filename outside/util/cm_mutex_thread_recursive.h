// A recursive mutex: the owning thread may lock it again and unlocks it as
// often as it locked it.
#pragma once

#include "outside/util/cm_mutex_thread_base.h"

class QVX_EXPORT CCmMutexThreadRecursive : public CCmMutexThreadBase {
 public:
  CCmMutexThreadRecursive();
  // Defined in the library, so its vtable lives there only.
  ~CCmMutexThreadRecursive() override;
};

// The two names the bundle exports.
#include "platform/base/export.h"
#include "recdecode/arm/qvxarm/QVXARM.h"

// The caller owns the new object and gives it back through DeleteQVXARMInst; a null out allocates
// nothing.
extern "C" QVX_EXPORT int CreateQVXARMInst(IQVXARM** out) {
  if (out == nullptr) return kQvxArmRefused;
  *out = new CQVXARM();
  return kQvxArmHandled;
}

extern "C" QVX_EXPORT void DeleteQVXARMInst(IQVXARM* instance) { delete instance; }

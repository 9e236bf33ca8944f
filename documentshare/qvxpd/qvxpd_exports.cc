// The three names the host binds. The host's contract hands the new
// instance one argument, the parent view; the reserved one is 0.
#include "documentshare/qvxpd/qvxpd_dll.h"
#include <type_traits>

#include "platform/base/export.h"

extern "C" {

QVX_EXPORT void* QVXNewInstance(uintptr_t parentView) { return qvxpd::NewInstance(parentView, 0); }

QVX_EXPORT int QVXInitCCInterface(uint32_t channel, void* instance, IQVXCCPSECtl* ctl, IQVXPlayCCSink* sink,
                                  IQVXCCPSESink** outSink, IQVXPlayCCCtl** outCtl) {
  return qvxpd::InitCCInterface(channel, instance, ctl, sink, outSink, outCtl);
}

QVX_EXPORT void QVXDeleteInstance(void* instance) { qvxpd::DeleteInstance(instance); }

}  // extern "C"

// The host binds these by name through its own typedefs.
static_assert(std::is_same_v<decltype(&QVXNewInstance), QVXNewInstanceProc>);
static_assert(std::is_same_v<decltype(&QVXInitCCInterface), QVXInitCCInterfaceProc>);
static_assert(std::is_same_v<decltype(&QVXDeleteInstance), QVXDeleteInstanceProc>);

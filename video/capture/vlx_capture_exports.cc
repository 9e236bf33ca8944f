/*
 * Guards the library's C boundary: the caller's pointers are checked first, then the request goes
 * to the internal factory, whose result code comes back unchanged.
 */
#include "video/capture/vlx_capture_exports.h"

#include "video/SvcClientEngine/vlx_main.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxMain";

// A null is traced with the text, which names the argument as the entry point spells it; turning
// false into an error code is left to the caller.
bool Present(const void* p, const char* text) {
  if (p != nullptr) return true;
  VLX_ASSERT_TRACE(kModule, text);
  return false;
}

}  // namespace

int32_t VlxCreateVideoCapEngine(IVlxVideoCapDevice* device, video_frame_struct_* format,
                                IVlxVideoSampleAllocator* allocator, IVlxVideoCapEngine** ppCapEngine) {
  if (!Present(ppCapEngine, "(ppCapEngine)")) return VLX_E_INVALIDARG;
  return CreateVideoCapEngine(device, format, allocator != nullptr ? allocator : g_pVlxVideoSampleAllocator,
                              ppCapEngine);
}

int32_t VlxCreateEnumVideoCapDevice(IVlxEnumVideoCapDevice** ppCapEnum) {
  if (!Present(ppCapEnum, "(ppCapEnum)")) return VLX_E_INVALIDARG;
  return CreateEnumVideoCapDevice(ppCapEnum);
}

int32_t VlxCreateVideoCapDevicesNotifier(IVlxVideoCapDeviceNotifierSink* pSink,
                                         IYwUnknown** ppVideoCapDevicesNotifier) {
  // The test stops at the first null, so with both pointers null just (pSink) is traced.
  if (!Present(pSink, "(pSink)") || !Present(ppVideoCapDevicesNotifier, "(ppVideoCapDevicesNotifier)"))
    return VLX_E_INVALIDARG;
  return CreateVideoCapDevicesNotifier(pSink, ppVideoCapDevicesNotifier);
}

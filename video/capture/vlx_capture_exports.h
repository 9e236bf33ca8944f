// The library's capture entry points: each tests its pointer arguments
// (an assertion line and VLX_E_INVALIDARG, nothing created) and hands over
// to its factory; a null allocator is replaced by the shared one.
#pragma once

#include "video/capture/vlx_capture.h"

extern "C" {
QVX_EXPORT int32_t VlxCreateVideoCapEngine(IVlxVideoCapDevice* device, video_frame_struct_* format,
                                           IVlxVideoSampleAllocator* allocator, IVlxVideoCapEngine** ppCapEngine);
QVX_EXPORT int32_t VlxCreateEnumVideoCapDevice(IVlxEnumVideoCapDevice** ppCapEnum);
QVX_EXPORT int32_t VlxCreateVideoCapDevicesNotifier(IVlxVideoCapDeviceNotifierSink* pSink,
                                                    IYwUnknown** ppVideoCapDevicesNotifier);
}

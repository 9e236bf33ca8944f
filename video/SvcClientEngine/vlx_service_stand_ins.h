// Stand-ins for the rendering and capture services that
// share the engine library, until their own code exists: each factory
// checks its out-pointer as the real one will and then answers
// VLX_E_FAIL.
#pragma once

#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_unknown.h"

class IVlxVideoRenderer;
class IVlxVideoCapDevice;
class IVlxVideoCapEngine;
class IVlxEnumVideoCapDevice;
class IVlxVideoCapDeviceNotifierSink;
class IVlxPerformanceAuditor;
class IVlxStaticPerformanceController;

// VLX_E_INVALIDARG for a null out, else VLX_E_FAIL.
int CreateVideoCapEngine(IVlxVideoCapDevice* device, video_frame_struct_* format, IVlxVideoSampleAllocator* allocator,
                         IVlxVideoCapEngine** out);
int CreateEnumVideoCapDevice(IVlxEnumVideoCapDevice** out);
int CreateVideoCapDevicesNotifier(IVlxVideoCapDeviceNotifierSink* sink, IYwUnknown** out);

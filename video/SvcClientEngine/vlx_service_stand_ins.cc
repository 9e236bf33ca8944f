/*
 * Each factory hands its out-pointer to NotYet and returns a failure code, so no object is
 * created, the other arguments are ignored and *out stays unwritten.
 */
#include "video/SvcClientEngine/vlx_service_stand_ins.h"

#include "video/common/vlx_result.h"

namespace {
int NotYet(const void* out) { return out == nullptr ? VLX_E_INVALIDARG : VLX_E_FAIL; }
}  // namespace

int CreateVideoCapEngine(IVlxVideoCapDevice*, video_frame_struct_*, IVlxVideoSampleAllocator*,
                         IVlxVideoCapEngine** out) {
  return NotYet(out);
}
int CreateEnumVideoCapDevice(IVlxEnumVideoCapDevice** out) { return NotYet(out); }
int CreateVideoCapDevicesNotifier(IVlxVideoCapDeviceNotifierSink*, IYwUnknown** out) { return NotYet(out); }

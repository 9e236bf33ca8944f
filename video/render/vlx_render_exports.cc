/*
 * Gives the engine library a C entry for making a renderer, which checks both pointers and returns
 * CreateVideoRenderer's result unchanged, and a display callback that ignores its arguments and
 * posts a notification on the default centre.
 */
#include "video/render/vlx_render_exports.h"

#include "platform/base/notification_center.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"
#include "video/render/vlx_mac_video_raw_renderer.h"
#include "video/render/vlx_render_notifications.h"

namespace {
constexpr const char* kModule = "client/SvcClientEngine/VlxMain";
}  // namespace

// The out-pointer is checked first, as for the engine's other factories.
int32_t VlxCreateVideoRenderer(void* hostView, IVlxVideoRenderer** out) {
  if (out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(ppVideoRenderer)");
    return VLX_E_INVALIDARG;
  }
  // A null host returns before anything is written through out.
  if (hostView == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(hRenderWnd)");
    return VLX_E_INVALIDARG;
  }
  return CreateVideoRenderer(hostView, out);
}

void VlxDisplayReconfigurationCallBack(unsigned, unsigned, void*) {
  platform::Notification n;
  n.name = TndDisplayReconfigurationNotification;
  platform::NotificationCenter::Default().Post(n);
}

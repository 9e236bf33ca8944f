#include "platform/base/export.h"
#include "platform/base/notification_center.h"

#include <cstdint>

// Tells the stream object plug-in the picture size of a source.
extern "C" QVX_EXPORT int VideoRenderSizeChangedNotification(uint32_t sourceId, int width, int height) {
  platform::Notification n;
  n.name = "MSVideoRenderSizeChanged";
  n.values["MSVideoRenderSourceID"] = static_cast<int64_t>(sourceId);
  n.values["MSVideoRenderWidth"] = static_cast<int64_t>(width);
  n.values["MSVideoRenderHeight"] = static_cast<int64_t>(height);
  platform::NotificationCenter::Default().Post(n);
  return 0;
}

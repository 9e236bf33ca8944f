/*
 * Defines the notification names and keys and posts the two kinds of notice the views send, one
 * carrying values and one bare. Both go through the default notification center with the view as
 * object.
 */
#include "moviekit/util/av_notifications.h"

#include <cstdio>

#include "platform/base/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"

extern "C" {
// These constants have external linkage only because the included header declares them extern
// first; without it, const would make them local to this file.
const char* const AVActionForEmbedPlayerNotification = "AVActionForEmbedPlayerNotification";
const char* const AVShouldShowControlBar = "AVShouldShowControlBar";
const char* const AVEmbedMouseLocation = "AVEmbedMouseLocation";
const char* const AVViewID = "AVViewID";
const char* const AVOpenGLViewMouseMoveNotification = "AVOpenGLViewMouseMoveNotification";
const char* const AVOpenGLViewMouseStayNotification = "AVOpenGLViewMouseStayNotification";
const char* const AVOpenGLViewExitFullscreenNotification = "AVOpenGLViewExitFullscreenNotification";
}

namespace moviekit {

// Taking the array by reference keeps sizeof at 64 instead of a pointer's size. %g writes 12.5 and
// 300 as "{12.5, 300}" with six significant digits; the result points into the caller's buffer.
const char* PointText(double x, double y, char (&buffer)[64]) {
  std::snprintf(buffer, sizeof buffer, "{%g, %g}", x, y);
  return buffer;
}

void PostEmbedPlayerAction(const platform::ui::View* view, bool show, const char* view_id) {
  const platform::gfx::Point at = platform::ui::Screen::PointerLocation();
  char text[64];
  platform::Notification n;
  n.name = AVActionForEmbedPlayerNotification;
  n.object = view;
  n.values[AVShouldShowControlBar] = show;
  // Copied into a string, since the local buffer ends with this call.
  n.values[AVEmbedMouseLocation] = std::string(PointText(at.x, at.y, text));
  n.values[AVViewID] = std::string(view_id);
  platform::NotificationCenter::Default().Post(n);
}

void PostViewNotification(const platform::ui::View* view, const char* name) {
  platform::Notification n;
  n.name = name;
  n.object = view;
  platform::NotificationCenter::Default().Post(n);
}

}  // namespace moviekit

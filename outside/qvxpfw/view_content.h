// How a channel's view tells the window holding it the size of what it
// shows, so the window can give it a place of that shape: a notification
// on the default centre whose object is the view the plug-in was handed
// (its parent), with the content's "width" and "height" (doubles, > 0).
#pragma once

#include "platform/base/notification_center.h"

namespace qvxpfw {

inline constexpr const char* kViewContentSizeNotification = "QVXPFWViewContentSizeNotification";

// Where the place of that shape would show the content below
// kLeastReadableScale of its size and leave more than kMostEmptyFitted of
// the window's room empty along one side, the view is given the whole side
// instead: it fills it, and shows the rest of its content by scrolling.
inline constexpr double kMostEmptyFitted = 0.1;
inline constexpr double kLeastReadableScale = 0.6;

inline void PostViewContentSize(const void* host_view, double width, double height) {
  platform::Notification n;
  n.name = kViewContentSizeNotification;
  n.object = host_view;
  n.values["width"] = width;
  n.values["height"] = height;
  platform::NotificationCenter::Default().Post(n);
}

}  // namespace qvxpfw

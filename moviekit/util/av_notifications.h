// The names and keys the framework's views post and the player observes.
// Each value equals its name.
#pragma once

#include "platform/base/export.h"

extern "C" {
QVX_EXPORT extern const char* const AVActionForEmbedPlayerNotification;
QVX_EXPORT extern const char* const AVShouldShowControlBar;
QVX_EXPORT extern const char* const AVEmbedMouseLocation;
QVX_EXPORT extern const char* const AVViewID;
QVX_EXPORT extern const char* const AVOpenGLViewMouseMoveNotification;
QVX_EXPORT extern const char* const AVOpenGLViewMouseStayNotification;
QVX_EXPORT extern const char* const AVOpenGLViewExitFullscreenNotification;
}

namespace platform::ui {
class View;
}

namespace moviekit {
// "{x, y}": a point as the platform writes one.
QVX_EXPORT const char* PointText(double x, double y, char (&buffer)[64]);
// Posts AVActionForEmbedPlayerNotification for view with the mouse's
// screen location now.
QVX_EXPORT void PostEmbedPlayerAction(const platform::ui::View* view, bool show, const char* view_id);
// Posts name with the view as object and no values.
QVX_EXPORT void PostViewNotification(const platform::ui::View* view, const char* name);
}  // namespace moviekit

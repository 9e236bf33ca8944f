/*
 * Posts a named notification about a view if an OpenGL view lies somewhere below it. Each public
 * check hands its own name to one helper, which searches the tree, posts and reports the outcome
 * as 1 or 0.
 */
#include "widgetkit/tnd_opengl_notification.h"

#include "platform/base/notification_center.h"
#include "platform/ui/opengl_view.h"

const char* const kTndOpenGLSuperviewWillBeRemoved = "kTndOpenGLSuperviewWillBeRemoved";
const char* const kTndOpenGLSuperviewHideStateWillChangeHide = "kTndOpenGLSuperviewHideStateWillChangeHide";
const char* const kTndOpenGLSuperviewHideStateWillChangeShow = "kTndOpenGLSuperviewHideStateWillChangeShow";
const char* const kTndOpenGLNeedsRecoverBackground = "kTndOpenGLNeedsRecoverBackground";
// This text differs from the constant's name; observers must match the text.
const char* const TndOpenGLNeedsResetOrder_4_PinP = "kTndOpenGLResetOrder_4_PinP";

bool CheckHasOpenglSubview(const platform::ui::View* view) {
  if (!view) return false;
  for (const platform::ui::View* sub : view->subviews()) {
    // The cast also accepts classes derived from OpenGLView. The search stops at the first hit.
    if (dynamic_cast<const platform::ui::OpenGLView*>(sub)) return true;
    if (CheckHasOpenglSubview(sub)) return true;
  }
  return false;
}

namespace {

int PostIfOpenGLBelow(platform::ui::View* view, const char* name) {
  // A null view ends here too, so a posted notification has a non-null object.
  if (!CheckHasOpenglSubview(view)) return 0;
  platform::Notification n;
  n.name = name;
  n.object = view;
  platform::NotificationCenter::Default().Post(n);
  return 1;
}

}  // namespace

// The search sees the tree as it stands, so call this while the OpenGL views are still attached
// below view.
int CheckNeedPostOpenGLSuperviewWillBeRemoved(platform::ui::View* view) {
  return PostIfOpenGLBelow(view, kTndOpenGLSuperviewWillBeRemoved);
}
int CheckNeedPostOpenGLSuperviewWillHide(platform::ui::View* view) {
  return PostIfOpenGLBelow(view, kTndOpenGLSuperviewHideStateWillChangeHide);
}
int CheckNeedPostOpenGLSuperviewWillShow(platform::ui::View* view) {
  return PostIfOpenGLBelow(view, kTndOpenGLSuperviewHideStateWillChangeShow);
}
int CheckNeedPostOpenGLRecoverBackground(platform::ui::View* view) {
  return PostIfOpenGLBelow(view, kTndOpenGLNeedsRecoverBackground);
}
int CheckNeedPostResetOrder_4_PinP(platform::ui::View* view) {
  return PostIfOpenGLBelow(view, TndOpenGLNeedsResetOrder_4_PinP);
}

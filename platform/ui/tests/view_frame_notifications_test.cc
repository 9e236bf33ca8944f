/*
 * Checks that a view posts frame changes and its own destruction only once frame notifications are
 * switched on for it. Both observers append name and sender to one list, so the order across the
 * two names is checked too.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/ui/view.h"

namespace platform::ui {
namespace {

TEST(ViewFrameNotificationsTest, PostedOnlyOnceAskedFor) {
  std::vector<std::pair<std::string, const void*>> seen;
  auto record = [&](const Notification& n) { seen.push_back({n.name, n.object}); };
  ScopedObserver a(NotificationCenter::Default(), kViewFrameDidChangeNotification, record);
  ScopedObserver b(NotificationCenter::Default(), kViewWillBeDestroyedNotification, record);
  auto quiet = std::make_unique<View>(gfx::Rect(0, 0, 10, 10));
  quiet->SetFrameSize({20, 20});
  quiet.reset();
  EXPECT_TRUE(seen.empty());

  auto v = std::make_unique<View>(gfx::Rect(0, 0, 10, 10));
  // Kept because v is null after the reset, while the last expected entry still names the
  // destroyed view; it is only compared, never dereferenced.
  const View* raw = v.get();
  v->SetPostsFrameChangedNotifications(true);
  v->SetFrameOrigin({5, 5});
  v->SetFrame(v->frame());  // no change, no post
  v->SetFrameSize({30, 10});
  v.reset();
  const std::vector<std::pair<std::string, const void*>> want = {
      {"NSViewFrameDidChangeNotification", raw},
      {"NSViewFrameDidChangeNotification", raw},
      {"ViewWillBeDestroyedNotification", raw}};
  EXPECT_EQ(seen, want);
}

}  // namespace
}  // namespace platform::ui

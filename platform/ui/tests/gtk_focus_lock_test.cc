// GTK-only behaviour of focus locks and modeless alerts; skipped without a
// display (run by platform_ui.gtk_on_virtual_display).
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/focus_lock.h"
#include "platform/ui/modal.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

namespace platform::ui {
namespace {

using namespace std::chrono_literals;

// GTK hands over the list but not references to its windows, so only the list is freed. Hidden
// toplevels are counted as well.
int Toplevels() {
  GList* all = gtk_window_list_toplevels();
  const int n = int(g_list_length(all));
  g_list_free(all);
  return n;
}

TEST(GtkBackendTest, FocusLockDrawsOnAShownWindowAndModelessAlertsDoNotWait) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  {
    auto window = Window::Create({120, 80}, "lock");
    View* view = window->content_view().AddSubview(std::make_unique<View>(gfx::Rect(10, 10, 50, 40)));
    EXPECT_EQ(FocusLock::LockFocusIfCanDraw(*view), nullptr);  // not shown yet
    window->Show();
    RunLoop& loop = RunLoop::Current();
    // Shows the window's first events to GTK before the lock is asked for; this timer's Stop is
    // what ends the Run below.
    loop.AddTimer(300ms, 0ms, [&] { loop.Stop(); });
    loop.Run();
    {
      // The lock lives in its own scope so that it is released before Held() is checked for 0.
      std::unique_ptr<FocusLock> lock = FocusLock::LockFocusIfCanDraw(*view);
      ASSERT_NE(lock, nullptr);
      lock->context().SetFillColor({1, 0, 0, 1});
      lock->context().FillRect(gfx::Rect(0, 0, 50, 40));
      lock->Flush();
    }
    EXPECT_EQ(FocusLock::Held(), 0);

    // Counted while the test's own window exists, so the difference is the alert alone.
    const int before = Toplevels();
    AlertSpec spec;
    spec.message = "shown without waiting";
    ShowModelessAlert(spec);
    EXPECT_FALSE(IsAlertShowing());
    EXPECT_EQ(Toplevels(), before + 1);
    // The list is a snapshot, so a dialog that goes away on its response does not change the list
    // being walked.
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w; w = w->next)
      if (GTK_IS_MESSAGE_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), 1);
    g_list_free(all);
    EXPECT_EQ(Toplevels(), before);
  }
  // The window is already gone with the scope above when the backend and the loop are reset.
  ResetAlertsForTesting();
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

}  // namespace
}  // namespace platform::ui

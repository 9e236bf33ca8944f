// The player framework in a real window (run by real_window_test.sh on a
// virtual display with a window manager; skipped without one) where the
// user finds what cannot be done: a recording that cannot be opened says
// why in a dialog, which ends the run once closed, and the empty window's
// File menu offers no print. Every wait is bounded; nothing is timed.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "outside/qvxpfw/framework.h"
#include "outside/qvxpfw/options.h"
#include "outside/qvxpfw/player_window.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/modal.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "samples/tests/message_dialogs.h"

namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& ready, platform::Duration bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until) return false;
    platform::RunLoop::Current().RunFor(10ms);
  }
  return true;
}

GtkWidget* MappedMessage(const std::string& title) {
  return sampletest::MessageDialogTitled(title, sampletest::DialogState::kMapped);
}

// The items of the pop-up menu mapped now: each label and whether it can
// be chosen; empty when none is up. The menu, when asked for.
std::vector<std::pair<std::string, bool>> MappedMenuItems(GtkWidget** menu = nullptr) {
  std::vector<std::pair<std::string, bool>> items;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    GtkWidget* child = GTK_IS_BIN(l->data) ? gtk_bin_get_child(GTK_BIN(l->data)) : nullptr;
    if (child == nullptr || !GTK_IS_MENU(child) || !gtk_widget_get_mapped(child)) continue;
    if (menu != nullptr) *menu = child;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* k = kids; k; k = k->next) {
      if (!GTK_IS_MENU_ITEM(k->data)) continue;
      const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(k->data));
      items.emplace_back(label != nullptr ? label : "", gtk_widget_is_sensitive(GTK_WIDGET(k->data)));
    }
    g_list_free(kids);
  }
  g_list_free(all);
  return items;
}

class SampleWindowFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
    setenv("NO_AT_BRIDGE", "1", 1);
    platform::RunLoop::ResetForTesting();
    platform::ui::ResetAlertsForTesting();
    ASSERT_TRUE(platform::ui::WindowSystem::UseGtk());
    if (!WaitFor([] { return !platform::ui::GtkWindowManagerName().empty(); }, 20s)) {
      GTEST_SKIP() << "no window manager runs";
    }
    const char* app = getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    platform::paths::SetApplicationFolderForTesting(app);
    dir_ = (std::filesystem::temp_directory_path() / "qvx-failure-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    platform::ui::ResetAlertsForTesting();
    platform::ui::WindowSystem::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
  }
  std::string dir_;
};

// As a double-click on a recording that is gone starts it: a dialog maps
// whose text holds the reason, the run goes on while it is up, and its
// button ends the run, failed.
TEST_F(SampleWindowFailure, ARecordingThatCannotBeOpenedSaysWhyInADialogUntilItIsClosed) {
  const std::string missing = dir_ + "/nothere.qvxrec";
  int quits = 0;
  std::vector<std::string> failures;
  qvxpfw::Framework f(0, 0, [&] { ++quits; }, [&](const std::string& why) { failures.push_back(why); });
  f.SetOptionsForTesting(qvxpfw::Options());
  f.SetWindowBackendForTesting(platform::ui::WindowBackendKind::kGtk);
  f.SetControlParams(qvxpfw::Framework::kOpenDocumentMode,
                     {missing.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr});
  const std::string title = "Cannot play nothere.qvxrec";
  ASSERT_TRUE(WaitFor([&] { return MappedMessage(title) != nullptr; }, 30s)) << "no dialog came up";
  gchar* text = nullptr;
  g_object_get(MappedMessage(title), "text", &text, nullptr);
  const std::string shown = text != nullptr ? text : "";
  g_free(text);
  EXPECT_NE(shown.find("No such file or directory"), std::string::npos) << shown;
  EXPECT_NE(shown.find(missing), std::string::npos) << shown;
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], shown) << "the same line as on stderr";
  WaitFor([] { return false; }, 300ms);
  EXPECT_EQ(quits, 0) << "ended with the dialog up";
  EXPECT_EQ(f.start_window(), nullptr);

  gtk_dialog_response(GTK_DIALOG(MappedMessage(title)), 1);
  EXPECT_TRUE(WaitFor([&] { return quits == 1; }, 30s)) << "closing the dialog did not end the run";
  EXPECT_TRUE(WaitFor([&] { return MappedMessage(title) == nullptr; }, 30s));
  EXPECT_TRUE(f.failed());
}

// The empty window's File menu: Open, Close and Quit can be chosen; Print
// and Save as PDF, with nothing to print, cannot.
TEST_F(SampleWindowFailure, TheEmptyWindowOffersNoPrint) {
  qvxpfw::Framework f(0, 0, nullptr);
  f.SetOptionsForTesting(qvxpfw::Options());
  f.SetWindowBackendForTesting(platform::ui::WindowBackendKind::kGtk);
  ASSERT_TRUE(WaitFor([&] { return f.start_window() != nullptr && f.start_window()->window().IsVisible(); }, 30s));
  platform::ui::Window& window = f.start_window()->window();
  const platform::gfx::Rect file = f.start_window()->FileMenuInWindow();
  std::vector<std::pair<std::string, bool>> items;
  // Read while it is up, then dismissed as Escape does.
  platform::ScopedTimer read(platform::RunLoop::Current(), 50ms, 50ms, [&] {
    GtkWidget* menu = nullptr;
    if (items.empty()) items = MappedMenuItems(&menu);
    if (menu != nullptr) gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
  });
  ASSERT_TRUE(WaitFor(
      [&] {
        GdkWindow* shown = platform::ui::GtkBackendGdkWindow(window.backend());
        return shown != nullptr && gdk_window_is_viewable(shown);
      },
      30s));
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kDown;
  e.location = {file.origin.x + file.size.width / 2, file.origin.y + file.size.height / 2};
  e.click_count = 1;
  window.DispatchMouseEvent(e);
  read.Cancel();
  ASSERT_EQ(items.size(), 5u) << "the menu never came up";
  const std::vector<std::pair<const char*, bool>> want = {
      {"Open", true}, {"Print", false}, {"Save as PDF", false}, {"Close", true}, {"Quit", true}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(items[i].first.rfind(want[i].first, 0), 0u) << items[i].first;
    EXPECT_EQ(items[i].second, want[i].second) << items[i].first;
  }
}

}  // namespace

/*
 * Checks file panels in two ways: with scripted answers on a manual clock, and with GTK's real
 * dialogs when there is a display. Running a panel blocks until it is answered or aborted, so the
 * script or the timers that act on it must be set up before the call. Those timers run in the
 * modal panel mode. The GTK tests do without the fixture, work in real time and carry a time limit
 * that aborts a dialog nobody closed.
 */
#include "platform/ui/file_panel.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/modal.h"
#include "platform/ui/window_system.h"

namespace platform::ui {
namespace {

using namespace std::chrono_literals;

class FilePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    // Set after the reset, so that the loop the test goes on to use is the one that runs on this
    // clock.
    RunLoop::Current().SetClock(&clock_);
    ResetFilePanelsForTesting();
  }
  void TearDown() override {
    ResetFilePanelsForTesting();
    RunLoop::ResetForTesting();
  }
  ManualClock clock_;
};

TEST_F(FilePanelTest, TypesAndRequiredExtensionsIgnoreCase) {
  struct TypeCase {
    const char* path;
    std::vector<std::string> types;
    bool allowed;
  };
  // Only what follows the last dot counts: "apdf" has no dot and "a.pdf.txt" is a txt file. An
  // empty list allows any type, but an empty entry does not match a name that ends in a dot.
  const TypeCase types[] = {
      {"/m/Report.PPTX", {"pptx", "pdf"}, true}, {"/m/a.pdf", {"pptx", "pdf"}, true},
      {"/m/apdf", {"pdf"}, false},               {"/m/a.pdf.txt", {"pdf"}, false},
      {"/m/clip.MOV", {}, true},                 {"/m/x.", {""}, false},
  };
  for (const TypeCase& c : types) EXPECT_EQ(HasAllowedType(c.path, c.types), c.allowed) << c.path;

  struct ExtCase {
    const char* path;
    const char* ext;
    const char* want;
  };
  // An extension already there is kept in its own case. A different one is not replaced, so T.pdf
  // becomes T.pdf.hmf, and letters without a dot, as in Thmf, do not count as an extension.
  const ExtCase exts[] = {
      {"/m/T", "hmf", "/m/T.hmf"},        {"/m/T.HMF", "hmf", "/m/T.HMF"},
      {"/m/T.pdf", "hmf", "/m/T.pdf.hmf"}, {"/m/Thmf", "hmf", "/m/Thmf.hmf"},
      {"/m/T", "", "/m/T"},
  };
  for (const ExtCase& c : exts) EXPECT_EQ(WithRequiredExtension(c.path, c.ext), c.want) << c.path;
}

TEST_F(FilePanelTest, OpenPanelKeepsAllowedFilesAndOneUnlessMultiple) {
  struct Case {
    bool multiple;
    std::vector<std::string> chosen;
    std::optional<std::vector<std::string>> want;
  };
  // Files of other types are dropped from the choice; when none is left the answer is the same as
  // for a cancelled panel.
  const Case cases[] = {
      {false, {"/m/a.pdf", "/m/b.pdf"}, std::vector<std::string>{"/m/a.pdf"}},
      {true, {"/m/a.pdf", "/m/b.txt", "/m/c.PDF"}, std::vector<std::string>{"/m/a.pdf", "/m/c.PDF"}},
      {true, {"/m/b.txt"}, std::nullopt},
      {true, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The answer comes after one second, which leaves the probe timer time to run while the panel
    // is up.
    ScriptFilePanelForTesting({FilePanelAnswer{c.chosen, {}}, 1s, {}});
    bool showing = false;
    ScopedTimer probe(RunLoop::Current(), 0ms, 0ms, [&] { showing = IsFilePanelShowing(); },
                      RunLoopMode::kModalPanel);
    OpenPanelSpec spec;
    spec.allowedTypes = {"pdf"};
    spec.allowsMultiple = c.multiple;
    std::optional<FilePanelAnswer> a = RunOpenPanel(spec);
    EXPECT_TRUE(showing);
    EXPECT_FALSE(IsFilePanelShowing());
    ASSERT_EQ(a.has_value(), c.want.has_value());
    if (a) {
      EXPECT_EQ(a->paths, *c.want);
    }
  }
}

// Answering other types, what the user chose of them is kept for the
// caller to refuse with a reason.
TEST_F(FilePanelTest, OpenPanelAnsweringOtherTypesKeepsThem) {
  ScriptFilePanelForTesting({FilePanelAnswer{{"/m/shot.png"}, {}}, 0ms, {}});
  OpenPanelSpec spec;
  spec.allowedTypes = {"pdf"};
  spec.answersOtherTypes = true;
  std::optional<FilePanelAnswer> a = RunOpenPanel(spec);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->paths, std::vector<std::string>{"/m/shot.png"});
}

TEST_F(FilePanelTest, SavePanelAddsTheExtensionAndAnswersItsAccessory) {
  SavePanelSpec spec;
  spec.name = "T";
  spec.requiredExtension = "hmf";
  spec.accessory = {{"format", "Format", {"PDF", "JPEG"}, "PDF"}, {"all", "All pages", {}, "false"}};
  // The answer names only the format, so "all" has to be filled in from the accessory's initial
  // state.
  FilePanelAnswer given{{"/m/T"}, {{"format", "JPEG"}}};
  ScriptFilePanelForTesting({given, 0ms, {}});
  std::optional<FilePanelAnswer> a = RunSavePanel(spec);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->paths, std::vector<std::string>{"/m/T.hmf"});
  // Untouched choices keep their initial state.
  EXPECT_EQ(a->choices, (std::map<std::string, std::string>{{"format", "JPEG"}, {"all", "false"}}));
}

TEST_F(FilePanelTest, CancelUnscriptedOrAbortedPanelsAnswerNothing) {
  ScriptFilePanelForTesting({std::nullopt, 0ms, {}});
  EXPECT_FALSE(RunSavePanel({}));
  EXPECT_FALSE(RunOpenPanel({}));  // nothing scripted
  // The abort ends the panel before its answer is due at two seconds, so the chosen file is not
  // returned.
  ScriptFilePanelForTesting({FilePanelAnswer{{"/m/a.pdf"}, {}}, 2s, [] { ModalRun::Abort(); }});
  EXPECT_FALSE(RunOpenPanel({}));
  // The aborted panel must not leave a modal run behind.
  EXPECT_EQ(ModalRun::Depth(), 0);
  ScriptFilePanelForTesting({FilePanelAnswer{{""}, {}}, 0ms, {}});
  EXPECT_FALSE(RunSavePanel({}));  // an empty name is no choice
}

// Finds a visible file chooser among GTK's toplevel windows, or null while none is up. The timers
// below poll it, since the dialog appears only once the blocking call has begun.
GtkFileChooser* ShownChooser() {
  GtkFileChooser* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_FILE_CHOOSER(l->data);
  // Frees the list alone; the windows in it still belong to GTK.
  g_list_free(all);
  return found;
}

// GTK's save dialog: an accepted name comes back in the given folder with
// the required extension and the accessory's choice; an abort takes the
// dialog down.
TEST(GtkBackendTest, FileChooserSavesIntoItsFolderAndGoesAwayWhenAborted) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  ResetFilePanelsForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  std::string dir = (std::filesystem::temp_directory_path() / "qvx-panel-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so from here on dir names the folder that was
  // made.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  RunLoop& loop = RunLoop::Current();
  int ticks = 0;
  // Ticks count only once the dialog is visible. The first picks JPEG and the fifth, about 200 ms
  // later, accepts.
  ScopedTimer press(loop, 50ms, 50ms, [&] {
    GtkFileChooser* c = ShownChooser();
    if (!c) return;
    // Give the folder a few ticks to load before accepting.
    if (++ticks == 1) gtk_file_chooser_set_choice(c, "format", "JPEG");
    if (ticks == 5) gtk_dialog_response(GTK_DIALOG(c), GTK_RESPONSE_ACCEPT);
  }, RunLoopMode::kModalPanel);
  // A dialog that never gets its answer is aborted after a minute, so the test fails instead of
  // hanging.
  ScopedTimer limit(loop, 60s, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
  SavePanelSpec spec;
  spec.title = "Save";
  spec.directory = dir;
  spec.name = "Notes";
  spec.requiredExtension = "hmf";
  spec.accessory = {{"format", "Format", {"PDF", "JPEG"}, "PDF"}};
  std::optional<FilePanelAnswer> a = RunSavePanel(spec);
  // Both timers end here, so that neither can act on the open dialog that follows.
  press.Cancel();
  limit.Cancel();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->paths, std::vector<std::string>{dir + "/Notes.hmf"});
  EXPECT_EQ(a->choices.at("format"), "JPEG");

  // The open dialog's filter goes by the name it is given.
  std::string filter_name;
  ScopedTimer look(loop, 50ms, 50ms, [&] {
    if (GtkFileChooser* c = ShownChooser(); c && gtk_file_chooser_get_filter(c) && filter_name.empty()) {
      const char* name = gtk_file_filter_get_name(gtk_file_chooser_get_filter(c));
      // A filter without a name is noted as "(none)", which keeps it apart from a filter that was
      // never seen.
      filter_name = name ? name : "(none)";
    }
  }, RunLoopMode::kModalPanel);
  // The 300 ms leave the look timer, at every 50 ms, several chances to read the filter first.
  ScopedTimer abort(loop, 300ms, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
  OpenPanelSpec open{"Open", dir, {"pdf"}, true, {}};
  open.typesName = "PDF documents";
  EXPECT_FALSE(RunOpenPanel(open));
  EXPECT_EQ(filter_name, "PDF documents");
  EXPECT_EQ(ShownChooser(), nullptr);
  std::filesystem::remove_all(dir);
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

// The file choosers of GTK titled so, shown or not, that are not destroyed.
std::vector<GtkWidget*> Choosers(const char* title) {
  std::vector<GtkWidget*> found;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    const char* t = GTK_IS_FILE_CHOOSER_DIALOG(l->data) ? gtk_window_get_title(GTK_WINDOW(l->data)) : nullptr;
    // GTK may still list a window that is being destroyed, so such windows are left out.
    if (t != nullptr && std::string(t) == title && !gtk_widget_in_destruction(GTK_WIDGET(l->data)))
      found.push_back(GTK_WIDGET(l->data));
  }
  g_list_free(all);
  return found;
}

// A closed dialog is hidden at once but outlives the passes right after
// its close (GTK's chooser may still be reading its folder); it goes
// later by itself.
TEST(GtkBackendTest, AClosedFileDialogIsHiddenAndStillThereOnThePassAfter) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  ResetFilePanelsForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  constexpr char kTitle[] = "Closed at once";
  RunLoop& loop = RunLoop::Current();
  bool shown = false;
  ScopedTimer close(loop, 20ms, 20ms, [&] {
    if (ShownChooser() == nullptr) return;
    // Tells a close made after the dialog was seen from one made by the time limit.
    shown = true;
    ModalRun::Abort();
  }, RunLoopMode::kModalPanel);
  ScopedTimer limit(loop, 60s, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
  OpenPanelSpec open;
  open.title = kTitle;
  open.directory = std::filesystem::temp_directory_path().string();
  EXPECT_FALSE(RunOpenPanel(open));
  close.Cancel();
  limit.Cancel();
  ASSERT_TRUE(shown);
  // The pass after the close, and everything GTK has ready then.
  loop.RunUntilIdle();
  // Runs what is ready without waiting and stops when nothing is left.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  const std::vector<GtkWidget*> left = Choosers(kTitle);
  // Still there although closed; the next two checks show that it is hidden.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(gtk_widget_get_visible(left[0]));
  EXPECT_EQ(ShownChooser(), nullptr);
  // Gone by itself (a bound only a hang reaches).
  for (int i = 0; i < 3000 && !Choosers(kTitle).empty(); ++i) loop.RunFor(20ms);
  // The loop above waits at most 3000 turns of 20 ms, one minute.
  EXPECT_TRUE(Choosers(kTitle).empty());
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

}  // namespace
}  // namespace platform::ui

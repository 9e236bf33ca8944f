#include "platform/base/testing/child_process.h"
#include "platform/ui/print_panel.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cerrno>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/modal.h"
#include "platform/ui/window_system.h"

namespace platform::ui {
namespace {

using qvx_testing::CommandOutput;

using namespace std::chrono_literals;

std::string TempFolder() {
  std::string dir = (std::filesystem::temp_directory_path() / "qvx-print-XXXXXX").string();
  return mkdtemp(dir.data()) ? dir : std::string();
}

// Three pages of 720 x 540 points, each a band and its number as text.
struct Pages {
  std::vector<int> drawn;
  PrintJobSpec Spec() {
    PrintJobSpec spec;
    spec.title = "Three pages";
    spec.page_count = 3;
    spec.page_size = {720, 540};
    spec.draw_page = [this](int page, gfx::Context& context) {
      drawn.push_back(page);
      context.SetFillColor(gfx::Color::FromRgba8(30, 60, 200));
      context.FillRect(gfx::Rect(0, 0, 720, 60));
      gfx::Font font;
      font.size = 24;
      context.DrawText("Page number " + std::to_string(page + 1), gfx::Point{72, 200}, font,
                       gfx::Color::FromRgba8(0, 0, 0));
    };
    return spec;
  }
};

// The checks of a PDF the three pages were printed to, by poppler's tools:
// three pages at 720 x 540 points, each with its own number as text, and
// no picture in it (drawn as vector).
void CheckThreePages(const std::string& pdf) {
  const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       720 x 540 pts"), std::string::npos) << info;
  for (int page = 1; page <= 3; ++page) {
    const std::string n = std::to_string(page);
    const std::string text = CommandOutput("pdftotext -f " + n + " -l " + n + " '" + pdf + "' -");
    EXPECT_NE(text.find("Page number " + n), std::string::npos) << page << ": " << text;
  }
  // The list's two heading lines and no image under them.
  const std::string images = CommandOutput("pdfimages -list '" + pdf + "'");
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
}

class PrintPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    ResetPrintPanelsForTesting();
    dir_ = TempFolder();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    ResetPrintPanelsForTesting();
    RunLoop::ResetForTesting();
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(PrintPanelTest, AnExportedJobIsItsPagesAtTheirSizeAsVector) {
  Pages pages;
  const std::string pdf = dir_ + "/out.pdf";
  ExportNextPrintForTesting(pdf);
  EXPECT_EQ(RunPrintPanel(pages.Spec()), PrintOutcome::kPrinted);
  EXPECT_EQ(pages.drawn, (std::vector<int>{0, 1, 2}));
  CheckThreePages(pdf);
  // The export was for one job: offscreen, the next has no dialog to show.
  pages.drawn.clear();
  EXPECT_EQ(RunPrintPanel(pages.Spec()), PrintOutcome::kCancelled);
  EXPECT_TRUE(pages.drawn.empty());
}

TEST_F(PrintPanelTest, AJobWithoutPagesOrAPageSizeOrADrawingFails) {
  struct Case {
    const char* what;
    int pages;
    gfx::Size size;
    bool draws;
  } cases[] = {
      {"no page", 0, {720, 540}, true},
      {"no width", 3, {0, 540}, true},
      {"no height", 3, {720, 0}, true},
      {"nothing to draw with", 3, {720, 540}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pages pages;
    PrintJobSpec spec = pages.Spec();
    spec.page_count = c.pages;
    spec.page_size = c.size;
    if (!c.draws) spec.draw_page = nullptr;
    const std::string pdf = dir_ + "/" + c.what + ".pdf";
    ExportNextPrintForTesting(pdf);
    EXPECT_EQ(RunPrintPanel(spec), PrintOutcome::kFailed);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    ResetPrintPanelsForTesting();
  }
}

// An export to a place that takes no file fails, saying why as the system
// says it, and leaves nothing there.
TEST_F(PrintPanelTest, AnExportThatCannotBeWrittenFailsWithTheSystemsReason) {
  const struct {
    std::string pdf;
    int error_number;
  } cases[] = {
      {dir_ + "/missing/out.pdf", ENOENT},
      {"/proc/out.pdf", ENOENT},
      {dir_ + "/" + std::string(300, 'n') + ".pdf", ENAMETOOLONG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pdf);
    Pages pages;
    ExportNextPrintForTesting(c.pdf);
    std::string failure;
    EXPECT_EQ(RunPrintPanel(pages.Spec(), &failure), PrintOutcome::kFailed);
    EXPECT_EQ(failure, "cannot create a file beside " + c.pdf + ": " + std::strerror(c.error_number));
    EXPECT_NE(access(c.pdf.c_str(), F_OK), 0);
    ResetPrintPanelsForTesting();
  }
  // What was there before a failed export is not the export's to remove.
  std::ofstream(dir_ + "/kept.txt") << "kept";
  Pages pages;
  ExportNextPrintForTesting(dir_ + "/missing/out.pdf");
  EXPECT_EQ(RunPrintPanel(pages.Spec()), PrintOutcome::kFailed);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/kept.txt"));
}

// The print dialog up now, or none.
GtkPrintUnixDialog* ShownPrintDialog() {
  GtkPrintUnixDialog* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_PRINT_UNIX_DIALOG(l->data);
  g_list_free(all);
  return found;
}

bool FileChooserShown() {
  bool found = false;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) found |= GTK_IS_FILE_CHOOSER(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data));
  g_list_free(all);
  return found;
}

// GTK's print dialog, not a file chooser: printed through its "Print to
// File" printer the job is the pages at their size; cancelled or aborted
// nothing is drawn and the dialog goes.
TEST(GtkPrintPanelTest, TheDialogPrintsToAFileAndCancelledOrAbortedPrintsNothing) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  ResetPrintPanelsForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  const std::string dir = TempFolder();
  ASSERT_FALSE(dir.empty());
  const std::string pdf = dir + "/printed.pdf";
  RunLoop& loop = RunLoop::Current();

  bool chooser = false;
  bool asked_for_file = false;
  std::string printer;
  ScopedTimer press(loop, 50ms, 50ms, [&] {
    GtkPrintUnixDialog* d = ShownPrintDialog();
    chooser |= FileChooserShown();
    if (d == nullptr) return;
    if (!asked_for_file) {
      // As a user picks "Print to File" and names the file.
      GtkPrintSettings* s = gtk_print_settings_new();
      gtk_print_settings_set_printer(s, "Print to File");
      gtk_print_settings_set(s, GTK_PRINT_SETTINGS_OUTPUT_URI, ("file://" + pdf).c_str());
      gtk_print_settings_set(s, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      gtk_print_unix_dialog_set_settings(d, s);
      g_object_unref(s);
      asked_for_file = true;
    }
    GtkPrinter* selected = gtk_print_unix_dialog_get_selected_printer(d);
    if (selected == nullptr) return;
    printer = gtk_printer_get_name(selected);
    if (printer == "Print to File") gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  }, RunLoopMode::kModalPanel);
  ScopedTimer limit(loop, 120s, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
  Pages pages;
  EXPECT_EQ(RunPrintPanel(pages.Spec()), PrintOutcome::kPrinted);
  press.Cancel();
  limit.Cancel();
  EXPECT_FALSE(chooser) << "a file chooser instead of the print dialog";
  EXPECT_EQ(printer, "Print to File");
  EXPECT_EQ(pages.drawn, (std::vector<int>{0, 1, 2}));
  CheckThreePages(pdf);
  EXPECT_EQ(ShownPrintDialog(), nullptr);

  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "aborted" : "cancelled");
    bool seen = false;
    ScopedTimer answer(loop, 50ms, 50ms, [&] {
      GtkPrintUnixDialog* d = ShownPrintDialog();
      if (d == nullptr) return;
      seen = true;
      if (abort) {
        ModalRun::Abort();
      } else {
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
      }
    }, RunLoopMode::kModalPanel);
    ScopedTimer bound(loop, 60s, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
    Pages none;
    EXPECT_EQ(RunPrintPanel(none.Spec()), PrintOutcome::kCancelled);
    answer.Cancel();
    bound.Cancel();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(none.drawn.empty());
    // Gone once GTK has had its turn.
    for (int i = 0; i < 1000 && ShownPrintDialog() != nullptr; ++i) loop.RunFor(10ms);
    EXPECT_EQ(ShownPrintDialog(), nullptr);
  }
  std::filesystem::remove_all(dir);
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

}  // namespace
}  // namespace platform::ui

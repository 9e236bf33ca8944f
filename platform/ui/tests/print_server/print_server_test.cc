// The print dialog against a private print server (its own configuration
// and spool folders, a loopback port, stopped by its pid) with one raw
// queue: the dialog lists the server's printer, and a print through it is
// the job the server spools, the pages at their size with their text. A
// process of its own: the dialog's print server is chosen once a process.
// A missing package fails the test by name.
#include <unistd.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/testing/child_process.h"
#include "platform/base/testing/private_print_server.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/modal.h"
#include "platform/ui/print_panel.h"
#include "platform/ui/window_system.h"

namespace platform::ui {
namespace {

using qvx_testing::CommandOutput;
using qvx_testing::RunToEnd;

using namespace std::chrono_literals;

constexpr char kQueue[] = "QvxTestPdf";

GtkPrintUnixDialog* ShownPrintDialog() {
  GtkPrintUnixDialog* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_PRINT_UNIX_DIALOG(l->data);
  g_list_free(all);
  return found;
}

class PrintServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
    const std::pair<const char*, const char*> needed[] = {
        {"/usr/sbin/cupsd", "cups-daemon"},
        {"/usr/sbin/lpadmin", "cups-client"},
    };
    for (const auto& [file, package] : needed)
      ASSERT_EQ(access(file, X_OK), 0) << "the Debian package " << package << " is not installed (no " << file << ")";
    // The queue's device is the null file: what it printed is the spooled
    // job, kept.
    qvx_testing::PrivatePrintServer::Options options;
    options.file_device = true;
    options.preserve_job_files = true;
    std::string error;
    ASSERT_TRUE(cups_.Start(options, &error)) << error;
    server_ = cups_.address();
    ASSERT_EQ(RunToEnd({"/usr/sbin/lpadmin", "-h", server_, "-p", kQueue, "-E", "-v", "file:///dev/null", "-m", "raw"}),
              0)
        << Log();
    setenv("CUPS_SERVER", server_.c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    RunLoop::ResetForTesting();
    ASSERT_TRUE(WindowSystem::UseGtk());
  }
  void TearDown() override {
    unsetenv("CUPS_SERVER");
    cups_.Stop();
    WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
  }
  std::string Log() { return cups_.Log(); }
  // The first job's document once the server has printed it, or "".
  std::string PrintedJob() {
    const std::string completed = CommandOutput("lpstat -h " + server_ + " -W completed -o " + kQueue);
    if (completed.find(std::string(kQueue) + "-1 ") == std::string::npos) return "";
    const std::string data = cups_.root() + "/spool/d00001-001";
    return std::filesystem::exists(data) ? data : "";
  }

  qvx_testing::PrivatePrintServer cups_;
  std::string server_;
};

TEST_F(PrintServerTest, TheDialogListsTheServersPrinterAndPrintsThePagesThroughIt) {
  RunLoop& loop = RunLoop::Current();
  bool asked = false;
  bool listed = false;
  ScopedTimer press(loop, 50ms, 50ms, [&] {
    GtkPrintUnixDialog* d = ShownPrintDialog();
    if (d == nullptr) return;
    if (!asked) {
      // As a user picks the printer in the list.
      GtkPrintSettings* s = gtk_print_settings_new();
      gtk_print_settings_set_printer(s, kQueue);
      gtk_print_unix_dialog_set_settings(d, s);
      g_object_unref(s);
      asked = true;
    }
    GtkPrinter* selected = gtk_print_unix_dialog_get_selected_printer(d);
    if (selected == nullptr || std::string(gtk_printer_get_name(selected)) != kQueue) return;
    listed = true;
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  }, RunLoopMode::kModalPanel);
  ScopedTimer limit(loop, 120s, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
  PrintJobSpec spec;
  spec.title = "Three pages";
  spec.page_count = 3;
  spec.page_size = {720, 540};
  spec.draw_page = [](int page, gfx::Context& context) {
    gfx::Font font;
    font.size = 24;
    context.DrawText("Page number " + std::to_string(page + 1), gfx::Point{72, 200}, font,
                     gfx::Color::FromRgba8(0, 0, 0));
  };
  EXPECT_EQ(RunPrintPanel(spec), PrintOutcome::kPrinted);
  press.Cancel();
  limit.Cancel();
  ASSERT_TRUE(listed) << "the server's printer was never in the dialog: " << Log();

  std::string job;
  // The server's own time; bounded.
  for (int i = 0; i < 600 && (job = PrintedJob()).empty(); ++i) loop.RunFor(100ms);
  ASSERT_FALSE(job.empty()) << "the server printed no job: " << Log();
  const std::string info = CommandOutput("pdfinfo '" + job + "'");
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       720 x 540 pts"), std::string::npos) << info;
  const std::string text = CommandOutput("pdftotext -f 2 -l 2 '" + job + "' -");
  EXPECT_NE(text.find("Page number 2"), std::string::npos) << text;
}

}  // namespace
}  // namespace platform::ui

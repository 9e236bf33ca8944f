// The print dialog against a private print server (its own configuration
// and spool folders, a loopback port, stopped by its pid) with one raw
// queue: the dialog lists the server's printer, and a print through it is
// the job the server spools, the pages at their size with their text. A
// process of its own: the dialog's print server is chosen once a process.
// A missing package fails the test by name.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/testing/child_process.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/modal.h"
#include "platform/ui/print_panel.h"
#include "platform/ui/window_system.h"

namespace platform::ui {
namespace {

using qvx_testing::CommandOutput;
using qvx_testing::Accepting;
using qvx_testing::Spawn;
using qvx_testing::RunToEnd;

using namespace std::chrono_literals;

constexpr char kQueue[] = "QvxTestPdf";

uint16_t FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  uint16_t port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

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
    // The server's own user must reach these folders: not under a private
    // TMPDIR.
    root_ = "/tmp/qvx-cups-XXXXXX";
    ASSERT_NE(mkdtemp(root_.data()), nullptr);
    chmod(root_.c_str(), 0755);
    for (const char* d : {"conf", "conf/ppd", "spool", "spool/tmp", "cache", "state", "log"})
      mkdir((root_ + "/" + d).c_str(), 0755);
    port_ = FreeLoopbackPort();
    ASSERT_NE(port_, 0);
    std::ofstream(root_ + "/conf/cupsd.conf") << "Listen 127.0.0.1:" << port_ << "\n"
                                             << "LogLevel warn\nWebInterface No\nBrowsing Off\n"
                                                "DefaultAuthType None\nPreserveJobFiles Yes\n"
                                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                                "    Allow all\n  </Limit>\n</Policy>\n";
    // The queue's device is the null file: what it printed is the spooled
    // job, kept.
    std::ofstream(root_ + "/conf/cups-files.conf")
        << "ServerRoot " << root_ << "/conf\nRequestRoot " << root_ << "/spool\nTempDir " << root_
        << "/spool/tmp\nCacheDir " << root_ << "/cache\nStateDir " << root_ << "/state\nAccessLog " << root_
        << "/log/access_log\nErrorLog " << root_ << "/log/error_log\nPageLog " << root_ << "/log/page_log\n"
        << "FileDevice Yes\n";
    cupsd_ = Spawn({"/usr/sbin/cupsd", "-f", "-c", root_ + "/conf/cupsd.conf", "-s", root_ + "/conf/cups-files.conf"});
    ASSERT_NE(cupsd_, 0);
    // An outside process: waited for until it takes connections or ends,
    // with a limit only a hang reaches.
    const auto limit = std::chrono::steady_clock::now() + 120s;
    while (!Accepting(port_) && waitpid(cupsd_, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(Accepting(port_)) << "the private print server did not start: " << Log();
    server_ = "127.0.0.1:" + std::to_string(port_);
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
    if (cupsd_) {
      kill(cupsd_, SIGTERM);  // the server this test started, by its pid
      waitpid(cupsd_, nullptr, 0);
    }
    std::error_code ignored;
    if (root_.size() > 5) std::filesystem::remove_all(root_, ignored);
    WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
  }
  std::string Log() {
    std::ifstream in(root_ + "/log/error_log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The first job's document once the server has printed it, or "".
  std::string PrintedJob() {
    const std::string completed = CommandOutput("lpstat -h " + server_ + " -W completed -o " + kQueue);
    if (completed.find(std::string(kQueue) + "-1 ") == std::string::npos) return "";
    const std::string data = root_ + "/spool/d00001-001";
    return std::filesystem::exists(data) ? data : "";
  }

  std::string root_;
  std::string server_;
  uint16_t port_ = 0;
  pid_t cupsd_ = 0;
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

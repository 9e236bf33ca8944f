// The shown document printed through the print-to-PDF road: the
// exporter's pages go to the virtual printer's queue, and the job its
// listener takes is the file the user chose.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <cerrno>

#include <sys/wait.h>
#include <mutex>
#include <string>
#include <vector>

#include "documentshare/pdui/pd_print_job.h"
#include "documentshare/pdui/pd_virtual_printer.h"
#include "documentshare/pdui/tests/loopback_port.h"
#include "documentshare/pdui/tests/pdui_fixture.h"
#include "documentshare/pdui/tests/print_end_watch.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "platform/gfx/pdf.h"
#include "platform/print/print_system.h"
#include "platform/ui/modal.h"
#include "platform/ui/file_panel.h"
#include "platform/ui/print_panel.h"

namespace pdui_test {
namespace {

using namespace std::chrono_literals;

// A print server as far as the road needs one: it takes the job and, once
// the listener listens, sends the file to it as its socket backend would.
// refuse: the server turns the job down.
class LoopbackPrintSystem : public platform::print::FakePrintSystem {
 public:
  explicit LoopbackPrintSystem(uint16_t port) : port_(port) {}
  void Listening() {
    std::lock_guard lock(mutex_);
    listening_ = true;
    changed_.notify_all();
  }
  int PrintFile(const std::string& printer, const std::string& path, const std::string& title) override {
    const int job = FakePrintSystem::PrintFile(printer, path, title);
    if (refuse) return 0;
    {
      std::unique_lock lock(mutex_);
      if (!changed_.wait_for(lock, 30s, [&] { return listening_; })) return 0;
    }
    std::vector<uint8_t> bytes;
    if (!platform::ReadFile(path, CAEPrintFile::kMaxJobBytes, bytes)) return 0;
    delivered = bytes;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port_);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    for (size_t off = 0; ok && off < bytes.size();) {
      const ssize_t n = send(s, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
      ok = n > 0;
      off += ok ? static_cast<size_t>(n) : 0;
    }
    close(s);
    return ok ? job : 0;
  }
  bool refuse = false;
  std::vector<uint8_t> delivered;  // what reached the listener

 private:
  uint16_t port_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool listening_ = false;
};

class ShownDocumentPrintTest : public PduiTest {
 protected:
  void SetUp() override {
    PduiTest::SetUp();
    platform::ui::ResetAlertsForTesting();
    platform::ui::ResetFilePanelsForTesting();
    platform::ui::ResetPrintPanelsForTesting();
    dir_ = (std::filesystem::temp_directory_path() / "qvx-shownpdf-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    const char* app = std::getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    platform::paths::SetApplicationFolderForTesting(app);
    StartLive(&sink_);
    // The engine saves the shown document: here the sample presentation.
    engine_->answers["GetCurrentDocID"] = 3;
    engine_->answers["GetPageCount"] = 11;
    engine_->answers["SaveAsForPDF"] = 1;
    const std::string stored = std::string(app) + "/samples/presentation.hmf";
    engine_->write_pdf_pages = [stored](const std::string& folder) {
      std::filesystem::copy_file(stored, folder + "/Shown.hmf");
    };
    port_ = pdui_test::FreeLoopbackPort();
    printer_ = std::make_unique<LoopbackPrintSystem>(port_);
    printer_->jobs = {1, 0};
    platform::print::PrintSystem::SetForTesting(printer_.get());
    CAEPrintFile::ListenerOptions options;
    options.port = port_;
    options.printerDescription = std::string(QVX_PDUI_SOURCE_DIR) + "/resources/Tandor_PDF_Printer.ppd";
    options.onListening = [this] { printer_->Listening(); };
    Bundle()->SetShownPrintOptionsForTesting(options);
    ends_ = std::make_unique<PrintEndWatch>();
  }
  void TearDown() override {
    ends_.reset();
    PduiTest::TearDown();
    platform::print::PrintSystem::SetForTesting(nullptr);
    platform::ui::ResetAlertsForTesting();
    platform::ui::ResetFilePanelsForTesting();
    platform::ui::ResetPrintPanelsForTesting();
    platform::paths::SetApplicationFolderForTesting("");
    std::filesystem::remove_all(dir_);
  }
  static void Answer(const std::string& path) {
    platform::ui::ScriptedFilePanelStep step;
    step.answer = platform::ui::FilePanelAnswer{{path}, {}};
    platform::ui::ScriptFilePanelForTesting(step);
  }
  // Until the listener has ended and its end has run on the loop. The end
  // reaches this test's observer and the player's on the listener's thread,
  // in turn: the loop is run until the player's task has come and gone.
  bool WaitForPrintEnd() {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (Bundle()->IsPrintingShownDocument() && std::chrono::steady_clock::now() < deadline) {
      ends_->WaitFor(1, 10ms);
      platform::RunLoop::Current().RunFor(1ms);
    }
    return ends_->seen() > 0 && !Bundle()->IsPrintingShownDocument();
  }
  static std::string LastAlert() {
    const auto& alerts = platform::ui::ShownAlertsForTesting();
    return alerts.empty() ? std::string() : alerts.back().message;
  }
  int Requests(uint16_t operation) const {
    int n = 0;
    for (const platform::print::IppRequest& r : printer_->sent) n += r.operation == operation;
    return n;
  }

  SinkFake sink_;
  std::string dir_;
  uint16_t port_ = 0;
  std::unique_ptr<LoopbackPrintSystem> printer_;
  std::unique_ptr<PrintEndWatch> ends_;
};

TEST_F(ShownDocumentPrintTest, ThroughTheQueueTheJobTheListenerTookIsTheFile) {
  const std::string pdf = dir_ + "/Printed.pdf";
  Answer(pdf);
  Bundle()->PrintShownDocument();
  ASSERT_TRUE(Bundle()->IsPrintingShownDocument());
  EXPECT_EQ(Requests(platform::print::kOpAddModifyPrinter), 3);  // the queue, installed for the job
  // One print at a time: a second asks for nothing.
  Answer(dir_ + "/Second.pdf");
  Bundle()->PrintShownDocument();
  ASSERT_TRUE(WaitForPrintEnd());
  ASSERT_EQ(printer_->printed.size(), 1u);
  EXPECT_EQ(printer_->printed[0].rfind(std::string(kTandorPDFPrinterName) + " ", 0), 0u) << printer_->printed[0];
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadFile(pdf, platform::gfx::PdfDocument::kMaxBytes, bytes));
  EXPECT_EQ(bytes, printer_->delivered);  // the queue passes PDF through unchanged
  const auto doc = platform::gfx::PdfDocument::FromData(bytes);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->page_count(), 11);
  EXPECT_EQ(doc->PageSize(0).width, 720);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/Second.pdf"));
  EXPECT_EQ(Requests(platform::print::kOpDeletePrinter), 1);  // and removed after it
  EXPECT_TRUE(platform::ui::ShownAlertsForTesting().empty());
}

TEST_F(ShownDocumentPrintTest, WhatFailsIsReportedAndWritesNothing) {
  struct Case {
    const char* name;
    bool engineSaves;
    bool exporter;
    bool serverTakesJob;
    const char* alert;
  };
  const Case cases[] = {
      {"the engine cannot save", false, true, true, "The document could not be printed."},
      {"no exporter", true, false, true, "The PDF file could not be made."},
      {"the server refuses the job", true, true, false, "The document could not be printed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ui::ResetAlertsForTesting();
    engine_->answers["SaveAsForPDF"] = c.engineSaves ? 1 : 0;
    if (!c.exporter) platform::paths::SetApplicationFolderForTesting(dir_);
    printer_->refuse = !c.serverTakesJob;
    const std::string pdf = dir_ + "/" + c.name + ".pdf";
    Answer(pdf);
    Bundle()->PrintShownDocument();
    EXPECT_FALSE(Bundle()->IsPrintingShownDocument());
    EXPECT_EQ(LastAlert(), c.alert);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    platform::paths::SetApplicationFolderForTesting(std::getenv("QVX_APP_DIR"));
  }
}

// Through the print dialog: the exporter's pages are the print, at their
// size, and no print server is asked; what fails is said and prints nothing.
TEST_F(ShownDocumentPrintTest, InThePrintDialogTheExportersPagesArePrinted) {
  const std::string pdf = dir_ + "/Dialog.pdf";
  platform::ui::ExportNextPrintForTesting(pdf);
  Bundle()->PrintShownDocumentInDialog();
  EXPECT_FALSE(Bundle()->IsPrintingShownDocument());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadFile(pdf, platform::gfx::PdfDocument::kMaxBytes, bytes));
  const auto doc = platform::gfx::PdfDocument::FromData(bytes);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->page_count(), 11);
  EXPECT_EQ(doc->PageSize(4).width, 720);
  EXPECT_EQ(doc->PageSize(4).height, 540);
  EXPECT_TRUE(printer_->printed.empty());
  EXPECT_TRUE(printer_->sent.empty());
  EXPECT_TRUE(platform::ui::ShownAlertsForTesting().empty());

  struct Case {
    const char* name;
    bool engineSaves;
    bool exporter;
    const char* alert;
  };
  const Case cases[] = {
      {"the engine cannot save", false, true, "The document could not be printed."},
      {"no exporter", true, false, "The PDF file could not be made."},
  };
  // To a file in a folder that is not there: why, in a user's words.
  const std::string missing = dir_ + "/missing/Dialog.pdf";
  platform::ui::ExportNextPrintForTesting(missing);
  Bundle()->PrintShownDocumentInDialog();
  EXPECT_EQ(LastAlert(), "The document could not be printed: the folder " + dir_ + "/missing does not exist.");
  EXPECT_FALSE(std::filesystem::exists(missing));
  platform::ui::ResetPrintPanelsForTesting();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ui::ResetAlertsForTesting();
    engine_->answers["SaveAsForPDF"] = c.engineSaves ? 1 : 0;
    if (!c.exporter) platform::paths::SetApplicationFolderForTesting(dir_);
    const std::string failed = dir_ + "/" + c.name + ".pdf";
    platform::ui::ExportNextPrintForTesting(failed);
    Bundle()->PrintShownDocumentInDialog();
    EXPECT_FALSE(Bundle()->IsPrintingShownDocument());
    EXPECT_EQ(LastAlert(), c.alert);
    EXPECT_FALSE(std::filesystem::exists(failed));
    platform::ui::ResetPrintPanelsForTesting();
    platform::paths::SetApplicationFolderForTesting(std::getenv("QVX_APP_DIR"));
  }
}

// Save as PDF and Print to a place that cannot be written: an alert says
// so and why in a user's words, and no exporter is started (the player's
// only child).
TEST_F(ShownDocumentPrintTest, APlaceThatCannotBeWrittenIsSaidInAnAlert) {
  const struct {
    const char* what;
    void (CPDBundle::*run)();
    const char* alert;
  } actions[] = {
      {"save", &CPDBundle::SaveShownDocumentAsPDF, "The PDF file could not be saved: "},
      {"print", &CPDBundle::PrintShownDocument, "The document could not be printed: "},
  };
  std::vector<std::pair<std::string, std::string>> places = {
      // procfs takes no new file, though the folder is there.
      {"/proc/x.pdf", "the system does not let files be made in /proc"},
      {dir_ + "/missing/x.pdf", "the folder " + dir_ + "/missing does not exist"},
      {dir_ + "/" + std::string(300, 'n') + ".pdf", "the name is too long"},
  };
  // Root writes in any folder.
  if (geteuid() != 0) {
    std::filesystem::create_directory(dir_ + "/locked");
    ASSERT_EQ(chmod((dir_ + "/locked").c_str(), 0500), 0);
    places.emplace_back(dir_ + "/locked/x.pdf", "you are not allowed to write in " + dir_ + "/locked");
  }
  for (const auto& [pdf, words] : places) {
    for (const auto& a : actions) {
      SCOPED_TRACE(std::string(a.what) + " to " + pdf);
      platform::ui::ResetAlertsForTesting();
      Answer(pdf);
      (Bundle()->*a.run)();
      EXPECT_EQ(LastAlert(), a.alert + words + ".");
      EXPECT_FALSE(Bundle()->IsPrintingShownDocument());
      EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    }
  }
  EXPECT_TRUE(printer_->sent.empty());
}

// A disk that fills while the PDF is written: the alert says so, and
// nothing is left at the place chosen or beside it. The print writes the
// file itself; the save's exporter, a program of its own, tells why it
// failed on its way out.
TEST_F(ShownDocumentPrintTest, AFullDiskIsSaidInAnAlertAndLeavesNoFile) {
  const std::string pdf = dir_ + "/Full.pdf";
  Answer(pdf);
  platform::FailNextAtomicWriteForTesting(ENOSPC);
  Bundle()->PrintShownDocument();
  ASSERT_TRUE(WaitForPrintEnd());
  EXPECT_EQ(LastAlert(), "The document could not be printed: the disk is full.");
  EXPECT_TRUE(std::filesystem::is_empty(dir_));

  platform::ui::ResetAlertsForTesting();
  const std::string app = dir_ + "/app";
  ASSERT_TRUE(std::filesystem::create_directory(app));
  std::ofstream(app + "/pdfexporter") << "#!/bin/sh\necho \"pdfexporter: cannot write $2: " << std::strerror(ENOSPC)
                                      << "\" >&2\nexit 1\n";
  ASSERT_EQ(chmod((app + "/pdfexporter").c_str(), 0700), 0);
  platform::paths::SetApplicationFolderForTesting(app);
  Answer(pdf);
  Bundle()->SaveShownDocumentAsPDF();
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (platform::ui::ShownAlertsForTesting().empty() && std::chrono::steady_clock::now() < deadline) {
    platform::RunLoop::Current().RunFor(10ms);
  }
  EXPECT_EQ(LastAlert(), "The PDF file could not be saved: the disk is full.");
  EXPECT_FALSE(std::filesystem::exists(pdf));
  platform::paths::SetApplicationFolderForTesting(std::getenv("QVX_APP_DIR"));
}

// On a disk really full (a small tmpfs, filled, mounted in a mount
// namespace of a run of this test of its own): the print dialog's file,
// the print through the queue and the save through the exporter each say
// "the disk is full" and leave no file; on a read-only one each says so.
// Skipped where no mount namespace can be had.
TEST_F(ShownDocumentPrintTest, OnAFullOrReadOnlyTmpfsEachWriteSaysWhy) {
  if (std::getenv("QVX_PDUI_FULL_DISK") == nullptr) {
    if (access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "no unshare";
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(n, 0);
    self.resize(static_cast<size_t>(n));
    // Whether this process may make a mount namespace at all.
    std::vector<std::string> probe = {"/usr/bin/unshare", "-m", "/bin/true"};
    std::vector<std::string> args = {"/usr/bin/unshare", "-m", "--propagation", "private", self,
                                     "--gtest_filter=ShownDocumentPrintTest.OnAFullOrReadOnlyTmpfsEachWriteSaysWhy"};
    const auto run = [](std::vector<std::string> argv, bool inner) {
      std::vector<char*> a;
      for (std::string& s : argv) a.push_back(s.data());
      a.push_back(nullptr);
      std::vector<std::string> env;
      for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
      if (inner) env.emplace_back("QVX_PDUI_FULL_DISK=1");
      std::vector<char*> e;
      for (std::string& v : env) e.push_back(v.data());
      e.push_back(nullptr);
      pid_t pid = 0;
      if (posix_spawn(&pid, a[0], nullptr, nullptr, a.data(), e.data()) != 0) return -1;
      int status = 0;
      if (waitpid(pid, &status, 0) != pid) return -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    if (run(probe, false) != 0) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(run(args, true), 0);
    return;
  }
  const std::string full = dir_ + "/full";
  ASSERT_TRUE(std::filesystem::create_directory(full));
  ASSERT_EQ(mount("none", full.c_str(), "tmpfs", 0, "size=256k"), 0) << std::strerror(errno);
  {
    // Filled to the last block: a new file can be made, not written.
    std::ofstream fill(full + "/fill", std::ios::binary);
    const std::vector<char> block(4096);
    while (fill.write(block.data(), block.size())) {
    }
  }
  struct statvfs st {};
  ASSERT_EQ(statvfs(full.c_str(), &st), 0);
  ASSERT_EQ(st.f_bavail, 0u);

  platform::ui::ExportNextPrintForTesting(full + "/dialog.pdf");
  Bundle()->PrintShownDocumentInDialog();
  EXPECT_EQ(LastAlert(), "The document could not be printed: the disk is full.");
  EXPECT_FALSE(std::filesystem::exists(full + "/dialog.pdf"));

  platform::ui::ResetAlertsForTesting();
  Answer(full + "/queue.pdf");
  Bundle()->PrintShownDocument();
  ASSERT_TRUE(WaitForPrintEnd());
  EXPECT_EQ(LastAlert(), "The document could not be printed: the disk is full.");
  EXPECT_FALSE(std::filesystem::exists(full + "/queue.pdf"));

  platform::ui::ResetAlertsForTesting();
  Answer(full + "/saved.pdf");
  Bundle()->SaveShownDocumentAsPDF();
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (platform::ui::ShownAlertsForTesting().empty() && std::chrono::steady_clock::now() < deadline) {
    platform::RunLoop::Current().RunFor(10ms);
  }
  EXPECT_EQ(LastAlert(), "The PDF file could not be saved: the disk is full.");
  EXPECT_FALSE(std::filesystem::exists(full + "/saved.pdf"));
  // Nothing beside them either: only the filling.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(full)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"fill"});
  umount(full.c_str());

  // A read-only disk, which even root cannot write.
  const std::string locked = dir_ + "/locked";
  ASSERT_TRUE(std::filesystem::create_directory(locked));
  ASSERT_EQ(mount("none", locked.c_str(), "tmpfs", MS_RDONLY, "size=64k"), 0) << std::strerror(errno);
  const std::string words = "the disk of " + locked + " can only be read.";
  platform::ui::ResetAlertsForTesting();
  platform::ui::ExportNextPrintForTesting(locked + "/dialog.pdf");
  Bundle()->PrintShownDocumentInDialog();
  EXPECT_EQ(LastAlert(), "The document could not be printed: " + words);
  Answer(locked + "/saved.pdf");
  Bundle()->SaveShownDocumentAsPDF();
  EXPECT_EQ(LastAlert(), "The PDF file could not be saved: " + words);
  Answer(locked + "/queue.pdf");
  Bundle()->PrintShownDocument();
  EXPECT_EQ(LastAlert(), "The document could not be printed: " + words);
  EXPECT_TRUE(std::filesystem::is_empty(locked));
  umount(locked.c_str());
}

// Before a document is shared (no shown document, or one without a page)
// print and save ask for no file and write nothing: an alert says why.
TEST_F(ShownDocumentPrintTest, WithNothingSharedYetAnAlertSaysNothingWasWritten) {
  struct Case {
    const char* name;
    int shown;
    int pages;
  } cases[] = {{"no shown document", 0, 0}, {"a shown document without a page", 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_->answers["GetCurrentDocID"] = c.shown;
    engine_->answers["GetPageCount"] = c.pages;
    const std::string pdf = dir_ + "/Nothing.pdf";
    const struct {
      const char* what;
      void (CPDBundle::*run)();
      const char* alert;
    } actions[] = {
        {"save", &CPDBundle::SaveShownDocumentAsPDF,
         "Nothing was saved: no document has been shared yet at this point of the recording."},
        {"print", &CPDBundle::PrintShownDocument,
         "Nothing was printed: no document has been shared yet at this point of the recording."},
        {"print in the dialog", &CPDBundle::PrintShownDocumentInDialog,
         "Nothing was printed: no document has been shared yet at this point of the recording."},
    };
    for (const auto& a : actions) {
      SCOPED_TRACE(a.what);
      platform::ui::ResetAlertsForTesting();
      platform::ui::ResetFilePanelsForTesting();
      Answer(pdf);
      platform::ui::ExportNextPrintForTesting(pdf);
      (Bundle()->*a.run)();
      EXPECT_EQ(LastAlert(), a.alert);
      EXPECT_FALSE(Bundle()->IsPrintingShownDocument());
      EXPECT_FALSE(platform::ui::IsFilePanelShowing());
      platform::ui::ResetPrintPanelsForTesting();
    }
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(printer_->sent.empty());
  }
}

}  // namespace
}  // namespace pdui_test

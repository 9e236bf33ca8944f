/*
 * Drives the issue reporter's dialog from opening to sending, saving or failing, with scripted
 * button presses and file panels in place of a user. A dialog test fills a temporary log folder,
 * points the shared controller at it, queues its answers with Press, calls showWindow and then
 * lets Settle run the queued work. The command for the mail program is recorded instead of
 * started, so its arguments can be compared. Controller, alerts, file panels and application
 * folder are process-wide state, hence the resets around each fixture test. The last tests need no
 * dialog: error classes, an empty attachment list and the functions exported by the built bundle.
 */
#include "companion/issuereporter/issue_reporter.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/base/bundle.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/ui/file_panel.h"
#include "platform/ui/modal.h"

namespace fs = std::filesystem;

namespace {

// Gives the entry names as a set, so the order of entries and repeated names go unnoticed. A file
// that does not open as a zip gives an empty set, which makes a comparison with expected names
// fail.
std::set<std::string> ZipNames(const std::string& path) {
  std::set<std::string> out;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  if (archive_read_open_filename(a, path.c_str(), 1 << 16) == ARCHIVE_OK) {
    archive_entry* e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) out.insert(archive_entry_pathname(e));
  }
  archive_read_free(a);
  return out;
}

const char* const kBody =
    "If a support representative asks you to send a log file, enter information about your problem here, and then "
    "send this email message with the attached log files to the support email address you have been given.";
const char* const kPrompt = "Your log report has been generated. Do you want to send it now or save it for later?";

class IssueReporterTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's inside pattern itself, so dir_ can be taken only after the call. The
  // resets come before the test body because scripted answers or a controller left by another test
  // would change what the dialog does.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "issue_reporter_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "logs");
    fs::create_directories(dir_ / "private");
    platform::ui::ResetAlertsForTesting();
    platform::ui::ResetFilePanelsForTesting();
    ResetIssueReporterForTesting();
  }
  // The controller goes first, while the folders it points to and the fixture captured by its
  // starter still exist. The folder is removed last.
  void TearDown() override {
    ResetIssueReporterForTesting();
    platform::ui::ResetAlertsForTesting();
    platform::ui::ResetFilePanelsForTesting();
    platform::paths::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    fs::remove_all(dir_);
  }
  // Two dated meeting logs, one dated gpc log and the undated tndgpc.ykt. The January 2027 name
  // sorts before the December 2026 one as text, so only a comparison by date picks the right
  // meeting log.
  void Logs() {
    std::ofstream(dir_ / "logs" / "tndtra_12172026_194500.ykt") << "a";
    std::ofstream(dir_ / "logs" / "tndtra_01052027_080000.ykt") << "b";
    std::ofstream(dir_ / "logs" / "tndtra_gpc_12182026_101010.ykt") << "c";
    std::ofstream(dir_ / "logs" / "tndgpc.ykt") << "d";
  }
  // Sets up the shared instance and must be called again after ResetIssueReporterForTesting,
  // because folders and starter are set here. The starter reads starterWorks when it is called,
  // not when it is installed, and records the command even when it reports failure.
  IssueReporterWindowController& Controller() {
    IssueReporterWindowController& c = SharedIssueReporterController();
    c.logCollector().setLogFolderPath((dir_ / "logs").string());
    c.workspace().setZipFolderForTesting((dir_ / "private").string());
    c.workspace().setStarter([this](const std::vector<std::string>& argv) {
      started.push_back(argv);
      return starterWorks;
    });
    return c;
  }
  // Runs the dialog, the zip step and what follows until nothing is left.
  void Settle(IssueReporterWindowController& c) {
    // Closing the dialog can start a zip, and the finished zip can queue the next dialog, so both
    // are drained in turn. Twenty rounds is a fixed bound well above the few steps these tests
    // script.
    for (int i = 0; i < 20; ++i) {
      platform::RunLoop::Main().RunUntilIdle();
      c.workspace().waitForZipForTesting();
    }
    platform::RunLoop::Main().RunUntilIdle();
  }
  // Queues the answer for one alert; answers are used in the order queued, so there must be one
  // Press for each alert expected. Buttons count from 1 in the order shown: in the main dialog 1
  // is Send Report, 2 Save and 3 Close.
  static void Press(int button, std::function<void()> during = nullptr) {
    platform::ui::ScriptAlertForTesting(platform::ui::ScriptedAlertStep{{button, false}, platform::Duration(0), during});
  }
  fs::path dir_;
  std::vector<std::vector<std::string>> started;
  bool starterWorks = true;
};

TEST_F(IssueReporterTest, WithoutLanguageTheDialogShowsTheEnglishKeys) {
  auto& c = Controller();
  EXPECT_EQ(c.windowTitle(), "Issue Reporter");
  EXPECT_EQ(c.saveTitle(), "Save");
  EXPECT_EQ(c.sendReportTitle(), "Send Report");
  EXPECT_EQ(c.promptText(), kPrompt);
}

TEST_F(IssueReporterTest, SendReportHandsSubjectBodyAndArchiveToTheMailProgram) {
  Logs();
  TndClientVersionKeeper::sharedInstance().setClientVersion("33.1.2");
  auto& c = Controller();
  Press(1);  // Send Report
  c.showWindow();
  Settle(c);
  ASSERT_EQ(started.size(), 1u);
  const std::string archive = (dir_ / "private" / "Log.zip").string();
  // The whole command is compared, so a new option or another order fails here. No recipient
  // argument appears, in line with the empty recipient checked below.
  EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-email", "--utf8", "--subject",
                                                  "Problem report: Tandor Forum Room (version 33.1.2)", "--body",
                                                  kBody, "--attach", archive}));
  // The archive stays for the mail program, holding the three latest logs.
  EXPECT_EQ(ZipNames(archive), (std::set<std::string>{"tndtra_01052027_080000.ykt", "tndgpc.ykt",
                                                       "tndtra_gpc_12182026_101010.ykt"}));
  EXPECT_FALSE(c.isWindowOpen());
  EXPECT_EQ(c.reportMail().recipient, "");
  // The mail counts the three logs, while the mail program receives the single archive made from
  // them.
  EXPECT_EQ(c.reportMail().attachments.size(), 3u);
  EXPECT_EQ(platform::ui::ShownAlertsForTesting().size(), 1u);
  EXPECT_EQ(platform::ui::ShownAlertsForTesting()[0].buttons,
            (std::vector<std::string>{"Send Report", "Save", "Close"}));

  // The next report replaces the archive: only its own files are in it.
  fs::remove(dir_ / "logs" / "tndgpc.ykt");
  // With both gpc logs gone, only the two meeting logs remain and just the later one is zipped.
  // Two of the three kinds then have no file, which must not stop the report.
  fs::remove(dir_ / "logs" / "tndtra_gpc_12182026_101010.ykt");
  ResetIssueReporterForTesting();
  auto& again = Controller();
  Press(1);
  again.showWindow();
  Settle(again);
  EXPECT_EQ(ZipNames(archive), (std::set<std::string>{"tndtra_01052027_080000.ykt"}));
}

TEST_F(IssueReporterTest, GalaRoomHostGetsItsTitle) {
  // The folder is never created: the title follows from the path alone. It is worked out on each
  // call, as the second folder below changes the answer of the same controller.
  platform::paths::SetApplicationFolderForTesting((dir_ / "Gala Room.app").string());
  TndClientVersionKeeper::sharedInstance().setClientVersion("33.1.2");
  auto& c = Controller();
  EXPECT_EQ(c.getMeetingTitle(), "Gala Room");
  c.generateReportMail();
  EXPECT_EQ(c.reportMail().mailTitle, "Problem report: Tandor Gala Room (version 33.1.2)");
  platform::paths::SetApplicationFolderForTesting((dir_ / "Other.app").string());
  EXPECT_EQ(c.getMeetingTitle(), "Forum Room");
}

// A failed send does not close the dialog; it comes back with the error as its message. That is
// why two answers are queued, and a missing second one would leave the dialog without its Close.
TEST_F(IssueReporterTest, NoLogsShowsTheFailureInThePromptUntilClosed) {
  auto& c = Controller();
  Press(1);  // Send Report: nothing to zip
  Press(3);  // the dialog again, with the failure; Close
  c.showWindow();
  Settle(c);
  ASSERT_EQ(platform::ui::ShownAlertsForTesting().size(), 2u);
  EXPECT_EQ(platform::ui::ShownAlertsForTesting()[1].message, "Zip file is not exist.");
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(c.isWindowOpen());
  EXPECT_FALSE(c.showError());
  EXPECT_EQ(c.promptText(), kPrompt);  // the next opening starts clean
}

TEST_F(IssueReporterTest, MailProgramThatCannotStartIsReported) {
  Logs();
  // The logs exist, so zipping succeeds and the failure comes from the starter alone.
  starterWorks = false;
  auto& c = Controller();
  Press(1);
  Press(3);
  c.showWindow();
  Settle(c);
  ASSERT_EQ(platform::ui::ShownAlertsForTesting().size(), 2u);
  EXPECT_EQ(platform::ui::ShownAlertsForTesting()[1].message, "The mail program could not be started.");
}

TEST_F(IssueReporterTest, SaveMovesTheArchiveToTheChosenFile) {
  Logs();
  auto& c = Controller();
  const std::string target = (dir_ / "saved.zip").string();
  // The target already exists, so the save must replace it. The old text is no zip, so ZipNames
  // would return no names if it were still there.
  std::ofstream(target) << "an older file";
  Press(2);  // Save
  platform::ui::SavePanelSpec seen;
  platform::ui::ScriptFilePanelForTesting({platform::ui::FilePanelAnswer{{target}, {}}, platform::Duration(0), nullptr});
  c.showWindow();
  Settle(c);
  EXPECT_EQ(ZipNames(target).size(), 3u);
  // The archive is moved, not copied: nothing stays behind in the private folder.
  EXPECT_FALSE(fs::exists(dir_ / "private" / "Log.zip"));
  EXPECT_FALSE(c.isWindowOpen());
  EXPECT_EQ(c.saveURL(), target);
}

TEST_F(IssueReporterTest, ReadOnlyTargetShowsTheWarningThenTheSavePanel) {
  Logs();
  platform::paths::SetApplicationFolderForTesting((dir_ / "Gala Room.app").string());
  std::string target;
  // Root is not held back by permission bits, so a read-only folder would not refuse the file and
  // another place is needed.
  if (::geteuid() == 0) {
    target = "/sys/qvx-issue-report.zip";  // nobody may create files here
  } else {
    // Mode 0500 lets the owner list and enter the folder but not create a file in it.
    fs::create_directories(dir_ / "ro");
    ::chmod((dir_ / "ro").c_str(), 0500);
    target = (dir_ / "ro" / "log.zip").string();
  }
  auto& c = Controller();
  int panels = 0;
  Press(2);  // Save
  platform::ui::ScriptFilePanelForTesting(
      {platform::ui::FilePanelAnswer{{target}, {}}, platform::Duration(0), [&] { ++panels; }});
  Press(1);  // the warning's OK
  platform::ui::ScriptFilePanelForTesting({std::nullopt, platform::Duration(0), [&] { ++panels; }});  // cancelled
  Press(3);  // the dialog as it was: Close
  c.showWindow();
  Settle(c);
  EXPECT_EQ(panels, 2);
  const auto& alerts = platform::ui::ShownAlertsForTesting();
  // Main dialog, warning, main dialog again. The last one carries the normal prompt, so a refused
  // save followed by a cancelled panel leaves no error text.
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[1].title, "Gala Room");
  EXPECT_EQ(alerts[1].message, "You don't have permission to save this file!");
  EXPECT_EQ(alerts[1].buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(alerts[2].message, kPrompt);
  EXPECT_FALSE(fs::exists(target));
  ::chmod((dir_ / "ro").c_str(), 0700);
}

TEST(IssueReporterErrors, WriteErrors) {
  // Refused access, a read-only file system and a full disk or quota count as write errors. A
  // missing path, a folder as target, an I/O error and 0 do not.
  for (int e : {EACCES, EPERM, EROFS, ENOSPC, EDQUOT}) EXPECT_TRUE(IssueReporterWindowController::isWriteError(e));
  for (int e : {ENOENT, EISDIR, EIO, 0}) EXPECT_FALSE(IssueReporterWindowController::isWriteError(e));
}

TEST(IssueReporterWorkspaceTest, EmptyListZipsNothing) {
  IssueReporterWorkspace w;
  bool called = false;
  // The false return is the only signal: the callback is not run, not even later from the run
  // loop, so a caller must not wait for it.
  EXPECT_FALSE(w.zipAttachmentFiles({}, [&](int) { called = true; }));
  platform::RunLoop::Main().RunUntilIdle();
  EXPECT_FALSE(called);
}

}  // namespace

namespace {

TEST(IssueReporterBundle, ExportsItsThreeFunctionsByName) {
  // The folder of the built application comes from the environment; without it the test fails
  // rather than being skipped.
  const char* app = std::getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  auto bundle = platform::Bundle::OpenNamed(app, "issuereporter");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->Identifier(), kIssueReporterBundleIdentifier);
  ASSERT_TRUE(bundle->KeepLoaded());
  auto setVersion = bundle->GetFunctionAs<void (*)(const char*)>("SetTndClientVersion");
  auto setLanguage = bundle->GetFunctionAs<void (*)(const char*)>("SetTndClientLanguage");
  auto show = bundle->GetFunctionAs<void (*)()>("ShowIssueReporterDialog");
  ASSERT_NE(setVersion, nullptr);
  ASSERT_NE(setLanguage, nullptr);
  ASSERT_NE(show, nullptr);
  setVersion("33.1.2");
  // A null language must be accepted by the exported function.
  setLanguage(nullptr);
  // The controller accessor is not to be found by name, so users of the bundle have only the three
  // functions above.
  EXPECT_EQ(bundle->GetFunction("SharedIssueReporterController"), nullptr);
}

}  // namespace

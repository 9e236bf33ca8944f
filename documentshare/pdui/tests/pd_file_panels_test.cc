/*
 * Checks the open, import and save panels, the file checks behind them, file copying and the media
 * notice. Panels and alerts run inside the call under test, so a test scripts their answers
 * beforehand, in the order they will come up, and afterwards looks at the result, the returned
 * path and the alerts shown. The host's replies to numbered queries come from sink_ and decide the
 * media and size rules. Scripts, shown alerts and the notice's once-only state are process-wide
 * and are reset around each test.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "documentshare/dvsrc/pd_component_callback.h"
#include "documentshare/pdui/pd_file_types.h"
#include "documentshare/pdui/pd_media_notice.h"
#include "documentshare/pdui/tests/pdui_fixture.h"
#include "platform/ui/file_panel.h"
#include "platform/ui/modal.h"
#include "platform/ui/screen.h"
#include "platform/ui/workspace.h"

namespace pdui_test {
namespace {

using namespace std::chrono_literals;
using platform::ui::FilePanelAnswer;
using platform::ui::ShownAlertsForTesting;

// These texts are compared word for word with what the UI shows, so a message changed there has to
// be changed here too.
constexpr char kMediaMessage[] =
    "The file you selected cannot be opened because it contains an unsupported media type.";
constexpr char kSizeMessage[] = "The file you selected cannot be opened because it exceeds the file size limit.";
constexpr char kPermissionMessage[] =
    "Unable to share this document, because you don't have permission to read it.";
constexpr char kEmptyMessage[] = "Unable to share this document, because the document is empty.";
constexpr char kMissingMessage[] = "Unable to share this document, because the document is not existed.";
constexpr char kSaveMessage[] = "You don't have permission to save this file!";

// Provides a temporary folder, a live session on sink_ and short helpers for scripting panels.
// Each scripted panel is meant for one panel call.
class FilePanelsTest : public PduiTest {
 protected:
  void SetUp() override {
    PduiTest::SetUp();
    platform::ui::ResetAlertsForTesting();
    platform::ui::ResetFilePanelsForTesting();
    // The notice appears once per process, so without this reset a test's outcome would depend on
    // which tests ran before it.
    ResetWMAAlertForTesting();
    dir_ = (std::filesystem::temp_directory_path() / "qvx-panels-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    StartLive(&sink_);
  }
  void TearDown() override {
    platform::ui::ResetAlertsForTesting();
    platform::ui::ResetFilePanelsForTesting();
    ResetWMAAlertForTesting();
    // Deleting entries needs write and search rights on the folder. The option adds the owner's
    // rights and leaves the other bits as they are.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir_);
    PduiTest::TearDown();
  }
  // A file of `size` bytes in the test folder (sparse).
  std::string MakeFile(const std::string& name, off_t size, const char* text = nullptr) {
    const std::string path = dir_ + "/" + name;
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    EXPECT_GE(fd, 0);
    // When text is given it sets the length and size is ignored: MakeFile("good.txt", 0, "text")
    // makes a file of 4 bytes. Otherwise ftruncate extends the file without writing data, so even
    // 11 MB takes almost no disk space.
    if (text) EXPECT_EQ(write(fd, text, strlen(text)), ssize_t(strlen(text)));
    else EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
    return path;
  }
  // Scripts a panel that is confirmed with these paths. The choices map a pop-up's name to the
  // item picked in it, and during is run while the panel is up, which lets a test act on an open
  // panel.
  static void Choose(std::vector<std::string> paths, std::map<std::string, std::string> choices = {},
                     std::function<void()> during = {}) {
    FilePanelAnswer answer;
    answer.paths = std::move(paths);
    answer.choices = std::move(choices);
    platform::ui::ScriptFilePanelForTesting({answer, 100ms, std::move(during)});
  }
  static void CancelPanel() { platform::ui::ScriptFilePanelForTesting({std::nullopt, 100ms, {}}); }
  static std::string LastAlert() {
    return ShownAlertsForTesting().empty() ? std::string() : ShownAlertsForTesting().back().message;
  }
  // A file that cannot be opened reads as an empty string, so comparing with the expected text
  // also proves that the file exists.
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  SinkFake sink_;
  std::string dir_;
};

// The share panel's checks, with the host's answers to the media and size
// queries.
TEST_F(FilePanelsTest, TheSharePanelChecksTheChosenFile) {
  constexpr off_t kMB = 1048576;
  const std::string mov = MakeFile("clip.MOV", 10);
  // 10 MB and 1048575 bytes is 11534335 bytes, one byte short of 11 MB. With a limit of 10 it is
  // accepted and the 11 MB file is refused, so the size counts in whole megabytes, rounded down:
  // 10 is not over 10, but 11 is.
  const std::string ten = MakeFile("ten.pdf", 10 * kMB + 1048575);
  const std::string eleven = MakeFile("eleven.pdf", 11 * kMB);
  const std::string empty = MakeFile("empty.pdf", 0);
  const std::string dangling = dir_ + "/gone.pdf";
  ASSERT_EQ(symlink((dir_ + "/nothing").c_str(), dangling.c_str()), 0);
  struct Case {
    const char* name;
    std::string path;
    bool streaming, first, second;
    int32_t limit;
    int result;
    const char* alert;
  };
  // A movie passes if streaming is on or if both conditions are true; either one being false
  // refuses it. The size limit applies when the first condition is false, so the same 11 MB file
  // passes once that is true. The last two rows set both conditions to true so that only the file
  // itself can be the cause.
  const Case cases[] = {
      {"restricted movie", mov, false, false, true, 999999, 0, kMediaMessage},
      {"second condition", mov, false, true, false, 999999, 0, kMediaMessage},
      {"free movie", mov, false, true, true, 999999, 1, ""},
      {"streaming movie", mov, true, false, false, 999999, 1, ""},
      {"under the limit", ten, false, false, true, 10, 1, ""},
      {"over the limit", eleven, false, false, true, 10, 0, kSizeMessage},
      {"limit unrestricted", eleven, false, true, true, 10, 1, ""},
      {"unreadable", dangling, false, true, true, 999999, 0, kPermissionMessage},
      {"empty", empty, false, true, true, 999999, 0, kEmptyMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ui::ResetAlertsForTesting();
    // Query 1508 is the first condition, 1509 the second and 1524 streaming. Query 1513 gives the
    // limit in megabytes.
    sink_.bool_answers = {{1508, c.first}, {1509, c.second}, {1524, c.streaming}};
    sink_.int_answers = {{1513, c.limit}};
    Choose({c.path});
    char path[1024];
    // Filled with characters that are not zero, so the comparison below holds only if the call
    // ends the string itself, also when it refuses the file.
    std::memset(path, 'x', sizeof path);
    EXPECT_EQ(Ui()->GetFileFromOpenPanel(path), c.result);
    EXPECT_EQ(LastAlert(), c.alert);
    EXPECT_EQ(std::string(path), c.result == 1 ? c.path : "");
    EXPECT_FALSE(Ui()->IsModalRunning());
  }
  // Cancelled: -1 and no alert.
  platform::ui::ResetAlertsForTesting();
  CancelPanel();
  char path[1024];
  // Cancelling gives -1, which callers can tell from the 0 of a refused file.
  EXPECT_EQ(Ui()->GetFileFromOpenPanel(path), -1);
  EXPECT_TRUE(ShownAlertsForTesting().empty());
}

TEST_F(FilePanelsTest, APathThatDoesNotFitTheBufferIsRefused) {
  std::string folder = dir_;
  // Each pass adds 201 characters, since a single name is commonly limited to 255. The folders are
  // made one level at a time because mkdir does not create parents. The result is longer than the
  // 1024 byte buffer.
  while (folder.size() < 1100) {
    folder += "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  }
  const std::string path = folder + "/long.pdf";
  // The link leads to the running test program, which is readable and not empty, so the length of
  // the path is the only ground for refusing it.
  ASSERT_EQ(symlink("/proc/self/exe", path.c_str()), 0);
  Choose({path});
  char buffer[1024];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(Ui()->GetFileFromOpenPanel(buffer), 0);
  // The buffer is emptied and not filled with a shortened path, which could name a different file.
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_FALSE(ShownAlertsForTesting().empty());
}

TEST_F(FilePanelsTest, CheckFileValidGivesTheReason) {
  const std::string mov = MakeFile("clip.mov", 10);
  const std::string good = MakeFile("good.txt", 0, "text");
  const std::string empty = MakeFile("empty.txt", 0);
  struct Case {
    std::string path;
    bool restricted;
    bool valid;
    const char* alert;
  };
  // The media restriction concerns the movie and not the text file, which stays valid with the
  // same host answer. A path that does not exist gets its own message here, while the dangling
  // link in the share panel test is reported as a missing permission.
  const Case cases[] = {
      {mov, true, false, kMediaMessage},        {mov, false, true, ""},
      {good, true, true, ""},                   {dir_ + "/none.txt", false, false, kMissingMessage},
      {empty, false, false, kEmptyMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    platform::ui::ResetAlertsForTesting();
    sink_.bool_answers = {{1508, !c.restricted}};
    EXPECT_EQ(Ui()->CheckFileValid(c.path.c_str()), c.valid);
    EXPECT_EQ(LastAlert(), c.alert);
  }
  EXPECT_FALSE(Ui()->CheckFileValid(nullptr));
}

TEST_F(FilePanelsTest, ImportTakesAHundredFilesAndAlertsAtOneHundredAndOne) {
  std::vector<std::string> many;
  // These are names only and no files are made, so the import panel is expected to hand over the
  // paths without checking the files.
  for (int i = 0; i < 101; ++i) many.push_back(dir_ + "/f" + std::to_string(i) + ".pdf");
  std::vector<std::string> hundred(many.begin(), many.begin() + 100);
  // 101, OK on the alert, then 100.
  Choose(many);
  // Answers the alert with its first button, OK, which brings the panel up again for the third
  // script.
  platform::ui::ScriptAlertForTesting({{1, false}, 100ms, {}});
  Choose(hundred);
  std::vector<std::string> paths = {"kept"};
  EXPECT_EQ(Ui()->GetFilesFromOpenPanel(paths), 1);
  // The chosen paths are appended: 1 entry that was there before plus 100 new ones makes 101. The
  // 101 paths of the first choice leave nothing behind.
  ASSERT_EQ(paths.size(), 101u);
  EXPECT_EQ(paths[0], "kept");
  EXPECT_EQ(std::vector<std::string>(paths.begin() + 1, paths.end()), hundred);
  ASSERT_EQ(ShownAlertsForTesting().size(), 1u);
  EXPECT_EQ(ShownAlertsForTesting()[0].message,
            "You cannot select more than 100 files at the same time. \r\nClick OK to select and upload your file "
            "again.");
  EXPECT_EQ(ShownAlertsForTesting()[0].title, "Too Many Files Selected");

  // 101 and Cancel on the alert; a cancelled panel.
  Choose(many);
  // The second button is Cancel. It ends the call with -1 and no further panel, so none is
  // scripted for it.
  platform::ui::ScriptAlertForTesting({{2, false}, 100ms, {}});
  std::vector<std::string> none;
  EXPECT_EQ(Ui()->GetFilesFromOpenPanel(none), -1);
  CancelPanel();
  EXPECT_EQ(Ui()->GetFilesFromOpenPanel(none), -1);
  EXPECT_TRUE(none.empty());
}

TEST_F(FilePanelsTest, SaveAsTakesTheExportTypeAndCleansTheName) {
  struct Case {
    const char* option;  // the pop-up item chosen, "" untouched
    const char* chosen;
    const char* path;
    bool pdf;
  };
  // The colon in a name becomes an underscore and the extension follows the format, with hmf when
  // the pop-up is left alone. A name that already has the right extension keeps it in its own
  // spelling: "Report.PDF" does not become "Report.PDF.pdf".
  const Case cases[] = {
      {"PDF Document", "x:y", "x_y.pdf", true},
      {"", "x:y", "x_y.hmf", false},
      {"HMF Document", "notes.hmf", "notes.hmf", false},
      {"PDF Document", "Report.PDF", "Report.PDF", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    std::map<std::string, std::string> choices;
    if (*c.option) choices["format"] = c.option;
    Choose({dir_ + "/" + c.chosen}, choices);
    tagPDSaveFile file;
    file.bSaveAs = true;
    // The proposed name is full of slashes and colons. The saved path comes from the panel's
    // answer, so none of it may turn up there.
    EXPECT_EQ(Ui()->GetFileFromSavePanel(5, file, "http://a/b//c"), 1);
    EXPECT_EQ(file.strPath, dir_ + "/" + c.path);
    EXPECT_EQ(file.bPDF, c.pdf);
    // The document's number is held for the time the panel is up and is back to 0 afterwards, as
    // is the modal state.
    EXPECT_EQ(Ui()->GetSaveDocID(), 0);
    EXPECT_FALSE(Ui()->IsModalRunning());
  }
  // The plain panel requires "hmf".
  Choose({dir_ + "/plain"});
  // bSaveAs is not set here, which selects the panel without a choice of format.
  tagPDSaveFile file;
  EXPECT_EQ(Ui()->GetFileFromSavePanel(5, file, "a"), 1);
  EXPECT_EQ(file.strPath, dir_ + "/plain.hmf");
  EXPECT_FALSE(file.bPDF);
  CancelPanel();
  // Cancelling a save gives 0, unlike the -1 of the open panels.
  EXPECT_EQ(Ui()->GetFileFromSaveAsPanel(5, file, "a"), 0);
}

// A place that cannot take the file brings the permission alert and the
// panel back; an existing file that can be replaced is left in place for
// the writer to replace.
TEST_F(FilePanelsTest, SavingOverWhatCannotBeReplacedAsksAgainAndNothingIsRemoved) {
  const std::string existing = MakeFile("old.hmf", 0, "old contents");
  // A folder with a document's name cannot be replaced by a file, so choosing it has to be
  // refused.
  ASSERT_EQ(mkdir((dir_ + "/folder.hmf").c_str(), 0700), 0);
  struct Case {
    const char* name;
    std::string blocked;  // first choice, refused
  };
  std::vector<Case> cases = {
      {"a folder in the way", dir_ + "/folder.hmf"},
      {"a missing folder", dir_ + "/none/x.hmf"},
  };
  const std::string readOnly = MakeFile("ro.hmf", 0, "read only");
  // Root may write to a file whatever its mode, so the read-only case would not be refused there
  // and is left out.
  if (geteuid() != 0) {
    chmod(readOnly.c_str(), 0444);
    cases.push_back({"a read-only file", readOnly});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ui::ResetAlertsForTesting();
    // The three scripts follow the expected course: the refused place, OK on the permission alert,
    // then a place that works.
    Choose({c.blocked});
    platform::ui::ScriptAlertForTesting({{1, false}, 100ms, {}});
    Choose({existing});
    tagPDSaveFile file;
    file.bSaveAs = true;
    EXPECT_EQ(Ui()->GetFileFromSavePanel(3, file, "old"), 1);
    EXPECT_EQ(file.strPath, existing);
    ASSERT_EQ(ShownAlertsForTesting().size(), 1u);
    EXPECT_EQ(LastAlert(), kSaveMessage);
    // The retry mark set by the refusal must be cleared by the successful second choice, or it
    // would affect the next save.
    EXPECT_FALSE(Ui()->GetSaveRetry());
  }
  // Choosing a file only checks that it can be replaced. Its old contents have to remain until the
  // writer has something to put there.
  EXPECT_EQ(ReadAll(existing), "old contents");
  EXPECT_EQ(ReadAll(readOnly), "read only");
}

// While the save panel of document 7 is up, a switch to 7 keeps it and a
// switch to any other document ends it; the engine reaches it through the
// callback.
TEST_F(FilePanelsTest, ASwitchKeepsTheSavePanelOfItsOwnDocument) {
  // The switch happens while the panel is up, through the during function. It names document 7,
  // the one being saved, so the scripted answer still counts.
  Choose({dir_ + "/kept.hmf"}, {}, [this] { Ui()->CloseSaveDialogBySwitch(7); });
  tagPDSaveFile file;
  file.bSaveAs = true;
  // Starts with a value that is neither success nor cancel, so the 1 below must have been written
  // by the callback.
  int result = -5;
  PDComponentCallBack(6020, 7, 0, &file, const_cast<char*>("Doc"), &result, nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(file.strPath, dir_ + "/kept.hmf");

  // The same course with a switch to document 8. The panel ends as if cancelled, and the scripted
  // path must not reach the record.
  Choose({dir_ + "/ended.hmf"}, {}, [this] { Ui()->CloseSaveDialogBySwitch(8); });
  tagPDSaveFile ended;
  ended.bSaveAs = true;
  PDComponentCallBack(6020, 7, 0, &ended, const_cast<char*>("Doc"), &result, nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ended.strPath, "");
  PDComponentCallBack(6020, 7, 0, nullptr, nullptr, &result, nullptr);
  EXPECT_EQ(result, 0);
}

TEST_F(FilePanelsTest, DefaultReplaceFileChecksAndLeavesTheFile) {
  const std::string existing = MakeFile("there.hmf", 0, "kept");
  ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0700), 0);
  struct Case {
    std::string path;
    int result;
  };
  // A missing file and a replaceable one both give 0. A folder gives -1 with an alert and the
  // retry mark. A path in a missing folder is accepted here, although the save panel refuses such
  // a place.
  const Case cases[] = {
      {dir_ + "/absent.hmf", 0},
      {existing, 0},
      {dir_ + "/sub", -1},
      {dir_ + "/missing/x.hmf", 0},  // nothing there to clear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    platform::ui::ResetAlertsForTesting();
    // The mark stays set in the UI manager until it is changed. Without this, the folder's row
    // would make the row after it fail.
    Ui()->SetSaveRetry(false);
    int result = 9;
    PDComponentCallBack(6092, 0, 0, const_cast<char*>(c.path.c_str()), nullptr, &result, nullptr);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Ui()->GetSaveRetry(), c.result == -1);
    EXPECT_EQ(LastAlert(), c.result == -1 ? kSaveMessage : "");
  }
  EXPECT_EQ(ReadAll(existing), "kept");
}

TEST_F(FilePanelsTest, CopyFileWithPathTakesTheFirstFreeName) {
  const std::string source = MakeFile("src.Txt", 0, "copied");
  ASSERT_EQ(mkdir((dir_ + "/to").c_str(), 0700), 0);
  // Takes the first name in advance, so the copies have to move on to base_1 and then base_2. The
  // extension comes from the source with its spelling kept, hence "base.Txt".
  MakeFile("to/base.Txt", 0, "first");
  EXPECT_EQ(CopyFileWithPath(source.c_str(), (dir_ + "/to").c_str(), "base"), 1);
  EXPECT_EQ(ReadAll(dir_ + "/to/base.Txt"), "first");
  EXPECT_EQ(ReadAll(dir_ + "/to/base_1.Txt"), "copied");
  // A folder given with a slash at its end works the same and continues the numbering.
  EXPECT_EQ(CopyFileWithPath(source.c_str(), (dir_ + "/to/").c_str(), "base"), 1);
  EXPECT_EQ(ReadAll(dir_ + "/to/base_2.Txt"), "copied");
  EXPECT_EQ(CopyFileWithPath(nullptr, dir_.c_str(), "base"), 0);
  // A missing source copies nothing.
  EXPECT_EQ(CopyFileWithPath((dir_ + "/none.txt").c_str(), (dir_ + "/to").c_str(), "none"), 1);
  // A missing source still gives 1, so the absent file is what shows that nothing was copied.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/to/none.txt"));
}

TEST_F(FilePanelsTest, AviIsFilteredOnlyWithoutVideoStreaming) {
  struct Case {
    const char* ext;
    bool streaming;
    bool filtered;
  };
  // The extension is given with its dot and matched in either case. Other types and a null
  // extension are not filtered, even without streaming.
  const Case cases[] = {{".AVI", false, true}, {".avi", true, false}, {".mp4", false, false}, {nullptr, false, false}};
  for (const Case& c : cases) {
    sink_.bool_answers = {{1524, c.streaming}};
    EXPECT_EQ(IsNeedFilterMediaFormat(c.ext), c.filtered) << (c.ext ? c.ext : "null") << c.streaming;
  }
  Bundle()->QVXUninitialze();
  // Lets work that the shutdown has posted run before the check below, which expects the UI
  // manager to be gone.
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_TRUE(IsNeedFilterMediaFormat(".avi"));  // no UI manager
  EXPECT_FALSE(TryEnableWMVComponent());
}

TEST_F(FilePanelsTest, TheMediaNoticeShowsOncePerProcess) {
  ShowWMAAlert(3);
  // The kind of notice does not matter for the limit: after a first notice of kind 3, neither
  // another 3 nor a 1 is shown.
  ASSERT_EQ(ShownAlertsForTesting().size(), 1u);
  EXPECT_FALSE(platform::ui::IsAlertShowing());  // shown without blocking
  ShowWMAAlert(3);
  ShowWMAAlert(1);
  EXPECT_EQ(ShownAlertsForTesting().size(), 1u);

  // Two separate things are reset: the mark that the notice has been shown, and the list of alerts
  // that the test counts.
  ResetWMAAlertForTesting();
  platform::ui::ResetAlertsForTesting();
  ShowWMAAlert(1);
  ASSERT_EQ(ShownAlertsForTesting().size(), 1u);
  EXPECT_EQ(LastAlert(), "Your Quick Time does not support this media format!");
  EXPECT_EQ(ShownAlertsForTesting()[0].buttons, std::vector<std::string>{"OK"});

  ResetWMAAlertForTesting();
  platform::ui::ResetAlertsForTesting();
  ShowWMAAlert(2);  // shows nothing, yet counts
  ShowWMAAlert(1);
  EXPECT_TRUE(ShownAlertsForTesting().empty());
}

// A press and release in the middle of a view of the window.
void ClickOn(platform::ui::Window& w, const platform::ui::View& v) {
  // The centre of frame() is used as the window location without conversion, so the view must lie
  // where its frame is the same in window coordinates. Both events are needed, since a click is a
  // press followed by a release.
  platform::ui::MouseEvent e;
  e.location = {v.frame().x() + v.frame().width() / 2, v.frame().y() + v.frame().height() / 2};
  e.type = platform::ui::MouseEvent::Type::kDown;
  w.DispatchMouseEvent(e);
  e.type = platform::ui::MouseEvent::Type::kUp;
  w.DispatchMouseEvent(e);
}

TEST_F(FilePanelsTest, TheMediaNoticeIsAFloatingPanelWithItsLink) {
  // A visible frame that does not start at 0 shows whether its offset is taken into account. The
  // centre is 100 + 1000 / 2 = 600 across and 50 + 800 / 2 = 450 down.
  platform::ui::Screen::SetVisibleFrameForTesting({100, 50, 1000, 800});
  std::vector<std::vector<std::string>> launched;
  // Records the command instead of running it, so no browser is started by the test.
  platform::ui::SetLauncherForTesting([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  CFlip4Alert& panel = CFlip4AlertControl::Shared().panel();
  platform::ui::Window& w = panel.window();
  // The panel is shared and outlives a single test, so it is hidden first to make sure that the
  // notice is what brings it up.
  w.Hide();
  ShowWMAAlert(3);
  EXPECT_TRUE(w.IsVisible());
  EXPECT_EQ(w.level(), platform::ui::Window::kFloatingLevel);
  EXPECT_FALSE(w.HidesOnDeactivate());
  // Centred in the screen's visible frame.
  EXPECT_DOUBLE_EQ(w.screen_frame().x() + w.size().width / 2, 600);
  EXPECT_DOUBLE_EQ(w.screen_frame().y() + w.size().height / 2, 450);
  EXPECT_EQ(panel.titlePromet->StringValue(), "This media file cannot be played.");
  EXPECT_TRUE(panel.titleImage->image().has_value());
  EXPECT_EQ(w.title(), Bundle()->GetProductName());

  // The link opens a web page through the desktop's opener, as one argument.
  ClickOn(w, *panel.textField);
  ASSERT_EQ(launched.size(), 1u);
  ASSERT_EQ(launched[0].size(), 2u);
  EXPECT_EQ(launched[0][0], "xdg-open");
  EXPECT_EQ(launched[0][1], kPDMediaFormatsURL);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(launched[0][1].rfind("https://", 0), 0u);

  // No desktop shows the panel here: the notice goes out once as a message,
  // address and all.
  ASSERT_EQ(ShownAlertsForTesting().size(), 1u);
  EXPECT_NE(LastAlert().find("This media file cannot be played."), std::string::npos);
  EXPECT_NE(LastAlert().find(kPDMediaFormatsURL), std::string::npos);

  // OK puts it away; a second notice brings back neither.
  ClickOn(w, *panel.okButton);
  EXPECT_FALSE(w.IsVisible());
  ShowWMAAlert(3);
  EXPECT_FALSE(w.IsVisible());
  EXPECT_EQ(ShownAlertsForTesting().size(), 1u);
  // Still the one launch from the link: neither the OK button nor the second notice opens the
  // page.
  EXPECT_EQ(launched.size(), 1u);

  // The launcher refers to the local list launched, so it is taken out before that list goes out
  // of scope.
  platform::ui::SetLauncherForTesting(nullptr);
  platform::ui::Screen::SetVisibleFrameForTesting({});
}

}  // namespace
}  // namespace pdui_test

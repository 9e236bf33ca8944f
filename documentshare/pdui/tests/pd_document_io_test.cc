/*
 * Drives opening, importing, PDF saving and JPEG export through Bundle() and PDComponentCallBack,
 * with a fake engine below and a fake host beside them. A test first scripts answers in
 * engine_->answers and sink_.bool_answers, then makes the call, then compares the engine's
 * recorded call strings, the host's log and the alerts shown. Alerts, file panel scripts and the
 * application folder are process-wide, so the fixtures reset them around each test. The PDF tests
 * build on the same fixture and add an application folder in which the exporter program is looked
 * up.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "documentshare/dvsrc/pd_component_callback.h"
#include "documentshare/pdui/tests/pdui_fixture.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "platform/gfx/pdf.h"
#include "platform/ui/file_panel.h"
#include "platform/ui/modal.h"

namespace pdui_test {
namespace {

using namespace std::chrono_literals;
using platform::ui::ShownAlertsForTesting;

// Gives each test its own temporary folder and a live session on sink_. Tests change the scripted
// answers between calls, so the order of the statements in a test body matters.
class DocumentIoTest : public PduiTest {
 protected:
  void SetUp() override {
    PduiTest::SetUp();
    platform::ui::ResetAlertsForTesting();
    platform::ui::ResetFilePanelsForTesting();
    // mkdtemp overwrites the six X characters in place, so dir_ holds the real folder name only
    // after the next line has succeeded.
    dir_ = (std::filesystem::temp_directory_path() / "qvx-docio-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    StartLive(&sink_);
    // Starting the session may itself write to the log. Clearing it here makes Notices() cover
    // just what the test does.
    sink_.log.clear();
  }
  void TearDown() override {
    platform::ui::ResetAlertsForTesting();
    platform::ui::ResetFilePanelsForTesting();
    // PdfSaveTest points the application folder into dir_ and has no TearDown of its own, so the
    // setting is replaced here, before dir_ is deleted.
    platform::paths::SetApplicationFolderForTesting("");
    std::filesystem::remove_all(dir_);
    PduiTest::TearDown();
  }
  // The name may contain a folder, as in "outside/keep.txt", but that folder must exist already.
  // The temporary stream closes at the end of its statement, so the text is in the file before the
  // path is returned.
  std::string MakeFile(const std::string& name, const std::string& text = "contents") {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  // Reduces the host log to the three notices about opened files, in the order they were sent.
  // "notify " is 7 characters long, so substr(7, 4) turns "notify 1520 0 0" into "1520". A notice
  // with other arguments is not matched.
  std::vector<std::string> Notices() const {
    std::vector<std::string> out;
    for (const std::string& l : sink_.log)
      if (l == "notify 1520 0 0" || l == "notify 1522 0 0" || l == "notify 1523 0 0") out.push_back(l.substr(7, 4));
    return out;
  }
  // Gives an empty string when no alert was shown, which keeps a failed expectation from reading
  // the back of an empty list.
  static std::string LastAlert() {
    return ShownAlertsForTesting().empty() ? std::string() : ShownAlertsForTesting().back().message;
  }

  // The session gets a pointer to this member, so it has to stay alive until PduiTest::TearDown
  // has run. Members are destroyed after TearDown, which ensures that.
  SinkFake sink_;
  std::string dir_;
};

TEST_F(DocumentIoTest, OpensWhileADocumentOpensAreQueuedAndOpenedNextWithTypeOne) {
  const std::string a = MakeFile("a.pdf");
  const std::string b = MakeFile("b.pdf");
  const std::string c = MakeFile("c.pdf");
  // With this answer at 1 an open returns 2 and its path goes to the end of the queue instead of
  // to the engine.
  engine_->answers["GetOpeningDocStatus"] = 1;
  EXPECT_EQ(Bundle()->PDOpenFile(a.c_str(), 2), 2);
  EXPECT_EQ(Bundle()->PDOpenFile(c.c_str(), 2), 2);
  // The queue holds paths alone, first in first out. The type 2 asked for here is not kept, which
  // is why a and c are opened with type 1 below.
  EXPECT_EQ(Bundle()->PendingOpens(), (std::deque<std::string>{a, c}));
  EXPECT_TRUE(engine_->CallsNamed("OpenFile").empty());

  // The next open that gets through opens the first queued one after it
  // (which in turn opens the next).
  engine_->answers["GetOpeningDocStatus"] = 0;
  engine_->answers["OpenFile"] = 1;
  EXPECT_EQ(Bundle()->PDOpenFile(b.c_str(), 4), 1);
  // One call for b empties the whole queue: b goes first with its own type 4, then a, then c. The
  // last number is 1 for these opens by path, while the share panel test further down expects 0.
  EXPECT_EQ(engine_->CallsNamed("OpenFile"),
            (std::vector<std::string>{"OpenFile " + b + " 4 1", "OpenFile " + a + " 1 1", "OpenFile " + c + " 1 1"}));
  EXPECT_TRUE(Bundle()->PendingOpens().empty());

  // Message 6039 opens the next one and answers nothing.
  engine_->answers["GetOpeningDocStatus"] = 1;
  EXPECT_EQ(Bundle()->PDOpenFile(a.c_str(), 2), 2);
  engine_->answers["GetOpeningDocStatus"] = 0;
  // 77 is a value the callback would not produce here, so finding it unchanged proves that the
  // message writes no result.
  int result = 77;
  PDComponentCallBack(6039, 0, 0, nullptr, nullptr, &result, nullptr);
  EXPECT_EQ(result, 77);
  EXPECT_EQ(engine_->CallsNamed("OpenFile").back(), "OpenFile " + a + " 1 1");
  EXPECT_TRUE(Bundle()->PendingOpens().empty());
  // With the queue empty there is nothing to open, and the answer is 0.
  EXPECT_EQ(Bundle()->CheckCacheFile(), 0);
}

TEST_F(DocumentIoTest, AnUnreadableOrRestrictedFileIsRefusedWithoutEngineOrQueue) {
  const std::string queued = MakeFile("q.pdf");
  // A link to a missing target cannot be opened by any user. Permission bits would not do, since a
  // test run as root can read a file whatever its mode.
  const std::string dangling = dir_ + "/gone.pdf";
  ASSERT_EQ(symlink((dir_ + "/nothing").c_str(), dangling.c_str()), 0);
  // The capitals check that the extension is recognised as a movie in either case.
  const std::string movie = MakeFile("clip.MOV");
  engine_->answers["GetOpeningDocStatus"] = 1;
  // Puts one path in the queue beforehand. Its size staying 1 in the loop shows that a refused
  // open neither adds itself nor starts the next one.
  Bundle()->PDOpenFile(queued.c_str(), 1);
  engine_->answers["GetOpeningDocStatus"] = 0;
  struct Case {
    std::string path;
    bool restricted;
    const char* alert;
  };
  const Case cases[] = {
      {dangling, false, "Unable to share this document, because you don't have permission to read it."},
      {movie, true, "The file you selected cannot be opened because it contains an unsupported media type."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Query 1509 is answered true for the dangling link, so that its refusal comes from the failed
    // read and not from the media rule.
    sink_.bool_answers = {{1509, !c.restricted}};
    EXPECT_EQ(Bundle()->PDOpenFile(c.path.c_str(), 2), 0);
    EXPECT_EQ(LastAlert(), c.alert);
    EXPECT_TRUE(engine_->CallsNamed("OpenFile").empty());
    EXPECT_EQ(Bundle()->PendingOpens().size(), 1u);
  }
}

TEST_F(DocumentIoTest, OpenedFilesAreReportedToTheHost) {
  const std::string a = MakeFile("a.pdf");
  struct Case {
    int type;
    int engine;
    bool streaming;
    int openedAs;
    std::vector<std::string> notices;
  };
  // With a path given, type 2 brings all three notices and type 1 brings 1520 alone. When the
  // engine answers 0, just 1523 is sent. The last row answers query 1524 with yes, and the type
  // handed to the engine changes from 2 to 3 while the notices stay the same.
  const Case cases[] = {
      {2, 1, false, 2, {"1520", "1522", "1523"}},
      {1, 1, false, 1, {"1520"}},
      {2, 0, false, 2, {"1523"}},
      {2, 1, true, 3, {"1520", "1522", "1523"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.engine);
    sink_.log.clear();
    sink_.bool_answers = {{1524, c.streaming}};
    // Dropping the earlier calls lets the comparison below demand exactly one OpenFile for each
    // row.
    engine_->calls.clear();
    engine_->answers["OpenFile"] = c.engine;
    EXPECT_EQ(Bundle()->PDOpenFile(a.c_str(), c.type), c.engine);
    EXPECT_EQ(engine_->CallsNamed("OpenFile"),
              std::vector<std::string>{"OpenFile " + a + " " + std::to_string(c.openedAs) + " 1"});
    EXPECT_EQ(Notices(), c.notices);
  }
}

TEST_F(DocumentIoTest, WithoutAPathTheSharePanelAsks) {
  const std::string a = MakeFile("a.pdf");
  engine_->answers["OpenFile"] = 1;
  platform::ui::FilePanelAnswer chosen;
  chosen.paths = {a};
  // The panel runs inside PDOpenFile, so its answer has to be scripted before the call. Each panel
  // in this test gets its own script.
  platform::ui::ScriptFilePanelForTesting({chosen, 100ms, {}});
  EXPECT_EQ(Bundle()->PDOpenFile(nullptr, 1), 1);
  EXPECT_EQ(engine_->CallsNamed("OpenFile"), std::vector<std::string>{"OpenFile " + a + " 1 0"});
  // Type 1 brings all three notices when the file comes from the panel, whereas the same type with
  // a path given brings only 1520.
  EXPECT_EQ(Notices(), (std::vector<std::string>{"1520", "1522", "1523"}));

  // Cancelled: 0 and no 1523.
  sink_.log.clear();
  platform::ui::ScriptFilePanelForTesting({std::nullopt, 100ms, {}});
  EXPECT_EQ(Bundle()->PDOpenFile(nullptr, 1), 0);
  EXPECT_TRUE(Notices().empty());

  // A streamable movie of the presenter: the host is asked, and a no
  // abandons the open.
  const std::string movie = MakeFile("clip.mp4");
  engine_->answers["IsPresenter"] = 1;
  sink_.bool_answers = {{1524, true}, {1550, false}};
  chosen.paths = {movie};
  platform::ui::ScriptFilePanelForTesting({chosen, 100ms, {}});
  engine_->calls.clear();
  EXPECT_EQ(Bundle()->PDOpenFile(nullptr, 1), 0);
  EXPECT_TRUE(engine_->CallsNamed("OpenFile").empty());
  // Nothing but the answer to 1550 changes between the two attempts, so the host's yes is what
  // lets the movie through. It is opened with type 3 although type 1 was asked for.
  sink_.bool_answers[1550] = true;
  platform::ui::ScriptFilePanelForTesting({chosen, 100ms, {}});
  EXPECT_EQ(Bundle()->PDOpenFile(nullptr, 1), 1);
  EXPECT_EQ(engine_->CallsNamed("OpenFile"), std::vector<std::string>{"OpenFile " + movie + " 3 0"});
}

TEST_F(DocumentIoTest, OpenLaterRegistersEveryPathAndTellsWhetherItsTypeIsShared) {
  struct Case {
    const char* path;
    int type;
    int result;
    const char* registered;
  };
  // The path is registered in every row, and the return value alone tells a known type (1) from an
  // unknown or missing extension (-1). None of these files exists, so registering does not depend
  // on the disk. The last number is 1 for type 0 and 0 for type 1.
  const Case cases[] = {
      {"/x/a.pdf", 0, 1, "SavePDOpenDocumentParams /x/a.pdf 0 0 1"},
      {"/x/a.pdf", 1, 1, "SavePDOpenDocumentParams /x/a.pdf 0 0 0"},
      {"/x/a.abc", 1, -1, "SavePDOpenDocumentParams /x/a.abc 0 0 0"},
      {"/x/noext", 1, -1, "SavePDOpenDocumentParams /x/noext 0 0 0"},
  };
  for (const Case& c : cases) {
    engine_->calls.clear();
    EXPECT_EQ(Bundle()->PDOpenFileEX(c.path, c.type), c.result) << c.path;
    EXPECT_EQ(engine_->CallsNamed("SavePDOpenDocumentParams"), std::vector<std::string>{c.registered});
  }
  platform::ui::FilePanelAnswer chosen;
  chosen.paths = {"/x/1.pdf", "/x/2.pdf"};
  platform::ui::ScriptFilePanelForTesting({chosen, 100ms, {}});
  engine_->calls.clear();
  EXPECT_EQ(Bundle()->PDOpenFileEX(nullptr, 1), 1);
  // Each chosen file is registered separately, in the panel's order. The middle number is 1 here
  // and 0 for a path given by the caller.
  EXPECT_EQ(engine_->CallsNamed("SavePDOpenDocumentParams"),
            (std::vector<std::string>{"SavePDOpenDocumentParams /x/1.pdf 0 1 0",
                                      "SavePDOpenDocumentParams /x/2.pdf 0 1 0"}));
  platform::ui::ScriptFilePanelForTesting({std::nullopt, 100ms, {}});
  EXPECT_EQ(Bundle()->PDOpenFileEX(nullptr, 1), 0);
}

TEST_F(DocumentIoTest, ImportReportsItsResult) {
  const std::string a = MakeFile("a.pdf");
  EXPECT_EQ(Bundle()->ImportDocument(nullptr, 1), -1);
  struct Case {
    int engine;
    std::vector<std::string> notices;
    bool shown, indeterminate;
  };
  // The engine's answer is passed on unchanged as the result. Answer 1 brings all the notices, 2
  // and 0 bring 1523, and 3 brings none. Answer 2 also leaves the progress indicator
  // indeterminate.
  const Case cases[] = {
      {1, {"1520", "1522", "1523"}, false, false},
      {2, {"1523"}, false, true},
      {0, {"1523"}, false, false},
      {3, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    sink_.log.clear();
    // Starts each row without the previous indicator, so the indeterminate state from answer 2
    // cannot carry over into the row for answer 0.
    Ui()->DestoryLoadingIndicator();
    engine_->answers["OpenFile"] = c.engine;
    int result = -9;
    PDComponentCallBack(6080, 0, 0, const_cast<char*>(a.c_str()), nullptr, &result, nullptr);
    EXPECT_EQ(result, c.engine);
    EXPECT_EQ(Notices(), c.notices);
    // The file's name went to the indicator, made hidden.
    PDLoadingIndicatorController* indicator = Ui()->GetLoadingIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->fileNameLabel()->StringValue(), "a.pdf");
    EXPECT_EQ(indicator->FileTypePicture(), "pdf");
    EXPECT_EQ(!indicator->view()->IsHidden(), c.shown);
    EXPECT_EQ(indicator->loadingProgressIndicator()->IsIndeterminate(), c.indeterminate);
  }
  // A refused file reaches no engine.
  engine_->calls.clear();
  // A path that does not exist gives 0, unlike the -1 for a null path at the start of the test.
  EXPECT_EQ(Bundle()->ImportDocument((dir_ + "/none.pdf").c_str(), 1), 0);
  EXPECT_TRUE(engine_->CallsNamed("OpenFile").empty());
}

// Adds an application folder inside dir_, initially without an exporter. A test that needs one
// calls InstallFakeExporter() first, and each started exporter is then collected with
// ExporterArguments().
class PdfSaveTest : public DocumentIoTest {
 protected:
  void SetUp() override {
    DocumentIoTest::SetUp();
    app_ = dir_ + "/app";
    ASSERT_EQ(mkdir(app_.c_str(), 0700), 0);
    platform::paths::SetApplicationFolderForTesting(app_);
  }
  // A stand-in exporter that writes its argument count and arguments.
  void InstallFakeExporter() {
    // The script writes the argument count, then one argument per line, into args.txt beside
    // itself. Quoting "$@" keeps "Out Report.pdf" on a single line, so a path with a space still
    // counts as one argument.
    const std::string script =
        "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$(dirname \"$0\")/args.txt\"\n";
    std::ofstream(app_ + "/pdfexporter") << script;
    // A file written through a stream has no execute permission, and without it the exporter could
    // not be started.
    ASSERT_EQ(chmod((app_ + "/pdfexporter").c_str(), 0700), 0);
  }
  // Waits for the exporter to end before reading, otherwise args.txt might be missing or half
  // written. The wait also reaps the process, so this can be called once per started exporter.
  std::vector<std::string> ExporterArguments() {
    const pid_t pid = Bundle()->LastExporterPidForTesting();
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    std::ifstream in(app_ + "/args.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Removed so that a later exporter that writes nothing cannot pass on the arguments of this
    // one.
    std::filesystem::remove(app_ + "/args.txt");
    return lines;
  }
  std::string app_;
};

TEST_F(PdfSaveTest, SavesUseTheirOwnFoldersInThePrivateFolderAndStartTheExporter) {
  InstallFakeExporter();
  const std::string root = CPDBundle::PDFWorkRoot();
  ASSERT_FALSE(root.empty());
  struct stat st;
  // lstat looks at the entry itself, so a link to a folder would fail the S_ISDIR check where stat
  // would accept it.
  ASSERT_EQ(lstat(root.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A link planted where the second save's folder goes is removed, not
  // followed.
  const std::string outside = dir_ + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  MakeFile("outside/keep.txt");
  // symlink fails if the name is already taken, so a folder left from an earlier run has to go
  // first.
  std::filesystem::remove_all(root + "/save_1");
  ASSERT_EQ(symlink(outside.c_str(), (root + "/save_1").c_str()), 0);

  const std::string pdf = dir_ + "/Out Report.pdf";
  PDComponentCallBack(6041, 4, 0, const_cast<char*>(pdf.c_str()), nullptr, nullptr, nullptr);
  EXPECT_EQ(ExporterArguments(), (std::vector<std::string>{"3", root + "/save_0", pdf, "save"}));
  Bundle()->SaveASDocumentForPDF(5, pdf.c_str());
  EXPECT_EQ(ExporterArguments(), (std::vector<std::string>{"3", root + "/save_1", pdf, "save"}));
  // The engine gets the file name without folder and extension, here "Out Report", followed by the
  // full path. The work folders are numbered save_0, save_1, and saving all files has its own
  // count that starts at saveall_0.
  EXPECT_EQ(engine_->CallsNamed("SaveAsForPDF"),
            (std::vector<std::string>{"SaveAsForPDF 4 " + root + "/save_0 Out Report " + pdf,
                                      "SaveAsForPDF 5 " + root + "/save_1 Out Report " + pdf}));
  // The file behind the link survives, so clearing the work folder took away the link and did not
  // empty its target.
  EXPECT_TRUE(std::filesystem::exists(outside + "/keep.txt"));
  ASSERT_EQ(lstat((root + "/save_1").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  PDComponentCallBack(6042, 0, 0, const_cast<char*>(dir_.c_str()), nullptr, nullptr, nullptr);
  EXPECT_EQ(ExporterArguments(), (std::vector<std::string>{"3", root + "/saveall_0", dir_, "saveall"}));
  EXPECT_EQ(engine_->CallsNamed("SaveAllFilesForPDF"),
            std::vector<std::string>{"SaveAllFilesForPDF " + root + "/saveall_0 " + dir_});
  EXPECT_TRUE(ShownAlertsForTesting().empty());
}

TEST_F(PdfSaveTest, AMissingOrUnstartableExporterIsReported) {
  const std::string pdf = dir_ + "/a.pdf";
  Bundle()->SaveASDocumentForPDF(1, pdf.c_str());
  EXPECT_EQ(engine_->CallsNamed("SaveAsForPDF").size(), 1u);  // the engine still wrote its pages
  EXPECT_EQ(LastAlert(), "The PDF file could not be made.");
  // Both failures give the same message, so the first alert has to be forgotten before the second
  // can be checked.
  platform::ui::ResetAlertsForTesting();
  std::ofstream(app_ + "/pdfexporter") << "not a program";
  // With no execute bit set the system refuses to run the file even for root, so this holds for
  // any user.
  ASSERT_EQ(chmod((app_ + "/pdfexporter").c_str(), 0600), 0);
  Bundle()->SaveAllDocumentForPDF(dir_.c_str());
  EXPECT_EQ(LastAlert(), "The PDF file could not be made.");
  EXPECT_EQ(Bundle()->LastExporterPidForTesting(), 0);
}

// End to end: the engine saves the stored document into the work folder
// (here the sample presentation) and the exporter from the application
// folder draws its pages into the PDF.
TEST_F(PdfSaveTest, ASaveAsPdfMakesARealPdf) {
  // QVX_APP_DIR must name a folder with both the exporter and samples/presentation.hmf. It takes
  // the place of the empty application folder made in SetUp.
  const char* appDir = std::getenv("QVX_APP_DIR");
  ASSERT_NE(appDir, nullptr);
  platform::paths::SetApplicationFolderForTesting(appDir);
  const std::string stored = std::string(appDir) + "/samples/presentation.hmf";
  // Called with the work folder in place of real page writing. The lambda holds stored by
  // reference, so it may run only while this test body is active.
  engine_->write_pdf_pages = [&stored](const std::string& folder) {
    std::filesystem::copy_file(stored, folder + "/Minutes.hmf");
  };
  const std::string pdf = dir_ + "/Minutes.pdf";
  PDComponentCallBack(6041, 1, 0, const_cast<char*>(pdf.c_str()), nullptr, nullptr, nullptr);
  const pid_t pid = Bundle()->LastExporterPidForTesting();
  // Checked before waiting, because waitpid with 0 would wait for any child in the process group.
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadFile(pdf, platform::gfx::PdfDocument::kMaxBytes, bytes));
  const auto doc = platform::gfx::PdfDocument::FromData(bytes);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->page_count(), 11);
  EXPECT_EQ(doc->PageSize(0).width, 720);
  EXPECT_EQ(doc->PageSize(0).height, 540);
  // The title page's band across its top.
  platform::gfx::BitmapContext back(720, 540);
  back.DrawPdfPage(*doc, 0, platform::gfx::Rect(0, 0, 720, 540));
  // The bitmap has the page's own size, so one pixel is one page unit, and x = 360 is the middle
  // of the 720 wide page.
  const platform::gfx::Image::Pixel band = back.ToImage().PixelAt(360, 40);
  EXPECT_EQ(band.r, 0x1F);
  EXPECT_EQ(band.b, 0x93);
  EXPECT_TRUE(ShownAlertsForTesting().empty());
}

// The engine's page: white with a black square at its top left.
platform::gfx::BitmapContext* MarkedPage() {
  // The top left origin puts the square at (0, 0) in the upper left corner, which the expected
  // positions after turning rely on. The page is returned as a raw pointer and not kept here, so
  // ownership goes with it.
  auto* page = new platform::gfx::BitmapContext(800, 600, platform::gfx::BitmapContext::Origin::kTopLeft);
  page->SetFillColor(platform::gfx::Color(1, 1, 1, 1));
  page->FillRect(platform::gfx::Rect(0, 0, 800, 600));
  page->SetFillColor(platform::gfx::Color(0, 0, 0, 1));
  page->FillRect(platform::gfx::Rect(0, 0, 200, 200));
  return page;
}

TEST_F(DocumentIoTest, PagesExportAsJpegTurnedByTheirRotation) {
  // Captured by reference below, so setting it in the loop changes the rotation reported for the
  // next picture.
  int rotationOfPage = 0;
  engine_->page_picture = [&](int page, int* rotation) -> platform::gfx::BitmapContext* {
    if (page >= 3) return nullptr;
    *rotation = rotationOfPage;
    return MarkedPage();
  };
  struct Case {
    int rotation;
    int width, height;
    int markX, markY;  // centre of the square after turning
  };
  // The turns are clockwise. At 90 degrees a point (x, y) of the 800 x 600 page moves to about
  // (600 - y, x), so the square's centre (100, 100) lands at (500, 100) and the sides swap to 600
  // x 800. At 270 degrees it moves to (y, 800 - x), which is (100, 700).
  const Case cases[] = {
      {0, 800, 600, 100, 100}, {90, 600, 800, 500, 100}, {180, 800, 600, 700, 500}, {270, 600, 800, 100, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    rotationOfPage = c.rotation;
    const std::string path = dir_ + "/page" + std::to_string(c.rotation) + ".jpg";
    EXPECT_EQ(Bundle()->PDSaveDocAsImage(2, path.c_str(), 3), 0);
    // Page 3 of the caller is page 2 of the engine, which counts from 0. The size asked for is 800
    // x 600 at every rotation, because turning comes afterwards.
    EXPECT_EQ(engine_->CallsNamed("CreateDocAsCG").back(), "CreateDocAsCG 2 " + path + " 2 800 600 jpg");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::ReadFile(path, 1 << 24, bytes));
    const std::optional<platform::gfx::Image> jpeg = platform::gfx::Image::FromJpegData(bytes);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width(), c.width);
    EXPECT_EQ(jpeg->height(), c.height);
    // JPEG is lossy, so black and white are checked with a margin. The image from
    // PDGetImageFromDoc below never passes through a file and must match exactly.
    EXPECT_LT(jpeg->PixelAt(c.markX, c.markY).r, 40);
    EXPECT_GT(jpeg->PixelAt(c.width / 2, c.height / 2).r, 215);

    const std::optional<platform::gfx::Image> image = Bundle()->PDGetImageFromDoc(2, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->height(), c.height);
    EXPECT_EQ(image->PixelAt(c.markX, c.markY).r, 0);
  }
  // Beyond the document: -1 for the file, a blank 800 x 600 image.
  EXPECT_EQ(Bundle()->PDSaveDocAsImage(2, (dir_ + "/none.jpg").c_str(), 9), -1);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/none.jpg"));
  const std::optional<platform::gfx::Image> blank = Bundle()->PDGetImageFromDoc(2, 9);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->width(), 800);
  EXPECT_EQ(blank->height(), 600);
  // Alpha 0 means that the blank image is transparent, not white.
  EXPECT_EQ(blank->PixelAt(400, 300).a, 0);
  // A file that cannot be written answers -1.
  EXPECT_EQ(Bundle()->PDSaveDocAsImage(2, (dir_ + "/no/such/folder.jpg").c_str(), 1), -1);
}

}  // namespace
}  // namespace pdui_test

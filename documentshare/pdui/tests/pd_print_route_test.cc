/*
 * Follows a document from the print call to the application driver and back to its end, with fakes
 * that record what the driver and the print system were asked. With a print server the job copies
 * the document, has the application print the copy to the queue and closes it; without one the
 * listener has the copy converted and takes the PDF. LibreOfficeDriver is run against a small
 * shell script in place of soffice. The script route goes through PDComponentCallBack and the UI
 * manager instead of a job. The fakes last for a whole test, so codes and recorded calls are
 * cleared where cases must not affect one another.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/dvsrc/pd_component_callback.h"
#include "documentshare/pdui/pd_doc_app_driver.h"
#include "documentshare/pdui/pd_print_job.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/pdf.h"
#include "platform/print/print_system.h"
#include "documentshare/pdui/tests/pdui_fixture.h"

// POSIX leaves this declaration to the program; posix_spawn takes it as the child's environment.
extern char** environ;

namespace {

class PrintRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::print::PrintSystem::SetForTesting(&server_);
    PDDocAppDriver::SetForTesting(&driver_);
    // The counter outlives a job, so without the reset the expected file numbers would depend on
    // which tests ran before.
    CAEPrintFile::ResetWorkingCopyCounterForTesting();
    dir_ = (std::filesystem::temp_directory_path() / "qvx-route-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in dir_ itself.
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  }
  void TearDown() override {
    PDDocAppDriver::SetForTesting(nullptr);
    platform::print::PrintSystem::SetForTesting(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string Document(const std::string& name, const std::string& text = "the user's document") {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A child that waits to be ended.
  static pid_t Child() {
    pid_t pid = 0;
    // Arrays, not literals, because argv takes pointers to non-const char. The 60 seconds also
    // bound the life of a child that a failing test leaves behind.
    char sleep_path[] = "/bin/sleep", seconds[] = "60";
    char* argv[] = {sleep_path, seconds, nullptr};
    EXPECT_EQ(posix_spawn(&pid, sleep_path, nullptr, nullptr, argv, environ), 0);
    return pid;
  }

  platform::print::FakePrintSystem server_;
  FakeDocAppDriver driver_;
  std::string dir_;
};

// Case doesn't matter, and the last extension decides: a.key.old ends in .old and has no kind. A
// PDF has none either, as no application has to print it.
TEST(DocAppKindTest, TheKindFollowsTheExtension) {
  const std::pair<const char*, PDDocAppKind> cases[] = {
      {"a.KEY", kPDAppKeynote}, {"a.txt", kPDAppTextEdit}, {"a.rtf", kPDAppTextEdit}, {"a.pptx", kPDAppPowerPoint},
      {"a.pps", kPDAppPowerPoint}, {"a.Doc", kPDAppWord}, {"a.xlsx", kPDAppExcel}, {"a.pdf", kPDAppNone},
      {"noext", kPDAppNone}, {"a.key.old", kPDAppNone},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(PDDocAppKindOf(path), kind) << path;
}

TEST_F(PrintRouteTest, WorkingCopiesAreNumberedInAPrivateFolderEvenAfterAFailure) {
  const std::string doc = Document("Plan.docx");
  // The fake driver answers 98 to Open, and the job hands that code on.
  driver_.codes["Open"] = 98;
  {
    CAEPrintFile job;
  job.Initialize();
    job.Initialize();
    EXPECT_EQ(job.AEPrintFileToPdf(doc), 98);
    EXPECT_EQ(std::filesystem::path(job.GetWorkingCopy()).filename(), "tnd_pd_vp_temp00001");
  }
  // The failed job used up number 00001, so the next copy is 00002 and can't meet a leftover of
  // the first.
  driver_.codes.clear();
  CAEPrintFile job;
  job.Initialize();
  EXPECT_EQ(job.AEPrintFileToPdf(doc), 0);
  const std::string copy = job.GetWorkingCopy();
  EXPECT_EQ(std::filesystem::path(copy).filename(), "tnd_pd_vp_temp00002");
  EXPECT_EQ(Read(copy), "the user's document");
  struct stat st;
  ASSERT_EQ(stat(CAEPrintFile::WorkingCopyFolder().c_str(), &st), 0);
  // The copies hold the user's text, so the folder and the files are open to their owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A recorded call is its name, the number of the application's kind, the path and the queue. The
  // application gets the copy's path, while GetImportFile keeps the original's.
  EXPECT_EQ(driver_.calls.back(), "PrintToQueue 3 " + copy + " Tandor_PDF_Printer");
  EXPECT_EQ(job.GetImportFile(), doc);
  job.AECloseDocument();
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(Read(doc), "the user's document");  // only read
}

TEST_F(PrintRouteTest, AWorkbookSetsItsSheetsAndThePendingAnswerBeforeItPrints) {
  driver_.sheets = 3;
  CAEPrintFile job;
  job.Initialize();
  int neededAtPrint = 0;
  bool pendingAtPrint = false;
  // The values are taken while the driver prints. Read after AEPrintFileToPdf returned, they would
  // not show that they were set first, which matters because printed data may arrive during the
  // print. Three sheets mean three archives to wait for.
  driver_.on_print = [&] {
    neededAtPrint = job.GetNeedArchiveCount();
    pendingAtPrint = job.GetXLSEventFlag();
  };
  EXPECT_EQ(job.AEPrintFileToPdf(Document("Budget.xlsx")), 0);
  EXPECT_EQ(neededAtPrint, 3);
  EXPECT_TRUE(pendingAtPrint);
}

TEST_F(PrintRouteTest, CodesOfTheRoutes) {
  struct Case {
    const char* name;
    const char* failing;
    int code;
    int result;
  };
  // Where an answer is handed on, the driver's own code comes back unchanged, such as 101 for
  // Keynote's Open. A PDF has no application and gives -1.
  const Case cases[] = {
      {"a.txt", "", 0, 0},           {"a.txt", "Open", 98, 98},          {"a.key", "Open", 101, 101},
      {"a.txt", "PrintToQueue", 102, 102}, {"a.key", "PrintToQueue", 103, 103}, {"a.ppt", "Open", 104, 104},
      {"a.doc", "PrintToQueue", 102, 0},  // an office print's answer comes later
      {"a.pdf", "", 0, -1},
  };
  for (const Case& c : cases) {
    driver_.codes.clear();
    if (*c.failing) driver_.codes[c.failing] = c.code;
    CAEPrintFile job;
  job.Initialize();
    job.Initialize();
    EXPECT_EQ(job.AEPrintFileToPdf(Document(c.name)), c.result) << c.name << " " << c.failing;
  }
  // With Keynote alone installed a .docx gives 100, and the job stops before it takes the document
  // as its import file.
  driver_.installed = {kPDAppKeynote};
  CAEPrintFile job;
  job.Initialize();
  EXPECT_EQ(job.AEPrintFileToPdf(Document("a.docx")), 100);
  EXPECT_TRUE(job.GetImportFile().empty());
}

TEST_F(PrintRouteTest, OnlyTheApplicationTheJobLaunchedIsEnded) {
  // Two real processes, so that ending one can be observed: the first plays a Word that was
  // running before, the second is the process the fake driver reports when it launches an
  // application.
  const pid_t already = Child();
  const pid_t launched = Child();
  driver_.running[kPDAppWord] = already;
  driver_.launches = launched;
  {
    CAEPrintFile job;
  job.Initialize();
    job.Initialize();
    EXPECT_EQ(job.AEPrintFileToPdf(Document("a.doc")), 0);
    job.AECloseDocument();  // Word was running: closed unsaved, not ended
  }
  // With WNOHANG a result of 0 means that the child is still running.
  EXPECT_EQ(waitpid(already, nullptr, WNOHANG), 0);
  {
    CAEPrintFile job;
  job.Initialize();
    job.Initialize();
    EXPECT_EQ(job.AEPrintFileToPdf(Document("a.txt")), 0);  // TextEdit is launched
    job.AECloseDocument();
  }
  int status = 0;
  // Waits for the child's end. WIFSIGNALED tells a child ended by the job from one that merely
  // slept out its 60 seconds, which would have exited normally.
  EXPECT_EQ(waitpid(launched, &status, 0), launched);
  EXPECT_TRUE(WIFSIGNALED(status));
  // The job left this child alone, so the test has to end and reap it.
  kill(already, SIGTERM);
  waitpid(already, nullptr, 0);
}

TEST_F(PrintRouteTest, TheCloseStepRunsOnceWhenListenerAndMainThreadRace) {
  driver_.running[kPDAppPowerPoint] = 1;  // running: no launch
  // A single round might happen to run the two closes one after the other; repeating it gives them
  // more chances to overlap.
  for (int round = 0; round < 20; ++round) {
    driver_.calls.clear();
    CAEPrintFile job;
  job.Initialize();
    job.Initialize();
    ASSERT_EQ(job.AEPrintFileToPdf(Document("deck.ppt")), 0);
    std::thread listener([&] { job.AECloseAppOnly(); });
    job.AECloseDocument();
    // The join comes before the count, so a close made by either thread is already recorded.
    listener.join();
    int closes = 0;
    for (const std::string& c : driver_.calls)
      if (c.rfind("CloseUnsaved", 0) == 0) ++closes;
    EXPECT_EQ(closes, 1);
  }
}

}  // namespace

namespace {

// A PDF of n pages made by our writer.
std::vector<uint8_t> TwoPagePdf() {
  platform::gfx::PdfWriter writer;
  for (int i = 0; i < 2; ++i) writer.BeginPage(100, 100)->FillRect(platform::gfx::Rect(0, 0, 10, 10));
  return *writer.Finish();
}

class ConvertRouteTest : public PrintRouteTest {
 protected:
  void SetUp() override {
    PrintRouteTest::SetUp();
    server_.connects = false;  // no print server
    ends_ = platform::ScopedObserver(platform::NotificationCenter::Default(), kPDFFinishHandlerNotification,
                                     [this](const platform::Notification&) { ++ends_seen_; });
  }
  // A stand-in soffice: records its arguments, sleeps when asked, and for a
  // conversion copies $FAKE_PDF to OUTDIR/NAME.pdf.
  std::string FakeSoffice(bool sleeps) {
    const std::string script = dir_ + "/soffice";
    // The arguments go to args.txt one per line. The sleeping form uses exec, so the sleep takes
    // over the shell's process id and a signal sent to the started process reaches it. ${name%.*}
    // drops the last extension: letter.txt becomes letter.pdf, and a working copy, whose name has
    // no extension, just gains .pdf. The stream is a temporary, so the file is closed before the
    // script is run.
    std::ofstream(script) << "#!/bin/sh\n"
                             "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
                          << (sleeps ? "exec sleep 60\n" : "")
                          << "out=''; last=''; prev=''\n"
                             "for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; last=$a; done\n"
                             "name=$(basename \"$last\"); cp \"$FAKE_PDF\" \"$out/${name%.*}.pdf\"\n";
    // A file made by a stream is not executable.
    chmod(script.c_str(), 0700);
    return script;
  }
  platform::ScopedObserver ends_;
  std::atomic<int> ends_seen_{0};
};

TEST_F(ConvertRouteTest, WithoutAPrintServerTheListenerConvertsAndTakesThePdf) {
  driver_.conversion = TwoPagePdf();
  const std::string doc = Document("Plan.docx");
  CAEPrintFile job;
  EXPECT_TRUE(job.Initialize());
  EXPECT_FALSE(job.IsQueueInstalled());
  // The 0 says that the job was accepted, not that a PDF exists; the conversion's outcome is known
  // after the listener has ended.
  EXPECT_EQ(job.AEPrintFileToPdf(doc), 0);
  job.AEStartReadPDFFile();
  job.JoinListenerForTesting();
  ASSERT_EQ(job.GetPageArchiveCount(), 1);
  EXPECT_EQ(job.GetPageCount(), 2);
  EXPECT_EQ(ends_seen_, 1);
  for (const std::string& c : driver_.calls) EXPECT_EQ(c.rfind("PrintToQueue", 0), std::string::npos) << c;
  EXPECT_EQ(driver_.calls[0], "ConvertToPdf 3 " + job.GetWorkingCopy());
  // The PDF made beside the working copy is removed once its bytes are in the archive.
  EXPECT_FALSE(std::filesystem::exists(job.GetWorkingCopy() + ".pdf"));
  EXPECT_EQ(Read(doc), "the user's document");
  EXPECT_TRUE(server_.sent.empty());

  // The same failure code that Open would hand on does not show in AEPrintFileToPdf here. It
  // appears as ListenerFailed, without an archive but with an end, which raises the count from 1
  // to 2.
  driver_.codes["ConvertToPdf"] = 98;
  CAEPrintFile failing;
  failing.Initialize();
  EXPECT_EQ(failing.AEPrintFileToPdf(doc), 0);
  failing.AEStartReadPDFFile();
  failing.JoinListenerForTesting();
  EXPECT_TRUE(failing.ListenerFailed());
  EXPECT_EQ(failing.GetPageArchiveCount(), 0);
  EXPECT_EQ(ends_seen_, 2);
}

TEST_F(ConvertRouteTest, LibreOfficeConvertsWithItsOwnProfileAndIsEndedWithTheJob) {
  const std::vector<uint8_t> pdf = TwoPagePdf();
  const std::string pdfFixture = dir_ + "/fixture.pdf";
  std::ofstream(pdfFixture, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), long(pdf.size()));
  setenv("FAKE_PDF", pdfFixture.c_str(), 1);
  {
    // The driver is declared before the job, so the job is destroyed first and never outlives the
    // driver it was given.
    LibreOfficeDriver office(FakeSoffice(false));
    PDDocAppDriver::SetForTesting(&office);
    CAEPrintFile job;
    job.Initialize();
    ASSERT_EQ(job.AEPrintFileToPdf(Document("notes.txt")), 0);
    job.AEStartReadPDFFile();
    job.JoinListenerForTesting();
    EXPECT_EQ(job.GetPageCount(), 2);
    std::vector<std::string> args;
    std::ifstream in(dir_ + "/args.txt");
    for (std::string line; std::getline(in, line);) args.push_back(line);
    ASSERT_EQ(args.size(), 10u);
    EXPECT_EQ(args[0], "--headless");
    // A profile folder of its own keeps this soffice apart from one the user has open, which would
    // otherwise share the default profile.
    EXPECT_EQ(args[4].rfind("-env:UserInstallation=file:///", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(args.begin() + 5, args.end()),
              (std::vector<std::string>{"--convert-to", "pdf", "--outdir", CAEPrintFile::WorkingCopyFolder(),
                                        job.GetWorkingCopy()}));
    // Printing converts, then submits the PDF to the queue.
    const std::string letter = Document("letter.txt");
    EXPECT_EQ(office.PrintToQueue(kPDAppTextEdit, letter, "Tandor_PDF_Printer"), 0);
    // PrintToQueue answers before the PDF is submitted, so the test waits here before it looks at
    // server_.printed.
    office.WaitForPrintsForTesting();
  }
  ASSERT_EQ(server_.printed.size(), 1u);
  // The entry names the queue, the converted file's path and the title, which is the original
  // letter.txt and not the PDF's name.
  EXPECT_EQ(server_.printed[0].rfind("Tandor_PDF_Printer /", 0), 0u);
  EXPECT_NE(server_.printed[0].find("/letter.pdf letter.txt"), std::string::npos);
  {
    // A conversion still running when the job ends is stopped; nothing is posted.
    LibreOfficeDriver office(FakeSoffice(true));
    PDDocAppDriver::SetForTesting(&office);
    // The first block has already raised the counter, so the check compares with its present value
    // instead of 0.
    const int before = ends_seen_;
    auto job = std::make_unique<CAEPrintFile>();
    job->Initialize();
    ASSERT_EQ(job->AEPrintFileToPdf(Document("deck.pptx")), 0);
    job->AEStartReadPDFFile();
    // The script sleeps for 60 seconds, so the job's destructor has to stop the conversion rather
    // than wait for it.
    job.reset();
    EXPECT_EQ(ends_seen_, before);
  }
  unsetenv("FAKE_PDF");
}

TEST_F(ConvertRouteTest, WithoutLibreOfficeTheRouteAnswers100AndTouchesNothing) {
  const char* old = std::getenv("PATH");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("PATH", dir_.c_str(), 1);  // no soffice here
  EXPECT_EQ(LibreOfficeDriver::FindSoffice(), "");
  // The driver is built while PATH leads to a folder without soffice, so an installed one stays
  // out of the test. PATH is restored before the job runs, and the answer is still 100.
  LibreOfficeDriver office;
  setenv("PATH", saved.c_str(), 1);
  PDDocAppDriver::SetForTesting(&office);
  CAEPrintFile job;
  job.Initialize();
  EXPECT_EQ(job.AEPrintFileToPdf(Document("a.docx")), 100);
  EXPECT_TRUE(job.GetWorkingCopy().empty());
  EXPECT_TRUE(server_.sent.empty());
}

}  // namespace

namespace pdui_test {
namespace {

// The fake driver is in place before the module starts and is taken away before the module is torn
// down.
class ScriptRouteTest : public PduiTest {
 protected:
  void SetUp() override {
    PduiTest::SetUp();
    PDDocAppDriver::SetForTesting(&driver_);
    Start();
  }
  void TearDown() override {
    PDDocAppDriver::SetForTesting(nullptr);
    PduiTest::TearDown();
  }
  FakeDocAppDriver driver_;
};

TEST_F(ScriptRouteTest, PrintsClosesAndQuitsOnlyWhatItStarted) {
  driver_.launches = 77;  // opening starts the application
  // Word counts as running before the print, so its document is closed unsaved and no Quit
  // follows.
  driver_.running[kPDAppWord] = 5;
  struct Case {
    const wchar_t* path;
    int result;
    std::vector<std::string> calls;
  };
  // This route hands the driver the caller's own path, not a working copy. A PDF, an empty path
  // and null give -1 before any driver call.
  const Case cases[] = {
      {L"/d/a.doc", 0, {"PrintToQueue 3 /d/a.doc Tandor_PDF_Printer", "CloseUnsaved 3 /d/a.doc"}},
      {L"/d/a.pdf", -1, {}},
      {L"", -1, {}},
      {nullptr, -1, {}},
  };
  for (const Case& c : cases) {
    driver_.calls.clear();
    // No case expects 9, so a callback that left the result alone would be noticed.
    int result = 9;
    PDComponentCallBack(6093, 0, 0, const_cast<wchar_t*>(c.path), nullptr, &result, nullptr);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(driver_.calls, c.calls);
  }
  // A workbook's sheets are kept for the viewer; an application that was
  // not running before but is now is quit.
  driver_.sheets = 3;
  driver_.codes["PrintToQueue"] = 7;
  // Excel is not running when the call begins and turns up during the print, which marks it as
  // started by this route. It is quit even though the print answered 7, and that 7 is still the
  // result.
  driver_.on_print = [this] { driver_.running[kPDAppExcel] = 8; };
  driver_.calls.clear();
  EXPECT_EQ(Ui()->printToPDF(L"/d/b.xlsx"), 7);
  int sheets = 0;
  PDComponentCallBack(6094, 0, 0, nullptr, nullptr, &sheets, nullptr);
  EXPECT_EQ(sheets, 3);
  EXPECT_EQ(driver_.calls.back(), "Quit 4");
}

TEST(ScriptRouteNamesTest, FileAndApplicationNames) {
  struct Case {
    const wchar_t* path;
    bool pdf;
  };
  // Unlike PDDocAppKindOf this test is case-sensitive. It looks at the file's own name, not at
  // folders, and wants something before the extension.
  const Case pdfs[] = {{L"/a/b.pdf", true}, {L"/a/b.PDF", false}, {L"/a.pdf/b", false}, {L".pdf", false},
                       {nullptr, false}};
  for (const Case& c : pdfs) EXPECT_EQ(CPDUIMgr::isPDFFile(c.path), c.pdf);
  // The application's name is looked for in the whole path, Word first: the Excel in the folder
  // Word gives 1, not 3. Case counts, so keynote.app gives -1. These numbers differ from the kinds
  // the driver is called with, where Word is 3 and Excel 4.
  const std::pair<const char*, int> types[] = {
      {"/Applications/Microsoft Word.app", 1}, {"/Apps/Word/Microsoft Excel.app", 1},
      {"/Applications/Microsoft Excel.app", 3}, {"/Applications/Microsoft PowerPoint.app", 2},
      {"/Applications/TextEdit.app", 4},       {"/Applications/Keynote.app", 5},
      {"/Applications/keynote.app", -1},       {"", -1},
  };
  for (const auto& [path, type] : types) EXPECT_EQ(CPDUIMgr::getPrintFileType(path), type) << path;
  EXPECT_EQ(CPDUIMgr::getPrintFileType(nullptr), -1);
  EXPECT_EQ(CPDUIMgr::getAppNameNoExt("/Applications/Microsoft Word.app"), "Microsoft Word");
  // The name is cut at its first dot, not its last, so a.b.c leaves a.
  EXPECT_EQ(CPDUIMgr::getAppNameNoExt("a.b.c"), "a");
  EXPECT_EQ(CPDUIMgr::getAppNameNoExt(nullptr), "");
}

}  // namespace
}  // namespace pdui_test

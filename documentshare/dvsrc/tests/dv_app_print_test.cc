// The print-to-PDF job's state machine on the viewer's side, against a
// fake job: setting up, printing through the job or by the UI's script on
// the background step, the job's end as a task on the main run loop, the
// import of its archives, and the clean-up on failure, close and shutdown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/tests/dv_app_ui_fake.h"
#include "platform/base/run_loop.h"

namespace {

// What a fake job was asked, kept past the job's end.
struct JobLog {
  int alive = 0;
  std::vector<std::string> calls;
  int need = -1;
  pid_t proxy = 0;
};

class FakePrintJob : public IDvPrintJob {
 public:
  explicit FakePrintJob(std::shared_ptr<JobLog> log) : m_log(std::move(log)) { ++m_log->alive; }
  ~FakePrintJob() override { --m_log->alive; }
  bool Initialize() override {
    m_log->calls.push_back("Initialize");
    return initializes;
  }
  int AEPrintFileToPdf(const std::string& path) override {
    m_log->calls.push_back("AEPrintFileToPdf " + path);
    return printResult;
  }
  int AEStartReadPDFFile() override {
    m_log->calls.push_back("AEStartReadPDFFile");
    listening = true;
    return 0;
  }
  int AECloseDocument() override {
    m_log->calls.push_back("AECloseDocument");
    return 0;
  }
  int GetPageArchiveCount() override { return static_cast<int>(archives.size()); }
  std::span<const uint8_t> GetPageArchiveAt(int i) override {
    if (i < 0 || i >= GetPageArchiveCount()) return {};
    return archives[static_cast<size_t>(i)];
  }
  int GetPageCount() override {
    int pages = 0;
    for (const auto& a : archives) pages += a.empty() ? 0 : a[0];
    return pages;
  }
  int GetPrintJobsCount() override { return 1; }
  bool GetThreadState() override { return listening; }
  void SetNeedArchiveCount(int count) override { m_log->need = count; }
  std::string GetImportFile() override { return importFile; }
  void SetPrinterProxyPSN(pid_t process) override { m_log->proxy = process; }
  bool PrintsFileItself() override { return printsItself; }

  bool initializes = true;
  int printResult = 0;
  bool listening = false;
  bool printsItself = false;
  std::string importFile;
  // Each archive stands for a PDF whose first byte is its page count.
  std::vector<std::vector<uint8_t>> archives;

 private:
  std::shared_ptr<JobLog> m_log;
};

// Imports an archive the way the PDF import does: one page per PDF page,
// budget / pages progress per page, stopping after the page in work once
// the document is closed or the module shuts down.
class PrintApp : public DvUiFakeApp {
 public:
  void ImportPrintArchive(std::span<const uint8_t> pdf, CPDDocument* doc, int budget) override {
    ++archivesImported;
    const int pages = pdf.empty() ? 0 : pdf[0];
    for (int p = 0; p < pages; ++p) {
      doc->NewPage()->SetModifiedFlag(1);
      doc->SaveImportingPage();
      steps.push_back(static_cast<float>(budget) / static_cast<float>(pages));
      ++pagesImported;
      if (afterPage) afterPage(pagesImported);
      if (GetDeleteDocStatus() != 0 || GetExitMeetingFlag() != 0) return;
    }
  }
  bool IsOffice2004(const std::string&) const override { return office2004; }

  int archivesImported = 0;
  int pagesImported = 0;
  std::vector<float> steps;
  std::function<void(int)> afterPage;
  bool office2004 = false;
};

class DvAppPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    loop().SetClock(&clock);
    CDvApp::Reset();
    DvResetPrintJobForTesting();
    app = std::make_unique<PrintApp>();
    DvSetApp(app.get());
    app->SetPrintJobFactory([this] {
      auto job = std::make_unique<FakePrintJob>(log);
      job->initializes = initializes;
      job->printResult = appleEventResult;
      job->printsItself = jobPrintsItself;
      current = job.get();
      return job;
    });
    app->answer = [this](unsigned int id, long, void*, void*, void* result, void*) {
      if (id == 6093) *static_cast<int32_t*>(result) = scriptResult;
      if (id == 6094) *static_cast<int32_t*>(result) = expectedJobs;
    };
  }
  void TearDown() override {
    app.reset();
    DvResetPrintJobForTesting();
    CDvApp::Reset();
    platform::RunLoop::ResetForTesting();
  }
  static platform::RunLoop& loop() { return platform::RunLoop::Current(); }

  // A prepared document and a conversion started for it, as the open does.
  CPDDocument* StartConversion(const char* path = "/docs/deck.ppt") {
    CPDDocument* doc = app->CreateDocument(0, false);
    app->SetCurrentImportingDoc(doc);
    app->SetOpeningDocStatus(1);
    started = app->OpenDocumentByPrinting(path);
    app->JoinPrintStep();
    loop().RunUntilIdle();  // postOpenDocument on the main loop
    return doc;
  }
  // The listener received the archives and the job reported its end.
  void FinishWith(std::vector<std::vector<uint8_t>> archives) {
    ASSERT_NE(current, nullptr);
    current->archives = std::move(archives);
    DvPostPrintFinishedEvent();
    loop().RunUntilIdle();
  }
  std::vector<std::string> Alerts() const {
    std::vector<std::string> out;
    for (const DvUiNote& n : app->With(6021)) out.push_back(n.text);
    return out;
  }

  platform::ManualClock clock;
  std::unique_ptr<PrintApp> app;
  std::shared_ptr<JobLog> log = std::make_shared<JobLog>();
  FakePrintJob* current = nullptr;
  bool initializes = true;
  int appleEventResult = 0;
  int scriptResult = 0;
  int expectedJobs = 1;
  bool jobPrintsItself = false;
  int started = -1;
};

TEST_F(DvAppPrintTest, TwoArchivesOfThreePagesImportWithMaximum200) {
  expectedJobs = 2;
  CPDDocument* doc = StartConversion();
  EXPECT_EQ(started, 2);
  // Printed by script: the step handed the expected job count over and the
  // listener was started on the main loop.
  EXPECT_EQ(app->With(6093).size(), 1u);
  EXPECT_EQ(log->need, 2);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"Initialize", "AEStartReadPDFFile"}));
  EXPECT_EQ(app->GetOpeningDocStatus(), 1);
  ASSERT_EQ(app->With(1516).size(), 2u);
  EXPECT_EQ(app->With(1516)[0].value2, 4);  // being printed by script
  EXPECT_EQ(app->With(1516)[1].value2, 1);  // loading began

  FinishWith({{3}, {3}});
  const std::vector<DvUiNote> max = app->With(6083);
  ASSERT_EQ(max.size(), 1u);
  EXPECT_EQ(max[0].value1, 200);
  EXPECT_EQ(app->steps, std::vector<float>(6, 100.0f / 3.0f));
  EXPECT_EQ(doc->GetPageCount(), 6u);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetAppType(), 2);
  ASSERT_EQ(app->With(1520).size(), 1u);
  EXPECT_EQ(app->With(1520)[0].text, "/docs/deck.ppt");
  EXPECT_EQ(app->With(1522).size(), 1u);
  EXPECT_EQ(app->With(1516).back().value2, 2);  // complete
  EXPECT_EQ(app->With(6039).size(), 1u);
  // The job ended; the viewer is idle again.
  EXPECT_EQ(log->alive, 0);
  EXPECT_EQ(log->calls.back(), "AECloseDocument");
  EXPECT_FALSE(DvPrintJob().HasJob());
  EXPECT_EQ(app->GetOpeningDocStatus(), 0);
  EXPECT_EQ(app->GetPDFHandlerStatus(), 1);
  EXPECT_EQ(app->GetCurrentImportingDoc(), nullptr);
  EXPECT_FALSE(DvPrintHandlers().archive);
  EXPECT_FALSE(DvPrintHandlers().printerProxy);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(DvAppPrintTest, AFailedStartGivesItsMessageAndRemovesThePreparedDocument) {
  struct Case {
    int result;
    const char* alert;
  } cases[] = {
      {100, "Unable to share the document. Please make sure that MS office or Keynote application is installed."},
      {-3, "Unable to share the document."},
  };
  for (const Case& c : cases) {
    app->notes.clear();
    scriptResult = c.result;
    StartConversion();
    EXPECT_EQ(started, 2);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{c.alert})) << c.result;
    EXPECT_EQ(app->GetDocumentCount(), 0) << c.result;
    EXPECT_EQ(app->GetCurrentImportingDoc(), nullptr);
    EXPECT_EQ(log->alive, 0);
    EXPECT_EQ(log->calls.back(), "AECloseDocument");
    EXPECT_EQ(app->GetOpeningDocStatus(), 0);
    EXPECT_FALSE(DvPrintHandlers().printerProxy);
    EXPECT_FALSE(app->With(6081).empty());
    EXPECT_EQ(app->With(6081).back().value1, 0);
  }
  EXPECT_EQ(app->postOpenDocument(100), 1);
}

TEST_F(DvAppPrintTest, AJobThatCannotBeSetUpIsNotKept) {
  initializes = false;
  StartConversion();
  EXPECT_EQ(started, 0);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{"Unable to share the document."}));
  EXPECT_EQ(log->alive, 0);
  EXPECT_FALSE(DvPrintJob().HasJob());
  EXPECT_EQ(app->GetDocumentCount(), 0);
  EXPECT_EQ(app->GetOpeningDocStatus(), 0);
  EXPECT_TRUE(app->With(6093).empty());
}

// An Office 2004 file, and any file when the job has no print queue that
// printing by script could reach, is printed by the job itself.
TEST_F(DvAppPrintTest, TheJobsOwnPrintingForOffice2004FilesAndWithoutAQueue) {
  const struct {
    bool office2004, printsItself;
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    SetUp();
    app->office2004 = c.office2004;
    jobPrintsItself = c.printsItself;
    StartConversion("/docs/old.doc");
    EXPECT_EQ(started, 2) << c.office2004;
    EXPECT_EQ(log->calls, (std::vector<std::string>{"Initialize", "AEPrintFileToPdf /docs/old.doc",
                                                   "AEStartReadPDFFile"}))
        << c.office2004;
    EXPECT_TRUE(app->With(6093).empty()) << c.office2004;
    EXPECT_TRUE(app->With(6094).empty()) << c.office2004;
    log = std::make_shared<JobLog>();
    TearDown();
  }
}

// Closing the document (or shutting down) during the import stops after the
// page in work: the second archive is never imported and the host is not
// told that the file became a document.
TEST_F(DvAppPrintTest, StoppingDuringTheImport) {
  struct Case {
    bool shutdown;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SetUp();
    app->afterPage = [this, c](int page) {
      if (page != 2) return;
      if (c.shutdown) {
        app->SetExitMeetingFlag(1);
      } else {
        app->SetDeleteDocStatus(1);  // what closing the importing document does
      }
    };
    CPDDocument* doc = StartConversion();
    const unsigned long id = doc->GetDocID();
    FinishWith({{3}, {3}});
    EXPECT_EQ(app->archivesImported, 1) << c.shutdown;
    EXPECT_EQ(app->pagesImported, 2) << c.shutdown;
    EXPECT_TRUE(app->With(1520).empty()) << c.shutdown;
    EXPECT_TRUE(app->With(1522).empty()) << c.shutdown;
    EXPECT_TRUE(Alerts().empty()) << c.shutdown;
    EXPECT_EQ(log->alive, 0);
    EXPECT_EQ(app->GetOpeningDocStatus(), 0);
    EXPECT_EQ(app->GetDeleteDocStatus(), 0);
    if (c.shutdown) {
      EXPECT_EQ(app->With(6031).size(), 1u);
      EXPECT_NE(app->GetDocByDocID(id), nullptr);  // kept with the pages it has
    } else {
      EXPECT_TRUE(app->With(6031).empty());
      EXPECT_EQ(app->GetDocByDocID(id), nullptr);
    }
    TearDown();
  }
}

TEST_F(DvAppPrintTest, AnEmptyJobIsReportedAndEnded) {
  StartConversion();
  FinishWith({});
  EXPECT_EQ(Alerts(), (std::vector<std::string>{"Unable to share this document, because the document is empty."}));
  EXPECT_EQ(log->alive, 0);
  EXPECT_EQ(app->archivesImported, 0);
  EXPECT_EQ(app->GetOpeningDocStatus(), 0);
}

// Without a prepared document the job's pages go into a new one, titled by
// the file name without folder and extension.
TEST_F(DvAppPrintTest, ANewDocumentForTheJobIsTitledByTheFileName) {
  const struct {
    const wchar_t* path;
    const char* title;
  } cases[] = {
      {L"/docs/deck.ppt", "deck"},
      {L"/docs/v1.2/deck.old.ppt", "deck.old"},
      {L"/docs/notes", "notes"},
      {L"/docs/.profile", ".profile"},
      {L"plain.doc", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    FakePrintJob job(log);
    job.archives = {{1}};
    unsigned long id = 0;
    ASSERT_EQ(app->OpenDocument(&job, &id, c.path, 0), 1);
    CPDDocument* doc = app->GetDocByDocID(id);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTabTitle().toUTF8(), c.title);
  }
}

// The job's document is made like any opened one: numbered by this node,
// with the session view only when it is opened to share.
TEST_F(DvAppPrintTest, TheJobsDocumentIsNumberedByTheNodeAndSharedOnlyWhenAsked) {
  ASSERT_NE(app->GetRemoteView(), nullptr);
  for (int share : {0, 1}) {
    SCOPED_TRACE(share);
    FakePrintJob job(log);
    job.archives = {{1}};
    unsigned long id = 0;
    ASSERT_EQ(app->OpenDocument(&job, &id, L"/docs/deck.ppt", share), 1);
    CPDDocument* doc = app->GetDocByDocID(id);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(id & 0xFFFF, app->GetRemoteView()->GetNodeID() & 0xFFFF);
    EXPECT_EQ(doc->GetExcludeView(), share != 0 ? nullptr : static_cast<CPDView*>(app->GetRemoteView()));
  }
}

TEST_F(DvAppPrintTest, OnlyThePrinterProxyBecomesTheJobsProcess) {
  StartConversion();
  EXPECT_EQ(CDvApp::AppEventHandler(41, "/Applications/TextEdit.app"), -9874);
  EXPECT_EQ(log->proxy, 0);
  DvPostAppLaunchedEvent(42, "/Library/Printers/Tandor_PDF_Printer.app");
  loop().RunUntilIdle();
  EXPECT_EQ(log->proxy, 42);
}

TEST_F(DvAppPrintTest, ShutdownWhileListeningEndsTheJob) {
  StartConversion();
  ASSERT_TRUE(current->GetThreadState());
  app->SetExitMeetingFlag(1);
  EXPECT_EQ(log->alive, 0);
  EXPECT_EQ(app->GetOpeningDocStatus(), 0);
  EXPECT_EQ(app->GetExitMeetingFlag(), 0);
  // The job's end, if it still comes, finds no handler.
  DvPostPrintFinishedEvent();
  loop().RunUntilIdle();
  EXPECT_TRUE(app->With(6039).empty());
}

TEST_F(DvAppPrintTest, WithoutAViewerTheHandlerAnswersMinusOne) {
  DvSetApp(nullptr);
  EXPECT_EQ(CDvApp::PDFFinishedHandler(nullptr, nullptr, nullptr), -1);
}

// The viewer goes while the step's end is still on its way: the end finds
// it gone, and the job went with the viewer.
TEST_F(DvAppPrintTest, TheViewerMayGoBeforeTheStepsEnd) {
  CPDDocument* doc = app->CreateDocument(0, false);
  app->SetCurrentImportingDoc(doc);
  app->SetOpeningDocStatus(1);
  EXPECT_EQ(app->OpenDocumentByPrinting("/docs/sheet.xls"), 2);
  app.reset();
  EXPECT_EQ(log->alive, 0);
  EXPECT_FALSE(DvPrintJob().HasJob());
  loop().RunUntilIdle();
}

}  // namespace

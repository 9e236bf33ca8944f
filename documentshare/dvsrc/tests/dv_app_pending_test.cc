// Files queued while another open runs, opened one per tick of the 1 s
// timer, and the posted close requests, all on the run loop's manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/dvsrc/tests/dv_app_ui_fake.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;

// Queues files in a fake application and opens them on the run loop's manual clock, so a timer
// fires when the test advances the loop. The fixture's answer plays the UI: it takes the import
// request, notes the path and writes the result that decides whether the new document stays.
// Queueing makes the tab at once, and a later tick of the pending timer does the open. Closes
// posted meanwhile go through a second timer, which a test starts with StartPostTimer.
class DvAppPendingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    // Set after the loop's reset and before a test starts a timer, so that delays count manual
    // time.
    loop().SetClock(&clock);
    CDvApp::Reset();
    CDvApp::ResetPendingFlagsForTesting();
    // Request 6080 is the import: p1 holds the path and result points to an int32_t that takes the
    // answer. Other requests return with their result untouched.
    app.answer = [this](unsigned int id, long, void* p1, void*, void* result, void*) {
      if (id != 6080) return;
      opened.emplace_back(static_cast<const char*>(p1));
      // Runs before the answer is written, so the hook sees the application while the import is
      // still in progress.
      if (duringOpen) duringOpen();
      *static_cast<int32_t*>(result) = importAnswer;
    };
  }
  void TearDown() override {
    // The timer was built on the loop that is reset below, and its callback uses app, so it ends
    // first.
    postTimer.Cancel();
    CDvApp::Reset();
    CDvApp::ResetPendingFlagsForTesting();
    platform::RunLoop::ResetForTesting();
  }
  static platform::RunLoop& loop() { return platform::RunLoop::Current(); }
  // The viewer's 0.1 s posted-message timer.
  void StartPostTimer() {
    // A delay of 0 ms makes the first tick due as soon as the loop runs; later ones follow at 100
    // ms.
    postTimer = platform::ScopedTimer(loop(), 0ms, 100ms,
                                      [this] { CDvApp::HandlePostMessageTimerCallback(nullptr, &app); });
  }
  std::vector<std::wstring> Titles() const {
    std::vector<std::wstring> out;
    for (unsigned short i = 0; i < app.GetDocumentCount(); ++i) out.push_back(app.GetDocumentAt(i)->GetTabTitle());
    return out;
  }
  unsigned long IdAt(unsigned short i) const { return app.GetDocumentAt(i)->GetDocID(); }

  platform::ManualClock clock;
  DvUiFakeApp app;
  // Declared after app and therefore destroyed before it; the timer's callback holds a pointer to
  // app.
  platform::ScopedTimer postTimer;
  std::vector<std::string> opened;
  std::function<void()> duringOpen;
  // 1 reports a successful import and 0 a failed one.
  int importAnswer = 1;
};

TEST_F(DvAppPendingTest, ThreeQueuedFilesOpenOnePerTickInIdOrder) {
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/alpha.pdf", 0, 0, 0), 1);
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/beta.doc", 0, 0, 0), 1);
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/gamma.png", 0, 0, 0), 1);
  // Three tabs at once, before anything opened.
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}));
  // The ids rise in tab order, so the order of opening checked below is id order as well.
  ASSERT_LT(IdAt(0), IdAt(1));
  ASSERT_LT(IdAt(1), IdAt(2));
  EXPECT_TRUE(app.HasPendingDocTimer());
  EXPECT_TRUE(opened.empty());

  unsigned long importingDuringOpen = 0;
  duringOpen = [&] { importingDuringOpen = app.GetCurrentImportingDocID(); };
  loop().RunUntilIdle();  // the first tick fires at once
  EXPECT_EQ(opened, (std::vector<std::string>{"/in/alpha.pdf"}));
  EXPECT_EQ(importingDuringOpen, IdAt(0));  // the page view leaves it undrawn meanwhile
  // The hook would run again for the later files and overwrite the id noted for the first.
  duringOpen = nullptr;
  // The first tick came at 0 ms, so 999 ms stops just short of the second and one more millisecond
  // reaches it.
  loop().RunFor(999ms);
  EXPECT_EQ(opened.size(), 1u);
  loop().RunFor(1ms);
  EXPECT_EQ(opened, (std::vector<std::string>{"/in/alpha.pdf", "/in/beta.doc"}));
  // Never while another open runs.
  app.SetOpeningDocStatus(1);
  // The clock stands at 1 s; the ticks at 2, 3 and 4 s find an open running and leave gamma
  // queued. With the status cleared, the tick at 5 s opens it.
  loop().RunFor(3s);
  EXPECT_EQ(opened.size(), 2u);
  app.SetOpeningDocStatus(0);
  loop().RunFor(1s);
  EXPECT_EQ(opened, (std::vector<std::string>{"/in/alpha.pdf", "/in/beta.doc", "/in/gamma.png"}));
  EXPECT_EQ(app.GetPendingDocCount(), 0u);
  // The timer stays for later files; the documents stay opened.
  EXPECT_TRUE(app.HasPendingDocTimer());
  EXPECT_EQ(app.GetDocumentCount(), 3);
  // Each open told the UI that loading began and restored the tool.
  EXPECT_EQ(app.With(1516).size(), 3u);
  EXPECT_EQ(app.With(6091).size(), 3u);
  // Entry 1 belongs to the second file: value1 carries the id of the document being loaded.
  EXPECT_EQ(app.With(1516)[1].value1, static_cast<long>(IdAt(1)));
  EXPECT_EQ(app.With(1516)[1].value2, 1);
}

TEST_F(DvAppPendingTest, AFailedImportLeavesNoTab) {
  importAnswer = 0;
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/broken.pdf", 0, 0, 0), 1);
  // The tab exists from queueing on; the answer 0 takes it away again.
  EXPECT_EQ(app.GetDocumentCount(), 1);
  loop().RunUntilIdle();
  EXPECT_EQ(app.GetDocumentCount(), 0);
  EXPECT_EQ(app.GetCurrentImportingDoc(), nullptr);
}

TEST_F(DvAppPendingTest, WithoutAnAnswerThePreparedDocumentStays) {
  // With no answer nothing writes a result, and that does not count as a failure: the record is
  // used up but the document stays.
  app.answer = nullptr;
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/quiet.pdf", 0, 0, 0), 1);
  loop().RunUntilIdle();
  EXPECT_EQ(app.GetDocumentCount(), 1);
  EXPECT_EQ(app.GetPendingDocCount(), 0u);
}

// A prepared document closed while its file waited is never opened: its
// record is dropped on the next tick.
TEST_F(DvAppPendingTest, AClosedWaitingDocumentIsDropped) {
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/first.pdf", 0, 0, 0), 1);
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/second.pdf", 0, 0, 0), 1);
  app.ClearCurrentDocument(IdAt(0), 1);
  // This tick is spent on dropping the closed document's record, so the second file has to wait
  // for the tick at 1 s.
  loop().RunUntilIdle();
  EXPECT_TRUE(opened.empty());
  loop().RunFor(1s);
  EXPECT_EQ(opened, (std::vector<std::string>{"/in/second.pdf"}));
}

TEST_F(DvAppPendingTest, CancellingKeepsTheRecordsUntilAnotherFileIsQueued) {
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/one.pdf", 0, 0, 0), 1);
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/two.pdf", 0, 0, 0), 1);
  loop().RunUntilIdle();
  app.KillPendingDocOpenTimer();
  EXPECT_FALSE(app.HasPendingDocTimer());
  EXPECT_FALSE(CDvApp::gOpenPendingDocTimerValid);
  loop().RunFor(5s);
  EXPECT_EQ(opened, (std::vector<std::string>{"/in/one.pdf"}));
  // one.pdf was opened before the timer was killed; the record left is two.pdf.
  EXPECT_EQ(app.GetPendingDocCount(), 1u);
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/three.pdf", 0, 0, 0), 1);
  EXPECT_TRUE(CDvApp::gOpenPendingDocTimerValid);
  // Queueing started the timer afresh: its immediate tick opens two.pdf and the one a second later
  // three.pdf.
  loop().RunFor(1s);
  EXPECT_EQ(opened, (std::vector<std::string>{"/in/one.pdf", "/in/two.pdf", "/in/three.pdf"}));
}

TEST_F(DvAppPendingTest, QueueingRefusesANullPath) {
  EXPECT_EQ(app.SavePDOpenDocumentParams(nullptr, 0, 0, 0), 0);
  EXPECT_EQ(app.GetDocumentCount(), 0);
  // A refused path leaves nothing behind, neither a tab nor a running timer.
  EXPECT_FALSE(app.HasPendingDocTimer());
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/agenda.hmf", 3, 1, 1), 1);
  EXPECT_EQ(app.GetSeveralDocumentsFlag(), 1);
  EXPECT_TRUE(app.GetDocumentAt(0)->GetDocManager().IsAgendaDoc(1));
}

// While the timer opens a file, a close of that file's document waits; a
// close of another document goes ahead within 0.1 s.
TEST_F(DvAppPendingTest, ACloseOfTheDocumentBeingFilledWaitsForTheOpen) {
  CPDDocument* other = app.CreateDocument(0, false);
  const unsigned long otherId = other->GetDocID();
  ASSERT_EQ(app.SavePDOpenDocumentParams("/in/filled.pdf", 0, 0, 0), 1);
  const unsigned long filledId = IdAt(1);
  StartPostTimer();
  // Both flags start at the opposite of what is expected, so the checks fail if the hook never
  // runs.
  bool filledDuringOpen = false;
  bool otherDuringOpen = true;
  duringOpen = [&] {
    // The held close is posted first, which shows that it does not block the one behind it.
    app.PostMessage("CloseDocument", static_cast<long>(filledId));
    app.PostMessage("CloseDocument", static_cast<long>(otherId));
    // The UI's modal progress runs the loop while the file opens.
    loop().RunFor(300ms);
    filledDuringOpen = app.GetDocByDocID(filledId) != nullptr;
    otherDuringOpen = app.GetDocByDocID(otherId) != nullptr;
  };
  // Advances no time itself, but the hook's nested run moves the clock on by 300 ms, giving the
  // post timer several ticks inside the open.
  loop().RunFor(0ms);
  EXPECT_TRUE(filledDuringOpen);
  EXPECT_FALSE(otherDuringOpen);
  // The open ended: the next tick closes it.
  EXPECT_EQ(app.GetPostedMessageCount(), 1u);
  loop().RunFor(100ms);
  EXPECT_EQ(app.GetDocByDocID(filledId), nullptr);
  EXPECT_EQ(app.GetPostedMessageCount(), 0u);
  const std::vector<DvUiNote> closes = app.With(1021);
  ASSERT_EQ(closes.size(), 2u);
  // The closes reach the UI in the order they were carried out, not the order they were posted.
  EXPECT_EQ(closes[0].value1, static_cast<long>(otherId));
  EXPECT_EQ(closes[1].value1, static_cast<long>(filledId));
}

TEST_F(DvAppPendingTest, AConversionInProgressHoldsItsDocumentsClose) {
  CPDDocument* doc = app.CreateDocument(0, false);
  app.SetCurrentImportingDoc(doc);
  // Status 0 marks the conversion as running; together with the importing document set above it
  // holds back that document's close.
  app.SetPDFHandlerStatus(0);
  app.PostMessage("CloseDocument", static_cast<long>(doc->GetDocID()));
  StartPostTimer();
  loop().RunFor(500ms);
  EXPECT_NE(app.GetDocByDocID(doc->GetDocID()), nullptr);
  // The close was kept in the queue, so the next tick carries it out without a second post.
  app.SetPDFHandlerStatus(1);
  loop().RunFor(100ms);
  EXPECT_EQ(app.GetDocumentCount(), 0);
  EXPECT_EQ(app.GetCurrentImportingDoc(), nullptr);
}

TEST_F(DvAppPendingTest, OtherMessagesStayAndDoNotBlockLaterCloses) {
  CPDDocument* a = app.CreateDocument(0, false);
  CPDDocument* b = app.CreateDocument(0, false);
  const unsigned long aId = a->GetDocID();
  const unsigned long bId = b->GetDocID();
  app.PostMessage("Refresh", static_cast<long>(aId));
  app.PostMessage("CloseDocument", static_cast<long>(bId));
  app.PostMessage("CloseDocument", static_cast<long>(aId));
  // One call passes over Refresh and handles both closes behind it, leaving a count of 1.
  app.HandlePostMessage();
  EXPECT_EQ(app.GetDocumentCount(), 0);
  EXPECT_EQ(app.GetPostedMessageCount(), 1u);
  // An empty queue is left alone.
  app.HandlePostMessage();
  EXPECT_EQ(app.GetPostedMessageCount(), 1u);
}

// A callback with the UI's signature that ignores whatever it is sent.
void NoUi(unsigned int, long, long, void*, void*, void*, void*) {}

// The UI bridge reaches these through the module facade.
TEST_F(DvAppPendingTest, TheFacadeForwardsQueueingAndThePrintEnd) {
  tagPDData data{nullptr, nullptr, nullptr, 4097, 0x1001001, 0x1001001, "QVXPD", "QVXPD", 0, 0, 0, 1, 0};
  std::unique_ptr<CPDMod> mod(CPDMod::CreatePDModInstance(data, &NoUi));
  DvSetApp(&mod->GetApp());
  CPDMod::ShareFileInfo info;
  info.path = "/in/slides.pdf";
  EXPECT_EQ(mod->SavePDOpenDocumentParams(info, 0, false, false), 1);
  EXPECT_EQ(mod->GetApp().GetPendingDocCount(), 1u);
  EXPECT_TRUE(mod->CheckOpenPendingDocTimerFinished());
  mod->KillPendingDocOpenTimer();
  EXPECT_FALSE(mod->GetApp().HasPendingDocTimer());

  // The print job's end reaches the viewer only while its handler is
  // installed.
  std::vector<unsigned int> ids;
  // Replaces NoUi, so that the messages sent at the print end can be counted.
  mod->GetApp().SetCallback(CDvApp::UiCallback(
      [&ids](unsigned int id, long, long, void*, void*, void*, void*) { ids.push_back(id); }));
  mod->OnPDFPrintFinished();
  EXPECT_TRUE(ids.empty());
  // Marks the print handler as installed. The end of the job then sends 6039, clears this mark and
  // sets the opening status back from 1 to 0.
  DvPrintHandlers().archive = true;
  mod->GetApp().SetOpeningDocStatus(1);
  mod->OnPDFPrintFinished();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0], 6039u);
  EXPECT_FALSE(DvPrintHandlers().archive);
  EXPECT_EQ(mod->GetApp().GetOpeningDocStatus(), 0);
  // The print handlers are global and would otherwise carry over into later tests.
  DvResetPrintJobForTesting();
}

}  // namespace

// The viewer application object: its built-in documents, the playback
// interface, switching and closing, the message timer and the UI callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/dvsrc/tests/dv_fake_engine.h"
#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/dvsrc/qvx_play_sink.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/base/run_loop.h"

namespace {

using B = std::vector<unsigned char>;
using namespace std::chrono_literals;

// Sender id that marks a replay. The dispatcher closes a document for this sender but not for an
// ordinary one such as 1234.
constexpr unsigned long kReplay = 0xFFFFFFFF;
// Default id of the test documents, apart from the built-in 0x10000 and 0x20000.
constexpr unsigned long kDoc = 0x70000;

// Keeps the number and the two integer arguments of a message. The pointer slots are left out, as
// what they point to need not outlive the call.
struct UiMessage {
  unsigned int id;
  long a1, a2;
};

// Notes the document notifications a view gets.
class NoteView : public CPDView {
 public:
  int OnDocNotify(unsigned long type, unsigned long param) override {
    notes.emplace_back(type, param);
    return 0;
  }
  std::vector<std::pair<unsigned long, unsigned long>> notes;
};

// Binds as the adapter does: QVX_OnInitArm from inside AttachDocView.
class Sink : public IQVXPlaySink {
 public:
  bool AttachDocView(IQVXDocView& view) override {
    attached = &view;
    // The result is kept because binding succeeds only once the viewer is in playing mode, so it
    // shows whether that came before the sink was told.
    armed = view.QVX_OnInitArm(engine);
    return true;
  }
  bool CBNotify(PDCallbackType, PDCallbackCommand, void*, void*) override { return true; }
  // The engine lives inside the sink and dies with it. A test whose sink is a local object must
  // therefore unbind it with QVX_OnInitArm(nullptr) before the viewer goes.
  FakeEngine fake;
  IArmNodeController* engine = &fake;
  IQVXDocView* attached = nullptr;
  bool armed = false;
};

// Copies the bytes out, so the result outlives the archive.
B Bytes(CPDMemArchive& ar) { return B(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()); }

// Builds the bytes of a page record for replay. Action 8 turns the document to the page given; a
// page to be appended needs more data after the record, which BlankPagePdu writes.
B PagePdu(unsigned char action, unsigned long page, unsigned long doc = kDoc) {
  CPDPagePDU pdu;
  pdu.SetAction(action);
  pdu.SetPageID(page).SetDocumentID(doc);
  CPDMemArchive ar;
  EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
  return Bytes(ar);
}

// Builds a record that is complete in itself: action 2 closes the document and 3 switches to it.
// Action 1, a new document, must be followed by the document's header, as in NewDeckPdu.
B DocumentPdu(unsigned char action, unsigned long id) {
  CPDDocumentPDU pdu;
  pdu.SetAction(action);
  pdu.SetDocumentID(id);
  CPDMemArchive ar;
  EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
  return Bytes(ar);
}

class DvAppTest : public ::testing::Test {
 protected:
  // The run loop, the crypto and the session control are shared by the whole process, so each test
  // starts them afresh. The manual clock must be in place before the viewer is built, as its
  // constructor starts timers.
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    CPDCrypto::ResetForTesting();
    CDvSessionCtrlContext::ResetForTesting();
    CDvApp::Reset();
    platform::RunLoop::Current().SetClock(&clock);
    app = std::make_unique<CDvApp>();
  }
  // The viewer goes first, while the loop that holds its timers still exists. The loop is then
  // reset because it was given a pointer to this fixture's clock.
  void TearDown() override {
    app.reset();
    CDvApp::Reset();
    platform::RunLoop::ResetForTesting();
    CPDCrypto::ResetForTesting();
    CDvSessionCtrlContext::ResetForTesting();
  }
  // Starts recording UI messages from this point on; what was sent earlier is lost. The callback
  // writes no result, so a query sees a UI that gives no answer.
  void Record() {
    app->SetCallback(CDvApp::UiCallback([this](unsigned int id, long a1, long a2, void*, void*, void*, void*) {
      ui.push_back({id, a1, a2});
      // The page change is read as the UI reads it: three words, the last at 8.
      if (id == 1017 && a2 != 0) {
        // The words must be copied during the call, since a2 is an address handed over for this
        // message. Only the low 16 bits of the second word are the page number.
        uint32_t words[3];
        std::memcpy(words, reinterpret_cast<const void*>(a2), sizeof words);
        pageChanges.push_back({words[0], static_cast<uint16_t>(words[1]), words[2]});
      }
    }));
  }
  std::vector<unsigned int> Ids() const {
    std::vector<unsigned int> ids;
    for (const UiMessage& m : ui) ids.push_back(m.id);
    return ids;
  }
  // A document of the viewer's own, of two pages, in the list and shown.
  CPDDocument& Shown(unsigned long id = kDoc) {
    // The new document gets its id before the switch, which looks it up by that id. Only the page
    // count is set: there are no page offsets or stored pages, so tests that read pages must add
    // them.
    CPDDocument* doc = app->CreateDocument(0, false);
    doc->SetDocID(id);
    doc->SetPageCount(2);
    app->SwitchDocument(id, 0);
    return *doc;
  }
  // The bytes are taken by value because the viewer wants a pointer it may write through; the
  // caller's copy stays as it was and can be replayed again.
  int Replay(B bytes) {
    return app->QVX_OnDataIndication(0, bytes.data(), static_cast<unsigned long>(bytes.size()), kReplay);
  }

  platform::ManualClock clock;
  PDTempFolderScope tmp;
  std::unique_ptr<CDvApp> app;
  std::vector<UiMessage> ui;
  struct PageChange {
    uint32_t doc;
    uint16_t page;
    uint32_t percent;
  };
  std::vector<PageChange> pageChanges;
};

TEST_F(DvAppTest, ConstructionShowsTheInformationDocumentAndKeepsTheSharingDocumentAside) {
  EXPECT_EQ(app->QVX_GetActiveDocID(), 0x10000u);
  EXPECT_EQ(app->GetActiveDocument(), app->GetInfoDoc());
  EXPECT_EQ(CDvApp::GetActiveDoc().document, app->GetInfoDoc());
  // The built-in documents are not part of the list, so the count is 0 although both are found by
  // id.
  EXPECT_EQ(app->GetDocumentCount(), 0);
  ASSERT_NE(app->GetDocByDocID(0x20000), nullptr);
  EXPECT_EQ(app->GetDocByDocID(0x20000), app->GetASDoc());
  EXPECT_EQ(app->GetDocByDocID(0xFFE0000), nullptr);
  EXPECT_EQ(app->GetInfoDoc()->GetTabTitle(), std::wstring(L"Info"));
  // The views show the information document; the session view answers to the viewer.
  EXPECT_EQ(app->GetWbView()->GetMasterDoc(), app->GetInfoDoc());
  EXPECT_EQ(app->GetRemoteView()->GetMasterDoc(), app->GetInfoDoc());
  EXPECT_TRUE(app->IsHandleMessageTimerActive());
  // The documents and pages find this viewer as the engine's application.
  EXPECT_EQ(DvGetApp(), app.get());
  EXPECT_EQ(PDGlobal::GetApp(), static_cast<PDDocHost*>(app.get()));
}

TEST_F(DvAppTest, DestructionLeavesNoTimerNoDocumentAndNoActiveDocument) {
  CPDDocument& doc = Shown();
  (void)doc;
  // The second document is in the list without being shown, so destruction has to deal with both
  // kinds.
  app->CreateDocument(0, false)->SetDocID(0x80000);
  // Shows that timers were running before, without which the later check for none would prove
  // nothing.
  EXPECT_TRUE(platform::RunLoop::Current().HasTimerDueWithin(100ms));
  // Compared with the count taken before, so the test does not depend on how many instances there
  // are.
  const int instances = PDGlobal::InstanceNumber();
  app.reset();
  // The module counts one viewer less.
  EXPECT_EQ(PDGlobal::InstanceNumber(), instances - 1);
  // Leaks of the documents would show under the address sanitizer.
  EXPECT_FALSE(platform::RunLoop::Current().HasTimerDueWithin(1h));
  EXPECT_EQ(CDvApp::GetActiveDoc().document, nullptr);
  EXPECT_EQ(DvGetApp(), nullptr);
  EXPECT_EQ(PDGlobal::GetApp(), nullptr);
}

TEST_F(DvAppTest, TheMessageTimerRepeatsEveryTenthOfASecondAndIsStartedOnce) {
  // The constructor has already started the timer, so this is a second start. One stop must be
  // enough to end it.
  app->StartHandleMessageTimer();
  EXPECT_TRUE(app->IsHandleMessageTimerActive());
  app->StopHandleMessageTimer();
  EXPECT_FALSE(app->IsHandleMessageTimerActive());
  app->StartHandleMessageTimer();
  // A message the timer leaves queued keeps it going.
  app->PostMessage("Refresh", 1);
  // The timer fires at 100 and 200 ms, so at 250 ms its next date is exactly 50 ms away: due
  // within 50 but not within 49. The session tick is further off.
  platform::RunLoop::Current().RunFor(250ms);
  EXPECT_TRUE(platform::RunLoop::Current().HasTimerDueWithin(50ms));
  EXPECT_FALSE(platform::RunLoop::Current().HasTimerDueWithin(49ms));
}

// The viewer's own timer carries out a posted close within 0.1 s; with the
// queue empty it does not wake the loop until the next post.
TEST_F(DvAppTest, TheMessageTimerClosesAPostedDocumentAndRestsWhileNothingIsQueued) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  app->GetRemoteView()->Remove(0);  // the session tick, the loop's other timer
  CPDDocument* doc = app->CreateDocument(0, false);
  const unsigned long id = doc->GetDocID();
  // Lets the first firing pass. With an empty queue no date is left in the loop, yet the timer
  // still counts as active, which means ready for a post and not waiting.
  loop.RunFor(0ms);
  EXPECT_FALSE(loop.HasTimerDueWithin(1h));
  EXPECT_TRUE(app->IsHandleMessageTimerActive());

  app->PostMessage("CloseDocument", static_cast<long>(id));
  // The post itself gives the resting timer a date, one period ahead: nothing may happen by 99 ms,
  // and the close follows at 100.
  EXPECT_TRUE(loop.HasTimerDueWithin(100ms));
  loop.RunFor(99ms);
  EXPECT_NE(app->GetDocByDocID(id), nullptr);
  loop.RunFor(1ms);
  EXPECT_EQ(app->GetDocByDocID(id), nullptr);
  EXPECT_EQ(app->GetPostedMessageCount(), 0u);
  EXPECT_FALSE(loop.HasTimerDueWithin(1h));

  // Stopped, a post does not start it.
  app->StopHandleMessageTimer();
  // The message stays queued without waking the loop, since a stopped timer must be started again
  // explicitly.
  app->PostMessage("Refresh", 1);
  EXPECT_FALSE(loop.HasTimerDueWithin(1h));
}

// On the system clock, with the other repeating timer gone: a wake of the
// loop a little before the timer's second date serves it, so its next date
// is a whole period after the wake's; without its leeway it stays due.
TEST_F(DvAppTest, TheMessageTimerAndTheSessionTickShareAWakeThatComesShortlyBeforeTheirDates) {
  using Clock = std::chrono::steady_clock;
  struct Row {
    const char* timer;
    platform::Duration period, leeway;
  };
  // The leeway is half of each timer's period.
  const Row rows[] = {{"message timer", 100ms, 50ms}, {"session tick", 250ms, 125ms}};
  for (const Row& row : rows) {
    const bool message = row.period == 100ms;
    // The viewer is built anew because its timers must be created on a loop that runs on the
    // system clock. It has to go before the loop that holds its old timers is reset.
    app.reset();
    platform::RunLoop::ResetForTesting();
    platform::RunLoop& loop = platform::RunLoop::Current();
    loop.SetClock(nullptr);
    const Clock::time_point start = Clock::now();
    app = std::make_unique<CDvApp>();
    if (message) {
      app->GetRemoteView()->Remove(0);
      app->PostMessage("Refresh", 1);  // stays queued: the timer repeats
    } else
      app->StopHandleMessageTimer();
    // Both fire at once, then every period from there.
    bool woke = false;
    // The wake is set half a leeway before the timer's date, less the time already spent: for the
    // 100 ms timer it comes about 75 ms after the start.
    const auto wake = start + row.period - row.leeway / 2 - Clock::now();
    loop.AddTimer(std::chrono::duration_cast<platform::Duration>(wake), 0ms, [&] { woke = true; });
    while (!woke) loop.RunFor(5ms);
    // Served at about 75 ms, the message timer is next due near 175, which is outside the 50 ms
    // looked at. Not served, it would still be due at 100, only 25 ms away.
    EXPECT_FALSE(loop.HasTimerDueWithin(row.period / 2)) << row.timer;
  }
}

TEST_F(DvAppTest, AReplayedPduSendsOneMessage1540AndThenReachesTheDispatcher) {
  CPDDocument& doc = Shown();
  // The turn to page 1 below must be a real change, so the document has to stand on page 0.
  ASSERT_EQ(doc.GetCurrentPagePos(), 0);
  Record();
  EXPECT_EQ(Replay(PagePdu(8, 1)), 0);
  EXPECT_EQ(doc.GetCurrentPagePos(), 1);
  const std::vector<unsigned int> ids = Ids();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 1540u);
  // The message must come first and only once: the UI hears of the record before the dispatcher
  // acts on it and sends messages of its own.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1540u), 1);
  EXPECT_EQ(ui.front().a1, 0);
  EXPECT_EQ(ui.front().a2, 0);
  // The dispatcher's page change reaches the UI whole.
  ASSERT_FALSE(pageChanges.empty());
  EXPECT_EQ(pageChanges.back().doc, kDoc);
  EXPECT_EQ(pageChanges.back().page, 1);
}

// A page read into view tells the UI how much of it is there; a page read
// for its thumbnail tells nothing.
TEST_F(DvAppTest, APageReadIntoViewReportsItsDownloadPercentage) {
  CPDDocument* doc = app->CreateDocument(0, false);
  doc->SetDocID(kDoc);
  for (int i = 0; i < 2; ++i) {
    // Unlike the documents from Shown, this one gets pages that are made and saved, so LoadPage
    // has something to read.
    ASSERT_NE(doc->NewPage(), nullptr);
    ASSERT_TRUE(doc->SaveImportingPage());
  }
  ASSERT_EQ(doc->GetPageCount(), 2u);
  Record();
  // The thumbnail read comes first on purpose: it must be silent, and must not keep the later read
  // into view from reporting.
  ASSERT_NE(doc->LoadPage(1, 1), nullptr);
  EXPECT_TRUE(pageChanges.empty());
  ASSERT_NE(doc->LoadPage(1, 0), nullptr);
  ASSERT_EQ(pageChanges.size(), 1u);
  EXPECT_EQ(pageChanges[0].doc, kDoc);
  EXPECT_EQ(pageChanges[0].page, 1);
  EXPECT_EQ(pageChanges[0].percent, 100u);
  // The first argument of the message carries the viewer's own node id.
  EXPECT_EQ(ui.back().a1, static_cast<long>(app->GetRemoteView()->GetNodeID()));
  // The level counts quarters, so a page that is wholly there has level 4.
  EXPECT_EQ(doc->GetPageOffsetItem(1)->wDownloadLevel, 4);
}

// An embedded object's progress reaches the UI for the page shown of the
// document shown only, and only when its level changes.
TEST_F(DvAppTest, AnEmbeddedObjectsProgressIsReportedForThePageShown) {
  // Gives a progress that the test sets by hand. Its node id is the page number under which the
  // document books the progress, and with a total of 100 the amount received is the percentage.
  class PageNode : public CPDNodeBase {
   public:
    explicit PageNode(unsigned long page) : CPDNodeBase(nullptr), m_page(page) {}
    unsigned long GetNodeID() const override { return m_page; }
    void OnDownloadSize(double& received, double& total) override {
      // The parameter hides the member of the same name, hence the explicit this.
      received = this->received;
      total = 100;
    }
    double received = 0;

   private:
    unsigned long m_page;
  };
  CPDDocument* doc = app->CreateDocument(0, false);
  doc->SetDocID(kDoc);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(doc->NewPage(), nullptr);
    ASSERT_TRUE(doc->SaveImportingPage());
  }
  app->SwitchDocument(kDoc, 0);
  // The page is brought into view before recording starts, so its own report is not among the
  // messages counted below.
  ASSERT_NE(doc->LoadPage(1, 0), nullptr);
  Record();
  PageNode shown(1), other(0);
  // Reading the page has set its level to 4. Back at 0, the progress that follows is a change
  // again.
  doc->GetPageOffsetItem(1)->wDownloadLevel = 0;
  shown.received = 50;
  doc->UpdateHMFDataDownloadRate(&shown);
  ASSERT_EQ(pageChanges.size(), 1u);
  EXPECT_EQ(pageChanges[0].doc, kDoc);
  EXPECT_EQ(pageChanges[0].page, 1);
  EXPECT_EQ(pageChanges[0].percent, 50u);
  // 50 of 100 gave level 2 and 60 still does, so nothing is sent; the next level begins at 75.
  shown.received = 60;  // still two quarters
  doc->UpdateHMFDataDownloadRate(&shown);
  other.received = 100;
  doc->UpdateHMFDataDownloadRate(&other);
  EXPECT_EQ(pageChanges.size(), 1u);
  EXPECT_EQ(doc->GetPageOffsetItem(0)->wDownloadLevel, 4) << "stored though not shown";

  CPDDocument* hidden = app->CreateDocument(0, false);
  hidden->SetDocID(kDoc + 1);
  // The hidden document gets an entry for page 1 as well, so the silence comes from its not being
  // shown and not from an unknown page.
  hidden->AddPageOffsetItem(1);
  hidden->UpdateHMFDataDownloadRate(&shown);
  EXPECT_EQ(pageChanges.size(), 1u) << "not the document shown";
}

TEST_F(DvAppTest, WithoutACallbackTheReplayedPduIsStillDelivered) {
  CPDDocument& doc = Shown();
  EXPECT_EQ(Replay(PagePdu(8, 1)), 0);
  EXPECT_EQ(doc.GetCurrentPagePos(), 1);
}

// A date is for the one record played after it: one that is no
// animation event of a page shown leaves no date for a later event.
TEST_F(DvAppTest, AnAnimationEventsDateLastsForTheOneRecordPlayedAfterIt) {
  CPDDocument& doc = Shown();
  EXPECT_TRUE(app->QVX_DateAnimEvent(kDoc, 500));
  // An age is turned into a point in time: 500 means that the event began 500 ms before the
  // present tick count.
  EXPECT_EQ(doc.NextAnimEventDate(), std::optional<uint32_t>(GetTickCount() - 500));
  CPDAnimContext context;
  CPDAnimEventPDU event;
  event.SetPDAnimEventPDUStru(tagPDAnimEventPDU{129, 5, static_cast<uint32_t>(kDoc), 0, 0});  // no such page
  event.SetAnimContext(&context);
  CPDMemArchive ar;
  ASSERT_TRUE(event.SerializeToArchive(ar, nullptr, 3));
  // The record names a page the document does not have and so plays nothing, but it still uses up
  // the date.
  EXPECT_EQ(Replay(Bytes(ar)), 0);
  EXPECT_EQ(doc.NextAnimEventDate(), std::nullopt);
  EXPECT_TRUE(app->QVX_DateAnimEvent(kDoc, 500));
  // A page turn is no animation event, and it uses up the date just the same.
  EXPECT_EQ(Replay(PagePdu(8, 1)), 0);
  EXPECT_EQ(doc.NextAnimEventDate(), std::nullopt);
  EXPECT_FALSE(app->QVX_DateAnimEvent(0x90000, 500));  // no such document
}

TEST_F(DvAppTest, TheReplaySenderReachesTheDispatcherUnchanged) {
  // Only the server, the presenter or a replay closes a document for everybody.
  Shown();
  B close = DocumentPdu(2, kDoc);
  // The answer is 0 although the close is not carried out, so the result does not tell whether a
  // record took effect; the lookup after it does.
  EXPECT_EQ(app->QVX_OnDataIndication(0, close.data(), static_cast<unsigned long>(close.size()), 1234), 0);
  EXPECT_TRUE(app->QVX_IsDocExist(kDoc));
  EXPECT_EQ(Replay(close), 0);
  EXPECT_FALSE(app->QVX_IsDocExist(kDoc));
  EXPECT_EQ(app->QVX_GetActiveDocID(), 0x10000u);
}

TEST_F(DvAppTest, InitializeRefusesANullSinkAndArmsOnlyInPlayingMode) {
  EXPECT_FALSE(app->QVX2_Initialize(nullptr));
  EXPECT_EQ(app->GetPlaySink(), nullptr);
  EXPECT_FALSE(app->GetRemoteView()->QvxGetPlayingMode());
  // Before playing mode nothing is bound.
  FakeEngine early;
  EXPECT_FALSE(app->QVX_OnInitArm(&early));
  EXPECT_EQ(app->GetRemoteView()->GetArmEngine(), nullptr);
  EXPECT_EQ(app->GetRemoteView()->GetConnectionStatus(), 0);

  // Both settings are put to the opposite of what playing needs, so that the change made by the
  // initialization can be seen.
  app->GetAppContext().SetPresenter(1);
  app->GetAppContext().SetOnlineWorkMode(0);
  // The sink is local to the test while the viewer belongs to the fixture, so the sink and its
  // engine are gone before the viewer is destroyed.
  Sink sink;
  EXPECT_TRUE(app->QVX2_Initialize(&sink));
  EXPECT_EQ(sink.attached, static_cast<IQVXDocView*>(app.get()));
  EXPECT_TRUE(sink.armed);  // playing mode was on before the sink was told
  EXPECT_EQ(app->GetRemoteView()->GetArmEngine(), sink.engine);
  EXPECT_EQ(app->GetRemoteView()->GetConnectionStatus(), 1);
  EXPECT_EQ(app->GetAppContext().IsPresenter(), 0);
  EXPECT_EQ(app->GetAppContext().GetOnlineWorkMode(), 1);
  EXPECT_EQ(app->GetPlaySink(), &sink);
  // Null unbinds the engine (the sink's engine goes first here).
  EXPECT_TRUE(app->QVX_OnInitArm(nullptr));
  EXPECT_EQ(app->GetRemoteView()->GetConnectionStatus(), 0);
}

TEST_F(DvAppTest, ClearingAllDocumentsLeavesTheInformationDocumentActiveAndCurrent) {
  // Each call also switches, so the second document is the active one and the first is merely in
  // the list.
  Shown(0x70000);
  Shown(0x80000);
  ASSERT_EQ(app->QVX_GetActiveDocID(), 0x80000u);
  Record();
  EXPECT_TRUE(app->QVX_ClearAllDocuments());
  EXPECT_EQ(app->GetDocumentCount(), 0);
  EXPECT_EQ(app->QVX_GetActiveDocID(), 0x10000u);
  EXPECT_EQ(app->GetWbView()->GetMasterDoc(), app->GetInfoDoc());
  EXPECT_NE(app->GetDocByDocID(0x20000), nullptr);
  // Made current: the page change went to the UI.
  ASSERT_FALSE(pageChanges.empty());
  // The change names the information document and gives 100 percent, as it needs no download.
  EXPECT_EQ(pageChanges.back().doc, 0x10000u);
  EXPECT_EQ(pageChanges.back().percent, 100u);
}

TEST_F(DvAppTest, UnknownIdsAnswerFalseOrMinusOneAndChangeNothing) {
  CPDDocument& doc = Shown();
  const unsigned long unknown = 0x123456;
  EXPECT_FALSE(app->QVX_IsDocExist(unknown));
  EXPECT_FALSE(app->QVX_IsPageExist(unknown, 0));
  EXPECT_FALSE(app->QVX_IsPageReady(unknown, 0));
  EXPECT_FALSE(app->QVX_IsHMFObjectExist(unknown, 0, 1));
  EXPECT_FALSE(app->QVX_ChangeCurrentPage(unknown, 1, 0));
  EXPECT_EQ(app->QVX_GetCurrentPagePos(unknown), -1);
  EXPECT_EQ(app->QVX_GetActivePageID(unknown), -1);
  EXPECT_FALSE(app->QVX_ClearAllAnimatingItems(unknown, 0));
  EXPECT_FALSE(app->QVX_ClearAllAnnotations(unknown, 0));
  // These three answer true even for an id nobody knows, so their result cannot serve as a test
  // for existence as that of QVX_IsDocExist can.
  EXPECT_TRUE(app->QVX_SetZoom(unknown, 2));
  EXPECT_TRUE(app->QVX_SwitchDocument(unknown, 0));
  EXPECT_TRUE(app->QVX_CloseDocument(unknown));
  EXPECT_EQ(app->QVX_EnableQuickStar(1), 0);
  // The count comes back as -1 for an unknown document, which keeps it apart from a known document
  // with 0 pages.
  EXPECT_EQ(app->GetPageCount(static_cast<int>(unknown)), -1);
  EXPECT_EQ(app->ClearCurrentDocument(unknown, 1), 0);
  EXPECT_EQ(app->QVX_GetNodeByPath(nullptr), nullptr);
  // The shown document is untouched.
  EXPECT_EQ(app->QVX_GetActiveDocID(), kDoc);
  EXPECT_EQ(app->GetDocumentCount(), 1);
  EXPECT_EQ(doc.GetCurrentPagePos(), 0);
}

TEST_F(DvAppTest, QueriesOfAKnownDocument) {
  CPDDocument& doc = Shown();
  EXPECT_TRUE(app->QVX_IsDocExist(kDoc));
  EXPECT_TRUE(app->QVX_IsDocExist(0x20000));
  EXPECT_TRUE(app->QVX_ChangeCurrentPage(kDoc, 1, 0));
  EXPECT_EQ(app->QVX_GetCurrentPagePos(kDoc), 1);
  // The id of the active page and the current position are the same number here.
  EXPECT_EQ(app->QVX_GetActivePageID(kDoc), app->QVX_GetCurrentPagePos(kDoc));
  EXPECT_TRUE(app->QVX_SetZoom(kDoc, 2));
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), 2);
  EXPECT_EQ(app->GetZoomFactor(), 2);  // a fit mode stands for the factor
  EXPECT_EQ(app->GetPageCount(static_cast<int>(kDoc)), 2);
}

TEST_F(DvAppTest, APageExistsOnlyWithPagesAndAnOffsetWhileReadyNeedsOnlyTheOffset) {
  CPDDocument& doc = Shown();
  const struct {
    const char* what;
    unsigned long pages;
    bool offset;
    bool exists, ready;
  } cases[] = {
      {"pages and an offset", 2, true, true, true},
      {"no pages yet, an offset", 0, true, false, true},
      {"pages, no offset", 2, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one document, so the entries of the row before are removed first.
    doc.ClearAllPageOffsetItems();
    doc.SetPageCount(c.pages);
    // A row without an offset leaves page 1 with no entry at all, and then neither query accepts
    // it, whatever the page count says.
    if (c.offset) doc.AddPageOffsetItem(1)->lPageOffset = 64;
    EXPECT_EQ(app->QVX_IsPageExist(kDoc, 1), c.exists);
    EXPECT_EQ(app->QVX_IsPageReady(kDoc, 1), c.ready);
  }
}

// A page PDU as recorded: header (version 7, header size 16, application 0,
// type 3, size 47, time 0, no encryption), then action 11, page 2, document
// 0x70000, width 9600, height 7200, parameter 0, and the tail (flag 0x0102,
// 5, 6).
const char* const kRecordedPage =
    "07 10 00 03 2F000000 00000000 00000000"
    " 0B 02000000 00000700 80250000 201C0000 00000000"
    " 0201 05000000 06000000";

TEST_F(DvAppTest, GenPduReissuesARecordedPagePduWithTheNewParameter) {
  // The words are little-endian. The size 0x2F is 47: 16 bytes of header, one of action, five
  // words of four bytes, and a tail of ten.
  B in = hmftest::Hex(kRecordedPage);
  CPDMemArchive out;
  unsigned short degree = 90;
  EXPECT_EQ(app->QVX_GenPDU(out, in.data(), static_cast<unsigned long>(in.size()), &degree, 3), 1);
  // 90 is 0x5A, which fills the parameter that was 0. All other bytes, the size and the tail
  // included, must come out as they were recorded.
  const B expected = hmftest::Hex(
      "07 10 00 03 2F000000 00000000 00000000"
      " 0B 02000000 00000700 80250000 201C0000 5A000000"
      " 0201 05000000 06000000");
  EXPECT_EQ(Bytes(out), expected);
}

TEST_F(DvAppTest, GenPduWritesNothingForOtherTypesOrAPduThatDoesNotRead) {
  B in = hmftest::Hex(kRecordedPage);
  unsigned short degree = 90;
  CPDMemArchive view;
  // With 5 as the last argument the call answers 1 and still writes nothing, so a caller has to
  // look at the archive's size and not at the result alone.
  EXPECT_EQ(app->QVX_GenPDU(view, in.data(), static_cast<unsigned long>(in.size()), &degree, 5), 1);
  EXPECT_EQ(view.GetArchiveSize(), 0);
  // Cut inside the payload, or a header that is not a page PDU's.
  for (size_t cut : {size_t{0}, size_t{10}, size_t{20}, in.size() - 11}) {
    SCOPED_TRACE(cut);
    CPDMemArchive out;
    EXPECT_EQ(app->QVX_GenPDU(out, in.data(), static_cast<unsigned long>(cut), &degree, 3), 0);
    EXPECT_EQ(out.GetArchiveSize(), 0);
  }
}

TEST_F(DvAppTest, SwitchingToTheShownDocumentOnlyReportsTheRotationStatus) {
  Shown();
  Record();
  app->SwitchDocument(kDoc, 0);
  // Compared as a whole list: the absence of 1017 shows that no page change is sent when the
  // document does not change.
  EXPECT_EQ(Ids(), (std::vector<unsigned int>{6036, 1006}));
  // To another: page change, rotation status and zoom after the switch.
  Shown(0x80000);
  // Showing the other document has sent messages of its own, which must not be taken for those of
  // the switch back.
  ui.clear();
  app->SwitchDocument(kDoc, 0);
  EXPECT_EQ(app->QVX_GetActiveDocID(), kDoc);
  const std::vector<unsigned int> ids = Ids();
  // Searched for anywhere in the list, since the place of the page change among the other messages
  // is not fixed here.
  EXPECT_NE(std::find(ids.begin(), ids.end(), 1017u), ids.end());
  EXPECT_EQ(app->GetWbView()->GetMasterDoc(), app->GetDocByDocID(kDoc));
}

TEST_F(DvAppTest, ClosingTheOnlyShownDocumentMakesTheInformationDocumentCurrent) {
  // Id 0 stands for the active document, which is the built-in one at this point, and the built-in
  // documents are not closed this way.
  EXPECT_EQ(app->ClearCurrentDocument(0, 1), 0);  // the information document is shown
  EXPECT_EQ(app->ClearCurrentDocument(0x20000, 1), 0);
  Shown();
  Record();
  // The same call with 0 now meets a document from the list, so it closes and answers 1.
  EXPECT_EQ(app->ClearCurrentDocument(0, 1), 1);
  EXPECT_EQ(app->GetDocumentCount(), 0);
  EXPECT_EQ(app->QVX_GetActiveDocID(), 0x10000u);
  EXPECT_EQ(app->GetWbView()->GetMasterDoc(), app->GetInfoDoc());
  const std::vector<unsigned int> ids = Ids();
  EXPECT_NE(std::find(ids.begin(), ids.end(), 1010u), ids.end());
}

TEST_F(DvAppTest, IdsOfNewDocumentsAreTheSequenceNumberAndTheNodeId) {
  CPDDocument* doc = app->CreateDocument(0, false);
  const unsigned long before = doc->GetDocID();
  // The low 16 bits of the node id become the low half of the new id, and the document's number so
  // far moves to the high half. A document numbered 5 would get 0x55678.
  EXPECT_EQ(doc->FormDocID(0x12345678) & 0xFFFF, 0x5678u);
  EXPECT_EQ(doc->FormDocID(0x12345678) >> 16, before & 0xFFFF);
}

TEST_F(DvAppTest, HandleCommandAnswersTrueForEveryCommandAndRoutesItsOwn) {
  // A command the viewer does not know, such as 12345, is answered with 1 too, so the result says
  // nothing about whether it was handled.
  for (int command : {10202, 10138, 12345}) EXPECT_EQ(app->HandleCommand(command, 0), 1);
  int32_t update = 0;
  // The parameter carries the address of a 32-bit integer into which the answer is written. The
  // preset 0 shows that the 1 comes from the viewer.
  EXPECT_EQ(app->HandleCommand(10328, reinterpret_cast<unsigned long>(&update)), 1);
  EXPECT_EQ(update, 1);
  // Set 5 gives the same type as set 1. The flag matters for set 2 in this table, where it changes
  // the fit mode from 2 to 1.
  const struct {
    int set;
    bool rovanta;
    int type, fit;
  } cases[] = {{1, false, 1, 1}, {2, false, 2, 2}, {2, true, 2, 1}, {3, false, 3, 2}, {4, false, 4, 1}, {5, false, 1, 1}};
  NoteView notes;
  // The view is attached to the information document because that is the one shown, and so the one
  // whose views hear of the change.
  app->GetInfoDoc()->AddView(&notes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    app->SetRovanta(c.rovanta);
    notes.notes.clear();
    EXPECT_EQ(app->HandleCommand(10327, static_cast<unsigned long>(c.set)), 1);
    EXPECT_EQ(app->GetAppContext().GetAppType(), c.type);
    EXPECT_EQ(app->GetAppContext().GetFitToWindow(), c.fit);
    // One notification for each command, not one for each setting that changes.
    ASSERT_EQ(notes.notes.size(), 1u);
    EXPECT_EQ(notes.notes[0].first, 10034u);
  }
  // Outside 1 to 5 nothing changes.
  notes.notes.clear();
  app->SetCurrentCmdSet(9);
  // The type is still 1 from the last row of the table, set 5.
  EXPECT_EQ(app->GetAppContext().GetAppType(), 1);
  EXPECT_TRUE(notes.notes.empty());
  // The view is a local object and the document outlives it, so it has to be detached before the
  // test returns.
  app->GetInfoDoc()->RemoveView(&notes);
}

TEST_F(DvAppTest, SyncDocumentTellsTheViewsOnceAfterTheFlagIsSet) {
  NoteView notes;
  app->GetInfoDoc()->AddView(&notes);
  // Without the flag a sync does nothing and answers 0. Command 10109 sets the flag and the first
  // sync uses it up, so the second answers 0 again.
  EXPECT_EQ(app->SyncDocument(0x10000), 0);
  app->HandleCommand(10109, 0);
  EXPECT_EQ(app->SyncDocument(0x10000), 1);
  EXPECT_EQ(app->SyncDocument(0x10000), 0);
  ASSERT_EQ(notes.notes.size(), 1u);
  EXPECT_EQ(notes.notes[0], (std::pair<unsigned long, unsigned long>{10300, 0x10000}));
  app->GetInfoDoc()->RemoveView(&notes);
}

TEST_F(DvAppTest, ViewModeChangesOnlyWhenItDiffers) {
  app->SelectViewMode(0, 0, 0);
  EXPECT_FALSE(app->IsFullScreen());
  app->SelectViewMode(0, 2, 0);
  EXPECT_TRUE(app->IsFullScreen());
  // The same mode a second time must leave full screen on; a mere toggle would turn it off here.
  app->SelectViewMode(0, 2, 0);
  EXPECT_TRUE(app->IsFullScreen());
  app->SelectViewMode(0, 0, 0);
  EXPECT_FALSE(app->IsFullScreen());
}

TEST_F(DvAppTest, UiQueriesWithoutAnAnswerKeepTheirPresetValues) {
  // The preset answers must hold in both cases: with no callback at all, and with one that is
  // called but writes nothing into the result.
  for (bool withCallback : {false, true}) {
    SCOPED_TRACE(withCallback);
    if (withCallback) Record();
    EXPECT_EQ(app->GetValidWbHWnd(), nullptr);
    EXPECT_FALSE(app->IsSortVisible());
    EXPECT_TRUE(app->IsSupportHMF());
    EXPECT_FALSE(app->isSupportSVS());
    EXPECT_FALSE(app->GetAnyoneCanShareFlag());
    EXPECT_EQ(app->ShowWarningWindow(nullptr), -1);
    EXPECT_EQ(app->ShowWarningWindowforSave(nullptr), -1);
    EXPECT_EQ(app->DefaultReplaceFile(nullptr), -1);
    // The rectangle goes in filled and must come back unchanged; bottom is its third value.
    Rect sort{1, 2, 3, 4};
    app->GetWbSortViewRect(sort);
    EXPECT_EQ(sort.bottom, 3);
  }
  // One message for each query, in the order of the calls above. They come from the second pass,
  // as the first has no callback to record them.
  EXPECT_EQ(Ids(), (std::vector<unsigned int>{6024, 6027, 6037, 1524, 1601, 6022, 6032, 6092, 6011}));
}

TEST_F(DvAppTest, TheCallbackCarriesItsSlotsAndInternalCodesAreMapped) {
  std::vector<unsigned int> ids;
  int answer = 0;
  app->SetCallback(CDvApp::UiCallback([&](unsigned int id, long, long, void*, void*, void* result, void*) {
    ids.push_back(id);
    // The result slot is checked because a message may come without one. What is written there
    // becomes the return value of SendUiMessage.
    if (result != nullptr) *static_cast<int*>(result) = 7;
  }));
  // The internal code 18 reaches the UI as 1517, while 6001 below is passed on under its own
  // number.
  answer = app->SendUiMessage(18, 5, 0, nullptr);
  EXPECT_EQ(answer, 7);
  app->SendUiMessage(6001, 0, 0, nullptr);
  EXPECT_EQ(ids, (std::vector<unsigned int>{1517, 6001}));
  // The information document's title comes from the UI when it answers 1.
  const wchar_t* localized = L"Informationen";
  // Replaces the callback set above. It answers this one query and leaves the others without a
  // result.
  app->SetCallback(CDvApp::UiCallback([&](unsigned int id, long, long, void* p1, void*, void* result, void*) {
    if (id != 6043) return;
    *static_cast<const wchar_t**>(p1) = localized;
    *static_cast<int*>(result) = 1;
  }));
  std::wstring title = L"Info";
  // The title passed in is the fallback. It is overwritten here because the UI has set both the
  // string and the result 1.
  EXPECT_EQ(app->GetLocalizedTabTitle(title, "Info"), 1);
  EXPECT_EQ(title, std::wstring(L"Informationen"));
}

}  // namespace

namespace {

TEST_F(DvAppTest, AWhiteboardIsMadeSharedAndShownAndABlankPageFollowsTheLast) {
  Record();
  // With a built-in document shown, a blank page is a new whiteboard.
  EXPECT_EQ(app->HandleCommand(10102, 0), 1);
  ASSERT_EQ(app->GetDocumentCount(), 1);
  CPDDocument* board = app->GetDocumentAt(0);
  EXPECT_EQ(board->GetAppType(), 3);
  EXPECT_EQ(board->GetTabTitle(), std::wstring(L"Whiteboard"));
  EXPECT_EQ(board->GetPageCount(), 1u);
  EXPECT_EQ(app->GetActiveDocument(), board);
  // The low half of the new document's id is the viewer's node id, the way FormDocID builds it.
  EXPECT_EQ(board->GetDocID() & 0xFFFF, app->GetRemoteView()->GetNodeID() & 0xFFFF);
  const std::vector<unsigned int> ids = Ids();
  ASSERT_GE(ids.size(), 2u);
  // Only the last two messages are compared, so the ones sent while the board is made may vary;
  // 6001 must come directly before 6013 at the end.
  EXPECT_EQ(std::vector<unsigned int>(ids.end() - 2, ids.end()), (std::vector<unsigned int>{6001, 6013}));

  NoteView notes;
  board->AddView(&notes);
  // With a whiteboard already shown the same request adds a page to it instead of making another
  // document, and the focus moves to the new page.
  app->NewBlankPage();
  EXPECT_EQ(board->GetPageCount(), 2u);
  EXPECT_EQ(board->GetFocusPagePos(), 1);
  ASSERT_FALSE(notes.notes.empty());
  EXPECT_EQ(notes.notes[0].first, 10014u);
  board->RemoveView(&notes);
}

TEST_F(DvAppTest, TabsCountTheBuiltInDocumentsThatExistBeforeTheList) {
  Shown(0x70000);
  Shown(0x80000);
  // The information and the sharing document take tabs 0 and 1, so tab 2 is the first entry of the
  // list. Tab 9 is past the end and gives the last document.
  const struct {
    long tab;
    unsigned long shown;
  } cases[] = {{0, 0x10000}, {2, 0x70000}, {3, 0x80000}, {9, 0x80000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    EXPECT_EQ(app->SetCurrentTab(c.tab), 1);
    EXPECT_EQ(app->QVX_GetActiveDocID(), c.shown);
  }
  // Not in online work mode: no change.
  app->GetAppContext().SetOnlineWorkMode(0);
  // The document shown stays the one chosen by tab 9 in the table.
  app->SetCurrentTab(0);
  EXPECT_EQ(app->QVX_GetActiveDocID(), 0x80000u);
}

TEST_F(DvAppTest, PrintJobsAreFoundInTheInformationSharingAndListDocuments) {
  CPDDocument& doc = Shown();
  doc.SetJobID(42);
  app->GetASDoc()->SetJobID(7);
  // The sharing document is searched although it is not in the list; an id that no document
  // carries gives null.
  EXPECT_EQ(app->GetDocByJobID(42), &doc);
  EXPECT_EQ(app->GetDocByJobID(7), app->GetASDoc());
  EXPECT_EQ(app->GetDocByJobID(8), nullptr);
  app->ResetJobID(42);
  // A job id of 0 means that the document has no print job.
  EXPECT_EQ(doc.GetJobID(), 0u);
}

}  // namespace

namespace {

// The shown document's current page: page 0 of the given frame.
CPDWbPage* GivePage(CPDDocument& doc, uint16_t width, uint16_t height) {
  // Page and header are handed on, the header to the page and the page to the document, and are
  // not deleted here.
  auto* page = new CPDWbPage(&doc);
  auto* header = new CPDWbPageHeader();
  header->SetPageNo(0);
  header->SetPageFrame({0, 0, width, height});
  page->SetPDPageHeader(header, 1);
  // Page 0 needs an entry in the offset table before it is made the current page.
  doc.AddPageOffsetItem(0);
  doc.SetCurrentPage(page);
  doc.SetCurrentPagePos(0);
  doc.SetFocusPagePos(0);
  return page;
}

TEST_F(DvAppTest, RotationTurnsTheCurrentPageByQuarterTurnsAndWraps) {
  CPDDocument& doc = Shown();
  // Type 2 can be turned; type 1, set further down, is refused.
  doc.OnSetAppType(2);
  GivePage(doc, 9000, 6000);
  // Each turn adds 90 degrees, and the fourth goes from 270 back to 0 and not on to 360.
  for (int expected : {90, 180, 270, 0}) {
    EXPECT_EQ(app->SetDocumentRotate(1), 1);
    EXPECT_EQ(app->GetDocRotationDegree(), expected);
  }
  EXPECT_EQ(doc.GetUndoStack().GetCount(), 4);  // one undo record per turn
  // An argument of 0 turns the other way, so from 0 the page wraps to 270.
  EXPECT_EQ(app->SetDocumentRotate(0), 1);
  EXPECT_EQ(app->GetDocRotationDegree(), 270);
  // RotatePage wraps the same way and keeps no undo record.
  EXPECT_EQ(app->RotatePage(0, 1), 1);
  EXPECT_EQ(app->GetDocRotationDegree(), 0);
  // Four turns forward and one back make five records. The turn through RotatePage adds none.
  EXPECT_EQ(doc.GetUndoStack().GetCount(), 5);
  // Presentations and the information document are not turned.
  doc.OnSetAppType(1);
  EXPECT_EQ(app->SetDocumentRotate(1), 0);
  EXPECT_EQ(app->RotatePage(0, 1), 0);
  // A built-in document is refused as well, and its rotation reads as 0.
  app->SwitchDocument(0x10000, 0);
  EXPECT_EQ(app->SetDocumentRotate(1), 0);
  EXPECT_EQ(app->GetDocRotationDegree(), 0);
}

TEST_F(DvAppTest, TheZoomShownIsTheFitModeOrTheFactorAndAnObjectPageIsWhole) {
  CPDDocument& doc = Shown();
  GivePage(doc, 9000, 6000);
  // With fit mode 0 the factor itself is reported, in ten-thousandths: 1.5 reads as 15000. A fit
  // mode other than 0 is reported in its place, here as 2.
  doc.GetZoomContext().SetFitToWindow(0);
  DvSetZoomFactor(1.5);
  EXPECT_EQ(app->GetZoomFactor(), 15000);
  EXPECT_EQ(app->GetRealZoomFactor(), 15000);
  doc.GetZoomContext().SetFitToWindow(2);
  EXPECT_EQ(app->GetZoomFactor(), 2);
  // Changes the fit mode of the document shown and that of the application context together.
  app->SetFit(1);
  EXPECT_EQ(app->GetZoomFactor(), 1);
  EXPECT_EQ(app->GetAppContext().GetFitToWindow(), 1);
  // A page of one embedded object (1 x 1) is shown whole, even in a fit mode.
  GivePage(doc, 1, 1);
  // 10000 stands for the factor 1.0. It is reported although fit mode 1 was set just above and the
  // factor is 1.5.
  EXPECT_EQ(app->GetZoomFactor(), 10000);
  // The factor is set through a free function and not on the fixture's viewer, so it is put back
  // to 1.0 for the tests that follow.
  DvSetZoomFactor(1.0);
  app->SwitchDocument(0x10000, 0);
  app.reset();
  EXPECT_EQ(CDvApp::GetActiveDoc().document, nullptr);
}

}  // namespace

namespace {

// New and switched documents from a replay: the page changes they send
// reach the UI whole (three words, the last at offset 8).
TEST_F(DvAppTest, ReplayedDocumentPdusSendWholePageChanges) {
  // Another document is shown first, so that the replayed one arrives beside it and has to be
  // switched to.
  Shown(0x80000);
  CPDDocument source;
  source.SetDocID(kDoc);
  CPDDocumentPDU made;
  made.SetAction(1);
  made.SetDocumentID(kDoc).SetParam(2ul << 30);
  CPDMemArchive ar;
  ASSERT_TRUE(made.SerializeToArchive(ar, nullptr, 3));
  // A new-document record continues with the document's header and then a zero word. The
  // dispatcher reads them in this order, so they are written in the same one.
  ASSERT_TRUE(source.GetPDDocumentHeader()->SerializeToArchive(ar, source, 1));
  ar << static_cast<uint32_t>(0);
  Record();
  EXPECT_EQ(Replay(Bytes(ar)), 0);
  ASSERT_TRUE(app->QVX_IsDocExist(kDoc));
  ASSERT_FALSE(pageChanges.empty());
  EXPECT_EQ(pageChanges.back().doc, kDoc);
  // The new document has nothing loaded yet, so its page change gives 0 percent.
  EXPECT_EQ(pageChanges.back().percent, 0u);
  pageChanges.clear();
  // The pages are given by hand, as the record above brought none, and the switch is then
  // replayed.
  app->GetDocByDocID(kDoc)->SetPageCount(2);
  EXPECT_EQ(Replay(DocumentPdu(3, kDoc)), 0);
  ASSERT_FALSE(pageChanges.empty());
  EXPECT_EQ(pageChanges.back().doc, kDoc);
}

}  // namespace

namespace {

// Builds a complete new-document record: the record itself, the header of a temporary document
// with its type and page count, and a closing zero word. The temporary document is needed only for
// writing.
B NewDeckPdu(unsigned long id, uint32_t pages) {
  CPDDocument source;
  source.SetDocID(id);
  source.GetPDDocumentHeader()->SetDocAppType(2);
  source.GetPDDocumentHeader()->SetPageCount(pages);
  CPDDocumentPDU made;
  made.SetAction(1);
  made.SetDocumentID(id).SetParam(2ul << 30);
  CPDMemArchive ar;
  made.SerializeToArchive(ar, nullptr, 3);
  source.GetPDDocumentHeader()->SerializeToArchive(ar, source, 1);
  ar << static_cast<uint32_t>(0);
  return Bytes(ar);
}

// Builds the record that appends a blank page with action 2. The page header with number and frame
// follows the record, then a zero word, as for a new document.
B BlankPagePdu(unsigned long id, unsigned long page) {
  CPDDocument source;
  CPDWbPageHeader header;
  header.SetPageNo(static_cast<unsigned short>(page));
  header.SetPageFrame(tagUPDRect16{0, 0, 12000, 9000});
  CPDPagePDU pdu;
  pdu.SetAction(2);
  pdu.SetPageID(page).SetDocumentID(id);
  CPDMemArchive ar;
  pdu.SerializeToArchive(ar, nullptr, 3);
  header.SerializeToArchive(ar, source, 1);
  ar << static_cast<uint32_t>(0);
  return Bytes(ar);
}

TEST_F(DvAppTest, AReplayedDocumentOfTwoPagesTurnsToItsSecondPage) {
  EXPECT_EQ(Replay(NewDeckPdu(kDoc, 0)), 0);  // the appends count the pages
  // The document is shown before its pages arrive, so they are appended to a document already in
  // view.
  EXPECT_EQ(Replay(DocumentPdu(3, kDoc)), 0);
  EXPECT_EQ(Replay(BlankPagePdu(kDoc, 0)), 0);
  EXPECT_EQ(Replay(BlankPagePdu(kDoc, 1)), 0);
  EXPECT_EQ(app->QVX_GetActiveDocID(), kDoc);
  CPDDocument* doc = app->GetDocByDocID(kDoc);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetPageCount(), 2u);
  EXPECT_TRUE(app->QVX_IsPageExist(kDoc, 1));
  // Turning to page 0 first fixes the starting point, so the turn to page 1 is a change wherever
  // the appends had left the document.
  EXPECT_EQ(Replay(PagePdu(8, 0)), 0);
  EXPECT_EQ(doc->GetCurrentPagePos(), 0);
  EXPECT_EQ(Replay(PagePdu(8, 1)), 0);
  EXPECT_EQ(doc->GetCurrentPagePos(), 1);
  EXPECT_EQ(doc->GetFocusPagePos(), 1);
}

// The replayed session-level PDUs reach the viewer itself: the application
// type its context, the rights its session control as the context's answer
// to command 10328 says (0 keeps them as they were, 1 replaces them).
TEST_F(DvAppTest, ReplayedApplicationAndPrivilegePdusReachTheViewer) {
  Sink sink;
  ASSERT_TRUE(app->QVX2_Initialize(&sink));
  ASSERT_TRUE(sink.armed);
  CPDDocument& doc = Shown();
  // The session view must have the new document as its own, since the session-level records are
  // replayed while it is shown.
  ASSERT_EQ(app->GetRemoteView()->GetWbDoc(), &doc);
  // Header: version 7, size 16, application 0, type, size, time, flags.
  app->GetAppContext().SetAppType(1);
  // The size 0x15 is 21: 16 bytes of header, the type byte 04 and a zero word. The context starts
  // at type 1, so reading 4 afterwards proves that the record arrived.
  EXPECT_EQ(Replay(hmftest::Hex("07 10 00 01 15000000 00000000 00000000 04 00000000")), 0);
  EXPECT_EQ(app->GetAppContext().GetAppType(), 4);

  // Rights 0x0F for those who do not present, then 0x30.
  const B first = hmftest::Hex("07 10 00 06 19000000 00000000 00000000 01 0F000000 00000000");
  const B second = hmftest::Hex("07 10 00 06 19000000 00000000 00000000 01 30000000 00000000");
  // The rights apply to those who do not present, so the viewer must not be the presenter here.
  ASSERT_FALSE(doc.IsPresenter());
  const struct {
    const char* what;
    int answer;
    const B* pdu;
    uint32_t rights;  // the others' word afterwards
  } cases[] = {
      {"the viewer declines: kept", 0, &first, 0x00},
      {"the viewer takes them", 1, &first, 0x0F},
      {"declined again: kept", 0, &second, 0x0F},
      {"replaced, not added to", 1, &second, 0x30},
  };
  for (const auto& c : cases) {
    // Sets the answer the context will give to command 10328, which decides whether the rights
    // that follow are taken.
    app->GetAppContext().SetUpdateSessionCtrlInfo(c.answer);
    // The answer is 0 for a declined record as well, so the flags below have to show what
    // happened.
    EXPECT_EQ(Replay(*c.pdu), 0) << c.what;
    // The rows build on one another: declined, the word stays at 0x0F; taken, it becomes 0x30.
    // Adding to the old rights would have given 0x3F.
    EXPECT_EQ(CDvSessionCtrlContext::m_dwClientFlags, c.rights) << c.what;
    // The presenter keeps the full set of rights in all rows, whatever the record grants the
    // others.
    EXPECT_EQ(CDvSessionCtrlContext::m_dwPresenterFlags, CDvSessionCtrlContext::kAllPrivileges) << c.what;
  }
  EXPECT_TRUE(app->QVX_OnInitArm(nullptr));  // the sink's engine goes first
}

}  // namespace

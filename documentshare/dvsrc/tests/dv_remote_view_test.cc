/*
 * Drives the remote view by hand against a fake conference engine that records calls and gives
 * scripted answers. Connecting runs through connect, join, attach and enrol; the tests call the
 * confirmations themselves, and a successful one lets the view make its next request. Scripted
 * answers can shorten that path or stop it with an error code. The other tests cover letting go of
 * the engine, what is passed on to the command target, playback, recording, roster state and
 * document reset. The fixture's view starts disconnected, so a test that needs a session calls
 * Connect() first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

using Calls = std::vector<std::string>;

TEST_F(DvViewTest, WithoutEngineInitializeOnlyStoresTheContext) {
  // Returns 1 when no engine is set; with one, the engine's connect result decides the return
  // value. The status stays 0 because nothing has been connected.
  EXPECT_EQ(view->Initialize(L"srv", 9, 0x66, kNode, L"name", L"info"), 1);
  CDvArmContext* c = view->GetArmContext();
  EXPECT_EQ(c->GetConferenceHandle(), 9);
  EXPECT_EQ(c->GetSessionHandle(), 0x66u);
  EXPECT_EQ(c->GetNodeID(), kNode);
  EXPECT_STREQ(c->GetServerAddress(), L"srv");
  EXPECT_STREQ(c->GetConferenceName(), L"name");
  EXPECT_STREQ(c->GetClientInfo(), L"info");
  EXPECT_EQ(view->GetConnectionStatus(), 0);
  EXPECT_TRUE(engine.calls.empty());
}

// The engine's "already connected" and "already joined" answers lead on
// at once, inside the same calls; the PKI query follows the join.
TEST_F(DvViewTest, ShortcutsReachTheSessionAndCommand10307) {
  engine.connect = CDvRemoteView::kAlreadyConnected;
  engine.join = CDvRemoteView::kAlreadyJoined;
  view->SetArmEngine(&engine);
  EXPECT_EQ(view->Initialize(L"s", 3, 0x55, kNode, L"conf\u00e9", L"c"), 0);
  // ApeEnroll is not in the list yet: enrolment waits for ApeAttachConfirm, which the test calls
  // further down.
  EXPECT_EQ(engine.calls, (Calls{"Connect", "ConferenceJoinRequest", "ApeAttach", "Config"}));
  // The wide name reaches the engine as UTF-8, so the single character U+00E9 becomes the two
  // bytes C3 A9.
  EXPECT_EQ(engine.joinName, "conf\xc3\xa9");
  EXPECT_EQ(engine.joinOption, 3u);
  ASSERT_EQ(engine.configs.size(), 1u);
  EXPECT_EQ(engine.configs[0].first, -230);
  EXPECT_EQ(engine.configs[0].second, (std::vector<uint32_t>{3, 0}));
  EXPECT_EQ(view->GetArmContext()->GetApeHandle(), engine.attachHandle);
  // The engine holds the sink sub-objects.
  EXPECT_EQ(engine.nodeSink, static_cast<IArmNodeControllerSink*>(view.get()));
  // With several base classes a sub-object's address can differ from view.get(), so the cast is
  // needed to compare like with like.
  EXPECT_EQ(engine.apeSink, static_cast<IArmApeSink*>(view.get()));

  // A different handle in the confirmation keeps the first one.
  view->ApeAttachConfirm(0x99, 0, kUser);
  EXPECT_EQ(view->GetArmContext()->GetApeHandle(), engine.attachHandle);
  EXPECT_EQ(view->GetArmContext()->GetUserID(), kUser);
  // Enrolment is triggered by the attach confirmation, yet it goes out under the handle kept from
  // the attach call and not under 0x99.
  EXPECT_EQ(engine.enrolApe, engine.attachHandle);
  EXPECT_EQ(engine.enrolProtocol, 6);
  EXPECT_EQ(engine.enrolSessionHandle, 0x55u);
  // The local user record: attendee, this node and user, the defaults.
  const std::vector<unsigned char> record = {
      0x2E, 0x00, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x0D, 0x0C,
      0x0B, 0x0A, 0x4D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x20, 0x03, 0x00, 0x00, 0x58, 0x02, 0x00, 0x00, 0x20, 0x03,
      0x00, 0x00, 0x58, 0x02, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00};
  EXPECT_EQ(engine.enrolRecord, record);
  ASSERT_EQ(engine.enrolResources.size(), 1u);
  // Packed members are copied out before they are compared.
  const tagArmSessionResource& res = engine.enrolResources[0];
  const uint16_t kind = res.m_wKind;
  const char* name = res.m_pszName;
  const uint32_t type = res.m_dwType, value = res.m_dwValue;
  EXPECT_EQ(kind, 1);
  EXPECT_STREQ(name, "c_session_id");
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(value, 0u);

  tagArmSessionResource resource{1, nullptr, 1, kChannel};
  view->ApeEnrollConfirm(engine.attachHandle, 0, 1, &resource);
  EXPECT_EQ(view->GetConnectionStatus(), 1);
  EXPECT_EQ(view->GetArmContext()->GetChannelID(), kChannel);
  // The value of the one resource becomes both the channel ID and the session ID.
  EXPECT_EQ(view->GetArmContext()->GetSessionID(), kChannel);
  // This is the target's whole list, so none of the earlier steps has notified it; the command
  // comes with the finished enrolment and carries the user ID.
  EXPECT_EQ(target.commands,
            (std::vector<std::pair<int, unsigned long>>{{CDvRemoteView::kCmdSessionAttached, kUser}}));
  EXPECT_TRUE(view->errors.empty());
}

// Each step's refusal or failed confirmation reports its code; the
// sequence stops there and the view stays disconnected.
TEST_F(DvViewTest, EachFailingStepReportsItsCode) {
  // The plain fields are the engine's immediate answers and the Confirm fields the status
  // delivered later. Each row has one nonzero value, which marks the failing step. Both ways to
  // fail a step share its code: a join refused with 7 and a join confirmed with 1 both report
  // 11504.
  struct Case {
    int connect, connectConfirm, join, joinConfirm, attach, attachConfirm, enroll, enrollConfirm;
    unsigned long error;
  };
  const Case cases[] = {
      {5, 0, 0, 0, 0, 0, 0, 0, 11503}, {0, 1, 0, 0, 0, 0, 0, 0, 11503},
      {0, 0, 7, 0, 0, 0, 0, 0, 11504}, {0, 0, 0, 1, 0, 0, 0, 0, 11504},
      {0, 0, 0, 0, 3, 0, 0, 0, 11505}, {0, 0, 0, 0, 0, 1, 0, 0, 11505},
      {0, 0, 0, 0, 0, 0, 2, 0, 11506}, {0, 0, 0, 0, 0, 0, 0, 1, 11506},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // A fresh engine and view for each row, so errors and recorded calls cannot carry over from
    // the row before.
    FakeEngine e;
    e.connect = c.connect;
    e.join = c.join;
    e.attach = c.attach;
    e.enroll = c.enroll;
    TestView v(app);
    v.SetArmEngine(&e);
    const int r = v.Initialize(L"s", 3, 0x55, kNode, L"conf", L"c");
    // Initialize can only return the connect answer here: the later steps fail inside
    // confirmations, after it has returned.
    EXPECT_EQ(r, c.connect);
    // Stays true while the sequence is expected to be alive, so no confirmation is delivered for a
    // request the view never made.
    bool on = c.connect == 0;
    if (on) v.ConnectConfirm(static_cast<short>(c.connectConfirm), kNode);
    on = on && c.connectConfirm == 0 && c.join == 0;
    if (on) v.ConferenceJoinConfirm(3, nullptr, static_cast<short>(c.joinConfirm), kNode);
    on = on && c.joinConfirm == 0 && c.attach == 0;
    if (on) v.ApeAttachConfirm(e.attachHandle, static_cast<short>(c.attachConfirm), kUser);
    on = on && c.attachConfirm == 0 && c.enroll == 0;
    tagArmSessionResource resource{1, nullptr, 1, kChannel};
    if (on) v.ApeEnrollConfirm(e.attachHandle, static_cast<short>(c.enrollConfirm), 1, &resource);
    EXPECT_EQ(v.errors, std::vector<unsigned long>{c.error});
    EXPECT_EQ(v.GetConnectionStatus(), 0);
    // The PKI query follows every connect confirmation, failed ones too.
    const bool confirmed = c.connect == 0;
    EXPECT_EQ(e.configs.size(), confirmed ? 1u : 0u);
    // Unbinds the view from this local engine before either of them is destroyed.
    v.SetArmEngine(nullptr);
  }
}

TEST_F(DvViewTest, EnrolmentWithoutChannelResourceKeepsIdsAndConnects) {
  struct Case {
    short count;
    uint16_t kind;
  };
  // In the first row the resource is of the right kind but the count is 0, so it must not be read.
  // In the second it is counted but is of kind 2, which does not carry the channel. Enrolment
  // succeeds either way.
  for (const Case& c : {Case{0, 1}, Case{1, 2}}) {
    TestView v(app);
    tagArmSessionResource resource{c.kind, nullptr, 1, kChannel};
    v.ApeEnrollConfirm(1, 0, c.count, &resource);
    EXPECT_EQ(v.GetArmContext()->GetChannelID(), 0u);
    EXPECT_EQ(v.GetArmContext()->GetSessionID(), 0u);
    EXPECT_EQ(v.GetConnectionStatus(), 1);
  }
}

TEST_F(DvViewTest, CleanupEndsTheEngine) {
  Connect();
  engine.calls.clear();
  view->Cleanup();
  // The teardown mirrors the setup in reverse, and the engine is destroyed last.
  EXPECT_EQ(engine.calls, (Calls{"ApeDetach", "ConferenceLeaveRequest", "Disconnect", "Destroy"}));
  EXPECT_EQ(view->GetArmEngine(), nullptr);
  EXPECT_EQ(view->GetConnectionStatus(), 0);
}

TEST_F(DvViewTest, DisEnrollEmptiesQueuesForgetsTargetAndKeepsTicking) {
  Connect();
  // The engine's answer of 1 leaves the transaction in the queue, so DisEnroll has something to
  // empty.
  engine.sendAnswers = {1};
  Queue(1, 2, 0, 1);
  ASSERT_EQ(view->GetTransactionQueueLength(2), 1);
  view->DisEnroll();
  EXPECT_EQ(view->GetTransactionQueueLength(2), 0);
  EXPECT_EQ(view->GetArmEngine(), nullptr);
  EXPECT_EQ(view->GetCmdTarget(), nullptr);
  EXPECT_NE(view->GetTimer(), 0u);
  // A nonzero ID would not prove that the timer still runs, so the run loop is asked as well.
  EXPECT_TRUE(platform::RunLoop::Current().IsTimerActive(view->GetTimer()));
}

TEST_F(DvViewTest, DetachAndTransportStatusReachTheTarget) {
  Connect();
  target.commands.clear();
  // Kind 1 adds up to 10 + 7 = 17 and is passed on as 10131; kind 2 gives 5 and 10132. Kind 3
  // appears nowhere in the target's list, so its 100 is dropped.
  view->TransportStatusIndication(1, 10);
  view->TransportStatusIndication(2, 5);
  view->TransportStatusIndication(1, 7);
  view->TransportStatusIndication(3, 100);
  EXPECT_EQ(view->GetTransportCount(1), 17u);
  EXPECT_EQ(view->GetTransportCount(2), 5u);
  // The target gets 10308 with 0; the reason, 4, is not passed on.
  view->ApeDetachIndication(engine.attachHandle, 4);
  EXPECT_EQ(view->GetArmContext()->GetApeHandle(), 0u);
  EXPECT_EQ(view->GetConnectionStatus(), 0);
  EXPECT_EQ(target.commands, (std::vector<std::pair<int, unsigned long>>{
                                 {10131, 0}, {10132, 0}, {10131, 0}, {10308, 0}}));
}

TEST_F(DvViewTest, PlaybackBindingNeedsPlayMode) {
  // Outside play mode the call returns 0 and must leave both the engine and the presenter
  // untouched.
  EXPECT_EQ(view->QVX_InitArm(&engine), 0);
  EXPECT_EQ(view->GetArmEngine(), nullptr);
  EXPECT_EQ(view->GetPresenterID(), 0u);

  keeper.SetPlayMode(true);
  // In play mode binding the engine is enough to count as connected; no connect, join or enrolment
  // takes place.
  EXPECT_EQ(view->QVX_InitArm(&engine), 1);
  EXPECT_EQ(view->GetArmEngine(), &engine);
  EXPECT_EQ(view->GetConnectionStatus(), 1);
  EXPECT_EQ(view->GetPresenterID(), CDvRemoteView::kPlaybackPresenter);
  // Unbinding with null also returns 1. It ends the connection but keeps the playback presenter.
  EXPECT_EQ(view->QVX_InitArm(nullptr), 1);
  EXPECT_EQ(view->GetConnectionStatus(), 0);
  EXPECT_EQ(view->GetPresenterID(), CDvRemoteView::kPlaybackPresenter);
}

TEST_F(DvViewTest, RecordingCommandsFromTheHost) {
  struct Case {
    unsigned long status;
    bool recording;  // after the command
    bool pause;
  };
  // The view is not connected: a start leaves recording on and waits for
  // the session before it writes anything.
  const Case cases[] = {{0, true, false}, {1, false, false}, {2, false, true}, {3, true, false},
                        {5, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TestView v(app);
    v.SetCmdTarget(&target);
    // Pause is set beforehand, so a row that expects false proves that the command cleared it.
    // Status 2 is the one row that ends paused.
    v.GetQVXRecorder()->SetPause(true);
    EXPECT_EQ(v.QvxDoCommand(c.status, 0, 0), 0);
    EXPECT_EQ(v.GetQVXRecorder()->IsRecording(), c.recording);
    // The recorder refers to the view only while recording is on.
    EXPECT_EQ(v.GetQVXRecorder()->GetRemoteView(), c.recording ? &v : nullptr);
    EXPECT_EQ(v.GetQVXRecorder()->IsPaused(), c.pause);
  }
  TestView none(app);
  none.GetQVXRecorder()->SetPause(true);
  // Without a command target the call returns -1 before it changes anything: status 0 would
  // otherwise start recording and clear the pause.
  EXPECT_EQ(none.QvxDoCommand(0, 0, 0), -1);
  EXPECT_FALSE(none.GetQVXRecorder()->IsRecording());
  EXPECT_TRUE(none.GetQVXRecorder()->IsPaused());
}

TEST_F(DvViewTest, StartValues) {
  // 0xFFFF and position -1 stand for no server known, so 0 must not be used as that test.
  EXPECT_EQ(view->GetServerID(), 0xFFFFu);
  EXPECT_EQ(view->GetServerPos(), -1);
  EXPECT_EQ(view->GetPresenterID(), 0u);
  EXPECT_TRUE(view->IsShowAnimation());
  EXPECT_FALSE(view->IsSync());
  EXPECT_EQ(view->GetApplicationProtocol(), 6);
  EXPECT_TRUE(!view->GetArmModule());
  // Without an engine there is nothing to enrol with, and the result is 0 instead of 1.
  EXPECT_EQ(view->SetRosterState(3), 0);
}

TEST_F(DvViewTest, RosterStateReEnrols) {
  Connect();
  engine.calls.clear();
  EXPECT_EQ(view->SetRosterState(5), 1);
  EXPECT_EQ(engine.calls, (Calls{"ApeEnroll"}));
  EXPECT_EQ(engine.enrolRoster, 5u);
  // A refused repeat enrolment reports the same code as a refused first one.
  engine.enroll = 9;
  view->SetRosterState(5);
  EXPECT_EQ(view->errors, std::vector<unsigned long>{11506});
}

// A shared document that counts the resets it is asked for.
class ResetCountingDoc : public CPDDocument {
 public:
  void ResetDoc() override { ++resets; }
  int resets = 0;
};

TEST_F(DvViewTest, ResetDocResetsTheSharedDocument) {
  view->ResetDoc();  // no shared document: nothing to reset
  ResetCountingDoc doc;
  doc.AddView(view.get());
  view->SetMasterDoc(&doc);
  view->ResetDoc();
  EXPECT_EQ(doc.resets, 1);
  // A master document that is not a stored document is left alone.
  CPDDoc plain(nullptr);
  plain.AddView(view.get());
  view->SetMasterDoc(&plain);
  view->ResetDoc();
  // The plain document has replaced the counting one as master, so the count stays at 1.
  EXPECT_EQ(doc.resets, 1);
  // Both documents are locals and are destroyed before the fixture's view, so each gives up its
  // link to the view here.
  plain.RemoveView(view.get());
  doc.RemoveView(view.get());
}

}  // namespace

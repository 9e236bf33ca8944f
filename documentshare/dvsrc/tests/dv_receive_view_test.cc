// Received view PDUs: an attendee's need-sync question answered with the
// viewport or a sync end, the presenter's fit, viewport and rotation
// shown, a synchronisation of this user's own ended, and switches that
// stay inside the document.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/tests/dv_roster_helpers.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

using hmftest::Hex;
typedef std::vector<unsigned char> B;
constexpr unsigned long kSession = 0x55;
constexpr unsigned long kServer = 100;
constexpr unsigned long kAttendee = 300;
constexpr unsigned long kDoc = 7;

// A view PDU with its values behind it: each value is (bytes, width).
B View(unsigned char action, unsigned long page, unsigned long param, const std::string& tail,
       unsigned long doc = kDoc) {
  // The header comes from the PDU class itself and the tail is appended as raw bytes, so a case
  // can leave values out or cut them short without the serializer noticing.
  CPDViewingPDU pdu;
  pdu.SetAction(action);
  pdu.SetPageID(page);
  pdu.SetDocumentID(doc);
  pdu.SetParam(param);
  CPDMemArchive ar;
  EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
  B bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
  const B values = Hex(tail);
  bytes.insert(bytes.end(), values.begin(), values.end());
  return bytes;
}

// Fixture for a connected view that shares a five-page document, with user 100 enrolled as the
// server and user 300 as an attendee. Tests hand PDUs in through Deliver() and read the outcome
// from the app's recorded calls and from what the engine was given to send.
class DvReceiveViewTest : public DvViewTest {
 protected:
  void SetUp() override {
    DvViewTest::SetUp();
    CDvSessionCtrlContext::ResetForTesting();
    // Has to equal the session of the roster entry built in this method: members of another
    // session are not listed.
    view->GetArmContext()->SetSessionHandle(kSession);
    Connect();
    dvtest::Entry joins(kSession, dvtest::Records({{kServer, 1}, {kAttendee, 8}}));
    view->ApeRosterChanged(1, 3, 1, 0, 0, &joins.roster);
    // Learning of the server makes the view send it a request. That is dropped here, so the tests
    // see just their own answers.
    engine.sent.clear();
    doc.SetDocID(kDoc);
    doc.SetPageCount(5);
    app.AddDocument(&doc);
    view->SetMasterDoc(&doc);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
  }
  void TearDown() override {
    // The app was given the address of a fixture member, so the document is taken out before the
    // base fixture is torn down.
    app.RemoveDocument(&doc);
    DvViewTest::TearDown();
    CDvApp::Reset();
    CDvSessionCtrlContext::ResetForTesting();
  }
  int Deliver(const B& bytes, unsigned long sender) {
    // The copy gives DataIndication a writable buffer of its own, so the const bytes of a case
    // stay as written.
    B copy = bytes;
    return view->DataIndication(2, copy.data(), static_cast<unsigned long>(copy.size()), sender);
  }
  // What reached the engine: the view PDUs' actions.
  std::vector<int> SentActions() {
    std::vector<int> actions;
    for (const auto& s : engine.sent) {
      B bytes = s.bytes;
      CPDMemArchive ar(bytes.data(), static_cast<long>(bytes.size()), 0);
      CPDViewingPDU pdu;
      // Bytes that do not parse as a view PDU are skipped, so an empty result means that no view
      // PDU was sent, not that nothing was.
      if (pdu.SerializeFromArchive(ar)) actions.push_back(pdu.GetAction());
    }
    return actions;
  }

  PDTempFolderScope tmp;
  CPDDocument doc;
};

TEST_F(DvReceiveViewTest, NeedSyncIsAnsweredWithTheViewportOrASyncEnd) {
  doc.SetPresenter(1);
  doc.SetCurrentPagePos(2);
  // The presenter shows page 2 at free zoom 1.5 from (16, 32).
  doc.GetZoomContext().SetFitToWindow(0);
  doc.GetZoomContext().SetOrgX(16);
  doc.GetZoomContext().SetOrgY(32);
  doc.GetZoomContext().SetZoomFactor(1.5);
  // The values are little-endian: 10000000 is 16, 20000000 is 32 and 0000C03F is the float 1.5, so
  // the first three rows match the state set above. A trailing rotation of 0000 or FFFF counts as
  // no difference, while 5A00 (90 degrees) does. Values that end early count as a mismatch, so the
  // viewport is sent again rather than the sync ended.
  const struct {
    const char* what;
    B pdu;
    bool resend;  // the viewport again (command 10123), else a sync end
  } cases[] = {
      {"the same viewport", View(9, 2, 0, "10000000 20000000 0000C03F"), false},
      {"the same viewport and rotation", View(9, 2, 0, "10000000 20000000 0000C03F 0000"), false},
      {"the same viewport, no rotation", View(9, 2, 0, "10000000 20000000 0000C03F FFFF"), false},
      {"another rotation", View(9, 2, 0, "10000000 20000000 0000C03F 5A00"), true},
      {"another zoom", View(9, 2, 0, "10000000 20000000 00000040"), true},
      {"fit to window asked, free zoom shown", View(9, 2, 1, ""), true},
      {"another page", View(9, 3, 0, "10000000 20000000 0000C03F"), true},
      {"values cut short", View(9, 2, 0, "10000000"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.ClearCalls();
    engine.sent.clear();
    ASSERT_EQ(Deliver(c.pdu, kAttendee), 0);
    // Checked for both kinds of answer: a lock taken while the PDU is handled must be released by
    // the time DataIndication returns.
    EXPECT_EQ(view->GetOutputLockCount(), 0);
    // The emptiness test comes first because back() on an empty vector is undefined; the sync-end
    // rows may record no call at all.
    const bool resent = !app.GetCalls().empty() && app.GetCalls().back() == "OnCommand 10123 1";
    EXPECT_EQ(resent, c.resend);
    // On the resend path the answer is the command alone and no view PDU reaches the engine.
    // Action 10 is the sync end.
    EXPECT_EQ(SentActions(), c.resend ? std::vector<int>{} : std::vector<int>{10});
    // EXPECT_EQ does not stop the test, so the size is tested again before the first element is
    // read.
    if (!c.resend && !engine.sent.empty()) {
      EXPECT_EQ(engine.sent[0].destination, kAttendee);
    }
    // The user being answered must not outlast the call, or it would carry over into the next
    // delivery.
    EXPECT_EQ(view->GetReplyToUserID(), 0u);
  }
  // An attendee is not asked.
  doc.SetPresenter(0);
  app.ClearCalls();
  engine.sent.clear();
  // Page 3 is not the page shown, so a presenter would answer this with command 10123. The silence
  // therefore comes from the role alone.
  ASSERT_EQ(Deliver(View(9, 3, 1, ""), kAttendee), 0);
  EXPECT_TRUE(app.GetCalls().empty());
  EXPECT_TRUE(engine.sent.empty());
}

TEST_F(DvReceiveViewTest, ThePresentersViewIsShownAndAnsweredWithASyncEnd) {
  // Pages count from zero, so page 9 of a five-page document ends on 4, the last one. The zoom row
  // still moves to page 3 although it issues no command.
  const struct {
    const char* what;
    B pdu;
    std::vector<std::string> calls;
    long page;
  } cases[] = {
      {"fit to window", View(4, 1, 0, "0000"), {"HandleCommand 10144 0"}, 1},
      {"fit to width", View(5, 2, 0, "10000000 20000000 0000"), {"HandleCommand 10148 0"}, 2},
      {"a viewport on page 9 of 5",
       View(7, 9, 0, "10000000 20000000 0000C03F 0000"),
       {"OnCommand 10145 0"},
       4},
      {"zoom changed: not applied", View(8, 3, 0, "00000000 00000000 0000803F"), {}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.ClearCalls();
    engine.sent.clear();
    ASSERT_EQ(Deliver(c.pdu, kServer), 0);
    EXPECT_EQ(doc.GetCurrentPagePos(), c.page);
    EXPECT_EQ(app.GetCalls(), c.calls);
    if (std::string(c.what) == "fit to width") {  // the origin is taken
      EXPECT_EQ(doc.GetZoomContext().GetOrgX(), 16);
      EXPECT_EQ(doc.GetZoomContext().GetOrgY(), 32);
    }
    // Each is answered: the views agree.
    EXPECT_EQ(SentActions(), std::vector<int>{10});
    EXPECT_TRUE(view->IsReceivedView());
  }
}

TEST_F(DvReceiveViewTest, ARotationThatFollowsIsTakenUndoably) {
  CPDDocument pages;
  for (int i = 0; i < 3; ++i) {
    CPDWbPage* page = pages.NewPage();
    page->SetModifiedFlag(1);
    ASSERT_TRUE(pages.SaveImportingPage());
  }
  ASSERT_EQ(pages.GetPageCount(), 3u);
  // The rows run in order on one document: the first turns page 1 to 90, and the later ones expect
  // that 90 to remain. Repeating the degree still counts as taken but adds no undo entry, which is
  // why the stack holds one at the end.
  const struct {
    const char* what;
    const char* bytes;
    unsigned short page;
    long limit;  // the archive's read limit, -1 for none
    bool taken;
    unsigned short degree;  // of page 1 afterwards
  } cases[] = {
      {"90 degrees", "5A00", 1, -1, true, 90},
      {"the same again", "5A00", 1, -1, true, 90},
      {"none (0xFFFF)", "FFFF", 1, -1, false, 90},
      {"no bytes", "", 1, -1, false, 90},
      {"a page past the document", "B400", 9, -1, false, 90},
      {"a degree past the record being read", "B400", 1, 1, false, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    B bytes = Hex(c.bytes);
    CPDMemArchive ar(bytes.data(), static_cast<long>(bytes.size()), 0);
    std::optional<CPDReadLimit> limit;
    // A limit of 1 stops the read halfway through the two-byte degree although both bytes are in
    // the buffer. The limit is declared after the archive it refers to, so it is destroyed first.
    if (c.limit >= 0) limit.emplace(ar, c.limit);
    EXPECT_EQ(view->SyncRotationDegree(ar, &pages, c.page), c.taken);
    EXPECT_EQ(pages.GetPageRotationDegreeByPageID(1), c.degree);
  }
  // Only the change was pushed for undo.
  EXPECT_EQ(pages.GetUndoStack().GetCount(), 1);
  // Without a document the answer is false, whatever the archive holds.
  EXPECT_FALSE(view->SyncRotationDegree(*std::make_unique<CPDMemArchive>(), nullptr, 0));
}

TEST_F(DvReceiveViewTest, TheAnswerToThisUsersOwnSynchronisationEndsIt) {
  view->SetSync(true);
  // Cleared after SetSync, so the check below covers the delivery alone.
  engine.sent.clear();
  // Parameter: the user answered, this user (77).
  ASSERT_EQ(Deliver(View(4, 0, kUser, "0000"), kServer), 0);
  EXPECT_FALSE(view->IsSync());
  // The same action with parameter 0 is answered with a sync end. With this user's ID in the
  // parameter it is itself an answer, so nothing goes back.
  EXPECT_TRUE(engine.sent.empty());
  // A sync end from the presenter ends it too.
  view->SetSync(true);
  ASSERT_EQ(Deliver(View(10, 0, 0, ""), kServer), 0);
  EXPECT_FALSE(view->IsSync());
}

}  // namespace

// Received animation-event, slide-status and automatic-advance PDUs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/dvsrc/tests/dv_roster_helpers.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

// Builds received PDUs as bytes, hands them to the view's DataIndication and checks what changes
// in the document, the page view and the app. Helpers serialize a PDU into a byte vector, and the
// fixture's Deliver passes a copy of it on with a sender number. The fixture links one document to
// a page view and to the app, so a PDU naming kDoc finds an open document with page 0 showing.
// Tests then read the kept animation items, the hidden pages, the view's received flag or the
// advance dialog, since a PDU that changes nothing may also return 0.
typedef std::vector<unsigned char> B;
constexpr unsigned long kSession = 0x55;
constexpr unsigned long kServer = 100;
constexpr unsigned long kReplay = 0xFFFFFFFF;
constexpr unsigned long kDoc = 7;

template <class T>
B Bytes(T& pdu) {
  // The archive lives only for this call, so its buffer is copied into the returned vector.
  CPDMemArchive ar;
  EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
  return B(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

B Animation(unsigned char action, unsigned long page, unsigned long group, unsigned long param,
            unsigned long param1) {
  // Brace initialization rejects narrowing of non-constant values, so each unsigned long is cast
  // where that type is 64 bits wide. 0xFFFFFFFF passes through the cast unchanged.
  CPDAnimationEventPDU pdu(tagPDAnimationEventPDU{
      action, static_cast<uint32_t>(page), static_cast<uint32_t>(kDoc),
      static_cast<uint32_t>(group), static_cast<uint32_t>(param), static_cast<uint32_t>(param1)});
  return Bytes(pdu);
}

// A page view that notes the steps it is asked to play and answers as
// told.
class StepView : public CDvWbView {
 public:
  long OnAnimationAction(unsigned char action, unsigned long group, unsigned long step) override {
    // Recorded before answering, so a step is noted whatever the answer is.
    steps.push_back({action, group, step});
    return answer;
  }
  struct Step {
    unsigned char action;
    unsigned long group, step;
    // Lets the test compare whole step lists, which checks order and count as well as content.
    bool operator==(const Step&) const = default;
  };
  std::vector<Step> steps;
  long answer = 0;
};

class DvReceiveAnimTest : public DvViewTest {
 protected:
  // The base fixture comes first because the view and app it provides are used right after. The
  // roster lists kServer, which the test that sends from that number relies on.
  void SetUp() override {
    DvViewTest::SetUp();
    CDvSessionCtrlContext::ResetForTesting();
    view->GetArmContext()->SetSessionHandle(kSession);
    Connect();
    dvtest::Entry joins(kSession, dvtest::Records({{kServer, 1}}));
    view->ApeRosterChanged(1, 3, 1, 0, 0, &joins.roster);
    doc.SetDocID(kDoc);
    // Valid pages are 0 to 4, so page 5 in the tests is the first one past the end.
    doc.SetPageCount(5);
    doc.SetCurrentPagePos(0);
    doc.AddView(&pageView);
    app.AddDocument(&doc);
  }
  // The view and document are taken out of the lists they were added to while both still exist; as
  // members they are destroyed only after TearDown.
  void TearDown() override {
    doc.RemoveView(&pageView);
    app.RemoveDocument(&doc);
    DvViewTest::TearDown();
    CDvSessionCtrlContext::ResetForTesting();
  }
  int Deliver(const B& bytes, unsigned long sender = kReplay) {
    // DataIndication takes a pointer to writable bytes, so it gets a copy and the caller's vector
    // can be delivered again unchanged.
    B copy = bytes;
    return view->DataIndication(2, copy.data(), static_cast<unsigned long>(copy.size()), sender);
  }

  PDTempFolderScope tmp;
  CDvWbView pageView;
  CPDDocument doc;
};

TEST_F(DvReceiveAnimTest, StepsOfOtherPagesAreKeptForWhenThePageIsShown) {
  // Action 12: an item of the step (low byte of the parameter) and kind.
  ASSERT_EQ(Deliver(Animation(12, 2, 0x44, 0x103, 3)), 0);
  ASSERT_EQ(doc.GetAnimatingItemCount(), 1);
  // The parameter 0x103 splits into kind 1 (high byte) and step 3 (low byte). The action kept is
  // 3, the PDU's last argument, not the 12 that carried it.
  const tagPDAnimatingItem* item = doc.GetAnimatingItemAt(0);
  EXPECT_EQ(item->byKind, 1);
  EXPECT_EQ(item->dwPage, 2u);
  EXPECT_EQ(item->dwShapeGroupID, 0x44u);
  EXPECT_EQ(item->nStep, 3);
  EXPECT_EQ(item->byAction, 3);
  // No shape group, or a page past the document: nothing.
  ASSERT_EQ(Deliver(Animation(12, 2, 0xFFFFFFFF, 1, 3)), 0);
  ASSERT_EQ(Deliver(Animation(12, 5, 0x45, 1, 3)), 0);
  // Both PDUs were answered with 0, so only the unchanged count shows that they were dropped.
  EXPECT_EQ(doc.GetAnimatingItemCount(), 1);
  // Action 10 from the server is kept as kind 5; replayed, as itself.
  ASSERT_EQ(Deliver(Animation(10, 3, 0x50, 1, 0), kServer), 0);
  ASSERT_EQ(doc.GetAnimatingItemCount(), 2);
  EXPECT_EQ(doc.GetAnimatingItemAt(1)->byAction, 5);
  ASSERT_EQ(Deliver(Animation(10, 4, 0x51, 1, 0)), 0);
  ASSERT_EQ(doc.GetAnimatingItemCount(), 3);
  EXPECT_EQ(doc.GetAnimatingItemAt(2)->byAction, 10);
}

// The received flag is the evidence here: the view PDU sets it, and action 13 clears it only while
// the document has a page view.
TEST_F(DvReceiveAnimTest, ActionThirteenWithThirteenLetsPageSwitchesReplayStepsAgain) {
  // A view PDU marks the view as received: switches stop replaying steps.
  view->SetMasterDoc(&doc);
  CPDViewingPDU shown;
  shown.SetAction(0);
  shown.SetDocumentID(kDoc);
  ASSERT_EQ(Deliver(Bytes(shown)), 0);
  ASSERT_TRUE(view->IsReceivedView());
  ASSERT_EQ(Deliver(Animation(13, 1, 0, 0, 13)), 0);
  EXPECT_FALSE(view->IsReceivedView());
  // Without a page view nothing but actions 8 and 9 acts.
  doc.RemoveView(&pageView);
  // Sets the flag again; otherwise the check below could not tell an ignored action 13 from one
  // that acted.
  ASSERT_EQ(Deliver(Bytes(shown)), 0);
  ASSERT_EQ(Deliver(Animation(13, 1, 0, 0, 13)), 0);
  EXPECT_TRUE(view->IsReceivedView());
  // Put back so that TearDown removes a view that is attached.
  doc.AddView(&pageView);
}

TEST_F(DvReceiveAnimTest, AStepForTheShownPageIsPlayedByThePageView) {
  // The plain view steps aside so that the StepView is the document's one view during each round.
  doc.RemoveView(&pageView);
  for (long answer : {0L, 1L, 7L}) {
    StepView stepView;
    stepView.answer = answer;
    doc.AddView(&stepView);
    // Drops the items kept in the previous round, so that index 0 is this round's first step.
    doc.ClearAllAnimatingItems(0);
    ASSERT_EQ(Deliver(Animation(5, 0, 0x44, 2, 0)), 0);
    // Steps of other pages and the marker actions are not the view's.
    ASSERT_EQ(Deliver(Animation(5, 1, 0x45, 1, 0)), 0);
    ASSERT_EQ(Deliver(Animation(11, 0, 0x46, 1, 0)), 0);
    EXPECT_EQ(stepView.steps, (std::vector<StepView::Step>{{5, 0x44, 2}})) << answer;
    const tagPDAnimatingItem* item = doc.GetAnimatingItemAt(0);
    ASSERT_NE(item, nullptr) << answer;
    EXPECT_EQ(item->dwShapeGroupID, 0x44u);
    EXPECT_EQ(item->byAction, 5);
    // A step is kept whether or not the view played it, and the answer only decides the used mark:
    // 0 leaves it 0, while 1 and 7 both give 1.
    EXPECT_EQ(item->byUsed, answer != 0 ? 1 : 0) << answer;
    // The view is local to the loop body, so it must be detached before the round ends or the
    // document would keep a dangling pointer.
    doc.RemoveView(&stepView);
  }
  doc.AddView(&pageView);
}

// Property 0x0C is 0x08 with 0x04 added. With 0x08 alone no slide stays hidden, with both all four
// are, so hiding wins over activating.
TEST_F(DvReceiveAnimTest, SlideStatusHidesAllBeforeAnythingElse) {
  const struct {
    const char* what;
    unsigned char property;
    std::vector<unsigned short> slides;
    std::vector<bool> hidden;  // slides 0..3
  } cases[] = {
      {"hide all and activate all", 0x0C, {}, {true, true, true, true}},
      {"activate all", 0x08, {}, {false, false, false, false}},
      {"hide slides 1 and 3", 0x01, {1, 3}, {false, true, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Shows all four slides again, so that hiding done by one case can't satisfy the next.
    doc.SetAllSlideToActive(4);
    CPDSlideStatusPdu pdu;
    pdu.SetDocID(kDoc);
    pdu.SetSlideCount(4);
    pdu.SetRecordProperty(c.property);
    pdu.SetRecordCount(static_cast<unsigned short>(c.slides.size()));
    // An empty vector's data() may be null, so the setter is called only when there are slides to
    // list.
    if (!c.slides.empty())
      pdu.SetSlideStatus(c.slides.data(), static_cast<unsigned short>(c.slides.size()));
    ASSERT_EQ(Deliver(Bytes(pdu)), 0);
    for (long s = 0; s < 4; ++s)
      EXPECT_EQ(doc.IsPageHidden(s), c.hidden[static_cast<size_t>(s)]) << s;
  }
}

TEST_F(DvReceiveAnimTest, AutomaticAdvanceIsOnOnlyForAnOpenDocument) {
  CDvApp::CPDAdvancePageDlg dialog;
  app.SetAdvancePageDlg(&dialog);
  CPDAdvancePagePDU on;
  on.SetAction(1);
  on.SetSpareTime(30).SetParam(0x105).SetDocID(kDoc);
  ASSERT_EQ(Deliver(Bytes(on)), 0);
  EXPECT_EQ(dialog.GetAttendeeAdvance(), 1);
  EXPECT_EQ(app.GetAdvanceDoc(), &doc);
  ASSERT_EQ(app.GetUiMessages().size(), 1u);
  EXPECT_EQ(app.GetUiMessages()[0], (std::pair<int, long>{13, static_cast<long>(kDoc)}));
  // Action 0 turns it off, as does turning it on for a document not open.
  CPDAdvancePagePDU off;
  off.SetAction(0);
  off.SetDocID(kDoc);
  ASSERT_EQ(Deliver(Bytes(off)), 0);
  EXPECT_EQ(dialog.GetAttendeeAdvance(), 0);
  EXPECT_EQ(app.GetAdvanceDoc(), nullptr);
  // Turned on once more so that the PDU for document 99 has something to turn off.
  ASSERT_EQ(Deliver(Bytes(on)), 0);
  on.SetDocID(99);
  ASSERT_EQ(Deliver(Bytes(on)), 0);
  EXPECT_EQ(dialog.GetAttendeeAdvance(), 0);
  EXPECT_EQ(app.GetAdvanceDoc(), nullptr);
  // One message came from the first delivery, so the four later ones, ending with the refused
  // document, add just one more.
  EXPECT_EQ(app.GetUiMessages().size(), 2u);
}

}  // namespace

// Build steps kept per page, their replay, animation contexts, newcomer
// synchronisation and the recording marks of a document.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/zpdf/pdcore/pdu/tests/pd_pdu_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_remote_view_log.h"
#include "documentshare/zpdf/pdcore/tests/pd_wb_view_log.h"

namespace {

using pdtest::Bytes;
using pdtest::Cat;
using pdtest::Hex;

// All ones means no shape group. The same value is what the tests expect in param1 of a local step
// and in a trigger type that is not set.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// A comparable copy of a build action. The brace lists in the tests follow this field order: kind,
// used, page, group, step, action. The defaulted comparison lets whole lists be checked in one
// EXPECT_EQ.
struct Item {
  uint8_t kind, used;
  uint32_t page, group;
  int32_t step;
  uint8_t action;
  bool operator==(const Item&) const = default;
};

// Records what it is told: notification codes with a copy of an
// animation-step record.
class PageView : public WbViewLog {
 public:
  // The param carries a pointer as a number, and its real type depends on the code. The step
  // record is copied and the context event is reduced to three numbers (event type, page, 1 if a
  // context came along), so the tests can read them after the notification has returned.
  int OnDocNotify(unsigned long code, unsigned long param) override {
    codes.push_back(code);
    if (code == 10045) steps.push_back(*reinterpret_cast<const tagPDAnimationEventPDU*>(param));
    if (code == 10046) {
      const auto* pdu = reinterpret_cast<const CPDAnimEventPDU*>(param);
      contextEvents.push_back({pdu->GetPDAnimEventPDUStru()->eventType, pdu->GetPDAnimEventPDUStru()->page,
                               pdu->GetAnimContext() != nullptr ? 1u : 0u});
    }
    return 0;
  }
  std::vector<unsigned long> codes;
  std::vector<tagPDAnimationEventPDU> steps;
  std::vector<std::vector<unsigned long>> contextEvents;
};

class PDDocumentAnimTest : public ::testing::Test {
 protected:
  // The session context is static and outlives a document, so it is reset before and after each
  // test. Three pages make 0 to 2 the valid page numbers. The id 0x0501 shows up in sent PDUs as
  // the bytes 01 05 00 00.
  void SetUp() override {
    CDvSessionCtrlContext::ResetForTesting();
    doc.SetDocID(0x0501);
    doc.SetPageCount(3);
  }
  void TearDown() override { CDvSessionCtrlContext::ResetForTesting(); }

  std::vector<Item> Items() const {
    std::vector<Item> out;
    for (unsigned short i = 0; i < doc.GetAnimatingItemCount(); ++i) {
      const tagPDAnimatingItem* a = doc.GetAnimatingItemAt(i);
      out.push_back({a->byKind, a->byUsed, a->dwPage, a->dwShapeGroupID, a->nStep, a->byAction});
    }
    return out;
  }
  // Makes the heap record that AddAnimatingItem takes. The tests hand it over and never delete it.
  static tagPDAnimatingItem* New(const Item& i) {
    return new tagPDAnimatingItem{i.kind, i.used, i.page, i.group, i.step, i.action};
  }

  // Members are destroyed in reverse order, so the document goes first, while the two views it may
  // still point to and the temporary folder exist. A view that is local to a test has no such
  // cover and must be removed from the document by hand.
  PDTempFolderScope tmp;
  PageView view;
  RemoteViewLog remote;
  CPDDocument doc;
};

// Each row loads a list, sets one action and compares the whole list, order included. An ordinary
// action replaces what its page already holds. Markers, the actions 10 and 11 with kind 0, follow
// rules of their own: they move an existing marker or take it away.
TEST_F(PDDocumentAnimTest, RecordingBuildActionsTable) {
  struct Case {
    const char* name;
    std::vector<Item> before;
    Item set;  // page, group, step, action, used, kind of the new action
    std::vector<Item> after;
  };
  // In the two-into-one row both actions of page 2 go and the new one is appended, so page 1's
  // action moves to the front. In the marker rows, setting step 3 on a marker at step 3 leaves 2,
  // setting 0 on 0 would give -1 and removes it, and setting 4 on 1 simply stores 4. The end
  // marker 11 is stored as 10, with the new group.
  const Case cases[] = {
      {"first action is appended", {}, {1, 1, 2, 0x30, 0, 5}, {{1, 1, 2, 0x30, 0, 5}}},
      {"an action of the page is overwritten", {{1, 0, 2, 0x30, 0, 5}}, {1, 1, 2, 0x31, 3, 6}, {{1, 1, 2, 0x31, 3, 6}}},
      {"another page's action stays", {{1, 0, 1, 0x30, 0, 5}}, {1, 1, 2, 0x31, 0, 5}, {{1, 0, 1, 0x30, 0, 5}, {1, 1, 2, 0x31, 0, 5}}},
      {"two actions are replaced by one next",
       {{1, 0, 2, 0x30, 0, 6}, {1, 0, 2, 0x31, 1, 6}, {1, 0, 1, 0x30, 0, 6}},
       {1, 1, 2, 0x32, 4, 5},
       {{1, 0, 1, 0x30, 0, 6}, {1, 1, 2, 0x32, 4, 5}}},
      {"a go-to of the same step stands; the older action is overwritten",
       {{1, 0, 2, 0x30, 0, 6}, {1, 0, 2, 0x31, 1, 7}},
       {1, 1, 2, 0x31, 1, 6},
       {{1, 1, 2, 0x31, 1, 6}, {1, 0, 2, 0x31, 1, 7}}},
      {"a marker of the same step steps back", {{0, 1, 2, 0x30, 3, 10}}, {0, 1, 2, 0x30, 3, 10}, {{0, 1, 2, 0x30, 2, 10}}},
      {"a marker below step 0 is removed", {{0, 1, 2, 0x30, 0, 10}}, {0, 1, 2, 0x30, 0, 10}, {}},
      {"a marker of the group moves on", {{0, 1, 2, 0x30, 1, 10}}, {0, 1, 2, 0x30, 4, 10}, {{0, 1, 2, 0x30, 4, 10}}},
      {"an end marker takes any group", {{0, 1, 2, 0x30, 1, 10}}, {0, 1, 2, 0x44, 2, 11}, {{0, 1, 2, 0x44, 2, 10}}},
  };
  for (const Case& c : cases) {
    doc.ClearAllAnimatingItem();
    for (const Item& i : c.before) doc.AddAnimatingItem(New(i));
    // The arguments run page, group, step, action, used, kind, which is not the order of Item's
    // fields.
    doc.SetAnimatingItem(c.set.page, c.set.group, c.set.step, c.set.action, c.set.used, c.set.kind);
    EXPECT_EQ(Items(), c.after) << c.name;
    EXPECT_EQ(doc.GetAnimationSyncFlag(), 1) << c.name;
  }
}

// With an empty list, an action without a shape group is dropped and the sync flag stays 0. Once
// group 0x30 has started page 1, the same kind of action is accepted and overwrites the first, so
// one item with no group, step 2 and action 6 is left.
TEST_F(PDDocumentAnimTest, ReceivedActionsNeedAShapeGroupToStartAPage) {
  doc.HandleAnimationPDU(1, kNone, 0, 5, 0, 1);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(doc.GetAnimationSyncFlag(), 0);
  doc.HandleAnimationPDU(1, 0x30, 0, 5, 0, 1);
  doc.HandleAnimationPDU(1, kNone, 2, 6, 0, 1);
  EXPECT_EQ(Items(), (std::vector<Item>{{1, 0, 1, kNone, 2, 6}}));
}

TEST_F(PDDocumentAnimTest, ALocalBuildActionGoesOutWithoutParam1) {
  doc.AddView(&view);
  // The arguments are page, group, step and action. The step travels as param, here 4.
  doc.SendAnimatingCommand(2, 0x30, 4, 5);
  ASSERT_EQ(view.steps.size(), 1u);
  const tagPDAnimationEventPDU& r = view.steps[0];
  EXPECT_EQ(r.action, 5);
  EXPECT_EQ(r.page, 2u);
  EXPECT_EQ(r.documentID, 0x0501u);
  EXPECT_EQ(r.shapeGroupID, 0x30u);
  EXPECT_EQ(r.param, 4u);
  EXPECT_EQ(r.param1, kNone);
}

TEST_F(PDDocumentAnimTest, EnteringAPageReplaysItsStepsOnce) {
  doc.AddView(&view);
  // One item for each reason to replay or not. After page 1 is entered its three items all count
  // as used, also the one with step -1, while the item of page 2 keeps 0.
  doc.AddAnimatingItem(New({1, 0, 1, 0x30, 2, 5}));
  doc.AddAnimatingItem(New({1, 0, 1, 0x31, -1, 6}));  // no step: not performed
  doc.AddAnimatingItem(New({1, 1, 1, 0x32, 1, 5}));   // already performed
  doc.AddAnimatingItem(New({1, 0, 2, 0x33, 0, 5}));   // another page
  // The second argument asks for the replay. The call for page 2 further down passes 0, and that
  // page's item stays unused.
  doc.ChangeCurrentPage(1, 1);
  CPDWbPage* page = doc.GetCurrentPage();
  ASSERT_NE(page, nullptr);
  // The replayed items of the page are spent; the page's build state is
  // the page tests' (pdpageview_tests).
  for (const Item& i : Items()) EXPECT_EQ(i.used, i.page == 1 ? 1 : 0) << i.group;
  // Handling a step of a page whose items are spent must neither add nor remove an item, hence the
  // size is compared and not the content.
  const size_t before = Items().size();
  doc.HandleAnimatingStep(1);
  EXPECT_EQ(Items().size(), before);
  // Without play steps nothing is replayed.
  doc.ChangeCurrentPage(2, 0);
  EXPECT_EQ(Items().back().used, 0);
}

// Builds a page with two animated shape groups by hand, plays it as presenter and then again as a
// mere listener. Only the presenter's run may leave items in the list and steps at the view.
TEST_F(PDDocumentAnimTest, PlayingAllOfTheNextSlideShowsItBuiltAndTellsTheSession) {
  // Notes the commands it is given on top of what PageView records, and answers 1 to each.
  struct Navigator : PageView {
    int HandleCommand(int command, unsigned long) override {
      commands.push_back(command);
      return 1;
    }
    std::vector<int> commands;
  } nav;
  doc.AddView(&nav);
  doc.SetPresenter(1);
  auto* page = new CPDWbPage(&doc);
  page->SetPageNo(1);
  doc.SetCurrentPage(page);
  for (unsigned long order : {1ul, 2ul}) {
    auto* g = new CPDShapeGroup();
    g->SetPDDocument(&doc);
    ASSERT_NE(page->AddObject(g, PDOBJSET_SHAPE_GROUP, 0), 0u);
    auto* build = new CPDAnimationSettings;
    build->SetPDDocument(&doc);
    tagPDAnimationSettings rec{};
    rec.buildOrder = static_cast<uint32_t>(order);
    build->SetPDAnimationSettingsStru(rec);
    // The group refers to its build settings by object id, not by pointer, so the settings must be
    // added to the page first to get an id. An id of 0 means that adding failed, as the check on
    // the group shows.
    g->GetPDShapeGroupStru().animationSettingsID = static_cast<uint32_t>(page->AddObject(build, PDOBJSET_SHAREABLE, 0));
  }
  // Collects the animated groups from the settings linked above. It has to run after both groups
  // are complete, or there would be no last animating group to ask for.
  page->InitializeShapeGroup();
  ASSERT_NE(page->GetLastAnimatingShapeGroup(), nullptr);
  const uint32_t id = static_cast<uint32_t>(page->GetLastAnimatingShapeGroup()->GetObjectID());

  EXPECT_EQ(doc.PlayAllContentofNextSlide(1, &nav), 0);
  EXPECT_EQ(nav.commands, std::vector<int>{10105});
  EXPECT_EQ(doc.GetTriggerType(), kNone);
  for (CPDShapeGroup* g : page->GetAnimatingShapeGroups()) EXPECT_TRUE(g->IsAnimatingOver());
  // A group without a text build has one step: the last is step 0.
  EXPECT_EQ(Items(), (std::vector<Item>{{1, 1, 1, id, 0, 5}, {0, 1, 1, id, 0, 10}}));
  // The view hears action 8 for the finished build although the list keeps it as 5. The marker is
  // 10 in both places.
  ASSERT_EQ(nav.steps.size(), 2u);
  EXPECT_EQ(nav.steps[0].action, 8);
  EXPECT_EQ(nav.steps[1].action, 10);
  for (const tagPDAnimationEventPDU& r : nav.steps) {
    EXPECT_EQ(r.shapeGroupID, id);
    EXPECT_EQ(r.param, 0u);
    EXPECT_EQ(r.param1, kNone);
  }
  // Not presenting: the page is shown built, nothing is recorded or sent.
  doc.SetPresenter(0);
  // List and steps are emptied so that finding them empty below proves the second call added
  // nothing. The commands are kept, which is why 10105 still stands before the new 10106.
  doc.ClearAllAnimatingItem();
  nav.steps.clear();
  doc.PlayAllContentofNextSlide(0, &nav);
  EXPECT_EQ(nav.commands, (std::vector<int>{10105, 10106}));
  EXPECT_TRUE(Items().empty());
  EXPECT_TRUE(nav.steps.empty());
  // This view is local and dies before the document does, so it must be detached here.
  doc.RemoveView(&nav);
}

TEST_F(PDDocumentAnimTest, APendingContextIsShownWhenItsPageIsEntered) {
  doc.AddView(&view);
  // Ties the view to this document. Without it the view would not count as showing the document
  // the event belongs to.
  view.SetMasterDoc(&doc);
  CPDAnimContext context;
  context.SetPageNumber(2);
  doc.OnAnimEventReceive(2, 133, &context, 1, 0);
  EXPECT_EQ(doc.GetPendingAnimPages(), std::vector<uint32_t>{2});
  ASSERT_EQ(view.GetAnimEvents().size(), 1u);  // the view shows the document: told at once
  doc.ChangeCurrentPage(2, 1);
  // The page has no time line to take it: it stays pending until it has.
  EXPECT_EQ(doc.GetPendingAnimPages(), std::vector<uint32_t>{2});
  ASSERT_EQ(view.GetAnimEvents().size(), 2u);
  EXPECT_EQ(view.GetAnimEvents()[1], (std::vector<unsigned long>{2, 133, 1, 1}));

  // A context dropped before its page is entered is not shown.
  doc.OnAnimEventReceive(1, 133, &context, 1, 1);
  EXPECT_TRUE(doc.IsThisPageExistForAnim(1));
  // Event 135 takes back the context of its page and needs no context of its own.
  doc.OnAnimEventReceive(1, 135, nullptr, 0, 1);
  EXPECT_FALSE(doc.IsThisPageExistForAnim(1));
  doc.ChangeCurrentPage(1, 1);
  // The count is still two: receiving the context of page 1, dropping it and entering the page
  // told the view nothing, and page 2 stays pending throughout.
  EXPECT_EQ(view.GetAnimEvents().size(), 2u);
  EXPECT_EQ(doc.GetPendingAnimPages(), std::vector<uint32_t>{2});
}

// A page holds at most one context, and only pages 0 to 2 can hold one. Number 3 equals the page
// count and is already refused.
TEST_F(PDDocumentAnimTest, ContextsAreKeptOncePerPageInsideThePageCount) {
  CPDAnimContext context;
  context.SetPageNumber(1);
  doc.SetAnimContext(&context, 1);
  doc.SetAnimContext(nullptr, 1);  // replaces it by an empty one of page 1
  doc.SetAnimContext(nullptr, 3);  // beyond the last page
  doc.SetAnimContext(nullptr, kNone);
  ASSERT_TRUE(doc.IsThisPageExistForAnim(1));
  EXPECT_EQ(doc.GetAnimContext(1)->GetPageNumber(), 1);
  EXPECT_FALSE(doc.IsThisPageExistForAnim(3));
  // Despite its name this call also drops the page's context. It takes a page, unlike
  // ClearAllAnimatingItem, which the tests use to empty the whole list.
  doc.ClearAllAnimatingItems(1);
  EXPECT_FALSE(doc.IsThisPageExistForAnim(1));
}

TEST_F(PDDocumentAnimTest, ANewcomerReceivesThePageTheItemsAndTheContexts) {
  doc.AddView(&view);
  doc.AddView(&remote);
  doc.SetCurrentPagePos(2);
  // Nothing to synchronise before the first build action.
  doc.SyncCurrentAnimationStausToRemote();
  doc.SyncCurrentXPAnimationToRemote();
  EXPECT_TRUE(remote.GetSentPdus().empty());

  // The last two arguments are used and kind: an ordinary action on page 2, then a marker on page
  // 1. Both must go out, whichever page is current.
  doc.SetAnimatingItem(2, 0x30, 4, 5, 1, 1);
  doc.SetAnimatingItem(1, 0x31, 1, 10, 1, 0);
  CPDAnimContext context;
  context.SetPageNumber(1);
  doc.SetAnimContext(&context, 1);
  doc.SendSyncFlageToServer();
  doc.SyncCurrentAnimationStausToRemote();
  doc.SendSyncCurrentPduToRemote();
  doc.SyncCurrentXPAnimationToRemote();

  // Animation-event PDUs (type 11, 21 payload bytes): action, page,
  // document id, shape group, param, param1.
  const Bytes header = Hex("07 10 00 0B 25000000 0000000000000000");
  // The header's length 0x25 is 37, its own 16 bytes plus 21 of payload, and numbers are
  // little-endian. PDUs starting with 0D name the current page 2 and no group. Each kept item
  // gives one starting with 0C, with the step in param and the action in param1, where action 5
  // stays 5 and the marker 10 becomes 0C, that is 12.
  const std::vector<Bytes> expected = {
      Cat({header, Hex("0D 02000000 01050000 FFFFFFFF 00000000 0D000000")}),
      Cat({header, Hex("0C 02000000 01050000 30000000 04000000 05000000")}),
      Cat({header, Hex("0C 01000000 01050000 31000000 01000000 0C000000")}),
      Cat({header, Hex("0D 02000000 01050000 FFFFFFFF 00000000 00000000")}),
  };
  ASSERT_EQ(remote.GetSentPdus().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(remote.GetSentPdus()[i].bytes, expected[i]) << i;
    EXPECT_EQ(remote.GetSentPdus()[i].priority, 2);
    EXPECT_EQ(remote.GetSentPdus()[i].target, 0u);
  }
  // Each stored context goes out as event 133 and to the server as 134.
  EXPECT_EQ(view.contextEvents, (std::vector<std::vector<unsigned long>>{{133, 1, 1}}));
  EXPECT_EQ(remote.GetServerEvents(), (std::vector<std::vector<unsigned long>>{{0x0501, 1, 134, 0, 1}}));
  // The remaining view and the document are members of the fixture, whose order of destruction
  // takes care of them.
  doc.RemoveView(&remote);
}

// Asking is not free of effect: the first call finds the item matching the saved group 0x30,
// answers true and marks it used, so the same question then gets false. An item of group 0x31 does
// not match the saved status, even though it is unused.
TEST_F(PDDocumentAnimTest, ASavedStatusTellsWhetherAReceivedStepWasPerformed) {
  doc.AddAnimatingItem(New({1, 0, 1, 0x30, 2, 5}));
  doc.SaveCurrentPageAnimatingStatus(1);
  EXPECT_EQ(doc.GetSavedPageAnimatingStatus().dwShapeGroupID, 0x30u);
  EXPECT_TRUE(doc.IsUsedAnimationSetp(1));
  EXPECT_FALSE(doc.IsUsedAnimationSetp(1)) << "now used";
  doc.AddAnimatingItem(New({1, 0, 1, 0x31, 0, 5}));
  EXPECT_FALSE(doc.IsUsedAnimationSetp(1)) << "another group";
}

// The flag word holds two marks in its low two hex digits, where 1 means no and 2 means yes. The
// low digit is the recorded mark and the next one the captured mark. So 34 is 0x22, both set, and
// 33 is 0x21, captured but not recorded. Clearing captured in 0x22 gives 0x12, which is 18.
TEST_F(PDDocumentAnimTest, RecordingMarksKeepTheOtherNibble) {
  struct Case {
    const char* name;
    uint32_t before;
    bool captured;  // which mark is set
    unsigned char on;
    uint32_t after;
  };
  const Case cases[] = {
      {"recorded and captured, not captured", 34, true, 0, 18},
      {"start word, recorded", 33, false, 1, 34},
      {"start word, not captured", 33, true, 0, 17},
      {"stray bits are cleared", 0x1FF22, false, 0, 0x21},
  };
  tagPDPageOffsetItem* item = doc.AddPageOffsetItem(1);
  for (const Case& c : cases) {
    item->dwRecordFlags = c.before;
    if (c.captured) {
      EXPECT_TRUE(doc.QvxSetPageCapturedFlag(1, c.on));
    } else {
      doc.QvxSetPageRecordedFlag(1, c.on);
    }
    EXPECT_EQ(item->dwRecordFlags, c.after) << c.name;
  }
  EXPECT_FALSE(doc.QvxSetPageCapturedFlag(2, 1)) << "no item";
  EXPECT_FALSE(doc.QvxIsPageRecorded(2));
  // The document header has a word of the same layout: recorded 2 and captured 1 make 0x12.
  doc.QvxSetDocHeaderRecordedFlag(1);
  doc.QvxSetDocHeaderCapturedFlag(0);
  EXPECT_EQ(doc.GetDocRecordFlags(), 18u);
}

TEST_F(PDDocumentAnimTest, ARecordingWritesTheHeaderAndEveryPageOnce) {
  for (unsigned short p = 0; p < 3; ++p) doc.AddPageOffsetItem(p);
  remote.SetRecording(true);
  doc.QvxSetDocRecordedFlag(0);
  doc.QvxSetDocCapturedFlag(0);
  EXPECT_FALSE(doc.QvxIsDocRecorded());
  EXPECT_FALSE(doc.QvxIsDocCaptured());
  EXPECT_TRUE(doc.QvxRecordDocument(&remote, 1, 0));
  EXPECT_FALSE(doc.QvxIsDocRecorded());
  EXPECT_TRUE(doc.QvxRecordDocument(&remote, 0));
  EXPECT_TRUE(doc.QvxIsDocRecorded());
  EXPECT_TRUE(doc.QvxRecordDocument(&remote, 0));
  // Page -1 stands for the document header. Page 1 comes before 0 and 2 because the first call
  // asked for it, and the later calls repeat neither it nor the header.
  const std::vector<std::pair<unsigned long, long>> recorded = {{0x0501, -1}, {0x0501, 1}, {0x0501, 0}, {0x0501, 2}};
  EXPECT_EQ(remote.GetRecorded(), recorded);
  // When the recording stops everything is recorded again next time.
  doc.QvxSetDocRecordedFlag(0);
  doc.QvxSetDocCapturedFlag(1);
  EXPECT_FALSE(doc.QvxIsDocRecorded());
  EXPECT_TRUE(doc.QvxIsDocCaptured());
}

// An embedded-object page node of the document, numbered by its page.
class PageNode : public CPDNodeBase {
 public:
  PageNode(CPDNodeBase* parent, unsigned long page, double downloaded, double total)
      : CPDNodeBase(parent), m_page(page), m_downloaded(downloaded), m_total(total) {}
  // The document finds the node belonging to a page by this number.
  unsigned long GetNodeID() const override { return m_page; }
  // Reports the sizes the test chose, unchecked, so that negative and NaN values reach the
  // document.
  void OnDownloadSize(double& downloaded, double& total) override {
    downloaded = m_downloaded;
    total = m_total;
  }
  void OnQVX2RecordHMF() override { ++records; }
  int records = 0;

 private:
  unsigned long m_page;
  double m_downloaded, m_total;
};

TEST_F(PDDocumentAnimTest, APageWithEmbeddedObjectsIsCapturedOnce) {
  for (unsigned short p = 0; p < 2; ++p) doc.AddPageOffsetItem(p);
  auto* node = new PageNode(&doc, 1, 0, 0);  // the document owns its children
  remote.SetRecording(true);
  doc.QvxSetDocCapturedFlag(0);
  // A page reference is a pair of document id and page number.
  const uint32_t ref[2] = {0x0501, 1};
  EXPECT_TRUE(doc.QvxRecordPage(ref, &remote, 0));
  EXPECT_EQ(node->records, 1);
  EXPECT_TRUE(doc.QvxIsPageCaptured(1));
  EXPECT_TRUE(doc.QvxIsPageRecorded(1));
  // Only the recorded mark is taken away. The captured mark still stands, so recording the page
  // again must not ask the node a second time.
  doc.QvxSetPageRecordedFlag(1, 0);
  EXPECT_TRUE(doc.QvxRecordPage(ref, &remote, 0));
  EXPECT_EQ(node->records, 1) << "already captured";
  // A null reference counts as success and has nothing to record.
  EXPECT_TRUE(doc.QvxRecordPage(nullptr, &remote, 0));
  EXPECT_FALSE(doc.QvxIsPageCaptured(0)) << "no node";
}

// The level is the downloaded share in whole quarters, rounded down and held between 0 and 4: 99
// of 100 gives 3 and 300 of 100 gives 4. A total that is zero, negative or NaN counts as complete,
// while a downloaded size that is negative or NaN counts as nothing.
TEST_F(PDDocumentAnimTest, DownloadLevelInQuarters) {
  struct Case {
    double downloaded, total;
    uint16_t level;
  };
  const Case cases[] = {
      {0, 0, 4},  // nothing to download: complete
      {5, -1, 4}, {0, 100, 0}, {24, 100, 0}, {50, 100, 2}, {99, 100, 3}, {100, 100, 4}, {300, 100, 4},
      {-5, 100, 0}, {std::nan(""), 100, 0}, {50, std::nan(""), 4},
  };
  tagPDPageOffsetItem* item = doc.AddPageOffsetItem(2);
  for (const Case& c : cases) {
    // Without a parent the node belongs to no document, so it can live on the stack.
    PageNode node(nullptr, 2, c.downloaded, c.total);
    // 9 lies outside the levels 0 to 4, so a level that was never written shows up.
    item->wDownloadLevel = 9;
    doc.UpdateHMFDataDownloadRate(&node);
    EXPECT_EQ(item->wDownloadLevel, c.level) << c.downloaded << "/" << c.total;
  }
  PageNode other(nullptr, 1, 1, 1);  // a page without an item
  doc.UpdateHMFDataDownloadRate(&other);
  doc.UpdateHMFDataDownloadRate(nullptr);
}

// The word is a sum of bits: 0x0100 the header, 0x0200 one page, 0x1000 a range, 0x2000 the whole
// document with its header, 0x0002 set and 0x0001 clear. 0x0302 thus marks header and page. The
// result counts marked pages only, so the header alone gives 0, and numbers without a page are not
// counted.
TEST_F(PDDocumentAnimTest, ReceivedRecordingWordsMarkOnlyThePagesThere) {
  struct Case {
    const char* name;
    unsigned long word, page, from, to;
    bool header;
    std::vector<bool> pages;
    unsigned long marked;
  };
  const Case cases[] = {
      {"nothing", 0, 1, 0, 3, false, {false, false, false}, 0},
      {"header", 0x0102, 1, 0, 0, true, {false, false, false}, 0},
      {"header and page", 0x0302, 1, 0, 0, true, {false, true, false}, 1},
      {"no recorded bit still marks", 0x0200, 2, 0, 0, false, {false, false, true}, 1},
      {"range", 0x1102, 0, 1, 3, true, {false, true, true}, 2},
      {"range of every number", 0x1002, 0, 0, 0xFFFFFFFFul, false, {true, true, true}, 3},
      {"range past the pages", 0x1002, 0, 7, 0xFFFFFFFFul, false, {false, false, false}, 0},
      {"whole document", 0x2002, 0, 0, 0, true, {true, true, true}, 3},
  };
  for (unsigned short p = 0; p < 3; ++p) doc.AddPageOffsetItem(p);
  for (const Case& c : cases) {
    // Clears the header and the pages, so that no row sees the marks of the one before.
    doc.QvxSetDocRecordedFlag(0);
    EXPECT_EQ(doc.QvxApplyRecordFlagWord(c.word, c.page, c.from, c.to), c.marked) << c.name;
    EXPECT_EQ(doc.QvxIsDocHeaderRecorded(), c.header) << c.name;
    for (unsigned long p = 0; p < 3; ++p) EXPECT_EQ(doc.QvxIsPageRecorded(p), c.pages[p]) << c.name << p;
  }
  // 0x0001 takes a mark away.
  doc.QvxSetDocRecordedFlag(1);
  doc.QvxApplyRecordFlagWord(0x1001, 0, 0, 0xFFFFFFFFul);
  EXPECT_FALSE(doc.QvxIsPageRecorded(1));
}

TEST_F(PDDocumentAnimTest, TotalSizeCountsEachStoredPage) {
  CPDDocument empty;
  EXPECT_EQ(empty.GetDocumentTotalSize(), 85u);
  for (int i = 0; i < 2; ++i) {
    empty.NewPage();
    ASSERT_TRUE(empty.SaveImportingPage());
  }
  // The loaded headers belong to the caller, so the unique pointers delete them.
  std::unique_ptr<CPDWbPageHeader> h0(empty.LoadPageHeader(0)), h1(empty.LoadPageHeader(1));
  ASSERT_TRUE(h0 != nullptr && h1 != nullptr);
  // The base of 85 is there once, even without pages, and each stored page adds its real size and
  // another 85.
  EXPECT_EQ(empty.GetDocumentTotalSize(), 85u + h0->GetRealPageSize() + 85u + h1->GetRealPageSize() + 85u);
}

// The second status for page 1 replaces the first, group 0x30 giving way to 0x31. A page that was
// never given one yields null.
TEST_F(PDDocumentAnimTest, StatusRecordsAreKeptOncePerPage) {
  doc.SetAnimatingStatus(1, 0x30, 2);
  doc.SetAnimatingStatus(1, 0x31, 0);
  ASSERT_NE(doc.GetAnimatingStatus(1), nullptr);
  EXPECT_EQ(doc.GetAnimatingStatus(1)->dwShapeGroupID, 0x31u);
  EXPECT_EQ(doc.GetAnimatingStatus(2), nullptr);
}

}  // namespace

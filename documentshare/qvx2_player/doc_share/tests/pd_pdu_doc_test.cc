// The playback PDU tree against a viewer that logs what it is asked.
#include "documentshare/qvx2_player/doc_share/pd_pdu_doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"
#include "documentshare/qvx2_player/doc_share/tests/doc_share_test_util.h"
#include "documentshare/qvx2_player/doc_share/tests/log_doc_view.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

namespace {

using docsharetest::LogView;
using docsharetest::Rec;
using namespace docsharetest::tags;

class Owner : public IPDPduMgrOwner {
 public:
  bool Block(unsigned long, unsigned long, unsigned long) override { return true; }
  bool UnBlock() override { return true; }
};

class TreeTest : public ::testing::Test {
 protected:
  TreeTest() : mgr(owner) {}
  // A document of two pages: created at 0, page 0 at 0 and page 1 at 100,
  // switches to page 0 at 0 and to page 1 at 1000 and 3000, an annotation
  // on page 1 at 2000.
  void TwoPages() {
    view.makes = {{1, {kDoc, -2}}, {3, {kDoc, 0}}, {5, {kDoc, 1}}};
    mgr.AddPduIntp(Rec(0, kDocT, kDocNew, kDoc, kPDNoID, 1));
    mgr.AddPduIntp(Rec(0, kDocT, kDocSwitch, kDoc, kPDNoID, 2));
    mgr.AddPduIntp(Rec(0, kPageT, kPageNew, kDoc, 0, 3));
    mgr.AddPduIntp(Rec(0, kPageT, kPageSwitch, kDoc, 0, 4));
    mgr.AddPduIntp(Rec(100, kPageT, kPageNew, kDoc, 1, 5));
    mgr.AddPduIntp(Rec(1000, kPageT, kPageSwitch, kDoc, 1, 6));
    mgr.AddPduIntp(Rec(2000, kAnno, 0, kDoc, 1, 7));
    mgr.AddPduIntp(Rec(3000, kPageT, kPageSwitch, kDoc, 0, 8));
  }
  Owner owner;
  CPDPduMgr mgr;
  LogView view;
};

TEST_F(TreeTest, RecordsAreFiledUnderTheirDocumentsAndPages) {
  EXPECT_EQ(mgr.GetFirstPduTime(), 0u);
  EXPECT_EQ(mgr.GetLastPduTime(), 0u);
  EXPECT_FALSE(mgr.AddPduIntp(nullptr));
  // A page record of the information document before its creating record
  // makes a plain document; the creating record is then only attached.
  mgr.AddPduIntp(Rec(5, kAnno, 0, kPDInfoDoc, 0, 1));
  mgr.AddPduIntp(Rec(6, kDocT, kDocNew, kPDInfoDoc, kPDNoID, 2));
  mgr.AddPduIntp(Rec(7, kDocT, kDocNew, 0x30000, kPDNoID, 3));
  mgr.AddPduIntp(Rec(8, kDocT, kDocNew, 0x30000, kPDNoID, 4));  // a second creating record stays out
  mgr.AddPduIntp(Rec(9, kDocT, kDocNew, kPDQuickStartDoc, kPDNoID, 5));
  mgr.AddPduIntp(Rec(10, kHmf, QVX_EVENTTYPE_UF_NODE_FILEIDS, 0x30000, 1, 6));
  mgr.AddPduIntp(Rec(11, kTable, 0, 0x30000, kPDNoID, 7));
  ASSERT_EQ(mgr.GetDocs().size(), 3u);
  EXPECT_EQ(dynamic_cast<CPDQvxInfoDoc*>(mgr.GetDocs()[0].get()), nullptr);
  EXPECT_EQ(mgr.GetDocs()[0]->GetNewDocPdu()->GetTime(), 6u);
  EXPECT_EQ(mgr.GetDocs()[1]->GetNewDocPdu()->GetTime(), 7u);
  EXPECT_NE(dynamic_cast<CPDQvxQuickstarDoc*>(mgr.GetDocs()[2].get()), nullptr);
  // The early annotation made page 0 without a creating record.
  ASSERT_NE(mgr.FindDoc(kPDInfoDoc)->FindPage(0), nullptr);
  EXPECT_EQ(mgr.FindDoc(kPDInfoDoc)->FindPage(0)->GetRecords().size(), 1u);
  // Node information never reaches the flat list.
  EXPECT_EQ(mgr.GetPduList().size(), 6u);
  EXPECT_EQ(mgr.GetLastPduTime(), 11u);
  EXPECT_EQ(mgr.FindDoc(kPDNoID), nullptr);
  mgr.ClearAll();  // every record freed once (ASan)
  EXPECT_TRUE(mgr.GetPduList().empty());
  EXPECT_TRUE(mgr.GetDocs().empty());

  Owner o;
  CPDPduMgr info(o);
  info.AddPduIntp(Rec(0, kDocT, kDocNew, kPDInfoDoc, kPDNoID, 1));
  EXPECT_NE(dynamic_cast<CPDQvxInfoDoc*>(info.GetDocs()[0].get()), nullptr);
}

TEST_F(TreeTest, KeyDocumentsAndPages) {
  TwoPages();
  mgr.AddPduIntp(Rec(5000, kDocT, kDocSwitch, kPDInfoDoc, kPDNoID, 9));
  const struct {
    uint32_t t, doc, page;
  } cases[] = {{0, kDoc, 0}, {999, kDoc, 0}, {1000, kDoc, 1}, {4000, kDoc, 0}, {5000, kPDInfoDoc, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(mgr.FindKeyDoc(c.t), c.doc);
    EXPECT_EQ(mgr.FindDoc(kDoc)->FindKeyPage(c.t), c.page);
  }
  Owner o;
  CPDPduMgr late(o);
  late.AddPduIntp(Rec(50, kDocT, kDocSwitch, kDoc, kPDNoID, 1));
  EXPECT_EQ(late.FindKeyDoc(49), kPDNoID);
  EXPECT_EQ(late.FindKeyDoc(50), kDoc);
  EXPECT_EQ(mgr.FindKeyPdu(1500), 5u);  // the switch to page 1 at 1000
  EXPECT_EQ(mgr.FindKeyPdu(1500, CPDPduMgr::kKeyDocument), 1u);
}

TEST_F(TreeTest, JumpingRebuildsTheKeyPageAndGoingBackClearsIt) {
  TwoPages();
  CPDPduDoc& doc = *mgr.FindDoc(kDoc);
  EXPECT_TRUE(doc.Jump(2500, view));
  // The document is made, both pages created, page 1 shown and replayed.
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"play 1", "zoom 131073", "switch 131073", "play 3", "play 5",
                                                  "page 131073/1", "play 7"}));
  EXPECT_TRUE(doc.FindPage(1)->Jump(2500, view));  // the same time: nothing
  EXPECT_TRUE(view.Take().empty());
  EXPECT_TRUE(doc.FindPage(1)->Jump(1500, view));  // back: cleared, nothing due yet
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"clear 131073/1"}));
  EXPECT_TRUE(doc.FindPage(1)->Jump(2000, view));
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"play 7"}));
  // Page 0 is replayed by JumpEx even before its creating record.
  Owner o;
  CPDPduMgr m(o);
  m.AddPduIntp(Rec(500, kPageT, kPageNew, kDoc, 0, 3));
  m.AddPduIntp(Rec(600, kAnno, 0, kDoc, 0, 4));
  CPDPduPage& first = *m.FindDoc(kDoc)->FindPage(0);
  LogView fresh;
  EXPECT_TRUE(first.Jump(100, fresh));
  EXPECT_TRUE(fresh.Take().empty());
  EXPECT_TRUE(first.JumpEx(700, fresh));
  EXPECT_EQ(fresh.Take(), (std::vector<std::string>{"play 3", "page 131073/0", "play 4"}));
}

// A jump plays the page's animation steps each as of its own time: dated
// by its age at the time jumped to.
TEST_F(TreeTest, AJumpDatesThePagesAnimationStepsFromTheirTimes) {
  TwoPages();
  mgr.AddPduIntp(Rec(1200, kAnimEvent, 129, kDoc, 1, 10));
  mgr.AddPduIntp(Rec(2400, kAnimEvent, 129, kDoc, 1, 11));
  CPDPduDoc& doc = *mgr.FindDoc(kDoc);
  EXPECT_TRUE(doc.Jump(2500, view));
  const std::vector<std::string> log = view.Take();
  const std::vector<std::string> steps(std::find(log.begin(), log.end(), "step date 131073 1300"), log.end());
  EXPECT_EQ(steps, (std::vector<std::string>{"step date 131073 1300", "play 10", "step date 131073 100", "play 11"}));
  // Back before the second: only the first, of its age then.
  EXPECT_TRUE(doc.FindPage(1)->Jump(1500, view));
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"clear 131073/1", "step date 131073 300", "play 10"}));
}

// After a jump the last turn is played again: the page it left as it
// stood at the turn, held as the turn's old picture, then the page turned
// to, replayed up to the jump, the turn dated from its recorded time.
TEST_F(TreeTest, TheLastTurnBeforeAJumpIsPlayedAgainFromThePageItLeft) {
  TwoPages();
  CPDPduDoc& doc = *mgr.FindDoc(kDoc);
  const struct {
    uint32_t t, now;
    bool replayed;
    std::vector<std::string> log;
  } cases[] = {
      // The only turn so far is to the first page, which a document shows
      // before any turn.
      {500, 500, false, {}},
      // From page 0 (nothing on it) to page 1 at 1000, its annotation due.
      {2500, 2499, true,
       {"page 131073/0", "clear 131073/0", "hold 131073", "page 131073/1", "clear 131073/1", "play 7",
        "date 131073 1499"}},
      // Back to page 0 at 3000: page 1 as it stood then, annotation and all.
      {3100, 3100, true,
       {"page 131073/1", "clear 131073/1", "play 7", "hold 131073", "page 131073/0", "clear 131073/0",
        "date 131073 100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    ASSERT_TRUE(doc.Jump(c.t, view));
    view.Take();
    EXPECT_EQ(doc.ReplayLastTurn(c.t, c.now, view), c.replayed);
    EXPECT_EQ(view.Take(), c.log);
  }
  // Not the page the jump showed (another document's turn came after):
  // nothing is played.
  view.current[kDoc] = 0;
  EXPECT_FALSE(doc.ReplayLastTurn(2500, 2500, view));
  EXPECT_TRUE(view.Take().empty());
}

TEST_F(TreeTest, SynchronisingADocumentGoesToItsKeyPage) {
  // Switches only after t: the first switch's page.
  Owner o;
  CPDPduMgr m(o);
  m.AddPduIntp(Rec(0, kDocT, kDocNew, kDoc, kPDNoID, 1));
  m.AddPduIntp(Rec(0, kPageT, kPageNew, kDoc, 0, 2));
  m.AddPduIntp(Rec(0, kPageT, kPageNew, kDoc, 1, 3));
  m.AddPduIntp(Rec(800, kPageT, kPageSwitch, kDoc, 1, 4));
  view.docs.insert(kDoc);
  view.pages = {{kDoc, 0}, {kDoc, 1}};
  EXPECT_TRUE(m.FindDoc(kDoc)->Synchronize(100, view, true, true));
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"page 131073/1", "switch 131073"}));
}

TEST_F(TreeTest, LookAheadNamesTheBlocksAWindowNeeds) {
  // Page 0's own block is 70, page 1's 71; the document's object table
  // lists 90 and 91.
  mgr.AddPduIntp(Rec(0, kDocT, kDocNew, kDoc, kPDNoID, 1));
  mgr.AddPduIntp(Rec(0, kDocT, kDocSwitch, kDoc, kPDNoID, 2));
  mgr.AddPduIntp(Rec(0, kPageT, kPageNew, kDoc, 0, 3, 70));
  mgr.AddPduIntp(Rec(0, kPageT, kPageSwitch, kDoc, 0, 4));
  mgr.AddPduIntp(Rec(100, kPageT, kPageNew, kDoc, 1, 5, 71));
  mgr.AddPduIntp(Rec(1000, kPageT, kPageSwitch, kDoc, 1, 6));
  CPDObjectTablePDU table;
  table.SetObjectTableNum(2);
  CPDMemArchive ar;
  table.SerializeToArchive(ar, nullptr, 3);
  for (uint32_t id : {90u, 91u}) ar << static_cast<uint16_t>(1) << id;
  auto* t = Rec(0, kTable, 0, kDoc, kPDNoID, 0);
  t->CopyPduData(ar.GetBuffer(), ar.GetArchiveSize());
  mgr.AddPduIntp(t);

  const struct {
    const char* name;
    uint32_t start, end;
    std::vector<unsigned long> ids;
  } cases[] = {
      {"from the start: the document and its first page", 0, 500, {90, 91, 70}},
      {"what shows at the start, then the switch inside", 500, 2000, {90, 91, 70, 71}},
      {"nothing inside: the document and its key page at the end", 1500, 2500, {90, 91, 71}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned long> ids;
    EXPECT_TRUE(mgr.PreRequestShareData(c.start, c.end, ids));
    EXPECT_EQ(ids, c.ids);
  }
}

TEST_F(TreeTest, LoopedBackPdusNeedAWholePath) {
  TwoPages();
  const unsigned char data[] = {1};
  for (int ids : {2, 3}) {
    SCOPED_TRACE(ids);
    CPDNodePath path;
    for (int i = 0; i < ids; ++i) path.Push(i == 0 ? kDoc : 1);
    CPDUSender pdu(path, PD_NODECMD_OBJECT_DATA, CPDUSenderCmdBag(1, data, 1));
    EXPECT_FALSE(mgr.OnDataIndication(pdu.GetFirst(), pdu.GetSize(), 0, 6, view));  // no node takes it
  }
  const unsigned char junk[] = {0xFF, 0xFF};
  EXPECT_FALSE(mgr.OnDataIndication(junk, 2, 0, 6, view));
  EXPECT_FALSE(mgr.OnDataIndication(nullptr, 0, 0, 6, view));
}

TEST_F(TreeTest, ClosingDocumentsMadeAfterATime) {
  TwoPages();
  mgr.AddPduIntp(Rec(4000, kDocT, kDocNew, 0x40000, kPDNoID, 9));
  mgr.AddPduIntp(Rec(4000, kDocT, kDocNew, kPDInfoDoc, kPDNoID, 10));
  EXPECT_TRUE(mgr.ClearDocs(view, 100));
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"close 262144"}));
}

// ---- the presenter's view ------------------------------------------------------

// A viewer that spells out the view PDUs handed to it: "view ACTION
// page/doc", the values behind the PDU and the rotation.
class ViewLogView : public LogView {
 public:
  int QVX_OnDataIndication(unsigned short p, unsigned char* bytes, unsigned long length, unsigned long s) override {
    if (length < 4 || bytes[3] != PD_PDU_TYPE_VIEW) return LogView::QVX_OnDataIndication(p, bytes, length, s);
    CPDMemArchive ar(bytes, length, 0);
    CPDViewingPDU pdu;
    std::string line = "unreadable view";
    if (pdu.SerializeFromArchive(ar)) {
      line = "view " + std::to_string(pdu.GetAction()) + " " + std::to_string(pdu.GetPageID()) + "/" +
             std::to_string(pdu.GetDocumentID());
      if (pdu.GetAction() == 5 || pdu.GetAction() == 7) {
        int32_t x = 0, y = 0;
        ar >> x >> y;
        line += " at " + std::to_string(x) + ":" + std::to_string(y);
      }
      if (pdu.GetAction() == 7) {
        float zoom = 0;
        ar >> zoom;
        line += " x" + std::to_string(static_cast<int>(zoom * 100));
      }
      if (ar.GetReadableSize() >= 2) {
        uint16_t degree = 0;
        ar >> degree;
        line += " deg " + std::to_string(degree);
      }
      if (ar.GetReadableSize() != 0) line += " and more";
    }
    log.push_back(line);
    return 0;
  }
  bool QVX_ResetView(unsigned long d) override {
    log.push_back("reset " + std::to_string(d));
    return true;
  }
  bool QVX_ShowView(unsigned long d, int fit, long x, long y, double zoom) override {
    std::string line = "show " + std::to_string(d) + " fit " + std::to_string(fit);
    if (fit != 1) line += " at " + std::to_string(x) + ":" + std::to_string(y);
    if (fit == 0) line += " x" + std::to_string(static_cast<int>(zoom * 100));
    log.push_back(line);
    return true;
  }
  // The view lines only.
  std::vector<std::string> Views() {
    std::vector<std::string> out;
    for (const std::string& l : Take())
      if (l.rfind("view", 0) == 0 || l.rfind("show", 0) == 0 || l.rfind("reset", 0) == 0 ||
          l.rfind("unreadable", 0) == 0)
        out.push_back(l);
    return out;
  }
};

// Recorded view PDUs as the presenter's client sends them: the 16-byte
// header (version 7, type 5, size 29), action, page, document 0x20001,
// parameter 0, then the action's values and the page's rotation.
CPDPduIntp* ViewRec(uint32_t time, uint32_t doc, uint32_t page, const std::string& hex) {
  const docsharetest::Bytes bytes = docsharetest::Hex(hex);
  auto* r = new CPDViewingViewportPduIntp;
  r->SetTime(time);
  r->SetType(PD_PDU_TYPE_VIEW);
  r->SetEventType(255);
  r->SetDocID(doc);
  r->SetPageID(page);
  r->CopyPduData(bytes.data(), static_cast<unsigned long>(bytes.size()));
  return r;
}
// Viewport on page 1 from (300, 200) twips at 150 %, the page turned by 90.
const char kViewport[] =
    "07 10 00 05 1D000000 00000000 00000000 07 01000000 01000200 00000000 2C010000 C8000000 0000C03F 5A00";
// Fit to window on page 1, no turn.
const char kFit[] = "07 10 00 05 1D000000 00000000 00000000 04 01000000 01000200 00000000 0000";
// Fit to width on page 1 from (0, 600).
const char kFitWidth[] = "07 10 00 05 1D000000 00000000 00000000 05 01000000 01000200 00000000 00000000 58020000 0000";
// Full screen and its end, as recorded: no document or page in the index.
const char kFullScreen[] = "07 10 00 05 1D000000 00000000 00000000 01 01000000 01000200 00000000";
const char kExitFullScreen[] = "07 10 00 05 1D000000 00000000 00000000 02 01000000 01000200 00000000";

// A jump shows the fit or viewport of the jump time on the page shown
// then, told to the viewer straight (the rotation is left to the page's
// own records); before the first one, once one was shown, the document's
// own fit comes back.
TEST_F(TreeTest, AJumpShowsThePresentersViewOfItsTime) {
  ViewLogView v;
  v.makes = {{1, {kDoc, -2}}, {3, {kDoc, 0}}, {5, {kDoc, 1}}};
  TwoPages();
  mgr.AddPduIntp(ViewRec(1500, kDoc, 1, kViewport));
  mgr.AddPduIntp(ViewRec(2200, kDoc, 1, kFitWidth));
  mgr.AddPduIntp(ViewRec(2500, kDoc, 1, kFit));
  CPDPduDoc& doc = *mgr.FindDoc(kDoc);
  // Before any was shown: the view is left as the document came.
  ASSERT_TRUE(doc.Jump(1200, v));
  EXPECT_TRUE(v.Views().empty());
  const struct {
    uint32_t t;
    std::vector<std::string> views;
  } cases[] = {
      {2000, {"show 131073 fit 0 at 300:200 x150"}},
      {2300, {"show 131073 fit 2 at 0:600"}},
      // Page 0 is shown from 3000 on: the fit is the one in force.
      {3100, {"show 131073 fit 1"}},
      {1200, {"reset 131073"}},
      // Nothing was shown since.
      {1100, {}},
      {1500, {"show 131073 fit 0 at 300:200 x150"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    ASSERT_TRUE(doc.Jump(c.t, v));
    EXPECT_EQ(v.Views(), c.views);
  }
  // Straight play shown up to 2500: the fit at 2500 and the two before it
  // are in force; a jump back before them all resets.
  for (CPDPduIntp* r : mgr.GetPduList())
    if (r->GetType() == PD_PDU_TYPE_VIEW) r->SetDirty(r->GetTime() <= 2500 ? 0 : 1);
  ASSERT_TRUE(doc.Jump(1000, v));
  EXPECT_EQ(v.Views(), (std::vector<std::string>{"reset 131073"}));
  // Another document is shown: this one's view is not touched.
  v.active = 0x40000;
  EXPECT_FALSE(doc.RestoreView(2000, v));
  EXPECT_TRUE(v.Views().empty());
}

TEST_F(TreeTest, FullScreenIsTheViewersAndAJumpShowsItAsItWasThen) {
  ViewLogView v;
  TwoPages();
  mgr.AddPduIntp(ViewRec(1200, kPDNoID, kPDNoID, kFullScreen));
  mgr.AddPduIntp(ViewRec(2200, kPDNoID, kPDNoID, kExitFullScreen));
  // Not the document's view: a jump of the document does not touch it.
  v.makes = {{1, {kDoc, -2}}, {3, {kDoc, 0}}, {5, {kDoc, 1}}};
  ASSERT_TRUE(mgr.FindDoc(kDoc)->Jump(2000, v));
  EXPECT_TRUE(v.Views().empty());
  // Nothing shown yet: nothing to undo.
  EXPECT_FALSE(mgr.RestoreScreen(1000, v));
  EXPECT_TRUE(v.Views().empty());
  const struct {
    uint32_t t;
    std::vector<std::string> views;
  } cases[] = {
      // In the active document, on its current page.
      {1500, {"view 1 1/131073"}},
      {2500, {"view 2 1/131073"}},
      // Before the first: full screen is left.
      {1000, {"view 2 1/131073"}},
      {900, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    mgr.RestoreScreen(c.t, v);
    EXPECT_EQ(v.Views(), c.views);
  }
  // No document shown: nothing.
  mgr.RestoreScreen(1500, v);
  v.Take();
  v.active = kPDNoID;
  EXPECT_FALSE(mgr.RestoreScreen(2500, v));
  EXPECT_TRUE(v.Views().empty());
}

}  // namespace

// Tabs, page titles, slide information and the control-state word as the
// UI receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/dvsrc/tests/dv_app_ui_recorder.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

// Built on an unsigned 32-bit one so the masks can be combined and inverted without a sign; n must
// stay between 0 and 31.
constexpr uint32_t Bit(int n) { return uint32_t{1} << n; }

// A view of the document that keeps the notifications it is told.
class NoteView : public CPDView {
 public:
  // Keeps type and param in order of arrival, so a test can check both what was told and how
  // often.
  int OnDocNotify(unsigned long type, unsigned long param) override {
    notes.emplace_back(type, param);
    return 0;
  }
  std::vector<std::pair<unsigned long, unsigned long>> notes;
};

class DvAppTabsTest : public ::testing::Test {
 protected:
  // The active document, session control and client flags are static and would carry over from one
  // test to the next, so they are reset on both sides of each test.
  void SetUp() override {
    CDvApp::Reset();
    CDvApp::ResetSessionControlForTesting();
    CDvSessionCtrlContext::ResetForTesting();
  }
  // Runs before the fixture's members are destroyed, so the static active document is let go while
  // the documents still exist.
  void TearDown() override {
    CDvApp::Reset();
    CDvApp::ResetSessionControlForTesting();
    CDvSessionCtrlContext::ResetForTesting();
  }
  // A listed document of n pages; the active one when asked.
  CPDDocument& Doc(unsigned long id, unsigned long pages, bool active = true) {
    docs.push_back(std::make_unique<CPDDocument>());
    CPDDocument& d = *docs.back();
    d.SetDocID(id);
    d.SetPageCount(pages);
    app.AddDocument(&d);
    if (active) CDvApp::SetActiveDoc({true, 0, 0, &d});
    return d;
  }
  // Clears afterwards so that messages caused by the role change do not count in the test.
  void BePresenter() {
    app.SetPresenter(1);
    app.Clear();
  }

  // Declared before the app, so the app is destroyed first and its list does not outlast the
  // documents it points to.
  std::vector<std::unique_ptr<CPDDocument>> docs;
  UiRecorderApp app;
};

// Both ends are included: Numbers(1, 10, 2) gives 01 to 10. A number wider than the width is left
// whole, because max() stops a negative pad from becoming a huge size_t.
std::vector<std::wstring> Numbers(int from, int to, int width) {
  std::vector<std::wstring> out;
  for (int i = from; i <= to; ++i) {
    std::wstring s = std::to_wstring(i);
    out.push_back(std::wstring(static_cast<size_t>(std::max(0, width - static_cast<int>(s.size()))), L'0') + s);
  }
  return out;
}

// The width is the digit count of the page total but at least two: one page gives 01, 99 pages
// still use two digits, and 100 pages make the first title 001.
TEST_F(DvAppTabsTest, PageTitlesArePaddedToTheDigitsOfThePageCount) {
  const struct {
    unsigned long pages;
    std::vector<std::wstring> titles;
  } cases[] = {
      {1, {L"01"}},
      {9, Numbers(1, 9, 2)},
      {10, Numbers(1, 10, 2)},
      {99, Numbers(1, 99, 2)},
      {100, Numbers(1, 100, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pages);
    CPDDocument& doc = Doc(0x30000 + c.pages, c.pages);
    app.Clear();
    app.SendAllPageTitle(doc);
    ASSERT_EQ(app.Codes(), std::vector<int>{1005});
    EXPECT_EQ(app.messages[0].value1, static_cast<long>(0x30000 + c.pages));
    EXPECT_EQ(app.messages[0].value2, static_cast<long>(c.pages));
    EXPECT_EQ(app.messages[0].texts, c.titles);
  }
  // The index counts from zero, so 6 is page 7, and 1000 pages pad it to four digits.
  EXPECT_EQ(app.GetPageTitle(Doc(0x40000, 1000), 6), L"0007");
}

// The page index 2 becomes number 03. The separator stays when a page has no title, and switching
// slide names off hides the stored title again.
TEST_F(DvAppTabsTest, SlideNameTitlesFollowTheNumber) {
  CPDDocument& doc = Doc(0x30000, 12);
  doc.SetIsSlideName(1);
  ASSERT_TRUE(doc.AddPageTitle(2, L"Agenda"));
  EXPECT_EQ(app.GetPageTitle(doc, 2), L"03 : Agenda");
  EXPECT_EQ(app.GetPageTitle(doc, 4), L"05 : ");  // a page without a title
  doc.SetIsSlideName(0);
  EXPECT_EQ(app.GetPageTitle(doc, 2), L"03");
}

// The document already has its new page count when the call comes. Index 99 of 100 takes the
// padding from two digits to three, so all titles are resent with 1005. Index 10 of 100 sends one
// title, 011, with 1002, although the count is the same.
TEST_F(DvAppTabsTest, AnAddedPageSendsItsTitleOrEveryTitleWhenThePaddingGrows) {
  BePresenter();
  const struct {
    const char* what;
    unsigned long pages;
    int32_t index;
    std::vector<int> codes;
  } cases[] = {
      // Then the control state: the tool asked, the presenter's tool back.
      {"the 50th page", 50, 49, {1002, 1003, 6018, 6091}},
      {"the 100th page", 100, 99, {1005, 1003, 6018, 6091}},
      {"the 1000th page", 1000, 999, {1005, 1003, 6018, 6091}},
      {"a page inserted among 100", 100, 10, {1002, 1003, 6018, 6091}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPDDocument& doc = Doc(0x50000, c.pages);
    app.Clear();
    // The record is two 32-bit words: the document id, then the zero-based index of the new page.
    const uint32_t record[2] = {0x50000, static_cast<uint32_t>(c.index)};
    app.OnComboxAddPage(record);
    EXPECT_EQ(app.Codes(), c.codes);
    if (c.codes[0] == 1002) {
      EXPECT_EQ(app.messages[0].value2, c.index);
      EXPECT_EQ(app.messages[0].texts, Numbers(c.index + 1, c.index + 1, c.pages >= 100 ? 3 : 2));
    } else {
      EXPECT_EQ(app.messages[0].texts.size(), c.pages);
    }
    // The second message is the slide information, which must already show the new count.
    EXPECT_EQ(app.messages[1].slide.nPageCount, static_cast<int32_t>(c.pages));
    EXPECT_EQ(app.controls.size(), 1u);
    // The cases share one id, so each document leaves the list before the next takes its place.
    app.RemoveDocument(&doc);
  }
  // Only the active document's combo box changes.
  Doc(0x60000, 3, false);
  app.Clear();
  const uint32_t other[2] = {0x60000, 2};
  app.OnComboxAddPage(other);
  EXPECT_TRUE(app.messages.empty());
}

// Positions count from zero: in three pages, position 2 is the last and has no next page. Position
// -1 is reported as page 0, with a next page but no previous one. An attendee gets no paging at
// all until the client flags contain 0x100.
TEST_F(DvAppTabsTest, SlideInformationFollowsTheRightsAndThePosition) {
  CPDDocument& doc = Doc(0x30000, 3);
  doc.SetCurrentPagePos(1);
  const struct {
    const char* what;
    bool presenter;
    uint32_t attendeeRights;
    int pos;
    PDSlideInfo info;
  } cases[] = {
      {"presenter mid document", true, 0, 1, {1, 3, 1, 1, 1}},
      {"presenter on the last page", true, 0, 2, {2, 3, 1, 0, 1}},
      {"no current page", true, 0, -1, {0, 3, 0, 1, 1}},
      {"attendee without paging", false, 0, 1, {1, 3, 0, 0, 0}},
      {"attendee who may page", false, 0x100, 1, {1, 3, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.SetPresenter(c.presenter ? 1 : 0);
    CDvSessionCtrlContext::m_dwClientFlags = c.attendeeRights;
    doc.SetCurrentPagePos(c.pos);
    PDSlideInfo info{};
    // Id 0 stands for the active document.
    ASSERT_EQ(app.GetSlideInfo(0, &info), 1);
    EXPECT_EQ(info.nCurPage, c.info.nCurPage);
    EXPECT_EQ(info.nPageCount, c.info.nPageCount);
    EXPECT_EQ(info.bCanPrev, c.info.bCanPrev);
    EXPECT_EQ(info.bCanNext, c.info.bCanNext);
    EXPECT_EQ(info.bCanSwitch, c.info.bCanSwitch);
  }
  // Filled with 7 so that any write would show: an unknown id returns 0 and leaves the structure
  // as it was. A null structure also returns 0.
  PDSlideInfo untouched{7, 7, 7, 7, 7};
  EXPECT_EQ(app.GetSlideInfo(0x99999, &untouched), 0);
  EXPECT_EQ(untouched.nCurPage, 7);
  EXPECT_EQ(untouched.bCanSwitch, 7);
  EXPECT_EQ(app.GetSlideInfo(0x30000, nullptr), 0);
  // Not made active, so it is asked for by its own id. With no pages even a presenter can go
  // neither way.
  CPDDocument& empty = Doc(0x40000, 0, false);
  PDSlideInfo none{};
  app.SetPresenter(1);
  ASSERT_EQ(app.GetSlideInfo(static_cast<long>(empty.GetDocID()), &none), 1);
  EXPECT_EQ(none.bCanPrev, 0);
  EXPECT_EQ(none.bCanNext, 0);
}

// A shared document sends its titles and slide information, 1005 then 1003. The information
// document sends 1004 instead, and its value2 is 1 just for an attendee of a practice session who
// is not a panelist.
TEST_F(DvAppTabsTest, TheComboBoxIsClearedForTheInformationDocument) {
  const struct {
    const char* what;
    unsigned long id;
    bool practice, panelist;
    std::vector<int> codes;
    long value2;
  } cases[] = {
      {"a shared document", 0x30000, false, false, {1005, 1003}, 0},
      {"the information document", 0x10000, false, false, {1004}, 0},
      {"information document, practice attendee", 0x10000, true, false, {1004}, 1},
      {"information document, practice panelist", 0x10000, true, true, {1004}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CDvApp::Reset();
    CPDDocument& doc = Doc(c.id, 2);
    app.SetPanelist(c.panelist ? 1 : 0);
    app.SetPractiveSession(c.practice ? 1 : 0);
    app.Clear();
    app.ResetComboxContent();
    std::vector<int> codes = app.Codes();
    // Whether this query appears is not the point here, so it is taken out before the comparison.
    std::erase(codes, 6018);  // the tool the control state asks about
    EXPECT_EQ(codes, c.codes);
    if (c.codes[0] == 1004) {
      EXPECT_EQ(app.messages[0].value1, static_cast<long>(c.id));
      EXPECT_EQ(app.messages[0].value2, c.value2);
    }
    // Practice mode lives in the app, which all cases share, so it is switched off before the next
    // one.
    app.SetPractiveSession(0);
    app.RemoveDocument(&doc);
  }
  // With no active document the box is still cleared, and the id sent is 0.
  CDvApp::Reset();
  app.Clear();
  app.ResetComboxContent();
  ASSERT_EQ(app.Codes(), std::vector<int>{1004});
  EXPECT_EQ(app.messages[0].value1, 0);
}

// The presenter gets every bit. Client flag 0x1 turns into two bits, 0 and 6, and 0x200 into bit
// 9. In the agenda row the client flags are 0, so bit 9 can come only from the saved privilege.
TEST_F(DvAppTabsTest, ATabCarriesItsShownTitleStateAndRights) {
  CPDDocument& doc = Doc(0x30000, 2);  // active: the agenda's rights are kept for it
  doc.OnSetAppType(2);
  doc.SetOpenedByMe(0);
  const struct {
    const char* what;
    bool presenter, agenda;
    uint32_t attendeeRights, savedAttendee;
    uint32_t rights;
  } cases[] = {
      {"presenter", true, false, 0, 0, 0xFFFFFFFFu},
      {"attendee without rights", false, false, 0, 0, 0},
      {"attendee who may share", false, false, 0x1, 0, Bit(0) | Bit(6)},
      {"attendee with the document right", false, false, 0x200, 0, Bit(9)},
      {"agenda keeps the saved document right", false, true, 0, 0x200, Bit(9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.SetPresenter(c.presenter ? 1 : 0);
    app.SetAgendaState(c.agenda);
    // The first argument matches the document's app type 2, and the last one is what the
    // attendee's agenda row reads back.
    app.SetAgendaPrivilege(2, 0xFFFFFFFFu, c.savedAttendee);
    CDvSessionCtrlContext::m_dwClientFlags = c.attendeeRights;
    app.Clear();
    EXPECT_EQ(app.InsertTabItem(5, L"http://host/deck.ppt", 0x30000, 9), 1);
    ASSERT_EQ(app.Codes(), std::vector<int>{1001});
    const auto& m = app.messages[0];
    EXPECT_EQ(m.value1, Bit(0) | Bit(1));  // enabled, visible, not opened here
    EXPECT_EQ(static_cast<uint32_t>(m.value2), c.rights);
    EXPECT_EQ(m.texts, std::vector<std::wstring>{L"host/deck.ppt"});
    EXPECT_EQ(m.tab.dwAppType, 2u);
    EXPECT_EQ(m.tab.dwDocID, 0x30000u);
    EXPECT_EQ(m.tab.dwReserved1, 0u);
    EXPECT_EQ(m.tab.dwReserved2, 0u);
  }
  app.SetAgendaState(false);
  app.SetPresenter(1);
  // Opening the document locally and setting the upload indicator add bits 2 and 3, so the state
  // goes from 3 to 15.
  doc.SetOpenedByMe(1);
  app.SetDocUploadIndicator(true);
  app.Clear();
  app.InsertTabItem(0, L"deck.ppt", 0x30000, 0);
  EXPECT_EQ(app.messages[0].value1, Bit(0) | Bit(1) | Bit(2) | Bit(3));
  EXPECT_EQ(app.messages[0].texts, std::vector<std::wstring>{L"deck.ppt"});
  // The local user's only document becomes the current one.
  EXPECT_EQ(app.GetCalls(), (std::vector<std::string>{"SetCurrentDocumentByDocID 196608", "SwitchDocument 196608"}));
}

// The last argument decides whether the document's views hear of the rename through notification
// 10302, which carries the id.
TEST_F(DvAppTabsTest, ARenameTitlesTheTabAndTellsTheOtherViewsWhenAsked) {
  CPDDocument& doc = Doc(0x30000, 2);
  NoteView other;
  doc.AddView(&other);
  app.RenameTabItem(0x30000, L"Budget", 1);
  EXPECT_EQ(static_cast<const std::wstring&>(doc.GetTabTitle()), L"Budget");
  ASSERT_EQ(app.Codes(), std::vector<int>{1011});
  EXPECT_EQ(app.messages[0].value1, 0x30000);
  EXPECT_EQ(app.messages[0].texts, std::vector<std::wstring>{L"Budget"});
  EXPECT_EQ(other.notes, (std::vector<std::pair<unsigned long, unsigned long>>{{10302, 0x30000}}));

  app.Clear();
  other.notes.clear();
  // No tab has this id, so the UI gets nothing, yet the active document's view is still told, with
  // the id as it was passed.
  app.RenameTabItem(0x70000, L"Nobody", 1);
  EXPECT_TRUE(app.messages.empty());
  EXPECT_EQ(other.notes, (std::vector<std::pair<unsigned long, unsigned long>>{{10302, 0x70000}}));
  app.RenameTabItem(0x30000, L"Quiet", 0);
  // Still the one note from the call before: a 0 keeps the views out of it.
  EXPECT_EQ(other.notes.size(), 1u);
  // The view is local to the test while the document lives on in the fixture, so it must be
  // detached before it goes.
  doc.RemoveView(&other);
}

// A presenter starts from all bits set. An import clears 8, 13 and 16, and an agenda clears 0 and
// 6 as well. An attendee starts from zero and gains bits by client flag: 0x1 gives 0 and 6, 0x2
// gives 1, 0x100 gives 8, 0x2000 gives 13 and 0x10000 gives 16.
TEST_F(DvAppTabsTest, TheControlWordFollowsTheRoleTheImportAndTheAgenda) {
  const struct {
    const char* what;
    bool presenter, agenda, importing;
    uint32_t attendeeRights;
    uint32_t word;
  } cases[] = {
      {"presenter", true, false, false, 0, 0xFFFFFFFFu},
      {"presenter importing its document", true, false, true, 0, ~(Bit(8) | Bit(13) | Bit(16))},
      {"attendee without rights", false, false, false, 0, 0},
      {"attendee who may share and annotate", false, false, false, 0x1 | 0x10000, Bit(0) | Bit(6) | Bit(16)},
      {"attendee who may save, page and see thumbnails", false, false, false, 0x2 | 0x100 | 0x2000,
       Bit(1) | Bit(8) | Bit(13)},
      {"presenter during an agenda", true, true, false, 0,
       ~(Bit(0) | Bit(6) | Bit(8) | Bit(13) | Bit(16))},
  };
  CPDDocument& doc = Doc(0x30000, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.SetPresenter(c.presenter ? 1 : 0);
    app.SetAgendaState(c.agenda);
    CDvSessionCtrlContext::m_dwClientFlags = c.attendeeRights;
    // The recorder holds the id of the document being imported, and 0 when there is none.
    app.importing = c.importing ? doc.GetDocID() : 0;
    app.Clear();
    app.NotifyUIZoomState();
    ASSERT_EQ(app.controls.size(), 1u);
    EXPECT_EQ(app.controls[0], c.word);
    const std::vector<int> codes = app.Codes();
    // Message 6026 must appear while the import runs and in no other case.
    const bool reset = std::find(codes.begin(), codes.end(), 6026) != codes.end();
    EXPECT_EQ(reset, c.importing);
  }
  // Without an active document no control word goes out at all.
  CDvApp::Reset();
  app.Clear();
  app.NotifyUIZoomState();
  EXPECT_TRUE(app.controls.empty());
}

// 1512 asks the UI first. A refusal stops the entry right there, but leaving goes on to 1008 and
// 6029 whatever the answer was.
TEST_F(DvAppTabsTest, FullScreenWaitsForTheUIsConsentToEnterButAlwaysLeaves) {
  const struct {
    const char* what;
    int enter;
    bool refused;
    std::vector<int> codes;
    bool full;
  } cases[] = {
      {"enter", 1, false, {1512, 6028, 1007}, true},
      {"enter refused", 1, true, {1512}, false},
      {"leave", 0, false, {1512, 1008, 6029}, false},
      {"leave although refused", 0, true, {1512, 1008, 6029}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case in the opposite state, so that a successful change is visible in
    // IsFullScreen().
    app.SetFullScreen(c.enter == 0);
    app.refuseFullScreen = c.refused;
    app.Clear();
    app.FullScreen(c.enter);
    EXPECT_EQ(app.Codes(), c.codes);
    EXPECT_EQ(app.IsFullScreen(), c.full);
  }
  // No UI, no change.
  app.SetCallback(nullptr);
  app.Clear();
  app.FullScreen(1);
  EXPECT_TRUE(app.messages.empty());
}

// A node under the document that keeps the window it was moved into and
// counts the size changes.
class WindowNode : public CPDNodeBase {
 public:
  explicit WindowNode(CPDNodeBase* parent) : CPDNodeBase(parent) {}
  void OnSetParent(unsigned long window) override { parents.push_back(window); }
  void OnSize() override { ++sizes; }
  std::vector<unsigned long> parents;
  int sizes = 0;
};

// Entering or leaving full screen moves the active document's nodes into
// the page view's window of the moment, then resizes them.
TEST_F(DvAppTabsTest, FullScreenMovesTheDocumentsNodesIntoThePageViewsWindow) {
  // Built by hand because this document takes the app as its constructor argument, which Doc()
  // does not pass.
  docs.push_back(std::make_unique<CPDDocument>(&app));
  CPDDocument& d = *docs.back();
  d.SetDocID(7);
  app.AddDocument(&d);
  CDvApp::SetActiveDoc({true, 0, 0, &d});
  auto* node = new WindowNode(&d);  // owned by the document
  int32_t window = 0x4321;
  // Takes the place of the recorder's callback. Query 6024 is answered by writing the window
  // through p1 as a 32-bit integer, and the capture by reference lets the test change the answer
  // between calls.
  app.SetCallback([&window](unsigned int id, long, long, void* p1, void*, void*, void*) {
    if (id == 6024 && p1 != nullptr) *static_cast<int32_t*>(p1) = window;
  });
  app.FullScreen(1);
  // A different window for the way out shows that the page view is asked again each time rather
  // than a remembered window being reused.
  window = 0x1234;
  app.FullScreen(0);
  EXPECT_EQ(node->parents, (std::vector<unsigned long>{0x4321, 0x1234}));
  EXPECT_EQ(node->sizes, 2);
}

// The second attach with the same value finds the session attached and sends nothing, so 1016
// appears once.
TEST_F(DvAppTabsTest, TheSessionAttachesOnce) {
  app.OnSessionAttach(3);
  app.OnSessionAttach(3);
  EXPECT_EQ(app.Codes(), std::vector<int>{1016});
  EXPECT_TRUE(app.IsSessionAttached());
}

TEST_F(DvAppTabsTest, QueriesAnswerWhatTheUISaysAndTheirPresetWithoutAnAnswer) {
  EXPECT_EQ(app.IsSlideSort(), 0);
  app.sortShown = true;
  EXPECT_EQ(app.IsSlideSort(), 1);
  app.tool = 16;
  EXPECT_EQ(app.GetCurrentToolType(), 16);
  // An app without a UI behind it: both queries fall back to their preset of 0.
  CDvApp plain;
  EXPECT_EQ(plain.IsSlideSort(), 0);
  EXPECT_EQ(plain.GetCurrentToolType(), 0);
}

// The two special ids are turned down although their type, 2, is accepted elsewhere. An agenda
// stops even the presenter, and so does having no active document.
TEST_F(DvAppTabsTest, PagesTurnOnlyInSharedDocumentsWithThePagingRight) {
  const struct {
    const char* what;
    unsigned long id;
    int appType;
    bool presenter, agenda;
    bool turns;
  } cases[] = {
      {"presenter in a document", 0x30000, 2, true, false, true},
      {"a whiteboard", 0x30000, 3, true, false, true},
      {"a presentation", 0x30000, 1, true, false, false},
      {"the information document", 0x10000, 2, true, false, false},
      {"the quick-start document", 0xFFE0000, 2, true, false, false},
      {"during an agenda", 0x30000, 2, true, true, false},
      {"attendee without paging", 0x30000, 2, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPDDocument& doc = Doc(c.id, 2);
    doc.OnSetAppType(c.appType);
    app.SetPresenter(c.presenter ? 1 : 0);
    app.SetAgendaState(c.agenda);
    EXPECT_EQ(app.GetDocRotationStatus(), c.turns);
    app.RemoveDocument(&doc);
  }
  CDvApp::Reset();
  EXPECT_FALSE(app.GetDocRotationStatus());
}

// The flag is set once, with no pages, and does not count. The same flag counts as soon as the
// page count is 1.
TEST_F(DvAppTabsTest, TheModifiedFlagCountsOnlyForADocumentWithPages) {
  CPDDocument& doc = Doc(0x30000, 0);
  doc.SetModifiedFlag(1);
  EXPECT_FALSE(app.IsDocModified());
  doc.SetPageCount(1);
  EXPECT_TRUE(app.IsDocModified());
  doc.SetModifiedFlag(0);
  EXPECT_FALSE(app.IsDocModified());
}

// The mode is stored both in the viewer's context and in the document's own, then command 10139
// asks for the layout with the document's id, 0x30000 or 196608. Mode 0 sends no layout command.
TEST_F(DvAppTabsTest, AFitModeReachesThePageLayoutOfTheActiveDocument) {
  CPDDocument& doc = Doc(0x30000, 2);
  app.Clear();
  app.OnZoomFitToWindow(2);
  EXPECT_EQ(app.GetAppContext().GetFitToWindow(), 2);
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), 2);
  EXPECT_EQ(app.GetCalls(), std::vector<std::string>{"OnCommand 10139 196608"});
  app.Clear();
  app.OnZoomFitToWindow(0);
  EXPECT_TRUE(app.GetCalls().empty());
}

// The page layouts the viewer asks of the page view, and the relayouts of
// the thumbnail strip.
class LayoutApp : public UiRecorderApp {
 public:
  // For command 10138 the value is the address of a layout request. Its fields are copied during
  // the call, so the test does not depend on the request afterwards.
  int OnCommand(int command, unsigned long value) override {
    if (command == 10138) {
      const auto* r = reinterpret_cast<const CDvWbView::LayoutRequest*>(value);
      layouts.push_back({r->docId, static_cast<uint32_t>(r->fitMode)});
    }
    return 0;
  }
  // Counts the relayouts instead of doing them; the frame itself does not matter here.
  void SetWbSortCanvasFrame(const tagMacPDRect&) override { ++strips; }
  std::vector<std::pair<uint32_t, uint32_t>> layouts;
  int strips = 0;
};

// Uses its own app beside the fixture's. The document's fit is 2, so a viewer fit of 1 shows which
// one is taken: a listed document gives 2, an unknown one falls back to 1. A viewer fit of 0 wins
// over the document's, except in quick start, which gets 2.
TEST_F(DvAppTabsTest, APageChangeLaysThePageOutInTheFitModeThatApplies) {
  LayoutApp layout;
  CPDDocument& doc = Doc(0x30000, 2);
  layout.AddDocument(&doc);
  // The sort view needs to be a view of the document and have it as master before the strip can be
  // laid out with it.
  doc.AddView(layout.GetSortView());
  layout.GetSortView()->SetMasterDoc(&doc);
  doc.GetZoomContext().SetFitToWindow(2);
  // Id 0 is passed on as 0, while the fit is still read from the active document. The strip is
  // relaid in one row alone: being shown is not enough when no fit applies or in quick start.
  const struct {
    const char* what;
    unsigned long id;
    int appFit;
    bool shown;
    std::pair<uint32_t, uint32_t> request;
    int strips;
  } cases[] = {
      {"quick start fits its width", 0xFFE0000, 0, true, {0xFFE0000, 2}, 0},
      {"no fit in the viewer", 0x30000, 0, true, {0x30000, 0}, 0},
      {"the document's fit", 0x30000, 1, false, {0x30000, 2}, 0},
      {"the document's fit, strip shown", 0x30000, 1, true, {0x30000, 2}, 1},
      {"the active document by id 0", 0, 1, false, {0, 2}, 0},
      {"an unknown document takes the viewer's", 0x70000, 1, false, {0x70000, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    layout.GetAppContext().SetFitToWindow(c.appFit);
    layout.sortShown = c.shown;
    layout.layouts.clear();
    layout.strips = 0;
    layout.OnUpdatePageLayout(c.id);
    EXPECT_EQ(layout.layouts, (std::vector<std::pair<uint32_t, uint32_t>>{c.request}));
    EXPECT_EQ(layout.strips, c.strips);
  }
  // The sort view belongs to the local app, which goes before the fixture's document does, so the
  // document must not keep it.
  doc.RemoveView(layout.GetSortView());
}

}  // namespace

// The viewer's own commands, its resize and rotation status, new documents,
// re-enrolment and what the viewer does when a document's page changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/dvsrc/tests/dv_app_ui_recorder.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/run_loop.h"

namespace {

// Matches by prefix, so a caller can leave off arguments it doesn't care about, as with "OnCommand
// 10138 ", where the trailing space ends the command number.
bool Has(const std::vector<std::string>& calls, const std::string& prefix) {
  for (const std::string& c : calls) {
    // A start position of 0 lets rfind match at index 0 and nowhere else, which makes it a
    // starts-with test.
    if (c.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

int Count(const std::vector<int>& codes, int code) { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }

// A page-number node under a document that counts what it is told.
struct NodeEvents {
  int active = 0, inactive = 0, reEnrolled = 0;
};
class CountingNode : public CPDNodeBase {
 public:
  // The counts live in the test's own struct and are held by reference, because the document owns
  // the node and the test keeps no pointer to it.
  CountingNode(CPDNodeBase* parent, unsigned long id, NodeEvents& events)
      : CPDNodeBase(parent), m_id(id), m_events(events) {}
  unsigned long GetNodeID() const override { return m_id; }
  void OnActive() override { ++m_events.active; }
  void OnInactive() override { ++m_events.inactive; }
  void OnReEnroll() override { ++m_events.reEnrolled; }

 private:
  unsigned long m_id;
  NodeEvents& m_events;
};

// The original type as the header stores it (upper case, up to three).
std::string TypeOf(const CPDDocumentHeader& header) {
  const unsigned char* t = header.GetDocHeader().originalType;
  std::string type;
  // Reads four bytes at most and stops at the first zero, so a field filled to its end needs no
  // terminator.
  for (int i = 0; i < 4 && t[i] != 0; ++i) type += static_cast<char>(t[i]);
  return type;
}
std::string TypeOf(CPDDocument& doc) { return TypeOf(*doc.GetPDDocumentHeader()); }

// The viewer class and the session context keep static state that outlives a test. The fixtures
// call this before and after each test, so neither inherits roles, flags or an active document
// from the other.
void ResetShared() {
  CDvApp::Reset();
  CDvApp::ResetSessionControlForTesting();
  CDvSessionCtrlContext::ResetForTesting();
}

// ---- commands, resize and rotation status on a recording viewer ----------------

class DvAppCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetShared(); }
  void TearDown() override { ResetShared(); }
  // Makes a document with the given id and page count, adds it to the viewer and marks it active
  // by writing the shared state directly, without a switch and its messages. The latest document
  // is therefore the active one; a test that needs an earlier one active has to set it back
  // itself.
  CPDDocument& Doc(unsigned long id, unsigned long pages) {
    docs.push_back(std::make_unique<CPDDocument>());
    CPDDocument& d = *docs.back();
    d.SetDocID(id);
    d.SetPageCount(pages);
    app.AddDocument(&d);
    CDvApp::SetActiveDoc(CDvApp::ActiveDoc{true, 0, 0, &d});
    return d;
  }
  // The qualified call bypasses virtual dispatch, so the viewer's own handler runs whatever the
  // recording subclass overrides.
  int Handle(int command, unsigned long value) { return app.CDvApp::HandleCommand(command, value); }

  // Declared before the viewer and so destroyed after it: the viewer is given these documents by
  // address, and they must still exist while it goes away.
  std::vector<std::unique_ptr<CPDDocument>> docs;
  UiRecorderApp app;
};

TEST_F(DvAppCommandTest, FitCommandsSetTheFitModeAndLayOutAgainOnlyForAFit) {
  const struct {
    int command;
    int fit;
    bool relayout;
  } cases[] = {{10144, 1, true}, {10145, 0, false}, {10148, 2, true}};
  CPDDocument& doc = Doc(0x40000, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // 7 is none of the expected modes, so a command that leaves the document's mode alone fails
    // even where 0 is expected.
    doc.GetZoomContext().SetFitToWindow(7);
    app.Clear();
    EXPECT_EQ(Handle(c.command, 0), 1);
    EXPECT_EQ(app.GetAppContext().GetFitToWindow(), c.fit);
    EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), c.fit);
    // The relayout is seen as command 10139 carrying the document's id, here "OnCommand 10139
    // 262144". Command 10145 changes the mode to 0 and must not send it.
    EXPECT_EQ(Has(app.GetCalls(), "OnCommand 10139 " + std::to_string(0x40000)), c.relayout);
  }
}

// Playback shows a document again as it came, when a jump goes back before
// any view the presenter synchronised: a presentation whole, other
// documents by their width, under the newer UI line all but a whiteboard
// whole; from the top left of the page. Only the active document.
TEST_F(DvAppCommandTest, AResetViewShowsTheActiveDocumentInTheFitItWasReceivedWith) {
  // Type 2 is the one that depends on the flag: fit 2 without it, fit 1 with it. Types 1 and 3
  // give the same fit either way.
  const struct {
    uint8_t type;
    bool rovanta;
    int fit;
  } cases[] = {{1, false, 1}, {2, false, 2}, {3, false, 2}, {1, true, 1}, {2, true, 1}, {3, true, 2}};
  CPDDocument& doc = Doc(0x40000, 2);
  ASSERT_NE(doc.GetPDDocumentHeader(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.rovanta ? " rovanta" : ""));
    app.SetRovanta(c.rovanta);
    doc.GetPDDocumentHeader()->SetDocAppType(c.type);
    // Fit 0 and an origin of 600, 900 differ from every expected result, so each value checked
    // below must have been written by the reset.
    doc.GetZoomContext().SetFitToWindow(0);
    doc.GetZoomContext().SetOrgX(600);
    doc.GetZoomContext().SetOrgY(900);
    app.GetAppContext().SetFitToWindow(0);
    app.Clear();
    EXPECT_TRUE(app.QVX_ResetView(0x40000));
    EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), c.fit);
    EXPECT_EQ(app.GetAppContext().GetFitToWindow(), c.fit);
    EXPECT_EQ(doc.GetZoomContext().GetOrgX(), 0);
    EXPECT_EQ(doc.GetZoomContext().GetOrgY(), 0);
    EXPECT_TRUE(Has(app.GetCalls(), "OnCommand 10139 " + std::to_string(0x40000)));
  }
  CPDDocument& other = Doc(0x50000, 1);
  other.GetZoomContext().SetFitToWindow(0);
  // Doc() has just made the second document active. Putting the first one back leaves 0x50000
  // known to the viewer but not active, the case that must be refused without touching its fit.
  // 0x60000 was never added at all.
  CDvApp::SetActiveDoc(CDvApp::ActiveDoc{true, 0, 0, &doc});
  EXPECT_FALSE(app.QVX_ResetView(0x50000));
  EXPECT_EQ(other.GetZoomContext().GetFitToWindow(), 0);
  EXPECT_FALSE(app.QVX_ResetView(0x60000));
}

// A view shown again after a jump: as the received view PDU shows it, for
// the active document only.
TEST_F(DvAppCommandTest, AViewShownAgainSetsTheFitOriginAndZoomOfTheActiveDocument) {
  CPDDocument& doc = Doc(0x40000, 2);
  // The arguments after the id are the fit mode, the origin and the zoom. With fit 0 the given
  // zoom of 1.5 becomes the document's own; the calls with fit 1 and 2 pass 0 for it.
  EXPECT_TRUE(app.QVX_ShowView(0x40000, 0, 600, 900, 1.5));
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), 0);
  EXPECT_EQ(app.GetAppContext().GetFitToWindow(), 0);
  EXPECT_EQ(doc.GetZoomContext().GetOrgX(), 600);
  EXPECT_EQ(doc.GetZoomContext().GetOrgY(), 900);
  EXPECT_DOUBLE_EQ(doc.GetDocZoomFactor(), 1.5);
  app.Clear();
  EXPECT_TRUE(app.QVX_ShowView(0x40000, 2, 0, 300, 0));
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), 2);
  EXPECT_EQ(doc.GetZoomContext().GetOrgY(), 300);
  EXPECT_TRUE(Has(app.GetCalls(), "OnCommand 10139 " + std::to_string(0x40000)));
  EXPECT_TRUE(app.QVX_ShowView(0x40000, 1, 0, 0, 0));
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), 1);
  // 7 is not a fit mode, so the call is refused even though the document is the active one.
  EXPECT_FALSE(app.QVX_ShowView(0x40000, 7, 0, 0, 0));
  CPDDocument& other = Doc(0x50000, 1);
  other.GetZoomContext().SetFitToWindow(2);
  CDvApp::SetActiveDoc(CDvApp::ActiveDoc{true, 0, 0, &doc});
  EXPECT_FALSE(app.QVX_ShowView(0x50000, 0, 10, 10, 2));
  EXPECT_EQ(other.GetZoomContext().GetFitToWindow(), 2);
}

// Making a document current asks the UI to select its tab (message 1510
// with the id) and answers what the UI answered; an unknown document
// asks nothing and answers 0.
TEST(DvAppCurrentDocumentTest, TheUiSelectsTheTabOfTheCurrentDocument) {
  // This test has no fixture, so it clears the shared state itself at both ends.
  ResetShared();
  CDvApp viewer;
  CPDDocument doc;
  doc.SetDocID(0x40000);
  viewer.AddDocument(&doc);
  std::vector<std::pair<unsigned int, long>> told;
  viewer.SetCallback([&](unsigned int id, long value1, long, void*, void*, void* result, void*) {
    told.emplace_back(id, value1);
    // The answer goes back through the result pointer, which is checked because a message may come
    // without one. 7 is an arbitrary value, so getting it back below shows that the viewer passes
    // on the UI's answer and not one of its own.
    if (result != nullptr) *static_cast<int*>(result) = 7;
  });
  EXPECT_EQ(viewer.SetCurrentDocumentByDocID(0x50000), 0);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(viewer.SetCurrentDocumentByDocID(0x40000), 7);
  EXPECT_EQ(told, (std::vector<std::pair<unsigned int, long>>{{1510u, 0x40000}}));
  // The document is declared after the viewer and is destroyed first, so it is taken out of the
  // viewer before that happens.
  viewer.RemoveDocument(&doc);
  ResetShared();
}

TEST_F(DvAppCommandTest, LayoutCommandAsksThePageViewForTheDocumentsLayout) {
  Doc(0x40000, 2);
  app.Clear();
  // Handling 10139 for a document makes the viewer issue 10138 in turn. Only the command number is
  // compared, not the value sent with it.
  Handle(10139, 0x40000);
  EXPECT_TRUE(Has(app.GetCalls(), "OnCommand 10138 "));
}

TEST_F(DvAppCommandTest, FullScreenCommandsEnterAndLeaveAndTheFirstSetsTheSynchroniseFlag) {
  Doc(0x40000, 2);
  // Cleared first, so that finding the flag set afterwards can only be the work of the command.
  app.SetSynchronizeFlag(0);
  app.Clear();
  Handle(10109, 0);
  EXPECT_TRUE(app.IsFullScreen());
  EXPECT_TRUE(app.GetSynchronizeFlag());
  EXPECT_EQ(Count(app.Codes(), 6028), 1);
  EXPECT_EQ(Count(app.Codes(), 1007), 1);
  for (int leave : {10110, 10320}) {
    SCOPED_TRACE(leave);
    // Each leave command needs full screen to be on, so it is entered again here. Clearing after
    // that drops the entry's messages, and the counts below belong to leaving alone.
    Handle(10109, 0);
    app.Clear();
    Handle(leave, 0);
    EXPECT_FALSE(app.IsFullScreen());
    EXPECT_EQ(Count(app.Codes(), 1008), 1);
    EXPECT_EQ(Count(app.Codes(), 6029), 1);
  }
  // The UI may refuse entering; the synchronise flag is set all the same.
  app.refuseFullScreen = true;
  app.SetSynchronizeFlag(0);
  app.Clear();
  Handle(10109, 0);
  EXPECT_FALSE(app.IsFullScreen());
  EXPECT_TRUE(app.GetSynchronizeFlag());
  // 1007 reports that full screen was entered, so a refused entry must not send it.
  EXPECT_EQ(Count(app.Codes(), 1007), 0);
}

TEST_F(DvAppCommandTest, SessionAttachCommandTellsTheUiOnce) {
  Doc(0x40000, 1);
  app.Clear();
  Handle(10307, 5);
  // The second attach finds the session already attached and must stay silent, hence a single 1016
  // below.
  Handle(10307, 5);
  EXPECT_TRUE(app.IsSessionAttached());
  EXPECT_EQ(Count(app.Codes(), 1016), 1);
}

TEST_F(DvAppCommandTest, PageAddedCommandSendsTheNewPagesTitleAndSlideInformation) {
  Doc(0x40000, 12);
  app.Clear();
  // The command value carries the address of two 32-bit numbers, the document id and the
  // zero-based page index. Index 11 is the twelfth page: the title message keeps 11 as its value
  // but shows the text "12".
  const uint32_t record[2] = {0x40000, 11};
  Handle(50001, reinterpret_cast<unsigned long>(record));
  const UiRecorderApp::Message* title = app.Last(1002);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->value2, 11);
  EXPECT_EQ(title->texts, std::vector<std::wstring>{L"12"});
  const UiRecorderApp::Message* slide = app.Last(1003);
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->slide.nPageCount, 12);
}

TEST_F(DvAppCommandTest, NewDocumentCommandTabsAVisibleDocumentOnly) {
  CPDDocument& shown = Doc(0x40000, 1);
  shown.SetTabTitle(L"Plan");
  CPDDocument& hidden = Doc(0x50000, 1);
  hidden.SetTabTitle(L"Hidden");
  hidden.VisibleDoc(0);
  app.Clear();
  // The command value is the document's address. Neither a hidden document nor a null one may
  // produce a tab, and the null must be tolerated.
  Handle(10200, reinterpret_cast<unsigned long>(&hidden));
  Handle(10200, 0);
  EXPECT_EQ(Count(app.Codes(), 1001), 0);
  Handle(10200, reinterpret_cast<unsigned long>(&shown));
  const UiRecorderApp::Message* tab = app.Last(1001);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->tab.dwDocID, 0x40000u);
  EXPECT_EQ(tab->texts, std::vector<std::wstring>{L"Plan"});
}

TEST_F(DvAppCommandTest, ResizeLaysTheThumbnailsOutOnlyWhileTheyShow) {
  CPDDocument& doc = Doc(0x40000, 3);
  for (unsigned short i = 0; i < 3; ++i) {
    tagPDPageOffsetItem* item = doc.AddPageOffsetItem(i);
    ASSERT_NE(item, nullptr);
    // The frames are 4 to 3 (11520 by 8640), and the thumbnail size checked at the end keeps that
    // ratio: 108 by 81.
    item->rcFrame = tagUPDRect16{0, 0, 11520, 8640};
  }
  app.BindViews(&doc);
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    app.sortShown = shown;
    app.Clear();
    app.OnSize();
    // 6012 sets the thumbnail canvas frame and is expected only while the thumbnails show. The
    // page view's relayout is expected in both passes.
    EXPECT_EQ(Count(app.Codes(), 6012), shown ? 1 : 0);
    EXPECT_TRUE(Has(app.GetCalls(), "OnCommand 10139 " + std::to_string(0x40000)));
  }
  EXPECT_EQ(app.GetSortView()->GetViewPortWidth(), 108);
  EXPECT_EQ(app.GetSortView()->GetViewPortHeight(), 81);
}

// ---- the real viewer, its UI messages kept -----------------------------------------

struct Sent {
  unsigned int id;
  long a1, a2;
  // Filled for message 1003 only, as v and h are for 6007 only; in other messages they stay zero.
  PDSlideInfo slide;
  int16_t v, h;
};

class DvAppLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    ResetShared();
    // The clock is put on the run loop before the viewer is created, so it is already in place for
    // whatever the constructor schedules. No test here moves it.
    platform::RunLoop::Current().SetClock(&clock);
    app = std::make_unique<CDvApp>();
    app->SetCallback(CDvApp::UiCallback([this](unsigned int id, long a1, long a2, void* p1, void*, void*, void*) {
      Sent s{id, a1, a2, {}, 0, 0};
      // Copied during the call, so the record does not depend on the sender's buffer once the
      // callback has returned.
      if (id == 1003 && p1 != nullptr) std::memcpy(&s.slide, p1, sizeof s.slide);
      if (id == 6007 && p1 != nullptr) {
        // The scroll message is read as two 16-bit numbers, v first and then h.
        const auto* p = static_cast<const int16_t*>(p1);
        s.v = p[0];
        s.h = p[1];
      }
      if (id == 1006) rotation.push_back(a1);
      sent.push_back(s);
    }));
  }
  void TearDown() override {
    // The viewer goes first, while the run loop and shared state are still as it knew them. Its
    // callback also writes into sent and rotation, which are declared after app and would
    // otherwise be destroyed before it.
    app.reset();
    ResetShared();
    platform::RunLoop::ResetForTesting();
  }
  std::vector<unsigned int> Ids() const {
    std::vector<unsigned int> ids;
    for (const Sent& s : sent) ids.push_back(s.id);
    return ids;
  }
  // A list document of the viewer with n blank pages, made current.
  CPDDocument* PagedDoc(int pages) {
    // The document belongs to the viewer; the pointer returned is only for looking at it.
    CPDDocument* doc = app->CreateDocument(0, true);
    for (int i = 0; i < pages; ++i) {
      EXPECT_NE(doc->NewPage(), nullptr);
      // Each new page is saved before the next is begun; the tests rely on n such rounds giving n
      // pages.
      doc->SaveImportingPage();
    }
    app->SetCurrentDocument(doc);
    return doc;
  }

  platform::ManualClock clock;
  std::unique_ptr<CDvApp> app;
  std::vector<Sent> sent;
  std::vector<long> rotation;
};

TEST_F(DvAppLifecycleTest, RotationStatusFollowsTheViewersRoleNotTheDocumentsFlag) {
  CPDDocument* doc = PagedDoc(2);
  doc->OnSetAppType(3);  // presentations are never turned
  // Without the presenter role, right 0x100 decides the status. Rows two and three differ in the
  // session's flag alone and both expect 0, which shows that the flag has no say. The last two
  // rows show the agenda state taking the status away from a presenter.
  const struct {
    bool viewerPresenter, sessionPresenter, agenda;
    uint32_t attendeeRights;
    long status;
  } cases[] = {
      {false, false, false, 0x100, 1},
      {false, false, false, 0, 0},
      // The session marked the documents presenting; the local user is not.
      {false, true, false, 0, 0},
      {true, false, false, 0, 1},
      {true, false, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.viewerPresenter << c.sessionPresenter << c.agenda << c.attendeeRights);
    app->SetPresenter(c.viewerPresenter ? 1 : 0);
    CDvSessionCtrlContext::m_bPresenter = c.sessionPresenter ? 1 : 0;
    CDvSessionCtrlContext::m_dwClientFlags = c.attendeeRights;
    app->SetAgendaState(c.agenda);
    // Reports gathered while the roles were being set are dropped, so what is found below must
    // come from the switch.
    rotation.clear();
    app->SetCurrentDocument(doc);
    // The last one is the switch's own report.
    ASSERT_FALSE(rotation.empty());
    EXPECT_EQ(rotation.back(), c.status);
    EXPECT_EQ(rotation.back(), app->GetDocRotationStatus() ? 1 : 0);
  }
}

TEST_F(DvAppLifecycleTest, APageChangeSendsSlideInformationScrollsToTheOriginAndRefreshesBothViews) {
  CPDDocument* doc = PagedDoc(3);
  sent.clear();
  // Pages count from zero: 2 is the third and last page, and the slide information reports it as
  // page 2 of a count of 3.
  doc->ChangeCurrentPage(2, 0);
  const std::vector<unsigned int> ids = Ids();
  // Slide information, the scroll to the origin, the control state, then
  // the page view and the thumbnails redrawn, last.
  const auto after = [&](size_t from, unsigned int id) {
    // Gives the index of the first such message at or after from, or ids.size() if there is none;
    // hence the bound checks before it is used as an index. Ids() makes one entry per message, so
    // the index fits sent as well. Searching from the previous hit is what proves the order.
    return static_cast<size_t>(std::find(ids.begin() + static_cast<long>(from), ids.end(), id) - ids.begin());
  };
  const size_t slide = after(0, 1003);
  ASSERT_LT(slide, ids.size());
  EXPECT_EQ(sent[slide].a1, static_cast<long>(doc->GetDocID()));
  EXPECT_EQ(sent[slide].slide.nCurPage, 2);
  EXPECT_EQ(sent[slide].slide.nPageCount, 3);
  const size_t scroll = after(slide, 6007);
  ASSERT_LT(scroll, ids.size());
  EXPECT_EQ(sent[scroll].v, 0);
  EXPECT_EQ(sent[scroll].h, 0);
  EXPECT_LT(after(scroll, 1009), ids.size());
  // Taking the last two entries below needs at least two to exist.
  ASSERT_GE(ids.size(), 2u);
  const std::vector<unsigned int> tail(ids.end() - 2, ids.end());
  EXPECT_EQ(tail, (std::vector<unsigned int>{6001, 6013}));
}

TEST_F(DvAppLifecycleTest, APageChangeDeactivatesTheOldPagesObjectsAndActivatesTheNewPages) {
  CPDDocument* doc = PagedDoc(3);
  NodeEvents first, third;
  new CountingNode(doc, 0, first);  // owned by the document
  new CountingNode(doc, 2, third);
  // Page 0 is made current with both nodes in place, then the counts are zeroed, so what follows
  // measures the move from page 0 to page 2 alone.
  doc->ChangeCurrentPage(0, 0);
  first = third = NodeEvents{};
  doc->ChangeCurrentPage(2, 0);
  // One call or more is accepted, since repeated notice does no harm to this rule; a single call
  // in the wrong direction fails.
  EXPECT_GE(first.inactive, 1);
  EXPECT_EQ(first.active, 0);
  EXPECT_GE(third.active, 1);
  EXPECT_EQ(third.inactive, 0);
  const tagPDPageOffsetItem* item = doc->GetPageOffsetItem(2);
  ASSERT_NE(item, nullptr);
  // The page's entry must record both that it is active and that it holds a node.
  EXPECT_EQ(item->bActivated, 1);
  EXPECT_EQ(item->bHasNode, 1);
}

TEST_F(DvAppLifecycleTest, SwitchingDocumentsDeactivatesTheShownPageAndActivatesTheOther) {
  CPDDocument* a = PagedDoc(2);
  NodeEvents onA;
  new CountingNode(a, 0, onA);
  CPDDocument* b = PagedDoc(2);  // made current: a's page goes
  EXPECT_GE(onA.inactive, 1);
  // Zeroed again, so that the activation below is due to switching back and not to the earlier
  // showing.
  onA = NodeEvents{};
  app->SwitchDocument(a->GetDocID(), 0);
  EXPECT_GE(onA.active, 1);
  (void)b;
}

TEST_F(DvAppLifecycleTest, NewDocumentTitlesItFromTheOpeningFileName) {
  const struct {
    const wchar_t* name;
    const wchar_t* ext;
    const wchar_t* title;
    const char* type;  // original type stored; null: a new header's
  } cases[] = {
      {L"report.final", L"pdf", L"report.final", "PDF"},
      {L"report.final.pdf", L"pdf", L"report.final", "PDF"},
      {L"http://host/deck.ppt", L"ppt", L"host/deck.ppt", "PPT"},
      {L"notes", L"HMF", L"notes", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + std::wcslen(c.name)));
    app->SetOpeningFile(c.name, c.ext);
    unsigned long id = 0;
    auto* doc = dynamic_cast<CPDDocument*>(app->NewDocument(0, &id, 1, 0, 0));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(id, doc->GetDocID());
    EXPECT_EQ(app->GetDocByDocID(id), doc);
    EXPECT_EQ(std::wstring(doc->GetTabTitle()), c.title);
    // With no type expected, the document is compared with a freshly made header, so the test does
    // not fix what the default is.
    EXPECT_EQ(TypeOf(*doc), c.type != nullptr ? c.type : TypeOf(CPDDocumentHeader()));
  }
}

TEST_F(DvAppLifecycleTest, NewDocumentIsNumberedByTheNodeAndKeepsTheSessionViewOnlyWhenAsked) {
  app->SetOpeningFile(L"a", L"pdf");
  app->GetAppContext().SetFitToWindow(2);
  for (int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    auto* doc = dynamic_cast<CPDDocument*>(app->NewDocument(0, nullptr, keep, 0x8, 0));
    ASSERT_NE(doc, nullptr);
    // The low 16 bits of a document id are those of the node's id, which ties the number to the
    // node that made the document.
    EXPECT_EQ(doc->GetDocID() & 0xFFFF, app->GetRemoteView()->GetNodeID() & 0xFFFF);
    // The third argument decides this: 0 excludes the session's view from the document, 1 excludes
    // none.
    EXPECT_EQ(doc->GetExcludeView(), keep != 0 ? nullptr : static_cast<CPDView*>(app->GetRemoteView()));
    EXPECT_EQ(doc->GetZoomContext().GetFitToWindow(), 2);
    EXPECT_EQ(doc->GetCourseMaterialData() & 0x8, 0x8u);
    EXPECT_EQ(app->GetAppContext().GetAppType(), 0);
    EXPECT_NE(app->GetActiveDocument(), static_cast<CPDDoc*>(doc));
  }
  // The last argument is 1 here, and the document becomes the active one; with 0 in the loop above
  // it did not.
  auto* shown = app->NewDocument(0, nullptr, 1, 0, 1);
  EXPECT_EQ(app->GetActiveDocument(), shown);
}

TEST_F(DvAppLifecycleTest, NewDocumentTitlesItsPagesFromTheSlideNamesAndConsumesThem) {
  // Twelve entries of which two are filled: the size gives the "of 12" in every title, and an
  // empty entry leaves the title without a colon and name.
  std::vector<std::wstring> names(12);
  names[0] = L"Welcome";
  names[2] = L"Agenda";
  app->AddSlidesName(names);
  auto* doc = dynamic_cast<CPDDocument*>(app->NewDocument(0, nullptr, 1, 0, 0));
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(doc->GetIsSlideName(), 0);
  ASSERT_NE(doc->GetPageTitle(0), nullptr);
  EXPECT_EQ(std::wstring(doc->GetPageTitle(0)), L"1 of 12: Welcome");
  EXPECT_EQ(std::wstring(doc->GetPageTitle(1)), L"2 of 12");
  EXPECT_EQ(std::wstring(doc->GetPageTitle(2)), L"3 of 12: Agenda");
  EXPECT_EQ(std::wstring(doc->GetPageTitle(11)), L"12 of 12");
  EXPECT_TRUE(app->GetSlidesName().empty());
  // The names were used up by the first document, so the next one must not be marked as having
  // any.
  auto* next = dynamic_cast<CPDDocument*>(app->NewDocument(0, nullptr, 1, 0, 0));
  EXPECT_EQ(next->GetIsSlideName(), 0);
}

TEST_F(DvAppLifecycleTest, ReEnrollRebuildsTheDocumentSetAsForAFreshSession) {
  NodeEvents onList;
  CPDDocument* first = PagedDoc(1);
  new CountingNode(first, 0, onList);
  PagedDoc(2);
  app->GetInfoDoc()->SetTabTitle(L"Old");
  app->SetPresenter(1);
  app->SetPanelist(1);
  app->OnSessionAttach(0);
  // Both flag words get values that differ from what a re-enrolment must leave, all bits set for
  // the presenter flags and none for the client flags.
  CDvSessionCtrlContext::m_dwPresenterFlags = 0x3;
  CDvSessionCtrlContext::m_dwClientFlags = 0x100;

  for (int breakOut : {1, 0}) {
    SCOPED_TRACE(breakOut);
    EXPECT_EQ(app->ReEnroll(breakOut), 1);
    // The information document and the one from GetASDoc are checked below and yet the count is 0,
    // so neither is counted in this list.
    EXPECT_EQ(app->GetDocumentCount(), 0);
    EXPECT_EQ(g_nMeetingSession, breakOut);
    EXPECT_EQ(app->GetMeetingSession(), breakOut);
  }
  // Two re-enrolments but one notice: the first tells the node and empties the list, so the second
  // no longer reaches it.
  EXPECT_EQ(onList.reEnrolled, 1);
  ASSERT_NE(app->GetInfoDoc(), nullptr);
  EXPECT_EQ(app->GetInfoDoc()->GetDocID(), 0x10000u);
  EXPECT_EQ(std::wstring(app->GetInfoDoc()->GetTabTitle()), L"Info");
  ASSERT_NE(app->GetASDoc(), nullptr);
  EXPECT_EQ(app->GetASDoc()->GetDocID(), 0x20000u);
  EXPECT_EQ(app->QVX_GetActiveDocID(), 0x10000u);
  EXPECT_EQ(app->GetWbView()->GetMasterDoc(), app->GetInfoDoc());
  EXPECT_EQ(app->GetSortView()->GetMasterDoc(), app->GetInfoDoc());
  EXPECT_EQ(app->GetRemoteView()->GetMasterDoc(), app->GetInfoDoc());
  EXPECT_FALSE(app->IsPresenter());
  EXPECT_FALSE(app->IsPanelist());
  EXPECT_FALSE(app->IsSessionAttached());
  EXPECT_EQ(CDvSessionCtrlContext::m_dwPresenterFlags, 0xFFFFFFFFu);
  EXPECT_EQ(CDvSessionCtrlContext::m_dwClientFlags, 0u);
  // The views answer the new information document's notifications.
  EXPECT_GE(app->GetInfoDoc()->GetViewCount(), 3);
  // The session may attach again.
  sent.clear();
  // A repeated attach is normally silent; 1016 arriving again shows that the re-enrolment cleared
  // the attached state.
  app->OnSessionAttach(0);
  const std::vector<unsigned int> ids = Ids();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1016u), 1);
}

}  // namespace

// The presenter role, the rights the presenter grants, the practice
// session and the user list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/tests/dv_app_ui_recorder.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"

namespace {

using Notes = std::vector<std::pair<unsigned long, unsigned long>>;

// Records the type and parameter of each notification a document passes to its views. The tests
// set these notes beside the messages and calls that UiRecorderApp collects, and so see both sides
// of a change of presenter, panelist, rights or practice session: what the document's views hear
// and what the UI is told. A test adds its view to a document and removes it before the view goes
// out of scope.
class NoteView : public CPDView {
 public:
  int OnDocNotify(unsigned long type, unsigned long param) override {
    notes.emplace_back(type, param);
    return 0;
  }
  Notes notes;
};

bool Has(const std::vector<int>& codes, int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

// Gives each test an application with the role, the rights and the active document at their
// defaults. Much of that state is static and outlives the application object, so it is reset both
// before and after a test.
class DvAppPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDvApp::Reset();
    CDvApp::ResetSessionControlForTesting();
    CDvSessionCtrlContext::ResetForTesting();
  }
  void TearDown() override {
    CDvApp::Reset();
    CDvApp::ResetSessionControlForTesting();
    CDvSessionCtrlContext::ResetForTesting();
  }
  // Makes a document the fixture owns and lists it in the application, which gets a bare pointer.
  // Pass active as false to keep an earlier document the active one.
  CPDDocument& Doc(unsigned long id, unsigned long pages, bool active = true) {
    docs.push_back(std::make_unique<CPDDocument>());
    CPDDocument& d = *docs.back();
    d.SetDocID(id);
    d.SetPageCount(pages);
    app.AddDocument(&d);
    if (active) CDvApp::SetActiveDoc({true, 0, 0, &d});
    return d;
  }
  // Picks the notes of one type, in the order they arrived, so a test can ignore the other
  // notifications a change causes.
  Notes NotesOf(const NoteView& v, unsigned long code) {
    Notes out;
    for (const auto& n : v.notes) {
      if (n.first == code) out.push_back(n);
    }
    return out;
  }

  // Declared before app and so destroyed after it: the documents outlive the application that
  // lists them.
  std::vector<std::unique_ptr<CPDDocument>> docs;
  UiRecorderApp app;
};

TEST_F(DvAppPresenterTest, BecomingPresenterTellsTheViewsOnceAndTheSessionOnlyWhenAttached) {
  CPDDocument& doc = Doc(0x30000, 2);
  NoteView view;
  doc.AddView(&view);
  app.SetPresenter(1);
  EXPECT_TRUE(app.IsPresenter());
  EXPECT_TRUE(doc.GetSessionCtrlContext().IsPresenter());
  EXPECT_EQ(app.GetAppContext().m_bPresent, 1);
  EXPECT_EQ(NotesOf(view, 10305), (Notes{{10305, 0}}));
  // No session is attached yet, so neither display mode, 10007 for full screen or 10021 for the
  // window, is sent.
  EXPECT_TRUE(NotesOf(view, 10007).empty());
  EXPECT_TRUE(NotesOf(view, 10021).empty());
  EXPECT_TRUE(Has(app.Codes(), 1017));

  // The same role again changes nothing.
  view.notes.clear();
  app.Clear();
  app.SetPresenter(1);
  EXPECT_TRUE(view.notes.empty());
  EXPECT_TRUE(app.messages.empty());

  // With the session attached the new presenter's display mode goes out.
  const struct {
    bool full;
    Notes mode;
  } cases[] = {{false, {{10021, 0}}}, {true, {{10007, 1}}}};
  app.OnSessionAttach(0);
  for (const auto& c : cases) {
    // Taking the same role twice does nothing, so the role is given up first to make the call
    // below a real change.
    app.SetPresenter(0);
    app.SetFullScreen(c.full);
    // Cleared after the full-screen switch, so that notes from the switch or from giving up the
    // role are not counted.
    view.notes.clear();
    app.SetPresenter(1);
    Notes mode = NotesOf(view, c.full ? 10007 : 10021);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(NotesOf(view, 10305).size(), 1u);
  }
  // The document lives until the fixture goes, but the view ends with this test.
  doc.RemoveView(&view);
}

TEST_F(DvAppPresenterTest, TheDownloadStateOfTheFocusPageReachesTheUI) {
  // The record: u32 document id, u16 focus page, two bytes of padding, u32
  // percent (naturally aligned, as the UI reads it).
  const struct {
    const char* what;
    unsigned long id;
    int level;  // -1: the page has no offset item
    // Little-endian bytes: document 0x30000 gives 00 00 03 00, page 2 gives 02 00, then come the
    // two padding bytes and the percent. Level 3 gives 75 (0x4B) and level 4 gives 100 (0x64), a
    // quarter for each level. The information document and the quick start report 100 whatever
    // their level, here 1 and 0.
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"information document", 0x10000, 1, {0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00}},
      {"quick start", 0xFFE0000, 0, {0x00, 0x00, 0xFE, 0x0F, 0x02, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00}},
      {"three quarters", 0x30000, 3, {0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x4B, 0x00, 0x00, 0x00}},
      {"all of it", 0x30000, 4, {0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00}},
      {"no offset item", 0x30000, -1, {0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPDDocument& doc = Doc(c.id, 4);
    doc.SetFocusPagePos(2);
    // The item has to sit at position 2, the focus page. Level -1 adds none, and the percent is
    // then 0.
    if (c.level >= 0) doc.AddPageOffsetItem(2)->wDownloadLevel = static_cast<uint16_t>(c.level);
    app.SetPresenter(0);
    app.Clear();
    app.SetPresenter(1);
    const UiRecorderApp::Message* m = app.Last(1017);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->value1, 0);  // no conference data view yet
    EXPECT_EQ(m->bytes, c.bytes);
    // Several cases use the id 0x30000, so each takes its document out before the next adds one.
    app.RemoveDocument(&doc);
  }
}

TEST_F(DvAppPresenterTest, StreamingDocumentsCloseOnEveryChangeOfRole) {
  Doc(0x30000, 1);
  Doc(0x40000, 1, false).OnSetAppType(4);
  Doc(0x50000, 1, false).OnSetAppType(4);
  app.SetPresenter(1);
  // The ids appear in decimal: 262144 is 0x40000 and 327680 is 0x50000. The ordinary document
  // 0x30000 is not closed.
  EXPECT_EQ(app.GetCalls(), (std::vector<std::string>{"ClearCurrentDocument 262144", "ClearCurrentDocument 327680"}));
  Doc(0x60000, 1, false).OnSetAppType(4);
  app.Clear();
  app.SetPresenter(0);
  // Giving up the role closes streaming documents too. The two closed earlier are not closed
  // again.
  EXPECT_EQ(app.GetCalls(), std::vector<std::string>{"ClearCurrentDocument 393216"});
}

TEST_F(DvAppPresenterTest, LosingTheAnnotationRightResetsTheTool) {
  Doc(0x30000, 1);
  app.SetPresenter(1);  // the presenter holds every right
  EXPECT_FALSE(Has(app.Codes(), 6026));
  app.Clear();
  app.SetPresenter(0);  // attendees hold none yet
  EXPECT_TRUE(Has(app.Codes(), 6026));
  // With this bit attendees may annotate, so the user keeps the right when the role goes and the
  // tool is not reset by 6026.
  CDvSessionCtrlContext::m_dwClientFlags = 0x10000;
  app.SetPresenter(1);
  app.Clear();
  app.SetPresenter(0);
  EXPECT_FALSE(Has(app.Codes(), 6026));
  EXPECT_EQ(app.GetAppContext().GetUpdateSessionCtrlInfo(), 1);
}

TEST_F(DvAppPresenterTest, AttendeeAdvanceEndsWhenTheUserBecomesPresenter) {
  Doc(0x30000, 1);
  CDvApp::CPDAdvancePageDlg dlg;
  // An attendee is paging ahead on their own; taking the role ends that, both in the dialog and
  // for the document set below.
  dlg.SetAttendeeAdvance(1);
  app.SetAdvancePageDlg(&dlg);
  app.SetAdvanceDocByID(0x30000);
  app.SetPresenter(1);
  EXPECT_TRUE(Has(app.Codes(), 6025));
  EXPECT_EQ(dlg.GetAttendeeAdvance(), 0);
  EXPECT_EQ(app.GetAdvanceDoc(), nullptr);
  // The dialog is a local object, so the application must let go of its pointer before the test
  // returns.
  app.SetAdvancePageDlg(nullptr);
}

TEST_F(DvAppPresenterTest, NewRightsWaitWhileAnAgendaIsShown) {
  Doc(0x30000, 2);
  app.SetAgendaState(true);
  app.SetAgendaPrivilege(0, 0, 0);  // the agenda starts
  EXPECT_EQ(app.GetAppContext().GetUpdateSessionCtrlInfo(), 0);
  // The call returns 0 here just as it does when the rights take effect, so the result does not
  // tell that they were put off. The two words checked next still hold their defaults.
  EXPECT_EQ(app.SetSessionCtrlInfo(0x100, 0x10000), 0);
  EXPECT_EQ(CDvSessionCtrlContext::m_dwPresenterFlags, 0xFFFFFFFFu);
  EXPECT_EQ(CDvSessionCtrlContext::m_dwClientFlags, 0u);
  app.SetAgendaState(false);
  // Stopping the agenda applies the rights received meanwhile, without a second
  // SetSessionCtrlInfo.
  EXPECT_TRUE(app.SetAgendaPrivilege(1, 0, 0));  // the agenda stops
  EXPECT_EQ(CDvSessionCtrlContext::m_dwPresenterFlags, 0x100u);
  EXPECT_EQ(CDvSessionCtrlContext::m_dwClientFlags, 0x10000u);
  EXPECT_EQ(app.GetAppContext().GetUpdateSessionCtrlInfo(), 1);
}

TEST_F(DvAppPresenterTest, NewRightsTakeEffectAndPullAttendeesBackWhenPagingEnds) {
  CPDDocument& doc = Doc(0x30000, 2);
  NoteView view;
  doc.AddView(&view);
  app.SetPresenter(1);
  const struct {
    const char* what;
    // In these cases attendees are pulled back when a bit of before is missing from after: 0x300
    // to 0x100 loses 0x200, while 0x300 to 0x10300 only gains 0x10000.
    uint32_t before, after;
    bool pulled;
  } cases[] = {
      {"paging granted", 0, 0x100, false},
      {"paging withdrawn", 0x100, 0, true},
      {"document right withdrawn", 0x300, 0x100, true},
      {"nothing withdrawn", 0x300, 0x10300, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Written straight into the static word, so that the starting rights cause no notification or
    // sync of their own.
    CDvSessionCtrlContext::m_dwClientFlags = c.before;
    app.Clear();
    view.notes.clear();
    EXPECT_EQ(app.SetSessionCtrlInfo(0xFFFFFFFFu, c.after), 0);
    EXPECT_EQ(CDvSessionCtrlContext::m_dwClientFlags, c.after);
    // Pulling back means one sync of the active document, recorded by its id.
    EXPECT_EQ(app.synced, c.pulled ? std::vector<unsigned long>{0x30000} : std::vector<unsigned long>{});
    EXPECT_EQ(NotesOf(view, 10022).size(), 1u);  // the document's session-control information
    EXPECT_EQ(app.GetAppContext().GetUpdateSessionCtrlInfo(), 0);
  }
  doc.RemoveView(&view);
}

TEST_F(DvAppPresenterTest, AnOpeningIsDroppedWhenSharingIsWithdrawn) {
  Doc(0x30000, 2);
  app.SetOpeningDocStatus(1);
  // Attendees must hold the sharing bit 0x1 first, so that the next call withdraws it. The loss
  // during an open sets the delete status, which drops the document being opened.
  app.SetSessionCtrlInfo(0xFFFFFFFFu, 0x1);
  EXPECT_EQ(app.GetDeleteDocStatus(), 0);  // attendees may still share
  app.SetSessionCtrlInfo(0xFFFFFFFFu, 0);
  EXPECT_EQ(app.GetDeleteDocStatus(), 1);
}

TEST_F(DvAppPresenterTest, TheRightsReportedToTheUIDependOnTheDocument) {
  const struct {
    const char* what;
    unsigned long id;
    unsigned long pages;
    bool modified;
    int type;
    // The two words are given separately, so a case shows which one its type reads: type 0 the
    // presenter's, types 1 and 3 the client's.
    uint32_t presenter, client;
    // Types 0 and 1 replace the top byte and clear 0x2 for an unmodified document. With three
    // pages, type 0 turns 0x00000103 into 0x03000101: the top byte becomes 0x03 and 0x2 goes. With
    // one page the top byte is 0x01. An information document keeps just 0x1. Type 4 answers 1 when
    // the presenter word has 0x2, even for an unmodified document.
    unsigned long answer;
  } cases[] = {
      {"presenter word, one page", 0x30000, 1, false, 0, 0xFFFFFFFFu, 0, 0x01FFFFFDu},
      {"presenter word, one page, modified", 0x30000, 1, true, 0, 0xFFFFFFFFu, 0, 0x01FFFFFFu},
      {"presenter word, no page", 0x30000, 0, true, 0, 0xFF000003u, 0, 0x01000003u},
      {"presenter word, several pages", 0x30000, 3, false, 0, 0x00000103u, 0, 0x03000101u},
      {"presenter word, information document", 0x10000, 3, true, 0, 0xFFFFFFFFu, 0, 0x1u},
      {"client word", 0x30000, 3, false, 1, 0, 0x00010103u, 0x01010101u},
      {"client word, information document", 0x10000, 3, true, 1, 0, 0x3u, 0x1u},
      {"type 2", 0x30000, 3, false, 2, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x1000000u},
      {"type 2, information document", 0x10000, 3, false, 2, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
      {"type 3 is raw", 0x30000, 3, false, 3, 0, 0x00000103u, 0x00000103u},
      {"type 4 may save", 0x30000, 3, false, 4, 0x2u, 0, 1},
      {"type 4 may not save", 0x30000, 3, false, 4, 0x1u, 0, 0},
      {"type 4, information document", 0x10000, 3, false, 4, 0x2u, 0, 0},
      {"type 9", 0x30000, 3, true, 9, 0xFFFFFFFFu, 0, 0x1000000u},
  };
  app.SetPresenter(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPDDocument& doc = Doc(c.id, c.pages);
    doc.SetModifiedFlag(c.modified ? 1 : 0);
    CDvSessionCtrlContext::m_dwPresenterFlags = c.presenter;
    CDvSessionCtrlContext::m_dwClientFlags = c.client;
    EXPECT_EQ(app.GetSessionCtrlInfo(c.type), c.answer);
    app.RemoveDocument(&doc);
  }
  CDvApp::Reset();
  // After the reset type 0 reports no right at all, not even the top byte.
  EXPECT_EQ(app.GetSessionCtrlInfo(0), 0u);
}

TEST_F(DvAppPresenterTest, APracticeSessionStartedByAPanelistDisablesTheEarlierDocuments) {
  CPDDocument& a = Doc(0x30000, 1);
  CPDDocument& b = Doc(0x40000, 1, false);
  // Set before the practice starts: it is the panelist's start that disables the documents already
  // open.
  app.SetPanelist(1);
  app.SetPractiveSession(1);
  EXPECT_TRUE(app.IsPractiveSession());
  // The practice count is the number of documents listed at the start, here a and b.
  EXPECT_EQ(app.GetLastDocIndex(), 2);
  EXPECT_FALSE(a.IsEnableDoc());
  EXPECT_FALSE(b.IsEnableDoc());
  EXPECT_FALSE(Has(app.Codes(), 1020));  // only a presenter announces it

  // Documents opened during the practice stay usable; at its end they show.
  CPDDocument& c = Doc(0x50000, 1, false);
  // Hidden by hand, so that the end of the practice has a document to show.
  c.VisibleDoc(0);
  app.SetPractiveSession(0);
  EXPECT_TRUE(c.IsVisibleDoc());
  // Showing c took the place of enabling the others, so a stays disabled for now.
  EXPECT_FALSE(a.IsEnableDoc());
  // When no document had to be shown, every document is enabled.
  app.SetPractiveSession(1);
  app.SetPractiveSession(0);
  EXPECT_TRUE(a.IsEnableDoc());
  EXPECT_TRUE(b.IsEnableDoc());
}

// A document added during a practice session takes the face of its
// position: below the practice count it is usable except for panelists, at
// or past it only panelists see it. Outside a practice nothing changes.
TEST_F(DvAppPresenterTest, ADocumentAddedInAPracticeSessionTakesTheFaceOfItsPosition) {
  // Unlike Doc, this sets both flags before the document is added, so a later difference comes
  // from AddDocument. Where a change is expected, the caller passes the opposite flag.
  const auto Added = [&](unsigned long id, bool enabled, bool visible) -> CPDDocument& {
    docs.push_back(std::make_unique<CPDDocument>());
    CPDDocument& d = *docs.back();
    d.SetDocID(id);
    d.EnableDoc(enabled ? 1 : 0);
    d.VisibleDoc(visible ? 1 : 0);
    EXPECT_EQ(app.AddDocument(&d), 1);
    return d;
  };
  CPDDocument& outside = Added(0x30000, false, false);
  EXPECT_FALSE(outside.IsEnableDoc());
  EXPECT_FALSE(outside.IsVisibleDoc());

  app.SetPractiveSession(1);  // an attendee; the practice count is 1
  ASSERT_EQ(app.GetLastDocIndex(), 1);
  CPDDocument& late = Added(0x40000, true, true);  // position 1: not below
  EXPECT_FALSE(late.IsVisibleDoc());
  // Raises the practice count from 1 to 5, so that positions 2 and 3 fall below it.
  app.SetPracticeInfo(0x40000, 5);
  CPDDocument& early = Added(0x50000, false, true);  // position 2, below 5
  EXPECT_TRUE(early.IsEnableDoc());

  app.SetPanelist(1);
  CPDDocument& panelEarly = Added(0x60000, true, true);  // position 3, below 5
  EXPECT_FALSE(panelEarly.IsEnableDoc());
  // With a count of 4, position 4 is the first one no longer below it, which tests the boundary.
  app.SetPracticeInfo(0x40000, 4);
  CPDDocument& panelLate = Added(0x70000, true, false);  // position 4
  EXPECT_TRUE(panelLate.IsVisibleDoc());
}

TEST_F(DvAppPresenterTest, APresenterAnnouncesThePracticeSession) {
  Doc(0x30000, 1);
  Doc(0x40000, 1, false);
  app.SetPresenter(1);
  app.Clear();
  app.SetPractiveSession(1);
  const UiRecorderApp::Message* m = app.Last(1020);
  ASSERT_NE(m, nullptr);
  // The message names the active document and, in value2, the practice count of 2.
  EXPECT_EQ(m->value1, 0x30000);
  EXPECT_EQ(m->value2, 2);
  app.Clear();
  app.SetPractiveSession(1);  // no change
  EXPECT_TRUE(app.messages.empty());
  // The id and the count go out as given; document 0x70000 is not in the list.
  app.NotifySetPracticeDocID(0x70000, 5);
  EXPECT_EQ(app.Last(1020)->value1, 0x70000);
  EXPECT_EQ(app.Last(1020)->value2, 5);
}

TEST_F(DvAppPresenterTest, ThePracticeDocumentsAreHiddenFromEveryoneButThePanelists) {
  CPDDocument& before = Doc(0x30000, 1);
  CPDDocument& practice = Doc(0x40000, 1, false);
  CPDDocument& later = Doc(0x50000, 1, false);
  app.SetPractiveSession(1);  // attendee: nothing is hidden yet
  // Disabled by hand, so the check below shows that SetPracticeInfo enables it again.
  before.EnableDoc(0);
  app.Clear();
  // A count of 1 leaves position 0 below it: that document is enabled, positions 1 and 2 are
  // hidden, and the view moves to 0x40000 (262144).
  EXPECT_EQ(app.SetPracticeInfo(0x40000, 1), 1);
  EXPECT_TRUE(before.IsEnableDoc());
  EXPECT_FALSE(practice.IsVisibleDoc());
  EXPECT_FALSE(later.IsVisibleDoc());
  EXPECT_EQ(app.GetCalls(), (std::vector<std::string>{"SetCurrentDocumentByDocID 262144", "SwitchDocument 262144"}));

  // A practice document that is not listed: the information document shows.
  app.Clear();
  app.SetPracticeInfo(0x90000, 1);
  // 65536 is 0x10000, the information document's id.
  EXPECT_EQ(app.GetCalls(), (std::vector<std::string>{"SetCurrentDocumentByDocID 65536", "SwitchDocument 65536"}));

  // Panelists see them and keep the displays in step.
  app.Clear();
  // Becoming a panelist during the practice turns the faces round: the document below the count is
  // disabled and those from it on are shown.
  app.SetPanelist(1);
  EXPECT_FALSE(before.IsEnableDoc());
  EXPECT_TRUE(practice.IsVisibleDoc());
  EXPECT_TRUE(later.IsVisibleDoc());
  EXPECT_EQ(app.GetCalls(), std::vector<std::string>{"OnCommand 10123 0"});
}

TEST_F(DvAppPresenterTest, TheNextDocumentIsTheFirstShownOneFromThePositionOrTheNearestBefore) {
  EXPECT_EQ(app.GetNextDocumentPosition(0), 0u);  // empty list
  CPDDocument& a = Doc(0x30000, 1, false);
  CPDDocument& b = Doc(0x40000, 1, false);
  CPDDocument& c = Doc(0x50000, 1, false);
  const struct {
    const char* what;
    bool aShown, bShown, cShown;
    // first counts from 0 and the answer from 1, which leaves 0 free to mean that no document is
    // shown. So first 1 with all three shown means b, and the answer is 2.
    unsigned long first, position;
  } cases[] = {
      {"the document at the position", true, true, true, 1, 2},
      {"the next shown one", true, false, true, 1, 3},
      {"the nearest before", true, false, false, 1, 1},
      {"past the end", true, true, true, 7, 3},
      {"none shown", false, false, false, 0, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    a.VisibleDoc(t.aShown ? 1 : 0);
    // b is taken out by disabling it, a and c by hiding them; either flag is enough for a document
    // to be skipped.
    b.EnableDoc(t.bShown ? 1 : 0);
    c.VisibleDoc(t.cShown ? 1 : 0);
    EXPECT_EQ(app.GetNextDocumentPosition(t.first), t.position);
  }
}

TEST_F(DvAppPresenterTest, TheUserListKeepsOneRecordPerUser) {
  // ann and annMuted share user id 7 and differ in the mute field, so the list's content tells
  // which of the two was stored.
  DvUserInfo ann{7, 1, 2, 0}, annMuted{7, 1, 2, 1}, bob{9, 0, 0, 0};
  EXPECT_EQ(app.ModifyUserInfo(0, &ann), 0);
  app.ModifyUserInfo(0, &bob);
  app.ModifyUserInfo(0, &annMuted);  // the same user again is not added
  ASSERT_EQ(app.GetUserCount(), 2u);
  EXPECT_EQ(app.GetUserAt(0)->dwMute, 0u);
  // Operation 0 adds, 1 updates and 2 removes; the call returns the operation it was given.
  EXPECT_EQ(app.ModifyUserInfo(1, &annMuted), 1);
  EXPECT_EQ(app.GetUserAt(0)->dwMute, 1u);
  // The stored record is the muted one, yet passing ann removes it: the user id decides the match.
  EXPECT_EQ(app.ModifyUserInfo(2, &ann), 2);
  ASSERT_EQ(app.GetUserCount(), 1u);
  EXPECT_EQ(app.GetUserAt(0)->dwUserID, 9u);
  // An unknown operation is returned like the others and leaves the list as it was.
  EXPECT_EQ(app.ModifyUserInfo(5, &bob), 5);
  EXPECT_EQ(app.GetUserCount(), 1u);
  EXPECT_EQ(app.ModifyUserInfo(0, nullptr), 0);
}

TEST_F(DvAppPresenterTest, RolesAndTheMeetingSession) {
  const struct {
    // A document counts as opened by a panelist when the user is a panelist and neither presenter
    // nor host.
    bool panelist, presenter, host, byPanelist;
  } cases[] = {
      {true, false, false, true},
      {true, true, false, false},
      {true, false, true, false},
      {false, false, false, false},
  };
  for (const auto& c : cases) {
    // All three roles are set in every pass, because they stay with the application from one case
    // to the next.
    app.SetPanelist(c.panelist ? 1 : 0);
    app.SetPresenter(c.presenter ? 1 : 0);
    app.SetHost(c.host);
    EXPECT_EQ(app.IsOpenByPanelist(), c.byPanelist);
  }
  app.SetMeetingSession(1, 1);
  EXPECT_EQ(g_nMeetingSession, 1);
  // The first argument is the same as before, so it is the second that turns the session off, both
  // in the global and in the application.
  app.SetMeetingSession(1, 0);
  EXPECT_EQ(g_nMeetingSession, 0);
  EXPECT_EQ(app.GetMeetingSession(), 0);
}

TEST_F(DvAppPresenterTest, ANewPanelistFlagRefreshesTheDocumentsRights) {
  CPDDocument& doc = Doc(0x30000, 1);
  NoteView view;
  doc.AddView(&view);
  app.SetPanelist(1);
  app.SetPanelist(1);
  // The second call sets the value already held, so the view is told once and not twice.
  EXPECT_EQ(NotesOf(view, 10022).size(), 1u);
  doc.RemoveView(&view);
}

}  // namespace

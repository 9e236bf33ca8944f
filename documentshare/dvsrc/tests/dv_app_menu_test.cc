// Menu items against the role, the rights, the session and the agenda; the
// zoom and fit states; the save state; the control state the UI is told;
// and what happens without an active document.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

namespace {

// Stands in for the UI: it notes what the app sends and answers what the app asks, so the tests
// can judge both without a window. The fixtures reset the statics of CDvApp and
// CDvSessionCtrlContext, register a document, make it active and attach a session; a test then
// changes an input such as the rights word or the agenda and queries the app again. The active
// document and the rights words are static, so a second app built inside a test shares them with
// the fixture's.
class MenuApp : public CDvApp {
 public:
  // The callback ignores what it gets; the tests look at messages on their way through
  // SendUiMessage instead.
  MenuApp() { SetCallback(&NoCallback); }
  bool GetAnyoneCanShareFlag() const override { return anyone; }
  // Code 6010 is a question answered through data, as a 32-bit integer. Code 1011 brings wide text
  // in data, copied into title so the test can read it after the call. value2 is passed on but not
  // recorded, so expectations on sent say nothing about it.
  int SendUiMessage(int code, long value1, long value2, void* data) override {
    if (code == 6010) *static_cast<int32_t*>(data) = sortShown ? 1 : 0;
    if (code == 1011) title = static_cast<const wchar_t*>(data);
    sent.emplace_back(code, value1);
    return CDvApp::SendUiMessage(code, value1, value2, data);
  }
  bool anyone = false, sortShown = false;
  std::vector<std::pair<int, long>> sent;
  std::wstring title;

 private:
  static void NoCallback(unsigned int, long, long, void*, void*, void*, void*) {}
};

class DvAppMenuTest : public ::testing::Test {
 protected:
  // The resets come first, so statics left by an earlier test cannot leak in. The document has its
  // id and pages before the app learns of it, and sent is cleared last, so messages from the
  // attach do not count as a test's own.
  void SetUp() override {
    CDvApp::Reset();
    CDvSessionCtrlContext::ResetForTesting();
    doc.SetDocID(0x30000);
    Pages(doc, 3);
    app.AddDocument(&doc);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
    app.OnSessionAttach(0);
    app.sent.clear();
  }
  // doc is declared after app and is therefore destroyed before it; taking it out here keeps the
  // app from holding a pointer to a dead document.
  void TearDown() override {
    CDvApp::Reset();
    CDvSessionCtrlContext::ResetForTesting();
    app.RemoveDocument(&doc);
  }
  // Gives the document count page entries but just one real page object, number 0, with a 900 by
  // 600 frame. Header and page are handed over by raw pointer and not deleted here.
  static void Pages(CPDDocument& d, unsigned short count) {
    d.SetPageCount(count);
    for (unsigned short i = 0; i < count; ++i) d.AddPageOffsetItem(i);
    auto* page = new CPDWbPage(&d);
    auto* header = new CPDWbPageHeader();
    header->SetPageNo(0);
    header->SetPageFrame({0, 0, 900, 600});
    page->SetPDPageHeader(header, 1);
    d.SetCurrentPage(page);
    d.SetCurrentPagePos(0);
  }
  // The role's rights word: the presenter's or everyone else's.
  void Role(bool presenter, uint32_t rights) {
    // The role is kept in two places, the app and the document, and both are set so that they
    // agree.
    app.SetPresenter(presenter ? 1 : 0);
    doc.SetPresenter(presenter ? 1 : 0);
    // The other role's word is zeroed, so an item that reads the wrong word finds no rights: after
    // Role(true, 0x2) the client word is 0 and cannot turn a save item on by chance.
    if (presenter) {
      CDvSessionCtrlContext::m_dwPresenterFlags = rights;
      CDvSessionCtrlContext::m_dwClientFlags = 0;
    } else {
      CDvSessionCtrlContext::m_dwPresenterFlags = 0;
      CDvSessionCtrlContext::m_dwClientFlags = rights;
    }
    // Messages caused by the role change are dropped, which lets a test compare sent with an exact
    // list.
    app.sent.clear();
  }
  // Starts from true, so a call that leaves the flag untouched fails the tests that expect an item
  // to be off.
  bool Item(int item) {
    bool on = true;
    app.GetMenuCapbility(item, &on);
    return on;
  }
  // Starts from -1, a state no test expects, so a kind the app does not answer cannot pass unseen.
  long State(long kind) {
    long s = -1;
    app.GetAnnotationState(kind, &s);
    return s;
  }

  MenuApp app;
  CPDDocument doc;
};

constexpr uint32_t kAll = 0xFFFFFFFFu;

// Many rows come in pairs: one bit alone turns an item on, and kAll without that bit turns it off,
// which shows the bit to be both enough and needed. Item 3, for example, is on for a presenter
// with 0x2 and off with 0xFFFFFFFD. A new row has to give all four inputs, since each is set again
// before the query.
TEST_F(DvAppMenuTest, ItemsFollowTheRightsWordsAndThePresenterRole) {
  const struct {
    int item;
    bool presenter;
    uint32_t rights;
    bool agenda;
    bool anyoneNew;  // the host lets everyone share, newer design line
    bool expected;
  } cases[] = {
      // Sharing needs right 0x1 and no agenda...
      {1, false, 0x1, false, false, true},
      {1, false, 0x0, false, false, false},
      {1, true, 0x1, true, false, false},
      {5, false, 0x1, false, false, true},
      // ...unless everyone may share: an attendee needs only the session,
      // a presenter also needs the agenda not to run.
      {1, false, 0x0, true, true, true},
      {6, false, 0x0, false, true, true},
      {4, true, 0x0, false, true, true},
      {4, true, 0x0, true, true, false},
      {9, false, 0x1, false, false, true},
      {9, false, 0x0, false, false, false},
      {9, true, kAll, true, false, false},
      // Saving right.
      {3, true, 0x2, false, false, true},
      {3, true, kAll & ~0x2u, false, false, false},
      {44, true, 0x2, false, false, true},
      {44, false, 0x2, false, false, true},
      {44, false, 0x0, false, false, false},
      // Page switching: a presenter's only.
      {33, true, 0x100, false, false, true},
      {33, false, 0x100, false, false, false},
      {33, true, 0x0, false, false, false},
      {33, true, 0x100, true, false, false},
      {16, true, 0x100, false, false, true},
      {17, false, 0x100, false, false, true},
      {16, true, kAll & ~0x100u, false, false, false},
      // Annotation tools.
      {35, false, 0x10000, false, false, true},
      {35, true, kAll & ~0x10000u, false, false, false},
      {35, true, 0x10000, true, false, false},
      {40, false, 0x10000, false, false, true},
      {36, false, 0x1, false, false, true},
      {36, false, 0x10000, false, false, false},
      // Thumbnails need 0x2000 and no agenda; 0x200 holds through an agenda.
      {15, false, 0x2000, false, false, true},
      {15, false, 0x2000, true, false, false},
      {15, true, kAll & ~0x2000u, false, false, false},
      {41, false, 0x200, true, false, true},
      {41, true, kAll & ~0x200u, false, false, false},
      // Rights play no part in these.
      {14, false, 0x0, false, false, true},
      {20, false, 0x0, false, false, true},
      {30, false, 0x0, false, false, true},
      {34, false, 0x0, false, false, true},
      {34, false, 0x0, true, false, false},
      {38, true, kAll, false, false, false},
      {43, true, kAll, false, false, false},
      {0, true, kAll, false, false, false},
      {46, true, kAll, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " presenter " << c.presenter << " rights 0x" << std::hex
                                    << c.rights << " agenda " << c.agenda << " anyone " << c.anyoneNew);
    Role(c.presenter, c.rights);
    app.SetAgendaState(c.agenda);
    // The override and SetRovanta are switched together, so the table does not show what either
    // does alone.
    app.anyone = c.anyoneNew;
    app.SetRovanta(c.anyoneNew);
    EXPECT_EQ(Item(c.item), c.expected);
  }
}

// Rights are full and everyone may share, but this app never gets OnSessionAttach. Item 1 is the
// telling one: the next test shows it on for an information document once a session is attached,
// so here the missing session turns it off.
TEST_F(DvAppMenuTest, SharingNeedsAnAttachedSession) {
  MenuApp detached;
  Role(false, kAll);
  detached.anyone = true;
  detached.SetRovanta(true);
  for (int item : {1, 4, 5, 6, 9}) {
    bool on = true;
    detached.GetMenuCapbility(item, &on);
    EXPECT_FALSE(on) << item;
  }
}

TEST_F(DvAppMenuTest, TheInformationDocumentOffersNoDocumentItemsWhateverTheRights) {
  CPDDocument info;
  info.SetDocID(0x10000);
  Pages(info, 1);
  // The changed flag, the presenter role and the full rights word take away other grounds for an
  // item to be off, such as having nothing to save.
  info.SetModifiedFlag(1);
  CDvApp::SetActiveDoc({true, 0, 0, &info});
  info.SetPresenter(1);
  CDvSessionCtrlContext::m_dwPresenterFlags = kAll;
  // With the loop below this makes 24 items. Among them 14, 20, 30 and 34 are on without any
  // rights in the first test, so here it is the document that turns them off.
  std::vector<int> items = {2, 9, 34, 35, 36};
  for (int i = 14; i <= 32; ++i) items.push_back(i);
  for (int item : items) EXPECT_FALSE(Item(item)) << item;
  EXPECT_TRUE(Item(1));  // sharing still is
}

// The state is the zoom times 100 when that is a whole number: 1.25 gives 125. 1.333 would be
// 133.3, so it gives 1, and a caller must not read 1 as one percent.
TEST_F(DvAppMenuTest, ZoomStateIsTheWholePercentOrOne) {
  const struct {
    double zoom;
    long state;
  } cases[] = {{1.0, 100}, {1.25, 125}, {1.333, 1}, {0.5, 50}, {2.0, 200}};
  for (const auto& c : cases) {
    doc.GetZoomContext().SetZoomFactor(c.zoom);
    EXPECT_EQ(State(4), c.state) << c.zoom;
  }
}

// Kind 5 answers to fit mode 1 and kind 6 to mode 2, with 3 for a match and 1 otherwise. Modes 0
// and -1 match neither, so both kinds give 1.
TEST_F(DvAppMenuTest, FitStatesAreThreeOnlyForTheirOwnFitMode) {
  const struct {
    int fit;
    long five, six;
  } cases[] = {{1, 3, 1}, {2, 1, 3}, {0, 1, 1}, {-1, 1, 1}};
  for (const auto& c : cases) {
    doc.GetZoomContext().SetFitToWindow(c.fit);
    EXPECT_EQ(State(5), c.five) << c.fit;
    EXPECT_EQ(State(6), c.six) << c.fit;
  }
}

// Nothing tells the app that sortShown has changed, yet the next query differs: the answer is
// asked from the UI through code 6010 at the time of the query, not remembered.
TEST_F(DvAppMenuTest, ThumbnailItemFollowsTheUisAnswer) {
  EXPECT_FALSE(Item(37));
  app.sortShown = true;
  EXPECT_TRUE(Item(37));
  EXPECT_EQ(State(11), 1);
}

TEST_F(DvAppMenuTest, SaveStateReadsTheModifiedFlagAndTheStoredFile) {
  Role(true, 0x2);
  // mkstemp creates the file as well as naming it, and the save state looks for just that; the
  // descriptor is closed at once because the contents do not matter.
  char path[] = "/tmp/dvmenuXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::wstring wide(path, path + std::char_traits<char>::length(path));

  // Null stands for the active document, which is why the changed flag set on doc below shows up
  // through it.
  EXPECT_EQ(app.GetSaveFileState(nullptr), 0u);
  EXPECT_FALSE(Item(2));
  doc.SetModifiedFlag(1);
  EXPECT_EQ(app.GetSaveFileState(nullptr), 1u);
  EXPECT_TRUE(Item(2));
  EXPECT_EQ(app.PromptSaveDocument(), 1);
  doc.SetPathName(wide.c_str());
  // 3 is 1 for the unsaved change plus 2 for a stored file that exists.
  EXPECT_EQ(app.GetSaveFileState(&doc), 3u);
  // The path name stays set while the file goes, and the state falls from 3 to 1: the disk is
  // looked at on each call.
  unlink(path);
  EXPECT_EQ(app.GetSaveFileState(&doc), 1u);

  // The document is still changed, but without right 0x2 the state is 0, the item is off and the
  // prompt has nothing to ask.
  Role(true, kAll & ~0x2u);
  EXPECT_EQ(app.GetSaveFileState(&doc), 0u);
  EXPECT_FALSE(Item(2));
  EXPECT_EQ(app.PromptSaveDocument(), 0);
}

TEST_F(DvAppMenuTest, ControlStateDropsSharingBitsWithoutASession) {
  MenuApp detached;
  // Bits 0x40 and 0x01 are taken out without a session: 0x7F less 0x41 is 0x3E.
  detached.UpdateUICtrl(0x7F);
  ASSERT_FALSE(detached.sent.empty());
  EXPECT_EQ(detached.sent[0], (std::pair<int, long>{1009, 0x3E}));

  // A new viewer shows its information document; the fixture's comes back.
  CDvApp::SetActiveDoc(CDvApp::ActiveDoc{true, 0, 0, &doc});
  Role(true, kAll);
  // With a session the word passes whole. The comparison is with the full list, so an added
  // message or a changed order fails here.
  app.UpdateUICtrl(0x7F);
  // Rotation allowed; the current page shows no embedded object.
  EXPECT_EQ(app.sent, (std::vector<std::pair<int, long>>{{1009, 0x7F}, {1006, 1}, {1014, 1}}));
}

TEST_F(DvAppMenuTest, NothingIsOfferedOrSentWithoutAnActiveDocument) {
  CDvApp::SetActiveDoc(CDvApp::ActiveDoc{});
  Role(true, kAll);
  for (int item = 1; item <= 45; ++item) EXPECT_FALSE(Item(item)) << item;
  // A return of 0 means the value was not written, so the 7 has to survive.
  long s = 7;
  EXPECT_EQ(app.GetAnnotationState(0, &s), 0);
  EXPECT_EQ(s, 7);
  EXPECT_EQ(app.Undo(), 0);
  EXPECT_EQ(app.Redo(), 0);
  app.UpdateUICtrl(0x7F);
  EXPECT_TRUE(app.sent.empty());
}

// The two bytes C3 A9 are one character in UTF-8, U+00E9, so the stored title is shorter than the
// bytes given. Id 0x40000 belongs to no registered document: the call returns 0 and no message
// goes out.
TEST_F(DvAppMenuTest, TabTitleArrivesAsUtf8AndIsToldOnlyForAKnownDocument) {
  EXPECT_EQ(app.SetDocTabTitle(0x30000, "R\xC3\xA9sum\xC3\xA9"), 1);
  EXPECT_EQ(doc.GetTabTitle(), std::wstring(L"R\u00e9sum\u00e9"));
  ASSERT_EQ(app.sent.size(), 1u);
  EXPECT_EQ(app.sent[0], (std::pair<int, long>{1011, 0x30000}));
  EXPECT_EQ(app.title, L"R\u00e9sum\u00e9");
  app.sent.clear();
  EXPECT_EQ(app.SetDocTabTitle(0x40000, "Other"), 0);
  EXPECT_TRUE(app.sent.empty());
}

// The page view's commands, kept.
class CommandView : public CDvWbView {
 public:
  using CDvWbView::CDvWbView;
  // Records the number and reports success without calling the base, so a command seen here
  // changes no annotation.
  int OnCommand(int command, unsigned long param) override {
    commands.push_back(command);
    (void)param;
    return 1;
  }
  std::vector<int> commands;
};

class ClearApp : public MenuApp {
 public:
  // A null view is a valid setting and plays the app that has no page view.
  CDvWbView* GetWbView() const override { return view; }
  CommandView* view = nullptr;
};

class DvAppClearTest : public ::testing::Test {
 protected:
  // Serves both as the remote view's user id and as the node id of the marks, and that match is
  // what makes a mark count as mine.
  static constexpr unsigned long kMe = 7;
  void SetUp() override {
    CDvApp::Reset();
    CDvSessionCtrlContext::ResetForTesting();
    PDAnnotRegisterKinds();
    CDvSessionCtrlContext::m_dwClientFlags = 0x10000;  // annotation tools
    app.view = &view;
    remote.SetUserId(kMe);
    doc.AddView(&remote);
    doc.SetDocID(0x30000);
    doc.SetPageCount(3);
    // Pages 0 and 1 get one mark each, so the count of a page tells whether a clear touched it.
    for (unsigned long page : {0ul, 1ul}) {
      doc.AddAnnotationPage(new CPDAnnotationPage(&doc, page));
      Mark(page, kMe);
    }
    auto* page = new CPDWbPage(&doc);
    page->SetPageNo(0);
    doc.SetCurrentPage(page);
    doc.SetCurrentPagePos(0);
    // The focus page, 1, differs from the current page, 0, on purpose: with the same page for
    // both, the tests could not tell which of them a clear uses.
    doc.SetFocusPagePos(1);
    app.AddDocument(&doc);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
    app.OnSessionAttach(0);
  }
  void TearDown() override {
    CDvApp::Reset();
    CDvSessionCtrlContext::ResetForTesting();
    app.RemoveDocument(&doc);
    doc.RemoveView(&remote);
  }
  void Mark(unsigned long page, unsigned long node) {
    auto* line = new CPDAnnotLine();
    line->SetNodeID(node);
    doc.GetAnnotationPage(static_cast<long>(page))->AddAnnotationObject(line);
  }
  unsigned long Marks(long page) { return doc.GetAnnotationPage(page)->GetAnnotationObjectCount(); }

  ClearApp app;
  CommandView view{&app};
  CDvRemoteView remote{app};
  CPDDocument doc;
};

// Without synchronising, the focus page 1 is cleared and the current page 0 keeps its mark; with
// it, page 0 is cleared instead. Id 0 reaches the active document, and 0x30000 names the same one
// outright.
TEST_F(DvAppClearTest, MyAnnotationsAreClearedOnTheFocusPageUnlessSynchronised) {
  doc.SetSynchronizeFlag(0);
  EXPECT_EQ(app.ClearAnnotation(0, CDvApp::kClearMine), 1);
  EXPECT_EQ(Marks(0), 1u);
  EXPECT_EQ(Marks(1), 0u);

  // Puts back the mark the first clear removed; otherwise the second half could not show that page
  // 1 is spared.
  Mark(1, kMe);
  doc.SetSynchronizeFlag(1);
  app.ClearAnnotation(0x30000, CDvApp::kClearMine);
  EXPECT_EQ(Marks(0), 0u);
  EXPECT_EQ(Marks(1), 1u);
}

TEST_F(DvAppClearTest, EachClearAsksItsMenuItemFirst) {
  // An agenda turns every clear item off; so do missing rights.
  app.SetAgendaState(true);
  app.ClearAnnotation(0, CDvApp::kClearMine);
  app.ClearAnnotation(0, CDvApp::kClearAll);
  EXPECT_EQ(Marks(1), 1u);
  EXPECT_TRUE(view.commands.empty());
  app.SetAgendaState(false);
  CDvSessionCtrlContext::m_dwClientFlags = 0;
  app.ClearAnnotation(0, CDvApp::kClearMine);
  EXPECT_EQ(Marks(1), 1u);

  // All annotations: a presenter's, through the page view.
  app.ClearAnnotation(0, CDvApp::kClearAll);
  EXPECT_TRUE(view.commands.empty());
  // The role is set on the document alone, and that is enough for the clear to go through where
  // the same call as an attendee sent nothing.
  doc.SetPresenter(1);
  app.ClearAnnotation(0, CDvApp::kClearAll);
  EXPECT_EQ(view.commands, std::vector<int>{10117});
}

// Clearing one's own marks also needs the page view: the call returns 0 and the mark on the focus
// page stays.
TEST_F(DvAppClearTest, NothingIsClearedWithoutAPageView) {
  app.view = nullptr;
  EXPECT_EQ(app.ClearAnnotation(0, CDvApp::kClearMine), 0);
  EXPECT_EQ(Marks(1), 1u);
}

}  // namespace

// Received document PDUs: new documents (titled, from course material,
// refused), switches, closes and renames; animation events, document
// settings and the end of a viewport synchronisation.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/tests/dv_roster_helpers.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

using hmftest::Hex;
typedef std::vector<unsigned char> B;
// The session handle given to the view's context in SetUp; the roster entry is built with the same
// value, so that both belong to one session.
constexpr unsigned long kSession = 0x55;
constexpr unsigned long kServer = 100;
constexpr unsigned long kPresenter = 200;
constexpr unsigned long kAttendee = 300;
// The sender that stands for a replay. Deliver uses it by default, so a PDU comes from a live user
// only where a test names one.
constexpr unsigned long kReplay = 0xFFFFFFFF;
// A header created at exactly this time announces course material. The course material test
// changes the fifth byte or the last word by one, and either change is enough to get an ordinary
// document instead.
constexpr tagPDTime kCourseTime{{0x0C, 0x22, 0x38, 0x4E, 0x0C}, 0x0D80};

// A viewer that finds course material for the documents it was told of.
class CourseApp : public LoggingApp {
 public:
  // Returning true tells the view that the document is already in the list. The id is set before
  // the document is added, because the tests look it up by that id.
  bool OpenCourseMaterialFile(unsigned long docId, CPDDocumentHeader&) override {
    if (docId != courseDoc || course == nullptr) return false;
    course->SetDocID(docId);
    AddDocument(course);
    return true;
  }
  unsigned long courseDoc = 0;
  // Borrowed, not owned: a test points it at a local document and must take that document out of
  // the list before it goes out of scope.
  CPDDocument* course = nullptr;
};

// Takes a view through joining a conference on a fake engine, then hands it raw PDU bytes as if
// they had arrived. Results are read from three places: the documents in app, the calls and UI
// messages app logged, and the bytes the view sent through engine.
class DvReceiveDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This state is shared by the whole process and outlives a test, so it is reset before the
    // view is built. The manual clock is installed after the run loop has been reset.
    CDvSessionCtrlContext::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    CPDCrypto::ResetForTesting();
    CDvApp::Reset();
    platform::RunLoop::Current().SetClock(&clock);
    view = std::make_unique<TestView>(app);
    view->GetArmContext()->SetSessionHandle(kSession);
    view->SetArmEngine(&engine);
    ASSERT_EQ(view->Initialize(L"server", 3, 0x55, 1, L"conf", L"client"), 0);
    view->ConnectConfirm(0, 1);
    view->ConferenceJoinConfirm(3, nullptr, 0, 1);
    // 77 becomes this user's own id; the delete test sends from 77 for that reason.
    view->ApeAttachConfirm(engine.attachHandle, 0, 77);
    tagArmSessionResource resource{1, nullptr, 1, 0x1234};
    view->ApeEnrollConfirm(engine.attachHandle, 0, 1, &resource);
    // The number beside each id decides its part in the session: 1 makes kServer the server and 2
    // makes kPresenter the presenter, as the assertions below confirm. Tests that depend on the
    // sender need both to be known.
    dvtest::Entry joins(kSession, dvtest::Records({{kServer, 1}, {kPresenter, 2}, {kAttendee, 8}}));
    view->ApeRosterChanged(1, 3, 1, 0, 0, &joins.roster);
    ASSERT_EQ(view->GetServerID(), kServer);
    ASSERT_EQ(view->GetPresenterID(), kPresenter);
    // Drops whatever joining has sent, so that engine.sent[0] is the first thing a test itself
    // causes.
    engine.sent.clear();
  }
  void TearDown() override {
    view.reset();
    CDvApp::Reset();
    platform::RunLoop::ResetForTesting();
    CPDCrypto::ResetForTesting();
    CDvSessionCtrlContext::ResetForTesting();
  }
  // DataIndication takes a writable pointer, so it gets a copy and the caller's bytes stay usable.
  int Deliver(const B& bytes, unsigned long sender = kReplay) {
    B copy = bytes;
    return view->DataIndication(2, copy.data(), static_cast<unsigned long>(copy.size()), sender);
  }
  // A new-document PDU as the presenter's client writes it: the PDU, the
  // document header, the tab title's length and UTF-8 bytes.
  static B NewDocument(unsigned long id, int type, const std::string& title,
                       const tagPDTime* time = nullptr) {
    // Only lends its header and serves as the context for writing it; it never enters the
    // application's list.
    CPDDocument source;
    source.SetDocID(id);
    CPDDocumentHeader* header = source.GetPDDocumentHeader();
    header->SetDocAppType(static_cast<uint8_t>(type));
    if (time != nullptr) header->SetTimeCreate(*time);
    CPDDocumentPDU pdu;
    pdu.SetAction(1);
    // The low two bits of the type go into the top two bits of the parameter: type 1 gives
    // 0x40000000 and type 3 gives 0xC0000000. Type 4 gives 0, so only the header carries it in
    // full.
    pdu.SetDocumentID(id).SetParam(static_cast<unsigned long>(type & 3) << 30);
    // A document made from this PDU is expected to report its header as recorded. The switch test
    // sends the same flag to a document whose recorded state it has cleared.
    pdu.SetQVXFlag(0x0102);
    CPDMemArchive ar;
    EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
    EXPECT_TRUE(header->SerializeToArchive(ar, source, 1));
    // The title comes last, after its byte count, so removing bytes from the end shortens the
    // title and leaves the header whole.
    ar << static_cast<uint32_t>(title.size());
    ar.Write(reinterpret_cast<const unsigned char*>(title.data()),
             static_cast<unsigned long>(title.size()));
    return B(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
  }
  // Writes the PDU alone, with no header, title or QVX flag.
  static B DocumentPdu(unsigned char action, unsigned long id, unsigned long param = 0) {
    CPDDocumentPDU pdu;
    pdu.SetAction(action);
    pdu.SetDocumentID(id).SetParam(param);
    CPDMemArchive ar;
    EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
    return B(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
  }
  // Keeps the order of the messages and drops their second value, which is the document id where a
  // test checks it.
  std::vector<int> UiCodes() const {
    std::vector<int> codes;
    for (const auto& m : app.GetUiMessages()) codes.push_back(m.first);
    return codes;
  }
  // A document of the application, in its list and shown.
  CPDDocument& Open(unsigned long id, bool active) {
    // The fixture owns the document through a pointer, so the reference returned stays good when
    // docs grows and after the application has closed the document.
    docs.push_back(std::make_unique<CPDDocument>());
    CPDDocument& d = *docs.back();
    d.SetDocID(id);
    // The animation test relies on this count: pages 0 to 2 exist and 3 is the first that does
    // not.
    d.SetPageCount(3);
    app.AddDocument(&d);
    if (active) CDvApp::SetActiveDoc({true, 0, 0, &d});
    return d;
  }

  platform::ManualClock clock;
  PDTempFolderScope tmp;
  CourseApp app;
  FakeEngine engine;
  std::vector<std::unique_ptr<CPDDocument>> docs;
  // Declared last and so destroyed first, since it is built on app and uses engine.
  std::unique_ptr<TestView> view;
};

// The fit follows the type: 1 for type 1 and 2 for type 2. With SetRovanta(true) type 2 gets 1 as
// well, while the whiteboard, type 3, has 2.
TEST_F(DvReceiveDocTest, ANewDocumentIsMadeFromItsHeaderAndTitled) {
  const struct {
    const char* what;
    unsigned long id;
    int type;
    std::string title;
    bool rovanta;
    const wchar_t* tab;
    int fit;
  } cases[] = {
      {"a titled presentation", 0x80000, 1, "Deck", false, L"Deck", 1},
      {"no title: the id in hexadecimal", 0x10, 2, "", false, L" 10 ", 2},
      {"a whiteboard", 0x30000, 3, "Board", true, L"Board", 2},
      {"a document under the newer design", 0x40000, 2, "Notes", true, L"Notes", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.SetRovanta(c.rovanta);
    EXPECT_EQ(Deliver(NewDocument(c.id, c.type, c.title)), 0);
    CPDDocument* doc = app.GetDocByDocID(c.id);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTabTitle(), std::wstring(c.tab));
    EXPECT_EQ(doc->GetAppType(), c.type);
    EXPECT_EQ(app.GetAppContext().GetFitToWindow(), c.fit);
    EXPECT_EQ(doc->GetZoomContext().GetFitToWindow(), c.fit);
    EXPECT_FALSE(doc->IsOpenedByMe());
    // The header's recorded state comes with the PDU.
    EXPECT_TRUE(doc->QvxIsDocHeaderRecorded());
  }
  // None was the one to show: no viewer messages.
  EXPECT_TRUE(app.GetUiMessages().empty());
}

TEST_F(DvReceiveDocTest, ANewDocumentTakesTheTitleTheUiKeptForIt) {
  RestoreDocTabTitle(0x80000, "Kept");
  RestoreDocTabTitle(0x90000, "Another's");
  EXPECT_EQ(Deliver(NewDocument(0x80000, 1, "Deck")), 0);
  CPDDocument* doc = app.GetDocByDocID(0x80000);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTabTitle(), std::wstring(L"Kept"));
  // Applied once: only the other document's title is still kept.
  ASSERT_EQ(g_aTabRenameStack.GetCount(), 1);
  EXPECT_EQ(g_aTabRenameStack[0]->GetData(), 0x90000u);
  // The stack is a global, so the title left in it has to go before another test runs.
  ClearTabRenameStack();
}

TEST_F(DvReceiveDocTest, OnlyTheOpenActiveDocumentIsShownWithMessages3And18) {
  // Set while no such document exists yet: the id is remembered, and the document is shown when
  // its PDU arrives.
  app.SetOpenActiveDocID(0x50000);
  Deliver(NewDocument(0x60000, 1, "Other"));
  EXPECT_TRUE(app.GetUiMessages().empty());
  Deliver(NewDocument(0x50000, 1, "Shown"));
  CPDDocument* shown = app.GetDocByDocID(0x50000);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(CDvApp::GetActiveDoc().document, shown);
  EXPECT_EQ(UiCodes(), (std::vector<int>{3, 18}));
  EXPECT_EQ(app.GetUiMessages()[0].second, 0x50000);
}

TEST_F(DvReceiveDocTest, ATitleCutShortOrAnUnreadableHeaderChangesNothing) {
  B full = NewDocument(0x80000, 1, "Deck");
  // The title claims 4 bytes; 2 are there: the document keeps no title.
  B cut(full.begin(), full.end() - 2);
  // The cut title and the cut header both return 0, so only the document list tells the two
  // outcomes apart.
  EXPECT_EQ(Deliver(cut), 0);
  ASSERT_NE(app.GetDocByDocID(0x80000), nullptr);
  EXPECT_EQ(app.GetDocByDocID(0x80000)->GetTabTitle(), std::wstring());
  // Cut inside the header: no document is made.
  B pdu = DocumentPdu(1, 0x30000, 1ul << 30);
  B inside = NewDocument(0x30000, 1, "");
  // The bare PDU is built for its length alone; six bytes more end within the header.
  inside.resize(pdu.size() + 6);
  EXPECT_EQ(Deliver(inside), 0);
  EXPECT_EQ(app.GetDocByDocID(0x30000), nullptr);
}

TEST_F(DvReceiveDocTest, CourseMaterialTakesTheTitleAndMakesNoSecondDocument) {
  CPDDocument course;
  app.course = &course;
  app.courseDoc = 0x70000;
  tagPDTime otherByte = kCourseTime;
  otherByte.bytes[4] = 0x0D;
  tagPDTime otherWord = kCourseTime;
  otherWord.value = 0x0D81;
  const struct {
    const char* what;
    const tagPDTime* time;
    bool course;
  } cases[] = {
      {"the marker", &kCourseTime, true},
      {"another fifth byte", &otherByte, false},
      {"another last word", &otherWord, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the case before, so that each case starts without a document 0x70000.
    app.RemoveDocument(&course);
    course.SetTabTitle(L"");
    // Both flags start opposite to what the marker case expects, so the PDU has to change each of
    // them.
    course.QvxSetDocHeaderRecordedFlag(0);
    course.QvxSetDocHeaderCapturedFlag(1);
    const unsigned short before = app.GetDocumentCount();
    EXPECT_EQ(Deliver(NewDocument(0x70000, 1, "Lesson", c.time), kServer), 0);
    if (c.course) {
      // Exactly one more: the course document was added and no second one was made beside it.
      EXPECT_EQ(app.GetDocumentCount(), before + 1);
      EXPECT_EQ(app.GetDocByDocID(0x70000), &course);
      EXPECT_EQ(course.GetTabTitle(), std::wstring(L"Lesson"));
      EXPECT_TRUE(course.QvxIsDocHeaderRecorded());
      EXPECT_FALSE(course.QvxIsDocHeaderCaptured());  // from the server
    } else {
      CPDDocument* made = app.GetDocByDocID(0x70000);
      ASSERT_NE(made, nullptr);
      EXPECT_NE(made, &course);
      EXPECT_EQ(made->GetTabTitle(), std::wstring(L"Lesson"));
      app.ClearCurrentDocument(0x70000, 1);
    }
  }
  // The course document is a local of this test and must leave the list before it is destroyed.
  app.RemoveDocument(&course);
}

TEST_F(DvReceiveDocTest, APresenterClosesADocumentOfType4AtOnce) {
  // This is the viewer's own role. The PDU is a replay in both halves of the test, so the sender
  // does not explain the difference.
  app.SetPresenter(true);
  Deliver(NewDocument(0x80000, 4, "Refused"));
  EXPECT_EQ(app.GetDocByDocID(0x80000), nullptr);
  // And says so to the session.
  ASSERT_EQ(engine.sent.size(), 1u);
  CPDDocumentPDU pdu;
  B sent = engine.sent[0].bytes;
  CPDMemArchive ar(sent.data(), static_cast<long>(sent.size()), 0);
  ASSERT_TRUE(pdu.SerializeFromArchive(ar));
  EXPECT_EQ(pdu.GetAction(), 2);
  EXPECT_EQ(pdu.GetDocumentID(), 0x80000u);
  // An attendee keeps it.
  app.SetPresenter(false);
  Deliver(NewDocument(0x90000, 4, "Kept"));
  EXPECT_NE(app.GetDocByDocID(0x90000), nullptr);
}

// The PDU size of 26 is 16 bytes of header, 1 of action, 4 of document id, 4 of parameter and 1 of
// version. The name follows outside that size, and only the parameter counts it.
TEST_F(DvReceiveDocTest, RenameReadsExactlyTheNameItsParameterCounts) {
  CPDDocument& doc = Open(7, false);
  doc.SetTabTitle(L"Old");
  // Header: version 7, size 16, application 0, type 2, PDU size 26; then
  // action 4, document 7, parameter (the name's byte count), version 0.
  const struct {
    const char* what;
    const char* bytes;
    const wchar_t* title;
  } cases[] = {
      {"five bytes", "07 10 00 02 1A000000 00000000 00000000 04 07000000 05000000 00 496E74726F",
       L"Intro"},
      {"three of five bytes",
       "07 10 00 02 1A000000 00000000 00000000 04 07000000 05000000 00 496E74", L"Intro"},
      {"none", "07 10 00 02 1A000000 00000000 00000000 04 07000000 00000000 00", L""},
  };
  // The cases run in order on one document. The second still shows "Intro" from the first, because
  // a name with 3 of its 5 bytes is not taken; a count of 0 is valid and empties the title.
  for (const auto& c : cases) {
    EXPECT_EQ(Deliver(Hex(c.bytes), kPresenter), 0) << c.what;
    EXPECT_EQ(doc.GetTabTitle(), std::wstring(c.title)) << c.what;
  }
}

TEST_F(DvReceiveDocTest, DeleteTakesEffectOnlyFromTheServerThePresenterOrAReplay) {
  const struct {
    const char* what;
    unsigned long sender;
    bool closed;
  } cases[] = {
      {"from the server", kServer, true}, {"from the presenter", kPresenter, true},
      {"replayed", kReplay, true},        {"from an attendee", kAttendee, false},
      {"this user's own", 77, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPDDocument& doc = Open(0xA0000, false);
    Deliver(DocumentPdu(2, 0xA0000), c.sender);
    EXPECT_EQ(app.GetDocByDocID(0xA0000) == nullptr, c.closed);
    // Runs in every case, including those where the PDU has already closed the document, so that
    // the next case can open the same id again.
    app.RemoveDocument(&doc);
  }
  // Id 0 closes the active document; one still opening is only marked.
  CPDDocument& active = Open(0xB0000, true);
  Deliver(DocumentPdu(2, 0), kServer);
  EXPECT_EQ(app.GetDocByDocID(0xB0000), nullptr);
  EXPECT_EQ(CDvApp::GetActiveDoc().document, nullptr);
  (void)active;
  CPDDocument& opening = Open(0xC0000, false);
  app.SetOpeningDocStatus(1);
  app.SetImportingDoc(&opening);
  Deliver(DocumentPdu(2, 0xC0000), kServer);
  EXPECT_EQ(app.GetDocByDocID(0xC0000), &opening);
  EXPECT_EQ(app.GetDeleteDocStatus(), 1);
}

// A replayed switch to the document shown replays the focus page's held
// steps (which loads the page) unless its parameter is 1.
TEST_F(DvReceiveDocTest, ASwitchWithParameterOneDoesNotReplayTheStep) {
  for (unsigned long param : {0ul, 1ul}) {
    SCOPED_TRACE(param);
    // Forgets the active document of the pass before; the ids differ too, 0x70000 and 0x70001.
    CDvApp::Reset();
    CPDDocument& doc = Open(0x70000 + param, true);
    doc.SetFocusPagePos(1);
    // No page is loaded yet, so a current page after the PDU can only come from the replayed step.
    ASSERT_EQ(doc.GetCurrentPage(), nullptr);
    Deliver(DocumentPdu(3, 0x70000 + param, param));
    EXPECT_EQ(doc.GetCurrentPage() != nullptr, param == 0);
    app.RemoveDocument(&doc);
  }
}

// 458752 in the expected calls is 0x70000. With the agenda shown or the document hidden, the view
// changes nothing on screen but still takes over the recorded flag; in a practice session it does
// not even do that.
TEST_F(DvReceiveDocTest, SwitchShowsTheDocumentUnlessTheViewerKeepsWhatItShows) {
  const struct {
    const char* what;
    bool agenda, practice, hidden, alreadyActive;
    std::vector<std::string> calls;
    bool synchronised;
  } cases[] = {
      {"a switch",
       false,
       false,
       false,
       false,
       {"SetCurrentDocumentByDocID 458752", "SwitchDocument 458752", "ResetComboxContent",
        "NotifyChangeDocPage 0 458752", "SetCurrentDocumentByDocID 458752"},
       true},
      {"already shown",
       false,
       false,
       false,
       true,
       {"ResetComboxContent", "SetCurrentDocumentByDocID 458752"},
       true},
      {"agenda shown", true, false, false, false, {}, true},
      {"practice session, not a panelist", false, true, false, false, {}, false},
      {"hidden document", false, false, true, false, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CDvApp::Reset();
    CPDDocument& doc = Open(0x70000, c.alreadyActive);
    app.SetAgendaState(c.agenda);
    app.SetPractiveSession(c.practice);
    doc.GetDocManager().SetVisible(c.hidden ? 0 : 1);
    // Cleared so that a recorded state seen afterwards must have come from this PDU.
    doc.QvxSetDocHeaderRecordedFlag(0);
    // Opening and setting up the document may have logged something; only what the switch causes
    // is compared.
    app.ClearCalls();
    app.ClearUiMessages();
    CPDDocumentPDU pdu;
    pdu.SetAction(3);
    pdu.SetDocumentID(0x70000).SetParam(1);
    pdu.SetQVXFlag(0x0102);
    CPDMemArchive ar;
    ASSERT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
    Deliver(B(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()), kServer);
    EXPECT_EQ(app.GetCalls(), c.calls);
    EXPECT_EQ(doc.QvxIsDocHeaderRecorded(), c.synchronised);
    // Each current document asks the UI to select its tab (internal code
    // 3); a switch says the document changed; the refreshed page combo
    // box: titles, slide information, the tool asked.
    std::vector<int> expected;
    // Derives the messages from the calls. A full switch gives 3, 18, 1005, 1003, 6018, 3, as
    // NotifyChangeDocPage adds none; a document already shown gives 1005, 1003, 6018, 3; the other
    // cases give an empty list.
    for (const std::string& call : c.calls) {
      // A match at position 0 makes this a prefix test, so the document id after the name does not
      // matter.
      if (call.rfind("SetCurrentDocumentByDocID", 0) == 0) expected.push_back(3);
      if (call.rfind("SwitchDocument", 0) == 0) expected.push_back(18);
      if (call == "ResetComboxContent") expected.insert(expected.end(), {1005, 1003, 6018});
    }
    EXPECT_EQ(UiCodes(), expected);
    app.RemoveDocument(&doc);
  }
  // A document not open yet is shown when it arrives.
  Deliver(DocumentPdu(3, 0xD0000), kServer);
  EXPECT_EQ(app.GetOpenActiveDocID(), 0xD0000u);
}

TEST_F(DvReceiveDocTest, AnimationEventsAndSettingsReachOnlyPagesOfOpenDocuments) {
  CPDDocument& doc = Open(7, false);
  doc.SetPresentationSettings(0);
  CPDDocumentSettingsPDU settings;
  settings.SetPDDocumentSettingsPDUStru(tagPDDocumentSettingsPDU{7, 3});
  CPDMemArchive s;
  ASSERT_TRUE(settings.SerializeToArchive(s, nullptr, 3));
  EXPECT_EQ(Deliver(B(s.GetBuffer(), s.GetBuffer() + s.GetArchiveSize())), 0);
  EXPECT_EQ(doc.IsShowAnimation(), 3);
  // A context event leaves the page's animation pending; pages 3 (the
  // page count) and beyond are not the document's.
  CPDAnimContext context;
  // 2 is the last page of three, 3 the first one past the end, and 0xFFFFFFFF the largest page
  // number the field holds. All three deliveries return 0, so the list of pending pages is what
  // shows the refusal.
  for (uint32_t page : {2u, 3u, 0xFFFFFFFFu}) {
    CPDAnimEventPDU event;
    event.SetPDAnimEventPDUStru(tagPDAnimEventPDU{134, page, 7, 0, 0});
    event.SetAnimContext(&context);
    CPDMemArchive ar;
    ASSERT_TRUE(event.SerializeToArchive(ar, nullptr, 3));
    EXPECT_EQ(Deliver(B(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize())), 0) << page;
  }
  EXPECT_EQ(doc.GetPendingAnimPages(), std::vector<uint32_t>{2});
}

TEST_F(DvReceiveDocTest, ThePresentersSyncControlReturnsWithTheLastListedAnswer) {
  CPDDocument& doc = Open(7, true);
  doc.SetPresenter(1);
  view->SetSync(true);
  // The list must be taken before the answers come in, as they are checked against it. It holds 2
  // of the 3 users in the roster, without the server.
  ASSERT_EQ(view->BackupCurrentUserIDList(), 2);  // the presenter and the attendee
  view->OnReceiveSyncEnd(999);                    // not listed
  EXPECT_TRUE(view->IsSync());
  view->OnReceiveSyncEnd(kAttendee);
  EXPECT_TRUE(view->IsSync());
  view->OnReceiveSyncEnd(kPresenter);
  EXPECT_FALSE(view->IsSync());
  // An attendee's control returns with every answer.
  doc.SetPresenter(0);
  // The last answer above ended the synchronisation, so it is started again. No new list is taken,
  // and a single answer ends it.
  view->SetSync(true);
  view->OnReceiveSyncEnd(kPresenter);
  EXPECT_FALSE(view->IsSync());
}

}  // namespace

// Received page, object-table and import PDUs: appended pages (counted,
// titled, their content asked for), switches (clamped, marked or not,
// following automatic advance), rotations, sharing-object tables and the
// pages an import still misses; and a small replayed meeting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/dvsrc/tests/dv_logging_app.h"
#include "documentshare/dvsrc/tests/dv_roster_helpers.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

using hmftest::Hex;
typedef std::vector<unsigned char> B;
constexpr unsigned long kSession = 0x55;
constexpr unsigned long kServer = 100;
constexpr unsigned long kPresenter = 200;
constexpr unsigned long kUser = 77;
constexpr unsigned long kReplay = 0xFFFFFFFF;
constexpr unsigned long kDoc = 0x30000;

// Notes the entities the view asks the engine for.
class RequestEngine : public FakeEngine {
 public:
  int ApeRequestSharedData(unsigned long, unsigned long id, IArmSharedDataSink*) override {
    requested.push_back(id);
    return 0;
  }
  std::vector<unsigned long> requested;
};

// Notes the pages a document announces to its views.
class PageLog : public CPDView {
 public:
  int OnDocNotify(unsigned long code, unsigned long param) override {
    if (code == 10014 && param != 0) {
      pages.push_back(reinterpret_cast<const tagPDBackgroundPage*>(param)->dwPage);
    }
    return 0;
  }
  std::vector<uint32_t> pages;
};

// Keeps the bytes of each page record the UI is handed, as the UI reads
// them: 12 bytes, the percentage at offset 8.
class RecordApp : public LoggingApp {
 public:
  void NotifyChangeDocPage(int kind, const void* record) override {
    if (record != nullptr) {
      const auto* bytes = static_cast<const unsigned char*>(record);
      records.emplace_back(bytes, bytes + 12);
    }
    LoggingApp::NotifyChangeDocPage(kind, record);
  }
  std::vector<std::vector<unsigned char>> records;
};

B LittleEndian32(unsigned long v) {
  return B{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
           static_cast<unsigned char>(v >> 24)};
}

B Bytes(CPDMemArchive& ar) { return B(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()); }

// A page PDU with the trailing data of an append: header, title, and
// (with content) the entity id.
B Append(unsigned long page, bool content, const std::string& title, uint32_t entity,
         uint8_t transitionFlags = 0) {
  CPDDocument source;
  CPDWbPageHeader header;
  header.SetPageNo(static_cast<unsigned short>(page));
  header.SetPageFrame(tagUPDRect16{0, 0, 12240, 15840});
  tagPDTransition t = header.GetPageTransition();
  t.byFlags = transitionFlags;
  header.SetPageTransition(t);
  CPDPagePDU pdu;
  pdu.SetAction(content ? 1 : 2);
  pdu.SetPageID(page).SetDocumentID(kDoc);
  CPDMemArchive ar;
  EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
  EXPECT_TRUE(header.SerializeToArchive(ar, source, 1));
  ar << static_cast<uint32_t>(title.size());
  ar.Write(reinterpret_cast<const unsigned char*>(title.data()),
           static_cast<unsigned long>(title.size()));
  if (content) ar << entity;
  return Bytes(ar);
}

B PagePdu(unsigned char action, unsigned long page, unsigned long param = 0,
          unsigned long doc = kDoc) {
  CPDPagePDU pdu;
  pdu.SetAction(action);
  pdu.SetPageID(page).SetDocumentID(doc).SetParam(param);
  CPDMemArchive ar;
  EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
  return Bytes(ar);
}

class DvReceivePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    view->ApeAttachConfirm(engine.attachHandle, 0, kUser);
    tagArmSessionResource resource{1, nullptr, 1, 0x1234};
    view->ApeEnrollConfirm(engine.attachHandle, 0, 1, &resource);
    dvtest::Entry joins(kSession, dvtest::Records({{kServer, 1}, {kPresenter, 2}}));
    view->ApeRosterChanged(1, 3, 1, 0, 0, &joins.roster);
    ASSERT_EQ(view->GetServerID(), kServer);
    engine.sent.clear();
    doc.SetDocID(kDoc);
    doc.AddView(&log);
    app.AddDocument(&doc);
  }
  void TearDown() override {
    doc.RemoveView(&log);
    app.RemoveDocument(&doc);
    view.reset();
    CDvApp::Reset();
    platform::RunLoop::ResetForTesting();
    CPDCrypto::ResetForTesting();
    CDvSessionCtrlContext::ResetForTesting();
  }
  int Deliver(const B& bytes, unsigned long sender = kReplay) {
    B copy = bytes;
    return view->DataIndication(2, copy.data(), static_cast<unsigned long>(copy.size()), sender);
  }
  int Items() const { return doc.GetPageOffsetItemCount(); }

  platform::ManualClock clock;
  PDTempFolderScope tmp;
  RecordApp app;
  RequestEngine engine;
  PageLog log;
  CPDDocument doc;
  std::unique_ptr<TestView> view;
};

TEST_F(DvReceivePageTest, AReplayedMeetingOpensItsDocumentAndTurnsToTheLastPage) {
  doc.SetDocID(1);  // out of the way of the replayed one
  app.SetOpenActiveDocID(kDoc);
  // The new document, as its presenter's client wrote it.
  CPDDocument source;
  source.SetDocID(kDoc);
  source.GetPDDocumentHeader()->SetDocAppType(1);
  CPDDocumentPDU announce;
  announce.SetAction(1);
  announce.SetDocumentID(kDoc).SetParam(1ul << 30);
  CPDMemArchive ar;
  ASSERT_TRUE(announce.SerializeToArchive(ar, nullptr, 3));
  ASSERT_TRUE(source.GetPDDocumentHeader()->SerializeToArchive(ar, source, 1));
  ar << static_cast<uint32_t>(4);
  ar.Write(reinterpret_cast<const unsigned char*>("Deck"), 4);
  ASSERT_EQ(Deliver(Bytes(ar)), 0);
  CPDDocument* shown = app.GetDocByDocID(kDoc);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetTabTitle(), std::wstring(L"Deck"));
  for (unsigned long page = 0; page < 5; ++page) {
    ASSERT_EQ(Deliver(Append(page, true, "", 0x100 + static_cast<uint32_t>(page))), 0) << page;
  }
  EXPECT_EQ(shown->GetPageCount(), 5u);
  EXPECT_EQ(engine.requested, (std::vector<unsigned long>{0x100, 0x101, 0x102, 0x103, 0x104}));
  for (unsigned short page = 0; page < 5; ++page) {
    ASSERT_NE(shown->GetPageOffsetItem(page), nullptr);
    EXPECT_EQ(shown->GetPageOffsetItem(page)->dwEntityID, 0x100u + page);
    EXPECT_EQ(shown->GetPageOffsetItem(page)->bReady, 0);  // its content is still to come
  }
  // A switch to page 7 of 5 shows the last page.
  CPDPagePDU turn;
  turn.SetAction(8);
  turn.SetPageID(7).SetDocumentID(kDoc).SetParam(1);
  CPDMemArchive t;
  ASSERT_TRUE(turn.SerializeToArchive(t, nullptr, 3));
  ASSERT_EQ(Deliver(Bytes(t)), 0);
  EXPECT_EQ(shown->GetCurrentPagePos(), 4);
  // Only the open-active document was shown with messages 3 and 18; the
  // turn then gave its slide information (1003).
  const std::vector<std::pair<int, long>> expected{{3, static_cast<long>(kDoc)},
                                                   {18, static_cast<long>(kDoc)},
                                                   {1003, static_cast<long>(kDoc)}};
  // (The viewer's own panel queries, ids from 6000, are not part of it.)
  std::vector<std::pair<int, long>> shownMessages;
  for (const auto& m : app.GetUiMessages()) {
    if (m.first < 6000) shownMessages.push_back(m);
  }
  EXPECT_EQ(shownMessages, expected);
  app.ClearCurrentDocument(kDoc, 1);
}

TEST_F(DvReceivePageTest, AppendsCountPagesByTheirSenderAndTheCourseMaterialFlag) {
  const struct {
    const char* what;
    bool content;
    unsigned long sender;
    unsigned long course;
    bool counted;
  } cases[] = {
      {"blank, from the presenter", false, kPresenter, 0, true},
      {"blank, from the server", false, kServer, 0, false},
      {"blank, from the server, course flag 4", false, kServer, 4, true},
      {"with content, from the server, course flag 4", true, kServer, 4, false},
      {"with content, replayed", true, kReplay, 0, true},
  };
  unsigned long page = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doc.SetCourseMaterialData(c.course);
    const unsigned long before = doc.GetPageCount();
    ASSERT_EQ(Deliver(Append(page, c.content, "", 0x300 + static_cast<uint32_t>(page)), c.sender),
              0);
    EXPECT_EQ(doc.GetPageCount(), before + (c.counted ? 1 : 0));
    ASSERT_NE(doc.GetPageOffsetItem(static_cast<long>(page)), nullptr);
    EXPECT_EQ(doc.GetPageOffsetItem(static_cast<long>(page))->dwEntityID,
              c.content ? 0x300u + page : 0u);
    ++page;
  }
  EXPECT_EQ(log.pages, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

TEST_F(DvReceivePageTest, TheFirstPageAsksForTheLargeObjectTable) {
  CPDComm::SetRemoteView(view.get());
  doc.SetOpenedByMe(0);
  ASSERT_EQ(Deliver(Append(1, true, "", 0x701)), 0);
  EXPECT_TRUE(engine.sent.empty());
  ASSERT_EQ(Deliver(Append(0, true, "", 0x700)), 0);
  // One node command to the server: header 07 08 00 22, 4 reserved bytes,
  // an empty node path, command 2 (public data), option 10 (ask), room 1
  // (parameters), data id = the document, no data and no added data.
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].destination, kServer);
  B expected = Hex("07080022 00000000 00000000 02000000 0A000000 01000000");
  const B id = LittleEndian32(doc.GetDocID());
  expected.insert(expected.end(), id.begin(), id.end());
  const B rest = Hex("00000000 00000000");
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(engine.sent[0].bytes, expected);
  // Not again once the table is there, nor for a document of this user's.
  engine.sent.clear();
  doc.SetOpenedByMe(1);
  ASSERT_EQ(Deliver(Append(0, true, "", 0x700)), 0);
  doc.SetOpenedByMe(0);
  doc.NewLargeObjectTableAvailable();
  ASSERT_EQ(Deliver(Append(0, true, "", 0x700)), 0);
  EXPECT_TRUE(engine.sent.empty());
}

TEST_F(DvReceivePageTest, AppendingThePageTwiceKeepsOneItemButAnnouncesBoth) {
  const unsigned long before = doc.GetPageCount();
  ASSERT_EQ(Deliver(Append(0, true, "", 0x500)), 0);
  ASSERT_EQ(Deliver(Append(0, true, "", 0x500)), 0);
  EXPECT_EQ(Items(), 1);
  // Replayed until its content arrives, the page still counts once.
  EXPECT_EQ(doc.GetPageCount(), before + 1);
  EXPECT_EQ(doc.GetAnnotationPageCount(), 2);
  EXPECT_EQ(log.pages, (std::vector<uint32_t>{0, 0}));
}

TEST_F(DvReceivePageTest, ATitleIsTakenByItsSizeAndACutTailChangesNothing) {
  doc.OnSetAppType(1);
  ASSERT_EQ(Deliver(Append(0, true, "Intro", 0x600)), 0);
  ASSERT_NE(doc.GetPageTitle(0), nullptr);
  EXPECT_EQ(std::wstring(doc.GetPageTitle(0)), L"Intro");
  EXPECT_EQ(doc.GetIsSlideName(), 1);

  // Size 10000: no title and no bytes taken for one; the entity id follows.
  B big = PagePdu(1, 1);
  {
    CPDDocument source;
    CPDWbPageHeader header;
    header.SetPageNo(1);
    CPDMemArchive ar;
    ASSERT_TRUE(header.SerializeToArchive(ar, source, 1));
    ar << static_cast<uint32_t>(10000) << static_cast<uint32_t>(0x601);
    const B tail = Bytes(ar);
    big.insert(big.end(), tail.begin(), tail.end());
  }
  ASSERT_EQ(Deliver(big), 0);
  EXPECT_EQ(doc.GetPageTitle(1), nullptr);
  ASSERT_NE(doc.GetPageOffsetItem(1), nullptr);
  EXPECT_EQ(doc.GetPageOffsetItem(1)->dwEntityID, 0x601u);

  // A title of 50 bytes with 3 there, or no title size at all: refused whole.
  const unsigned long count = doc.GetPageCount();
  B cut = Append(2, false, std::string(50, 'x'), 0);
  cut.resize(cut.size() - 47);
  EXPECT_EQ(Deliver(cut), -1);
  B bare = Append(2, false, "", 0);
  bare.resize(bare.size() - 4);
  EXPECT_EQ(Deliver(bare), -1);
  EXPECT_EQ(doc.GetPageCount(), count);
  EXPECT_EQ(Items(), 2);
  EXPECT_EQ(doc.GetPageTitle(2), nullptr);
  EXPECT_EQ(log.pages.size(), 2u);

  // In a presentation a slide whose transition has flag 0x10 is hidden.
  ASSERT_EQ(Deliver(Append(2, false, "", 0, 0x10)), 0);
  EXPECT_FALSE(doc.IsPageHidden(0));
  EXPECT_TRUE(doc.IsPageHidden(2));
}

TEST_F(DvReceivePageTest, SwitchesClampToTheDocumentAndMarkedOnesKeepTheAnimation) {
  doc.SetPageCount(5);
  CDvApp::SetActiveDoc({true, 0, 0, &doc});
  const struct {
    const char* what;
    unsigned long pages;
    unsigned long pageId;
    long shown;
    bool restarted;  // animation context cleared, automatic animation restarted
  } cases[] = {
      {"page 2", 5, 2, 2, true},
      {"page 7 of 5", 5, 7, 4, true},
      {"a document without pages", 0, 3, 0, true},
      {"marked page 3", 5, 0x80000003, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doc.SetPageCount(c.pages);
    app.ClearCalls();
    ASSERT_EQ(Deliver(PagePdu(8, c.pageId, 1)), 0);
    EXPECT_EQ(doc.GetCurrentPagePos(), c.shown);
    const bool restarted =
        !app.GetCalls().empty() && app.GetCalls().back() == "StartAutoAnimation 196608";
    EXPECT_EQ(restarted, c.restarted);
  }
  // A document that is not shown turns in the background (without an
  // advance dialog the viewer does not follow the presenter's switch).
  CDvApp::SetActiveDoc(CDvApp::ActiveDoc{});
  app.SetAdvancePageDlg(nullptr);
  doc.SetPageCount(5);
  doc.SetFocusPagePos(0);
  app.ClearCalls();
  ASSERT_EQ(Deliver(PagePdu(8, 0x80000002, 1)), 0);
  EXPECT_EQ(doc.GetFocusPagePos(), 2);
  EXPECT_EQ(app.GetCalls(), std::vector<std::string>{"NotifyChangeDocPage 0 196608"});
}

TEST_F(DvReceivePageTest, AMarkedSwitchFollowsAutomaticAdvanceToItsDocument) {
  doc.SetPageCount(5);
  CDvApp::CPDAdvancePageDlg dialog;
  const struct {
    const char* what;
    bool dialog;
    int type, attendee;
    bool advancedDoc, marked;
    bool follows;
  } cases[] = {
      {"no dialog", false, 0, 0, false, true, false},
      {"type 0", true, 0, 0, false, true, true},
      {"type 1, attendees do not advance", true, 1, 0, true, true, true},
      {"type 1, another document advances", true, 1, 1, false, true, true},
      {"type 1, this document advances", true, 1, 1, true, true, false},
      {"type 2", true, 2, 0, false, true, false},
      {"unmarked", true, 0, 0, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CDvApp::SetActiveDoc(CDvApp::ActiveDoc{});
    dialog.SetAttendeeAdvance(c.attendee);
    app.SetAdvancePageDlg(c.dialog ? &dialog : nullptr);
    app.SetAdvanceType(c.type);
    app.SetAdvanceDoc(c.advancedDoc ? &doc : nullptr);
    app.ClearCalls();
    app.ClearUiMessages();
    ASSERT_EQ(Deliver(PagePdu(8, (c.marked ? 0x80000000 : 0) | 1, 1)), 0);
    EXPECT_EQ(CDvApp::GetActiveDoc().document == &doc, c.follows);
    // The document's tab selected before and after the switch, and the
    // change told.
    std::vector<int> codes;
    for (const auto& m : app.GetUiMessages()) codes.push_back(m.first);
    const std::vector<int> told = c.follows ? std::vector<int>{3, 3, 18} : std::vector<int>();
    EXPECT_EQ(codes, told);
  }
}

TEST_F(DvReceivePageTest, TheUiIsToldTheSwitchedPageInTheRecordItReads) {
  doc.SetPageCount(5);
  CDvApp::SetActiveDoc({true, 0, 0, &doc});
  ASSERT_EQ(Deliver(PagePdu(8, 3, 1)), 0);
  ASSERT_EQ(app.records.size(), 1u);
  B record = app.records[0];
  // The document's id, page 3, then (after two bytes of padding) percent 0.
  B id_and_page = LittleEndian32(doc.GetDocID());
  id_and_page.push_back(3);
  id_and_page.push_back(0);
  const B percent = Hex("00000000");
  EXPECT_EQ(B(record.begin(), record.begin() + 6), id_and_page);
  EXPECT_EQ(B(record.begin() + 8, record.end()), percent);
}

TEST_F(DvReceivePageTest, ABlankPageThatIsNotSavedKeepsItsHeader) {
  ASSERT_EQ(Deliver(Append(0, false, "", 0)), 0);
  ASSERT_EQ(doc.GetImportingPage(), nullptr);  // saved
  // With the page file's chain broken, the next blank page is not saved
  // and stays the importing page. It is page 0 again, so no offset item
  // takes its header.
  const std::wstring& file = doc.GetTempZdfFileName();
  ASSERT_EQ(::truncate(std::string(file.begin(), file.end()).c_str(), 3), 0);
  ASSERT_EQ(Deliver(Append(0, false, "", 0)), 0);
  EXPECT_EQ(Items(), 1);
  CPDWbPage* importing = doc.GetImportingPage();
  ASSERT_NE(importing, nullptr);
  ASSERT_NE(importing->GetPDPageHeader(), nullptr);
  EXPECT_EQ(importing->GetPDPageHeader()->GetPageNo(), 0);
  EXPECT_EQ(importing->GetPDPageHeader()->GetPageFrame().right, 12240);
  // The next one replaces it, trying to save it first.
  ASSERT_EQ(Deliver(Append(1, false, "", 0)), 0);
  EXPECT_EQ(Items(), 2);
}

TEST_F(DvReceivePageTest, ARotationKeepsThePreviousDegreeForUndo) {
  for (unsigned long page = 0; page < 2; ++page) ASSERT_EQ(Deliver(Append(page, false, "", 0)), 0);
  ASSERT_EQ(doc.GetPageCount(), 2u);
  ASSERT_EQ(Deliver(PagePdu(11, 1, 90)), 0);
  EXPECT_EQ(doc.GetPageRotationDegreeByPageID(1), 90);
  ASSERT_EQ(Deliver(PagePdu(11, 1, 180)), 0);
  EXPECT_EQ(doc.GetPageRotationDegreeByPageID(1), 180);
  EXPECT_EQ(doc.GetUndoStack().GetCount(), 2);
  // A page past the document is not rotated and leaves no undo entry.
  ASSERT_EQ(Deliver(PagePdu(11, 9, 90)), 0);
  EXPECT_EQ(doc.GetUndoStack().GetCount(), 2);
}

TEST_F(DvReceivePageTest, ObjectTablesAskOnlyForTheBlocksNotKnown) {
  // Header: version 7, size 16, application 0, type 9, size 30; then page 0,
  // document 0x30000, parameter 0, two tables; the entries follow.
  const B two =
      Hex("07 10 00 09 1E000000 00000000 00000000 00000000 00000300 00000000 0200"
          " 0100 11000000 0200 22000000");
  ASSERT_EQ(Deliver(two), 0);
  EXPECT_EQ(engine.requested, (std::vector<unsigned long>{0x11, 0x22}));
  ASSERT_NE(doc.GetSharingObjectTableDataBlockItem(2), nullptr);
  EXPECT_EQ(doc.GetSharingObjectTableDataBlockItem(2)->dwEntityID, 0x22u);
  EXPECT_EQ(doc.GetSharingObjectTableDataBlockItem(2)->bReady, 0);
  // All known: nothing asked for.
  engine.requested.clear();
  ASSERT_EQ(Deliver(two), 0);
  EXPECT_TRUE(engine.requested.empty());
  EXPECT_EQ(doc.GetSharingObjectTableDataBlockItemCount(), 2);
  // Three announced, two there: refused, nothing added.
  const B short3 =
      Hex("07 10 00 09 1E000000 00000000 00000000 00000000 00000300 00000000 0300"
          " 0300 33000000 0400 44000000");
  EXPECT_EQ(Deliver(short3), -1);
  EXPECT_EQ(doc.GetSharingObjectTableDataBlockItemCount(), 2);
  EXPECT_TRUE(engine.requested.empty());
}

TEST_F(DvReceivePageTest, AnEndedImportAsksTheServerForThePagesItMisses) {
  doc.GetPDDocumentHeader()->SetPageCount(4);
  doc.AddPageOffsetItem(0);
  doc.AddPageOffsetItem(2);
  CPDBeginImportFilePdu begin;
  begin.SetDocumentID(kDoc);
  begin.SetFilename(L"a.ppt");
  CPDMemArchive b;
  ASSERT_TRUE(begin.SerializeToArchive(b, nullptr, 3));
  ASSERT_EQ(Deliver(Bytes(b)), 0);
  EXPECT_TRUE(doc.IsImporting());
  CPDEndImportFilePdu end;
  end.SetDocumentID(kDoc);
  CPDMemArchive e;
  ASSERT_TRUE(end.SerializeToArchive(e, nullptr, 3));
  ASSERT_EQ(Deliver(Bytes(e)), 0);
  EXPECT_FALSE(doc.IsImporting());
  ASSERT_EQ(engine.sent.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(engine.sent[i].destination, kServer) << i;
    CPDPagePDU pdu;
    B bytes = engine.sent[i].bytes;
    CPDMemArchive ar(bytes.data(), static_cast<long>(bytes.size()), 0);
    ASSERT_TRUE(pdu.SerializeFromArchive(ar));
    EXPECT_EQ(pdu.GetAction(), 9) << i;
    EXPECT_EQ(pdu.GetPageID(), i == 0 ? 1u : 3u) << i;
    EXPECT_EQ(pdu.GetParam(), kUser) << i;
  }
}

}  // namespace

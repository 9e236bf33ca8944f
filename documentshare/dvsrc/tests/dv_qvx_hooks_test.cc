// Recording hooks: flag words, kept rotations, the recorded-state notices
// and the plain records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

using hmftest::Hex;
typedef std::vector<unsigned char> B;
using Kept = KeepingRecorder::KeptPayload;
constexpr unsigned long kNone = CDvRemoteView::kNone;

// Adds document 5 with five pages to the view fixture's app. Tests drive the hooks on the view and
// then compare what the engine was sent with what the recorder kept.
class DvQvxHooksTest : public DvViewTest {
 protected:
  void SetUp() override {
    DvViewTest::SetUp();
    doc.SetDocID(5);
    doc.SetPageCount(5);
    for (unsigned short p = 0; p < 5; ++p) doc.AddPageOffsetItem(p);
    app.AddDocument(&doc);
  }
  // The document is taken out of the app before the base fixture is torn down, so that teardown
  // does not meet it.
  void TearDown() override {
    app.RemoveDocument(&doc);
    DvViewTest::TearDown();
  }
  // Header, then pages 0 to 4: 1 recorded, 0 not.
  std::string Recorded() {
    // Six characters, header first, so page p stands at position p + 1: "000100" means that only
    // page 2 is recorded.
    std::string s = doc.QvxIsDocHeaderRecorded() ? "1" : "0";
    for (unsigned long p = 0; p < 5; ++p) s += doc.QvxIsPageRecorded(p) ? "1" : "0";
    return s;
  }
  const std::vector<Kept>& Records() { return keeper.GetRecordedPayloads(); }

  PDTempFolderScope tmp;
  CPDDocument doc;
};

TEST_F(DvQvxHooksTest, FlagWordsMarkOnlyThePagesTheDocumentHas) {
  // As the rows show, 0x0100 selects the header, 0x0200 one page, 0x1000 a range and 0x2000 the
  // whole document, while low bit 1 marks as recorded and bit 0 as not recorded. The end of a
  // range is exclusive: 4354 is 0x1102, so with first 0 and end 3 it marks the header and pages 0,
  // 1 and 2.
  const struct {
    const char* what;
    bool startRecorded;
    unsigned long flag, page, first, end;
    const char* after;  // header, pages 0..4
  } cases[] = {
      {"header and pages 0 to 2", false, 4354, 0, 0, 3, "111100"},
      {"the whole document not recorded", true, 0x2001, 0, 0, 0, "000000"},
      {"the whole document recorded", false, 0x2002, 0, 0, 0, "111111"},
      {"a range past the page count", false, 0x1002, 0, 3, 0xFFFFFFFF, "000011"},
      {"a range ending below its start", false, 0x1002, 0, 4, 2, "000000"},
      {"one page", false, 0x0202, 2, 0, 0, "000100"},
      {"a page past the document", false, 0x0202, 7, 0, 0, "000000"},
      {"header not recorded (bit 1 clear, bit 0 set)", true, 0x0101, 0, 0, 0, "011111"},
      {"header recorded (neither bit)", false, 0x0100, 0, 0, 0, "100000"},
      {"flag 0", false, 0, 0, 0, 5, "000000"},
  };
  for (const auto& c : cases) {
    // Each row starts from a document marked uniformly, so a mark changed outside the selection
    // shows up. Clearing only the header of a recorded document must leave "011111".
    doc.QvxSetDocRecordedFlag(c.startRecorded ? 1 : 0);
    EXPECT_EQ(view->QVX2SynchoFlag(&doc, c.flag, c.page, c.first, c.end), 1) << c.what;
    EXPECT_EQ(Recorded(), c.after) << c.what;
  }
  // The result reports a missing document only; rows that mark nothing still answer 1.
  EXPECT_EQ(view->QVX2SynchoFlag(nullptr, 0x2002, 0, 0, 0), 0);

  // The PDU forms: the document PDU's current page, the page PDU's page id
  // without its top bit.
  doc.QvxSetDocRecordedFlag(0);
  CPDDocumentPDU document;
  document.SetQVXFlag(0x0202);
  document.SetQVXCurPageID(1);
  view->QVX2SynchoFlag(&doc, document);
  CPDPagePDU page;
  page.SetQVXFlag(0x0202);
  // Without its top bit 0x80000003 is page 3. The marks are not reset between the two calls, so
  // page 1 from the document PDU and page 3 from this one both stand in "001010".
  page.SetPageID(0x80000003);
  view->QVX2SynchoFlag(&doc, page);
  EXPECT_EQ(Recorded(), "001010");
}

TEST_F(DvQvxHooksTest, RotationsWhilePausedAreKeptOnePerPageAndRecordedOnResume) {
  Connect();
  CDvApp& a = app;
  // The role matters on resume: the next test shows that the kept rotations stay in the queue
  // without it.
  a.SetPresenter(true);
  CPDDocument closed;
  closed.SetDocID(6);
  a.AddDocument(&closed);
  KeepingRecorder* recorder = &keeper;
  // Paused: the host's pause command stops recording and sets the flag.
  recorder->SetRecording(false);
  recorder->SetPause(true);
  view->OnPageRotation(5, 2, 90, 7);
  view->OnPageRotation(6, 1, 270, 0);
  // Same document and page as the first call, so it replaces that entry and does not add one; the
  // two calls around it are for other pages.
  view->OnPageRotation(5, 2, 180, 9);
  view->OnPageRotation(5, 3, 90, 0);
  // Every rotation is sent; nothing is recorded while paused.
  ASSERT_EQ(engine.sent.size(), 4u);
  EXPECT_TRUE(Records().empty());
  // The merged rotation moved behind the other document's.
  ASSERT_EQ(view->GetCachedPDUMgr().GetCount(), 3u);
  // Four calls leave three entries: page 1 of document 6, then the merged page 2 of document 5,
  // then its page 3. The merged entry gives up its first place and takes that of its latest
  // rotation.
  const tagPDCachedPDUItem& merged = view->GetCachedPDUMgr().GetAt(1);
  EXPECT_EQ(merged.dwDocID, 5u);
  EXPECT_EQ(merged.wPageID, 2);
  EXPECT_EQ(merged.wValue1, 180);  // the later degree
  EXPECT_EQ(merged.wValue2, 7);    // the earlier second value

  // Closed while its rotation is still queued, so the resume below meets an entry whose document
  // is gone.
  a.RemoveDocument(&closed);
  // The recorder has to be running again before QVX2StartRecord is called, because the kept
  // rotations are recorded during that call.
  recorder->SetPause(false);
  recorder->SetRecording(true);
  EXPECT_EQ(view->QVX2StartRecord(), 1);
  ASSERT_EQ(Records().size(), 2u);
  const Kept& r = Records()[0];
  EXPECT_EQ(r.eventType, 11);
  EXPECT_EQ(r.type, PD_PDU_TYPE_PAGE);
  EXPECT_EQ(r.docId, 5u);
  EXPECT_EQ(r.pageId, 2u);
  // The degree travels as the object id and the second value as the first parameter of the record.
  EXPECT_EQ(r.objId, 180u);
  EXPECT_EQ(r.param1, 7u);
  // The record is the page PDU the third rotation sent.
  EXPECT_EQ(r.bytes, engine.sent[2].bytes);
  EXPECT_EQ(Records()[1].pageId, 3u);
  EXPECT_EQ(view->GetCachedPDUMgr().GetCount(), 0u);  // the closed document's one is dropped

  // While recording a rotation is recorded at once, as sent.
  view->OnPageRotation(5, 4, 90, 3);
  ASSERT_EQ(Records().size(), 3u);
  EXPECT_EQ(Records()[2].bytes, engine.sent.back().bytes);
  EXPECT_EQ(Records()[2].objId, 90u);
  EXPECT_EQ(Records()[2].param1, 3u);
  // Nothing is queued while recording runs, so a later resume cannot record this rotation twice.
  EXPECT_EQ(view->GetCachedPDUMgr().GetCount(), 0u);
}

TEST_F(DvQvxHooksTest, ResumingKeepsRotationsWhenNotThePresenter) {
  Connect();
  KeepingRecorder* recorder = &keeper;
  // Paused: the host's pause command stops recording and sets the flag.
  recorder->SetRecording(false);
  recorder->SetPause(true);
  view->OnPageRotation(5, 2, 90, 0);
  recorder->SetPause(false);
  recorder->SetRecording(true);
  EXPECT_EQ(view->QVX2StartRecord(), 1);
  EXPECT_TRUE(Records().empty());
  // The resume still answers 1, but the entry is neither recorded nor dropped.
  EXPECT_EQ(view->GetCachedPDUMgr().GetCount(), 1u);
}

TEST_F(DvQvxHooksTest, RecordedStateNoticesGoToEverybodyUnrecorded) {
  Connect();
  // Recording is on so that the empty record list below proves something: the notices bypass the
  // recorder although it would take them.
  keeper.SetRecording(true);
  EXPECT_EQ(view->QVX2SynchoRecdInfoToAll(5, 3), 1);
  EXPECT_EQ(view->QVX2SynchoOnePageRecdInfoToAll(5, 4), 1);
  EXPECT_TRUE(Records().empty());
  ASSERT_EQ(engine.sent.size(), 2u);
  const struct {
    unsigned long type, page, flag, param0, param1;
  } expected[] = {{1, 0xFFFFFFFF, 4354, 0, 3}, {256, 4, 770, 0, 0}};
  // 4354 is 0x1102, header and range, and its parameters 0 and 3 are the start and exclusive end:
  // pages 0 to 2 of a count of 3. 770 is 0x0302, header and one page, so that notice names page 4
  // and leaves the parameters 0.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(engine.sent[i].priority, 2);
    EXPECT_EQ(engine.sent[i].destination, kChannel);
    B bytes = engine.sent[i].bytes;
    CPDMemArchive ar(bytes.data(), static_cast<long>(bytes.size()), 0);
    CPDQvxInfo info;
    ASSERT_TRUE(info.SerializeFromArchive(ar)) << i;
    EXPECT_EQ(info.GetType(), expected[i].type) << i;
    EXPECT_EQ(info.GetDocID(), 5u) << i;
    EXPECT_EQ(info.GetPageID(), expected[i].page) << i;
    EXPECT_EQ(info.GetFlag(), expected[i].flag) << i;
    EXPECT_EQ(info.GetParam0(), expected[i].param0) << i;
    EXPECT_EQ(info.GetParam1(), expected[i].param1) << i;
  }
}

TEST_F(DvQvxHooksTest, ClearedDrawingsAndZoomAreRecordedOnly) {
  Connect();
  // The two idle answers differ: 0 for a document while not recording, 1 for no document at all.
  EXPECT_EQ(view->QVX2OnClearDrawing(&doc), 0);  // not recording
  EXPECT_EQ(view->QVX2OnClearDrawing(nullptr), 1);
  keeper.SetRecording(true);
  EXPECT_EQ(view->QVX2OnClearDrawing(&doc), 1);
  ASSERT_EQ(Records().size(), 5u);
  // Clearing a document is recorded page by page, in page order, so five pages give five records.
  for (unsigned long p = 0; p < 5; ++p) {
    EXPECT_EQ(Records()[p].eventType, 7);
    EXPECT_EQ(Records()[p].type, PD_PDU_TYPE_ANNOTATION);
    EXPECT_EQ(Records()[p].docId, 5u);
    EXPECT_EQ(Records()[p].pageId, p);
  }
  float zoom = 1.5f;
  EXPECT_EQ(view->QVX2OnChangeCurrentZoom(zoom), 1);
  ASSERT_EQ(Records().size(), 6u);
  const Kept& z = Records()[5];
  EXPECT_EQ(z.eventType, 255);
  EXPECT_EQ(z.type, PD_PDU_TYPE_VIEW);
  // A zoom change belongs to no document or page, so both ids are all ones.
  EXPECT_EQ(z.docId, 0xFFFFFFFFu);
  EXPECT_EQ(z.pageId, 0xFFFFFFFFu);
  // After the PDU: 0, 0 and the zoom as a 32-bit float (1.5 = 0x3FC00000).
  ASSERT_GE(z.bytes.size(), 12u);
  // Little-endian order turns 0x3FC00000 into the bytes 00 00 C0 3F; the two zero words come
  // before it.
  EXPECT_EQ(B(z.bytes.end() - 12, z.bytes.end()), Hex("00000000 00000000 0000C03F"));
  EXPECT_TRUE(engine.sent.empty());  // nothing went to the session
}

}  // namespace

namespace {

TEST_F(DvQvxHooksTest, DocumentAndPageSwitchRecordsByDocumentKind) {
  doc.OnSetAppType(3);  // document 5: a whiteboard
  CPDDocument plan, info, quick;
  plan.SetDocID(7);
  plan.SetTabTitle(L"Plan");
  plan.SetPageCount(4);
  plan.AddPageTitle(1, L"Intro");
  // A title made of blanks counts as none, so page 2 gets the generated text.
  plan.AddPageTitle(2, L"  ");
  info.SetDocID(CDvRemoteView::kInfoDocID);
  info.SetTabTitle(L"Info");
  quick.SetDocID(CDvRemoteView::kQuickStartDocID);
  quick.SetTabTitle(L"Quick");
  for (CPDDocument* d : {&plan, &info, &quick}) app.AddDocument(d);
  keeper.SetRecording(true);
  // The event depends on the kind of document and on whether a contents entry is wanted. A switch
  // to document 7 gives 20 with an entry and 129 without; a page switch gives 23 or 131. The
  // information document takes the numbers without an entry even when one is asked for. A
  // whiteboard's text is its id, and generated page texts count from one, so page index 4 reads "
  // page 5".
  const struct {
    const char* what;
    std::function<int()> call;
    int event;
    unsigned long docId, pageId;
    const char* toc;
  } cases[] = {
      {"whiteboard closed", [&] { return view->QVX2OnDelDocument(5); }, 32, 5, kNone, "5"},
      {"document closed", [&] { return view->QVX2OnDelDocument(7); }, 19, 7, kNone, "Plan"},
      {"unknown document closed", [&] { return view->QVX2OnDelDocument(9); }, 19, 9, kNone, ""},
      {"switch to a whiteboard", [&] { return view->QVX2OnSwitchDocument(5, 0, 1); }, 33, 5, kNone,
       "5"},
      {"switch to a document", [&] { return view->QVX2OnSwitchDocument(7, 0, 1); }, 20, 7, kNone,
       "Plan"},
      {"switch without an entry", [&] { return view->QVX2OnSwitchDocument(7, 0, 0); }, 129, 7,
       kNone, "Plan"},
      {"switch to the information document",
       [&] { return view->QVX2OnSwitchDocument(CDvRemoteView::kInfoDocID, 0, 1); }, 129,
       CDvRemoteView::kInfoDocID, kNone, "Info"},
      {"switch to the quick-start document",
       [&] { return view->QVX2OnSwitchDocument(CDvRemoteView::kQuickStartDocID, 0, 1); }, 129,
       CDvRemoteView::kQuickStartDocID, kNone, " Information"},
      {"page without a title", [&] { return view->QVX2OnSwitchPage(7, 4, 0, 1); }, 23, 7, 4,
       " page 5"},
      {"page with a title", [&] { return view->QVX2OnSwitchPage(7, 1, 0, 1); }, 23, 7, 1, "Intro"},
      {"page titled with blanks", [&] { return view->QVX2OnSwitchPage(7, 2, 0, 0); }, 131, 7, 2,
       " page 3"},
      {"page of the information document",
       [&] { return view->QVX2OnSwitchPage(CDvRemoteView::kInfoDocID, 0, 0, 1); }, 131,
       CDvRemoteView::kInfoDocID, 0, " page 1"},
      // A document without a tab title gives its pages no entry text.
      {"page of an untitled whiteboard", [&] { return view->QVX2OnSwitchPage(5, 0, 0, 1); }, 23, 5,
       0, ""},
  };
  for (const auto& c : cases) {
    const size_t before = Records().size();
    EXPECT_EQ(c.call(), 1) << c.what;
    // Exactly one record for each call. The row order matters as well, since a record is picked by
    // its position after the loop.
    ASSERT_EQ(Records().size(), before + 1) << c.what;
    const Kept& r = Records().back();
    EXPECT_EQ(r.eventType, c.event) << c.what;
    EXPECT_EQ(r.docId, c.docId) << c.what;
    EXPECT_EQ(r.pageId, c.pageId) << c.what;
    EXPECT_EQ(r.toc, c.toc) << c.what;
    EXPECT_EQ(r.target, 0u) << c.what;
  }
  // Document PDU action 3 (switch) with parameter 1, as the player reads it.
  CPDDocumentPDU sw;
  // Record 3 is the fourth row, the switch to whiteboard 5.
  B bytes = Records()[3].bytes;
  CPDMemArchive ar(bytes.data(), static_cast<long>(bytes.size()), 0);
  ASSERT_TRUE(sw.SerializeFromArchive(ar));
  EXPECT_EQ(sw.GetAction(), 3);
  EXPECT_EQ(sw.GetDocumentID(), 5u);
  EXPECT_EQ(sw.GetParam(), 1u);

  keeper.SetRecording(false);
  const size_t before = Records().size();
  // While not recording, a page switch answers 0 but the two document calls answer 1; none of them
  // adds a record.
  EXPECT_EQ(view->QVX2OnSwitchPage(7, 1, 0, 1), 0);
  EXPECT_EQ(view->QVX2OnSwitchDocument(7, 0, 1), 1);
  EXPECT_EQ(view->QVX2OnDelDocument(7), 1);
  EXPECT_EQ(Records().size(), before);
  // These three are locals of the test while the app belongs to the fixture, so they are taken out
  // before they go out of scope.
  for (CPDDocument* d : {&plan, &info, &quick}) app.RemoveDocument(d);
}

}  // namespace

namespace {

TEST_F(DvQvxHooksTest, NewDocumentHeaderIsRecordedOnceWithItsEntry) {
  keeper.SetRecording(true);
  struct Case {
    const char* what;
    unsigned long id;
    int appType;     // the document's
    int headerType;  // the header's, which decides
    const wchar_t* title;
    unsigned char tocInfo;
    int event;
    const char* toc;
    bool agenda = false;
  };
  // A wanted contents entry gives 16 for a whiteboard, 17 for a presentation and 18 for other
  // documents; without one the rows expect 159 for a whiteboard and 128 for another document. The
  // information document gets 128 although it asks for an entry. In "whiteboard by its header" the
  // document says 2 and the header 3, and the result is 16 with the id "4" as text, not the title.
  const Case cases[] = {
      {"whiteboard", 5, 3, 3, L"", 1, 16, "5"},
      {"whiteboard without an entry", 6, 3, 3, L"", 0, 159, "6"},
      {"whiteboard by its header", 4, 2, 3, L"Board", 1, 16, "4"},
      {"presentation by its header", 7, 0, 1, L"Deck", 1, 17, "Deck"},
      {"other document", 8, 2, 2, L"Deck", 1, 18, "Deck"},
      {"other document without an entry", 9, 2, 2, L"Deck", 0, 128, "Deck"},
      {"information document", CDvRemoteView::kInfoDocID, 1, 1, L"Info", 1, 128, "Info"},
      {"untitled", 10, 2, 2, L"", 1, 18, "Document"},
      {"untitled agenda", 0x0FF10000, 2, 2, L"", 1, 18, "Agenda:Document", true},
  };
  for (const Case& c : cases) {
    // A new document for each row, because the recorded mark sits on the document and would
    // suppress the next row's record.
    CPDDocument d;
    d.SetDocID(c.id);
    d.OnSetAppType(c.appType);
    // Untitled rows leave the tab title unset, which is what brings up the default text
    // "Document".
    if (!std::wstring(c.title).empty()) d.SetTabTitle(c.title);
    if (c.agenda) d.GetDocManager().SetAgendaDoc(1);
    {
      auto* header = new CPDDocumentHeader();
      header->SetDocAppType(static_cast<uint8_t>(c.headerType));
      d.SetPDDocumentHeader(header);
    }
    const size_t before = Records().size();
    EXPECT_TRUE(view->QVX2OnNewDocument(&d, c.tocInfo)) << c.what;
    ASSERT_EQ(Records().size(), before + 1) << c.what;
    const Kept& r = Records().back();
    EXPECT_EQ(r.eventType, c.event) << c.what;
    EXPECT_EQ(r.type, PD_PDU_TYPE_DOCUMENT) << c.what;
    EXPECT_EQ(r.docId, c.id) << c.what;
    EXPECT_EQ(r.pageId, kNone) << c.what;
    EXPECT_EQ(r.toc, c.toc) << c.what;
    EXPECT_TRUE(d.QvxIsDocHeaderRecorded()) << c.what;
    if (std::wstring(c.title) != L"Board") {
      // The tab title closes the record: its length and UTF-8 bytes, or length 0.
      const B tail = std::wstring(c.title).empty() ? Hex("00000000") : Hex("04000000 4465636B");
      if (std::wstring(c.title) == L"Info") continue;
      ASSERT_GE(r.bytes.size(), tail.size());
      EXPECT_EQ(B(r.bytes.end() - static_cast<long>(tail.size()), r.bytes.end()), tail) << c.what;
    }
    // Recorded once only.
    EXPECT_TRUE(view->QVX2OnNewDocument(&d, c.tocInfo));
    EXPECT_EQ(Records().size(), before + 1) << c.what;
  }
  // An untitled document shows the default title afterwards.
  CPDDocument untitled;
  untitled.SetDocID(11);
  untitled.SetPDDocumentHeader(new CPDDocumentHeader());
  view->QVX2OnNewDocument(&untitled, 1);
  EXPECT_EQ(untitled.GetTabTitle().toUTF8(), "Document");

  EXPECT_FALSE(view->QVX2OnNewDocument(nullptr, 1));
  keeper.SetRecording(false);
  CPDDocument quiet;
  quiet.SetDocID(12);
  const size_t before = Records().size();
  // Answers true without recording, and leaves the header unmarked so that the document does not
  // pass for recorded.
  EXPECT_TRUE(view->QVX2OnNewDocument(&quiet, 1));
  EXPECT_EQ(Records().size(), before);
  EXPECT_FALSE(quiet.QvxIsDocHeaderRecorded());
}

}  // namespace

namespace {

TEST_F(DvQvxHooksTest, AnnotationPageIsRecordedObjectByObject) {
  keeper.SetRecording(true);
  EXPECT_EQ(view->QVX2OnAnnotPage(&doc, 0), 0);  // no annotations yet
  EXPECT_EQ(view->QVX2OnAnnotPage(nullptr, 0), 0);
  PDAnnotRegisterKinds();
  CPDAnnotationPage::ResetCountersForTesting();
  doc.AddAnnotationPage(new CPDAnnotationPage(&doc, 1));
  // An annotation page without objects counts like a missing one: the answer is 0 and nothing is
  // recorded.
  EXPECT_EQ(view->QVX2OnAnnotPage(&doc, 1), 0);  // blank
  // AddAnnotationObject takes no page number, so the current position is set first; both records
  // below name page 1.
  doc.SetCurrentPagePos(1);
  // Marks of another participant keep the ids they came with.
  auto* line = new CPDAnnotLine();
  line->SetNodeID(9);
  line->SetObjectID(0x80040001);
  ASSERT_NE(doc.AddAnnotationObject(line), 0u);
  auto* pointer = new CPDPointer();
  pointer->SetNodeID(9);
  pointer->SetObjectID(0x80040002);
  ASSERT_NE(doc.AddAnnotationObject(pointer), 0u);
  // The page's tables are walked (pointers live beside them); a pointer
  // object goes through the same record as a pointer PDU.
  EXPECT_EQ(view->QVX2OnAnnotPage(&doc, 1), 1);
  // The page holds a line and a pointer, but the walk records the line alone.
  ASSERT_EQ(Records().size(), 1u);
  // The values are the page 1, the priority 3, the object and the document id 5, and the loop
  // below finds them again in the second record.
  CDvRemoteView::tagNS_OBJCREATE own{1, 3, pointer, 5};
  EXPECT_EQ(view->QVX2RecordAnnotObject(own), 1);
  ASSERT_EQ(Records().size(), 2u);
  // Each record: the object's PDU (annotation 6, pointer 11) with the object's record behind it.
  const struct {
    int event;
    unsigned char type;
    short priority;
    CPDIDObject* object;
  } expected[] = {{6, PD_PDU_TYPE_ANNOTATION, 2, line}, {11, PD_PDU_TYPE_POINTER, 3, pointer}};
  for (size_t i = 0; i < 2; ++i) {
    const Kept& r = Records()[i];
    EXPECT_EQ(r.eventType, expected[i].event) << i;
    EXPECT_EQ(r.type, expected[i].type) << i;
    EXPECT_EQ(r.priority, expected[i].priority) << i;
    EXPECT_EQ(r.docId, 5u) << i;
    EXPECT_EQ(r.pageId, 1u) << i;
    // The object is serialized afresh and compared with the end of the record. The record must be
    // strictly longer, because the PDU's own fields come before the object.
    CPDMemArchive object;
    ASSERT_TRUE(expected[i].object->SerializeToArchive(object, 1));
    const B tail(object.GetBuffer(), object.GetBuffer() + object.GetArchiveSize());
    ASSERT_GT(r.bytes.size(), tail.size());
    EXPECT_EQ(B(r.bytes.end() - static_cast<long>(tail.size()), r.bytes.end()), tail) << i;
  }
  CDvRemoteView::tagNS_OBJCREATE none{1, 2, nullptr, 5};
  // A request without an object is refused with 0 and not recorded as an empty one.
  EXPECT_EQ(view->QVX2RecordAnnotObject(none), 0);
}

}  // namespace

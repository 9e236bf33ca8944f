// A new page: the sender of notification 10014 (sharing-object tables,
// content block, page and annotation PDUs, what is recorded by recorder
// mode) and the recording hook that writes a page into a recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

using hmftest::Hex;
typedef std::vector<unsigned char> B;
using Kept = KeepingRecorder::KeptPayload;
constexpr unsigned long kNone = CDvRemoteView::kNone;
constexpr unsigned long kDoc = 7;

// Hands out entity ids as scripted and notes every block sent.
class HandleEngine : public FakeEngine {
 public:
  int AllocHandle(unsigned long* id) override {
    ++allocations;
    const auto [result, value] =
        answers.empty() ? std::pair<int, unsigned long>{0, next++} : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    if (result == 0) *id = value;
    return result;
  }
  int ApeSendSharedData(unsigned long, unsigned long id, unsigned long,
                        unsigned long group) override {
    blocks.emplace_back(id, group);
    return 0;
  }
  std::vector<std::pair<int, unsigned long>> answers;  // (result, id), first to last
  unsigned long next = 0x501;                          // then these, counting up
  int allocations = 0;
  std::vector<std::pair<unsigned long, unsigned long>> blocks;  // (entity, group)
};

class DvNewPageTest : public DvViewTest {
 protected:
  static void SetUpTestSuite() { PDPageRegisterKinds(); }
  void SetUp() override {
    DvViewTest::SetUp();
    Connect(&handles);
    handles.sent.clear();
    doc.SetDocID(kDoc);
    app.AddDocument(&doc);
    app.SetPresenter(true);
    recorder().SetRecording(true);
    recorder().SetMode(0);
  }
  void TearDown() override {
    app.RemoveDocument(&doc);
    if (last != nullptr) app.RemoveDocument(last);
    DvViewTest::TearDown();
  }
  // Appends a page to the page file: with a content block of its own or
  // none, referring to the given sharing-object tables.
  void AddPage(bool content = true, std::vector<unsigned short> tables = {}) {
    AddPageTo(doc, content, std::move(tables));
  }
  static void AddPageTo(CPDDocument& d, bool content = true,
                        std::vector<unsigned short> tables = {}) {
    CPDWbPage* page = d.NewPage();
    page->SetModifiedFlag(1);
    CPDWbPageHeader* header = page->GetPDPageHeader();
    ASSERT_NE(header, nullptr);
    for (unsigned short t : tables) header->AddRefSharingObjectTableID(t);
    // A page's content block holds its objects; without any it has none.
    if (content) {
      auto* group = new CPDShapeGroup();
      group->SetPDDocument(&d);
      ASSERT_NE(page->AddObject(group, PDOBJSET_SHAPE_GROUP, 0), 0u);
    }
    ASSERT_TRUE(d.SaveImportingPage());
  }
  // Puts a fresh document of the same id with two pages in place of doc.
  CPDDocument& FreshDocument() {
    fresh = std::make_unique<CPDDocument>();
    fresh->SetDocID(kDoc);
    app.RemoveDocument(&doc);
    if (last != nullptr) app.RemoveDocument(last);
    app.AddDocument(fresh.get());
    last = fresh.get();
    AddPageTo(*fresh);
    AddPageTo(*fresh);
    return *fresh;
  }
  std::wstring Path(const char* name) { return PDUTF16String(tmp.Base() + "/" + name, 1); }
  // An empty sharing-object table of that id, stored by the document.
  void AddTable(unsigned short id) {
    auto* t = new CPDObjectTable(&doc);
    t->SetObjectSet(PDOBJSET_SHARING);
    t->SetObjectTableID(id);
    ASSERT_TRUE(doc.SetRefSharingObjectTable(t));
  }
  void Notify(unsigned long page) {
    tagPDBackgroundPage record{static_cast<uint32_t>(kDoc), static_cast<uint32_t>(page)};
    EXPECT_EQ(view->OnDocNotify(10014, reinterpret_cast<unsigned long>(&record)), 1);
  }
  KeepingRecorder& recorder() { return keeper; }
  const std::vector<Kept>& Records() { return recorder().GetRecordedPayloads(); }
  std::vector<int> Events() {
    std::vector<int> events;
    for (const Kept& r : Records()) events.push_back(r.eventType);
    return events;
  }
  // The PDUs that reached the engine, by type.
  std::vector<B> Sent(unsigned char type) {
    std::vector<B> out;
    for (const auto& s : handles.sent) {
      if (s.bytes.size() > 3 && s.bytes[3] == type) out.push_back(s.bytes);
    }
    return out;
  }
  template <class T>
  static void Read(B bytes, T& pdu) {
    CPDMemArchive ar(bytes.data(), static_cast<long>(bytes.size()), 0);
    EXPECT_TRUE(pdu.SerializeFromArchive(ar));
  }
  static B Tail(const B& bytes, size_t n) {
    return bytes.size() < n ? B() : B(bytes.end() - static_cast<long>(n), bytes.end());
  }

  HandleEngine handles;
  PDTempFolderScope tmp;
  CPDDocument doc;
  std::unique_ptr<CPDDocument> fresh;
  CPDDocument* last = nullptr;
};

TEST_F(DvNewPageTest, ANewPageUploadsItsContentAndCarriesHeaderTitleAndEntityId) {
  AddPage();
  AddPage();
  doc.SetIsSlideName(1);
  doc.AddPageTitle(1, L"Intro");
  recorder().SetMode(CPDQvxRecord::kModeWholeDocuments);
  Notify(1);

  ASSERT_EQ(handles.allocations, 1);
  // The content block went to the engine under its new id, grouped by document.
  ASSERT_EQ(handles.blocks.size(), 1u);
  EXPECT_EQ(handles.blocks[0], (std::pair<unsigned long, unsigned long>{0x501, kDoc}));
  const std::vector<B> pages = Sent(PD_PDU_TYPE_PAGE);
  ASSERT_EQ(pages.size(), 1u);
  CPDPagePDU pdu;
  Read(pages[0], pdu);
  EXPECT_EQ(pdu.GetAction(), 1);
  EXPECT_EQ(pdu.GetPageID(), 1u);
  EXPECT_EQ(pdu.GetDocumentID(), kDoc);
  EXPECT_EQ(pdu.GetQVXFlag(), 514);
  // Behind the page header: the title's length and bytes, then the entity id.
  EXPECT_EQ(Tail(pages[0], 13), Hex("05000000 496E74726F 01050000"));
  std::unique_ptr<CPDWbPageHeader> header(doc.LoadPageHeader(1));
  EXPECT_EQ(pdu.GetPageWidth(), header->GetPageWidth());
  EXPECT_EQ(pdu.GetPageHeight(), header->GetPageHeight());
  const tagPDPageOffsetItem* item = doc.GetPageOffsetItem(1);
  EXPECT_EQ(item->dwEntityID, 0x501u);
  EXPECT_EQ(item->bReady, 1);

  // Recorded with the bytes sent: event 21, the entity id as second extra
  // parameter, the title as table-of-contents text.
  ASSERT_EQ(Events(), std::vector<int>{21});
  const Kept& r = Records()[0];
  EXPECT_EQ(r.bytes, pages[0]);
  EXPECT_EQ(r.docId, kDoc);
  EXPECT_EQ(r.pageId, 1u);
  EXPECT_EQ(r.objId, kNone);
  EXPECT_EQ(r.param1, 0x501u);
  EXPECT_EQ(r.toc, "Intro");
  EXPECT_TRUE(doc.QvxIsPageRecorded(1));
}

TEST_F(DvNewPageTest, TheTitleTravelsWithSlideNamesAndIsEncipheredUnderPki) {
  const struct {
    bool pki, slideNames;
    const char* tail;  // title length and bytes, then the entity id
    const char* senderToc;
    const char* hookToc;
  } cases[] = {
      {false, false, "00000000 01050000", "", ""},
      {false, true, "05000000 496E74726F 01050000", "Intro", "Intro"},
      {true, false, "00000000 01050000", "Intro", ""},
      {true, true, "03000000 AABBCC 01050000", "Intro", ""},
  };
  handles.cryptOut = {0xAA, 0xBB, 0xCC};
  recorder().SetMode(CPDQvxRecord::kModeWholeDocuments);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pki) + std::to_string(c.slideNames));
    CPDDocument& d = FreshDocument();
    d.SetIsSlideName(c.slideNames ? 1 : 0);
    d.AddPageTitle(1, L"Intro");
    CPDCrypto::SetEnabled(c.pki);
    view->GetArmContext()->PKISetEnabled(c.pki);
    handles.sent.clear();
    handles.next = 0x501;
    const size_t before = Records().size();
    Notify(1);
    const std::vector<B> pages = Sent(PD_PDU_TYPE_PAGE);
    ASSERT_EQ(pages.size(), 1u);
    const B tail = Hex(c.tail);
    EXPECT_EQ(Tail(pages[0], tail.size()), tail);
    ASSERT_EQ(Records().size(), before + 1);
    EXPECT_EQ(Records().back().toc, c.senderToc);
    // The hook writes the same page into a recording.
    d.QvxSetPageRecordedFlag(1, 0);
    d.GetPageOffsetItem(1)->dwEntityID = 0x501;
    ASSERT_TRUE(view->QVX2OnNewPage(&d, 1, 1));
    EXPECT_EQ(Tail(Records().back().bytes, tail.size()), tail);
    EXPECT_EQ(Records().back().toc, c.hookToc);
  }
  CPDCrypto::SetEnabled(false);
}

TEST_F(DvNewPageTest, RecorderModeDecidesWhatIsRecordedAndTheFirstPageAlwaysIs) {
  const struct {
    const char* what;
    bool recording;
    unsigned long mode, page;
    unsigned short flag;
    std::vector<int> events;
    bool blockRecorded;
  } cases[] = {
      {"current pages only", true, 0, 1, 0, {}, false},
      {"the first page in any mode", true, 0, 0, 514, {21, 131}, true},
      {"whole documents", true, 1, 1, 514, {21}, false},
      {"every page's blocks", true, 0x10, 1, 0, {}, true},
      {"whole documents and blocks", true, 0x11, 1, 514, {21}, true},
      {"not recording", false, 0x11, 0, 0, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPDDocument& d = FreshDocument();
    handles.sent.clear();
    handles.blocks.clear();
    recorder().SetRecording(c.recording);
    recorder().SetMode(c.mode);
    const size_t records = Records().size();
    const size_t blocks = recorder().GetRecordedBlocks().size();
    Notify(c.page);
    const std::vector<B> pages = Sent(PD_PDU_TYPE_PAGE);
    ASSERT_EQ(pages.size(), 1u);
    CPDPagePDU pdu;
    Read(pages[0], pdu);
    EXPECT_EQ(pdu.GetQVXFlag(), c.flag);
    std::vector<int> events;
    for (size_t i = records; i < Records().size(); ++i) events.push_back(Records()[i].eventType);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(d.QvxIsPageRecorded(c.page), !c.events.empty());
    EXPECT_EQ(recorder().GetRecordedBlocks().size() - blocks, c.blockRecorded ? 1u : 0u);
  }
}

TEST_F(DvNewPageTest, AContentBlockWithoutAnEntityIdLeavesThePageUnannounced) {
  const struct {
    const char* what;
    int result;
    unsigned long id;
  } cases[] = {{"refused", 1, 0}, {"id 0", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPDDocument& d = FreshDocument();
    handles.sent.clear();
    handles.answers = {{c.result, c.id}};
    recorder().SetMode(CPDQvxRecord::kModeWholeDocuments);
    const size_t records = Records().size();
    Notify(1);
    EXPECT_TRUE(Sent(PD_PDU_TYPE_PAGE).empty());
    EXPECT_TRUE(handles.blocks.empty());
    EXPECT_EQ(Records().size(), records);
    EXPECT_EQ(d.GetPageOffsetItem(1)->dwEntityID, 0u);
    EXPECT_FALSE(d.QvxIsPageRecorded(1));
  }
}

TEST_F(DvNewPageTest, APageWithoutContentIsAnnouncedWithoutAnEntityId) {
  AddPage(false);
  recorder().SetMode(CPDQvxRecord::kModeWholeDocuments);
  std::unique_ptr<CPDWbPageHeader> header(doc.LoadPageHeader(0));
  ASSERT_EQ(header->GetLocalObjectOffset(), -1);
  Notify(0);
  EXPECT_EQ(handles.allocations, 0);
  const std::vector<B> pages = Sent(PD_PDU_TYPE_PAGE);
  ASSERT_EQ(pages.size(), 1u);
  CPDPagePDU pdu;
  Read(pages[0], pdu);
  EXPECT_EQ(pdu.GetAction(), 2);
  // The title's length (no slide names) ends it.
  EXPECT_EQ(Tail(pages[0], 4), Hex("00000000"));
  EXPECT_EQ(doc.GetPageOffsetItem(0)->dwEntityID, kNone);
  EXPECT_EQ(doc.GetPageOffsetItem(0)->bReady, 1);
  ASSERT_FALSE(Records().empty());
  EXPECT_EQ(Records()[0].param1, kNone);
}

TEST_F(DvNewPageTest, SharingTablesTakeTheirOwnBlocksIds) {
  AddTable(0);
  AddTable(1);
  AddPage(true, {0, 1});
  // Table 0's id request fails; table 1's block gets 0x611, the page 0x612.
  handles.answers = {{1, 0}, {0, 0x611}, {0, 0x612}};
  recorder().SetMode(CPDQvxRecord::kModeWholeDocuments);
  Notify(0);
  const std::vector<B> tables = Sent(PD_PDU_TYPE_OBJECTTABLE);
  ASSERT_EQ(tables.size(), 1u);
  CPDObjectTablePDU pdu;
  Read(tables[0], pdu);
  EXPECT_EQ(pdu.GetObjectTableNum(), 2);
  EXPECT_EQ(pdu.GetPageID(), 0u);
  EXPECT_EQ(pdu.GetDocumentID(), kDoc);
  // Per table: id (16 bits), entity id (32 bits). Table 0 has none.
  EXPECT_EQ(Tail(tables[0], 12), Hex("0000 00000000 0100 11060000"));
  EXPECT_EQ(doc.GetSharingObjectTableDataBlockItem(0), nullptr);
  ASSERT_NE(doc.GetSharingObjectTableDataBlockItem(1), nullptr);
  EXPECT_EQ(doc.GetSharingObjectTableDataBlockItem(1)->dwEntityID, 0x611u);
  // The table's block went out before the page's, and both before the PDUs naming them.
  ASSERT_EQ(handles.blocks.size(), 2u);
  EXPECT_EQ(handles.blocks[0].first, 0x611u);
  EXPECT_EQ(handles.blocks[1].first, 0x612u);
  ASSERT_GE(Events().size(), 2u);
  EXPECT_EQ(Events()[0], 3);
  EXPECT_EQ(Records()[0].bytes, tables[0]);
  EXPECT_EQ(Events()[1], 21);
  EXPECT_EQ(Records()[1].param1, 0x612u);
}

TEST_F(DvNewPageTest, APageWhoseHeaderCannotBeLoadedSendsNothing) {
  AddPage();
  Notify(3);
  view->OnDocNotify(10014, 0);
  tagPDBackgroundPage other{99, 0};
  view->OnDocNotify(10014, reinterpret_cast<unsigned long>(&other));
  EXPECT_TRUE(handles.sent.empty());
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(handles.allocations, 0);
}

TEST_F(DvNewPageTest, AnnotationsOverTheRecordLimitAreRecordedObjectByObject) {
  PDAnnotRegisterKinds();
  CPDAnnotationPage::ResetCountersForTesting();
  AddPage();
  recorder().SetMode(CPDQvxRecord::kModeWholeDocuments);
  // Grow the page one mark at a time and send it as a new page each time
  // (forgetting it was recorded) until the whole-page PDU plus 35 bytes of
  // record overhead passes 16,000 bytes: the last page under the limit
  // was one record, the first over it one record per mark.
  doc.AddAnnotationPage(new CPDAnnotationPage(&doc, 0));
  doc.SetCurrentPagePos(0);
  size_t lastSize = 0;
  bool sawUnder = false;
  for (int marks = 1; marks < 2000; ++marks) {
    auto* line = new CPDAnnotLine();
    line->SetNodeID(9);
    line->SetObjectID(0x80040000u + static_cast<unsigned long>(marks));
    ASSERT_NE(doc.AddAnnotationObject(line), 0u);
    doc.QvxSetPageRecordedFlag(0, 0);
    handles.sent.clear();
    const size_t before = Records().size();
    Notify(0);
    const std::vector<B> annotations = Sent(PD_PDU_TYPE_ANNOTATION);
    ASSERT_EQ(annotations.size(), 1u);
    const size_t size = annotations[0].size();
    std::vector<int> events;
    for (size_t i = before; i < Records().size(); ++i) events.push_back(Records()[i].eventType);
    // The page's own record (21), then its annotations, then the switch to page 0 (131).
    ASSERT_GE(events.size(), 3u);
    events.erase(events.begin());
    events.pop_back();
    if (size + 35 <= 16000) {
      ASSERT_EQ(events, std::vector<int>{5}) << size;
      EXPECT_EQ(Records()[before + 1].bytes, annotations[0]);
      sawUnder = true;
      lastSize = size;
      continue;
    }
    ASSERT_TRUE(sawUnder);
    EXPECT_EQ(events, std::vector<int>(static_cast<size_t>(marks), 6)) << size;
    // The last whole record was just under the limit: within one mark of it.
    EXPECT_GT(lastSize + 35, 16000u - (size - lastSize));
    EXPECT_LT(size - lastSize, 100u);
    return;
  }
  FAIL() << "the page never passed the limit";
}

// ---- the recording hook ---------------------------------------------------------------------

TEST_F(DvNewPageTest, RecordingAPageReusesItsEntityIdOrUploadsItsContent) {
  AddPage();
  AddPage();
  doc.GetPageOffsetItem(0)->dwEntityID = 0x444;
  const size_t sent = handles.sent.size();

  ASSERT_TRUE(view->QVX2OnNewPage(&doc, 0, 1));
  EXPECT_EQ(handles.allocations, 0);
  ASSERT_TRUE(view->QVX2OnNewPage(&doc, 1, 0));
  EXPECT_EQ(handles.allocations, 1);
  ASSERT_EQ(handles.blocks.size(), 1u);
  EXPECT_EQ(handles.blocks[0].first, 0x501u);
  EXPECT_EQ(doc.GetPageOffsetItem(1)->dwEntityID, 0x501u);
  // Recorded, never sent.
  EXPECT_EQ(handles.sent.size(), sent);
  ASSERT_EQ(Events(), (std::vector<int>{21, 130}));
  const struct {
    unsigned long entity;
    const char* tail;
  } expected[] = {{0x444, "00000000 44040000"}, {0x501, "00000000 01050000"}};
  for (size_t i = 0; i < 2; ++i) {
    const Kept& r = Records()[i];
    EXPECT_EQ(r.pageId, i) << i;
    EXPECT_EQ(r.param1, expected[i].entity) << i;
    EXPECT_EQ(Tail(r.bytes, 8), Hex(expected[i].tail)) << i;
    CPDPagePDU pdu;
    Read(r.bytes, pdu);
    EXPECT_EQ(pdu.GetAction(), 1) << i;
    EXPECT_EQ(pdu.GetQVXFlag(), 0) << i;
    EXPECT_TRUE(doc.QvxIsPageRecorded(i)) << i;
  }
  // Recorded once.
  ASSERT_TRUE(view->QVX2OnNewPage(&doc, 1, 1));
  EXPECT_EQ(Records().size(), 2u);
}

TEST_F(DvNewPageTest, RecordingAPageNeedsARecordingAndAHeader) {
  AddPage();
  EXPECT_FALSE(view->QVX2OnNewPage(nullptr, 0, 1));
  EXPECT_FALSE(view->QVX2OnNewPage(&doc, 4, 1));  // no such page
  recorder().SetRecording(false);
  EXPECT_FALSE(view->QVX2OnNewPage(&doc, 0, 1));
  EXPECT_TRUE(Records().empty());
  EXPECT_FALSE(doc.QvxIsPageRecorded(0));
  // The information document's pages never get a table-of-contents entry.
  recorder().SetRecording(true);
  doc.SetDocID(CDvRemoteView::kInfoDocID);
  ASSERT_TRUE(view->QVX2OnNewPage(&doc, 0, 1));
  EXPECT_EQ(Events(), std::vector<int>{130});
}

TEST_F(DvNewPageTest, RecordingAPageUploadsOnlyTablesWithoutABlock) {
  AddTable(0);
  AddTable(1);
  AddPage(true, {0, 1});
  AddPage(true, {0, 1});
  handles.answers = {{0, 0x601}, {0, 0x602}, {0, 0x603}, {0, 0x604}};
  ASSERT_TRUE(view->QVX2OnNewPage(&doc, 0, 1));
  ASSERT_TRUE(view->QVX2OnNewPage(&doc, 1, 1));
  // Two tables and two pages: four ids, the tables' only once.
  EXPECT_EQ(handles.allocations, 4);
  ASSERT_EQ(Events(), (std::vector<int>{3, 21, 3, 21}));
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(Tail(Records()[i].bytes, 12), Hex("0000 01060000 0100 02060000")) << i;
  }
  EXPECT_EQ(Records()[1].param1, 0x603u);
  EXPECT_EQ(Records()[3].param1, 0x604u);
}

TEST_F(DvNewPageTest, RecordingADocumentMarksItsPagesRecorded) {
  AddPage();
  AddPage();
  recorder().SetMode(CPDQvxRecord::kModeWholeDocuments);
  doc.QvxRecordDocument(view.get(), 1);
  EXPECT_TRUE(doc.QvxIsPageRecorded(0));
  EXPECT_TRUE(doc.QvxIsPageRecorded(1));
  const std::vector<int> events = Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), 21), 2);
}

TEST_F(DvNewPageTest, OpeningAFileAnnouncesEveryPage) {
  AddPage();
  AddPage();
  const std::wstring path = Path("two.hmf");
  ASSERT_TRUE(doc.Save(path.c_str(), 0, nullptr));
  CPDDocument opened;
  opened.SetDocID(9);
  app.AddDocument(&opened);
  opened.AddView(view.get());
  handles.sent.clear();
  ASSERT_TRUE(opened.OpenFile(path.c_str()));
  opened.RemoveView(view.get());
  app.RemoveDocument(&opened);
  std::vector<unsigned long> pages;
  for (const B& bytes : Sent(PD_PDU_TYPE_PAGE)) {
    CPDPagePDU pdu;
    Read(bytes, pdu);
    EXPECT_EQ(pdu.GetDocumentID(), 9u);
    pages.push_back(pdu.GetPageID());
  }
  EXPECT_EQ(pages, (std::vector<unsigned long>{0, 1}));
}

}  // namespace

// The document side of the shared-data blocks: one page's entities moved
// to the front of the engine's order, arrived blocks offered to the open
// documents, the privileges' rights update, and the two small contexts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_context.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

using hmftest::Hex;
typedef std::vector<unsigned char> B;

// Logs the first-order calls by kind and id.
class FirstEngine : public FakeEngine {
 public:
  // The first argument is ignored. The id in the text is the entity id, so a test can read both
  // the kind of call and its order from one list.
  int ApeSendSharedDataFirst(unsigned long, unsigned long id) override {
    log.push_back("send-first " + std::to_string(id));
    return 0;
  }
  int ApeRequestSharedDataFirst(unsigned long, unsigned long id) override {
    log.push_back("request-first " + std::to_string(id));
    return 0;
  }
  std::vector<std::string> log;
};

class DvDocDataTest : public DvViewTest {
 protected:
  void SetUp() override {
    DvViewTest::SetUp();
    // The two rights words are static and shared by all contexts, so they are reset before and
    // after each test. Otherwise rights set in one test would leak into the next.
    CDvSessionCtrlContext::ResetForTesting();
    Connect(&first);
    doc.SetDocID(5);
    // Makes 0 to 3 the valid page numbers; the cases with page 4 and page 7 lie past the end.
    doc.SetPageCount(4);
    app.AddDocument(&doc);
  }
  void TearDown() override {
    // The document is a member of this derived fixture and is destroyed before the base's app, so
    // it has to leave the app's list first.
    app.RemoveDocument(&doc);
    DvViewTest::TearDown();
    CDvSessionCtrlContext::ResetForTesting();
  }
  // Returns the item so that a test can still hang a page header on it. A ready item has arrived
  // here and can be sent; one that is not ready can only be requested.
  tagPDPageOffsetItem* Page(unsigned short page, unsigned long entity, bool ready) {
    tagPDPageOffsetItem* item = doc.AddPageOffsetItem(page);
    item->dwEntityID = static_cast<uint32_t>(entity);
    item->bReady = ready ? 1 : 0;
    return item;
  }
  void Table(unsigned short id, unsigned long entity, bool ready) {
    doc.AddSharingObjectTableDataBlockItem(new tagPDSharingObjectTableDataBlockItem{
        id, static_cast<uint32_t>(entity), static_cast<uint8_t>(ready ? 1 : 0)});
  }
  // The order of the ids matters, because sending walks the references from the last to the first.
  static CPDWbPageHeader* Header(unsigned short page, std::vector<unsigned short> tables) {
    auto* header = new CPDWbPageHeader();
    header->SetPageNo(page);
    for (unsigned short t : tables) header->AddRefSharingObjectTableID(t);
    return header;
  }
  // Hands over the log and leaves an empty one behind, so each case sees only its own calls.
  std::vector<std::string> Take() { return std::exchange(first.log, {}); }

  PDTempFolderScope tmp;
  FirstEngine first;
  CPDDocument doc;
};

TEST_F(DvDocDataTest, SendFirstTakesThePageThenItsReceivedTablesLastReferenceFirst) {
  // Page 0 is current; its header refers to tables 1, 2 and 3, of which 2
  // has not arrived and 4 has no entity id.
  Page(0, 10, true);
  Table(1, 21, true);
  Table(2, 22, false);
  Table(3, 23, true);
  Table(4, 0, true);
  auto* current = new CPDWbPage(&doc);
  current->SetPDPageHeader(Header(0, {1, 2, 3, 4}), 1);
  doc.SetCurrentPage(current);
  // Page 1 is not current and has no page file to load a header from.
  Page(1, 11, true);
  Page(2, 12, false);
  // For page 0 the page's entity 10 goes first. The references then run backwards: 4 is skipped
  // for its entity id 0, 3 gives 23, 2 is skipped as not arrived, and 1 gives 21. Asking for the
  // same page twice in a row sends nothing but still answers 1. Only the last page is remembered,
  // so page 0 is sent in full again after page 1. The cases therefore depend on their order.
  const struct {
    const char* what;
    unsigned long doc, page;
    int result;
    std::vector<std::string> sent;
  } cases[] = {
      {"current page", 5, 0, 1, {"send-first 10", "send-first 23", "send-first 21"}},
      {"the same page again", 5, 0, 1, {}},
      {"another page, no header to load", 5, 1, 1, {"send-first 11"}},
      {"the first page again", 5, 0, 1, {"send-first 10", "send-first 23", "send-first 21"}},
      {"a page not yet arrived", 5, 2, 1, {}},
      {"a page without an offset item", 5, 3, 0, {}},
      {"past the page count", 5, 4, 0, {}},
      {"negative as a 16-bit number", 5, 0xFFFF, 0, {}},
      {"unknown document", 6, 1, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view->SendDocDataFirst(c.doc, c.page), c.result) << c.what;
    EXPECT_EQ(Take(), c.sent) << c.what;
  }
}

TEST_F(DvDocDataTest, RequestFirstTakesWhatIsMissing) {
  tagPDPageOffsetItem* page0 = Page(0, 30, false);
  // The mirror image of sending: entries that are ready are left out. Of the three tables only 1
  // qualifies, since 2 is already there and 3 has no entity id to ask for.
  page0->pPageHeader = Header(0, {1, 2, 3});
  Table(1, 41, false);
  Table(2, 42, true);
  Table(3, 0, false);
  Page(1, 31, false);  // no page header: at most its own entity
  tagPDPageOffsetItem* page2 = Page(2, 32, true);
  page2->pPageHeader = Header(2, {2});  // everything there already
  // The order of the cases counts here too, because each call is compared with the request
  // remembered from an earlier one.
  const struct {
    const char* what;
    unsigned long doc, page;
    int result;
    std::vector<std::string> requested;
  } cases[] = {
      {"page and its missing table", 5, 0, 1, {"request-first 30", "request-first 41"}},
      {"the same page again", 5, 0, 1, {}},
      {"no page header", 5, 1, 1, {"request-first 31"}},
      {"all received", 5, 2, 1, {}},
      {"unknown document", 9, 0, 0, {}},
      // The unknown document's page was remembered before the lookup.
      {"the unknown document again", 9, 0, 1, {}},
      {"past the page count", 5, 7, 0, {}},
      {"a page without an offset item", 5, 3, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view->RequestDocDataFirst(c.doc, c.page), c.result) << c.what;
    EXPECT_EQ(Take(), c.requested) << c.what;
  }
  // The last case answered 0 because page 3 has no offset item, and yet it is the one remembered.
  // Repeating a failed request would therefore answer 1 without asking the engine.
  EXPECT_EQ(view->GetLastRequestFirst().dwDocID, 5u);
  EXPECT_EQ(view->GetLastRequestFirst().nPage, 3);
}

// A table record as a shared-data block carries it.
B TableRecord(CPDDocument& owner, unsigned short id) {
  // Built from a table of its own on the stack, so the record can be made whether or not the
  // document holds that table.
  CPDObjectTable table(&owner);
  table.SetObjectSet(PDOBJSET_SHARING);
  table.SetObjectTableID(id);
  CPDMemArchive ar;
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
  EXPECT_TRUE(table.SerializeToArchive(ar, PDSER_BY_DOCUMENT));
  return B(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

// A document that holds table id already and waits for its block as entity.
void WaitForTable(CPDDocument& d, unsigned short id, unsigned long entity) {
  auto* table = new CPDObjectTable(&d);
  table->SetObjectSet(PDOBJSET_SHARING);
  table->SetObjectTableID(id);
  // The table has to be in the document before its block arrives. The item added next, with its
  // ready flag 0, is what marks the document as waiting for the entity.
  ASSERT_TRUE(d.SetRefSharingObjectTable(table));
  d.AddSharingObjectTableDataBlockItem(
      new tagPDSharingObjectTableDataBlockItem{id, static_cast<uint32_t>(entity), 0});
}

TEST_F(DvDocDataTest, AnArrivedBlockGoesToTheFirstDocumentWaitingForIt) {
  CPDDocument second;
  second.SetDocID(6);
  app.AddDocument(&second);
  // Both documents wait for the same table under the same entity, so only their order in the app
  // decides. The fixture's document was added first.
  WaitForTable(doc, 4, 90);
  WaitForTable(second, 4, 90);
  B record = TableRecord(doc, 4);
  CPDDataBlock block(static_cast<uint32_t>(record.size()));
  ASSERT_EQ(block.Write(0, record.data(), static_cast<uint32_t>(record.size())), record.size());

  // An engine error offers it to nobody.
  EXPECT_EQ(view->SharedDataReceived(0, 90, block.GetHandle(), CDvRemoteView::kMemoryManagerError),
            0);
  // The call answers 0 with and without an engine error, so the ready flag is the only sign of
  // whether the block was taken.
  EXPECT_EQ(doc.GetSharingObjectTableDataBlockItem(4)->bReady, 0);
  // The search stops at the first document that takes the block, so the second one needs a
  // delivery of its own.
  EXPECT_EQ(view->SharedDataReceived(0, 90, block.GetHandle(), 0), 0);
  EXPECT_EQ(doc.GetSharingObjectTableDataBlockItem(4)->bReady, 1);
  EXPECT_EQ(second.GetSharingObjectTableDataBlockItem(4)->bReady, 0);
  // Now only the second one waits.
  EXPECT_EQ(view->SharedDataReceived(0, 90, block.GetHandle(), 0), 0);
  EXPECT_EQ(second.GetSharingObjectTableDataBlockItem(4)->bReady, 1);
  // A local document must leave the app before it goes out of scope.
  app.RemoveDocument(&second);
}

TEST_F(DvDocDataTest, PrivilegesReplaceTheRightsOfThisUsersRole) {
  doc.AddView(view.get());
  view->SetMasterDoc(&doc);
  // After the reset the words are 0xFFFFFFFF for the presenter and 0 for the others, and the
  // set-up turns the second into 0x300. A presenter gets 0x0F in its own word and 0x300 stays.
  // Anyone else keeps 0xFFFFFFFF, and 0x300 is replaced by 0x0F, not combined with it.
  const struct {
    bool presenter;
    uint32_t presenterWord, clientWord;
  } cases[] = {{true, 0x0F, 0x300}, {false, 0xFFFFFFFF, 0x0F}};
  for (const auto& c : cases) {
    CDvSessionCtrlContext::ResetForTesting();
    doc.GetSessionCtrlContext().SetPresenter(c.presenter ? 1 : 0);
    doc.GetSessionCtrlContext().SetCanDo(0, 0x300, 1);  // replaced when the others' word is set
    view->DvApplyPrivileges(0x0F);
    EXPECT_EQ(CDvSessionCtrlContext::m_dwPresenterFlags, c.presenterWord) << c.presenter;
    EXPECT_EQ(CDvSessionCtrlContext::m_dwClientFlags, c.clientWord) << c.presenter;
  }
  doc.RemoveView(view.get());
}

TEST(DvContextsTest, SessionControlWordsInTheirStoredOrder) {
  CDvSessionCtrlContext::ResetForTesting();
  CDvSessionCtrlContext context;
  // The first argument picks the word, 1 for the presenter's and 0 for the others'; the last sets
  // or clears the bits. Clearing 0xFFFF0000 turns 0xFFFFFFFF into 0x0000FFFF, and setting 0x102
  // turns 0 into 0x102. The archive below holds them in that order, little-endian.
  context.SetCanDo(1, 0xFFFF0000, 0);
  context.SetCanDo(0, 0x102, 1);
  EXPECT_TRUE(context.CanDo(0, 0x100));
  // All the bits asked for must be set: 0x101 fails because bit 0 is missing from 0x102. Asking
  // for no bits at all succeeds.
  EXPECT_FALSE(context.CanDo(0, 0x101));
  EXPECT_TRUE(context.CanDo(0, 0));
  CPDMemArchive out;
  EXPECT_EQ(context.SerializeToArchive(out), 1);
  EXPECT_EQ(B(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize()), Hex("FFFF0000 02010000"));

  // A presenter keeps its own word and takes only the others'.
  const struct {
    int presenter;
    const char* bytes;
    int result;
    uint32_t presenterWord, clientWord;
  } cases[] = {
      {0, "01000000 00200000", 1, 0x1, 0x2000},
      {1, "01000000 00200000", 1, 0xFFFFFFFF, 0x2000},
      {0, "01000000 0020", 0, 0xFFFFFFFF, 0},  // cut short: nothing changes
  };
  for (const auto& c : cases) {
    // Puts the words back to 0xFFFFFFFF and 0, the values that the truncated case must leave. Its
    // first word is complete, but nothing may be stored until both have been read.
    CDvSessionCtrlContext::ResetForTesting();
    context.SetPresenter(c.presenter);
    B bytes = Hex(c.bytes);
    CPDMemArchive in(bytes.data(), static_cast<long>(bytes.size()), 0);
    EXPECT_EQ(context.SerializeFromArchive(in), c.result) << c.bytes;
    EXPECT_EQ(CDvSessionCtrlContext::m_dwPresenterFlags, c.presenterWord) << c.bytes;
    EXPECT_EQ(CDvSessionCtrlContext::m_dwClientFlags, c.clientWord) << c.bytes;
  }
  // A plain TEST has no fixture to clean up the static words, so it is done here.
  CDvSessionCtrlContext::ResetForTesting();
}

TEST(DvContextsTest, PageContextWritesNodeThenPageAndReadsAsZero) {
  // The page id is copied from the static when the context is constructed. Setting the static back
  // to 0 afterwards does not change this context, as GetPageId shows below.
  CDvPageContext::s_dwCurPId = 0x0A0B0C0D;
  CDvPageContext context;
  CDvPageContext::s_dwCurPId = 0;
  context.SetNodeId(7);  // stays 0
  EXPECT_EQ(context.GetNodeId(), 0u);
  EXPECT_EQ(context.GetPageId(), 0x0A0B0C0Du);
  CPDMemArchive out;
  EXPECT_EQ(context.SerializeToArchive(out), 1);
  EXPECT_EQ(B(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize()), Hex("00000000 0D0C0B0A"));

  B bytes = Hex("05000000 06000000");
  CPDMemArchive in(bytes.data(), static_cast<long>(bytes.size()), 0);
  EXPECT_EQ(context.SerializeFromArchive(in), 1);
  // Reading uses up both words, 5 and 6, but keeps neither. The comparison works because the
  // static is 0 again, so a fresh context is zero in both fields.
  EXPECT_TRUE(context == CDvPageContext());
  // Six of the eight bytes: although the values are thrown away, both words have to be present.
  B cut = Hex("05000000 0600");
  CPDMemArchive shortIn(cut.data(), static_cast<long>(cut.size()), 0);
  EXPECT_EQ(context.SerializeFromArchive(shortIn), 0);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_host_fake.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_remote_view_log.h"

namespace {

unsigned long SharingID(unsigned short table, unsigned long index) {
  return 0x80000000u | (static_cast<unsigned long>(table) << 18) | index;
}

CPDShapeGroup* MakeObject(CPDDocument& doc, unsigned long id, unsigned short z) {
  auto* g = new CPDShapeGroup();
  g->SetPDDocument(&doc);
  g->SetObjectID(id);
  g->GetPDShapeGroupStru().zOrder = z;
  return g;
}

CPDObjectTable* MakeTable(CPDDocument& doc, unsigned short id, unsigned objects) {
  auto* t = new CPDObjectTable(&doc);
  t->SetObjectSet(PDOBJSET_SHARING);
  t->SetObjectTableID(id);
  t->SetPageNo(7);
  for (unsigned i = 0; i < objects; ++i) t->AddObject(MakeObject(doc, SharingID(id, i + 1), 100 + i));
  return t;
}

// The whole table record as a shared-data block would carry it.
std::vector<unsigned char> TableBytes(CPDDocument& doc, unsigned short id, unsigned objects) {
  std::unique_ptr<CPDObjectTable> t(MakeTable(doc, id, objects));
  CPDMemArchive ar;
  EXPECT_TRUE(t->SerializeToArchive(ar, PDSER_BY_DOCUMENT));
  return {ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()};
}

// A page record: a page header whose next-page link is the given one,
// then a few content bytes.
std::vector<unsigned char> PageRecord(CPDDocument& doc, unsigned short page, long next) {
  CPDWbPageHeader header;
  header.SetPageNo(page);
  header.SetNextPageOffset(next);
  CPDMemArchive ar;
  EXPECT_TRUE(header.SerializeToArchive(ar, doc, PDSER_BY_DOCUMENT));
  const unsigned char body[] = {0xC0, 0xFF, 0xEE, static_cast<unsigned char>(page)};
  ar.Write(body, sizeof body);
  return {ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()};
}

struct Block {
  explicit Block(const std::vector<unsigned char>& bytes) {
    EXPECT_EQ(block.Alloc(bytes.size()), 0);
    block.Write(0, bytes.data(), bytes.size());
  }
  unsigned long Handle() const { return block.GetHandle(); }
  CPDDataBlock block;
};

class PDDocumentTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PDPageRegisterKinds(); }
  PDTempFolderScope tmp;
};

TEST_F(PDDocumentTablesTest, DumpsWriteTheChainAndPatchThePreviousLink) {
  CPDDocument doc;
  CPDObjectTable* first = doc.NewObjectTableAvailable();
  first->SetPageNo(7);
  first->AddObject(MakeObject(doc, SharingID(0, 1), 5));
  ASSERT_TRUE(doc.DumpObjectTableAvailable());
  std::vector<unsigned char> file = PDReadFileBytes(doc.GetTempFileName());
  ASSERT_GT(file.size(), 31u);
  const uint32_t size = static_cast<uint32_t>(file.size() - 23);
  // Header, then the index entry (id, offset from the table start).
  const unsigned char expected[] = {
      0x17,                                                      // header size 23
      0x01, 0x00, 0x00, 0x00,                                    // one object
      uint8_t(size), uint8_t(size >> 8), 0x00, 0x00,             // bytes after the header
      0x40, 0x00, 0x00, 0x00,                                    // set 64
      0x00, 0x00, 0x00, 0x00, 0x07, 0x00,                        // flag, id 0, page 7
      0xFF, 0xFF, 0xFF, 0xFF,                                    // last table
      0x01, 0x00, 0x00, 0x80, 0x1F, 0x00, 0x00, 0x00};           // 0x80000001 at 31
  EXPECT_EQ(std::vector<unsigned char>(file.begin(), file.begin() + sizeof expected),
            std::vector<unsigned char>(expected, expected + sizeof expected));
  EXPECT_EQ(doc.GetSharingObjectTableCount(), 1);
  EXPECT_EQ(doc.GetObjectTableAvailable(), nullptr);

  // The next open table gets id 1; opening a third dumps the second.
  CPDObjectTable* second = doc.NewObjectTableAvailable();
  EXPECT_EQ(second->GetObjectTableID(), 1);
  second->AddObject(MakeObject(doc, SharingID(1, 1), 6));
  doc.NewObjectTableAvailable();
  EXPECT_EQ(doc.GetSharingObjectTableCount(), 2);
  file = PDReadFileBytes(doc.GetTempFileName());
  const uint32_t secondStart = 23 + size;
  EXPECT_EQ(PDLe32(file, 19), secondStart);               // first now links to the second
  EXPECT_EQ(PDLe32(file, secondStart + 19), 0xFFFFFFFFu);  // which is last
  EXPECT_EQ(file[secondStart + 15], 1);
}

CPDFontSubset Codes(std::initializer_list<unsigned short> codes) {
  CPDFontSubset out;
  for (unsigned short c : codes) out.Add(c, 0);
  return out;
}

// Fonts, one for each description id given, into a sharing table.
void AddFonts(CPDDocument& doc, CPDObjectTable* t, std::initializer_list<unsigned long> descs) {
  unsigned long index = 1;
  for (unsigned long desc : descs) {
    auto* font = new CPDFont;
    font->SetPDDocument(&doc);
    font->SetObjectID(SharingID(t->GetObjectTableID(), index++));
    font->SetFontDescID(static_cast<uint32_t>(desc));
    t->AddObject(font);
  }
}

CPDObjectTable* MakeFontTable(CPDDocument& doc, unsigned short id, std::initializer_list<unsigned long> descs) {
  auto* t = new CPDObjectTable(&doc);
  t->SetObjectSet(PDOBJSET_SHARING);
  t->SetObjectTableID(id);
  AddFonts(doc, t, descs);
  return t;
}

std::vector<unsigned short> RefTables(CPDWbPage& page) {
  std::vector<unsigned short> out;
  const CPDWbPageHeader* h = page.GetPDPageHeader();
  for (unsigned short i = 0; i < h->GetRefSharingObjectTableIDCount(); ++i)
    out.push_back(h->GetRefSharingObjectTableIDAt(i));
  return out;
}

// A page names the sharing tables holding a font whose description shows
// one of the given codes: stored tables read from the sharing-object file,
// and the open one.
TEST_F(PDDocumentTablesTest, APageNamesTheSharingTablesOfTheFontsItShows) {
  RegisterFontObjects();
  CPDDocument doc;
  CPDWbPage page(&doc);
  // Three page tables of other kinds first, so the descriptions' own table
  // (which a referenced font names too) is table 3 of the page.
  auto addDesc = [&](std::initializer_list<unsigned short> codes, unsigned long set = PDOBJSET_FONT) {
    auto* d = new CPDFontDesc;
    d->SetPDDocument(&doc);
    d->AddSubset(Codes(codes));
    return page.AddObject(d, set, 0);
  };
  for (unsigned long set : {PDOBJSET_SHAPE_DRAWING, PDOBJSET_SHAPE_GROUP, PDOBJSET_SHAPE}) {
    ASSERT_NE(addDesc({1}, set), 0u);
  }
  const unsigned long ab = addDesc({65, 66});
  const unsigned long z = addDesc({90});
  ASSERT_EQ(CPDIDObject::GetObjectTableIndex(ab), 3u);
  ASSERT_EQ(CPDIDObject::GetObjectTableIndex(z), 3u);
  // Stored: 0 no font, 1 the font of z, 2 the fonts of z and ab; open: 4
  // with ab's font after z's.
  ASSERT_TRUE(doc.SetRefSharingObjectTable(MakeTable(doc, 0, 1)));
  ASSERT_TRUE(doc.SetRefSharingObjectTable(MakeFontTable(doc, 1, {z})));
  ASSERT_TRUE(doc.SetRefSharingObjectTable(MakeFontTable(doc, 2, {z, ab})));
  ASSERT_TRUE(doc.SetRefSharingObjectTable(MakeTable(doc, 3, 1)));
  CPDObjectTable* open = doc.NewObjectTableAvailable();
  ASSERT_EQ(open->GetObjectTableID(), 4);
  AddFonts(doc, open, {z, ab});

  const struct {
    std::initializer_list<unsigned short> codes;
    std::vector<unsigned short> tables;
  } cases[] = {
      // ab's: stored 2, the open 4 (and 3, the descriptions' own)
      {{0, 66}, {2, 3, 4}},
      // z's: every table with its font
      {{0, 90}, {1, 2, 3, 4}},
      // no font shows it; the placeholder alone
      {{0, 77}, {}},
      {{0}, {}},
  };
  for (const auto& c : cases) {
    page.GetPDPageHeader()->ClearAllRefSharingObjectTableID();
    EXPECT_TRUE(doc.SetRefObjectTablesOfFont(Codes(c.codes), &page));
    EXPECT_EQ(RefTables(page), c.tables) << "codes " << *(c.codes.begin() + (c.codes.size() - 1));
  }

  // The page asks for the second subset of each description its recorder
  // lists; a subset of the placeholder alone asks nothing.
  page.GetPDPageHeader()->ClearAllRefSharingObjectTableID();
  static_cast<CPDFontDesc*>(page.GetObjectByID(ab))->SetSecondSubset(Codes({0, 65}));
  static_cast<CPDFontDesc*>(page.GetObjectByID(z))->SetSecondSubset(Codes({0}));
  page.GetFontRecorder().AddFontDescInfo(new CPDFontDescInfo(static_cast<uint32_t>(ab)));
  page.GetFontRecorder().AddFontDescInfo(new CPDFontDescInfo(static_cast<uint32_t>(z)));
  EXPECT_TRUE(page.BuildFont());
  EXPECT_EQ(RefTables(page), (std::vector<unsigned short>{2, 3, 4}));
}

TEST_F(PDDocumentTablesTest, TableIdsContinueAfterStoredTables) {
  CPDDocument doc;
  for (unsigned short id = 0; id < 3; ++id) ASSERT_TRUE(doc.SetRefSharingObjectTable(MakeTable(doc, id, 1)));
  EXPECT_EQ(doc.NewObjectTableAvailable()->GetObjectTableID(), 3);
  EXPECT_EQ(doc.NewObjectTableAvailable()->GetObjectTableID(), 4);
  // A received table with an id already stored is refused; the caller keeps it.
  std::unique_ptr<CPDObjectTable> dup(MakeTable(doc, 1, 1));
  EXPECT_FALSE(doc.SetRefSharingObjectTable(dup.get()));
  EXPECT_EQ(doc.GetSharingObjectTableCount(), 4);
}

TEST_F(PDDocumentTablesTest, SharingObjectIsReadFromTheFileOnceThenCached) {
  CPDDocument doc;
  for (unsigned short id = 0; id < 3; ++id) ASSERT_TRUE(doc.SetRefSharingObjectTable(MakeTable(doc, id, 3)));
  // Forget the loaded object of table 2, entry 2, as a loaded document would
  // hold it: known by id and offset only.
  tagPDObjectTableItem* item = doc.GetSharingObjectTableAt(2)->GetItemAt(1);
  delete item->pObject;
  item->pObject = nullptr;
  long offset = -1;
  EXPECT_EQ(doc.IsSharingObjectCached(SharingID(2, 2), offset), nullptr);
  EXPECT_EQ(offset, item->lOffset);
  EXPECT_GT(offset, 0);
  EXPECT_EQ(doc.ReadSharingObject(SharingID(2, 2), -1), nullptr);

  CPDIDObject* read = doc.GetSharingObjectByID(SharingID(2, 2));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetObjectID(), SharingID(2, 2));
  EXPECT_EQ(static_cast<CPDShapeGroup*>(read)->GetZOrder(), 101);
  EXPECT_EQ(item->pObject, read);
  EXPECT_EQ(doc.GetSharingObjectByID(SharingID(2, 2)), read);  // no second read
  EXPECT_EQ(doc.GetSharingObjectByID(SharingID(2, 2) & 0x7FFFFFFFu), nullptr);
  EXPECT_EQ(doc.IsSharingObjectSaved(SharingID(2, 2)), read);

  // Offsets outside the table's bytes give nothing.
  const long table2 = offset;
  for (long bad : {0L, 5L, 100000L}) EXPECT_EQ(doc.ReadSharingObject(SharingID(2, 2), bad), nullptr) << bad;
  EXPECT_NE(std::unique_ptr<CPDIDObject>(doc.ReadSharingObject(SharingID(2, 2), table2)), nullptr);
}

TEST_F(PDDocumentTablesTest, CopiesOfAllAndOfReferencedTables) {
  CPDDocument doc;
  for (unsigned short id = 0; id < 3; ++id) ASSERT_TRUE(doc.SetRefSharingObjectTable(MakeTable(doc, id, id + 1)));
  CPDArrayBase<void*, 16> all;
  ASSERT_TRUE(doc.GetAllSharingObjectTables(all));
  ASSERT_EQ(all.GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<CPDObjectTable> t(static_cast<CPDObjectTable*>(all[i]));
    EXPECT_EQ(t->GetObjectTableID(), i);
    EXPECT_EQ(t->GetItemCount(), static_cast<unsigned long>(i + 1));
  }
  CPDWbPageHeader header;
  CPDArrayBase<void*, 16> none;
  EXPECT_TRUE(doc.GetAllRefSharingObjectTables(none, &header));
  EXPECT_EQ(none.GetCount(), 0);
  header.AddRefSharingObjectTableID(2);
  CPDArrayBase<void*, 16> ref;
  ASSERT_TRUE(doc.GetAllRefSharingObjectTables(ref, &header));
  ASSERT_EQ(ref.GetCount(), 1);
  std::unique_ptr<CPDObjectTable> t(static_cast<CPDObjectTable*>(ref[0]));
  EXPECT_EQ(t->GetObjectTableID(), 2);
  EXPECT_EQ(t->GetItemCount(), 3u);
}

TEST_F(PDDocumentTablesTest, ReferencedTablesTravelAsBlocksAndArriveOnce) {
  CPDDocument sender;
  for (unsigned short id = 0; id < 2; ++id) ASSERT_TRUE(sender.SetRefSharingObjectTable(MakeTable(sender, id, 2)));
  CPDWbPageHeader header;
  CPDArrayBase<CPDDataBlock*, 16> blocks;
  CPDArrayBase<unsigned int, 16> ids;
  EXPECT_FALSE(sender.GetAllRefSharingObjectTableDataBlocks(blocks, ids, &header));  // refers to none
  header.AddRefSharingObjectTableID(0);
  header.AddRefSharingObjectTableID(1);
  ASSERT_TRUE(sender.GetAllRefSharingObjectTableDataBlocks(blocks, ids, &header));
  ASSERT_EQ(blocks.GetCount(), 2);
  EXPECT_EQ(ids[1], 1u);
  EXPECT_EQ(blocks[0]->GetGroupID(), sender.GetDocID());

  // Held on the server already: nothing to send.
  for (unsigned short id = 0; id < 2; ++id) {
    sender.AddSharingObjectTableDataBlockItem(new tagPDSharingObjectTableDataBlockItem{id, 50u + id, 1});
  }
  CPDArrayBase<CPDDataBlock*, 16> none;
  CPDArrayBase<unsigned int, 16> noIDs;
  EXPECT_TRUE(sender.GetAllRefSharingObjectTableDataBlocks(none, noIDs, &header));
  EXPECT_EQ(none.GetCount(), 0);

  CPDDocument receiver;
  receiver.AddSharingObjectTableDataBlockItem(new tagPDSharingObjectTableDataBlockItem{0, 50, 0});
  receiver.AddSharingObjectTableDataBlockItem(new tagPDSharingObjectTableDataBlockItem{1, 51, 0});
  EXPECT_FALSE(receiver.IsSharingObjectTableDataBlockReady());
  // Table 1's block announced under entity 50 (table 0's) is refused.
  EXPECT_FALSE(receiver.UpdateSharedDataBlock(50, blocks[1]->GetHandle()));
  EXPECT_FALSE(receiver.IsSharingObjectTableDataBlockReady(0, 50));
  EXPECT_EQ(receiver.GetSharingObjectTableCount(), 0);
  EXPECT_TRUE(receiver.UpdateSharedDataBlock(50, blocks[0]->GetHandle()));
  EXPECT_TRUE(receiver.IsSharingObjectTableDataBlockReady(0, 50));
  EXPECT_EQ(receiver.GetSharingObjectTableCount(), 1);
  // Once ready, the same entity applies nothing more.
  EXPECT_FALSE(receiver.UpdateSharedDataBlock(50, blocks[0]->GetHandle()));
  EXPECT_EQ(receiver.GetSharingObjectTableCount(), 1);
  EXPECT_TRUE(receiver.UpdateSharedDataBlock(51, blocks[1]->GetHandle()));
  EXPECT_TRUE(receiver.IsSharingObjectTableDataBlockReady());
  EXPECT_EQ(receiver.GetSharingObjectTableCount(), 2);
  // What arrived is readable through the receiver's own file.
  long offset = -1;
  receiver.IsSharingObjectCached(SharingID(1, 2), offset);
  std::unique_ptr<CPDIDObject> o(receiver.ReadSharingObject(SharingID(1, 2), offset));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(static_cast<CPDShapeGroup*>(o.get())->GetZOrder(), 101);
  for (int i = 0; i < blocks.GetCount(); ++i) delete blocks[i];
}

TEST_F(PDDocumentTablesTest, DuplicateTableBlockCountsAsArrived) {
  CPDDocument doc;
  ASSERT_TRUE(doc.SetRefSharingObjectTable(MakeTable(doc, 4, 1)));
  doc.AddSharingObjectTableDataBlockItem(new tagPDSharingObjectTableDataBlockItem{4, 9, 0});
  Block block(TableBytes(doc, 4, 2));
  EXPECT_TRUE(doc.UpdateSharedDataBlock(9, block.Handle()));
  EXPECT_TRUE(doc.IsHoldOnCBServer(4));
  EXPECT_EQ(doc.GetSharingObjectTableCount(), 1);
  EXPECT_EQ(doc.GetSharingObjectTableAt(0)->GetItemCount(), 1u);  // the stored one stays
}

TEST_F(PDDocumentTablesTest, TableBlocksThatCannotBeReadLeaveTheItemNotReady) {
  const std::vector<std::vector<unsigned char>> bad = {
      {0x17, 0x01},                                          // cut inside the header
      {0x17, 0xFF, 0xFF, 0xFF, 0x0F, 0x10, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       0xFF, 0xFF, 0xFF, 0xFF},                              // count and size past the bytes
  };
  for (const auto& bytes : bad) {
    CPDDocument doc;
    doc.AddSharingObjectTableDataBlockItem(new tagPDSharingObjectTableDataBlockItem{0, 3, 0});
    Block block(bytes);
    EXPECT_FALSE(doc.UpdateSharedDataBlock(3, block.Handle()));
    EXPECT_FALSE(doc.IsHoldOnCBServer(0));
    EXPECT_EQ(doc.GetSharingObjectTableCount(), 0);
  }
}

TEST_F(PDDocumentTablesTest, PageBlocksAreChainedAndTheirOwnLinkIsCut) {
  CPDDocument doc;
  RemoteViewLog view;
  doc.AddView(&view);
  for (unsigned short page = 0; page < 3; ++page) doc.AddPageOffsetItem(page)->dwEntityID = 70 + page;
  // Each page brings a new character of one face; the font set is
  // rewritten when the page arrives.
  CPDObjectTable* fonts = doc.NewObjectTableAvailable();
  unsigned long index = 0;
  auto addFont = [&](unsigned short code) {
    auto* desc = new CPDFontDesc();
    desc->SetObjectID(SharingID(fonts->GetObjectTableID(), ++index));
    desc->SetFaceName(L"Face");
    CPDFontSubset subset;
    subset.Add(0x41, 0);
    subset.Add(code, 0);
    desc->SetSubset(subset);
    fonts->AddObject(desc);
    auto* font = new CPDFont();
    font->SetObjectID(SharingID(fonts->GetObjectTableID(), ++index));
    font->SetFontDescID(static_cast<uint32_t>(desc->GetObjectID()));
    const std::vector<uint8_t> bytes = pfr_test::Pfr0V2Recoded(static_cast<uint8_t>(code));
    font->SetPDFontExtraData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    fonts->AddObject(font);
    return font->GetObjectID();
  };
  ASSERT_TRUE(doc.MergeFontByID(addFont(0x42)));
  auto* module = static_cast<CPDFontModule*>(doc.GetRuntimeFont().GetModuleList().GetHead());
  std::vector<std::vector<unsigned char>> records;
  for (unsigned short page = 0; page < 3; ++page) {
    ASSERT_TRUE(doc.MergeFontByID(addFont(0x43 + page)));
    EXPECT_TRUE(module->IsChanged());
    // A sender's link into the file would loop the chain; it is cut.
    records.push_back(PageRecord(doc, page, page == 2 ? 0 : 12345));
    Block block(records.back());
    EXPECT_TRUE(doc.UpdateSharedDataBlock(70 + page, block.Handle()));
    EXPECT_TRUE(doc.IsPageDataBlockReady(70 + page));
    EXPECT_FALSE(module->IsChanged());
  }
  EXPECT_EQ(doc.GetPageOffset(0), 0);
  EXPECT_EQ(doc.GetPageOffset(1), static_cast<long>(records[0].size()));
  EXPECT_EQ(doc.GetPageOffset(2), static_cast<long>(records[0].size() + records[1].size()));
  // Walk the stored chain: each header links to the next record, the last ends it.
  CPDFileArchive file;
  ASSERT_TRUE(file.OpenFile(doc.GetTempZdfFileName().c_str(), 3, 1));
  long at = 0;
  for (unsigned short page = 0; page < 3; ++page) {
    CPDWbPageHeader h;
    ASSERT_EQ(file.Seek(CPDArchive::PDSeekBegin, at), at);
    ASSERT_TRUE(h.SerializeFromArchive(file, doc, PDSER_BY_DOCUMENT));
    EXPECT_EQ(h.GetPageNo(), page);
    const long next = h.GetNextPageOffset();
    EXPECT_EQ(next, page == 2 ? -1 : doc.GetPageOffset(page + 1));
    at = next;
  }
  // A ready page takes nothing more.
  Block again(records[0]);
  EXPECT_FALSE(doc.UpdateSharedDataBlock(70, again.Handle()));
  doc.RemoveView(&view);
}

// Notes what the document tells its views.
class NotedView : public CPDView {
 public:
  int OnDocNotify(unsigned long code, unsigned long value) override {
    if (code == 10043) ready.push_back(value);
    return 0;
  }
  std::vector<unsigned long> ready;  // focus-page-ready notices, by position
};

// The focus page is announced once it has its content and every table its
// header refers to, whichever comes last; blocks of other pages and a
// second block of a ready page announce nothing.
TEST_F(PDDocumentTablesTest, TheFocusPageIsAnnouncedWhenAllItDrawsHasArrived) {
  CPDDocument doc;
  NotedView view;
  doc.AddView(&view);
  for (unsigned short page = 0; page < 2; ++page) {
    tagPDPageOffsetItem* item = doc.AddPageOffsetItem(page);
    item->dwEntityID = 80 + page;
    item->pPageHeader = new CPDWbPageHeader();
    item->pPageHeader->SetPageNo(page);
  }
  doc.GetPageOffsetItem(1)->pPageHeader->AddRefSharingObjectTableID(5);
  doc.AddSharingObjectTableDataBlockItem(new tagPDSharingObjectTableDataBlockItem{5, 90, 0});
  doc.SetFocusPagePos(1);
  EXPECT_FALSE(doc.IsFocusPageReady());
  EXPECT_TRUE(doc.BelongToFocusPage(81));
  EXPECT_TRUE(doc.BelongToFocusPage(90));
  EXPECT_FALSE(doc.BelongToFocusPage(80));

  struct Step {
    const char* what;
    unsigned long entity;
    std::vector<unsigned char> bytes;
    std::vector<unsigned long> ready;  // the notices so far
  };
  const std::vector<Step> steps = {
      {"another page's content", 80, PageRecord(doc, 0, -1), {}},
      {"the focus page's content, its table still missing", 81, PageRecord(doc, 1, -1), {}},
      {"the table", 90, TableBytes(doc, 5, 1), {1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Block block(step.bytes);
    EXPECT_TRUE(doc.UpdateSharedDataBlock(step.entity, block.Handle()));
    EXPECT_EQ(view.ready, step.ready);
  }
  EXPECT_TRUE(doc.IsFocusPageReady());
  // Nothing new for the page already announced.
  Block again(PageRecord(doc, 1, -1));
  EXPECT_FALSE(doc.UpdateSharedDataBlock(81, again.Handle()));
  EXPECT_EQ(view.ready, std::vector<unsigned long>{1});
  doc.RemoveView(&view);
}

// Notes the viewer commands the document sends.
class CommandApp : public pdtest::NullDocHost {
 public:
  int OnCommand(int command, unsigned long value) override {
    commands.emplace_back(command, value);
    return 0;
  }
  std::vector<std::pair<int, unsigned long>> commands;
};

// A page's content that arrives tells the viewer (10209, the page's
// position) and takes the rotation its announced header gives; a table
// block sends nothing.
TEST_F(PDDocumentTablesTest, AnArrivedPageTellsTheViewerAndTakesTheAnnouncedRotation) {
  CommandApp app;
  CPDDocument doc(&app);
  for (unsigned short page = 0; page < 3; ++page) {
    tagPDPageOffsetItem* item = doc.AddPageOffsetItem(page);
    item->dwEntityID = 60 + page;
    if (page != 1) {
      item->pPageHeader = new CPDWbPageHeader();
      item->pPageHeader->SetPageNo(page);
      item->pPageHeader->SetDocumentRotationDegree(page == 0 ? 0 : 270);
    }
  }
  doc.SetPageCount(3);
  doc.AddSharingObjectTableDataBlockItem(new tagPDSharingObjectTableDataBlockItem{5, 90, 0});
  struct Step {
    unsigned long entity;
    std::vector<unsigned char> bytes;
    std::vector<std::pair<int, unsigned long>> commands;  // all so far
  };
  const std::vector<Step> steps = {
      {90, TableBytes(doc, 5, 1), {}},
      {62, PageRecord(doc, 2, -1), {{10209, 2}}},
      {60, PageRecord(doc, 0, -1), {{10209, 2}, {10209, 0}}},
      {61, PageRecord(doc, 1, -1), {{10209, 2}, {10209, 0}, {10209, 1}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.entity);
    Block block(step.bytes);
    EXPECT_TRUE(doc.UpdateSharedDataBlock(step.entity, block.Handle()));
    EXPECT_EQ(app.commands, step.commands);
  }
  // The stored records came with rotation 0; page 2 was announced turned.
  EXPECT_EQ(doc.GetPageRotationDegreeByPageID(0), 0);
  EXPECT_EQ(doc.GetPageRotationDegreeByPageID(1), 0);
  EXPECT_EQ(doc.GetPageRotationDegreeByPageID(2), 270);
}

TEST_F(PDDocumentTablesTest, PageBlockThatCannotBeSavedLeavesThePageNotReady) {
  CPDDocument doc;
  doc.AddPageOffsetItem(0)->dwEntityID = 5;
  Block garbage(std::vector<unsigned char>{1, 2, 3});
  EXPECT_FALSE(doc.UpdateSharedDataBlock(5, garbage.Handle()));
  EXPECT_FALSE(doc.IsPageDataBlockReady(5));
  EXPECT_EQ(doc.GetPageOffset(0), -1);
  EXPECT_TRUE(doc.SavePageContentDataBlock(nullptr, 0));
  CPDDataBlock empty;
  EXPECT_FALSE(doc.SavePageContentDataBlock(&empty, 0));
}

TEST_F(PDDocumentTablesTest, ClearingSharedDataAsksTheSessionView) {
  using R = RemoteViewLog::Request;
  struct Case {
    bool openedByMe, recording;
    std::vector<std::pair<R, unsigned long>> clearAll, clearEach;
  };
  const Case cases[] = {
      {true, false, {{R::kClearAll, 0}}, {{R::kClear, 11}, {R::kClear, 22}}},
      {false, false, {{R::kCancelAll, 0}, {R::kClearAll, 0}},
       {{R::kCancel, 11}, {R::kClear, 11}, {R::kCancel, 22}, {R::kClear, 22}}},
      {true, true, {}, {{R::kClear, 11}, {R::kClear, 22}}},
  };
  for (const Case& c : cases) {
    CPDDocument doc;
    EXPECT_EQ(doc.ClearAllCommSharedData(), 0);  // no view: nothing
    doc.SetOpenedByMe(c.openedByMe);
    doc.AddPageOffsetItem(0)->dwEntityID = 11;
    doc.AddSharingObjectTableDataBlockItem(new tagPDSharingObjectTableDataBlockItem{0, 22, 1});
    RemoteViewLog all, each;
    all.SetRecording(c.recording);
    doc.AddView(&all);
    doc.ClearAllCommSharedData();
    doc.RemoveView(&all);
    doc.AddView(&each);
    doc.ClearCommSharedData();
    doc.RemoveView(&each);
    auto expectAll = c.clearAll;
    for (auto& r : expectAll) r.second = doc.GetDocID();
    EXPECT_EQ(all.GetRequests(), expectAll);
    EXPECT_EQ(each.GetRequests(), c.clearEach);
  }
}

TEST_F(PDDocumentTablesTest, LargeObjectsById) {
  CPDDocument doc;
  unsigned char found = 0;
  EXPECT_EQ(doc.GetLargeObjectByID(0xBFFFFFFFu, &found), nullptr);
  EXPECT_EQ(found, 0);
  CPDObjectTable* open = doc.NewLargeObjectTableAvailable();
  EXPECT_EQ(doc.NewLargeObjectTableAvailable(), open);
  EXPECT_EQ(open->GetObjectSet(), PDOBJSET_LARGE);
  auto* large = new CPDLargeObject();
  large->SetPDDocument(&doc);
  const unsigned long id = 0xC0000000u | 1;
  large->SetObjectID(id);
  open->AddObject(large);
  EXPECT_TRUE(doc.HasLargeObject());
  EXPECT_EQ(doc.GetLargeObjectByID(id, &found), large);
  EXPECT_EQ(found, 1);
  // A new open table moves the old one to the stored tables.
  auto* next = new CPDObjectTable(&doc);
  next->SetObjectTableID(1);
  EXPECT_EQ(doc.SetLargeObjectTableAvailable(next), next);
  EXPECT_EQ(doc.GetLargeObjectTableCount(), 1);
  EXPECT_EQ(doc.GetLargeObjectByID(id, &found), large);
  EXPECT_FALSE(doc.IsDocEmbedded());
}

// The ids of the large objects of a document this participant opened
// reach a participant who received it through the published record.
TEST_F(PDDocumentTablesTest, LargeObjectIdsTravelFromTheOpenerToAReceiver) {
  CPDDocument sender;
  sender.SetDocID(0x40000);
  sender.SetOpenedByMe(1);
  CPDObjectTable* first = sender.NewLargeObjectTableAvailable();
  ASSERT_TRUE(first->AddItem(new tagPDObjectTableItem{0xC0000001u, -1, nullptr}));
  ASSERT_TRUE(first->AddItem(new tagPDObjectTableItem{0xC0000002u, -1, nullptr}));
  auto* second = new CPDObjectTable(&sender);
  second->SetObjectSet(PDOBJSET_LARGE);
  second->SetObjectTableID(1);
  ASSERT_TRUE(second->AddItem(new tagPDObjectTableItem{0xC0040001u, -1, nullptr}));
  sender.SetLargeObjectTableAvailable(second);

  CPDMemArchive ar;
  bool any = false;
  ASSERT_TRUE(sender.WriteLargeObjectIDs(ar, any));
  EXPECT_TRUE(any);
  const std::vector<unsigned char> published(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
  // Per table: u16 count, u16 table id, the u32 ids; the open table last.
  EXPECT_EQ(published, hmftest::Hex("0200 0000 010000C0 020000C0 0100 0100 010004C0"));

  CPDDocument receiver;
  receiver.SetDocID(0x40000);
  RoomData item;
  item.m_dwID = 0x40000;
  item.m_pData = published.data();
  item.m_dwSize = static_cast<unsigned long>(published.size());
  CPDCommDispPublicData record(PD_USERDATA_SET, 1, &item, nullptr, 0);
  receiver.DispatchCommData(&record);
  ASSERT_EQ(receiver.GetLargeObjectTableCount(), 1);
  CPDObjectTable* older = receiver.GetLargeObjectTableAt(0);
  CPDObjectTable* open = receiver.GetLargeObjectTableAvailable();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(older->GetObjectTableID(), 0);
  ASSERT_EQ(older->GetItemCount(), 2u);
  EXPECT_EQ(older->GetItemAt(1)->dwObjectID, 0xC0000002u);
  EXPECT_EQ(open->GetObjectTableID(), 1);
  ASSERT_EQ(open->GetItemCount(), 1u);
  EXPECT_EQ(open->GetItemAt(0)->dwObjectID, 0xC0040001u);

  // Another record type is not taken; a list cut short keeps what it read.
  CPDDocument other;
  const std::vector<unsigned char> cut(published.begin(), published.end() - 2);
  item.m_pData = cut.data();
  item.m_dwSize = static_cast<unsigned long>(cut.size());
  CPDCommDispPublicData appended(PD_USERDATA_APPEND, 1, &item, nullptr, 0);
  other.DispatchCommData(&appended);
  EXPECT_EQ(other.GetLargeObjectTableAvailable(), nullptr);
  CPDCommDispPublicData cutRecord(PD_USERDATA_SET, 1, &item, nullptr, 0);
  other.DispatchCommData(&cutRecord);
  ASSERT_NE(other.GetLargeObjectTableAvailable(), nullptr);
  EXPECT_EQ(other.GetLargeObjectTableAvailable()->GetItemCount(), 2u);
  EXPECT_EQ(other.GetLargeObjectTableCount(), 0);
}

TEST_F(PDDocumentTablesTest, OnlyTheOpenerPublishesLargeObjectIds) {
  CPDDocument received;
  received.SetOpenedByMe(0);
  EXPECT_FALSE(received.SetLargeObjectInfo());
  CPDDocument mine;
  mine.SetOpenedByMe(1);
  EXPECT_TRUE(mine.SetLargeObjectInfo());  // nothing to publish
  // Recording a document's large objects is publishing them: refused for
  // one another participant opened.
  RemoteViewLog endpoint;
  EXPECT_FALSE(received.QvxRecordLargeObject(&endpoint));
  EXPECT_TRUE(mine.QvxRecordLargeObject(&endpoint));
}

}  // namespace

// The page's tables go out once: the open one is first closed into the
// temporary file, every table not yet written is written whole and marked.
TEST_F(PDDocumentTablesTest, TablesOfAPageAreWrittenOnceAndMarked) {
  CPDDocument doc;
  CPDObjectTable* first = doc.NewObjectTableAvailable();
  first->SetPageNo(7);
  first->AddObject(MakeObject(doc, SharingID(0, 1), 5));
  ASSERT_TRUE(doc.DumpObjectTableAvailable());
  CPDObjectTable* open = doc.NewObjectTableAvailable();
  open->SetPageNo(7);
  open->AddObject(MakeObject(doc, SharingID(1, 1), 6));

  CPDMemArchive ar;
  EXPECT_EQ(doc.DumpShareTableOfPage(ar), 2);
  EXPECT_EQ(doc.GetObjectTableAvailable(), nullptr);
  ASSERT_EQ(doc.GetSharingObjectTableCount(), 2);
  EXPECT_EQ(doc.GetSharingObjectTableAt(0)->GetFlag(), 1);
  EXPECT_EQ(doc.GetSharingObjectTableAt(1)->GetFlag(), 1);

  const std::vector<unsigned char> out(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
  ASSERT_GT(out.size(), 31u);
  // Header size 23, one object, table id 0, page 7, then the index entry.
  EXPECT_EQ(out[0], 0x17);
  EXPECT_EQ(PDLe32(out, 1), 1u);
  EXPECT_EQ(out[15], 0);
  EXPECT_EQ(out[17], 7);
  EXPECT_EQ(PDLe32(out, 23), 0x80000001u);
  const uint32_t second = 23 + PDLe32(out, 5);
  ASSERT_GT(out.size(), second + 31u);
  EXPECT_EQ(out[second], 0x17);
  EXPECT_EQ(out[second + 15], 1);  // table id 1
  EXPECT_EQ(PDLe32(out, second + 23), SharingID(1, 1));
  EXPECT_EQ(out.size(), second + 23 + PDLe32(out, second + 5));

  // Marked tables are not written again.
  CPDMemArchive again;
  EXPECT_EQ(doc.DumpShareTableOfPage(again), 0);
  EXPECT_EQ(again.GetArchiveSize(), 0);
}

TEST_F(PDDocumentTablesTest, PagesDoNotGoThroughTheClipboard) {
  CPDDocument doc;
  unsigned char out = 7;
  EXPECT_FALSE(doc.ExportCurrentPageToClipboard());
  EXPECT_FALSE(doc.IsPagePasteAvailable(&out));
}

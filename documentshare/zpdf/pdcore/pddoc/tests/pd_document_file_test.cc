/*
 * Checks how a document is written to a file and read back, down to single bytes. One group of
 * tests assembles a stored file by hand, patches bytes at known offsets, writes it to a temporary
 * folder and opens it. The other builds pages through the document, saves them, inspects offsets
 * in the result and loads it into a second document. Pages are told apart by the z-order of their
 * first shape group, which the helpers set and read. The object kinds are registered once for the
 * suite, before a file is loaded.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"

namespace {

using Bytes = std::vector<unsigned char>;
using pdpagetest::Fixture;

// The tests patch and read this header by offset: version at 4, file size at 7, flags at 29, page
// count at 33, then the offsets of the page table at 37, the sharing tables at 41, the annotations
// at 45 and the large objects at 49. The original type fills the last four bytes. A section offset
// of all ones means there is no such section.
constexpr size_t kHeader = 83;      // a version-14 header without strings
constexpr size_t kPageHeader = 85;  // a page header without name or tables
// The page header ends in four 32-bit values: the next page's offset, the start of the data, the
// annotation offset and a zero. The first of them is therefore 16 bytes before the end, at 69, and
// the annotation offset 8 before it, at 77.
constexpr size_t kNextAt = kPageHeader - 16;

// Page header (current layout) of a page whose data block follows it.
Bytes PageHeader(unsigned short page, uint32_t pageSize, int32_t next, uint8_t transitionFlags = 0) {
  // The frame starts at byte 8 as left, top, right and bottom, so the width is at 12 and the
  // height at 14. 12240 by 15840 is 8.5 by 11 inches at 1440 units to the inch. The size of the
  // data block is written twice, at byte 2 and again just before the last 20 bytes.
  Fixture f;
  f.u16(kPageHeader).u32(pageSize).u16(page).u16(0).u16(0).u16(12240).u16(15840).u16(0).u16(0).u16(0).u16(0);
  f.raw({0x05, 0x00, 0x00, 0x18, 0x00}).u8(transitionFlags).u32(0).u8(0).u16(0).u8(0);
  f.raw({0x05, 0x00, 0x00, 0x0A, 0x00}).u8(0).u32(0);
  f.u32(0).u16(0).u16(0xFFFF).u16(0).u16(0xFFFF).u8(0).u32(pageSize);
  f.u16(0).u16(0xFFFF).i32(next).i32(kPageHeader).i32(-1).u32(0);
  return f.bytes;
}

// One shape-group table of the page holding one group of a z-order, in
// its current record of 40 bytes without items.
Bytes GroupTable(unsigned short page, unsigned short z) {
  // 23 is the length of this table header itself (1+4+4+4+2+2+2+4). The 40 bytes of the group
  // record include its 8 leading bytes, which leaves 32 for the fields after them. The table comes
  // to 63 bytes.
  Fixture f;
  f.u8(23).u32(1).u32(40).u32(4).u16(0).u16(0).u16(page).i32(-1);
  f.raw({0x08, 0x03, 0x50}).u32(40).u8(0x01);
  f.u8(0).u8(0).u16(10).u16(20).u16(20).u16(20).u16(0).u16(z).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF);
  f.u32(0).u16(0);
  return f.bytes;
}

Bytes PageRecord(unsigned short page, int32_t next, uint8_t transitionFlags = 0) {
  // Page 0 gets z-order 200 and page 1 gets 201, so a loaded page proves which record it came
  // from. A record is 85 + 63 = 148 bytes long.
  const Bytes table = GroupTable(page, static_cast<unsigned short>(200 + page));
  Fixture f;
  f.append(PageHeader(page, static_cast<uint32_t>(table.size()), next, transitionFlags)).append(table);
  return f.bytes;
}

// A version-14 file: header, then pages 0 and 1 chained by offsets counted
// from the page table; no other section.
Bytes StoredFile() {
  // The first page must name its own length as the offset of the next. That length does not depend
  // on the offset stored in it, so a throwaway record with 0 is built just to be measured, which
  // gives 148.
  const Bytes first = PageRecord(0, static_cast<int32_t>(PageRecord(0, 0).size()));
  // -1 ends the chain. The transition flag 0x10 is what makes page 1 a hidden slide in the status
  // list.
  const Bytes second = PageRecord(1, -1, 0x10);
  // The size covers the whole file, here 83 + 148 + 148 = 379. Loading compares it with the real
  // length.
  const uint32_t size = static_cast<uint32_t>(kHeader + first.size() + second.size());
  Fixture f;
  f.raw({'Z', 'P', 'D', 'F'}).u8(14).u16(kHeader).u32(size);
  f.raw({0, 0, 0, 0, 0}).u16(0).raw({0, 0, 0, 0, 0}).u16(0);  // two times
  f.u8(0).u8(0).u16(0);                                       // source system
  f.u32(0).u32(2);                                            // flags, page count
  f.i32(kHeader).i32(-1).i32(-1).i32(-1);                     // section offsets
  f.u32(0);                                                   // reserved
  f.u16(0).i32(-1).u16(0).i32(-1).u16(0).i32(-1);             // no strings
  f.u32(0x0200).raw({'H', 'M', 'F', 0});
  // Guards the fixed offsets used by the tests, which would all point at wrong fields if a line
  // above changed the length. It is an EXPECT because a fatal assertion cannot stand in a function
  // that returns a value.
  EXPECT_EQ(f.size(), kHeader);
  f.append(first).append(second);
  return f.bytes;
}

// Overwrites four bytes in file order, lowest first. The caller sees to it that they lie inside
// the buffer.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// Puts one shape group on the page, with the z-order as its mark. A new group has to know its
// document, and AddObject returning 0 means it was not taken.
void Fill(CPDDocument& doc, CPDWbPage* page, unsigned short z) {
  auto* g = new CPDShapeGroup();
  g->SetPDDocument(&doc);
  g->GetPDShapeGroupStru().zOrder = z;
  ASSERT_NE(page->AddObject(g, PDOBJSET_SHAPE_GROUP, 0), 0u);
}

// Gives 0 for a null page as well as for one without groups, so a failed load shows up as a wrong
// number instead of a crash. Marks used by the tests must not be 0.
unsigned short FirstZ(CPDWbPage* page) {
  return page != nullptr && !page->GetShapeGroups().empty() ? page->GetShapeGroups()[0]->GetZOrder() : 0;
}

class PDDocumentFileTest : public ::testing::Test {
 protected:
  // The registration is not tied to a document, so doing it once before the first test is enough
  // for the objects read in all of them.
  static void SetUpTestSuite() {
    PDPageRegisterKinds();
    PDAnnotRegisterKinds();
    RegisterLargeObject();
  }

  std::wstring Path(const char* name) { return PDUTF16String(tmp.Base() + "/" + name, 1); }
  std::wstring WriteFile(const char* name, const Bytes& bytes) {
    const std::wstring path = Path(name);
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before its path is returned. Opening it truncates, which lets a loop reuse one name.
    std::ofstream(PDUtf8(path), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Page i gets z-order 100 + i. The page must be filled before SaveImportingPage, which stores
  // it. A failed assertion leaves only this helper, not the test that called it.
  void AddPages(CPDDocument& doc, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      CPDWbPage* page = doc.NewPage();
      Fill(doc, page, static_cast<unsigned short>(100 + i));
      ASSERT_TRUE(doc.SaveImportingPage());
    }
  }
  // A refused file must leave nothing behind in any of the tables, nor in the temporary page file.
  void ExpectEmpty(CPDDocument& doc) {
    EXPECT_EQ(doc.GetPageCount(), 0u);
    EXPECT_EQ(doc.GetPageOffsetItemCount(), 0);
    EXPECT_EQ(doc.GetSharingObjectTableCount(), 0);
    EXPECT_EQ(doc.GetAnnotationPageCount(), 0);
    EXPECT_TRUE(doc.IsTempZdfFileEmpty());
  }

  PDTempFolderScope tmp;
};

TEST_F(PDDocumentFileTest, HandAssembledFileLoadsAndSavesToTheSameBytes) {
  const Bytes stored = StoredFile();
  const std::wstring in = WriteFile("in.hmf", stored);
  CPDDocument doc;
  ASSERT_TRUE(doc.Load(in.c_str()));
  EXPECT_EQ(doc.GetPageCount(), 2u);
  EXPECT_EQ(doc.GetPageOffset(0), 0);
  // Page offsets count from the page table, not from the start of the file, so the first is 0 and
  // the second 148.
  EXPECT_EQ(doc.GetPageOffset(1), static_cast<long>(PageRecord(0, 0).size()));
  EXPECT_EQ(doc.GetSlideStatusList(), (std::vector<uint32_t>{1, 0}));  // page 1 hidden
  // The last page is loaded first, so it has to be found by its own offset and not by reading on
  // from page 0.
  EXPECT_EQ(FirstZ(doc.LoadPage(1, 0)), 201);
  EXPECT_EQ(FirstZ(doc.LoadPage(0, 0)), 200);
  // The page file holds the page table as it was.
  EXPECT_EQ(PDReadFileBytes(doc.GetTempZdfFileName()), Bytes(stored.begin() + kHeader, stored.end()));

  const std::wstring out = Path("out.hmf");
  ASSERT_TRUE(doc.Save(out.c_str(), 0, nullptr));
  EXPECT_EQ(PDReadFileBytes(out), stored);
  // The saved file may be read and written by its owner only.
  EXPECT_EQ(PDFileMode(out), 0600u);
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(PDDocumentFileTest, RefusedFilesLeaveTheDocumentEmpty) {
  const Bytes good = StoredFile();
  // This is a position in the file, 83 + 148 = 231, for patching the second record. The chain
  // values written there count from the page table, so a 0 in it leads back to the first record,
  // and a 0 in the first record leads to itself.
  const size_t second = kHeader + PageRecord(0, 0).size();
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  // Each row breaks one field of a good file. The value 0x7FFFFFF0 is just below the largest
  // signed 32-bit number, so adding even a header's length to it would overflow. It therefore
  // tests the bounds checks as well as a plainly distant offset. A sharing section at 4 would lie
  // inside the header.
  const Case cases[] = {
      {"signature", [](Bytes& b) { b[0] = 'X'; }},
      {"version 15", [](Bytes& b) { b[4] = 15; }},
      {"document size above the file", [&](Bytes& b) { Put32(b, 7, static_cast<uint32_t>(good.size() + 1)); }},
      {"document size below the file", [&](Bytes& b) { Put32(b, 7, static_cast<uint32_t>(good.size() - 1)); }},
      {"cut short", [](Bytes& b) { b.resize(60); }},
      {"page chain back to the first record", [&](Bytes& b) { Put32(b, second + kNextAt, 0); }},
      {"page chain to itself", [&](Bytes& b) { Put32(b, kHeader + kNextAt, 0); }},
      {"page chain out of the file", [&](Bytes& b) { Put32(b, second + kNextAt, 100000); }},
      {"more records than pages", [](Bytes& b) { Put32(b, 33, 1); }},
      {"page size past the file", [&](Bytes& b) { Put32(b, second + 2, 0x7FFFFFF0); }},
      {"page table past the file", [](Bytes& b) { Put32(b, 37, 0x7FFFFFF0); }},
      {"sharing section past the file", [](Bytes& b) { Put32(b, 41, 0x7FFFFFF0); }},
      {"sharing section in the header", [](Bytes& b) { Put32(b, 41, 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row damages a fresh copy, so the faults do not add up.
    Bytes bytes = good;
    c.damage(bytes);
    const std::wstring path = WriteFile("bad.hmf", bytes);
    CPDDocument doc;
    AddPages(doc, 1);  // whatever it held goes
    EXPECT_FALSE(doc.Load(path.c_str()));
    ExpectEmpty(doc);
    EXPECT_FALSE(doc.OpenFile(path.c_str()));
  }
}

TEST_F(PDDocumentFileTest, ThreePagesWithAnAnnotationRoundTrip) {
  CPDDocument doc;
  AddPages(doc, 3);
  auto* mark = new CPDAnnotLine();
  mark->SetPDDocument(&doc);
  mark->SetObjectID(5);
  mark->SetNodeID(7);
  mark->SetPDAnnotLineStru(tagPDAnnotLine{.kind = 3});
  // The annotation keeps the object id it was given. It is looked up again after loading by that
  // id and its node id, 5 and 7.
  ASSERT_EQ(doc.GetAnnotationPage(1)->AddAnnotationObject(mark), 5u);
  const std::wstring path = Path("three.hmf");
  ASSERT_TRUE(doc.Save(path.c_str(), 0, nullptr));
  const Bytes file = PDReadFileBytes(path);
  EXPECT_EQ(file.size(), PDLe32(file, 7));
  const uint32_t annotations = PDLe32(file, 45);
  ASSERT_NE(annotations, 0xFFFFFFFFu);
  // Page 1's header names the annotation record; the others hold -1.
  const size_t pageTable = PDLe32(file, 37);
  for (unsigned short page = 0; page < 3; ++page) {
    // Page offsets are relative, so the start of the page table is added before going to the
    // annotation offset, 8 bytes before the end of the page header. As page 1 is the only
    // annotated page, its record is also where the whole section begins.
    const size_t at = pageTable + static_cast<size_t>(doc.GetPageOffset(page)) + kPageHeader - 8;
    EXPECT_EQ(PDLe32(file, at), page == 1 ? annotations : 0xFFFFFFFFu) << page;
  }

  CPDDocument back;
  ASSERT_TRUE(back.OpenFile(path.c_str()));
  EXPECT_EQ(back.GetPageCount(), 3u);
  for (unsigned short page = 0; page < 3; ++page) EXPECT_EQ(FirstZ(back.LoadPage(page, 0)), 100 + page);
  ASSERT_EQ(back.GetAnnotationPage(1)->GetAnnotationTableCount(), 1);
  auto* line = dynamic_cast<CPDAnnotLine*>(back.GetAnnotationPage(1)->GetAnnotationObjectByID(5, 7));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetRecord().kind, 3);
  EXPECT_TRUE(back.GetAnnotationPage(0)->IsBlankPage());
}

// OpenFile looks at the extension to decide how to open a file, and .HMF must count the same as
// .hmf.
TEST_F(PDDocumentFileTest, AnExtensionInCapitalsStillOpensAsAStoredDocument) {
  CPDDocument doc;
  AddPages(doc, 2);
  const std::wstring path = Path("PLAN.HMF");
  ASSERT_TRUE(doc.Save(path.c_str(), 0, nullptr));
  CPDDocument back;
  ASSERT_TRUE(back.OpenFile(path.c_str()));
  EXPECT_EQ(back.GetPageCount(), 2u);
}

// Notes each page record of notification 10014 while it is raised.
class NewPageLog : public CPDView {
 public:
  int OnDocNotify(unsigned long code, unsigned long param) override {
    if (code != 10014) return 0;
    const auto* record = reinterpret_cast<const tagPDBackgroundPage*>(param);
    if (record != nullptr) pages.emplace_back(record->dwDocID, record->dwPage);
    return 0;
  }
  std::vector<std::pair<uint32_t, uint32_t>> pages;
};

// Notes every notification with the view's name, in the order heard.
class OrderLog : public CPDView {
 public:
  // The list is held by reference and shared by the logs of a test, which is what makes the order
  // between different views visible. It must outlive them.
  OrderLog(std::vector<std::pair<std::string, unsigned long>>& heard, std::string name, int type)
      : m_heard(heard), m_name(std::move(name)) {
    SetViewType(type);
  }
  int OnDocNotify(unsigned long code, unsigned long param) override {
    // Of all codes only 10013 is noted. Its param is the document id.
    if (code == 10013) m_heard.emplace_back(m_name, param);
    return 0;
  }

 private:
  std::vector<std::pair<std::string, unsigned long>>& m_heard;
  std::string m_name;
};

TEST_F(PDDocumentFileTest, NewDocumentCommandStartsThePagesAtZeroAndTellsTheViews) {
  CPDDocument doc;
  doc.SetDocID(0x30000);
  std::vector<std::pair<std::string, unsigned long>> heard;
  OrderLog sorter(heard, "sorter", 3), page(heard, "page", 1), aside(heard, "aside", 4);
  doc.AddView(&sorter);
  doc.AddView(&page);
  doc.AddView(&aside);
  // The view stays attached but is passed over, so it must be missing from the list below.
  doc.SetExcludeView(&aside);
  doc.SetCurrentPagePos(4);
  doc.SetFocusPagePos(5);
  doc.SetPathName(L"/somewhere/deck.hmf");
  EXPECT_EQ(doc.OnCommand(10101, 0x30000), 1);
  EXPECT_EQ(doc.GetCurrentPagePos(), 0);
  EXPECT_EQ(doc.GetFocusPagePos(), 0);
  EXPECT_STREQ(doc.GetPathName(), L"");
  // In attach order; the view set aside hears nothing.
  const std::vector<std::pair<std::string, unsigned long>> expected{{"sorter", 0x30000}, {"page", 0x30000}};
  EXPECT_EQ(heard, expected);
  // The views were declared after the document and are destroyed before it. The document must let
  // go of the excluded one and of all three attached ones first.
  doc.SetExcludeView(nullptr);
  doc.RemoveView(&sorter);
  doc.RemoveView(&page);
  doc.RemoveView(&aside);
}

// The header's original type names a presentation in any case, or by one
// of the newer presentation extensions; the application type stored in
// the header does not decide. The type's fit mode (a presentation whole,
// a document by its width) is the one a file without pages keeps; a file's
// first page sets it again from its frame, here 8.5 by 11 inches: by the
// page's width.
TEST_F(PDDocumentFileTest, TheOriginalTypeDecidesWhetherAFileIsAPresentation) {
  // An application type of 1 is a presentation and 2 anything else. A fit of 1 shows the page
  // whole, 2 by its width.
  const struct {
    std::array<unsigned char, 4> type;
    int appType;
    long typeFit;
  } cases[] = {
      {{'P', 'P', 'T', 0}, 1, 1}, {{'p', 'p', 't', 0}, 1, 1}, {{'P', 'p', 'T', 0}, 1, 1},
      {{'p', 'p', 't', 'x'}, 1, 1}, {{'P', 'P', 'S', 'X'}, 1, 1}, {{'H', 'M', 'F', 0}, 2, 2},
      {{0, 0, 0, 0}, 2, 2}, {{'P', 'P', 0, 0}, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type.begin(), c.type.end()).c_str());
    Bytes file = StoredFile();
    // The original type is the last field of the header, directly before the first page record.
    std::copy(c.type.begin(), c.type.end(), file.begin() + kHeader - 4);
    const std::wstring path = WriteFile("typed.hmf", file);
    CPDDocument doc;
    ASSERT_TRUE(doc.OpenFile(path.c_str()));
    EXPECT_EQ(doc.GetAppType(), c.appType);
    // 2 in every row, presentations included, because the first page is taller than wide and
    // overrules the type.
    EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), 2);
    // The file's own page count stands after the document started anew.
    EXPECT_EQ(doc.GetPageCount(), 2u);

    // The header alone: no page, no page table.
    Bytes header(file.begin(), file.begin() + kHeader);
    // All three fields must agree with the shortened file. A size other than 83 would be refused,
    // the page count drops to 0, and all ones says that there is no page table.
    Put32(header, 7, kHeader);
    Put32(header, 33, 0);
    Put32(header, 37, 0xFFFFFFFF);
    const std::wstring bare = WriteFile("bare.hmf", header);
    CPDDocument pageless;
    ASSERT_TRUE(pageless.OpenFile(bare.c_str()));
    EXPECT_EQ(pageless.GetAppType(), c.appType);
    EXPECT_EQ(pageless.GetZoomContext().GetFitToWindow(), c.typeFit);
  }
}

// A file opened here shows a first page wider than tall whole (1) and any
// other by its width (2), whatever its type and its later pages.
TEST_F(PDDocumentFileTest, TheFirstPageFrameSetsTheFitOfAnOpenedFile) {
  // In four of the five rows the later page has another orientation than the first, so a fit taken
  // from the wrong page would show. A square page is not wider than tall and goes by its width.
  const struct {
    const char* what;
    std::array<unsigned char, 4> type;
    uint16_t width, height;  // the first page's
    uint16_t nextWidth, nextHeight;
    long fit;
  } cases[] = {
      {"landscape presentation", {'P', 'P', 'T', 0}, 14400, 10800, 14400, 10800, 1},
      {"portrait presentation", {'P', 'P', 'T', 0}, 10800, 14400, 14400, 10800, 2},
      {"landscape document", {'H', 'M', 'F', 0}, 15840, 12240, 12240, 15840, 1},
      {"portrait document", {'H', 'M', 'F', 0}, 12240, 15840, 15840, 12240, 2},
      {"square document", {'H', 'M', 'F', 0}, 12240, 12240, 15840, 12240, 2},
  };
  const size_t first = kHeader;
  const size_t second = kHeader + PageRecord(0, 0).size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = StoredFile();
    std::copy(c.type.begin(), c.type.end(), file.begin() + kHeader - 4);
    // A page header's frame: left, top, right (the width), bottom (the height).
    Put16(file, first + 12, c.width);
    Put16(file, first + 14, c.height);
    Put16(file, second + 12, c.nextWidth);
    Put16(file, second + 14, c.nextHeight);
    const std::wstring path = WriteFile("framed.hmf", file);
    CPDDocument doc;
    ASSERT_TRUE(doc.OpenFile(path.c_str()));
    ASSERT_NE(doc.GetPageOffsetItem(0), nullptr);
    EXPECT_EQ(doc.GetPageOffsetItem(0)->rcFrame.right, c.width);
    EXPECT_EQ(doc.GetPageOffsetItem(0)->rcFrame.bottom, c.height);
    EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), c.fit);
  }
}

TEST_F(PDDocumentFileTest, OpeningAFileAnnouncesEachPageByItsRecord) {
  CPDDocument doc;
  AddPages(doc, 3);
  const std::wstring path = Path("announced.hmf");
  ASSERT_TRUE(doc.Save(path.c_str(), 0, nullptr));
  CPDDocument back;
  // The id is set and the view attached before opening, because the records are announced during
  // the open and carry the id the document has by then.
  back.SetDocID(0x20003);
  NewPageLog view;
  back.AddView(&view);
  ASSERT_TRUE(back.OpenFile(path.c_str()));
  back.RemoveView(&view);
  const std::vector<std::pair<uint32_t, uint32_t>> expected{
      {0x20003, 0}, {0x20003, 1}, {0x20003, 2}};
  EXPECT_EQ(view.pages, expected);
}

TEST_F(PDDocumentFileTest, WithoutAnnotationsEveryAnnotationOffsetIsAbsent) {
  CPDDocument doc;
  AddPages(doc, 3);
  const std::wstring path = Path("plain.hmf");
  ASSERT_TRUE(doc.Save(path.c_str(), 0, nullptr));
  const Bytes file = PDReadFileBytes(path);
  EXPECT_EQ(PDLe32(file, 45), 0xFFFFFFFFu);
  EXPECT_EQ(PDLe32(file, 49), 0xFFFFFFFFu);
  for (unsigned short page = 0; page < 3; ++page) {
    // The page table follows the header directly here, as the document has no strings to store, so
    // the header's length serves as its start.
    EXPECT_EQ(PDLe32(file, kHeader + static_cast<size_t>(doc.GetPageOffset(page)) + kPageHeader - 8), 0xFFFFFFFFu);
  }
}

TEST_F(PDDocumentFileTest, SharingTablesTravelWithTheFile) {
  CPDDocument doc;
  AddPages(doc, 1);
  CPDObjectTable* table = doc.NewObjectTableAvailable();
  Fill(doc, doc.NewPage(), 7);  // a second page, so the table is not alone
  auto* g = new CPDShapeGroup();
  g->SetPDDocument(&doc);
  g->GetPDShapeGroupStru().zOrder = 55;
  // The id is put together from three parts: the top bit marks a shared object, the table's number
  // starts at bit 18, and the low bits number the object in its table. For table 2 and object 1
  // this gives 0x80080001.
  g->SetObjectID(0x80000000u | (static_cast<unsigned long>(table->GetObjectTableID()) << 18) | 1);
  ASSERT_TRUE(table->AddObject(g));
  const unsigned long id = g->GetObjectID();
  const std::wstring path = Path("shared.hmf");
  ASSERT_TRUE(doc.Save(path.c_str(), 0, nullptr));
  EXPECT_NE(PDLe32(PDReadFileBytes(path), 41), 0xFFFFFFFFu);

  CPDDocument back;
  ASSERT_TRUE(back.Load(path.c_str()));
  ASSERT_EQ(back.GetSharingObjectTableCount(), 1);
  auto* found = dynamic_cast<CPDShapeGroup*>(back.GetSharingObjectByID(id));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetZOrder(), 55);
  // The temporary file of sharing tables must be rebuilt byte for byte, not merely hold an equal
  // object.
  EXPECT_EQ(PDReadFileBytes(back.GetTempFileName()), PDReadFileBytes(doc.GetTempFileName()));
}

TEST_F(PDDocumentFileTest, SaveAsOriginalIsVersion13WithoutLaterSets) {
  CPDDocument doc;
  AddPages(doc, 2);
  // One table is made for each of two object sets. The early form can carry only the first, whose
  // set number is the 64 checked after loading.
  for (uint32_t set : {uint32_t{PDOBJSET_SHARING}, uint32_t{PDOBJSET_ANIMATION}}) {
    CPDObjectTable* table = doc.NewObjectTableAvailable();
    table->SetObjectSet(set);
    auto* g = new CPDShapeGroup();
    g->SetPDDocument(&doc);
    g->SetObjectID(0x80000000u | (static_cast<unsigned long>(table->GetObjectTableID()) << 18) | 1);
    ASSERT_TRUE(table->AddObject(g));
    // Writes the table out before the next one is asked for, so that the two sets lie in tables of
    // their own.
    ASSERT_TRUE(doc.DumpObjectTableAvailable());
  }
  const std::wstring path = Path("early.hmf");
  // The flag changes only the form of the written file. The large-object section is left out and
  // the version byte becomes 13, while the pages still load with their marks 100 and 101.
  ASSERT_TRUE(doc.Save(path.c_str(), 1, nullptr));  // flag 1: the early form
  const Bytes file = PDReadFileBytes(path);
  EXPECT_EQ(file[4], 13);
  EXPECT_EQ(PDLe32(file, 49), 0xFFFFFFFFu);
  EXPECT_EQ(file.size(), PDLe32(file, 7));
  EXPECT_EQ(doc.GetVersion(), 14);  // the document keeps its own

  CPDDocument back;
  ASSERT_TRUE(back.Load(path.c_str()));
  EXPECT_EQ(back.GetVersion(), 13);
  ASSERT_EQ(back.GetSharingObjectTableCount(), 1);
  EXPECT_EQ(back.GetSharingObjectTableAt(0)->GetObjectSet(), 64u);
  EXPECT_EQ(FirstZ(back.LoadPage(1, 0)), 101);
  EXPECT_EQ(FirstZ(back.LoadPage(0, 0)), 100);
}

TEST_F(PDDocumentFileTest, AFailedSaveLeavesTheOldFileAndNoLeftover) {
  const std::wstring path = WriteFile("kept.hmf", Bytes{'o', 'l', 'd'});
  CPDDocument doc;
  AddPages(doc, 1);
  // An open sharing table that cannot be written out: its file is gone and
  // a folder stands in its place.
  CPDObjectTable* table = doc.NewObjectTableAvailable();
  auto* g = new CPDShapeGroup();
  g->SetPDDocument(&doc);
  g->SetObjectID(0x80000000u | (static_cast<unsigned long>(table->GetObjectTableID()) << 18) | 1);
  ASSERT_TRUE(table->AddObject(g));
  const std::string sharing = PDUtf8(doc.GetTempFileName());
  // A folder under the file's name makes writing fail for any user, even one whom file permissions
  // would not stop.
  ASSERT_EQ(::unlink(sharing.c_str()), 0);
  ASSERT_EQ(::mkdir(sharing.c_str(), 0700), 0);
  // Listed after the folder is in place, so the comparison after the save finds only what the save
  // itself left behind.
  const auto before = PDTempFolderScope::List(tmp.Base());
  EXPECT_FALSE(doc.Save(path.c_str(), 0, nullptr));
  EXPECT_EQ(PDReadFileBytes(path), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(PDTempFolderScope::List(tmp.Base()), before);
  ::rmdir(sharing.c_str());
}

TEST_F(PDDocumentFileTest, SecondPathNamesTheDocument) {
  CPDDocument doc;
  AddPages(doc, 1);
  const std::wstring first = Path("first.hmf");
  const std::wstring second = Path("second.pdf");
  // The file is written to the first path in both calls, and the second path never comes into
  // being. Flag 0x10 only makes the document take the second path as its name. Without it the
  // second path is ignored.
  ASSERT_TRUE(doc.Save(first.c_str(), 0x10, second.c_str()));
  EXPECT_TRUE(PDFileExists(first));
  EXPECT_FALSE(PDFileExists(second));
  EXPECT_EQ(std::wstring(doc.GetPathName()), second);
  ASSERT_TRUE(doc.Save(first.c_str(), 0, second.c_str()));
  EXPECT_EQ(std::wstring(doc.GetPathName()), first);
}

TEST_F(PDDocumentFileTest, OnlyLargeObjectsOfTheStoredKindAreKept) {
  const std::wstring content = WriteFile("content.txt", Bytes{'d', 'a', 't', 'a'});
  struct Case {
    unsigned char type;
    bool kept;
  };
  // Type 8 must survive the round trip and type 1 must not. Leaving an object out is no failure:
  // the save and the load succeed in both rows.
  for (const Case c : {Case{8, true}, Case{1, false}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    CPDDocument doc;
    AddPages(doc, 1);
    auto* large = new CPDLargeObject(content.c_str());
    large->SetPDDocument(&doc);
    large->SetLargeObjectType(c.type);
    large->SetOrgDocType(L"txt");
    CPDObjectTable* table = doc.NewLargeObjectTableAvailable();
    // Large objects have the two top bits set, where shared ones have just the first. Table number
    // and object number sit in the same places.
    const unsigned long id = 0xC0000000u | (static_cast<unsigned long>(table->GetObjectTableID()) << 18) | 1;
    large->SetObjectID(id);
    ASSERT_TRUE(table->AddItem(new tagPDObjectTableItem{static_cast<uint32_t>(id), -1, large}));
    const std::wstring path = Path("large.hmf");
    ASSERT_TRUE(doc.Save(path.c_str(), 0, nullptr));
    const Bytes file = PDReadFileBytes(path);
    EXPECT_EQ(PDLe32(file, 49) != 0xFFFFFFFFu, c.kept);

    CPDDocument back;
    ASSERT_TRUE(back.Load(path.c_str()));
    unsigned char found = 0;
    auto* read = dynamic_cast<CPDLargeObject*>(back.GetLargeObjectByID(id, &found));
    EXPECT_EQ(read != nullptr, c.kept);
    if (read != nullptr) {
      // The object's file after loading holds the content of the text file it was made from.
      EXPECT_EQ(PDReadFileBytes(read->GetFilename()), (Bytes{'d', 'a', 't', 'a'}));
    }
    EXPECT_EQ(back.GetPageCount(), 1u);
  }
}

}  // namespace

namespace {

// From version 12 on, bit 0 alone is believed. In version 11 it counts only together with bit 1.
// Otherwise the pages themselves are searched, and as this file holds no embedded object the
// answer is false, even for version 11 with flags 1.
TEST_F(PDDocumentFileTest, TheHeaderTellsOfEmbeddedObjectsOnlyWhenItCanBeRelied) {
  // Version at byte 4, flags (bit 0 embedded objects, bit 1 checked) at 29.
  struct Case {
    uint8_t version;
    uint32_t flags;
    bool answer;
    bool reliable;  // the header is taken at its word, no page is loaded
  } cases[] = {
      {14, 0, false, true}, {14, 1, true, true}, {12, 1, true, true},   {12, 0, false, true},
      {11, 3, true, true},  {11, 2, false, true}, {11, 1, false, false}, {8, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << int(c.version) << " flags " << c.flags);
    Bytes file = StoredFile();
    file[4] = c.version;
    Put32(file, 29, c.flags);
    const std::wstring path = WriteFile("objects.hmf", file);
    CPDDocument doc;
    EXPECT_EQ(doc.HasHMFEmbeddedObject(path.c_str()), c.answer);
    // The path is taken over whatever the answer is.
    EXPECT_EQ(std::wstring(doc.GetPathName()), path);
    // No page items means the answer came from the header alone. The other rows have to load
    // pages, so nothing is expected of their count.
    if (c.reliable) {
      EXPECT_EQ(doc.GetPageOffsetItemCount(), 0);
    }
  }
  CPDDocument doc;
  EXPECT_FALSE(doc.HasHMFEmbeddedObject(nullptr));
  EXPECT_FALSE(doc.HasHMFEmbeddedObject(Path("missing.hmf").c_str()));
  // A file that is not a stored document says nothing either.
  Bytes bad = StoredFile();
  // The flags claim checked embedded objects, which would give true if they were read before the
  // signature had been tested.
  Put32(bad, 29, 3);
  bad[0] = 'X';
  EXPECT_FALSE(doc.HasHMFEmbeddedObject(WriteFile("bad.hmf", bad).c_str()));
}

}  // namespace

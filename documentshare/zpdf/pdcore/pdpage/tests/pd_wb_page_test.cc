/*
 * Builds page records by hand or through CPDWbPage, reads them back, and checks both what the page
 * then holds and that writing it gives the same bytes. Damage is done by overwriting fields at
 * fixed byte offsets in a copy of a good record, so the offsets used in the tests must agree with
 * the layouts in PageHeader and GroupTable. The later tests fill pages through AddObject and
 * follow the ids it hands out through lookup, deletion, sorting and hit testing.
 * InitializeShapeGroup has to run after groups or builds change, since the sorted lists are made
 * there.
 */
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_remote_view_log.h"
#include "documentshare/zpdf/pdcore/tests/pd_trace_capture.h"

namespace {

using namespace pdpagetest;

constexpr long kH = 85;  // a page header without name or tables

// Reads four bytes, lowest first. The top byte is cast before its shift because a byte of 0x80 or
// more shifted by 24 would not fit a signed int.
uint32_t Get32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Overwrites four bytes in place, lowest first, so b must already reach at + 4.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Page header of page 3 (current layout): frame 12240 x 15840, no name, no
// referenced tables, the data block right after it.
Bytes PageHeader(uint32_t pageSize, uint8_t compress, uint32_t realSize, int32_t localOffset) {
  // Offsets the damage tests rely on: page size at 2, compress type at 60 (48 + 12), real size at
  // 61 (48 + 13), local data offset at 73 (48 + 25). The fields add up to 85 bytes, which is kH; a
  // field added here moves the later ones and all the offsets that name them.
  Fixture f;
  f.u16(kH).u32(pageSize).u16(3).u16(0).u16(0).u16(12240).u16(15840).u16(0).u16(0).u16(0).u16(0);
  f.raw({0x05, 0x00, 0x00, 0x18, 0x00}).u8(0).u32(0).u8(0).u16(0).u8(0);
  f.raw({0x05, 0x00, 0x00, 0x0A, 0x00}).u8(0).u32(0);
  f.u32(0).u16(0).u16(0xFFFF).u16(0).u16(0xFFFF).u8(compress).u32(realSize);
  f.u16(0).u16(0xFFFF).i32(-1).i32(localOffset).i32(-1).u32(0);
  return f.bytes;
}

// One set-4 table (id 0, page 3) holding one shape group (id 1, z-order 7,
// at 10, 20, 20 x 20, without items) in its current record of 40 bytes.
Bytes GroupTable() {
  // The table header takes 23 bytes: header size at 0, object count at 1, size of the objects at
  // 5, set at 9, table id at 15, page at 17, next-table offset at 19, where -1 ends the chain. The
  // group's 40 bytes follow, with its id at 23 + 7. The whole table is 63 bytes.
  Fixture f;
  f.u8(23).u32(1).u32(40).u32(4).u16(0).u16(0).u16(3).i32(-1);
  f.raw({0x08, 0x03, 0x50}).u32(40).u8(0x01);
  f.u8(0).u8(0).u16(10).u16(20).u16(20).u16(20).u16(0).u16(7).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF);
  f.u32(0).u16(0);
  return f.bytes;
}

// The data is stored plain, so page size and real size are both 63 and the record is 85 + 63 = 148
// bytes long.
Bytes PlainPageRecord() {
  const Bytes table = GroupTable();
  Fixture f;
  f.append(PageHeader(static_cast<uint32_t>(table.size()), 0, static_cast<uint32_t>(table.size()), kH));
  f.append(table);
  return f.bytes;
}

// Helpers for writing a page to bytes, reading it from bytes and listing its tables. Pages and
// time lines made here use the fixture's doc, whose count of unread objects runs on through a
// test.
class WbPageTest : public PageTest {
 protected:
  // Writing also changes the page: it puts the tables in their stored order and fills in the
  // header's sizes and compress type. Tests that look at those must call this first.
  Bytes Write(CPDWbPage& page, unsigned char mode = PDSER_CURRENT) {
    CPDMemArchive out;
    EXPECT_TRUE(page.SerializeToArchive(out, mode));
    return Contents(out);
  }
  bool Read(CPDWbPage& page, const Bytes& b, unsigned char mode = PDSER_CURRENT) {
    Reader in(b);
    return page.SerializeFromArchive(in.ar(), mode);
  }
  // Lists the sets by table position, not by table id, so the result shows the order the tables
  // stand in.
  std::vector<unsigned long> Sets(CPDWbPage& page) {
    std::vector<unsigned long> sets;
    for (unsigned short i = 0; i < page.GetObjectTableCount(); ++i) {
      sets.push_back(page.GetObjectTableAt(i)->GetObjectSet());
    }
    return sets;
  }
  // The result is a bare pointer, which callers hand to AddObject; once added, the page looks
  // after it. Empty ids leave the time line's sequence ids as they were constructed.
  CPDTimeLine* TimeLine(uint8_t flags, const std::vector<unsigned long>& ids = {}) {
    auto* tl = new CPDTimeLine;
    tl->SetPDDocument(&doc);
    tagPDTimeLine rec;
    rec.flags = flags;
    tl->SetPDTimeLineStru(rec);
    if (!ids.empty()) tl->SetInterSequenceIDs(ids.data(), ids.size());
    return tl;
  }
};

TEST_F(WbPageTest, HandLaidPageRecordReadsAndIsWrittenBack) {
  const Bytes record = PlainPageRecord();
  CPDWbPage page(&doc);
  ASSERT_TRUE(Read(page, record));
  EXPECT_EQ(page.GetPageNo(), 3);
  ASSERT_EQ(page.GetObjectTableCount(), 1);
  auto* g = dynamic_cast<CPDShapeGroup*>(page.GetObjectByID(1));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetZOrder(), 7);
  ASSERT_EQ(page.GetShapeGroups().size(), 1u);
  // Byte equality also covers the fields that no getter above looks at.
  EXPECT_EQ(Write(page), record);
}

TEST_F(WbPageTest, NextTableMayLieFurtherOn) {
  // Two tables with ten unused bytes between them; the first names the
  // second by its offset from the record's start.
  Bytes first = GroupTable();
  // Offsets count from the start of the record, header included: 85 + 63 + 10 = 158, where the
  // second table begins.
  Put32(first, 19, static_cast<uint32_t>(kH + first.size() + 10));
  Bytes second = GroupTable();
  second[15] = 1;       // table id 1
  second[23 + 7] = 2;   // its group has object id 2
  Fixture block;
  block.append(first).append(Bytes(10, 0xEE)).append(second);
  Fixture f;
  // The page size covers both tables and the gap, 63 + 10 + 63 = 136 bytes; a smaller one would
  // put the second table outside the page.
  f.append(PageHeader(static_cast<uint32_t>(block.size()), 0, static_cast<uint32_t>(block.size()), kH));
  f.append(block.bytes);
  CPDWbPage page(&doc);
  ASSERT_TRUE(Read(page, f.bytes));
  EXPECT_EQ(page.GetObjectTableCount(), 2);
  EXPECT_EQ(page.GetShapeGroups().size(), 2u);
}

TEST_F(WbPageTest, PageWithoutDataBlockHasOnlyItsHeader) {
  CPDWbPage page(&doc);
  // A page size of 0 with local offset -1 stands for no data block, and the read still succeeds.
  ASSERT_TRUE(Read(page, PageHeader(0, 0, 0, -1)));
  EXPECT_TRUE(page.IsBlankPage());
  EXPECT_EQ(page.GetPageNo(), 3);
}

// An object table that does not read (its count or size does not fit its
// bytes, its header is short of its fields, the next table it names lies
// outside the page) is counted among the document's unread objects, and
// the page keeps the tables before it and goes on with the next one its
// header names.
TEST_F(WbPageTest, ATableThatDoesNotReadIsCountedAndThePageGoesOn) {
  const Bytes plain = PlainPageRecord();
  const size_t nextAt = kH + 19;  // the table's next-table offset
  // Two tables: the first names the second, 40 + 23 bytes on.
  Bytes first = GroupTable();
  // 85 + 63 = 148, the byte right after the first table. The link is in the first table's header,
  // which is why the second can still be reached when the first one's objects cannot be read.
  Put32(first, 19, static_cast<uint32_t>(kH + first.size()));
  Bytes second = GroupTable();
  second[15] = 1;      // table id 1
  second[23 + 7] = 2;  // its group has object id 2
  Fixture block;
  block.append(first).append(second);
  Fixture two;
  two.append(PageHeader(static_cast<uint32_t>(block.size()), 0, static_cast<uint32_t>(block.size()), kH));
  two.append(block.bytes);
  struct Case {
    const char* what;
    const Bytes& record;
    std::function<void(Bytes&)> damage;
    std::vector<unsigned long> groups;  // the ids of the groups the page keeps
  };
  // The single table fills bytes 85 to 147, so a next offset of 85 names the table itself, 84 lies
  // inside the page header and 148 is the first byte past the block. In those cases the table is
  // good and only its link is bad, so group 1 stays. A page size of 52 is less than the 63 bytes
  // the table needs, and the table goes.
  const Case cases[] = {
      {"next offset at itself", plain, [&](Bytes& b) { Put32(b, nextAt, kH); }, {1}},
      {"next offset backward", plain, [&](Bytes& b) { Put32(b, nextAt, kH - 1); }, {1}},
      {"next offset at the block's end", plain, [&](Bytes& b) { Put32(b, nextAt, kH + 63); }, {1}},
      {"next offset far past", plain, [&](Bytes& b) { Put32(b, nextAt, 0x7FFFFFF0); }, {1}},
      {"count past what the bytes hold", plain, [&](Bytes& b) { Put32(b, kH + 1, 0x30000001); }, {}},
      {"size past the block", plain, [&](Bytes& b) { Put32(b, kH + 5, 0xB70028); }, {}},
      {"header size below its fields", plain, [&](Bytes& b) { b[kH] = 10; }, {}},
      {"page size cutting the table short", plain, [&](Bytes& b) { Put32(b, 2, 52); }, {}},
      {"first of two with its count past its bytes", two.bytes, [&](Bytes& b) { Put32(b, kH + 1, 0x30000001); }, {2}},
      {"first of two with its size past the block", two.bytes, [&](Bytes& b) { Put32(b, kH + 5, 0xB70028); }, {2}},
      {"second of two with its count past its bytes",
       two.bytes,
       [&](Bytes& b) { Put32(b, kH + first.size() + 1, 0x30000001); },
       {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages its own copy, because plain and two serve several cases.
    Bytes b = c.record;
    c.damage(b);
    // The count belongs to the document and grows from case to case, so only the difference made
    // by this read is compared.
    const unsigned long unread = doc.UnreadObjects();
    CPDWbPage page(&doc);
    ASSERT_TRUE(Read(page, b));
    std::vector<unsigned long> groups;
    for (const auto* g : page.GetShapeGroups()) groups.push_back(g->GetObjectID());
    EXPECT_EQ(groups, c.groups);
    // One bad table or bad link adds exactly one, also where the other table of the page is read.
    EXPECT_EQ(doc.UnreadObjects(), unread + 1);
  }
  // Whole, nothing is counted.
  const unsigned long unread = doc.UnreadObjects();
  CPDWbPage page(&doc);
  ASSERT_TRUE(Read(page, two.bytes));
  EXPECT_EQ(page.GetShapeGroups().size(), 2u);
  EXPECT_EQ(doc.UnreadObjects(), unread);
}

TEST_F(WbPageTest, DamagedRecordsFailThePage) {
  // Unlike a bad table, damage to the page header or to the place or form of the data block makes
  // the whole read return false.
  const Bytes plain = PlainPageRecord();
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  // Each case spoils one thing in a 148-byte record: a local offset of 4000 lies far past its end,
  // and a header size of 80 is less than the 85 bytes its fields take. Setting only the compress
  // type makes the plain table bytes go through the decompressor, which must reject them.
  const Case cases[] = {
      {"page size past the limit", [&](Bytes& b) { Put32(b, 2, 0x7FFFFFFF); }},
      {"local offset past the bytes", [&](Bytes& b) { Put32(b, 48 + 25, 4000); }},
      {"compressed with real size 0",
       [&](Bytes& b) {
         // A compressed block with real size 0 gives no size to inflate to, so it is refused
         // rather than taken as an empty page.
         b[48 + 12] = 1;
         Put32(b, 48 + 13, 0);
       }},
      {"plain bytes taken for a frame", [&](Bytes& b) { b[48 + 12] = 1; }},
      {"header size below its fields", [&](Bytes& b) { b[0] = 80; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = plain;
    c.damage(b);
    CPDWbPage page(&doc);
    EXPECT_FALSE(Read(page, b));
  }
}

#ifdef PDPAGE_FAKE_APP_DIR
// A page that reads short says so once, with what was lost; a whole page
// says nothing.
TEST_F(WbPageTest, DamageThatShortensAPageIsTracedOnce) {
  PDTraceCapture traces(PDPAGE_FAKE_APP_DIR);
  ASSERT_TRUE(traces.Bound());
  auto take = [&] { return traces.Take(); };
  // Counts occurrences, so that a message traced twice fails the test as much as a missing one.
  // The search resumes one character after each hit.
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  const Bytes plain = PlainPageRecord();
  {
    CPDWbPage page(&doc);
    ASSERT_TRUE(Read(page, plain));
    EXPECT_EQ(take().find("4|PD|CPDWbPage3: "), std::string::npos);
  }
  {
    Bytes b = plain;
    // kH - 1 is 84, the number the expected message quotes. The table itself is whole, so the read
    // still succeeds.
    Put32(b, kH + 19, kH - 1);  // the next table behind the first
    CPDWbPage page(&doc);
    EXPECT_TRUE(Read(page, b));
    EXPECT_EQ(count(take(), "4|PD|CPDWbPage3: the next object table (84) is outside the page; the page ends before it\n"), 1u);
  }
  {
    Bytes b = plain;
    // A count of 2 is not refused outright as the huge count in the table test is: the object that
    // is there is kept and the shortfall is traced by the table, not the page.
    Put32(b, kH + 1, 2);  // the table claims two objects and holds one
    CPDWbPage page(&doc);
    EXPECT_TRUE(Read(page, b));
    EXPECT_EQ(page.GetShapeGroups().size(), 1u);
    EXPECT_EQ(count(take(), "4|PD|CPDObjectTable: table 0 holds 1 of its 2 objects; the rest cannot be read\n"), 1u);
  }
}
#endif

// A page whose block is well over 1,024 bytes and compresses.
void FillGroups(CPDWbPage& page, CPDDocument& doc, int n) {
  for (int i = 0; i < n; ++i) {
    ASSERT_NE(page.AddObject(Group(doc, static_cast<unsigned short>(i), tagPDRect{i, i, i + 5, i + 5}), 4, 0), 0u);
  }
}

TEST_F(WbPageTest, BlocksOverALimitAreCompressedWhenThatShrinksThem) {
  CPDWbPage small(&doc);
  FillGroups(small, doc, 3);
  const Bytes s = Write(small);
  EXPECT_EQ(small.GetPDPageHeader()->GetCompressType(), 0);
  // For a block stored plain the two sizes agree; they differ only when the block was compressed.
  EXPECT_EQ(small.GetPDPageHeader()->GetPageSize(), small.GetPDPageHeader()->GetRealPageSize());

  CPDWbPage big(&doc);
  FillGroups(big, doc, 100);
  const Bytes b = Write(big);
  const CPDWbPageHeader& h = *big.GetPDPageHeader();
  EXPECT_EQ(h.GetCompressType(), 1);
  EXPECT_GT(h.GetRealPageSize(), 1024u);
  EXPECT_LT(h.GetPageSize(), h.GetRealPageSize());
  // The page size is the stored, compressed size, so header and page size together give the length
  // of the record.
  EXPECT_EQ(b.size(), h.GetHeaderSize() + h.GetPageSize());
  CPDWbPage back(&doc);
  ASSERT_TRUE(Read(back, b));
  EXPECT_EQ(back.GetShapeGroups().size(), 100u);
  // The same block must compress to the same bytes again, which makes this check cover the
  // compressor's settings as well as the page's content.
  EXPECT_EQ(Write(back), b);

  // Random bytes do not shrink: stored plain.
  CPDWbPage noise(&doc);
  // The fixed seed gives the same ids on each run. Three time lines of 255 random 32-bit ids make
  // 3,060 bytes of ids, past the size limit, so only the failure to shrink can keep this block
  // plain.
  std::mt19937 rng(7);
  for (int t = 0; t < 3; ++t) {
    std::vector<unsigned long> ids(255);
    for (auto& id : ids) id = rng();
    ASSERT_NE(noise.AddObject(TimeLine(static_cast<uint8_t>(t), ids), PDOBJSET_ANIMATION, 0), 0u);
  }
  Write(noise);
  EXPECT_EQ(noise.GetPDPageHeader()->GetCompressType(), 0);
  EXPECT_EQ(noise.GetPDPageHeader()->GetPageSize(), noise.GetPDPageHeader()->GetRealPageSize());
}

TEST_F(WbPageTest, DamagedCompressedBlocksFailThePage) {
  CPDWbPage big(&doc);
  FillGroups(big, doc, 100);
  const Bytes good = Write(big);
  // The header size is taken from the written page, so the damage starts 20 bytes into the
  // compressed block whatever the header's length.
  const long h = big.GetPDPageHeader()->GetHeaderSize();
  const uint32_t real = big.GetPDPageHeader()->GetRealPageSize();
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  // The real size must match the inflated length exactly, so 10 bytes either way fails. Deflate
  // gives at most about 1,032 bytes for each byte stored; 60 MiB would need some 61,000 compressed
  // bytes, far more than this block has, so the claim can be refused.
  const Case cases[] = {
      {"bad deflate data", [&](Bytes& b) { for (int i = 20; i < 60; ++i) b[h + i] ^= 0xA5; }},
      {"real size longer than the data", [&](Bytes& b) { Put32(b, 48 + 13, real + 10); }},
      {"real size shorter than the data", [&](Bytes& b) { Put32(b, 48 + 13, real - 10); }},
      {"real size past what deflate can give", [&](Bytes& b) { Put32(b, 48 + 13, 60u << 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    c.damage(b);
    CPDWbPage page(&doc);
    EXPECT_FALSE(Read(page, b));
  }
}

// The inflated block is kept from read to read: pages of rising and
// falling sizes, and a damaged one among them, each read whole.
TEST_F(WbPageTest, CompressedPagesReadOneAfterAnotherEachReadWhole) {
  std::vector<std::pair<size_t, Bytes>> pages;
  // The sizes go up and down so that a small page follows a larger one, where bytes left in the
  // kept block would show, and a larger one follows a small one, where the block must grow.
  for (size_t n : {100u, 300u, 60u, 300u, 700u, 100u}) {
    CPDWbPage page(&doc);
    FillGroups(page, doc, static_cast<int>(n));
    pages.emplace_back(n, Write(page));
    ASSERT_EQ(page.GetPDPageHeader()->GetCompressType(), 1);
  }
  Bytes damaged = pages[1].second;
  // The bytes from 120 on lie past a header of kH bytes, so it is the compressed data of the
  // 300-group page that is spoiled and not its header.
  for (size_t i = 120; i < 160; ++i) damaged[i] ^= 0x5A;
  // The second round starts on a block that has already held the 700-group page and several failed
  // reads.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [n, bytes] : pages) {
      SCOPED_TRACE(n);
      CPDWbPage back(&doc);
      ASSERT_TRUE(Read(back, bytes));
      EXPECT_EQ(back.GetShapeGroups().size(), n);
      EXPECT_EQ(Write(back), bytes);
      CPDWbPage bad(&doc);
      // The failed read sits between two good ones, so the next page shows whether it left
      // anything behind in the shared block.
      EXPECT_FALSE(Read(bad, damaged));
    }
  }
}

TEST_F(WbPageTest, TablesOfFourSetsRoundTripInBothLayouts) {
  CPDWbPage page(&doc);
  ASSERT_NE(page.AddObject(Group(doc, 1), PDOBJSET_SHAPE, 0), 0u);
  ASSERT_NE(page.AddObject(Group(doc, 2), PDOBJSET_SHAPE_GROUP, 0), 0u);
  ASSERT_NE(page.AddObject(Group(doc, 3), PDOBJSET_SHAREABLE, 0), 0u);
  CPDTimeLine* tl = TimeLine(5);
  ASSERT_NE(page.AddObject(tl, PDOBJSET_ANIMATION, 0), 0u);
  // Being in the animation table is not enough to be the page's time line here: the page is told
  // which one it is, and the header flag is set as well.
  page.SetPageTimeLine(tl);
  page.GetPDPageHeader()->SetTimeLineFlag(true);
  ASSERT_EQ(Sets(page), (std::vector<unsigned long>{8, 4, 1, 256}));

  const Bytes current = Write(page);
  // Writing has reordered the tables in the page itself: the shape groups of set 4, added second,
  // now come last.
  EXPECT_EQ(Sets(page), (std::vector<unsigned long>{8, 1, 256, 4}));
  CPDWbPage back(&doc);
  ASSERT_TRUE(Read(back, current));
  EXPECT_EQ(Sets(back), (std::vector<unsigned long>{8, 1, 256, 4}));
  ASSERT_NE(back.GetPageTimeLine(), nullptr);
  EXPECT_EQ(back.GetPageTimeLine()->GetPDTimeLineStru().flags, 5u);
  EXPECT_EQ(Write(back), current);

  // The early layout has its own table header, with the set at 8 and the next offset at 12,
  // against 9 and 19 in the current one.
  const Bytes early = Write(page, PDSER_EARLY);
  // Walk the early chain: three tables, set 256 left out, the last one -1.
  const long h = early[0] | early[1] << 8;
  std::vector<unsigned> sets;
  long pos = h;
  int32_t next = 0;
  while (true) {
    // Only the low byte of the set is read. That is enough for 8, 1 and 4, and a table of set 256
    // would show up as 0.
    sets.push_back(early[pos + 8]);
    next = static_cast<int32_t>(Get32(early, pos + 12));
    if (next == -1) break;
    // Each link must point further on, which also keeps this loop from running for ever on a bad
    // chain.
    ASSERT_GT(next, pos);
    pos = next;
  }
  EXPECT_EQ(sets, (std::vector<unsigned>{8, 1, 4}));
  CPDWbPage earlyBack(&doc);
  ASSERT_TRUE(Read(earlyBack, early, PDSER_EARLY));
  ASSERT_NE(earlyBack.GetPageTimeLine(), nullptr);
  EXPECT_EQ(earlyBack.GetPageTimeLine()->GetPDTimeLineStru().flags, 5u);
  // The early record has no animation table, yet the time line comes back, and the id the page
  // keeps for it has to be the id of the object that was read.
  EXPECT_EQ(earlyBack.GetTimeLineObjectID(), earlyBack.GetPageTimeLine()->GetObjectID());
  EXPECT_EQ(Write(earlyBack, PDSER_EARLY), early);
}

TEST_F(WbPageTest, SkipAnimationLeavesTheTimeLineInItsTable) {
  CPDWbPage page(&doc);
  CPDTimeLine* tl = TimeLine(9);
  page.AddObject(tl, PDOBJSET_ANIMATION, 0);
  const Bytes b = Write(page);
  CPDWbPage back(&doc);
  // The flag acts during the read, so it has to be set before it. The time line is still read as
  // an object but is not made the page's own.
  back.SetSkipAnimationFlag(1);
  ASSERT_TRUE(Read(back, b));
  EXPECT_EQ(back.GetPageTimeLine(), nullptr);
  EXPECT_NE(back.GetObjectByIDandType(tl->GetObjectID(), CPDTimeLine::kType), nullptr);
}

TEST_F(WbPageTest, AddObjectReusesAnEqualShareableObject) {
  CPDWbPage page(&doc);
  const unsigned long first = page.AddObject(SizedObject::Make(40, 1), PDOBJSET_SHAREABLE, 0);
  ASSERT_NE(first, 0u);
  CPDObjectTable* t = page.GetObjectTableAt(0);
  const unsigned long count = t->GetObjectNumber(), size = t->GetObjectTableSize();
  EXPECT_EQ(SizedObject::s_live, 1);
  // The page deletes the equal object it was given and returns the id of the one it has, so a
  // caller must not use its pointer after adding. The live count staying at 1 shows the deletion.
  EXPECT_EQ(page.AddObject(SizedObject::Make(40, 1), PDOBJSET_SHAREABLE, 0), first);
  EXPECT_EQ(SizedObject::s_live, 1);
  EXPECT_EQ(t->GetObjectNumber(), count);
  EXPECT_EQ(t->GetObjectTableSize(), size);
  EXPECT_NE(page.AddObject(SizedObject::Make(40, 2), PDOBJSET_SHAREABLE, 0), first);
}

// An equal font description added again is not kept, but the kept one
// takes the second subset it brought; other descriptions are added.
TEST_F(WbPageTest, AReusedFontDescriptionTakesTheNewSecondSubset) {
  auto subset = [](std::initializer_list<unsigned short> codes) {
    CPDFontSubset s;
    for (unsigned short c : codes) s.Add(c, 0);
    return s;
  };
  // The second subset plays no part in whether two descriptions are equal; the face name and the
  // first subset do.
  auto desc = [&](std::initializer_list<unsigned short> codes, std::initializer_list<unsigned short> second) {
    auto* d = new CPDFontDesc;
    d->SetFaceName(L"Face");
    d->AddSubset(subset(codes));
    d->SetSecondSubset(subset(second));
    return d;
  };
  auto codesOf = [](const CPDFontSubset& s) {
    return std::vector<unsigned short>(s.GetHead(), s.GetHead() + s.GetCount());
  };
  CPDWbPage page(&doc);
  const unsigned long kept = page.AddObject(desc({65, 66}, {0, 65}), PDOBJSET_SHAREABLE, 0);
  ASSERT_NE(kept, 0u);
  EXPECT_EQ(page.AddObject(desc({65, 66}, {0, 66, 67}), PDOBJSET_SHAREABLE, 0), kept);
  auto* found = dynamic_cast<CPDFontDesc*>(page.GetObjectByID(kept));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(codesOf(found->GetSubset2()), (std::vector<unsigned short>{0, 66, 67}));
  // Code 0 is in the first subset although only 65 and 66 were added to it.
  EXPECT_EQ(codesOf(found->GetSubset()), (std::vector<unsigned short>{0, 65, 66}));
  // Another subset is another description; the first keeps its own.
  const unsigned long other = page.AddObject(desc({65}, {0, 68}), PDOBJSET_SHAREABLE, 0);
  EXPECT_NE(other, kept);
  EXPECT_EQ(codesOf(found->GetSubset2()), (std::vector<unsigned short>{0, 66, 67}));
}

// A page is drawn with the text output's current-position state afresh:
// no run continues from where another page's text left it.
TEST_F(WbPageTest, DrawingAPageStartsTheTextPositionAfresh) {
  CPDWbPage page(&doc);
  // The two points are globals shared by all text output, so they are set to values a previous
  // page might have left.
  g_RP = tagPDPoint{120, 40};
  g_CP = tagPDPoint{300, 44};
  page.Draw(static_cast<void*>(nullptr));
  EXPECT_EQ(g_RP.x, -1);
  EXPECT_EQ(g_RP.y, -1);
  EXPECT_EQ(g_CP.x, 0);
  EXPECT_EQ(g_CP.y, 0);
}

// The drawing records name their resources by id: once the page lookup
// is installed they find them on the page drawn, or on the document's
// current page when drawn without one; before, nothing is found.
TEST_F(WbPageTest, DrawingRecordsFindTheirResourcesOnThePage) {
  auto* page = new CPDWbPage(&doc);
  doc.SetCurrentPage(page);
  const unsigned long id = page->AddObject(SizedObject::Make(40, 1), PDOBJSET_SHAREABLE, 0);
  ASSERT_NE(id, 0u);
  CPDIDObject* object = page->GetObjectByID(id);
  // The lookup is one setting for the whole process. It is cleared here in case an earlier test
  // installed it, and again at the end for the tests that follow.
  CPDDrawLookup::Set(nullptr);
  EXPECT_EQ(CPDDrawLookup::Find(&doc, page, id, 82), nullptr);
  PDInstallPageDrawLookup();
  struct Case {
    const char* what;
    CPDWbPage* page;
    unsigned long id;
    long type;
    CPDIDObject* found;
  } cases[] = {
      {"on the page, of its type", page, id, 82, object},
      {"on the page, any type", page, id, -1, object},
      {"another type", page, id, 34, nullptr},
      {"another id", page, id + 1, -1, nullptr},
      {"no id", page, 0xFFFFFFFFul, -1, nullptr},
      {"no page: the current one", nullptr, id, 82, object},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CPDDrawLookup::Find(&doc, c.page, c.id, c.type), c.found) << c.what;
  }
  // With neither page nor document there is no current page to fall back on.
  EXPECT_EQ(CPDDrawLookup::Find(nullptr, nullptr, id, 82), nullptr);
  CPDDrawLookup::Set(nullptr);
}

TEST_F(WbPageTest, SharedObjectRecordsItsTableOnce) {
  CPDWbPage page(&doc);
  // The last argument 1 puts the object in a shared table, which gives it a global id; with 0 it
  // goes into a table of the page.
  const unsigned long id = page.AddObject(SizedObject::Make(40, 1), PDOBJSET_SHAREABLE, 1);
  ASSERT_TRUE(CPDIDObject::IsGlobalObject(id));
  EXPECT_EQ(page.AddObject(SizedObject::Make(40, 1), PDOBJSET_SHAREABLE, 1), id);
  page.AddObject(SizedObject::Make(40, 1), PDOBJSET_SHAREABLE, 1);
  EXPECT_EQ(page.GetPDPageHeader()->GetRefSharingObjectTableIDCount(), 1);
  EXPECT_NE(page.GetObjectByID(id), nullptr);
  // A page may not delete an object it only refers to, so the call returns false and the object
  // can still be found.
  EXPECT_FALSE(page.DeleteObjectByID(id));
  EXPECT_NE(page.GetObjectByID(id), nullptr);
}

TEST_F(WbPageTest, TableOpensPast32768Bytes) {
  CPDWbPage page(&doc);
  // 32,668 + 100 is 32,768, which still fits the first table. One more byte makes 32,769 and opens
  // a table with id 1, which the new object's id carries.
  ASSERT_NE(page.AddObject(SizedObject::Make(32668, 1), 4, 0), 0u);
  ASSERT_NE(page.AddObject(SizedObject::Make(100, 2), 4, 0), 0u);  // exactly 32,768
  EXPECT_EQ(page.GetObjectTableCount(), 1);
  const unsigned long id = page.AddObject(SizedObject::Make(1, 3), 4, 0);
  ASSERT_EQ(page.GetObjectTableCount(), 2);
  EXPECT_EQ(page.GetObjectTableAt(1)->GetObjectTableID(), 1);
  EXPECT_EQ(CPDIDObject::GetObjectTableIndex(id), 1u);
}

TEST_F(WbPageTest, NewTableIdIsPastTheHighestInUse) {
  CPDWbPage page(&doc);
  // Ids 0 and 2 are taken, so the next is 3; the gap at 1 is not filled. The new table stands at
  // position 2, so its id and its position differ.
  for (unsigned short id : {0, 2}) {
    CPDObjectTable* t = page.NewObjectTable(8);
    t->SetObjectTableID(id);
    page.AddObjectTable(t);
  }
  const unsigned long id = page.AddObject(Group(doc, 1), 4, 0);
  EXPECT_EQ(CPDIDObject::GetObjectTableIndex(id), 3u);
  EXPECT_EQ(page.GetObjectByIDandType(id, CPDShapeGroup::kType), page.GetObjectTableAt(2)->GetItemAt(0)->pObject);
}

TEST_F(WbPageTest, ObjectIndexPastItsBitsIsRefused) {
  CPDWbPage page(&doc);
  CPDObjectTable* t = page.NewObjectTable(4);
  t->SetObjectTableID(0);
  page.AddObjectTable(t);
  // The object index in an id has 18 bits, with 0x3FFFF (262,143) as its highest value. These
  // items use up every index from 1, so one more object would need 0x40000.
  for (unsigned long i = 1; i <= 0x3FFFF; ++i) t->AddItem(new tagPDObjectTableItem{static_cast<uint32_t>(i), -1, nullptr});
  CPDShapeGroup* g = Group(doc, 1);
  EXPECT_EQ(page.AddObject(g, 4, 0), 0u);
  // A refused object stays with the caller, who has to delete it.
  delete g;
}

TEST_F(WbPageTest, LookupsAndDeletesGoByTableIdNotPosition) {
  CPDWbPage page(&doc);
  const unsigned long group = page.AddObject(Group(doc, 1), 4, 0);  // table 0
  const unsigned long shape = page.AddObject(Group(doc, 2), 8, 0);  // table 1
  EXPECT_EQ(page.GetObjectByID(0xFFFFFFFF), nullptr);
  EXPECT_EQ(page.GetObjectByID(9), nullptr);
  EXPECT_EQ(page.GetObjectByIDandType(group, 82), nullptr);
  // Table id 1 now stands at position 0 and table id 0 at position 1, so a lookup that took the id
  // for a position would find the wrong object.
  page.ReorderObjectTable();  // now 8, 4
  page.InitializeShapeGroup();
  // Only the group in set 4 is listed; the one in set 8 is a shape group too but is not counted
  // among the page's.
  ASSERT_EQ(page.GetShapeGroups().size(), 1u);
  EXPECT_TRUE(page.DeleteObjectByID(group));
  EXPECT_EQ(page.GetObjectByID(group), nullptr);
  EXPECT_NE(page.GetObjectByID(shape), nullptr);
  // Deleting also takes the group out of the sorted list, which would otherwise keep a pointer to
  // a deleted object.
  EXPECT_TRUE(page.GetShapeGroups().empty());
}

// Four overlapping groups, each 150 wide and starting 100 after the one before. The pointers in
// groups stay usable because the page keeps the objects.
class ShapeGroupListTest : public WbPageTest {
 protected:
  // Groups A..D of z-orders 5, 2, 5, 1 in table order.
  void SetUp() override {
    WbPageTest::SetUp();
    const unsigned short z[] = {5, 2, 5, 1};
    for (int i = 0; i < 4; ++i) {
      groups[i] = Group(doc, z[i], tagPDRect{100 * i, 0, 100 * i + 150, 50});
      page.AddObject(groups[i], 4, 0);
    }
  }
  CPDWbPage page{&doc};
  CPDShapeGroup* groups[4] = {};
};

TEST_F(ShapeGroupListTest, ZOrderSortKeepsEqualKeysInOrder) {
  page.InitializeShapeGroup();
  // The keys 5, 2, 5, 1 sort to 1, 2, 5, 5. A comes before C because it was added first.
  const std::vector<CPDShapeGroup*> want = {groups[3], groups[1], groups[0], groups[2]};
  EXPECT_EQ(page.GetShapeGroups(), want);
  EXPECT_EQ(page.GetIndexOfShapeGroup(groups[0]), 2);
  EXPECT_EQ(page.GetIndexOfShapeGroup(nullptr), -1);
}

TEST_F(WbPageTest, ManyGroupsSortByBothBytesOfTheirKeyEqualOnesInTableOrder) {
  CPDWbPage page(&doc);
  // Keys past 255 and below it, 11 of them over 60 groups, out of order.
  std::vector<CPDShapeGroup*> stored;
  for (int i = 0; i < 60; ++i) {
    // The keys run from 0 to 3,003. Both bytes matter: 1,500 and 1,800 have low bytes 220 and 8,
    // so the low byte alone would swap them, while 300 and 303 share the high byte 1. Groups 1 and
    // 23 both get 2,103 and must keep their order.
    stored.push_back(Group(doc, static_cast<unsigned short>((i * 7) % 11 * 300 + (i % 2) * 3)));
    page.AddObject(stored.back(), 4, 0);
  }
  page.InitializeShapeGroup();
  const std::vector<CPDShapeGroup*>& sorted = page.GetShapeGroups();
  ASSERT_EQ(sorted.size(), stored.size());
  EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), stored.begin()));
  // The position in stored is the order of adding, which breaks ties between equal keys.
  auto place = [&](CPDShapeGroup* g) { return std::find(stored.begin(), stored.end(), g) - stored.begin(); };
  for (size_t i = 1; i < sorted.size(); ++i) {
    const unsigned a = sorted[i - 1]->GetZOrder(), b = sorted[i]->GetZOrder();
    ASSERT_LE(a, b) << i;
    if (a == b) {
      EXPECT_LT(place(sorted[i - 1]), place(sorted[i])) << i;
    }
  }
}

// A page sorting a few groups after another page sorted many sees its own
// groups alone, in order.
TEST_F(ShapeGroupListTest, FewGroupsSortAfterManyOnAnotherPage) {
  CPDWbPage many(&doc);
  // Z-orders fall from 900 to 900 - 13 * 49 = 263, so the groups are added in exactly the reverse
  // of their sorted order.
  for (int i = 0; i < 50; ++i) many.AddObject(Group(doc, static_cast<unsigned short>(900 - 13 * i)), 4, 0);
  many.InitializeShapeGroup();
  ASSERT_EQ(many.GetShapeGroups().size(), 50u);
  EXPECT_EQ(many.GetShapeGroups().front()->GetZOrder(), 900 - 13 * 49);
  page.InitializeShapeGroup();
  const std::vector<CPDShapeGroup*> want = {groups[3], groups[1], groups[0], groups[2]};
  EXPECT_EQ(page.GetShapeGroups(), want);
}

TEST_F(ShapeGroupListTest, BuildOrderAndRecordedPlayback) {
  GiveBuild(page, groups[0], 9);
  GiveBuild(page, groups[2], 3);
  // The low 16 bits of 0x10001 are 1, which puts this group first; compared in full it would come
  // last, after 3 and 9. The group without a build is left out of the list.
  GiveBuild(page, groups[3], 0x10001);  // compared as 16 bits: 1
  page.InitializeShapeGroup();
  const std::vector<CPDShapeGroup*> order = {groups[3], groups[2], groups[0]};
  EXPECT_EQ(page.GetAnimatingShapeGroups(), order);
  EXPECT_EQ(page.GetCurrentAnimatingShapeGroup(), groups[3]);
  EXPECT_EQ(page.GetAnimatingShapeGroupByIndex(3), nullptr);

  // In recorded playback too the page starts before its first build, for
  // the recorded steps to take it on: none is shown as built.
  for (CPDShapeGroup* g : order) g->DisableAnimating();
  RemoteViewLog view;
  view.SetPlayingMode(true);
  doc.AddView(&view);
  page.InitializeShapeGroup();
  EXPECT_EQ(page.GetAnimatingShapeGroups(), order);
  EXPECT_EQ(page.GetCurrentAnimatingShapeGroup(), groups[3]);
  EXPECT_EQ(page.GetShapeGroups().size(), 4u);
  for (int i : {0, 2, 3}) {
    EXPECT_FALSE(groups[i]->IsAnimatingOver()) << i;
    EXPECT_EQ(groups[i]->GetCurAnimatingStep(), 0u) << i;
  }
  // The view is a local of this test while doc outlives it, so it is taken off before it goes.
  doc.RemoveView(&view);
}

TEST_F(ShapeGroupListTest, HitTestTakesTheTopmostVisibleGroupEdgesIncluded) {
  page.InitializeShapeGroup();
  // A spans 0..150, B 100..250: at x 150 both; A (z 5) is above B (z 2).
  EXPECT_EQ(page.GetShapeGroupFromMousePosition(tagPDPoint{150, 50}), groups[0]);
  // A group waiting for its build is not shown.
  GiveBuild(page, groups[0], 1);
  // The build counts for hit testing once the lists are made again. Group A then waits for its
  // build, and the point falls through to B.
  page.InitializeShapeGroup();
  EXPECT_EQ(page.GetShapeGroupFromMousePosition(tagPDPoint{150, 50}), groups[1]);
  EXPECT_EQ(page.GetShapeGroupFromMousePosition(tagPDPoint{150, 51}), nullptr);
}

TEST_F(WbPageTest, NewPageAndPageWithoutHeader) {
  CPDWbPage page(&doc);
  EXPECT_TRUE(page.IsBlankPage());
  const tagUPDRect16 f = page.GetPageFrame();
  EXPECT_EQ(f.right, 12240);
  EXPECT_EQ(f.bottom, 15840);
  // Without a header the page number reads as 0xFFFE and the width as 0, so the getters must cope
  // with a null header.
  page.SetPDPageHeader(nullptr, 1);
  EXPECT_EQ(page.GetPageNo(), 0xFFFE);
  EXPECT_EQ(page.GetPageWidth(), 0);
  CPDObjectTable* odd = page.NewObjectTable(1024);
  EXPECT_EQ(odd->GetObjectSet(), 0u);
  // A table from NewObjectTable belongs to the caller until it is given to AddObjectTable. The
  // unknown set 1024 still gives a table, with set 0.
  delete odd;
}

TEST_F(WbPageTest, NoDocumentNoRecord) {
  // Without a document both directions return false, even for a record that reads well elsewhere.
  CPDWbPage page(nullptr);
  CPDMemArchive out;
  EXPECT_FALSE(page.SerializeToArchive(out, PDSER_CURRENT));
  Reader in(PlainPageRecord());
  EXPECT_FALSE(page.SerializeFromArchive(in.ar(), PDSER_CURRENT));
}

}  // namespace

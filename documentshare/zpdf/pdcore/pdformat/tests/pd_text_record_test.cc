// Text records: the text box with its paragraph ids, the ruler, the
// paragraph and bullet formats and text runs, from hand-written records.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdformat/tests/pd_format_test_util.h"
#include "documentshare/zpdf/pdcore/pdu/tests/pd_pdu_test_util.h"

namespace {

using namespace pdformattest;
using pdobjtest::Concat;
using pdobjtest::SizeWidthOf;
using pdobjtest::Write;

using Fixture = pdobjtest::RecordFixture;

// Each entry holds a name, the current form and the early form of one record. The size field
// counts the whole record with its header: the first text box is 5 + 14 + 8 = 27 = 0x1B bytes, its
// early form 4 + 14 + 8 = 26 = 0x1A. Ruler levels and tab stops carry headers of their own only in
// the current form, so the same ruler takes 40 bytes there and 24 in the early one. The test below
// picks entries by index, so keep their order.
const Fixture kRecords[] = {
    {"text box, two paragraphs", "05 00 5A 1B 00  F4FF 1E00 2800 3200 01 02 03 04 0200 05000000 06000000",
     "5A 00 1A 00  F4FF 1E00 2800 3200 01 02 03 04 0200 05000000 06000000"},
    {"text box, no paragraphs", "05 00 5A 13 00  0000 0000 0000 0000 00 00 00 00 0000",
     "5A 00 12 00  0000 0000 0000 0000 00 00 00 00 0000"},
    {"ruler, 2 levels and 1 tab stop",
     "08 03 5B 28000000 00  0200 0100 0500  05 00 00 09 00 1000 2000  05 00 00 09 00 3000 4000  "
     "05 00 00 08 00 01 5000",
     "5B 03 18000000 00  0200 0100 0500  1000 2000 3000 4000  01 5000"},
};

TEST_F(FormatTest, TextRecordsReadAndWriteBackInBothForms) {
  for (const Fixture& f : kRecords) pdobjtest::ExpectReadAndWrittenBack(doc, f);
  // Writing back the same bytes does not show that they landed in the right fields, so some values
  // are checked too. F4FF is stored low byte first: 0xFFF4, as a signed 16-bit inset -12.
  CPDTextBox box;
  ASSERT_TRUE(ReadInto(box, doc, Hex(kRecords[0].current), PDSER_CURRENT));
  EXPECT_EQ(box.GetPDTextBoxStru().leftInset, -12);
  EXPECT_EQ(box.GetPDTextBoxStru().style[3], 4);
  EXPECT_EQ(box.GetParagraphCount(), 2);
  EXPECT_EQ(box.GetParagraphDataSize(), 8);
  CPDRuler ruler;
  ASSERT_TRUE(ReadInto(ruler, doc, Hex(kRecords[2].early), PDSER_EARLY));
  ASSERT_EQ(ruler.GetRulerLevels().size(), 2u);
  // Early levels follow the core without headers, so the second one starts right after 1000 2000
  // and its second value is 4000, read as 0x40.
  EXPECT_EQ(ruler.GetRulerLevels()[1]->GetRulerLevelStru().levelValue2, 0x40);
  ASSERT_EQ(ruler.GetTabStops().size(), 1u);
  EXPECT_EQ(ruler.GetTabStops()[0]->GetTabStopStru().tabValue, 0x50);
}

// The width goes by the number of ids, not by the size itself: 32 ids make a record of under 150
// bytes, which one byte could hold, yet two are expected. 5000 ids make about 20,000 bytes and
// take four.
TEST_F(FormatTest, TextBoxSizeFieldFollowsTheParagraphCount) {
  struct Case {
    unsigned short count;
    int width;
  };
  // The counts stand on both sides of each change of width: 31 and 32, then 4999 and 5000.
  for (const Case& c : {Case{31, 1}, Case{32, 2}, Case{4999, 2}, Case{5000, 4}}) {
    SCOPED_TRACE(c.count);
    CPDTextBox box;
    box.SetPDDocument(&doc);
    tagPDTextBox rec{};
    rec.paragraphCount = c.count;
    box.SetPDTextBoxStru(rec);
    auto* ids = static_cast<unsigned char*>(PDAllocMem(4ul * c.count));
    // The bytes count up and wrap at 256, so the last one depends on the length: for 5000 ids the
    // last index is 19999 and its byte is 31.
    for (unsigned long i = 0; i < 4ul * c.count; ++i) ids[i] = static_cast<unsigned char>(i);
    box.SetExtraData(ids, 4l * c.count);
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      const Bytes bytes = Write(box, mode);
      EXPECT_EQ(SizeWidthOf(bytes), c.width);
      CPDTextBox back;
      ASSERT_TRUE(ReadInto(back, doc, bytes, mode));
      EXPECT_EQ(back.GetParagraphCount(), c.count);
      // Fatal on a mismatch, because the next line indexes the last byte of a buffer of exactly
      // this length.
      ASSERT_EQ(back.GetParagraphDataSize(), 4l * c.count);
      EXPECT_EQ(back.GetParagraphData()[4ul * c.count - 1], static_cast<unsigned char>(4ul * c.count - 1));
    }
  }
}

// Linking a box to a shape turns its stored ids into paragraph pointers. Ids that name another
// kind of object, or nothing on the page, are left out, while the order of the rest and the stored
// count stay as they were.
TEST_F(FormatTest, ParagraphIdsResolveToParagraphsOnly) {
  CPDWbPage page(&doc);
  doc.SetCurrentPage(&page);
  auto* first = new CPDParagraph;
  auto* second = new CPDParagraph;
  first->SetPDDocument(&doc);
  second->SetPDDocument(&doc);
  const unsigned long a = page.AddObject(first, PDOBJSET_SHAREABLE, 0);
  auto* shape = new CPDShape;
  shape->SetPDDocument(&doc);
  const unsigned long s = page.AddObject(shape, PDOBJSET_SHAPE, 0);
  const unsigned long b = page.AddObject(second, PDOBJSET_SHAREABLE, 0);
  ASSERT_NE(a, 0u);
  ASSERT_NE(s, 0u);
  ASSERT_NE(b, 0u);

  CPDTextBox box;
  box.SetPDDocument(&doc);
  tagPDTextBox rec{};
  rec.paragraphCount = 4;
  box.SetPDTextBoxStru(rec);
  auto* ids = static_cast<unsigned char*>(PDAllocMem(16));
  const uint32_t order[4] = {static_cast<uint32_t>(a), static_cast<uint32_t>(s), 0x7777,
                             static_cast<uint32_t>(b)};
  // Ids are stored low byte first: 0x7777 fills bytes 8 to 11 as 77 77 00 00.
  for (int i = 0; i < 16; ++i) ids[i] = static_cast<unsigned char>(order[i / 4] >> (8 * (i % 4)));
  box.SetExtraData(ids, 16);
  CPDShape owner;
  // The lookup happens here, so the record, the ids and the current page must all be set before.
  box.SetShape(&owner);
  ASSERT_EQ(box.GetParagraphs().size(), 2u);
  EXPECT_EQ(box.GetParagraphs()[0], first);
  EXPECT_EQ(box.GetParagraphs()[1], second);
  EXPECT_EQ(first->GetTextBox(), &box);
  EXPECT_EQ(box.GetParagraphCount(), 4);

  // A second link changes nothing.
  CPDShape other;
  box.SetShape(&other);
  EXPECT_EQ(box.GetShape(), &owner);

  // Printing another page: ids resolve on that page.
  CPDTextBox printed;
  printed.SetPDDocument(&doc);
  printed.SetPDTextBoxStru(rec);
  auto* copy = static_cast<unsigned char*>(PDAllocMem(16));
  std::memcpy(copy, box.GetParagraphData(), 16);
  printed.SetExtraData(copy, 16);
  // With the page detached from the document, the ids have to be resolved through the page passed
  // to SetPrintingShape.
  doc.DetachPage(&page);
  printed.SetPrintingShape(&owner, &page);
  ASSERT_EQ(printed.GetParagraphs().size(), 2u);
  EXPECT_EQ(printed.GetParagraphs()[1], second);
}

TEST_F(FormatTest, CountsLargerThanTheRecordFailIt) {
  // Each record claims far more entries than it holds; each fails and the
  // archive stands at its end.
  const Fixture hostile[] = {
      {"paragraphs", "05 00 5A 17 00  0000 0000 0000 0000 00 00 00 00 FFFF 01000000",
       "5A 00 16 00  0000 0000 0000 0000 00 00 00 00 FFFF 01000000"},
      {"ruler levels", "08 03 5B 17000000 00  FFFF 0100 0500  05 00 00 09 00 1000 2000",
       "5B 03 15000000 00  FFFF 0100 0500  1000 2000 3000 4000"},
      {"ruler tab stops", "08 03 5B 18000000 00  0100 FFFF 0500  05 00 00 09 00 1000 2000  05",
       "5B 03 16000000 00  0000 FFFF 0500  01 5000 01 5000 01 5000"},
  };
  // The size fields are true and only the counts lie: the text box is 5 + 14 + 4 = 23 = 0x17 bytes
  // long but claims 65535 ids, which would need 262140 bytes.
  for (const Fixture& f : hostile) {
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      SCOPED_TRACE(std::string(f.name) + (mode == PDSER_EARLY ? " early" : " current"));
      const Bytes record = Hex(mode == PDSER_EARLY ? f.early : f.current);
      Bytes copy = record;
      CPDMemArchive ar(copy.data(), copy.size(), 0);
      std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(ar, doc, mode, nullptr);
      ASSERT_TRUE(obj);
      pdtest::LargestAllocation::Start();
      // A non-fatal check on purpose: a fatal one would leave the test here and skip the Stop that
      // ends the measuring.
      EXPECT_FALSE(obj->SerializeFromArchive(ar, mode, nullptr));
      const size_t largest = pdtest::LargestAllocation::Stop();
      if (pdtest::LargestAllocation::Available()) {
        // Far below what any of the false counts would take, so a buffer sized from the count
        // before checking it against the record shows up here.
        EXPECT_LT(largest, 4096u);
      }
      // Even a failed read must leave the archive behind the record, where a following one would
      // start.
      EXPECT_EQ(ar.Tell(), static_cast<long>(record.size()));
    }
  }
}

TEST_F(FormatTest, RulerRecordsOfOtherLengths) {
  // Current record ending after its core: counts kept, no entries.
  CPDRuler ruler;
  ASSERT_TRUE(ReadInto(ruler, doc, Hex("08 03 5B 0E000000 00  0200 0100 0500"), PDSER_CURRENT));
  EXPECT_EQ(ruler.GetPDRulerStru().levelCount, 2);
  EXPECT_EQ(ruler.GetPDRulerStru().tabStopCount, 1);
  EXPECT_TRUE(ruler.GetRulerLevels().empty());
  EXPECT_TRUE(ruler.GetTabStops().empty());
  // Early record with two bytes after its tab stops: read to its end.
  CPDRuler longer;
  long end = 0;
  ASSERT_TRUE(ReadInto(longer, doc, Hex("5B 03 1A000000 00  0200 0100 0500  1000 2000 3000 4000  01 5000 EE EE  99"),
                       PDSER_EARLY, &end));
  // 0x1A is 26: 7 header bytes, 6 of core, 8 of levels, 3 of tab stop and the two EE. The 99 lies
  // outside the record and must stay unread.
  EXPECT_EQ(end, 26);
  EXPECT_EQ(longer.GetTabStops().size(), 1u);
}

TEST_F(FormatTest, RulerSetExtraData) {
  CPDRuler ruler;
  ruler.SetPDDocument(&doc);
  const tagPDRulerLevel levels[2] = {{1, 2}, {3, 4}};
  const tagPDTabStop tabs[1] = {{5, 6}};
  EXPECT_EQ(ruler.SetExtraData(levels, 2, tabs, 1), 1u);
  const tagPDRulerLevel one[1] = {{7, 8}};
  // A null tab array gives 0, but the levels are replaced all the same and the earlier tab stop is
  // kept.
  EXPECT_EQ(ruler.SetExtraData(one, 1, nullptr, 0), 0u);
  ASSERT_EQ(ruler.GetRulerLevels().size(), 1u);
  EXPECT_EQ(ruler.GetRulerLevels()[0]->GetRulerLevelStru().levelValue1, 7);
  EXPECT_EQ(ruler.GetTabStops().size(), 1u);
  EXPECT_EQ(ruler.GetRulerLevels()[0]->GetPDDocument(), &doc);
  EXPECT_EQ(ruler.GetPDRulerStru().levelCount, 0);  // the caller's
}

// Paragraph format core (15), bullet format core (19), text run core (15).
constexpr const char* kParagraphFormatCore = "01 02 03 F4FF 04 0A00 01 1E00 05 06 07 08";
// 2A000000 is the pictureId 42, and the last four bytes are the bulletTextId.
constexpr const char* kBulletCore = "03 09 0100 0200 0A 2A000000 0B 0C 0D 0E FFFFFFFF";
// The first four bytes are firstChar 5, 09 is runByte3 and 2B000000 is textId 43.
constexpr const char* kTextRunCore = "05000000 06000000 07 08 09 2B000000";

TEST_F(FormatTest, ParagraphAndBulletFormatsReadThroughTheParagraph) {
  // The bullet record is nested in the paragraph format's, whose size covers both: 5 + 15 + 24 =
  // 44 = 0x2C, with 5 + 19 = 24 = 0x18 for the bullet part.
  const Bytes current = Concat(Concat(Hex("05 00 00 2C 00"), Hex(kParagraphFormatCore)),
                               Concat(Hex("05 00 00 18 00"), Hex(kBulletCore)));
  CPDParagraph paragraph;
  CPDParagraphFormat& format = paragraph.GetParagraphFormatObject();
  ASSERT_TRUE(ReadInto(format, doc, current, PDSER_CURRENT));
  // The format object works on the record of the paragraph it came from, so what it reads shows up
  // here and later edits of this record change what it compares.
  const tagPDParagraph& rec = paragraph.GetPDParagraphStru();
  EXPECT_EQ(rec.paragraphFormat.spacing1Value, -12);
  EXPECT_EQ(rec.paragraphFormat.lineSpacingValue, 30);
  EXPECT_EQ(rec.paragraphFormat.formatByte6, 8);
  EXPECT_EQ(rec.bulletFormat.kind, 3);
  EXPECT_EQ(rec.bulletFormat.pictureId, 42u);
  EXPECT_EQ(rec.bulletFormat.bulletTextId, 0xFFFFFFFFu);
  EXPECT_EQ(Write(format, PDSER_CURRENT), current);

  // Early: the two cores, no headers.
  const Bytes early = Concat(Hex(kParagraphFormatCore), Hex(kBulletCore));
  CPDParagraph other;
  Bytes copy = early;
  CPDMemArchive in(copy.data(), copy.size(), 0);
  ASSERT_TRUE(other.GetParagraphFormatObject().Do_Read_Early(in));
  EXPECT_EQ(in.Tell(), 34);
  CPDMemArchive out;
  ASSERT_TRUE(other.GetParagraphFormatObject().Do_Write_Early(out));
  EXPECT_EQ(pdobjtest::Contents(out), early);
  // Compare answers 1 for equal and 0 for different; null or an object of another type also gives
  // 0.
  EXPECT_EQ(format.Compare(&other.GetParagraphFormatObject()), 1);

  // One bullet byte apart: both formats differ, the paragraph formats too.
  other.GetPDParagraphStru().bulletFormat.bulletByte6 = 0;
  EXPECT_EQ(format.Compare(&other.GetParagraphFormatObject()), 0);
  EXPECT_EQ(format.GetBulletFormat().Compare(&other.GetParagraphFormatObject().GetBulletFormat()), 0);
  EXPECT_EQ(format.Compare(nullptr), 0);
  CPDTextRun run;
  EXPECT_EQ(format.Compare(&run), 0);
  EXPECT_EQ(format.GetBulletFormat().Compare(&format), 0);
}

TEST_F(FormatTest, TextRunsInBothForms) {
  const Bytes current = Concat(Hex("05 00 00 14 00"), Hex(kTextRunCore));
  CPDTextRun run;
  ASSERT_TRUE(ReadInto(run, doc, current, PDSER_CURRENT));
  EXPECT_EQ(run.GetTextRunStru().firstChar, 5u);
  EXPECT_EQ(run.GetTextRunStru().runByte3, 9);
  EXPECT_EQ(run.GetTextRunStru().textId, 43u);
  EXPECT_EQ(Write(run, PDSER_CURRENT), current);
  CPDMemArchive out;
  ASSERT_TRUE(run.Do_Write_Early(out));
  EXPECT_EQ(pdobjtest::Contents(out), Hex(kTextRunCore));
  // A run cut short fails and keeps its record.
  Bytes cut = Hex("05000000 06000000 07");
  // Nine of the fifteen bytes are there, so the input ends before textId and the 43 read earlier
  // has to survive.
  CPDMemArchive in(cut.data(), cut.size(), 0);
  EXPECT_FALSE(run.Do_Read_Early(in));
  EXPECT_EQ(run.GetTextRunStru().textId, 43u);
  CPDTextRun none;
  none.SetTextRunStru(tagPDTextRun{0, 0, 0, 0, 0, 0xFFFFFFFF});
  CPDTextRun back;
  // WriteOf attaches the document to the run first, since it has none yet.
  ASSERT_TRUE(ReadInto(back, doc, WriteOf(none, doc, PDSER_CURRENT), PDSER_CURRENT));
  EXPECT_EQ(back.Compare(&none), 1);
}

TEST_F(FormatTest, TextBoxWritesTheIdsItHolds) {
  CPDTextBox box;
  box.SetPDDocument(&doc);
  tagPDTextBox rec{};
  rec.paragraphCount = 40;  // claims more than the buffer holds
  box.SetPDTextBoxStru(rec);
  auto* ids = static_cast<unsigned char*>(PDAllocMem(8));
  std::memset(ids, 7, 8);
  box.SetExtraData(ids, 8);
  const Bytes current = Write(box, PDSER_CURRENT);
  // The count written comes from the buffer, 8 / 4 = 2, not from the claimed 40. The width follows
  // it: 40 ids would take a two-byte size, two ids take one byte, 0x1B.
  EXPECT_EQ(current, Hex("05 00 5A 1B 00  0000 0000 0000 0000 00 00 00 00 0200 07070707 07070707"));
  CPDTextBox back;
  ASSERT_TRUE(ReadInto(back, doc, current, PDSER_CURRENT));
  EXPECT_EQ(back.GetParagraphCount(), 2);
}

}  // namespace

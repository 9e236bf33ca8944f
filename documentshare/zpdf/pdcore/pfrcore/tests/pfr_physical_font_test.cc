/*
 * Checks how a physical font record is read from bytes, merged and written back, with the input
 * built by hand so that the expected values can be worked out from it. PhysicalFont lays out a
 * record, ReadFont parses it and checks the result code, and the tests then look at the character
 * list or compare the written bytes with a second hand-built record. Parsed records hang on
 * m_charList, which some tests edit directly to steer DynamicFormat.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_physical_font.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

using pfr_test::Bytes;
using pfr_test::Cat;
using pfr_test::Contents;

// A type-0 physical font record: the given flags (and standard set width
// when bit 2 is clear), extra items, then classic records of 1-byte code,
// [2-byte width,] 1-byte size, 2-byte offset.
Bytes PhysicalFont(uint8_t flags, const Bytes& afterFlags, const std::vector<Bytes>& records,
                   const Bytes& bbox = {0xFF, 0xF6, 0xFF, 0x38, 0x03, 0x84, 0x03, 0x20}) {
  // Numbers are big-endian. The flag byte lands at index 14, after six fixed bytes and the eight
  // of the box; the default box reads -10, -200, 900, 800. Twelve bytes follow the flags and any
  // extra items, the last two being the record count. The count is cast to one byte, so a call
  // must pass fewer than 256 records.
  Bytes head = Cat({{0x00, 0x07, 0x03, 0xE8, 0x03, 0xE8}, bbox, {flags}, afterFlags,
                    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, static_cast<uint8_t>(records.size())}});
  for (const Bytes& r : records) head = Cat({head, r});
  return head;
}

// Type 0 is set before the parse, to match the record PhysicalFont builds. The result is the
// length the parser reports, or 0 if it sets none.
uint32_t ReadFont(CPhysicalFont& font, const Bytes& bytes, int expect = kPfrOk) {
  font.SetPfrType(0);
  uint32_t length = 0;
  EXPECT_EQ(font.ReadPhysicalFont(bytes.data(), bytes.data() + bytes.size(), length), expect);
  return length;
}

std::vector<uint16_t> Codes(const CPhysicalFont& font) {
  std::vector<uint16_t> codes;
  for (const auto& r : font.m_charList) codes.push_back(r->m_wCode);
  return codes;
}

TEST(PfrPhysicalFontTest, RecordsAreKeptInCodeOrderFirstOneWins) {
  // Code 66 comes twice, with widths 0x100 and 0x300, and stands before 65. After sorting it is at
  // index 1, where the width 0x100 shows that the later record was dropped.
  const Bytes bytes = PhysicalFont(0x04, {}, {{66, 0x01, 0x00, 0x01, 0x00, 0x00},
                                              {65, 0x02, 0x00, 0x02, 0x00, 0x00},
                                              {66, 0x03, 0x00, 0x03, 0x00, 0x00},
                                              {70, 0x04, 0x00, 0x04, 0x00, 0x00}});
  CPhysicalFont font;
  // The dropped duplicate still counts towards the bytes consumed.
  EXPECT_EQ(ReadFont(font, bytes), bytes.size());
  EXPECT_EQ(Codes(font), (std::vector<uint16_t>{65, 66, 70}));
  EXPECT_EQ(font.m_charList[1]->m_wSetWidth, 0x100);
  EXPECT_EQ(font.Getxmin(), -10);
  EXPECT_EQ(font.Getymin(), -200);
}

TEST(PfrPhysicalFontTest, StandardSetWidthMovesIntoEveryRecord) {
  // Flags 0: standard width 600, records of code, size, offset.
  const Bytes bytes = PhysicalFont(0x00, {0x02, 0x58}, {{65, 0x05, 0x00, 0x00}, {66, 0x03, 0x00, 0x05}});
  CPhysicalFont font;
  ReadFont(font, bytes);
  EXPECT_EQ(font.m_charList[0]->m_wSetWidth, 600);
  EXPECT_EQ(font.m_charList[1]->m_wSetWidth, 600);
  CEnhanceBuf out(64, 64);
  uint32_t length = 0;
  ASSERT_EQ(font.WritePhysicalFont(out, nullptr, length), kPfrOk);
  // Writing sets flag 0x04 and gives each record its own width, 0x0258 being 600. A record grows
  // from four bytes to six and the shared width behind the flags goes away, so the output is two
  // bytes longer than the input.
  const Bytes expected =
      PhysicalFont(0x04, {}, {{65, 0x02, 0x58, 0x05, 0x00, 0x00}, {66, 0x02, 0x58, 0x03, 0x00, 0x05}});
  EXPECT_EQ(Contents(out), expected);
  EXPECT_EQ(length, expected.size());
  EXPECT_EQ(font.GetCharsWritten(), 2u);
}

TEST(PfrPhysicalFontTest, SubsetWritesOnlyItsRecords) {
  std::vector<Bytes> records;
  for (uint8_t c = 65; c <= 70; ++c) records.push_back({c, 0x02, 0x58, 0x01, 0x00, static_cast<uint8_t>(c - 65)});
  CPhysicalFont font;
  ReadFont(font, PhysicalFont(0x04, {}, records));
  CPfrSubset subset;
  subset.Add(65, 1);
  subset.Add(66, 1);
  CEnhanceBuf out(64, 64);
  uint32_t length = 0;
  ASSERT_EQ(font.WritePhysicalFont(out, &subset, length), kPfrOk);
  EXPECT_EQ(Contents(out), PhysicalFont(0x04, {}, {records[0], records[1]}));
  EXPECT_EQ(font.GetCharsWritten(), 2u);
  uint32_t size = 0;
  // The size worked out without writing must agree with what a real write reports for the same
  // subset.
  ASSERT_EQ(font.DynamicPhysicalFontSize(&subset, size), kPfrOk);
  EXPECT_EQ(size, length);
}

TEST(PfrPhysicalFontTest, OffsetWidthFollowsTheLargestOffset) {
  CPhysicalFont font;
  ReadFont(font, PhysicalFont(0x04, {}, {{65, 0x02, 0x58, 0x01, 0x00, 0x00}}));
  // Bit 0x20 asks for three-byte offsets. 65535 is the largest value two bytes hold, so 65536 is
  // the first to need it.
  font.m_charList[0]->m_dwGpsOffset = 65535;
  EXPECT_EQ(font.DynamicFormat(nullptr) & 0x20, 0);
  font.m_charList[0]->m_dwGpsOffset = 65536;
  EXPECT_EQ(font.DynamicFormat(nullptr) & 0x20, 0x20);
  // A record read with 3-byte offsets keeps them.
  font.m_charList[0]->m_dwGpsOffset = 10;
  font.m_charList[0]->m_byReadFlags |= 0x20;
  EXPECT_EQ(font.DynamicFormat(nullptr) & 0x20, 0x20);
}

TEST(PfrPhysicalFontTest, MergeKeepsThisFontsRecordsAndWidensTheBox) {
  CPhysicalFont font;
  ReadFont(font, PhysicalFont(0x04, {}, {{65, 0x00, 0x01, 0x01, 0x00, 0x00}, {66, 0x00, 0x02, 0x01, 0x00, 0x01}},
                              {0xFF, 0xF6, 0xFF, 0x38, 0x03, 0x84, 0x03, 0x20}));
  CPhysicalFont other;
  ReadFont(other, PhysicalFont(0x04, {}, {{65, 0x00, 0x09, 0x01, 0x00, 0x00}, {67, 0x00, 0x03, 0x05, 0x00, 0x01}},
                               {0xFF, 0xCE, 0xFF, 0x9C, 0x03, 0xE8, 0x02, 0xBC}));
  // Code 65 is in both fonts and keeps the width 1, not 9; only 67, with size 5, is taken over.
  // The other list ends up empty, duplicate included. The other box reads -50, -100, 1000, 700, so
  // the union takes xmin and xmax from it and keeps ymin and ymax.
  EXPECT_EQ(font.MergedPhysicalFont(other), kPfrOk);
  EXPECT_EQ(Codes(font), (std::vector<uint16_t>{65, 66, 67}));
  EXPECT_EQ(font.m_charList[0]->m_wSetWidth, 1);
  EXPECT_TRUE(other.m_charList.empty());
  EXPECT_EQ(font.Getxmin(), -50);
  EXPECT_EQ(font.Getymin(), -200);
  EXPECT_EQ(font.Getxmax(), 1000);
  EXPECT_EQ(font.Getymax(), 800);
  EXPECT_EQ(font.m_dwMaxMergedGpsSize, 5u);
  EXPECT_EQ(font.m_nTotalMergedGpsSize, 5);
}

TEST(PfrPhysicalFontTest, ExtraItemsAreWrittenBackAndNeverAnnouncedWhenAbsent) {
  // An unknown item at the head, then a bitmap size table without strikes.
  const Bytes extras = {0x02, 0x02, 0x0C, 0x01, 0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
  const Bytes bytes = PhysicalFont(0x84, extras, {{65, 0x02, 0x58, 0x01, 0x00, 0x00}});
  CPhysicalFont font;
  ReadFont(font, bytes);
  ASSERT_NE(font.GetBctIndexTable(), nullptr);
  EXPECT_FALSE(font.DoesBitmapExists());
  CEnhanceBuf out(64, 64);
  uint32_t length = 0;
  ASSERT_EQ(font.WritePhysicalFont(out, nullptr, length), kPfrOk);
  EXPECT_EQ(Contents(out), bytes);

  // Characters merged in from a font with extra items bring bit 7 along.
  CPhysicalFont plain;
  ReadFont(plain, PhysicalFont(0x04, {}, {{66, 0x02, 0x58, 0x01, 0x00, 0x00}}));
  plain.m_charList[0]->m_byReadFlags |= 0x80;
  // Bit 0x80 promises an item list behind the flags. It must follow from the items this font
  // holds, not from its records' flags, or a reader would take the next bytes for items.
  EXPECT_EQ(plain.DynamicFormat(nullptr) & 0x80, 0);
}

TEST(PfrPhysicalFontTest, MalformedPartsAreRefused) {
  // A font identifier whose NUL is not its last byte.
  CPhysicalFont badItem;
  // One item of size 3 and type 0x02. It has its own result code, apart from the kPfrInvalid of
  // the truncated inputs below.
  ReadFont(badItem, PhysicalFont(0x84, {0x01, 0x03, 0x02, 'A', 0x00, 'B'}, {}), kPfrBadPhysicalItem);
  // A character count larger than the records there.
  Bytes cut = PhysicalFont(0x04, {}, {{65, 0x02, 0x58, 0x01, 0x00, 0x00}});
  // The count still says one record, but only five of its six bytes remain.
  cut.pop_back();
  CPhysicalFont shortFont;
  ReadFont(shortFont, cut, kPfrInvalid);
  // An auxiliary length past the end.
  Bytes aux = PhysicalFont(0x04, {}, {});
  // This is the middle byte of the three-byte length behind the flags, which becomes 256 while the
  // whole record has 27 bytes.
  aux[16] = 0x01;
  CPhysicalFont auxFont;
  ReadFont(auxFont, aux, kPfrInvalid);
}

}  // namespace

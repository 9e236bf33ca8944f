/*
 * Feeds hand-written bytes to the readers of tagged font items and compares what the writers give
 * back. An item is a size byte, a type byte and then as many data bytes as the size says. Readers
 * tell two failures apart: kPfrInvalid when the data runs past the end, and an item error when the
 * bytes are there but contradict each other. For bitmaps the size table is read first and the
 * character records of its strikes after it, and the Dynamic methods derive field widths from the
 * selected characters.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_items.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

using pfr_test::Bytes;
using pfr_test::Contents;

TEST(PfrExtraItemTest, RawListReadsAndWritesBack) {
  const Bytes bytes = {0x02, 0x03, 0x05, 0x41, 0x42, 0x43, 0x00, 0x07};
  CExtraItem items;
  uint32_t length = 0;
  ASSERT_EQ(items.ReadBlockExtraItem(bytes.data(), bytes.data() + bytes.size(), length), kPfrOk);
  EXPECT_EQ(length, 8u);
  ASSERT_EQ(items.m_items.size(), 2u);
  EXPECT_EQ(items.m_items[0]->m_byType, 5);
  EXPECT_EQ(items.m_items[1]->m_bySize, 0);
  EXPECT_EQ(items.m_items[1]->m_byType, 7);
  CEnhanceBuf out(16, 16);
  ASSERT_EQ(items.WriteBlockExtraItem(out, length), kPfrOk);
  EXPECT_EQ(Contents(out), bytes);
  // The last item's data passes the end.
  EXPECT_EQ(items.ReadBlockExtraItem(bytes.data(), bytes.data() + 6, length), kPfrInvalid);
}

template <class Item>
int ReadItem(Item& item, const Bytes& bytes) {
  uint32_t length = 0;
  return item.ReadSubExtraItem(bytes.data(), bytes.data() + bytes.size(), length);
}

template <class Item>
Bytes WriteItem(const Item& item) {
  CEnhanceBuf out(64, 64);
  uint32_t length = 0;
  EXPECT_EQ(item.WriteSubExtraItem(out, length), kPfrOk);
  return Contents(out);
}

// The size of 5 covers four letters and the closing NUL. The NUL is dropped on reading and added
// on writing, so one inside the text is refused as malformed.
TEST(PfrExtraItemTest, FontIdentifierEndsWithItsOnlyNul) {
  const Bytes good = {0x05, 0x02, 'A', 'B', 'C', 'D', 0x00};
  CPhysicalSubExtraItemType2 id;
  ASSERT_EQ(ReadItem(id, good), kPfrOk);
  EXPECT_EQ(id.m_identifier, (Bytes{'A', 'B', 'C', 'D'}));
  EXPECT_EQ(WriteItem(id), good);
  CPhysicalSubExtraItemType2 bad;
  EXPECT_EQ(ReadItem(bad, {0x05, 0x02, 'A', 'B', 0x00, 'D', 'E'}), kPfrBadPhysicalItem);
  EXPECT_EQ(ReadItem(bad, {0x05, 0x02, 'A', 'B'}), kPfrInvalid);
}

TEST(PfrExtraItemTest, TypedItemsRoundTrip) {
  const std::vector<Bytes> stems = {
      {0x07, 0x03, 0x21, 0x00, 0x10, 0x00, 0x20, 0x00, 0x30},  // two vertical, one horizontal
  };
  CPhysicalSubExtraItemType3 snap;
  // The count byte 0x21 holds the two vertical values in its high half and the one horizontal in
  // its low half; 1 + 3 x 2 gives the size 7.
  ASSERT_EQ(ReadItem(snap, stems[0]), kPfrOk);
  EXPECT_EQ(snap.m_vertical, (std::vector<uint16_t>{0x10, 0x20}));
  EXPECT_EQ(snap.m_horizontal, (std::vector<uint16_t>{0x30}));
  EXPECT_EQ(WriteItem(snap), stems[0]);

  CPhysicalSubExtraItemType4 none;
  ASSERT_EQ(ReadItem(none, {0x01, 0x04, 0x00}), kPfrOk);
  EXPECT_EQ(WriteItem(none), (Bytes{0x01, 0x04, 0x00}));

  // Three pairs, 1-byte codes, 2-byte adjustments.
  const Bytes kerning = {0x10, 0x04, 0x03, 0xFF, 0xF0, 0x02, 'A', 'V', 0xFF, 0xE0, 'T',
                         'o', 0xFF, 0xD0, 'V', 'a', 0x00, 0x10};
  // Size 16 is made up of the count, the word FF F0, the byte 02 and three pairs of 4 bytes: 1 + 2
  // + 1 + 12.
  CPhysicalSubExtraItemType4 pairs;
  ASSERT_EQ(ReadItem(pairs, kerning), kPfrOk);
  ASSERT_EQ(pairs.m_pairs.size(), 3u);
  EXPECT_EQ(pairs.m_pairs[1].first, 'T');
  EXPECT_EQ(pairs.m_pairs[2].adjustment, 0x10);
  EXPECT_EQ(WriteItem(pairs), kerning);

  const Bytes five = {0x0B, 0x05, 0x01, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5};
  CPhysicalSubExtraItemType5 records;
  ASSERT_EQ(ReadItem(records, five), kPfrOk);
  EXPECT_EQ(WriteItem(records), five);
  // One value short of its size: malformed.
  CPhysicalSubExtraItemType5 shortOne;
  // One record takes 1 + 5 x 2 = 11 bytes, not 12. All 12 are present, so the result is a
  // malformed item and not kPfrInvalid.
  EXPECT_EQ(ReadItem(shortOne, {0x0C, 0x05, 0x01, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0}), kPfrBadPhysicalItem);
}

TEST(PfrExtraItemTest, SimpleGlyphItem) {
  const Bytes bytes = {0x06, 0x01, 0x01, 0x00, 0x05, 0x00, 0x06, 0x00};
  CSimpleCharExtraItemType1 item;
  uint32_t length = 0;
  ASSERT_EQ(item.ReadSimpleCharExtraItem(bytes.data(), bytes.data() + bytes.size(), length), kPfrOk);
  EXPECT_EQ(length, 8u);
  // The stored count byte is 1 but covers two words, and this field counts the words; 1 + 4 + 1
  // bytes give the size 6.
  EXPECT_EQ(item.m_wFirstCount, 2);
  EXPECT_EQ(item.m_wSecondCount, 0);
  CEnhanceBuf out(16, 16);
  ASSERT_EQ(item.WriteSimpleCharExtraItem(out, length), kPfrOk);
  EXPECT_EQ(Contents(out), bytes);
  Bytes bad = bytes;
  bad[0] = 0x07;
  bad.push_back(0);
  CSimpleCharExtraItemType1 other;
  EXPECT_EQ(other.ReadSimpleCharExtraItem(bad.data(), bad.data() + bad.size(), length), kPfrBadGlyphItem);
}

CBctRecord Record(uint16_t code, uint32_t offset, uint8_t size = 1) {
  CBctRecord r;
  r.m_wCode = code;
  r.m_wSize = size;
  r.m_dwOffset = offset;
  return r;
}

// 65535 is the last offset that fits 2 bytes. With 'A' alone a record is 1 + 1 + 2 = 4 bytes; with
// both, the offset 65536 sets flag 0x04 and each record takes 5, so 10 in all. A null subset
// selects every record.
TEST(PfrBitmapTableTest, OffsetWidthFollowsTheLargestSelectedOffset) {
  CBct table;
  table.m_records.push_back(Record('A', 65535));
  table.m_records.push_back(Record('B', 65536));
  CPfrSubset onlyA;
  onlyA.Add('A', 1);
  EXPECT_EQ(table.DynamicCharFormat(&onlyA) & 0x04, 0);
  EXPECT_EQ(table.DynamicTableSize(&onlyA), 4u);
  EXPECT_EQ(table.DynamicCharFormat(nullptr) & 0x04, 0x04);
  EXPECT_EQ(table.DynamicTableSize(nullptr), 10u);
  EXPECT_EQ(table.DynamicMaxOffsetOfAnyBmpGlyph(nullptr), 65536u);
}

TEST(PfrBitmapTableTest, StrikeFlagsFollowTheTables) {
  CPhysicalSubExtraItemType1 sizes;
  auto strike = std::make_unique<CExtraItemType1Bct>();
  for (int i = 0; i < 256; ++i) strike->m_table.m_records.push_back(Record(static_cast<uint16_t>(i), 0));
  sizes.m_strikes.push_back(std::move(strike));
  EXPECT_EQ(sizes.DynamicSizeFormat(nullptr), 0x10);
  // Codes modulo 200 repeat, but they stay within one byte, which keeps the records at 4 bytes and
  // the table just past the 16-bit limit of 65535.
  auto big = std::make_unique<CExtraItemType1Bct>();
  // 16384 records of 4 bytes: 65536 bytes in all.
  for (int i = 0; i < 16384; ++i) big->m_table.m_records.push_back(Record(static_cast<uint16_t>(i % 200), 0));
  sizes.m_strikes.front() = std::move(big);
  EXPECT_EQ(sizes.DynamicSizeFormat(nullptr), 0x04 | 0x08 | 0x10);
}

TEST(PfrBitmapTableTest, SizeTableWithNothingSelectedWritesNoStrike) {
  const Bytes bytes = {0x0D, 0x01, 0x00, 0x00, 0x04, 0x00, 0x01, 0x0C, 0x0C, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01};
  CPhysicalSubExtraItemType1 sizes;
  uint32_t length = 0;
  ASSERT_EQ(sizes.ReadSubExtraItem(bytes.data(), bytes.data() + bytes.size(), length), kPfrOk);
  ASSERT_EQ(sizes.m_strikes.size(), 1u);
  const Bytes table = {0x41, 0x03, 0x00, 0x00};
  ASSERT_EQ(sizes.ReadBmpCharTable(table.data(), table.data() + table.size(), length), kPfrOk);
  EXPECT_EQ(length, 4u);

  CEnhanceBuf all(64, 64);
  ASSERT_EQ(sizes.WriteSubExtraItem(all, nullptr, length), kPfrOk);
  EXPECT_EQ(Contents(all), bytes);

  // 'Z' has no bitmap here, so the strike is left out: 3 bytes of total, the flags and the count
  // make the size 5.
  CPfrSubset other;
  other.Add('Z', 1);
  CEnhanceBuf none(64, 64);
  ASSERT_EQ(sizes.WriteSubExtraItem(none, &other, length), kPfrOk);
  EXPECT_EQ(Contents(none), (Bytes{0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));

  // The sum of the table sizes must match the total.
  Bytes wrongTotal = bytes;
  wrongTotal[4] = 0x05;
  CPhysicalSubExtraItemType1 bad;
  EXPECT_EQ(bad.ReadSubExtraItem(wrongTotal.data(), wrongTotal.data() + wrongTotal.size(), length),
            kPfrBadPhysicalItem);
}

TEST(PfrBitmapTableTest, ASizeTableTooLargeForItsSizeByteIsRefused) {
  CPhysicalSubExtraItemType1 sizes;
  // The item's size must fit one byte. With flags 0 a strike takes 8 bytes, and 26 of them would
  // give 5 + 208 = 213; the wider fields asked for by 0x1F push it past 255.
  sizes.m_byStrikeFlags = 0x1F;
  for (int s = 0; s < 26; ++s) {
    auto strike = std::make_unique<CExtraItemType1Bct>();
    strike->m_table.m_records.push_back(Record('A', 0));
    sizes.m_strikes.push_back(std::move(strike));
  }
  CEnhanceBuf out(64, 64);
  uint32_t length = 0;
  EXPECT_EQ(sizes.WriteSubExtraItem(out, nullptr, length), kPfrBadPhysicalItem);
}

}  // namespace

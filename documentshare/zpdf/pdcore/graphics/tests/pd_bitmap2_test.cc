/*
 * Pins the stored bytes of the bitmap record (type code 43) and the rules of its setters and of
 * Compare. The layout tests write a bitmap, compare the result with a literal record, read that
 * record back and check the fields. What is stored depends on the data type, the compression and
 * the table flags, so a field can be set on the object and still be missing from its bytes.
 * Compare looks at the object instead, including fields that were not stored.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_bitmap2.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"

namespace {

using namespace pdgraphicstest;
using pdobjtest::ReadByFactory;
using pdobjtest::Write;

using Bitmap2Test = ReadBackTest<CPDBitmap2>;

const unsigned char kBits[] = {0xAA, 0xBB, 0xCC};

// Flags, compression, data type, size (2, 3) as compact width and
// height - width, then the bits size and the bits.
TEST_F(Bitmap2Test, DataTypeOneStoresNoFormatOrStride) {
  CPDBitmap2 b;
  b.SetPDDocument(&doc);
  b.SetType(1);
  b.SetSize({2, 3});
  b.SetBits(3, kBits);
  // Width 2 and height 3 go out as 02 01, because the second number is 3 - 2. The 03 after them is
  // the bits size.
  const Bytes typeOne = Record(43, "00 00 01 02 01 03 AA BB CC");
  EXPECT_EQ(Write(b, PDSER_CURRENT), typeOne);
  CPDBitmap2* back = ReadBack(typeOne);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetSize()->cy, 3);
  EXPECT_FALSE(back->IsTherePixelFormat());
  EXPECT_TRUE(back->Compare(&b));

  // Setting a pixel format also moves the data type from 1 to 0, which adds two fields between
  // size and bits: the format (07) and the stride (00).
  b.SetPixelFormat(7);
  EXPECT_EQ(b.GetType(), 0);
  const Bytes typeZero = Record(43, "00 00 00 02 01 07 00 03 AA BB CC");
  EXPECT_EQ(Write(b, PDSER_CURRENT), typeZero);
  back = ReadBack(typeZero);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetPixelFormat(), 7);
  EXPECT_TRUE(back->Compare(&b));
}

TEST_F(Bitmap2Test, WithFlagsSixOnlyThePlainTableIsStored) {
  // Flags 06 set both table bits, 02 for the plain table and 04 for the alpha one. One table
  // follows: count 01 and the three bytes 0A 0B 0C. The last 00 is the bits size.
  const Bytes stored = Record(43, "06 00 01 00 00 01 0A 0B 0C 00");
  CPDBitmap2* back = ReadBack(stored);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->GetColortable(), nullptr);
  EXPECT_EQ(back->GetColortable()->GetColorsNum(), 1);
  EXPECT_EQ(back->GetColortable()->GetColors()[0].green, 0x0B);
  EXPECT_EQ(back->GetColortableA(), nullptr);
  EXPECT_EQ(back->GetBits(), nullptr);
  EXPECT_EQ(Write(*back, PDSER_CURRENT), stored);

  // With bit 04 alone the table entry has four bytes, the fourth being alpha.
  const Bytes alpha = Record(43, "04 00 01 00 00 01 0A 0B 0C 0D 00");
  back = ReadBack(alpha);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->GetColortableA(), nullptr);
  EXPECT_EQ(back->GetColortableA()->GetColors()[0].alpha, 0x0D);
  EXPECT_EQ(Write(*back, PDSER_CURRENT), alpha);
}

TEST_F(Bitmap2Test, RawBitsSizeIsStoredOnlyWithCompression) {
  CPDBitmap2 b;
  b.SetPDDocument(&doc);
  b.SetType(1);
  b.SetRawBitsSize(100);
  const Bytes none = Record(43, "00 00 01 00 00 00");
  EXPECT_EQ(Write(b, PDSER_CURRENT), none);
  CPDBitmap2* back = ReadBack(none);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetRawBitsSize(), 0u);

  // Any raw size set earlier now goes out: 0x64 is 100, placed just before the bits size of 00.
  b.SetCompression(5);
  const Bytes compressed = Record(43, "00 05 01 00 00 64 00");
  EXPECT_EQ(Write(b, PDSER_CURRENT), compressed);
  back = ReadBack(compressed);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetRawBitsSize(), 100u);
}

// Parts the bitmap does not hold are written as absent, so the record
// reads back: a table flag without its table is cleared, bits announced
// without bits are stored as none.
TEST_F(Bitmap2Test, PartsNotHeldAreStoredAsAbsent) {
  CPDBitmap2 b;
  b.SetPDDocument(&doc);
  b.SetType(1);
  b.SetColorTableExisting();
  b.SetColorTableAExisting();
  // The announced size stays 50 in the object even though no bits are held; the writer, not the
  // setter, turns it into 0.
  b.SetBits(50, nullptr);
  EXPECT_EQ(b.GetBitsSize(), 50u);
  const Bytes stored = Record(43, "00 00 01 00 00 00");
  EXPECT_EQ(Write(b, PDSER_CURRENT), stored);
  ASSERT_NE(ReadBack(stored), nullptr);

  // A held alpha table goes out when the plain one is flagged but missing.
  tagPDColorAlpha c{1, 2, 3, 4};
  auto* table = new CPDColorTableA();
  table->SetColors(1, &c);
  b.SetColortableA(table);
  // Both table flags are still set here, but the flags byte is 04, as the alpha table is the one
  // held.
  EXPECT_EQ(Write(b, PDSER_CURRENT), Record(43, "04 00 01 00 00 01 01 02 03 04 00"));
}

TEST_F(Bitmap2Test, BitsBeyondTheRecordAreRefusedBeforeAllocating) {
  // Bits size 0x3FFFFFFF (CPDUInt32 83 FF FF 7F) with two bytes of bits.
  const Bytes bad = Record(43, "00 00 01 00 00 83 FF FF 7F AA BB");
  const Bytes next = Record(43, "00 00 01 00 00 01 77");
  auto second = RefusedThenNext(doc, bad, next);
  // The good record must still be read after the refused one, which its single byte 0x77 shows.
  ASSERT_TRUE(second);
  EXPECT_EQ(static_cast<CPDBitmap2*>(second.get())->GetBits()[0], 0x77);
}

TEST_F(Bitmap2Test, CompareCountsEveryFieldBitsAndTables) {
  auto make = [] {
    auto b = std::make_unique<CPDBitmap2>();
    b->SetType(1);
    b->SetBits(3, kBits);
    return b;
  };
  auto a = make();
  EXPECT_TRUE(a->Compare(make().get()));
  auto lastByte = make();
  const unsigned char other[] = {0xAA, 0xBB, 0xCD};
  lastByte->SetBits(3, other);
  EXPECT_FALSE(a->Compare(lastByte.get()));
  // A table held while its flag is clear still counts.
  auto table = make();
  table->SetColortable(new CPDColorTable());
  auto flagless = make();
  flagless->SetColortable(new CPDColorTable());
  EXPECT_TRUE(table->Compare(flagless.get()));
  EXPECT_FALSE(table->Compare(make().get()));
  auto stride = make();
  stride->SetStride(4);
  // Puts the type back to that of a, so that the stride is what differs.
  stride->SetType(1);
  EXPECT_FALSE(a->Compare(stride.get()));  // not stored, still compared
  auto noBits = make();
  // Keeps the size at 3 and drops the bytes, so equal sizes alone must not make two bitmaps equal.
  noBits->SetBits(3, nullptr);
  EXPECT_FALSE(a->Compare(noBits.get()));
  EXPECT_FALSE(a->Compare(nullptr));
}

TEST(Bitmap2SetterTest, SettersOfTablesAndFlags) {
  CPDBitmap2 b;
  b.SetColortable(new CPDColorTable());
  EXPECT_TRUE(b.IsThereColorTable());
  // A null table frees the slot but leaves the flag set, so the flag does not prove that a table
  // is held.
  b.SetColortable(nullptr);
  EXPECT_EQ(b.GetColortable(), nullptr);
  EXPECT_TRUE(b.IsThereColorTable());
  b.SetIsMemoryBitmap(3);
  EXPECT_TRUE(b.IsMemoryBitmap());
  b.SetIsMemoryBitmap(0);
  EXPECT_FALSE(b.IsMemoryBitmap());
  // Clearing the memory bit must leave the colour table flag as it was.
  EXPECT_EQ(b.GetBitmapStru()->flags, CPDBitmap2::kColorTable);
  b.SetType(9);
  b.SetStride(12);
  EXPECT_TRUE(b.IsThereStride());
}

}  // namespace

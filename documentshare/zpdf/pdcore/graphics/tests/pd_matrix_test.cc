/*
 * Checks how a matrix record is stored, read back and compared, and how the width of a record's
 * size field is chosen. Expected bytes are built by hand with Record and set against what Write
 * gives; the same bytes then go through the factory and the object read is inspected. The width
 * tests use bitmaps with chosen amounts of bits, and a matrix with an extra tail, to land on
 * either side of each limit.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_matrix.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/graphics/pd_bitmap2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"
#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"

namespace {

using namespace pdgraphicstest;
using pdobjtest::Read;
using pdobjtest::ReadByFactory;
using pdobjtest::Write;

// The base registers the graphics records before each test and resets the factory after it, which
// the reads through ReadByFactory depend on.
class MatrixTest : public GraphicsTest {};

TEST_F(MatrixTest, NewMatrixStoresTwentyFourZeroBytes) {
  CPDMatrix m;
  m.SetPDDocument(&doc);
  EXPECT_EQ(m.GetObjectType(), 50);
  // The estimate is an upper bound, not the stored length: the record below takes 5 header bytes
  // and 24 body bytes, 29 in all.
  EXPECT_EQ(m.GetSerializeSize(), 36u);
  const Bytes expected = Record(50, "00000000 00000000 00000000 00000000 00000000 00000000");
  EXPECT_EQ(Write(m, PDSER_CURRENT), expected);
  auto back = ReadByFactory(doc, expected, PDSER_CURRENT);
  ASSERT_TRUE(back);
  const tagPDMatrix* v = static_cast<CPDMatrix*>(back.get())->GetMatrix();
  EXPECT_EQ(v->a, 0.0f);
  EXPECT_EQ(v->ty, 0.0f);
}

// The six values all differ, so two fields swapped in the reader would show. Writing the object
// again also catches a swap made alike in reader and writer.
TEST_F(MatrixTest, FloatsAreStoredInTheOrderABCDTxTy) {
  // 1, -2, 0.5, 4, 100, -0.25 as little-endian IEEE singles.
  const Bytes stored =
      Record(50, "0000803F 000000C0 0000003F 00008040 0000C842 000080BE");
  auto obj = ReadByFactory(doc, stored, PDSER_CURRENT);
  ASSERT_TRUE(obj);
  auto* m = dynamic_cast<CPDMatrix*>(obj.get());
  ASSERT_NE(m, nullptr);
  const tagPDMatrix* v = m->GetMatrix();
  EXPECT_EQ(v->a, 1.0f);
  EXPECT_EQ(v->b, -2.0f);
  EXPECT_EQ(v->c, 0.5f);
  EXPECT_EQ(v->d, 4.0f);
  EXPECT_EQ(v->tx, 100.0f);
  EXPECT_EQ(v->ty, -0.25f);
  EXPECT_EQ(Write(*m, PDSER_CURRENT), stored);
}

TEST_F(MatrixTest, ComparesFloatsBitForBit) {
  CPDMatrix plus, minus, same;
  plus.SetMatrix({1, 0, 0, 1, 0.0f, 0});
  // 0.0f and -0.0f are equal under ==, but their sign bits differ, so a bitwise comparison must
  // tell these two matrices apart.
  minus.SetMatrix({1, 0, 0, 1, -0.0f, 0});
  same.SetMatrix({1, 0, 0, 1, 0.0f, 0});
  EXPECT_FALSE(plus.Compare(&minus));
  EXPECT_TRUE(plus.Compare(&same));
  CPDRegion2 region;
  CPDBitmap2 bitmap;
  EXPECT_FALSE(plus.Compare(&region));
  EXPECT_FALSE(plus.Compare(&bitmap));
  EXPECT_FALSE(plus.Compare(nullptr));
}

TEST_F(MatrixTest, ATruncatedBodyIsRefusedAndTheNextRecordStillReads) {
  // Eight of the 24 body bytes are there, and the header gives that short total of 13. The
  // record's bounds are therefore right, and reading can go on at byte 13.
  const Bytes shortOne = Record(50, "0000803F 000000C0");
  const Bytes next = Record(50, "0000803F 00000000 00000000 0000803F 00000000 00000000");
  auto second = RefusedThenNext(doc, shortOne, next);
  ASSERT_TRUE(second);
  EXPECT_EQ(static_cast<CPDMatrix*>(second.get())->GetMatrix()->d, 1.0f);
}

TEST_F(MatrixTest, EarlyFormStoresAndReadsNothing) {
  CPDMatrix m;
  m.SetPDDocument(&doc);
  m.SetMatrix({1, 2, 3, 4, 5, 6});
  CPDMemArchive out;
  EXPECT_TRUE(m.SerializeToArchive(out, PDSER_EARLY));
  EXPECT_EQ(out.GetArchiveSize(), 0);
  // With version 13 the document itself selects the early form, so the second write must also add
  // nothing.
  doc.SetVersion(13);
  EXPECT_TRUE(m.SerializeToArchive(out, PDSER_BY_DOCUMENT));
  EXPECT_EQ(out.GetArchiveSize(), 0);

  // A full current-form record is offered to show that the early reader consumes none of it, even
  // when bytes are there.
  Bytes other = Record(50, "0000803F 00000000 00000000 0000803F 00000000 00000000");
  CPDMemArchive in(other.data(), other.size(), 0);
  EXPECT_TRUE(m.Do_Read_Early(in));
  EXPECT_EQ(in.Tell(), 0);
  EXPECT_EQ(m.GetMatrix()->a, 1.0f);  // untouched
  EXPECT_EQ(m.GetMatrix()->b, 2.0f);
}

// The all-ones value of a width already moves to the next one: 254 fits one byte, but 255 takes
// two, and 65535 takes three. Four bytes is the widest, so 0xFFFFFFFF stays there.
TEST(SizeFieldWidthTest, WidthFollowsTheEstimate) {
  struct Case {
    unsigned long long estimate;
    unsigned char width;
  } cases[] = {{0, 1},        {254, 1},      {255, 2},      {65534, 2},
               {65535, 3},    {16777214, 3}, {16777215, 4}, {0xFFFFFFFFull, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(pdgraphics::SizeFieldWidth(c.estimate), c.width) << c.estimate;
  }
}

// Bitmaps of data type 1 and size 0 x 0 estimate 19 + the bits size's
// bound (2, 3 or 4) + the bits.
TEST_F(MatrixTest, RecordsWriteTheHeaderWidthTheirEstimateNeeds) {
  // The pairs sit on both sides of each limit. For 233 bytes of bits the estimate is 19 + 2 + 233
  // = 254, width 1; one byte more gives 255 and width 2.
  struct Case {
    unsigned long bits;
    unsigned long estimate;
    int width;
  } cases[] = {{233, 254, 1},           {234, 255, 2},           {65512, 65534, 2},
               {65513, 65535, 3},       {16777191, 16777214, 3}, {16777192, 16777215, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    CPDBitmap2 b;
    b.SetPDDocument(&doc);
    b.SetType(1);
    std::vector<unsigned char> bits(c.bits, 0x5A);
    b.SetBits(c.bits, bits.data());
    EXPECT_EQ(b.GetSerializeSize(), c.estimate);
    EXPECT_EQ(b.GetBytesUsedByObjectSize(), c.width);
    const Bytes written = Write(b, PDSER_CURRENT);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(pdobjtest::SizeWidthOf(written), c.width);
    // The width follows the estimate, which may exceed the bytes written, so a record just under a
    // limit can still carry the wider field.
    EXPECT_LE(written.size(), c.estimate);
    CPDBitmap2 back;
    back.SetPDDocument(&doc);
    long end = 0;
    ASSERT_TRUE(Read(back, written, PDSER_CURRENT, &end));
    EXPECT_EQ(end, static_cast<long>(written.size()));
    EXPECT_TRUE(back.Compare(&b));
  }
}

// Bytes kept from a read (a tail this version does not understand) go
// back out with the record, so they count towards the header's width.
TEST_F(MatrixTest, AKeptTailWidensTheSizeField) {
  Bytes body = Hex("0000803F 00000000 00000000 0000803F 00000000 00000000");
  body.resize(body.size() + 300, 0xEE);
  Bytes stored{5, 1, 50, 0, 0, 0};  // two-byte size
  // 6 header bytes + 24 matrix bytes + 300 tail bytes = 330, or 0x014A, stored low byte first as
  // 4A 01.
  const unsigned total = static_cast<unsigned>(stored.size() + body.size());
  stored[0] = 6;
  stored[3] = static_cast<unsigned char>(total);
  stored[4] = static_cast<unsigned char>(total >> 8);
  stored = Concat(stored, body);
  auto obj = ReadByFactory(doc, stored, PDSER_CURRENT);
  ASSERT_TRUE(obj);
  const Bytes again = Write(*obj, PDSER_CURRENT);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(pdobjtest::SizeWidthOf(again), 2);
  EXPECT_EQ(Bytes(again.end() - 300, again.end()), Bytes(300, 0xEE));
}

}  // namespace

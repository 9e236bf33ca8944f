/*
 * Pins down a byte buffer that grows by fixed steps, and the big-endian field readers and writers
 * used around it. Appends extend the count, while patches may only touch bytes already counted;
 * both return 1 on success and 0 on refusal. The readers walk a plain byte range instead: they
 * stop at its end pointer and, in the Ex forms, move the caller's pointer.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_enhance_buf.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

using pfr_test::Bytes;
using pfr_test::Contents;

TEST(CEnhanceBufTest, GrowsInStepsAndNeverFillsTheLastByte) {
  CEnhanceBuf buf(4, 4);
  EXPECT_EQ(buf.Expand(0), 1);
  EXPECT_EQ(buf.GetCapacity(), 4u);
  ASSERT_EQ(buf.Append3Bytes(0x123456), 1);
  EXPECT_EQ(buf.GetCapacity(), 4u);
  // One byte stays spare: the fourth byte would fill the capacity of 4, so it grows by the step to
  // 8, and the next four bytes take it from 8 to 12.
  ASSERT_EQ(buf.AppendByte(0x78), 1);
  EXPECT_EQ(buf.GetCapacity(), 8u);
  ASSERT_EQ(buf.AppendDWord(0x9ABCDEF0), 1);
  EXPECT_EQ(buf.GetCount(), 8u);
  EXPECT_EQ(buf.GetCapacity(), 12u);
  EXPECT_EQ(Contents(buf), (Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}));
  buf.Reset();
  EXPECT_EQ(buf.GetCount(), 0u);
  EXPECT_EQ(buf.GetCapacity(), 4u);
}

TEST(CEnhanceBufTest, AppendsAndPatchesBigEndian) {
  CEnhanceBuf buf(16, 16);
  buf.AppendWord(0x1234);
  buf.Append3Bytes(0);
  const uint8_t raw[] = {0xAA, 0xBB};
  buf.AppendDataFromBuffer(raw, 2);
  EXPECT_EQ(buf.SetWord(0, 0xCAFE), 1);
  EXPECT_EQ(buf.Set3Bytes(2, 0x010203), 1);
  EXPECT_EQ(buf.SetByte(6, 0xEE), 1);
  EXPECT_EQ(Contents(buf), (Bytes{0xCA, 0xFE, 0x01, 0x02, 0x03, 0xAA, 0xEE}));
  uint8_t dump[7] = {};
  EXPECT_EQ(buf.DumpData(dump), 7u);
  EXPECT_EQ(dump[6], 0xEE);
  EXPECT_EQ(buf.GetCursor(), buf.GetBuffer() + 7);
}

TEST(CEnhanceBufTest, PatchesOnlyWhatWasWritten) {
  CEnhanceBuf buf(16, 16);
  buf.AppendWord(0x0102);
  EXPECT_EQ(buf.SetByte(2, 1), 0);
  EXPECT_EQ(buf.SetWord(1, 1), 0);
  EXPECT_EQ(buf.Set3Bytes(0, 1), 0);
  // In 32 bits this offset plus 2 wraps to 1, which a plain check of the sum against the count
  // would accept.
  EXPECT_EQ(buf.SetWord(0xFFFFFFFF, 1), 0);
  EXPECT_EQ(Contents(buf), (Bytes{0x01, 0x02}));
}

TEST(CEnhanceBufTest, RefusesATotalAbove32Bits) {
  CEnhanceBuf buf(16, 16);
  buf.AppendByte(1);
  EXPECT_EQ(buf.Expand(0xFFFFFFFF), 0);
  // The size is refused before the null source is read.
  EXPECT_EQ(buf.AppendDataFromBuffer(nullptr, 0xFFFFFFFF), 0);
  EXPECT_EQ(buf.GetCount(), 1u);
  EXPECT_EQ(buf.GetCapacity(), 16u);
}

TEST(CEnhanceBufTest, SearchLooksAtEvenPositions) {
  CEnhanceBuf buf(16, 16);
  const uint8_t raw[] = {0x00, 0x05, 0x05};
  buf.AppendDataFromBuffer(raw, 3);
  // The 5 at offset 1 is passed over; the match is the one at offset 2.
  EXPECT_EQ(buf.Search(5), 2);
  EXPECT_EQ(buf.Search(0x0102), -1);
}

TEST(PfrFieldReaderTest, ReadsBigEndianAndStopsAtTheEnd) {
  const uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78};
  const uint8_t* end = bytes + sizeof bytes;
  uint32_t v = 0;
  ASSERT_TRUE(Read3Bytes(bytes, end, v));
  EXPECT_EQ(v, 16777215u);
  ASSERT_TRUE(ReadUInt32(bytes + 3, end, v));
  EXPECT_EQ(v, 0x12345678u);
  EXPECT_FALSE(ReadUInt32(bytes + 4, end, v));

  const uint8_t* p = bytes;
  EXPECT_EQ(ReadByteEx(p, end), 0xFFu);
  EXPECT_EQ(ReadWordEx(p, end), 0xFFFFu);
  EXPECT_EQ(p, bytes + 3);
  EXPECT_EQ(Read3BytesEx(p, end), 0x123456u);
  EXPECT_EQ(p, bytes + 6);
  // One byte left: a word does not fit, and the pointer stays null after.
  EXPECT_EQ(ReadWordEx(p, end), 0u);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(ReadByteEx(p, end), 0u);
  EXPECT_EQ(p, nullptr);

  // The failed read left p null, so it has to be set again. That null is also what tells a failure
  // from a stored 0.
  p = bytes;
  EXPECT_EQ(ReadUInt32Ex(p, end), 0xFFFFFF12u);
  EXPECT_EQ(p, bytes + 4);
}

TEST(PfrFieldWriterTest, WritersAppendTheirWidths) {
  CEnhanceBuf buf(4, 4);
  // Values wider than the field keep their low bytes: 0x1FF is stored as FF, 0xAB123456 as 12 34
  // 56.
  EXPECT_EQ(WriteByteEx(buf, 0x1FF), 1);
  EXPECT_EQ(WriteWordEx(buf, 0x1234), 1);
  EXPECT_EQ(Write3BytesEx(buf, 0xAB123456), 1);
  EXPECT_EQ(WriteUInt32Ex(buf, 0x12345678), 1);
  EXPECT_EQ(Contents(buf), (Bytes{0xFF, 0x12, 0x34, 0x12, 0x34, 0x56, 0x12, 0x34, 0x56, 0x78}));
  ReportError(1);
  ReportError(12);
  ReportErrorMsg("text");
}

}  // namespace

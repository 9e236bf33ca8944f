/*
 * Pins down the wire byte order of single fields, of the archive that packs them and of a record
 * that serialises itself. The helpers depend on the global flag g_nLittleEndian, which some tests
 * clear to act as a big-endian host. The last test fills an archive to its end to show that a
 * write which does not fit changes nothing.
 */
#include "appshare/tshapi/ts_byte_order.h"

#include <gtest/gtest.h>

#include <vector>

#include "appshare/tshapi/ts_mem_archive.h"
#include "appshare/tshapi/ts_value_records.h"
#include "appshare/tshapi/tests/ts_test_bytes.h"

namespace {

using tstest::Hex;

class ByteOrderTest : public ::testing::Test {
 protected:
  // Detects the host's order again and sets the flag from it; without this a cleared flag would
  // leak into the next test.
  void TearDown() override { TSTestLittleEndian(); }
};

TEST_F(ByteOrderTest, FieldsTravelLittleEndian) {
  uint8_t buf[7] = {};
  uint8_t* p = TSWriteBYTE(buf, 0xA1);
  p = TSWriteWORD(p, 0x1234);
  p = TSWriteDWORD(p, 0x89ABCDEF);
  EXPECT_EQ(p, buf + 7);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 7), Hex("a1 3412 efcdab89"));

  uint8_t b = 0;
  uint16_t w = 0;
  uint32_t d = 0;
  const uint8_t* q = TSReadDWORD(TSReadWORD(TSReadBYTE(buf, &b), &w), &d);
  EXPECT_EQ(q, buf + 7);
  EXPECT_EQ(b, 0xA1);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(d, 0x89ABCDEFu);
}

TEST_F(ByteOrderTest, ClearedFlagSwapsOnlyShortFields) {
  g_nLittleEndian = 0;
  uint8_t word[2];
  TSWriteWORD(word, 0x1234);
  EXPECT_EQ(std::vector<uint8_t>(word, word + 2), Hex("1234"));
  uint8_t longer[5] = {1, 2, 3, 4, 5};
  // Five bytes are left alone, while three are reversed in place. Bytes after the given length
  // stay as they are.
  TSSwapByteOrder(longer, 5);
  EXPECT_EQ(std::vector<uint8_t>(longer, longer + 5), Hex("0102030405"));
  TSSwapByteOrder(longer, 3);
  EXPECT_EQ(std::vector<uint8_t>(longer, longer + 5), Hex("0302010405"));

  EXPECT_EQ(TSTestLittleEndian(), 1);
  EXPECT_EQ(g_nLittleEndian, 1);
  TSWriteWORD(word, 0x1234);
  EXPECT_EQ(std::vector<uint8_t>(word, word + 2), Hex("3412"));
}

TEST_F(ByteOrderTest, ArchiveConvertsFieldsAndWordArraysButNotStrings) {
  uint8_t buf[16] = {};
  TSMemArchive archive(buf, sizeof(buf));
  uint32_t field = 0x01020304;
  EXPECT_EQ(archive.Append(&field, 4, true), 4u);
  // Append answers the new position, not the bytes added: 4 + 3 = 7, and two words then make 11.
  EXPECT_EQ(archive.Append("abc", 3, false), 7u);
  const uint16_t words[2] = {0x0A0B, 0x0C0D};
  EXPECT_EQ(archive.AppendWords(words, 2), 11u);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 11), Hex("04030201 616263 0b0a 0d0c"));

  g_nLittleEndian = 0;
  // A new archive over the same buffer starts at position 0 and overwrites the earlier bytes.
  TSMemArchive swapped(buf, sizeof(buf));
  swapped.Append(&field, 4, true);
  swapped.Append("abcd", 4, true);  // a 4-byte string converted when asked
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 8), Hex("01020304 64636261"));
}

TEST_F(ByteOrderTest, FullArchiveKeepsItsPositionAndAnswersZero) {
  uint8_t buf[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  TSMemArchive archive(buf, sizeof(buf));
  TSPoint16 point;
  point.x = 1;
  point.y = 2;
  EXPECT_EQ(point.SerializeTo(archive), 4u);
  // A record that does not fit whole writes none of itself.
  EXPECT_EQ(point.SerializeTo(archive), 0u);
  EXPECT_EQ(archive.GetPosition(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), Hex("0100 0200 eeee"));
  const uint16_t words[2] = {1, 2};
  // Two bytes are left. Two words need four, so not even the first is written.
  EXPECT_EQ(archive.AppendWords(words, 2), 0u);
  EXPECT_EQ(archive.Append("xyz", 3, false), 0u);
  EXPECT_EQ(archive.GetPosition(), 4u);
  // A write that ends exactly at the buffer's end still succeeds.
  EXPECT_EQ(archive.Append("xy", 2, false), 6u);
  EXPECT_EQ(archive.Append("z", 1, false), 0u);
  EXPECT_EQ(archive.GetPosition(), 6u);
}

}  // namespace

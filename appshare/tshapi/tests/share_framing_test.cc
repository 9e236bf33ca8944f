/*
 * Writes runs of packets through the block and record writers, then takes the results apart with a
 * separate reader. A run becomes a block, raw or compressed, and one block or a list of blocks
 * becomes a record; the walkers go the other way, from record to block to packets. Exact byte
 * strings pin the layout, round trips pin the order of packets, and the last test pins what the
 * writers refuse.
 */
#include "appshare/tshapi/ts_share_framing.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_session_records.h"
#include "documentshare/include/hmf/kq/pd_compress.h"

namespace {

using tstest::Hex;
using Packet = std::pair<int, std::vector<uint8_t>>;

// Two byte orders meet in one record: the lengths of listed blocks are big-endian, while a block's
// size field and its packet lengths are little-endian.
uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint32_t LittleEndian32(const uint8_t* p) {
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// A reader of the three framings, written from their layout alone.
bool WalkBlock(const uint8_t* block, size_t n, std::vector<Packet>& packets) {
  if (n < 4) return false;
  uint32_t size = LittleEndian32(block);
  std::vector<uint8_t> run(block + 4, block + n);
  if (size != 0) {
    std::vector<uint8_t> inflated(size);
    unsigned long length = size;
    // length goes in as the room available and comes back as the bytes produced. It must equal the
    // size field, so a stream that inflates to less is rejected.
    if (GZIP_Decompress(block + 4, inflated.data(), n - 4, &length) != 0 || length != size) return false;
    run = inflated;
  }
  for (size_t at = 0; at < run.size();) {
    if (run.size() - at < 5) return false;
    uint32_t length = LittleEndian32(&run[at + 1]);
    // A packet length counts its own 5 header bytes: the pointer move has 8 bytes of body and says
    // 13. Values under 5 must fail here, because 0 would keep the loop at the same packet forever.
    if (length < 5 || length > run.size() - at) return false;
    packets.emplace_back(run[at], std::vector<uint8_t>(run.begin() + at + 5, run.begin() + at + length));
    at += length;
  }
  return true;
}

bool WalkShareRecord(const std::vector<uint8_t>& record, std::vector<Packet>& packets) {
  if (record.size() < 8 || record[2] != 0 || record[3] != 1) return false;
  // The four bytes after the record header are either the size field of a single block or the
  // all-ones marker that opens a list.
  if (BigEndian32(&record[4]) != 0xFFFFFFFF) return WalkBlock(&record[4], record.size() - 4, packets);
  for (size_t at = 8; at < record.size();) {
    if (record.size() - at < 4) return false;
    uint32_t length = BigEndian32(&record[at]);
    // What is left is counted after this 4-byte length field; the check above keeps the
    // subtraction from wrapping.
    if (length < 8 || length > record.size() - at - 4) return false;
    if (!WalkBlock(&record[at + 4], length, packets)) return false;
    at += 4 + length;
  }
  return true;
}

// first becomes the id in the leading packet, so that packet's first body byte tells which run it
// came from. The join's two lengths, 2 and 1, add up to the 3 tail bytes.
TSPacketRunWriter SomePackets(int first) {
  TSPacketRunWriter run;
  TSPointerMovePDU move;
  move.asceId = static_cast<uint32_t>(first);
  move.x = 100;
  move.y = -1;
  run.Add(move);
  TSAscePDU join;
  join.nameLength = 2;
  join.dataLength = 1;
  const uint8_t tail[] = {'h', 'i', 7};
  run.Add(join, tail);
  run.Add(TSKeyFrameOrder{});
  return run;
}

TEST(ShareFraming, RawRecordHasTheLayoutsBytes) {
  auto block = TSWritePduBlock(SomePackets(1).Bytes(), false);
  ASSERT_TRUE(block);
  std::vector<std::vector<uint8_t>> blocks = {*block};
  auto record = TSWriteShareRecord(blocks);
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, Hex("0000 0001 00000000"
                         " 14 0d000000 01000000 6400 ffff"
                         " 01 10000000 00000000 00 02 0100 686907"
                         " b4 09000000 00000000"));
}

TEST(ShareFraming, PacketsComeBackInOrderFromEveryForm) {
  std::vector<Packet> expected;
  ASSERT_TRUE(WalkBlock(TSWritePduBlock(SomePackets(1).Bytes(), false)->data(),
                        TSWritePduBlock(SomePackets(1).Bytes(), false)->size(), expected));
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(expected[0].first, 20);
  EXPECT_EQ(expected[1].second, Hex("00000000 00 02 0100 686907"));
  EXPECT_EQ(expected[2].first, 180);

  for (bool compressed : {false, true}) {
    for (bool listed : {false, true}) {
      SCOPED_TRACE(testing::Message() << compressed << listed);
      std::vector<std::vector<uint8_t>> blocks = {*TSWritePduBlock(SomePackets(1).Bytes(), compressed)};
      // The second block takes the opposite compression, so the list holds one raw and one
      // compressed block.
      if (listed) blocks.push_back(*TSWritePduBlock(SomePackets(2).Bytes(), !compressed));
      auto record = TSWriteShareRecord(blocks, listed);
      ASSERT_TRUE(record);
      EXPECT_EQ(BigEndian32(&(*record)[4]) == 0xFFFFFFFF, listed);
      std::vector<Packet> packets;
      ASSERT_TRUE(WalkShareRecord(*record, packets));
      ASSERT_EQ(packets.size(), listed ? 6u : 3u);
      for (size_t i = 0; i < packets.size(); ++i) {
        // Both runs carry the same three types in the same order, so packet 4 is compared with
        // expected packet 1.
        EXPECT_EQ(packets[i].first, expected[i % 3].first);
      }
      EXPECT_EQ(packets[0].second[0], 1);
      if (listed) {
        EXPECT_EQ(packets[3].second[0], 2);
      }
    }
  }
}

TEST(ShareFraming, CompressedBlockInflatesToItsSizeField) {
  TSPacketRunWriter run;
  // Fifty identical orders give the compressor repetition to work on, which the size comparison
  // below needs.
  for (int i = 0; i < 50; ++i) run.Add(TSMemoryBltOrder{});
  auto block = TSWritePduBlock(run.Bytes(), true);
  ASSERT_TRUE(block);
  EXPECT_EQ(LittleEndian32(block->data()), run.Bytes().size());
  EXPECT_EQ(std::vector<uint8_t>(block->begin() + 4, block->begin() + 10), Hex("1f8b08000007"));
  EXPECT_LT(block->size(), run.Bytes().size());
  std::vector<uint8_t> inflated(run.Bytes().size());
  unsigned long length = inflated.size();
  ASSERT_EQ(GZIP_Decompress(block->data() + 4, inflated.data(), block->size() - 4, &length), 0);
  EXPECT_EQ(length, run.Bytes().size());
  EXPECT_EQ(inflated, run.Bytes());
}

TEST(ShareFraming, WritersRefuseWhatTheReaderRefuses) {
  std::vector<std::vector<uint8_t>> none;
  EXPECT_FALSE(TSWriteShareRecord(none));
  // An empty run is written raw: a size of 0 already means raw.
  auto empty = TSWritePduBlock({}, true);
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Hex("00000000"));
  // An empty block is just its 4-byte size field. That is too short for a list, where the reader
  // wants at least 8 bytes, yet accepted on its own.
  std::vector<std::vector<uint8_t>> shortListed = {*empty};
  EXPECT_FALSE(TSWriteShareRecord(shortListed, true));
  // Unlisted, these first four bytes would land where the reader looks for the list marker, and
  // the block would be read as a list.
  std::vector<std::vector<uint8_t>> markerLike = {Hex("ffffffff 0000000000")};
  EXPECT_FALSE(TSWriteShareRecord(markerLike));
  auto single = TSWriteShareRecord(shortListed);
  ASSERT_TRUE(single);
  EXPECT_EQ(*single, Hex("0000 0001 00000000"));
}

}  // namespace

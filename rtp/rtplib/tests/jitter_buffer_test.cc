/*
 * Tests the packet memory pool and the jitter buffer that stores its records in it. Packets are
 * pushed under a numeric key, and get_size tells whether the front record could be delivered: 0
 * while a frame still waits for fragments. The pool is one instance reached through
 * memutil::get_instance(), so several tests count blocks in use, and tests that leave records
 * behind clear the buffer at the end.
 */
#include "rtp/rtplib/jitter_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtp/rtplib/memutil.h"
#include "rtp/rtplib/tests/rtp_test_support.h"

namespace {

using rtp_test::Bytes;

// Byte i is seed + 7i modulo 256, so seed 3 gives 3, 10, 17. As 7 is odd the pattern repeats only
// after 256 bytes; data read one 510-byte block off therefore fails the comparison.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

class PacketMemoryTest : public rtp_test::RtpTest {
 protected:
  memutil* pool = memutil::get_instance();
};

TEST_F(PacketMemoryTest, PayloadSpreadsOverBlocks) {
  _mem_packet_struct_t p;
  const Bytes data = Pattern(1200, 3);
  ASSERT_TRUE(pool->mem_alloc(&p, 1200));
  ASSERT_EQ(p.blocks.size(), 3u);
  EXPECT_EQ(pool->mem_write(&p, data.data(), 1200), 1200);
  EXPECT_EQ(pool->mem_size(&p), 1200);
  // Trailers: in use, lengths 510, 510 and 180 (little-endian, length << 1).
  const int lengths[] = {510, 510, 180};
  for (size_t i = 0; i < 3; ++i) {
    // Length 510 gives 1021, or 0x03FD, stored as FD 03; length 180 gives 361, or 0x0169, stored
    // as 69 01.
    const unsigned v = static_cast<unsigned>(lengths[i]) << 1 | 1;
    EXPECT_EQ(p.blocks[i]->trailer[0], v & 0xFF) << i;
    EXPECT_EQ(p.blocks[i]->trailer[1], v >> 8) << i;
  }
  // Space is counted in whole blocks: three of them cost 1530 bytes although only 1200 are stored.
  EXPECT_EQ(pool->mem_remain_size(), 255000 - 3 * 510);
  Bytes back(1200);
  EXPECT_EQ(pool->mem_read(&p, back.data(), 1200), 1200);
  EXPECT_EQ(back, data);
  EXPECT_TRUE(pool->mem_free(&p));
  EXPECT_TRUE(p.blocks.empty());
  EXPECT_EQ(pool->blocks_in_use(), 0);
}

TEST_F(PacketMemoryTest, BadArguments) {
  _mem_packet_struct_t p;
  const unsigned char byte = 1;
  EXPECT_FALSE(pool->mem_alloc(nullptr, 10));
  EXPECT_FALSE(pool->mem_alloc(&p, 0));
  EXPECT_FALSE(pool->mem_alloc(&p, -5));
  EXPECT_EQ(pool->mem_write(&p, nullptr, 1), -1);
  EXPECT_EQ(pool->mem_write(&p, &byte, 0), -1);
  EXPECT_EQ(pool->mem_read(nullptr, nullptr, 1), -1);
  EXPECT_FALSE(pool->mem_free(nullptr));
  // A null target answers 0, while a null source is merely nothing to append and answers 1.
  EXPECT_EQ(pool->mem_append(nullptr, &p), 0);
  EXPECT_EQ(pool->mem_append(&p, nullptr), 1);
}

TEST_F(PacketMemoryTest, AllBlocksOrNone) {
  CJitterBuffer jb;
  _mem_packet_struct_t hog;
  // Takes 499 of the 500 blocks, leaving one. The 600-byte packet needs two and must be refused
  // without taking the last; the 400-byte one fits in it.
  ASSERT_TRUE(pool->mem_alloc(&hog, 499 * 510));
  const Bytes six = Pattern(600, 1), four = Pattern(400, 2);
  EXPECT_EQ(jb.push_back(six.data(), 600, 1, 96, 0, 1, 0, 0, 1), 0);
  EXPECT_EQ(pool->blocks_in_use(), 499);  // nothing taken
  EXPECT_EQ(jb.get_count(1), 0);
  EXPECT_EQ(jb.push_back(four.data(), 400, 1, 96, 0, 2, 0, 0, 1), 1);
  EXPECT_EQ(pool->blocks_in_use(), 500);
  _mem_packet_struct_t more;
  EXPECT_FALSE(pool->mem_alloc(&more, 1));
  jb.clear_buffer(1);
  pool->mem_free(&hog);
}

// Pushes fragment `index` of 3 of one frame.
void PushFragment(CJitterBuffer& jb, unsigned seq, uint8_t index, uint32_t ts = 900) {
  // Seeding by index makes each fragment's bytes differ, so a wrong merge order shows. The header
  // word carries index and count too: index 1 of 3 gives 0x00010300.
  const Bytes data = Pattern(100, index);
  ASSERT_EQ(jb.push_back(data.data(), 100, 5, 96, ts, seq, 0x00000300u | index << 16, index, 3), 1);
}

struct Front {
  int result;
  Bytes bytes;
  unsigned ts, seq;
  unsigned char incomplete;
};
// Takes the front record of key 5. length goes in as the room and comes back as the bytes
// delivered; without a record the result is 0 and bytes is empty.
Front TakeFront(CJitterBuffer& jb, int room = 4096) {
  Front f{};
  f.bytes.resize(static_cast<size_t>(room));
  int length = room;
  unsigned char pt = 0;
  unsigned ext = 0;
  f.result = jb.get_front(5, f.bytes.data(), &length, &pt, &f.ts, &f.seq, &ext, &f.incomplete);
  f.bytes.resize(f.result != 0 ? static_cast<size_t>(length) : 0);
  return f;
}

TEST_F(PacketMemoryTest, FragmentsMergeInSequenceOrder) {
  CJitterBuffer jb;
  PushFragment(jb, 11, 1);
  EXPECT_EQ(jb.get_size(5), 0);
  PushFragment(jb, 10, 0);
  EXPECT_EQ(jb.get_size(5), 0);  // 0..1 of 3
  PushFragment(jb, 12, 2);
  EXPECT_EQ(jb.get_count(5), 1);
  EXPECT_EQ(jb.get_size(5), 300);
  const Front f = TakeFront(jb);
  ASSERT_EQ(f.result, 1);
  EXPECT_EQ(f.incomplete, 0);
  // A merged frame carries the sequence number of its first fragment, not of the one that arrived
  // first.
  EXPECT_EQ(f.seq, 10u);
  Bytes expected = Pattern(100, 0);
  for (uint8_t i : {1, 2}) {
    const Bytes part = Pattern(100, i);
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(f.bytes, expected);
  EXPECT_EQ(jb.get_count(5), 0);
}

TEST_F(PacketMemoryTest, DuplicateFragmentIsDropped) {
  CJitterBuffer jb;
  PushFragment(jb, 10, 0);
  PushFragment(jb, 11, 1);
  PushFragment(jb, 11, 1);  // again
  EXPECT_EQ(jb.get_count(5), 1);
  // Each 100-byte fragment fills one block, so a third block would mean the repeat was stored.
  EXPECT_EQ(memutil::get_instance()->blocks_in_use(), 2);
  PushFragment(jb, 12, 2);
  EXPECT_EQ(jb.get_size(5), 300);
  jb.clear_buffer(5);
}

TEST_F(PacketMemoryTest, MissingFragmentLeavesOnceThreeRecordsSpanTheDelay) {
  CJitterBuffer jb;
  PushFragment(jb, 10, 0, 1000);
  PushFragment(jb, 12, 2, 1000);  // 1 lost
  EXPECT_EQ(jb.get_size(5), 0);
  const Bytes next = Pattern(50, 9);
  ASSERT_EQ(jb.push_back(next.data(), 50, 5, 96, 1099, 13, 0, 0, 1), 1);
  EXPECT_EQ(jb.get_size(5), 0);  // three records, 99 ms apart
  // The span from 1000 to 1100 now reaches 100 ms, so the buffer stops waiting for the lost
  // fragment.
  ASSERT_EQ(jb.push_back(next.data(), 50, 5, 96, 1100, 14, 0, 0, 1), 1);
  const Front f = TakeFront(jb);
  ASSERT_EQ(f.result, 1);
  EXPECT_EQ(f.incomplete, 1);
  // Only the part before the gap is delivered; fragment 2 cannot be joined to it.
  EXPECT_EQ(f.bytes, Pattern(100, 0));
  // Fragment 2 of that frame went with it.
  EXPECT_EQ(jb.get_count(5), 2);
  EXPECT_EQ(TakeFront(jb).seq, 13u);
  EXPECT_EQ(TakeFront(jb).seq, 14u);
}

TEST_F(PacketMemoryTest, DelayIsSixteenTimesLongerWithAFixedIncrement) {
  CJitterBuffer jb;
  // With an increment set the limit is 16 x 100 = 1600: three records spanning 1599 still wait,
  // and the push at 1600 releases the front.
  jb.set_timestamp_inc(20);
  PushFragment(jb, 10, 0, 0);
  const Bytes next = Pattern(50, 9);
  ASSERT_EQ(jb.push_back(next.data(), 50, 5, 96, 100, 11, 0, 0, 1), 1);
  ASSERT_EQ(jb.push_back(next.data(), 50, 5, 96, 1599, 12, 0, 0, 1), 1);
  EXPECT_EQ(jb.get_size(5), 0);
  ASSERT_EQ(jb.push_back(next.data(), 50, 5, 96, 1600, 13, 0, 0, 1), 1);
  EXPECT_EQ(jb.get_size(5), 100);
  jb.clear_buffer(5);
}

TEST_F(PacketMemoryTest, TransformFactorScalesTheSpan) {
  CJitterBuffer jb;
  // A factor of 0 is not taken over; it reads back as 1.0.
  jb.set_ts_trans_factor(0);
  EXPECT_EQ(jb.get_ts_trans_factor(), 1.0);
  jb.set_ts_trans_factor(90);  // 90 kHz timestamps
  PushFragment(jb, 10, 0, 0);
  const Bytes next = Pattern(50, 9);
  // 8999 / 90 stays just below 100 ms and 9000 / 90 is exactly 100, so one timestamp tick decides.
  ASSERT_EQ(jb.push_back(next.data(), 50, 5, 96, 8999, 11, 0, 0, 1), 1);
  ASSERT_EQ(jb.push_back(next.data(), 50, 5, 96, 8999, 12, 0, 0, 1), 1);
  EXPECT_EQ(jb.get_size(5), 0);  // 99 ms
  ASSERT_EQ(jb.push_back(next.data(), 50, 5, 96, 9000, 13, 0, 0, 1), 1);
  EXPECT_EQ(jb.get_size(5), 100);
  jb.clear_buffer(5);
}

TEST_F(PacketMemoryTest, ShortBufferTakesTheWholeRecord) {
  CJitterBuffer jb;
  const Bytes data = Pattern(300, 4);
  ASSERT_EQ(jb.push_back(data.data(), 300, 5, 96, 0, 1, 0, 0, 1), 1);
  ASSERT_EQ(jb.push_back(data.data(), 300, 5, 96, 20, 2, 0, 0, 1), 1);
  // The 200 bytes that do not fit are dropped with the record: only the second record and its
  // block remain.
  const Front f = TakeFront(jb, 100);
  ASSERT_EQ(f.result, 1);
  EXPECT_EQ(f.bytes, Bytes(data.begin(), data.begin() + 100));
  EXPECT_EQ(jb.get_count(5), 1);
  EXPECT_EQ(memutil::get_instance()->blocks_in_use(), 1);
  int zero = 0;
  unsigned char b;
  // No room and a key without records both answer 0, and the optional outputs may be null.
  EXPECT_EQ(jb.get_front(5, &b, &zero, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(jb.get_front(6, &b, &zero, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  jb.clear_buffer(5);
}

TEST_F(PacketMemoryTest, SortedBySequenceAndEmptyRecordsSkipped) {
  CJitterBuffer jb;
  const Bytes data = Pattern(10, 1);
  // All timestamps are equal, so only the sequence number can order these. 70000 is above 16 bits;
  // cut to 16 bits it would read back as 4464.
  ASSERT_EQ(jb.push_back(data.data(), 10, 5, 96, 0, 70000, 0, 0, 1), 1);
  ASSERT_EQ(jb.push_back(nullptr, 0, 5, 96, 0, 3, 0, 0, 1), 1);  // nothing to deliver
  ASSERT_EQ(jb.push_back(data.data(), 10, 5, 96, 0, 9, 0, 0, 1), 1);
  // The empty record 3 sorts first, yet the size is that of record 9.
  EXPECT_EQ(jb.get_size(5), 10);
  EXPECT_EQ(TakeFront(jb).seq, 9u);
  EXPECT_EQ(TakeFront(jb).seq, 70000u);
}

}  // namespace

/*
 * Exercises the command ring and the entry queue, first on one thread where the counts can be
 * predicted, then with a writer thread against the test's own thread as reader. The threaded tests
 * retry refused calls instead of failing on them, and put an increasing number in each item so
 * that repeats or reordering show up at the reader.
 */
#include "mediachannels/audio/buffers/function_call_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(CommandList, HoldsExactly1024Commands) {
  MultiThreadFunctionCallList list;
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(list.AppendFunctionIntoList(i), 0) << i;
  EXPECT_EQ(list.AppendFunctionIntoList(1024), -1);
  int c = -1;
  for (int i = 0; i < 1024; ++i) {
    ASSERT_EQ(list.GetFunctionFromList(c), 0);
    EXPECT_EQ(c, i);
  }
  EXPECT_EQ(list.GetFunctionFromList(c), -1);
  // The counts go on past the ring's end.
  EXPECT_EQ(list.AppendFunctionIntoList(7), 0);
  ASSERT_EQ(list.GetFunctionFromList(c), 0);
  EXPECT_EQ(c, 7);
}

TEST(CommandList, OneWriterAndOneReaderSeeEveryCommandInOrder) {
  MultiThreadFunctionCallList list;
  constexpr int kCount = 200000;
  std::thread writer([&] {
    // The index advances only on success, so a full ring makes the writer try again; 200000
    // commands go round the ring about 195 times.
    for (int i = 0; i < kCount;) {
      if (list.AppendFunctionIntoList(i) == 0) ++i;
    }
  });
  int expected = 0;
  while (expected < kCount) {
    int c = 0;
    if (list.GetFunctionFromList(c) == 0) {
      ASSERT_EQ(c, expected);
      ++expected;
    }
  }
  writer.join();
}

TEST(EntryQueue, OutOfRangeShapesFallBackTo8192EntriesOf128Bytes) {
  struct Case {
    int entries, size, wantEntries, wantSize;
  } cases[] = {{0, 64, 8192, 128}, {16, 1024, 8192, 128}, {8192, 10, 8192, 128}, {512, 256, 512, 256},
               {8191, 1023, 8191, 1023}};
  // Each of the first three rows has one bad value, which replaces the good one too; the last row
  // is the largest pair accepted.
  for (const Case& c : cases) {
    MultiThreadedNonLockedFIFO q(c.entries, c.size);
    EXPECT_EQ(q.entry_count(), c.wantEntries) << c.entries << " x " << c.size;
    EXPECT_EQ(q.entry_size(), c.wantSize) << c.entries << " x " << c.size;
  }
}

TEST(EntryQueue, StoresAtMostAnEntryAndGivesTagAndTime) {
  MultiThreadedNonLockedFIFO q(4, 256);
  std::vector<uint8_t> big(300, 0x5A);
  int len = 300;
  ASSERT_EQ(q.WriteAudioDataToBuffer(big.data(), len, 9, 1234), 0);
  EXPECT_EQ(len, 256);
  uint8_t out[512] = {};
  int cap = sizeof out, tag = 0;
  unsigned long time = 0;
  ASSERT_EQ(q.ReadAudioDataFromBuffer(out, cap, tag, time), 0);
  EXPECT_EQ(cap, 256);
  EXPECT_EQ(tag, 9);
  EXPECT_EQ(time, 1234u);
  EXPECT_EQ(out[255], 0x5A);
  // Byte 256 is still zero: the read wrote no more than the 256 bytes stored.
  EXPECT_EQ(out[256], 0);
  // A smaller buffer gets what fits.
  len = 10;
  ASSERT_EQ(q.WriteAudioDataToBuffer(big.data(), len, 1, 1), 0);
  cap = 4;
  ASSERT_EQ(q.ReadAudioDataFromBuffer(out, cap, tag, time), 0);
  // The other six bytes are gone with the entry, so the queue is empty again and takes four more.
  EXPECT_EQ(cap, 4);
  // Full after four.
  for (int i = 0; i < 4; ++i) {
    len = 1;
    ASSERT_EQ(q.WriteAudioDataToBuffer(big.data(), len, i, 0), 0);
  }
  len = 1;
  EXPECT_EQ(q.WriteAudioDataToBuffer(big.data(), len, 5, 0), -1);
  EXPECT_EQ(q.GetRecordDataCount(), 4);
}

TEST(EntryQueue, AResetEmptiesInTwoHalvesAndRefusesOneWrite) {
  MultiThreadedNonLockedFIFO q(8, 16);
  uint8_t b[16] = {1};
  for (int i = 0; i < 3; ++i) {
    int len = 4;
    ASSERT_EQ(q.WriteAudioDataToBuffer(b, len, i, 0), 0);
  }
  q.ReSetBuffer();
  int cap = 16, tag = 0;
  unsigned long time = 0;
  EXPECT_EQ(q.ReadAudioDataFromBuffer(b, cap, tag, time), -1);  // the reader's half
  int len = 4;
  EXPECT_EQ(q.WriteAudioDataToBuffer(b, len, 7, 0), -1);  // the writer's half: refused
  // Both halves are done, and the reader's jump left the two counts equal at 3.
  EXPECT_EQ(q.GetRecordDataCount(), 0);
  len = 4;
  EXPECT_EQ(q.WriteAudioDataToBuffer(b, len, 8, 0), 0);
  cap = 16;
  ASSERT_EQ(q.ReadAudioDataFromBuffer(b, cap, tag, time), 0);
  EXPECT_EQ(tag, 8);
}

// The reset handshake while both sides run: the reader never sees an entry
// out of order, and after the writer's last reset and entry the queue
// drains to exactly what was written since.
TEST(EntryQueue, ResetsWhileBothSidesRunKeepTheOrder) {
  MultiThreadedNonLockedFIFO q(64, 8);
  constexpr int kEntries = 50000;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < kEntries; ++i) {
      int len = 4;
      while (q.WriteAudioDataToBuffer(&i, len, i, unsigned(i)) != 0) len = 4;
      if (i % 997 == 0) q.ReSetBuffer();
    }
    done = true;
  });
  int last = -1;
  for (;;) {
    int value = 0, cap = 4, tag = 0;
    unsigned long time = 0;
    if (q.ReadAudioDataFromBuffer(&value, cap, tag, time) == 0) {
      // Greater, not next: a reset drops entries, so tags may skip but never go back.
      ASSERT_GT(tag, last);
      ASSERT_EQ(value, tag);
      ASSERT_EQ(time, unsigned(tag));
      last = tag;
    } else if (done && q.GetRecordDataCount() == 0) {
      // The done flag is set after the last write and read before the count, so a zero count here
      // is final.
      break;
    }
  }
  writer.join();
  // The last reset comes at 49850, so nothing can drop the entries after it, and 49999 must
  // arrive.
  EXPECT_EQ(last, kEntries - 1);
}

}  // namespace

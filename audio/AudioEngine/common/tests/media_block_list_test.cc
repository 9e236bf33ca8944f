/*
 * Exercises the list that cuts pushed blocks into runs of a requested length, checking bytes,
 * totals and reference counts together. Byte values count upward across block borders, so a lost,
 * repeated or misplaced byte shows where it happens. Blocks come from Filled with one reference,
 * PushBack adds the list's own, and a block handed out by GetDataPtr carries a reference that the
 * test must release.
 */
#include "audio/AudioEngine/common/tnd_ae_media_block_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/AudioEngine/common/tnd_ae_media_block.h"

namespace {

// A block holding n bytes counting up from first, with one reference held
// by the caller.
CTndAeMediaBlock* Filled(unsigned n, unsigned char first) {
  auto* b = new CTndAeMediaBlock(n);
  b->AddRef();
  for (unsigned i = 0; i < n; ++i) b->GetWritePtr()[i] = static_cast<unsigned char>(first + i);
  // The bytes count as unread only once the write position has passed them.
  b->AdvanceWritePtr(n);
  return b;
}

TEST(MediaBlockListTest, GetDataPtrHandsOutRuns) {
  struct Case {
    const char* name;
    std::vector<unsigned> blocks;  // sizes pushed
    unsigned read_first;           // bytes read from the first block before
    unsigned length;
    bool first_itself;             // the first block is handed out
    unsigned total_after;
    unsigned front_left_after;     // unread bytes of the listed front block
    size_t listed_after;
  } cases[] = {
      {"640 in one block", {640}, 0, 640, true, 0, 0, 0},
      {"part of one block", {960}, 0, 640, true, 320, 320, 1},
      {"480 + 480", {480, 480}, 0, 640, true, 320, 320, 1},
      {"480 + 480, 100 read", {480, 480}, 100, 640, false, 220, 220, 1},
      {"three blocks", {200, 200, 400}, 0, 640, true, 160, 160, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTndAeMediaBlockList list;
    std::vector<CTndAeMediaBlock*> pushed;
    unsigned char next = 0;
    for (unsigned n : c.blocks) {
      pushed.push_back(Filled(n, next));
      next = static_cast<unsigned char>(next + n);
    }
    unsigned char expected_first = 0;
    // Reading before the push moves the block's own read position, so the list must count 380 of
    // its 480 bytes: 380 + 480 - 640 leaves 220.
    if (c.read_first) {
      pushed[0]->AdvanceReadPtr(c.read_first);
      expected_first = static_cast<unsigned char>(c.read_first);
    }
    for (CTndAeMediaBlock* b : pushed) {
      list.PushBack(b);
      b->Release();  // the list's reference is the only one now
    }
    unsigned char* data = nullptr;
    CTndAeMediaBlock* block = nullptr;
    ASSERT_EQ(list.GetDataPtr(data, c.length, block), 0);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(block, nullptr);
    // With 480 + 480 the front block takes in the 160 bytes it lacks and is handed out itself;
    // once 100 bytes have been read from it, a different block is expected.
    EXPECT_EQ(block == pushed[0], c.first_itself);
    for (unsigned i = 0; i < c.length; ++i) {
      ASSERT_EQ(data[i], static_cast<unsigned char>(expected_first + i)) << i;
    }
    EXPECT_EQ(list.GetTotalLength(), c.total_after);
    EXPECT_EQ(list.GetBlockCount(), c.listed_after);
    if (c.listed_after) {
      unsigned char* rest = nullptr;
      CTndAeMediaBlock* rest_block = nullptr;
      // Asking for exactly what the front has left shows that the next run starts where the last
      // one ended, at byte 740 when 100 were read first.
      list.GetDataPtr(rest, c.front_left_after, rest_block);
      ASSERT_NE(rest, nullptr);
      EXPECT_EQ(rest[0], static_cast<unsigned char>(expected_first + c.length));
      EXPECT_EQ(rest_block->GetLeftLength(), static_cast<int>(c.front_left_after));
      rest_block->Release();
    }
    block->Release();
  }
}

TEST(MediaBlockListTest, TooLittleChangesNothing) {
  CTndAeMediaBlockList list;
  CTndAeMediaBlock* b = Filled(300, 0);
  list.PushBack(b);
  // Both outputs start non-null, so the nulls below prove that the call wrote them.
  unsigned char* data = reinterpret_cast<unsigned char*>(1);
  CTndAeMediaBlock* block = b;
  EXPECT_EQ(list.GetDataPtr(data, 640, block), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(list.GetTotalLength(), 300u);
  EXPECT_EQ(b->GetLeftLength(), 300);
  // The two releases give back this reference and the one from Filled, leaving the list's.
  EXPECT_EQ(b->AddRef(), 3);  // ours and the list's
  b->Release();
  b->Release();
}

TEST(MediaBlockListTest, AlignFirstDropsAPartlyReadFront) {
  CTndAeMediaBlockList list;
  for (unsigned char first : {0, 100}) {
    CTndAeMediaBlock* b = Filled(480, first);
    list.PushBack(b);
    b->Release();
  }
  EXPECT_EQ(list.AlignFirst(), 0);  // front not read from: nothing happens
  EXPECT_EQ(list.GetTotalLength(), 960u);
  unsigned char* data = nullptr;
  CTndAeMediaBlock* block = nullptr;
  // Takes 160 of the front's 480 bytes; AlignFirst then drops the other 320, so 800 becomes 480
  // and the next byte is the second block's 100.
  list.GetDataPtr(data, 160, block);
  block->Release();
  EXPECT_EQ(list.GetTotalLength(), 800u);
  EXPECT_EQ(list.AlignFirst(), 0);
  EXPECT_EQ(list.GetTotalLength(), 480u);
  EXPECT_EQ(list.GetBlockCount(), 1u);
  list.GetDataPtr(data, 480, block);
  EXPECT_EQ(data[0], 100);
  block->Release();
  list.CleanList();
  EXPECT_EQ(list.AlignFirst(), 0);
}

// Steady 20 ms capture cut into 30 ms frames; the ring grows past its first size.
TEST(MediaBlockListTest, LongRunKeepsEveryByteInOrder) {
  CTndAeMediaBlockList list;
  unsigned char in = 0, out = 0;
  for (int round = 0; round < 200; ++round) {
    // Every seventh round pushes 12 blocks, 7680 bytes, which drain as eight frames. A single
    // 640-byte block is too little for a frame and waits for the next round.
    for (int k = 0; k < (round % 7 == 0 ? 12 : 1); ++k) {
      CTndAeMediaBlock* b = Filled(640, in);
      in = static_cast<unsigned char>(in + 640);
      list.PushBack(b);
      b->Release();
    }
    // Draining stops at the first null, with fewer than 960 bytes left over for later rounds.
    for (;;) {
      unsigned char* data = nullptr;
      CTndAeMediaBlock* block = nullptr;
      list.GetDataPtr(data, 960, block);
      if (data == nullptr) break;
      for (int i = 0; i < 960; ++i, ++out) ASSERT_EQ(data[i], out);
      block->Release();
    }
  }
  list.CleanList();
  EXPECT_EQ(list.GetTotalLength(), 0u);
}

}  // namespace

/*
 * Pins down the reference-counted media block and the buffer pool behind it: capacities, position
 * limits, buffer reuse and sharing between threads. Buffers of up to 12000 bytes come from the
 * pool, larger ones get a buffer of their own size, and the last Release sends a pooled buffer
 * back. Several tests compare the static pool's counts before and after a step, so each must
 * release all the blocks it makes. Refused calls are checked twice, by their error code and by the
 * count of assertion reports.
 */
#include "audio/AudioEngine/common/tnd_ae_media_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "outside/util/cm_assertion_report.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"

namespace {

// Resets the shared utility state before and after each test, so that trace settings and reports
// from one do not reach the next.
class MediaBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    set_external_trace_mask(-1);  // assertion lines are expected here
  }
  void TearDown() override { util_reset_for_testing(); }

  // A new block needs this AddRef before use: the matching Release is then the one that returns 0
  // and frees it.
  static CTndAeMediaBlock* Make(unsigned size) {
    auto* b = new CTndAeMediaBlock(size);
    b->AddRef();
    return b;
  }
};

TEST_F(MediaBlockTest, CapacityAndWhereTheBufferGoes) {
  struct Case {
    unsigned size;
    size_t capacity;
    bool pooled;
  } cases[] = {{1, 12000, true}, {12000, 12000, true}, {12001, 12001, false}};
  for (const Case& c : cases) {
    CTndAeMediaBlock* b = Make(c.size);
    EXPECT_EQ(b->GetCapacity(), c.capacity);
    EXPECT_EQ(b->GetLeftLength(), 0);
    EXPECT_EQ(b->GetWriteSpace(), c.capacity);
    EXPECT_EQ(b->GetProperty()->dwSize, 0u);  // records start zeroed
    EXPECT_EQ(b->m_WaveFormat.nSamplesPerSec, 0u);
    // Taken while the block still holds its buffer, so the release must raise the count by one for
    // a pooled buffer and leave it alone for the 12001-byte one.
    const size_t free_before = CTndAeMediaBlock::m_MemPool.GetFreeCount();
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(CTndAeMediaBlock::m_MemPool.GetFreeCount(), free_before + (c.pooled ? 1 : 0))
        << c.size;
  }
}

// Walks one block through moves that build on each other, so the order of the steps matters.
// Asking for 100 bytes still gives 12000, which is why the second step can fill 12000. The last
// step passes the largest unsigned long: a check that added it to the position would wrap round
// and let it through.
TEST_F(MediaBlockTest, PositionsMoveOnlyInsideTheBuffer) {
  CTndAeMediaBlock* b = Make(100);
  const long base = cm_assertion_report_count();
  enum Op { kAdvanceWrite, kAdvanceRead, kBackWrite, kBackRead };
  struct Step {
    Op op;
    unsigned long step;
    int result;
    int left_after;  // unread bytes afterwards
  } steps[] = {
      {kAdvanceWrite, 12001, TNDAE_ERR_BLOCK_OVERRUN, 0},
      {kAdvanceWrite, 12000, TNDAE_SUCCESS, 12000},  // exactly the free space
      {kAdvanceWrite, 1, TNDAE_ERR_BLOCK_OVERRUN, 12000},
      {kBackWrite, 12000 - 300, TNDAE_SUCCESS, 300},
      {kBackWrite, 100, TNDAE_SUCCESS, 200},  // 3n unread -> 2n
      {kAdvanceRead, 201, TNDAE_ERR_BLOCK_OVERRUN, 200},
      {kAdvanceRead, 150, TNDAE_SUCCESS, 50},
      {kBackWrite, 51, TNDAE_ERR_BLOCK_OVERRUN, 50},
      {kBackRead, 151, TNDAE_ERR_BLOCK_OVERRUN, 50},
      {kBackRead, 150, TNDAE_SUCCESS, 200},
      {kAdvanceWrite, ~0UL, TNDAE_ERR_BLOCK_OVERRUN, 200},
  };
  long failures = 0;
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    // Kept to show that a refused step leaves the read position where it was; left_after covers
    // the distance to the write position.
    unsigned char* read = b->GetReadPtr();
    const unsigned long n = steps[i].step;
    int result = -1;
    switch (steps[i].op) {
      case kAdvanceWrite: result = b->AdvanceWritePtr(n); break;
      case kAdvanceRead: result = b->AdvanceReadPtr(n); break;
      case kBackWrite: result = b->BackwardWritePtr(n); break;
      case kBackRead: result = b->BackwardReadPtr(n); break;
    }
    EXPECT_EQ(result, steps[i].result) << "step " << i;
    EXPECT_EQ(b->GetLeftLength(), steps[i].left_after) << "step " << i;
    if (steps[i].result != TNDAE_SUCCESS) {
      ++failures;
      EXPECT_EQ(b->GetReadPtr(), read);
    }
  }
  // Each refused step reports exactly one assertion and accepted ones none, which makes six here.
  EXPECT_EQ(cm_assertion_report_count() - base, failures);
  // BackwardWritePtr left the read position alone.
  EXPECT_EQ(b->GetReadPtr(), b->GetBeginPtr());
  b->Release();
}

TEST_F(MediaBlockTest, ReleasedBufferIsTheNextHandedOut) {
  CTndAeMediaBlock* b = Make(640);
  unsigned char* buffer = b->GetBeginPtr();
  EXPECT_EQ(b->AddRef(), 2);
  EXPECT_EQ(b->Release(), 1);
  EXPECT_EQ(b->Release(), 0);
  // The pool hands out the last freed buffer first, so a block of another size gets the same
  // address.
  CTndAeMediaBlock* again = Make(320);
  EXPECT_EQ(again->GetBeginPtr(), buffer);
  again->Release();
}

// The kept block comes back as new while only its keeper holds it; held
// elsewhere, or too small, it is let go and a new one kept.
TEST_F(MediaBlockTest, AKeptBlockIsReusedOnlyWhileNothingElseHoldsIt) {
  CTndAeMediaBlock* kept = nullptr;
  CTndAeMediaBlock* first = CTndAeMediaBlock::Reuse(kept, 320);
  ASSERT_EQ(first, kept);
  EXPECT_EQ(first->GetCapacity(), 12000u);
  first->AddRef();  // the user's, as with a new block
  std::memset(first->GetWritePtr(), 7, 320);
  first->AdvanceWritePtr(320);
  first->AdvanceReadPtr(20);
  first->m_WaveFormat.nSamplesPerSec = 16000;
  first->GetProperty()->dwSize = 148;
  first->m_QoEInfo.nChannelId = 5;
  // Drops the user's reference and leaves the keeper's, the state in which Reuse may hand the same
  // block out again.
  first->Release();

  // Reuse must clear the positions and all three records, or the old format and channel would pass
  // for those of the new data.
  CTndAeMediaBlock* again = CTndAeMediaBlock::Reuse(kept, 640);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->GetReadPtr(), again->GetBeginPtr());
  EXPECT_EQ(again->GetLeftLength(), 0);
  EXPECT_EQ(again->GetWriteSpace(), 12000u);
  EXPECT_EQ(again->m_WaveFormat.nSamplesPerSec, 0u);
  EXPECT_EQ(again->GetProperty()->dwSize, 0u);
  EXPECT_EQ(again->m_QoEInfo.nChannelId, 0);

  // Someone else holds it: it stays theirs, whole.
  again->AddRef();
  std::memset(again->GetWritePtr(), 9, 4);
  again->AdvanceWritePtr(4);
  // The block now has two references, so Reuse gives up the keeper's and makes a new block. The 4
  // bytes written stay readable, and the holder's Release below is the last.
  CTndAeMediaBlock* other = CTndAeMediaBlock::Reuse(kept, 320);
  EXPECT_NE(other, again);
  EXPECT_EQ(kept, other);
  EXPECT_EQ(again->GetLeftLength(), 4);
  EXPECT_EQ(again->GetReadPtr()[3], 9);
  EXPECT_EQ(again->Release(), 0);  // the keeper let go of it

  // Larger than the pool's blocks: a block of its own size, kept while
  // that size is asked (block objects are reused, so capacities tell).
  CTndAeMediaBlock* large = CTndAeMediaBlock::Reuse(kept, 12001);
  EXPECT_EQ(large->GetCapacity(), 12001u);
  // Reuse adds no reference for the caller, so the keeper's is still the only one and the same
  // block comes back. Asking for 100 bytes next swaps it for a pooled one, although 12001 would
  // have been enough.
  EXPECT_EQ(CTndAeMediaBlock::Reuse(kept, 12001), large);
  EXPECT_EQ(CTndAeMediaBlock::Reuse(kept, 100)->GetCapacity(), 12000u);
  EXPECT_EQ(kept->Release(), 0);
}

TEST_F(MediaBlockTest, PoolGrowsByTenAndReusesLastFreedFirst) {
  CTndMemPool pool(12000, 100);
  std::vector<unsigned char*> held;
  for (int i = 0; i < 100; ++i) held.push_back(pool.Alloc(12000));
  EXPECT_EQ(pool.GetMemSize(), 100u);
  EXPECT_EQ(pool.GetFreeCount(), 0u);
  // All 100 buffers are out, so the pool adds ten and hands out one of them: 110 in total, 9 free.
  held.push_back(pool.Alloc(1));  // the 101st
  EXPECT_EQ(pool.GetMemSize(), 110u);
  EXPECT_EQ(pool.GetFreeCount(), 9u);
  // The size given to Free must match the one given to Alloc, since it tells a pooled buffer from
  // one with its own allocation.
  unsigned char* big = pool.Alloc(20000);  // not pooled
  EXPECT_EQ(pool.Free(big, 20000), TNDAE_SUCCESS);
  EXPECT_EQ(pool.GetFreeCount(), 9u);

  unsigned char* last = held.back();
  held.pop_back();
  pool.Free(last, 12000);
  EXPECT_EQ(pool.Alloc(12000), last);
  held.push_back(last);
  // The 101 buffers still held join the 9 free ones.
  for (unsigned char* p : held) pool.Free(p, 12000);
  EXPECT_EQ(pool.GetFreeCount(), 110u);  // as many as were ever in use at once
}

TEST_F(MediaBlockTest, PoolRefusesZeroSizesAndNullFree) {
  const long base = cm_assertion_report_count();
  CTndMemPool empty(12000, 0);
  EXPECT_EQ(empty.CreateMemPool(), TNDAE_ERR_INVALID_PARAM);
  EXPECT_EQ(empty.AddMemPoolItem(0), TNDAE_ERR_INVALID_PARAM);
  EXPECT_EQ(empty.Free(nullptr, 10), TNDAE_ERR_NULL_POINTER);
  // An empty pool still grows on demand.
  unsigned char* p = empty.Alloc(10);
  ASSERT_NE(p, nullptr);
  // This 10 counts the buffers added by the growth step, not the bytes asked for.
  EXPECT_EQ(empty.GetMemSize(), 10u);
  empty.Free(p, 10);
  EXPECT_EQ(cm_assertion_report_count() - base, 4);  // the constructor's CreateMemPool counts too
}

// Blocks made, filled and released on several threads at once.
TEST_F(MediaBlockTest, ManyThreadsShareThePool) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        CTndAeMediaBlock* b = Make(640);
        std::memset(b->GetWritePtr(), t, 640);
        b->AdvanceWritePtr(640);
        CTndAeMediaBlock* shared = b;
        shared->AddRef();
        // The second reference must keep the buffer alive here; otherwise another thread could
        // take it and overwrite the byte checked next.
        b->Release();
        EXPECT_EQ(shared->GetReadPtr()[639], t);
        shared->Release();
      }
    });
  }
  for (auto& th : threads) th.join();
  // Holds only after the joins, when every block has been released and its buffer is back in the
  // pool.
  EXPECT_EQ(CTndAeMediaBlock::m_MemPool.GetFreeCount(), CTndAeMediaBlock::m_MemPool.GetMemSize());
}

}  // namespace

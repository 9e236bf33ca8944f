/*
 * Exercises a pool of reference-counted samples: GetSample hands one out with a single reference,
 * and the Release that brings the count to zero puts it on the pool's free list, buffer included,
 * for the next taker. Every test declares its pool first and gives its samples back before the
 * pool is destroyed.
 */
#include "video/common/vlx_sample.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(SamplePool, AReleasedSampleIsReusedWithItsBufferAndGrowsWhenNeeded) {
  CVlxSampleAllocator pool;
  CVlxSample* a = pool.GetSample(100);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetSize(), 100u);
  unsigned char* buffer = a->GetPointer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(a->Release(), 0);
  EXPECT_EQ(pool.GetFreeCount(), 1);
  // The pool keeps the object alive, so it may still be read here; the size is reset but the
  // buffer stays.
  EXPECT_EQ(a->GetSize(), 0u);

  CVlxSample* b = pool.GetSample(50);
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->GetSize(), 50u);
  EXPECT_EQ(b->GetPointer(), buffer);
  EXPECT_EQ(pool.GetFreeCount(), 0);
  EXPECT_EQ(b->Release(), 0);

  CVlxSample* c = pool.GetSample(5000);
  EXPECT_EQ(c, a);
  EXPECT_EQ(c->GetSize(), 5000u);
  c->GetPointer()[4999] = 1;  // the grown block holds all of it
  EXPECT_EQ(c->SetSize(5000), 1);
  // The limit is the 5000 bytes asked for, with no slack from rounding, and a refused size leaves
  // the old one in place.
  EXPECT_EQ(c->SetSize(5001), 0);
  EXPECT_EQ(c->GetSize(), 5000u);
  c->Release();
}

TEST(SamplePool, ReferencesCountAndOnlyTheLastReleaseReturnsTheSample) {
  CVlxSampleAllocator pool;
  CVlxSample* s = pool.GetSample(10);
  EXPECT_EQ(s->AddRef(), 2);
  EXPECT_EQ(s->Release(), 1);
  EXPECT_EQ(pool.GetFreeCount(), 0);
  EXPECT_EQ(s->Release(), 0);
  EXPECT_EQ(pool.GetFreeCount(), 1);
}

TEST(SamplePool, ReleasingAFreeSampleAgainDoesNothing) {
  CVlxSampleAllocator pool;
  CVlxSample* s = pool.GetSample(10);
  s->Release();
  // The count is already 0. Were the sample queued a second time, the free count would be 2 and
  // both takers below would get the same pointer.
  EXPECT_EQ(s->Release(), 0);
  EXPECT_EQ(pool.GetFreeCount(), 1);
  // Two takers get two samples, never the same one twice.
  CVlxSample* a = pool.GetSample(10);
  CVlxSample* b = pool.GetSample(10);
  EXPECT_NE(a, b);
  a->Release();
  b->Release();
  EXPECT_EQ(pool.GetFreeCount(), 2);
}

TEST(SamplePool, FreeSamplesComeBackLastInFirstOut) {
  CVlxSampleAllocator pool;
  CVlxSample* a = pool.GetSample(10);
  CVlxSample* b = pool.GetSample(10);
  a->Release();
  b->Release();
  EXPECT_EQ(pool.GetSample(10), b);
  EXPECT_EQ(pool.GetSample(10), a);
  a->Release();
  b->Release();
  pool.Free();
  EXPECT_EQ(pool.GetFreeCount(), 0);
}

TEST(SamplePool, SetPointerStaysWithinTheBlock) {
  CVlxSampleAllocator pool;
  CVlxSample* s = pool.GetSample(16);
  unsigned char* start = s->GetPointer();
  EXPECT_EQ(s->SetPointer(nullptr), 0);
  EXPECT_EQ(s->GetPointer(), start);
  s->SetPointer(start + 16);  // the end is allowed
  EXPECT_EQ(s->GetPointer(), start + 16);
  s->SetPointer(start + 17);
  EXPECT_EQ(s->GetPointer(), start + 16);
  s->SetPointer(start);
  EXPECT_EQ(s->GetPointer(), start);
  s->Release();

  // Without an allocator there is no block, so only size 0 fits and the pointer stays null.
  CVlxSample bare(nullptr);
  EXPECT_EQ(bare.SetSize(0), 1);
  EXPECT_EQ(bare.SetSize(1), 0);
  unsigned char other = 0;
  bare.SetPointer(&other);
  EXPECT_EQ(bare.GetPointer(), nullptr);
}

TEST(SamplePoolThreads, SamplesTakenOnOneThreadAreReleasedOnAnother) {
  CVlxSampleAllocator pool;
  constexpr int kRounds = 2000;
  std::vector<CVlxSample*> taken(kRounds);
  std::thread releaser;
  for (int i = 0; i < kRounds; ++i) taken[i] = pool.GetSample(64 + i % 7);
  releaser = std::thread([&] {
    for (CVlxSample* s : taken) s->Release();
  });
  for (int i = 0; i < kRounds; ++i) {
    CVlxSample* s = pool.GetSample(32);
    ASSERT_NE(s, nullptr);
    s->Release();
  }
  releaser.join();
  // All 2000 samples are out before the releaser starts, and this thread holds at most one more at
  // a time. If its first GetSample finds the list empty it adds one sample, which it then returns,
  // so the total ends at 2000 or 2001.
  EXPECT_LE(pool.GetFreeCount(), kRounds + 1);
  EXPECT_GE(pool.GetFreeCount(), kRounds);
}

}  // namespace

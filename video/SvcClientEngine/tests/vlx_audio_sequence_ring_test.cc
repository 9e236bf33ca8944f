/*
 * Checks a ring that puts numbered audio packets back in order, and the lock wrappers tested
 * beside it. The ring tests go through the fixture's write and read helpers, which tie payload and
 * time stamp to the sequence number, so a read shows which packet came out. Return codes tell a
 * played packet from waiting, a discontinuity, an empty ring and refused arguments. Rings are
 * built anew inside the tests, so no buffered packet passes from one test to another.
 */
#include "video/SvcClientEngine/vlx_audio_sequence_ring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Got {
  int rv;
  int length;
  unsigned long ts;
  uint8_t first;
};

class RingTest : public ::testing::Test {
 protected:
  // The payload repeats the low byte of seq and the time stamp is 1000 + seq: packet 10 is eight
  // bytes of 10 stamped 1010.
  int Write(CVlxTNDAudioSequenceRingBuffer& r, int seq, int len = 8) {
    std::vector<uint8_t> p(static_cast<size_t>(len), static_cast<uint8_t>(seq));
    int n = len;
    return r.WriteAudioDataToBuffer(p.data(), n, seq, 1000u + static_cast<unsigned>(seq));
  }
  Got Read(CVlxTNDAudioSequenceRingBuffer& r, int len = 8) {
    // The 0xEE fill makes the silence check below mean something: zeros after a failed read must
    // have been written by the ring, over the full length asked for.
    std::vector<uint8_t> d(static_cast<size_t>(len), 0xEE);
    int n = len;
    unsigned long ts = 0;
    const int rv = r.ReadAudioDataFromBuffer(d.data(), n, ts);
    if (rv != 0) {
      for (uint8_t b : d) EXPECT_EQ(b, 0);  // silence
    }
    return {rv, n, ts, d[0]};
  }
};

TEST_F(RingTest, AMissingPacketIsWaitedForThenGivenUp) {
  for (bool arrives : {false, true}) {
    SCOPED_TRACE(arrives);
    CVlxTNDAudioSequenceRingBuffer r(16, 32, 4, 0, 0);
    ASSERT_EQ(Write(r, 10), 0);
    ASSERT_EQ(Write(r, 11), 0);
    ASSERT_EQ(Write(r, 13), 0);
    // The window counts the gap as well: 10, 11, the missing 12, and 13.
    EXPECT_EQ(r.GetWindowSize(), 4);
    Got g = Read(r);
    EXPECT_EQ(g.rv, 0);
    EXPECT_EQ(g.first, 10);
    EXPECT_EQ(g.ts, 1010u);
    EXPECT_EQ(Read(r).first, 11);
    g = Read(r);
    EXPECT_EQ(g.rv, 1);  // waiting for 12
    EXPECT_EQ(g.length, 0);
    if (arrives) {
      ASSERT_EQ(Write(r, 12), 0);
      EXPECT_EQ(Read(r).first, 12);
    }
    // Without 12, a single waiting read is enough, and this next one skips to 13.
    g = Read(r);
    EXPECT_EQ(g.rv, 0);
    EXPECT_EQ(g.first, 13);
    EXPECT_EQ(r.GetFilledCount(), 0);
  }
}

TEST_F(RingTest, SequenceNumbersWrap) {
  CVlxTNDAudioSequenceRingBuffer r(16, 32, 2, 0, 0);
  ASSERT_EQ(Write(r, 65535), 0);
  // Offsets are taken modulo 65536: from 65535 to 2 is 3, so the window spans 65535, 0, 1 and 2
  // while only two are filled.
  ASSERT_EQ(Write(r, 2), 0);  // offset 3, not refused
  EXPECT_EQ(r.GetWindowSize(), 4);
  ASSERT_EQ(Write(r, 0), 0);
  ASSERT_EQ(Write(r, 1), 0);
  for (int seq : {65535, 0, 1, 2}) {
    const Got g = Read(r);
    ASSERT_EQ(g.rv, 0);
    EXPECT_EQ(g.first, static_cast<uint8_t>(seq));
  }
}

TEST_F(RingTest, SevenWritesFarOutsideRestartTheBuffer) {
  for (int far_writes : {6, 7}) {
    SCOPED_TRACE(far_writes);
    CVlxTNDAudioSequenceRingBuffer r(16, 32, 2, 0, 0);
    ASSERT_EQ(Write(r, 100), 0);
    // The seventh write also returns -3, although it is the one the ring restarts with. The window
    // is 1 either way, holding packet 100 or packet 5006.
    for (int i = 0; i < far_writes; ++i) ASSERT_EQ(Write(r, 5000 + i), -3);
    EXPECT_EQ(r.GetWindowSize(), 1);
    // A packet alone after a jump is a discontinuity: silence with 3 for a
    // few reads, then the packet.
    Got g{};
    int reads = 0;
    // The cap of 10 ends the loop if the ring never leaves the discontinuity; more than one read
    // proves that silence came first.
    do {
      g = Read(r);
      ++reads;
    } while (g.rv == 3 && reads < 10);
    EXPECT_GT(reads, 1);
    EXPECT_EQ(g.rv, 0);
    // Six keep the old stream; the seventh restarts with itself.
    EXPECT_EQ(g.ts, far_writes == 6 ? 1100u : 1000u + 5006u);
  }
  EXPECT_GT(CVlxTNDAudioSequenceRingBuffer::GetDiscontinuityCount(), 0);
}

TEST_F(RingTest, LengthsAreLimitedAndNothingToPlayIsSilence) {
  CVlxTNDAudioSequenceRingBuffer r(8, 4, 2, 0, 0);
  std::vector<uint8_t> p = {1, 2, 3, 4, 5, 6};
  int n = 6;
  ASSERT_EQ(r.WriteAudioDataToBuffer(p.data(), n, 1, 0), 0);
  EXPECT_EQ(n, 4);  // the slot size
  const Got g = Read(r, 2);
  EXPECT_EQ(g.rv, 0);
  EXPECT_EQ(g.length, 2);
  // The two-byte read used up the whole four-byte packet; its other bytes are not kept for a later
  // read.
  EXPECT_EQ(Read(r).rv, -2);  // empty
  n = 4;
  EXPECT_EQ(r.WriteAudioDataToBuffer(nullptr, n, 2, 0), -1);

  CVlxTNDAudioSequenceRingBuffer none(0, 4, 2, 0, 0);
  EXPECT_EQ(none.GetSlotCount(), 0);
  EXPECT_EQ(Write(none, 1), -1);
  EXPECT_EQ(Read(none).rv, -1);
  CVlxTNDAudioSequenceRingBuffer too_many(8192, 4, 2, 0, 0);
  EXPECT_EQ(too_many.GetSlotCount(), 0);
  // Only the write is counted; the failed read on the same ring adds nothing.
  EXPECT_EQ(none.GetFailedWriteCount(), 1.0);
}

TEST_F(RingTest, APacketWrittenTwiceIsCountedOnce) {
  CVlxTNDAudioSequenceRingBuffer r(8, 8, 4, 0, 0);
  ASSERT_EQ(Write(r, 5), 0);
  ASSERT_EQ(Write(r, 5), 0);
  ASSERT_EQ(Write(r, 7), 0);
  ASSERT_EQ(Write(r, 7), 0);
  EXPECT_EQ(r.GetFilledCount(), 2);
  Read(r);
  // 6 is missing and only 7 is filled: the read keeps waiting rather than
  // giving 6 up on a count inflated by the repeats.
  EXPECT_EQ(Read(r).rv, 1);
  EXPECT_EQ(r.GetFilledCount(), 1);
}

TEST_F(RingTest, BufferingFollowsTheWaterMarks) {
  CVlxTNDAudioSequenceRingBuffer r(16, 8, 2, 2, 4);
  EXPECT_FALSE(r.IsBufferReady());
  for (int s = 1; s <= 3; ++s) Write(r, s);
  EXPECT_FALSE(r.IsBufferReady());
  Write(r, 4);
  // Readiness has hysteresis: it starts when the window reaches the high mark of 4 and lasts until
  // the window falls below the low mark of 2.
  EXPECT_TRUE(r.IsBufferReady());
  Read(r);
  Read(r);
  EXPECT_TRUE(r.IsBufferReady());  // window 2, not below 2
  Read(r);
  EXPECT_FALSE(r.IsBufferReady());

  // Keeping the buffer at its high mark drops the oldest.
  CVlxTNDAudioSequenceRingBuffer k(16, 8, 2, 2, 3);
  for (int s = 1; s <= 5; ++s) {
    std::vector<uint8_t> p(8, static_cast<uint8_t>(s));
    int n = 8;
    EXPECT_EQ(k.KeepBufferingAudioDataToBuffer(p.data(), n, s, 0), 0);
  }
  // With a high mark of 3, the fourth packet pushes out 1 and the fifth pushes out 2, leaving 3, 4
  // and 5.
  EXPECT_EQ(k.GetWindowSize(), 3);
  EXPECT_EQ(Read(k).first, 3);
}

TEST(VoIPLockTest, NullIsIgnoredAndTheFlagsFollowTheLock) {
  EnterCriticalSection(nullptr);
  LeaveCriticalSection(nullptr);
  InitializeCriticalSection(nullptr);
  DeleteCriticalSection(nullptr);
  // Built with false, the section has no lock until InitializeCriticalSection creates it.
  CVlxVoIPCriticalSection cs(false);
  EXPECT_FALSE(cs.IsCreated());
  InitializeCriticalSection(&cs);
  EXPECT_TRUE(cs.IsCreated());
  EnterCriticalSection(&cs);
  EXPECT_TRUE(cs.IsLocked());
  LeaveCriticalSection(&cs);
  EXPECT_FALSE(cs.IsLocked());
  EnterCriticalSection(&cs);
  EXPECT_EQ(cs.Destroy(), 0);  // unlocks first
  EXPECT_FALSE(cs.IsCreated());
  EXPECT_EQ(cs.Create(), 0);
  CVoIPMutex m;
  m.Lock();
  m.UnLock();
}

}  // namespace

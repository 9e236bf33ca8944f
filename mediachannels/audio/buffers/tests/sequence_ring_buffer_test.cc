#include "mediachannels/audio/buffers/sequence_ring_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Writes a one-byte packet whose byte is the sequence's low byte.
int Put(TNDAudioSequenceRingBuffer& b, int sequence) {
  uint8_t byte = uint8_t(sequence);
  int len = 1;
  return b.WriteAudioDataToBuffer(&byte, len, sequence, unsigned(sequence));
}

struct Got {
  int result;
  int length;
  unsigned long tag;
};

Got Take(TNDAudioSequenceRingBuffer& b) {
  uint8_t out[8];
  std::memset(out, 0xEE, sizeof out);
  int len = sizeof out;
  unsigned long tag = 0;
  const int r = b.ReadAudioDataFromBuffer(out, len, tag);
  if (r != 0) {
    // Without data the whole buffer is zeroed.
    for (uint8_t v : out) EXPECT_EQ(v, 0);
  }
  return {r, len, tag};
}

TEST(SequenceRingBuffer, SequencesWrapAt16Bits) {
  TNDAudioSequenceRingBuffer b(16, 32, 4, 0, 0);
  ASSERT_EQ(Put(b, 65530), 0);
  // 5 after 65530 lands at distance 11.
  ASSERT_EQ(Put(b, 5), 0);
  EXPECT_EQ(b.span(), 12);
  EXPECT_EQ(b.filled(), 2);
  // 16 after 65530 would be distance 22: outside the window.
  EXPECT_EQ(Put(b, 16), -3);
}

TEST(SequenceRingBuffer, TheSeventhPacketOutsideTheWindowRestartsTheBuffer) {
  TNDAudioSequenceRingBuffer b(16, 32, 4, 0, 0);
  ASSERT_EQ(Put(b, 1000), 0);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(Put(b, 2000 + i), -3);
  EXPECT_EQ(b.span(), 1);
  EXPECT_EQ(Put(b, 2006), -3);
  // The seventh became the only packet, at the base.
  EXPECT_EQ(b.span(), 1);
  EXPECT_EQ(b.filled(), 1);
  EXPECT_EQ(Put(b, 2007), 0);
  EXPECT_EQ(b.span(), 2);
  EXPECT_EQ(b.refused_writes(), 7);
}

TEST(SequenceRingBuffer, PacketsComeOutInSequenceOrder) {
  TNDAudioSequenceRingBuffer b(16, 32, 4, 0, 0);
  // The slot before the base holds sequence 0 at first: start right after it.
  for (int s : {1, 3, 2, 4}) ASSERT_EQ(Put(b, s), 0);
  for (unsigned long want : {1u, 2u, 3u, 4u}) {
    const Got g = Take(b);
    ASSERT_EQ(g.result, 0);
    EXPECT_EQ(g.tag, want);
    EXPECT_EQ(g.length, 1);
  }
  EXPECT_EQ(Take(b).result, -2);
}

TEST(SequenceRingBuffer, AMissingPacketIsWaitedForThenSkipped) {
  // Maximum wait 4: with little filled, a missing base answers 1 until it
  // has waited more than four reads; then the next packet comes.
  TNDAudioSequenceRingBuffer b(16, 32, 4, 0, 0);
  ASSERT_EQ(Put(b, 1), 0);
  ASSERT_EQ(Put(b, 3), 0);  // 2 is missing
  ASSERT_EQ(b.span(), 3);
  std::vector<int> results;
  std::vector<unsigned long> tags;
  for (int i = 0; i < 5; ++i) {
    const Got g = Take(b);
    results.push_back(g.result);
    if (g.result == 0) tags.push_back(g.tag);
  }
  EXPECT_EQ(results, (std::vector<int>{0, 1, 1, 0, -2}));
  EXPECT_EQ(tags, (std::vector<unsigned long>{1, 3}));
}

TEST(SequenceRingBuffer, ALonePacketAfterAGapWaitsAtMostTheMaximum) {
  TNDAudioSequenceRingBuffer b(16, 32, 3, 0, 0);
  ASSERT_EQ(Put(b, 1), 0);
  ASSERT_EQ(Take(b).result, 0);
  ASSERT_EQ(Put(b, 50), 0);  // a new base, far after the last one read
  const int gaps = TNDAudioSequenceRingBuffer::gap_count();
  int waits = 0;
  Got g{};
  while ((g = Take(b)).result == 3) ++waits;
  EXPECT_EQ(g.result, 0);
  EXPECT_EQ(g.tag, 50u);
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(TNDAudioSequenceRingBuffer::gap_count() - gaps, 3);
}

TEST(SequenceRingBuffer, BuffersUntilTheHighWatermarkAndAgainBelowTheLow) {
  TNDAudioSequenceRingBuffer b(32, 32, 4, 2, 4);
  EXPECT_FALSE(b.IsBufferReady());
  for (int s = 1; s <= 3; ++s) ASSERT_EQ(Put(b, s), 0);
  EXPECT_FALSE(b.IsBufferReady());
  ASSERT_EQ(Put(b, 4), 0);
  EXPECT_TRUE(b.IsBufferReady());
  ASSERT_EQ(Take(b).result, 0);  // span 3
  ASSERT_EQ(Take(b).result, 0);  // span 2
  EXPECT_TRUE(b.IsBufferReady());
  ASSERT_EQ(Take(b).result, 0);  // span 1: below the low watermark
  EXPECT_FALSE(b.IsBufferReady());
}

TEST(SequenceRingBuffer, KeepBufferingDropsWhatRunsPastTheHighWatermark) {
  TNDAudioSequenceRingBuffer b(32, 32, 4, 0, 3);
  for (int s = 1; s <= 3; ++s) ASSERT_EQ(Put(b, s), 0);
  uint8_t byte = 4;
  int len = 1;
  EXPECT_EQ(b.KeepBufferingAudioDataToBuffer(&byte, len, 4, 4), 0);
  EXPECT_EQ(b.span(), 3);
  EXPECT_EQ(Take(b).tag, 2u);
}

TEST(SequenceRingBuffer, WithoutSlotsOrDataNothingIsStored) {
  TNDAudioSequenceRingBuffer none(0, 32, 4, 0, 0);
  EXPECT_EQ(Put(none, 1), -1);
  uint8_t out[4];
  int len = 4;
  unsigned long tag = 0;
  EXPECT_EQ(none.ReadAudioDataFromBuffer(out, len, tag), -1);
  TNDAudioSequenceRingBuffer b(8, 32, 4, 0, 0);
  len = 1;
  EXPECT_EQ(b.WriteAudioDataToBuffer(nullptr, len, 1, 0), -1);
  // Slots without data buffers keep sequence and tag only.
  TNDAudioSequenceRingBuffer bare(8, 2000, 4, 0, 0);
  ASSERT_EQ(Put(bare, 1), 0);
  const Got g = Take(bare);
  EXPECT_EQ(g.result, 0);
  EXPECT_EQ(g.length, 0);
  EXPECT_EQ(g.tag, 1u);
}

}  // namespace

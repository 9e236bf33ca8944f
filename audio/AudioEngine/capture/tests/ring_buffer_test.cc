/*
 * Exercises the capture ring buffer through its public calls, using byte ramps that expose lost or
 * reordered data. Stores and fetches are judged by return code, remaining length and content,
 * across wrap-around, short fetches and refused stores. A derived class reads the raw positions
 * and can corrupt them, so that detection and recovery are covered as well.
 */
#include "audio/AudioEngine/capture/c_audio_data_ring_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Ramp(size_t n, unsigned char first) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), first);
  return b;
}

// Reaches the positions, to look at them and to break the ring.
class PeekRing : public CAudioDataRingBuffer {
 public:
  using CAudioDataRingBuffer::CAudioDataRingBuffer;
  size_t WriteOffset() const { return static_cast<size_t>(m_pWrite - m_pBuffer.get()); }
  size_t ReadOffset() const { return static_cast<size_t>(m_pRead - m_pBuffer.get()); }
  // Three bytes too many: with 10 stored, the length says 13 while the positions are still 10
  // apart.
  void BreakLength() { m_nLength += 3; }
  // Beyond even the end position: offset 65 in a ring of 64.
  void BreakPosition() { m_pWrite = m_pBuffer.get() + m_nCapacity + 1; }
};

// A store must leave at least one byte free: 32000 + 767 = 32767 goes in, one more byte would make
// 32768 and is refused with 1. A refused store changes neither length nor content, and a null
// source gives -1.
TEST(RingBufferTest, StoreThatWouldFillTheRingIsRefusedWhole) {
  CAudioDataRingBuffer ring(32768);
  const Bytes first = Ramp(32000, 0);
  EXPECT_EQ(ring.StoreAudioData(first.data(), first.size()), 0);
  const Bytes more(768, 0xAB);
  EXPECT_EQ(ring.StoreAudioData(more.data(), more.size()), 1);  // 32000 + 768 >= 32768
  EXPECT_EQ(ring.GetDataLengthOfBuffer(), 32000u);
  EXPECT_EQ(ring.StoreAudioData(more.data(), 767), 0);
  EXPECT_EQ(ring.StoreAudioData(more.data(), 1), 1);
  Bytes out(32000);
  unsigned long len = out.size();
  EXPECT_EQ(ring.FetchAudioData(out.data(), len), 0);
  EXPECT_EQ(out, first);
  EXPECT_EQ(ring.StoreAudioData(nullptr, 4), -1);
}

TEST(RingBufferTest, StoresAndFetchesWrapAtTheEnd) {
  PeekRing ring(16);
  const Bytes a = Ramp(10, 1);
  ASSERT_EQ(ring.StoreAudioData(a.data(), a.size()), 0);
  unsigned long len = 10;
  ASSERT_EQ(ring.FetchAudioData(nullptr, len), 0);  // skipped
  EXPECT_EQ(ring.ReadOffset(), 10u);
  // Ends exactly at the buffer end: the write position goes back to the start.
  const Bytes b = Ramp(6, 20);
  ASSERT_EQ(ring.StoreAudioData(b.data(), b.size()), 0);
  EXPECT_EQ(ring.WriteOffset(), 0u);
  // Across the end.
  const Bytes c = Ramp(9, 40);
  ASSERT_EQ(ring.StoreAudioData(c.data(), c.size()), 0);
  EXPECT_EQ(ring.WriteOffset(), 9u);
  EXPECT_TRUE(ring.CheckBufferValid());
  Bytes out(15);
  len = out.size();
  // This fetch crosses the end: 6 bytes from offsets 10 to 15, then 9 from the start, which leaves
  // the read position level with the write position.
  ASSERT_EQ(ring.FetchAudioData(out.data(), len), 0);
  Bytes want = b;
  want.insert(want.end(), c.begin(), c.end());
  EXPECT_EQ(out, want);
  EXPECT_EQ(ring.ReadOffset(), 9u);
  EXPECT_EQ(ring.GetDataLengthOfBuffer(), 0u);
}

TEST(RingBufferTest, FetchTakesWhatIsThere) {
  CAudioDataRingBuffer ring(1024);
  const Bytes sixty = Ramp(60, 0);
  ring.StoreAudioData(sixty.data(), sixty.size());
  Bytes out(100, 0xEE);
  unsigned long len = 100;
  EXPECT_EQ(ring.FetchAudioData(out.data(), len), 0);
  // The length goes in as the wish and comes back as the result: 100 asked, 60 given. The 0xEE at
  // index 60 shows that nothing was written past them.
  EXPECT_EQ(len, 60u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 60), sixty);
  EXPECT_EQ(out[60], 0xEE);
  len = 100;
  EXPECT_EQ(ring.FetchAudioData(out.data(), len), -1);
  EXPECT_EQ(len, 0u);
  ring.StoreAudioData(sixty.data(), 5);
  ring.CleanBuffer();
  len = 5;
  EXPECT_EQ(ring.FetchAudioData(out.data(), len), -1);
}

TEST(RingBufferTest, InconsistentRingIsReplacedByAnEmptyLargestOne) {
  EXPECT_EQ(CAudioDataRingBuffer(4u << 20).GetCapacity(), 1048576u);
  for (bool position : {false, true}) {
    PeekRing ring(64);
    const Bytes some = Ramp(10, 0);
    ring.StoreAudioData(some.data(), some.size());
    if (position) {
      ring.BreakPosition();
    } else {
      ring.BreakLength();
    }
    EXPECT_FALSE(ring.CheckBufferValid());
    // Asking for the length triggers the replacement, so the check that expects an invalid ring
    // has to come before it. The 10 stored bytes are given up.
    EXPECT_EQ(ring.GetDataLengthOfBuffer(), 0u);
    EXPECT_TRUE(ring.CheckBufferValid());
    EXPECT_EQ(ring.GetCapacity(), 1048576u);
    EXPECT_EQ(ring.StoreAudioData(some.data(), some.size()), 0);
    EXPECT_EQ(ring.GetDataLengthOfBuffer(), 10u);
  }
}

}  // namespace

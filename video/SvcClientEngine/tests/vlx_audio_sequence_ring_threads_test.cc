// One writer and one reader on the sequence ring at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "video/SvcClientEngine/vlx_audio_sequence_ring.h"

namespace {

TEST(AudioSequenceRingThreads, AWriterAndAReaderShareTheRing) {
  CVlxTNDAudioSequenceRingBuffer ring(64, 16, 3, 2, 8);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int seq = 0; seq < 20000; ++seq) {
      std::vector<uint8_t> p(16, static_cast<uint8_t>(seq));
      int n = 16;
      // The result is ignored because the writer never slows down for the reader. The time stamp
      // carries the whole sequence number for the order check.
      ring.WriteAudioDataToBuffer(p.data(), n, seq & 0xFFFF, static_cast<unsigned long>(seq));
    }
    done.store(true);
  });
  int last = -1;
  bool ordered = true;
  // Testing done first matters: once it is true no write can follow, so an empty window really is
  // the end.
  while (!done.load() || ring.GetWindowSize() > 0) {
    std::vector<uint8_t> d(16);
    int n = 16;
    unsigned long ts = 0;
    if (ring.ReadAudioDataFromBuffer(d.data(), n, ts) == 0) {
      // Packets come out in sequence order, each whole.
      if (static_cast<int>(ts) <= last || d[15] != static_cast<uint8_t>(ts)) ordered = false;
      last = static_cast<int>(ts);
    }
  }
  writer.join();
  EXPECT_TRUE(ordered);
  EXPECT_GE(ring.GetFilledCount(), 0);
  EXPECT_LE(ring.GetFilledCount(), ring.GetWindowSize());
}

}  // namespace

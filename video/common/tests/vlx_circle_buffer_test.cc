/*
 * Exercises a ring of packet nodes that one side fills with Add and the other empties with Read.
 * Add returns 0 on success and a small code on refusal, while Read returns the number of octets
 * copied, or 0 when it delivers nothing. One node stays unused, so a ring of N nodes holds N - 1
 * unread packets. The tests follow that rule through growth by five nodes, the upper limit and the
 * later shrinking, and end with a producer and a consumer thread sharing one ring.
 */
#include "video/common/vlx_circle_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "video/common/vlx_trace_testing.h"

namespace {

// Collects trace lines for as long as it lives. The installed callback holds this object's
// address, so the destructor has to remove it before the lines go away.
class TraceLines {
 public:
  TraceLines() {
    vlx_set_trace_capture_for_testing([this](unsigned long, std::string_view l) { lines.emplace_back(l); });
  }
  ~TraceLines() { vlx_set_trace_capture_for_testing(nullptr); }
  bool Has(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// Stores length octets of value.
unsigned long Store(CDirectArrayBase& ring, unsigned long length, unsigned char value = 0xAB,
                    unsigned long kind = VLX_RTP, unsigned long recv = 0) {
  // A length of 0 still gets one octet, so pData is not null and the store is not mistaken for one
  // without data. The vector dies on return, so later reads work only because Add copies the
  // octets.
  std::vector<unsigned char> data(length ? length : 1, value);
  tagPacketElemNode e;
  e.dwType = kind;
  e.pData = data.data();
  e.dwLen = length;
  e.dwRecvTime = recv;
  return ring.Add(e);
}

unsigned long Take(CDirectArrayBase& ring, std::vector<unsigned char>& out, tagPacketElemNode& e) {
  e.pData = out.data();
  // On the way in, dwLen is the room in the buffer. The packet's size comes back as the return
  // value.
  e.dwLen = out.size();
  return ring.Read(e);
}

TEST(CircleBuffer, NinePacketsFitTenNodesAndTheTenthGrowsTheRingByFive) {
  CDirectArrayBase ring(64);
  // The first argument, 1, lets the ring grow; the test of a fixed ring passes 0. The second is
  // the number of nodes to start with.
  ring.InitialArray(1, 10);
  for (int i = 0; i < 9; ++i) ASSERT_EQ(Store(ring, 10), 0u) << i;
  EXPECT_EQ(ring.GetNodeCount(), 10);
  EXPECT_EQ(Store(ring, 10), 0u);
  EXPECT_EQ(ring.GetNodeCount(), 15);
  EXPECT_EQ(ring.GetCount(), 10u);
}

TEST(CircleBuffer, ABlockSizedPacketIsStoredAndOneOctetMoreIsRefused) {
  TraceLines trace;
  CDirectArrayBase ring(100);
  ring.InitialArray(1, 10);
  EXPECT_EQ(Store(ring, 100), 0u);
  // The block size is an inclusive limit. One octet more gives 2, a code of its own, and the count
  // shows that nothing was stored.
  EXPECT_EQ(Store(ring, 101), 2u);
  EXPECT_TRUE(trace.Has("data len is bigger than buffer"));
  EXPECT_EQ(ring.GetCount(), 1u);
}

TEST(CircleBuffer, AtFiveHundredNodesTheFiveHundredthUnreadPacketIsRefused) {
  TraceLines trace;
  CDirectArrayBase ring(16);
  ring.InitialArray(1, 10);
  // From 10 nodes the ring grows in steps of five, 98 times in all, to reach 500 nodes, and 499
  // packets fill it. The trace must stay silent until a store is actually refused.
  for (int i = 0; i < 499; ++i) ASSERT_EQ(Store(ring, 8), 0u) << i;
  EXPECT_EQ(ring.GetNodeCount(), 500);
  EXPECT_FALSE(trace.Has("Circle buffer full!"));
  EXPECT_EQ(Store(ring, 8), 1u);
  EXPECT_TRUE(trace.Has("Circle buffer full!"));
  EXPECT_EQ(ring.GetNodeCount(), 500);
  EXPECT_EQ(ring.GetCount(), 499u);
}

TEST(CircleBuffer, AFixedRingRefusesWhenFullWithoutGrowing) {
  CDirectArrayBase ring(16);
  ring.InitialArray(0, 10);
  for (int i = 0; i < 9; ++i) ASSERT_EQ(Store(ring, 8), 0u);
  // The same code as at the growth limit, so a caller cannot tell from it whether the ring is
  // fixed or has reached its maximum.
  EXPECT_EQ(Store(ring, 8), 1u);
  EXPECT_EQ(ring.GetNodeCount(), 10);
}

TEST(CircleBuffer, ReadGivesBackWhatWasStoredInOrderAndZeroWhenEmpty) {
  CDirectArrayBase ring(32);
  ring.InitialArray(1, 10);
  std::vector<unsigned char> out(32);
  tagPacketElemNode e;
  EXPECT_EQ(Take(ring, out, e), 0u);
  ASSERT_EQ(Store(ring, 5, 0x11, VLX_RTP, 700), 0u);
  ASSERT_EQ(Store(ring, 7, 0x22, VLX_ENCODED_FRAME, 800), 0u);
  EXPECT_EQ(Take(ring, out, e), 5u);
  EXPECT_EQ(e.dwType, VLX_RTP);
  EXPECT_EQ(e.dwRecvTime, 700u);
  EXPECT_EQ(e.dwLen, 32u);  // the room, as it was given
  EXPECT_EQ(out[0], 0x11);
  EXPECT_EQ(out[4], 0x11);
  EXPECT_EQ(Take(ring, out, e), 7u);
  EXPECT_EQ(e.dwType, VLX_ENCODED_FRAME);
  EXPECT_EQ(e.dwRecvTime, 800u);
  EXPECT_EQ(out[6], 0x22);
  EXPECT_EQ(Take(ring, out, e), 0u);
  EXPECT_EQ(ring.GetCount(), 0u);
}

TEST(CircleBuffer, PeekOldestShowsTheNextUnreadElementInPlace) {
  CDirectArrayBase ring(32);
  ring.InitialArray(1, 10);
  // No buffer is attached here, unlike in Take: PeekOldest sets pData itself.
  tagPacketElemNode peeked;
  EXPECT_FALSE(ring.PeekOldest(peeked));
  ASSERT_EQ(Store(ring, 5, 0x11, VLX_RTP, 700), 0u);
  ASSERT_EQ(Store(ring, 7, 0x22, VLX_ENCODED_FRAME, 800), 0u);
  ASSERT_TRUE(ring.PeekOldest(peeked));
  EXPECT_EQ(peeked.dwLen, 5u);
  EXPECT_EQ(peeked.dwRecvTime, 700u);
  ASSERT_NE(peeked.pData, nullptr);
  EXPECT_EQ(peeked.pData[4], 0x11);
  EXPECT_EQ(ring.GetCount(), 2u);  // nothing was taken
  std::vector<unsigned char> out(32);
  tagPacketElemNode e;
  EXPECT_EQ(Take(ring, out, e), 5u);
  ASSERT_TRUE(ring.PeekOldest(peeked));
  EXPECT_EQ(peeked.dwType, VLX_ENCODED_FRAME);
  EXPECT_EQ(peeked.dwLen, 7u);
  EXPECT_EQ(Take(ring, out, e), 7u);
  EXPECT_FALSE(ring.PeekOldest(peeked));
}

TEST(CircleBuffer, ADestinationTooSmallLeavesThePacketInPlace) {
  TraceLines trace;
  CDirectArrayBase ring(32);
  ring.InitialArray(1, 10);
  ASSERT_EQ(Store(ring, 20, 0x33), 0u);
  // One buffer is an octet short and the other fits exactly. The second read succeeds only because
  // the refused one did not move the read position.
  std::vector<unsigned char> small(19), big(20);
  tagPacketElemNode e;
  EXPECT_EQ(Take(ring, small, e), 0u);
  EXPECT_TRUE(trace.Has("Read buffer len is shorter than data, m_pEnd->dwLen=20,elem.dwLen=19"));
  EXPECT_EQ(Take(ring, big, e), 20u);
  e.pData = nullptr;
  EXPECT_EQ(ring.Read(e), 0u);
}

TEST(CircleBuffer, NotBuiltReadsNothingAndCannotGrow) {
  TraceLines trace;
  // A block size of 0 is replaced by 65536. Without InitialArray there are no nodes, so Read
  // reports nothing and Add, unable to grow, returns 3.
  CDirectArrayBase ring(0);
  EXPECT_EQ(ring.GetBlockSize(), 65536u);
  std::vector<unsigned char> out(8);
  tagPacketElemNode e;
  EXPECT_EQ(Take(ring, out, e), 0u);
  EXPECT_EQ(Store(ring, 4), 3u);
  EXPECT_TRUE(trace.Has("IncreaseBuffer fail"));
}

TEST(CircleBuffer, ANullElementIsNeitherStoredNorGrowsTheRing) {
  CDirectArrayBase ring(16);
  ring.InitialArray(1, 10);
  tagPacketElemNode e;
  e.dwLen = 4;
  // Returns 1, like a full ring, but must be refused before the growth step, which the unchanged
  // node count shows.
  EXPECT_EQ(ring.Add(e), 1u);
  EXPECT_EQ(ring.GetNodeCount(), 10);
  EXPECT_EQ(ring.GetCount(), 0u);
}

TEST(CircleBuffer, SetMaxCountKeepsAtLeastFiveHundred) {
  TraceLines trace;
  CDirectArrayBase ring(16);
  // A smaller limit is raised to 500 rather than refused, and only the trace tells the caller.
  // Larger values are taken as given.
  ring.SetMaxCount(1);
  EXPECT_EQ(ring.GetMaxCount(), 500u);
  EXPECT_TRUE(trace.Has("CDirectArrayBase::SetMaxCount,dwMaxCount=1,less than 500,set to 500"));
  ring.SetMaxCount(800);
  EXPECT_EQ(ring.GetMaxCount(), 800u);
}

TEST(CircleBuffer, TheThreeThousandthStoreWithMuchFreeGivesBackFiveNodes) {
  TraceLines trace;
  CDirectArrayBase ring(16);
  ring.InitialArray(1, 30);
  std::vector<unsigned char> out(16);
  tagPacketElemNode e;
  // Each packet is read at once, so every store finds 29 free nodes, well above the ten that
  // shrinking requires. Only the number of stores holds it back, until the next one.
  for (int i = 0; i < 2999; ++i) {
    ASSERT_EQ(Store(ring, 8), 0u);
    ASSERT_EQ(Take(ring, out, e), 8u);
  }
  EXPECT_EQ(ring.GetNodeCount(), 30);
  ASSERT_EQ(Store(ring, 8), 0u);
  EXPECT_EQ(ring.GetNodeCount(), 25);
  EXPECT_TRUE(trace.Has("DecreaseBuffer, LEN_OF_LIST = 25"));
  // The count is not reset: each further store that finds more than ten free
  // nodes gives back five more, down to where ten or fewer are free.
  ASSERT_EQ(Take(ring, out, e), 8u);
  ASSERT_EQ(Store(ring, 8), 0u);
  EXPECT_EQ(ring.GetNodeCount(), 20);
  // Only the first two rounds shrink the ring, from 20 to 15 and then to 10. An empty ring of 10
  // has nine free nodes, so the other three rounds change nothing.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(Take(ring, out, e), 8u);
    ASSERT_EQ(Store(ring, 8), 0u);
  }
  EXPECT_EQ(ring.GetNodeCount(), 10);
  // What was stored survives the shrinking.
  EXPECT_EQ(Take(ring, out, e), 8u);
  EXPECT_EQ(Take(ring, out, e), 0u);
}

TEST(CircleBuffer, AStoreThatFindsLittleFreeStartsTheCountAgain) {
  CDirectArrayBase ring(16);
  ring.InitialArray(1, 15);
  std::vector<unsigned char> out(16);
  tagPacketElemNode e;
  // Half of the 3000 stores that lead to shrinking. Had the count not started again below, these
  // and the 2999 that follow would pass 3000 and the ring would shrink too early.
  for (int i = 0; i < 1500; ++i) {
    ASSERT_EQ(Store(ring, 8), 0u);
    ASSERT_EQ(Take(ring, out, e), 8u);
  }
  // The fifth unread store finds only ten free nodes.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Store(ring, 8), 0u);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Take(ring, out, e), 8u);
  for (int i = 0; i < 2999; ++i) {
    ASSERT_EQ(Store(ring, 8), 0u);
    ASSERT_EQ(Take(ring, out, e), 8u);
  }
  // Still 15: the count runs from the store that found ten free nodes, and only 2999 have
  // followed. The next store is the 3000th and takes the ring to 10.
  EXPECT_EQ(ring.GetNodeCount(), 15);
  ASSERT_EQ(Store(ring, 8), 0u);
  EXPECT_EQ(ring.GetNodeCount(), 10);
}

TEST(CircleBuffer, GrowthBetweenStoresKeepsTheOrder) {
  CDirectArrayBase ring(8);
  ring.InitialArray(1, 10);
  std::vector<unsigned char> out(8);
  tagPacketElemNode e;
  unsigned char next = 0;
  unsigned char expect = 0;
  // Keep the ring partly read so that growth happens in its middle.
  for (int round = 0; round < 40; ++round) {
    // Each round stores seven and reads three, so four more stay unread and 160 are left after 40
    // rounds. The numbers pass 255 and wrap, but both counters are unsigned char and wrap alike.
    for (int i = 0; i < 7; ++i) ASSERT_EQ(Store(ring, 1, next++), 0u);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(Take(ring, out, e), 1u);
      ASSERT_EQ(out[0], expect++);
    }
  }
  while (Take(ring, out, e) == 1u) ASSERT_EQ(out[0], expect++);
  // Equality means that as many packets were read as were stored. The comparison at each read
  // already proved their order.
  EXPECT_EQ(expect, next);
}

TEST(CircleBufferThreads, AProducerAndAConsumerMoveEveryPacketOnceInOrder) {
  constexpr uint32_t kPackets = 100000;
  CDirectArrayBase ring(64);
  ring.InitialArray(1, 10);
  std::atomic<bool> producerDone{false};
  std::thread producer([&] {
    unsigned char buf[64];
    // The index advances only after a successful Add, so a refused packet is offered again and the
    // sequence has no gaps.
    for (uint32_t i = 0; i < kPackets;) {
      // Lengths run from 4 to 63: at least enough for the sequence number and always below the
      // 64-octet block.
      const unsigned long len = 4 + i % 60;
      std::memset(buf, static_cast<int>(i & 0xFF), len);
      // Written after the fill, so the number takes the first four octets and the rest repeat its
      // low octet. Packet 61 is 4 + 1 = 5 octets long and ends in 61.
      std::memcpy(buf, &i, sizeof(i));
      tagPacketElemNode e;
      e.pData = buf;
      e.dwLen = len;
      e.dwRecvTime = i;
      e.dwType = i & 1;
      if (ring.Add(e) == 0) {
        ++i;
      } else {
        std::this_thread::yield();  // full at its maximum: the reader catches up
      }
    }
    // Set after the last successful Add, so a reader that sees it true knows that no more packets
    // will come.
    producerDone = true;
  });
  uint32_t expect = 0;
  bool ok = true;
  unsigned char buf[64];
  while (expect < kPackets) {
    tagPacketElemNode e;
    e.pData = buf;
    e.dwLen = sizeof(buf);
    const unsigned long got = ring.Read(e);
    if (got == 0) {
      // The flag is tested before the count. In the other order, the producer could store its last
      // packet between the two tests, and the reader would leave with that packet unread.
      if (producerDone && ring.GetCount() == 0) break;
      std::this_thread::yield();
      continue;
    }
    uint32_t seq;
    std::memcpy(&seq, buf, sizeof(seq));
    // Length, receive time and type are all derived from the sequence number, so mixing the fields
    // of two nodes shows up. The last octet is compared only above four octets, because a
    // four-octet packet holds nothing but its number.
    if (seq != expect || got != 4 + seq % 60 || e.dwRecvTime != seq || e.dwType != (seq & 1) ||
        buf[got - 1] != (got > 4 ? static_cast<unsigned char>(seq & 0xFF) : buf[got - 1])) {
      ok = false;
      break;
    }
    ++expect;
  }
  producer.join();
  EXPECT_TRUE(ok) << "at packet " << expect;
  EXPECT_EQ(expect, kPackets);
  tagPacketElemNode e;
  e.pData = buf;
  e.dwLen = sizeof(buf);
  EXPECT_EQ(ring.Read(e), 0u);
  EXPECT_EQ(ring.GetCount(), 0u);
}

}  // namespace

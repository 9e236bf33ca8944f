/*
 * Exercises the block pool and the two packet queues built on fixed-size blocks, the data queue
 * and the padding queue. A test takes a block from a queue, fills it and pushes it back as an
 * item; delivery then hands the packets to the owning controller, whose sink records them. The
 * data queue gives up each packet it sends, while the padding queue keeps its packets and repeats
 * them. The expected costs charge every packet its length plus 27 octets, so 50 octets cost 77.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "video/SvcClientEngine/tests/vlx_send_control_test_support.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/SvcClientEngine/vlx_data_buff.h"

namespace {

using vlx_send_test::SendSink;

TEST(VlxMemPoolTest, BlocksOfAnotherSizeComeFromTheHeap) {
  CMmVlxMemPool pool(64, 2);
  ASSERT_EQ(pool.CreateMemPool(), 0);
  void* other = pool.Alloc(100);
  ASSERT_NE(other, nullptr);
  std::memset(other, 0xAB, 100);  // a real array of that size
  EXPECT_EQ(pool.GetFreeCount(), 2u);
  // The size passed to Free tells a heap block from a pool block, so it has to match the size
  // given to Alloc; the free count stays at 2.
  pool.Free(other, 100);
  EXPECT_EQ(pool.GetFreeCount(), 2u);
  // Last freed, first handed out.
  void* a = pool.Alloc(64);
  void* b = pool.Alloc(64);
  vlx_test::TraceLines trace;
  // An exhausted pool returns null quietly, without falling back to the heap and without a trace
  // line.
  EXPECT_EQ(pool.Alloc(64), nullptr);
  EXPECT_TRUE(trace.Lines().empty());
  pool.Free(a, 64);
  EXPECT_EQ(pool.Alloc(64), a);
  pool.Free(a, 64);
  pool.Free(b, 64);
  pool.Free(nullptr, 64);
  EXPECT_TRUE(trace.Has("Assert failed: (pPointer)"));
}

class SendBuffersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CMmVlxSendController::SetManualTickForTesting(true);
    owner_.SetSink(&sink_);
  }
  void TearDown() override { CMmVlxSendController::SetManualTickForTesting(false); }
  // A packet of length octets, each the value fill.
  static void Queue(CMmVlxDataBuff& q, int length, int priority = 0, unsigned char fill = 0x11) {
    // The block belongs to the test until PushItem hands it to the queue. length must not exceed
    // the queue's block size, and a failed ASSERT here leaves just this helper, not the calling
    // test.
    CMmVlxDataBuff::DataItem item;
    item.pBlock = q.AllocBlock();
    ASSERT_NE(item.pBlock, nullptr);
    std::memset(item.pBlock, fill, static_cast<size_t>(length));
    item.wLength = static_cast<uint16_t>(length);
    item.wPriority = static_cast<uint16_t>(priority);
    q.PushItem(item);
  }
  // Declared before owner_ so that it is destroyed after the controller that points to it.
  SendSink sink_;
  CMmVlxSendController owner_;
};

TEST_F(SendBuffersTest, TheDataQueueSendsAgainstABudgetAndOverdraws) {
  CMmVlxDataBuff q(1536, 10, &owner_);
  ASSERT_EQ(q.CreateMemPool(), 0);
  Queue(q, 50);
  Queue(q, 50);
  Queue(q, 50);
  unsigned long overdraft = 0;
  // 77 fits in 100; the second 77 does not: 54 over, and the third waits.
  EXPECT_EQ(q.DeliveryPackets(overdraft, 100, 5), 154u);
  EXPECT_EQ(overdraft, 54u);
  EXPECT_EQ(q.GetItemCount(), 1u);
  EXPECT_EQ(sink_.sent.size(), 2u);
  // A budget of 0 still sends one packet and owes its whole cost.
  EXPECT_EQ(q.DeliveryPackets(overdraft, 0, 6), 77u);
  EXPECT_EQ(overdraft, 77u);
  EXPECT_EQ(q.GetItemCount(), 0u);
  // Sent packets have returned their blocks, so all ten are free again.
  EXPECT_EQ(q.GetFreeBlockCount(), 10u);
  EXPECT_EQ(q.DeliveryPackets(overdraft, 500, 7), 0u);
  EXPECT_EQ(overdraft, 0u);
}

TEST_F(SendBuffersTest, ThePaddingQueueSendsRoundAndKeepsItsPackets) {
  CMmVlxPaddingDataBuff q(1536, 10, &owner_);
  ASSERT_EQ(q.CreateMemPool(), 0);
  unsigned long overdraft = 9;
  EXPECT_EQ(q.DeliveryPackets(overdraft, 300, 1), 0u);
  EXPECT_EQ(overdraft, 0u);
  Queue(q, 100);
  overdraft = 9;
  // Unlike the data queue, the padding queue sends nothing on a budget of 0.
  EXPECT_EQ(q.DeliveryPackets(overdraft, 0, 1), 0u);
  EXPECT_EQ(overdraft, 0u);
  EXPECT_TRUE(sink_.sent.empty());
  // 127 + 127 + 127 against 300.
  EXPECT_EQ(q.DeliveryPackets(overdraft, 300, 2), 381u);
  EXPECT_EQ(overdraft, 81u);
  EXPECT_EQ(sink_.sent.size(), 3u);
  EXPECT_EQ(q.GetItemCount(), 1u);
  // Two packets go in turn: 127 + 47 + 127 against 200.
  Queue(q, 20, 0, 0x22);
  sink_.sent.clear();
  // After two packets 174 of 200 are spent, so a third still goes and the cost ends at 301, 101
  // over.
  EXPECT_EQ(q.DeliveryPackets(overdraft, 200, 3), 301u);
  EXPECT_EQ(overdraft, 101u);
  ASSERT_EQ(sink_.sent.size(), 3u);
  EXPECT_EQ(sink_.sent[0][0], 0x11);
  EXPECT_EQ(sink_.sent[1][0], 0x22);
  EXPECT_EQ(sink_.sent[2][0], 0x11);
  EXPECT_EQ(sink_.sent[1].size(), 20u);
}

TEST_F(SendBuffersTest, DropsTheLeastImportantFirstAndPriorityZeroOnlyWhenFarTooLong) {
  CMmVlxDataBuff q(1536, 20, &owner_);
  ASSERT_EQ(q.CreateMemPool(), 0);
  const int priorities[5] = {0, 3, 7, 3, 7};
  // The fill value is the packet's index, which lets the test identify the survivor by its first
  // octet.
  for (int i = 0; i < 5; ++i) Queue(q, 10, priorities[i], static_cast<unsigned char>(i));
  int drop = -1;
  q.GetDropPriority(drop);
  EXPECT_EQ(drop, 7);
  vlx_test::TraceLines trace;
  // One call removes all packets of the highest priority number present: first both 7s, then both
  // 3s.
  q.DropSomePackets();
  EXPECT_EQ(q.GetItemCount(), 3u);
  EXPECT_TRUE(trace.Has("[Send Control] CMmVlxDataBuff::DropSomePackets, priorty= 7, drop_packet_num = 2, "
                        "m_DataBuff.size() = 3"));
  q.DropSomePackets();
  EXPECT_EQ(q.GetItemCount(), 1u);
  CMmVlxDataBuff::DataItem item;
  ASSERT_EQ(q.PopItem(item), 1);
  EXPECT_EQ(item.pBlock[0], 0);
  // A popped item's block belongs to the caller and must be given back, or the free count would
  // stay at 19.
  q.FreeBlock(item.pBlock);
  EXPECT_EQ(q.GetFreeBlockCount(), 20u);

  q.SetLimit(2);
  // Nine priority 0 packets survive a limit of 2; the tenth makes the next drop empty the whole
  // queue.
  for (int i = 0; i < 9; ++i) Queue(q, 10);
  q.DropSomePackets();
  EXPECT_EQ(q.GetItemCount(), 9u);
  Queue(q, 10);
  q.DropSomePackets();
  EXPECT_EQ(q.GetItemCount(), 0u);
  EXPECT_TRUE(trace.Has("full buffer size, m_DataBuff.size() =0"));
}

}  // namespace

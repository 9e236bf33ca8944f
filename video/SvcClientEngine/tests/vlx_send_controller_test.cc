/*
 * Drives a send controller by hand: a test queues a set of packets, calls DeliveryData in place of
 * the send thread's tick, and reads the outcome from the recording sink. QueueData first judges
 * the set and then queues it, and a full queue may drop packets even after a favourable verdict.
 * Packets cost their length plus 27 octets. The clock is manual as well, while drop times follow
 * the time argument passed to QueueData.
 */
#include "video/SvcClientEngine/vlx_send_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "video/SvcClientEngine/tests/vlx_send_control_test_support.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/common/rtp_extend.h"

namespace {

using vlx_send_test::PriorityPacket;
using vlx_send_test::SendSink;

class SendControllerTest : public vlx_test::ManualTime {
 protected:
  void SetUp() override {
    ManualTime::SetUp();
    CMmVlxSendController::SetManualTickForTesting(true);
    c_.SetSink(&sink_);
  }
  void TearDown() override {
    // The controller is stopped while manual ticks and the manual clock are still in force; the
    // base class goes last.
    c_.UnInitalize();
    CMmVlxSendController::SetManualTickForTesting(false);
    ManualTime::TearDown();
  }
  VlxFilterType Queue(std::initializer_list<vlx_send_test::PacketSet::Shape> shapes, unsigned long time = 1000) {
    // The set is destroyed when this helper returns, before any DeliveryData call, so delivery
    // depends on the controller holding copies of its own.
    vlx_send_test::PacketSet set(shapes);
    VlxFilterType t = VLX_PACKET_NOUSE;
    c_.QueueData(time, set.data(), set.size(), t);
    return t;
  }
  SendSink sink_;
  CMmVlxSendController c_;
};

TEST_F(SendControllerTest, TheQueueLimitFollowsTheBandwidth) {
  ASSERT_EQ(c_.Initalize(0x190000, 5), 0);
  EXPECT_EQ(c_.QueueLimit(), 102u);
  uint32_t bw = 150000;
  EXPECT_EQ(c_.SetOption(1, &bw), 0);
  EXPECT_EQ(c_.QueueLimit(), 10u);
  // An unknown option and a null value are both refused with -1.
  EXPECT_EQ(c_.SetOption(9, &bw), -1);
  EXPECT_EQ(c_.SetOption(1, nullptr), -1);
  int mode = -1;
  // Option 3 works the other way round: it writes the current mode into the caller's variable.
  EXPECT_EQ(c_.SetOption(3, &mode), 0);
  EXPECT_EQ(mode, 3);
}

TEST_F(SendControllerTest, TheFirstTickSendsTenMillisecondsAndAnOverdraftIsPaidBack) {
  ASSERT_EQ(c_.Initalize(1638400, 5), 0);
  // Costs 1500 and 1227 against 2000: 727 over, 3 ms to pay back.
  EXPECT_EQ(Queue({{1473, 0}, {1200, 0}, {1200, 0}}),
            VLX_PACKET_SEND);
  c_.DeliveryData();
  EXPECT_EQ(sink_.sent.size(), 2u);
  // 727 octets at 1,638,400 bit/s take 727 x 8000 / 1,638,400 = 3.55 ms, truncated to 3.
  EXPECT_EQ(c_.Wait(), 3u);
  EXPECT_EQ(c_.QueuedPackets(), 1u);
  // The next tick, 10 ms on, sends the rest.
  Advance(std::chrono::milliseconds(10));
  c_.DeliveryData();
  EXPECT_EQ(sink_.sent.size(), 3u);
}

TEST_F(SendControllerTest, ASlowLinkWaitsAtMostEightyMilliseconds) {
  ASSERT_EQ(c_.Initalize(50000, 5), 0);
  Queue({{1473, 0}});
  // The packet costs 1500 against a first budget of 60, yet it goes whole; the 1440 left over sets
  // the wait.
  c_.DeliveryData();
  EXPECT_EQ(sink_.sent.size(), 1u);
  EXPECT_EQ(c_.Wait(), 80u);  // 1440 x 8000 / 50000 = 230
}

TEST_F(SendControllerTest, ASetWithoutPrioritiesIsNotHandled) {
  ASSERT_EQ(c_.Initalize(1638400, 5), 0);
  EXPECT_EQ(Queue({{200, -1}}), VLX_PACKET_NOUSE);
  EXPECT_EQ(c_.QueuedPackets(), 0u);
  ASSERT_EQ(sink_.verdicts.size(), 1u);
  // The sink is still told about the set, with 15 standing for no priority and the length as 200 +
  // 27.
  EXPECT_EQ(sink_.verdicts[0].priority, 15);
  EXPECT_EQ(sink_.verdicts[0].length, 227);
}

TEST_F(SendControllerTest, AFullQueueKeepsWhatIsMoreImportant) {
  ASSERT_EQ(c_.Initalize(150000, 5), 0);  // limit 10
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Queue({{50, 3}}, 1000), VLX_PACKET_SEND);
  EXPECT_EQ(c_.QueuedPackets(), 10u);
  // Everything queued matters more than priority 5: the new set goes.
  EXPECT_EQ(Queue({{50, 5}}, 1100), VLX_PACKET_SEND);
  EXPECT_EQ(c_.QueuedPackets(), 10u);
  EXPECT_FALSE(c_.IsBandwidthEnough());
  // Priority 3 pushes out the queued priority-3 packets.
  Queue({{50, 3}}, 1200);
  EXPECT_EQ(c_.QueuedPackets(), 1u);
  // Enough once a set is queued more than 1000 ms after the last drop.
  Queue({{50, 3}}, 2200);
  EXPECT_FALSE(c_.IsBandwidthEnough());
  Queue({{50, 3}}, 2201);
  EXPECT_TRUE(c_.IsBandwidthEnough());
}

TEST_F(SendControllerTest, PaddingCopiesAreDiscardableAndReplacedByTheNextSet) {
  ASSERT_EQ(c_.Initalize(1638400, 5), 0);
  // The padding rate is twice the media bandwidth, so a tick has room left once the media is sent.
  tagPaddingStat stat{true, 0, 3276800};
  EXPECT_EQ(c_.SetPaddingStat(&stat), 0);
  Queue({{300, 2}, {300, 2}});
  EXPECT_EQ(c_.PaddingPackets(), 2u);
  c_.DeliveryData();
  // 10 ms at 3,276,800 bit/s: 4000 octets, 654 of them media.
  ASSERT_GT(sink_.sent.size(), 2u);
  EXPECT_EQ(c_.QueuedPackets(), 0u);
  // The first two packets are the media itself; from index 2 on they are padding copies, with all
  // four priority slots set to 15 and the discardable flag raised.
  for (size_t i = 2; i < sink_.sent.size(); ++i) {
    std::vector<unsigned char>& p = sink_.sent[i];
    unsigned char* e = nullptr;
    int len = 0;
    ASSERT_TRUE(CVlxRtpPacket::get_onebyte_extension_element(p.data(), static_cast<int>(p.size()), 1, e, len));
    for (int s = 0; s < 4; ++s) EXPECT_EQ(CRtpOneByteHeaderExtend_Priority::GetPriority(e, s), 15);
    ASSERT_TRUE(CVlxRtpPacket::get_onebyte_extension_element(p.data(), static_cast<int>(p.size()), 5, e, len));
    EXPECT_EQ(CRtpOneByteHeaderExtend_Priority_Ext::GetDiscardableFlag(e), 1);
  }
  // The media packets themselves were not marked.
  unsigned char* e = nullptr;
  int len = 0;
  ASSERT_TRUE(CVlxRtpPacket::get_onebyte_extension_element(sink_.sent[0].data(),
                                                           static_cast<int>(sink_.sent[0].size()), 5, e, len));
  EXPECT_EQ(CRtpOneByteHeaderExtend_Priority_Ext::GetDiscardableFlag(e), 0);
  Queue({{300, 2}});
  EXPECT_EQ(c_.PaddingPackets(), 1u);
  stat.bPadding = false;
  c_.SetPaddingStat(&stat);
  // Switching padding off also empties the padding queue.
  EXPECT_EQ(c_.PaddingPackets(), 0u);
}

TEST_F(SendControllerTest, NothingIsQueuedBeforeStart) {
  vlx_test::TraceLines trace;
  Queue({{100, 0}});
  EXPECT_TRUE(trace.Has("Assert failed: (m_bStarted)"));
  // A null stat gives an error code with the top bit set, hence the cast to a negative int.
  // TearDown then calls UnInitalize on a controller that was never started.
  EXPECT_EQ(c_.SetPaddingStat(nullptr), static_cast<int>(0x80000006u));
}

}  // namespace

/*
 * Checks two parts of send-side flow control: the leaky bucket that decides whether a set of
 * packets is sent or dropped by priority, and the statistic that feeds it measured traffic shares.
 * Priority 0 is the most important and 14 the least. The adaptor tests offer sets through one
 * fixture, whose bucket level carries over from call to call, so the order of offers within a test
 * matters. Time moves through the manual clock. The statistic tests pass their own timestamps and
 * read the result from a recording sink.
 */
#include "video/SvcClientEngine/vlx_send_adaptor.h"

#include <gtest/gtest.h>

#include <vector>

#include "video/SvcClientEngine/tests/vlx_send_control_test_support.h"
#include "video/SvcClientEngine/tests/vlx_send_test_support.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"

namespace {

using vlx_send_test::PriorityPacket;

std::vector<int> Thresholds(const CVlxSendAdaptor& a) {
  std::vector<int> out;
  for (int p = 0; p < 15; ++p) out.push_back(a.Threshold(p));
  return out;
}

class SendAdaptorTest : public vlx_test::ManualTime {
 protected:
  // Offers a whole set through one 100-octet packet: setLength is what is weighed against the
  // bucket, while the packet supplies the priority. pr starts at 15, outside the valid 0 to 14, so
  // a caller can tell that adaptFrame wrote the priority it found.
  VlxFilterType Offer(int priority, unsigned long setLength, unsigned char* seen = nullptr) {
    CVlxRtpPacket p = PriorityPacket(100, priority);
    unsigned char pr = 15;
    VlxFilterType t = adaptor_.adaptFrame(p.get_buffer(), p.get_packet_size(), setLength, 1000, pr);
    if (seen != nullptr) *seen = pr;
    return t;
  }
  CVlxSendAdaptor adaptor_;
};

TEST_F(SendAdaptorTest, BufferTimeFollowsTheRate) {
  // The time falls linearly from 1200 ms at 100,000 bit/s to 600 ms at 200,000 and stays there.
  // One bit/s above the lower end gives 1199.994, which truncates to 1199.
  const std::pair<int, int> cases[] = {{100000, 1200}, {100001, 1199}, {150000, 900}, {200000, 600}, {200001, 600}};
  for (auto [rate, ms] : cases) {
    adaptor_.SetBandwidth(rate);
    EXPECT_EQ(adaptor_.BufferTime(), ms) << rate;
  }
}

TEST_F(SendAdaptorTest, TheDefaultThresholdsReserveRoomForMoreImportantTraffic) {
  // Priority 0 may fill the whole bucket, 262 x 600 = 157,200. Priority p from 1 to 14 gets (15 -
  // p) / 15 of two thirds of that: p = 3 gives 12 x 104,800 / 15 = 83,840.
  EXPECT_EQ(Thresholds(adaptor_), (std::vector<int>{157200, 97813, 90826, 83840, 76853, 69866, 62880, 55893, 48906,
                                                    41920, 34933, 27946, 20960, 13973, 6986}));
  // A new rate scales them: 1,048,576 bit/s is 131 octets/ms, bucket 78,600.
  adaptor_.SetBandwidth(1048576);
  EXPECT_EQ(adaptor_.Threshold(0), 78600);
  // Half the bucket means half the threshold, about 3493.
  EXPECT_EQ(adaptor_.Threshold(14), static_cast<int>(6986.0 / 157200 * 78600));
}

TEST_F(SendAdaptorTest, PriorityFourteenMeetsItsThresholdAndPriorityZeroAlwaysGoes) {
  unsigned char seen = 0;
  // 7000 is above the threshold of 6986. The dropped set adds nothing to the bucket, or the 6000
  // offered next would not fit either.
  EXPECT_EQ(Offer(14, 7000, &seen), VLX_PACKET_DROP);
  EXPECT_EQ(seen, 14);
  EXPECT_EQ(Offer(14, 6000), VLX_PACKET_SEND);
  // Drop-P0 off and max mode 3: never dropped, even beyond the bucket.
  EXPECT_EQ(Offer(0, 200000), VLX_PACKET_SEND);
  EXPECT_EQ(Offer(0, 200000), VLX_PACKET_SEND);
  // No Priority element: not handled, the caller's priority kept.
  CVlxRtpPacket bare = PriorityPacket(100, -1);
  unsigned char pr = 9;
  EXPECT_EQ(adaptor_.adaptFrame(bare.get_buffer(), bare.get_packet_size(), 127, 1000, pr), VLX_PACKET_NOUSE);
  EXPECT_EQ(pr, 9);
}

TEST_F(SendAdaptorTest, ADroppedPriorityZeroSetHoldsBackTheRestUntilOneFits) {
  adaptor_.EnableDropP0(true);
  EXPECT_EQ(Offer(0, 200000), VLX_PACKET_DROP);
  EXPECT_TRUE(adaptor_.DroppingP0());
  // 100 octets are far below priority 5's threshold of 69,866; the set is refused because of the
  // dropped priority 0 set, not for lack of room.
  EXPECT_EQ(Offer(5, 100), VLX_PACKET_DROP);
  EXPECT_EQ(Offer(0, 100), VLX_PACKET_SEND);
  EXPECT_FALSE(adaptor_.DroppingP0());
  EXPECT_EQ(Offer(5, 100), VLX_PACKET_SEND);
}

TEST_F(SendAdaptorTest, TheBucketDrainsAtTheRate) {
  EXPECT_EQ(Offer(0, 150000), VLX_PACKET_SEND);
  EXPECT_EQ(Offer(14, 100), VLX_PACKET_DROP);
  // 262 octets a millisecond: 150,100 drain in 573 ms.
  Advance(std::chrono::milliseconds(573));
  // Both offers pass the same time argument, so the changed verdict comes from the clock: 573 x
  // 262 = 150,126 octets have drained.
  EXPECT_EQ(Offer(14, 100), VLX_PACKET_SEND);
}

TEST_F(SendAdaptorTest, ThreeLevelsOfOneLayerGiveTheirRows) {
  SVCEncodingParam p = vlx_send_test::EncodingParam(3, {30.0f}, 30.0f);
  const int32_t bitRate = 500000;
  // The layer's bit rate lies at offset 71, right after the frame rate that EncodingParam writes
  // at 67.
  std::memcpy(svc_encoding_param::Bytes(p) + 71, &bitRate, 4);
  adaptor_.SetEncoderParameter(p);
  // Each value is the bucket times 100 minus the matching percentage in the LinearConversion
  // result below: for priority 1, 157,200 x 92 / 100 = 144,624.
  EXPECT_EQ(Thresholds(adaptor_), (std::vector<int>{157200, 144624, 132048, 119472, 106896, 94320, 84888, 75456,
                                                    66024, 56592, 47160, 37728, 28296, 18864, 9432}));
  int shares[15], present[15] = {}, out[15] = {};
  // Shares are cumulative and count where present is 1, here slots 0, 5 and 10. The gaps are
  // interpolated from 0: 40 over five steps is 8 a step, then 30 over five steps is 6 a step.
  for (int j = 0; j < 15; ++j) shares[j] = j < 5 ? 40 : (j < 10 ? 70 : 100);
  present[0] = present[5] = present[10] = 1;
  adaptor_.LinearConversion(shares, present, out);
  EXPECT_EQ(std::vector<int>(out, out + 15),
            (std::vector<int>{0, 8, 16, 24, 32, 40, 46, 52, 58, 64, 70, 76, 82, 88, 94}));
}

TEST_F(SendAdaptorTest, AnEncoderRecordBeyondFourLayersOrLevelsStaysInsideIt) {
  // Nine layers would read past the 747 octets; four levels have no row.
  SVCEncodingParam p = vlx_send_test::EncodingParam(4, {30.0f, 30.0f, 30.0f, 30.0f}, 30.0f, 9);
  for (int i = 0; i < 4; ++i) {
    const int32_t bitRate = 100000;
    std::memcpy(svc_encoding_param::Bytes(p) + 71 + 172 * i, &bitRate, 4);
  }
  vlx_test::TraceLines trace;
  adaptor_.SetEncoderParameter(p);
  EXPECT_TRUE(trace.Has("CVlxSendAdaptor::GenerateBitrateRatio, priority error, iMaxPriority = 3"));
  // Equal quarters at slots 0, 3, 7 and 11: 25 % per step.
  EXPECT_EQ(adaptor_.Threshold(0), 157200);
  EXPECT_EQ(adaptor_.Threshold(3), 157200 * 75 / 100);
  EXPECT_EQ(adaptor_.Threshold(7), 157200 * 50 / 100);
  EXPECT_EQ(adaptor_.Threshold(11), 157200 * 25 / 100);
}

class Shares : public IVlxSendBpsStatSink {
 public:
  // Copies both 15-element arrays, so the test can read them after the callback returns.
  int OnUpdateSendBpsStat(int* s, int* p, TUPDATE_DATA_TYPE) override {
    shares.assign(s, s + 15);
    present.assign(p, p + 15);
    ++calls;
    return 0;
  }
  std::vector<int> shares, present;
  int calls = 0;
};

TEST(SendBpsStatTest, WindowsOfAtLeast501MsFeedTheSink) {
  Shares sink;
  CVlxSendBpsStat stat(&sink);
  stat.UpdateInput(1000, 300, 0);
  stat.UpdateInput(1500, 100, 5);
  EXPECT_EQ(sink.calls, 0);
  // 501 ms after the first input the window closes, with this packet included. Priority 0 has 300
  // of 500 octets, 60 %, and the cumulative share at priority 5 is 100 %.
  stat.UpdateInput(1501, 100, 5);
  ASSERT_EQ(sink.calls, 1);
  EXPECT_EQ(sink.shares[0], 60);
  EXPECT_EQ(sink.shares[5], 100);
  EXPECT_EQ(sink.present[0], 1);
  EXPECT_EQ(sink.present[1], 0);
  // Smoothed: (pct + 3 x old) / 4.
  stat.UpdateInput(1600, 100, 0);
  stat.UpdateInput(2101, 100, 5);
  EXPECT_EQ(sink.shares[0], (50 + 3 * 60) / 4);
  // Priority 16 is out of range, so no window closes although 899 ms have passed.
  stat.UpdateInput(3000, 0, 16);  // ignored
  EXPECT_EQ(sink.calls, 2);
}

TEST(SendBpsStatTest, AWindowOfNoBytesCountsOnePerPriority) {
  Shares sink;
  CVlxSendBpsStat stat(&sink);
  stat.UpdateInput(1000, 0, 3);
  stat.UpdateInput(1600, 0, 3);
  ASSERT_EQ(sink.calls, 1);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(sink.present[static_cast<size_t>(i)], 1);
    // With one counted for each priority the total is 15, so the cumulative shares climb evenly:
    // 6, 13, 20 and so on up to 100.
    EXPECT_EQ(sink.shares[static_cast<size_t>(i)], (i + 1) * 100 / 15);
  }
}

}  // namespace

/*
 * Feeds CVlxSourceSendStat hand-picked times and sizes and checks when a window closes and what
 * rates it yields. CountSent both counts a packet and closes the window, so the order and times of
 * the calls decide which window a packet falls in.
 */
#include "video/SvcClientEngine/vlx_source_send_stat.h"

#include <gtest/gtest.h>

namespace {

using Kind = CVlxSourceSendStat::Kind;

TEST(SourceSendStatTest, AWindowOfTwoSecondsGivesItsRates) {
  CVlxSourceSendStat stat;
  EXPECT_FALSE(stat.CountSent(1000, 999, Kind::Media, true));  // opens the window, not counted
  EXPECT_EQ(stat.WindowStart(), 1000u);
  stat.CountDropped(2, 768);
  EXPECT_FALSE(stat.CountSent(1500, 512, Kind::Padding, false));
  EXPECT_FALSE(stat.CountSent(1800, 1280, Kind::Fec, false));
  EXPECT_FALSE(stat.CountSent(1900, 1024, Kind::Media, false));
  EXPECT_FALSE(stat.CountSent(2000, 256, Kind::Media, true));  // exactly 1 s: still open
  // The closing packet is counted first: media is 1024 + 256 + 1280 = 2560 octets, times 4 / 1024
  // = 10. Padding stays out of the redundancy, 1280 / (2560 + 1280).
  auto r = stat.CountSent(3000, 1280, Kind::Media, false);
  ASSERT_TRUE(r);
  // 8000 / 2000 ms = 4 bits per octet-second; kbit of 1024 bits.
  EXPECT_EQ(r->mediaKbps, 10);
  EXPECT_EQ(r->fecKbps, 5);
  EXPECT_EQ(r->droppedKbps, 3);
  EXPECT_EQ(r->paddingKbps, 2);
  EXPECT_EQ(r->priority0Kbps, 1);
  EXPECT_EQ(r->packetsSent, 5);
  EXPECT_EQ(r->packetsDropped, 2);
  EXPECT_FLOAT_EQ(r->fecRedundancy, 1280.0f / 3840.0f);
  EXPECT_EQ(stat.WindowStart(), 3000u);

  // The next window starts empty.
  auto next = stat.CountSent(4001, 1024, Kind::Media, false);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->mediaKbps, 7);  // 1024 x 8000 / 1001 / 1024, truncated
  // The packet that closed the last window at 3000 is not counted again here.
  EXPECT_EQ(next->packetsSent, 1);
  EXPECT_EQ(next->packetsDropped, 0);
}

TEST(SourceSendStatTest, ATenSecondWindowIsDiscardedAndAPaddingOnlyWindowStaysOpen) {
  CVlxSourceSendStat stat;
  stat.CountSent(5000, 100, Kind::Media, false);
  stat.CountSent(5100, 50000, Kind::Media, false);
  EXPECT_FALSE(stat.CountSent(15000, 100, Kind::Fec, false));  // 10 s
  EXPECT_EQ(stat.WindowStart(), 15000u);

  // Two seconds have passed, but the window holds padding alone, so no rates come out; the media
  // packet at the same time closes it.
  EXPECT_FALSE(stat.CountSent(17000, 700, Kind::Padding, false));
  EXPECT_EQ(stat.WindowStart(), 15000u);
  auto r = stat.CountSent(17000, 256, Kind::Media, false);
  ASSERT_TRUE(r);  // nothing of the discarded window is left in it
  EXPECT_EQ(r->mediaKbps, 1);
  EXPECT_EQ(r->paddingKbps, 2);
  EXPECT_EQ(r->packetsSent, 2);
}

}  // namespace

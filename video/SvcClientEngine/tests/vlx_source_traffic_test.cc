#include "video/SvcClientEngine/vlx_source_traffic.h"

#include <gtest/gtest.h>

namespace {

TEST(SourceTrafficTest, TheRateSpansUpToFiveWholeSeconds) {
  CVlxSourceTraffic t;
  t.Reset(10000);
  t.Count(3000);
  EXPECT_FALSE(t.Tick(10999));
  EXPECT_EQ(t.Tick(11000), 3000u);  // one second: bucket 1 was never used
  t.Count(1000);                     // into bucket 1
  EXPECT_FALSE(t.Tick(11500));
  EXPECT_EQ(t.Tick(12000), 2000u);  // 4000 over two seconds
  EXPECT_EQ(t.Tick(13000), 1333u);  // over three
  EXPECT_EQ(t.Tick(14000), 1000u);
  EXPECT_EQ(t.Tick(15000), 800u);  // bucket 0 (3000) is emptied now, after the sum
  EXPECT_EQ(t.CurrentIndex(), 0);
  // Bucket 1 (1000) is the oldest; the span stays five seconds.
  EXPECT_EQ(t.Tick(16000), 200u);
  EXPECT_EQ(t.Tick(17000), 0u);
}

TEST(SourceTrafficTest, AClockThatWentBackLeavesTheBucketsAlone) {
  CVlxSourceTraffic t;
  t.Reset(50000);
  t.Count(500);
  EXPECT_EQ(t.Tick(51000), 500u);
  EXPECT_EQ(t.CurrentIndex(), 1);
  // Back by half a second: read unsigned, bucket 1 looks old, but bucket 2
  // started only 500 ms "before": nothing turns.
  EXPECT_FALSE(t.Tick(50500));
  EXPECT_EQ(t.CurrentIndex(), 1);
  t.Count(700);
  EXPECT_EQ(t.Tick(52000), 600u);  // 1200 over two seconds
}

TEST(SourceTrafficTest, AClockThatWentBackPastEveryBucketGivesNoRateAndCountsAgain) {
  CVlxSourceTraffic t;
  t.Reset(50000);
  t.Count(500);
  EXPECT_EQ(t.Tick(51000), 500u);
  t.Count(800);
  // Back by three seconds, before every bucket began: no rate.
  EXPECT_FALSE(t.Tick(48000));
  EXPECT_EQ(t.CurrentIndex(), 0);
  t.Count(900);
  EXPECT_FALSE(t.Tick(48999));
  EXPECT_EQ(t.Tick(49000), 900u);  // one second from the step, what came since
}

}  // namespace

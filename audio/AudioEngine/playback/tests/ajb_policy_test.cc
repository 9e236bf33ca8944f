#include "audio/AudioEngine/playback/tnd_ajb_policy.h"

#include <gtest/gtest.h>

#include <vector>

struct TndAJBPolicyPeer {
  static int Jitter(const CTndAJBPolicy& p) { return p.m_nCurrentAVGJitter; }
  static int Base(const CTndAJBPolicy& p) { return p.m_nPlayTimeBase; }
  static int Min(const CTndAJBPolicy& p) { return p.m_nMinDelay; }
  static int Max(const CTndAJBPolicy& p) { return p.m_nMaxDelay; }
  static uint32_t Lost(const CTndAJBPolicy& p) { return p.m_ulLostCount; }
  static void SetBase(CTndAJBPolicy& p, int base) { p.m_nPlayTimeBase = base; }
  static void SetJitter(CTndAJBPolicy& p, int jitter) { p.m_nCurrentAVGJitter = jitter; }
};

namespace {

using Peer = TndAJBPolicyPeer;
constexpr unsigned long kSpt = 160;  // 16 kHz timestamps

// Feeds one packet; the play time it was given.
unsigned long Feed(CTndAJBPolicy& p, unsigned long rcv, unsigned long seq, unsigned long ts, bool first = false) {
  unsigned long play = 0;
  EXPECT_EQ(p.JitterPolicy(7, kSpt, rcv, seq, ts, first ? 1 : 0, play), 0);
  return play;
}

TEST(TndAJBPolicy, SamplesPer10msOutsideOneTo480Refused) {
  struct Case {
    unsigned long spt;
    int result;
  };
  for (const Case& c : {Case{0, 70005}, Case{481, 70005}, Case{480, 0}, Case{1, 0}}) {
    CTndAJBPolicy p;
    unsigned long play = 12345;
    EXPECT_EQ(p.JitterPolicy(1, c.spt, 1000, 1, 0, 0, play), c.result) << c.spt;
    if (c.result != 0) {
      EXPECT_EQ(play, 12345u);
    }
  }
}

TEST(TndAJBPolicy, FirstPacketPlaysAfterTheBaseDelay) {
  CTndAJBPolicy p;
  EXPECT_EQ(Feed(p, 1000, 5, 0), 1060u);
  EXPECT_EQ(p.GetAverageDelay(), 60);
}

TEST(TndAJBPolicy, OnTimePacketsSmoothTheJitterToFiveAndKeepTheMinimumDelay) {
  CTndAJBPolicy p;
  Feed(p, 1000, 0, 0);
  const std::vector<int> jitter = {1, 2, 3, 4, 5, 5, 5};
  for (size_t i = 0; i < jitter.size(); ++i) {
    const unsigned long n = i + 1;
    const unsigned long play = Feed(p, 1000 + 20 * n, n, 320 * n);
    EXPECT_EQ(Peer::Jitter(p), jitter[i]) << n;
    EXPECT_EQ(p.GetAverageDelay(), 60) << n;
    EXPECT_EQ(play, 1000 + 20 * n + 60) << n;
  }
}

TEST(TndAJBPolicy, CalculateDelayCompressesBeyond100) {
  struct Case {
    int in, out;
  };
  for (const Case& c : {Case{99, 99}, Case{100, 100}, Case{300, 210}, Case{5000, 2795}, Case{0, 0}})
    EXPECT_EQ(CTndAJBPolicy::CalculateDelay(c.in), c.out) << c.in;
}

TEST(TndAJBPolicy, LossCountFollowsTheHighestSequenceAcrossTheWrap) {
  struct Case {
    std::vector<unsigned long> seqs;
    std::vector<uint32_t> lost;  // after each packet
  };
  const Case cases[] = {
      {{65534, 65535, 0, 1}, {0, 0, 0, 0}},
      {{10, 11, 14, 12}, {0, 0, 2, 1}},
      {{10, 9, 8}, {0, 0, 0}},  // late packets never take the count below 0
  };
  for (const Case& c : cases) {
    CTndAJBPolicy p;
    for (size_t i = 0; i < c.seqs.size(); ++i) {
      Feed(p, 1000 + 20 * static_cast<unsigned long>(i), c.seqs[i], 320 * static_cast<unsigned long>(i));
      EXPECT_EQ(Peer::Lost(p), c.lost[i]) << c.seqs[0] << " packet " << i;
    }
  }
}

TEST(TndAJBPolicy, StatisticsCoverThePeriodSinceTheLastReading) {
  CTndAJBPolicy p;
  const unsigned long seqs[] = {10, 11, 14, 12};
  for (unsigned long i = 0; i < 4; ++i) Feed(p, 1000 + 20 * i, seqs[i], 320 * i);
  tagTndAEAJBStatistics s{};
  ASSERT_EQ(p.GetJitterInformation(s), 0);
  EXPECT_EQ(s.ulLostCount, 1u);
  EXPECT_EQ(s.ulLostCount2, 1u);
  EXPECT_EQ(s.nMaxJitter, 3);
  EXPECT_EQ(s.nMinJitter, 0);
  EXPECT_DOUBLE_EQ(s.dLossRatio, 1.0 / 4.0);  // 1 lost, 3 packets after the first
  ASSERT_EQ(p.GetJitterInformation(s), 0);
  EXPECT_EQ(s.ulLostCount, 0u);
  EXPECT_EQ(s.nMaxJitter, 0);
  EXPECT_EQ(s.nAvgJitter, 0);
  EXPECT_EQ(s.dLossRatio, 0.0);
}

// The smoothed jitter falls back from 800 toward the last peak (20) by a
// sixteenth a packet; the reported average follows it with a weight of 0.05
// on each new value (in single precision, truncated): 37, 70, 99, 125.
TEST(TndAJBPolicy, TheAverageJitterTakesOneTwentiethOfEachValue) {
  CTndAJBPolicy p;
  Feed(p, 1000, 0, 0);
  Peer::SetJitter(p, 800);
  const int jitter[] = {751, 705, 662, 621};
  for (unsigned long n = 1; n <= 4; ++n) {
    Feed(p, 1000 + 20 * n, n, 320 * n);
    EXPECT_EQ(Peer::Jitter(p), jitter[n - 1]) << n;
  }
  tagTndAEAJBStatistics s{};
  ASSERT_EQ(p.GetJitterInformation(s), 0);
  EXPECT_EQ(s.nAvgJitter, 125);
  EXPECT_EQ(s.nMaxJitter, 751);
  EXPECT_EQ(s.nMinJitter, 0);
}

// A stream that arrives 500 ms behind its reference lifts the base delay
// well above the minimum; a new reference that is on time then asks for a
// smaller one on every packet.
TEST(TndAJBPolicy, BaseDelayFallsEveryThirteenthPacketInGrowingSteps) {
  CTndAJBPolicy p;
  unsigned long t = 1000, ts = 0, seq = 0;
  Feed(p, t, seq, ts);
  t += 520, ts += 320, ++seq;
  for (int i = 0; i < 400; ++i, t += 20, ts += 320, ++seq) Feed(p, t, seq, ts);
  const int lifted = p.GetAverageDelay();
  ASSERT_GT(lifted, 1000);

  Feed(p, t, seq, ts, true);  // talk spurt: the new reference is on time
  std::vector<int> drops;
  std::vector<int> at;
  int before = p.GetAverageDelay();
  for (int i = 1; i <= 260; ++i) {
    t += 20, ts += 320, ++seq;
    Feed(p, t, seq, ts);
    const int now = p.GetAverageDelay();
    ASSERT_LE(now, before) << "packet " << i;
    if (now != before) {
      drops.push_back(before - now);
      at.push_back(i);
    }
    before = now;
  }
  const std::vector<int> expected = {1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 20, 20};
  ASSERT_GE(drops.size(), expected.size());
  drops.resize(expected.size());
  EXPECT_EQ(drops, expected);
  for (size_t i = 1; i < expected.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 13) << i;

  // One packet asking for at least the base delay starts the steps over.
  const int base = p.GetAverageDelay();
  t += 20, ts += 320, ++seq;
  Feed(p, t + 400, seq, ts);
  ASSERT_EQ(p.GetAverageDelay(), base);
  before = p.GetAverageDelay();
  drops.clear();
  for (int i = 0; i < 60 && drops.size() < 2; ++i) {
    t += 20, ts += 320, ++seq;
    Feed(p, t, seq, ts);
    if (p.GetAverageDelay() != before) drops.push_back(before - p.GetAverageDelay());
    before = p.GetAverageDelay();
  }
  EXPECT_EQ(drops, (std::vector<int>{1, 2}));
}

// The base delay a steady jitter pattern settles to. The first packet is
// on time and is the reference; packet n (every 20 ms) arrives late by
// pattern[n % size]. The base moves towards adj = 3 x jitter + offset by
// 1/80 of the distance while 1.25 x base <= adj, else by 1/500, and each
// step is truncated, so it stops where a step would be below 1 ms:
// - {0, 0, 0, 60, 40, 20} (one packet held 60 ms, the two behind it
//   arriving with it): the 60 ms peaks smooth the jitter to 45 (where
//   (60 + 15 j) / 16 truncates to j); the offset, a quarter of each
//   lateness and three quarters of the offset before, cycles 21, 25, 23,
//   17, 12, 9, so adj peaks at 135 + 25 = 160 and at 1/80 the base climbs
//   to 160 - 79 = 81.
// - {900}: jitter 885, offset 897 (within 4 of 900), adj 3552; 1/80 takes
//   the base past 3552 / 1.25, then 1/500 to 3552 - 499 = 3053.
TEST(TndAJBPolicy, BaseDelaySettlesWhereTheDriftStepsFallBelowOneMillisecond) {
  struct Case {
    std::vector<int> lateness;
    int jitter, base;
  };
  const Case cases[] = {{{0, 0, 0, 60, 40, 20}, 45, 81}, {{900}, 885, 3053}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    CTndAJBPolicy p;
    Feed(p, 1000, 0, 0);
    for (unsigned long n = 1; n <= 2000; ++n) {
      Feed(p, 1000 + 20 * n + static_cast<unsigned long>(c.lateness[n % c.lateness.size()]), n, 320 * n);
    }
    EXPECT_EQ(Peer::Jitter(p), c.jitter);
    EXPECT_EQ(p.GetAverageDelay(), c.base);
  }
}

TEST(TndAJBPolicy, SetDelaySetsMinimumAndBaseAndRefusesAbove10000) {
  CTndAJBPolicy p;
  ASSERT_EQ(p.SetDelay(40, 3000), 0);
  EXPECT_EQ(Peer::Min(p), 40);
  EXPECT_EQ(Peer::Base(p), 40);
  EXPECT_EQ(Peer::Max(p), 3000);
  EXPECT_EQ(p.SetDelay(40, 10001), 70004);
  EXPECT_EQ(p.SetDelay(10001, 40), 70004);
  EXPECT_EQ(Peer::Min(p), 40);
  EXPECT_EQ(Peer::Max(p), 3000);
}

TEST(TndAJBPolicy, ResetTakesTheBaseTo85PercentButNotBelowTheMinimum) {
  struct Case {
    int base, after;
  };
  for (const Case& c : {Case{100, 85}, Case{70, 60}}) {
    CTndAJBPolicy p;
    Feed(p, 1000, 1, 0);
    Peer::SetBase(p, c.base);
    ASSERT_EQ(p.Reset(), 0);
    EXPECT_EQ(p.GetAverageDelay(), c.after) << c.base;
    // The stream is forgotten: the next packet is a first one again.
    EXPECT_EQ(Feed(p, 5000, 900, 77777), 5000u + static_cast<unsigned long>(c.after));
  }
}

TEST(TndAJBPolicy, FactoriesRefuseNull) {
  EXPECT_EQ(CreateITndJitterPolicy(nullptr), 70000);
  EXPECT_EQ(DestoryITndJitterPolicy(nullptr), 70000);
  ITndJitterPolicy* p = nullptr;
  ASSERT_EQ(CreateITndJitterPolicy(&p), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetAverageDelay(), 60);
  EXPECT_EQ(DestoryITndJitterPolicy(p), 0);
}

}  // namespace

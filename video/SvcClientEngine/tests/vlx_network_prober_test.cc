#include "video/SvcClientEngine/vlx_network_prober.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "video/SvcClientEngine/tests/vlx_send_test_support.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"

namespace {

using vlx_send_test::Bytes;
using vlx_send_test::Hex;
using Clock = std::chrono::microseconds;

constexpr int kStepUs = 160;  // divides 11,520 and 20,160

int64_t NowUs() { return std::chrono::duration_cast<Clock>(platform::ProcessClock().Now()).count(); }

struct Sent {
  int64_t atUs;
  Bytes bytes;
};

// One direction of a link: packets leave at most at rate kbit/s (8 octets
// of overhead each), the optional one-in-n loss drops the n-th packets.
class Link : public IVlxNetworkProberTransport {
 public:
  int SendProbePacket(int, unsigned char* packet, int length) override {
    std::lock_guard<std::mutex> lock(mutex);
    const int64_t now = NowUs();
    sent.push_back({now, Bytes(packet, packet + length)});
    ++count;
    if (dropEvery > 0 && count % dropEvery == 0) return 0;
    int64_t at = now;
    const double need = length + 8.0;
    if (rateKbps > 0) {
      at = std::max(now, lastOut) + static_cast<int64_t>(need * 8 * 1000 / rateKbps);
      lastOut = at;
    }
    if (sustainedKbps > 0) {
      // Tokens of octets, refilled at the sustained rate up to depth.
      if (tokensAt == 0) {
        tokens = depth;
        tokensAt = now;
      }
      tokens = std::min(depth, tokens + (at - tokensAt) * sustainedKbps / 8000.0);
      tokensAt = at;
      if (tokens < need) {
        const int64_t waitUs = static_cast<int64_t>((need - tokens) * 8000.0 / sustainedKbps) + 1;
        at += waitUs;
        tokens += waitUs * sustainedKbps / 8000.0;
        tokensAt = at;
        lastOut = at;
      }
      tokens -= need;
    }
    pending.push_back({at, Bytes(packet, packet + length)});
    return 0;
  }
  std::vector<Sent> Due(int64_t now) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Sent> out;
    auto it = std::stable_partition(pending.begin(), pending.end(), [now](const Sent& s) { return s.atUs <= now; });
    out.assign(pending.begin(), it);
    pending.erase(pending.begin(), it);
    return out;
  }
  std::vector<Sent> Sent_() {
    std::lock_guard<std::mutex> lock(mutex);
    return sent;
  }
  std::mutex mutex;
  std::vector<Sent> sent, pending;
  int64_t lastOut = 0;
  int rateKbps = 0;
  int sustainedKbps = 0;  // with depth octets of burst; 0 for none
  double depth = 0;
  double tokens = 0;
  int64_t tokensAt = 0;
  int dropEvery = 0;
  int count = 0;
};

class ResultSink : public IVlxNetworkProberSink {
 public:
  void OnNetworkProbeResult(int bw, int low, int rtt, int loss) override {
    std::lock_guard<std::mutex> lock(mutex);
    results.push_back({bw, low, rtt, loss});
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return results.size();
  }
  std::mutex mutex;
  std::vector<std::vector<int>> results;
};

int Type(const Bytes& p) { return p.size() >= 24 ? p[20] : -1; }
int32_t Int(const Bytes& p, int offset) {
  ProbeBlock b;
  std::memcpy(b.bytes, p.data() + 12, ProbeBlock::kSize);
  return b.Int(offset);
}

class ProberPairTest : public vlx_test::ManualTime {
 protected:
  void SetUp() override {
    ManualTime::SetUp();
    ASSERT_EQ(CreateNetworkProber(&a_), 0);
    ASSERT_EQ(CreateNetworkProber(&b_), 0);
    a_->SetNetworkProbeTransport(&toB_);
    b_->SetNetworkProbeTransport(&toA_);
    a_->SetNetworkProberSink(&sink_);
  }
  void TearDown() override {
    a_->Release();
    b_->Release();
    ManualTime::TearDown();
  }
  // Steps the clock, delivering what is due, until done or limit.
  bool Run(std::chrono::milliseconds limit, const std::function<bool()>& done, int stepUs = kStepUs) {
    const int waiters = 2;
    const int64_t end = NowUs() + limit.count() * 1000;
    while (NowUs() < end) {
      CCmClockCondition::WaitForTimedWaitersForTesting(waiters);
      const int64_t now = NowUs();
      for (Sent& s : toB_.Due(now)) b_->OnReceivePacket(s.bytes.data(), static_cast<int>(s.bytes.size()), now / 1000.0);
      for (Sent& s : toA_.Due(now)) a_->OnReceivePacket(s.bytes.data(), static_cast<int>(s.bytes.size()), now / 1000.0);
      if (done()) return true;
      clock_.Advance(std::chrono::microseconds(stepUs));
    }
    return done();
  }
  // The nominal rates of the data trains A sent, in order, once each.
  std::vector<int> StageRates() {
    std::vector<int> rates;
    int lastFlags = -1, lastRate = -1;
    for (const Sent& s : toB_.Sent_()) {
      if (Type(s.bytes) != ProbeBlock::PROBE_DATA) continue;
      const int flags = Int(s.bytes, 20), rate = Int(s.bytes, 24);
      if (flags & PROBE_AVAILABLE_BANDWIDTH && (rate != lastRate || flags != lastFlags)) rates.push_back(rate);
      lastFlags = flags;
      lastRate = rate;
    }
    return rates;
  }
  Link toB_, toA_;
  ResultSink sink_;
  IVlxNetworkProber* a_ = nullptr;
  IVlxNetworkProber* b_ = nullptr;
};

TEST_F(ProberPairTest, ALinkWithLittleRoomStepsDownTheCheckPoints) {
  // 1,875 kbit/s back to back measures 16 / 15 of it: 2,000; but only
  // 300 kbit/s are sustained, once a burst of two capability trains is
  // spent, so no paced stage finds its rate.
  toB_.rateKbps = 1875;
  toB_.sustainedKbps = 300;
  toB_.depth = 33000;
  ASSERT_EQ(a_->StartNetworkProbe(PROBE_AVAILABLE_BANDWIDTH | PROBE_RTT | PROBE_LOSS_RATE, 2, 16, 1000), 0);
  ASSERT_TRUE(Run(std::chrono::seconds(20), [&] { return sink_.Count() == 1; }));
  std::vector<int> r = sink_.results[0];
  EXPECT_NEAR(r[0], 2000, 40) << r[1] << " " << r[2] << " " << r[3];
  EXPECT_EQ(StageRates(), (std::vector<int>{1800, 700, 400}));
  EXPECT_LE(r[1], 0);
  EXPECT_GE(r[2], 0);  // an RTT was measured
  EXPECT_EQ(r[3], 0);
}

// The data packets of one nominal rate, as A sent them.
std::vector<Sent> DataAt(Link& link, int rate) {
  std::vector<Sent> out;
  for (const Sent& s : link.Sent_())
    if (Type(s.bytes) == ProbeBlock::PROBE_DATA && Int(s.bytes, 24) == rate) out.push_back(s);
  return out;
}

TEST_F(ProberPairTest, PacedTrainsSpaceTheirPacketsByTheirRate) {
  for (int rate : {700, 400}) {
    toB_.sent.clear();
    int point = rate;
    a_->SetAvailableBandwidthCheckPoint(&point, 1);
    toB_.rateKbps = 5000;
    const size_t before = sink_.Count();
    ASSERT_EQ(a_->StartNetworkProbe(PROBE_AVAILABLE_BANDWIDTH, 2, 16, 1000), 0);
    ASSERT_TRUE(Run(std::chrono::seconds(20), [&] { return sink_.Count() == before + 1; }));
    std::vector<Sent> data = DataAt(toB_, rate);
    ASSERT_EQ(data.size(), 32u) << rate;
    const int64_t spacing = (1000 * 8000 + 64000) / rate;
    EXPECT_EQ(spacing, rate == 700 ? 11520 : 20160);
    for (size_t i = 1; i < 16; ++i) EXPECT_EQ(data[i].atUs - data[i - 1].atUs, spacing) << rate << " " << i;
  }
  // RTP sequence numbers 1, 3, 5, ... from A's first packet on.
  std::vector<Sent> all = toB_.Sent_();
  ASSERT_GE(all.size(), 2u);
  const int first = (all[0].bytes[2] << 8) | all[0].bytes[3];
  const int second = (all[1].bytes[2] << 8) | all[1].bytes[3];
  EXPECT_EQ(second - first, 2);
  EXPECT_EQ(first % 2, 1);
}

TEST_F(ProberPairTest, ASlowLinkEndsAfterTheCapabilityStage) {
  toB_.rateKbps = 281;  // measures 300
  ASSERT_EQ(a_->StartNetworkProbe(), 0);
  ASSERT_TRUE(Run(std::chrono::seconds(20), [&] { return sink_.Count() == 1; }));
  EXPECT_NEAR(sink_.results[0][0], 300, 10);
  EXPECT_EQ(sink_.results[0][1], 0);
  EXPECT_TRUE(StageRates().empty());
}

TEST_F(ProberPairTest, ASecondStartWaitsHalfASecondAndGivesUp) {
  toB_.dropEvery = 1;  // the request never arrives: A stays busy
  ASSERT_EQ(a_->StartNetworkProbe(), 0);
  std::atomic<int> result{1};
  std::atomic<int64_t> at{0};
  const int64_t start = NowUs();
  std::thread second([&] {
    result = a_->StartNetworkProbe();
    at = NowUs();
  });
  for (int i = 0; i < 50; ++i) {
    CCmClockCondition::WaitForTimedWaitersForTesting(3);
    clock_.Advance(std::chrono::milliseconds(10));
  }
  second.join();
  EXPECT_EQ(result, -1);
  EXPECT_GE(at - start, 500000);
}

TEST_F(ProberPairTest, WithoutAvailableBandwidthTheEndNoticesRunOut) {
  toB_.rateKbps = 5000;
  ASSERT_EQ(a_->StartNetworkProbe(12, 2, 16, 1000), 0);
  auto* prober = static_cast<CNetworkProber*>(a_);
  Run(std::chrono::seconds(40), [&] { return prober->SenderStateForTesting() == CNetworkProber::SENDER_IDLE; },
      10000);
  EXPECT_EQ(prober->SenderStateForTesting(), CNetworkProber::SENDER_IDLE);
  EXPECT_EQ(sink_.Count(), 0u);
  int ends = 0;
  for (const Sent& s : toB_.Sent_()) ends += Type(s.bytes) == ProbeBlock::PROBE_END;
  EXPECT_EQ(ends, 21 + 1);  // the capability stage's one, then the limit
}

// The receiving side, fed hand-written packets: header 80 A3, sequence,
// time stamp 0, SSRC 0, then the little-endian block.
class ProberReceiverTest : public vlx_test::ManualTime {
 protected:
  void SetUp() override {
    ManualTime::SetUp();
    ASSERT_EQ(CreateNetworkProber(&p_), 0);
    p_->SetNetworkProbeTransport(&out_);
  }
  void TearDown() override {
    p_->Release();
    ManualTime::TearDown();
  }
  void In(const std::string& hex, size_t payload = 44) {
    Bytes b = Hex(hex);
    b.resize(12 + payload, 0);
    EXPECT_EQ(p_->OnReceivePacket(b.data(), static_cast<int>(b.size()), 999998.0), 1);
  }
  // What the prober sent last, its sequence and authentication blanked.
  Bytes Last() {
    std::vector<Sent> sent = out_.Sent_();
    if (sent.empty()) return {};
    Bytes b = sent.back().bytes;
    b[2] = b[3] = 0;
    EXPECT_EQ(std::memcmp(b.data() + 48, static_cast<CNetworkProber*>(p_)->AuthenticationForTesting(), 8), 0);
    std::memset(b.data() + 48, 0, 8);
    return b;
  }
  size_t SentCount() { return out_.Sent_().size(); }
  Link out_;
  IVlxNetworkProber* p_ = nullptr;
};

const char* kHeader = "80 A3 00 01 00 00 00 00 00 00 00 00 ";
const char* kSender = " A1 A2 A3 A4 A5 A6 A7 A8";
// PROBE_REQUEST: 2 trains of 16 packets of 1000 octets, flags 14.
const std::string kRequest = std::string(kHeader) +
                             "00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 10 00 00 00 E8 03 00 00 "
                             "00 00 00 00 00 00 00 00 0E 00 00 00" + kSender;
// PROBE_DATA: train 0, packet 1, 1000 octets, flags 14, 700 kbit/s, sent
// at 5000.0 us.
std::string Data(int seq, const char* auth = kSender) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", seq);
  return std::string(kHeader) + "00 00 00 00 00 00 00 00 04 00 00 00 00 00 " + buf +
         " 00 E8 03 00 00 0E 00 00 00 BC 02 00 00 00 00 00 00 00 88 B3 40" + auth;
}
// PROBE_END: 1, flags 14, flags 14.
const std::string kEnd = std::string(kHeader) +
                         "00 00 00 00 00 00 00 00 02 00 00 00 01 00 00 00 0E 00 00 00 00 00 00 00 "
                         "00 00 00 00 00 00 00 00 0E 00 00 00" + kSender;
const char* kNoAuth = " 00 00 00 00 00 00 00 00";

TEST_F(ProberReceiverTest, AnswersEachMessageWithItsBlock) {
  In(kRequest);
  // PROBE_REQUEST_ACK: accepted, flags echoed at 24.
  EXPECT_EQ(Last(), Hex(std::string("80 A3 00 00 00 00 00 00 00 00 00 00 "
                                    "FF FF FF FF FF FF FF FF 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 "
                                    "0E 00 00 00 00 00 00 00 00 00 00 00") + kNoAuth));
  In(Data(1), 1000);
  // PROBE_RTT_ACK: the send time, the reply time (1e9 us) and the hold
  // time (1e9 - 999,998 x 1000 = 2000 us).
  EXPECT_EQ(Last(), Hex(std::string("80 A3 00 00 00 00 00 00 00 00 00 00 "
                                    "00 00 00 00 00 00 00 00 05 00 00 00 00 00 00 00 00 88 B3 40 "
                                    "00 00 00 00 65 CD CD 41 00 00 00 00 00 40 9F 40") + kNoAuth));
  In(kEnd);
  // PROBE_RESULT: no capability or border (one packet), loss 31/32 -> 96 %.
  const Bytes result = Hex(std::string("80 A3 00 00 00 00 00 00 00 00 00 00 "
                                       "FF FF FF FF FF FF FF FF 03 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF "
                                       "60 00 00 00 00 00 00 00 0E 00 00 00") + kNoAuth);
  EXPECT_EQ(Last(), result);
  // A repeated end notice gets the same result again.
  const size_t n = SentCount();
  In(kEnd);
  EXPECT_EQ(SentCount(), n + 1);
  EXPECT_EQ(Last(), result);
}

TEST_F(ProberReceiverTest, IgnoresForeignAndOutOfRangeData) {
  In(kRequest);
  size_t n = SentCount();
  In(Data(16), 1000);  // packet sequence = packets per train
  In(Data(2, " B1 B2 B3 B4 B5 B6 B7 B8"), 1000);
  EXPECT_EQ(SentCount(), n);  // no RTT acknowledgement for either
  In(Data(2), 1000);
  EXPECT_EQ(SentCount(), n + 1);
  In(Data(2), 1000);  // a duplicate
  EXPECT_EQ(SentCount(), n + 1);
}

TEST_F(ProberReceiverTest, ASecondSenderWaitsUntilTheReceiverIsIdle) {
  In(kRequest);
  In(Data(0), 1000);
  std::string other = kRequest;
  other.replace(other.size() - 23, 23, "C1 C2 C3 C4 C5 C6 C7 C8");
  In(other);
  EXPECT_EQ(Hex("00")[0], Last()[24]);  // refused
  // 30 s without data: the prober thread lets the probe go.
  CCmClockCondition::WaitForTimedWaitersForTesting(1);
  clock_.Advance(std::chrono::seconds(31));
  CCmClockCondition::WaitForTimedWaitersForTesting(1);
  auto* prober = static_cast<CNetworkProber*>(p_);
  EXPECT_EQ(prober->ReceiverStateForTesting(), CNetworkProber::WAITING_NEW_PROBE);
  In(other);
  EXPECT_EQ(Last()[24], 1);  // accepted
}

TEST_F(ProberReceiverTest, RequestsOfImpossibleSizesAreRefused) {
  // Nine trains, then 0 packets per train, then 2,000 packets per train.
  for (const char* sizes : {"09 00 00 00 10 00 00 00", "02 00 00 00 00 00 00 00", "02 00 00 00 D0 07 00 00"}) {
    std::string r = kRequest;
    r.replace(std::string(kHeader).size() + 36, 23, sizes);
    In(r);
    EXPECT_EQ(Last()[24], 0) << sizes;
  }
  EXPECT_EQ(static_cast<CNetworkProber*>(p_)->ReceiverStateForTesting(), CNetworkProber::WAITING_NEW_PROBE);
}

// The sending side, answered by hand-written packets.
class ProberSenderTest : public ProberReceiverTest {
 protected:
  // Steps the clock 10 ms at a time until the prober sent a packet of type.
  bool StepUntilSent(int type, size_t count = 1) {
    for (int i = 0; i < 1000; ++i) {
      size_t n = 0;
      for (const Sent& s : out_.Sent_()) n += Type(s.bytes) == type;
      if (n >= count) return true;
      CCmClockCondition::WaitForTimedWaitersForTesting(1);
      clock_.Advance(std::chrono::milliseconds(10));
    }
    return false;
  }
  Bytes Masked(Bytes b) {
    b[2] = b[3] = 0;
    std::memset(b.data() + 48, 0, 8);
    return b;
  }
  ResultSink sink_;
};

TEST_F(ProberSenderTest, WritesItsRequestTrainsAndEndNoticeAndReadsTheAnswers) {
  p_->SetNetworkProberSink(&sink_);
  ASSERT_EQ(p_->StartNetworkProbe(PROBE_AVAILABLE_BANDWIDTH | PROBE_RTT, 8, 16, 1000), 0);
  // PROBE_REQUEST of the capability stage: 2 trains, 16 packets, 1000
  // octets, flags 1, and the prober's own authentication.
  EXPECT_EQ(Last(), Hex(std::string(kHeader).replace(6, 5, "00 00") +
                        "00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 10 00 00 00 E8 03 00 00 "
                        "00 00 00 00 00 00 00 00 01 00 00 00" + kNoAuth));
  // Accepted by a receiver of authentication A1..A8.
  In("80 A3 00 01 00 00 00 00 00 00 00 00 FF FF FF FF FF FF FF FF 01 00 00 00 01 00 00 00 00 00 00 00 "
     "00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 A1 A2 A3 A4 A5 A6 A7 A8");
  ASSERT_TRUE(StepUntilSent(ProbeBlock::PROBE_END));
  std::vector<Bytes> data;
  for (const Sent& s : out_.Sent_())
    if (Type(s.bytes) == ProbeBlock::PROBE_DATA) data.push_back(Masked(s.bytes));
  ASSERT_EQ(data.size(), 32u);
  // PROBE_DATA: train 1, packet 2, 1000 octets, flags 1, unpaced; the
  // send time at 28 is the process clock's.
  Bytes d = data[16 + 2];
  ASSERT_EQ(d.size(), 12u + 1000u);
  ProbeBlock b;
  std::memcpy(b.bytes, d.data() + 12, ProbeBlock::kSize);
  EXPECT_GT(b.Double(28), 1e9);
  std::memset(d.data() + 12 + 28, 0, 8);
  EXPECT_EQ(Bytes(d.begin(), d.begin() + 56),
            Hex("80 A3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00 01 00 02 00 "
                "E8 03 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_TRUE(std::all_of(d.begin() + 56, d.end(), [](unsigned char c) { return c == 0; }));
  // PROBE_END: 1 and the stage's flags twice.
  EXPECT_EQ(Last(), Hex("80 A3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 01 00 00 00 "
                        "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"));
  // A result from another receiver is ignored; the bound one ends the
  // probe: a capability of 300 kbit/s is below the smallest check point.
  const std::string result =
      "80 A3 00 01 00 00 00 00 00 00 00 00 FF FF FF FF FF FF FF FF 03 00 00 00 2C 01 00 00 FF FF FF FF "
      "FF FF FF FF 00 00 00 00 00 00 00 00 01 00 00 00 ";
  In(result + "B1 B2 B3 B4 B5 B6 B7 B8");
  CCmClockCondition::WaitForTimedWaitersForTesting(1);
  clock_.Advance(std::chrono::milliseconds(10));
  CCmClockCondition::WaitForTimedWaitersForTesting(1);
  EXPECT_EQ(sink_.Count(), 0u);
  In(result + "A1 A2 A3 A4 A5 A6 A7 A8");
  for (int i = 0; i < 10 && sink_.Count() == 0; ++i) {
    CCmClockCondition::WaitForTimedWaitersForTesting(1);
    clock_.Advance(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(sink_.Count(), 1u);
  EXPECT_EQ(sink_.results[0], (std::vector<int>{300, 0, -1, -1}));
  EXPECT_EQ(static_cast<CNetworkProber*>(p_)->SenderStateForTesting(), CNetworkProber::SENDER_IDLE);
}

}  // namespace

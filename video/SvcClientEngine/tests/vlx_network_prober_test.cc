#include "video/SvcClientEngine/vlx_network_prober.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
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
  bool Run(std::chrono::milliseconds limit, const std::function<bool()>& done, int waiters = 2) {
    const int64_t end = NowUs() + limit.count() * 1000;
    while (NowUs() < end) {
      CCmClockCondition::WaitForTimedWaitersForTesting(waiters);
      const int64_t now = NowUs();
      for (Sent& s : toB_.Due(now)) b_->OnReceivePacket(s.bytes.data(), static_cast<int>(s.bytes.size()), now / 1000.0);
      for (Sent& s : toA_.Due(now)) a_->OnReceivePacket(s.bytes.data(), static_cast<int>(s.bytes.size()), now / 1000.0);
      if (done()) return true;
      clock_.Advance(std::chrono::microseconds(kStepUs));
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

}  // namespace

// Units packed by the packer come back whole through a receiving session
// after losing as many packets per FEC group as the group has FEC packets,
// and the receiver's RTP monitor reads the GCC element of every packet.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "video/SvcClientEngine/svc_rtp_packer.h"
#include "video/SvcClientEngine/vlx_fec_control.h"
#include "video/SvcClientEngine/tests/vlx_test_stream.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/common/vlx_app_message.h"
#include "video/rtpmonitor/vlx_rtp_monitor.h"
#include "video/rtp/rs_fec_fields.h"
#include "video/rtp/vlx_rtp_session.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The packets of one spatial layer as the packer handed them over, media and FEC kept apart so
// that losses can be applied to media alone.
struct Layer {
  std::vector<Bytes> media, fec;
};

class Collect : public IVlxRtpPackerSink {
 public:
  int OnRtpPacked(unsigned long, CVlxRtpPacket* packets, int count) override {
    // Media come first; a second call for the same layer carries FEC.
    const bool fec = count > 0 && (packets[0].get_payload_type() == 111);
    // Only a media set opens a new layer. An FEC set goes to the last one, so it must never be the
    // first call after the list was cleared.
    if (!fec) layers.emplace_back();
    for (int i = 0; i < count; ++i) {
      Bytes b(packets[i].get_buffer(), packets[i].get_buffer() + packets[i].get_packet_size());
      (fec ? layers.back().fec : layers.back().media).push_back(std::move(b));
    }
    return 0;
  }
  std::vector<Layer> layers;
};

class Units : public IVlxRTPSessionSink {
 public:
  void OnRTPReceivedIndication(CVlxRtpPacket& p) override {
    // Type 1 marks a unit that could not be completed; it is counted and kept out of the
    // comparison.
    if (p.get_packet_type() == 1) {
      ++incomplete;
      return;
    }
    units.emplace_back(p.get_payload_ptr(), p.get_payload_ptr() + p.get_payload_size());
  }
  std::vector<Bytes> units;
  int incomplete = 0;
};

// Stands in for the monitor's owner. Just the media callback does something: it counts the packets
// that the monitor passes on.
class Manager : public IVlxRtpMonitorManager {
 public:
  int AddRtpMonitor(unsigned int, IVlxRtpMonitor**) override { return 0; }
  int RemoveRtpMonitor(unsigned int) override { return 0; }
  int InputReceivedRtpData(IVlxRtpMonitor*, unsigned char*, int, unsigned long) override {
    ++media;
    return 0;
  }
  int GetRecvID() override { return 0; }
  int CreateAppPacket(unsigned int, unsigned char, unsigned char*, unsigned char*, int) override { return 0; }
  int media = 0;
};

// Leaves out, from each FEC group, as many of its media packets as it has
// FEC packets (at random), and sends the rest, FEC last.
std::vector<Bytes> Wire(const Layer& layer, std::mt19937& rng) {
  std::map<unsigned short, int> fecOf;  // first sequence of a group -> m
  std::map<unsigned short, int> kOf;
  for (const Bytes& f : layer.fec) {
    CVlxRtpPacket p(const_cast<unsigned char*>(f.data()), static_cast<int>(f.size()));
    // Each FEC packet of a group repeats the same base and counts, so the maps end up with one
    // entry per group.
    fecOf[rs_fec_fields::Base(p)] = rs_fec_fields::Count(p);
    // Used here as the number of media packets in the group, for example 60, and not as a bit
    // pattern.
    kOf[rs_fec_fields::Base(p)] = rs_fec_fields::Mask(p);
  }
  std::vector<bool> lost(layer.media.size(), false);
  for (auto [base, m] : fecOf) {
    std::vector<size_t> members;
    for (size_t i = 0; i < layer.media.size(); ++i) {
      const unsigned short seq = CVlxRtpPacket::get_sequence_number(const_cast<unsigned char*>(layer.media[i].data()));
      // The 16-bit difference keeps a group together across the wrap: with base 65530, sequence
      // number 4 has distance 10 and belongs to a group of 60.
      if (static_cast<unsigned short>(seq - base) < kOf[base]) members.push_back(i);
    }
    std::shuffle(members.begin(), members.end(), rng);
    // Drops m packets, the most that m Reed-Solomon packets can replace. One more would leave the
    // group beyond repair.
    for (int j = 0; j < m && j < static_cast<int>(members.size()); ++j) lost[members[static_cast<size_t>(j)]] = true;
  }
  std::vector<Bytes> out;
  for (size_t i = 0; i < layer.media.size(); ++i)
    if (!lost[i]) out.push_back(layer.media[i]);
  out.insert(out.end(), layer.fec.begin(), layer.fec.end());
  return out;
}

class PackerRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateVlxRTPSession(&rx_, &units_, kSsrc, 2);
    ASSERT_NE(rx_, nullptr);
    // These are the payload types that the packer writes for media and FEC; the session needs them
    // to tell the two apart.
    rx_->SetPayloadType(98, 111);
    monitor_.SetNotifier(nullptr);
  }
  void TearDown() override { DestroyVlxRTPSession(rx_); }

  void Receive(const std::vector<Bytes>& wire, unsigned long now) {
    for (const Bytes& b : wire) {
      // Both receivers take a pointer they may write through, so they get a copy and the collected
      // layer stays as it was packed.
      Bytes copy = b;
      rx_->InputReceivedData(copy.data(), static_cast<int>(copy.size()), now);
      monitor_.InputReceivedRtpData(copy.data(), static_cast<int>(copy.size()), now);
    }
  }

  static constexpr unsigned int kSsrc = 0x4321;
  Units units_;
  IVlxRTPSession* rx_ = nullptr;
  // The manager is declared before the monitor, and the collector before the packer, because the
  // later member holds the earlier one's address and must be destroyed first.
  Manager manager_;
  CVlxRtpMonitor monitor_{kSsrc, nullptr, &manager_};
  Collect collect_;
  CVlxRtpPacker packer_{kSsrc, &collect_};
  // A fixed seed gives the same losses in every run.
  std::mt19937 rng_{170};
};

TEST_F(PackerRoundTripTest, AnEncodedStreamSurvivesTheLossOfItsFecCount) {
  vlx_test::StreamOptions options;
  options.frames = 4;
  vlx_test::TestStream stream = vlx_test::MakeTestStream(options);
  ASSERT_TRUE(stream.ok);
  packer_.SetFecLevel(3);
  vlx_test::TraceLines trace;
  int fecPackets = 0, mediaPackets = 0;
  for (size_t f = 0; f < stream.frames.size(); ++f) {
    // The four frames get 1000, 1033, 1066 and 1099 ms.
    const unsigned long ts = 1000 + 33 * f;
    std::vector<Bytes> au = vlx_test::SplitUnits(stream.frames[f].accessUnit);
    ASSERT_FALSE(au.empty());
    for (size_t u = 0; u < au.size(); ++u)
      packer_.pack(ts, au[u].data(), static_cast<int>(au[u].size()), u + 1 == au.size());
    // Ends the frame and hands its packets to the collector, so the layers can be read only after
    // this call.
    ASSERT_EQ(packer_.OnFramePacked(ts), 0);
    for (Layer& layer : collect_.layers) {
      mediaPackets += static_cast<int>(layer.media.size());
      fecPackets += static_cast<int>(layer.fec.size());
      Receive(Wire(layer, rng_), ts);
    }
    // Otherwise the next frame would send these packets a second time.
    collect_.layers.clear();
    // Recovered units come after the others: compare the frame's units in
    // any order.
    std::vector<Bytes> got = units_.units;
    units_.units.clear();
    std::sort(got.begin(), got.end());
    std::sort(au.begin(), au.end());
    EXPECT_EQ(got, au) << "frame " << f;
  }
  // With no FEC packets Wire drops nothing, and the comparisons above would pass without any
  // recovery having taken place.
  EXPECT_GT(fecPackets, 0);
  EXPECT_EQ(units_.incomplete, 0);
  // Every packet's GCC element was read: no assertion from the monitor, and
  // its feedback echoes the last layer's time.
  for (auto& [level, line] : trace.Lines()) EXPECT_EQ(line.find("common/VlxRtpMonitor"), std::string::npos) << line;
  unsigned long ssrc = 0;
  unsigned char fci[16] = {};
  int fciLen = 0;
  ASSERT_EQ(monitor_.GetGCCFBInfo(ssrc, fci, fciLen, 2000), 0);
  CVlxFBMsgGCC msg;
  ASSERT_EQ(msg.Decode(fci, static_cast<unsigned long>(fciLen)), 0);
  // The time of the fourth frame: 1000 + 99 = 1099.
  EXPECT_EQ(msg.uiEchoSendTime, 1000u + 33 * 3);
  EXPECT_GT(manager_.media, 0);
  EXPECT_LT(manager_.media, mediaPackets);  // the lost ones never arrived
}

TEST_F(PackerRoundTripTest, AUnitOfThreeHundredKilobytesIsProtectedInGroupsAndRebuilt) {
  Bytes unit = {0, 0, 0, 1, 0x65};
  // Seeded pseudo-random content, so that a piece rebuilt wrongly or put in the wrong place shows
  // up in the comparison.
  std::mt19937 fill(7);
  while (unit.size() < 4 + 300000) unit.push_back(static_cast<unsigned char>(fill()));
  packer_.SetFecLevel(3);
  packer_.pack(5000, unit.data(), static_cast<int>(unit.size()), true);
  ASSERT_EQ(packer_.OnFramePacked(5000), 0);
  ASSERT_EQ(collect_.layers.size(), 1u);
  const Layer& layer = collect_.layers[0];
  // 300,000 octets after the start code, in pieces of 1000.
  ASSERT_EQ(layer.media.size(), 300u);
  // Five groups of 60, each with the table's count for 60.
  std::map<unsigned short, int> groups;
  for (const Bytes& f : layer.fec) {
    CVlxRtpPacket p(const_cast<unsigned char*>(f.data()), static_cast<int>(f.size()));
    EXPECT_EQ(rs_fec_fields::Mask(p), 60);
    groups[rs_fec_fields::Base(p)] = rs_fec_fields::Count(p);
  }
  // Keyed by base sequence number, so five entries mean five separate groups, and 5 times 60
  // covers all 300 packets.
  EXPECT_EQ(groups.size(), 5u);
  for (auto [base, m] : groups) EXPECT_EQ(m, CVlxFecControl::FecCount(0, 3, 60));
  Receive(Wire(layer, rng_), 5000);
  // Every group has lost packets, so the unit arrives whole only if all five groups were repaired.
  ASSERT_EQ(units_.units.size(), 1u);
  EXPECT_EQ(units_.units[0], unit);
}

}  // namespace

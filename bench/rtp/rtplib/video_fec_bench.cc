// Packets per second through the FEC receiver and through the H.264
// depacketiser, for frames of 100 packets.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "rtp/platform/rtp_config.h"
#include "rtp/rtplib/rtp_session_fec.h"

namespace {

// Replays prepared packets into a receiving session, either through its FEC stage or straight into
// its depacketiser. Raw packets come from a sending session, whose output this sink copies into
// sent, or are built by hand; Parse turns them into RtpData and Feed repeats them with advancing
// timestamps and sequence numbers. The receiver's own sink counts the finished frames, which each
// benchmark reports as a counter.
class Sink : public IMmRtpSessionSinkPlc {
 public:
  int OnRtcpSendIndicate(unsigned char*, int, _rtcp_type_t, unsigned int) override { return 0; }
  int OnRTPFrameSendIndicate(CRTPPacket&) override { return 0; }
  int OnRTPFrameRecvIndicate(CRTPPacket& p, int) override {
    benchmark::DoNotOptimize(p.get_buffer());
    ++frames;
    return 0;
  }
  int OnNetStatusIndicate(NetStatusInfo*, unsigned int) override { return 0; }
  int OnRTPFrameSendIndicate(CRTPPacket& p, unsigned char) override {
    sent.emplace_back(p.get_buffer(), p.get_buffer() + p.get_packet_size());
    return 0;
  }
  std::vector<std::vector<unsigned char>> sent;
  long frames = 0;
};

// A received packet as the RTP processor hands it on, over its own bytes.
struct Packet {
  std::vector<unsigned char> bytes;
  unsigned char ext[4] = {};
  RtpData d;
};

std::vector<std::unique_ptr<Packet>> Parse(const std::vector<std::vector<unsigned char>>& raw) {
  std::vector<std::unique_ptr<Packet>> out;
  for (const auto& b : raw) {
    auto p = std::make_unique<Packet>();
    p->bytes = b;
    CRTPPacket rtp(p->bytes.data(), static_cast<int>(p->bytes.size()));
    // Goes in as the room in ext.
    int length = 4;
    const bool hasExt = rtp.get_extension(0, p->ext, &length) == 1;
    p->d.m_payload_type = static_cast<uint8_t>(rtp.get_payload_type());
    p->d.m_marker = rtp.get_marker_flag();
    p->d.m_ssrc = rtp.get_sync_source();
    p->d.m_sequence = rtp.get_sequence_number();
    p->d.m_timestamp = rtp.get_timestamp();
    p->d.m_extension = hasExt ? p->ext : nullptr;
    p->d.m_ext_length = hasExt ? static_cast<uint16_t>(length) : 0;
    // Taken from the Packet's own bytes rather than from rtp, which is gone at the end of this
    // pass.
    p->d.m_payload = p->bytes.data() + rtp.get_header_size();
    p->d.m_payload_size = static_cast<uint32_t>(rtp.get_payload_size());
    out.push_back(std::move(p));
  }
  return out;
}

struct Setup {
  Setup() {
    CRTPConfig::getInstance("/nonexistent/RtpConfig.ini");
    CRTPSession::SetManualProcessingForTesting(true);
    // Created after the configuration and the manual mode are in place; BM_FecReceiver relies on
    // the same order for its sender, made after Setup.
    receiver = std::make_unique<CRtpSessionFec>(&sink, 1, 0x2000, false, 0, false);
    receiver->SetReady();
  }
  Sink sink;
  std::unique_ptr<CRtpSessionFec> receiver;
};

void Feed(benchmark::State& state, std::vector<std::unique_ptr<Packet>>& packets,
          IRtpProcExt& target, uint32_t frameStep, uint16_t seqStep) {
  uint32_t ts = 0;
  uint16_t seq = 0;
  long count = 0;
  for (auto _ : state) {
    for (auto& p : packets) {
      // A copy is shifted and handed over, so the stored packet keeps its first numbers and the
      // offsets do not pile up from round to round. The payload bytes themselves are shared by all
      // rounds.
      RtpData d = p->d;
      d.m_timestamp += ts;
      d.m_sequence = static_cast<uint16_t>(d.m_sequence + seq);
      target.onDataReceived(d);
    }
    ts += frameStep;
    // Wraps at 65536, as RTP sequence numbers do.
    seq = static_cast<uint16_t>(seq + seqStep);
    count += static_cast<long>(packets.size());
  }
  state.SetItemsProcessed(count);
}

// Ten NAL units of 11000 bytes: ten fragments each, FEC in pairs.
void BM_FecReceiver(benchmark::State& state) {
  Setup s;
  // Separate from the receiver's sink and declared outside the block, so the sent packets outlive
  // the sender and its traffic does not touch the frame count.
  Sink out;
  {
    CRtpSessionFec sender(&out, 1, 0x1000, false, 0, false);
    std::vector<unsigned char> data(110000, 0x41);
    std::vector<uint32_t> lengths(10, 11000);
    unsigned char ext[4] = {0x45, 0x03, 0, 0};
    SliceInformation info;
    // info holds bare pointers, so data and lengths must stay alive until PackData returns. The
    // ten lengths of 11000 add up to the 110000 bytes of data.
    info.data = data.data();
    info.nal_count = 10;
    info.nal_lengths = lengths.data();
    info.fec_type = 32;
    info.slice_count = 10;
    info.frame_index = 0;
    info.nri = 3;
    info.nal_type = 1;
    sender.PackData(info, 0xABCD, 96, ext, 4, 0);
  }
  // The second packet of every pair lost, so half the data is rebuilt.
  std::vector<std::vector<unsigned char>> kept;
  int position = 0;
  for (const auto& p : out.sent) {
    // The mask removes the marker bit from the payload type. Packets of type 110 are all kept, and
    // the short circuit leaves them uncounted; of the others, positions 0, 2, 4 stay and 1, 3, 5
    // are dropped.
    if ((p[1] & 0x7F) != 110 && (position++ % 2) == 1) continue;
    kept.push_back(p);
  }
  auto packets = Parse(kept);
  // position counts the dropped packets too, so each round moves the sequence numbers on by the
  // full run and not just by what was kept.
  Feed(state, packets, *s.receiver->GetExtension()->fec(), 5,
       static_cast<uint16_t>(position));
  state.counters["frames"] = static_cast<double>(s.sink.frames);
}
BENCHMARK(BM_FecReceiver);

// One NAL unit in 100 FU-A fragments of 1000 bytes.
void BM_Depacketiser(benchmark::State& state) {
  Setup s;
  std::vector<std::vector<unsigned char>> raw;
  for (int i = 0; i < 100; ++i) {
    // 12 bytes of fixed header, then two FU bytes and 1000 bytes of data.
    CRTPPacket p(12 + 1002);
    p.set_payload_type(96);
    p.set_sequence_number(static_cast<unsigned short>(i));
    p.set_timestamp(0);
    p.set_sync_source(0xABCD);
    p.set_marker_flag(i == 99);
    unsigned char* payload = p.get_payload_ptr();
    std::memset(payload, 0x5A, 1002);
    // The FU indicator: NRI 3 and type 28, FU-A. It replaces the first filler byte, so it has to
    // follow the memset.
    payload[0] = 0x7C;
    // The FU header: start bit, end bit and NAL type 5. Fragment 0 gets 0x85, fragments 1 to 98
    // get 0x05 and fragment 99 gets 0x45.
    payload[1] = static_cast<unsigned char>((i == 0 ? 0x80 : 0) | (i == 99 ? 0x40 : 0) | 5);
    p.set_payload_size(1002);
    raw.emplace_back(p.get_buffer(), p.get_buffer() + p.get_packet_size());
  }
  auto packets = Parse(raw);
  // Enters at the extension itself and not at its fec(), so the FEC entry point is bypassed. The
  // step of 100 matches the 100 fragments, which keeps the numbering continuous from one round to
  // the next.
  Feed(state, packets, *s.receiver->GetExtension(), 3000, 100);
  state.counters["frames"] = static_cast<double>(s.sink.frames);
}
BENCHMARK(BM_Depacketiser);

}  // namespace

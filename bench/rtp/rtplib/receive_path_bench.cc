// The receive path of a session per packet: validation, the sequence check
// and the jitter-buffer insert; and the same with delivery to the sink.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "rtp/platform/rtp_config.h"
#include "rtp/rtplib/rtcp_processor.h"
#include "rtp/rtplib/rtp_session.h"

namespace {

// Pushes one RTP packet, restamped for each iteration, through a session that the benchmark steps
// by hand. Bench sets up the session with this sink, Stamp makes the packet look new, and
// InputReceivedRtpData takes it in. BM_ReceivePath empties the jitter buffer off the clock through
// Drain, while BM_ReceiveAndDeliver times a do_process call after each packet. The sink discards
// what it is given.
class NullSink : public IMMRTPSessionSink {
 public:
  int OnRtcpSendIndicate(unsigned char*, int, _rtcp_type_t, unsigned int) override { return 0; }
  int OnRTPFrameSendIndicate(CRTPPacket&) override { return 0; }
  int OnRTPFrameRecvIndicate(CRTPPacket& p, int) override {
    benchmark::DoNotOptimize(p.get_buffer());
    return 0;
  }
  int OnNetStatusIndicate(NetStatusInfo*, unsigned int) override { return 0; }
};

// A 1000-byte payload with the fragment extension (one fragment a frame).
std::vector<unsigned char> Packet() {
  std::vector<unsigned char> p(12 + 8 + 1000, 0x5A);
  // A 12-byte RTP header, then 8 bytes of extension. 0x90 is version 2 with the extension bit, 96
  // the payload type, and the SSRC is 0xABCD, which Drain must ask for. The extension length of 1
  // means one 32-bit word.
  const unsigned char header[20] = {0x90, 96, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD,
                                    0,    0,  0, 1, 0xAA, 0xBB, 0, 1};
  std::memcpy(p.data(), header, sizeof header);
  return p;
}

void Stamp(std::vector<unsigned char>& p, unsigned n) {
  // Sequence number and timestamp are written in network byte order. For n = 300 the sequence
  // bytes are 01 2C and the timestamp 9900 gives 00 00 26 AC. The sequence keeps the low 16 bits,
  // so it returns to 0 at n = 65536.
  p[2] = static_cast<unsigned char>(n >> 8);
  p[3] = static_cast<unsigned char>(n);
  const unsigned ts = n * 33;
  p[4] = static_cast<unsigned char>(ts >> 24);
  p[5] = static_cast<unsigned char>(ts >> 16);
  p[6] = static_cast<unsigned char>(ts >> 8);
  p[7] = static_cast<unsigned char>(ts);
}

void Drain(CRTPSession& s) {
  CRTPProcessor* rtp = s.GetSessionData().rtp_processor;
  while (rtp->GetJitterBuffer().get_count(0xABCD) != 0) rtp->do_process();
}

// A ready session whose processors the benchmark steps itself.
struct Bench {
  Bench() {
    CRTPConfig::getInstance("/nonexistent/RtpConfig.ini");
    // Set before the session is constructed, so that it is already in force when the session sets
    // itself up.
    CRTPSession::SetManualProcessingForTesting(true);
    session = std::make_unique<CRTPSession>(&sink, 1, 0x1000, false, 0, false);
    session->SetReady();
  }
  // The session keeps using this address, so the sink is declared first and destroyed last.
  NullSink sink;
  std::unique_ptr<CRTPSession> session;
  std::vector<unsigned char> packet = Packet();
};

void BM_ReceivePath(benchmark::State& state) {
  Bench b;
  CRTPSession& session = *b.session;
  std::vector<unsigned char>& p = b.packet;
  unsigned n = 0;
  for (auto _ : state) {
    Stamp(p, n);
    session.InputReceivedRtpData(p.data(), static_cast<unsigned>(p.size()), 0);
    // Emptying after every 64 packets keeps the buffer small however many iterations run; the
    // pause leaves delivery out of the figure.
    if (++n % 64 == 0) {
      state.PauseTiming();
      Drain(session);
      state.ResumeTiming();
    }
  }
  // Up to 63 packets may remain from the last incomplete group.
  Drain(session);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ReceivePath);

void BM_ReceiveAndDeliver(benchmark::State& state) {
  Bench b;
  CRTPSession& session = *b.session;
  std::vector<unsigned char>& p = b.packet;
  unsigned n = 0;
  for (auto _ : state) {
    Stamp(p, n++);
    session.InputReceivedRtpData(p.data(), static_cast<unsigned>(p.size()), 0);
    session.GetSessionData().rtp_processor->do_process();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ReceiveAndDeliver);

}  // namespace

// A session's receive paths with random packets on a ManualClock. Byte 0:
// bit 7 MCS mode, bit 6 the FEC-capable session (depacketiser and FEC
// routing), bits 0-2 the timestamp increment. Then records of [op][length,
// 2 bytes big-endian][bytes]; op 0 RTP, 1 RTCP, 2 move the clock by length
// ms, 3 step both processors.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "rtp/platform/rtp_config.h"
#include "rtp/rtplib/memutil.h"
#include "rtp/rtplib/rtcp_processor.h"
#include "rtp/rtplib/rtp_session.h"
#include "rtp/rtplib/rtp_session_fec.h"
#include "rtp/rtplib/rtp_source.h"

namespace {

class NullSink : public IMmRtpSessionSinkPlc {
 public:
  int OnRTPFrameSendIndicate(CRTPPacket&, unsigned char) override { return 0; }
  int OnRtcpSendIndicate(unsigned char*, int, _rtcp_type_t, unsigned int) override { return 0; }
  int OnRTPFrameSendIndicate(CRTPPacket&) override { return 0; }
  int OnRTPFrameRecvIndicate(CRTPPacket& p, int) override {
    // 12 bytes is the fixed RTP header, the least a delivered packet can have.
    if (p.get_packet_size() < 12) __builtin_trap();
    return 0;
  }
  int OnNetStatusIndicate(NetStatusInfo*, unsigned int) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  static platform::ManualClock clock;
  // The initialiser runs on the first input only, ahead of the first session. The clock is static
  // as well, since its address is handed over here and later inputs go on using it.
  static bool once = [] {
    platform::SetProcessClock(&clock);
    CRTPConfig::getInstance("/nonexistent/RtpConfig.ini");
    CRTPSession::SetManualProcessingForTesting(true);
    CRTCPProcessor::SetStepPauseForTesting(0);
    return true;
  }();
  (void)once;
  // Unlike the setup above, the seed is set again for every input.
  CRTPSource::seed_for_testing(1);
  NullSink sink;
  {
    // An empty input is let through: it gives a plain session with both settings off, and the
    // record loop is not entered.
    const bool mcs = size > 0 && (data[0] & 0x80) != 0;
    const unsigned increment = size > 0 ? data[0] & 0x07 : 0;
    std::unique_ptr<CRtpSessionFec> fec;
    std::unique_ptr<CRTPSession> plain;
    if (size > 0 && (data[0] & 0x40) != 0) {
      fec = std::make_unique<CRtpSessionFec>(&sink, 1, 0x1000, mcs, increment, false);
    } else {
      plain = std::make_unique<CRTPSession>(&sink, 1, 0x1000, mcs, increment, false);
    }
    // Just one of the two pointers is set. Received data enters through entry, so the FEC session
    // sees it first, while session is the CRTPSession whose processors op 3 steps.
    IMMRTPSession& entry = fec ? static_cast<IMMRTPSession&>(*fec) : *plain;
    CRTPSession& session = fec ? fec->GetSession() : *plain;
    entry.SetReady();
    size_t pos = 1;
    while (pos + 3 <= size) {
      const int op = data[pos] & 3;
      // Bytes 0x01, 0x2C give 300. Ops 2 and 3 continue right after these three bytes, so their
      // length never skips input.
      const size_t len = static_cast<size_t>(data[pos + 1]) << 8 | data[pos + 2];
      pos += 3;
      if (op == 2) {
        clock.Advance(std::chrono::milliseconds(len));
        continue;
      }
      if (op == 3) {
        session.GetSessionData().rtp_processor->do_process();
        session.GetSessionData().rtcp_processor->do_process();
        continue;
      }
      // A length beyond the input is cut to what is left: a record that claims 300 bytes with 10
      // remaining delivers 10.
      const size_t n = len < size - pos ? len : size - pos;
      // An exact-size copy, so any read past the end is caught.
      std::vector<unsigned char> bytes(data + pos, data + pos + n);
      pos += n;
      if (op == 0) {
        entry.InputReceivedRtpData(bytes.data(), static_cast<unsigned>(n), 0);
      } else {
        entry.InputReceivedRtcpData(bytes.data(), static_cast<unsigned>(n));
      }
    }
  }
  // Checked only after the block above has destroyed the session; a block still in use here has
  // leaked, and the count would carry over into the next input.
  if (memutil::get_instance()->blocks_in_use() != 0) __builtin_trap();
  return 0;
}

// A received stream into the SVC RTP session: InputReceivedData and
// ForceHandover on random packets of the media and FEC payload types. The
// input is a run of records: length, flags, then that many packet bytes.
// flags bit 0: FEC payload type (else media); bit 1: force the packet's
// time stamp out afterwards; bit 2: keep the version bits as given; bits
// 4-7: how far the clock moves first, in 400 ms steps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "video/rtp/mm_rtp_session_svc.h"

namespace {

class CheckingSink : public IVlxRTPSessionSink {
 public:
  void OnRTPReceivedIndication(CVlxRtpPacket& p) override {
    if (p.get_payload_size() < 0 || p.get_packet_size() > p.get_buffer_size()) abort();
    if (p.get_packet_size() != p.get_header_size() + p.get_payload_size()) abort();
    const unsigned char* b = p.get_payload_ptr();
    if (p.get_payload_size() >= 4 && (b[0] != 0 || b[1] != 0 || b[2] != 0 || b[3] != 1)) abort();
    volatile unsigned char sum = 0;
    for (int i = 0; i < p.get_payload_size(); ++i) sum = sum + b[i];
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  CheckingSink sink;
  CMMRTPSession4SVC session(&sink, 0x01020304);
  session.SetFecType(data[0] & 1);
  unsigned long now = 1000;
  size_t at = 1;
  while (at + 2 <= size) {
    const size_t len = data[at];
    const uint8_t flags = data[at + 1];
    at += 2;
    if (at + len > size) break;
    std::vector<unsigned char> packet(data + at, data + at + len);  // exact size
    at += len;
    if (packet.size() >= 2) {
      if (!(flags & 4)) packet[0] = static_cast<unsigned char>(0x80 | (packet[0] & 0x3F));
      packet[1] = static_cast<unsigned char>((packet[1] & 0x80) | ((flags & 1) ? 111 : 98));
    }
    now += 400ul * (flags >> 4);
    const int rv = session.InputReceivedData(packet.empty() ? nullptr : packet.data(), static_cast<int>(len), now);
    if (rv < -1 || rv > 1) abort();
    if ((flags & 2) && packet.size() >= 12) {
      const unsigned long ts = CVlxRtpPacket::get_timestamp(packet.data());
      // A unit whose forced hand-over gives nothing (a start fragment
      // without bytes) still counts, so both calls may answer 0.
      for (int i = 0; i < 2; ++i) {
        const int forced = session.ForceHandover(ts);
        if (forced != 0 && forced != 1) abort();
      }
    }
  }
  return 0;
}

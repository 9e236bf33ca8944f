// Writes the monitor fuzz target's seed corpus with our own writers: RTP
// packets from the RTP library's packet class, their elements from the
// element classes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/video/rtpmonitor/vlx_rtp_monitor_fuzz_input.h"
#include "video/common/rtp_extend.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace {

using namespace vlx_monitor_fuzz;

class Seed {
 public:
  explicit Seed(unsigned char switches) { m_bytes.push_back(switches); }
  void Add(unsigned char source) { m_bytes.insert(m_bytes.end(), {kAdd, source}); }
  void Remove(unsigned char source) { m_bytes.insert(m_bytes.end(), {kRemove, source}); }
  // A video (96) or FEC (110, 111) packet with a GCC element and, for FEC,
  // an FEC-for-FEC element.
  void Packet(unsigned char source, unsigned char step, unsigned char type, unsigned short seq, unsigned long sendTime,
              unsigned char fecLevel = 0) {
    CVlxRtpPacket p(1300);
    p.set_payload_type(type);
    p.set_sequence_number(seq);
    p.set_timestamp(static_cast<unsigned int>(sendTime * 90));
    p.set_sync_source(source + 1u);
    p.set_payload_size(40);
    std::memset(p.get_payload_ptr(), 0x5A, 40);
    unsigned char gcc[CRtpOneByteHeaderExtend_GCC::kSize];
    CRtpOneByteHeaderExtend_GCC::Init(gcc);
    CRtpOneByteHeaderExtend_GCC::SetSequence(gcc, seq);
    CRtpOneByteHeaderExtend_GCC::SetTimestamp(gcc, sendTime);
    CRtpOneByteHeaderExtend_GCC::SetRTT(gcc, 120);
    p.add_onebyte_extension_element(2, gcc, sizeof(gcc));
    if (type == 110 || type == 111) {
      unsigned char level[CRtpOneByteHeaderExtend_FECForFEC::kSize];
      CRtpOneByteHeaderExtend_FECForFEC::Init(level);
      CRtpOneByteHeaderExtend_FECForFEC::SetFecLevel(level, fecLevel);
      p.add_onebyte_extension_element(4, level, sizeof(level));
    }
    const int size = p.get_packet_size();
    m_bytes.insert(m_bytes.end(), {static_cast<unsigned char>(kPacket | (seq & 1)), source, step,
                                   static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)});
    m_bytes.insert(m_bytes.end(), p.get_buffer(), p.get_buffer() + size);
  }
  void Save(const std::string& dir, const char* name) const {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(m_bytes.data(), 1, m_bytes.size(), f);
    std::fclose(f);
  }

 private:
  std::vector<unsigned char> m_bytes;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  {
    // Two sources, 50 ms apart, long enough for several feedback passes.
    Seed s(2);
    s.Add(0);
    s.Add(1);
    for (unsigned short i = 0; i < 24; ++i) s.Packet(static_cast<unsigned char>(i & 1), 50, 96, i, 1000 + 50 * i);
    s.Save(dir, "two_sources");
  }
  {
    // FEC of levels 1, 3 and 9 among video packets, then the source goes.
    Seed s(2);
    s.Add(2);
    for (unsigned short i = 0; i < 12; ++i)
      s.Packet(2, 120, i % 3 == 0 ? 111 : 96, i, 2000 + 120 * i, static_cast<unsigned char>(i % 9 == 0 ? 9 : i % 4));
    s.Remove(2);
    s.Packet(2, 10, 96, 12, 4000);
    s.Save(dir, "fec_levels");
  }
  {
    // Receiver reports on, feedback off, across a sequence wrap.
    Seed s(1);
    s.Add(3);
    for (unsigned short i = 0; i < 10; ++i)
      s.Packet(3, 255, 96, static_cast<unsigned short>(65530 + i), 3000 + 255 * i);
    s.Save(dir, "reports");
  }
  return 0;
}

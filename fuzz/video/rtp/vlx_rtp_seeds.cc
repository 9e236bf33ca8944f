// Writes the video RTP fuzz target's seed corpus with the library's own
// packet writers.
#include <cstdio>
#include <cstring>
#include <string>

#include "video/rtp/rtp_fec_packet.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace {

void Save(const std::string& dir, const char* name, const CVlxRtpPacket& p) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(p.get_buffer(), 1, static_cast<size_t>(p.get_packet_size()), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];

  CVlxRtpPacket plain(1300);
  plain.set_payload_type(96);
  plain.set_sequence_number(7);
  plain.set_timestamp(90 * 40);
  plain.set_sync_source(0x01020304);
  std::memset(plain.get_payload_ptr(), 0x41, 30);
  plain.set_payload_size(30);
  Save(dir, "plain", plain);

  CVlxRtpPacket ext(plain);
  unsigned char a[3] = {0x11, 0xAA, 0xBB}, b[2] = {0x20, 0xCC}, c[5] = {0x33, 1, 2, 3, 4};
  ext.add_onebyte_extension_element(1, a, 3);
  ext.add_onebyte_extension_element(2, b, 2);
  ext.set_contrib_source(0, 0x0A0B0C0D);
  ext.add_onebyte_extension_element(3, c, 5);
  Save(dir, "elements", ext);

  CVlxRtpPacket padded(plain);
  padded.set_pad_flag(true);
  padded.get_payload_ptr()[29] = 4;
  Save(dir, "padded", padded);

  CRTPFECPacket fec(1300);
  fec.set_payload_type(111);
  fec.set_marker_flag(true);
  fec.set_payload_size(12 + 20);
  fec.set_fec_sequence_number_base(1000);
  fec.set_fec_mask(0xC40000);
  fec.set_fec_recover_length(20);
  Save(dir, "xor_fec", fec);

  CRTPRSPacket rs(1300);
  rs.set_payload_type(111);
  rs.set_payload_size(8 + 30);
  rs.set_rs_sequence_number_base(500);
  rs.set_rs_count(2);
  rs.set_rs_mask(5);
  Save(dir, "rs_fec", rs);
  return 0;
}

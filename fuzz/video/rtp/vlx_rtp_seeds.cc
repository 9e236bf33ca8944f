// Writes the video RTP fuzz target's seed corpus with the library's own
// packet writers.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "video/rtp/rtp_fec_packet.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace {

void Save(const std::string& dir, const char* name, const CVlxRtpPacket& p) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(p.get_buffer(), 1, static_cast<size_t>(p.get_packet_size()), f);
  std::fclose(f);
}

// Records for the session target: length, flags, packet bytes.
void Append(std::vector<unsigned char>& out, const CVlxRtpPacket& p, unsigned char flags) {
  out.push_back(static_cast<unsigned char>(p.get_packet_size()));
  out.push_back(flags);
  out.insert(out.end(), p.get_buffer(), p.get_buffer() + p.get_packet_size());
}

void AppendMedia(std::vector<unsigned char>& out, unsigned short seq, unsigned int ts,
                 const std::vector<unsigned char>& payload, unsigned char flags) {
  CVlxRtpPacket p(1300);
  p.set_payload_type(98);
  p.set_sequence_number(seq);
  p.set_timestamp(ts);
  std::memcpy(p.get_payload_ptr(), payload.data(), payload.size());
  p.set_payload_size(static_cast<int>(payload.size()));
  Append(out, p, flags);
}

void Streams(const std::string& dir) {
  std::vector<unsigned char> stream = {1};
  AppendMedia(stream, 1, 3000, {0x65, 0x88, 0x84}, 0);
  AppendMedia(stream, 2, 3000, {0x78, 0x00, 0x02, 0x67, 0x42, 0x00, 0x03, 0x68, 0xCE, 0x3C}, 0);
  std::vector<unsigned char> frag(40, 0x55);
  frag[0] = 0x7C;
  frag[1] = 0x85;
  AppendMedia(stream, 3, 6000, frag, 0);
  frag[1] = 0x45;
  AppendMedia(stream, 5, 6000, frag, 0x02);
  frag[1] = 0x05;
  AppendMedia(stream, 4, 6000, frag, 0);
  CVlxRtpPacket fec(1300);
  fec.set_sequence_number(9);
  fec.set_timestamp(6000);
  fec.set_payload_size(28);
  Append(stream, fec, 0x01);
  AppendMedia(stream, 6, 9000, {0x41, 0x01}, 0xF0);
  FILE* f = std::fopen((dir + "/stream").c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(stream.data(), 1, stream.size(), f);
  std::fclose(f);
}

void Packets(const std::string& dir);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  if (dir.find("vlx_rtp_session_fuzz") != std::string::npos) {
    Streams(dir);
    return 0;
  }
  Packets(dir);
  return 0;
}

namespace {

void Packets(const std::string& dir) {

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
}

}  // namespace

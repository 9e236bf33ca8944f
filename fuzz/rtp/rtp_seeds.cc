// Writes the RTP fuzz targets' seed corpora with our own writers; the
// target is told by the corpus folder's name.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rtp/platform/rtp_util_functions.h"
#include "rtp/rtplib/rtp_packet.h"

namespace {

void Save(const std::string& dir, const char* name, const void* p, size_t n) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(p, 1, n, f);
  std::fclose(f);
}
void SaveText(const std::string& dir, const char* name, const std::string& text) {
  Save(dir, name, text.data(), text.size());
}

void Packets(const std::string& dir) {
  CRTPPacket plain(1248);
  plain.set_payload_type(96);
  plain.set_sequence_number(0x1234);
  plain.set_timestamp(160);
  plain.set_sync_source(0x01020304);
  std::memset(plain.get_payload_ptr(), 0x55, 20);
  plain.set_payload_size(20);
  Save(dir, "plain", plain.get_buffer(), static_cast<size_t>(plain.get_packet_size()));

  CRTPPacket full(1248);
  full.set_contrib_source(0, 0x0A0A0A0A);
  full.set_contrib_source(1, 0x0B0B0B0B);
  const unsigned char ext[4] = {0, 1, 2, 3};
  full.set_extension(0, ext, 4);
  full.set_marker_flag(true);
  full.set_payload_type(127);
  std::memset(full.get_payload_ptr(), 0x66, 8);
  full.get_payload_ptr()[7] = 4;  // padding count
  full.get_buffer()[0] |= 0x20;
  full.set_payload_size(8);
  Save(dir, "csrc_extension_padding", full.get_buffer(),
       static_cast<size_t>(full.get_packet_size()));

  // A receiver report and a source description in one compound.
  const unsigned char rtcp[] = {0x81, 201, 0, 7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3,
                                0,    0,   0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7,
                                0x81, 202, 0, 2, 0, 0, 0, 1, 1, 1, 'a', 0};
  Save(dir, "rtcp_compound", rtcp, sizeof rtcp);
}

void Configs(const std::string& dir) {
  SaveText(dir, "rtp_config", "  MaxLostRate 0.2 # comment\nTraceLevel\nMinRtcpInterval\t5\n");
  SaveText(dir, "trace_section",
           "# settings\n[Other]\nEnable = FALSE\n[ Trace ]\nEnable = \"TRUE\"\n"
           "FlushPerLines = '4'\n[Next]\nEnable = no\n");
}

void Base64(const std::string& dir) {
  const char* texts[] = {"f", "foobar", "\x00\x01\x02\xff"};
  int i = 0;
  for (const char* t : texts) {
    const int len = i == 2 ? 4 : static_cast<int>(std::strlen(t));
    const auto* in = reinterpret_cast<const unsigned char*>(t);
    std::vector<char> out(static_cast<size_t>(xbase64_calc_encode_buf_size(in, len)) + 1);
    out[0] = static_cast<char>(i);  // how short the output falls
    const int n = xbase64_encode(in, len, out.data() + 1, static_cast<int>(out.size()) - 1);
    const std::string name = "base64_" + std::to_string(i++);
    Save(dir, name.c_str(), out.data(), static_cast<size_t>(n) + 1);
  }
}

void Xml(const std::string& dir) {
  SaveText(dir, "tags", std::string(1, 32) + "<a>  value </a><Value>12</Value><port>8080</port>");
  SaveText(dir, "unclosed", std::string(1, 3) + "<a>text");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  if (dir.find("rtp_packet_fuzz") != std::string::npos) Packets(dir);
  if (dir.find("rtp_config_fuzz") != std::string::npos) Configs(dir);
  if (dir.find("rtp_base64_fuzz") != std::string::npos) Base64(dir);
  if (dir.find("rtp_xml_fuzz") != std::string::npos) Xml(dir);
  return 0;
}

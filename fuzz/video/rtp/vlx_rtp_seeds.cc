// Writes the video RTP fuzz target's seed corpus with the library's own
// packet writers.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "video/rtp/mm_rtp_session_svc.h"
#include "video/rtp/rtp_fec_packet.h"
#include "video/rtp/vlx_rtcp_stack.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace {

void Save(const std::string& dir, const char* name, const CVlxRtpPacket& p) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  // Writes the packet's size, not the larger capacity of its buffer.
  std::fwrite(p.get_buffer(), 1, static_cast<size_t>(p.get_packet_size()), f);
  std::fclose(f);
}

// Records for the session target: length, flags, packet bytes.
void Append(std::vector<unsigned char>& out, const CVlxRtpPacket& p, unsigned char flags) {
  // The length has one octet, so a packet must not exceed 255 bytes, or the session target would
  // split the records wrongly.
  out.push_back(static_cast<unsigned char>(p.get_packet_size()));
  out.push_back(flags);
  out.insert(out.end(), p.get_buffer(), p.get_buffer() + p.get_packet_size());
}

void AppendMedia(std::vector<unsigned char>& out, unsigned short seq, unsigned int ts,
                 const std::vector<unsigned char>& payload, unsigned char flags) {
  // The payload is copied in before its size is set, so it must fit the 1300-byte capacity. The
  // size set afterwards decides how much Append takes.
  CVlxRtpPacket p(1300);
  p.set_payload_type(98);
  p.set_sequence_number(seq);
  p.set_timestamp(ts);
  std::memcpy(p.get_payload_ptr(), payload.data(), payload.size());
  p.set_payload_size(static_cast<int>(payload.size()));
  Append(out, p, flags);
}

void Streams(const std::string& dir) {
  // The session target takes the FEC type from the lowest bit of this first octet.
  std::vector<unsigned char> stream = {1};
  AppendMedia(stream, 1, 3000, {0x65, 0x88, 0x84}, 0);
  // 0x78 is NAL type 24, an aggregation packet: size 0x0002 with 67 42, then size 0x0003 with 68
  // CE 3C.
  AppendMedia(stream, 2, 3000, {0x78, 0x00, 0x02, 0x67, 0x42, 0x00, 0x03, 0x68, 0xCE, 0x3C}, 0);
  std::vector<unsigned char> frag(40, 0x55);
  // 0x7C is NAL type 28, a fragment. The next octet carries start and end bits above the original
  // type 5: 0x85 starts the unit, 0x45 ends it and 0x05 is in the middle.
  frag[0] = 0x7C;
  frag[1] = 0x85;
  AppendMedia(stream, 3, 6000, frag, 0);
  frag[1] = 0x45;
  // The end fragment, number 5, comes before number 4, and flag 0x02 forces time stamp 6000 out
  // while 4 is still absent. Number 4 then arrives late.
  AppendMedia(stream, 5, 6000, frag, 0x02);
  frag[1] = 0x05;
  AppendMedia(stream, 4, 6000, frag, 0);
  CVlxRtpPacket fec(1300);
  fec.set_sequence_number(9);
  fec.set_timestamp(6000);
  fec.set_payload_size(28);
  // No payload type is set above because the target writes 111 over it when flag bit 0 is set.
  Append(stream, fec, 0x01);
  // The high four bits move the clock before the packet goes in: 15 * 400 = 6000 ms.
  AppendMedia(stream, 6, 9000, {0x41, 0x01}, 0xF0);
  FILE* f = std::fopen((dir + "/stream").c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(stream.data(), 1, stream.size(), f);
  std::fclose(f);
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Streams from the send half: groups of four media packets with their FEC,
// the second packet of each group lost, in the order sent.
void SentStream(const std::string& dir, unsigned long fecType) {
  // Only packets are built with this session and none are fed to it, so it gets no sink.
  CMMRTPSession4SVC sender(nullptr, 0x01020304);
  sender.SetFecType(fecType);
  std::vector<unsigned char> stream = {static_cast<unsigned char>(fecType)};
  for (int g = 0; g < 3; ++g) {
    CVlxRtpPacket media[4] = {CVlxRtpPacket(300), CVlxRtpPacket(300), CVlxRtpPacket(300), CVlxRtpPacket(300)};
    // The unit is 60, 90 and then 120 bytes long. The single packets below take 40 and 50 bytes,
    // which fit even the shortest.
    std::vector<unsigned char> nal(60 + 30 * g, static_cast<unsigned char>(g));
    nal[0] = 0x41;
    sender.CreateSinglePacket(3000u * g, 40, nal.data(), &media[0]);
    sender.CreateSinglePacket(3000u * g, 50, nal.data(), &media[1]);
    // Splits the whole unit over two fragments, media[2] and media[3].
    sender.CreateFuaPackets(3000u * g, static_cast<int>(nal.size()), nal.data(), 2, &media[2]);
    // Packet 1 is left out of the stream but stays in media, so the FEC built below still covers
    // it and the receiver can rebuild it.
    for (int i = 0; i < 4; ++i)
      if (i != 1) Append(stream, media[i], 0);
    if (fecType == 0) {
      CRTPFECPacket fec(300);
      // Mask 0xF has one bit for each of the four media packets.
      sender.CreateXorFecPackets(media, 4, 0xF, &fec);
      Append(stream, fec, 0x01);
    } else {
      CVlxRtpPacketForEncRsFEC fecs[2];
      sender.CreateRsFecPackets(media, 4, fecs, 2);
      // One of the two Reed-Solomon packets is enough: three media packets and one FEC packet make
      // the four needed to recover the lost one.
      Append(stream, fecs[1], 0x01);
    }
  }
  WriteFile(dir + (fecType == 0 ? "/xor_stream" : "/rs_stream"), stream);
}

// Compound packets from the stack's own writers.
void Rtcp(const std::string& dir) {
  CVlxRTCPStack s;
  unsigned char buf[2048];
  _SenderInfo info = {1, 2, 3, 4, 5};
  _ReportBlock blocks[2] = {{7, 0x00000120, 1000, 3, 4, 5}, {8, 0, 2000, 6, 7, 8}};
  _SdesItem item = {};
  item.ssrc = 9;
  item.type = 1;
  // The text has 11 characters; its closing zero is neither counted nor copied.
  item.length = 11;
  std::memcpy(item.text, "user@host.x", 11);
  unsigned char name[4] = {'q', 'v', 'x', '1'}, data[6] = {1, 2, 3, 4, 5, 6}, fci[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  unsigned int bye[2] = {9, 10};
  std::vector<unsigned char> compound;
  auto add = [&](int rv, int len) {
    if (rv == 0) compound.insert(compound.end(), buf, buf + len);
  };
  int len = sizeof buf;
  add(s.CreateSenderReportPacket(9, &info, blocks, 2, buf, len), len);
  len = sizeof buf;
  add(s.CreateSdesPacket(&item, 1, buf, len), len);
  WriteFile(dir + "/sr_sdes", compound);
  // Emptied after each file, so that one compound does not run on into the next.
  compound.clear();
  len = sizeof buf;
  add(s.CreateReceiverReportPacket(9, blocks, 1, buf, len), len);
  len = sizeof buf;
  add(s.CreatePSFBPacket(9, 7, 1, nullptr, 0, buf, len), len);
  len = sizeof buf;
  add(s.CreateRTPFBPacket(9, 7, 1, fci, 8, buf, len), len);
  WriteFile(dir + "/rr_feedback", compound);
  compound.clear();
  len = sizeof buf;
  add(s.CreateAppPacket(9, 3, name, data, 6, buf, len), len);
  len = sizeof buf;
  add(s.CreateByePacket(bye, 2, buf, len), len);
  WriteFile(dir + "/app_bye", compound);
}

// Declared here because main calls it before its definition. The unnamed namespace further down is
// the same one, so both name one function.
void Packets(const std::string& dir);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // The output directory's path picks the corpus, so it has to contain the fuzz target's name. Any
  // other path gets the single RTP packets.
  if (dir.find("vlx_rtp_session_fuzz") != std::string::npos) {
    Streams(dir);
    SentStream(dir, 0);
    SentStream(dir, 1);
    return 0;
  }
  if (dir.find("vlx_rtcp_stack_fuzz") != std::string::npos) {
    Rtcp(dir);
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
  // Each first octet has to agree with the size passed below, low four bits plus 2: 0x11 gives 3,
  // 0x20 gives 2 and 0x33 gives 5.
  unsigned char a[3] = {0x11, 0xAA, 0xBB}, b[2] = {0x20, 0xCC}, c[5] = {0x33, 1, 2, 3, 4};
  ext.add_onebyte_extension_element(1, a, 3);
  ext.add_onebyte_extension_element(2, b, 2);
  // A contributing source sits between the fixed header and the extension. Adding it after two
  // elements means the third must be inserted into an extension that starts 4 octets later.
  ext.set_contrib_source(0, 0x0A0B0C0D);
  ext.add_onebyte_extension_element(3, c, 5);
  Save(dir, "elements", ext);

  CVlxRtpPacket padded(plain);
  padded.set_pad_flag(true);
  // With the padding flag set, the last octet counts the padding, itself included: 4 of the 30
  // payload octets are padding and 26 are left.
  padded.get_payload_ptr()[29] = 4;
  Save(dir, "padded", padded);

  CRTPFECPacket fec(1300);
  fec.set_payload_type(111);
  fec.set_marker_flag(true);
  // 12 octets of FEC header and 20 of protected data, the same 20 as the recover length below.
  fec.set_payload_size(12 + 20);
  fec.set_fec_sequence_number_base(1000);
  // Three bits are set in this mask: 23, 22 and 18.
  fec.set_fec_mask(0xC40000);
  fec.set_fec_recover_length(20);
  Save(dir, "xor_fec", fec);

  CRTPRSPacket rs(1300);
  rs.set_payload_type(111);
  // The Reed-Solomon header is shorter than the XOR one: 8 octets, then 30 of data.
  rs.set_payload_size(8 + 30);
  rs.set_rs_sequence_number_base(500);
  rs.set_rs_count(2);
  rs.set_rs_mask(5);
  Save(dir, "rs_fec", rs);
}

}  // namespace

// Writes the RTP fuzz targets' seed corpora with our own writers; the
// target is told by the corpus folder's name.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rtp/platform/rtp_util_functions.h"
#include "rtp/rtplib/rtp_packet.h"
#include "rtp/rtplib/rtp_session_fec.h"
#include "rtp/rtplib/rtp_src_db.h"

namespace {

// Replaces the file as a whole. If it cannot be opened, this one seed is skipped and the caller
// goes on to the next.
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
  // In RTP the contributing sources and the extension lie between the fixed header and the
  // payload, so they are set before get_payload_ptr is used: 12 + 2 * 4 + (4 + 4) puts the payload
  // at byte 28.
  full.set_contrib_source(0, 0x0A0A0A0A);
  full.set_contrib_source(1, 0x0B0B0B0B);
  const unsigned char ext[4] = {0, 1, 2, 3};
  full.set_extension(0, ext, 4);
  full.set_marker_flag(true);
  full.set_payload_type(127);
  std::memset(full.get_payload_ptr(), 0x66, 8);
  full.get_payload_ptr()[7] = 4;  // padding count
  // 0x20 is the padding bit of the first header byte. The last payload byte holds the count,
  // itself included, so of the 8 bytes set below 4 are data and 4 are padding.
  full.get_buffer()[0] |= 0x20;
  full.set_payload_size(8);
  Save(dir, "csrc_extension_padding", full.get_buffer(),
       static_cast<size_t>(full.get_packet_size()));

  // A receiver report and a source description in one compound.
  const unsigned char rtcp[] = {0x81, 201, 0, 7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3,
                                0,    0,   0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7,
                                0x81, 202, 0, 2, 0, 0, 0, 1, 1, 1, 'a', 0};
  // An RTCP length field counts 32-bit words less one: 7 stands for 32 bytes and 2 for 12, so the
  // two parts fill the 44 bytes exactly. A changed item needs its length field changed too.
  Save(dir, "rtcp_compound", rtcp, sizeof rtcp);
}

// Records for rtp_session_fuzz: [op][length][bytes].
void Record(std::vector<unsigned char>& out, int op, const unsigned char* p, size_t n) {
  out.push_back(static_cast<unsigned char>(op));
  // The length goes high byte first, as the session target reads it: 5000 becomes 0x13, 0x88. Only
  // 16 bits are kept, so n must stay below 65536.
  out.push_back(static_cast<unsigned char>(n >> 8));
  out.push_back(static_cast<unsigned char>(n));
  // A null p writes the length alone. Ops 2 and 3 rely on this, as the target reads no bytes after
  // them; for op 2 the length is the milliseconds to advance.
  if (p != nullptr) out.insert(out.end(), p, p + n);
}

// Writes one file per mode, session_0, session_128 and session_2. The mode is the first byte of
// the file, and bit 6 is clear in all three, so the target builds the plain session for them.
void Sessions(const std::string& dir) {
  for (int mode : {0, 0x80, 0x02}) {  // plain, MCS, fixed increment
    std::vector<unsigned char> out{static_cast<unsigned char>(mode)};
    // A frame of three fragments, the middle one late, then one lost.
    for (int frame = 0; frame < 3; ++frame) {
      const int order[3] = {0, 2, 1};
      for (int f : order) {
        // Frame 0 goes out as sequence numbers 100, 102, 101. In frame 2 the middle fragment, 100
        // + 2 * 3 + 1 = 107, is never written, which leaves a lasting gap.
        if (frame == 2 && f == 1) continue;
        CRTPPacket p(1248);
        p.set_payload_type(96);
        p.set_sequence_number(static_cast<unsigned short>(100 + frame * 3 + f));
        p.set_timestamp(static_cast<unsigned int>(frame * 40));
        p.set_sync_source(0xABCD);
        const unsigned char ext[4] = {0xAA, 0xBB, static_cast<unsigned char>(f), 3};
        p.set_extension(0, ext, 4);
        std::memset(p.get_payload_ptr(), f, 300);
        p.set_payload_size(300);
        Record(out, 0, p.get_buffer(), static_cast<size_t>(p.get_packet_size()));
      }
      // The clock moves 40 ms per frame, in step with the timestamps 0, 40 and 80, and then both
      // processors run once.
      Record(out, 2, nullptr, 40);
      Record(out, 3, nullptr, 0);
    }
    // A receiver report about the session and a sender report.
    CRTPSrcDB sources;
    // 0x1000 is the id the session target gives its own session, so the reports built here speak
    // about that session.
    sources.create_source(0x1000, false, false);
    sources.with_source(0x1000, false, [](_source_t& s, bool) { s.reportable = 1; });
    std::atomic<int32_t> senders = 1;
    unsigned char rr[1024] = {};
    const int rrSize = sources.ProcessRR(rr, &senders, 0xABCD);
    // Compounded with a source description: the CNAME "alice" of the
    // session's source, its end and padding to the word.
    std::vector<unsigned char> compound(rr, rr + rrSize);
    // The length field 3 means 16 bytes: 4 of header, 4 of source id, 2 of item type and length, 5
    // letters and one zero that both ends the list and fills the word.
    const unsigned char sdes[] = {0x81, 202, 0, 3, 0, 0, 0x10, 0, 1, 5, 'a', 'l', 'i', 'c', 'e', 0};
    compound.insert(compound.end(), sdes, sdes + sizeof sdes);
    Record(out, 1, compound.data(), compound.size());
    unsigned char sr[1024] = {};
    const int srSize = sources.ProcessSR(sr, &senders, 0xABCD, 160, _time_t(5, 0), 300, 3);
    Record(out, 1, sr, static_cast<size_t>(srSize));
    Record(out, 2, nullptr, 5000);
    Record(out, 3, nullptr, 0);
    const std::string name = "session_" + std::to_string(mode);
    Save(dir, name.c_str(), out.data(), out.size());
  }
}

// H.264 packets for the FEC-capable session: single units, STAP-A, FU-A
// with a lost end, and one packet each for the FEC routing.
void FecSessions(const std::string& dir) {
  // The mode byte 0x40 sets bit 6 alone: the FEC-capable session, no MCS mode and an increment of
  // 0.
  std::vector<unsigned char> out{0x40};
  unsigned short seq = 1;
  // seq is captured by reference and steps once per call, so the nine packets below carry 1 to 9
  // without a gap; the lost end of the FU-A unit shows only in its missing end bit.
  const auto add = [&](unsigned ts, std::vector<unsigned char> payload, bool marker,
                       bool ext = false, int pt = 96) {
    CRTPPacket p(1248);
    p.set_payload_type(pt);
    p.set_marker_flag(marker);
    p.set_sequence_number(seq++);
    p.set_timestamp(ts);
    p.set_sync_source(0x00050001);
    if (ext) {
      const unsigned char info[4] = {0x45, 0x03, 0, 1};
      p.set_extension(0, info, 4);
    }
    std::memcpy(p.get_payload_ptr(), payload.data(), payload.size());
    p.set_payload_size(static_cast<int>(payload.size()));
    Record(out, 0, p.get_buffer(), static_cast<size_t>(p.get_packet_size()));
  };
  // 0x18 marks a STAP-A, in which a 16-bit size precedes each unit: 3 bytes from 0x67, then 2
  // bytes from 0x68.
  add(0, {0x18, 0x00, 0x03, 0x67, 0x42, 0x00, 0x00, 0x02, 0x68, 0xCE}, true);
  add(3000, {0x65, 0x88, 0x80}, true);
  // The second byte of an FU-A packet holds the start bit 0x80 and the end bit 0x40 over the unit
  // type: 0x81 starts a unit of type 1, 0x01 continues it and 0x41 ends it, all on one timestamp.
  add(6000, {0x7C, 0x81, 1, 2}, false);
  add(6000, {0x7C, 0x01, 3, 4}, false);
  add(6000, {0x7C, 0x41, 5, 6}, true);
  add(9000, {0x7C, 0x81, 7}, false);  // its end is lost
  add(12000, {0x41, 0x9A}, true);
  add(15000, {0x10, 0x20, 0x30, 0x40, 0x65, 0x01}, true, true);
  // Shares the timestamp of the packet before it but has payload type 110, which the filter below
  // takes for FEC.
  add(15000, {0, 1, 0, 4, 0, 0x80, 0, 0, 1, 2, 3, 4}, false, false, 110);
  Save(dir, "fec_session", out.data(), out.size());

  // Frames from our FEC sender, the second packet of each pair lost.
  struct Sink : IMmRtpSessionSinkPlc {
    int OnRtcpSendIndicate(unsigned char*, int, _rtcp_type_t, unsigned int) override { return 0; }
    int OnRTPFrameSendIndicate(CRTPPacket&) override { return 0; }
    int OnRTPFrameRecvIndicate(CRTPPacket&, int) override { return 0; }
    int OnNetStatusIndicate(NetStatusInfo*, unsigned int) override { return 0; }
    // The overload that keeps what the sender emits. It copies the bytes, as the records are built
    // only after the sender is gone.
    int OnRTPFrameSendIndicate(CRTPPacket& p, unsigned char) override {
      packets.emplace_back(p.get_buffer(), p.get_buffer() + p.get_packet_size());
      return 0;
    }
    std::vector<std::vector<unsigned char>> packets;
  } sink;
  // Manual processing is switched on before the sender is built and off again only after the inner
  // block has destroyed it.
  CRTPSession::SetManualProcessingForTesting(true);
  {
    CRtpSessionFec sender(&sink, 1, 0x1000, false, 0, false);
    std::vector<unsigned char> nal(1500, 0x41);
    // The three lengths add up to the 1500 bytes of nal; if one is changed, the buffer has to
    // follow.
    uint32_t lengths[3] = {1300, 150, 50};
    unsigned char ext[4] = {0x45, 0x03, 0, 0};
    for (int frame = 0; frame < 4; ++frame) {
      SliceInformation info;
      info.data = nal.data();
      info.nal_count = 3;
      info.nal_lengths = lengths;
      info.fec_type = frame % 2 == 0 ? 32 : 64;
      info.slice_count = 3;
      info.frame_index = static_cast<uint8_t>(frame);
      info.nri = 3;
      info.nal_type = 1;
      sender.PackData(info, 0xABCD, 96, ext, 4, 0);
    }
  }
  CRTPSession::SetManualProcessingForTesting(false);
  std::vector<unsigned char> fec{0x40};
  int position = 0;
  for (const auto& p : sink.packets) {
    // The mask removes the marker bit from the second header byte and leaves the payload type.
    const bool isFec = (p[1] & 0x7F) == 110;
    // position advances only for media packets, because the test stops early on FEC ones. Media
    // packets 1, 3, 5 and so on are dropped, and FEC packets are kept without shifting the pairs.
    if (!isFec && (position++ % 2) == 1) continue;
    Record(fec, 0, p.data(), p.size());
  }
  Save(dir, "fec_frames", fec.data(), fec.size());
}

// The keys are ones the config target asks for. The texts cover leading blanks, a trailing
// comment, a key without a value, a tab as separator, blanks inside the section brackets, both
// kinds of quotes, and the same key in neighbouring sections.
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
    // The third text starts with a zero byte, where strlen would return 0, so its length is given
    // by hand.
    const int len = i == 2 ? 4 : static_cast<int>(std::strlen(t));
    const auto* in = reinterpret_cast<const unsigned char*>(t);
    // One byte more than the encoder needs, for the leading byte; the encoder therefore starts at
    // offset 1 and is told a size one smaller.
    std::vector<char> out(static_cast<size_t>(xbase64_calc_encode_buf_size(in, len)) + 1);
    out[0] = static_cast<char>(i);  // how short the output falls
    const int n = xbase64_encode(in, len, out.data() + 1, static_cast<int>(out.size()) - 1);
    // i steps here, after its last use, so the length, the leading byte and the name all belong to
    // the same text.
    const std::string name = "base64_" + std::to_string(i++);
    Save(dir, name.c_str(), out.data(), static_cast<size_t>(n) + 1);
  }
}

// The first byte is the limit the XML target takes modulo 64. 32 leaves room for the values in the
// first text; 3 is below the four letters of the second, whose tag is also never closed.
void Xml(const std::string& dir) {
  SaveText(dir, "tags", std::string(1, 32) + "<a>  value </a><Value>12</Value><port>8080</port>");
  SaveText(dir, "unclosed", std::string(1, 3) + "<a>text");
}

}  // namespace

// The tests are independent substring searches over the whole path, so a folder that matches none
// gets no files and the result is still 0.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  if (dir.find("rtp_packet_fuzz") != std::string::npos) Packets(dir);
  if (dir.find("rtp_config_fuzz") != std::string::npos) Configs(dir);
  if (dir.find("rtp_base64_fuzz") != std::string::npos) Base64(dir);
  if (dir.find("rtp_xml_fuzz") != std::string::npos) Xml(dir);
  if (dir.find("rtp_session_fuzz") != std::string::npos) {
    Sessions(dir);
    FecSessions(dir);
  }
  return 0;
}

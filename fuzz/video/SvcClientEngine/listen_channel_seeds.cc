// Writes the listen-channel fuzz target's seeds with our SVC RTP session's
// writers: parameter sets in STAP-A, a key frame in FU-A, single-unit
// slices over several frames, Reed-Solomon FEC, and the same stream with
// packets lost and reordered, with timer ticks between frames.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "fuzz/video/SvcClientEngine/listen_channel_input.h"
#include "video/rtp/vlx_rtp_packet.h"
#include "video/rtp/vlx_rtp_session.h"

namespace {

using namespace listen_channel_fuzz;
using Bytes = std::vector<uint8_t>;

Bytes Wire(const CVlxRtpPacket& p) { return Bytes(p.get_buffer(), p.get_buffer() + p.get_packet_size()); }

void Save(const std::string& dir, const char* name, const Bytes& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The media packets of each frame, then two FEC packets over them.
std::vector<std::vector<Bytes>> Stream(int frames) {
  IVlxRTPSession* s = nullptr;
  CreateVlxRTPSession(&s, nullptr, kSsrc, 2);
  s->SetFecType(1);
  std::vector<std::vector<Bytes>> out;
  for (int f = 0; f < frames; ++f) {
    std::vector<Bytes> media;
    const unsigned long ts = 3000ul * static_cast<unsigned long>(f + 1);
    CVlxRtpPacket p(1500);
    if (f == 0) {
      Bytes sps = {0x67, 0x42, 0xC0, 0x1E, 0x8C, 0x8D, 0x40}, pps = {0x68, 0xCE, 0x3C, 0x80};
      int lengths[] = {static_cast<int>(sps.size()), static_cast<int>(pps.size())};
      unsigned char* both[] = {sps.data(), pps.data()};
      s->CreateStapaPacket(ts, 2, lengths, both, &p);
      media.push_back(Wire(p));
      Bytes idr(1800, 0x5A);
      idr[0] = 0x65;
      CVlxRtpPacket fu[2] = {CVlxRtpPacket(1500), CVlxRtpPacket(1500)};
      s->CreateFuaPackets(ts, static_cast<int>(idr.size()), idr.data(), 2, fu);
      media.push_back(Wire(fu[0]));
      media.push_back(Wire(fu[1]));
    } else {
      for (uint8_t header : {0x41, 0x01}) {
        Bytes slice(60 + 7 * f, static_cast<uint8_t>(f));
        slice[0] = header;
        s->CreateSinglePacket(ts, static_cast<int>(slice.size()), slice.data(), &p);
        media.push_back(Wire(p));
      }
    }
    // Packet objects side by side, as the FEC writer wants them.
    const size_t n = media.size();
    auto* group = static_cast<CVlxRtpPacket*>(::operator new(n * sizeof(CVlxRtpPacket)));
    for (size_t i = 0; i < n; ++i) new (&group[i]) CVlxRtpPacket(media[i].data(), static_cast<int>(media[i].size()));
    CVlxRtpPacket fecs[2] = {CVlxRtpPacket(1600), CVlxRtpPacket(1600)};
    s->CreateRsFecPackets(group, static_cast<int>(n), fecs, 2);
    for (size_t i = 0; i < n; ++i) group[i].~CVlxRtpPacket();
    ::operator delete(group);
    media.push_back(Wire(fecs[0]));
    media.push_back(Wire(fecs[1]));
    out.push_back(media);
  }
  DestroyVlxRTPSession(s);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const auto frames = Stream(6);
  Bytes inOrder, lossy;
  for (size_t f = 0; f < frames.size(); ++f) {
    const auto& packets = frames[f];
    for (const Bytes& p : packets) AddPacket(inOrder, 0, p);
    AddOp(inOrder, 1, 33);
    // Lose the first packet, send the rest backwards.
    for (size_t i = packets.size(); i-- > 1;) AddPacket(lossy, 1, packets[i]);
    AddOp(lossy, 2, 40);
  }
  AddOp(inOrder, 2, 1010);
  AddOp(lossy, 3, 0);
  Save(dir, "in_order", inOrder);
  Save(dir, "lossy_reordered", lossy);
  Bytes single;
  AddPacket(single, 0, frames[0][0]);
  AddOp(single, 1, 1010);
  Save(dir, "lone_frame", single);
  return 0;
}

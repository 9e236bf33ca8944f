// Writes the listen channel fuzz target's seeds with our coder and packer:
// packets in order, shuffled, with a loss and FEC packets, in stereo.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "video/SvcClientEngine/vlx_audio_pack.h"
#include "video/SvcClientEngine/vlx_g722_codec.h"

namespace {

using Packet = std::vector<unsigned char>;

// Codes count frames of a sine and packs them one by one. An FEC packet follows frames 2, 5, 8 and
// so on, so 12 frames give 16 packets and 8 give 10; the index in the result is not the frame
// number.
std::vector<Packet> Packets(int channels, int count) {
  CG722Codec codec;
  tagVlxAudioCodecProperty p = {0, 16000, channels};
  codec.SetProperty(&p);
  CVlxAudioPack pack;
  std::vector<Packet> out;
  Packet previous;
  for (int k = 0; k < count; ++k) {
    // 480 samples per channel at 16000 Hz last 30 ms, which matches the step of 30 per frame in
    // the packet parameters below.
    std::vector<short> pcm(static_cast<size_t>(480 * channels));
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<short>(6000 * std::sin(0.05 * static_cast<double>(static_cast<size_t>(k) * pcm.size() + i)));
    void* coded = nullptr;
    int n = 0;
    codec.EncodeFrame(pcm.data(), static_cast<int>(pcm.size() * 2), &coded, n);
    // The coded bytes are copied because the frame is needed again in the next round, as previous.
    Packet frame(static_cast<unsigned char*>(coded), static_cast<unsigned char*>(coded) + n);
    tagVlxPacketParam param = {16000, channels, 30u * static_cast<unsigned>(k), 9, 77, 0, 0};
    void* pkt = nullptr;
    int len = 0;
    pack.DoPack(frame.data(), n, &param, &pkt, len);
    out.emplace_back(static_cast<unsigned char*>(pkt), static_cast<unsigned char*>(pkt) + len);
    if (k % 3 == 2 && !previous.empty()) {
      Packet x(frame);
      // The FEC payload is the XOR of this frame and the one before: at k = 2, frames 1 and 2.
      // Where previous is shorter, the tail stays as it is in the frame.
      for (size_t i = 0; i < x.size() && i < previous.size(); ++i) x[i] ^= previous[i];
      // Starts as a copy, so the FEC packet keeps the time value of frame k.
      tagVlxPacketParam fec = param;
      fec.nPayloadType = 108;
      fec.bFec = 1;
      pack.DoPack(x.data(), n, &fec, &pkt, len);
      out.emplace_back(static_cast<unsigned char*>(pkt), static_cast<unsigned char*>(pkt) + len);
    }
    previous = frame;
  }
  return out;
}

void Save(const std::string& dir, const char* name, const std::vector<Packet>& packets, const std::vector<int>& order) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  for (size_t i = 0; i < order.size(); ++i) {
    const Packet& p = packets[static_cast<size_t>(order[i])];
    std::fputc(static_cast<int>(p.size() & 0xFF), f);
    // Three high length bits and the tick flag share this byte: 300 is written as 0x2C, 0x01, and
    // as 0x2C, 0x81 at every fourth place in the order. A packet has to stay under 2048 bytes, or
    // its prefix no longer matches its data.
    std::fputc(static_cast<int>(((p.size() >> 8) & 0x07) | (i % 4 == 3 ? 0x80 : 0)), f);
    std::fwrite(p.data(), 1, p.size(), f);
  }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const std::vector<Packet> mono = Packets(1, 12);
  std::vector<int> in_order;
  for (size_t i = 0; i < mono.size(); ++i) in_order.push_back(static_cast<int>(i));
  Save(dir, "mono_in_order", mono, in_order);
  std::vector<int> shuffled = in_order;
  // Swaps the first two of each group of three, giving 1, 0, 2, 4, 3, 5 and so on; the bound
  // leaves a last packet without a partner in place.
  for (size_t i = 0; i + 1 < shuffled.size(); i += 3) std::swap(shuffled[i], shuffled[i + 1]);
  Save(dir, "mono_shuffled", mono, shuffled);
  std::vector<int> lost;
  for (int i : in_order) {
    // Index 4 is frame 3, because index 3 holds the FEC packet sent after frame 2.
    if (i != 4) lost.push_back(i);
  }
  Save(dir, "mono_lost", mono, lost);
  const std::vector<Packet> stereo = Packets(2, 8);
  std::vector<int> s;
  for (size_t i = 0; i < stereo.size(); ++i) s.push_back(static_cast<int>(i));
  Save(dir, "stereo", stereo, s);
  return 0;
}

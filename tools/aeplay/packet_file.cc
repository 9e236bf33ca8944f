/*
 * Converts recorded packets between memory and a byte file, and makes such packets by encoding a
 * signal. Loading and saving only move bytes: the format itself is handled by ReadPacketFile and
 * WritePacketFile, which must change together. EncodeStream builds its RTP headers by hand, and
 * its result can go straight to SavePacketFile.
 */
#include "tools/aeplay/packet_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "audio/codec/tnd_ae_codec_factory.h"

namespace aeplay {

namespace {
// An array of eight chars without a terminating zero, so sizeof gives exactly the bytes on disk.
constexpr char kMagic[8] = {'Q', 'V', 'X', 'A', 'E', 'P', 'K', '1'};

bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}
}  // namespace

std::vector<uint8_t> WritePacketFile(const std::vector<RecordedPacket>& packets) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  for (const RecordedPacket& p : packets) {
    const uint32_t t = p.arrivalMs;
    // The length field has 16 bits; a longer packet is cut to 65535 bytes so that the length and
    // the bytes that follow agree.
    const size_t n = p.bytes.size() > 0xFFFF ? 0xFFFF : p.bytes.size();
    const uint8_t head[6] = {uint8_t(t >> 24), uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t),
                             uint8_t(n >> 8),  uint8_t(n)};
    out.insert(out.end(), head, head + 6);
    out.insert(out.end(), p.bytes.begin(), p.bytes.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

// After a failure out still holds the records read before the bad one.
bool ReadPacketFile(std::span<const uint8_t> file, std::vector<RecordedPacket>& out, std::string* why) {
  out.clear();
  if (file.size() < sizeof kMagic || !std::equal(kMagic, kMagic + sizeof kMagic, file.begin()))
    return Fail(why, "not a packet file");
  size_t pos = sizeof kMagic;
  uint32_t last = 0;
  while (pos < file.size()) {
    if (file.size() - pos < 6) return Fail(why, "record header cut short");
    const uint32_t t = uint32_t(file[pos]) << 24 | uint32_t(file[pos + 1]) << 16 | uint32_t(file[pos + 2]) << 8 |
                       uint32_t(file[pos + 3]);
    const size_t n = size_t(file[pos + 4]) << 8 | file[pos + 5];
    pos += 6;
    if (n == 0) return Fail(why, "empty packet");
    // Compared with what is left rather than as pos + n, with pos at most file.size(), so the
    // subtraction cannot wrap.
    if (n > file.size() - pos) return Fail(why, "packet cut short");
    // Equal times are accepted: several packets may arrive in the same millisecond.
    if (t < last) return Fail(why, "arrival time goes back");
    last = t;
    out.push_back({t, std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(pos),
                                           file.begin() + static_cast<std::ptrdiff_t>(pos + n))});
    pos += n;
  }
  return true;
}

bool LoadPacketFile(const std::string& path, std::vector<RecordedPacket>& out, std::string* why) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return Fail(why, "cannot open the file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return ReadPacketFile(bytes, out, why);
}

bool SavePacketFile(const std::string& path, const std::vector<RecordedPacket>& packets) {
  const std::vector<uint8_t> bytes = WritePacketFile(packets);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; it also reports errors
  // from flushing buffered data.
  return std::fclose(f) == 0 && ok;
}

std::vector<RecordedPacket> EncodeStream(const audiofixture::Wav& signal, int codecIndex, uint32_t ssrc) {
  tagTndAECodecInst inst{};
  if (EnumerateTndAECodec(&inst, static_cast<unsigned>(codecIndex)) != 0) return {};
  ITndAeCodec* codec = nullptr;
  if (CreateTndAECodecInstance(&codec, inst) != 0 || !codec) return {};
  std::vector<RecordedPacket> packets;
  if (codec->InitializeEncode(audiofixture::EngineEncodePara(static_cast<uint32_t>(signal.sampleRate), 20, 32000)) ==
      0) {
    // Samples in 20 ms: 160 at 8000 Hz. A tail shorter than a frame is dropped by the loop.
    const size_t frame = static_cast<size_t>(signal.sampleRate) / 50;
    // The timestamp advances by the codec entry's own clock, not by the signal's rate.
    const uint32_t tsStep = static_cast<uint32_t>(inst.plfreq / 50);
    std::vector<uint8_t> buf(4000);
    uint16_t seq = 100;
    uint32_t ts = 5000;
    for (size_t at = 0; at + frame <= signal.samples.size(); at += frame) {
      uint32_t len = 0;
      TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
      if (codec->EncodeFrame(reinterpret_cast<const unsigned char*>(signal.samples.data() + at),
                             static_cast<uint32_t>(frame * 2), buf.data(), static_cast<uint32_t>(buf.size()), len,
                             type) != 0)
        len = 0;
      // A frame that failed to encode still becomes a packet, of the 12 header bytes alone, so
      // sequence, timestamp and arrival stay in step.
      RecordedPacket p;
      p.arrivalMs = static_cast<uint32_t>(packets.size() * 20);
      // 0x80 is RTP version 2 without padding, extension or contributing sources.
      p.bytes = {0x80,           static_cast<uint8_t>(inst.pltype), uint8_t(seq >> 8),  uint8_t(seq),
                 uint8_t(ts >> 24),  uint8_t(ts >> 16),                 uint8_t(ts >> 8),   uint8_t(ts),
                 uint8_t(ssrc >> 24), uint8_t(ssrc >> 16),              uint8_t(ssrc >> 8), uint8_t(ssrc)};
      p.bytes.insert(p.bytes.end(), buf.begin(), buf.begin() + len);
      packets.push_back(std::move(p));
      ++seq;
      ts += tsStep;
    }
  }
  // Reached also when InitializeEncode refuses the rate; packets is then empty.
  DestroyTndAECodecInstance(codec);
  return packets;
}

}  // namespace aeplay

// Seeds for the decode fuzz target: frames our own encoders made from the
// synthetic vowels, with losses and recovery records among them.
#include <cstdio>
#include <string>
#include <vector>

#include "audio/codec/tnd_ae_codec_g711.h"
#include "audio/codec/tnd_ae_codec_ilbc.h"
#include "audio/codec/tnd_ae_codec_isac.h"
#include "audio/codec/tnd_ae_codec_opus.h"
#include "fuzz/audio/codec/decode_input.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace {

// Encodes vowels with each codec and writes the packets as decode seeds. Encode returns one packet
// per frame, Seed turns the packets into the target's frames with some marked lost, and Write
// saves the bytes. Here frame and skip count samples, so pcm must hold at least skip + count *
// frame of them; one codec object sees the frames in order and keeps its state between them.
std::vector<std::vector<uint8_t>> Encode(ITndAeCodec& codec, const std::vector<int16_t>& pcm, size_t frame,
                                         size_t skip, size_t count) {
  std::vector<std::vector<uint8_t>> packets;
  std::vector<uint8_t> out(5120);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = skip + i * frame;
    uint32_t len = 0;
    TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
    codec.EncodeFrame(reinterpret_cast<const unsigned char*>(pcm.data() + at), static_cast<uint32_t>(frame * 2),
                      out.data(), static_cast<uint32_t>(out.size()), len, type);
    packets.emplace_back(out.begin(), out.begin() + len);
  }
  return packets;
}

bool Write(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Every fourth packet from index 2 on is lost and has no payload. Its record is the packet after
// it, bare at 2 and 10 but behind an RTP header at 6. A lost frame at the very end has no next
// packet and gets no record.
std::vector<uint8_t> Seed(uint8_t codec, uint8_t rateIndex, const std::vector<std::vector<uint8_t>>& packets) {
  std::vector<uint8_t> out = {codec, rateIndex};
  for (size_t i = 0; i < packets.size(); ++i) {
    decodefuzz::Frame f;
    if (i % 4 == 2) {
      f.flags = decodefuzz::kLost;
      if (i + 1 < packets.size() && i % 8 == 2) {
        f.flags |= decodefuzz::kFec;
        f.record = packets[i + 1];
      } else if (i + 1 < packets.size()) {
        f.flags |= decodefuzz::kFec | decodefuzz::kRtpHeader;
        // A 12-byte RTP header whose sequence number is that of the packet it carries: for i = 6
        // it is 7.
        f.record = {0x80, 0x65, 0, static_cast<uint8_t>(i + 1), 0, 0, 0, 0, 0, 0, 0, 1};
        f.record.insert(f.record.end(), packets[i + 1].begin(), packets[i + 1].end());
      }
    } else {
      f.payload = packets[i];
    }
    decodefuzz::AppendFrame(out, f);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const audiofixture::Wav narrow = audiofixture::SynthesizeVowels(8000);
  const audiofixture::Wav wide = audiofixture::SynthesizeVowels(16000);
  bool ok = true;
  // law is both the codec byte and the choice of rate: law * 4 gives index 0 (8000) for mu-law and
  // 4 (44100) for A-law.
  for (uint8_t law = 0; law < 2; ++law) {
    CTndAeCodecG711 g711(law == 0 ? TNDAE_G711_ULAW : TNDAE_G711_ALAW);
    g711.InitializeEncode(audiofixture::EngineEncodePara(8000, 20, 64000));
    const auto packets = Encode(g711, narrow.samples, 160, 1200, 8);
    // &= has no short circuit, so the other seeds are still written after one fails, and the exit
    // code tells of it.
    ok &= Write(dir, "g711_" + std::to_string(law), Seed(law, static_cast<uint8_t>(law * 4), packets));
  }
  CTndAeCodecOpus opus;
  opus.InitializeEncode(audiofixture::EngineEncodePara(16000, 20, 25000));
  const auto packets = Encode(opus, wide.samples, 320, 2400, 12);
  ok &= Write(dir, "opus_16k", Seed(2, 2, packets));
  // The same packets again, now decoded to 48000 rather than 16000.
  ok &= Write(dir, "opus_48k", Seed(2, 5, packets));
  for (uint32_t ms : {20u, 30u}) {
    CTndAeCodeciLBC ilbc;
    ilbc.InitializeEncode(audiofixture::EngineEncodePara(8000, ms, 13300));
    // ms * 8 is the frame in samples at 8000 Hz: 160 for 20 ms, 240 for 30 ms.
    const auto frames = Encode(ilbc, narrow.samples, ms * 8, 1200, 10);
    ok &= Write(dir, "ilbc_" + std::to_string(ms), Seed(3, ms == 20 ? 0 : 5, frames));
  }
  CTndAeCodeciSAC isac(ISAC_WIDEBAND);
  tagTndAEEncodePara isacPara = audiofixture::EngineEncodePara(16000, 30, 32000);
  isacPara.ulmaxInternalSampleRate = 16000;
  isac.InitializeEncode(isacPara);
  // 480 samples are the 30 ms set above at 16000 Hz.
  const auto isacPackets = Encode(isac, wide.samples, 480, 2400, 10);
  ok &= Write(dir, "isac_wb", Seed(4, 2, isacPackets));
  return ok ? 0 : 1;
}

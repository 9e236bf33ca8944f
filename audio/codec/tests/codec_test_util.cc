/*
 * Loads WAV fixtures and runs whole recordings through a codec, one frame or packet at a time.
 * EncodeAll produces the packet list that DecodeAll takes; the caller initialises the codec
 * beforehand where it needs that.
 */
#include "audio/codec/tests/codec_test_util.h"

#include <gtest/gtest.h>

#include <cstring>

namespace codectest {

bool LoadFixture(const std::string& name, int rate, audiofixture::Wav& out) {
  // For example "vowels" at 16000 gives vowels_16000.wav in the fixture directory.
  const std::string path = std::string(TNDAUDIO_FIXTURE_DIR) + "/" + name + "_" + std::to_string(rate) + ".wav";
  const bool ok = audiofixture::LoadWav(path, out);
  EXPECT_TRUE(ok) << "missing fixture " << path;
  return ok;
}

std::vector<std::vector<uint8_t>> EncodeAll(ITndAeCodec& codec, const std::vector<int16_t>& samples,
                                            uint32_t frameSamples) {
  std::vector<std::vector<uint8_t>> packets;
  std::vector<uint8_t> out(8192);
  for (size_t at = 0; at + frameSamples <= samples.size(); at += frameSamples) {
    uint32_t len = 0;
    TNDAE_AUDIO_CODEC_ENCODED_TYPE type = TNDAE_AUDIO_CODEC_ENCODED_NONE;
    const int rc = codec.EncodeFrame(reinterpret_cast<const unsigned char*>(samples.data() + at), frameSamples * 2,
                                     out.data(), static_cast<uint32_t>(out.size()), len, type);
    EXPECT_EQ(rc, 0) << "frame at " << at;
    // The bytes are copied out because the buffer is reused. A frame that encodes to nothing still
    // adds an empty packet, so packet n belongs to frame n.
    packets.emplace_back(out.begin(), out.begin() + len);
  }
  return packets;
}

std::vector<int16_t> DecodeAll(ITndAeCodec& codec, const std::vector<std::vector<uint8_t>>& packets) {
  std::vector<int16_t> pcm;
  std::vector<uint8_t> out(11520);
  for (const std::vector<uint8_t>& packet : packets) {
    uint32_t len = 0, rate = 0;
    codec.DecodeFrame(packet.data(), static_cast<uint32_t>(packet.size()), out.data(),
                      static_cast<uint32_t>(out.size()), len, rate, false, nullptr, 0);
    const size_t at = pcm.size();
    // len counts bytes: 320 bytes append 160 samples, and 0 bytes append none.
    pcm.resize(at + len / 2);
    std::memcpy(pcm.data() + at, out.data(), len);
  }
  return pcm;
}

}  // namespace codectest

// The wideband codec stand-in and its adapter: packet layout, 10 ms feeding
// into 30 ms frames, conversion both ways, the redundant payload.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/codec/isac/isac_standin.h"
#include "audio/codec/tests/codec_test_util.h"
#include "audio/codec/tnd_ae_codec_isac.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using qvx_testing::Hex;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(IsacStandinTest, SilenceFramesAndTheirRedundantFormAreWrittenAsLaidOut) {
  // Header: kind << 4 | bandwidth, predictor (big-endian), step index; then
  // one nibble per 8000 Hz sample (normal) or two bits (redundant).
  struct Case {
    uint16_t khz;
    std::string frame, red;
  };
  // The lengths follow from the layout: 30 ms at 8000 Hz is 240 samples, so nibbles fill 120 bytes
  // and two-bit codes fill 60. With the 4-byte header that makes 124 and 64 bytes. Only the first
  // byte differs between cases: 0x01 is a normal frame at the higher bandwidth, 0x11 its redundant
  // form.
  for (const Case& c : {Case{16, "00000000" + Repeat("00", 120), "10000000" + Repeat("22", 60)},
                        Case{32, "01000000" + Repeat("00", 120), "11000000" + Repeat("22", 60)}}) {
    ISACStruct* inst = nullptr;
    ASSERT_EQ(WebRtcIsac_Create(&inst), 0);
    ASSERT_EQ(WebRtcIsac_SetEncSampRate(inst, c.khz), 0);
    ASSERT_EQ(WebRtcIsac_EncoderInit(inst, 1), 0);
    uint8_t red[kIsacStandinMaxPacket];
    EXPECT_EQ(WebRtcIsac_GetRedPayload(inst, red), -1) << "no frame yet";
    const std::vector<int16_t> silence(c.khz * 10u, 0);
    uint8_t packet[kIsacStandinMaxPacket];
    // Each call takes 10 ms, khz * 10 samples. The first two calls only collect input and return
    // 0; the third completes the 30 ms frame and returns its size.
    EXPECT_EQ(WebRtcIsac_Encode(inst, silence.data(), packet), 0);
    EXPECT_EQ(WebRtcIsac_Encode(inst, silence.data(), packet), 0);
    ASSERT_EQ(WebRtcIsac_Encode(inst, silence.data(), packet), kIsacStandinFrameBytes);
    EXPECT_EQ(std::vector<uint8_t>(packet, packet + kIsacStandinFrameBytes), Hex(c.frame)) << c.khz;
    ASSERT_EQ(WebRtcIsac_GetRedPayload(inst, red), kIsacStandinRedBytes);
    EXPECT_EQ(std::vector<uint8_t>(red, red + kIsacStandinRedBytes), Hex(c.red)) << c.khz;
    WebRtcIsac_Free(inst);
  }
}

// Decoding is checked without the encoder, so an error shared by both directions can't cancel out.
// The result is khz * 30 samples per channel of time, 480 at 16 and 960 at 32, which is why the
// buffer holds 960.
TEST(IsacStandinTest, HandWrittenFrameDecodesToItsPredictor) {
  // Predictor 1000 (0x03e8), step index 0, every code 0: a constant 1000.
  const std::vector<uint8_t> frame = Hex("0003e800" + Repeat("00", 120));
  for (uint16_t khz : {16, 32}) {
    ISACStruct* inst = nullptr;
    ASSERT_EQ(WebRtcIsac_Create(&inst), 0);
    ASSERT_EQ(WebRtcIsac_SetDecSampRate(inst, khz), 0);
    ASSERT_EQ(WebRtcIsac_DecoderInit(inst), 0);
    int16_t out[960];
    int16_t type = 0;
    // The second decode overwrites the first, so the sample check below sees only the output of a
    // decoder that has already run for one frame.
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(WebRtcIsac_Decode(inst, frame.data(), frame.size(), out, &type), khz * 30);
    }
    for (int i = 0; i < khz * 30; ++i) ASSERT_NEAR(out[i], 1000, 25) << khz << " " << i;
    // Not one of ours: wrong length, wrong kind, an impossible step index.
    std::vector<uint8_t> bad = frame;
    EXPECT_EQ(WebRtcIsac_Decode(inst, bad.data(), bad.size() - 1, out, &type), -1);
    bad[0] = 0x10;
    EXPECT_EQ(WebRtcIsac_Decode(inst, bad.data(), bad.size(), out, &type), -1);
    // The kind byte is put back first, so that the step index is the only thing wrong with this
    // frame.
    bad[0] = 0x00;
    bad[3] = 89;
    EXPECT_EQ(WebRtcIsac_Decode(inst, bad.data(), bad.size(), out, &type), -1);
    // The redundant decoder refuses a normal frame, just as the normal decoder refused kind 1
    // above.
    EXPECT_EQ(WebRtcIsac_DecodeRcu(inst, frame.data(), frame.size(), out, &type), -1);
    WebRtcIsac_Free(inst);
  }
}

// Starts from the shared engine parameters and overrides the internal rate, so that the coding
// rate can be chosen apart from the input rate. Voice activity detection is off for every adapter
// test.
tagTndAEEncodePara EncodePara(uint32_t inputRate, uint32_t codingRate, uint32_t intervalMs) {
  tagTndAEEncodePara p = audiofixture::EngineEncodePara(inputRate, intervalMs, 32000);
  p.ulmaxInternalSampleRate = codingRate;
  p.bVadEnabled = 0;
  return p;
}

TEST(IsacAdapterTest, InitializeEncodeChecksRateAndInterval) {
  struct Case {
    ISAC_BANDWIDTHMODE bw;
    uint32_t coding, interval;
    int result;
  };
  // The input rate stays at 16000, so acceptance turns on mode, coding rate and interval. Wideband
  // refuses 20 ms while super-wideband takes it, and super-wideband coding is accepted even though
  // the input rate is lower.
  for (const Case c : {Case{ISAC_WIDEBAND, 16000, 30, 0}, Case{ISAC_WIDEBAND, 16000, 60, 0},
                       Case{ISAC_WIDEBAND, 16000, 20, TNDAE_CODEC_REFUSED}, Case{ISAC_SUPER_WIDEBAND, 32000, 20, 0},
                       Case{ISAC_WIDEBAND, 8000, 30, TNDAE_CODEC_REFUSED},
                       Case{ISAC_SUPER_WIDEBAND, 32000, 70, TNDAE_CODEC_REFUSED}}) {
    CTndAeCodeciSAC codec(c.bw);
    EXPECT_EQ(codec.InitializeEncode(EncodePara(16000, c.coding, c.interval)), c.result)
        << c.coding << " " << c.interval;
  }
}

TEST(IsacAdapterTest, ThirtyMillisecondsGiveOnePacketTwentyAreRefused) {
  struct Case {
    uint32_t inputRate, coding, interval, srcBytes, capacity;
    int result;
    uint32_t dstLen, encodingSamples;
  };
  // Source sizes are bytes: 960 is 480 samples, 30 ms at 16000 Hz, while 640 is only 20 ms and is
  // refused. At 48000 Hz, 2880 bytes are 1440 samples, which become 480 at the coding rate. A
  // capacity of 499 is refused although the packet needs only 124 bytes, so the limit isn't the
  // packet size.
  for (const Case c : {Case{16000, 16000, 30, 960, 1024, 0, 124, 480},
                       Case{16000, 16000, 30, 640, 1024, TNDAE_CODEC_REFUSED, 0, 320},
                       Case{48000, 16000, 30, 2880, 1024, 0, 124, 480},
                       Case{32000, 32000, 30, 1920, 1024, 0, 124, 960},
                       Case{16000, 16000, 30, 960, 499, TNDAE_CODEC_BAD_BUFFERS, 777, 480}}) {
    CTndAeCodeciSAC codec(c.coding == 32000 ? ISAC_SUPER_WIDEBAND : ISAC_WIDEBAND);
    ASSERT_EQ(codec.InitializeEncode(EncodePara(c.inputRate, c.coding, c.interval)), 0);
    std::vector<int16_t> pcm(c.srcBytes / 2);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(3000 * std::sin(0.05 * static_cast<double>(i)));
    std::vector<uint8_t> dst(c.capacity);
    // The preset shows which refusals write the length: too small a buffer leaves 777 in place,
    // while a 20 ms feed sets it to 0.
    uint32_t len = 777;
    TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
    EXPECT_EQ(codec.EncodeFrame(reinterpret_cast<const unsigned char*>(pcm.data()), c.srcBytes, dst.data(),
                                c.capacity, len, type),
              c.result)
        << c.inputRate << " " << c.srcBytes;
    EXPECT_EQ(len, c.dstLen) << c.inputRate << " " << c.srcBytes;
    if (c.result != TNDAE_CODEC_BAD_BUFFERS) {
      EXPECT_EQ(codec.EncodingSampleNum(), c.encodingSamples);
    }
  }
}

TEST(IsacAdapterTest, DecodeDeliversAtTheOutputRate) {
  struct Case {
    ISAC_BANDWIDTHMODE bw;
    uint32_t outRate, capacity;
    int result;
    uint32_t outLen;
  };
  // The expected length is 30 ms of 16-bit samples at the output rate: 48000 * 30 / 1000 * 2 =
  // 2880 bytes, and 480 at 8000 Hz. The last case needs only 960 bytes, yet a capacity of 1919 is
  // refused where 1920 passes.
  for (const Case c : {Case{ISAC_WIDEBAND, 16000, 1920, 0, 960}, Case{ISAC_WIDEBAND, 48000, 2880, 0, 2880},
                       Case{ISAC_SUPER_WIDEBAND, 32000, 1920, 0, 1920}, Case{ISAC_SUPER_WIDEBAND, 8000, 1920, 0, 480},
                       Case{ISAC_WIDEBAND, 16000, 1919, TNDAE_CODEC_BAD_BUFFERS, 0}}) {
    CTndAeCodeciSAC codec(c.bw);
    const uint32_t rate = c.bw == ISAC_SUPER_WIDEBAND ? 32000 : 16000;
    ASSERT_EQ(codec.InitializeDecode({1, 16, c.outRate}), 0);
    ASSERT_EQ(codec.InitializeEncode(EncodePara(rate, rate, 30)), 0);
    std::vector<int16_t> pcm(rate * 30 / 1000, 500);
    std::vector<uint8_t> packet(1024), out(c.capacity);
    uint32_t len = 0, outRate = 0;
    TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
    ASSERT_EQ(codec.EncodeFrame(reinterpret_cast<const unsigned char*>(pcm.data()), static_cast<uint32_t>(pcm.size() * 2),
                                packet.data(), 1024, len, type),
              0);
    // DecodeFrame writes its output length into len, so the packet's size is kept apart for the
    // later calls.
    const uint32_t packetLen = len;
    EXPECT_EQ(codec.DecodeFrame(packet.data(), packetLen, out.data(), c.capacity, len, outRate, false, nullptr, 0),
              c.result);
    EXPECT_EQ(len, c.outLen);
    if (c.result == 0) {
      EXPECT_EQ(outRate, c.outRate);
      // A lost frame gives nothing, with the output rate reported.
      outRate = 0;
      EXPECT_EQ(codec.DecodeFrame(nullptr, 0, out.data(), c.capacity, len, outRate, true, nullptr, 0), 0);
      EXPECT_EQ(len, 0u);
      EXPECT_EQ(outRate, c.outRate);
      // A payload that is not a frame decodes to nothing.
      len = 5;
      EXPECT_EQ(codec.DecodeFrame(packet.data(), packetLen - 1, out.data(), c.capacity, len, outRate, false, nullptr, 0),
                0);
      EXPECT_EQ(len, 0u);
    }
  }
}

// Compares sample by sample with no delay, which suits two decodings of the same frames. Energies
// are summed as double, since int would overflow after a few loud samples. All-zero or empty input
// gives 0.
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  double c = 0, e1 = 0, e2 = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    c += static_cast<double>(a[i]) * b[i];
    e1 += static_cast<double>(a[i]) * a[i];
    e2 += static_cast<double>(b[i]) * b[i];
  }
  return e1 > 0 && e2 > 0 ? c / std::sqrt(e1 * e2) : 0;
}

TEST(IsacAdapterTest, SpokenFixtureAndItsRedundantForm) {
  audiofixture::Wav wav;
  ASSERT_TRUE(codectest::LoadFixture("speech", 16000, wav));
  CTndAeCodeciSAC encoder(ISAC_WIDEBAND), decoder(ISAC_WIDEBAND);
  ASSERT_EQ(encoder.InitializeEncode(EncodePara(16000, 16000, 30)), 0);
  ASSERT_EQ(decoder.InitializeDecode({1, 16, 16000}), 0);
  std::vector<int16_t> decoded, fromRed, fromFrames;
  std::vector<uint8_t> packet(1024), red(1024), out(1920);
  for (size_t at = 0; at + 480 <= wav.samples.size(); at += 480) {
    uint32_t len = 0, outRate = 0;
    TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
    ASSERT_EQ(encoder.EncodeFrame(reinterpret_cast<const unsigned char*>(wav.samples.data() + at), 960, packet.data(),
                                  1024, len, type),
              0);
    ASSERT_EQ(len, 124u);
    uint32_t redLen = 0;
    // The redundant form belongs to the frame just encoded, so it has to be fetched before the
    // next EncodeFrame.
    ASSERT_EQ(encoder.GetRedPayload(red.data(), 1024, redLen), 0);
    ASSERT_EQ(redLen, 64u);
    uint32_t outLen = 0;
    ASSERT_EQ(decoder.DecodeFrame(packet.data(), len, out.data(), 1920, outLen, outRate, false, nullptr, 0), 0);
    ASSERT_EQ(outLen, 960u);
    // This points into the output buffer, which the redundant decode below reuses. The frame's
    // samples must therefore be copied out before that call, after which s reads the redundant
    // version.
    const auto* s = reinterpret_cast<const int16_t*>(out.data());
    decoded.insert(decoded.end(), s, s + 480);
    // Samples frames 3, 13, 23 and so on. The same decoder goes on with normal frames afterwards,
    // so any harm done by the redundant decode would lower the overall SNR.
    if (at / 480 % 10 == 3) {
      fromFrames.insert(fromFrames.end(), s, s + 480);
      uint32_t redOut = 0, redRate = 12345;
      ASSERT_EQ(decoder.RestructRedPayload(red.data(), redLen, out.data(), 1920, redOut, redRate), 0);
      ASSERT_EQ(redOut, 960u);
      EXPECT_EQ(redRate, 12345u) << "left as it was";
      fromRed.insert(fromRed.end(), s, s + 480);
    }
  }
  // Against the signal band-limited to 8000 Hz and brought back.
  const audiofixture::Wav reference = audiofixture::Resample(audiofixture::Resample(wav, 8000), 16000);
  const audiofixture::Snr snr = audiofixture::MeasureSnr(reference.samples, decoded, 400, 320);
  std::printf("iSAC stand-in 16 kHz, speech: SNR %.1f dB, segmental %.1f dB, delay %d samples\n", snr.global,
              snr.segmental, snr.delay);
  EXPECT_GE(snr.global, 15.0);
  // The redundant form of a frame resembles the frame.
  uint32_t redLen = 0;
  // One byte short is refused with a zero length, and exactly 64 is enough. The refusal doesn't
  // use up the payload, since the next call still returns it.
  EXPECT_EQ(encoder.GetRedPayload(red.data(), 63, redLen), TNDAE_CODEC_NOT_SUPPORTED);
  EXPECT_EQ(redLen, 0u);
  EXPECT_EQ(encoder.GetRedPayload(red.data(), 64, redLen), 0);
  EXPECT_EQ(redLen, 64u);
  uint32_t outLen = 0, outRate = 0;
  // A normal 124-byte packet isn't taken for a redundant one: it gets its own error code and no
  // output.
  EXPECT_EQ(decoder.RestructRedPayload(packet.data(), 124, out.data(), 1920, outLen, outRate),
            TNDAE_CODEC_ISAC_RED_DECODE);
  EXPECT_EQ(outLen, 0u);
  // At least one frame must have been sampled, which takes four frames or 1920 samples of speech.
  ASSERT_FALSE(fromRed.empty());
  const double corr = Correlation(fromFrames, fromRed);
  std::printf("iSAC stand-in redundant form against its frames: correlation %.3f\n", corr);
  EXPECT_GE(corr, 0.6);
}

}  // namespace

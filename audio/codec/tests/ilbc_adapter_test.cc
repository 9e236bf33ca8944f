// The speech codec behind the codec interface: frame sizes by length, the
// decoder's mode switch and concealment, conversion to the output rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/codec/ilbc/ilbc.h"
#include "audio/codec/tests/codec_test_util.h"
#include "audio/codec/tnd_ae_codec_ilbc.h"

namespace {

// Drives the codec adapter with tones, silence and recorded speech and checks its return codes,
// reported lengths and output samples. Tone and the parameter helpers supply encoder input and
// formats, while CoreFrames runs the core encoder directly, so the decoder tests get payloads that
// never passed through the adapter. A codec object carries state from frame to frame, so the order
// of the calls on one object is part of what a test checks. Cases that must not influence each
// other build their own object. Encoding or decoding works only after a successful initialisation.
tagTndAEEncodePara EncodePara(uint32_t rate, uint32_t intervalMs) {
  tagTndAEEncodePara p = audiofixture::EngineEncodePara(rate, intervalMs, 13300);
  p.ulmaxInternalSampleRate = 8000;
  return p;
}

tagTndAEDecodePara DecodePara(uint32_t rate) { return {1, 16, rate}; }

// The phase starts at 0 on each call, so repeated buffers join smoothly only when they hold whole
// periods: 240 samples at 8000 hold 240 * 300 / 8000 = 9. The samples go out as bytes in host
// order, two per sample.
std::vector<uint8_t> Tone(uint32_t rate, uint32_t samples) {
  std::vector<int16_t> pcm(samples);
  for (uint32_t i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>(4000.0 * std::sin(i * 2.0 * 3.14159 * 300 / rate));
  std::vector<uint8_t> bytes(samples * 2);
  std::memcpy(bytes.data(), pcm.data(), bytes.size());
  return bytes;
}

TEST(IlbcAdapterTest, EncodeFrameSizeFollowsTheInputLength) {
  struct Case {
    uint32_t rate, srcBytes, capacity;
    int result;
    uint32_t frame;
  };
  // The interval is set to 20 ms throughout, yet 30 ms inputs give 50 bytes: the length passed
  // decides, not the interval. 1440 bytes at 24000 are 720 samples, 30 ms; 400 bytes at 8000 are
  // 25 ms and fail. The capacity check asks for more than the frame needs: 40 is refused although
  // 38 bytes would fit, while 50 is enough.
  for (const Case c : {Case{8000, 320, 1024, 0, 38}, Case{8000, 480, 1024, 0, 50},
                       Case{8000, 400, 1024, TNDAE_CODEC_BAD_BUFFERS, 0}, Case{16000, 640, 1024, 0, 38},
                       Case{24000, 1440, 1024, 0, 50}, Case{48000, 2880, 1024, 0, 50},
                       Case{8000, 320, 40, TNDAE_CODEC_BAD_BUFFERS, 0}, Case{8000, 320, 50, 0, 38}}) {
    CTndAeCodeciLBC codec;
    ASSERT_EQ(codec.InitializeEncode(EncodePara(c.rate, 20)), 0);
    const std::vector<uint8_t> src = Tone(c.rate, c.srcBytes / 2);
    std::vector<uint8_t> dst(c.capacity, 0xEE);
    uint32_t len = 777;
    TNDAE_AUDIO_CODEC_ENCODED_TYPE type = TNDAE_AUDIO_CODEC_ENCODED_NONE;
    EXPECT_EQ(codec.EncodeFrame(src.data(), c.srcBytes, dst.data(), c.capacity, len, type), c.result)
        << c.rate << " " << c.srcBytes;
    if (c.result == 0) {
      EXPECT_EQ(len, c.frame);
      EXPECT_EQ(type, TNDAE_AUDIO_CODEC_ENCODED_NORMAL);
      // The lowest bit of the last byte is the empty-frame flag; the core conceals a frame that
      // has it set instead of decoding it.
      EXPECT_EQ(dst[c.frame - 1] & 1, 0);
    } else {
      EXPECT_EQ(len, 777u) << "untouched";
    }
  }
}

TEST(IlbcAdapterTest, InitializeEncodeWantsTwentyOrThirtyMilliseconds) {
  struct Case {
    uint32_t rate, interval;
    int result;
  };
  // An unsuitable interval and an unsuitable sample rate give different error codes, so the two
  // causes can be told apart.
  for (const Case c : {Case{8000, 20, 0}, Case{16000, 30, 0}, Case{8000, 10, TNDAE_CODEC_ILBC_FRAME_INTERVAL},
                       Case{8000, 60, TNDAE_CODEC_ILBC_FRAME_INTERVAL}, Case{11025, 20, TNDAE_CODEC_REFUSED}}) {
    CTndAeCodeciLBC codec;
    EXPECT_EQ(codec.InitializeEncode(EncodePara(c.rate, c.interval)), c.result) << c.rate << " " << c.interval;
    const std::vector<uint8_t> src = Tone(8000, 160);
    std::vector<uint8_t> dst(64);
    uint32_t len = 0;
    TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
    const int rc = codec.EncodeFrame(src.data(), 320, dst.data(), 64, len, type);
    if (c.result == 0) {
      // The source is a fixed 320 bytes. At 16000 that is only 10 ms, so the buffer error is
      // expected there, and it also shows that initialisation took effect, since otherwise the
      // not-initialised code would come back.
      EXPECT_EQ(rc, c.rate == 8000 ? 0 : TNDAE_CODEC_BAD_BUFFERS);
    } else {
      EXPECT_EQ(rc, TNDAE_CODEC_ENCODE_NOT_INITIALIZED);
    }
  }
  CTndAeCodeciLBC codec;
  tagTndAEEncodePara bad = EncodePara(8000, 20);
  bad.ulInputBitsPerSample = 8;
  EXPECT_EQ(codec.InitializeEncode(bad), TNDAE_CODEC_REFUSED);
}

TEST(IlbcAdapterTest, SilenceWithDetectionGivesNoFrame) {
  CTndAeCodeciLBC codec;
  tagTndAEEncodePara p = EncodePara(8000, 20);
  p.bVadEnabled = 1;
  ASSERT_EQ(codec.InitializeEncode(p), 0);
  const std::vector<uint8_t> silence(320, 0);
  std::vector<uint8_t> dst(64);
  // Both start at values that differ from the expected ones, so the call has to write 0 and NONE
  // itself. The return code is 0 for silence too, so a caller must look at the length or type
  // before sending.
  uint32_t len = 5;
  TNDAE_AUDIO_CODEC_ENCODED_TYPE type = TNDAE_AUDIO_CODEC_ENCODED_NORMAL;
  // The detector holds voice for its hangover before it reports silence.
  for (int frame = 0; frame < 20; ++frame) {
    EXPECT_EQ(codec.EncodeFrame(silence.data(), 320, dst.data(), 64, len, type), 0);
  }
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(type, TNDAE_AUDIO_CODEC_ENCODED_NONE);
}

// Frames of the spoken fixture made by the core's own encoder.
std::vector<std::vector<uint8_t>> CoreFrames(int mode, size_t count) {
  audiofixture::Wav wav;
  EXPECT_TRUE(codectest::LoadFixture("speech", 8000, wav));
  // These tests do not use the core's test fixture, so the core has to be initialised here before
  // its encoder runs.
  initILBC();
  iLBC_Enc_Inst_t enc{};
  initEncode(&enc, mode);
  std::vector<std::vector<uint8_t>> frames;
  const size_t blockl = static_cast<size_t>(enc.blockl);
  for (size_t f = 0; f < count; ++f) {
    float block[BLOCKL_MAX];
    // Blocks follow each other without gaps because the encoder predicts from the state of earlier
    // blocks. The recording must reach 3000 + count * blockl samples: ten 30 ms blocks need 5400.
    for (size_t i = 0; i < blockl; ++i) block[i] = wav.samples[3000 + f * blockl + i];
    std::vector<uint8_t> bytes(static_cast<size_t>(enc.no_of_bytes));
    iLBC_encode(bytes.data(), block, &enc);
    frames.push_back(bytes);
  }
  return frames;
}

TEST(IlbcAdapterTest, DecodesTheCoresFramesToTheCoresSamples) {
  for (int mode : {20, 30}) {
    const auto frames = CoreFrames(mode, 10);
    iLBC_Dec_Inst_t dec{};
    // The last argument turns the enhancer on. A match sample by sample needs both decoders to run
    // with the same setting.
    initDecode(&dec, mode, 1);
    CTndAeCodeciLBC codec;
    ASSERT_EQ(codec.InitializeDecode(DecodePara(8000)), 0);
    std::vector<uint8_t> out(2880);
    for (const auto& frame : frames) {
      float want[BLOCKL_MAX];
      // The reference decoder takes the frames in the same order as the adapter, since each result
      // depends on the state left by the frames before.
      iLBC_decode(want, frame.data(), &dec, 1);
      uint32_t len = 0, rate = 0;
      ASSERT_EQ(codec.DecodeFrame(frame.data(), static_cast<uint32_t>(frame.size()), out.data(), 2880, len, rate,
                                  false, nullptr, 0),
                0);
      ASSERT_EQ(len, static_cast<uint32_t>(dec.blockl * 2));
      EXPECT_EQ(rate, 8000u);
      for (int i = 0; i < dec.blockl; ++i) {
        int16_t got;
        std::memcpy(&got, out.data() + 2 * i, 2);
        // Clipping comes before the cast because converting an out-of-range float to int16_t is
        // undefined. The cast drops the fraction, so 12.7 becomes 12 and -12.7 becomes -12; a
        // rounding adapter would fail here.
        const float clipped = std::fmax(-32768.0f, std::fmin(32767.0f, want[i]));
        ASSERT_EQ(got, static_cast<int16_t>(clipped)) << mode << " " << i;
      }
    }
  }
}

TEST(IlbcAdapterTest, DecoderFollowsThePayloadLengthAndConcealsWithTheLastMode) {
  const auto frames30 = CoreFrames(30, 3);
  const auto frames20 = CoreFrames(20, 2);
  CTndAeCodeciLBC codec;
  ASSERT_EQ(codec.InitializeDecode(DecodePara(8000)), 0);
  std::vector<uint8_t> out(2880);
  uint32_t len = 0, rate = 0;
  // Before any payload the 30 ms decoder conceals: silence.
  ASSERT_EQ(codec.DecodeFrame(nullptr, 0, out.data(), 2880, len, rate, true, nullptr, 0), 0);
  EXPECT_EQ(len, 480u);
  for (uint32_t i = 0; i < len; ++i) ASSERT_EQ(out[i], 0) << i;
  struct Step {
    const std::vector<uint8_t>* payload;
    bool lost;
    int result;
    uint32_t outLen;
  };
  const std::vector<uint8_t> odd(49, 0x11);
  // One decoder runs through the steps, so their order matters. The 38-byte payload switches it to
  // 20 ms and the loss after it yields 320 bytes; the 49-byte payload fits neither mode and fails,
  // after which a 50-byte payload decodes again and the last loss yields 480.
  for (const Step s : {Step{&frames30[0], false, 0, 480}, Step{&frames30[1], false, 0, 480},
                       Step{&frames20[0], false, 0, 320}, Step{nullptr, true, 0, 320},
                       Step{&odd, false, TNDAE_CODEC_BAD_BUFFERS, 0}, Step{&frames30[2], false, 0, 480},
                       Step{nullptr, true, 0, 480}}) {
    // A failing decode sets the length to 0, unlike a failing encode, which leaves it alone; 999
    // makes that write visible.
    len = 999;
    const unsigned char* data = s.payload ? s.payload->data() : nullptr;
    const uint32_t size = s.payload ? static_cast<uint32_t>(s.payload->size()) : 0;
    EXPECT_EQ(codec.DecodeFrame(data, size, out.data(), 2880, len, rate, s.lost, nullptr, 0), s.result) << size;
    EXPECT_EQ(len, s.outLen) << size;
    if (s.result == 0) {
      EXPECT_EQ(codec.LastDecodeSampleNum(), s.outLen / 2);
    }
  }
}

TEST(IlbcAdapterTest, DecodeConvertsToTheOutputRate) {
  struct Case {
    uint32_t rate, capacity;
    int result;
    uint32_t outLen;
  };
  // A 30 ms payload holds 240 samples at 8000. At 48000 that is 1440 samples or 2880 bytes, so
  // 2879 is one byte short; at 44100 it is 1323 samples or 2646 bytes.
  for (const Case c : {Case{48000, 2880, 0, 2880}, Case{48000, 2879, TNDAE_CODEC_BAD_BUFFERS, 0},
                       Case{16000, 2880, 0, 960}, Case{44100, 2880, 0, 2646}}) {
    const auto frames = CoreFrames(30, 2);
    CTndAeCodeciLBC codec;
    ASSERT_EQ(codec.InitializeDecode(DecodePara(c.rate)), 0);
    std::vector<uint8_t> out(c.capacity);
    for (const auto& frame : frames) {
      uint32_t len = 0, rate = 0;
      EXPECT_EQ(codec.DecodeFrame(frame.data(), 50, out.data(), c.capacity, len, rate, false, nullptr, 0), c.result)
          << c.rate;
      EXPECT_EQ(len, c.outLen) << c.rate;
      if (c.result == 0) {
        EXPECT_EQ(rate, c.rate);
      }
    }
  }
  CTndAeCodeciLBC codec;
  EXPECT_EQ(codec.InitializeDecode(DecodePara(11025)), TNDAE_CODEC_ILBC_DECODE_FORMAT);
  EXPECT_EQ(codec.InitializeDecode({2, 16, 8000}), TNDAE_CODEC_ILBC_DECODE_FORMAT);
  std::vector<uint8_t> out(2880);
  uint32_t len = 1, rate = 0;
  // After a refused initialisation the decoder stays unusable and still clears the length.
  EXPECT_EQ(codec.DecodeFrame(out.data(), 50, out.data(), 2880, len, rate, false, nullptr, 0),
            TNDAE_CODEC_DECODE_NOT_INITIALIZED);
  EXPECT_EQ(len, 0u);
  // A later output rate prepares its converter.
  ASSERT_EQ(codec.InitializeDecode(DecodePara(8000)), 0);
  EXPECT_EQ(codec.SetParameter({TNDAE_PARA_OUTPUT_SAMPLE_RATE, 24000, 0}), 0);
  // With no payload seen since initialisation the loss lasts 30 ms: 240 samples times 3, two bytes
  // each, make 1440.
  EXPECT_EQ(codec.DecodeFrame(nullptr, 0, out.data(), 2880, len, rate, true, nullptr, 0), 0);
  EXPECT_EQ(len, 1440u);
  EXPECT_EQ(rate, 24000u);
}

TEST(IlbcAdapterTest, ResetReturnsTheCoreStatesToTheirStart) {
  const std::vector<uint8_t> src = Tone(8000, 240);
  CTndAeCodeciLBC used, fresh;
  ASSERT_EQ(used.InitializeEncode(EncodePara(8000, 30)), 0);
  ASSERT_EQ(fresh.InitializeEncode(EncodePara(8000, 30)), 0);
  std::vector<uint8_t> a(64), b(64);
  uint32_t la = 0, lb = 0;
  TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
  // Three frames move the encoder's state away from its start, so equal output after Reset cannot
  // come from a state that never changed.
  for (int i = 0; i < 3; ++i) used.EncodeFrame(src.data(), 480, a.data(), 64, la, type);
  EXPECT_EQ(used.Reset(), 0);
  used.EncodeFrame(src.data(), 480, a.data(), 64, la, type);
  fresh.EncodeFrame(src.data(), 480, b.data(), 64, lb, type);
  EXPECT_EQ(a, b);
  uint32_t len = 3;
  EXPECT_EQ(used.GetRedPayload(a.data(), 64, len), TNDAE_CODEC_NOT_SUPPORTED);
  EXPECT_EQ(len, 3u);
  EXPECT_EQ(used.SetParameter({TNDAE_PARA_BITRATE, 1, 0}), TNDAE_CODEC_REFUSED);
}

}  // namespace

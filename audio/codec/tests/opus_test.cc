/*
 * Checks CTndAeCodecOpus against libopus itself. Settings are read back through the encoder that
 * LibraryEncoder hands out, and packets and samples are compared with those of LibraryEncode and
 * LibraryDecode, which call the library directly. The tests build their input from
 * EngineEncodePara and DecodePara, change what they examine, and pin down result codes, buffer
 * sizes in bytes and the values left in the output arguments. Encoding and decoding need
 * InitializeEncode or InitializeDecode first, and calls made too early are tested as well.
 * OpusLossTest gives the loss tests a list of encoded speech packets and a decoder whose state
 * builds up from call to call.
 */
#include "audio/codec/tnd_ae_codec_opus.h"

#include <gtest/gtest.h>
#include <opus.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/codec/tests/codec_test_util.h"

namespace {

using codectest::EngineEncodePara;

// The members are channel count, bits per sample and rate, in that order, so this is 16-bit mono
// with only the rate left open.
tagTndAEDecodePara DecodePara(uint32_t rate) { return {1, 16, rate}; }

// The odd starting value shows up in a comparison if a request succeeds without writing its
// result. EXPECT is used because gtest's ASSERT macros only work in functions returning void.
opus_int32 Get(OpusEncoder* e, int request) {
  opus_int32 value = -12345;
  EXPECT_EQ(opus_encoder_ctl(e, request, &value), OPUS_OK);
  return value;
}

TEST(OpusCodecTest, InitialiseRefusals) {
  struct Case {
    const char* what;
    // A pointer to member lets each row spoil one field of a parameter set that is otherwise the
    // same, so the result code can be tied to that field.
    uint32_t tagTndAEEncodePara::*field;
    uint32_t value;
    int result;
  };
  const Case cases[] = {
      {"44.1 kHz", &tagTndAEEncodePara::ulInputSampleRate, 44100, TNDAE_CODEC_OPUS_INPUT_RATE},
      {"mode 2003", &tagTndAEEncodePara::opusMode, 2003, TNDAE_CODEC_OPUS_MODE},
      {"8 bits", &tagTndAEEncodePara::ulInputBitsPerSample, 8, TNDAE_CODEC_OPUS_INPUT_FORMAT},
      {"stereo", &tagTndAEEncodePara::ulInputChannelNumber, 2, TNDAE_CODEC_OPUS_INPUT_FORMAT},
      {"bandwidth 1107", &tagTndAEEncodePara::opusBandwidthMode, 1107, 0},
  };
  for (const Case& c : cases) {
    // A fresh codec for each row keeps one row's outcome from affecting the next.
    CTndAeCodecOpus codec;
    tagTndAEEncodePara p = EngineEncodePara(48000, 20, 25000);
    p.*c.field = c.value;
    EXPECT_EQ(codec.InitializeEncode(p), c.result) << c.what;
  }
  // One decoder goes through all three refusals and must still accept a good format afterwards.
  CTndAeCodecOpus codec;
  EXPECT_EQ(codec.InitializeDecode(DecodePara(44100)), TNDAE_CODEC_OPUS_OUTPUT_RATE);
  EXPECT_EQ(codec.InitializeDecode({2, 16, 48000}), TNDAE_CODEC_OPUS_OUTPUT_FORMAT);
  EXPECT_EQ(codec.InitializeDecode({1, 8, 48000}), TNDAE_CODEC_OPUS_OUTPUT_FORMAT);
  EXPECT_EQ(codec.InitializeDecode(DecodePara(16000)), 0);
  // 960 samples at 16 kHz are 60 ms. The count is in samples, while DecodeFrame takes its capacity
  // in bytes, here 1920.
  EXPECT_EQ(codec.MaxDecodeSamples(), 960u);
}

// Only the signal hint follows the mode. The application stays VOIP for all three, music included.
TEST(OpusCodecTest, ControlsReachTheLibrary) {
  struct Case {
    uint32_t mode;
    int signal;
  };
  const Case cases[] = {{2000, OPUS_AUTO}, {2001, OPUS_SIGNAL_VOICE}, {2002, OPUS_SIGNAL_MUSIC}};
  for (const Case& c : cases) {
    CTndAeCodecOpus codec;
    tagTndAEEncodePara p = EngineEncodePara(16000, 20, 25000);
    p.opusMode = c.mode;
    p.bVadEnabled = 1;
    // 14 is above libopus's top complexity of 10. InitializeEncode must lower it both in the
    // library and in the parameters that EncodePara reports.
    p.ulEncodeComplex = 14;
    ASSERT_EQ(codec.InitializeEncode(p), 0);
    OpusEncoder* e = codec.LibraryEncoder();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Get(e, OPUS_GET_SIGNAL_REQUEST), c.signal);
    EXPECT_EQ(Get(e, OPUS_GET_APPLICATION_REQUEST), OPUS_APPLICATION_VOIP);
    EXPECT_EQ(Get(e, OPUS_GET_BITRATE_REQUEST), 25000);
    EXPECT_EQ(Get(e, OPUS_GET_MAX_BANDWIDTH_REQUEST), OPUS_BANDWIDTH_FULLBAND);  // not touched
    EXPECT_EQ(Get(e, OPUS_GET_VBR_REQUEST), 1);
    EXPECT_EQ(Get(e, OPUS_GET_COMPLEXITY_REQUEST), 10);
    EXPECT_EQ(Get(e, OPUS_GET_INBAND_FEC_REQUEST), 1);
    EXPECT_EQ(Get(e, OPUS_GET_DTX_REQUEST), 1);
    EXPECT_EQ(Get(e, OPUS_GET_PACKET_LOSS_PERC_REQUEST), 20);
    EXPECT_EQ(codec.EncodePara().ulEncodeComplex, 10u);
  }
}

TEST(OpusCodecTest, SettersMapTheirValues) {
  CTndAeCodecOpus codec;
  ASSERT_EQ(codec.InitializeEncode(EngineEncodePara(16000, 20, 25000)), 0);
  // The pointer is fetched once and used to the end, so the setters called in this test must
  // change this encoder in place and not replace it.
  OpusEncoder* e = codec.LibraryEncoder();
  struct Rate {
    uint32_t in, stored;
  };
  // 0 and 64000 both become 40000, while 24000 passes unchanged. The stored value and the
  // library's must agree after each call.
  for (const Rate& r : {Rate{0, 40000}, Rate{64000, 40000}, Rate{40000, 40000}, Rate{24000, 24000}}) {
    EXPECT_EQ(codec.SetParameter({TNDAE_PARA_BITRATE, r.in, 0}), 0);
    EXPECT_EQ(codec.EncodePara().ulEncodeBitrate, r.stored) << r.in;
    EXPECT_EQ(Get(e, OPUS_GET_BITRATE_REQUEST), static_cast<opus_int32>(r.stored)) << r.in;
  }
  struct Loss {
    uint32_t in, stored;
    int fec;
  };
  // 5 is raised to 10, but 150 becomes 20 and is not cut to 100. 0 switches FEC off, and the 50
  // right after it shows that a later loss rate switches it on again.
  for (const Loss& l : {Loss{5, 10, 1}, Loss{150, 20, 1}, Loss{0, 0, 0}, Loss{50, 50, 1}, Loss{10, 10, 1}}) {
    EXPECT_EQ(codec.SetParameter({TNDAE_PARA_PACKET_LOSS, l.in, 0}), 0);
    EXPECT_EQ(codec.EncodePara().ulMaxLostRate, l.stored) << l.in;
    EXPECT_EQ(codec.EncodePara().bFECEnabled, static_cast<uint32_t>(l.fec)) << l.in;
    EXPECT_EQ(Get(e, OPUS_GET_PACKET_LOSS_PERC_REQUEST), static_cast<opus_int32>(l.stored)) << l.in;
    EXPECT_EQ(Get(e, OPUS_GET_INBAND_FEC_REQUEST), l.fec) << l.in;
  }
  // The FEC kind follows its loss rate, whatever its flag says.
  EXPECT_EQ(codec.SetParameter({TNDAE_PARA_INBAND_FEC, 0, 30}), 0);
  EXPECT_EQ(Get(e, OPUS_GET_INBAND_FEC_REQUEST), 1);
  EXPECT_EQ(Get(e, OPUS_GET_PACKET_LOSS_PERC_REQUEST), 30);

  // An 11 set here ends as 0, unlike the 14 given to InitializeEncode, which ends as 10.
  EXPECT_EQ(codec.SetParameter({TNDAE_PARA_COMPLEXITY, 11, 0}), 0);
  EXPECT_EQ(Get(e, OPUS_GET_COMPLEXITY_REQUEST), 0);
  EXPECT_EQ(codec.SetParameter({TNDAE_PARA_COMPLEXITY, 7, 0}), 0);
  EXPECT_EQ(Get(e, OPUS_GET_COMPLEXITY_REQUEST), 7);

  // Only the low byte decides: 0x101 turns DTX on, and 0x100 turns it off although the whole value
  // is not zero. The level passed as third member does not reach ulVadLevel, which reads 0.
  EXPECT_EQ(codec.SetParameter({TNDAE_PARA_VAD, 0x101, 3}), 0);  // low byte 1: on
  EXPECT_EQ(codec.EncodePara().ulVadLevel, 0u);
  EXPECT_EQ(Get(e, OPUS_GET_DTX_REQUEST), 1);
  EXPECT_EQ(codec.SetParameter({TNDAE_PARA_VAD, 0x100, 2}), 0);  // low byte 0: off
  EXPECT_EQ(Get(e, OPUS_GET_DTX_REQUEST), 0);

  EXPECT_EQ(codec.SetParameter({6, 0, 0}), TNDAE_CODEC_REFUSED);
  // 44100 is not among the rates libopus can decode to.
  EXPECT_EQ(codec.SetParameter({TNDAE_PARA_OUTPUT_SAMPLE_RATE, 44100, 0}), TNDAE_CODEC_REFUSED);
}

TEST(OpusCodecTest, MaxInternalRateRebuildsTheEncoder) {
  CTndAeCodecOpus codec;
  EXPECT_EQ(codec.SetParameter({TNDAE_PARA_MAX_INTERNAL_SAMPLE_RATE, 16000, 0}), TNDAE_CODEC_REFUSED);  // no encoder
  ASSERT_EQ(codec.InitializeEncode(EngineEncodePara(48000, 20, 25000)), 0);
  EXPECT_EQ(codec.SetParameter({TNDAE_PARA_MAX_INTERNAL_SAMPLE_RATE, 32000, 0}), TNDAE_CODEC_REFUSED);
  struct Case {
    uint32_t rate, bandwidth;
  };
  // Each rate maps to the libopus bandwidth constant for it, from OPUS_BANDWIDTH_NARROWBAND (1101)
  // for 8000 to OPUS_BANDWIDTH_SUPERWIDEBAND (1104) for 24000.
  for (const Case& c : {Case{8000, 1101}, Case{12000, 1102}, Case{16000, 1103}, Case{24000, 1104}}) {
    EXPECT_EQ(codec.SetParameter({TNDAE_PARA_MAX_INTERNAL_SAMPLE_RATE, c.rate, 0}), 0) << c.rate;
    EXPECT_EQ(codec.EncodePara().opusBandwidthMode, c.bandwidth);
    EXPECT_EQ(codec.EncodePara().ulmaxInternalSampleRate, c.rate);
    // LibraryEncoder is asked again in each round because a pointer from before the rate change
    // may not outlive it. The bitrate must carry over to whatever encoder is in place now.
    EXPECT_EQ(Get(codec.LibraryEncoder(), OPUS_GET_BITRATE_REQUEST), 25000);
  }
}

TEST(OpusCodecTest, EncodeBufferRules) {
  CTndAeCodecOpus codec;
  std::vector<short> pcm(960 * 3, 0);
  const auto* src = reinterpret_cast<unsigned char*>(pcm.data());
  std::vector<unsigned char> out(5120);
  uint32_t len = 0;
  TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
  EXPECT_EQ(codec.EncodeFrame(src, 1920, out.data(), 5120, len, type), TNDAE_CODEC_ENCODE_NOT_INITIALIZED);
  ASSERT_EQ(codec.InitializeEncode(EngineEncodePara(48000, 20, 25000)), 0);
  EXPECT_EQ(codec.MinOutputCapacity(), 1024u);
  struct Case {
    uint32_t srcBytes, capacity;
    int result;
  };
  // At 48 kHz a 20 ms frame is 960 samples or 1920 bytes. 1023 is one byte below the minimum
  // capacity and 1918 one sample short of the frame. 3840 bytes, or 40 ms, are accepted although
  // the codec was set up for 20 ms.
  const Case cases[] = {{1920, 1023, TNDAE_CODEC_BAD_BUFFERS}, {1920, 1024, 0}, {1918, 1024, TNDAE_CODEC_BAD_BUFFERS},
                        {1920, 0, TNDAE_CODEC_BAD_BUFFERS},    {3840, 1024, 0}};
  for (const Case& c : cases) {
    len = 99;
    EXPECT_EQ(codec.EncodeFrame(src, c.srcBytes, out.data(), c.capacity, len, type), c.result)
        << c.srcBytes << " into " << c.capacity;
    if (c.result == 0) {
      EXPECT_GT(len, 0u);
      EXPECT_EQ(type, TNDAE_AUDIO_CODEC_ENCODED_NORMAL);
    }
  }
  // 30 ms is not one frame libopus takes: no output, still success.
  EXPECT_EQ(codec.EncodeFrame(src, 2880, out.data(), 1024, len, type), 0);
  // The last row above left a positive length and the NORMAL type, so both values checked here
  // must have been written by this call.
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(type, TNDAE_AUDIO_CODEC_ENCODED_NONE);

  struct Interval {
    uint32_t ms, capacity;
  };
  // The capacity is 1024 bytes for each 20 ms, so 60 ms needs 3 x 1024 = 3072. It does not drop
  // below 1024 for 10 ms, and it stops at 5120: 120 ms would otherwise need 6144.
  for (const Interval& i : {Interval{10, 1024}, Interval{40, 2048}, Interval{60, 3072}, Interval{100, 5120},
                            Interval{120, 5120}}) {
    ASSERT_EQ(codec.InitializeEncode(EngineEncodePara(48000, i.ms, 25000)), 0);
    EXPECT_EQ(codec.MinOutputCapacity(), i.capacity) << i.ms;
  }
}

// A refusal does not treat len alike in every case. The one-byte packet sets len and rate to 0,
// while the two-byte calls leave len at 7, so a caller has to look at the result code first.
TEST(OpusCodecTest, DecodeRefusals) {
  CTndAeCodecOpus codec;
  // Before InitializeDecode a call needs room for 9600 samples.
  std::vector<unsigned char> out(19200);
  uint32_t len = 7, rate = 7;
  const unsigned char one[] = {0x08};
  EXPECT_EQ(codec.DecodeFrame(one, 1, out.data(), 5760, len, rate, false, nullptr, 0), TNDAE_CODEC_BAD_BUFFERS);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(rate, 0u);
  const unsigned char two[] = {0x08, 0x00};
  len = 7;
  EXPECT_EQ(codec.DecodeFrame(two, 2, out.data(), 19199, len, rate, false, nullptr, 0), TNDAE_CODEC_BAD_BUFFERS);
  // One byte more than the call before, and the answer changes from bad buffers to not
  // initialized: the capacity is checked before the decoder's state.
  EXPECT_EQ(codec.DecodeFrame(two, 2, out.data(), 19200, len, rate, false, nullptr, 0),
            TNDAE_CODEC_ENCODE_NOT_INITIALIZED);
  EXPECT_EQ(len, 7u);
  ASSERT_EQ(codec.InitializeDecode(DecodePara(48000)), 0);
  // At 48 kHz the need falls to 60 ms, 2880 samples or 5760 bytes, and 5759 is one byte short of
  // that.
  EXPECT_EQ(codec.DecodeFrame(two, 2, out.data(), 5759, len, rate, false, nullptr, 0), TNDAE_CODEC_BAD_BUFFERS);
  EXPECT_EQ(len, 7u);
}

// A packet that cannot be decoded returns an error code and still yields 960 zero bytes, 30 ms at
// 16 kHz. The 0x55 fill shows which bytes were written: the first 960 and not the one after them.
TEST(OpusCodecTest, FailedDecodeReportsSilence) {
  CTndAeCodecOpus codec;
  ASSERT_EQ(codec.InitializeDecode(DecodePara(16000)), 0);
  std::vector<unsigned char> out(1920, 0x55);
  uint32_t len = 0, rate = 1;
  // Code 3 with a frame count of 0: not a packet.
  const unsigned char bad[] = {0x0B, 0x00};
  EXPECT_EQ(codec.DecodeFrame(bad, 2, out.data(), 1920, len, rate, false, nullptr, 0), TNDAE_CODEC_REFUSED);
  EXPECT_EQ(len, 960u);
  EXPECT_EQ(rate, 0u);
  for (size_t i = 0; i < 960; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_EQ(out[960], 0x55);
}

// Encodes with libopus alone, using the application, bitrate, FEC and loss settings that
// ControlsReachTheLibrary reads back from the adapter. Samples that do not fill a last frame are
// dropped: 700 samples in frames of 320 give two packets and leave out 60.
std::vector<std::vector<uint8_t>> LibraryEncode(const std::vector<int16_t>& samples, int rate, int frame) {
  int error = 0;
  OpusEncoder* e = opus_encoder_create(rate, 1, OPUS_APPLICATION_VOIP, &error);
  EXPECT_NE(e, nullptr);
  opus_encoder_ctl(e, OPUS_SET_BITRATE(25000));
  opus_encoder_ctl(e, OPUS_SET_INBAND_FEC(1));
  opus_encoder_ctl(e, OPUS_SET_PACKET_LOSS_PERC(20));
  std::vector<std::vector<uint8_t>> packets;
  std::vector<uint8_t> out(1500);
  for (size_t at = 0; at + static_cast<size_t>(frame) <= samples.size(); at += static_cast<size_t>(frame)) {
    const int n = opus_encode(e, samples.data() + at, frame, out.data(), 1500);
    EXPECT_GT(n, 0);
    // A failed EXPECT does not stop the loop, and libopus reports errors as negative numbers.
    // Without the clamp the range would end before it begins.
    packets.emplace_back(out.begin(), out.begin() + std::max(n, 0));
  }
  opus_encoder_destroy(e);
  return packets;
}

// One decoder takes all packets in order, because Opus carries state from each packet to the next.
std::vector<int16_t> LibraryDecode(const std::vector<std::vector<uint8_t>>& packets, int rate) {
  int error = 0;
  OpusDecoder* d = opus_decoder_create(rate, 1, &error);
  EXPECT_NE(d, nullptr);
  std::vector<int16_t> pcm;
  // 5760 samples are 120 ms at 48 kHz, the longest Opus packet at the highest of the classic
  // output rates, so every packet fits.
  std::vector<int16_t> out(5760);
  for (const auto& p : packets) {
    const int n = opus_decode(d, p.data(), static_cast<opus_int32>(p.size()), out.data(), 5760, 0);
    EXPECT_GT(n, 0);
    pcm.insert(pcm.end(), out.begin(), out.begin() + std::max(n, 0));
  }
  opus_decoder_destroy(d);
  return pcm;
}

// Both decoders start fresh and see the same packets, so their output must match sample for
// sample, not just closely.
TEST(OpusCodecTest, LibraryPacketsDecodeThroughTheAdapterAsTheLibraryDecodesThem) {
  audiofixture::Wav wav;
  ASSERT_TRUE(codectest::LoadFixture("speech", 16000, wav));
  const auto packets = LibraryEncode(wav.samples, 16000, 320);
  CTndAeCodecOpus codec;
  ASSERT_EQ(codec.InitializeDecode(DecodePara(16000)), 0);
  const std::vector<int16_t> viaAdapter = codectest::DecodeAll(codec, packets);
  const std::vector<int16_t> viaLibrary = LibraryDecode(packets, 16000);
  ASSERT_EQ(viaAdapter.size(), packets.size() * 320);
  EXPECT_EQ(viaAdapter, viaLibrary);
}

TEST(OpusCodecTest, RoundTripOfBothFixturesAt16kHz) {
  for (const char* name : {"vowels", "speech"}) {
    audiofixture::Wav wav;
    if (!codectest::LoadFixture(name, 16000, wav)) continue;
    CTndAeCodecOpus encoder, decoder;
    ASSERT_EQ(encoder.InitializeEncode(EngineEncodePara(16000, 20, 25000)), 0);
    ASSERT_EQ(decoder.InitializeDecode(DecodePara(16000)), 0);
    const auto packets = codectest::EncodeAll(encoder, wav.samples, 320);
    const std::vector<int16_t> decoded = codectest::DecodeAll(decoder, packets);
    // Opus is lossy, so the decoded speech is measured against the input by SNR and not tested for
    // equality.
    const audiofixture::Snr snr = audiofixture::MeasureSnr(wav.samples, decoded, 400, 320);
    std::printf("Opus 16 kHz 25 kbit/s, %s: SNR %.1f dB, segmental %.1f dB, delay %d samples\n", name, snr.global,
                snr.segmental, snr.delay);
    EXPECT_GE(snr.global, 5.0) << name;
    // The adapter's packets are plain Opus: the library decodes them alike.
    EXPECT_EQ(LibraryDecode(packets, 16000), decoded) << name;
  }
}

class OpusLossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audiofixture::Wav wav;
    ASSERT_TRUE(codectest::LoadFixture("speech", 16000, wav));
    CTndAeCodecOpus encoder;
    ASSERT_EQ(encoder.InitializeEncode(EngineEncodePara(16000, 20, 25000)), 0);
    packets_ = codectest::EncodeAll(encoder, wav.samples, 320);
    // The tests index packets_ up to 32 without a check of their own. A fatal failure in SetUp
    // keeps the test body from running.
    ASSERT_GT(packets_.size(), 40u);
    ASSERT_EQ(decoder_.InitializeDecode(DecodePara(16000)), 0);
  }

  // Returns the length in bytes that DecodeFrame reports and leaves the samples in out_, where the
  // next call overwrites them. A null packet is passed on as a null pointer of length 0. The
  // result code is dropped unless the caller passes a place for it.
  uint32_t Decode(const std::vector<uint8_t>* packet, bool lost, const tagTndAEFecRecoveStruct* fec, uint32_t count,
                  int* result = nullptr) {
    uint32_t len = 0, rate = 0;
    const int rc = decoder_.DecodeFrame(packet ? packet->data() : nullptr, packet ? static_cast<uint32_t>(packet->size()) : 0,
                                        out_.data(), static_cast<uint32_t>(out_.size()), len, rate, lost, fec, count);
    if (result != nullptr) *result = rc;
    return len;
  }

  std::vector<std::vector<uint8_t>> packets_;
  CTndAeCodecOpus decoder_;
  std::vector<unsigned char> out_ = std::vector<unsigned char>(1920);
};

// 640 bytes are 320 samples, 20 ms at 16 kHz. With no packet decoded yet there is no earlier frame
// length to go by, so this is the default.
TEST_F(OpusLossTest, LostFrameBeforeAnyPacketIs20ms) {
  EXPECT_EQ(Decode(nullptr, true, nullptr, 0), 640u);
}

TEST_F(OpusLossTest, LostFrameIsOneFrameWithAndWithoutRecoveryData) {
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Decode(&packets_[i], false, nullptr, 0), 640u);
  int rc = -1;
  EXPECT_EQ(Decode(nullptr, true, nullptr, 0, &rc), 640u);
  EXPECT_EQ(rc, 0);

  // Packet 30 is decoded next and 31 is treated as lost. Opus in-band FEC carries a coarse copy of
  // the previous frame, so the data to recover 31 from is in packet 32.
  const std::vector<uint8_t>& next = packets_[32];
  const tagTndAEFecRecoveStruct plain{32, 0, static_cast<uint32_t>(next.size()), next.data()};
  EXPECT_EQ(Decode(&packets_[30], false, nullptr, 0), 640u);
  EXPECT_EQ(Decode(nullptr, true, &plain, 1, &rc), 640u);
  EXPECT_EQ(rc, 0);

  // Null data, zero length or no count: concealed instead.
  const tagTndAEFecRecoveStruct empty{33, 0, 0, next.data()};
  EXPECT_EQ(Decode(nullptr, true, &empty, 1), 640u);
  EXPECT_EQ(Decode(nullptr, true, &plain, 0), 640u);
}

TEST_F(OpusLossTest, RtpHeaderBeforeTheRecoveryDataIsSkipped) {
  // Two decoders in step: one gets the payload, the other the same payload
  // behind a 12-byte RTP header.
  CTndAeCodecOpus other;
  ASSERT_EQ(other.InitializeDecode(DecodePara(16000)), 0);
  std::vector<unsigned char> otherOut(1920);
  uint32_t len = 0, rate = 0;
  // Packets 0 to 19 bring both decoders to the same state. Packet 20 then counts as lost and is
  // recovered from 21. If the two had been fed differently, the byte comparison below would prove
  // nothing about the header.
  for (int i = 0; i < 20; ++i) {
    Decode(&packets_[i], false, nullptr, 0);
    other.DecodeFrame(packets_[i].data(), static_cast<uint32_t>(packets_[i].size()), otherOut.data(), 1920, len, rate,
                      false, nullptr, 0);
  }
  const std::vector<uint8_t>& next = packets_[21];
  std::vector<uint8_t> withHeader = {0x80, 0x65, 0x00, 0x15, 0, 0, 0x01, 0x40, 0x12, 0x34, 0x56, 0x78};
  withHeader.insert(withHeader.end(), next.begin(), next.end());
  const tagTndAEFecRecoveStruct plain{21, 0, static_cast<uint32_t>(next.size()), next.data()};
  // The second member set to 1 announces the header, and the length counts header and payload
  // together.
  const tagTndAEFecRecoveStruct headed{21, 1, static_cast<uint32_t>(withHeader.size()), withHeader.data()};
  EXPECT_EQ(Decode(nullptr, true, &plain, 1), 640u);
  EXPECT_EQ(other.DecodeFrame(nullptr, 0, otherOut.data(), 1920, len, rate, true, &headed, 1), 0);
  EXPECT_EQ(len, 640u);
  EXPECT_EQ(std::memcmp(out_.data(), otherOut.data(), 640), 0);

  // A "header" record no longer than 12 bytes is taken as it stands.
  const tagTndAEFecRecoveStruct shortRecord{22, 1, 12, withHeader.data()};
  // Here the header bytes themselves are taken as Opus data. Either one 20 ms frame of 640 bytes
  // comes out, or the 960 bytes that a failed decode reports at 16 kHz.
  const uint32_t got = Decode(nullptr, true, &shortRecord, 1);
  EXPECT_TRUE(got == 640u || got == 960u) << got;
}

}  // namespace

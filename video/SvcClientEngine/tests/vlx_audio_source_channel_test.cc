/*
 * Feeds PCM into an audio source channel and inspects the packets it hands to a recording
 * transport. The tests cover cutting input into frames, time stamps, coding formats, the choice
 * and placing of FEC packets, encryption, and starting and flushing. An input format must be set
 * before frames are accepted, and packets reach the sink only after StartSend. The helpers set up
 * that state and supply repeatable input, so payloads can be compared byte by byte.
 */
#include "video/SvcClientEngine/vlx_audio_source_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Sent {
  int pt;
  int seq;
  unsigned int ts;
  std::vector<uint8_t> payload;
};

// Numbers are read high byte first, as RTP sends them, and the mask drops the marker bit that
// shares a byte with the payload type. The payload is taken from byte 20, so a packet must be at
// least that long.
class RecordingTransport : public IVlxAudioTransportSink {
 public:
  int SendPacket(int kind, unsigned char* packet, int length) override {
    EXPECT_EQ(kind, 2);
    Sent s;
    s.pt = packet[1] & 0x7F;
    s.seq = (packet[2] << 8) | packet[3];
    s.ts = (static_cast<unsigned>(packet[4]) << 24) | (packet[5] << 16) | (packet[6] << 8) | packet[7];
    s.payload.assign(packet + 20, packet + length);
    sent.push_back(s);
    return 0;
  }
  std::vector<Sent> Media() const {
    std::vector<Sent> m;
    for (const Sent& s : sent) {
      // Media frames carry payload type 9 in these tests and FEC packets 108.
      if (s.pt == 9) m.push_back(s);
    }
    return m;
  }
  std::vector<Sent> sent;
};

// Mono 16 kHz 16-bit in: no conversion, 960-byte frames.
void MonoChannel(CAudioSourceChannel& c, RecordingTransport& t) {
  audio_sample_struct_ f = {1, 16000, 1, 16};
  // At 30 ms a frame is 16000 * 0.030 * 2 = 960 bytes. A failed ASSERT leaves only this helper,
  // and the calling test runs on.
  ASSERT_EQ(c.SetInputFormat(&f, 30), 0);
  c.SetRtpTransportSink(&t);
  c.StartSend();
}

std::vector<uint8_t> Pcm(size_t bytes, int seed) {
  std::vector<uint8_t> b(bytes);
  // The seed shifts the pattern so that frames differ: seed 2 begins 26, 33, 40.
  for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(seed) * 13) & 0xFF);
  return b;
}

TEST(AudioSourceChannel, FramesAreHeldUntilTheyOverflow) {
  CAudioSourceChannel c(nullptr, 0x55);
  RecordingTransport t;
  MonoChannel(c, t);
  std::vector<uint8_t> half = Pcm(480, 1);
  ASSERT_EQ(c.InputMediaFrame(half.data(), 480, 0), 0);
  ASSERT_EQ(c.InputMediaFrame(half.data(), 480, 15), 0);
  EXPECT_TRUE(t.sent.empty());  // exactly full is still held
  std::vector<uint8_t> more = Pcm(960 * 2 + 10, 2);
  ASSERT_EQ(c.InputMediaFrame(more.data(), static_cast<unsigned>(more.size()), 30), 0);
  // The held frame at its own time stamp, then two whole frames of the
  // block; 10 bytes stay held.
  ASSERT_EQ(t.sent.size(), 3u);
  // A frame keeps the time of its first bytes, so the 15 given with the second half is not used.
  EXPECT_EQ(t.sent[0].ts, 0u);
  EXPECT_EQ(t.sent[1].ts, 30u);
  EXPECT_EQ(t.sent[2].ts, 60u);
  EXPECT_EQ(t.sent[0].seq, 1);
  EXPECT_EQ(t.sent[2].seq, 3);
  EXPECT_EQ(t.sent[0].payload.size(), 240u);

  EXPECT_EQ(c.InputMediaFrame(nullptr, 10, 0), -201);
  EXPECT_EQ(c.InputMediaFrame(more.data(), 0, 0), -201);
  CAudioSourceChannel unset(nullptr, 1);
  EXPECT_EQ(unset.InputMediaFrame(more.data(), 10, 0), -202);
}

TEST(AudioSourceChannel, FortyFourKilohertzStereoCodesSixteenKilohertzStereo) {
  CAudioSourceChannel c(nullptr, 1);
  audio_sample_struct_ f = {1, 44100, 2, 16};
  ASSERT_EQ(c.SetInputFormat(&f, 30), 0);
  EXPECT_EQ(c.GetCodingFormat().nSampleRate, 16000);
  EXPECT_EQ(c.GetCodingFormat().nChannels, 2);
  // 16000 * 0.030 * 2 channels * 2 bytes = 1920, sized by the coding format and not by the 44.1
  // kHz input.
  EXPECT_EQ(c.GetFrameSize(), 1920u);
  // Mono coding after a stereo input; more channels than the input's refused.
  tagVlxAudioCodecProperty mono = {0, 16000, 1};
  EXPECT_EQ(c.SetCodec(0, &mono), 0);
  EXPECT_EQ(c.GetCodingFormat().nChannels, 1);
  EXPECT_EQ(c.GetFrameSize(), 960u);
  CAudioSourceChannel m(nullptr, 2);
  audio_sample_struct_ mf = {1, 16000, 1, 16};
  ASSERT_EQ(m.SetInputFormat(&mf, 30), 0);
  tagVlxAudioCodecProperty stereo = {0, 16000, 2};
  EXPECT_EQ(m.SetCodec(0, &stereo), -2);
  EXPECT_EQ(m.SetCodec(1, &stereo), -2);
}

TEST(AudioSourceChannel, UnusableSampleSizesAreRefusedAndTheFormatKept) {
  CAudioSourceChannel c(nullptr, 1);
  audio_sample_struct_ good = {1, 16000, 1, 16};
  ASSERT_EQ(c.SetInputFormat(&good, 20), 0);
  for (int bits : {0, 24, 12}) {
    audio_sample_struct_ bad = {1, 16000, 1, bits};
    EXPECT_EQ(c.SetInputFormat(&bad, 30), -2) << bits;
  }
  audio_sample_struct_ no_channels = {1, 16000, 0, 16};
  EXPECT_EQ(c.SetInputFormat(&no_channels, 30), -2);
  EXPECT_EQ(c.GetFrameSize(), 640u);  // still the 20 ms mono format
  RecordingTransport t;
  c.SetRtpTransportSink(&t);
  c.StartSend();
  std::vector<uint8_t> pcm = Pcm(640, 3);
  ASSERT_EQ(c.InputMediaFrame(pcm.data(), 640, 0), 0);
  // A whole frame that arrives with nothing held goes out at once, unlike two halves that exactly
  // fill the held frame.
  EXPECT_EQ(t.sent.size(), 1u);
}

TEST(AudioSourceChannel, LossRatesChooseTheFecRate) {
  struct Row {
    float loss;
    int result;
    float fec;
  };
  // The FEC rate does not simply grow with loss: it falls back to 0.2 at a loss of 0.5, and very
  // small losses are passed through. A refused loss leaves the new channel's rate at 0.
  const Row rows[] = {{0.05f, 0, 0.15f}, {0.15f, 0, 0.3f}, {0.3f, 0, 0.4f}, {0.5f, 0, 0.2f},
                      {0.0005f, 0, 0.0005f}, {0.0f, 0, 0.0f}, {1.5f, -202, 0.0f}, {-0.1f, -202, 0.0f}};
  for (const Row& r : rows) {
    CAudioSourceChannel c(nullptr, 1);
    EXPECT_EQ(c.SetLossRate(r.loss), r.result) << r.loss;
    EXPECT_FLOAT_EQ(c.GetFecRate(), r.fec) << r.loss;
  }
}

TEST(AudioSourceChannel, FecPacketsFollowTheFramesAfterTheSavedOnes) {
  struct Row {
    float loss;
    std::vector<int> follows;  // media sequence numbers an FEC packet follows
  };
  // An FEC packet covers the frame it follows and the one before, so none can follow frame 1. The
  // loss of 0.05 gives gaps of 3 and 2 frames, 0.5 gives every second frame, and 0.3 gives every
  // frame from the second on.
  const Row rows[] = {{0.05f, {4, 7, 9, 12, 15, 17, 20}},
                      {0.5f, {3, 5, 7, 9, 11, 13, 15, 17, 19}},
                      {0.3f, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
                      {0.00005f, {}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.loss);
    CAudioSourceChannel c(nullptr, 9);
    RecordingTransport t;
    MonoChannel(c, t);
    ASSERT_EQ(c.SetLossRate(r.loss), 0);
    for (int k = 0; k < 20; ++k) {
      std::vector<uint8_t> pcm = Pcm(960, k);
      ASSERT_EQ(c.InputMediaFrame(pcm.data(), 960, 30u * static_cast<unsigned>(k)), 0);
    }
    std::vector<int> follows;
    for (size_t i = 1; i < t.sent.size(); ++i) {
      const Sent& s = t.sent[i];
      if (s.pt != 108) continue;
      const Sent& before = t.sent[i - 1];
      ASSERT_EQ(before.pt, 9);
      // FEC takes no number of its own, so only the payload type tells it from the media packet
      // before it.
      EXPECT_EQ(s.seq, before.seq);
      EXPECT_EQ(s.ts, before.ts);
      follows.push_back(before.seq);
      // The XOR of the frame it follows and the one before that.
      const Sent& saved = t.sent[i - 2].pt == 9 ? t.sent[i - 2] : t.sent[i - 3];
      ASSERT_EQ(saved.seq, before.seq - 1);
      ASSERT_EQ(s.payload.size(), before.payload.size());
      for (size_t b = 0; b < s.payload.size(); ++b) ASSERT_EQ(s.payload[b], saved.payload[b] ^ before.payload[b]) << b;
    }
    EXPECT_EQ(follows, r.follows);
    EXPECT_EQ(t.Media().size(), 20u);
  }
}

class FailingCipher : public IVlxEncryptSink {
 public:
  int Encrypt(unsigned char* in, int len, unsigned char** out, int& outLen) override {
    // The count goes up before the test, so calls 1 and 3 succeed and calls 2 and 4 fail without
    // allocating. A block handed out belongs to the channel until it calls FreeBlock.
    if (++calls % 2 == 0) return -1;  // every second frame fails
    *out = new unsigned char[static_cast<size_t>(len)];
    for (int i = 0; i < len; ++i) (*out)[i] = static_cast<unsigned char>(in[i] ^ 0xFF);
    outLen = len;
    return 0;
  }
  int Decrypt(unsigned char*, int, unsigned char**, int&) override { return -1; }
  int FreeBlock(unsigned char* block) override {
    delete[] block;
    ++freed;
    return 0;
  }
  int calls = 0;
  int freed = 0;
};

TEST(AudioSourceChannel, AFrameTheCipherFailsOnIsNotSentAndOutputsAreFreed) {
  CAudioSourceChannel c(nullptr, 3);
  RecordingTransport t;
  MonoChannel(c, t);
  FailingCipher cipher;
  c.SetExternalEncrypt(&cipher);
  c.EnableEncrypt(true);
  std::vector<uint8_t> pcm = Pcm(960 * 4, 5);
  ASSERT_EQ(c.InputMediaFrame(pcm.data(), 960 * 4, 0), 0);
  ASSERT_EQ(t.sent.size(), 2u);  // frames 1 and 3
  EXPECT_EQ(t.sent[0].ts, 0u);
  // The failed frame still uses up its 30 ms, so the third frame is stamped 60 and not 30.
  EXPECT_EQ(t.sent[1].ts, 60u);
  EXPECT_EQ(cipher.freed, 2);  // no leak, under the leak checker
}

TEST(AudioSourceChannel, NothingIsSentUntilStartSend) {
  CAudioSourceChannel c(nullptr, 3);
  RecordingTransport t;
  audio_sample_struct_ f = {1, 16000, 1, 16};
  ASSERT_EQ(c.SetInputFormat(&f, 30), 0);
  c.SetRtpTransportSink(&t);
  std::vector<uint8_t> pcm = Pcm(960, 1);
  c.InputMediaFrame(pcm.data(), 960, 0);
  EXPECT_TRUE(t.sent.empty());
  c.StartSend();
  c.InputMediaFrame(pcm.data(), 960, 30);
  ASSERT_EQ(t.sent.size(), 1u);
  EXPECT_EQ(t.sent[0].seq, 2);  // numbered while not sending too
  // Flush pushes the partial frame out, padded with silence, and a frame
  // of silence after it.
  c.InputMediaFrame(pcm.data(), 100, 60);
  c.Flush();
  ASSERT_EQ(t.sent.size(), 3u);
  // The 100 held bytes fix the frame's time at 60, and 860 bytes of silence fill it up.
  EXPECT_EQ(t.sent[1].ts, 60u);
  c.InputMediaFrame(pcm.data(), 960, 200);
  ASSERT_EQ(t.sent.size(), 4u);  // nothing was left held
  // Had flushed bytes stayed held, this input would have completed a frame with an earlier stamp.
  EXPECT_EQ(t.sent[3].ts, 200u);
}

}  // namespace

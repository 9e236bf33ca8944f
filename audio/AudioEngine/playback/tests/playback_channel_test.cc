/*
 * Exercises a playback channel from arriving RTP bytes to pulled PCM: packets are checked, split,
 * decrypted and queued, then decoded or concealed into frames. A subclass that records at the
 * virtual input step shows what reaches the queue, while a peer struct reaches the decode steps
 * and internal values directly. Time comes from a manual clock shared by the run loop and the
 * process clock, so tests that depend on timing advance it by hand between pulls. Expected results
 * are bytes worked out by hand, or the output of a twin channel or separate decoder taken through
 * the same calls in the same order.
 */
#include "audio/AudioEngine/playback/tnd_ae_playback_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioEngine/common/i_tnd_ae_encryptor.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/playback/i_speed_m.h"
#include "platform/base/process_clock.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"
#include "tools/audiofixtures/audio_fixture.h"

// Stands outside the unnamed namespace on purpose: in there it would be a different type from the
// one a friend declaration of this global name refers to.
struct CTndAePlaybackChannelPeer {
  // Overwrites the smoothed buffer estimate, so a test can start from a chosen average instead of
  // feeding values until it settles.
  static void SetAverage(CTndAePlaybackChannel& c, unsigned ms) { c.m_nAverageBufferMs = ms; }
  static int DoDecode(CTndAePlaybackChannel& c, CTndAERTPSample* s, CTndAeMediaBlock*& b) {
    return c.DoDecode(s, b);
  }
  static ISpeedM* Speed(CTndAePlaybackChannel& c) { return c.m_pSpeedTSM; }
  static void DoDecodePlc(CTndAePlaybackChannel& c, CTndAeMediaBlock*& b, bool continuing) {
    c.DoDecodePlc(b, continuing);
  }
};

namespace {

using Peer = CTndAePlaybackChannelPeer;
using Bytes = std::vector<unsigned char>;

// Mono 16-bit PCM at 16 kHz. The rate fields must agree: 16000 samples of 2 bytes are 32000 bytes
// a second, so 20 ms is 640 bytes and 10 ms is 320.
constexpr TNDWAVEFORMAT kFormat{20, 1, 1, 16000, 32000, 2, 16};

struct Input {
  Bytes bytes;
  bool primary;
};

// Records what would go into the jitter buffer, and forwards it.
class RecordingChannel : public CTndAePlaybackChannel {
 public:
  // Channel type 3 with the common format. The tests on state and decoding use the plain channel
  // instead.
  RecordingChannel() : CTndAePlaybackChannel(3, kFormat) {}
  std::vector<Input> inputs;

 protected:
  void InputFrame(unsigned char* data, unsigned length, bool primary) override {
    // Copies the bytes before forwarding, so a recorded frame stays as it was even if the caller
    // reuses its buffer for the next one. Recording at this step also shows the order in which the
    // frames of one packet go in.
    inputs.push_back({Bytes(data, data + length), primary});
    CTndAePlaybackChannel::InputFrame(data, length, primary);
  }
};

// XORs every byte with 0x5A; counts the blocks handed back.
class XorEncryptor : public ITndAe_Encryptor {
 public:
  int Reserved1() override { return 0; }
  int EncryptData(const unsigned char* in, int length, unsigned char** out, int* outLength) override {
    // XOR with a fixed byte is its own inverse, so encrypting and decrypting are the same
    // operation.
    return DecryptData(in, length, out, outLength);
  }
  int DecryptData(const unsigned char* in, int length, unsigned char** out, int* outLength) override {
    // A refusal hands out no buffer and leaves the live count alone, so there is nothing for the
    // caller to release.
    if (refuse) {
      *out = nullptr;
      *outLength = 0;
      return -1;
    }
    *out = new unsigned char[length];
    for (int i = 0; i < length; ++i) (*out)[i] = in[i] ^ 0x5A;
    *outLength = length;
    ++live;
    return 0;
  }
  // The buffer came from new[] in DecryptData, so it has to come back here to be freed. The live
  // count returns to zero only when the releases match the successful decrypts.
  int ReleaseData(unsigned char* out) override {
    delete[] out;
    --live;
    return 0;
  }
  // May be switched between packets; the next DecryptData call sees it.
  bool refuse = false;
  int live = 0;
};

class PlaybackChannelTest : public ::testing::Test {
 protected:
  // The run loop is reset before it gets the clock, so nothing from an earlier test is carried
  // over. Both time sources point at the same clock, otherwise one Advance would move only part of
  // the code under test.
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    platform::SetProcessClock(&clock_);
    clock_.Set(std::chrono::seconds(1000));
  }
  // clock_ is destroyed with the fixture, so the process clock must stop pointing at it here.
  void TearDown() override {
    platform::ResetProcessClockForTesting();
    platform::RunLoop::ResetForTesting();
  }
  platform::ManualClock clock_;
};

// A RED carrier: sequence 100, timestamp 50000, SSRC 0x11223344; a
// redundant PCMU block of four bytes 960 samples back, then a primary
// PCMU block of three bytes.
const Bytes kRedWithRedundant = {
    0x80, 0x7F, 0x00, 0x64, 0x00, 0x00, 0xC3, 0x50, 0x11, 0x22, 0x33, 0x44,  // RTP header
    0x80, 0x0F, 0x00, 0x04,                                                  // F=1 pt 0, offset 960, length 4
    0x00,                                                                    // F=0 pt 0
    0xAA, 0xBB, 0xCC, 0xDD,                                                  // redundant
    0x01, 0x02, 0x03,                                                        // primary
};

// Both frames come out as ordinary RTP packets with the block's own payload type in place of the
// carrier's 127. The redundant one is numbered one below the carrier and its timestamp is moved
// back by the block's offset; the SSRC is kept.
TEST_F(PlaybackChannelTest, RedPacketSplitsIntoPrimaryThenRedundantFrames) {
  RecordingChannel ch;
  ch.InputRtpData(kRedWithRedundant.data(), kRedWithRedundant.size());
  ASSERT_EQ(ch.inputs.size(), 2u);
  EXPECT_TRUE(ch.inputs[0].primary);
  EXPECT_EQ(ch.inputs[0].bytes, (Bytes{0x80, 0x00, 0x00, 0x64, 0x00, 0x00, 0xC3, 0x50, 0x11, 0x22, 0x33, 0x44,
                                       0x01, 0x02, 0x03}));
  EXPECT_FALSE(ch.inputs[1].primary);
  // Sequence 99, timestamp 50000 - 960 = 49040.
  EXPECT_EQ(ch.inputs[1].bytes, (Bytes{0x80, 0x00, 0x00, 0x63, 0x00, 0x00, 0xBF, 0x90, 0x11, 0x22, 0x33, 0x44,
                                       0xAA, 0xBB, 0xCC, 0xDD}));
}

// The first packet gives frames of 18 and 20 bytes, the second of 15 and 16. Were frames put
// together in a reused buffer with the old length, bytes such as 0x23 or 0x14 would trail the
// second pair.
TEST_F(PlaybackChannelTest, ShorterRedPacketAfterALongerOneLeavesNothingOfIt) {
  const Bytes longer = {
      0x80, 0x7F, 0x00, 0x63, 0x00, 0x00, 0xBF, 0x90, 0x11, 0x22, 0x33, 0x44,  // seq 99, ts 49040
      0x80, 0x0F, 0x00, 0x08,                                                  // redundant, 8 bytes
      0x00,                                                                    // primary
      0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,                          // redundant
      0x20, 0x21, 0x22, 0x23, 0x24, 0x25,                                      // primary
  };
  RecordingChannel ch;
  ch.InputRtpData(longer.data(), longer.size());
  ch.InputRtpData(kRedWithRedundant.data(), kRedWithRedundant.size());
  ASSERT_EQ(ch.inputs.size(), 4u);
  EXPECT_EQ(ch.inputs[0].bytes, (Bytes{0x80, 0x00, 0x00, 0x63, 0x00, 0x00, 0xBF, 0x90, 0x11, 0x22, 0x33, 0x44,
                                       0x20, 0x21, 0x22, 0x23, 0x24, 0x25}));
  EXPECT_EQ(ch.inputs[1].bytes.size(), 20u);
  EXPECT_EQ(ch.inputs[2].bytes, (Bytes{0x80, 0x00, 0x00, 0x64, 0x00, 0x00, 0xC3, 0x50, 0x11, 0x22, 0x33, 0x44,
                                       0x01, 0x02, 0x03}));
  EXPECT_EQ(ch.inputs[3].bytes, (Bytes{0x80, 0x00, 0x00, 0x63, 0x00, 0x00, 0xBF, 0x90, 0x11, 0x22, 0x33, 0x44,
                                       0xAA, 0xBB, 0xCC, 0xDD}));
}

TEST_F(PlaybackChannelTest, CarriersMarkerGoesToThePrimaryFrameOnly) {
  Bytes marked = kRedWithRedundant;
  marked[1] = 0xFF;  // M=1, pt 127
  RecordingChannel ch;
  ch.InputRtpData(marked.data(), marked.size());
  ASSERT_EQ(ch.inputs.size(), 2u);
  // The marker is the top bit of the second byte, so it has to be carried over when the payload
  // type is replaced: 0xFF becomes 0x80 for type 0, and 0x88 for type 8 further down. The
  // redundant frame stands for an earlier packet, so it must not claim the mark.
  EXPECT_EQ(ch.inputs[0].bytes[1], 0x80);  // M=1, pt 0
  EXPECT_EQ(ch.inputs[1].bytes[1], 0x00);
  // The jitter buffer takes the mark as a talkspurt's start.
  const Bytes primaryOnly = {0x80, 0xFF, 0x12, 0x34, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09,
                             0x08, 0x10, 0x20};
  RecordingChannel single;
  single.InputRtpData(primaryOnly.data(), primaryOnly.size());
  ASSERT_EQ(single.inputs.size(), 1u);
  EXPECT_EQ(single.inputs[0].bytes[1], 0x88);
}

TEST_F(PlaybackChannelTest, PacketsOfAnotherRtpVersionAreDroppedCountedAndTracedOnce) {
  std::vector<std::string> lines;
  // The callback holds a reference to the local lines, so it has to be removed before this test
  // returns.
  util_set_trace_capture_for_testing([&](int, std::string_view line) { lines.emplace_back(line); });
  const Bytes pcmu = {0x80, 0x00, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0xFF, 0xFF};
  RecordingChannel ch;
  unsigned dropped = 0;
  for (const Bytes& good : {pcmu, kRedWithRedundant}) {
    for (unsigned char version : {0x00, 0x40, 0xC0}) {
      Bytes bad = good;
      // The version is the top two bits of the first byte. Masking with 0x3F keeps the other
      // header bits, so the version is the only thing wrong with the packet.
      bad[0] = static_cast<unsigned char>(version | (bad[0] & 0x3F));
      ch.InputRtpData(bad.data(), bad.size());
      EXPECT_TRUE(ch.inputs.empty()) << int(version >> 6);
      // Two packets in three wrong versions each take the count from 1 to 6, and the plain and RED
      // paths share it.
      EXPECT_EQ(ch.GetBadVersionPackets(), ++dropped);
    }
  }
  util_set_trace_capture_for_testing(nullptr);
  size_t traced = 0;
  // Version 0 is the first one sent, so the single trace line names it. The later drops, of the
  // other versions too, are counted without a further line of this kind.
  for (const std::string& l : lines) traced += l.find("packets of RTP version 0 dropped") != std::string::npos;
  EXPECT_EQ(traced, 1u);
  for (const std::string& l : lines) EXPECT_EQ(l.find("packets of RTP version 1"), std::string::npos) << l;
  // A good packet still goes in after the drops and leaves the count where it was.
  ch.InputRtpData(pcmu.data(), pcmu.size());
  EXPECT_EQ(ch.inputs.size(), 1u);
  EXPECT_EQ(ch.GetBadVersionPackets(), dropped);
}

TEST_F(PlaybackChannelTest, RedPacketWithOnlyAPrimaryBlockGivesOnePrimaryInput) {
  const Bytes red = {0x80, 0x7F, 0x12, 0x34, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09,
                     0x08, 0x10, 0x20};  // F=0 pt 8, two bytes
  RecordingChannel ch;
  ch.InputRtpData(red.data(), red.size());
  ASSERT_EQ(ch.inputs.size(), 1u);
  EXPECT_TRUE(ch.inputs[0].primary);
  // The one-byte block header is gone and its type 8 has moved into the RTP header, so the 15
  // bytes that arrived make a frame of 14.
  EXPECT_EQ(ch.inputs[0].bytes, (Bytes{0x80, 0x08, 0x12, 0x34, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09,
                                       0x10, 0x20}));
}

TEST_F(PlaybackChannelTest, PlainPacketGoesInAsItIs) {
  const Bytes pcmu = {0x80, 0x00, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0xFF, 0xFF};
  RecordingChannel ch;
  ch.InputRtpData(pcmu.data(), pcmu.size());
  ASSERT_EQ(ch.inputs.size(), 1u);
  EXPECT_TRUE(ch.inputs[0].primary);
  EXPECT_EQ(ch.inputs[0].bytes, pcmu);
}

// The needed header length depends on the first byte. CC=2 asks for 12 + 2 * 4 = 20 bytes where 16
// came; the extension of two words asks for 12 + 4 + 8 = 24 where 20 came.
TEST_F(PlaybackChannelTest, PacketsShorterThanTheirHeaderAreDropped) {
  const std::vector<Bytes> cases = {
      {0x80},
      {0x80, 0x00, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0xDE, 0xAD, 0xBE},        // 11 bytes
      {0x82, 0x00, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0xDE, 0xAD, 0xBE, 0xEF,   // CC=2, one CSRC
       0x00, 0x00, 0x00, 0x01},
      {0x90, 0x7F, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0xDE, 0xAD, 0xBE, 0xEF,   // RED, X=1, extension cut
       0xBE, 0xDE, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00},
  };
  for (const Bytes& packet : cases) {
    RecordingChannel ch;
    ch.InputRtpData(packet.data(), packet.size());
    EXPECT_TRUE(ch.inputs.empty()) << packet.size();
    // Dropping the packet does not keep the channel from starting: arrival alone moves it out of
    // the stopped state.
    EXPECT_EQ(ch.GetState(), AUDIO_CHANNEL_START);
  }
}

// Only the block payloads are ciphered. The RTP and block headers are read as they arrive, which
// is how the lengths are known before anything is decrypted.
TEST_F(PlaybackChannelTest, RedBlocksAreDecryptedAndReleased) {
  XorEncryptor enc;
  RecordingChannel ch;
  ch.SetEncryptor(&enc);
  ch.InputRtpData(kRedWithRedundant.data(), kRedWithRedundant.size());
  ASSERT_EQ(ch.inputs.size(), 2u);
  // The first 12 bytes are the rebuilt RTP header, so the comparison begins after them: 0x01 ^
  // 0x5A is 0x5B, and 0xAA ^ 0x5A is 0xF0.
  EXPECT_EQ(Bytes(ch.inputs[0].bytes.begin() + 12, ch.inputs[0].bytes.end()), (Bytes{0x5B, 0x58, 0x59}));
  EXPECT_EQ(Bytes(ch.inputs[1].bytes.begin() + 12, ch.inputs[1].bytes.end()), (Bytes{0xF0, 0xE1, 0x96, 0x87}));
  EXPECT_EQ(enc.live, 0);

  enc.refuse = true;
  RecordingChannel refused;
  // With decryption refused neither block may go in; forwarding the ciphered bytes would play them
  // as noise.
  refused.SetEncryptor(&enc);
  refused.InputRtpData(kRedWithRedundant.data(), kRedWithRedundant.size());
  EXPECT_TRUE(refused.inputs.empty());
}

TEST_F(PlaybackChannelTest, FirstPacketStartsAStoppedOrPausedChannel) {
  const Bytes pcmu = {0x80, 0x00, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0xFF};
  CTndAePlaybackChannel ch(1, kFormat);
  EXPECT_EQ(ch.GetState(), AUDIO_CHANNEL_STOP);
  ch.InputRtpData(pcmu.data(), pcmu.size());
  EXPECT_EQ(ch.GetState(), AUDIO_CHANNEL_START);
  // Pausing works only from the started state, so its 0 here also confirms that the first packet
  // started the channel.
  EXPECT_EQ(ch.Pause(), 0);
  ch.InputRtpData(pcmu.data(), pcmu.size());
  EXPECT_EQ(ch.GetState(), AUDIO_CHANNEL_START);
}

// A refused change returns 10022 and leaves the state as it was; Pause is accepted only when
// started and UnPause only when paused. SetState puts the channel straight into the starting state
// of a case.
TEST_F(PlaybackChannelTest, StateChangesAllowedOnlyFromTheirState) {
  struct Case {
    long from;
    bool pause;
    int result;
    long to;
  };
  const Case cases[] = {
      {AUDIO_CHANNEL_STOP, true, 10022, AUDIO_CHANNEL_STOP},     {AUDIO_CHANNEL_START, true, 0, AUDIO_CHANNEL_PAUSE},
      {AUDIO_CHANNEL_PAUSE, true, 10022, AUDIO_CHANNEL_PAUSE},   {AUDIO_CHANNEL_STOP, false, 10022, AUDIO_CHANNEL_STOP},
      {AUDIO_CHANNEL_START, false, 10022, AUDIO_CHANNEL_START},  {AUDIO_CHANNEL_PAUSE, false, 0, AUDIO_CHANNEL_START},
  };
  for (const Case& c : cases) {
    CTndAePlaybackChannel ch(1, kFormat);
    ch.SetState(c.from);
    EXPECT_EQ(c.pause ? ch.Pause() : ch.UnPause(), c.result) << c.from << c.pause;
    EXPECT_EQ(ch.GetState(), c.to);
  }
  CTndAePlaybackChannel ch(1, kFormat);
  ch.Start();
  // The format may change only while the channel is not running: 10021 when started, 0 once
  // stopped.
  EXPECT_EQ(ch.SetMediaType(kFormat), 10021);
  ch.Stop();
  EXPECT_EQ(ch.SetMediaType(kFormat), 0);
  EXPECT_EQ(ch.GetType(), 1);
}

TEST_F(PlaybackChannelTest, PlaySpeedRisesOnlyAboveTheThreshold) {
  struct Case {
    unsigned average;
    unsigned optimal;
    float speed;
  };
  // With an optimal delay of 0 or 35 the last average at normal speed is 126; with 40 it is 136.
  // Far above the threshold, at 500, the speed is still 1.1, so there is one faster step and no
  // ramp.
  const Case cases[] = {
      {126, 35, 1.0f}, {127, 35, 1.1f}, {126, 0, 1.0f},  {127, 0, 1.1f},
      {136, 40, 1.0f}, {137, 40, 1.1f}, {500, 40, 1.1f}, {130, 40, 1.0f},
  };
  for (const Case& c : cases) {
    CTndAePlaybackChannel ch(1, kFormat);
    // With the stored average equal to the value passed in, smoothing leaves it unchanged, and the
    // threshold is compared with exactly the number in the table.
    Peer::SetAverage(ch, c.average);
    EXPECT_EQ(ch.PlaySpeedCal(c.average, c.optimal), c.speed) << c.average << "/" << c.optimal;
    EXPECT_EQ(ch.GetAverageBufferMs(), c.average);
  }
  // The average moves by a sixteenth of the difference, truncated.
  CTndAePlaybackChannel ch(1, kFormat);
  // A new channel's average is 120, so this gives (15 * 120 + 200) / 16 = 125.
  ch.PlaySpeedCal(200, 0);
  EXPECT_EQ(ch.GetAverageBufferMs(), 125u);
}

// Comfort noise arrives as payload type 13 in the middle of a voice stream. Switching the codec
// for it would throw away the voice decoder's state, so both the reported type and the decoder
// instance must stay the same.
TEST_F(PlaybackChannelTest, ComfortNoiseNeverReplacesTheCodec) {
  CTndAePlaybackChannel ch(1, kFormat);
  const unsigned char pcmu[] = {0x80, 0x00, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0, 0, 0, 1, 0xFF, 0xFF};
  const unsigned char cn[] = {0x80, 0x0D, 0x00, 0x08, 0x00, 0x00, 0x02, 0x00, 0, 0, 0, 1, 0x40};
  CTndAERTPSample voice(pcmu, sizeof pcmu, 7, 256, 0, true, 0, 0, 7, true);
  CTndAERTPSample noise(cn, sizeof cn, 8, 512, 13, true, 0, 0, 8, true);
  CTndAeMediaBlock* block = nullptr;
  ASSERT_EQ(Peer::DoDecode(ch, &voice, block), 0);
  ASSERT_NE(block, nullptr);
  // Four samples of two bytes each after resampling.
  EXPECT_EQ(block->GetLeftLength(), 8);  // two samples at 8 kHz, resampled to 16 kHz
  block->Release();
  EXPECT_EQ(ch.GetCodecType()->pltype, 0);
  ITndAeCodec* codec = ch.GetCodec();
  ASSERT_EQ(Peer::DoDecode(ch, &noise, block), 0);
  if (block) block->Release();
  EXPECT_EQ(ch.GetCodecType()->pltype, 0);
  EXPECT_EQ(ch.GetCodec(), codec);
  // The noise packet still counts as played, so the last sequence number moves on to 8 and no loss
  // is seen at that place.
  EXPECT_EQ(ch.GetLastSeq(), 8);
}

TEST_F(PlaybackChannelTest, UnknownPayloadLeavesNoDecoder) {
  CTndAePlaybackChannel ch(1, kFormat);
  // A return of 0 therefore does not promise a decoder; callers have to look at GetCodec as well.
  EXPECT_EQ(ch.SetCodecByPayload(50), 0);  // the last table row: RED, no codec
  EXPECT_EQ(ch.GetCodec(), nullptr);
  EXPECT_EQ(ch.GetCodecType()->pltype, 127);
  EXPECT_EQ(ch.SetCodecByPayload(8), 0);
  ASSERT_NE(ch.GetCodec(), nullptr);
  EXPECT_EQ(ch.GetPacketMs(), 20);
  EXPECT_EQ(ch.DestroyAudioCodec(), 0);
  EXPECT_EQ(ch.GetCodec(), nullptr);
  // After destruction the type is -1, which differs from the 127 left by an unknown payload.
  EXPECT_EQ(ch.GetCodecType()->pltype, -1);
}

TEST_F(PlaybackChannelTest, PullOfAStreamWithoutAudioEndsWithSilence) {
  // Payload type 50 has no decoder: every frame decodes to nothing.
  CTndAePlaybackChannel ch(1, kFormat);
  constexpr unsigned kFrame = 640;  // 20 ms at 16 kHz
  for (int i = 0; i < 40; ++i) {
    unsigned char p[12 + 40] = {0x80, 50, 0, static_cast<unsigned char>(i), 0, 0, 0, 0, 0, 0, 0, 5};
    // The timestamp reaches at most 39 * 320 = 12480, so its two low bytes are enough and the
    // upper two stay zero.
    p[6] = static_cast<unsigned char>((i * 320) >> 8);
    p[7] = static_cast<unsigned char>(i * 320);
    ch.InputRtpData(p, sizeof p);
  }
  for (int frame = 0; frame < 30; ++frame) {
    clock_.Advance(std::chrono::milliseconds(20));
    ch.PrepareRawData(kFrame);
    // The prepare step must leave at least a full frame queued even though no packet yields audio,
    // otherwise the pull that follows would come up short.
    EXPECT_GE(Peer::Speed(ch)->GetOutDataLen_Byte(), static_cast<int>(kFrame)) << frame;
    unsigned char* data = nullptr;
    CTndAeMediaBlock* block = nullptr;
    ch.GetRawData(data, kFrame, block);
    ASSERT_NE(block, nullptr) << frame;
    for (unsigned i = 0; i < kFrame; ++i) ASSERT_EQ(data[i], 0) << frame;
    block->Release();
  }
}

struct StreamCase {
  const char* what;
  int row;         // codec table row of the encoder and the reference decoder
  int inputRate;   // rate of the speech fed to the encoder
  // Samples in 20 ms at inputRate: 160 at 8000 Hz and 320 at 16000 Hz. The encoder is given twice
  // this number, since it takes bytes.
  uint32_t frameSamples;
};

// Builds a version 2 packet with the 12-byte header in network byte order and SSRC 0x1234. The
// marker stays clear for payload types below 128; tests that need it set the top bit of byte 1
// afterwards.
Bytes Packet(uint16_t seq, uint32_t ts, int pt, const Bytes& payload) {
  Bytes p = {0x80, static_cast<unsigned char>(pt), static_cast<unsigned char>(seq >> 8),
             static_cast<unsigned char>(seq), static_cast<unsigned char>(ts >> 24),
             static_cast<unsigned char>(ts >> 16), static_cast<unsigned char>(ts >> 8),
             static_cast<unsigned char>(ts), 0, 0, 0x12, 0x34};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

// A missing block becomes an empty vector, so "no output" can be compared like any other result.
// The bytes are copied and the block remains the caller's to release.
Bytes BlockBytes(CTndAeMediaBlock* b) {
  return b ? Bytes(b->GetReadPtr(), b->GetReadPtr() + b->GetLeftLength()) : Bytes{};
}

// Frames 4, 7 and 8 are lost. Each pull's block is compared with what a
// separate decoder gives for the same call: a decode, a first loss
// (with the next packet's recovery data for Opus when it is buffered) or a
// continuing loss.
TEST_F(PlaybackChannelTest, EncodedStreamsDecodeAndConcealFrameByFrame) {
  const StreamCase cases[] = {{"PCMU", 0, 8000, 160}, {"Opus", 3, 16000, 320}};
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    const tagTndAECodecInst& row = g_SupportedCodec[c.row];
    const audiofixture::Wav speech = audiofixture::SynthesizeVowels(c.inputRate);
    ITndAeCodec* encoder = nullptr;
    ASSERT_EQ(CreateTndAECodecInstance(&encoder, row), 0);
    ASSERT_EQ(encoder->InitializeEncode(audiofixture::EngineEncodePara(c.inputRate, 20, row.rate)), 0);
    std::vector<Bytes> payloads;
    for (int i = 0; i < 12; ++i) {
      Bytes out(4000);
      uint32_t len = 0;
      TNDAE_AUDIO_CODEC_ENCODED_TYPE type = TNDAE_AUDIO_CODEC_ENCODED_NONE;
      // Encoding starts 20 frames, or 400 ms, into the speech.
      ASSERT_EQ(encoder->EncodeFrame(reinterpret_cast<const unsigned char*>(speech.samples.data() +
                                                                            (20 + i) * c.frameSamples),
                                     c.frameSamples * 2, out.data(), 4000, len, type), 0);
      out.resize(len);
      payloads.push_back(out);
    }
    DestroyTndAECodecInstance(encoder);

    ITndAeCodec* reference = nullptr;
    ASSERT_EQ(CreateTndAECodecInstance(&reference, row), 0);
    ASSERT_EQ(reference->InitializeDecode({1, 16, 16000}), 0);
    // Each call moves the reference decoder's state on, so it has to be made once per frame and in
    // the channel's order. Shrinking to the written length turns "nothing decoded" into an empty
    // vector.
    auto expect = [&](const unsigned char* data, uint32_t len, bool lost, const tagTndAEFecRecoveStruct* fec) {
      Bytes out(12000);
      uint32_t written = 0, rate = 0;
      reference->DecodeFrame(data, len, out.data(), 12000, written, rate, lost, fec, fec ? 1 : 0);
      out.resize(written);
      return out;
    };

    CTndAePlaybackChannel ch(1, kFormat);
    // The pattern covers three kinds of loss: 4 is alone with its successor present, 7 is a first
    // loss whose successor is lost too, and 8 continues a loss. The first and last frames arrive,
    // which keeps the i - 1 and i + 1 lookups inside the array.
    const bool lost[12] = {false, false, false, false, true, false, false, true, true, false, false, false};
    std::vector<std::unique_ptr<CTndAERTPSample>> samples;
    for (int i = 0; i < 12; ++i) {
      const Bytes p = Packet(static_cast<uint16_t>(i), static_cast<uint32_t>(i * row.pacsize), row.pltype,
                             payloads[i]);
      samples.emplace_back(new CTndAERTPSample(p.data(), p.size(), static_cast<uint16_t>(i),
                                               static_cast<uint32_t>(i * row.pacsize),
                                               static_cast<uint8_t>(row.pltype), true, 0, 0,
                                               static_cast<uint32_t>(i), true));
      // Received packets also go into the channel's own buffer, all of them before decoding
      // begins. DoDecode is handed its sample directly; the buffer is there so that concealment
      // can find the following packet.
      if (!lost[i]) ch.InputRtpData(p.data(), static_cast<unsigned>(p.size()));
    }
    int recovered = 0;
    for (int i = 0; i < 12; ++i) {
      CTndAeMediaBlock* block = nullptr;
      Bytes want;
      if (!lost[i]) {
        ASSERT_EQ(Peer::DoDecode(ch, samples[i].get(), block), 0);
        want = expect(payloads[i].data(), static_cast<uint32_t>(payloads[i].size()), false, nullptr);
        EXPECT_EQ(want.size(), 640u);
      } else {
        const bool continuing = lost[i - 1];
        Peer::DoDecodePlc(ch, block, continuing);
        // Concealing counts as having played that sequence number, as decoding does.
        EXPECT_EQ(ch.GetLastSeq(), i);
        if (row.pltype == 0) {
          // A first loss gives nothing, a continuing one 10 ms of silence.
          want = continuing ? Bytes(320, 0) : Bytes{};
        } else if (!continuing && !lost[i + 1]) {
          tagTndAEFecRecoveStruct fec{static_cast<uint16_t>(i + 1), 0,
                                      static_cast<uint32_t>(payloads[i + 1].size()), payloads[i + 1].data()};
          want = expect(nullptr, 0, true, &fec);
          EXPECT_EQ(want.size(), 640u);  // exactly one frame rebuilt
          ++recovered;
        } else {
          want = expect(nullptr, 0, true, nullptr);
          EXPECT_FALSE(want.empty());
        }
      }
      EXPECT_EQ(BlockBytes(block), want) << "frame " << i;
      if (block) block->Release();
    }
    EXPECT_EQ(recovered, row.pltype == 101 ? 1 : 0);
    DestroyTndAECodecInstance(reference);
  }
}

// Counts the frames a hook is shown.
class CountingProcess : public ITndMediaProcess {
 public:
  // Leaves the samples untouched, so a hooked channel must still match its twin.
  int OnMediaData(int, unsigned char*, int, TNDWAVEFORMAT) override { return ++frames; }
  int frames = 0;
};

// PCMU voice with three packets lost (a first loss, then concealment that
// is silence for this codec) and the stream's end (frames of zeros), pulled
// for the mixer from one channel and as blocks from a twin fed the same:
// the same samples frame by frame, and a frame of zeros comes as the shared
// silent frame without a block, unless a hook is to be shown it.
TEST_F(PlaybackChannelTest, MixFramesOfSilenceAreTheSharedSilentFrame) {
  for (const bool hooked : {false, true}) {
    SCOPED_TRACE(hooked ? "hooked" : "plain");
    CTndAePlaybackChannel mix(1, kFormat), raw(2, kFormat);
    CountingProcess hook;
    if (hooked) mix.SetMediaProcess(1, &hook);
    constexpr unsigned kFrame = 320;  // 10 ms at 16 kHz
    int silent = 0, voiced = 0;
    for (int frame = 0; frame < 120; ++frame) {
      const int seq = frame / 2;
      // Packets last 20 ms and pulls 10 ms, so one is sent on even frames only. Numbers 12 to 14
      // are left out, and sending ends with 39 at frame 78, which leaves about 400 ms for the
      // stream to run dry.
      if (frame % 2 == 0 && seq < 40 && (seq < 12 || seq > 14)) {
        // 0x80 is a full-scale mu-law code, so decoded voice cannot be mistaken for a frame of
        // zeros.
        Bytes p = Packet(static_cast<uint16_t>(seq), static_cast<uint32_t>(seq * 160), 0, Bytes(160, 0x80));
        mix.InputRtpData(p.data(), static_cast<unsigned>(p.size()));
        raw.InputRtpData(p.data(), static_cast<unsigned>(p.size()));
      }
      clock_.Advance(std::chrono::milliseconds(10));
      mix.PrepareRawData(kFrame);
      raw.PrepareRawData(kFrame);
      unsigned char* mixData = nullptr;
      unsigned char* rawData = nullptr;
      CTndAeMediaBlock* mixBlock = nullptr;
      CTndAeMediaBlock* rawBlock = nullptr;
      mix.GetMixFrame(mixData, kFrame, mixBlock);
      raw.GetRawData(rawData, kFrame, rawBlock);
      ASSERT_EQ(mixData != nullptr, rawData != nullptr) << frame;
      if (rawData) {
        ASSERT_EQ(Bytes(mixData, mixData + kFrame), Bytes(rawData, rawData + kFrame)) << frame;
        const bool zeros = Bytes(rawData, rawData + kFrame) == Bytes(kFrame, 0);
        (zeros ? silent : voiced) += 1;
        // A hook needs a real block to look at, so with one installed even a frame of zeros comes
        // as a block and not as the shared frame.
        EXPECT_EQ(CTndAeMediaBlock::IsSilentFrame(mixData), zeros && !hooked) << frame;
        EXPECT_EQ(mixBlock == nullptr, zeros && !hooked) << frame;
        if (mixBlock) {
          EXPECT_EQ(mixData, mixBlock->GetReadPtr()) << frame;
        }
      }
      // Taking the silent shortcut must still consume the queued audio. If it did not, the two
      // channels would drift apart in queued bytes or in average from here on.
      EXPECT_EQ(Peer::Speed(mix)->GetOutDataLen_Byte(), Peer::Speed(raw)->GetOutDataLen_Byte()) << frame;
      EXPECT_EQ(mix.GetAverageBufferMs(), raw.GetAverageBufferMs()) << frame;
      if (mixBlock) mixBlock->Release();
      if (rawBlock) rawBlock->Release();
    }
    // Makes sure both kinds of frame really occurred; the comparisons above would otherwise hold
    // without testing the shortcut.
    EXPECT_GT(silent, 20);
    EXPECT_GT(voiced, 40);
    EXPECT_EQ(hook.frames, hooked ? silent + voiced : 0);
  }
  // The silent frame is shared by its users, so nobody may write into it; it still begins with
  // zero after all the pulls.
  EXPECT_EQ(CTndAeMediaBlock::SilentFrame()[0], 0);
}

// With nothing buffered a pull goes in 10 ms silences, each averaged into
// the buffer estimate before it goes in: 15 ms asked take two (120 -> 112
// -> 105 ms).
TEST_F(PlaybackChannelTest, SilencePullsTenMillisecondsAtATime) {
  for (const uint32_t rate : {8000u, 16000u, 48000u}) {
    const TNDWAVEFORMAT format{20, 1, 1, rate, 2 * rate, 2, 16};
    CTndAePlaybackChannel ch(1, format);
    const unsigned tenMs = rate / 100 * 2;
    // At 16 kHz this asks for 480 bytes and two silences of 320 are queued, 640 in all. The
    // average goes 120 * 15 / 16 = 112 after truncation, then 112 * 15 / 16 = 105, at any of the
    // rates.
    ch.PrepareRawData(tenMs * 3 / 2);
    EXPECT_EQ(Peer::Speed(ch)->GetOutDataLen_Byte(), static_cast<int>(2 * tenMs)) << rate;
    EXPECT_EQ(ch.GetAverageBufferMs(), 105u) << rate;
  }
}

// A voice stopped for a while (a pause of the play) and its playback
// cleared comes on with timestamps that run on as if there had been no gap.
// Once cleared, that gap is no lateness: the next talk spurt waits only the
// base delay, as in a voice never stopped.
TEST_F(PlaybackChannelTest, AStreamClearedAfterAGapHoldsItsNextTalkSpurtOnlyTheBaseDelay) {
  for (const int gapMs : {300, 1000, 2000, 3000}) {
    CTndAePlaybackChannel ch(1, kFormat);
    constexpr unsigned kFrame = 640;  // 20 ms at 16 kHz
    uint16_t seq = 0;
    uint32_t ts = 0;
    auto pull = [&] {
      ch.PrepareRawData(kFrame);
      unsigned char* data = nullptr;
      CTndAeMediaBlock* block = nullptr;
      ch.GetRawData(data, kFrame, block);
      if (block) block->Release();
    };
    // PCMU, 20 ms (160 timestamp units) a packet, each on time.
    auto talk = [&](int packets) {
      for (int i = 0; i < packets; ++i) {
        Bytes p = Packet(seq++, ts, 0, Bytes(160, 0xFF));
        // Marks the start of the talk spurt, the point where the channel may choose a new delay.
        if (i == 0) p[1] |= 0x80;
        ts += 160;
        ch.InputRtpData(p.data(), static_cast<unsigned>(p.size()));
        pull();
        clock_.Advance(std::chrono::milliseconds(20));
      }
    };
    // Pulls go on while nothing arrives, so the channel plays through the gap as it would with a
    // running device.
    auto quiet = [&](int ms) {
      for (int t = 0; t < ms; t += 20) {
        pull();
        clock_.Advance(std::chrono::milliseconds(20));
      }
    };
    talk(50);
    quiet(gapMs);  // nothing comes, and the timestamps will not show it
    // Has to come after the gap and before the next packet. Measured against the old timing, the
    // packets that follow would look gapMs late and the delay would grow to cover it.
    ch.ClearBufferedData();
    talk(50);
    quiet(1000);
    // 8000 units at 8 kHz are 1000 ms, the same as the quiet just played. The packet is thus
    // exactly on time, and a longer hold could only come from the earlier gap.
    ts += 8000;  // a silence the timestamps do show
    Bytes first = Packet(seq++, ts, 0, Bytes(160, 0xFF));
    first[1] |= 0x80;
    ch.InputRtpData(first.data(), static_cast<unsigned>(first.size()));
    int lead = -1;
    ASSERT_GE(ch.GetNewestPacketHoldMs(&lead), 0) << gapMs;
    EXPECT_LE(lead, 60) << gapMs;
  }
}

}  // namespace

/*
 * Runs a CTndAeRecordChannel against a transport that records packets, and compares them with
 * packets the tests build themselves from a hand-written RTP header and the output of a second
 * encoder fed the same signal. A started channel encodes on its own thread, so CaptureFrames waits
 * for that thread before a test reads the packets; tests that call BufferAndEncode stay on one
 * thread. The process clock is set by hand, which makes the first sequence number and timestamp
 * known in advance.
 */
#include "audio/AudioEngine/capture/tnd_ae_record_channel.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/AudioEngine/common/i_tnd_ae_encryptor.h"
#include "audio/AudioEngine/common/i_tnd_ae_transport.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "outside/util/cm_error.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_thread.h"
#include "outside/util/wall_clock_policy.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"

// Reaches the channel's thread and lock for the tests, which need them to wait for encoding and to
// see whether a send is in progress.
struct CTndAeRecordChannelPeer {
  // Returns once every event posted before has run on the encode thread.
  static void Flush(CTndAeRecordChannel& c) {
    struct Noop : ICmEvent {
      int OnEventFire() override { return 0; }
    };
    ASSERT_NE(c.m_pThread, nullptr);
    ASSERT_EQ(c.m_pThread->GetEventQueue()->SendEvent(new Noop), CM_OK);
  }
  static bool LockIsFree(CTndAeRecordChannel& c) {
    // A lock that could be taken is given back at once, so the check leaves the channel as it was.
    if (c.m_Lock.TryLock() != CM_OK) return false;
    c.m_Lock.UnLock();
    return true;
  }
};

namespace {

using Peer = CTndAeRecordChannelPeer;
using Bytes = std::vector<unsigned char>;
using Samples = std::vector<int16_t>;

constexpr TNDWAVEFORMAT kFormat{20, 1, 1, 16000, 32000, 2, 16};
constexpr int kFrameSamples = 320;  // 20 ms at 16 kHz
constexpr uint32_t kSsrc = 0x11223344;
// Wall-clock time of the tests: 1700000000123 ms since 1970, whose low 32
// bits are 0xCFE5687B.
constexpr long long kWallMs = 1700000000123LL;
constexpr uint32_t kT = 0xCFE5687Bu;

// pacsize over plfreq is the packet's duration: 160 / 8000 is 20 ms for kPcmu and 240 / 8000 is 30
// ms for kIlbc.
const tagTndAECodecInst kPcmu{0, "TNDAE_G711_ULAW", 8000, 160, 1, 64000, 0};
const tagTndAECodecInst kIlbc{102, "TNDAE_iLBC", 8000, 240, 1, 13300, 2};

// Records every packet with the name of the thread that sent it.
class FakeTransport : public ITndAeTransport {
 public:
  int SendPacket(int channel, const void* data, int length) override {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    // SendPacket runs on the encode thread while the test thread may be reading, so the records
    // are guarded. Packets() hands out a copy for the same reason.
    std::lock_guard<std::mutex> lock(mu);
    const auto* p = static_cast<const unsigned char*>(data);
    packets.emplace_back(p, p + length);
    channels.push_back(channel);
    threads.emplace_back(name);
    return 0;
  }
  int SendRTCPPacket(int, const void*, int) override { return 0; }
  std::vector<Bytes> Packets() {
    std::lock_guard<std::mutex> lock(mu);
    return packets;
  }

  std::mutex mu;
  std::vector<Bytes> packets;
  std::vector<int> channels;
  std::vector<std::string> threads;
};

// XORs every byte with 0x5A into a block of exactly the input's size.
class XorEncryptor : public ITndAe_Encryptor {
 public:
  int Reserved1() override { return 0; }
  int EncryptData(const unsigned char* in, int length, unsigned char** out, int* outLength) override {
    // Refuses before allocating anything, so a refused call adds nothing to live and leaves
    // nothing to release.
    if (refuse) return -1;
    *out = new unsigned char[length];
    for (int i = 0; i < length; ++i) (*out)[i] = in[i] ^ 0x5A;
    *outLength = length;
    ++live;
    return 0;
  }
  int DecryptData(const unsigned char*, int, unsigned char**, int*) override { return -1; }
  int ReleaseData(unsigned char* out) override {
    delete[] out;
    --live;
    return 0;
  }
  bool refuse = false;
  // Blocks handed out and not yet given back. Zero at the end of a test shows that the channel
  // released what it got.
  int live = 0;
};

// first is the frame at which the tone begins, so Tone(2, 8000, 50) carries on in phase where
// Tone(50) ended.
Samples Tone(int frames, double amplitude = 8000, int first = 0) {
  Samples s(static_cast<size_t>(frames * kFrameSamples));
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * 440.0 * static_cast<double>(first * kFrameSamples + static_cast<int>(i)) / 16000.0));
  }
  return s;
}

Samples Silence(int frames) { return Samples(static_cast<size_t>(frames * kFrameSamples), 0); }

Samples Concat(std::initializer_list<Samples> parts) {
  Samples out;
  for (const Samples& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One captured block of the given samples, as the pipeline hands it over.
int Capture(CTndAeRecordChannel& ch, const int16_t* samples, size_t count) {
  auto* block = new CTndAeMediaBlock(static_cast<unsigned>(count * 2));
  // The test's own reference keeps the block alive until OnCaptureData has returned, and Release
  // gives up only that one.
  block->AddRef();
  std::memcpy(block->GetWritePtr(), samples, count * 2);
  block->AdvanceWritePtr(count * 2);
  block->m_WaveFormat = kFormat;
  const int rv = ch.OnCaptureData(ch.GetChannelId(), block);
  block->Release();
  return rv;
}

// Hands the signal over in 20 ms blocks and waits for the encode thread.
void CaptureFrames(CTndAeRecordChannel& ch, const Samples& s) {
  // Whole frames only: samples after the last full 320 are left out.
  for (size_t at = 0; at + kFrameSamples <= s.size(); at += kFrameSamples) {
    ASSERT_EQ(Capture(ch, s.data() + at, kFrameSamples), 0);
  }
  Peer::Flush(ch);
}

// The channel's encoder for the same signal, frame by frame: an empty entry
// for a frame that encodes to nothing.
std::vector<Bytes> ReferenceEncode(const tagTndAECodecInst& codec, const Samples& s) {
  ITndAeCodec* enc = nullptr;
  EXPECT_EQ(CreateTndAECodecInstance(&enc, codec), 0);
  const uint32_t ms = static_cast<uint32_t>(codec.pacsize * 1000 / codec.plfreq);
  const uint32_t internal = codec.pltype == 101 ? 16000 : static_cast<uint32_t>(codec.plfreq);
  // These must agree with what the channel gives its own encoder, or the byte comparisons lose
  // their meaning.
  tagTndAEEncodePara p{1, 16, 16000, internal, static_cast<uint32_t>(codec.rate), 5, ms, 20, 1, 2, 1, 2001, 1103, 1};
  EXPECT_EQ(enc->InitializeEncode(p), 0);
  // The signal is 16 kHz, 16 samples per ms, whatever the codec's own rate: 320 samples for 20 ms
  // and 960 for 60 ms.
  const size_t frame = ms * 16;
  std::vector<Bytes> frames;
  // One encoder takes all frames in turn because its state carries over. The signal must therefore
  // start with the first frame the channel encodes.
  for (size_t at = 0; at + frame <= s.size(); at += frame) {
    unsigned char out[5120];
    uint32_t len = 0;
    TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
    EXPECT_EQ(enc->EncodeFrame(reinterpret_cast<const unsigned char*>(s.data() + at), static_cast<uint32_t>(frame * 2),
                               out, 5108, len, type),
              0);
    frames.emplace_back(out, out + len);
  }
  DestroyTndAECodecInstance(enc);
  return frames;
}

// Where the encoder's first silent run starts, and the first voiced frame
// after it.
std::pair<size_t, size_t> SilentRun(const std::vector<Bytes>& ref) {
  // Without an empty frame both results are ref.size(); without voice after the silence the second
  // one is.
  size_t first = 0;
  while (first < ref.size() && !ref[first].empty()) ++first;
  size_t next = first;
  while (next < ref.size() && ref[next].empty()) ++next;
  return {first, next};
}

// The 12 RTP header bytes, written field by field.
Bytes Header(bool marker, int pt, uint16_t seq, uint32_t ts, uint32_t ssrc = kSsrc) {
  // 0x80 is RTP version 2 with no padding, extension or contributing sources. The marker shares a
  // byte with the payload type, and the numbers go out high byte first.
  return {0x80,
          static_cast<unsigned char>((marker ? 0x80 : 0) | pt),
          static_cast<unsigned char>(seq >> 8),
          static_cast<unsigned char>(seq),
          static_cast<unsigned char>(ts >> 24),
          static_cast<unsigned char>(ts >> 16),
          static_cast<unsigned char>(ts >> 8),
          static_cast<unsigned char>(ts),
          static_cast<unsigned char>(ssrc >> 24),
          static_cast<unsigned char>(ssrc >> 16),
          static_cast<unsigned char>(ssrc >> 8),
          static_cast<unsigned char>(ssrc)};
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class RecordChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProcessClock(&clock_);
    // Chosen so that the process clock plus the epoch offset reads kWallMs, on which the sequence
    // numbers and timestamps below rest.
    clock_.Set(std::chrono::microseconds(kWallMs * 1000 - wall_clock_policy::epoch_offset()));
  }
  // The clock is a member of the fixture, so the process must let go of it before the fixture is
  // destroyed.
  void TearDown() override { platform::ResetProcessClockForTesting(); }

  // A PCMU channel on the fake transport, started.
  std::unique_ptr<CTndAeRecordChannel> Started(const tagTndAECodecInst& codec = kPcmu) {
    auto ch = std::make_unique<CTndAeRecordChannel>(10, kFormat, kSsrc);
    // Set before Start, because a started channel refuses a change of codec.
    EXPECT_EQ(ch->SetSendCodec(codec), 0);
    ch->SetTranport(&transport_);
    EXPECT_EQ(ch->Start(), 0);
    return ch;
  }

  platform::ManualClock clock_;
  // Outlives the channels, which are locals of the test bodies and call it from their encode
  // thread.
  FakeTransport transport_;
};

TEST_F(RecordChannelTest, PacketsCarryClientTimeSequenceAndTimestamps) {
  auto ch = Started();
  const Samples voice = Tone(3);
  CaptureFrames(*ch, voice);
  const std::vector<Bytes> ref = ReferenceEncode(kPcmu, voice);
  const auto packets = transport_.Packets();
  ASSERT_EQ(packets.size(), 3u);
  // Sequence T & 0x0FF0 = 0x0870; timestamp T + 160 per frame; the first
  // packet of a channel carries the marker.
  EXPECT_EQ(packets[0], Cat(Header(true, 0, 0x0870, kT + 160), ref[0]));
  EXPECT_EQ(packets[1], Cat(Header(false, 0, 0x0871, kT + 320), ref[1]));
  EXPECT_EQ(packets[2], Cat(Header(false, 0, 0x0872, kT + 480), ref[2]));
  // One byte per sample at 8 kHz: 20 ms are 160 bytes, and the timestamp also steps by 160
  // although capture runs at 16 kHz.
  EXPECT_EQ(ref[0].size(), 160u);
  EXPECT_EQ(transport_.channels, (std::vector<int>{10, 10, 10}));
  // Linux thread names hold 15 characters.
  EXPECT_EQ(transport_.threads[0], "quellin_ae_audi");
}

TEST_F(RecordChannelTest, StartRestartsFromTheClock) {
  auto ch = Started();
  CaptureFrames(*ch, Tone(2));
  ch->Stop();
  clock_.Advance(std::chrono::milliseconds(0x100));
  ASSERT_EQ(ch->Start(), 0);
  CaptureFrames(*ch, Tone(1));
  const auto packets = transport_.Packets();
  ASSERT_EQ(packets.size(), 3u);
  // The restart takes the sequence from the clock again, here 0x0970, and does not go on with
  // 0x0872. The marker stays off, since this is not the channel's first packet.
  const uint32_t t2 = kT + 0x100;
  EXPECT_EQ(Bytes(packets[2].begin(), packets[2].begin() + 12), Header(false, 0, t2 & 0x0FF0, t2 + 160));
}

TEST_F(RecordChannelTest, DroppedFramesDoNotAdvanceTheTimestamp) {
  auto ch = std::make_unique<CTndAeRecordChannel>(10, kFormat, kSsrc);
  ASSERT_EQ(ch->SetSendCodec(kPcmu), 0);
  ch->SetTranport(&transport_);
  ASSERT_EQ(ch->EnableDropSeconds(1000, 1), 0);
  ASSERT_EQ(ch->Start(), 0);
  // 50 frames of 20 ms are just the 1000 ms to be dropped.
  CaptureFrames(*ch, Tone(50));
  EXPECT_TRUE(transport_.Packets().empty());
  CaptureFrames(*ch, Tone(2, 8000, 50));
  const auto packets = transport_.Packets();
  ASSERT_EQ(packets.size(), 2u);
  // The same header as if the dropped frames had never come: kT + 160 and not kT + 51 * 160, with
  // the marker still unused.
  EXPECT_EQ(Bytes(packets[0].begin(), packets[0].begin() + 12), Header(true, 0, 0x0870, kT + 160));
  EXPECT_EQ(Bytes(packets[1].begin(), packets[1].begin() + 12), Header(false, 0, 0x0871, kT + 320));
}

TEST_F(RecordChannelTest, DropCountFollowsThePacketDuration) {
  struct Case {
    const tagTndAECodecInst* codec;
    int ms;
    signed char enable;
    int frames;  // frames before the first packet
  };
  // The drop time is divided by the packet's duration and cut to whole frames: 1000 / 20 = 50, 100
  // / 20 = 5, and 1000 / 30 = 33 for kIlbc.
  const Case cases[] = {{&kPcmu, 1000, 1, 50}, {&kPcmu, 100, 1, 5}, {&kIlbc, 1000, 1, 33}, {&kPcmu, 1000, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec->plname + " " + std::to_string(c.ms) + " " + std::to_string(c.enable));
    CTndAeRecordChannel ch(10, kFormat, kSsrc);
    ASSERT_EQ(ch.SetSendCodec(*c.codec), 0);
    EXPECT_EQ(ch.GetFrameBytes(), c.codec == &kIlbc ? 960 : 640);
    ch.EnableDropSeconds(c.ms, c.enable);
    int ms = -1;
    signed char enable = -1;
    ch.GetDropSeconds(ms, enable);
    // When dropping is switched off the time reads back as 0, even though 1000 was passed in.
    EXPECT_EQ(ms, c.enable ? c.ms : 0);
    EXPECT_EQ(enable, c.enable);
    // Straight on this thread: the channel is not started, so nothing is
    // queued to the encode thread.
    const Samples voice = Tone((c.frames + 2) * ch.GetFrameBytes() / 640 + 1);
    const int bytes = ch.GetFrameBytes();
    int frames = 0;
    FakeTransport t;
    ch.SetTranport(&t);
    const auto* p = reinterpret_cast<const unsigned char*>(voice.data());
    // Stops at the first packet. The increment also counts the frame that produced it, hence the +
    // 1 in the check below.
    for (size_t at = 0; t.Packets().empty() && at + bytes <= voice.size() * 2; at += bytes, ++frames) {
      auto* block = new CTndAeMediaBlock(static_cast<unsigned>(bytes));
      block->AddRef();
      std::memcpy(block->GetWritePtr(), p + at, bytes);
      block->AdvanceWritePtr(bytes);
      ch.BufferAndEncode(block);
      block->Release();
    }
    EXPECT_EQ(frames, c.frames + 1);
  }
}

TEST_F(RecordChannelTest, SilentFramesGiveFourHeaderOnlyPacketsThenNothing) {
  auto ch = Started();
  // The encoder's voice detector holds on for a while after the tone.
  const Samples signal = Concat({Tone(3), Silence(30), Tone(2, 8000, 33)});
  CaptureFrames(*ch, signal);
  const std::vector<Bytes> ref = ReferenceEncode(kPcmu, signal);
  const auto [silent, voiced] = SilentRun(ref);
  // Four empty frames go out as bare headers, so at least six are needed to see some that are not
  // sent at all.
  ASSERT_GE(voiced - silent, 6u);
  ASSERT_LT(voiced, ref.size());
  const auto packets = transport_.Packets();
  // One packet for each voiced frame before the silence, four bare headers, and one for each frame
  // from voiced on.
  ASSERT_EQ(packets.size(), silent + 4 + ref.size() - voiced);
  // Timestamps follow the frame's index, while sequence numbers follow the packets sent. Across
  // the gap the sequence therefore goes up by one and the timestamp jumps by the frames left out.
  const auto ts = [](size_t frame) { return static_cast<uint32_t>(kT + 160 * (frame + 1)); };
  const uint16_t seq0 = 0x0870;
  EXPECT_EQ(packets[silent - 1], Cat(Header(false, 0, seq0 + silent - 1, ts(silent - 1)), ref[silent - 1]));
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(packets[silent + i], Header(false, 0, seq0 + silent + i, ts(silent + i))) << i;
  }
  // The frames after the fourth are not sent but keep their time; the
  // voice after the gap starts with the marker.
  EXPECT_EQ(packets[silent + 4], Cat(Header(true, 0, seq0 + silent + 4, ts(voiced)), ref[voiced]));
  EXPECT_EQ(packets[silent + 5], Cat(Header(false, 0, seq0 + silent + 5, ts(voiced + 1)), ref[voiced + 1]));
}

TEST_F(RecordChannelTest, RedCarriesThePreviousFrameOnePacketBack) {
  auto ch = Started();
  ASSERT_EQ(ch->EnableRedFeature(1), 0);
  const Samples signal = Concat({Tone(3), Silence(30), Tone(2, 8000, 33)});
  CaptureFrames(*ch, signal);
  const std::vector<Bytes> ref = ReferenceEncode(kPcmu, signal);
  const auto [silent, voiced] = SilentRun(ref);
  ASSERT_GE(voiced - silent, 6u);
  ASSERT_EQ(ref[0].size(), 160u);
  const auto packets = transport_.Packets();
  ASSERT_EQ(packets.size(), silent + 4 + ref.size() - voiced);
  const auto ts = [](size_t frame) { return static_cast<uint32_t>(kT + 160 * (frame + 1)); };
  // A run starts with the marker and the primary block alone (F=0, pt 0).
  EXPECT_EQ(packets[0], Cat(Cat(Header(true, 127, 0x0870, ts(0)), {0x00}), ref[0]));
  // F=1 pt 0, offset 160 and length 160: (160 << 10) | 160 = 0x0280A0.
  const Bytes redundant = {0x80, 0x02, 0x80, 0xA0, 0x00};
  // The payload starts with four bytes describing the older frame and one for the current frame,
  // followed by the data of both in the same order.
  EXPECT_EQ(packets[1], Cat(Cat(Cat(Header(false, 127, 0x0871, ts(1)), redundant), ref[0]), ref[1]));
  // A silent frame has no block header either; only the payload type 127 shows that RED is on.
  EXPECT_EQ(packets[silent], Header(false, 127, static_cast<uint16_t>(0x0870 + silent), ts(silent)));
  // After the gap a new run: marker, no redundant block.
  const size_t n = silent + 4;
  EXPECT_EQ(packets[n], Cat(Cat(Header(true, 127, static_cast<uint16_t>(0x0870 + n), ts(voiced)), {0x00}), ref[voiced]));
  // The second packet after the gap can carry a redundant block again, as there is once more a
  // voiced frame just before it.
  EXPECT_EQ(packets[n + 1], Cat(Cat(Cat(Header(false, 127, static_cast<uint16_t>(0x0870 + n + 1), ts(voiced + 1)),
                                        redundant),
                                    ref[voiced]),
                                ref[voiced + 1]));
}

TEST_F(RecordChannelTest, OversizedFramesUnderRedAreNotSent) {
  // 60 ms Opus of loud noise at the highest bit rate: some frames come out
  // above a RED block's 1024 bytes.
  const tagTndAECodecInst opus{101, "TNDAE_OPUS", 48000, 2880, 1, 510000, 3};
  CTndAeRecordChannel ch(10, kFormat, kSsrc);
  ASSERT_EQ(ch.SetSendCodec(opus), 0);
  ch.SetTranport(&transport_);
  ch.EnableRedFeature(1);
  // 2880 / 48000 is 60 ms, which at 16 kHz in 16 bits is 960 samples or 1920 bytes.
  ASSERT_EQ(ch.GetFrameBytes(), 1920);
  Samples noise(960 * 6);
  // A fixed seed gives the same noise, and so the same frames to encode, on each run. seed >> 16
  // lies between 0 and 65535, and taking off 32768 spreads it over the full int16 range.
  uint32_t seed = 1;
  for (int16_t& v : noise) {
    seed = seed * 1103515245u + 12345u;
    v = static_cast<int16_t>(static_cast<int>(seed >> 16) - 32768);
  }
  const std::vector<Bytes> ref = ReferenceEncode(opus, noise);
  size_t oversized = 0;
  size_t sent = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    auto* block = new CTndAeMediaBlock(1920);
    block->AddRef();
    std::memcpy(block->GetWritePtr(), noise.data() + i * 960, 1920);
    block->AdvanceWritePtr(1920);
    const bool big = ref[i].size() > 1024;
    EXPECT_EQ(ch.BufferAndEncode(block), big ? TNDAE_ERR_RED_OVERSIZE : 0) << i;
    block->Release();
    oversized += big ? 1 : 0;
    sent += big ? 0 : 1;
    // Checked after each frame, which works without a flush because BufferAndEncode encodes on
    // this thread.
    EXPECT_EQ(transport_.Packets().size(), sent) << i;
  }
  // Both kinds of frame must have come up, otherwise one side of the rule went untested.
  EXPECT_GT(oversized, 0u);
  EXPECT_GT(sent, 0u);
}

TEST_F(RecordChannelTest, EncryptedPacketIsHeaderThenTheEncryptorsBlock) {
  // Declared before ch and so destroyed after it, since the channel keeps calling it while it
  // encodes.
  XorEncryptor enc;
  auto ch = Started();
  ch->SetEncryptor(&enc);
  const Samples voice = Tone(1);
  CaptureFrames(*ch, voice);
  Bytes payload = ReferenceEncode(kPcmu, voice)[0];
  for (unsigned char& b : payload) b ^= 0x5A;
  const auto packets = transport_.Packets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0], Cat(Header(true, 0, 0x0870, kT + 160), payload));
  EXPECT_EQ(enc.live, 0);

  // A refused block sends nothing rather than the clear frame.
  enc.refuse = true;
  CaptureFrames(*ch, Tone(1, 8000, 1));
  EXPECT_EQ(transport_.Packets().size(), 1u);
}

TEST_F(RecordChannelTest, EncryptedRedPayloadFollowsTheHeader) {
  XorEncryptor enc;
  auto ch = Started();
  ch->SetEncryptor(&enc);
  ch->EnableRedFeature(1);
  const Samples voice = Tone(1);
  CaptureFrames(*ch, voice);
  // The RED block header counts as payload: its 0x00 goes out as 0x5A, and only the 12 RTP bytes
  // stay readable.
  Bytes payload = Cat({0x00}, ReferenceEncode(kPcmu, voice)[0]);
  for (unsigned char& b : payload) b ^= 0x5A;
  const auto packets = transport_.Packets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0], Cat(Header(true, 127, 0x0870, kT + 160), payload));
  EXPECT_EQ(enc.live, 0);
}

// Holds the first send until the test lets it go.
class BlockingTransport : public FakeTransport {
 public:
  int SendPacket(int channel, const void* data, int length) override {
    // Only the first send may block, because a promise can be given its value just once.
    if (first_) {
      first_ = false;
      entered.set_value();
      release.get_future().wait();
    }
    return FakeTransport::SendPacket(channel, data, length);
  }
  std::promise<void> entered;
  std::promise<void> release;

 private:
  bool first_ = true;
};

TEST_F(RecordChannelTest, TransportIsClearedOnlyBetweenSends) {
  BlockingTransport transport;
  auto ch = Started();
  ch->SetTranport(&transport);
  // Capture and not CaptureFrames: a flush here would wait for the encode thread, which hangs in
  // the send until the test releases it further down.
  ASSERT_EQ(Capture(*ch, Tone(1).data(), kFrameSamples), 0);
  transport.entered.get_future().wait();
  // The send runs under the channel's lock, so clearing the transport now
  // would wait for it.
  EXPECT_FALSE(Peer::LockIsFree(*ch));
  transport.release.set_value();
  // Has to wait for the lock held by the send, so the packet is already recorded when this
  // returns.
  ch->SetTranport(nullptr);
  EXPECT_EQ(transport.Packets().size(), 1u);
  CaptureFrames(*ch, Tone(1, 8000, 1));
  EXPECT_EQ(transport.Packets().size(), 1u);
}

TEST_F(RecordChannelTest, StartChoosesOpusWhenNoCodecIsSet) {
  CTndAeRecordChannel ch(10, kFormat, kSsrc);
  EXPECT_EQ(ch.GetFrameBytes(), 20);
  ASSERT_EQ(ch.Start(), 0);
  tagTndAECodecInst codec;
  ch.GetSendCodec(codec);
  EXPECT_EQ(codec.pltype, 101);
  EXPECT_EQ(codec.pacsize, 960);
  EXPECT_EQ(ch.GetFrameBytes(), 640);
  EXPECT_EQ(ch.GetType(), 2);
  EXPECT_NE(ch.GetCodec(), nullptr);
  // No codec change while started.
  EXPECT_EQ(ch.SetSendCodec(kPcmu), TNDAE_ERR_CHANNEL_STARTED);
  // Asking for the codec already in use is no change and is accepted even while started.
  EXPECT_EQ(ch.SetSendCodec(codec), 0);
}

TEST_F(RecordChannelTest, SsrcZeroIsDerivedFromAddressAndTicks) {
  // Read before the channel is built. The clock moves only by hand, so the constructor sees the
  // same ticks.
  const long long ticks = std::chrono::duration_cast<std::chrono::microseconds>(clock_.Now()).count();
  auto ch = std::make_unique<CTndAeRecordChannel>(10, kFormat, 0);
  const auto address = reinterpret_cast<uintptr_t>(ch.get());
  EXPECT_EQ(ch->GetSSRC() >> 16, address & 0xFFFF);
  EXPECT_EQ(ch->GetSSRC() & 0xFFFF, static_cast<unsigned long long>(ticks) & 0xFFFF);
  EXPECT_EQ(ch->GetNextSeq(), kT & 0x0FF0);
  EXPECT_EQ(ch->GetRtpTimestamp(), kT);
}

class CountingHook : public ITndMediaProcess {
 public:
  int OnMediaData(int channel, unsigned char*, int length, TNDWAVEFORMAT format) override {
    // Keeps channel, byte count and sample rate, enough to tell captured audio from encoded data.
    calls.push_back({channel, length, static_cast<int>(format.nSamplesPerSec)});
    return 0;
  }
  std::vector<std::vector<int>> calls;
};

TEST_F(RecordChannelTest, CaptureIsTakenOnlyWhileStarted) {
  CountingHook hook;
  auto ch = std::make_unique<CTndAeRecordChannel>(10, kFormat, kSsrc);
  ch->SetSendCodec(kPcmu);
  ch->SetTranport(&transport_);
  ch->SetExternalMediaProcess(1, &hook);
  const Samples voice = Tone(1);
  // Not started, the channel answers 0 yet drops the block, so neither the hook nor the transport
  // may see it.
  EXPECT_EQ(Capture(*ch, voice.data(), voice.size()), 0);
  Peer::Flush(*ch);
  EXPECT_TRUE(transport_.Packets().empty());
  EXPECT_TRUE(hook.calls.empty());

  ASSERT_EQ(ch->Start(), 0);
  // An empty block is refused with an error once the channel is started.
  EXPECT_EQ(Capture(*ch, voice.data(), 0), TNDAE_ERR_INVALID_PARAM);
  EXPECT_EQ(Capture(*ch, voice.data(), voice.size()), 0);
  Peer::Flush(*ch);
  EXPECT_EQ(transport_.Packets().size(), 1u);
  // One call with 640 bytes at 16000 Hz: the hook gets the captured samples before encoding, and
  // the empty block did not reach it.
  EXPECT_EQ(hook.calls, (std::vector<std::vector<int>>{{10, 640, 16000}}));

  ASSERT_EQ(ch->Pause(), 0);
  // A paused channel takes blocks without an error, but the packet count must stay where it was.
  EXPECT_EQ(Capture(*ch, voice.data(), voice.size()), 0);
  Peer::Flush(*ch);
  EXPECT_EQ(transport_.Packets().size(), 1u);
}

TEST_F(RecordChannelTest, SameVadStateKeepsTheOldLevel) {
  CTndAeRecordChannel ch(10, kFormat, kSsrc);
  signed char enable = 0;
  int level = -1;
  // Detection is already on at level 0, so asking for on again answers 0 without taking level 3.
  // The level is taken over only when the state changes, as with the switch to off below.
  EXPECT_EQ(ch.SetVadStatus(1, 3), 0);
  ch.GetVadStatus(enable, level);
  EXPECT_EQ(enable, 1);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(ch.SetVadStatus(0, 2), 0);
  ch.GetVadStatus(enable, level);
  EXPECT_EQ(enable, 0);
  EXPECT_EQ(level, 2);
}

}  // namespace

/*
 * Feeds CAudioListenChannel packets made in memory and checks what reaches a recording renderer.
 * Sender codes and packs a tone, a test picks which packets arrive and in what order, and
 * RecordingRender keeps the time stamps and samples it is handed. The traces below rest on one
 * rule: packets wait until N of them (4 at the start) are queued, and from then on an arrival
 * plays the oldest. On the manual clock the channel's timer moves only when a test calls RunFor,
 * so elsewhere playback follows the arrivals alone.
 */
#include "video/SvcClientEngine/vlx_audio_listen_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/vlx_audio_pack.h"
#include "video/SvcClientEngine/vlx_g722_codec.h"

namespace {

using namespace std::chrono_literals;

struct Rendered {
  unsigned long ts;
  std::vector<int16_t> pcm;
};

// Records what it is given to play.
class RecordingRender : public IVlxAudioRender {
 public:
  // The length is in bytes, so 960 bytes become 480 samples. They are copied because the tests
  // look at them long after the call that lent the pointer has returned.
  int RenderFrame(unsigned int, unsigned char* data, int length, audio_sample_struct_*, unsigned long ts) override {
    const auto* s = reinterpret_cast<const int16_t*>(data);
    frames.push_back({ts, std::vector<int16_t>(s, s + length / 2)});
    return 0;
  }
  int SetPlaySilence(bool) override { return 0; }
  int SetAVSyncListenController(IAVSyncListenController*) override { return 0; }
  int SetStatusNotifySink(IVlxAudioNotifySink*) override { return 0; }
  int ClearOldData() override { return 0; }
  // Keeps the last accepted pair, so a test can tell a forwarded size from a refused one: 40 and
  // 100 are stored, while 199 returns -2 and leaves them as they were.
  int SetBufferSize(unsigned int, unsigned int lo, unsigned int hi) override {
    if (lo > 198 || hi > 198) return -2;
    min = lo;
    max = hi;
    return 0;
  }
  int StartRender(int rate, int channels, unsigned int, int, unsigned int bytes, unsigned int ms) override {
    ++starts;
    started_rate = rate;
    started_channels = channels;
    started_bytes = bytes;
    started_ms = ms;
    return 0;
  }
  int StopRender() override { return 0; }
  int PauseRender(bool) override { return 0; }
  int SetVolume(int) override { return 0; }
  int Getvolume(int& v) override {
    v = 100;
    return 0;
  }
  std::vector<unsigned long> Stamps() const {
    std::vector<unsigned long> t;
    for (const Rendered& r : frames) t.push_back(r.ts);
    return t;
  }
  std::vector<Rendered> frames;
  unsigned int min = 0, max = 0;
  int starts = 0, started_rate = 0, started_channels = 0;
  unsigned int started_bytes = 0, started_ms = 0;
};

// A sender: 30 ms mono frames of a tone, coded and packed in order.
class Sender {
 public:
  Sender() {
    tagVlxAudioCodecProperty mono = {0, 16000, 1};
    codec_.SetProperty(&mono);
  }
  // Media packet k (sequence k, time stamp 30 k) and the coded payload.
  std::vector<uint8_t> Media(int k) {
    Code(k);
    return Pack(codes_[static_cast<size_t>(k)], k, 9, false);
  }
  // The FEC packet of frames k - 1 and k.
  std::vector<uint8_t> Fec(int k, int pt = 108) {
    // Coding up to k also fills in k - 1, so the XOR below finds both payloads; k must be at least
    // 1. XORing the result with either payload gives the other, which is how a receiver holding
    // media 7 and FEC 7 gets frame 6 back.
    Code(k);
    std::vector<uint8_t> x = codes_[static_cast<size_t>(k)];
    for (size_t i = 0; i < x.size(); ++i) x[i] ^= codes_[static_cast<size_t>(k - 1)][i];
    return Pack(x, k, pt, true);
  }

 private:
  void Code(int k) {
    // G.722 coding carries state from frame to frame, so frames are coded once, in order from 0,
    // and kept. Asking for packet 2 before packet 1 thus yields the same bytes as asking in order,
    // and a second Sender reproduces them.
    while (static_cast<int>(codes_.size()) <= k) {
      const size_t n = codes_.size();
      std::vector<int16_t> pcm(480);
      for (size_t i = 0; i < 480; ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * static_cast<double>(n * 480 + i) / 16000));
      void* out = nullptr;
      int len = 0;
      codec_.EncodeFrame(pcm.data(), 960, &out, len);
      codes_.emplace_back(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + len);
    }
  }
  std::vector<uint8_t> Pack(std::vector<uint8_t> payload, int k, int pt, bool fec) {
    CVlxAudioPack pack;
    tagVlxPacketParam p = {16000, 1, 30u * static_cast<unsigned>(k), pt, 77, 0, fec ? 1 : 0};
    void* out = nullptr;
    int n = 0;
    pack.DoPack(payload.data(), static_cast<int>(payload.size()), &p, &out, n);
    std::vector<uint8_t> b(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + n);
    // The packer is new on each call and its own numbering knows nothing of k, so the sequence
    // number in header bytes 2 and 3, high byte first, is overwritten. Packet 300 gets 1 and 44.
    b[2] = static_cast<uint8_t>(k >> 8);
    b[3] = static_cast<uint8_t>(k);
    return b;
  }
  CG722Codec codec_;
  std::vector<std::vector<uint8_t>> codes_;
};

class AudioListenChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::Current().SetClock(&clock_); }
  // The loop was given the address of clock_, which dies with the fixture, so it is reset before
  // that.
  void TearDown() override { platform::RunLoop::ResetForTesting(); }
  // Takes the packet by value, since InputPacket gets a writable pointer and the caller's bytes
  // should stay as packed.
  int In(CAudioListenChannel& c, std::vector<uint8_t> p) {
    return c.InputPacket(p.data(), static_cast<int>(p.size()), 0, 0);
  }
  platform::ManualClock clock_;
  Sender send_;
};

TEST_F(AudioListenChannelTest, ThreePacketsOfDelayAndAStartWithSilence) {
  RecordingRender r;  // outlives the channel
  CAudioListenChannel c(nullptr, 77);
  c.SetExternalRender(&r);
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(In(c, send_.Media(k)), 0);
  EXPECT_TRUE(r.frames.empty());
  // The fourth packet brings the queue up to N and lets the oldest, packet 1, out.
  ASSERT_EQ(In(c, send_.Media(4)), 0);
  ASSERT_EQ(r.frames.size(), 1u);
  EXPECT_EQ(r.frames[0].ts, 30u);
  EXPECT_EQ(r.starts, 1);
  EXPECT_EQ(r.started_rate, 16000);
  EXPECT_EQ(r.started_bytes, 960u);
  EXPECT_EQ(r.started_ms, 30u);
  // The first 160 samples are the empty held-back tail.
  ASSERT_EQ(r.frames[0].pcm.size(), 480u);
  for (int i = 0; i < 160; ++i) ASSERT_EQ(r.frames[0].pcm[static_cast<size_t>(i)], 0) << i;
  bool sound = false;
  for (size_t i = 160; i < 480; ++i) sound |= r.frames[0].pcm[i] != 0;
  EXPECT_TRUE(sound);
}

TEST_F(AudioListenChannelTest, TheOldestQueuedPacketPlaysFirst) {
  RecordingRender r;  // outlives the channel
  CAudioListenChannel c(nullptr, 77);
  c.SetExternalRender(&r);
  // Packet 2 arrives first, but by the fourth arrival 1 is queued as well and goes out ahead of
  // it. Arrivals 4 to 7 play packets 1 to 4.
  for (int k : {2, 1, 3, 4, 5, 6, 7}) ASSERT_EQ(In(c, send_.Media(k)), 0);
  EXPECT_EQ(r.Stamps(), (std::vector<unsigned long>{30, 60, 90, 120}));
}

TEST_F(AudioListenChannelTest, ALatePacketIsDroppedAndWidensTheWindow) {
  RecordingRender r;  // outlives the channel
  CAudioListenChannel c(nullptr, 77);
  c.SetExternalRender(&r);
  for (int k = 1; k <= 4; ++k) In(c, send_.Media(k));
  // 5 goes missing; 6.. play on, 5 concealed, until 10 has played.
  for (int k = 6; k <= 13; ++k) In(c, send_.Media(k));
  // Arrivals 6, 7 and 8 play 2, 3 and 4; 9 plays 6 after the concealment of 5; 13 plays 10, whose
  // time stamp is 10 x 30.
  EXPECT_EQ(r.Stamps().back(), 300u);
  EXPECT_EQ(c.GetReorderSize(), 4);
  const size_t before = r.frames.size();
  // 5 arrives five behind the last played: dropped, and N becomes 10.
  EXPECT_EQ(In(c, send_.Media(5)), 0);
  EXPECT_EQ(c.GetReorderSize(), 10);
  EXPECT_EQ(r.frames.size(), before);
}

TEST_F(AudioListenChannelTest, AFrameLostBeforeItsFecPacketIsRebuilt) {
  RecordingRender r;  // outlives the channel
  CAudioListenChannel c(nullptr, 77);
  c.SetExternalRender(&r);
  for (int k = 1; k <= 5; ++k) In(c, send_.Media(k));
  // These two play 3 and 4 and leave 5, 8 and 9 queued. Media 7 will then play 5, and media 10
  // will play 7, by which time both halves needed to rebuild 6 are there.
  for (int k = 8; k <= 9; ++k) In(c, send_.Media(k));
  // 6 never arrives; FEC 7 (frames 6 and 7) and media 7 do.
  In(c, send_.Fec(7));
  In(c, send_.Media(7));
  In(c, send_.Media(10));
  In(c, send_.Media(11));
  const std::vector<unsigned long> t = r.Stamps();
  // ..., 5, then 6 rebuilt at 7's time stamp - 30, then 7.
  auto at = std::find(t.begin(), t.end(), 150u);
  ASSERT_NE(at, t.end());
  ASSERT_LT(at + 2, t.end());
  EXPECT_EQ(*(at + 1), 180u);
  EXPECT_EQ(*(at + 2), 210u);

  // The rebuilt frame decodes to what frame 6 decodes to.
  Sender again;
  RecordingRender w;
  CAudioListenChannel whole(nullptr, 77);
  whole.SetExternalRender(&w);
  // The reference needs the same history before frame 6, because the decoder carries state as
  // well. Twelve packets play 1 to 9, so 6 is among them.
  for (int k = 1; k <= 12; ++k) In(whole, again.Media(k));
  const std::vector<unsigned long> wt = w.Stamps();
  auto wat = std::find(wt.begin(), wt.end(), 180u);
  ASSERT_NE(wat, wt.end());
  EXPECT_EQ(r.frames[static_cast<size_t>(at + 1 - t.begin())].pcm, w.frames[static_cast<size_t>(wat - wt.begin())].pcm);
}

TEST_F(AudioListenChannelTest, TheTimerPlaysOutWhatWaits) {
  RecordingRender r;  // outlives the channel
  CAudioListenChannel c(nullptr, 77);
  c.SetExternalRender(&r);
  for (int k = 1; k <= 6; ++k) In(c, send_.Media(k));
  ASSERT_EQ(r.frames.size(), 3u);
  platform::RunLoop::Current().RunFor(90ms);  // three ticks: not yet N
  EXPECT_EQ(r.frames.size(), 3u);
  // Packets 4, 5 and 6 wait one short of N and nothing else arrives. The fourth 30 ms tick, at 120
  // ms, plays all three.
  platform::RunLoop::Current().RunFor(30ms);
  EXPECT_EQ(r.Stamps(), (std::vector<unsigned long>{30, 60, 90, 120, 150, 180}));
}

TEST_F(AudioListenChannelTest, FecPayloadTypeCanBeChanged) {
  RecordingRender r;  // outlives the channel
  CAudioListenChannel c(nullptr, 77);
  c.SetExternalRender(&r);
  ASSERT_EQ(c.SetPayloadType(0, 110), 0);
  for (int k = 1; k <= 5; ++k) In(c, send_.Media(k));
  In(c, send_.Fec(7, 110));
  // Arrivals 7, 8 and 9 play 3, 4 and 5. Arrival 10 plays 7, and the frame for 6, time stamp 7 x
  // 30 - 30 = 180, goes out just before it.
  for (int k = 7; k <= 10; ++k) In(c, send_.Media(k));
  const std::vector<unsigned long> t = r.Stamps();
  EXPECT_NE(std::find(t.begin(), t.end(), 180u), t.end());  // 6 rebuilt from type 110
}

TEST_F(AudioListenChannelTest, AStrayPayloadTypeDoesNotSilenceTheChannel) {
  RecordingRender r;  // outlives the channel
  CAudioListenChannel c(nullptr, 77);
  c.SetExternalRender(&r);
  for (int k = 1; k <= 3; ++k) In(c, send_.Media(k));
  std::vector<uint8_t> stray = send_.Media(0);
  stray[1] = 0x60;  // payload type 96
  // The stray is refused as it arrives and takes no place in the queue: 4 to 8 go on to play 1 to
  // 5.
  EXPECT_EQ(In(c, stray), -203);
  for (int k = 4; k <= 8; ++k) EXPECT_EQ(In(c, send_.Media(k)), 0);
  EXPECT_GE(r.frames.size(), 4u);
}

// Stereo frames: 1920 bytes each, past the delay stage, as decoded.
std::vector<uint8_t> StereoPacket(CG722Codec& codec, int k, std::vector<int16_t>* decoded) {
  std::vector<int16_t> pcm(960);
  // Left and right get opposite signs, so swapped or mixed channels would show: for k = 1 the
  // first pair is 1010 and -1011.
  for (size_t i = 0; i < 960; ++i) pcm[i] = static_cast<int16_t>((i % 2 ? -1 : 1) * (1000 + 10 * k + static_cast<int>(i % 50)));
  void* out = nullptr;
  int n = 0;
  codec.EncodeFrame(pcm.data(), 1920, &out, n);
  std::vector<uint8_t> codes(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + n);
  // The reference decoder lives across calls because a frame's output depends on the frames before
  // it. Packets must therefore be made as one stream, in the order the channel will play them.
  static CG722Codec dec;
  static bool set = false;
  if (!set) {
    tagVlxAudioCodecProperty st = {0, 16000, 2};
    dec.SetProperty(&st);
    set = true;
  }
  void* d = nullptr;
  int m = 0;
  dec.DecodeFrame(codes.data(), n, &d, m);
  decoded->assign(static_cast<int16_t*>(d), static_cast<int16_t*>(d) + m / 2);
  CVlxAudioPack pack;
  tagVlxPacketParam p = {16000, 2, 30u * static_cast<unsigned>(k), 9, 77, 0, 0};
  void* pkt = nullptr;
  int len = 0;
  pack.DoPack(codes.data(), n, &p, &pkt, len);
  std::vector<uint8_t> b(static_cast<uint8_t*>(pkt), static_cast<uint8_t*>(pkt) + len);
  // The high byte of a new packer's number is 0, so replacing the low byte is enough for k up to
  // 255.
  b[3] = static_cast<uint8_t>(k);
  return b;
}

TEST_F(AudioListenChannelTest, StereoFramesGoToTheRendererAsDecoded) {
  RecordingRender r;
  CAudioListenChannel c(nullptr, 77);
  c.SetExternalRender(&r);
  CG722Codec enc;
  tagVlxAudioCodecProperty st = {0, 16000, 2};
  enc.SetProperty(&st);
  // Slot 0 stays empty so that packet k has its reference at index k; played frame i is packet i +
  // 1.
  std::vector<std::vector<int16_t>> decoded(7);
  for (int k = 1; k <= 6; ++k) ASSERT_EQ(In(c, StereoPacket(enc, k, &decoded[static_cast<size_t>(k)])), 0);
  ASSERT_EQ(r.frames.size(), 3u);
  EXPECT_EQ(r.started_channels, 2);
  EXPECT_EQ(r.started_bytes, 1920u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r.frames[i].pcm, decoded[i + 1]) << i;  // no delay, no overrun
}

class RefusingCipher : public IVlxEncryptSink {
 public:
  int Encrypt(unsigned char*, int, unsigned char**, int&) override { return -1; }
  // On success the caller receives a block it must give back through FreeBlock. The failing call
  // returns before it allocates, so it leaves nothing to free.
  int Decrypt(unsigned char* in, int len, unsigned char** out, int& outLen) override {
    if (++calls == 2) return -7;  // the second packet fails
    *out = new unsigned char[static_cast<size_t>(len)];
    std::memcpy(*out, in, static_cast<size_t>(len));
    outLen = len;
    return 0;
  }
  int FreeBlock(unsigned char* block) override {
    delete[] block;
    ++freed;
    return 0;
  }
  int calls = 0, freed = 0;
};

TEST_F(AudioListenChannelTest, APacketThatDoesNotDecryptIsDropped) {
  RecordingRender r;
  RefusingCipher cipher;
  CAudioListenChannel c(nullptr, 77);
  c.SetExternalRender(&r);
  c.SetExternalEncrypt(&cipher);
  std::vector<int> results;
  for (int k = 1; k <= 7; ++k) results.push_back(In(c, send_.Media(k)));
  // A packet is decrypted when it is played, not when it arrives. Arrival 5 plays packet 2, so the
  // cipher's -7 comes back from the fifth call. In all there are four decryptions and three blocks
  // to free.
  EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, -7, 0, 0}));
  // 1 played; 2 dropped; 3 and 4 played (3 after a concealment).
  EXPECT_EQ(cipher.freed, cipher.calls - 1);
  const std::vector<unsigned long> t = r.Stamps();
  EXPECT_EQ(std::count(t.begin(), t.end(), 60u), 1);  // only the concealment at 2's place
}

TEST_F(AudioListenChannelTest, BufferSizesGoToTheRenderer) {
  RecordingRender r;
  CAudioListenChannel c(nullptr, 77);
  // Without a renderer the sizes are refused and not remembered: the one attached next is handed
  // 49 and 198, not 40 and 100.
  EXPECT_EQ(c.SetBufferSize(40, 100), -202);
  c.SetExternalRender(&r);
  EXPECT_EQ(r.min, 49u);
  EXPECT_EQ(r.max, 198u);
  EXPECT_EQ(c.SetBufferSize(40, 100), 0);
  EXPECT_EQ(r.min, 40u);
  EXPECT_EQ(c.SetBufferSize(40, 199), -202);
  EXPECT_EQ(c.ClearOldData(), 0);
}

TEST_F(AudioListenChannelTest, BadPacketsAreRefusedByTheUnpacker) {
  CAudioListenChannel c(nullptr, 77);
  // Four bytes cannot hold the 12-byte fixed RTP header.
  std::vector<uint8_t> tiny = {0x80, 0x09, 0, 1};
  EXPECT_LT(In(c, tiny), 0);
  // Sequence numbers wrap at 16 bits. From 65535 to 2 is three steps forward, so 65535 is the
  // older although it is larger. Equal numbers count as older too.
  EXPECT_TRUE(CAudioListenChannel::IsOlder(65535, 2));  // across the wrap
  EXPECT_FALSE(CAudioListenChannel::IsOlder(2, 65535));
  EXPECT_TRUE(CAudioListenChannel::IsOlder(5, 5));
  EXPECT_TRUE(CAudioListenChannel::IsOlder(4, 5));
  EXPECT_FALSE(CAudioListenChannel::IsOlder(6, 5));
}

}  // namespace

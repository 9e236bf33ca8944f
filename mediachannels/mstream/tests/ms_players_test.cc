#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "mediachannels/mstream/media_stream_players.h"
#include "mediachannels/mstream/tests/ms_fakes.h"
#include "mediachannels/mstream/tests/ms_test_support.h"
#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/vlx_video_sample.h"

namespace {

using mstest::Bytes;
using mstest::Rtp;
using namespace std::chrono_literals;

struct Services : IMediaStreamPlaySink {
  std::vector<std::string> calls;
  IVlxEncryptSink* cipher = nullptr;
  bool payloadLoaded = false;
  tagMSPayloadInfo payload{9, 108, 98, 111};
  int AVSyncRegister(uint32_t s, uint32_t m) override {
    calls.push_back("register " + std::to_string(s) + " " + std::to_string(m));
    return 1;
  }
  int AVSyncUnRegister(uint32_t s, uint32_t m) override {
    calls.push_back("unregister " + std::to_string(s) + " " + std::to_string(m));
    return 1;
  }
  int GetAVSyncController(IMmAVSyncController*& out) override {
    out = nullptr;
    return 1;
  }
  int GetEncryptSink(IVlxEncryptSink*& out) override {
    out = cipher;
    return cipher != nullptr ? 0 : 1;
  }
  int GetPayloadInfo(tagMSPayloadInfo& out) override {
    if (!payloadLoaded) return 1;
    out = payload;
    return 0;
  }
};

struct Cipher : IVlxEncryptSink {
  int Encrypt(unsigned char*, int, unsigned char**, int&) override { return 0; }
  int Decrypt(unsigned char*, int, unsigned char**, int&) override { return 1; }
  int FreeBlock(unsigned char*) override { return 0; }
};

// A picture the engine hands over: four bytes.
struct Sample : IVlxVideoSample {
  unsigned char bytes[4] = {1, 2, 3, 4};
  std::atomic<int> refs{1};
  int32_t AddRef() override { return ++refs; }
  int32_t Release() override { return --refs; }
  int32_t QueryInterface(const _YWUUID&, void**) override { return VLX_E_NOINTERFACE; }
  int32_t GetSize(size_t* s) override {
    *s = 4;
    return 0;
  }
  int32_t GetPointer(unsigned char** p) override {
    *p = bytes;
    return 0;
  }
  int32_t GetDataPointer(unsigned char** p) override {
    *p = bytes;
    return 0;
  }
  int32_t GetDataLength(size_t* n) override {
    *n = 4;
    return 0;
  }
  int32_t GetVideoFormat(video_frame_struct_*) override { return 0; }
  int32_t SetDataPointer(unsigned char*) override { return 0; }
  int32_t SetDataLength(size_t) override { return 0; }
  int32_t SetVideoFormat(const video_frame_struct_*) override { return 0; }
};

class MsPlayersTest : public ::testing::Test {
 protected:
  MsPlayersTest() {
    msfake::g_world = &world;
    msfake::g_log = &log;
    clock.Set(1000s);
    platform::RunLoop::Current().SetClock(&clock);
  }
  ~MsPlayersTest() override {
    msfake::g_log = nullptr;
    platform::RunLoop::Current().SetClock(nullptr);
  }
  static tagMSRenderInfo Info(uint32_t doc) { return {0x5000 + doc, doc}; }
  int Feed(IMediaStreamPlay& p, uint8_t type, uint32_t ssrc) {
    Bytes b = Rtp(type, ssrc);
    return p.InputPlayData(b.data(), static_cast<int>(b.size()));
  }

  platform::ManualClock clock;
  std::vector<std::string> log;
  msfake::World world;
  Services services;
};

TEST_F(MsPlayersTest, AudioIsRefusedBeforeReadyAndForASourceWithoutRenderer) {
  CMediaStreamAudioPlay audio(&services, msfake::Functions());
  const tagMSRenderInfo info = Info(5);
  ASSERT_EQ(audio.CreatePlayRender(&info), 0);
  EXPECT_EQ(Feed(audio, 9, 5), 1) << "before ready";
  EXPECT_EQ(audio.ListenChannel(), nullptr);
  audio.SetPlayReady(1);
  EXPECT_EQ(Feed(audio, 9, 6), 1) << "no renderer for 6";
  EXPECT_EQ(Feed(audio, 9, 5), 0);
  auto* channel = static_cast<msfake::AudioChannel*>(audio.ListenChannel());
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->id, 5u);
  EXPECT_EQ(channel->packets, 1);
  EXPECT_EQ(channel->render, world.audioRenders[0].get());
  EXPECT_EQ(channel->sink, &audio);
  EXPECT_EQ(services.calls, std::vector<std::string>{"register 5 0"});
  audio.SetPlayReady(0);
  EXPECT_EQ(Feed(audio, 9, 5), 1) << "not ready again";
  EXPECT_EQ(channel->packets, 1);
  audio.ResetPlaySource();
  EXPECT_EQ(audio.ListenChannel(), nullptr);
  EXPECT_EQ(audio.CurrentSource(), 0u);
}

TEST_F(MsPlayersTest, AudioVolumeIsScaledFrom255To100) {
  CMediaStreamAudioPlay audio(&services, msfake::Functions());
  const tagMSRenderInfo a = Info(5);
  audio.CreatePlayRender(&a);
  EXPECT_EQ(world.audioRenders[0]->volume, 0) << "a new renderer plays silent until a volume comes";
  struct {
    unsigned in, out, back;
  } cases[] = {{255, 100, 255}, {128, 50, 127}, {0, 0, 0}, {1, 0, 0}};
  for (const auto& c : cases) {
    audio.SetPlayInfo(MSPlayInfo_Volume, c.in);
    EXPECT_EQ(world.audioRenders[0]->volume, static_cast<int>(c.out)) << c.in;
    unsigned v = 99;
    audio.GetPlayInfo(MSPlayInfo_Volume, v);
    EXPECT_EQ(v, c.back) << c.in;
  }
  audio.SetPlayInfo(MSPlayInfo_Volume, 128);
  audio.SetPlayPause(1);
  const tagMSRenderInfo b = Info(6);
  audio.CreatePlayRender(&b);
  EXPECT_EQ(world.audioRenders[1]->volume, 50);
  EXPECT_TRUE(world.audioRenders[1]->paused);
  EXPECT_TRUE(world.audioRenders[0]->paused);
  EXPECT_EQ(audio.DestroyPlayRender(&b), 0);
  EXPECT_EQ(world.destroyedAudio, 1);
  EXPECT_EQ(audio.InputPauseData(6, 1, nullptr, 0), 1) << "no renderer any more";
  EXPECT_EQ(audio.InputPauseData(5, 1, nullptr, 0), 0);
  EXPECT_TRUE(audio.PausedByCommand());
}

TEST_F(MsPlayersTest, APausePictureShowsThroughThePauseChannelAndResumeGoesLive) {
  Cipher cipher;
  services.cipher = &cipher;
  services.payloadLoaded = true;
  services.payload = {9, 108, 102, 103};
  Sample sample;  // outlives the player, which keeps the picture on show
  CMediaStreamVideoPlay video(&services, msfake::Functions());
  const tagMSRenderInfo info = Info(7);
  ASSERT_EQ(video.CreatePlayRender(&info), 0);
  msfake::VideoRenderer* renderer = world.videoRenderers.at(0).get();
  EXPECT_EQ(renderer->view, reinterpret_cast<void*>(info.superView));
  EXPECT_EQ(renderer->mode, 1);
  video.SetPlayReady(1);
  ASSERT_EQ(Feed(video, 98, 7), 0);
  auto* live = world.engine.video.at(7).get();
  EXPECT_EQ(live->media, 102u);
  EXPECT_EQ(live->fec, 103u);
  EXPECT_EQ(live->cipher, &cipher);
  EXPECT_EQ(live->deliverers, std::vector<IVlxVideoDeliverer*>{&video});
  EXPECT_EQ(live->flags, std::vector<unsigned long>{0});

  EXPECT_EQ(video.DeliverImage(&sample), 0);
  EXPECT_EQ(renderer->pictures, 1);
  EXPECT_EQ(sample.refs.load(), 2) << "kept as the picture on show";
  // A renderer made again for the source (its page drawn anew) shows that
  // picture at once; one for another source does not.
  ASSERT_EQ(video.CreatePlayRender(&info), 0);
  EXPECT_EQ(world.videoRenderers.at(1)->pictures, 1);
  const tagMSRenderInfo other = Info(9);
  ASSERT_EQ(video.CreatePlayRender(&other), 0);
  EXPECT_EQ(world.videoRenderers.at(2)->pictures, 0);
  ASSERT_EQ(video.DestroyPlayRender(&other), 0);
  renderer = world.videoRenderers.at(1).get();

  log.clear();
  unsigned char picture[] = {0x80, 98, 0, 1, 9, 9};
  ASSERT_EQ(video.InputPauseData(7, 1, picture, sizeof picture), 0);
  auto* pause = world.engine.video.at(0).get();
  EXPECT_EQ(log, (std::vector<std::string>{"create video 0 type 1", "live7.remove", "pause.append"}));
  EXPECT_EQ(pause->packets, std::vector<Bytes>{Bytes(picture, picture + sizeof picture)});
  EXPECT_EQ(pause->flags, std::vector<unsigned long>{1});
  EXPECT_TRUE(live->deliverers.empty());
  EXPECT_EQ(live->sync, nullptr);
  EXPECT_TRUE(video.Paused());
  EXPECT_EQ(video.DeliverImage(&sample), 0) << "the paused source's renderer shows the still";
  EXPECT_EQ(renderer->pictures, 2);

  log.clear();
  ASSERT_EQ(video.InputPauseData(7, 0, nullptr, 0), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"pause.remove", "live7.append"}));
  EXPECT_FALSE(video.Paused());
  EXPECT_EQ(video.InputPauseData(8, 1, picture, sizeof picture), 1) << "no renderer for 8";
}

// While the host pauses, a picture the engine pushes out on its own is not
// shown; it is once packets come again after the pause, and a reset drops it.
TEST_F(MsPlayersTest, AHostPauseHoldsBackWhatTheEngineDeliversOnItsOwn) {
  Sample first, later, again;  // outlive the player
  CMediaStreamVideoPlay video(&services, msfake::Functions());
  const tagMSRenderInfo info = Info(7);
  ASSERT_EQ(video.CreatePlayRender(&info), 0);
  msfake::VideoRenderer* renderer = world.videoRenderers.at(0).get();
  video.SetPlayReady(1);
  ASSERT_EQ(Feed(video, 98, 7), 0);
  EXPECT_EQ(video.DeliverImage(&first), 0);
  EXPECT_EQ(renderer->pictures, 1);
  video.SetPlayPause(1);
  EXPECT_EQ(video.DeliverImage(&later), 0);
  EXPECT_EQ(renderer->pictures, 1) << "paused: held back";
  video.SetPlayPause(0);
  EXPECT_EQ(renderer->pictures, 1) << "not before the packets come again";
  ASSERT_EQ(Feed(video, 98, 7), 0);
  EXPECT_EQ(renderer->pictures, 2);
  EXPECT_EQ(later.refs.load(), 2) << "now the picture on show";
  video.SetPlayPause(1);
  EXPECT_EQ(video.DeliverImage(&again), 0);
  video.ResetPlaySource();
  EXPECT_EQ(again.refs.load(), 1) << "dropped with the stream";
  video.SetPlayPause(0);
  ASSERT_EQ(Feed(video, 98, 7), 0);
  EXPECT_EQ(renderer->pictures, 2);
}

// A jump draws the page anew: its stream views are made after the first
// picture was decoded, and the one made for the source shows it at once.
TEST_F(MsPlayersTest, APictureDecodedBeforeItsViewIsMadeShowsInThatView) {
  Sample sample;  // outlives the player
  CMediaStreamVideoPlay video(&services, msfake::Functions());
  const tagMSRenderInfo info = Info(7);
  ASSERT_EQ(video.CreatePlayRender(&info), 0);
  video.SetPlayReady(1);
  ASSERT_EQ(Feed(video, 98, 7), 0);
  ASSERT_EQ(video.DestroyPlayRender(&info), 0);
  EXPECT_EQ(video.DeliverImage(&sample), 1) << "no renderer for 7";
  EXPECT_EQ(world.videoRenderers.at(0)->pictures, 0);
  const tagMSRenderInfo other = Info(9);
  ASSERT_EQ(video.CreatePlayRender(&other), 0);
  EXPECT_EQ(world.videoRenderers.at(1)->pictures, 0) << "another source's view";
  ASSERT_EQ(video.CreatePlayRender(&info), 0);
  EXPECT_EQ(world.videoRenderers.at(2)->pictures, 1);
  // The next jump's reset forgets it.
  video.ResetPlaySource();
  EXPECT_EQ(sample.refs.load(), 1);
  ASSERT_EQ(video.CreatePlayRender(&info), 0);
  EXPECT_EQ(world.videoRenderers.at(3)->pictures, 0);
}

// While a jump's data comes, the pictures decoded from it (from a key frame
// up to the due one) are not drawn one by one: the last of them is, once
// it has all come; a view made meanwhile waits for it too.
TEST_F(MsPlayersTest, AJumpsPicturesAreDrawnOnlyTheLastOnceItsDataHasCome) {
  Sample key, between, due, later;  // outlive the player
  CMediaStreamVideoPlay video(&services, msfake::Functions());
  const tagMSRenderInfo info = Info(7);
  ASSERT_EQ(video.CreatePlayRender(&info), 0);
  msfake::VideoRenderer* renderer = world.videoRenderers.at(0).get();
  video.SetPlayReady(1);
  ASSERT_EQ(Feed(video, 98, 7), 0);
  video.SetTakingJumpData(true);
  EXPECT_EQ(video.DeliverImage(&key), 0);
  EXPECT_EQ(video.DeliverImage(&between), 0);
  EXPECT_EQ(renderer->pictures, 0);
  ASSERT_EQ(video.CreatePlayRender(&info), 0);
  EXPECT_EQ(world.videoRenderers.at(1)->pictures, 0) << "a view made while the data comes";
  renderer = world.videoRenderers.at(1).get();
  EXPECT_EQ(video.DeliverImage(&due), 0);
  EXPECT_EQ(key.refs.load(), 1);
  EXPECT_EQ(between.refs.load(), 1);
  video.SetTakingJumpData(false);
  EXPECT_EQ(renderer->pictures, 1);
  EXPECT_EQ(due.refs.load(), 2) << "the due picture on show";
  video.SetTakingJumpData(false);
  EXPECT_EQ(renderer->pictures, 1) << "drawn once";
  EXPECT_EQ(video.DeliverImage(&later), 0);
  EXPECT_EQ(renderer->pictures, 2) << "play goes on picture by picture";
}

// A jump keeps the picture on show until its due one is drawn: the view is
// not cleared, a view made again meanwhile (the page drawn anew) shows that
// picture, and once the due one is drawn it is let go. A stop clears.
TEST_F(MsPlayersTest, AJumpKeepsThePictureOnShowUntilItsDueOneIsDrawn) {
  Sample before, due;  // outlive the player
  CMediaStreamVideoPlay video(&services, msfake::Functions());
  const tagMSRenderInfo info = Info(7);
  ASSERT_EQ(video.CreatePlayRender(&info), 0);
  video.SetPlayReady(1);
  ASSERT_EQ(Feed(video, 98, 7), 0);
  EXPECT_EQ(video.DeliverImage(&before), 0);
  EXPECT_EQ(world.videoRenderers.at(0)->pictures, 1);
  video.SetTakingJumpData(true);
  video.ResetPlaySource();
  EXPECT_EQ(world.videoRenderers.at(0)->cleared, 0) << "the picture of before stays";
  ASSERT_EQ(video.CreatePlayRender(&info), 0);
  msfake::VideoRenderer* renderer = world.videoRenderers.at(1).get();
  EXPECT_EQ(renderer->pictures, 1) << "a view made again shows the picture of before";
  ASSERT_EQ(Feed(video, 98, 7), 0);
  EXPECT_EQ(video.DeliverImage(&due), 0);
  EXPECT_EQ(renderer->pictures, 1) << "the due picture waits for the jump's data";
  video.SetTakingJumpData(false);
  EXPECT_EQ(renderer->pictures, 2);
  EXPECT_EQ(before.refs.load(), 1) << "let go once the due picture is drawn";
  video.ResetPlaySource();
  EXPECT_EQ(renderer->cleared, 1) << "a stop clears";
}

TEST_F(MsPlayersTest, ReadinessSwitchesDeliveryAndInterleavedStreamsRebuildTheChannel) {
  CMediaStreamVideoPlay video(&services, msfake::Functions());
  Feed(video, 98, 7);
  EXPECT_EQ(world.engine.video.at(7)->packets.size(), 1u) << "video needs no ready";
  EXPECT_TRUE(world.engine.video.at(7)->deliverers.empty());
  video.SetPlayReady(1);
  EXPECT_EQ(world.engine.video.at(7)->deliverers.size(), 1u);
  video.SetPlayReady(1);
  EXPECT_EQ(world.engine.video.at(7)->deliverers.size(), 1u) << "no change, nothing done";
  log.clear();
  Feed(video, 98, 8);
  Feed(video, 98, 8);
  Feed(video, 98, 7);
  EXPECT_EQ(log, (std::vector<std::string>{"live7.remove", "destroy video 7", "create video 8 type 1", "live8.append",
                                           "live8.remove", "destroy video 8", "create video 7 type 1",
                                           "live7.append"}));
  EXPECT_EQ(services.calls, (std::vector<std::string>{"register 7 1", "unregister 7 1", "register 8 1",
                                                      "unregister 8 1", "register 7 1"}));
  Sample sample;
  EXPECT_EQ(video.DeliverImage(&sample), 1) << "no renderer for 7";
  const tagMSRenderInfo info = Info(7);
  video.CreatePlayRender(&info);
  video.ResetPlaySource();
  EXPECT_EQ(video.ListenChannel(), nullptr);
  EXPECT_EQ(world.videoRenderers[0]->cleared, 1);
  EXPECT_FALSE(video.TimerRunning());
  EXPECT_EQ(video.DestroyPlayRender(&info), 0);
  EXPECT_TRUE(world.videoRenderers[0]->released);
}

TEST_F(MsPlayersTest, TheStallCheckForcesPendingDataOnceWhenPacketsStop) {
  CMediaStreamVideoPlay video(&services, msfake::Functions());
  Feed(video, 98, 7);
  auto* live = world.engine.video.at(7).get();
  ASSERT_TRUE(video.TimerRunning());
  auto& loop = platform::RunLoop::Current();
  loop.RunFor(500ms);  // saw a packet
  EXPECT_EQ(live->forced, 0);
  loop.RunFor(500ms);  // none since, some before: force
  EXPECT_EQ(live->forced, 1);
  loop.RunFor(1500ms);  // nothing before either
  EXPECT_EQ(live->forced, 1);
  Feed(video, 98, 7);
  loop.RunFor(499ms);
  Feed(video, 98, 7);
  loop.RunFor(1ms);
  loop.RunFor(500ms);
  EXPECT_EQ(live->forced, 2);
}

// Pictures arrive on an engine thread while the host adds and removes the
// renderer on the main thread.
TEST_F(MsPlayersTest, PicturesOnAnEngineThreadRaceNoRendererChange) {
  Sample sample;  // outlives the player, which keeps the picture on show
  CMediaStreamVideoPlay video(&services, msfake::Functions());
  video.SetPlayReady(1);
  Feed(video, 98, 7);
  std::atomic<bool> stop{false};
  std::thread engine([&] {
    while (!stop.load()) video.DeliverImage(&sample);
  });
  const tagMSRenderInfo info = Info(7);
  for (int k = 0; k < 200; ++k) {
    video.CreatePlayRender(&info);
    video.DestroyPlayRender(&info);
  }
  stop = true;
  engine.join();
  for (const auto& r : world.videoRenderers) EXPECT_TRUE(r->released);
}

}  // namespace

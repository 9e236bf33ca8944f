#include "embedded/embedstream/player/av_player.h"

#include <gtest/gtest.h>

#include "embedded/embedstream/player/av_ui_proxy.h"
#include "embedded/embedstream/tests/stream_test_support.h"
#include "moviekit/avprovider/av_stream_keys.h"
#include "moviekit/tnd_movie_kit_session.h"

using embedstream_testing::RecordingSink;
using embedstream_testing::StubMovie;

namespace {

class AVPlayerTest : public embedstream_testing::StreamTest {
 protected:
  CAVPlayer* Make(MM_MEDIASTREAMING_CHANNLE_TYPE type) {
    player = new CAVPlayer(&sink, type);
    sink.player = player;
    return player;
  }
  void TearDown() override {
    if (player) {
      sink.player = nullptr;
      player->release();
    }
    StreamTest::TearDown();
  }
  void OpenStub(bool video = true) {
    platform::media::Movie::SetFactoryForTesting([this, video](const std::string&) {
      ++opens;
      auto m = std::make_unique<StubMovie>(video);
      stub = m.get();
      configure(*m);
      return m;
    });
  }
  RecordingSink sink;
  CAVPlayer* player = nullptr;
  StubMovie* stub = nullptr;
  int opens = 0;
  std::function<void(StubMovie&)> configure = [](StubMovie&) {};
};

TEST(StatusViewTableTest, StreamingStates) {
  struct Row {
    int32_t state, source, listener;
  };
  const Row rows[] = {{0, 103, 203}, {1, 103, 203}, {3, 103, 203}, {6, 103, 203}, {2, 4, 204},  {8, 4, 204},
                      {4, 101, 1},   {5, 102, 1},   {7, 5, 1},     {9, 6, 6},     {10, 7, 7},   {11, 8, 8},
                      {12, 9, 9},    {13, 1, 1},    {40, 1, 1}};
  for (const Row& r : rows) {
    EXPECT_EQ(StatusViewTypeForState(true, r.state, false, 0), r.source) << r.state;
    EXPECT_EQ(StatusViewTypeForState(false, r.state, false, 0), r.listener) << r.state;
  }
  for (int32_t s : {0, 1, 3, 6}) {
    EXPECT_EQ(StatusViewTypeForState(true, s, true, 0), 6);
    EXPECT_EQ(StatusViewTypeForState(false, s, true, 0), 6);
  }
  EXPECT_EQ(StatusViewTypeForState(false, 7, false, 1), 2);
  EXPECT_EQ(StatusViewTypeForState(true, 7, false, 1), 5);
  EXPECT_EQ(StatusViewTypeForState(false, 2, true, 0), 204);
}

TEST(StatusViewTableTest, RemotePlayStatus) {
  struct Row {
    int64_t status;
    int32_t audio, video;
  };
  const Row rows[] = {{2, 1, 2}, {4, 1, 2}, {3, 201, 200}, {7, 202, 202}, {8, 205, 205}, {9, 206, 206}, {5, 1, 1}};
  for (const Row& r : rows) {
    const AVPropertyValue v = r.status;
    EXPECT_EQ(StatusViewTypeForPlayStatus(&v, 0), r.audio) << r.status;
    EXPECT_EQ(StatusViewTypeForPlayStatus(&v, 1), r.video) << r.status;
  }
  EXPECT_EQ(StatusViewTypeForPlayStatus(nullptr, 1), 1);
}

TEST_F(AVPlayerTest, StateChangeSetsTheStatusViewWithThePlaybackOverride) {
  Make(MM_MEDIASTREAMING_LISTENER)->CreateUI();
  player->onSVSStateChanged(SVS_JOIN_FAILED);
  EXPECT_EQ(player->videoPlayer()->StatusViewType(), 204);
  player->setFailoverStatus(true);
  player->onSVSStateChanged(SVS_SESSION_JOINED);
  EXPECT_EQ(player->videoPlayer()->StatusViewType(), 6);
  player->setFailoverStatus(false);
  player->setPropertyWithKey(kAVMediaQVXModeProperty, true);
  player->onSVSStateChanged(SVS_JOIN_FAILED);
  EXPECT_EQ(player->videoPlayer()->StatusViewType(), 1);
  // Type 2 passes the override.
  player->setPropertyWithKey(kAVMediaMediaTypeProperty, int64_t(1));
  player->onSVSStateChanged(SVS_REGISTERED);
  EXPECT_EQ(player->videoPlayer()->StatusViewType(), 2);
}

TEST_F(AVPlayerTest, RegisteredListenerUnmutesAfterATenthOfASecond) {
  Make(MM_MEDIASTREAMING_LISTENER)->CreateUI();
  player->onSVSStateChanged(SVS_REGISTERED);
  Advance(90);
  EXPECT_EQ(sink.Count(kSVSNotifyVolume), 0u);
  Advance(10);
  EXPECT_EQ(sink.Count(kSVSNotifyVolume), 1u);
  EXPECT_EQ(AVPropertyInt(player->propertyWithKey(kAVMediaVolumeProperty)), 100);
}

TEST_F(AVPlayerTest, RemotePlayStatusReachesTheViewAfterTwoTenths) {
  Make(MM_MEDIASTREAMING_LISTENER)->CreateUI();
  player->onSVSStateChanged(SVS_SESSION_JOINED);
  player->setPropertyWithKey(kAVMediaMediaTypeProperty, int64_t(1));
  player->setPropertyWithKey(kAVMovieStatusProperty, int64_t(3));
  player->playerStatusChanged();
  Advance(190);
  EXPECT_EQ(player->videoPlayer()->StatusViewType(), 203);
  Advance(10);
  EXPECT_EQ(player->videoPlayer()->StatusViewType(), 200);
}

TEST_F(AVPlayerTest, SourceIgnoresRemotePlayStatus) {
  Make(MM_MEDIASTREAMING_SOURCE)->CreateUI();
  player->onSVSStateChanged(SVS_SESSION_JOINED);
  player->setPropertyWithKey(kAVMovieStatusProperty, int64_t(9));
  player->playerStatusChanged();
  Advance(300);
  EXPECT_EQ(player->videoPlayer()->StatusViewType(), 103);
}

TEST_F(AVPlayerTest, OpenWaitsForTheSizeProbesAPictureAndTapsTheMovie) {
  OpenStub();
  Make(MM_MEDIASTREAMING_SOURCE);
  const auto start = clock_.Now();
  EXPECT_EQ(player->RenderFileName("/media/clip.mov"), 0);
  EXPECT_EQ(clock_.Now() - start, std::chrono::milliseconds(900));
  ASSERT_NE(player->movie(), nullptr);
  EXPECT_GE(stub->probes, 1);
  EXPECT_EQ(stub->now_, 0);  // the probe leaves the time where it was
  EXPECT_TRUE(player->movieOpened());
  ASSERT_NE(player->session(), nullptr);
  EXPECT_NE(player->session()->streamProvider(), nullptr);
  EXPECT_EQ(player->retainCount(), 1);
  // A second open answers 0 and opens nothing.
  EXPECT_EQ(player->RenderFileName("/media/other.mov"), 0);
  EXPECT_EQ(opens, 1);
}

TEST_F(AVPlayerTest, MovieWithoutVideoWaitsOneRoundAndIsNotProbed) {
  OpenStub(false);
  Make(MM_MEDIASTREAMING_SOURCE);
  const auto start = clock_.Now();
  EXPECT_EQ(player->RenderFileName("/media/clip.mp3"), 0);
  EXPECT_EQ(clock_.Now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(stub->probes, 0);
  EXPECT_NE(player->movie(), nullptr);
}

TEST_F(AVPlayerTest, ProbeWalksTowardTheEndAndFailsWithoutAPicture) {
  configure = [](StubMovie& m) { m.picture_from = 9000; };
  OpenStub();
  Make(MM_MEDIASTREAMING_SOURCE);
  EXPECT_EQ(player->RenderFileName("/media/clip.mov"), 0);
  EXPECT_EQ(stub->probes, 4);  // none at 5000, 7500, 8750; one at 9375
  player->release();
  configure = [](StubMovie& m) { m.pictures = false; };
  player = nullptr;
  Make(MM_MEDIASTREAMING_SOURCE);
  EXPECT_EQ(player->RenderFileName("/media/old.mov"), 1);
  EXPECT_EQ(player->movie(), nullptr);
  EXPECT_TRUE(Traced("could not get currentFrameImage"));
  EXPECT_EQ(player->retainCount(), 1);
}

TEST_F(AVPlayerTest, FileThatDoesNotOpenIsAFailure) {
  platform::media::Movie::SetFactoryForTesting([](const std::string&) { return nullptr; });
  Make(MM_MEDIASTREAMING_SOURCE);
  EXPECT_EQ(player->RenderFileName("/media/missing.mov"), 1);
  EXPECT_EQ(player->movie(), nullptr);
  EXPECT_EQ(player->retainCount(), 1);
}

TEST_F(AVPlayerTest, TapThatCannotStartPassesItsExceptionOnAndDropsTheOpensReference) {
  // Sound without a sound path: the tap refuses it.
  configure = [](StubMovie& m) { m.audio = true; };
  OpenStub();
  Make(MM_MEDIASTREAMING_SOURCE);
  EXPECT_THROW(player->RenderFileName("/media/clip.mov"), AVRegisterAudioRenderFailedException);
  EXPECT_EQ(player->retainCount(), 1);
}

TEST_F(AVPlayerTest, PlayerReleasedWhileTheOpenTurnsTheLoopRaises) {
  OpenStub();
  Make(MM_MEDIASTREAMING_SOURCE);
  CAVPlayer* p = player;
  platform::ScopedTimer release(platform::RunLoop::Current(), std::chrono::milliseconds(150), platform::Duration(0),
                                [&] {
                                  sink.player = nullptr;
                                  player = nullptr;
                                  p->release();
                                });
  try {
    p->RenderFileName("/media/clip.mov");
    FAIL() << "no exception";
  } catch (const AVInstanceDestoriedException& e) {
    EXPECT_EQ(e.name(), kAVInstanceDestoriedException);
    EXPECT_EQ(e.reason(), "Invalid this");
  }
  EXPECT_EQ(player, nullptr);
}

TEST_F(AVPlayerTest, PlaybackOperationsFollowTheMoviePlayer) {
  OpenStub();
  Make(MM_MEDIASTREAMING_SOURCE);
  ASSERT_EQ(player->RenderFileName("/media/clip.mov"), 0);
  EXPECT_EQ(player->GetStatus(), 2);
  EXPECT_FALSE(player->Pause());
  EXPECT_TRUE(Traced("Current movie is in paused, dont need to pause"));
  EXPECT_FALSE(player->Stop());
  EXPECT_TRUE(player->Play());
  EXPECT_EQ(stub->rate_, 1);
  EXPECT_EQ(player->GetStatus(), 4);
  EXPECT_FALSE(player->Play());
  EXPECT_TRUE(player->Pause());
  EXPECT_EQ(stub->rate_, 0);
  EXPECT_TRUE(player->Seek(4.0f));
  EXPECT_EQ(player->GetDuration(), 10.0f);
  EXPECT_EQ(player->mediaContent(), 2);
  player->SetVolume(250);
  EXPECT_EQ(player->GetVolume(), 100);
  player->SetMute(true);
  EXPECT_TRUE(player->GetMute());
}

TEST_F(AVPlayerTest, WithoutAMoviePlayerEveryOperationIsNeutral) {
  Make(MM_MEDIASTREAMING_SOURCE);
  EXPECT_EQ(player->GetStatus(), 1);
  EXPECT_TRUE(Traced("Video player is NULL now"));
  EXPECT_FALSE(player->Play());
  EXPECT_FALSE(player->active());
  EXPECT_EQ(player->GetVolume(), 0);
  EXPECT_EQ(player->getListenRenderView(), nullptr);
  EXPECT_FALSE(player->isPresenter());
}

TEST_F(AVPlayerTest, PropertyDefaults) {
  Make(MM_MEDIASTREAMING_LISTENER);
  EXPECT_TRUE(player->isAllowEnterFit());
  EXPECT_EQ(player->propertyWithKey(kAVAllowEnterFitMode), nullptr);
  player->setAllowEnterFit(false);
  EXPECT_FALSE(player->isAllowEnterFit());
  player->setPropertyWithKey(kAVAllowEnterFitMode, int64_t(2));
  EXPECT_TRUE(player->isAllowEnterFit());
  EXPECT_FALSE(player->isFailoverProcessing());
  player->CreateUI();
  EXPECT_TRUE(player->isPresenter());
  player->SetPresenter(false);
  EXPECT_FALSE(player->isPresenter());
  EXPECT_FALSE(player->isActive());
  EXPECT_TRUE(player->active());
  EXPECT_TRUE(player->isActive());
  EXPECT_NE(player->getListenRenderView(), nullptr);
}

TEST(RefObjectTest, LastReleaseDeletes) {
  struct Counted : RefObject {
    explicit Counted(bool* gone) : gone_(gone) {}
    ~Counted() override { *gone_ = true; }
    bool* gone_;
  };
  bool gone = false;
  auto* o = new Counted(&gone);
  o->retain();
  EXPECT_EQ(o->release(), 1);
  EXPECT_FALSE(gone);
  EXPECT_EQ(o->release(), 0);
  EXPECT_TRUE(gone);
}

}  // namespace

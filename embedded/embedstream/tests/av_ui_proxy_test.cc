#include "embedded/embedstream/player/av_ui_proxy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "embedded/embedstream/player/dump_images.h"
#include "embedded/embedstream/tests/stream_test_support.h"
#include "platform/base/preferences.h"

using embedstream_testing::RecordingSink;
using embedstream_testing::StubMovie;

namespace {

// The renderer's count of pictures waiting, as the test sets it.
class PendingPictures : public AVVideoDataSource {
 public:
  int32_t invalidImageBufferCount() const override { return count; }
  int32_t count = 1;
};

class AVUIProxyTest : public embedstream_testing::StreamTest {
 protected:
  // A source player over a stub movie, without a tap: the test hands the
  // proxy its pictures itself.
  void Source(RecordingSink& s, CAVPlayer*& p, StubMovie*& m) {
    p = new CAVPlayer(&s, MM_MEDIASTREAMING_SOURCE);
    s.player = p;
    p->CreateUI();
    movies.push_back(std::make_unique<StubMovie>());
    m = movies.back().get();
    ASSERT_TRUE(p->videoPlayer()->setMovie(m));
    p->videoPlayer()->setQTVideoDataProvider(&pending);
    players.push_back(p);
    s.codes.clear();
  }
  void Listener() {
    player = new CAVPlayer(&sink, MM_MEDIASTREAMING_LISTENER);
    sink.player = player;
    player->CreateUI();
    players.push_back(player);
  }
  void TearDown() override {
    for (CAVPlayer* p : players) {
      if (p->videoPlayer()) {
        p->videoPlayer()->setQTVideoDataProvider(nullptr);
        p->videoPlayer()->setMovie(nullptr);
      }
      p->release();
    }
    sink.player = nullptr;
    other.player = nullptr;
    StreamTest::TearDown();
  }
  std::vector<uint8_t> Picture(int w, int h, uint8_t fill) {
    return std::vector<uint8_t>(size_t(h) * ((size_t(w) * 24 + 31) / 32 * 4), fill);
  }
  void Send(const std::vector<uint8_t>& pixels, int w, int h, int64_t ts) {
    player->proxy()->newImageArrive_imageWidth_imageHeight_timestamp(pixels.data(), w, h, ts);
  }

  RecordingSink sink, other;
  CAVPlayer* player = nullptr;
  CAVPlayer* other_player = nullptr;
  StubMovie* movie = nullptr;
  StubMovie* other_movie = nullptr;
  PendingPictures pending;
  std::vector<std::unique_ptr<StubMovie>> movies;
  std::vector<CAVPlayer*> players;
};

TEST_F(AVUIProxyTest, FirstPictureDeliversTheVideoFormatOnceAndAResetAgain) {
  Source(sink, player, movie);
  movie->rate_ = 1;
  const auto pixels = Picture(640, 360, 7);
  Send(pixels, 640, 360, 0);
  Send(pixels, 640, 360, 40);
  ASSERT_EQ(sink.video_formats.size(), 1u);
  EXPECT_EQ(sink.codes.front(), kSVSNotifyVideoFormat);
  EXPECT_EQ(sink.video_formats[0].wWidth, 640);
  EXPECT_EQ(sink.video_formats[0].wHeight, 360);
  EXPECT_EQ(sink.video_formats[0].wFrameRate, 1.0f);
  EXPECT_EQ(player->proxy()->formatNotifyStatus(), 2);
  player->resetFormatSendStatus();
  Send(pixels, 640, 360, 80);
  EXPECT_EQ(sink.video_formats.size(), 2u);
  ASSERT_EQ(sink.samples.size(), 3u);
  EXPECT_EQ(sink.samples[0].media_type, 1);
  EXPECT_EQ(sink.samples[0].length, 640u * 3 * 360);
  EXPECT_EQ(sink.samples[0].last_word, 36u);
  EXPECT_EQ(sink.samples[2].timestamp, 80u);
}

TEST_F(AVUIProxyTest, RefusedFormatIsOfferedAgainWithTheNextPicture) {
  Source(sink, player, movie);
  movie->rate_ = 1;
  sink.format_answer = -1;
  const auto pixels = Picture(8, 8, 1);
  Send(pixels, 8, 8, 0);
  sink.format_answer = 0;
  Send(pixels, 8, 8, 40);
  EXPECT_EQ(sink.video_formats.size(), 2u);
  EXPECT_EQ(player->proxy()->formatNotifyStatus(), 2);
}

TEST_F(AVUIProxyTest, PicturesFortyMillisecondsApartGiveTwentyFive) {
  Source(sink, player, movie);
  movie->rate_ = 1;
  const auto pixels = Picture(16, 16, 3);
  Send(pixels, 16, 16, 1000);
  Send(pixels, 16, 16, 1040);
  EXPECT_FLOAT_EQ(player->proxy()->estimatedFPS(), 25.0f);
  EXPECT_FLOAT_EQ(player->proxy()->videoFormat().wFrameRate, 25.0f);
  Send(pixels, 16, 16, 1080);
  EXPECT_FLOAT_EQ(player->proxy()->videoFormat().wFrameRate, 25.0f);
  EXPECT_TRUE(Traced("fps = 0, reset myVideoFormat.wFrameRate = 25"));
}

TEST_F(AVUIProxyTest, RepeatedStampWhilePlayingIsDropped) {
  Source(sink, player, movie);
  movie->rate_ = 1;
  const auto pixels = Picture(16, 16, 3);
  Send(pixels, 16, 16, 1000);
  Send(pixels, 16, 16, 1000);
  EXPECT_EQ(sink.samples.size(), 1u);
}

TEST_F(AVUIProxyTest, PausedPictureIsKeptAndSentOnceATenthLater) {
  Source(sink, player, movie);
  const auto pixels = Picture(16, 16, 9);
  Send(pixels, 16, 16, 500);
  EXPECT_TRUE(sink.samples.empty());
  Advance(90);
  EXPECT_TRUE(sink.samples.empty());
  Advance(10);
  ASSERT_EQ(sink.samples.size(), 1u);
  EXPECT_EQ(sink.samples[0].timestamp, 500u);
  EXPECT_EQ(sink.samples[0].flag, 1);
  EXPECT_EQ(sink.samples[0].first_byte, 9);
  EXPECT_EQ(player->proxy()->previousVideoTimestamp(), 500u);
  // The same picture again: ignored.
  Send(pixels, 16, 16, 500);
  Advance(300);
  EXPECT_EQ(sink.samples.size(), 1u);
  EXPECT_TRUE(Traced("same data[mediaData.dwTimestamp = 500], ingore this!"));
  // Another one replaces it.
  const auto next = Picture(16, 16, 4);
  Send(next, 16, 16, 500);
  Advance(100);
  ASSERT_EQ(sink.samples.size(), 2u);
  EXPECT_EQ(sink.samples[1].first_byte, 4);
}

TEST_F(AVUIProxyTest, PausedPictureWithMorePendingGoesAtOnce) {
  Source(sink, player, movie);
  pending.count = 2;
  const auto pixels = Picture(16, 16, 9);
  Send(pixels, 16, 16, 500);
  EXPECT_EQ(sink.samples.size(), 1u);
  EXPECT_EQ(sink.samples[0].flag, 0);
}

TEST_F(AVUIProxyTest, PausedPictureTooLargeForTheCopyIsNotKept) {
  Source(sink, player, movie);
  const auto pixels = Picture(1000, 1000, 9);  // 3,000,000 bytes
  Send(pixels, 1000, 1000, 500);
  Advance(300);
  EXPECT_TRUE(sink.samples.empty());
}

TEST_F(AVUIProxyTest, SoundCarriesItsFormatWhenItHasOne) {
  Source(sink, player, movie);
  int16_t frames[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  platform::audio::AudioBufferList list;
  list.mNumberBuffers = 1;
  list.mBuffers[0].mNumberChannels = 2;
  list.mBuffers[0].mDataByteSize = sizeof frames;
  list.mBuffers[0].mData = frames;
  platform::audio::AudioStreamBasicDescription asbd;
  asbd.mSampleRate = 48000;
  asbd.mChannelsPerFrame = 2;
  asbd.mBytesPerPacket = 2;
  player->proxy()->newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(nullptr, &list, 4, &asbd, 20);
  player->proxy()->newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(nullptr, &list, 4, nullptr, 40);
  ASSERT_EQ(sink.audio_formats.size(), 1u);
  EXPECT_EQ(sink.codes.front(), kSVSNotifyAudioFormat);
  EXPECT_EQ(sink.audio_formats[0].nSamplesPerSec, 48000u);
  EXPECT_EQ(sink.audio_formats[0].nAvgBytesPerSec, 192000u);
  ASSERT_EQ(sink.samples.size(), 2u);
  EXPECT_EQ(sink.samples[0].media_type, 0);
  EXPECT_EQ(sink.samples[0].length, sizeof frames);
  EXPECT_EQ(sink.samples[0].last_word, 24u);
  EXPECT_TRUE(sink.samples[0].has_format);
  EXPECT_EQ(sink.samples[1].last_word, 0u);
  EXPECT_FALSE(sink.samples[1].has_format);
}

TEST_F(AVUIProxyTest, PausedByUserMeansStatusTwo) {
  Listener();
  player->setPropertyWithKey(kAVMovieStatusProperty, int64_t(2));
  EXPECT_TRUE(player->proxy()->pausedByUser());
  EXPECT_FALSE(player->proxy()->isPlaying());
  player->setPropertyWithKey(kAVMovieStatusProperty, int64_t(3));
  EXPECT_FALSE(player->proxy()->pausedByUser());
  player->setPropertyWithKey(kAVMovieStatusProperty, int64_t(4));
  EXPECT_TRUE(player->proxy()->isPlaying());
  EXPECT_EQ(player->proxy()->getStatus(), 4);
}

TEST_F(AVUIProxyTest, ListenerAnswersFromTheProperties) {
  Listener();
  EXPECT_EQ(player->proxy()->mediaSize(), (platform::gfx::Size{480, 360}));
  player->setPropertyWithKey(kAVMediaSizeWidthProperty, int64_t(320));
  EXPECT_EQ(player->proxy()->mediaSize(), (platform::gfx::Size{480, 360}));
  player->setPropertyWithKey(kAVMovieSizeHeightProperty, int64_t(240));
  EXPECT_EQ(player->proxy()->mediaSize(), (platform::gfx::Size{320, 240}));
  player->setPropertyWithKey(kAVMovieDurationProperty, 90.5);
  player->setPropertyWithKey(kAVMovieCurTimeProperty, 12.25);
  player->setPropertyWithKey(kAVMovieFPSProperty, 15.0);
  EXPECT_EQ(player->GetDuration(), 90.5f);
  EXPECT_EQ(player->GetCurrentPos(), 12.25f);
  EXPECT_EQ(player->fps(), 15.0);
}

TEST_F(AVUIProxyTest, PauseRequestFromAnotherProxyPausesOnlyAPlayingSource) {
  Source(sink, player, movie);
  Source(other, other_player, other_movie);
  movie->rate_ = 1;
  // Its own request: it keeps playing.
  player->proxy()->pauseEmbedPlayer();
  EXPECT_EQ(movie->rate_, 1);
  other_player->proxy()->pauseEmbedPlayer();
  EXPECT_EQ(movie->rate_, 0);
  // Paused already: a request does not start it.
  other_player->proxy()->pauseEmbedPlayer();
  EXPECT_EQ(movie->rate_, 0);
}

TEST_F(AVUIProxyTest, PlayStateReachesTheObjectAndAListenersStatus) {
  Listener();
  player->proxy()->onPause(nullptr);
  EXPECT_EQ(sink.Count(kSVSNotifyPlayState), 1u);
  EXPECT_EQ(AVPropertyInt(player->propertyWithKey(kAVMovieStatusProperty)), 3);
  player->proxy()->onStop(nullptr);
  EXPECT_EQ(AVPropertyInt(player->propertyWithKey(kAVMovieStatusProperty)), 2);
}

TEST_F(AVUIProxyTest, HostVolumeAndMuteReachAListener) {
  Listener();
  platform::Notification v;
  v.name = "TNDQVXSetVloumeNotification";
  v.values["TNDQVXSetVloumeNotificationValueKey"] = 0.5;
  platform::NotificationCenter::Default().Post(v);
  EXPECT_EQ(player->proxy()->volume(), 127);
  v.values["TNDQVXSetVloumeNotificationValueKey"] = 3.0;
  platform::NotificationCenter::Default().Post(v);
  EXPECT_EQ(player->proxy()->volume(), 255);
  platform::Notification m;
  m.name = "TNDQVXSetMutedNotification";
  m.values["TNDQVXSetMutedNotificationValueKey"] = true;
  platform::NotificationCenter::Default().Post(m);
  EXPECT_EQ(player->proxy()->volume(), 0);
  m.values["TNDQVXSetMutedNotificationValueKey"] = false;
  platform::NotificationCenter::Default().Post(m);
  EXPECT_EQ(player->proxy()->volume(), 255);
  EXPECT_EQ(sink.Count(kSVSNotifyVolume), 4u);
}

TEST_F(AVUIProxyTest, TimerTicksEveryTenthUntilCleanUp) {
  Listener();
  Advance(300);
  EXPECT_EQ(sink.Count(kSVSNotifyTick), 3u);
  player->proxy()->cleanUp();
  Advance(300);
  EXPECT_EQ(sink.Count(kSVSNotifyTick), 3u);
  EXPECT_FALSE(player->proxy()->timerRunning());
}

TEST_F(AVUIProxyTest, BNLStatusDecidesTheFitPermission) {
  Listener();
  platform::Notification n;
  n.name = kBNLStatusNotification;
  platform::NotificationCenter::Default().Post(n);
  EXPECT_TRUE(Traced("Invalid notication, noticiation is null or userinfo is null"));
  n.values["Other"] = int64_t(1);
  platform::NotificationCenter::Default().Post(n);
  EXPECT_TRUE(Traced("Invalid notication, noticiation is not null but allow is null"));
  EXPECT_TRUE(player->isAllowEnterFit());
  n.values[kBNLStatusNoticationValueKey] = int64_t(1);
  platform::NotificationCenter::Default().Post(n);
  EXPECT_FALSE(player->isAllowEnterFit());
}

TEST_F(AVUIProxyTest, DumpImagesWritesOneFilePerPictureWhenSet) {
  platform::Preferences(embedstream::kEmbedStreamPreferencesId).SetString(embedstream::kDumpImagesKey, "0");
  Source(sink, player, movie);
  movie->rate_ = 1;
  const auto pixels = Picture(6, 4, 200);
  Send(pixels, 6, 4, 0);
  EXPECT_EQ(DumpedFiles(), 0u);
  platform::Preferences(embedstream::kEmbedStreamPreferencesId).SetString(embedstream::kDumpImagesKey, "1");
  embedstream::ReadDumpImagesSetting();
  Send(pixels, 6, 4, 40);
  Send(pixels, 6, 4, 80);
  EXPECT_EQ(DumpedFiles(), 2u);
  platform::Preferences(embedstream::kEmbedStreamPreferencesId).Remove(embedstream::kDumpImagesKey);
  embedstream::ReadDumpImagesSetting();
  EXPECT_FALSE(embedstream::DumpImagesEnabled());
}

TEST_F(AVUIProxyTest, DumpedPictureSkipsTheRowPadding) {
  // 6 pixels are 18 bytes a row, padded to 20; row y holds y + 1.
  std::vector<uint8_t> rgb(4 * 20, 0xEE);
  for (int y = 0; y < 4; ++y) std::fill(rgb.begin() + y * 20, rgb.begin() + y * 20 + 18, uint8_t(y + 1));
  const std::string path = embedstream::DumpPicture(rgb.data(), 6, 4, 40, false);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(home_) / "Desktop" / "time");
  EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("video_sended_", 0), 0u);
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Uncompressed strips follow the 8-byte header, one row each.
  ASSERT_GE(bytes.size(), 8u + 72u);
  for (int y = 0; y < 4; ++y)
    for (int i = 0; i < 18; ++i) ASSERT_EQ(bytes[8 + y * 18 + i], y + 1) << y << " " << i;
  const std::string paused = embedstream::DumpPicture(rgb.data(), 6, 4, 40, true);
  EXPECT_NE(paused.find("_paused.tif"), std::string::npos);
}

TEST_F(AVUIProxyTest, WithoutTheObjectThePictureGoesNowhere) {
  Source(sink, player, movie);
  movie->rate_ = 1;
  player->setSink(nullptr);
  const auto pixels = Picture(16, 16, 3);
  Send(pixels, 16, 16, 0);
  EXPECT_TRUE(sink.codes.empty());
}

}  // namespace

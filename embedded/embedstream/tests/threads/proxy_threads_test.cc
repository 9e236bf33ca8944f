// The proxy and the manager from the movie framework's deliver threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "embedded/embedstream/common/svs_mgr.h"
#include "embedded/embedstream/player/av_ui_proxy.h"
#include "embedded/embedstream/tests/fake_router.h"
#include "embedded/embedstream/tests/stream_test_support.h"

using embedstream_testing::FakeRouter;
using embedstream_testing::RecordingSink;
using embedstream_testing::StubMovie;

namespace {

class PendingPictures : public AVVideoDataSource {
 public:
  int32_t invalidImageBufferCount() const override { return 1; }
};

class ProxyThreadsTest : public embedstream_testing::StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    player = new CAVPlayer(&sink, MM_MEDIASTREAMING_SOURCE);
    sink.player = player;
    player->CreateUI();
    ASSERT_TRUE(player->videoPlayer()->setMovie(&movie));
    player->videoPlayer()->setQTVideoDataProvider(&pending);
  }
  void TearDown() override {
    player->videoPlayer()->setQTVideoDataProvider(nullptr);
    player->videoPlayer()->setMovie(nullptr);
    sink.player = nullptr;
    player->release();
    StreamTest::TearDown();
  }
  // Pictures from a thread of their own, as the renderer hands them over.
  std::thread Deliver(int count, bool* done) {
    return std::thread([this, count, done] {
      const std::vector<uint8_t> pixels(16 * 16 * 3, 5);
      for (int i = 0; i < count; ++i)
        player->proxy()->newImageArrive_imageWidth_imageHeight_timestamp(pixels.data(), 16, 16, 1000 + 40 * i);
      std::atomic_ref<bool>(*done).store(true);
    });
  }
  size_t Codes() {
    std::lock_guard<std::mutex> lock(sink.mutex);
    return sink.codes.size();
  }
  RecordingSink sink;
  CAVPlayer* player = nullptr;
  StubMovie movie;
  PendingPictures pending;
};

TEST_F(ProxyThreadsTest, FormatComesFirstWhileTheMainLoopIsFree) {
  movie.rate_ = 1;
  Advance(100);  // a tick: the main thread's view of the player
  sink.codes.clear();
  bool done = false;
  std::thread t = Deliver(5, &done);
  while (!std::atomic_ref<bool>(done).load()) {
    platform::RunLoop::Current().RunUntilIdle();
    std::this_thread::yield();
  }
  t.join();
  platform::RunLoop::Current().RunUntilIdle();
  std::lock_guard<std::mutex> lock(sink.mutex);
  ASSERT_FALSE(sink.codes.empty());
  EXPECT_EQ(sink.codes.front(), kSVSNotifyVideoFormat);
  EXPECT_EQ(std::count(sink.codes.begin(), sink.codes.end(), kSVSNotifyVideoFormat), 1);
  // A picture whose format waited past the bound goes unsent; on a loaded
  // machine the spinning main loop may miss the first one's 10 ms. Every
  // picture after the format went out follows, in order.
  ASSERT_FALSE(sink.samples.empty());
  ASSERT_LE(sink.samples.size(), 5u);
  const size_t dropped = 5 - sink.samples.size();
  for (size_t i = 0; i < sink.samples.size(); ++i)
    EXPECT_EQ(sink.samples[i].timestamp, 1000 + 40 * (dropped + i)) << "sample " << i;
}

TEST_F(ProxyThreadsTest, BusyMainThreadHoldsThePicturesBackNotTheRenderer) {
  movie.rate_ = 1;
  Advance(100);
  sink.codes.clear();
  bool done = false;
  // Each picture waits at most 10 ms, then goes unsent: its format has not
  // gone out.
  Deliver(3, &done).join();
  EXPECT_TRUE(sink.samples.empty());
  EXPECT_TRUE(sink.video_formats.empty());
  // The main loop runs the deliveries it was asked for: one goes out, and
  // the next picture follows it.
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.video_formats.size(), 1u);
  EXPECT_TRUE(Traced("deliverVideoFormatOnMainThread already send out video format"));
  Deliver(1, &done).join();
  ASSERT_EQ(sink.samples.size(), 1u);
  EXPECT_EQ(sink.codes.front(), kSVSNotifyVideoFormat);
}

TEST_F(ProxyThreadsTest, PausedPictureFromTheRendererGoesOutFromTheMainLoop) {
  Advance(100);
  sink.codes.clear();
  bool done = false;
  // The format goes out first, from the main loop, so the paused picture
  // below has no format to wait for (the wait is bounded in wall time,
  // which a loaded machine may miss).
  Deliver(1, &done).join();
  platform::RunLoop::Current().RunUntilIdle();
  ASSERT_EQ(sink.video_formats.size(), 1u);
  ASSERT_TRUE(sink.samples.empty());
  Deliver(1, &done).join();
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.video_formats.size(), 1u);
  EXPECT_TRUE(sink.samples.empty());
  Advance(100);
  ASSERT_EQ(sink.samples.size(), 1u);
  EXPECT_EQ(sink.samples[0].flag, 1);
  EXPECT_EQ(sink.samples[0].timestamp, 1000u);
}

TEST(SvsMgrThreadsTest, SamplesFromDeliverThreadsWhileTheStateChanges) {
  FakeRouter router;
  SVSMgr mgr;
  mgr.SetChannelType(MM_MEDIASTREAMING_SOURCE);
  mgr.SetMsgRouter(&router, false);
  mgr.SetSVSState(SVS_REGISTERED);
  std::atomic<int> sent{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int k = 0; k < 2; ++k)
    threads.emplace_back([&] {
      uint8_t byte = 0;
      for (int i = 0; i < 2000 && !stop.load(); ++i) {
        tagMSDataStructure s = MediaSampleWriter(uint32_t(i), &byte, 1, 0, nullptr, 0).Write();
        if (mgr.SendMediaSampleData(&s)) sent.fetch_add(1);
      }
    });
  for (int i = 0; i < 200; ++i) mgr.SetSVSState(i % 2 ? SVS_REGISTERED : SVS_REGISTERCHANNEL_PENDING);
  mgr.SetSVSState(SVS_REGISTERED);
  stop.store(true);
  for (auto& t : threads) t.join();
  size_t samples = 0;
  for (const FakeRouter::Call& c : router.calls) samples += c.message == MM_MEDIASTREAMING_MEDIADATA;
  EXPECT_EQ(samples, size_t(sent.load()));
}

}  // namespace

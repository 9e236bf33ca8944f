// The renderer hands a source's pictures to the player on its deliver
// thread while the main thread changes the player's status.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "moviekit/player/movie_statics.h"
#include "moviekit/player/qt_video_player.h"
#include "moviekit/util/tnd_log.h"
#include "platform/base/run_loop.h"

namespace {

class Counter : public QTVideoPlayerDelegate {
 public:
  bool isPresenter() override { return true; }
  void newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t*, int32_t, int32_t, int64_t) override {
    pictures.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<int> pictures{0};
};

TEST(PlayerDeliverTest, PicturesFromTheDeliverThreadSeeTheStatusOfTheMoment) {
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  moviekit::SetTraceSinkForTesting([](int, const std::string&, const std::string&) {});
  {
    Counter counter;
    auto player = QTVideoPlayer::newInstance();
    player->setDelegate(&counter);
    player->setStatusViewType(9);
    std::atomic<bool> done{false};
    std::atomic<int> calls{0};
    std::thread deliver([&] {
      const uint8_t pixel[3] = {};
      while (!done.load()) {
        player->newImageArrive_imageWidth_imageHeight_timestamp(pixel, 1, 1, 0);
        calls.fetch_add(1);
      }
    });
    for (int i = 0; i < 200; ++i) player->setStatusViewType(i % 2 ? 100 : 9);
    // Held in a code that forwards nothing, no picture gets through. A call
    // already under way when the code changed may still forward one: wait
    // for two more calls to end, so the next began after the change.
    player->setStatusViewType(9);
    const int before = calls.load();
    while (calls.load() < before + 2) std::this_thread::yield();
    const int settled = counter.pictures.load();
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    done = true;
    deliver.join();
    EXPECT_EQ(counter.pictures.load(), settled);
    player->setDelegate(nullptr);
  }
  moviekit::SetTraceSinkForTesting(nullptr);
  platform::RunLoop::ResetForTesting();
  QTVideoPlayer::ResetGlobalsForTesting();
  MovieStatics::ResetForTesting();
}

}  // namespace

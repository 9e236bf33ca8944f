// The renderer's hand-over of pictures to its deliver thread: sizes and
// bytes of what is delivered, and when pictures are dropped.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "moviekit/avprovider/av_stream_keys.h"
#include "moviekit/avprovider/core_video_fbo.h"
#include "moviekit/avprovider/qt_video_data_provider.h"
#include "moviekit/player/movie_statics.h"
#include "moviekit/util/tnd_log.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/ui/current_context.h"
#include "platform/media/picture_scaler.h"

namespace {

using platform::gfx::Size;
using platform::media::MoviePicture;

// Words run row by row from the top. The halves part at h / 2 rounded down, so for 479 rows the
// top colour fills rows 0 to 238 and the bottom colour the other 240. The cast comes before each
// product so that it is computed in size_t.
MoviePicture Picture(int w, int h, uint32_t top, uint32_t bottom) {
  MoviePicture p;
  p.width = w;
  p.height = h;
  p.words.resize(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.words[size_t(y) * w + x] = y < h / 2 ? top : bottom;
  return p;
}

// Records what arrives; a closed gate holds the deliver thread inside the
// call.
class Listener : public AVStreamDataListener {
 public:
  struct Got {
    int32_t width, height;
    int64_t stamp;
    std::vector<uint8_t> bytes;
  };
  // Runs on the deliver thread. Pixels are copied, row padding included, so a test can look at
  // them after the call has returned. The entry is stored before the gate is waited for, so a
  // picture held at a closed gate already counts in WaitCount and Stamps. The wait gives up the
  // mutex while it sleeps, which lets the test thread read the list and call Open.
  void newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width, int32_t height,
                                                       int64_t stamp) override {
    std::unique_lock<std::mutex> lock(mutex_);
    got_.push_back({width, height, stamp,
                    std::vector<uint8_t>(pixels, pixels + platform::media::Rgb24RowBytes(width) * size_t(height))});
    inside_ = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return open_; });
    inside_ = false;
  }
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  // Needs Close() before the capture: with the gate open, inside_ rises and falls without the
  // mutex being released, so no waiter could see it true. The assertion leaves only this helper on
  // failure; the calling test goes on.
  void WaitInside() {
    std::unique_lock<std::mutex> lock(mutex_);
    ASSERT_TRUE(cv_.wait_for(lock, std::chrono::seconds(20), [&] { return inside_; }));
  }
  // Returns once the nth entry is stored, which is at the start of its delivery. The deliver
  // thread may still be inside the listener, so tests that need it idle or finished follow this
  // with invalidImageBufferCount or cancelDeliverImageThread.
  bool WaitCount(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return got_.size() >= n; });
  }
  std::vector<int64_t> Stamps() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int64_t> s;
    for (const Got& g : got_) s.push_back(g.stamp);
    return s;
  }
  // Hands out a copy, since a later push_back may move the stored entries. An index past the end
  // throws, so wait for the count first.
  Got At(size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return got_.at(i);
  }

 private:
  std::mutex mutex_;
  // Serves the gate, WaitInside and WaitCount at once; hence notify_all, and a predicate on each
  // wait.
  std::condition_variable cv_;
  std::vector<Got> got_;
  // Starts open, so a test that never calls Close does not hold up the deliver thread.
  bool open_ = true;
  bool inside_ = false;
};

class CoreVideoFBOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Trace lines can come from the deliver thread as well as the test thread, so the list has a
    // mutex of its own.
    moviekit::SetTraceSinkForTesting([this](int, const std::string&, const std::string& text) {
      std::lock_guard<std::mutex> lock(log_mutex_);
      log_.push_back(text);
    });
  }
  void TearDown() override {
    // The renderer goes first: the sink captures the fixture and must still be in place for
    // anything logged on the way out, and the listener must outlive the renderer that points at
    // it.
    fbo_.reset();
    moviekit::SetTraceSinkForTesting(nullptr);
  }
  CoreVideoFBO& Make(Size out, bool with_delegate = true) {
    const Size source = out;
    fbo_ = std::make_unique<CoreVideoFBO>(&source, out);
    // The movie is just the address of an int, an identity to compare and not an object to call.
    // PostAudioBusy posts with the same address as its object, which ties the notification to this
    // renderer.
    fbo_->setMovie(reinterpret_cast<platform::media::Movie*>(&movie_tag_));
    if (with_delegate) fbo_->setDelegate(&listener_);
    fbo_->updateFBO();
    return *fbo_;
  }
  bool Logged(const std::string& text) {
    // The whole text has to match, so rewording a trace line breaks the tests that look for it.
    std::lock_guard<std::mutex> lock(log_mutex_);
    return std::find(log_.begin(), log_.end(), text) != log_.end();
  }
  void PostAudioBusy() {
    platform::Notification n;
    n.name = kAVAuioDeliverThreadTooBusy;
    n.object = &movie_tag_;
    platform::NotificationCenter::Default().Post(n);
  }

  int movie_tag_ = 0;
  Listener listener_;
  std::unique_ptr<CoreVideoFBO> fbo_;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

TEST(AVStreamOutputSizeTest, ScalesDownToAtMost640By480) {
  // The smaller of 640 / width and 480 / height scales both sides, and nothing is enlarged. For
  // 480 x 960 the factors are 1.33 and 0.5, giving 240 x 480; 320 x 240 stays as it is.
  struct Case {
    Size source;
    Size out;
  } cases[] = {
      {{1920, 1080}, {640, 360}}, {{1280, 720}, {640, 360}}, {{720, 540}, {640, 480}},
      {{320, 240}, {320, 240}},   {{480, 960}, {240, 480}},
  };
  for (const Case& c : cases) {
    const Size out = AVStreamOutputSize(c.source);
    EXPECT_DOUBLE_EQ(out.width, c.out.width) << c.source.width << "x" << c.source.height;
    EXPECT_DOUBLE_EQ(out.height, c.out.height) << c.source.width << "x" << c.source.height;
  }
  // A 720 x 480 picture shown at 4:3 is 720 x 540 (exactly 0.75).
  const Size dv{720, 480};
  Size shown;
  // The shown size has to be the input here: the raw 720 x 480 would scale by 640 / 720 to a
  // height of about 427, not 480.
  MovieStatics::natureSize_outSize(&dv, &shown);
  EXPECT_DOUBLE_EQ(AVStreamOutputSize(shown).width, 640);
  EXPECT_DOUBLE_EQ(AVStreamOutputSize(shown).height, 480);
  EXPECT_EQ(platform::media::Rgb24RowBytes(640), 1920u);
  // Three bytes a pixel, rounded up to a multiple of four: 639 pixels take 1917 bytes and become
  // 1920, and a single pixel's 3 become 4.
  EXPECT_EQ(platform::media::Rgb24RowBytes(639), 1920u);
  EXPECT_EQ(platform::media::Rgb24RowBytes(1), 4u);
}

TEST_F(CoreVideoFBOTest, DeliversRgbRowsTopFirstAtTheOutputSizeWhateverThePictureSize) {
  CoreVideoFBO& fbo = Make({640, 360});
  // Top half red, bottom half blue, as 0xAARRGGBB words.
  const MoviePicture hd = Picture(1920, 1080, 0xFFFF0000, 0xFF0000FF);
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&hd, false, 40);
  const MoviePicture small = Picture(320, 240, 0xFF00FF00, 0xFF00FF00);
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&small, false, 80);
  ASSERT_TRUE(listener_.WaitCount(2));
  const Listener::Got first = listener_.At(0);
  EXPECT_EQ(first.width, 640);
  EXPECT_EQ(first.height, 360);
  EXPECT_EQ(first.stamp, 40);
  const uint8_t red[] = {0xFF, 0x00, 0x00};
  const uint8_t blue[] = {0x00, 0x00, 0xFF};
  EXPECT_EQ(std::memcmp(first.bytes.data(), red, 3), 0);
  // The last pixel of the last row: 359 rows of 1920 bytes, then 639 pixels of 3. Blue here and
  // red at offset 0 show that rows run from the top down and bytes run red, green, blue.
  EXPECT_EQ(std::memcmp(first.bytes.data() + 1920 * 359 + 3 * 639, blue, 3), 0);
  const Listener::Got second = listener_.At(1);
  EXPECT_EQ(second.width, 640);
  EXPECT_EQ(second.height, 360);
  const uint8_t green[] = {0x00, 0xFF, 0x00};
  // Row 200, column 320 lies near the middle, so it is green whether the 4:3 picture is stretched
  // over 640 x 360 or fitted into it.
  EXPECT_EQ(std::memcmp(second.bytes.data() + 1920 * 200 + 3 * 320, green, 3), 0);
}

TEST_F(CoreVideoFBOTest, RowsOfAnOddWidthArePaddedToFourBytes) {
  CoreVideoFBO& fbo = Make({639, 479});
  const MoviePicture p = Picture(639, 479, 0xFF102030, 0xFF102030);
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, false, 1);
  ASSERT_TRUE(listener_.WaitCount(1));
  const Listener::Got got = listener_.At(0);
  // Each row holds 1917 bytes of pixels and 3 of padding, and the last row is padded too. The
  // second row therefore starts at byte 1920.
  ASSERT_EQ(got.bytes.size(), 1920u * 479);
  const uint8_t px[] = {0x10, 0x20, 0x30};
  EXPECT_EQ(std::memcmp(got.bytes.data() + 1920, px, 3), 0);
  EXPECT_EQ(std::memcmp(got.bytes.data() + 1920 + 3 * 638, px, 3), 0);
}

TEST_F(CoreVideoFBOTest, PausedEveryPictureIsDeliveredInOrder) {
  CoreVideoFBO& fbo = Make({320, 240});
  const MoviePicture p = Picture(320, 240, 0xFF000000, 0xFF000000);
  // With the playing flag false a capture waits for the deliverer instead of dropping, so a loop
  // faster than delivery still loses nothing.
  for (int i = 1; i <= 6; ++i) fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, false, i * 100);
  ASSERT_TRUE(listener_.WaitCount(6));
  EXPECT_EQ(listener_.Stamps(), (std::vector<int64_t>{100, 200, 300, 400, 500, 600}));
}

TEST_F(CoreVideoFBOTest, PlayingABusyDelivererDropsThePicture) {
  CoreVideoFBO& fbo = Make({320, 240});
  const MoviePicture p = Picture(320, 240, 0xFF000000, 0xFF000000);
  listener_.Close();
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, true, 40);
  listener_.WaitInside();
  // The deliver thread is held with picture 40, so this capture finds it busy, drops 80 and
  // returns without waiting.
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, true, 80);
  EXPECT_TRUE(Logged("deliver image eat so slowly"));
  // Must come before the next capture: that one is sent as paused and waits for the deliverer, and
  // this thread is the one that opens the gate.
  listener_.Open();
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, false, 120);
  ASSERT_TRUE(listener_.WaitCount(2));
  // Ends delivery before the list is compared, so a picture 80 that was merely late could not slip
  // in afterwards.
  fbo.cancelDeliverImageThread();
  EXPECT_EQ(listener_.Stamps(), (std::vector<int64_t>{40, 120}));
}

TEST_F(CoreVideoFBOTest, TimeStampZeroWaitsForTheDelivererAsIfPaused) {
  CoreVideoFBO& fbo = Make({320, 240});
  const MoviePicture p = Picture(320, 240, 0xFF000000, 0xFF000000);
  listener_.Close();
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, true, 40);
  listener_.WaitInside();
  // The playing flag is true, yet stamp 0 makes the capture wait. It gets a thread of its own so
  // that this one stays free to open the gate.
  std::thread capture([&] { fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, true, 0); });
  listener_.Open();
  capture.join();
  ASSERT_TRUE(listener_.WaitCount(2));
  EXPECT_EQ(listener_.Stamps(), (std::vector<int64_t>{40, 0}));
}

TEST_F(CoreVideoFBOTest, AudioTooBusyDropsOnePictureWhilePlayingNoneWhilePaused) {
  CoreVideoFBO& fbo = Make({320, 240});
  const MoviePicture p = Picture(320, 240, 0xFF000000, 0xFF000000);
  // Paused: the notification drops nothing.
  PostAudioBusy();
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, false, 10);
  ASSERT_TRUE(listener_.WaitCount(1));
  // Taking the pool waits until the deliverer has given it back idle.
  EXPECT_EQ(fbo.invalidImageBufferCount(), 0);
  // Playing: the next picture is dropped, the one after it goes out.
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, true, 20);
  // The single notification, posted before picture 10, is still in force for picture 20: a paused
  // picture does not use it up. Picture 30 is sent as paused, so it cannot be dropped.
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, false, 30);
  ASSERT_TRUE(listener_.WaitCount(2));
  fbo.cancelDeliverImageThread();
  EXPECT_EQ(listener_.Stamps(), (std::vector<int64_t>{10, 30}));
  EXPECT_TRUE(Logged("audio thread is too busy, dont send video out, myIgnoreVideoCount = 1"));
}

TEST_F(CoreVideoFBOTest, DeliverLatestImageAgainWithNothingCapturedAnswersNo) {
  CoreVideoFBO& fbo = Make({320, 240});
  EXPECT_FALSE(fbo.deliverLatestImageAgain());
  EXPECT_TRUE(Logged("deliverLatestImageAgain failed in CVFBO.m, reason: no image ready"));
}

TEST_F(CoreVideoFBOTest, DeactiveKeepsTheNewestPictureWhichCanGoOutAgain) {
  CoreVideoFBO& fbo = Make({320, 240});
  const MoviePicture p = Picture(320, 240, 0xFF000000, 0xFF000000);
  for (int i = 1; i <= 3; ++i) fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, false, i);
  ASSERT_TRUE(listener_.WaitCount(3));
  // With nothing waiting, the newest delivered picture goes out again.
  EXPECT_TRUE(fbo.deliverLatestImageAgain());
  ASSERT_TRUE(listener_.WaitCount(4));
  EXPECT_EQ(fbo.allocatedBufferCount(), CoreVideoFBO::kBufferCount);
  // Of the whole pool only the buffer with the newest picture survives, and active() allocates the
  // rest again. The stamps end up as 1, 2, 3, 3, 3, the last two being the repeats before and
  // after.
  fbo.deactive();
  EXPECT_EQ(fbo.allocatedBufferCount(), 1);
  fbo.active();
  EXPECT_EQ(fbo.allocatedBufferCount(), CoreVideoFBO::kBufferCount);
  EXPECT_TRUE(fbo.deliverLatestImageAgain());
  ASSERT_TRUE(listener_.WaitCount(5));
  EXPECT_EQ(listener_.Stamps().back(), 3);
}

TEST_F(CoreVideoFBOTest, WithoutADelegateNothingIsDelivered) {
  CoreVideoFBO& fbo = Make({320, 240}, false);
  const MoviePicture p = Picture(320, 240, 0xFF000000, 0xFF000000);
  for (int i = 1; i <= 3; ++i) fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, false, i);
  // Without a delegate no picture stays waiting in the pool, and none counts as ready to be sent
  // again either.
  EXPECT_EQ(fbo.invalidImageBufferCount(), 0);
  EXPECT_FALSE(fbo.deliverLatestImageAgain());
  fbo.cancelDeliverImageThread();
  EXPECT_TRUE(listener_.Stamps().empty());
}

TEST_F(CoreVideoFBOTest, CancelTwiceAndCaptureAfterItDeliverNothingMore) {
  CoreVideoFBO& fbo = Make({320, 240});
  fbo.cancelDeliverImageThread();
  fbo.cancelDeliverImageThread();
  const MoviePicture p = Picture(320, 240, 0xFF000000, 0xFF000000);
  // Paused captures normally wait for the deliverer; after a cancel they must return all the same.
  // With no thread to take them, both pictures stay in the count, hence the 2 below.
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, false, 5);
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, false, 6);
  EXPECT_TRUE(listener_.Stamps().empty());
  EXPECT_EQ(fbo.invalidImageBufferCount(), 2);
}

// The newest delivered picture, drawn into a flipped (top-left) context as
// a flipped view hands it: upright, fitted to the rectangle, black around.
TEST_F(CoreVideoFBOTest, DrawLatestImageFitsTheNewestDeliveredPictureUprightOnBlack) {
  using platform::gfx::BitmapContext;
  using Pixel = platform::gfx::Image::Pixel;
  CoreVideoFBO& fbo = Make({32, 24});
  BitmapContext ctx(64, 64, BitmapContext::Origin::kTopLeft);
  {
    platform::ui::ScopedCurrentContext current(&ctx);
    // Nothing has been delivered yet, and the rectangle is still painted opaque black.
    fbo.drawLatestImage({0, 0, 64, 64});
  }
  const Pixel black{0, 0, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  EXPECT_EQ(ctx.ToImage().PixelAt(32, 32), black);
  const MoviePicture old = Picture(32, 24, 0xFF00FF00, 0xFF00FF00);
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&old, false, 1);
  const MoviePicture p = Picture(32, 24, 0xFFFF0000, 0xFF0000FF);
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&p, false, 2);
  ASSERT_TRUE(listener_.WaitCount(2));
  // Once the pool is idle again the second picture counts as delivered.
  EXPECT_EQ(fbo.invalidImageBufferCount(), 0);
  {
    platform::ui::ScopedCurrentContext current(&ctx);
    fbo.drawLatestImage({0, 0, 64, 64});
  }
  // 4:3 in a square: 64 x 48, 8 points of black above and below.
  const platform::gfx::Image got = ctx.ToImage();
  EXPECT_EQ(got.PixelAt(32, 3), black);
  EXPECT_EQ(got.PixelAt(32, 12), red);
  // The picture covers rows 8 to 55 and its halves meet at row 32, so 12 and 28 are red and 52 is
  // blue. Columns 2 and 61 show that it reaches both sides. Green anywhere would be the older
  // picture.
  EXPECT_EQ(got.PixelAt(2, 28), red);
  EXPECT_EQ(got.PixelAt(32, 52), blue);
  EXPECT_EQ(got.PixelAt(61, 52), blue);
  EXPECT_EQ(got.PixelAt(32, 60), black);
}

}  // namespace

// Movie queries on clips written by our own writer and opened through the
// movie layer, whose movies decode on threads of their own.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "moviekit/player/movie_statics.h"
#include "moviekit/util/tnd_log.h"
#include "platform/base/run_loop.h"
#include "platform/media/movie.h"
#include "tools/mkclip/clip_writer.h"

namespace {

using platform::gfx::Size;

class ClipStaticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/moviekit_clipsXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so each clip has to be listed in files_ and deleted
    // first.
    for (const std::string& f : files_) unlink(f.c_str());
    rmdir(dir_.c_str());
    MovieStatics::ResetForTesting();
    platform::RunLoop::ResetForTesting();
  }
  std::unique_ptr<platform::media::Movie> Clip(const std::string& name, mkclip::ClipOptions o) {
    const std::string path = dir_ + "/" + name;
    std::string error;
    // A failed write does not stop the helper, so the path is still recorded for TearDown. Callers
    // check the returned movie for null.
    EXPECT_TRUE(mkclip::WriteClip(path, o, &error)) << error;
    files_.push_back(path);
    return platform::media::Movie::Open(path);
  }
  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(ClipStaticsTest, SizesOfClips) {
  struct Case {
    int w, h;
    int16_t shown_h;
  } cases[] = {{1440, 1080, 810}, {720, 480, 540}, {1920, 1080, 1080}};
  for (const Case& c : cases) {
    mkclip::ClipOptions o;
    o.width = c.w;
    o.height = c.h;
    o.seconds = 0.08;
    o.audio = false;
    auto movie = Clip("size" + std::to_string(c.w) + ".mp4", o);
    ASSERT_NE(movie, nullptr);
    QDRect r;
    MovieStatics::natureSize_size(movie.get(), &r);
    // The fields run top, left, bottom, right, so the height comes before the width.
    EXPECT_EQ(r, (QDRect{0, 0, c.shown_h, int16_t(c.w)})) << c.w;
    // The second way in starts from the size alone and must reach the same height.
    const Size natural = movie->naturalSize();
    Size out;
    MovieStatics::natureSize_outSize(&natural, &out);
    EXPECT_EQ(out.height, c.shown_h);
  }
}

TEST_F(ClipStaticsTest, FrameRatesOfClips) {
  mkclip::ClipOptions o;
  o.width = 64;
  o.height = 48;
  o.fps = 30;
  o.seconds = 10;
  o.time_scale = 600;
  o.audio = false;
  auto movie = Clip("rate.mp4", o);
  ASSERT_NE(movie, nullptr);
  Media media = nullptr;
  MediaHandler handler = nullptr;
  EXPECT_EQ(MovieGetVideoMediaAndMediaHandler(movie.get(), &media, &handler), 0);
  ASSERT_NE(media, nullptr);
  // 10 seconds at 30 frames make 300 samples, each 600 / 30 = 20 units long, so the duration is
  // 6000 units and the rate 300 / (6000 / 600) = 30.
  EXPECT_EQ(media->sample_count, 300);
  EXPECT_EQ(media->time_scale, 600);
  EXPECT_EQ(media->display_duration, 6000);
  EXPECT_DOUBLE_EQ(MovieStatics::frameRate(movie.get()), 30);

  mkclip::ClipOptions mpeg = o;
  mpeg.mpeg2 = true;
  mpeg.fps = 25;
  mpeg.seconds = 0.4;
  auto mpeg_movie = Clip("rate_mpeg2.mp4", mpeg);
  ASSERT_NE(mpeg_movie, nullptr);
  ASSERT_FALSE(mpeg_movie->tracks().empty());
  EXPECT_TRUE(mpeg_movie->tracks()[0].mpeg);
  // The rate is held in 16.16 fixed point, with the whole frames in the upper 16 bits.
  EXPECT_EQ(mpeg_movie->tracks()[0].encoded_frame_rate, 25 << 16);
  EXPECT_DOUBLE_EQ(MovieStatics::frameRate(mpeg_movie.get()), 25);

  mkclip::ClipOptions sound = o;
  sound.video = false;
  sound.audio = true;
  sound.seconds = 0.2;
  auto sound_movie = Clip("sound.mov", sound);
  ASSERT_NE(sound_movie, nullptr);
  // Without a video track the rate is 0.
  EXPECT_EQ(MovieStatics::frameRate(sound_movie.get()), 0);
  EXPECT_TRUE(MovieStatics::hasAudio(sound_movie.get()));
  EXPECT_FALSE(MovieStatics::hasVideo(sound_movie.get()));
}

}  // namespace

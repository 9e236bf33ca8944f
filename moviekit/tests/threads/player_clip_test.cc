// A source player over a clip of our own writer, headless: the movie
// decodes on a thread of its own while the manual clock drives the play.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "moviekit/player/movie_statics.h"
#include "moviekit/player/qt_video_player.h"
#include "moviekit/util/av_color_view.h"
#include "moviekit/util/tnd_log.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/media/movie.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "tools/mkclip/clip_writer.h"

namespace {

using platform::gfx::Rect;

class Presenter : public QTVideoPlayerDelegate {
 public:
  bool isPresenter() override { return true; }
};

TEST(PlayerClipTest, PlaysTheClipIntoItsWindow) {
  char dir[] = "/tmp/moviekit_playerXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/clip.mov";
  mkclip::ClipOptions o;
  o.seconds = 5;
  o.audio = false;
  ASSERT_TRUE(mkclip::WriteClip(path, o));

  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(10));
  platform::SetProcessClock(&clock);
  platform::RunLoop::Current().SetClock(&clock);
  platform::gfx::FixedTextMeasurer fixed;
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  moviekit::SetTraceSinkForTesting([](int, const std::string&, const std::string&) {});
  {
    auto movie = platform::media::Movie::Open(path);
    ASSERT_NE(movie, nullptr);
    auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {800, 600});
    window->Show();
    Presenter presenter;
    auto player = QTVideoPlayer::newInstance();
    player->setPlayerFitMode(1);
    player->setPlayerType(1);
    player->setDelegate(&presenter);
    ASSERT_TRUE(player->setMovie(movie.get()));
    player->attachToSuperView(&window->content_view());
    player->active();
    player->setStatusViewType(5);
    player->onStart(player->startButton());
    ASSERT_TRUE(player->isPlaying());
    // Two seconds and the label's once-a-second update (its clock ticks a
    // single-precision fifteenth apart, a little over 1/15 s).
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(2001));
    EXPECT_EQ(player->StatusViewType(), 3);
    EXPECT_EQ(player->timeDisplay()->StringValue(), "00:02 / 00:05");

    const std::string png = std::string(dir) + "/window.png";
    ASSERT_TRUE(window->SavePng(png));
    auto shot = platform::gfx::Image::FromPngFile(png);
    ASSERT_TRUE(shot.has_value());
    // The picture area's centre, in top-left window pixels: the box sits
    // centred with the bar below the picture.
    const Rect box = player->qtContainerView()->frame();
    const int x = int(box.x() + box.width() / 2);
    const int y = int(600 - (box.y() + 30 + (box.height() - 30) / 2));
    const auto p = shot->PixelAt(x, y);
    EXPECT_NEAR(mkclip::FrameFromColour(p.r, p.g, p.b), 50, 1);

    player->deactive();
    player->willDie();
    player->setDelegate(nullptr);
    player.reset();
  }
  moviekit::SetTraceSinkForTesting(nullptr);
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
  platform::RunLoop::ResetForTesting();
  platform::SetProcessClock(nullptr);
  QTVideoPlayer::ResetGlobalsForTesting();
  MovieStatics::ResetForTesting();
  std::filesystem::remove_all(dir);
}

}  // namespace

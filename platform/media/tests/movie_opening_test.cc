// A movie at an http address opens on a thread of its own while the loop
// turns: from a loopback web server it plays; against a server that
// accepts and never answers it fails after the read time-out; abandoned,
// its wait ends at once and nothing answers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/base/testing/loopback_file_server.h"
#include "platform/base/testing/pump.h"
#include "platform/base/testing/silent_server.h"
#include "platform/media/movie.h"
#include "tools/mkclip/clip_writer.h"

namespace platform::media {
namespace {

class MovieOpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    dir_ = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_opening_XXXXXX";
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  }
  void TearDown() override {
    MovieFile::SetNetworkTimeoutForTesting(std::chrono::milliseconds(0));
    std::filesystem::remove_all(dir_);
  }
  // Starts opening url; answered and movie are set when done runs.
  std::unique_ptr<MovieOpening> Start(const std::string& url) {
    return MovieOpening::Start(url, [this](std::unique_ptr<Movie> m) {
      ++answers;
      movie = std::move(m);
    });
  }
  std::string dir_;
  int answers = 0;
  std::unique_ptr<Movie> movie;
};

TEST_F(MovieOpeningTest, AMovieFromAWebServerOpensWhileTheLoopTurns) {
  mkclip::ClipOptions o;
  o.seconds = 2;
  o.width = 64;
  o.height = 48;
  ASSERT_TRUE(mkclip::WriteClip(dir_ + "/clip.mov", o));
  qvx_testing::LoopbackFileServer server(dir_);
  ASSERT_GT(server.port(), 0);
  auto opening = Start("http://127.0.0.1:" + std::to_string(server.port()) + "/clip.mov");
  EXPECT_EQ(answers, 0);  // never inside Start
  ASSERT_TRUE(qvx_testing::Pump([&] { return answers > 0; }));
  EXPECT_EQ(answers, 1);
  ASSERT_NE(movie, nullptr);
  EXPECT_NEAR(movie->duration().Seconds(), 2.0, 0.05);
  EXPECT_EQ(movie->naturalSize(), (gfx::Size{64, 48}));
  movie->setCurrentTime(TimeValue{1000, 1000});
  const gfx::Image picture = movie->currentPicture();
  ASSERT_FALSE(picture.empty());
  const auto p = picture.PixelAt(picture.width() / 2, picture.height() / 2);
  EXPECT_NEAR(mkclip::FrameFromColour(p.r, p.g, p.b), 25, 1);
  // The movie handed over is the owner's: the opening going does not stop it.
  opening.reset();
  movie->setCurrentTime(TimeValue{1800, 1000});
  EXPECT_FALSE(movie->currentPicture().empty());
  movie.reset();
}

TEST_F(MovieOpeningTest, ASilentServerFailsTheOpenAfterTheReadTimeOut) {
  MovieFile::SetNetworkTimeoutForTesting(std::chrono::seconds(1));
  qvx_testing::SilentServer server;
  ASSERT_GT(server.port(), 0);
  const auto start = std::chrono::steady_clock::now();
  auto opening = Start("http://127.0.0.1:" + std::to_string(server.port()) + "/clip.mov");
  // The loop accepts the connection while the open waits on it.
  ASSERT_TRUE(qvx_testing::Pump([&] { return server.accepted() > 0 || answers > 0; }));
  EXPECT_EQ(answers, 0);
  // Without a read time-out the open would wait for ever.
  ASSERT_TRUE(qvx_testing::Pump([&] { return answers > 0; }, std::chrono::seconds(60)));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(movie, nullptr);
  EXPECT_EQ(answers, 1);
  EXPECT_GE(waited, 0.9);
  // Ended by the time-out set, not by the default one.
  EXPECT_LT(waited, 15.0);
}

TEST_F(MovieOpeningTest, AnAbandonedOpenStopsWaitingAndNeverAnswers) {
  qvx_testing::SilentServer server;  // the default 20 s read time-out
  ASSERT_GT(server.port(), 0);
  auto opening = Start("http://127.0.0.1:" + std::to_string(server.port()) + "/clip.mov");
  ASSERT_TRUE(qvx_testing::Pump([&] { return server.accepted() > 0; }));
  opening.reset();
  // The reader gives up its connection long before its read would time out.
  EXPECT_TRUE(qvx_testing::Pump([&] { return server.closed() > 0; }, std::chrono::seconds(10)));
  RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(answers, 0);
}

// An object made and dropped before the loop turns (as a fuzz input's
// is) reaches no server: only the open that was kept connects.
TEST_F(MovieOpeningTest, AnOpenDroppedBeforeTheLoopTurnsNeverConnects) {
  MovieFile::SetNetworkTimeoutForTesting(std::chrono::seconds(1));
  qvx_testing::SilentServer server;
  ASSERT_GT(server.port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/clip.mov";
  int dropped_answers = 0;
  MovieOpening::Start(url, [&](std::unique_ptr<Movie>) { ++dropped_answers; }).reset();
  auto kept = Start(url);
  ASSERT_TRUE(qvx_testing::Pump([&] { return answers > 0; }, std::chrono::seconds(60)));
  EXPECT_EQ(server.accepted(), 1);
  EXPECT_EQ(dropped_answers, 0);
}

}  // namespace
}  // namespace platform::media

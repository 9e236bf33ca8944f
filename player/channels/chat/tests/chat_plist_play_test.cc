// End to end: a recording written by the recording tool with a chat and a
// participant-list channel, played by the host through both bundles, with
// headless snapshots checked coarsely.
#include <algorithm>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "outside/qvxpfw/player.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/window.h"
#include "tools/qvxrec/rec_script.h"

namespace {

using namespace std::chrono_literals;
using Pixel = platform::gfx::Image::Pixel;

constexpr int kWidth = 800, kHeight = 300, kHalf = kWidth / 2;

const char kScript[] =
    "channel 1 qvxchat\n"
    "channel 2 qvxplist\n"
    "at 0 1 version text=1.10\n"
    "at 0 2 version text=1.10\n"
    "at 1000 1 attendance token=1700000000 end=60000 join=4096:1:Ann join=8192:2:Bob uit=4096:1\n"
    "at 1000 2 attendance token=1700000000 end=60000 join=4096:1:Ann uit=4096:1\n"
    "at 2000 2 attendance token=1700000000 end=60000 join=8192:2:Bob\n"
    "at 3000 1 chat_private from=4097 to=8193 text=hello www.example.org\n"
    "at 6000 2 attendance token=1700000000 end=60000 leave=8192:2\n";

bool Near(Pixel p, int r, int g, int b, int tolerance) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// The channel views sit under the menu strip and their panel titles, above
// the control bar.
constexpr int kTop = static_cast<int>(qvxpfw::PlayerWindow::kMenuBarHeight + qvxpfw::PlayerWindow::kTitleHeight);
constexpr int kBottom = kHeight - static_cast<int>(qvxpfw::PlayerWindow::kControlBarHeight);

// Pixels in [x0, x1) x [y0, y1) of the channel views that match.
template <class F>
int Count(const platform::gfx::Image& img, int x0, int y0, int x1, int y1, F match) {
  int n = 0;
  for (int y = y0 + kTop; y < std::min(y1 + kTop, kBottom); ++y)
    for (int x = x0; x < x1; ++x) n += match(img.PixelAt(x, y)) ? 1 : 0;
  return n;
}

bool Dark(Pixel p) { return p.r < 110 && p.g < 110 && p.b < 110; }

class ChatPlistPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    // The bundles' texts come from the application folder's string table.
    if (const char* app = getenv("QVX_APP_DIR")) platform::paths::SetApplicationFolderForTesting(app);
    setenv("TZ", "UTC", 1);
    tzset();
    std::string t = (std::filesystem::temp_directory_path() / "chat-plist-play-XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir_ = t;
  }
  void TearDown() override {
    player_.reset();
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
    std::filesystem::remove_all(dir_);
  }

  platform::ManualClock clock_;
  std::string dir_;
  std::unique_ptr<qvxpfw::Player> player_;
};

TEST_F(ChatPlistPlayTest, SnapshotsShowTheMessageAndTheRows) {
  const char* app = getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript(kScript, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  qvxpfw::Player::Config config;
  config.bundle_folder = app;
  config.window_size = {kWidth, kHeight};
  config.headless = true;
  config.snapshot_times_ms = {500, 4000, 8000};
  config.output_folder = dir_;
  player_ = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
  ASSERT_TRUE(player_) << error;
  bool finished = false;
  player_->on_finished = [&] { finished = true; };
  player_->Play();
  platform::RunLoop::Current().RunFor(8100ms);
  ASSERT_TRUE(finished);
  ASSERT_EQ(player_->snapshots().size(), 3u);

  auto early = platform::gfx::Image::FromPngFile(player_->snapshots()[0]);
  auto chat = platform::gfx::Image::FromPngFile(player_->snapshots()[1]);
  auto late = platform::gfx::Image::FromPngFile(player_->snapshots()[2]);
  ASSERT_TRUE(early && chat && late);
  ASSERT_EQ(chat->width(), kWidth);

  auto headerBlue = [](Pixel p) { return Near(p, 0x21, 0x45, 0x6B, 30); };
  auto linkBlue = [](Pixel p) { return p.b > 200 && p.r < 60 && p.g < 60; };
  // The chat's first line (the header) and second line (the body), about
  // 15 pixels each; nothing below them.
  EXPECT_EQ(Count(*early, 0, 0, kHalf, kHeight, Dark), 0);
  EXPECT_GT(Count(*chat, 0, 0, kHalf, 12, headerBlue), 20);
  EXPECT_EQ(Count(*chat, 0, 0, kHalf, 12, linkBlue), 0);
  EXPECT_GT(Count(*chat, 0, 17, kHalf, 32, linkBlue), 20);
  EXPECT_GT(Count(*chat, 0, 17, kHalf, 32, Dark), 20);
  EXPECT_EQ(Count(*chat, 0, 40, kHalf, kHeight, Dark), 0);
  // The message stays later on.
  EXPECT_GT(Count(*late, 0, 0, kHalf, 12, headerBlue), 20);

  // List: a grey header band, then 18-pixel rows.
  EXPECT_TRUE(Near(chat->PixelAt(kWidth - 5, kTop + 5), 235, 235, 235, 4));
  auto rowDark = [&](const platform::gfx::Image& img, int row) {
    return Count(img, kHalf, 20 + row * 18, kWidth, 20 + (row + 1) * 18, Dark);
  };
  EXPECT_EQ(rowDark(*early, 0), 0);
  EXPECT_GT(rowDark(*chat, 0), 10);
  EXPECT_GT(rowDark(*chat, 1), 10);
  EXPECT_EQ(rowDark(*chat, 2), 0);
  EXPECT_GT(rowDark(*late, 0), 10);
  EXPECT_EQ(rowDark(*late, 1), 0);
}

TEST_F(ChatPlistPlayTest, JumpsRebuildTheChat) {
  const char* app = getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript(kScript, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  qvxpfw::Player::Config config;
  config.bundle_folder = app;
  config.window_size = {kWidth, kHeight};
  config.headless = false;
  player_ = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
  ASSERT_TRUE(player_) << error;
  auto headerPixels = [&] {
    platform::gfx::Image img = player_->window().Snapshot();
    return Count(img, 0, 0, kHalf, 12, [](Pixel p) { return Near(p, 0x21, 0x45, 0x6B, 30); });
  };
  player_->Play();
  platform::RunLoop::Current().RunFor(4000ms);
  EXPECT_GT(headerPixels(), 20);
  // Back before the message: the view is rebuilt without it.
  player_->Jump(2500);
  platform::RunLoop::Current().RunFor(300ms);
  EXPECT_EQ(headerPixels(), 0);
  // Forward past it: shown again.
  player_->Jump(5000);
  platform::RunLoop::Current().RunFor(300ms);
  EXPECT_GT(headerPixels(), 20);
}

}  // namespace

// Both channels' bundles played by the player framework stand-in from a
// recording made with the recording tool's words: the views' texts at chosen
// times, and the headless snapshots in coarse pixels.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/qvxpfw/player.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/styled_text_view.h"
#include "platform/ui/window.h"
#include "tools/qvxrec/rec_script.h"

namespace {

using namespace std::chrono_literals;

constexpr char kScript[] =
    "channel 3 qvxqa\n"
    "channel 4 qvxpoll\n"
    "at 0 3 user token=1700000000 node=11:21:ann\n"
    "at 0 4 user token=1700000000 node=11:21:ann\n"
    "at 1000 3 qa_question id=7 author=Speaker text=Why is the sky blue?\n"
    "at 2000 4 poll_open id=5\n"
    "at 3000 3 qa_answer id=3 qid=7 author=Panelist text=Light scatters.\n"
    "at 4000 3 qa_question id=8 author=Ann text=And sunsets?\n"
    "at 5000 4 poll_result id=5 total=3 q=1:Favourite a=0:1:1:Red a=1:0:2:Blue a=2:0:0:none\n";

void FindTexts(platform::ui::View* v, std::vector<platform::ui::StyledTextView*>& out) {
  if (auto* t = dynamic_cast<platform::ui::StyledTextView*>(v)) out.push_back(t);
  for (platform::ui::View* s : v->subviews()) FindTexts(s, out);
}

class QaPollHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    const char* app = getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    app_ = app;
    // The text view keeps a process-long font name; once its bundle is
    // unmapped, LeakSanitizer no longer sees the pointer. Keep both mapped.
    for (const char* name : {"qvxqa", "qvxpoll"}) {
      const std::string so = app_ + "/" + name + ".bundle/" + name + ".so";
      ASSERT_NE(dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE), nullptr) << dlerror();
    }
    platform::paths::SetApplicationFolderForTesting(app_);
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    std::string tmpl = (std::filesystem::temp_directory_path() / "qa_poll_host_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    player_.reset();
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
    std::filesystem::remove_all(dir_);
  }
  // The texts of the Q&A and the poll view, left to right.
  std::vector<std::string> Texts() {
    std::vector<platform::ui::StyledTextView*> views;
    FindTexts(&player_->window().content_view(), views);
    std::vector<std::string> out;
    for (auto* v : views) out.push_back(v->storage().Utf8());
    return out;
  }

  platform::ManualClock clock_;
  std::string app_, dir_;
  std::unique_ptr<qvxpfw::Player> player_;
};

TEST_F(QaPollHostTest, ARecordingWithBothChannelsPlaysAndSnapshots) {
  qvxpfw::Recording rec;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript(kScript, qvxrec::RecordBuilderTable::Default(), rec, &error)) << error;
  qvxpfw::Player::Config c;
  c.bundle_folder = app_;
  c.window_size = {800, 300};
  c.headless = true;
  c.snapshot_times_ms = {3500, 6000, 9000};
  c.output_folder = dir_;
  player_ = qvxpfw::Player::Create(std::move(rec), c, &error);
  ASSERT_TRUE(player_) << error;
  bool finished = false;
  player_->on_finished = [&] { finished = true; };
  player_->Play();

  platform::RunLoop::Current().RunFor(3500ms);
  const std::string first = "Speaker-(10:13:21 PM)\nQ:Why is the sky blue?\n";
  const std::string answer = "A:(Panelist-10:13:23 PM)Light scatters.\n";
  EXPECT_EQ(Texts(), (std::vector<std::string>{first + answer, ""}));

  platform::RunLoop::Current().RunFor(2500ms);
  EXPECT_FALSE(finished);
  const std::string poll =
      "Poll started at 10:13:22 PM\n1. Favourite\nAsked at 10:13:25 PM\n"
      "a.Red\n\t\t\t\t\t1 of 3 (33%)\nb.Blue\n\t\t\t\t\t2 of 3 (67%)\nCorrect answer: a\n";
  EXPECT_EQ(Texts(), (std::vector<std::string>{first + answer + "\nAnn-(10:13:24 PM)\nQ:And sunsets?\n", poll}));

  // A jump back to before the answer shows the first question alone and no
  // poll; playing on brings the rest back.
  player_->Jump(1500);
  platform::RunLoop::Current().RunFor(400ms);
  EXPECT_EQ(Texts(), (std::vector<std::string>{first, ""}));
  platform::RunLoop::Current().RunFor(7500ms);
  EXPECT_TRUE(finished);
  EXPECT_EQ(Texts()[1], poll);

  ASSERT_EQ(player_->snapshots().size(), 3u);
  auto early = platform::gfx::Image::FromPngFile(player_->snapshots()[0]);
  auto late = platform::gfx::Image::FromPngFile(player_->snapshots()[1]);
  ASSERT_TRUE(early && late);
  // Red "Q:" marks on the left; the poll's dark blue header on the right
  // only once the results are in.
  // Over the channel views only: under the menu strip and the panel titles,
  // above the control bar.
  auto count = [](const platform::gfx::Image& img, int x0, int x1, auto pred) {
    int n = 0;
    const int bottom = img.height() - static_cast<int>(qvxpfw::PlayerWindow::kControlBarHeight);
    const int top = static_cast<int>(qvxpfw::PlayerWindow::kMenuBarHeight + qvxpfw::PlayerWindow::kTitleHeight);
    for (int y = top; y < bottom; ++y)
      for (int x = x0; x < x1; ++x) n += pred(img.PixelAt(x, y)) ? 1 : 0;
    return n;
  };
  auto red = [](platform::gfx::Image::Pixel p) { return p.r > 200 && p.g < 80 && p.b < 80; };
  auto slate = [](platform::gfx::Image::Pixel p) { return p.r < 90 && p.g < 120 && p.b > 80 && p.b < 160; };
  EXPECT_GT(count(*early, 0, 400, red), 10);
  EXPECT_EQ(count(*early, 400, 800, slate), 0);
  EXPECT_GT(count(*late, 400, 800, slate), 50);
}

}  // namespace

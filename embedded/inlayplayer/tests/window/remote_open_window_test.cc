// A window on a display (skipped without one) with a movie object and a
// Flash video named by addresses of a loopback server that accepts and
// never answers: while the open waits the window goes on drawing frames,
// no gap between two of them near the wait's length, the object shows that it
// connects, and the open fails with a message within the read time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "embedded/inlayplayer/flash/flash_ctrl_view.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "embedded/inlayplayer/inlay_player_app.h"
#include "embedded/inlayplayer/movie/moov_ctrl_view.h"
#include "embedded/inlayplayer/movie/pd_movie_container_view.h"
#include "embedded/inlayplayer/tests/fake_container.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/silent_server.h"
#include "platform/gfx/recording_context.h"
#include "platform/media/movie_file.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

namespace {

using Clock = std::chrono::steady_clock;

// A strip across the window's foot that the loop redraws every 10 ms, as
// a playing recording's views are; each draw is one frame of the window,
// noted with whether the open was still waiting then.
class Ticker : public platform::ui::View {
 public:
  using View::View;
  struct Frame {
    Clock::time_point at;
    bool opening;
  };
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect&) override {
    frames.push_back(Frame{Clock::now(), opening && opening()});
    context.SetFillColor(platform::gfx::Color{0, (frames.size() % 2) ? 1.0 : 0.5, 0, 1});
    context.FillRect(bounds());
  }
  std::vector<Frame> frames;
  std::function<bool()> opening;
};

// Runs the loop until done() or the limit.
bool RunUntil(const std::function<bool()>& done, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end) platform::RunLoop::Current().RunFor(std::chrono::milliseconds(20));
  return done();
}

class RemoteOpenWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
    platform::RunLoop::ResetForTesting();
    setenv("NO_AT_BRIDGE", "1", 1);
    ASSERT_TRUE(platform::ui::WindowSystem::UseGtk());
    server = std::make_unique<qvx_testing::SilentServer>();
    ASSERT_GT(server->port(), 0);
    // The bound the open is held to; the default (20 s) would only make the test long.
    platform::media::MovieFile::SetNetworkTimeoutForTesting(kReadTimeOut);
    window = platform::ui::Window::Create({800, 600}, "remote open");
    ASSERT_EQ(window->backend_kind(), platform::ui::WindowBackendKind::kGtk);
    ticker = static_cast<Ticker*>(
        window->content_view().AddSubview(std::make_unique<Ticker>(platform::gfx::Rect(0, 560, 800, 40))));
    tick = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(10),
                                 std::chrono::milliseconds(10), [this] { ticker->SetNeedsDisplay(); });
    window->Show();
    // The map, its configures and the fonts' first use come before.
    ASSERT_TRUE(RunUntil([&] { return ticker->frames.size() >= 10; }, std::chrono::seconds(30)));
  }
  void TearDown() override {
    tick.Cancel();
    window.reset();
    server.reset();
    platform::media::MovieFile::SetNetworkTimeoutForTesting(std::chrono::milliseconds(0));
    platform::ui::WindowSystem::ResetForTesting();
    platform::RunLoop::ResetForTesting();
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(server->port()) + "/talk.flv"; }

  // Waits for the open to end, then checks the frames drawn meanwhile.
  void ExpectFramesWhileOpening(const std::function<bool()>& opening, Clock::time_point started) {
    ticker->opening = opening;
    // The connection is taken while the open waits on it.
    EXPECT_TRUE(RunUntil([&] { return server->accepted() > 0 || !opening(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(opening());
    // Without a read time-out this never ends.
    ASSERT_TRUE(RunUntil([&] { return !opening(); }, std::chrono::seconds(60)));
    const double waited = std::chrono::duration<double>(Clock::now() - started).count();
    ticker->opening = nullptr;
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 15.0);  // the read time-out, far from the default
    // The frames drawn while the open waited, from the third on: the first
    // draw the player's new views, which under the sanitizers alone may
    // take longer than a frame should.
    std::vector<Clock::time_point> waiting;
    for (const Ticker::Frame& f : ticker->frames)
      if (f.opening && f.at >= started) waiting.push_back(f.at);
    ASSERT_GE(waiting.size(), 10u);
    // An open that held the main loop would leave one gap as long as the
    // wait itself; a busy machine only stretches the frames' own gaps.
    double longest = 0;
    for (size_t i = 3; i < waiting.size(); ++i)
      longest = std::max(longest, std::chrono::duration<double, std::milli>(waiting[i] - waiting[i - 1]).count());
    EXPECT_LE(longest, waited * 1000 / 2);
    // The frames do not stop at the end either.
    EXPECT_TRUE(
        RunUntil([&, n = ticker->frames.size()] { return ticker->frames.size() > n + 2; }, std::chrono::seconds(30)));
  }

  static constexpr std::chrono::milliseconds kReadTimeOut{1500};
  std::unique_ptr<qvx_testing::SilentServer> server;
  std::unique_ptr<platform::ui::Window> window;
  Ticker* ticker = nullptr;
  platform::ScopedTimer tick;
};

TEST_F(RemoteOpenWindowTest, AFlashVideoOpensWhileTheWindowDraws) {
  auto player = std::make_unique<CFlashCtrlView>();
  Rect frame{0, 0, 540, 400};
  player->initWithFrame(&window->content_view(), frame);
  ASSERT_TRUE(player->AttachMovieFromFileURL(Address().c_str()));
  CPDFlashContainerControl& control = *player->GetPDFlashContainerControl();
  ASSERT_TRUE(RunUntil([&] { return control.isLoadFinished(); }, std::chrono::seconds(30)));
  auto* element = dynamic_cast<CPDFlashPlaceholder*>(player->ContainerView()->WebView()->element());
  ASSERT_NE(element, nullptr);

  testing::internal::CaptureStderr();
  const auto started = Clock::now();
  control.Play();
  ASSERT_TRUE(element->IsOpening());
  // The box says it connects.
  platform::gfx::RecordingContext connecting;
  element->Draw(connecting);
  auto texts = connecting.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Connecting server...");

  ExpectFramesWhileOpening([&] { return element->IsOpening(); }, started);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Flash video: cannot open " + Address()), std::string::npos) << said;
  EXPECT_EQ(element->movie(), nullptr);
  platform::gfx::RecordingContext failed;
  element->Draw(failed);
  texts = failed.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, CPDFlashPlaceholder::kNotice);
  player.reset();
}

TEST_F(RemoteOpenWindowTest, AMovieObjectOpensWhileTheWindowDraws) {
  inlay_testing::FakeContainer container;
  bool accepted = false;
  const std::string address = Address();
  testing::internal::CaptureStderr();
  const auto started = Clock::now();
  auto* app = new CInlayPlayerApp(&container, "TandorVdo", HMF_CTX_CREATED, const_cast<char*>(address.c_str()), nullptr,
                                  accepted);
  tagHMFRect r{20, 20, 560, 420};
  ASSERT_EQ(app->CreateActiveUI(&window->content_view(), &r), 0);
  auto* player = dynamic_cast<CMoovCtrlView*>(app->GetPlayer());
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->IsOpening());
  CPDMovieContainerView* view = player->ContainerView();
  EXPECT_EQ(view->PlayState(), "Connecting server...");

  ExpectFramesWhileOpening([&] { return player->IsOpening(); }, started);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Movie object: cannot open " + address), std::string::npos) << said;
  EXPECT_EQ(player->Movie(), nullptr);
  EXPECT_TRUE(view->CannotPlay());
  EXPECT_NE(view->PlayState(), "Connecting server...");
  app->Release();
  platform::RunLoop::Current().RunUntilIdle();
}

}  // namespace

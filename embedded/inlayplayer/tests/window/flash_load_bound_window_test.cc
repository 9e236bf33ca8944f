// A Flash movie's page in a window whose engine never reports anything:
// neither the page's own load nor the movie's. The bound on the two loads
// runs on the run loop's clock, here a manual one (skipped without a
// display, which the window's toolkit needs).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "embedded/inlayplayer/flash/flash_runtime_page.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window_system.h"

namespace {

using std::chrono::milliseconds;

// An engine whose page takes what it is given and never answers.
class SilentEngine : public CPDWebEngine {
 public:
  explicit SilentEngine(CPDWebView& view)
      : web_(static_cast<platform::ui::WebView*>(view.AddSubview(std::make_unique<platform::ui::WebView>(
            platform::gfx::Rect(0, 0, 400, 266), std::make_unique<platform::ui::FakeWebPage>())))) {}
  void LoadRequest(const std::string&) override {}
  void StopLoading() override {}
  void Close() override {}
  platform::ui::WebView* WebView() const override { return web_; }

 private:
  platform::ui::WebView* web_;
};

bool Put(const std::string& path, const std::string& text) {
  return platform::WriteFileAtomically(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0600);
}

class FlashLoadBoundWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
    platform::RunLoop::ResetForTesting();
    setenv("NO_AT_BRIDGE", "1", 1);
    ASSERT_TRUE(platform::ui::WindowSystem::UseGtk());
    folder = (std::filesystem::temp_directory_path() / "flash-bound-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // A runtime, guard and bridge that say nothing; the runtime carries the
    // two ways out of the page that the player takes over, as it must to be run.
    ASSERT_TRUE(Put(folder + "/awayfl-player.umd.js",
                    "var o=e.split(\".\"),s=window;for(r=0;r<o.length;r++)s=s[o[r]];return s.apply(window,i);\n"
                    "try{return window.eval(e)}catch(t){}\n"));
    ASSERT_TRUE(Put(folder + "/flash_guard.js", "(function (libraries) { return {}; })"));
    ASSERT_TRUE(Put(folder + "/flash_bridge.js", "// bridge"));
    SetFlashRuntimeFolderForTesting(folder);
    SetWebEngineFactoryForTesting([](CPDWebView& view) { return std::make_unique<SilentEngine>(view); });
    platform::RunLoop::Current().SetClock(&clock);
  }
  void TearDown() override {
    control.reset();
    SetWebEngineFactoryForTesting(nullptr);
    SetFlashRuntimeFolderForTesting("");
    if (!folder.empty()) std::filesystem::remove_all(folder);
    platform::RunLoop::Current().SetClock(nullptr);
    platform::ui::WindowSystem::ResetForTesting();
    platform::RunLoop::ResetForTesting();
  }

  platform::ManualClock clock;
  std::string folder;
  std::unique_ptr<CPDFlashContainerControl> control;
};

// Still loading a moment before 10 s; at 10 s the load is given up: the
// notice in the movie's box, the page control told the page has loaded,
// and stderr says why.
TEST_F(FlashLoadBoundWindowTest, APageThatNeverReportsLoadsFor10SecondsThenShowsTheNotice) {
  control = std::make_unique<CPDFlashContainerControl>();
  control->AttachPDFlashContainer_withFrame(nullptr, platform::gfx::Rect(0, 0, 400, 300));
  CPDFlashView* web = control->WebView();
  testing::internal::CaptureStderr();
  control->SetFlashMovieURL("file:///m/never.swf");
  ASSERT_TRUE(web->showsRuntimePage());
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.RunFor(milliseconds(9999));
  EXPECT_TRUE(web->isLoading());
  EXPECT_FALSE(control->isLoadFinished());
  EXPECT_EQ(web->element(), nullptr);
  loop.RunFor(milliseconds(1));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(web->isLoading());
  EXPECT_TRUE(control->isLoadFinished());
  EXPECT_FALSE(web->showsRuntimePage());
  ASSERT_NE(dynamic_cast<CPDFlashPlaceholder*>(web->element()), nullptr);
  EXPECT_NE(err.find("its page does not load"), std::string::npos) << err;
  platform::gfx::RecordingContext rec;
  web->Draw(rec, web->bounds());
  const auto texts = rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                          [](const auto& op) { return op.text == CPDFlashPlaceholder::kStoppedNotice; }));
}

}  // namespace

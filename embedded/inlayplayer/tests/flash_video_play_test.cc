// A Flash object on an offscreen page plays a real Flash video headless:
// its pictures and positions follow the manual clock. A Flash video from a
// loopback web server streams as a movie object's does; over TLS a
// certificate that no system anchor vouches for is refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "embedded/inlayplayer/flash/flash_ctrl_view.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "embedded/inlayplayer/inlay_player_app.h"
#include "embedded/inlayplayer/sync_records.h"
#include "embedded/inlayplayer/tests/fake_container.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/loopback_file_server.h"
#include "platform/base/testing/pump.h"
#include "platform/gfx/recording_context.h"
#include "platform/media/movie.h"
#include "platform/net/testing/test_pki.h"
#include "platform/ui/view.h"
#include "platform/ui/view_snapshot.h"
#include "tools/mkclip/clip_writer.h"

namespace {

// The manual clock drives the run loop and the movies' time.
class ClockScope {
 public:
  ClockScope() {
    clock.Set(std::chrono::seconds(1000));
    platform::SetProcessClock(&clock);
    platform::RunLoop::Current().SetClock(&clock);
  }
  ~ClockScope() {
    platform::RunLoop::Current().SetClock(nullptr);
    platform::SetProcessClock(nullptr);
  }
  platform::ManualClock clock;
};

class RemoteFlashVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/flash_remote_XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    mkclip::ClipOptions o;
    o.seconds = 2;
    o.audio = false;
    ASSERT_TRUE(mkclip::WriteClip(dir + "/clip.flv", o));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A Flash object's player over url, played once its page has loaded.
  std::unique_ptr<CFlashCtrlView> Play(const std::string& url) {
    auto player = std::make_unique<CFlashCtrlView>();
    Rect frame;
    frame.left = 0;
    frame.top = 0;
    frame.right = 400;
    frame.bottom = 300;
    player->initWithFrame(&page, frame);
    EXPECT_TRUE(player->AttachMovieFromFileURL(url.c_str()));
    platform::RunLoop::Current().RunUntilIdle();
    CPDFlashContainerControl& control = *player->GetPDFlashContainerControl();
    EXPECT_TRUE(control.isLoadFinished());
    control.Play();
    // The video opens on a thread of its own.
    CPDFlashPlaceholder* element = Element(*player);
    EXPECT_NE(element, nullptr);
    if (element != nullptr) {
      EXPECT_TRUE(element->IsOpening());
      EXPECT_TRUE(qvx_testing::Pump([&] { return !element->IsOpening(); }));
    }
    return player;
  }
  static CPDFlashPlaceholder* Element(CFlashCtrlView& player) {
    return dynamic_cast<CPDFlashPlaceholder*>(player.ContainerView()->WebView()->element());
  }
  // The frame number shown in the middle of the video's box.
  int MiddleFrame(CFlashCtrlView& player) {
    CPDFlashView* web = player.ContainerView()->WebView();
    const platform::gfx::Image shot = platform::ui::SnapshotView(page);
    const platform::gfx::Point mid =
        web->ConvertToWindow(platform::gfx::Point{web->bounds().width() / 2, web->bounds().height() / 2});
    const auto p = shot.PixelAt(static_cast<int>(mid.x), static_cast<int>(mid.y));
    return mkclip::FrameFromColour(p.r, p.g, p.b);
  }

  ClockScope clock;
  std::string dir;
  platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
};

TEST_F(RemoteFlashVideoTest, AFlashVideoIsStreamedOverHttp) {
  qvx_testing::LoopbackFileServer server(dir);
  ASSERT_GT(server.port(), 0);
  auto player = Play("http://127.0.0.1:" + std::to_string(server.port()) + "/clip.flv");
  CPDFlashPlaceholder* element = Element(*player);
  ASSERT_NE(element, nullptr);
  ASSERT_NE(element->movie(), nullptr);
  CPDFlashContainerControl& control = *player->GetPDFlashContainerControl();
  EXPECT_NEAR(control.GetLength(), 2000, 40);
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
  EXPECT_NEAR(control.GetCurrentPosition(), 1000, 40);
  // 1 s at 25 pictures a second.
  EXPECT_NEAR(MiddleFrame(*player), 25, 1);
  player.reset();
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
}

TEST_F(RemoteFlashVideoTest, AnUntrustedCertificateIsRefused) {
  net_testing::TestPki pki;
  const std::string cert = dir + "/cert.pem", key = dir + "/key.pem";
  net_testing::WritePem(cert, pki.valid->cert);  // issued by a CA the system does not know
  {
    FILE* f = std::fopen(key.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    PEM_write_PrivateKey(f, pki.valid->key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
  }
  qvx_testing::LoopbackFileServer server(dir, cert, key);
  ASSERT_GT(server.port(), 0);
  auto player = Play("https://127.0.0.1:" + std::to_string(server.port()) + "/clip.flv");
  CPDFlashPlaceholder* element = Element(*player);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->movie(), nullptr);
  CPDFlashContainerControl& control = *player->GetPDFlashContainerControl();
  EXPECT_EQ(control.GetLength(), 0);
  // The box shows the notice, not a picture of the clip.
  platform::gfx::RecordingContext rec;
  element->Draw(rec);
  const auto texts = rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, CPDFlashPlaceholder::kNotice);
  EXPECT_TRUE(rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawImage).empty());
  player.reset();
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
}

TEST(FlashVideoPlayTest, PlaysThreeSecondsOfAFiveSecondFlashVideo) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/flash_video_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string clip = dir + "/clip.flv";
  mkclip::ClipOptions o;
  o.seconds = 5;
  o.audio = false;
  ASSERT_TRUE(mkclip::WriteClip(clip, o));

  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  platform::SetProcessClock(&clock);
  auto& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  {
    inlay_testing::FakeContainer container;  // an attendee; the presenter is user 1
    platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
    bool accepted = false;
    auto* app = new CInlayPlayerApp(&container, "TandorFlh", HMF_CTX_CREATED, const_cast<char*>("clip.flv"),
                                    const_cast<char*>(clip.c_str()), accepted);
    tagHMFRect r{50, 40, 650, 440};
    ASSERT_EQ(app->CreateActiveUI(&page, &r), 0);
    auto* flash = dynamic_cast<CFlashCtrlView*>(app->GetPlayer());
    ASSERT_NE(flash, nullptr);
    loop.RunUntilIdle();
    ASSERT_TRUE(flash->IsMovieReady());

    tagVideoStatus play;
    play.nStatus = 4;
    play.pos = 0;
    std::vector<uint8_t> record = CSceneRecord::BuildScene(play);
    app->OnCommandData(record.data(), record.size(), 1, 0);
    CPDFlashContainerControl& control = *flash->GetPDFlashContainerControl();
    EXPECT_EQ(control.GetLength(), 5000);
    loop.RunFor(std::chrono::seconds(3));
    EXPECT_NEAR(control.GetCurrentPosition(), 3000, 40);

    // The middle of the video's box shows frame 75 (3 s at 25 a second).
    CPDFlashView* web = flash->ContainerView()->WebView();
    const platform::gfx::Image shot = platform::ui::SnapshotView(page);
    const platform::gfx::Point mid =
        web->ConvertToWindow(platform::gfx::Point{web->bounds().width() / 2, web->bounds().height() / 2});
    const auto p = shot.PixelAt(static_cast<int>(mid.x), static_cast<int>(mid.y));
    EXPECT_NEAR(mkclip::FrameFromColour(p.r, p.g, p.b), 75, 1);

    app->Release();
    loop.RunFor(std::chrono::seconds(1));
  }
  loop.SetClock(nullptr);
  platform::SetProcessClock(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace

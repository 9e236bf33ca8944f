#include "moviekit/util/shadow_view.h"

#include <memory>

#include <gtest/gtest.h>

#include "moviekit/common/av_movie_volume.h"
#include "moviekit/tests/moviekit_test_util.h"
#include "moviekit/util/av_color_view.h"

namespace {

using namespace moviekit_testing;
using platform::gfx::Rect;
using platform::ui::Window;

class ShadowViewTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    window_->SetScreenFrame(Rect(100, 50, 200, 100));
    window_->Show();
  }
};

struct Player : ShadowViewPlayer {
  bool isEmbed() const override { return embed; }
  bool embed = false;
};

TEST_F(ShadowViewTest, MovingIntoAVisibleWindowAttachesTheShadowWindowOverTheView) {
  auto* v = Add<ShadowView>(Rect(20, 10, 80, 60));
  Window* shadow = v->shadowWindow();
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->parent_window(), window_.get());
  EXPECT_EQ(shadow->level(), window_->level() + 2);
  EXPECT_EQ(shadow->screen_frame(), Rect(120, 60, 80, 60));
  EXPECT_FALSE(shadow->CanBecomeKey());
  EXPECT_TRUE(shadow->borderless());
  EXPECT_FALSE(shadow->IsOpaque());
}

TEST_F(ShadowViewTest, HidingDetachesAndShowingAttachesAgain) {
  auto* v = Add<ShadowView>(Rect(20, 10, 80, 60));
  Window* shadow = v->shadowWindow();
  v->setHidden(true);
  EXPECT_EQ(shadow->parent_window(), nullptr);
  EXPECT_FALSE(shadow->IsVisible());
  v->setHidden(false);
  EXPECT_EQ(shadow->parent_window(), window_.get());
  EXPECT_TRUE(shadow->IsVisible());
  // A minimised window: shown, but not attached.
  v->setHidden(true);
  window_->SetMiniaturized(true);
  v->setHidden(false);
  EXPECT_EQ(shadow->parent_window(), nullptr);
  // The player's timer attaches it once the window is back.
  v->onTimer();
  EXPECT_EQ(shadow->parent_window(), nullptr);
  window_->SetMiniaturized(false);
  v->onTimer();
  EXPECT_EQ(shadow->parent_window(), window_.get());
  EXPECT_TRUE(shadow->IsVisible());
}

TEST_F(ShadowViewTest, TheHostedViewFillsTheVisibleRectAndReplacesThePreviousOne) {
  auto* v = Add<ShadowView>(Rect(20, 10, 80, 60));
  platform::ui::View a(Rect(0, 0, 10, 10)), b(Rect(0, 0, 80, 60));
  v->addSubview(&a);
  EXPECT_EQ(v->activeView(), &a);
  EXPECT_EQ(a.frame(), Rect(0, 0, 80, 60));
  EXPECT_EQ(a.window(), v->shadowWindow());
  v->addSubview(&b);
  EXPECT_EQ(a.superview(), nullptr);
  EXPECT_EQ(v->activeView(), &b);
}

TEST_F(ShadowViewTest, TheShadowWindowMovesOnlyWhenItsRectangleChanged) {
  auto* v = Add<ShadowView>(Rect(20, 10, 80, 60));
  Player player;
  player.embed = true;
  v->setPlayer(&player);
  const int moves = v->moves();
  v->globalFrameChanged();
  v->onTimer();
  EXPECT_EQ(v->moves(), moves);
  v->SetFrameOrigin({30, 10});
  EXPECT_EQ(v->moves(), moves + 1);
  EXPECT_EQ(v->shadowWindow()->screen_frame(), Rect(130, 60, 80, 60));
  window_->SetScreenFrame(Rect(0, 0, 200, 100));
  v->onTimer();  // an embedded player follows the window
  EXPECT_EQ(v->shadowWindow()->screen_frame(), Rect(30, 10, 80, 60));
}

TEST_F(ShadowViewTest, QvxModeIsOnlyWhatIsSet) {
  auto* v = Add<ShadowView>(Rect(20, 10, 80, 60));
  EXPECT_FALSE(v->qvxMode());
  v->setQVXMode(true);
  EXPECT_TRUE(v->qvxMode());
  window_->Hide();
  EXPECT_TRUE(v->isHiddenOrHasHiddenAncestorForQVX());
  v->onTimer();
  EXPECT_EQ(v->shadowWindow()->parent_window(), nullptr);
}

TEST(MovieVolumeNamesTest, ExportedValues) {
  EXPECT_STREQ(kAVMovieVolumeNotification, "AVMovieVolumeNotification");
  EXPECT_STREQ(kAVMovieVolumeKey, "AVMovieVolumetKey");
}

}  // namespace

namespace {

// The content goes to the shadow window; what lies under the view in its
// own window (the movie picture) is left as drawn.
TEST_F(ShadowViewTest, LeavesThePictureUnderItAlone) {
  auto* below = Add<AVColorView>(Rect(20, 10, 80, 60));
  below->setColor_endColor(platform::gfx::Color{1, 0, 0, 1}, std::nullopt);
  Add<ShadowView>(Rect(20, 10, 80, 60));
  EXPECT_EQ(At(60, 40), kRed);
}

}  // namespace

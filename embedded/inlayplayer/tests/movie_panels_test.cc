/*
 * Checks the texts, pixels and window behaviour of the movie object's panels against a fake movie,
 * without opening a media file. The full-screen fixture builds a host window and a player and
 * attaches the fake movie; its tests then call the container view's On... handlers as a click
 * would and read back what the windows show. Other tests change the player's status or post
 * notifications and look for the effect in a window or in the movie. The movie factory and the
 * menu bar's visibility outlive a single test, so the fixture puts both back.
 */
#include "embedded/inlayplayer/movie/pd_movie_panels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "embedded/inlayplayer/movie/moov_ctrl_view.h"
#include "embedded/inlayplayer/movie/pd_movie_container_view.h"
#include "embedded/inlayplayer/tests/fake_movie.h"
#include "platform/base/bundle.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/key_event.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/window.h"

namespace {

// The first number is right-aligned to the digits of the second, with at least two places: 7 of
// 12000 gets four leading spaces, and 0 of 0 is padded on both sides. For bytes, 1000 / 1024 =
// 0.98 rounds to 1.0 KB, and 1536 * 1024 is divided twice to give 1.5 MB.
TEST(MoviePanelsTest, Texts) {
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {reduceBytes(0), "0.0 byte"},
      {reduceBytes(1), "1.0 byte"},
      {reduceBytes(999), "999.0 bytes"},
      // The threshold is 1000, the divisor 1024.
      {reduceBytes(1000), "1.0 KB"},
      {reduceBytes(1536 * 1024), "1.5 MB"},
      {GetDisplayString(7, 12), " 7/12  attendees"},
      {GetDisplayString(7, 100), "  7/100  attendees"},
      {GetDisplayString(7, 12000), "    7/12000  attendees"},
      {GetDisplayString(0, 0), " 0/0   attendees"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Row 0 is derived, not copied: the other users minus those handled, 5 - 2 = 3. The next three
// rows take their counters as they are, and the last repeats the total.
TEST(MoviePanelsTest, AttendeeRowsFromTheStatistics) {
  tagStatisticStatus s;
  s.nHandled = 2;
  s.nNotViewing = 1;
  s.nCannotPlay = 0;
  s.nStatus803 = 1;
  s.nOtherUsers = 5;
  const AttendeeRows rows = AttendeeRowsFrom(s);
  EXPECT_EQ(rows.total, 5);
  const int want[5] = {3, 1, 0, 1, 5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rows.count[i], want[i]) << i;
}

TEST(MoviePanelsTest, OneOfFourFillsAQuarter) {
  // 1 of 4 on a row 100 wide makes a bar of 25 pixels, so x = 24 is still green and 26 is past its
  // end.
  CPDAttendeeStatusView row(platform::gfx::Rect(0, 0, 100, 20));
  row.setStatusValue(1, 4);
  const auto shot = platform::ui::SnapshotView(row);
  EXPECT_EQ(shot.PixelAt(10, 1), (platform::gfx::Image::Pixel{0, 255, 0, 255}));
  EXPECT_EQ(shot.PixelAt(24, 1), (platform::gfx::Image::Pixel{0, 255, 0, 255}));
  EXPECT_EQ(shot.PixelAt(26, 1), (platform::gfx::Image::Pixel{0, 0, 0, 255}));
  row.setStatusValue(3, 0);  // no total: no bar
  EXPECT_EQ(platform::ui::SnapshotView(row).PixelAt(2, 1), (platform::gfx::Image::Pixel{0, 0, 0, 255}));
}

class FullScreenTest : public ::testing::Test {
 protected:
  // The factory has to be in place before the attach, which asks it for the movie. It reads
  // `video` when it runs, not when it is installed.
  void SetUp() override {
    platform::media::Movie::SetFactoryForTesting([this](const std::string&) {
      auto m = std::make_unique<inlay_testing::FakeMovie>(10, platform::gfx::Size{320, 240}, video);
      return m;
    });
    host = platform::ui::Window::Create(platform::gfx::Size{800, 600}, "page");
    host->Show();
    player = std::make_unique<CMoovCtrlView>();
    Rect frame;
    frame.left = 10;
    frame.top = 10;
    frame.right = 610;
    frame.bottom = 410;
    player->initWithFrame(&host->content_view(), frame);
    ASSERT_TRUE(player->AttachMovieFromFileURL("file:///m/clip.mov"));
  }
  // The player goes first, while the host window it sits in still exists; the loop then runs tasks
  // that are still queued before the factory is taken away.
  void TearDown() override {
    player.reset();
    platform::RunLoop::Current().RunUntilIdle();
    platform::media::Movie::SetFactoryForTesting(nullptr);
    SetMenuBarVisible(true);
  }
  bool video = true;
  std::unique_ptr<platform::ui::Window> host;
  std::unique_ptr<CMoovCtrlView> player;
};

// Full screen moves the same container view into another window instead of creating a second one,
// so the exit has to give back its old parent and its old frame, edges 10 to 610 and 10 to 410, or
// 600 by 400.
TEST_F(FullScreenTest, EscapeRestoresTheMenuBarAndTheHostWindow) {
  SetMenuBarVisible(true);
  CPDMovieContainerView& view = *player->ContainerView();
  view.OnFullScreen();
  ASSERT_TRUE(view.isFullScreen());
  EXPECT_FALSE(IsMenuBarVisible());
  EXPECT_FALSE(host->IsVisible());
  EXPECT_TRUE(view.ControlGroup()->IsHidden());
  EXPECT_TRUE(view.FullScreenWindow()->window().borderless());
  EXPECT_EQ(view.superview(), view.FullScreenWindow()->content());

  platform::ui::KeyEvent esc;
  esc.type = platform::ui::KeyEvent::Type::kDown;
  esc.key = platform::ui::KeyEvent::Key::kEscape;
  view.FullScreenWindow()->window().DispatchKeyEvent(esc);
  EXPECT_FALSE(view.isFullScreen());
  EXPECT_TRUE(IsMenuBarVisible());
  EXPECT_TRUE(host->IsVisible());
  EXPECT_TRUE(host->IsActive());
  EXPECT_EQ(view.superview(), &host->content_view());
  EXPECT_EQ(view.frame(), platform::gfx::Rect(10, 10, 600, 400));
  EXPECT_FALSE(view.ControlGroup()->IsHidden());
}

TEST_F(FullScreenTest, TheObjectOrTheNotificationEndsIt) {
  SetMenuBarVisible(false);  // hidden before: the object shows it again
  CPDMovieContainerView& view = *player->ContainerView();
  view.OnFullScreen();
  player->CloseFullScreenWindow();
  EXPECT_FALSE(view.isFullScreen());
  EXPECT_TRUE(IsMenuBarVisible());

  // Entering again shows that the first exit left the view reusable. The check follows the post
  // directly, so the observer has to act within Post, not in a later task.
  view.OnFullScreen();
  platform::Notification n;
  n.name = kPDExitHMFFullScreen;
  platform::NotificationCenter::Default().Post(n);
  EXPECT_FALSE(view.isFullScreen());
}

TEST_F(FullScreenTest, PropertyPanelTexts) {
  // These getters also store what they derive from their argument, and the panel later shows the
  // stored text: "clip.mov" leaves "clip", ".mov" leaves "mov".
  player->GetMovieFileTitle(L"clip.mov");
  player->GetMovieFileLocal(L"/m/");
  player->GetMovieFileFormat(L".mov");
  CPDMovieContainerView& view = *player->ContainerView();
  view.OnProperty();
  CPDMovieProperty& panel = *view.PropertyWindow();
  EXPECT_EQ(panel.window().title(), "Video Object Properties");
  EXPECT_EQ(panel.session(), "Video Object");
  EXPECT_EQ(panel.title(), "clip");
  EXPECT_EQ(panel.location(), "");  // the object hides it
  EXPECT_EQ(panel.format(), "mov");
  EXPECT_EQ(panel.duration(), "10 seconds");
  EXPECT_EQ(panel.size(), "unknown");
  player->SetNeedShowLocation(true);
  // The new setting shows after another OnProperty. `panel` is used across both calls, which
  // requires the panel object to be refilled and not replaced.
  view.OnProperty();
  EXPECT_EQ(panel.location(), "/m/");
  EXPECT_TRUE(panel.window().IsVisible());

  // The panel draws its value fields; OK and Cancel close it.
  const platform::gfx::Image shot = platform::ui::SnapshotView(panel.window().content_view());
  const platform::gfx::Rect field = panel.TitleField()->frame();
  // Dark pixels are counted instead of compared with a picture, so the check doesn't depend on the
  // exact shape of the letters.
  int dark = 0;
  for (int y = static_cast<int>(field.y()); y < static_cast<int>(field.max_y()); ++y)
    for (int x = static_cast<int>(field.x()); x < static_cast<int>(field.max_x()); ++x)
      if (shot.PixelAt(x, y).r < 100) ++dark;
  EXPECT_GT(dark, 10);
  for (platform::ui::Button* b : {panel.OkButton(), panel.CancelButton()}) {
    panel.Show();
    const platform::gfx::Rect at = b->ConvertRectToWindow(b->bounds());
    platform::ui::MouseEvent e;
    e.type = platform::ui::MouseEvent::Type::kDown;
    e.location = {at.x() + 5, at.y() + 5};
    panel.window().DispatchMouseEvent(e);
    e.type = platform::ui::MouseEvent::Type::kUp;
    panel.window().DispatchMouseEvent(e);
    EXPECT_FALSE(panel.window().IsVisible()) << b->title();
  }
}

TEST_F(FullScreenTest, AttendeeWindowFollowsTheStatusAndClosesWhenSwitchedOff) {
  CPDMovieContainerView& view = *player->ContainerView();
  tagStatisticStatus s;
  s.nHandled = 1;
  s.nOtherUsers = 4;
  // Role 1 gets a status text built from these counts, so a changed count changes the text. Row 0
  // holds the rest: 4 - 1 = 3 at first, 4 - 4 = 0 once all are handled.
  player->m_nCurrentRole = 1;
  player->SetStatisticStatus(s);
  view.OnAttendee();
  ASSERT_TRUE(view.AttendeeWindow()->IsVisible());
  EXPECT_EQ(view.AttendeeWindow()->Row(0)->count(), 3);
  s.nHandled = 4;
  player->SetStatisticStatus(s);  // a new status text refreshes the open window
  EXPECT_EQ(view.AttendeeWindow()->Row(0)->count(), 0);
  view.SetAttendeeStatisticsCtl(false);
  EXPECT_FALSE(view.AttendeeWindow()->IsVisible());
}

TEST_F(FullScreenTest, TheAttendeeWindowsOkClosesIt) {
  CPDMovieContainerView& view = *player->ContainerView();
  player->m_nCurrentRole = 1;
  view.OnAttendee();
  CPDMovieAttendee& window = *view.AttendeeWindow();
  ASSERT_TRUE(window.window().IsVisible());
  platform::ui::Button* ok = window.OkButton();
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->title(), "OK");
  // A click inside the button, as the window delivers it.
  const platform::gfx::Rect at = ok->ConvertRectToWindow(ok->bounds());
  EXPECT_LE(at.max_y(), window.window().content_view().bounds().height());
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kDown;
  e.location = {at.x() + 5, at.y() + 5};
  window.window().DispatchMouseEvent(e);
  e.type = platform::ui::MouseEvent::Type::kUp;
  window.window().DispatchMouseEvent(e);
  EXPECT_FALSE(window.window().IsVisible());
  // It can be shown again and keeps its rows.
  view.OnAttendee();
  // `window` was taken before the click, so closing has to hide the window and keep the object
  // alive.
  EXPECT_TRUE(window.window().IsVisible());
  EXPECT_NE(window.Row(4), nullptr);
}

TEST_F(FullScreenTest, VolumeAndMuteNotificationsReachTheMovie) {
  platform::Notification v;
  v.name = "TNDQVXSetVloumeNotification";
  v.values["TNDQVXSetVloumeNotificationValueKey"] = 0.25;
  platform::NotificationCenter::Default().Post(v);
  EXPECT_FLOAT_EQ(player->Movie()->volume(), 0.25f);
  platform::Notification m;
  m.name = "TNDQVXSetMutedNotification";
  m.values["TNDQVXSetMutedNotificationValueKey"] = true;
  platform::NotificationCenter::Default().Post(m);
  EXPECT_TRUE(player->Movie()->muted());
}

// VolumePanel() is null while the pop-up is closed, so its pointer must be fetched again after
// each OnVolume. Choosing a volume sets it on the movie, closes the pop-up and keeps the value as
// the one to restore.
TEST_F(FullScreenTest, VolumePopUpOpensClosesAndSetsTheVolume) {
  CPDMovieContainerView& view = *player->ContainerView();
  player->Movie()->setVolume(0.5f);
  view.OnVolume();
  ASSERT_NE(view.VolumePanel(), nullptr);
  EXPECT_DOUBLE_EQ(view.VolumePanel()->VolumeValue(), 0.5);
  EXPECT_TRUE(view.VolumePanel()->window().borderless());
  view.OnVolume();  // a second click closes it
  EXPECT_EQ(view.VolumePanel(), nullptr);
  view.OnVolume();
  view.VolumePanel()->changeVolume(0.25);
  EXPECT_FLOAT_EQ(player->Movie()->volume(), 0.25f);
  EXPECT_EQ(view.VolumePanel(), nullptr);
  EXPECT_DOUBLE_EQ(view.RestoreVolume(), 0.25);
}

TEST(MovieContainerDrawingTest, IdlePictureOnBlackFromTheBundle) {
  const char* app = std::getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  auto bundle = platform::Bundle::Open(std::string(app) + "/inlayplayer.bundle");
  ASSERT_NE(bundle, nullptr);
  ASSERT_TRUE(bundle->Load());
  auto picture = InlayPicture("movie_bg");
  ASSERT_NE(picture, nullptr);
  CPDMovieContainerView view(platform::gfx::Rect(0, 0, 600, 400));
  view.LayOut();
  const auto shot = platform::ui::SnapshotView(view);
  const auto mv = view.MovieView()->frame();
  // The difference is cut to a whole number before it is halved, so an odd gap of 101 gives an
  // offset of 50.
  const int dx = static_cast<int>(mv.width() - picture->width()) / 2;
  const int dy = static_cast<int>(mv.height() - picture->height()) / 2;
  // Not ready: "movie_bg" centred in the movie's place, black around it.
  EXPECT_EQ(shot.PixelAt(int(mv.x()) + dx + 5, int(mv.y()) + dy + 2), picture->PixelAt(5, 2));
  EXPECT_EQ(shot.PixelAt(2, 2), (platform::gfx::Image::Pixel{0, 0, 0, 255}));
  ResetInlayPicturesForTesting();
}

}  // namespace

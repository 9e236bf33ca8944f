// The movie player driven as the stream object drives it, on an offscreen
// window and the manual clock, with movies that decode nothing.
#include "moviekit/player/qt_video_player.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "moviekit/common/av_flat_button.h"
#include "moviekit/common/av_movie_volume.h"
#include "moviekit/common/av_slider.h"
#include "moviekit/common/av_tool_tip.h"
#include "moviekit/player/av_mov_ui_control.h"
#include "moviekit/player/movie_statics.h"
#include "moviekit/tests/fake_movie.h"
#include "moviekit/tests/moviekit_test_util.h"
#include "moviekit/util/av_color_view.h"
#include "moviekit/util/av_notifications.h"
#include "moviekit/util/status_view.h"
#include "moviekit/util/tnd_log.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor_visibility.h"
#include "platform/ui/screen.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::Size;
using platform::media::TimeValue;
using platform::ui::View;
using platform::ui::Window;

// A movie whose clock the test moves; seeks past what is imported stop
// there.
class TestMovie : public moviekit_testing::FakeMovie {
 public:
  // Times are kept in units of 1/600 s, so 90 s is 54000.
  TestMovie(Size size, double seconds) : FakeMovie(size), duration_{int64_t(seconds * 600), 600} {}
  TimeValue duration() const override { return duration_; }
  TimeValue currentTime() const override { return time_; }
  // The requested time is converted to 600ths and held between 0 and what is imported. With
  // imported_ at 20, a seek to 30 s ends at 12000, which is how a refused seek is imitated.
  void setCurrentTime(TimeValue t) override {
    const int64_t limit = imported_ < 0 ? duration_.value : int64_t(imported_ * 600);
    time_ = TimeValue{std::clamp<int64_t>(t.value * 600 / t.scale, 0, limit), 600};
  }
  // Playing only sets the rate; time moves when a test calls At, so positions do not drift while
  // the run loop advances.
  void play() override { rate_ = 1; }
  void stop() override { rate_ = 0; }
  void gotoBeginning() override { time_ = TimeValue{0, 600}; }
  float rate() const override { return rate_; }
  void setRate(float r) override { rate_ = r; }
  void setDelegate(platform::media::MovieDelegate* d) override { delegate_ = d; }
  // Sets the time directly, past any import limit.
  void At(double seconds) { time_ = TimeValue{int64_t(seconds * 600), 600}; }

  TimeValue duration_;
  TimeValue time_{0, 600};
  float rate_ = 0;
  // Seconds imported so far; a negative value means the whole movie.
  double imported_ = -1;
  platform::media::MovieDelegate* delegate_ = nullptr;
};

// Answers the player's questions from public fields that a test may change at any moment, and
// counts the calls the player makes back.
class TestDelegate : public QTVideoPlayerDelegate {
 public:
  bool isEmbed() override { return embed; }
  bool isPresenter() override { return presenter; }
  bool isPlaying() override { return playing; }
  float duration() override { return length; }
  float currentTime() override { return now; }
  int32_t mediaType() override { return media; }
  Size mediaSize() override { return size; }
  bool allow2Play() override { return allow_play; }
  void volumeChange_volume(QTVideoPlayer*, int32_t v) override { volumes.push_back(v); }
  void onStop(QTVideoPlayer*) override { ++stops; }
  void onPlay(QTVideoPlayer*) override { ++plays; }
  void hideOtherEmbedCtrlbarWindow() override { ++others_hidden; }
  void newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t*, int32_t, int32_t, int64_t) override {
    ++pictures;
  }

  // The defaults describe a presenter outside embed mode who is allowed to play.
  bool embed = false, presenter = true, playing = false, allow_play = true;
  float length = 0, now = 0;
  int32_t media = 2;
  Size size{640, 360};
  std::vector<int32_t> volumes;
  int stops = 0, plays = 0, pictures = 0, others_hidden = 0;
};

// Holds one player at a time inside a 1000 x 800 view, which gives the space used in the box
// calculations, and collects trace texts in log_.
class PlayerTest : public moviekit_testing::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // The instance and tick counters are process-wide, so they are cleared both before and after
    // each test.
    QTVideoPlayer::ResetGlobalsForTesting();
    moviekit::SetTraceSinkForTesting([this](int, const std::string&, const std::string& text) { log_.push_back(text); });
    window_->SetSize({1000, 800});
    window_->Show();
    host_ = Add<View>(Rect(0, 0, 1000, 800));
  }
  void TearDown() override {
    // The player goes first, while its delegate, movies and window still exist. It is deactivated
    // and loses its delegate before it is destroyed. Tests that drop their player early leave
    // nothing to do here.
    if (player_) {
      player_->deactive();
      player_->willDie();
      player_->setDelegate(nullptr);
      player_.reset();
    }
    moviekit::SetTraceSinkForTesting(nullptr);
    AVToolTipMgr::ResetForTesting();
    MovieStatics::ResetForTesting();
    QTVideoPlayer::ResetGlobalsForTesting();
    ViewTest::TearDown();
  }
  // Set up in the stream object's order.
  QTVideoPlayer& Make(int32_t type, platform::media::Movie* movie = nullptr, int32_t fit = 1) {
    // Assigning destroys any player still held, so tests that build several deactivate and reset
    // the old one first.
    player_ = QTVideoPlayer::newInstance();
    player_->setPlayerFitMode(fit);
    player_->setPlayerType(type);
    player_->setDelegate(&delegate_);
    if (movie) player_->setMovie(movie);
    player_->attachToSuperView(host_);
    player_->active();
    return *player_;
  }
  // n ticks of the 15 Hz clock (a single-precision fifteenth apart).
  void Ticks(int n) { Advance(n * 0.0667); }
  // Matches whole entries, not parts of them.
  bool Logged(const std::string& text) const { return std::find(log_.begin(), log_.end(), text) != log_.end(); }

  TestMovie& NewMovie(Size size, double seconds) {
    movies_.push_back(std::make_unique<TestMovie>(size, seconds));
    return *movies_.back();
  }

  TestDelegate delegate_;
  View* host_ = nullptr;
  std::vector<std::unique_ptr<TestMovie>> movies_;  // outlive the player
  std::unique_ptr<QTVideoPlayer> player_;
  std::vector<std::string> log_;
};

// The live views must agree with the layout arithmetic: 640 x 480 plus a 30 point bar, centred at
// (180, 145), or grown to 980 x 765 in mode 0.
TEST_F(PlayerTest, MovieBoxInBothFitModes) {
  struct Case {
    int32_t fit;
    Rect box;
  } cases[] = {{0, Rect(10, 17, 980, 765)}, {1, Rect(180, 145, 640, 510)}};
  for (const Case& c : cases) {
    TestMovie& movie = NewMovie({640, 360}, 90);
    QTVideoPlayer& p = Make(1, &movie, c.fit);
    EXPECT_EQ(p.controlbarView()->frame().height(), 30);
    EXPECT_EQ(p.qtContainerView()->frame(), c.box) << c.fit;
    // The picture area is the box less the bar.
    EXPECT_EQ(p.renderContainerView()->frame(), Rect(0, 30, c.box.width(), c.box.height() - 30)) << c.fit;
    player_->deactive();
    player_.reset();
  }
}

// Neither size nor video is there to lay out, so 480 x 360 is used, and both picture-size buttons
// go away.
TEST_F(PlayerTest, AudioOnlyLaysOutTheDefaultSizeWithoutPicture) {
  TestMovie& movie = NewMovie({0, 0}, 90);
  movie.video_ = false;
  movie.audio_ = true;
  QTVideoPlayer& p = Make(1, &movie, 1);
  EXPECT_EQ(p.mediaType(), 1);
  // 480 x 360 and the bar, centred.
  EXPECT_EQ(p.qtContainerView()->frame(), Rect(260, 205, 480, 390));
  EXPECT_TRUE(p.qtView()->IsHidden());
  EXPECT_TRUE(p.fitButton()->IsHidden());
  EXPECT_TRUE(p.fullButton()->IsHidden());
}

TEST_F(PlayerTest, HidingControlsMovesTheOthersOneSlot) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  struct Moved {
    View* view;
    double x;
  };
  // Reads the current x of the four controls between the slider and the fit button; the views are
  // kept so that they can be measured again after each change.
  auto snapshot = [&] {
    return std::vector<Moved>{{p.unMuteButton(), p.unMuteButton()->frame().x()},
                              {p.volumeSlider(), p.volumeSlider()->frame().x()},
                              {p.muteButton(), p.muteButton()->frame().x()},
                              {p.timeDisplay(), p.timeDisplay()->frame().x()}};
  };
  const auto before = snapshot();
  const double slider = p.scrollBar()->frame().width();
  p.setFitButtonHidden(true);
  for (const Moved& m : before) EXPECT_EQ(m.view->frame().x(), m.x + 29);
  EXPECT_EQ(p.scrollBar()->frame().width(), slider + 29);
  EXPECT_TRUE(p.fitButton()->IsHidden());
  p.setFitButtonHidden(true);  // already hidden: no second move
  EXPECT_EQ(p.scrollBar()->frame().width(), slider + 29);
  // Showing the button must undo the move exactly, or repeated toggling would creep.
  p.setFitButtonHidden(false);
  for (const Moved& m : before) EXPECT_EQ(m.view->frame().x(), m.x);
  EXPECT_EQ(p.scrollBar()->frame().width(), slider);

  // Despite its name this holds the fit button's x: that button slides into the full screen
  // button's slot even while hidden.
  const double full_x = p.fitButton()->frame().x();
  p.hideFullscreenBtn();
  EXPECT_TRUE(p.fullButton()->IsHidden());
  EXPECT_EQ(p.fitButton()->frame().x(), full_x + 29);
  EXPECT_EQ(p.scrollBar()->frame().width(), slider + 29);
}

// A source takes its range from the movie, a listener from setDuration; both count 15 steps a
// second, so 90 s is 1350 and 10 s is 150.
TEST_F(PlayerTest, SliderCountsFifteenthsOfASecond) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& source = Make(1, &movie);
  EXPECT_EQ(source.scrollBar()->maxValue(), 1350);
  player_->deactive();
  player_.reset();

  delegate_.length = 90;
  QTVideoPlayer& listener = Make(2);
  listener.setDuration(90);
  EXPECT_EQ(listener.scrollBar()->maxValue(), 1350);
  listener.seek(10);
  EXPECT_EQ(listener.scrollBar()->doubleValue(), 150);
}

// A fresh player is made for each duration because the narrowing to the short form happens once in
// a player's life.
TEST_F(PlayerTest, TimeLabelFormatsAndTheHourWideRoomGoesOnce) {
  struct Case {
    float duration;
    const char* text;
  } cases[] = {{3599, "00:00 / 59:59"}, {3600, "00:00:00 / 01:00:00"}, {0, "00:00:00 / 00:00:00"}};
  for (const Case& c : cases) {
    delegate_.length = c.duration;
    QTVideoPlayer& p = Make(2);
    p.updateTime(0);
    EXPECT_EQ(p.timeDisplay()->StringValue(), c.text) << c.duration;
    player_->deactive();
    player_.reset();
  }

  delegate_.length = 3600;
  QTVideoPlayer& p = Make(2);
  const Rect label = p.timeDisplay()->frame();
  const double slider = p.scrollBar()->frame().width();
  p.updateTime(0);
  EXPECT_TRUE(p.hoursTimeMode());
  delegate_.length = 90;
  // The second update must not take another 35 points from the label.
  p.updateTime(0);
  p.updateTime(0);
  EXPECT_FALSE(p.hoursTimeMode());
  EXPECT_EQ(p.timeDisplay()->frame(), Rect(label.x() + 35, label.y(), label.width() - 35, label.height()));
  EXPECT_EQ(p.scrollBar()->frame().width(), slider + 35);
}

TEST_F(PlayerTest, SourceAtRestNearItsEndIsStoppedAndRewound) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  // 0.4 s is left and the movie is at rest, so the next tick rewinds it, tells the delegate once
  // and shows the paused status.
  movie.At(89.6);
  Ticks(1);
  EXPECT_EQ(movie.currentTime().value, 0);
  EXPECT_EQ(delegate_.stops, 1);
  EXPECT_EQ(p.StatusViewType(), 100);

  // Playing, or further than half a second away, it stays.
  movie.At(89.4);
  Ticks(1);
  EXPECT_GT(movie.currentTime().value, 0);
  // Only 0.1 s is left, but a playing movie must be allowed to finish by itself.
  movie.At(89.9);
  movie.play();
  Ticks(1);
  EXPECT_GT(movie.currentTime().value, 0);
}

// Request 5 resolves when it is made: 100 while the movie rests, 1 while it plays. Status 9 is set
// in between so that the second request starts from another state.
TEST_F(PlayerTest, ReadyRequestMapsToPlayingOrPausedAndRepeatsAreIgnored) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  p.setStatusViewType(5);
  EXPECT_EQ(p.StatusViewType(), 100);
  movie.play();
  p.setStatusViewType(9);
  p.setStatusViewType(5);
  EXPECT_EQ(p.StatusViewType(), 1);

  // The same code again leaves the status view alone.
  p.statusView()->setViewType(7);
  p.setStatusViewType(1);
  EXPECT_EQ(p.statusView()->viewType(), 7);
}

// The stored status must remain the failure code and not turn into the paused 100 as a result of
// the pause.
TEST_F(PlayerTest, FailureCodesPauseAPlayingSourceAndStay) {
  for (int32_t code : {4, 6, 7, 8}) {
    TestMovie& movie = NewMovie({640, 360}, 90);
    QTVideoPlayer& p = Make(1, &movie);
    p.onStart(nullptr);
    ASSERT_TRUE(p.isPlaying());
    p.setStatusViewType(code);
    EXPECT_FALSE(p.isPlaying()) << code;
    EXPECT_EQ(p.StatusViewType(), code);
    EXPECT_FALSE(p.startButton()->IsEnabled()) << code;
    EXPECT_TRUE(p.controlbarView()->IsHidden()) << code;
    player_->deactive();
    player_.reset();
  }
}

// Type 1 is a source and type 2 a listener. Status 100 permits a bar, so the outcome depends on
// type and role alone; both the rule and the visible state are checked.
TEST_F(PlayerTest, ControlBarOnlyForThePresentersSourceAndTheAttendeesListener) {
  struct Case {
    int32_t type;
    bool presenter, bar;
  } cases[] = {{1, true, true}, {1, false, false}, {2, true, false}, {2, false, true}};
  for (const Case& c : cases) {
    delegate_.presenter = c.presenter;
    TestMovie& movie = NewMovie({640, 360}, 90);
    QTVideoPlayer& p = Make(c.type, c.type == 1 ? &movie : nullptr);
    p.setStatusViewType(100);
    EXPECT_EQ(p.canShowControlbar(), c.bar) << c.type << c.presenter;
    EXPECT_EQ(!p.controlbarView()->IsHidden(), c.bar) << c.type << c.presenter;
    player_->deactive();
    player_.reset();
  }
}

// The counter runs on across statuses, so each step compares the difference. Request 5 is not in
// the list because it would be stored as 1 or 100.
TEST_F(PlayerTest, OnlyASourceInPlayingOrReadyStatusesForwardsPictures) {
  const uint8_t pixel[4] = {};
  for (int32_t type : {1, 2}) {
    TestMovie& movie = NewMovie({640, 360}, 90);
    QTVideoPlayer& p = Make(type, type == 1 ? &movie : nullptr);
    for (int32_t code : {0, 1, 2, 3, 4, 6, 7, 8, 9, 100, 101, 102, 103, 200, 201, 202, 203, 204, 205, 206}) {
      p.setStatusViewType(code);
      const int before = delegate_.pictures;
      p.newImageArrive_imageWidth_imageHeight_timestamp(pixel, 1, 1, 0);
      const bool expected = type == 1 && (code == 1 || code == 3 || code == 100);
      EXPECT_EQ(delegate_.pictures - before, expected ? 1 : 0) << type << " " << code;
    }
    player_->deactive();
    player_.reset();
  }
}

// A source reports its new volume to the delegate once. A refused start leaves the movie at rest
// and raises a flag, which the next permitted start clears.
TEST_F(PlayerTest, VolumeAndRefusedPlay) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  p.onChangeVolume(40);
  EXPECT_EQ(p.volumeSlider()->doubleValue(), 40);
  EXPECT_EQ(delegate_.volumes, std::vector<int32_t>{40});

  delegate_.allow_play = false;
  p.onStart(p.startButton());
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(p.notAllowPlayStaus());
  EXPECT_TRUE(Logged("user not allow to play!"));
  delegate_.allow_play = true;
  p.onStart(p.startButton());
  EXPECT_TRUE(p.isPlaying());
  EXPECT_FALSE(p.notAllowPlayStaus());

  // A listener's volume is its delegate's.
  player_->deactive();
  player_.reset();
  delegate_.volumes.clear();
  // Type 2 has no movie of its own here, and its volume change must not be reported back through
  // the delegate.
  QTVideoPlayer& listener = Make(2);
  listener.onChangeVolume(40);
  EXPECT_TRUE(delegate_.volumes.empty());
}

// The pop-up volume panel's slider (0 at its foot, 255 at its top) sets
// the movie's volume on the player's scale of 0 to 100 when the mouse goes
// up; a volume shown on the panel comes back as it was.
TEST_F(PlayerTest, TheVolumePanelsSliderSetsTheMoviesVolume) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  AVMovieVolume volume;
  volume.SetAVMoviePlayer(&p);
  ASSERT_EQ(volume.panel()->size().width, 22);
  ASSERT_EQ(volume.panel()->size().height, 90);
  // Sends a full press and release at one height. Here y grows downwards, so half a knob is the
  // top of the slider and 90 less half a knob its foot.
  auto click = [&](double y) {
    platform::ui::MouseEvent e;
    e.location = {11, y};
    e.type = platform::ui::MouseEvent::Type::kDown;
    volume.panel()->DispatchMouseEvent(e);
    e.type = platform::ui::MouseEvent::Type::kUp;
    volume.panel()->DispatchMouseEvent(e);
  };
  const double knob = platform::ui::Slider::kKnobSide;
  click(knob / 2);  // the top
  EXPECT_EQ(p.volume(), 100);
  click(45);  // the middle: 127.5 of 255
  EXPECT_EQ(p.volume(), 50);
  click(90 - knob / 2);  // the foot
  EXPECT_EQ(p.volume(), 0);
  // One entry per click shows that the press alone reports nothing.
  EXPECT_EQ(delegate_.volumes, (std::vector<int32_t>{100, 50, 0}));
  volume.SetVolumeValue(40);
  // 40 of 100 is 102 of 255. Converting back gives exactly 40, so opening the panel does not shift
  // the volume.
  EXPECT_EQ(volume.volumeSlider()->value(), 102);
  volume.changeVolume();
  EXPECT_EQ(p.volume(), 40);
  // Without a player the panel changes nothing.
  volume.SetAVMoviePlayer(nullptr);
  click(knob / 2);
  EXPECT_EQ(p.volume(), 40);
}

// The drag asks for 30 s (slider 450) while 20 s are imported, so the movie stops short. The
// player notices the difference, returns to 5 s and puts the slider back at 75.
TEST_F(PlayerTest, SeekThatDoesNotTakeRestoresTheOldTime) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  movie.imported_ = 20;
  QTVideoPlayer& p = Make(1, &movie);
  movie.At(5);
  p.scrollBar()->setDoubleValue(30 * 15);
  p.onChangeProgress();
  EXPECT_EQ(movie.currentTime().value, 5 * 600);
  EXPECT_EQ(p.scrollBar()->doubleValue(), 75);
  EXPECT_TRUE(Logged("- (IBAction)onChangeProgress:(id)sender, Current movie importing, drag failed"));

  // 12 s lies inside the imported part, so this drag is kept.
  p.scrollBar()->setDoubleValue(12 * 15);
  p.onChangeProgress();
  EXPECT_EQ(movie.currentTime().value, 12 * 600);
}

// The mismatch is looked for about a second after the drag ends: nothing has changed at 0.9 s, and
// by 1.1 s the movie is stopped and rewound.
TEST_F(PlayerTest, PlayingMovieBehindAPausedButtonIsStoppedAfterADrag) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  movie.At(30);
  p.trackingStart();
  movie.play();  // the button still offers "Play"
  p.trackingEnd();
  Advance(0.9);
  EXPECT_TRUE(p.isPlaying());
  Advance(0.2);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(movie.currentTime().value, 0);
  EXPECT_TRUE(Logged("warring, movie is playing but ui is paused"));
}

// In embed mode the request only sets a flag. No full screen state or bar window may appear, even
// after the delay that a normal entry needs.
TEST_F(PlayerTest, EmbeddedFullScreenRequestIsOnlyRemembered) {
  delegate_.embed = true;
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  p.setFullscreen(true);
  Advance(0.1);
  EXPECT_FALSE(p.isFullscreen());
  EXPECT_TRUE(p.fullScreenEmbedMode());
  EXPECT_EQ(p.controlbarWindow(), nullptr);
}

// Entry happens on a short timer, so the state is still unchanged right after the call. The bar
// view is moved into a window of its own, as wide as the screen and 30 high, and on leaving it
// must return to the same parent, frame and visibility.
TEST_F(PlayerTest, FullScreenMovesTheBarAndLeavingRestoresIt) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  p.setStatusViewType(100);
  Advance(0.2);
  ASSERT_FALSE(p.controlbarView()->IsHidden());
  // Taken before the move, since the bar is stretched to the screen's width in between.
  const Rect bar = p.controlbarView()->frame();

  p.setFullscreen(true);
  EXPECT_FALSE(p.isFullscreen());  // after 0.01 s
  Advance(0.05);
  ASSERT_TRUE(p.isFullscreen());
  ASSERT_NE(p.controlbarWindow(), nullptr);
  EXPECT_EQ(p.controlbarView()->superview(), &p.controlbarWindow()->content_view());
  EXPECT_EQ(p.controlbarWindow()->size(), Size(platform::ui::Screen::MainFrame().width(), 30));
  EXPECT_TRUE(p.fitButton()->IsHidden());
  EXPECT_EQ(p.containerView()->beginColor(), platform::gfx::Color::Black());
  EXPECT_EQ(p.fullButton()->toolTip(), "Exit full screen");

  p.setFullscreen(false);
  Advance(0.2);
  EXPECT_FALSE(p.isFullscreen());
  EXPECT_EQ(p.controlbarWindow(), nullptr);
  EXPECT_EQ(p.controlbarView()->superview(), p.qtContainerView());
  EXPECT_EQ(p.controlbarView()->frame(), bar);
  EXPECT_FALSE(p.controlbarView()->IsHidden());
  EXPECT_FALSE(p.fitButton()->IsHidden());
  const double grey = 250.0 / 255.0;
  EXPECT_EQ(p.containerView()->beginColor(), (platform::gfx::Color{grey, grey, grey, 1}));
  EXPECT_EQ(p.fullButton()->toolTip(), "View full screen");
}

// Hiding fades the bar window out and then detaches it from its parent. Alpha, visibility and
// parent are checked together because showing it again has to restore all three.
TEST_F(PlayerTest, RestingMouseHidesTheFullScreenBarAndTheCursorUntilItMoves) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  p.setStatusViewType(100);
  p.setFullscreen(true);
  Advance(0.05);
  ASSERT_TRUE(p.isFullscreen());
  // The movie is playing before the mouse is reported at rest.
  p.onStart(p.startButton());
  Advance(0.3);
  Window* bar = p.controlbarWindow();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->IsVisible());
  ASSERT_EQ(bar->parent_window(), window_.get());

  moviekit::PostViewNotification(p.renderContainerView(), AVOpenGLViewMouseStayNotification);
  EXPECT_TRUE(p.fading());
  Advance(0.3);
  EXPECT_FALSE(bar->IsVisible());
  EXPECT_EQ(bar->parent_window(), nullptr);
  EXPECT_EQ(bar->alpha_value(), 0);
  EXPECT_TRUE(platform::ui::IsCursorHidden());
  // A hide request with the bar already gone does nothing.
  p.setControlbarHidden(true);
  EXPECT_FALSE(p.fading());

  moviekit::PostViewNotification(p.renderContainerView(), AVOpenGLViewMouseMoveNotification);
  // The cursor returns at once, while the bar needs the length of its fade.
  EXPECT_FALSE(platform::ui::IsCursorHidden());
  Advance(0.3);
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(bar->alpha_value(), 1);
  EXPECT_EQ(bar->parent_window(), window_.get());
}

// Two entries are requested before the timer runs; one leave must cancel them both, or the player
// would enter full screen afterwards.
TEST_F(PlayerTest, LeavingFullScreenCancelsAPendingEntry) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  p.setFullscreen(true);
  p.setFullscreen(true);
  p.setFullscreen(false);
  Advance(0.1);
  EXPECT_FALSE(p.isFullscreen());
  EXPECT_EQ(p.controlbarWindow(), nullptr);
}

// The tick notices that the window is hidden and moves the movie view to a background window. That
// window counts as visible but has alpha 0, so nothing is seen on screen.
TEST_F(PlayerTest, HiddenWindowParksTheMovieViewAndShowingBringsItBack) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  View* place = p.qtView()->superview();
  ASSERT_EQ(place, p.renderContainerView());

  window_->Hide();
  Ticks(1);
  ASSERT_TRUE(p.usingBackgroundWin());
  ASSERT_NE(p.backgroundWindow(), nullptr);
  EXPECT_EQ(p.qtView()->superview(), &p.backgroundWindow()->content_view());
  EXPECT_TRUE(p.backgroundWindow()->IsVisible());
  EXPECT_EQ(p.backgroundWindow()->alpha_value(), 0);

  window_->Show();
  Ticks(1);
  EXPECT_FALSE(p.usingBackgroundWin());
  EXPECT_EQ(p.qtView()->superview(), place);
  // Over the listener's pictures and under the overlay again, filling its
  // place.
  const std::vector<View*> order{p.renderView(), p.qtView(), p.shadowView()};
  EXPECT_EQ(place->subviews(), order);
  EXPECT_EQ(p.qtView()->frame(), place->bounds());
}

// A player made again for a listener whose stream shows (status 1, set
// before the activation, as the stream object does when a jump draws its
// page anew) never brings the shadow window up over the pictures: its
// undrawn area would cover the box until the next tick took it down.
// Where the status is to be seen, the window comes up as before.
TEST_F(PlayerTest, AListenersStreamOnShowBringsNoShadowWindowUpWhenMadeAgain) {
  struct Case {
    int32_t status;  // set before the activation; 0 none
    bool presenter;
    bool shadow_shown;
  } cases[] = {{1, false, false}, {1, true, false}, {0, false, true}, {2, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("status " + std::to_string(c.status) + (c.presenter ? ", presenter" : ""));
    delegate_.presenter = c.presenter;
    player_ = QTVideoPlayer::newInstance();
    player_->setPlayerType(2);
    player_->setDelegate(&delegate_);
    player_->attachToSuperView(host_);
    // Set before active(), so the activation itself already has to take the status into account.
    if (c.status != 0) player_->setStatusViewType(c.status);
    player_->active();
    // Read before any tick, since the timer could otherwise hide a window that came up for a
    // moment.
    EXPECT_EQ(!player_->shadowView()->IsHidden(), c.shadow_shown);
    // The timer agrees.
    Ticks(1);
    EXPECT_EQ(!player_->shadowView()->IsHidden(), c.shadow_shown);
    player_->deactive();
    player_->willDie();
    player_->setDelegate(nullptr);
    player_.reset();
  }
}

TEST_F(PlayerTest, EmbeddedBarWindowIsAtLeastItsMinimumAndStaysInside) {
  delegate_.embed = true;
  // A page view clipping the object: only 200 x 20 of it shows.
  View* page = Add<View>(Rect(50, 50, 300, 100));
  // The object starts 80 up in a page 100 high, so 20 of its 60 points show.
  View* object = page->AddSubview(std::make_unique<View>(Rect(0, 80, 200, 60)));
  // The mouse over the visible part keeps the bar up.
  const Rect w = window_->screen_frame();
  // In window coordinates the visible part spans x 50 to 250 and y 130 to 150, so (100, 140) lies
  // on it.
  platform::ui::Screen::SetPointerLocation({w.x() + 100, w.y() + 140});
  TestMovie& movie = NewMovie({640, 360}, 90);
  // Built by hand because Make attaches to host_, and this player has to sit in the clipped
  // object.
  player_ = QTVideoPlayer::newInstance();
  player_->setPlayerType(1);
  player_->setDelegate(&delegate_);
  player_->setMovie(&movie);
  player_->attachToSuperView(object);
  player_->active();
  player_->setStatusViewType(100);
  EXPECT_EQ(player_->containerView()->frame(), Rect(0, 0, 200, 60));

  player_->showEmbedControlbar(true);
  Window* bar = player_->embedCtrlbarWindow();
  ASSERT_NE(bar, nullptr);
  Advance(0.3);
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(bar->alpha_value(), 1);
  EXPECT_EQ(bar->parent_window(), window_.get());
  const Rect f = bar->screen_frame();
  // The minimum is wider than the 200 points visible. Centred, the bar would begin 26 points left
  // of the page, so the edge checks below test a real correction.
  EXPECT_EQ(f.size, Size(252, 32));
  const Rect page_on_screen = page->frame().Offset(window_->screen_frame().x(), window_->screen_frame().y());
  EXPECT_GE(f.x(), page_on_screen.x());
  EXPECT_LE(f.max_x(), page_on_screen.max_x());
  EXPECT_EQ(player_->controlbarView()->superview(), &bar->content_view());
  // The embedded bar keeps the start button, the slider and the volume.
  EXPECT_TRUE(player_->fitButton()->IsHidden());
  EXPECT_TRUE(player_->fullButton()->IsHidden());
  EXPECT_TRUE(player_->timeDisplay()->IsHidden());

  // The pointer has to be off the picture first, since a pointer over it keeps the bar up.
  platform::ui::Screen::SetPointerLocation({w.x() + 500, w.y() + 500});
  player_->showEmbedControlbar(false);
  Advance(0.3);
  EXPECT_FALSE(bar->IsVisible());
  EXPECT_EQ(bar->parent_window(), nullptr);
}

TEST_F(PlayerTest, LeavingTheEmbeddedBarHidesItOnlyWhenTheMouseLeftThePicture) {
  delegate_.embed = true;
  const Rect w = window_->screen_frame();
  platform::ui::Screen::SetPointerLocation({w.x() + 300, w.y() + 300});
  TestMovie& movie = NewMovie({640, 360}, 90);
  // The picture now covers 100 to 500 across and 100 to 400 up, so (300, 300) is on it and (700,
  // 700) is not.
  host_->SetFrame(Rect(100, 100, 400, 300));
  QTVideoPlayer& p = Make(1, &movie);
  p.setStatusViewType(100);
  p.showEmbedControlbar(true);
  Advance(0.3);
  Window* bar = p.embedCtrlbarWindow();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->IsVisible());

  // Posts the notice that the mouse left the bar, with the pointer's screen position as text. The
  // player decides from that position whether the bar goes.
  auto left_bar = [&](double x, double y) {
    char text[64];
    platform::Notification n;
    n.name = AVActionForEmbedPlayerNotification;
    n.object = p.controlbarView();
    n.values[AVShouldShowControlBar] = false;
    n.values[AVEmbedMouseLocation] = std::string(moviekit::PointText(w.x() + x, w.y() + y, text));
    n.values[AVViewID] = std::string("AVMovUIControl");
    platform::NotificationCenter::Default().Post(n);
  };
  left_bar(300, 300);  // still over the picture
  Advance(0.3);
  // Other players' bars are told to hide on each notice, whether or not this bar stays.
  EXPECT_EQ(delegate_.others_hidden, 1);
  EXPECT_TRUE(bar->IsVisible());
  left_bar(700, 700);
  Advance(0.3);
  EXPECT_EQ(delegate_.others_hidden, 2);
  EXPECT_FALSE(bar->IsVisible());
}

// Status 100 would normally show the bar, but recorded mode overrides it. Without the bar's 30
// points the box is 480 high and starts at (800 - 480) / 2 = 160.
TEST_F(PlayerTest, RecordedPlaybackHasNoControlBar) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  p.setQVXMode(true);
  p.setStatusViewType(100);
  Advance(0.2);
  EXPECT_TRUE(p.controlbarView()->IsHidden());
  // The box has no room for a bar.
  EXPECT_EQ(p.qtContainerView()->frame(), Rect(180, 160, 640, 480));
}

// The delegate's time stays at 3 s, so a tick has nothing new to show. Any setter that marks its
// view dirty without a real change would make the window redraw 15 times a second and fail here.
TEST_F(PlayerTest, QuietTickDrawsNothing) {
  delegate_.length = 90;
  delegate_.now = 3;
  QTVideoPlayer& p = Make(2);
  p.setStatusViewType(100);
  // Lets start-up timers and fades finish, so that the pending drawing can be flushed before
  // measuring.
  Advance(2);
  window_->DisplayIfNeeded();
  ASSERT_FALSE(window_->NeedsDisplay());
  std::vector<Rect> frames;
  for (View* v : p.qtContainerView()->subviews()) frames.push_back(v->frame());
  Ticks(1);
  EXPECT_FALSE(window_->NeedsDisplay());
  std::vector<Rect> after;
  for (View* v : p.qtContainerView()->subviews()) after.push_back(v->frame());
  EXPECT_EQ(frames, after);
  platform::gfx::RecordingContext rec;
  window_->DisplayInto(rec, window_->dirty_rect());
  EXPECT_TRUE(rec.ops().empty());
}

// Counts the player's calls and claims that every repeated delivery succeeded.
class TestProvider : public AVVideoDataSource {
 public:
  void active() override { ++actives; }
  void deactive() override { ++deactives; }
  bool deliverLatestImageAgain() override {
    ++redeliveries;
    return true;
  }
  int actives = 0, deactives = 0, redeliveries = 0;
};

// Deactivating pauses the movie at once, but the last picture is asked for only after a delay
// between 0.04 and 0.06 s, and only one time.
TEST_F(PlayerTest, DeactivatingAPlayingSourcePausesThenAsksForTheLastPicture) {
  TestMovie& movie = NewMovie({640, 360}, 90);
  TestProvider provider;
  player_ = QTVideoPlayer::newInstance();
  player_->setDelegate(&delegate_);
  // The provider is attached before activation, so that active() reaches it.
  player_->setQTVideoDataProvider(&provider);
  player_->setMovie(&movie);
  player_->attachToSuperView(host_);
  player_->active();
  EXPECT_EQ(provider.actives, 1);
  player_->onStart(nullptr);
  ASSERT_TRUE(player_->isPlaying());

  player_->deactive();
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_TRUE(player_->pausedByUser());
  EXPECT_EQ(provider.deactives, 1);
  EXPECT_EQ(provider.redeliveries, 0);
  Advance(0.04);
  EXPECT_EQ(provider.redeliveries, 0);
  Advance(0.02);
  EXPECT_EQ(provider.redeliveries, 1);
  // Inactive: no ticks, so no further requests.
  Advance(1);
  EXPECT_EQ(provider.redeliveries, 1);
  // The provider is local to this test, while TearDown still deactivates the player later; it must
  // be detached before it goes out of scope.
  player_->setQTVideoDataProvider(nullptr);
}

// The instance count follows construction and destruction. The tick count starts at 100 for a
// source and drops by one a tick, so ten ticks leave 90, and it is 0 once the player is gone.
TEST_F(PlayerTest, CountersAndCrashSection) {
  EXPECT_EQ(gInstanceCount, 0);
  TestMovie& movie = NewMovie({640, 360}, 90);
  QTVideoPlayer& p = Make(1, &movie);
  EXPECT_EQ(gInstanceCount, 1);
  EXPECT_EQ(g_myTickCountForSVSCrash, 100);
  Ticks(10);
  EXPECT_EQ(g_myTickCountForSVSCrash, 90);
  (void)p;
  player_->deactive();
  player_.reset();
  EXPECT_EQ(gInstanceCount, 0);
  EXPECT_EQ(g_myTickCountForSVSCrash, 0);
  // A listener leaves the section at once.
  Make(2);
  EXPECT_EQ(g_myTickCountForSVSCrash, 0);
}

}  // namespace

/*
 * Drives the movie player with a fake movie and a clock moved by hand, and checks its layout,
 * state changes, reports and texts. In the fixture's tests, Open creates a player with a recording
 * sink inside a plain host view, and the attach asks the factory for the fake movie. Tests then
 * request scenes or seeks and compare three places: the sink's log, the movie's rate and time, and
 * the container's labels. A scene requested before the attach is kept as pending, so the order of
 * the two matters. The last tests create the whole object instead and reach the player through it.
 */
#include "embedded/inlayplayer/movie/moov_ctrl_view.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "embedded/inlayplayer/inlay_player_app.h"
#include "embedded/inlayplayer/movie/pd_movie_container_view.h"
#include "embedded/inlayplayer/movie/pd_movie_control.h"
#include "embedded/inlayplayer/tests/fake_container.h"
#include "embedded/inlayplayer/tests/fake_movie.h"
#include "embedded/inlayplayer/tests/quiet_notify_sink.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"

using inlay_testing::FakeMovie;

namespace {

// Writes down what the player reports.
class Sink : public inlay_testing::QuietNotifySink {
 public:
  // Entries are exact strings with the old value first, such as "pos 0>7000", so a test can look
  // up one report without regard to the others.
  void OnStateChange(CPlayerBase*, VIDEO_STATUS o, VIDEO_STATUS n) override {
    log.push_back("state " + std::to_string(o) + ">" + std::to_string(n));
  }
  void OnPositionEndChange(CPlayerBase*, CVideoPos& e) override { log.push_back("end " + std::to_string(e.m_nValue)); }
  void OnPositionChange(CPlayerBase*, CVideoPos& p, CVideoPos& c) override {
    log.push_back("pos " + std::to_string(p.m_nValue) + ">" + std::to_string(c.m_nValue));
  }
  void OnMute(bool playing) override { log.push_back(playing ? "mute" : "unmute"); }
  void OnOpenOK(VIDEO_STATUS s) override { log.push_back("openok " + std::to_string(s)); }
  void OnIdle() override { ++idles; }
  bool Has(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
  std::vector<std::string> log;
  int idles = 0;
};

Rect MacRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Rect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  return r;
}

// `seconds` and `size` are read when the factory runs, so a test sets them before the attach.
// `movie` points to an object the player owns: it must not be used after player.reset(). The run
// loop is given a plain pointer to the clock, so TearDown takes it away before the clock dies with
// the fixture.
class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock);
    platform::media::Movie::SetFactoryForTesting([this](const std::string&) {
      auto m = std::make_unique<FakeMovie>(seconds, size);
      movie = m.get();
      return m;
    });
  }
  void TearDown() override {
    player.reset();
    platform::media::Movie::SetFactoryForTesting(nullptr);
    platform::RunLoop::Current().SetClock(nullptr);
  }
  // The sink is set before the view is initialised, so it can hear reports from the start. No
  // movie is attached yet, which lets a test ask for a scene first.
  void Open(int16_t w = 600, int16_t h = 400) {
    player = std::make_unique<CMoovCtrlView>();
    player->SetIPlayerNotifySink(&sink);
    player->initWithFrame(&host, MacRect(0, 0, w, h));
  }
  CPDMovieContainerView& Container() { return *player->ContainerView(); }

  platform::ManualClock clock;
  platform::ui::View host{platform::gfx::Rect(0, 0, 1000, 800)};
  Sink sink;
  std::unique_ptr<CMoovCtrlView> player;
  FakeMovie* movie = nullptr;
  double seconds = 60;
  platform::gfx::Size size{320, 240};
};

TEST_F(MoviePlayerTest, MovieViewFitsTheContainer) {
  struct Case {
    platform::gfx::Size natural;
    platform::gfx::Size view;
  };
  const Case cases[] = {
      {{320, 240}, {350, 240}},   // at least 350 wide, no scaling: it fits 600 × 366
      {{1280, 720}, {600, 337}},  // wider than the area
      {{200, 100}, {350, 220}},
      {{600, 800}, {274, 366}},   // taller than the area
  };
  for (const Case& c : cases) {
    size = c.natural;
    Open();
    ASSERT_TRUE(player->AttachMovieFromFileURL("file:///media/clip.mov"));
    player->LayoutToFitMovie();  // as the object does after the attach
    EXPECT_EQ(Container().MovieView()->frame().size, c.view) << c.natural.width << "x" << c.natural.height;
    player.reset();
  }
}

TEST_F(MoviePlayerTest, ControlStripGeometry) {
  size = {200, 100};
  Open(260, 300);
  ASSERT_TRUE(player->AttachMovieFromFileURL("file:///media/clip.mov"));
  player->LayoutToFitMovie();
  // The movie view is narrower than 300 (it shrank to the 260 width): the
  // group keeps 300 points, centred.
  const auto mv = Container().MovieView()->frame();
  ASSERT_LT(mv.width(), 300);
  // The group may stick out of the container: 300 points centred in 260 start at -20. The buttons'
  // frames are relative to the group, so the stop button at 210 lies at 190 in the container.
  const auto group = Container().ControlGroup()->frame();
  EXPECT_EQ(group.width(), 300);
  EXPECT_EQ(group.x(), (260 - 300) / 2);
  EXPECT_EQ(Container().Slider()->frame().width(), 146);
  EXPECT_EQ(Container().AttendeeButton()->frame().x(), 282);
  EXPECT_EQ(Container().StopButton()->frame().x(), 210);
  // The movie and the group below it are centred together.
  EXPECT_EQ(mv.y() + mv.height(), group.y());
}

// In a container narrower than the group (a small window's page) the
// state and the time stand inside what the container shows: the time
// whole, the state whole or cut with an ellipsis, never its start cut off
// ("back 00:00:00"). In a wide one they are where they always were.
TEST_F(MoviePlayerTest, TheStripsTextsStayInsideANarrowContainer) {
  size = {200, 100};
  for (const int width : {180, 227, 244, 245, 260, 299, 300, 600}) {
    SCOPED_TRACE("container " + std::to_string(width) + " wide");
    Open(int16_t(width), 300);
    ASSERT_TRUE(player->AttachMovieFromFileURL("file:///media/clip.mov"));
    player->LayoutToFitMovie();
    player->m_nCurrentRole = 2;
    player->UpdateMovieStatus();
    ASSERT_EQ(Container().PlayState(), "Waiting for Playback");
    // Label frames are relative to the group too. At a width of 180 the group starts at (180 -
    // 300) / 2 = -60, so a label has to begin at 60 or more to be visible.
    const double group_x = Container().ControlGroup()->frame().x();
    auto& measurer = platform::gfx::TextMeasurer::Current();
    for (platform::ui::Label* label : {Container().PlayStateText(), Container().TimeTextField()}) {
      const platform::gfx::Rect f = label->frame();
      EXPECT_GE(group_x + f.x(), 0) << label->StringValue();
      EXPECT_LE(group_x + f.max_x(), width) << label->StringValue();
      // Drawn from 3 points in, inside the label.
      EXPECT_LE(measurer.Width(label->StringValue(), label->font()) + 3, f.width()) << label->StringValue();
    }
    EXPECT_EQ(Container().TimeTextField()->StringValue(), " 00:00:00  / 00:01:00");
    const std::string shown = Container().PlayStateText()->StringValue();
    if (shown != "Waiting for Playback") {
      // The ellipsis takes three bytes in UTF-8, so three bytes are cut off before the rest is
      // compared as a prefix. A size of four leaves at least one letter in front of it.
      ASSERT_GE(shown.size(), 4u);
      EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
      EXPECT_EQ(std::string("Waiting for Playback").rfind(shown.substr(0, shown.size() - 3), 0), 0u) << shown;
      EXPECT_LT(width, 300) << "cut only where the group is cut";
    }
    if (width >= 300) {
      EXPECT_EQ(Container().PlayStateText()->frame().x(), 0);
      EXPECT_EQ(Container().TimeTextField()->frame().max_x(), Container().ControlGroup()->frame().width() - 2);
    }
    player.reset();
  }
}

TEST_F(MoviePlayerTest, PlayAskedBeforeTheFileIsReportedButTheAttachEndsStopped) {
  Open();
  // Without a movie, scene 4 is kept as pending and later handed to OnOpenOK, yet the movie itself
  // stays at rate 0 and time 0. The end is reported in milliseconds, so 60 seconds give 60000.
  player->SetScene(4, nullptr);
  EXPECT_EQ(player->PendingStatus(), 4);
  ASSERT_TRUE(player->AttachMovieFromFileURL("file:///media/clip.mov"));
  EXPECT_TRUE(sink.Has("openok 4"));
  EXPECT_TRUE(sink.Has("end 60000"));
  EXPECT_EQ(movie->rate(), 0);
  EXPECT_EQ(movie->now_, 0);
  EXPECT_EQ(player->MovieControl()->State(), VIDEO_STATUS_STOPPED);
  EXPECT_EQ(Container().TimeText(), " 00:00:00  / 00:01:00");
}

// A seek without a movie becomes a state to reach later: a place such as 5000 means paused (3),
// while 0 and the null position -1 mean stopped (2). The position is kept as given, -1 included.
TEST_F(MoviePlayerTest, PendingSeeks) {
  struct Case {
    int32_t seek;
    int32_t status;
  };
  for (const Case& c : {Case{0, 2}, Case{5000, 3}, Case{-1, 2}}) {
    Open();
    const CVideoPos pos(c.seek);
    player->SetScene(6, &pos);
    EXPECT_EQ(player->PendingStatus(), c.status) << c.seek;
    EXPECT_EQ(player->PendingPosition().m_nValue, c.seek == -1 ? -1 : c.seek) << c.seek;
    player.reset();
  }
}

// Positions are milliseconds, while the movie counts 600 units a second: 7000 becomes 7 * 600 =
// 4200. The log is emptied before each step, so a match can only come from that step. At the end,
// a seek to -1 neither moves the movie nor reports anything.
TEST_F(MoviePlayerTest, PausingAtANewPlaceReportsItPlayingDoesNot) {
  Open();
  ASSERT_TRUE(player->AttachMovieFromFileURL("file:///media/clip.mov"));
  sink.log.clear();
  const CVideoPos at(7000);
  player->SetScene(3, &at);
  EXPECT_TRUE(sink.Has("pos 0>7000"));
  EXPECT_TRUE(sink.Has("unmute"));
  EXPECT_EQ(movie->now_, 7 * 600);
  sink.log.clear();
  const CVideoPos later(9000);
  player->SetScene(4, &later);
  EXPECT_FALSE(sink.Has("pos 7000>9000"));
  EXPECT_TRUE(sink.Has("mute"));
  EXPECT_EQ(movie->rate(), 1);
  EXPECT_EQ(movie->now_, 9 * 600);
  sink.log.clear();
  const CVideoPos none(-1);
  player->Seek(none);
  EXPECT_TRUE(sink.log.empty());
  EXPECT_EQ(movie->now_, 9 * 600);
}

TEST_F(MoviePlayerTest, LongMovieShowsItsDurationRightAfterTheAttach) {
  seconds = 25 * 60;
  Open();
  ASSERT_TRUE(player->AttachMovieFromFileURL("file:///media/long.mov"));
  // The attach itself fills in the duration and the slider's range, with no timer tick in between.
  // The slider counts seconds, 25 * 60 = 1500.
  EXPECT_EQ(Container().TimeText(), " 00:00:00  / 00:25:00");
  EXPECT_EQ(Container().SliderMax(), 1500);
}

TEST_F(MoviePlayerTest, TimerStopsAtTheEnd) {
  struct Case {
    double seconds;
    double played;  // when the tick comes
    bool stops;
  };
  const Case cases[] = {
      {3, 2.5, false},
      {3, 3, true},
      // Under a second: whole seconds are 0 = 0 from the start; it stops
      // only at its real end.
      {0.6, 0.3, false},
      {0.6, 0.6, true},
  };
  for (const Case& c : cases) {
    seconds = c.seconds;
    Open();
    ASSERT_TRUE(player->AttachMovieFromFileURL("file:///media/clip.mov"));
    player->SetScene(4, nullptr);
    // The fake movie is moved by hand, apart from the loop's clock, so the one tick within the
    // next 500 ms sees exactly this time. At 2.5 of 3 seconds the whole seconds are 2 and 3, and
    // the movie goes on.
    movie->AdvanceSeconds(c.played);
    const int idles = sink.idles;
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(500));
    EXPECT_EQ(movie->rate() == 0, c.stops) << c.seconds << " at " << c.played;
    EXPECT_EQ(sink.idles, idles + 1);
    EXPECT_EQ(player->GetUIStopFlag(), c.stops);
    player.reset();
  }
}

TEST_F(MoviePlayerTest, ControlsByRole) {
  struct Case {
    unsigned long role;
    bool before, after;
  };
  // Role 1 switches both controls on, 3 and 4 switch them off, and 0 leaves them as they were,
  // which takes two cases to show: one starting on, one starting off.
  for (const Case& c : {Case{3, true, false}, Case{1, false, true}, Case{0, true, true}, Case{0, false, false},
                        Case{4, true, false}}) {
    Open();
    Container().SetControllerActivate(c.before);
    Container().SetAttendeeStatisticsCtl(c.before);
    player->CheckPanelControl(c.role, VIDEO_STATUS_NONE);
    EXPECT_EQ(Container().ControllerActivate(), c.after) << c.role;
    EXPECT_EQ(Container().AttendeeStatisticsCtl(), c.after) << c.role;
    EXPECT_EQ(player->m_nCurrentRole, c.role);
    player.reset();
  }
}

TEST_F(MoviePlayerTest, PresenterAndAttendeeTexts) {
  Open();
  ASSERT_TRUE(player->AttachMovieFromFileURL("file:///media/clip.mov"));
  player->m_nCurrentRole = 1;
  struct Case {
    uint32_t done, others;
    const char* text;
  };
  // The plural follows the number done, not the number of others: 1/3 takes "attendee", 2/3 takes
  // "attendees".
  for (const Case& c : {Case{1, 3, "1/3 attendee done"}, Case{2, 3, "2/3 attendees done"}, Case{0, 0, "0/0 attendee done"}}) {
    tagStatisticStatus s;
    s.nHandled = c.done;
    s.nOtherUsers = c.others;
    player->SetStatisticStatus(s);
    player->UpdateMovieStatus();
    EXPECT_EQ(Container().PlayState(), c.text);
  }
  player->m_nCurrentRole = 2;
  player->UpdateMovieStatus();
  EXPECT_EQ(Container().PlayState(), "Waiting for Playback");
  // A scene change refreshes the text by itself, without a call to UpdateMovieStatus.
  player->SetScene(4, nullptr);
  EXPECT_EQ(Container().PlayState(), "Playing");
}

TEST_F(MoviePlayerTest, PropertyTexts) {
  Open();
  ASSERT_TRUE(player->AttachMovieFromFileURL("file:///media/clip.mov"));
  // The title ends before the last dot. The order of the calls matters: "nodot" stores an empty
  // title, and the null call after it returns that one.
  EXPECT_STREQ(player->GetMovieFileTitle(L"my.clip.final.mov"), L"my.clip.final");
  EXPECT_STREQ(player->GetMovieFileTitle(L"nodot"), L"");
  EXPECT_STREQ(player->GetMovieFileTitle(nullptr), L"");  // the cached text
  EXPECT_STREQ(player->GetMovieFileFormat(L".mov"), L"mov");
  EXPECT_STREQ(player->GetMovieFileFormat(L""), L"mov");
  EXPECT_STREQ(player->GetMovieFileLocal(L"/media/"), L"/media/");
  EXPECT_STREQ(player->GetMovieFileDuration(), L"1 minute0 second");
  EXPECT_STREQ(player->GetMovieFileSize(L"/nonexistent/x.mov"), L"unknown");
  EXPECT_EQ(player->GetMoviePath(), "/media/clip.mov");
}

// A failed open is no error to the caller: the attach still returns true and reports the pending
// scene, with an end of 0. This factory replaces the fixture's, so `movie` stays null and can't be
// used here.
TEST_F(MoviePlayerTest, UnopenableFileLeavesANullMovie) {
  platform::media::Movie::SetFactoryForTesting([](const std::string&) { return nullptr; });
  Open();
  player->SetScene(4, nullptr);
  EXPECT_TRUE(player->AttachMovieFromFileURL("file:///media/broken.mov"));
  EXPECT_TRUE(sink.Has("openok 4"));
  EXPECT_TRUE(sink.Has("end 0"));
  EXPECT_FALSE(player->IsMovieReady());
  EXPECT_EQ(player->GetCurrentPosition().m_nValue, 0);
  EXPECT_EQ(Container().TimeText(), " 00:00:00  / 00:00:00");
  EXPECT_EQ(player->GetMoviePath(), "unknown");
  Container().OnStart();  // the controls do nothing
  Container().OnTimer();
}

// Division cuts toward zero, 1799 / 600 to 2 and -601 / 600 to -1, and a scale of 0 gives 0
// instead of dividing. The last case needs 64 bits, since 2147483647 * 90000 is far past the
// 32-bit range.
TEST_F(MoviePlayerTest, UnitsOfTime) {
  EXPECT_EQ(MovieTimeToSeconds(1799, 600), 2);
  EXPECT_EQ(MovieTimeToSeconds(5, 0), 0);
  EXPECT_EQ(MovieTimeToSeconds(-601, 600), -1);
  EXPECT_EQ(MillisecondsToMovieTime(1500, 600), 900);
  EXPECT_EQ(MillisecondsToMovieTime(2147483647, 90000), int64_t(2147483647) * 90000 / 1000);
}

// The object deletes its player while the open runs the loop: a local
// file's open inside the attach, a web address's open after it.
TEST(MoviePlayerObjectTest, DeletedDuringTheOpen) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_deleted_XXXXXX";
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer; `dir` holds
  // the real name afterwards.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string file = dir + "/clip.mov";
  std::ofstream(file) << "a clip";
  for (const std::string& name : {file, std::string("http://m/clip.mov")}) {
    inlay_testing::FakeContainer container;
    platform::ui::View host{platform::gfx::Rect(0, 0, 640, 480)};
    CInlayPlayerApp* app = nullptr;
    bool opened = false;
    // `app` is captured by reference because it gets its value after this lambda is made. The
    // posted task takes the player away while its open is still on the stack, so the code that
    // receives the movie afterwards must not touch the player.
    platform::media::Movie::SetFactoryForTesting([&](const std::string&) -> std::unique_ptr<platform::media::Movie> {
      opened = true;
      // The open runs the loop, and the host deactivates the object meanwhile.
      platform::RunLoop::Current().PostTask([&] { app->DestroyActiveUI(); });
      platform::RunLoop::Current().RunUntilIdle();
      return std::make_unique<FakeMovie>(5, platform::gfx::Size{320, 240});
    });
    bool accepted = false;
    app = new CInlayPlayerApp(&container, "TandorVdo", HMF_CTX_CREATED, const_cast<char*>(name.c_str()), nullptr,
                              accepted);
    tagHMFRect r{0, 0, 320, 240};
    EXPECT_EQ(app->CreateActiveUI(&host, &r), 0);
    platform::RunLoop::Current().RunUntilIdle();
    EXPECT_TRUE(opened) << name;
    EXPECT_EQ(app->GetPlayer(), nullptr) << name;
    EXPECT_TRUE(host.subviews().empty()) << name;
    // DestroyActiveUI ended the player and its view but not the object, which still needs its
    // Release. The factory is cleared in each round because it refers to locals of that round.
    app->Release();
    platform::media::Movie::SetFactoryForTesting(nullptr);
  }
  std::filesystem::remove_all(dir);
}

TEST(MoviePlayerObjectTest, AgendaDocumentAlwaysActivatesTheController) {
  inlay_testing::FakeContainer container;
  container.open_mode = 2;
  platform::ui::View host{platform::gfx::Rect(0, 0, 640, 480)};
  platform::media::Movie::SetFactoryForTesting([](const std::string&) {
    return std::make_unique<FakeMovie>(5, platform::gfx::Size{320, 240});
  });
  bool accepted = false;
  auto* app = new CInlayPlayerApp(&container, "TandorVdo", HMF_CTX_CREATED, const_cast<char*>("http://m/a.mov"),
                                  nullptr, accepted);
  tagHMFRect r{0, 0, 320, 240};
  ASSERT_EQ(app->CreateActiveUI(&host, &r), 0);
  auto* player = dynamic_cast<CMoovCtrlView*>(app->GetPlayer());
  ASSERT_NE(player, nullptr);
  // With open_mode 2 the two controls part ways: role 2 keeps the controller active while the
  // statistics are off.
  player->CheckPanelControl(2, VIDEO_STATUS_NONE);  // an attendee
  EXPECT_TRUE(player->ContainerView()->ControllerActivate());
  EXPECT_FALSE(player->ContainerView()->AttendeeStatisticsCtl());
  app->Release();
  platform::media::Movie::SetFactoryForTesting(nullptr);
}

}  // namespace

// End to end: recordings made by the recording tool's writer, played
// through the test plug-in built beside these tests, on a manual clock.
#include "outside/qvxpfw/player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <atomic>
#include <filesystem>
#include <sstream>

#include "platform/base/bundle.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/tick_thread.h"
#include "platform/gfx/image.h"
#include "platform/ui/key_event.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "outside/qvxpfw/stored_records.h"
#include "platform/gfx/lsan_suppressions.h"
#include "outside/qvxpfw/plugin_policy.h"
#include "outside/qvxpfw/tests/test_folder.h"
#include "player/channels/common/qvx_cc_interface.h"
#include "player/channels/common/qvx_pdu.h"
#include "tools/qvxrec/rec_script.h"

namespace qvxpfw {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using namespace std::chrono_literals;

Recording FromScript(const std::string& script) {
  Recording r;
  std::string error;
  EXPECT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), r, &error)) << error;
  return r;
}

const char kScript[] =
    "channel 1 pfwtestchannel\n"
    "channel 2 pfwtestchannel2\n"
    "file 7 text=0123456789\n"
    "at 0 1 version text=rec-1\n"
    "at 100 1 raw text=first\n"
    "at 50 2 raw text=other\n"
    "at 300 1 raw text=req=7,2,3\n"
    "at 500 1 raw text=third\n"
    "at 900 1 raw sub=2006 text=last\n";

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override {
    player_.reset();
    for (const char* bundle : {"pfwtestchannel", "pfwtestchannel2"}) {
      if (platform::Bundle* b = platform::Bundle::FindLoaded(std::string("com.qvx.tests.") + bundle)) {
        b->GetFunctionAs<void (*)(uint32_t)>("PfwTestChannel_FailCommand")(0);
        b->GetFunctionAs<void (*)(int)>("PfwTestChannel_SetKeepsWiring")(0);
        b->GetFunctionAs<void (*)(int)>("PfwTestChannel_SetReadyOnJump")(1);
        // What this test left unread is not the next test's.
        b->GetFunctionAs<const char* (*)()>("PfwTestChannel_TakeLog")();
      }
    }
    platform::RunLoop::ResetForTesting();
  }
  // Text-channel policies, but the named bundle (every one for "") waits
  // for its play-ready call after a jump.
  static PolicyLookup WaitsAfterJumps(std::string bundle) {
    return [bundle](const std::string& b) {
      PluginPolicy p;
      p.rewire_after_clear = true;
      p.ready_after_jump = bundle.empty() || b == bundle;
      return p;
    };
  }
  template <typename Fn>
  static Fn Export(const char* bundle, const char* name) {
    platform::Bundle* b = platform::Bundle::FindLoaded(std::string("com.qvx.tests.") + bundle);
    return b == nullptr ? nullptr : b->GetFunctionAs<Fn>(name);
  }

  Player::Config Config() {
    Player::Config c;
    c.bundle_folder = QVXPFW_TEST_BUNDLE_DIR;
    c.window_size = {400, 200};
    // Both test plug-ins drop their wiring on a clear, as the text channels do.
    c.policies = [](const std::string& bundle) {
      PluginPolicy p = PolicyFor(bundle);
      p.rewire_after_clear = true;
      return p;
    };
    return c;
  }
  void Create(const std::string& script, Player::Config config) {
    std::string error;
    player_ = Player::Create(FromScript(script), std::move(config), &error);
    ASSERT_TRUE(player_) << error;
  }

  // What the plug-in of that bundle received since the last call.
  static std::vector<std::string> Log(const char* bundle = "pfwtestchannel") {
    platform::Bundle* b = platform::Bundle::FindLoaded(std::string("com.qvx.tests.") + bundle);
    if (b == nullptr) return {"(not loaded)"};
    auto take = b->GetFunctionAs<const char* (*)()>("PfwTestChannel_TakeLog");
    std::vector<std::string> lines;
    std::istringstream in(take());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static uint32_t PluginTime(const char* bundle = "pfwtestchannel") {
    platform::Bundle* b = platform::Bundle::FindLoaded(std::string("com.qvx.tests.") + bundle);
    return b->GetFunctionAs<uint32_t (*)()>("PfwTestChannel_LastTime")();
  }
  static void Run(platform::Duration d) { platform::RunLoop::Current().RunFor(d); }
  static uint64_t TimeCalls(const char* bundle = "pfwtestchannel") {
    platform::Bundle* b = platform::Bundle::FindLoaded(std::string("com.qvx.tests.") + bundle);
    return b->GetFunctionAs<uint64_t (*)()>("PfwTestChannel_TakeTimeCalls")();
  }

  platform::ManualClock clock_;
  std::unique_ptr<Player> player_;
};

TEST_F(PlayerTest, RecordsArriveInTimeOrderAsTheClockReachesThem) {
  Create(kScript, Config());
  EXPECT_THAT(Log(), Contains("init ch=1"));
  EXPECT_THAT(Log("pfwtestchannel2"), Contains("init ch=2"));

  player_->Play();
  EXPECT_THAT(Log(), ElementsAre("need session=1 from=0 to=900 download=0", "cmd 1 0",
                                 "rec sub=0 kind=1010 len=15"));
  Run(99ms);
  EXPECT_THAT(Log(), IsEmpty());
  EXPECT_THAT(Log("pfwtestchannel2"), Contains("rec sub=0 kind=1004 t=50 text=other"));
  Run(1ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=100 text=first"));
  EXPECT_EQ(PluginTime(), 100u);
  EXPECT_EQ(PluginTime("pfwtestchannel2"), 100u);

  Run(900ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=300 text=req=7,2,3", "request 0",
                                 // the answer: bytes 2..5 of file 7, on the next loop pass
                                 "rec sub=0 kind=1001 session=77 file=7 end=1 data=234",
                                 "rec sub=0 kind=1004 t=500 text=third",
                                 "rec sub=2006 kind=1004 t=900 text=last"));
  // The plug-in's data-range notice reached the host.
  EXPECT_EQ(player_->Channels()[0].session_range, std::make_pair(100u, 900u));
  EXPECT_EQ(player_->state(), Player::State::kEnded);
}

// The random numbers plug-ins draw follow the seed the player was given:
// the same seed, the same numbers, whatever was drawn before.
TEST_F(PlayerTest, TheRandomNumbersFollowTheSeedThePlayerIsGiven) {
  std::vector<int> draws[3];
  const unsigned seeds[] = {7, 7, 8};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 5 * i; ++k) std::rand();  // drawn before: no matter
    Player::Config c = Config();
    c.random_seed = seeds[i];
    Create(kScript, std::move(c));
    for (int k = 0; k < 4; ++k) draws[i].push_back(std::rand());
    player_.reset();
  }
  EXPECT_EQ(draws[0], draws[1]);
  EXPECT_NE(draws[0], draws[2]);
}

TEST_F(PlayerTest, ChannelsAreInterleavedByTimeWithTiesInChannelOrder) {
  Create("channel 2 pfwtestchannel2\nchannel 1 pfwtestchannel\n"
         "at 30 1 raw text=a\nat 22 2 raw text=b\nat 30 2 raw text=c\nat 25 1 raw text=d\nat 35 2 raw text=e\n",
         Config());
  std::vector<std::string> order;
  player_->on_delivered = [&](uint32_t ch, uint32_t t, uint32_t) {
    order.push_back(std::to_string(ch) + "@" + std::to_string(t));
  };
  player_->Play();
  Run(39ms);
  EXPECT_THAT(order, IsEmpty());
  // One pass (the tick at 40) covers them all, yet they come in time order.
  Run(1ms);
  EXPECT_THAT(order, ElementsAre("2@22", "1@25", "2@30", "1@30", "2@35"));
}

TEST_F(PlayerTest, PauseHoldsTheClockAndResumeMovesItOn) {
  Create(kScript, Config());
  Log();
  player_->Play();
  Run(200ms);
  EXPECT_EQ(player_->PlayTime(), 200u);
  Log();
  player_->Pause();
  Run(5s);
  EXPECT_EQ(player_->PlayTime(), 200u);
  EXPECT_EQ(PluginTime(), 200u);
  EXPECT_THAT(Log(), ElementsAre("cmd 2 200"));

  player_->Resume();
  EXPECT_THAT(Log(), ElementsAre("cmd 3 200"));
  Run(100ms);
  EXPECT_EQ(player_->PlayTime(), 300u);
  EXPECT_EQ(PluginTime(), 300u);
  EXPECT_THAT(Log(), Contains("rec sub=0 kind=1004 t=300 text=req=7,2,3"));
}

TEST_F(PlayerTest, ABackwardJumpDeliversAgainAndEndsWith2002) {
  Create(kScript, Config());
  player_->Play();
  Run(600ms);
  Log();
  Log("pfwtestchannel2");
  const int ready_before = player_->Channels()[0].ready_calls;
  player_->Jump(150);
  // Wired again after the clear: the test channel takes nothing before.
  EXPECT_THAT(Log(), ElementsAre("cmd 6 150", "init ch=1", "rec sub=0 kind=1010 len=15",
                                 "rec sub=2002 kind=1004 t=100 text=first", "cmd 5 150", "cmd 1 150"));
  EXPECT_EQ(player_->Channels()[0].ready_calls, ready_before + 1);
  EXPECT_EQ(PluginTime(), 150u);
  EXPECT_EQ(player_->PlayTime(), 150u);
  // The second channel had nothing after 50: it gets that one again.
  EXPECT_THAT(Log("pfwtestchannel2"), ElementsAre("cmd 6 150", "init ch=2", "rec sub=2002 kind=1004 t=50 text=other",
                                                  "cmd 5 150", "cmd 1 150"));
  // Playing on delivers from there (ticks are 20 ms apart from the jump).
  Run(160ms);
  EXPECT_THAT(Log(), Contains("rec sub=0 kind=1004 t=300 text=req=7,2,3"));
}

// The keys reach the player through the window, as a backend delivers them.
TEST_F(PlayerTest, KeysPauseJumpAndTheTimeBarFollows) {
  using platform::ui::KeyEvent;
  Player::Config config = Config();
  config.window_size = {716, 200};  // a seek track of 400 pixels
  Create("channel 1 pfwtestchannel\nat 0 1 version text=rec-1\nat 25000 1 raw text=late\n", config);
  std::vector<uint32_t> seconds;
  player_->on_time = [&](uint32_t ms) { seconds.push_back(ms / 1000); };
  auto key = [&](KeyEvent e) { player_->window().DispatchKeyEvent(e); };
  const platform::gfx::Rect track = player_->player_window().SeekTrackInWindow();
  ASSERT_EQ(track.size.width, 400);
  // Blue pixels along the seek track: the played part.
  auto played = [&] {
    platform::gfx::Image img = player_->window().Snapshot();
    int n = 0;
    const int y = static_cast<int>(track.origin.y + track.size.height / 2);
    for (int x = 0; x < img.width(); ++x) {
      const auto p = img.PixelAt(x, y);
      n += (p.b > 180 && p.r < 100) ? 1 : 0;
    }
    return n;
  };
  player_->Play();
  Run(12000ms);
  EXPECT_EQ(player_->PlayTime(), 12000u);
  EXPECT_NEAR(played(), 400 * 12 / 25, 2);
  key(KeyEvent::Character(" "));
  EXPECT_EQ(player_->state(), Player::State::kPaused);
  Run(1s);
  EXPECT_EQ(player_->PlayTime(), 12000u);
  Log();
  key(KeyEvent::Special(KeyEvent::Key::kLeft));
  EXPECT_EQ(player_->PlayTime(), 2000u);
  EXPECT_THAT(Log(), Contains("cmd 5 2000"));
  EXPECT_NEAR(played(), 400 * 2 / 25, 2);
  key(KeyEvent::Special(KeyEvent::Key::kRight));
  key(KeyEvent::Special(KeyEvent::Key::kRight));
  key(KeyEvent::Special(KeyEvent::Key::kRight));
  EXPECT_EQ(player_->PlayTime(), 25000u) << "not past the end";
  EXPECT_EQ(played(), 400);
  key(KeyEvent::Special(KeyEvent::Key::kHome));
  EXPECT_EQ(player_->PlayTime(), 0u);
  EXPECT_EQ(played(), 0);
  EXPECT_EQ(player_->state(), Player::State::kPaused);
  key(KeyEvent::Character(" "));
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  Run(1500ms);
  EXPECT_EQ(player_->PlayTime(), 1500u);
  // Other keys are left alone.
  key(KeyEvent::Character("x"));
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  // Every second once as the clock passes it, and the jumps' times.
  EXPECT_THAT(seconds, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 12, 22, 25, 0, 1));
}

TEST_F(PlayerTest, StopClearAndMuteReachEveryChannel) {
  Create(kScript, Config());
  player_->Play();
  Run(100ms);
  Log();
  player_->Mute(true);
  player_->Clear();
  player_->Stop();
  EXPECT_THAT(Log(), ElementsAre("cmd 7 1", "cmd 6 100", "init ch=1", "cmd 4 100"));
  EXPECT_EQ(player_->state(), Player::State::kStopped);
  Run(1s);
  EXPECT_THAT(Log(), IsEmpty());
  // Playing again starts over from the beginning.
  player_->Play();
  EXPECT_THAT(Log(), ElementsAre("cmd 6 0", "init ch=1", "rec sub=2002 kind=1010 len=15", "cmd 5 0", "cmd 1 0"));
}

// A range is (file id, offset, length); length 0 runs to the end of the file.
TEST_F(PlayerTest, DataRequestsAreAnsweredWholeOrRefusedWhole) {
  struct Case {
    const char* range;
    const char* answer;  // null: refused
  } cases[] = {
      {"7,0,0", "0123"},       {"7,1,2", "12"},    {"7,3,1", "3"},    {"7,2,0", "23"},
      {"7,2,9", nullptr},      {"8,0,1", nullptr}, {"7,4,0", nullptr}, {"7,4,1", nullptr},
      {"7,2,4294967295", nullptr},  // the end does not fit 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    player_.reset();
    Create(std::string("channel 1 pfwtestchannel\nfile 7 text=0123\nat 10 1 raw text=req=") + c.range + "\n",
           Config());
    player_->Play();
    Log();
    Run(100ms);
    const std::string asked = std::string("rec sub=0 kind=1004 t=10 text=req=") + c.range;
    if (c.answer != nullptr) {
      EXPECT_THAT(Log(), ElementsAre(asked, "request 0",
                                     std::string("rec sub=0 kind=1001 session=77 file=7 end=1 data=") + c.answer));
      EXPECT_EQ(player_->Channels()[0].refused_requests, 0);
    } else {
      EXPECT_THAT(Log(), ElementsAre(asked, "request 1"));
      EXPECT_EQ(player_->Channels()[0].refused_requests, 1);
    }
  }
}

TEST_F(PlayerTest, ANoticeOfAnotherLayoutIsIgnored) {
  Create("channel 1 pfwtestchannel\nat 10 1 raw text=oldnotice\n", Config());
  player_->Play();
  Run(100ms);
  EXPECT_EQ(player_->Channels()[0].session_range, std::nullopt);
}

TEST_F(PlayerTest, ClosingTheWindowIsReported) {
  Create(kScript, Config());
  int closed = 0;
  player_->on_window_closed = [&] { ++closed; };
  player_->window().BackendCloseRequested();
  EXPECT_EQ(closed, 1);
}

TEST_F(PlayerTest, MissingBundlesAreRefusedByName) {
  std::string error;
  auto p = Player::Create(FromScript("channel 1 pfwtestchannel\nchannel 2 nosuchchannel\n"), Config(), &error);
  EXPECT_EQ(p, nullptr);
  EXPECT_THAT(error, HasSubstr("\"nosuchchannel\""));
  EXPECT_THAT(error, HasSubstr("channel 2"));
  // A recording built in memory with a path for a name is refused too.
  Recording r;
  r.AddChannel(1, "../app/qvxpfw");
  EXPECT_EQ(Player::Create(std::move(r), Config(), &error), nullptr);
  EXPECT_THAT(error, HasSubstr("plain name"));
}

TEST_F(PlayerTest, ChannelPanelsSitUnderTheirTitlesAndFollowTheWindow) {
  Player::Config config = Config();
  config.window_size = {700, 200};
  Create(kScript, config);
  PlayerWindow& w = player_->player_window();
  constexpr double kBar = PlayerWindow::kSeekBarHeight;
  constexpr double kTitle = PlayerWindow::kTitleHeight;
  // No main view: the panels share the width; the seek bar along the bottom.
  EXPECT_EQ(w.channel_panel(0)->frame(), platform::gfx::Rect(0, 0, 350, 200 - kBar));
  EXPECT_EQ(w.channel_panel(1)->frame(), platform::gfx::Rect(350, 0, 350, 200 - kBar));
  EXPECT_EQ(w.seek_bar()->frame(), platform::gfx::Rect(0, 200 - kBar, 700, kBar));
  // The plug-in's view sits under the title, one pixel clear of the separator.
  EXPECT_EQ(w.channel_view(1)->frame(), platform::gfx::Rect(0, kTitle, 349, 200 - kBar - kTitle));
  player_->window().SetSize({600, 322});
  EXPECT_EQ(w.channel_panel(1)->frame(), platform::gfx::Rect(300, 0, 300, 300));
  EXPECT_EQ(w.seek_bar()->frame(), platform::gfx::Rect(0, 300, 600, kBar));
  // Too narrow for two side by side: one under the other.
  player_->window().SetSize({500, 322});
  EXPECT_EQ(w.channel_panel(0)->frame(), platform::gfx::Rect(0, 0, 500, 150));
  EXPECT_EQ(w.channel_panel(1)->frame(), platform::gfx::Rect(0, 150, 500, 150));
  // The plug-in's own view fills the body.
  ASSERT_EQ(w.channel_view(1)->subviews().size(), 1u);
  EXPECT_EQ(w.channel_view(1)->subviews()[0]->frame(), platform::gfx::Rect(0, 0, 499, 150 - kTitle));
}

TEST(PlayerWindowLayout, PanelsTakeAsFewRowsAsKeepThemWideEnough) {
  using platform::gfx::Rect;
  const double bar = PlayerWindow::kSeekBarHeight;
  struct Case {
    size_t panels;
    platform::gfx::Size size;
    std::vector<Rect> frames;
  } cases[] = {
      {1, {200, 100 + bar}, {Rect(0, 0, 200, 100)}},
      {3, {900, 100 + bar}, {Rect(0, 0, 300, 100), Rect(300, 0, 300, 100), Rect(600, 0, 300, 100)}},
      // Six text channels at 1280 x 800: three columns of two rows.
      {6, {1280, 800}, {Rect(0, 0, 1280.0 / 3, 389), Rect(1280.0 / 3, 0, 1280.0 / 3, 389),
                        Rect(2560.0 / 3, 0, 1280.0 / 3, 389), Rect(0, 389, 1280.0 / 3, 389),
                        Rect(1280.0 / 3, 389, 1280.0 / 3, 389), Rect(2560.0 / 3, 389, 1280.0 / 3, 389)}},
      // Five over two rows: the last row has fewer, wider panels.
      {5, {900, 200 + bar}, {Rect(0, 0, 300, 100), Rect(300, 0, 300, 100), Rect(600, 0, 300, 100),
                             Rect(0, 100, 450, 100), Rect(450, 100, 450, 100)}},
      {2, {100, 200 + bar}, {Rect(0, 0, 100, 100), Rect(0, 100, 100, 100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.panels) + " panels");
    EXPECT_EQ(PlayerWindow::LayOut(std::vector<bool>(c.panels, false), c.size), c.frames);
  }
  // A main view and two side panels.
  EXPECT_EQ(PlayerWindow::LayOut({false, true, false}, {1000, 400 + bar}),
            (std::vector<Rect>{Rect(700, 0, 300, 200), Rect(0, 0, 700, 400), Rect(700, 200, 300, 200)}));
}

// Played on, the seek bar is drawn again only when its text (whole seconds)
// or its played part (whole pixels) changes, not on every 20 ms tick.
TEST(PlayerWindowSeekBar, RedrawsOnlyWhatChanged) {
  PlayerWindow w(platform::ui::WindowBackendKind::kOffscreen, {1280, 800}, {});
  struct Case {
    uint32_t end_ms;
    uint32_t play_ms;
    int redraws;
  } cases[] = {
      // An hour over a 964-pixel track: the text each second, a pixel at
      // 1.88, 5.62 and 9.34 s.
      {3600000, 10000, 13},
      // Ten seconds: a pixel every 10 ms, so every tick moves the bar.
      {10000, 1000, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end_ms);
    w.ShowTime(0, c.end_ms);
    w.window().DisplayIfNeeded();
    int redraws = 0;
    for (uint32_t t = 20; t <= c.play_ms; t += 20) {
      w.ShowTime(t, c.end_ms);
      if (w.window().NeedsDisplay()) ++redraws;
      w.window().DisplayIfNeeded();
    }
    EXPECT_EQ(redraws, c.redraws);
  }
}

// The document, share and video views take the main area; the other
// channels stack in the side column.
TEST_F(PlayerTest, AMainViewTakesTheLargestAreaAndTheOthersStackBesideIt) {
  Player::Config config = Config();
  config.window_size = {1000, 422};
  config.policies = [](const std::string& bundle) {
    PluginPolicy p;
    p.main_area = bundle == "pfwtestchannel2";
    p.title = p.main_area ? "Document" : "";
    return p;
  };
  Create("channel 1 pfwtestchannel\nchannel 2 pfwtestchannel2\n", config);
  PlayerWindow& w = player_->player_window();
  EXPECT_EQ(w.channel_panel(1)->frame(), platform::gfx::Rect(0, 0, 700, 400));
  EXPECT_EQ(w.channel_panel(0)->frame(), platform::gfx::Rect(700, 0, 300, 400));
  player_->window().SetSize({2000, 822});
  EXPECT_EQ(w.channel_panel(1)->frame(), platform::gfx::Rect(0, 0, 1400, 800));
  EXPECT_EQ(w.channel_panel(0)->frame(), platform::gfx::Rect(1400, 0, 600, 800));
}

// A click on the seek bar, delivered through the window as a backend does,
// jumps to the time under it; a click beside the track does nothing.
TEST_F(PlayerTest, AClickOnTheSeekBarJumpsThere) {
  Player::Config config = Config();
  config.window_size = {716, 200};
  Create("channel 1 pfwtestchannel\nat 0 1 version text=rec-1\nat 20000 1 raw text=late\n", config);
  player_->Play();
  Run(1s);
  Log();
  const platform::gfx::Rect track = player_->player_window().SeekTrackInWindow();
  auto click = [&](double x) {
    platform::ui::MouseEvent down;
    down.type = platform::ui::MouseEvent::Type::kDown;
    down.location = {x, track.origin.y + track.size.height / 2};
    player_->window().DispatchMouseEvent(down);
    platform::ui::MouseEvent up = down;
    up.type = platform::ui::MouseEvent::Type::kUp;
    player_->window().DispatchMouseEvent(up);
  };
  click(track.origin.x + track.size.width * 0.75);
  EXPECT_EQ(player_->PlayTime(), 15000u);
  EXPECT_THAT(Log(), ElementsAre("cmd 6 15000", "init ch=1", "rec sub=2002 kind=1010 len=15", "cmd 5 15000",
                                 "cmd 1 15000"));
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  click(track.origin.x);
  EXPECT_EQ(player_->PlayTime(), 0u);
  click(track.origin.x + track.size.width + 200);  // on the time text
  EXPECT_EQ(player_->PlayTime(), 0u);
  Log();
}

TEST_F(PlayerTest, HeadlessWritesTheWindowAtTheAskedPlayTimes) {
  const std::string dir = MakeTestFolder("qvxpfw_player_snapshots");
  ASSERT_FALSE(dir.empty());
  const std::string out = dir + "/out";
  Player::Config c = Config();
  c.headless = true;
  c.snapshot_times_ms = {1500, 50};
  c.output_folder = out;
  c.window_size = {800, 200};
  Create("channel 1 pfwtestchannel\n"
         "channel 2 pfwtestchannel2\n"
         "at 100 1 raw text=color=0000ff\n"
         "at 100 2 raw text=color=ff0000\n"
         "at 200 2 raw text=color=00ff00\n",
         c);
  bool finished = false;
  player_->on_finished = [&] { finished = true; };
  player_->Play();
  Run(1400ms);
  EXPECT_FALSE(finished);  // a snapshot is still due after the last record
  Run(100ms);
  EXPECT_TRUE(finished);
  ASSERT_THAT(player_->snapshots(), ElementsAre(out + "/snapshot-50ms.png", out + "/snapshot-1500ms.png"));

  auto early = platform::gfx::Image::FromPngFile(out + "/snapshot-50ms.png");
  auto late = platform::gfx::Image::FromPngFile(out + "/snapshot-1500ms.png");
  ASSERT_TRUE(early && late);
  ASSERT_EQ(late->width(), 800);
  using Pixel = platform::gfx::Image::Pixel;
  EXPECT_EQ(early->PixelAt(100, 100), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(late->PixelAt(100, 100), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(late->PixelAt(600, 100), (Pixel{0, 255, 0, 255}));
  std::filesystem::remove_all(dir);
}

// Headless with snapshots, the last snapshot ends the play: the records
// after it are never read into the plug-ins.
struct SnapshotEnd {
  std::vector<uint32_t> shots;
  uint32_t ends_at;
  size_t delivered;
};

class HeadlessSnapshotEndTest : public PlayerTest, public ::testing::WithParamInterface<SnapshotEnd> {};

TEST_P(HeadlessSnapshotEndTest, HeadlessEndsAfterTheLastSnapshot) {
  const SnapshotEnd& k = GetParam();
  const std::string dir = MakeTestFolder("qvxpfw_player_last_snapshot");
  ASSERT_FALSE(dir.empty());
  Player::Config c = Config();
  c.headless = true;
  c.snapshot_times_ms = k.shots;
  c.output_folder = dir;
  c.window_size = {200, 100};
  Create("channel 1 pfwtestchannel\n"
         "at 0 1 raw text=start\n"
         "at 3600000 1 raw text=hour\n"
         "at 14400000 1 raw text=end\n",
         c);
  size_t delivered = 0;
  player_->on_delivered = [&](uint32_t, uint32_t, uint32_t) { ++delivered; };
  bool finished = false;
  player_->on_finished = [&] { finished = true; };
  player_->Play();
  platform::RunLoop::Current().RunFor(std::chrono::hours(6));
  EXPECT_TRUE(finished);
  EXPECT_EQ(player_->PlayTime(), k.ends_at);
  EXPECT_EQ(delivered, k.delivered);
  EXPECT_EQ(player_->snapshots().size(), k.shots.size());
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Shots, HeadlessSnapshotEndTest,
                         ::testing::Values(SnapshotEnd{{1000}, 1000, 1}, SnapshotEnd{{1000, 7200000}, 7200000, 2},
                                           // past the last record: the play runs on to the shot
                                           SnapshotEnd{{20000000}, 20000000, 3}));

// Headless, the clock goes straight to the next thing that is due when no
// other timer would run before it; records still arrive on the tick they
// arrived on before (the first tick of the 20 ms grid at or past them).
TEST_F(PlayerTest, HeadlessGoesStraightToTheNextRecordWhenNothingElseIsDue) {
  Player::Config c = Config();
  c.headless = true;
  // A record at an hour, the next a second later.
  Create("channel 1 pfwtestchannel\n"
         "at 0 1 raw text=start\n"
         "at 3600007 1 raw text=late\n"
         "at 3601000 1 raw text=last\n",
         c);
  std::vector<std::pair<uint32_t, platform::Duration>> delivered;
  player_->on_delivered = [&](uint32_t, uint32_t t, uint32_t) { delivered.emplace_back(t, clock_.Now()); };
  bool finished = false;
  player_->on_finished = [&] { finished = true; };
  player_->Play();
  TimeCalls();
  platform::RunLoop::Current().RunFor(std::chrono::hours(2));
  EXPECT_TRUE(finished);
  EXPECT_EQ(PluginTime(), 3601000u);
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(delivered[1].first, 3600007u);
  EXPECT_EQ(delivered[1].second, std::chrono::milliseconds(3600020));
  EXPECT_EQ(delivered[2].second, std::chrono::milliseconds(3601000));
  // One update per tick that delivers, a few for the plug-in's own timer
  // after each delivery, never one per 20 ms of the hour.
  EXPECT_LT(TimeCalls(), 200u);
}

// While another timer (a plug-in's) is due, every 20 ms tick still comes.
TEST_F(PlayerTest, HeadlessKeepsEveryTickWhileAnotherTimerIsDue) {
  Player::Config c = Config();
  c.headless = true;
  Create("channel 1 pfwtestchannel\nat 1000 1 raw text=late\n", c);
  platform::RunLoop& loop = platform::RunLoop::Current();
  int other = 0;
  const auto id = loop.AddTimer(200ms, 200ms, [&] { ++other; });
  player_->Play();
  TimeCalls();
  Run(600ms);
  EXPECT_EQ(TimeCalls(), 30u);
  EXPECT_EQ(other, 3);
  loop.CancelTimer(id);
  Run(400ms);
  EXPECT_EQ(PluginTime(), 1000u);
}

// The built-in table: who is wired again after a clear, who waits after a
// jump, how its data ranges are answered.
TEST(PluginPolicies, TheTableKeysPoliciesByBundleName) {
  struct Case {
    const char* bundle;
    bool rewire;
    bool ready_after_jump;
    AnswerForm answers;
    uint32_t answer_kind;
    uint32_t answer_channel;
    bool main_area;
    const char* title;
  } cases[] = {
      {"qvxplist", true, false, AnswerForm::kIndexRecord, 1001, 0, false, "Participants"},
      {"qvxchat", true, false, AnswerForm::kIndexRecord, 1001, 0, false, "Chat"},
      {"qvxpoll", true, false, AnswerForm::kIndexRecord, 1001, 0, false, "Polls"},
      {"qvxpd", false, true, AnswerForm::kStoredRecords, 1006, 99, true, "Document"},
      {"qvxvideo", false, true, AnswerForm::kStoredRecords, 1004, 0, true, "Video"},
      {"qvxas", false, true, AnswerForm::kStoredRecords, 1004, 0, true, "Shared screen"},
      {"qvxaudio", false, true, AnswerForm::kStoredRecords, 1004, 0, false, "Audio"},
      // The contract's defaults.
      {"someplugin", false, false, AnswerForm::kIndexRecord, 1001, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bundle);
    const PluginPolicy p = PolicyFor(c.bundle);
    EXPECT_EQ(p.rewire_after_clear, c.rewire);
    EXPECT_EQ(p.ready_after_jump, c.ready_after_jump);
    EXPECT_EQ(p.answers, c.answers);
    EXPECT_EQ(p.answer_kind, c.answer_kind);
    EXPECT_EQ(p.answer_channel, c.answer_channel);
    EXPECT_EQ(p.main_area, c.main_area);
    EXPECT_STREQ(p.title, c.title);
  }
  EXPECT_EQ(PolicyFor("qvxaudio").notices, uint32_t{kNoticeTelephony});
  EXPECT_EQ(PolicyFor("someplugin").notices, uint32_t{kNoticeAll});
  // Only the document names its failure answers; the others' answers to
  // records are not read.
  const PluginPolicy pd = PolicyFor("qvxpd");
  ASSERT_NE(pd.failure_text, nullptr);
  EXPECT_STREQ(pd.failure_text(1101), "its recorded data is cut short");
  EXPECT_STREQ(pd.failure_text(1102), "a block of its document is missing from the recording");
  EXPECT_STREQ(pd.failure_text(1103), "its stored document does not load");
  EXPECT_EQ(pd.failure_text(1001), nullptr);
  for (const char* bundle : {"qvxchat", "qvxaudio", "qvxvideo", "someplugin"}) EXPECT_EQ(PolicyFor(bundle).failure_text, nullptr);
}

// Channel 1 stands for the participant list (wired again after a clear),
// channel 2 for the document (one adapter per instance: never a second
// QVXInitCCInterface).
TEST_F(PlayerTest, AfterAJumpOnlyThePluginsThatNeedItAreWiredAgain) {
  Player::Config config = Config();
  config.policies = [](const std::string& bundle) {
    PluginPolicy p;
    p.rewire_after_clear = bundle == "pfwtestchannel";
    return p;
  };
  Create(kScript, config);
  Export<void (*)(int)>("pfwtestchannel2", "PfwTestChannel_SetKeepsWiring")(1);
  player_->Play();
  Run(600ms);
  Log();
  Log("pfwtestchannel2");
  player_->Jump(60);
  // Playing on: the play command follows the jump.
  EXPECT_THAT(Log(), ElementsAre("cmd 6 60", "init ch=1", "rec sub=2002 kind=1010 len=15", "cmd 5 60", "cmd 1 60"));
  EXPECT_THAT(Log("pfwtestchannel2"),
              ElementsAre("cmd 6 60", "rec sub=2002 kind=1004 t=50 text=other", "cmd 5 60", "cmd 1 60"));
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
}

TEST_F(PlayerTest, AStallingPluginHoldsTheClockUntilItIsReady) {
  Create("channel 1 pfwtestchannel\nchannel 2 pfwtestchannel2\n"
         "at 100 1 raw text=stall\nat 200 1 raw text=after\nat 150 2 raw text=other\n",
         Config());
  player_->Play();
  Run(100ms);
  EXPECT_EQ(player_->state(), Player::State::kWaiting);
  EXPECT_EQ(player_->PlayTime(), 100u);
  EXPECT_EQ(player_->Channels()[0].wait_calls, 1);
  EXPECT_TRUE(player_->Channels()[0].waiting);
  EXPECT_EQ(player_->player_window().status(), "waiting for data: pfwtestchannel");
  EXPECT_EQ(player_->player_window().channel_note(0), "waiting for data");
  EXPECT_EQ(player_->player_window().channel_note(1), "");
  Log();
  Run(5s);
  // Nobody moves on: no record, no time update.
  EXPECT_EQ(player_->PlayTime(), 100u);
  EXPECT_THAT(Log(), IsEmpty());
  EXPECT_THAT(Log("pfwtestchannel2"), Not(Contains(HasSubstr("text=other"))));
  Export<void (*)()>("pfwtestchannel", "PfwTestChannel_Ready")();
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  EXPECT_EQ(player_->player_window().status(), "");
  EXPECT_EQ(player_->player_window().channel_note(0), "");
  Run(100ms);
  EXPECT_EQ(player_->PlayTime(), 200u) << "play resumes where it stood";
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=200 text=after"));
  EXPECT_THAT(Log("pfwtestchannel2"), Contains("rec sub=0 kind=1004 t=150 text=other"));
}

// A plug-in whose policy says it reports readiness after a jump holds the
// clock until it does, when the jump handed it records. The play command
// that plays on from the new time comes when the clock moves again, and
// never after a jump while paused.
TEST_F(PlayerTest, AfterAJumpTheClockWaitsForThePluginsThatSayWhenTheyAreReady) {
  Player::Config config = Config();
  config.policies = WaitsAfterJumps("pfwtestchannel");
  Create(kScript, config);
  Export<void (*)(int)>("pfwtestchannel", "PfwTestChannel_SetReadyOnJump")(0);
  player_->Play();
  Run(200ms);
  Log();
  player_->Jump(150);
  EXPECT_EQ(player_->state(), Player::State::kWaiting);
  EXPECT_TRUE(player_->Channels()[0].waiting);
  EXPECT_FALSE(player_->Channels()[1].waiting);
  Run(1s);
  EXPECT_EQ(player_->PlayTime(), 150u);
  EXPECT_THAT(Log(), Not(Contains("cmd 1 150")));
  Export<void (*)()>("pfwtestchannel", "PfwTestChannel_Ready")();
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  EXPECT_THAT(Log(), ElementsAre("cmd 1 150"));
  Run(100ms);
  EXPECT_EQ(player_->PlayTime(), 250u);
  player_->Pause();
  player_->Jump(50);
  Run(100ms);
  EXPECT_THAT(Log(), Not(Contains(HasSubstr("cmd 1"))));
}

// While jumping, those plug-ins are asked for the data of the new window;
// the last answer of the next pass, or an empty record, carries sub code
// 2002: the jump's data is all there.
TEST_F(PlayerTest, AJumpAsksForTheNewWindowAndMarksTheEndOfItsData) {
  Player::Config config = Config();
  config.policies = WaitsAfterJumps("pfwtestchannel");
  Create("channel 1 pfwtestchannel\nchannel 2 pfwtestchannel2\nfile 7 text=0123456789\n"
         "at 10 1 raw text=hello\nat 20 2 raw text=other\nat 400 1 raw text=later\n",
         config);
  player_->Play();
  Run(100ms);
  Log();
  Log("pfwtestchannel2");
  player_->Jump(50);
  EXPECT_THAT(Log(), ElementsAre("cmd 6 50", "init ch=1", "rec sub=2002 kind=1004 t=10 text=hello", "cmd 5 50",
                                 "need session=1 from=50 to=400 download=0", "cmd 1 50"));
  Run(0ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=2002 empty"));
  EXPECT_THAT(Log("pfwtestchannel2"), Not(Contains(HasSubstr("need"))));
  EXPECT_THAT(Log("pfwtestchannel2"), IsEmpty());

  // A jump that hands it no record asks and marks all the same, and does
  // not wait for it.
  Export<void (*)()>("pfwtestchannel", "PfwTestChannel_Ready")();
  player_->Jump(5);
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  EXPECT_THAT(Log(), Contains("need session=1 from=5 to=400 download=0"));
  Run(0ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=2002 empty"));
}

// Headless with a step clock: the process clock is the loop's (the tick
// threads plug-ins start are stepped on it: the audio play test hears them).
TEST_F(PlayerTest, AStepClockIsTheProcessClockWhileThePlayerLives) {
  Player::Config config = Config();
  config.step_clock = &clock_;
  clock_.Set(std::chrono::seconds(5));
  Create("channel 1 pfwtestchannel\nat 100 1 raw text=end\n", config);
  EXPECT_TRUE(platform::TickThreadStepper::Active());
  EXPECT_EQ(platform::ProcessClock().Now(), std::chrono::seconds(5));
  player_->Play();
  Run(10ms);
  EXPECT_EQ(platform::ProcessClock().Now(), std::chrono::seconds(5) + 10ms);
  player_.reset();
  EXPECT_FALSE(platform::TickThreadStepper::Active());
}

// A bundle whose policy asks for one instance serves both its channels:
// made and wired once, each channel asked for its data under its own id,
// each command given once.
TEST_F(PlayerTest, OneInstanceServesEveryChannelOfItsBundle) {
  Player::Config config = Config();
  config.policies = [](const std::string&) {
    PluginPolicy p;
    p.one_instance = true;
    return p;
  };
  Create("channel 1 pfwtestchannel\nchannel 3 pfwtestchannel\nat 10 1 raw text=a\nat 20 3 raw text=b\n", config);
  EXPECT_THAT(Log(), ElementsAre("new parent=yes", "init ch=1"));
  player_->Play();
  EXPECT_THAT(Log(), ElementsAre("need session=1 from=0 to=20 download=0", "need session=3 from=0 to=20 download=0",
                                 "cmd 1 0"));
  ASSERT_EQ(player_->Channels().size(), 2u);
  player_->Pause();
  EXPECT_THAT(Log(), Contains("cmd 2 0").Times(1));
}

// A media channel's index is recorded at the start: the first play hands
// it those records before asking what data it needs; the other channel
// gets its records when the clock reaches them, after the play command.
TEST_F(PlayerTest, TheFirstPlayHandsMediaChannelsTheirStartRecordsBeforeAsking) {
  Player::Config config = Config();
  config.policies = WaitsAfterJumps("pfwtestchannel");
  Create("channel 1 pfwtestchannel\nchannel 2 pfwtestchannel2\nat 0 1 raw text=index\nat 0 2 raw text=chat\n"
         "at 30 1 raw text=later\n",
         config);
  Log();
  Log("pfwtestchannel2");
  player_->Play();
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=0 text=index", "need session=1 from=0 to=30 download=0",
                                 "cmd 1 0"));
  EXPECT_THAT(Log("pfwtestchannel2"),
              ElementsAre("need session=2 from=0 to=30 download=0", "cmd 1 0", "rec sub=0 kind=1004 t=0 text=chat"));
}

TEST_F(PlayerTest, TheLastAnswerToAJumpsRequestsCarriesTheEndMark) {
  Player::Config config = Config();
  config.policies = WaitsAfterJumps("");
  Create("channel 1 pfwtestchannel\nfile 7 text=0123456789\nat 10 1 raw text=needreq=7,2,3\n"
         "at 400 1 raw text=later\n",
         config);
  player_->Play();
  Run(100ms);
  player_->Jump(50);
  EXPECT_THAT(Log(), testing::IsSupersetOf({"need session=1 from=50 to=400 download=0", "request 0"}));
  Run(0ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=2002 kind=1001 session=77 file=7 end=1 data=234"));
}

TEST_F(PlayerTest, AWaitForDataIsBounded) {
  Player::Config config = Config();
  config.max_wait_ms = 3000;
  Create("channel 1 pfwtestchannel\nat 100 1 raw text=stall\nat 200 1 raw text=after\n", config);
  player_->Play();
  Run(100ms);
  ASSERT_EQ(player_->state(), Player::State::kWaiting);
  Run(2999ms);
  EXPECT_EQ(player_->state(), Player::State::kWaiting);
  Run(1ms);
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  EXPECT_FALSE(player_->Channels()[0].waiting);
  Log();
  Run(100ms);
  EXPECT_EQ(player_->PlayTime(), 200u);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=200 text=after"));
}

TEST_F(PlayerTest, APluginWhoseCommandFailsIsReportedWhileTheOthersPlayOn) {
  Create(kScript, Config());
  std::vector<std::pair<uint32_t, std::string>> failed;
  player_->on_plugin_failed = [&](uint32_t ch, const std::string& why) { failed.emplace_back(ch, why); };
  Export<void (*)(uint32_t)>("pfwtestchannel2", "PfwTestChannel_FailCommand")(QVX_PFW_CC_CMD_PAUSE);
  player_->Play();
  Run(60ms);
  player_->Pause();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].first, 2u);
  EXPECT_THAT(failed[0].second, HasSubstr("play command 2 answered 1001"));
  EXPECT_TRUE(player_->AnyPluginFailed());
  EXPECT_EQ(player_->Channels()[1].failure, failed[0].second);
  EXPECT_TRUE(player_->Channels()[0].failure.empty());
  EXPECT_EQ(player_->player_window().channel_note(1), "failed: play command 2 answered 1001");
  EXPECT_EQ(player_->player_window().channel_note(0), "");
  Log();
  Log("pfwtestchannel2");
  player_->Resume();
  Run(1s);
  // The failed plug-in gets nothing more; the other plays to the end.
  EXPECT_THAT(Log("pfwtestchannel2"), IsEmpty());
  EXPECT_THAT(Log(), Contains("rec sub=2006 kind=1004 t=900 text=last"));
  EXPECT_EQ(player_->state(), Player::State::kEnded);
}

// The media plug-ins' ranges hold raw records back to back, each delivered
// as a record of its own. Two raw records written out by hand:
//   01 00 | 14 00 00 00 (size: 20) | 00 00 00 00 (lead) | 34 12 00 00 (ts)
//   | 00 00 (flags) | 02 00 00 00 (length) | "ab"
TEST_F(PlayerTest, StoredRecordRangesAreDeliveredRecordByRecord) {
  Player::Config config = Config();
  config.policies = [](const std::string&) {
    PluginPolicy p;
    p.answers = AnswerForm::kStoredRecords;
    p.answer_kind = QVX_PSE_SEND_CC_RAW_DATA;
    return p;
  };
  const std::string a = "0100140000000000000034120000000002000000" "6162";
  const std::string b = "0100130000000000000035120000000001000000" "63";
  Create("channel 1 pfwtestchannel\nfile 7 hex=" + a + b +
             "\nat 10 1 raw text=req=7,0,0\nat 100 1 raw text=req=7,22,0\nat 200 1 raw text=req=7,0,20\n",
         config);
  player_->Play();
  Log();
  Run(300ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=10 text=req=7,0,0", "request 0",
                                 "rec sub=0 kind=1004 t=4660 text=ab", "rec sub=0 kind=1004 t=4661 text=c",
                                 "rec sub=0 kind=1004 t=100 text=req=7,22,0", "request 0",
                                 "rec sub=0 kind=1004 t=4661 text=c",
                                 // a range that cuts a record is refused whole
                                 "rec sub=0 kind=1004 t=200 text=req=7,0,20", "request 1"));
}

TEST(StoredRecords, CacheRecordsSplitByTheirSizeFields) {
  // 01 00 | 16 00 00 00 (size: 22) | 05 00 00 00 (session) | 09 00 00 00
  // (cache id) | 00 00 00 00 | 02 00 00 00 | "xy"
  const std::vector<uint8_t> one = {0x01, 0x00, 0x16, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x09, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'x',  'y'};
  std::vector<uint8_t> two = one;
  two.insert(two.end(), one.begin(), one.end());
  std::vector<std::span<const uint8_t>> records;
  ASSERT_TRUE(SplitStoredRecords(QVX_PSE_SEND_CC_CACHE_DATA, two, records));
  ASSERT_EQ(records.size(), 2u);
  CPSESendCachePDU cache;
  ASSERT_EQ(QVXPduFromBytes(cache, records[1].data(), records[1].size()), 1);
  EXPECT_EQ(cache.GetSessionId(), 5u);
  EXPECT_EQ(cache.GetCacheHandle(), 9u);
  EXPECT_EQ(cache.GetDataLen(), 2u);
  // Our writer gives the same bytes.
  CPSESendCachePDU written;
  const uint8_t xy[] = {'x', 'y'};
  written.Set(5, 9, 0, xy);
  EXPECT_EQ(QVXPduToBytes(written), one);

  struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"empty", {}},
      {"a head only", {0x01, 0x00, 0x16, 0x00, 0x00}},
      {"cut short", std::vector<uint8_t>(one.begin(), one.end() - 1)},
      {"a size past the end", [&] { auto v = one; v[2] = 0x17; return v; }()},
      {"a huge size", [&] { auto v = one; v[5] = 0xff; return v; }()},
      {"a size the record disowns", [&] { auto v = one; v[2] = 0x15; v.pop_back(); return v; }()},
  };
  for (const Bad& c : bad) {
    EXPECT_FALSE(SplitStoredRecords(QVX_PSE_SEND_CC_CACHE_DATA, c.bytes, records)) << c.what;
  }
  EXPECT_FALSE(SplitStoredRecords(QVX_PSE_SEND_CC_RAW_DATA, one, records)) << "another kind";
}

}  // namespace
}  // namespace qvxpfw

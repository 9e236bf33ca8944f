// End to end: recordings made by the recording tool's writer, played
// through the test plug-in built beside these tests, on a manual clock.
#include "outside/qvxpfw/player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/base/bundle.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/key_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "outside/qvxpfw/tests/test_folder.h"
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
    "at 300 1 raw text=req=7,2,5\n"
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
    platform::RunLoop::ResetForTesting();
  }

  Player::Config Config() {
    Player::Config c;
    c.bundle_folder = QVXPFW_TEST_BUNDLE_DIR;
    c.window_size = {400, 200};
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
  EXPECT_THAT(Log(), ElementsAre("need session=0 from=0 to=900 download=0", "cmd 1 0",
                                 "rec sub=0 kind=1010 len=15"));
  Run(99ms);
  EXPECT_THAT(Log(), IsEmpty());
  EXPECT_THAT(Log("pfwtestchannel2"), Contains("rec sub=0 kind=1004 t=50 text=other"));
  Run(1ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=100 text=first"));
  EXPECT_EQ(PluginTime(), 100u);
  EXPECT_EQ(PluginTime("pfwtestchannel2"), 100u);

  Run(900ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=300 text=req=7,2,5", "request 0",
                                 // the answer: bytes 2..5 of file 7, on the next loop pass
                                 "rec sub=0 kind=1001 session=77 file=7 end=1 data=234",
                                 "rec sub=0 kind=1004 t=500 text=third",
                                 "rec sub=2006 kind=1004 t=900 text=last"));
  // The plug-in's data-range notice reached the host.
  EXPECT_EQ(player_->Channels()[0].session_range, std::make_pair(100u, 900u));
  EXPECT_EQ(player_->state(), Player::State::kEnded);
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
  EXPECT_THAT(Log(), Contains("rec sub=0 kind=1004 t=300 text=req=7,2,5"));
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
                                 "rec sub=2002 kind=1004 t=100 text=first", "cmd 5 150"));
  EXPECT_EQ(player_->Channels()[0].ready_calls, ready_before + 1);
  EXPECT_EQ(PluginTime(), 150u);
  EXPECT_EQ(player_->PlayTime(), 150u);
  // The second channel had nothing after 50: it gets that one again.
  EXPECT_THAT(Log("pfwtestchannel2"), ElementsAre("cmd 6 150", "init ch=2", "rec sub=2002 kind=1004 t=50 text=other",
                                                  "cmd 5 150"));
  // Playing on delivers from there (ticks are 20 ms apart from the jump).
  Run(160ms);
  EXPECT_THAT(Log(), Contains("rec sub=0 kind=1004 t=300 text=req=7,2,5"));
}

// The keys reach the player through the window, as a backend delivers them.
TEST_F(PlayerTest, KeysPauseJumpAndTheTimeBarFollows) {
  using platform::ui::KeyEvent;
  Create("channel 1 pfwtestchannel\nat 0 1 version text=rec-1\nat 25000 1 raw text=late\n", Config());
  std::vector<uint32_t> seconds;
  player_->on_time = [&](uint32_t ms) { seconds.push_back(ms / 1000); };
  auto key = [&](KeyEvent e) { player_->window().DispatchKeyEvent(e); };
  // Blue pixels in the window's bottom row: the played part.
  auto played = [&] {
    platform::gfx::Image img = player_->window().Snapshot();
    int n = 0;
    for (int x = 0; x < img.width(); ++x) {
      const auto p = img.PixelAt(x, img.height() - 1);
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

TEST_F(PlayerTest, BadDataRequestsAreRefused) {
  Create("channel 1 pfwtestchannel\n"
         "file 7 text=0123\n"
         "at 10 1 raw text=req=7,2,9\n"
         "at 20 1 raw text=req=8,0,1\n"
         "at 30 1 raw text=req=7,3,2\n"
         "at 40 1 raw text=req=7,4,4\n"
         "at 50 1 raw text=req=7,0,4\n",
         Config());
  player_->Play();
  Log();
  Run(100ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=10 text=req=7,2,9", "request 1",
                                 "rec sub=0 kind=1004 t=20 text=req=8,0,1", "request 1",
                                 "rec sub=0 kind=1004 t=30 text=req=7,3,2", "request 1",
                                 // an empty range has nothing to answer with
                                 "rec sub=0 kind=1004 t=40 text=req=7,4,4", "request 1",
                                 "rec sub=0 kind=1004 t=50 text=req=7,0,4", "request 0",
                                 "rec sub=0 kind=1001 session=77 file=7 end=1 data=0123"));
  EXPECT_EQ(player_->Channels()[0].refused_requests, 4);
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

TEST_F(PlayerTest, ChannelViewsSitSideBySideAndFollowTheWindow) {
  Create(kScript, Config());
  platform::ui::View& content = player_->window().content_view();
  // The channels' strip, then the time bar along the bottom.
  ASSERT_EQ(content.subviews().size(), 2u);
  const auto& views = content.subviews()[0]->subviews();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0]->frame(), platform::gfx::Rect(0, 0, 200, 196));
  EXPECT_EQ(views[1]->frame(), platform::gfx::Rect(200, 0, 200, 196));
  EXPECT_EQ(content.subviews()[1]->frame(), platform::gfx::Rect(0, 196, 400, 4));
  player_->window().SetSize({600, 300});
  EXPECT_EQ(views[1]->frame(), platform::gfx::Rect(300, 0, 300, 296));
  EXPECT_EQ(content.subviews()[1]->frame(), platform::gfx::Rect(0, 296, 600, 4));
  // The plug-in's own view fills its channel view.
  ASSERT_EQ(views[1]->subviews().size(), 1u);
  EXPECT_EQ(views[1]->subviews()[0]->frame(), platform::gfx::Rect(0, 0, 300, 296));
}

TEST_F(PlayerTest, HeadlessWritesTheWindowAtTheAskedPlayTimes) {
  const std::string dir = MakeTestFolder("qvxpfw_player_snapshots");
  ASSERT_FALSE(dir.empty());
  const std::string out = dir + "/out";
  Player::Config c = Config();
  c.headless = true;
  c.snapshot_times_ms = {1500, 50};
  c.output_folder = out;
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
  ASSERT_EQ(late->width(), 400);
  using Pixel = platform::gfx::Image::Pixel;
  EXPECT_EQ(early->PixelAt(100, 100), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(late->PixelAt(100, 100), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(late->PixelAt(300, 100), (Pixel{0, 255, 0, 255}));
  std::filesystem::remove_all(dir);
}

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

}  // namespace
}  // namespace qvxpfw

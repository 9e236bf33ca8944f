// End to end: recordings made by the recording tool's writer, played
// through the test plug-in built beside these tests, on a manual clock.
#include "outside/qvxpfw/player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>

#include <cmath>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <sstream>
#include <span>

#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/plugin_policy.h"
#include "outside/qvxpfw/stored_records.h"
#include "outside/qvxpfw/tests/test_folder.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/bundle.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/tick_thread.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/image.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/key_event.h"
#include "platform/ui/menu.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/styled_text_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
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
    // Other suites load the test bundles too and leave their logs unread.
    for (const char* bundle : {"pfwtestchannel", "pfwtestchannel2"}) {
      if (platform::Bundle* b = platform::Bundle::FindLoaded(std::string("com.qvx.tests.") + bundle))
        b->GetFunctionAs<const char* (*)()>("PfwTestChannel_TakeLog")();
    }
  }
  void TearDown() override {
    player_.reset();
    for (const char* bundle : {"pfwtestchannel", "pfwtestchannel2"}) {
      if (platform::Bundle* b = platform::Bundle::FindLoaded(std::string("com.qvx.tests.") + bundle)) {
        b->GetFunctionAs<void (*)(uint32_t)>("PfwTestChannel_FailCommand")(0);
        b->GetFunctionAs<void (*)(int)>("PfwTestChannel_SetKeepsWiring")(0);
        b->GetFunctionAs<void (*)(int)>("PfwTestChannel_SetReadyOnJump")(1);
        b->GetFunctionAs<void (*)(int)>("PfwTestChannel_SetTakesEveryChannel")(0);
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
  // pfwtestchannel2 stands for the document in the main area, the other
  // for a side panel of that title.
  static PolicyLookup DocumentBeside(const char* side_title) {
    return [side_title](const std::string& bundle) {
      PluginPolicy p;
      p.main_area = bundle == "pfwtestchannel2";
      p.title = p.main_area ? "Document" : side_title;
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
  // The video channel's jump hand-over on the test channel: its packets
  // read as camera packets, and with key_frames its index's key frames.
  Player::Config CameraConfig(bool key_frames) {
    Player::Config c = Config();
    c.policies = [key_frames](const std::string& bundle) {
      PluginPolicy p = PolicyFor(bundle);
      p.rewire_after_clear = true;
      p.hands_after_jump_command = true;
      p.media_packet = PolicyFor("qvxvideo").media_packet;
      if (key_frames) p.key_frame_times = PolicyFor("qvxvideo").key_frame_times;
      return p;
    };
    return c;
  }
  struct JumpCase {
    uint32_t jump;
    std::vector<uint32_t> handed;  // times of the raw records handed
  };
  // Jumps to each case's time: the raw records it lists are handed, and
  // every record that is not a packet (the version record) still comes.
  void ExpectJumpsHand(std::span<const JumpCase> cases) {
    for (const JumpCase& c : cases) {
      SCOPED_TRACE("jump to " + std::to_string(c.jump));
      Log();
      player_->Jump(c.jump);
      std::vector<uint32_t> handed;
      bool version = false;
      for (const std::string& line : Log()) {
        version = version || line.find("kind=1010") != std::string::npos;
        const size_t at = line.find("kind=1004 t=");
        if (at != std::string::npos) handed.push_back(uint32_t(std::stoul(line.substr(at + 12))));
      }
      EXPECT_TRUE(version);
      EXPECT_EQ(handed, c.handed);
    }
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

  // From now on, each record handed over: its time and the clock then.
  std::vector<std::pair<uint32_t, uint32_t>>& WatchHandOvers() {
    player_->on_delivered = [this](uint32_t, uint32_t t, uint32_t) { handed_.emplace_back(t, player_->PlayTime()); };
    return handed_;
  }
  // Plays from the start for two seconds: the time updates of the second.
  uint64_t PlayTwoSecondsForTheTimeCallsOfTheSecond() {
    player_->Play();
    Run(1000ms);
    TimeCalls();
    Run(1000ms);
    return TimeCalls();
  }

  platform::ManualClock clock_;
  std::unique_ptr<Player> player_;
  std::vector<std::pair<uint32_t, uint32_t>> handed_;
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
  Run(21ms);
  EXPECT_THAT(order, IsEmpty());
  // Each at its time; the two at 30 in channel order.
  Run(9ms);
  EXPECT_THAT(order, ElementsAre("2@22", "1@25", "2@30", "1@30"));
  Run(5ms);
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

// Paused at a time its tick has not come to yet (the loop held, as a busy
// machine holds it), the play first hands over the records due by then,
// and no later one: the channels hold as those records have them.
TEST_F(PlayerTest, APauseBeforeALateTickHandsOverTheRecordsDueByIt) {
  Create(kScript, Config());
  player_->Play();
  Run(200ms);
  Log();
  clock_.Advance(150ms);  // the tick due at 300 has not run
  player_->Pause();
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=300 text=req=7,2,3", "request 0", "cmd 2 350"));
  EXPECT_EQ(player_->PlayTime(), 350u);
  // The answer to its request on the next loop pass; the record at 500
  // waits for the play.
  Run(1s);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1001 session=77 file=7 end=1 data=234"));
  EXPECT_EQ(player_->PlayTime(), 350u);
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

// A channel whose jump command starts its decoding afresh gets the records
// the jump hands it after that command; the other still gets them before.
TEST_F(PlayerTest, AChannelThatStartsAfreshAtAJumpGetsItsRecordsAfterTheCommand) {
  Player::Config config = Config();
  config.policies = [](const std::string& bundle) {
    PluginPolicy p = PolicyFor(bundle);
    p.rewire_after_clear = true;
    p.hands_after_jump_command = bundle == "pfwtestchannel";
    return p;
  };
  Create(kScript, config);
  player_->Play();
  Run(600ms);
  Log();
  Log("pfwtestchannel2");
  player_->Jump(150);
  EXPECT_THAT(Log(), ElementsAre("cmd 6 150", "init ch=1", "cmd 5 150", "rec sub=0 kind=1010 len=15",
                                 "rec sub=2002 kind=1004 t=100 text=first", "cmd 1 150"));
  EXPECT_THAT(Log("pfwtestchannel2"), ElementsAre("cmd 6 150", "init ch=2", "rec sub=2002 kind=1004 t=50 text=other",
                                                  "cmd 5 150", "cmd 1 150"));
  Run(160ms);
  EXPECT_THAT(Log(), Contains("rec sub=0 kind=1004 t=300 text=req=7,2,3"));
}

// A channel that starts its decoding afresh at each change of picture
// source gets at a jump only the packets of the last source before the
// jump time, from where it took over, and all its other records. The
// packets' sources are bytes 8 to 11 of their RTP headers (AAAA, BBBB).
TEST_F(PlayerTest, AJumpHandsTheCameraPacketsFromTheLastSourceChangeOn) {
  Create(
      "channel 1 pfwtestchannel\n"
      "at 0 1 version text=rec-1\n"
      "at 100 1 raw flags=0x40 text=p100----AAAA\n"
      "at 200 1 raw flags=0x40 text=p200----AAAA\n"
      "at 250 1 raw text=command\n"
      "at 300 1 raw flags=0x40 text=p300----BBBB\n"
      "at 400 1 raw flags=0x40 text=p400----BBBB\n"
      "at 500 1 raw flags=0x40 text=p500----AAAA\n"
      "at 700 1 raw text=tail\n",
      CameraConfig(false));
  player_->Play();
  Run(800ms);
  player_->Pause();
  const JumpCase cases[] = {
      {50, {}},                 // before the first packet
      {150, {100}},             // inside the first source's first packet run
      {250, {100, 200, 250}},   // a command record does not end the run
      {299, {100, 200, 250}},   // just before the next source takes over
      {300, {250, 300}},        // the new source's first packet
      {450, {250, 300, 400}},
      {600, {250, 500}},        // the first source again: only its last run
      {700, {250, 500, 700}},
  };
  ExpectJumpsHand(cases);
}

// Its index's plain entries (time 0, then 100, 300 and 500; a user item
// between them is no entry) are key frames: a jump hands the last source's
// packets from the last key frame whose picture is whole by the jump time
// (a packet of a later picture came: bytes 4 to 7 of the RTP header are the
// picture's time stamp), else from where the source took over.
TEST_F(PlayerTest, AJumpHandsTheCameraPacketsFromTheLastWholeKeyFrameOn) {
  Create(
      "channel 1 pfwtestchannel\n"
      "at 0 1 version text=rec-1\n"
      "at 0 1 init hex=17000000480000000000000000000900000040000000001C000000480000000000000000000E0000004305000000AABBCCDDEE1700000048000000000064000000090000004000000000170000004800000000002C01000009000000400000000017000000480000000000F4010000090000004000000000\n"
      "at 100 1 raw flags=0x40 text=p100aaaaAAAA\n"
      "at 200 1 raw flags=0x40 text=p200bbbbAAAA\n"
      "at 250 1 raw text=command\n"
      "at 300 1 raw flags=0x40 text=p300ccccAAAA\n"
      "at 350 1 raw flags=0x40 text=p350ccccAAAA\n"
      "at 400 1 raw flags=0x40 text=p400ddddAAAA\n"
      "at 500 1 raw flags=0x40 text=p500eeeeBBBB\n"
      "at 600 1 raw flags=0x40 text=p600ffffBBBB\n",
      CameraConfig(true));
  player_->Play();
  Run(800ms);
  player_->Pause();
  const JumpCase cases[] = {
      {150, {100}},
      {350, {100, 200, 250, 300, 350}},  // in the key frame's packets: its picture is not whole
      {400, {250, 300, 350, 400}},       // a later picture came: from the key frame
      {450, {250, 300, 350, 400}},
      {599, {250, 500}},  // the new source's key frame is where it took over
      {600, {250, 500, 600}},
  };
  ExpectJumpsHand(cases);
}

// The keys reach the player through the window, as a backend delivers them.
TEST_F(PlayerTest, KeysPauseJumpAndTheTimeBarFollows) {
  using platform::ui::KeyEvent;
  Player::Config config = Config();
  config.window_size = {920, 200};  // a seek track of 400 pixels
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
    for (int x = static_cast<int>(track.origin.x); x < static_cast<int>(track.max_x()); ++x) {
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
  // The knob covers a few of them.
  EXPECT_NEAR(played(), 400, 3);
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

// A loss the plug-in tells by one of its failure codes leaves the channel
// playing on but the run not a whole one; one told by a record kind does
// not mark the run.
TEST_F(PlayerTest, ALossToldByAFailureCodeMarksTheRunNotTheChannel) {
  Player::Config config = Config();
  config.policies = [](const std::string& bundle) {
    PluginPolicy p = PolicyFor(bundle);
    p.failure_text = [](uint32_t code) -> const char* { return code == 1105 ? "an object does not read" : nullptr; };
    return p;
  };
  Create(
      "channel 1 pfwtestchannel\nat 10 1 raw text=lost=a record\nat 20 1 raw text=lostcode=1105 an object\n"
      "at 30 1 raw text=after\n",
      config);
  player_->Play();
  Run(15ms);
  ASSERT_THAT(player_->Channels()[0].lost, ElementsAre("a record"));
  EXPECT_FALSE(player_->Channels()[0].lost_fails_run);
  Run(100ms);
  EXPECT_THAT(player_->Channels()[0].lost, ElementsAre("a record", "an object"));
  EXPECT_TRUE(player_->Channels()[0].lost_fails_run);
  EXPECT_FALSE(player_->AnyPluginFailed());
  EXPECT_THAT(Log(), Contains("rec sub=0 kind=1004 t=30 text=after"));
}

// A channel that plays on without a record it cannot read says which:
// the host tells it (on_record_lost, which the framework prints), keeps it
// in the channel's status and shows it in its panel, each text once though
// a jump hands the record again, on one line, and the channel plays on.
TEST_F(PlayerTest, ARecordAChannelLostIsToldOnceAndItPlaysOn) {
  Create("channel 1 pfwtestchannel\nat 10 1 raw text=lost=record 1 at 10 ms\\tdoes not read\n"
         "at 20 1 raw text=lost=record 2 does not read\nat 30 1 raw text=after\n",
         Config());
  std::vector<std::pair<uint32_t, std::string>> lost;
  player_->on_record_lost = [&](uint32_t ch, const std::string& what) { lost.emplace_back(ch, what); };
  player_->Play();
  Run(100ms);
  const std::vector<std::pair<uint32_t, std::string>> told = {{1, "record 1 at 10 ms does not read"},
                                                               {1, "record 2 does not read"}};
  EXPECT_EQ(lost, told);
  EXPECT_THAT(player_->Channels()[0].lost,
              ElementsAre("record 1 at 10 ms does not read", "record 2 does not read"));
  EXPECT_EQ(player_->player_window().channel_note(0), "record 2 does not read");
  EXPECT_THAT(Log(), Contains("rec sub=0 kind=1004 t=30 text=after"));
  player_->Jump(25);
  Run(100ms);
  EXPECT_EQ(lost, told);
  EXPECT_FALSE(player_->AnyPluginFailed());
  // The text channels may send it.
  EXPECT_NE(PolicyFor("qvxnote").notices & kNoticeRecordLost, 0u);
  EXPECT_NE(PolicyFor("qvxchat").notices & kNoticeRecordLost, 0u);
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
  using platform::gfx::Rect;
  Player::Config config = Config();
  config.window_size = {700, 200};
  Create(kScript, config);
  PlayerWindow& w = player_->player_window();
  constexpr double kTop = PlayerWindow::kMenuBarHeight;
  constexpr double kBar = PlayerWindow::kControlBarHeight;
  constexpr double kTitle = PlayerWindow::kTitleHeight;
  // No main view: the panels share the width between the menu strip and
  // the control bar.
  EXPECT_EQ(w.side_column()->frame(), Rect(0, kTop, 700, 200 - kTop - kBar));
  EXPECT_EQ(w.channel_panel(0)->frame(), Rect(0, 0, 350, 146));
  EXPECT_EQ(w.channel_panel(1)->frame(), Rect(350, 0, 350, 146));
  EXPECT_EQ(w.control_bar()->frame(), Rect(0, 200 - kBar, 700, kBar));
  // The plug-in's view sits under the title, one pixel clear of the separator.
  EXPECT_EQ(w.channel_view(1)->frame(), Rect(0, kTitle, 349, 146 - kTitle));
  player_->window().SetSize({600, 322});
  EXPECT_EQ(w.channel_panel(1)->frame(), Rect(300, 0, 300, 268));
  EXPECT_EQ(w.control_bar()->frame(), Rect(0, 288, 600, kBar));
  // Too narrow for two side by side: one under the other.
  player_->window().SetSize({500, 322});
  EXPECT_EQ(w.channel_panel(0)->frame(), Rect(0, 0, 500, 134));
  EXPECT_EQ(w.channel_panel(1)->frame(), Rect(0, 134, 500, 134));
  // The plug-in's own view fills the body.
  ASSERT_EQ(w.channel_view(1)->subviews().size(), 1u);
  EXPECT_EQ(w.channel_view(1)->subviews()[0]->frame(), Rect(0, 0, 499, 134 - kTitle));
}

TEST(PlayerWindowLayout, PanelsTakeAsFewRowsAsKeepThemWideEnough) {
  using platform::gfx::Rect;
  struct Case {
    size_t panels;
    platform::gfx::Size size;
    std::vector<Rect> frames;
  } cases[] = {
      {1, {200, 300}, {Rect(0, 0, 200, 300)}},
      {3, {900, 300}, {Rect(0, 0, 300, 300), Rect(300, 0, 300, 300), Rect(600, 0, 300, 300)}},
      // Six text channels at 1280 x 800: three columns of two rows.
      {6, {1280, 746}, {Rect(0, 0, 1280.0 / 3, 373), Rect(1280.0 / 3, 0, 1280.0 / 3, 373),
                        Rect(2560.0 / 3, 0, 1280.0 / 3, 373), Rect(0, 373, 1280.0 / 3, 373),
                        Rect(1280.0 / 3, 373, 1280.0 / 3, 373), Rect(2560.0 / 3, 373, 1280.0 / 3, 373)}},
      // Five over two rows: the last row has fewer, wider panels.
      {5, {900, 400}, {Rect(0, 0, 300, 200), Rect(300, 0, 300, 200), Rect(600, 0, 300, 200),
                       Rect(0, 200, 450, 200), Rect(450, 200, 450, 200)}},
      {2, {100, 400}, {Rect(0, 0, 100, 200), Rect(0, 200, 100, 200)}},
      // Rows never lower than a panel's minimum: the column scrolls.
      {2, {100, 150}, {Rect(0, 0, 100, PlayerWindow::kMinPanelHeight),
                       Rect(0, PlayerWindow::kMinPanelHeight, 100, PlayerWindow::kMinPanelHeight)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.panels) + " panels");
    const PlayerWindow::Layout l =
        PlayerWindow::LayOut(std::vector<PlayerWindow::Slot>(c.panels, PlayerWindow::Slot{}), c.size, {}, false);
    EXPECT_EQ(l.panels, c.frames);
    EXPECT_EQ(l.side, Rect(0, 0, c.size.width, c.size.height));
    EXPECT_EQ(l.side_content_height, c.frames.back().max_y());
  }
}

TEST(PlayerWindowLayout, TheSideColumnSplitsByShareAboveAMinimumBesideTheMainArea) {
  using platform::gfx::Rect;
  using Slot = PlayerWindow::Slot;
  constexpr double kMin = PlayerWindow::kMinPanelHeight;
  // A main view between two side panels, the divider where it starts.
  PlayerWindow::Layout l = PlayerWindow::LayOut({Slot{}, Slot{true, 1}, Slot{}}, {1000, 400}, {}, false);
  EXPECT_EQ(l.main_area, Rect(0, 0, 694, 400));
  EXPECT_EQ(l.divider, Rect(694, 0, PlayerWindow::kDividerWidth, 400));
  EXPECT_EQ(l.side, Rect(700, 0, 300, 400));
  EXPECT_EQ(l.panels, (std::vector<Rect>{Rect(0, 0, 300, 200), Rect(0, 0, 694, 400), Rect(0, 200, 300, 200)}));
  struct Case {
    const char* what;
    std::vector<double> shares;  // side panels; 0 takes no place
    double height;
    std::vector<double> heights;
  } cases[] = {
      {"by share", {3, 1}, 800, {600, 200}},
      {"a share below the minimum takes the minimum from the others", {3, 1}, 300, {300 - kMin, kMin}},
      {"too many to fit: all at the minimum, the column scrolls", {1, 1, 1, 1, 1}, 400, {kMin, kMin, kMin, kMin, kMin}},
      {"a panel that takes no place", {1, 0, 1}, 400, {200, 0, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Slot> slots{Slot{true, 1}};
    for (double share : c.shares) slots.push_back(Slot{false, share});
    l = PlayerWindow::LayOut(slots, {1000, c.height}, {}, false);
    double y = 0;
    for (size_t k = 0; k < c.shares.size(); ++k) {
      if (c.heights[k] == 0) {
        EXPECT_TRUE(l.panels[k + 1].IsEmpty()) << k;
        continue;
      }
      EXPECT_EQ(l.panels[k + 1], Rect(0, y, 300, c.heights[k])) << k;
      y += c.heights[k];
    }
    EXPECT_EQ(l.side_content_height, y);
  }
  // A wide window: the column no wider than its most, the rest to the main area.
  EXPECT_EQ(PlayerWindow::LayOut({Slot{true, 1}, Slot{}}, {1920, 1000}, {}, false).side.size.width,
            PlayerWindow::kMaxSideWidth);
  EXPECT_EQ(PlayerWindow::LayOut({Slot{true, 1}, Slot{}}, {1280, 1000}, {}, false).side.size.width, 384);
  // The divider, dragged, is kept where both sides stay usable.
  const std::vector<Slot> two{Slot{true, 1}, Slot{}};
  EXPECT_EQ(PlayerWindow::LayOut(two, {1000, 400}, 400.0, false).side, Rect(600, 0, 400, 400));
  EXPECT_EQ(PlayerWindow::LayOut(two, {1000, 400}, 900.0, false).main_area.size.width, PlayerWindow::kMinMainWidth);
  EXPECT_EQ(PlayerWindow::LayOut(two, {1000, 400}, 20.0, false).side.size.width, PlayerWindow::kMinSideWidth);
  // Full screen: the main area alone.
  l = PlayerWindow::LayOut(two, {1000, 400}, 400.0, true);
  EXPECT_EQ(l.main_area, Rect(0, 0, 1000, 400));
  EXPECT_EQ(l.panels[0], Rect(0, 0, 1000, 400));
  EXPECT_TRUE(l.side.IsEmpty());
  EXPECT_TRUE(l.divider.IsEmpty());
}

// A side panel of text holding nothing yet is only its title; the panels
// that hold something share the rest by their shares, so five that would
// not fit at the minimum fit when three of them are empty.
TEST(PlayerWindowLayout, AnEmptyTextPanelIsOnlyItsTitle) {
  using platform::gfx::Rect;
  using Slot = PlayerWindow::Slot;
  constexpr double kMin = PlayerWindow::kMinPanelHeight, kTitle = PlayerWindow::kTitleHeight;
  struct Case {
    const char* what;
    std::vector<bool> empty;  // per side panel, share 1 each
    double height;
    std::vector<double> heights;
  } cases[] = {
      {"none empty: by share", {false, false, false}, 300, {100, 100, 100}},
      {"one empty", {false, true, false}, 300, {(300 - kTitle) / 2, kTitle, (300 - kTitle) / 2}},
      {"all but one empty", {true, true, false}, 300, {kTitle, kTitle, 300 - 2 * kTitle}},
      {"too many at the minimum, fitting once three are empty",
       {true, false, true, false, true},
       250,
       {kTitle, (250 - 3 * kTitle) / 2, kTitle, (250 - 3 * kTitle) / 2, kTitle}},
      {"too many at the minimum: the others shrink alike to fit",
       {true, false, false, false},
       200,
       {kTitle, (200 - kTitle) / 3, (200 - kTitle) / 3, (200 - kTitle) / 3}},
      {"still too many at a title and a line: the column scrolls",
       {true, false, false, false},
       100,
       {kTitle, kTitle + 18, kTitle + 18, kTitle + 18}},
  };
  // What the cases at the minimum stand on: five panels do not fit at it,
  // two with three titles do; three with a title do not.
  static_assert(5 * kMin > 250 && 2 * kMin + 3 * kTitle <= 250);
  static_assert(3 * kMin + kTitle > 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Slot> slots{Slot{true, 1}};
    for (const bool empty : c.empty) {
      Slot s{false, 1};
      s.holds_nothing = empty;
      slots.push_back(s);
    }
    const PlayerWindow::Layout l = PlayerWindow::LayOut(slots, {1000, c.height}, {}, false);
    double y = 0;
    for (size_t k = 0; k < c.empty.size(); ++k) {
      const Rect r = l.panels[k + 1];
      EXPECT_EQ(r.origin.y, std::round(y)) << k;
      EXPECT_EQ(r.size.height, std::round(y + c.heights[k]) - std::round(y)) << k;
      y += c.heights[k];
    }
    EXPECT_EQ(l.side_content_height, std::round(y));
  }
}

// A panel read as a whole keeps the height of its whole text (up to four
// tenths of the column); a panel of a least height of its own keeps it; in
// a column too short for them all, the others shrink alike, to a title and
// a line at the least, before the column scrolls.
TEST(PlayerWindowLayout, ACrowdedColumnKeepsAWholePanelWholeAndShrinksTheOthers) {
  using platform::gfx::Rect;
  using Slot = PlayerWindow::Slot;
  constexpr double kTitle = PlayerWindow::kTitleHeight;
  struct Panel {
    double whole = 0;  // its whole text's height; 0: not read as a whole
    double least = 0;  // a least height of its own
    double crowded = 0;  // the least a crowded column shrinks it to
  };
  struct Case {
    const char* what;
    std::vector<Panel> panels;  // share 1 each
    double height;
    std::vector<double> heights;
  } cases[] = {
      {"room enough: by share, the whole text within it", {{150, 0}, {}, {}}, 600, {200, 200, 200}},
      {"room enough for the shares but not the whole text", {{250, 0}, {}, {}}, 600, {240, 180, 180}},
      {"the whole text kept, the others shrunk to fit", {{100, 0}, {}, {}}, 250, {100, 75, 75}},
      {"a whole text taller than four tenths of the column: cut there", {{500, 0}, {}, {}}, 300, {120, 90, 90}},
      {"a least height of its own kept, the others shrunk", {{0, 140}, {100, 0}, {}, {}}, 350, {140, 100, 55, 55}},
      {"no room even for a title and a line: the column scrolls",
       {{0, 140}, {100, 0}, {}, {}},
       300,
       {140, 100, kTitle + 18, kTitle + 18}},
      // A table's: its title, its column titles and one row (18 + 20 + 18).
      {"a crowded least of its own above the others' share kept, the others alike in the rest",
       {{0, 140}, {100, 0}, {0, 0, 56}, {}, {}},
       380,
       {140, 100, 56, 42, 42}},
      {"a crowded least of its own under the others' share: shrunk alike",
       {{0, 140}, {100, 0}, {0, 0, 56}, {}, {}},
       420,
       {140, 100, 60, 60, 60}},
      {"room enough: the crowded least changes nothing", {{0, 0, 56}, {}, {}}, 600, {200, 200, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Slot> slots{Slot{true, 1}};
    for (const Panel& p : c.panels) {
      Slot s{false, 1};
      s.whole_height = p.whole;
      s.min_height = p.least;
      s.crowded_height = p.crowded;
      slots.push_back(s);
    }
    const PlayerWindow::Layout l = PlayerWindow::LayOut(slots, {1000, c.height}, {}, false);
    double y = 0;
    for (size_t k = 0; k < c.panels.size(); ++k) {
      const Rect r = l.panels[k + 1];
      EXPECT_EQ(r.origin.y, std::round(y)) << k;
      EXPECT_EQ(r.size.height, std::round(y + c.heights[k]) - std::round(y)) << k;
      y += c.heights[k];
    }
    EXPECT_EQ(l.side_content_height, std::round(y));
  }
}

// A main view fitted to its content beside another: the largest box of its
// shape the area allows, on the left at full height or on top at full
// width, the other view in the rest; no room wasted in the fitted view.
TEST(PlayerWindowLayout, AFittedMainViewTakesTheLargestBoxOfItsShape) {
  using platform::gfx::Rect;
  using Slot = PlayerWindow::Slot;
  constexpr double kTitle = PlayerWindow::kTitleHeight;
  struct Case {
    const char* what;
    platform::gfx::Size area;  // the main area alone (no side column)
    double aspect;
    bool on_top;
  } cases[] = {
      {"a 16:10 desktop in a 890 x 746 area: on top, the document under it", {890, 746}, 1.6, true},
      {"in a wide, low area: on the left, the document beside it", {2570, 818}, 1.6, false},
      {"a tall picture: on the left", {1000, 700}, 0.75, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slot share{true, 1};
    share.aspect = c.aspect;
    const PlayerWindow::Layout l = PlayerWindow::LayOut({Slot{true, 1}, share}, c.area, {}, false);
    const Rect doc = l.panels[0], fit = l.panels[1];
    // The body under the title, less the separator, has the content's shape.
    const double body_w = fit.size.width - 1, body_h = fit.size.height - kTitle;
    EXPECT_NEAR(body_w / body_h, c.aspect, c.aspect * 0.01);
    EXPECT_TRUE(std::fabs(body_w - (c.area.width - (c.on_top ? 1 : 0))) <= 1 || std::fabs(body_h - (c.area.height - kTitle)) <= 1 ||
                (c.on_top ? doc.size.height : doc.size.width) <= PlayerWindow::kMinBesideFitted + 1)
        << "as large as the area allows";
    EXPECT_GE(c.on_top ? doc.size.height : doc.size.width, PlayerWindow::kMinBesideFitted);
    if (c.on_top) {
      EXPECT_EQ(doc.origin.y, fit.max_y());
      EXPECT_EQ(doc.size.width, c.area.width);
      EXPECT_EQ(doc.max_y(), c.area.height);
    } else {
      EXPECT_EQ(doc.origin.x, fit.max_x());
      EXPECT_EQ(doc.max_x(), c.area.width);
      EXPECT_EQ(doc.size.height, c.area.height);
    }
  }
  // Its shape unknown: equal columns, as before.
  const PlayerWindow::Layout l = PlayerWindow::LayOut({Slot{true, 1}, Slot{true, 1}}, {800, 600}, {}, false);
  EXPECT_EQ(l.panels[0], Rect(0, 0, 400, 600));
  EXPECT_EQ(l.panels[1], Rect(400, 0, 400, 600));
  // Full screen with one view named: that view alone.
  Slot share{true, 1};
  share.aspect = 1.6;
  const PlayerWindow::Layout full = PlayerWindow::LayOut({Slot{true, 1}, share, Slot{}}, {1280, 800}, {}, true, 1);
  EXPECT_TRUE(full.panels[0].IsEmpty());
  EXPECT_EQ(full.panels[1], Rect(0, 0, 1280, 800));
}

// A main view alone in the main area has its whole place, whatever its
// content's shape: only beside another is it cut to a box of that shape
// (the view fits its content inside itself).
TEST(PlayerWindowLayout, ALoneFittedMainViewTakesTheWholeMainArea) {
  using platform::gfx::Rect;
  using Slot = PlayerWindow::Slot;
  struct Case {
    const char* what;
    platform::gfx::Size window;  // the area LayOut is given
    bool side;                   // a side panel beside the main area
    double aspect, content_width;
    Rect main;
  } const cases[] = {
      {"16:9 in 1000 x 400", {1000, 400}, false, 16.0 / 9, 0, Rect(0, 0, 1000, 400)},
      {"16:9 in 1000 x 700", {1000, 700}, false, 16.0 / 9, 0, Rect(0, 0, 1000, 700)},
      {"16:10 in 400 x 1000", {400, 1000}, false, 1.6, 0, Rect(0, 0, 400, 1000)},
      {"a tall picture in 1000 x 400", {1000, 400}, false, 0.75, 0, Rect(0, 0, 1000, 400)},
      {"16:9 of a known width", {1000, 400}, false, 16.0 / 9, 1920, Rect(0, 0, 1000, 400)},
      // The side column takes 300 and the divider 6.
      {"16:9 beside the side column", {1000, 400}, true, 16.0 / 9, 0, Rect(0, 0, 694, 400)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slot share{true, 1};
    share.aspect = c.aspect;
    share.content_width = c.content_width;
    std::vector<Slot> slots{share};
    if (c.side) slots.push_back(Slot{});
    const PlayerWindow::Layout l = PlayerWindow::LayOut(slots, c.window, {}, false);
    EXPECT_EQ(l.main_area, c.main);
    EXPECT_EQ(l.panels[0], c.main);
  }
  // A second main view taking no place leaves it alone too.
  Slot share{true, 1};
  share.aspect = 16.0 / 9;
  const PlayerWindow::Layout l = PlayerWindow::LayOut({Slot{true, 0}, share}, {1000, 400}, {}, false);
  EXPECT_TRUE(l.panels[0].IsEmpty());
  EXPECT_EQ(l.panels[1], Rect(0, 0, 1000, 400));
}

// Where the box of its shape would show a 1280-wide desktop below 0.6 and
// leave more than a tenth of the area's side empty, the fitted view takes
// that whole side (it fills it itself, scrolling across); the other view
// keeps its least room beside or under. Readable, or of a width not known,
// it keeps its shape.
TEST(PlayerWindowLayout, AFittedViewShownSmallWithATenthEmptyTakesTheWholeSide) {
  using platform::gfx::Rect;
  using Slot = PlayerWindow::Slot;
  struct Case {
    const char* what;
    platform::gfx::Size area;
    double content_width;
    Rect fit, doc;
  } cases[] = {
      // Beside: (628 - 160 - 1) / 1.6 = 291.9 high of 412 under the title,
      // 467 / 1280 = 0.36.
      {"the main area of a 900 x 500 window", {628, 430}, 1280, Rect(0, 0, 468, 430), Rect(468, 0, 160, 430)},
      {"the same, its width not known", {628, 430}, 0, Rect(0, 0, 468, 309), Rect(468, 0, 160, 430)},
      // On top: 520 - 160 - 18 = 342 high, 547 wide of 699 (0.43).
      {"on top, narrow", {700, 520}, 1280, Rect(0, 0, 700, 360), Rect(0, 360, 700, 160)},
      // Beside: 953 wide (0.74), 595 high of 728: readable, kept.
      {"the main area of a 1600 x 800 window", {1114, 746}, 1280, Rect(0, 0, 954, 613), Rect(954, 0, 160, 746)},
      // On top: 889 / 1.6 is 555 high, 888 wide with its separator: nothing
      // empty.
      {"a 16:10 desktop in a 890 x 746 area", {890, 746}, 1280, Rect(0, 0, 889, 573), Rect(0, 573, 890, 173)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slot share{true, 1};
    share.aspect = 1.6;
    share.content_width = c.content_width;
    const PlayerWindow::Layout l = PlayerWindow::LayOut({Slot{true, 1}, share}, c.area, {}, false);
    EXPECT_EQ(l.panels[1], c.fit);
    EXPECT_EQ(l.panels[0], c.doc);
  }
}

// A side panel of a height of its own (the cameras) stands at the top of
// the column at the height its width asks for, up to a part of the column;
// the others share the rest.
TEST(PlayerWindowLayout, APanelOfItsOwnHeightStandsAtTheColumnsTop) {
  using Slot = PlayerWindow::Slot;
  Slot cameras{false, 2};
  cameras.height_for_width = [](double w) { return w * 0.75; };
  for (const double height : {1000.0, 400.0}) {
    SCOPED_TRACE(height);
    const PlayerWindow::Layout l =
        PlayerWindow::LayOut({Slot{true, 1}, Slot{false, 1}, cameras, Slot{false, 1}}, {1000, height}, 300.0, false);
    const double want = std::min(300 * 0.75, height * PlayerWindow::kMaxFixedPanelShare);
    EXPECT_EQ(l.panels[2], platform::gfx::Rect(0, 0, 300, want));
    EXPECT_EQ(l.panels[1].origin.y, want);
    EXPECT_EQ(l.panels[3].origin.y, l.panels[1].max_y());
    EXPECT_NEAR(l.panels[1].size.height, l.panels[3].size.height, 1);
    EXPECT_EQ(l.panels[3].max_y(), height);
  }
}

// A panel's title and note never run past the panel: what does not fit
// ends in an ellipsis; what fits is drawn whole.
TEST(PlayerWindowPanels, TitlesAndNotesAreCutWithAnEllipsisToFit) {
  platform::gfx::FixedTextMeasurer measurer;  // 5.5 pixels a character at 11 points
  platform::gfx::TextMeasurer::SetCurrent(&measurer);
  const std::string long_title(100, 't');
  struct Case {
    std::string title, note;
    std::vector<std::string> drawn;
  } cases[] = {
      {"Chat", "waiting for data", {"Chat", "waiting for data"}},
      {long_title, "", {std::string(69, 't') + "\u2026"}},
      {"Chat", std::string(100, 'n'), {"Chat", std::string(64, 'n') + "\u2026"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn[0]);
    PlayerWindow w(platform::ui::WindowBackendKind::kOffscreen, {400, 200}, {});
    PluginPolicy policy;
    policy.title = c.title.c_str();
    w.AddChannel(policy, "somechannel");
    w.SetChannelNote(0, c.note.empty() ? "x" : c.note);
    if (c.note.empty()) w.SetChannelNote(0, "");
    w.channel_view(0)->AddSubview(std::make_unique<platform::ui::View>());
    w.ShowTime(0, 0);
    ASSERT_FALSE(w.channel_panel(0)->IsHidden());
    platform::gfx::RecordingContext rec;
    platform::ui::View* panel = w.channel_panel(0);
    w.window().Draw(rec, panel->ConvertRectToWindow(panel->bounds()));
    std::vector<std::string> texts;
    for (const auto& op : rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText)) {
      if (op.DeviceOrigin().y < panel->ConvertRectToWindow(panel->bounds()).origin.y + PlayerWindow::kTitleHeight) {
        texts.push_back(op.text);
        EXPECT_LE(op.DeviceOrigin().x + measurer.Width(op.text, op.font), 400 - 6) << op.text;
      }
    }
    EXPECT_EQ(texts, c.drawn);
  }
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

// A side panel's text view put in (or taken out) after the panels were
// laid out is what the play time's next tick finds: empty, the panel keeps
// only its title; with text, it opens; another text view in its place is
// the one read.
TEST(PlayerWindowPanels, ATextViewAddedAfterTheLayoutIsReadAtTheNextTick) {
  platform::gfx::FixedTextMeasurer measurer;
  platform::gfx::TextMeasurer::SetCurrent(&measurer);
  PlayerWindow w(platform::ui::WindowBackendKind::kOffscreen, {1000, 600}, {});
  PluginPolicy main;
  main.main_area = true;
  w.AddChannel(main, "document")->AddSubview(std::make_unique<platform::ui::View>());
  w.AddChannel(PluginPolicy{}, "first");
  w.AddChannel(PluginPolicy{}, "second")->AddSubview(std::make_unique<platform::ui::View>());
  uint32_t now = 0;
  w.ShowTime(now += 20, 100000);
  const platform::ui::TextAttributes plain;
  auto height = [&] { return w.channel_panel(1)->frame().size.height; };
  // In a scroll-like holder, as the text channels put theirs.
  auto* holder = w.channel_view(1)->AddSubview(std::make_unique<platform::ui::View>());
  auto* text = static_cast<platform::ui::StyledTextView*>(
      holder->AddSubview(std::make_unique<platform::ui::StyledTextView>(platform::gfx::Rect(0, 0, 100, 100))));
  w.ShowTime(now += 20, 100000);
  EXPECT_EQ(height(), PlayerWindow::kTitleHeight);
  text->SetText("hello", plain);
  w.ShowTime(now += 20, 100000);
  const double open = height();
  EXPECT_GT(open, PlayerWindow::kTitleHeight);
  // The view replaced by an empty one: the panel closes to its title.
  delete text;
  holder->AddSubview(std::make_unique<platform::ui::StyledTextView>(platform::gfx::Rect(0, 0, 100, 100)));
  w.ShowTime(now += 20, 100000);
  EXPECT_EQ(height(), PlayerWindow::kTitleHeight);
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

// A side panel holding a table (in a holder, as the participant list puts
// it) ends its body on whole rows under the table's titles at every height
// of the window: the part of the panel under its last whole row, less than
// a row, is left out; the table fills the body, so at its end its last row
// ends at the body's bottom.
TEST(PlayerWindowPanels, ATablePanelCutsItsPartialLastRowAtEveryHeight) {
  using platform::gfx::Rect;
  using platform::ui::TableView;
  platform::gfx::FixedTextMeasurer measurer;
  platform::gfx::TextMeasurer::SetCurrent(&measurer);
  PlayerWindow w(platform::ui::WindowBackendKind::kOffscreen, {1000, 600}, {});
  PluginPolicy main;
  main.main_area = true;
  w.AddChannel(main, "document")->AddSubview(std::make_unique<platform::ui::View>());
  w.AddChannel(PluginPolicy{}, "people");
  w.AddChannel(PluginPolicy{}, "other")->AddSubview(std::make_unique<platform::ui::View>());
  platform::ui::View* body = w.channel_view(1);
  auto* holder = body->AddSubview(std::make_unique<platform::ui::View>(body->bounds()));
  holder->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  auto* table = static_cast<TableView*>(holder->AddSubview(std::make_unique<TableView>(holder->bounds())));
  table->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  table->AddColumn({1, "Name", 30, 400, 100, true});
  std::vector<TableView::ItemId> items;
  for (TableView::ItemId i = 1; i <= 40; ++i) items.push_back(i);
  ASSERT_TRUE(table->AddItems(items));
  uint32_t now = 0;
  w.ShowTime(now += 20, 100000);
  const double row = table->row_height(), header = table->header_height();
  ASSERT_GT(row, 0);
  int cut = 0;
  for (double height = 240; height <= 800; ++height) {
    SCOPED_TRACE("1000 x " + std::to_string(int(height)));
    w.window().SetSize({1000, height});
    w.ShowTime(now += 20, 100000);
    const platform::ui::View* panel = w.channel_panel(1);
    ASSERT_FALSE(panel->IsHidden());
    const Rect p = panel->ConvertRectToWindow(panel->bounds());
    const Rect b = body->ConvertRectToWindow(body->bounds());
    EXPECT_EQ(b.origin.y, p.origin.y + PlayerWindow::kTitleHeight);
    const double room = p.size.height - PlayerWindow::kTitleHeight - header;  // for rows, uncut
    ASSERT_GT(room, row) << "more than a row fits";
    const double rows = b.size.height - header;
    EXPECT_DOUBLE_EQ(rows, std::floor(room / row) * row) << "the body ends on the last whole row";
    if (rows < room) ++cut;
    EXPECT_EQ(table->ConvertRectToWindow(table->bounds()), b) << "the table fills the body";
    EXPECT_EQ(table->WholeRowsShown(), size_t(rows / row));
    table->SetScrollOffset(1e6);
    EXPECT_DOUBLE_EQ(table->RowRect(items.size() - 1).max_y(), b.size.height) << "its end at the body's bottom";
    table->SetScrollOffset(0);
  }
  EXPECT_GT(cut, 100) << "most heights leave part of a row to cut";
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

// The time shown never passes the length, even when the clock has.
TEST(PlayerWindowSeekBar, TheTimeShownNeverPassesTheLength) {
  platform::gfx::FixedTextMeasurer measurer;
  platform::gfx::TextMeasurer::SetCurrent(&measurer);
  PlayerWindow w(platform::ui::WindowBackendKind::kOffscreen, {800, 200}, {});
  w.AddChannel(PluginPolicy{}, "somechannel");
  struct Case {
    uint32_t now, end;
    const char* shown;
  } cases[] = {{357000, 355000, "5:55 / 5:55"}, {354999, 355000, "5:54 / 5:55"}, {3600000, 3599000, "59:59 / 59:59"}};
  for (const Case& c : cases) {
    w.ShowTime(c.now, c.end);
    platform::gfx::RecordingContext rec;
    w.window().Draw(rec, w.control_bar()->ConvertRectToWindow(w.control_bar()->bounds()));
    std::vector<std::string> texts;
    for (const auto& op : rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText)) texts.push_back(op.text);
    EXPECT_THAT(texts, ::testing::Contains(std::string(c.shown))) << c.now << " of " << c.end;
  }
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

// Played on, the seek bar is drawn again only when its text (whole seconds)
// or its played part (whole pixels) changes, not on every 20 ms tick.
TEST(PlayerWindowSeekBar, RedrawsOnlyWhatChanged) {
  PlayerWindow w(platform::ui::WindowBackendKind::kOffscreen, {1280, 800}, {});
  // Something to play: the controls show.
  w.AddChannel(PluginPolicy{}, "somechannel")->AddSubview(std::make_unique<platform::ui::View>());
  struct Case {
    uint32_t end_ms;
    uint32_t play_ms;
    int redraws;
  } cases[] = {
      // An hour over a 760-pixel track: the text each second, a pixel at
      // 2.37 and 7.11 s.
      {3600000, 10000, 12},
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

// A new second redraws the time beside the track (and the track when its
// knob moves too), not the buttons, the volume or the status.
TEST(PlayerWindowSeekBar, ANewSecondRedrawsTheTimeAndTrackAlone) {
  struct Case {
    uint32_t end_ms;
    bool knob_moves;  // at each whole second
  } cases[] = {
      {3600000, false},  // a pixel every 4.7 s
      {10000, true},     // a pixel every 10 ms
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end_ms);
    PlayerWindow w(platform::ui::WindowBackendKind::kOffscreen, {1280, 800}, {});
    w.AddChannel(PluginPolicy{}, "somechannel")->AddSubview(std::make_unique<platform::ui::View>());
    w.ShowTime(980, c.end_ms);
    w.window().DisplayIfNeeded();
    const platform::gfx::Rect track = w.SeekTrackInWindow();
    w.ShowTime(1000, c.end_ms);
    ASSERT_TRUE(w.window().NeedsDisplay());
    const platform::gfx::Rect dirty = w.window().dirty_rect();
    EXPECT_GE(dirty.min_x(), c.knob_moves ? track.min_x() - 2 : track.max_x());
    // The time's 110 pixels, 6 beyond the track.
    EXPECT_LE(dirty.max_x(), track.max_x() + 116);
    EXPECT_GE(dirty.max_x(), track.max_x() + 100);
  }
}

// A player window with something to play, so its controls show.
std::unique_ptr<PlayerWindow> SeekBarWindow() {
  auto w = std::make_unique<PlayerWindow>(platform::ui::WindowBackendKind::kOffscreen,
                                          platform::gfx::Size{1280, 800}, PlayerWindow::Callbacks{});
  w->AddChannel(PluginPolicy{}, "somechannel")->AddSubview(std::make_unique<platform::ui::View>());
  return w;
}

// How many pixels two pictures differ in; -1 when their sizes differ.
int DifferingPixels(const platform::gfx::Image& a, const platform::gfx::Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return -1;
  int differ = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differ += a.PixelAt(x, y) == b.PixelAt(x, y) ? 0 : 1;
  return differ;
}

// A move of the knob alone redraws the track and its knob, not the text
// beside it; what the window shows after such redraws is what a whole
// redraw at the same time shows.
TEST(PlayerWindowSeekBar, AKnobMoveRedrawsTheTrackAloneAndLooksLikeAWholeRedraw) {
  std::unique_ptr<PlayerWindow> w = SeekBarWindow();
  constexpr uint32_t kEnd = 10000;  // a pixel every 10 ms
  w->ShowTime(0, kEnd);
  w->window().DisplayIfNeeded();
  const platform::gfx::Rect track = w->SeekTrackInWindow();
  int knob_only = 0;
  for (uint32_t t = 20; t <= 2500; t += 20) {
    w->ShowTime(t, kEnd);
    if (t % 1000 != 0 && w->window().NeedsDisplay()) {
      ++knob_only;
      const platform::gfx::Rect dirty = w->window().dirty_rect();
      EXPECT_GE(dirty.min_x(), track.min_x() - 2) << t;
      EXPECT_LE(dirty.max_x(), track.max_x() + 3) << t;
      EXPECT_LE(dirty.size.height, track.size.height + 10) << t;
    }
    w->window().DisplayIfNeeded();
  }
  EXPECT_GT(knob_only, 100);
  std::unique_ptr<PlayerWindow> whole = SeekBarWindow();
  whole->ShowTime(2500, kEnd);
  whole->window().DisplayIfNeeded();
  const platform::gfx::Image a = w->window().Snapshot();
  EXPECT_EQ(DifferingPixels(a, whole->window().Snapshot()), 0);
  // And the time is written beside the track.
  int dark = 0;
  for (int y = static_cast<int>(track.min_y()) - 10; y < static_cast<int>(track.max_y()) + 10; ++y) {
    for (int x = static_cast<int>(track.max_x()) + 6; x < static_cast<int>(track.max_x()) + 116; ++x) {
      const auto p = a.PixelAt(x, y);
      dark += p.r < 100 && p.g < 100 && p.b < 100 ? 1 : 0;
    }
  }
  EXPECT_GT(dark, 20);
}

// A jump of the knob, forward or back, near or far, redraws the track
// only from its old place to its new one; what the window shows then is
// what a whole redraw at the new time shows.
TEST(PlayerWindowSeekBar, AKnobJumpRedrawsFromItsOldPlaceToItsNewOne) {
  constexpr uint32_t kEnd = 10000;
  struct Case {
    uint32_t from_ms, to_ms;
  } cases[] = {
      {5000, 5020},  // a pixel or two, the same second
      {5000, 5500},  // tens of pixels, the same second
      {1200, 8700},  // far forward: the time changes too
      {8700, 1200},  // far back
      {0, 10000},    // end to end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from_ms) + " to " + std::to_string(c.to_ms));
    std::unique_ptr<PlayerWindow> w = SeekBarWindow();
    w->ShowTime(c.from_ms, kEnd);
    w->window().DisplayIfNeeded();
    const platform::gfx::Rect track = w->SeekTrackInWindow();
    auto knob_x = [&](uint32_t t) { return track.min_x() + std::round(track.size.width * t / kEnd); };
    const double lo = std::min(knob_x(c.from_ms), knob_x(c.to_ms));
    const double hi = std::max(knob_x(c.from_ms), knob_x(c.to_ms));
    w->ShowTime(c.to_ms, kEnd);
    ASSERT_TRUE(w->window().NeedsDisplay());
    const platform::gfx::Rect dirty = w->window().dirty_rect();
    EXPECT_GE(dirty.min_x(), lo - 2);
    EXPECT_LE(dirty.min_x(), lo - 2 + 1);
    if (c.from_ms / 1000 == c.to_ms / 1000) {  // else the time beside the track changes too
      EXPECT_LE(dirty.max_x(), hi + 3 + 1);
      EXPECT_LE(dirty.size.height, track.size.height + 10 + 1);
    }
    w->window().DisplayIfNeeded();
    std::unique_ptr<PlayerWindow> whole = SeekBarWindow();
    whole->ShowTime(c.to_ms, kEnd);
    whole->window().DisplayIfNeeded();
    EXPECT_EQ(DifferingPixels(w->window().Snapshot(), whole->window().Snapshot()), 0);
  }
}

// The document, share and video views take the main area; the other
// channels stack in the side column.
TEST_F(PlayerTest, AMainViewTakesTheLargestAreaAndTheOthersStackBesideIt) {
  Player::Config config = Config();
  config.window_size = {1000, 422};
  config.policies = DocumentBeside("");
  Create("channel 1 pfwtestchannel\nchannel 2 pfwtestchannel2\n", config);
  PlayerWindow& w = player_->player_window();
  using platform::gfx::Rect;
  EXPECT_EQ(w.main_area()->frame(), Rect(0, PlayerWindow::kMenuBarHeight, 694, 368));
  EXPECT_EQ(w.channel_panel(1)->frame(), Rect(0, 0, 694, 368));
  EXPECT_EQ(w.side_column()->frame(), Rect(700, PlayerWindow::kMenuBarHeight, 300, 368));
  EXPECT_EQ(w.channel_panel(0)->frame(), Rect(0, 0, 300, 368));
  // Wider, the column stops at its most width and the main area grows.
  player_->window().SetSize({2000, 822});
  EXPECT_EQ(w.channel_panel(1)->frame(), Rect(0, 0, 1514, 768));
  EXPECT_EQ(w.side_column()->frame(), Rect(1520, PlayerWindow::kMenuBarHeight, 480, 768));
  EXPECT_EQ(w.channel_panel(0)->frame(), Rect(0, 0, 480, 768));
}

// The shared screen takes a column of the main area only while its view
// shows: hidden, the document has the area alone.
TEST(PlayerWindowLayout, AMainViewShownOnlyWhileSharingTakesAColumnOnlyThen) {
  using platform::gfx::Rect;
  PlayerWindow w(platform::ui::WindowBackendKind::kOffscreen, {1000, 422}, {});
  PluginPolicy document;
  document.main_area = true;
  PluginPolicy share = document;
  share.placed_when_shown = true;
  w.AddChannel(document, "document")->AddSubview(std::make_unique<platform::ui::View>());
  platform::ui::View* screen = w.AddChannel(share, "share")->AddSubview(std::make_unique<platform::ui::View>());
  screen->SetHidden(true);
  w.AddChannel(PluginPolicy{}, "side")->AddSubview(std::make_unique<platform::ui::View>());
  w.ShowTime(0, 1000);
  EXPECT_EQ(w.main_area()->frame(), Rect(0, PlayerWindow::kMenuBarHeight, 694, 368));
  EXPECT_EQ(w.channel_panel(0)->frame(), Rect(0, 0, 694, 368));
  EXPECT_TRUE(w.channel_panel(1)->IsHidden());
  EXPECT_EQ(w.channel_panel(2)->frame(), Rect(0, 0, 300, 368));
  screen->SetHidden(false);
  w.ShowTime(20, 1000);
  EXPECT_EQ(w.channel_panel(0)->frame(), Rect(0, 0, 347, 368));
  EXPECT_FALSE(w.channel_panel(1)->IsHidden());
  EXPECT_EQ(w.channel_panel(1)->frame(), Rect(347, 0, 347, 368));
  EXPECT_EQ(w.channel_panel(2)->frame(), Rect(0, 0, 300, 368));
  screen->SetHidden(true);
  w.ShowTime(40, 1000);
  EXPECT_TRUE(w.channel_panel(1)->IsHidden());
  EXPECT_EQ(w.channel_panel(0)->frame(), Rect(0, 0, 694, 368));
  // Alone in the window, before its share, the share keeps its place,
  // empty under its heading (the window is never a blank one), and so with
  // a note on it (a failure).
  PlayerWindow alone(platform::ui::WindowBackendKind::kOffscreen, {1000, 422}, {});
  alone.AddChannel(share, "share")->AddSubview(std::make_unique<platform::ui::View>())->SetHidden(true);
  alone.ShowTime(0, 1000);
  EXPECT_FALSE(alone.channel_panel(0)->IsHidden());
  EXPECT_EQ(alone.channel_panel(0)->frame(), Rect(0, 0, 1000, 368));
  EXPECT_EQ(alone.channel_title(0), "share");
  alone.SetChannelNote(0, "failed");
  EXPECT_EQ(alone.channel_panel(0)->frame(), Rect(0, 0, 1000, 368));
  // Beside a side panel its plug-in put nothing in yet, the share takes the
  // area alone; the side panel comes with what its plug-in puts in it.
  PlayerWindow waiting(platform::ui::WindowBackendKind::kOffscreen, {1000, 422}, {});
  waiting.AddChannel(share, "share")->AddSubview(std::make_unique<platform::ui::View>())->SetHidden(true);
  waiting.AddChannel(PluginPolicy{}, "side");
  waiting.ShowTime(0, 1000);
  EXPECT_FALSE(waiting.channel_panel(0)->IsHidden());
  EXPECT_TRUE(waiting.channel_panel(1)->IsHidden());
  EXPECT_EQ(waiting.channel_panel(0)->frame(), Rect(0, 0, 1000, 368));
}

// A click on the seek bar, delivered through the window as a backend does,
// jumps to the time under it; a click beside the track does nothing.
TEST_F(PlayerTest, AClickOnTheSeekBarJumpsThere) {
  Player::Config config = Config();
  config.window_size = {920, 200};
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
  click(track.origin.x + track.size.width + 60);  // on the time text
  EXPECT_EQ(player_->PlayTime(), 0u);
  Log();
}

// The control bar and the keys, as a user meets them in a window (the
// offscreen backend, the test's clock).
class PlayerControlsTest : public PlayerTest {
 protected:
  void TearDown() override {
    PlayerTest::TearDown();
    platform::audio::ResetPlaybackSettings();
  }
  Player::Config Windowed() {
    Player::Config c = Config();
    c.window_size = {920, 300};  // a seek track of 400 pixels
    c.headless = false;
    return c;
  }
  // A five-minute play with a record every ten seconds.
  static std::string FiveMinutes() {
    std::string script = "channel 1 pfwtestchannel\nat 0 1 version text=rec-1\n";
    for (int s = 10; s <= 300; s += 10) script += "at " + std::to_string(s * 1000) + " 1 raw text=s" + std::to_string(s) + "\n";
    return script;
  }
  void Mouse(platform::ui::MouseEvent::Type type, platform::gfx::Point at, int clicks = 1) {
    platform::ui::MouseEvent e;
    e.type = type;
    e.location = at;
    e.click_count = clicks;
    player_->window().DispatchMouseEvent(e);
  }
  void Click(platform::gfx::Point at, int clicks = 1) {
    Mouse(platform::ui::MouseEvent::Type::kDown, at, clicks);
    Mouse(platform::ui::MouseEvent::Type::kUp, at, clicks);
  }
  static platform::gfx::Point Centre(const platform::gfx::Rect& r) {
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
  }
  platform::gfx::Point OnTrack(uint32_t ms) {
    const platform::gfx::Rect track = player_->player_window().SeekTrackInWindow();
    return {track.origin.x + track.size.width * ms / player_->EndTime(), Centre(track).y};
  }
  void Key(platform::ui::KeyEvent e) { player_->window().DispatchKeyEvent(e); }
  static size_t Count(const std::vector<std::string>& log, const std::string& prefix) {
    return static_cast<size_t>(
        std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
};

// A drag from 0:40 to 2:50: the picture follows the mouse (one jump per turn
// of the loop, the sound paused), and the play goes on from where the bar
// is let go.
TEST_F(PlayerControlsTest, ADragOnTheSeekBarScrubsAndPlaysFromWhereItIsLetGo) {
  using T = platform::ui::MouseEvent::Type;
  Create(FiveMinutes(), Windowed());
  player_->Play();
  Run(40000ms);
  ASSERT_EQ(player_->PlayTime(), 40000u);
  Log();
  Mouse(T::kDown, OnTrack(40000));
  // Three moves before the loop turns: one jump, to the last.
  Mouse(T::kDragged, OnTrack(60000));
  Mouse(T::kDragged, OnTrack(80000));
  Mouse(T::kDragged, OnTrack(100000));
  Run(1ms);
  std::vector<std::string> log = Log();
  EXPECT_EQ(player_->state(), Player::State::kPaused);
  EXPECT_EQ(player_->PlayTime(), 100000u);
  EXPECT_EQ(Count(log, "cmd 5 "), 1u);
  EXPECT_THAT(log, Contains("cmd 5 100000"));
  EXPECT_THAT(log, Contains("cmd 2 40000")) << "the sound pauses while dragging";
  Mouse(T::kDragged, OnTrack(170000));
  Run(1ms);
  EXPECT_EQ(player_->PlayTime(), 170000u);
  EXPECT_EQ(player_->state(), Player::State::kPaused);
  EXPECT_THAT(Log(), Contains("cmd 5 170000"));
  Mouse(T::kUp, OnTrack(170000));
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  Run(10000ms);
  EXPECT_EQ(player_->PlayTime(), 180000u);
  log = Log();
  EXPECT_THAT(log, Contains("cmd 3 170000"));
  EXPECT_EQ(Count(log, "cmd 5 "), 0u) << "let go where the picture is: no jump again";
  EXPECT_THAT(log, Contains("rec sub=0 kind=1004 t=180000 text=s180")) << "played on";
  // Paused, a drag leaves it paused.
  player_->Pause();
  Mouse(T::kDown, OnTrack(180000));
  Mouse(T::kDragged, OnTrack(30000));
  Mouse(T::kUp, OnTrack(30000));
  Run(1s);
  EXPECT_EQ(player_->state(), Player::State::kPaused);
  EXPECT_EQ(player_->PlayTime(), 30000u);
}

// The play button shows what a click does (pause while playing), for a
// click, Space, or the end of the play.
TEST_F(PlayerControlsTest, ThePlayButtonsPictureFollowsThePlay) {
  Create(FiveMinutes(), Windowed());
  PlayerWindow& w = player_->player_window();
  auto picture = [&] {
    const platform::gfx::Rect r = w.PlayButtonInWindow();
    const platform::gfx::Image img = player_->window().Snapshot();
    std::vector<uint8_t> px;
    for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(r.max_y()); ++y)
      for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(r.max_x()); ++x) px.push_back(img.PixelAt(x, y).r);
    return px;
  };
  // Dark runs across the button's middle: the triangle of play is one, the
  // bars of pause two.
  auto marks = [&] {
    const platform::gfx::Rect r = w.PlayButtonInWindow();
    const platform::gfx::Image img = player_->window().Snapshot();
    const int y = static_cast<int>(r.origin.y + r.size.height / 2);
    int runs = 0;
    bool dark = false;
    for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(r.max_x()); ++x) {
      const bool d = img.PixelAt(x, y).r < 100;
      runs += d && !dark ? 1 : 0;
      dark = d;
    }
    return runs;
  };
  const std::vector<uint8_t> play = picture();
  EXPECT_EQ(marks(), 1);
  EXPECT_FALSE(w.shows_pause());
  Key(platform::ui::KeyEvent::Character(" "));
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  EXPECT_TRUE(w.shows_pause());
  const std::vector<uint8_t> pause = picture();
  EXPECT_NE(pause, play);
  EXPECT_EQ(marks(), 2);
  Key(platform::ui::KeyEvent::Character(" "));
  EXPECT_EQ(player_->state(), Player::State::kPaused);
  EXPECT_EQ(picture(), play);
  Click(Centre(w.PlayButtonInWindow()));
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  EXPECT_EQ(picture(), pause);
  Run(301s);
  EXPECT_EQ(player_->state(), Player::State::kEnded);
  EXPECT_EQ(picture(), play);
}

// After the end, Home, a click on the bar, a step back or the play button
// play again; End goes to the end.
TEST_F(PlayerControlsTest, AfterTheEndASeekOrHomePlaysAgain) {
  using platform::ui::KeyEvent;
  Create(FiveMinutes(), Windowed());
  PlayerWindow& w = player_->player_window();
  player_->Play();
  struct Case {
    const char* what;
    std::function<void()> act;
    uint32_t from;
  } cases[] = {
      {"Home", [&] { Key(KeyEvent::Special(KeyEvent::Key::kHome)); }, 0},
      {"a click on the bar", [&] { Click(OnTrack(150000)); }, 150000},
      {"a step back", [&] { Click(Centre(w.BackButtonInWindow())); }, 290000},
      {"Left", [&] { Key(KeyEvent::Special(KeyEvent::Key::kLeft)); }, 290000},
      {"the play button", [&] { Click(Centre(w.PlayButtonInWindow())); }, 0},
      {"Space", [&] { Key(KeyEvent::Character(" ")); }, 0},
  };
  std::vector<std::string> home_commands;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Key(KeyEvent::Special(KeyEvent::Key::kEnd));
    Run(100ms);
    ASSERT_EQ(player_->state(), Player::State::kEnded);
    ASSERT_EQ(player_->PlayTime(), 300000u);
    Log();
    c.act();
    EXPECT_EQ(player_->state(), Player::State::kPlaying);
    // From the start the channels get what Home gives them, and nothing
    // that would make them start over.
    const std::vector<std::string> commands = Log();
    if (c.from == 0 && home_commands.empty()) home_commands = commands;
    if (c.from == 0) {
      EXPECT_EQ(commands, home_commands);
    }
    Run(1000ms);
    EXPECT_EQ(player_->PlayTime(), c.from + 1000);
  }
  // A step forward from near the end stops at the end.
  Click(Centre(w.ForwardButtonInWindow()));
  EXPECT_EQ(player_->PlayTime(), 11000u);
}

// However the play comes to stand at its end (End playing or paused, a
// step forward there, End again), the next Space plays from the start.
TEST_F(PlayerControlsTest, StandingAtTheEndTheNextSpacePlaysFromTheStart) {
  using platform::ui::KeyEvent;
  Create(FiveMinutes(), Windowed());
  PlayerWindow& w = player_->player_window();
  const auto end = [&] { Key(KeyEvent::Special(KeyEvent::Key::kEnd)); };
  const auto right = [&] { Key(KeyEvent::Special(KeyEvent::Key::kRight)); };
  const auto forward = [&] { Click(Centre(w.ForwardButtonInWindow())); };
  struct Case {
    const char* what;
    bool paused;
    std::vector<std::function<void()>> keys;
  } cases[] = {
      {"End, Right", false, {end, right}},
      {"End, Right, Right", false, {end, right, right}},
      {"End, the step forward", false, {end, forward}},
      {"End, End", false, {end, end}},
      {"paused, End", true, {end}},
      {"paused, End, Right", true, {end, right}},
      {"paused, a click at the end of the bar", true, {[&] { Click(OnTrack(player_->EndTime())); }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player_->Play();
    Run(20000ms);
    if (c.paused) player_->Pause();
    for (const auto& key : c.keys) {
      key();
      Run(100ms);
    }
    EXPECT_EQ(player_->PlayTime(), 300000u);
    EXPECT_EQ(player_->state(), Player::State::kEnded);
    Key(KeyEvent::Character(" "));
    EXPECT_EQ(player_->state(), Player::State::kPlaying);
    Run(1000ms);
    EXPECT_EQ(player_->PlayTime(), 1000u);
    player_->Pause();
  }
}

// Paused, End stands ended; a jump back from there (Left, Home, a click on
// the bar) stays paused, as from any paused time; once the play ran to its
// end, a jump back plays, and Space from either end plays from the start.
TEST_F(PlayerControlsTest, AJumpBackFromAnEndReachedPausedStaysPaused) {
  using platform::ui::KeyEvent;
  Create(FiveMinutes(), Windowed());
  const struct {
    const char* what;
    std::function<void()> back;
    uint32_t to;
  } cases[] = {
      {"Left", [&] { Key(KeyEvent::Special(KeyEvent::Key::kLeft)); }, 290000},
      {"Home", [&] { Key(KeyEvent::Special(KeyEvent::Key::kHome)); }, 0},
      {"a click on the bar", [&] { Click(OnTrack(150000)); }, 150000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    player_->Play();
    Run(20000ms);
    player_->Pause();
    Key(KeyEvent::Special(KeyEvent::Key::kEnd));
    Run(100ms);
    ASSERT_EQ(player_->state(), Player::State::kEnded);
    c.back();
    Run(1000ms);
    EXPECT_EQ(player_->state(), Player::State::kPaused);
    EXPECT_EQ(player_->PlayTime(), c.to);
    // Run to its end, the same jump plays.
    player_->Resume();
    Run(400s);
    ASSERT_EQ(player_->state(), Player::State::kEnded);
    c.back();
    EXPECT_EQ(player_->state(), Player::State::kPlaying);
    Run(1000ms);
    EXPECT_EQ(player_->PlayTime(), c.to + 1000);
    player_->Pause();
  }
}

// The File menu holds Open, Print, Save as PDF, Close and Quit with their
// keys; Close and Quit (from the menu or by key) close the window.
TEST_F(PlayerControlsTest, TheFileMenuItemsAndKeysCloseAndQuit) {
  using platform::ui::KeyEvent;
  Create(FiveMinutes(), Windowed());
  PlayerWindow& w = player_->player_window();
  int closed = 0;
  player_->on_window_closed = [&] { ++closed; };
  std::vector<std::string> titles;
  int choose = -1;
  platform::ui::Menu::SetPopUpHandlerForTesting([&](const platform::ui::Menu& menu, platform::gfx::Point) {
    titles.clear();
    for (size_t i = 0; i < menu.count(); ++i) titles.push_back(menu.item(int(i)).title);
    return choose;
  });
  Click(Centre(w.FileMenuInWindow()));
  EXPECT_THAT(titles, ElementsAre("Open\u2026    Ctrl+O", "Print\u2026    Ctrl+P", "Save as PDF\u2026    Ctrl+S",
                                  "Close    Ctrl+W", "Quit    Ctrl+Q"));
  EXPECT_EQ(closed, 0) << "nothing chosen";
  for (const int item : {3, 4}) {
    choose = item;
    Click(Centre(w.FileMenuInWindow()));
  }
  EXPECT_EQ(closed, 2);
  Key(KeyEvent::Character("w", platform::ui::kControl));
  Key(KeyEvent::Character("q", platform::ui::kControl));
  EXPECT_EQ(closed, 4);
  platform::ui::Menu::SetPopUpHandlerForTesting(nullptr);
}

// Print... and Save as PDF... are enabled only while a channel in the
// window prints (the shared document): in the empty window, or beside the
// text channels alone, they would do nothing.
TEST(PlayerWindowMenu, PrintAndSaveAsPdfAreEnabledOnlyWithAChannelThatPrints) {
  PlayerWindow w(platform::ui::WindowBackendKind::kOffscreen, {800, 600}, {});
  std::vector<bool> enabled;
  platform::ui::Menu::SetPopUpHandlerForTesting([&](const platform::ui::Menu& menu, platform::gfx::Point) {
    enabled.clear();
    for (size_t i = 0; i < menu.count(); ++i) enabled.push_back(menu.IsItemEnabled(int(i)));
    return -1;
  });
  const auto open_menu = [&] {
    const platform::gfx::Rect file = w.FileMenuInWindow();
    platform::ui::MouseEvent e;
    e.type = platform::ui::MouseEvent::Type::kDown;
    e.location = {file.origin.x + file.size.width / 2, file.origin.y + file.size.height / 2};
    w.window().DispatchMouseEvent(e);
    e.type = platform::ui::MouseEvent::Type::kUp;
    w.window().DispatchMouseEvent(e);
    return enabled;
  };
  // Open, Print, Save as PDF, Close, Quit.
  EXPECT_THAT(open_menu(), ElementsAre(true, false, false, true, true)) << "the empty window";
  w.AddChannel(PolicyFor("qvxchat"), "qvxchat");
  EXPECT_THAT(open_menu(), ElementsAre(true, false, false, true, true)) << "the chat alone";
  w.AddChannel(PolicyFor("qvxpd"), "qvxpd");
  EXPECT_THAT(open_menu(), ElementsAre(true, true, true, true, true)) << "with the document";
  platform::ui::Menu::SetPopUpHandlerForTesting(nullptr);
}

// Up and Down, M, the mute button and the volume track set the player's
// own stream; a pause corks it.
TEST_F(PlayerControlsTest, VolumeMuteAndPauseReachThePlayersStream) {
  using platform::ui::KeyEvent;
  Create(FiveMinutes(), Windowed());
  PlayerWindow& w = player_->player_window();
  auto settings = [] { return platform::audio::CurrentPlaybackSettings(); };
  player_->Play();
  EXPECT_FALSE(settings().paused);
  Key(KeyEvent::Special(KeyEvent::Key::kDown));
  Key(KeyEvent::Special(KeyEvent::Key::kDown));
  EXPECT_DOUBLE_EQ(player_->volume(), 0.8);
  EXPECT_FLOAT_EQ(settings().volume, 0.8f);
  for (int i = 0; i < 5; ++i) Key(KeyEvent::Special(KeyEvent::Key::kUp));
  EXPECT_FLOAT_EQ(settings().volume, 1.0f) << "not above full";
  const platform::gfx::Rect volume = w.VolumeTrackInWindow();
  Click({volume.origin.x + volume.size.width / 4, Centre(volume).y});
  EXPECT_FLOAT_EQ(settings().volume, 0.25f);
  Log();
  Key(KeyEvent::Character("m"));
  EXPECT_TRUE(player_->muted());
  EXPECT_TRUE(settings().muted);
  EXPECT_EQ(settings().Gain(), 0.0f);
  EXPECT_THAT(Log(), ElementsAre("cmd 7 1"));
  Click(Centre(w.MuteButtonInWindow()));
  EXPECT_FALSE(settings().muted);
  EXPECT_THAT(Log(), ElementsAre("cmd 7 0"));
  Key(KeyEvent::Character(" "));
  EXPECT_TRUE(settings().paused);
  Key(KeyEvent::Character(" "));
  EXPECT_FALSE(settings().paused);
  Run(301s);
  EXPECT_TRUE(settings().paused) << "ended";
  player_.reset();
  EXPECT_FALSE(settings().paused);
}

// A jump tells the player's stream only where the play ends up: playing
// on, the stream is never corked in between; paused, never uncorked; from
// the end (corked), it plays again.
TEST_F(PlayerControlsTest, AJumpCorksTheStreamOnlyWhenItEndsPaused) {
  Create(FiveMinutes(), Windowed());
  std::vector<bool> told;
  const int listener =
      platform::audio::AddPlaybackListener([&](const platform::audio::PlaybackSettings& s) { told.push_back(s.paused); });
  player_->Play();
  Run(2s);
  told.clear();
  player_->Jump(60000);
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  EXPECT_EQ(std::count(told.begin(), told.end(), true), 0);
  EXPECT_FALSE(platform::audio::CurrentPlaybackSettings().paused);
  player_->Pause();
  EXPECT_TRUE(platform::audio::CurrentPlaybackSettings().paused);
  told.clear();
  player_->Jump(120000);
  EXPECT_EQ(player_->state(), Player::State::kPaused);
  EXPECT_EQ(std::count(told.begin(), told.end(), false), 0);
  EXPECT_TRUE(platform::audio::CurrentPlaybackSettings().paused);
  player_->Resume();
  Run(200s);
  ASSERT_EQ(player_->state(), Player::State::kEnded);
  EXPECT_TRUE(platform::audio::CurrentPlaybackSettings().paused);
  player_->Jump(30000);
  EXPECT_EQ(player_->state(), Player::State::kPlaying);
  EXPECT_FALSE(platform::audio::CurrentPlaybackSettings().paused);
  platform::audio::RemovePlaybackListener(listener);
  Log();
}

class PlayerLayoutTest : public PlayerControlsTest {
 protected:
  // pfwtestchannel2 stands for the document in the main area.
  Player::Config WithMain() {
    Player::Config c = Windowed();
    c.window_size = {1000, 454};
    c.policies = DocumentBeside("Chat");
    return c;
  }
  static platform::gfx::Rect InWindow(platform::ui::View* v) { return v->ConvertRectToWindow(v->bounds()); }
};

TEST_F(PlayerLayoutTest, ADividerDragMovesTheSplit) {
  using T = platform::ui::MouseEvent::Type;
  Create("channel 1 pfwtestchannel\nchannel 2 pfwtestchannel2\n", WithMain());
  PlayerWindow& w = player_->player_window();
  const platform::gfx::Rect divider = InWindow(w.divider());
  EXPECT_EQ(InWindow(w.channel_panel(1)).size.width, 694);
  EXPECT_EQ(InWindow(w.channel_panel(0)).size.width, 300);
  Mouse(T::kDown, Centre(divider));
  Mouse(T::kDragged, {Centre(divider).x - 150, Centre(divider).y});
  Mouse(T::kUp, {Centre(divider).x - 150, Centre(divider).y});
  EXPECT_EQ(InWindow(w.channel_panel(1)).size.width, 544);
  EXPECT_EQ(InWindow(w.channel_panel(0)).size.width, 450);
  EXPECT_EQ(InWindow(w.divider()).origin.x, 544);
  // The split stays where it was put as the window grows.
  player_->window().SetSize({1400, 454});
  EXPECT_EQ(InWindow(w.channel_panel(0)).size.width, 450);
  EXPECT_EQ(InWindow(w.channel_panel(1)).size.width, 944);
}

// F11, or a double click on the main area, shows it alone over the whole
// window; Escape (or again) returns.
TEST_F(PlayerLayoutTest, FullScreenShowsTheMainAreaAloneAndEscapeReturns) {
  using platform::ui::KeyEvent;
  Create("channel 1 pfwtestchannel\nchannel 2 pfwtestchannel2\n", WithMain());
  PlayerWindow& w = player_->player_window();
  const platform::gfx::Rect normal = InWindow(w.channel_panel(1));
  const platform::gfx::Rect whole(0, 0, 1000, 454);
  struct Case {
    const char* what;
    std::function<void()> enter, leave;
  } cases[] = {
      {"F11", [&] { Key(KeyEvent::Function(11)); }, [&] { Key(KeyEvent::Special(KeyEvent::Key::kEscape)); }},
      {"F11 twice", [&] { Key(KeyEvent::Function(11)); }, [&] { Key(KeyEvent::Function(11)); }},
      {"a double click", [&] { Click(Centre(normal)), Click(Centre(normal), 2); },
       [&] { Click(Centre(whole)), Click(Centre(whole), 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.enter();
    EXPECT_TRUE(w.full_screen());
    EXPECT_TRUE(player_->window().full_screen());
    EXPECT_EQ(InWindow(w.channel_panel(1)), whole);
    EXPECT_TRUE(w.control_bar()->IsHidden());
    EXPECT_TRUE(w.side_column()->IsHidden());
    c.leave();
    EXPECT_FALSE(w.full_screen());
    EXPECT_FALSE(player_->window().full_screen());
    EXPECT_EQ(InWindow(w.channel_panel(1)), normal);
    EXPECT_FALSE(w.control_bar()->IsHidden());
  }
  // A double click in the side column is the panel's own.
  Click(Centre(InWindow(w.channel_panel(0))), 2);
  EXPECT_FALSE(w.full_screen());
  // Escape alone does nothing to the window.
  Key(KeyEvent::Special(KeyEvent::Key::kEscape));
  EXPECT_FALSE(w.full_screen());
}

// A side panel only shows while it has something to show: a channel whose
// policy has no panel, or whose plug-in's view went, leaves its place to
// the others; a note brings it back.
TEST_F(PlayerLayoutTest, NoPanelIsTitledAndEmpty) {
  Player::Config config = Windowed();
  config.window_size = {600, 454};
  config.policies = [](const std::string& bundle) {
    PluginPolicy p;
    p.panel = bundle != "pfwtestchannel2";
    p.title = p.panel ? "Chat" : "Voices";
    return p;
  };
  Create("channel 1 pfwtestchannel\nchannel 2 pfwtestchannel2\n", config);
  PlayerWindow& w = player_->player_window();
  EXPECT_TRUE(w.channel_panel(1)->IsHidden());
  EXPECT_FALSE(w.channel_panel(0)->IsHidden());
  EXPECT_EQ(InWindow(w.channel_panel(0)), InWindow(w.side_column()));
  // The plug-in took its view away: its box goes at the next time shown.
  platform::ui::View* view = w.channel_view(0)->subviews()[0];
  std::unique_ptr<platform::ui::View> owned = view->RemoveFromSuperview();
  player_->Play();
  Run(20ms);
  EXPECT_TRUE(w.channel_panel(0)->IsHidden());
  // A failure note is something to show.
  w.SetChannelNote(0, "failed: no data");
  EXPECT_FALSE(w.channel_panel(0)->IsHidden());
  // The plug-in keeps its view, whatever became of the panel.
  if (owned) {
    w.channel_view(0)->AddSubview(std::move(owned));
  } else {
    w.channel_view(0)->AddSubview(view);
  }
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

// Headless, the play runs to the end of the recording (or to a snapshot
// after it, or to the end asked for), whatever the snapshot times: what
// comes after the last snapshot is still played (its sound is written).
struct PlayEnd {
  std::vector<uint32_t> shots;
  std::optional<uint32_t> until;
  uint32_t ends_at;
  size_t delivered;
};

class HeadlessPlayEndTest : public PlayerTest, public ::testing::WithParamInterface<PlayEnd> {};

TEST_P(HeadlessPlayEndTest, HeadlessPlaysToTheEndOfTheRecordingOrTheEndAskedFor) {
  const PlayEnd& k = GetParam();
  const std::string dir = MakeTestFolder("qvxpfw_player_play_end");
  ASSERT_FALSE(dir.empty());
  Player::Config c = Config();
  c.headless = true;
  c.snapshot_times_ms = k.shots;
  c.until_ms = k.until;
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

INSTANTIATE_TEST_SUITE_P(Shots, HeadlessPlayEndTest,
                         ::testing::Values(PlayEnd{{1000}, {}, 14400000, 3}, PlayEnd{{1000, 7200000}, {}, 14400000, 3},
                                           PlayEnd{{}, {}, 14400000, 3},
                                           // past the last record: the play runs on to the shot
                                           PlayEnd{{14460000}, {}, 14460000, 3},
                                           // the end asked for, exactly, before or after the records' end
                                           PlayEnd{{1000}, 3600000, 3600000, 2}, PlayEnd{{}, 3599999, 3599999, 1},
                                           PlayEnd{{}, 15000000, 15000000, 3}));

// Headless, the clock goes straight to the next thing that is due when no
// other timer would run before it; each record is handed over at its own
// time.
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
  EXPECT_EQ(delivered[1].second, std::chrono::milliseconds(3600007));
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
    bool keeps_records;
    bool skips_sync;
  } cases[] = {
      {"qvxplist", true, false, AnswerForm::kIndexRecord, 1001, 0, false, "Participants", true, true},
      {"qvxchat", true, false, AnswerForm::kIndexRecord, 1001, 0, false, "Chat", true, true},
      {"qvxpoll", true, false, AnswerForm::kIndexRecord, 1001, 0, false, "Polls", true, true},
      {"qvxpd", false, true, AnswerForm::kStoredRecords, 1006, 99, true, "Document", false, true},
      {"qvxvideo", false, true, AnswerForm::kStoredRecords, 1004, 0, false, "Video", false, false},
      {"qvxas", false, true, AnswerForm::kStoredRecords, 1004, 0, true, "Shared screen", false, false},
      {"qvxaudio", false, true, AnswerForm::kStoredRecords, 1004, 0, false, "Voices", true, true},
      // The contract's defaults.
      {"someplugin", false, false, AnswerForm::kIndexRecord, 1001, 0, false, "", false, false},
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
    EXPECT_EQ(p.keeps_records, c.keeps_records);
    EXPECT_EQ(p.jump_skips_sync, c.skips_sync);
  }
  EXPECT_EQ(PolicyFor("qvxaudio").notices, uint32_t{kNoticeTelephony});
  // A jump empties the voices' play queues: it hands none of their packets.
  {
    const auto dropped = PolicyFor("qvxaudio").dropped_by_jump;
    ASSERT_NE(dropped, nullptr);
    const auto raw = [](uint16_t flags) {
      CPSESendRawPDU pdu(1);
      const uint8_t payload[] = {1, 2, 3};
      pdu.Set(0, 500, flags, payload);
      return QVXPduToBytes(pdu);
    };
    struct Drop {
      uint32_t channel, kind;
      std::vector<uint8_t> bytes;
      bool dropped;
    } drops[] = {
        {20, QVX_PSE_SEND_CC_RAW_DATA, raw(0x40), true},   // a voice packet
        {20, QVX_PSE_SEND_CC_RAW_DATA, raw(0x41), true},
        {20, QVX_PSE_SEND_CC_RAW_DATA, raw(0x01), false},  // a session PDU
        {20, QVX_PSE_SEND_CC_RAW_DATA, {0x01, 0x00}, false},
        {5, QVX_PSE_SEND_CC_RAW_DATA, raw(0), true},       // telephony sound
        {20, QVX_PSE_SEND_CC_INIT_DATA, raw(0x40), false},
        {5, QVX_PSE_SEND_CC_USER_DATA, raw(0), false},
    };
    for (const Drop& d : drops) {
      SCOPED_TRACE(std::to_string(d.channel) + "/" + std::to_string(d.kind));
      EXPECT_EQ(dropped(d.channel, d.kind, d.bytes), d.dropped);
    }
    EXPECT_EQ(PolicyFor("qvxpd").dropped_by_jump, nullptr);
    EXPECT_EQ(PolicyFor("qvxchat").dropped_by_jump, nullptr);
  }
  // The streamed movie's jump command starts its decoding afresh and it
  // fetches the pictures it needs: a jump hands it none of its packets, but
  // its index, its range and its recorded commands (a pause) it gets.
  {
    const auto dropped = PolicyFor("qvxmstream").dropped_by_jump;
    ASSERT_NE(dropped, nullptr);
    const auto raw = [](uint16_t flags) {
      CPSESendRawPDU pdu(1);
      const uint8_t payload[] = {0x80, 98, 0, 1};
      pdu.Set(0, 343000, flags, payload);
      return QVXPduToBytes(pdu);
    };
    struct Drop {
      uint32_t kind;
      std::vector<uint8_t> bytes;
      bool dropped;
    } drops[] = {
        {QVX_PSE_SEND_CC_RAW_DATA, raw(0x40), true},  // a picture's packet
        {QVX_PSE_SEND_CC_RAW_DATA, raw(0), false},    // a recorded command
        {QVX_PSE_SEND_CC_RAW_DATA, {0x01, 0x00}, false}, {QVX_PSE_SEND_CC_INIT_DATA, raw(0x40), false},
        {QVX_PSE_SEND_CC_USER_DATA, raw(0x40), false},
    };
    for (const Drop& d : drops) {
      SCOPED_TRACE(d.kind);
      EXPECT_EQ(dropped(51, d.kind, d.bytes), d.dropped);
    }
    EXPECT_EQ(PolicyFor("qvxvideo").dropped_by_jump, nullptr) << "the cameras are handed theirs from a key frame";
  }
  // The voices draw nothing: no empty box for them.
  EXPECT_FALSE(PolicyFor("qvxaudio").panel);
  // The shared screen and the media stream are asked only for the jump
  // time itself after a jump.
  EXPECT_EQ(PolicyFor("qvxas").jump_window_ms, 1u);
  EXPECT_EQ(PolicyFor("qvxmstream").jump_window_ms, 1u);
  EXPECT_EQ(PolicyFor("qvxpd").jump_window_ms, 0u);
  EXPECT_EQ(PolicyFor("qvxvideo").jump_window_ms, 0u);
  EXPECT_TRUE(PolicyFor("qvxchat").panel);
  EXPECT_GT(PolicyFor("qvxchat").panel_share, PolicyFor("qvxnote").panel_share);
  EXPECT_EQ(PolicyFor("someplugin").notices, uint32_t{kNoticeAll});
  // The document and the media channels name their failure answers; the
  // others' answers to records are not read.
  const PluginPolicy pd = PolicyFor("qvxpd");
  ASSERT_NE(pd.failure_text, nullptr);
  EXPECT_STREQ(pd.failure_text(1101), "its recorded data is cut short");
  EXPECT_STREQ(pd.failure_text(1102), "a block of its document is missing from the recording");
  EXPECT_STREQ(pd.failure_text(1103), "its stored document does not load");
  EXPECT_EQ(pd.failure_text(1001), nullptr);
  for (const char* bundle : {"qvxvideo", "qvxas", "qvxmstream"}) {
    ASSERT_NE(PolicyFor(bundle).failure_text, nullptr) << bundle;
    EXPECT_STREQ(PolicyFor(bundle).failure_text(1111), "its index record (1001) does not read") << bundle;
    EXPECT_EQ(PolicyFor(bundle).failure_text(1101), nullptr) << bundle;
  }
  for (const char* bundle : {"qvxchat", "someplugin"}) EXPECT_EQ(PolicyFor(bundle).failure_text, nullptr);
  // The voices name their damaged records only: 1005 is "nothing to request".
  const PluginPolicy voices = PolicyFor("qvxaudio");
  ASSERT_NE(voices.failure_text, nullptr);
  EXPECT_TRUE(voices.only_named_failures);
  EXPECT_STREQ(voices.failure_text(1121), "a voice packet (record 1004) is of no form it plays");
  EXPECT_EQ(voices.failure_text(1005), nullptr);
  EXPECT_EQ(voices.failure_text(1001), nullptr);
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

// A channel that keeps its records is never cleared by a jump and gets only
// those it lacks; one that does not is cleared and gets all again. Neither
// gets a sync record. Paused, so that only the jumps deliver.
TEST_F(PlayerTest, AJumpHandsAChannelThatKeepsItsRecordsOnlyThoseItLacks) {
  Player::Config config = Config();
  config.policies = [](const std::string& bundle) {
    PluginPolicy p;
    p.rewire_after_clear = true;
    p.keeps_records = bundle == "pfwtestchannel";
    p.jump_skips_sync = true;
    return p;
  };
  Create("channel 1 pfwtestchannel\nchannel 2 pfwtestchannel2\n"
         "at 0 1 version text=rec-1\nat 100 1 raw text=a\nat 200 1 sync\nat 300 1 raw text=b\n"
         "at 500 1 raw text=c\nat 600 1 sync\nat 900 1 raw text=d\nat 50 2 raw text=other\nat 70 2 sync\n",
         config);
  Log();
  Log("pfwtestchannel2");
  struct Step {
    uint32_t to;
    std::vector<std::string> keeper;
  } steps[] = {
      {350, {"rec sub=0 kind=1010 len=15", "rec sub=0 kind=1004 t=100 text=a", "rec sub=2002 kind=1004 t=300 text=b",
             "cmd 5 350"}},
      {120, {"cmd 5 120"}},
      {300, {"cmd 5 300"}},
      {650, {"rec sub=2002 kind=1004 t=500 text=c", "cmd 5 650"}},
      {0, {"cmd 5 0"}},
      {900, {"rec sub=2002 kind=1004 t=900 text=d", "cmd 5 900"}},
      {400, {"cmd 5 400"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE("jump to " + std::to_string(step.to));
    player_->Jump(step.to);
    EXPECT_EQ(Log(), step.keeper);
    const std::vector<std::string> cleared =
        step.to >= 50 ? std::vector<std::string>{"cmd 6 " + std::to_string(step.to), "init ch=2",
                                                 "rec sub=2002 kind=1004 t=50 text=other", "cmd 5 " + std::to_string(step.to)}
                      : std::vector<std::string>{"cmd 6 0", "init ch=2", "cmd 5 0"};
    EXPECT_EQ(Log("pfwtestchannel2"), cleared);
    EXPECT_EQ(PluginTime(), step.to);
  }
  // Playing on from 400 hands nothing twice.
  player_->Play(400);
  Log();
  Run(1s);
  EXPECT_THAT(Log(), Not(Contains(HasSubstr("rec "))));
  // A clear empties it: the next delivery hands its history again.
  player_->Pause();
  player_->Clear();
  Log();
  player_->Jump(320);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1010 len=15", "rec sub=0 kind=1004 t=100 text=a",
                                 "rec sub=2002 kind=1004 t=300 text=b", "cmd 5 320"));
}

// One channel that keeps its records, whose "queued" raw records the jump
// command throws away (as the voices' queued sound).
class QueuedSoundPlayerTest : public PlayerTest {
 protected:
  // Windowed, it takes its queued records 200 ms ahead.
  void CreateQueuedSoundChannel(bool windowed = false,
                                const std::string& script =
                                    "channel 1 pfwtestchannel\n"
                                    "at 100 1 raw text=queued-1\nat 200 1 raw text=kept\nat 300 1 raw text=queued-2\n"
                                    "at 600 1 raw text=queued-3\n") {
    Player::Config config = Config();
    config.headless = !windowed;
    config.policies = [](const std::string&) {
      PluginPolicy p;
      p.keeps_records = true;
      p.takes_ahead_ms = 200;
      p.dropped_by_jump = [](uint32_t channel, uint32_t kind, std::span<const uint8_t> bytes) {
        const std::string text(bytes.begin(), bytes.end());
        return channel == 1 && kind == QVX_PSE_SEND_CC_RAW_DATA && text.find("queued") != std::string::npos;
      };
      return p;
    };
    Create(script, config);
  }
};

// What the jump command throws away is not handed; what comes after the
// jump time still comes at its time.
TEST_F(QueuedSoundPlayerTest, AJumpHandsNoRecordTheJumpCommandThrowsAway) {
  CreateQueuedSoundChannel();
  Log();
  player_->Jump(400);
  EXPECT_THAT(Log(), ElementsAre("rec sub=2002 kind=1004 t=200 text=kept", "cmd 5 400"));
  player_->Play(400);
  Run(300ms);
  EXPECT_THAT(Log(), Contains("rec sub=0 kind=1004 t=600 text=queued-3"));
}

// A jump back: a channel that keeps its records still holds what it was
// handed, but the jump threw its queued sound away, so that comes again as
// play passes it, once, and nothing else is handed twice.
TEST_F(QueuedSoundPlayerTest, AfterAJumpBackTheSoundTheJumpThrewAwayComesAgainOnce) {
  CreateQueuedSoundChannel();
  player_->Play();
  Run(450ms);
  Log();
  player_->Jump(150);
  EXPECT_THAT(Log(), ElementsAre("cmd 5 150", "cmd 1 150"));
  Run(300ms);
  const std::vector<std::string> log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "rec sub=0 kind=1004 t=300 text=queued-2"), 1) << ::testing::PrintToString(log);
  EXPECT_THAT(log, Not(Contains(HasSubstr("text=kept"))));
  EXPECT_THAT(log, Not(Contains(HasSubstr("text=queued-1"))));
}

// In a window the queued records go to their channel up to its lead
// before their times; a record it acts on as it comes keeps its time, and
// the queued ones behind it wait for it.
TEST_F(QueuedSoundPlayerTest, InAWindowQueuedRecordsAreHandedAheadInRecordOrder) {
  CreateQueuedSoundChannel(/*windowed=*/true);
  const auto& handed = WatchHandOvers();
  player_->Play();
  Run(1s);
  EXPECT_THAT(handed, ElementsAre(std::make_pair(100u, 0u), std::make_pair(200u, 200u), std::make_pair(300u, 200u),
                                  std::make_pair(600u, 400u)));
}

// A record taken ahead wakes no tick of its own: the tick of the play
// time's beat within its lead hands it over.
TEST_F(QueuedSoundPlayerTest, ARecordTakenAheadRidesOnTheTicksBeat) {
  CreateQueuedSoundChannel(true, "channel 1 pfwtestchannel\nat 1237 1 raw text=queued-1\nat 5000 1 raw text=kept\n");
  const auto& handed = WatchHandOvers();
  EXPECT_EQ(PlayTwoSecondsForTheTimeCallsOfTheSecond(), 10u);
  EXPECT_THAT(handed, ElementsAre(std::make_pair(1237u, 1100u)));
}

// A jump throws away what was handed ahead of it: what lies after the
// jump time comes again, once, as play reaches its lead.
TEST_F(QueuedSoundPlayerTest, AJumpHandsAgainWhatWasHandedAheadOfIt) {
  CreateQueuedSoundChannel(/*windowed=*/true);
  player_->Play();
  Run(450ms);
  EXPECT_THAT(Log(), Contains("rec sub=0 kind=1004 t=600 text=queued-3"));
  player_->Jump(500);
  Run(300ms);
  const std::vector<std::string> log = Log();
  EXPECT_THAT(log, testing::IsSupersetOf({"cmd 5 500", "cmd 1 500"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "rec sub=0 kind=1004 t=600 text=queued-3"), 1) << ::testing::PrintToString(log);
  EXPECT_THAT(log, Not(Contains(HasSubstr("text=queued-2"))));
  EXPECT_THAT(log, Not(Contains(HasSubstr("text=kept"))));
}

// In a window the tick wakes for the records' times and between them only
// as often as the shown time needs: records land on their times.
TEST_F(PlayerTest, InAWindowTheTickLandsOnRecordsAndOtherwiseComesEvery100Ms) {
  Player::Config config = Config();
  config.headless = false;
  Create("channel 1 pfwtestchannel\nat 0 1 version text=rec-1\nat 1230 1 raw text=a\nat 1237 1 raw text=b\nat 5000 1 raw text=c\n", config);
  const auto& handed = WatchHandOvers();
  // Ticks at 1100 and 1200, at 1230 and 1237, then at 1300, ..., 2000.
  EXPECT_EQ(PlayTwoSecondsForTheTimeCallsOfTheSecond(), 12u);
  EXPECT_THAT(handed, ElementsAre(std::make_pair(0u, 0u), std::make_pair(1230u, 1230u), std::make_pair(1237u, 1237u)));
}

// A clock the run loop takes for the system's, so that its timers' leeway
// counts, moved by its own waiter exactly as far as each wait asks: the
// wakes of the system clock at exact times.
class WakeClock : public platform::Clock, public platform::RunLoopWaiter {
 public:
  platform::Duration Now() const override { return now_; }
  int Wait(std::span<pollfd> fds, platform::Duration timeout) override {
    const int ready = ::poll(fds.data(), fds.size(), 0);
    if (ready != 0) return std::max(ready, 0);
    if (timeout > platform::Duration::zero()) now_ += timeout;
    return 0;
  }

 private:
  platform::Duration now_{};
};

class PlayerWakeTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    platform::RunLoop::Current().SetClock(&wake_clock_);
    platform::RunLoop::Current().SetWaiter(&wake_clock_);
  }
  WakeClock wake_clock_;
};

// In a window the tick may come a little early to share another timer's
// wake: it then hands the record it was set for, once, instead of coming
// again on each wake until the record's time. A wake beyond its leeway
// leaves it to its time, and a record on the beat wakes the tick for the
// record alone.
TEST_F(PlayerWakeTest, InAWindowARecordsTickThatSharesAnEarlierWakeHandsItThere) {
  struct Case {
    uint32_t record;
    std::vector<uint32_t> wakes;  // another timer's, play times
    uint64_t ticks;               // from 1210 to 1340
    uint32_t handed_at;
  };
  const Case cases[] = {
      {1230, {1227, 1228, 1229}, 2, 1227},  // then the beat at 1300
      {1230, {1220}, 2, 1230},
      {1230, {}, 2, 1230},
      {1300, {1270}, 1, 1300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("record at " + std::to_string(c.record));
    player_.reset();
    handed_.clear();
    Player::Config config = Config();
    config.headless = false;
    Create("channel 1 pfwtestchannel\nat 0 1 version text=rec-1\nat " + std::to_string(c.record) +
               " 1 raw text=a\nat 5000 1 raw text=b\n",
           config);
    const auto& handed = WatchHandOvers();
    player_->Play();
    Run(1210ms);
    TimeCalls();
    std::vector<platform::ScopedTimer> wakes;
    for (const uint32_t w : c.wakes) {
      wakes.emplace_back(platform::RunLoop::Current(), std::chrono::milliseconds(w - player_->PlayTime()),
                         platform::Duration(0), [] {});
    }
    Run(130ms);
    EXPECT_EQ(player_->PlayTime(), 1340u);
    EXPECT_EQ(TimeCalls(), c.ticks);
    EXPECT_THAT(handed, ElementsAre(std::make_pair(0u, 0u), std::make_pair(c.record, c.handed_at)));
  }
}

// The channels keep their own timers: a jump or a pause while the clock
// stands tells them the time once, and no time updates follow.
TEST_F(PlayerTest, WhileTheClockStandsAfterAJumpOrAPauseNoTimeUpdatesFollow) {
  Player::Config config = Config();
  config.headless = false;
  Create(kScript, config);
  player_->Play();
  Run(200ms);
  player_->Pause();
  EXPECT_EQ(PluginTime(), player_->PlayTime());
  TimeCalls();
  Run(3s);
  EXPECT_EQ(TimeCalls(), 0u);
  for (uint32_t to : {450u, 120u, 800u}) {
    SCOPED_TRACE("jump to " + std::to_string(to));
    player_->Jump(to);
    EXPECT_EQ(TimeCalls(), 1u);
    EXPECT_EQ(PluginTime(), to);
    Run(3s);
    EXPECT_EQ(TimeCalls(), 0u);
  }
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

// A plug-in that waits for the data it just asked for, and whose policy
// says so, learns from the last answer's sub code 2002 that all of it
// came; its play-ready call lets the clock move on.
TEST_F(PlayerTest, AWaitForAskedDataEndsWithTheLastAnswer) {
  Player::Config config = Config();
  config.policies = [](const std::string&) {
    PluginPolicy p;
    p.answers_end_a_wait = true;
    return p;
  };
  Create("channel 1 pfwtestchannel\nfile 7 text=0123\n"
         "at 100 1 raw text=req=7,1,2\nat 100 1 raw text=stall\nat 200 1 raw text=after\n",
         config);
  player_->Play();
  Log();
  Run(100ms);
  EXPECT_EQ(player_->state(), Player::State::kWaiting);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=100 text=req=7,1,2", "request 0",
                                 "rec sub=0 kind=1004 t=100 text=stall",
                                 "rec sub=2002 kind=1001 session=77 file=7 end=1 data=12"));
  Run(1s);
  EXPECT_THAT(Log(), IsEmpty());
  Export<void (*)()>("pfwtestchannel", "PfwTestChannel_Ready")();
  Run(100ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=200 text=after"));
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

// A channel with a jump window is asked only for that window, and is handed
// its records up to the window's end before the jump command, so the one
// at the window's end is not delivered a second time by the play after it.
TEST_F(PlayerTest, AJumpWindowBoundsTheRequestAndTheRecordsHandedBefore) {
  Player::Config config = Config();
  config.policies = [](const std::string& bundle) {
    PluginPolicy p = WaitsAfterJumps("pfwtestchannel")(bundle);
    if (bundle == "pfwtestchannel") p.jump_window_ms = 1;
    return p;
  };
  Create("channel 1 pfwtestchannel\nchannel 2 pfwtestchannel2\n"
         "at 10 1 raw text=hello\nat 51 1 raw text=edge\nat 51 2 raw text=other\nat 400 1 raw text=later\n",
         config);
  player_->Play();
  Run(20ms);
  Log();
  Log("pfwtestchannel2");
  player_->Jump(50);
  EXPECT_THAT(Log(), ElementsAre("cmd 6 50", "init ch=1", "rec sub=0 kind=1004 t=10 text=hello",
                                 "rec sub=2002 kind=1004 t=51 text=edge", "cmd 5 50",
                                 "need session=1 from=50 to=51 download=0", "cmd 1 50"));
  // The other channel keeps the whole window and its records up to the jump.
  EXPECT_THAT(Log("pfwtestchannel2"), Not(Contains(HasSubstr("t=51"))));
  Run(0ms);
  Export<void (*)()>("pfwtestchannel", "PfwTestChannel_Ready")();
  Log();
  Run(400ms);
  const auto later = Log();
  EXPECT_THAT(later, Not(Contains(HasSubstr("text=edge"))));
  EXPECT_THAT(later, Contains("rec sub=0 kind=1004 t=400 text=later"));
  EXPECT_THAT(Log("pfwtestchannel2"), Contains("rec sub=0 kind=1004 t=51 text=other"));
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

// "NAME" and "NAME.bundle" load one plug-in: the policy is looked up by
// the name loaded, and the instance is shared whichever way each channel
// writes it.
TEST_F(PlayerTest, ABundleNamedWithItsSuffixIsTheSamePlugIn) {
  for (const char* second : {"pfwtestchannel", "pfwtestchannel.bundle"}) {
    for (const char* first : {"pfwtestchannel", "pfwtestchannel.bundle"}) {
      SCOPED_TRACE(std::string(first) + " then " + second);
      Player::Config config = Config();
      std::vector<std::string> asked;
      config.policies = [&asked](const std::string& bundle) {
        asked.push_back(bundle);
        PluginPolicy p;
        p.one_instance = bundle == "pfwtestchannel";
        return p;
      };
      Create(std::string("channel 1 ") + first + "\nchannel 3 " + second + "\nat 10 1 raw text=a\nat 20 3 raw text=b\n",
             config);
      EXPECT_THAT(asked, ElementsAre("pfwtestchannel", "pfwtestchannel"));
      EXPECT_THAT(Log(), ElementsAre("new parent=yes", "init ch=1"));
      player_.reset();
      EXPECT_THAT(Log(), ElementsAre("delete"));
    }
  }
  for (const PluginPolicyEntry& e : PluginPolicies()) {
    const PluginPolicy named = PolicyFor(std::string(e.bundle) + ".bundle");
    EXPECT_EQ(named.one_instance, e.policy.one_instance) << e.bundle;
    EXPECT_EQ(named.main_area, e.policy.main_area) << e.bundle;
    EXPECT_EQ(named.panel, e.policy.panel) << e.bundle;
    EXPECT_EQ(named.notices, e.policy.notices) << e.bundle;
    EXPECT_STREQ(named.title, e.policy.title) << e.bundle;
  }
}

// One instance, two channels: a damaged record of either fails that
// channel alone, named by its own id; the instance is still commanded and
// takes the other channel's records to the end. A play command it fails
// takes both.
TEST_F(PlayerTest, ADamagedRecordOfOneChannelOfASharedInstanceFailsThatChannelAlone) {
  struct Case {
    uint32_t damaged;  // channel
    uint32_t plays_on;
  } const cases[] = {{1, 3}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damaged);
    Player::Config config = Config();
    config.policies = [](const std::string&) {
      PluginPolicy p;
      p.one_instance = true;
      p.failure_text = [](uint32_t answer) -> const char* { return answer == 1120 ? "its head is damaged" : nullptr; };
      p.only_named_failures = true;
      return p;
    };
    const std::string d = std::to_string(c.damaged), o = std::to_string(c.plays_on);
    Create("channel 1 pfwtestchannel\nchannel 3 pfwtestchannel\nat 10 " + d + " raw text=answer=1005\nat 20 " + d +
               " raw text=answer=1120\nat 30 " + d + " raw text=after\nat 40 " + o + " raw text=other\n",
           config);
    Export<void (*)(int)>("pfwtestchannel", "PfwTestChannel_SetTakesEveryChannel")(1);
    std::vector<std::pair<uint32_t, std::string>> failed;
    player_->on_plugin_failed = [&](uint32_t ch, const std::string& why) { failed.emplace_back(ch, why); };
    player_->Play();
    Run(25ms);
    // An answer the policy does not name is no failure.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].first, c.damaged);
    EXPECT_EQ(failed[0].second, "its head is damaged");
    Log();
    player_->Pause();
    player_->Resume();
    Run(100ms);
    const std::vector<std::string> log = Log();
    EXPECT_THAT(log, Contains(HasSubstr("cmd 2 ")));
    EXPECT_THAT(log, Contains("rec sub=0 kind=1004 t=40 text=other"));
    EXPECT_THAT(log, Not(Contains(HasSubstr("text=after"))));
    EXPECT_EQ(player_->state(), Player::State::kEnded);
    EXPECT_EQ(failed.size(), 1u);
    player_.reset();
  }
  // A failed play command is the instance's: every channel it serves goes.
  Player::Config config = Config();
  config.policies = [](const std::string&) {
    PluginPolicy p;
    p.one_instance = true;
    return p;
  };
  Create("channel 1 pfwtestchannel\nchannel 3 pfwtestchannel\nat 10 1 raw text=a\n", config);
  Export<void (*)(uint32_t)>("pfwtestchannel", "PfwTestChannel_FailCommand")(QVX_PFW_CC_CMD_PAUSE);
  std::vector<uint32_t> failed;
  player_->on_plugin_failed = [&](uint32_t ch, const std::string&) { failed.push_back(ch); };
  player_->Play();
  player_->Pause();
  EXPECT_THAT(failed, testing::UnorderedElementsAre(1u, 3u));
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

// A record whose time was damaged: the reader drops it, the channel's
// panel names what it lost, and every channel plays the rest.
TEST_F(PlayerTest, ARecordOutOfTimeOrderIsDroppedAndNamedWhileEveryChannelPlays) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(FromScript(kScript).Serialize(bytes, &error)) << error;
  // Channel 1 ("pfwtestchannel", 14 bytes) comes first: its third record
  // (300 ms) follows the 16-byte header, the channel's 24 bytes and the
  // records at 0 and 100 ms.
  const Recording parsed = FromScript(kScript);
  size_t at = 16 + 4 + 2 + 14 + 4;
  for (size_t k = 0; k < 2; ++k) at += 16 + parsed.channels()[0].records[k].bytes.size();
  ASSERT_EQ(bytes[at] | bytes[at + 1] << 8, 300);
  bytes[at + 2] = 0x10;  // 300 ms + 16 * 65536 ms
  Recording damaged;
  ASSERT_TRUE(damaged.Parse(bytes, &error)) << error;
  std::string failure;
  player_ = Player::Create(std::move(damaged), Config(), &failure);
  ASSERT_TRUE(player_) << failure;
  EXPECT_EQ(player_->player_window().channel_note(0),
            "1 record out of time order dropped (the first: record 2 at 1048876 ms)");
  EXPECT_EQ(player_->player_window().channel_note(1), "");
  player_->Play();
  Run(1s);
  EXPECT_THAT(Log(), Contains("rec sub=0 kind=1004 t=500 text=third"));
  EXPECT_THAT(Log("pfwtestchannel2"), Contains("rec sub=0 kind=1004 t=50 text=other"));
  EXPECT_EQ(player_->PlayTime(), 900u);
  EXPECT_FALSE(player_->AnyPluginFailed());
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

// A channel asked only for a jump window gets, of the range it asks for on
// the jump, none of the packets stamped after the window's end: the play
// hands it those at their times. Its other requests get their whole range.
// Three raw media records (flags 0x40) stamped 40, 50 and 60 ms, written
// out by hand as above.
TEST_F(PlayerTest, AJumpWindowsFetchLeavesOutThePacketsThePlayHandsLater) {
  Player::Config config = Config();
  config.policies = [](const std::string& bundle) {
    PluginPolicy p = WaitsAfterJumps("pfwtestchannel")(bundle);
    p.answers = AnswerForm::kStoredRecords;
    p.answer_kind = QVX_PSE_SEND_CC_RAW_DATA;
    p.jump_window_ms = 1;
    p.dropped_by_jump = [](uint32_t, uint32_t kind, std::span<const uint8_t> bytes) {
      CPSESendRawPDU raw;
      return kind == QVX_PSE_SEND_CC_RAW_DATA && QVXPduFromBytes(raw, bytes.data(), bytes.size()) == 1 &&
             (raw.GetFlags() & 0x40) != 0;
    };
    return p;
  };
  const std::string at40 = "0100130000000000000028000000400001000000" "61";
  const std::string at50 = "0100130000000000000032000000400001000000" "62";
  const std::string at60 = "010013000000000000003C000000400001000000" "63";
  Create("channel 1 pfwtestchannel\nfile 7 hex=" + at40 + at50 + at60 +
             "\nat 10 1 raw text=needreq=7,0,0\nat 300 1 raw text=req=7,0,0\n",
         config);
  player_->Play();
  Run(100ms);
  player_->Jump(50);
  EXPECT_THAT(Log(), testing::IsSupersetOf({"need session=1 from=50 to=51 download=0", "request 0"}));
  Run(0ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=40 text=a", "rec sub=2002 kind=1004 t=50 text=b"));
  Run(300ms);
  EXPECT_THAT(Log(), ElementsAre("rec sub=0 kind=1004 t=300 text=req=7,0,0", "request 0",
                                 "rec sub=0 kind=1004 t=40 text=a", "rec sub=0 kind=1004 t=50 text=b",
                                 "rec sub=0 kind=1004 t=60 text=c"));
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

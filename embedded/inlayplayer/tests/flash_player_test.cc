// The Flash object's page control, player and container view, driven
// through a scripted page element; and a Flash object on a page headless
// with the placeholder element.
#include "embedded/inlayplayer/flash/flash_ctrl_view.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedded/inlayplayer/flash/flash_page.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/inlay_player_app.h"
#include "embedded/inlayplayer/movie/pd_movie_container_view.h"
#include "embedded/inlayplayer/movie/pd_movie_panels.h"
#include "embedded/inlayplayer/sync_records.h"
#include "embedded/inlayplayer/tests/fake_container.h"
#include "embedded/inlayplayer/tests/fake_movie.h"
#include "embedded/inlayplayer/tests/quiet_notify_sink.h"
#include "embedded/inlayplayer/tests/scripted_flash_element.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/notification_center.h"
#include "platform/base/preferences.h"
#include "platform/base/run_loop.h"
#include "platform/base/tests/scratch_env.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "platform/ui/workspace.h"

using inlay_testing::FlashScript;
using std::chrono::milliseconds;

namespace {

// Keys into script.evaluations: a test stores under one of these the text the page element is to
// answer. The spelling has to match the expression the control evaluates character for character,
// or the test's answer is not the one found.
const char kIsPlaying[] = "document.getElementById('movie').IsPlaying()";
const char kTotalFrames[] = "document.getElementById('movie').TotalFrames()";
const char kCurrentFrame[] = "document.getElementById('movie').CurrentFrame()";

// Writes each notification as one short text in order of arrival, so a test can check the sequence
// with InOrder or count one entry. Statuses go in as numbers: 2 is stopped, 3 paused and 4
// playing, so "state 0>4" is a change to playing told with 0 as the old status.
class Sink : public inlay_testing::QuietNotifySink {
 public:
  void OnStateChange(CPlayerBase*, VIDEO_STATUS o, VIDEO_STATUS n) override {
    log.push_back("state " + std::to_string(o) + ">" + std::to_string(n));
  }
  void OnPositionEndChange(CPlayerBase*, CVideoPos& e) override { log.push_back("end " + std::to_string(e.m_nValue)); }
  // Both positions are logged by their m_nValue, in milliseconds, in the order the arguments come;
  // "pos -1>3000" has -1 as the first and three seconds as the second.
  void OnPositionChange(CPlayerBase*, CVideoPos& p, CVideoPos& c) override {
    log.push_back("pos " + std::to_string(p.m_nValue) + ">" + std::to_string(c.m_nValue));
  }
  void OnMute(bool playing) override { log.push_back(playing ? "mute" : "unmute"); }
  void OnOpenOK(VIDEO_STATUS s) override { log.push_back("openok " + std::to_string(s)); }
  void OnInitAutoPlay() override { log.push_back("autoplay"); }
  std::vector<std::string> log;
};

// Takes edges, not a size, unlike platform::gfx::Rect, which takes x, y, width and height. The two
// agree only while left and top are 0, as in NewPlayer. The fields are set by name, so their order
// in Rect does not matter.
Rect MacRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Rect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  return r;
}

// Whether want appears in log in this order (other entries between).
bool InOrder(const std::vector<std::string>& log, const std::vector<std::string>& want) {
  // i is the next wanted entry and moves on only at a match. For want {a, b} and log {a, x, b} it
  // goes 1, 1, 2 and the answer is true; for log {b, a} it ends at 1 and the answer is false. An
  // entry wanted twice has to be logged twice, and an empty want is true for every log.
  size_t i = 0;
  for (const std::string& e : log) {
    if (i < want.size() && e == want[i]) ++i;
  }
  return i == want.size();
}

// Keeps the calls that begin with one of the prefixes, in their order and with repeats, so a test
// can compare the seeks and starts exactly while ignoring the queries a timer tick makes.
std::vector<std::string> Only(const std::vector<std::string>& calls, const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    for (const std::string& p : prefixes) {
      // rfind with position 0 can match only at the start of the string, which makes this a
      // "begins with" test: "SeekMovie" takes "SeekMovie(0.04)" but would not take a call that
      // merely contains the word.
      if (c.rfind(p, 0) == 0) {
        out.push_back(c);
        // Without the break a call that begins with two of the prefixes would be put in the result
        // twice.
        break;
      }
    }
  }
  return out;
}

// The bundle's preferences file would be shared with every other process
// under the same XDG folders: each test has folders of its own.
class FlashTest : public platform::testing::ScratchEnvTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base only returns from the base's own function; the macro makes this
    // one stop too, so preferences are not opened before the test's own folders are in place.
    ASSERT_NO_FATAL_FAILURE(ScratchEnvTest::SetUp());
    prefs.emplace(kInlayBundleIdentifier);
    // Time moves by what a test runs the loop for, not by the wall clock, so that steps as fine as
    // 499 ms and then 1 ms give the same result on each run.
    platform::RunLoop::Current().SetClock(&clock);
    const char* tmp = std::getenv("TMPDIR");
    dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/flash_player_XXXXXX";
    // mkdtemp writes the chosen name over the six X characters in place, which is why it is handed
    // the string's own buffer. Afterwards dir holds the real folder name.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    trust = dir + "/trust";
    // Has to be set before a control is made, so that the trust files land under this test's
    // folder and go with it in TearDown.
    ASSERT_TRUE(prefs->SetString(kFlashTrustFolderKey, trust));
    // This count and the restore position below belong to the process, not to a player, so what
    // one test leaves behind would otherwise change the next one's result.
    ResetFlashTrustFileCountForTesting();
    CFlashCtrlView::ResetRestorePositionForTesting();
    script.Install();
  }
  void TearDown() override {
    // Player and control go first, while the script, the clock and the folder still exist. A
    // control whose player went during a script call stays for another half second, so the loop
    // then runs a full second to let such delayed work finish before the rest is taken down.
    player.reset();
    control.reset();
    loop().RunFor(milliseconds(1000));
    FlashScript::Uninstall();
    // The playback volume is shared by the whole process, and some tests set it; it must not carry
    // over into the next test.
    platform::audio::ResetPlaybackSettings();
    SetMenuBarVisible(true);
    // The clock is a member of this fixture while the run loop outlives it, so the loop has to let
    // go of the pointer before the fixture is destroyed.
    loop().SetClock(nullptr);
    std::filesystem::remove_all(dir);
    ScratchEnvTest::TearDown();
  }
  platform::RunLoop& loop() { return platform::RunLoop::Current(); }
  // Makes a page control with no player behind it, for tests of the script calls alone. Called
  // again, it replaces the earlier control, which is destroyed only after the new one has been
  // constructed and before the new one is attached to host.
  void NewControl() {
    control = std::make_unique<CPDFlashContainerControl>();
    control->AttachPDFlashContainer_withFrame(&host, platform::gfx::Rect(0, 0, 350, 254));
  }
  // The sink is set before initWithFrame so that whatever the player reports from then on is in
  // the log. Tests that need a second player reset the first one beforehand, so the two are never
  // in host together.
  void NewPlayer(int16_t w = 400, int16_t h = 300) {
    player = std::make_unique<CFlashCtrlView>();
    player->SetIPlayerNotifySink(&sink);
    player->initWithFrame(&host, MacRect(0, 0, w, h));
  }
  CPDFlashContainerControl& Control() { return *player->GetPDFlashContainerControl(); }
  CPDFlashContainerView& View() { return *player->ContainerView(); }
  // One turn of the half-second timer: the tests that count calls see one StartMovie for each Tick
  // while the movie is not playing.
  void Tick() { loop().RunFor(milliseconds(500)); }

  platform::ManualClock clock;
  std::optional<platform::Preferences> prefs;  // opened once the folders are the test's own
  FlashScript script;
  // Declared ahead of control and player, as is sink, so that both outlive them: members are
  // destroyed in reverse order, and the views of the two sit inside host.
  platform::ui::View host{platform::gfx::Rect(0, 0, 1000, 800)};
  Sink sink;
  std::unique_ptr<CPDFlashContainerControl> control;
  std::unique_ptr<CFlashCtrlView> player;
  std::string dir, trust;
};

// ---- the page control ------------------------------------------------------------------

// The strip's time tells what the page lets the player know: a Flash
// video's position and length in whole seconds; a movie whose page tells
// no frame rate (no runtime), nothing at all rather than a length of zero.
TEST_F(FlashTest, TheStripsTimeTellsOnlyWhatIsKnown) {
  NewPlayer();
  player->AttachMovieFromFileURL("file:///v/a.flv");
  loop().RunUntilIdle();
  // The page is loaded but has not answered with a length or a position, and that alone has to
  // leave the text blank.
  EXPECT_EQ(View().TimeShown(), "");
  // The fractions are cut, not rounded: 125.4 s shows as 2 minutes 5 seconds, and 61.9 s as 1
  // minute 1 second where rounding would give 2 seconds.
  script.answers["GetDuration"] = FlashScriptValue::Number(125.4);
  script.answers["GetCurrPos"] = FlashScriptValue::Number(61.9);
  Tick();
  EXPECT_EQ(View().TimeShown(), " 00:01:01  / 00:02:05");
  player.reset();
  NewPlayer();
  player->AttachMovieFromFileURL("file:///m/a.swf");
  loop().RunUntilIdle();
  // Both frame numbers do answer here, so the blank text below comes from the lack of a frame rate
  // and not from a lack of answers.
  script.evaluations[kTotalFrames] = "48";
  script.evaluations[kCurrentFrame] = "24";
  Tick();
  EXPECT_EQ(View().TimeShown(), "");
}

// A playing Flash video told a position play has run it to (its unit
// word saying by how many ms, as the document dates a play it took in
// late) is not sought when it is within a quarter second of it; one
// further off is, and so is any position not run on.
TEST_F(FlashTest, APlayingFlashVideoIsNotSoughtForARunOnPositionNearby) {
  struct Row {
    int32_t value, unit;
    bool sought;
  };
  // The page stands at 61900 ms in each row. 61920 with unit 20 is 20 ms off and is left alone;
  // 62150 is exactly 250 ms off, so the limit itself still counts as near; 64000 is 2100 ms off
  // and is sought. 61950 is only 50 ms off, but its unit of 0 says it was not run on, so it is
  // sought too.
  for (const Row& row : {Row{61920, 20, false}, Row{62150, 250, false}, Row{64000, 2100, true}, Row{61950, 0, true}}) {
    SCOPED_TRACE(row.value);
    NewPlayer();
    player->AttachMovieFromFileURL("file:///v/a.flv");
    loop().RunUntilIdle();
    // The rule holds only for a video that already plays, so this first play sets that up. The
    // calls it makes are cleared below and only the second play's seeks are counted.
    player->Play(CVideoPos(61900));
    script.answers["GetCurrPos"] = FlashScriptValue::Number(61.9);
    script.calls.clear();
    CVideoPos pos(row.value);
    pos.m_nUnit = row.unit;
    player->Play(pos);
    const auto seeks = std::count_if(script.calls.begin(), script.calls.end(),
                                     [](const std::string& c) { return c.rfind("SeekMovie(", 0) == 0; });
    EXPECT_EQ(seeks, row.sought ? 1 : 0);
    player.reset();
  }
}

TEST_F(FlashTest, PositionBeforeTheLoadIsMinusOneWithoutAScriptCall) {
  NewControl();
  control->SetFlashMovieURL("file:///v/a.flv");
  // The -1 is given without asking the page, as the empty call list shows: until the load has
  // finished there is no element to ask.
  EXPECT_EQ(control->GetCurrentPosition(), -1);
  EXPECT_TRUE(script.calls.empty());
  loop().RunUntilIdle();
  EXPECT_TRUE(control->isLoadFinished());
  // The load sets the embed's frame to the web view and rewinds.
  const auto b = control->WebView()->bounds();
  // The order matters as well as the calls: the frame is set first, the rewind comes second. Using
  // at() makes a missing call throw and fail the test instead of reading past the end.
  EXPECT_EQ(script.calls.at(0), FlashScript::Show("SetFrame", {FlashScriptValue::Number(int(b.width())),
                                                               FlashScriptValue::Number(int(b.height()))}));
  EXPECT_EQ(script.calls.at(1), "document.getElementById('movie').Rewind()");
  ASSERT_EQ(script.pages.size(), 1u);
  EXPECT_NE(script.pages[0].find("flv_open"), std::string::npos);
}

TEST_F(FlashTest, SeekIgnoresANegativePositionAndSendsSeconds) {
  NewControl();
  control->SetFlashMovieURL("file:///v/a.flv");
  loop().RunUntilIdle();
  script.calls.clear();
  // Positions are milliseconds on this side and seconds in the script: 2500 is sent as 2.5. A
  // negative value is dropped before the conversion, so nothing reaches the page.
  control->Seek(-5);
  EXPECT_TRUE(script.calls.empty());
  control->Seek(2500);
  EXPECT_EQ(script.calls, std::vector<std::string>{"SeekMovie(2.5)"});
}

TEST_F(FlashTest, StoppingAnUnstartedVideoCallsNothingButShowsStopped) {
  NewControl();
  control->SetFlashMovieURL("file:///v/a.flv");
  loop().RunUntilIdle();
  script.calls.clear();
  // The page has loaded but the video was never played, so there is nothing to stop and StopMovie
  // is not sent. The text in the strip still changes, since it does not depend on the script call.
  control->Stop();
  EXPECT_TRUE(script.calls.empty());
  EXPECT_EQ(control->FlashContainerView()->PlayState(), "Stopped");
}

TEST_F(FlashTest, PlayDuringAnotherGuardedCallDoesNothing) {
  NewControl();
  control->SetFlashMovieURL("file:///v/a.flv");
  loop().RunUntilIdle();
  script.calls.clear();
  bool critical = false;
  // The hook runs from within the script call of that name, which puts the nested Play in the
  // middle of Pause. The flag read there shows that Pause is still under way, and Play gives up on
  // it without sending a call or setting the playing flag.
  script.during["PauseMovie"] = [&] {
    critical = control->JSCriticalFlag();
    control->Play();
  };
  control->Pause();
  EXPECT_TRUE(critical);
  EXPECT_EQ(script.calls, std::vector<std::string>{"PauseMovie()"});
  EXPECT_FALSE(control->isFLVPlaying());
  EXPECT_FALSE(control->JSCriticalFlag());
  // Once the call is over, play works.
  control->Play();
  EXPECT_EQ(script.Count("StartMovie('file:///v/a.flv')"), 1u);
}

// Each guarded call entered from inside another's script call (as a page
// that runs the run loop lets it be) does nothing at all; once the outer
// call has returned it works. A loaded video that plays, so that each call
// has a script call to make.
TEST_F(FlashTest, EachGuardedCallInsideAnotherDoesNothingAndWorksOnceItHasReturned) {
  // The values double as indexes into calls, so its rows have to stay in this order.
  enum Call { kPlay, kPause, kStop, kSeek };
  const struct {
    const char* name;
    const char* script;  // where the outer call is entered into; what the call sends when it acts
    const char* state;   // the play state it shows; null: it shows none
  } calls[] = {
      {"Play", "StartMovie('file:///v/a.flv')", "Playing"},
      {"Pause", "PauseMovie()", "Paused"},
      {"Stop", "StopMovie()", "Stopped"},
      {"Seek", "SeekMovie(2.5)", nullptr},
  };
  // Takes an int because the loops below count with one. kSeek is the default case, so that each
  // path returns and the lambda has one return type.
  auto make = [&](int call) {
    switch (call) {
      case kPlay: return control->Play();
      case kPause: return control->Pause();
      case kStop: return control->Stop();
      default: return control->Seek(2500);
    }
  };
  for (int outer = kPlay; outer <= kSeek; ++outer) {
    for (int inner = kPlay; inner <= kSeek; ++inner) {
      SCOPED_TRACE(std::string(calls[inner].name) + " inside " + calls[outer].name);
      // Each of the 16 pairs of outer and inner call starts from a new control that is loaded and
      // playing; otherwise a pause or stop from the pair before would leave nothing for the next
      // one to act on.
      NewControl();
      control->SetFlashMovieURL("file:///v/a.flv");
      loop().RunUntilIdle();
      control->Play();
      ASSERT_TRUE(control->isFLVPlaying());
      ASSERT_EQ(control->FlashContainerView()->PlayState(), "Playing");
      script.calls.clear();
      const std::string hook = calls[outer].script;
      bool entered = false, critical = false, flag_moved = false, state_moved = false;
      size_t sent = 0;
      // Hooks are found by the name alone, so the arguments are cut off: "SeekMovie(2.5)" is
      // stored under "SeekMovie".
      script.during[hook.substr(0, hook.find('('))] = [&] {
        entered = true;
        critical = control->JSCriticalFlag();
        // Counted inside the hook, so that the outer call's own script call is not taken for one
        // the inner call made.
        const size_t calls_before = script.calls.size();
        const bool playing_before = control->isFLVPlaying();
        const std::string state_before = control->FlashContainerView()->PlayState();
        make(inner);
        sent = script.calls.size() - calls_before;
        flag_moved = playing_before != control->isFLVPlaying();
        state_moved = state_before != control->FlashContainerView()->PlayState();
      };
      make(outer);
      // Without this check the test would pass for a hook that never ran, as the flags below start
      // out false and sent starts at 0.
      ASSERT_TRUE(entered);
      EXPECT_TRUE(critical);
      // Inside: no script call, no play state, no playing flag.
      EXPECT_EQ(sent, 0u) << testing::PrintToString(script.calls);
      EXPECT_FALSE(state_moved);
      EXPECT_FALSE(flag_moved);
      // The outer call ran to its end.
      EXPECT_FALSE(control->JSCriticalFlag());
      // A seek shows no state of its own, so with it as the outer call the text has to be the
      // "Playing" left by the play at the start.
      EXPECT_EQ(control->FlashContainerView()->PlayState(), calls[outer].state ? calls[outer].state : "Playing");
      // The hook refers to variables of this loop turn and would run again when the inner call is
      // the same as the outer one, so it has to go before the next call.
      script.during.clear();
      // Once it has returned, the inner call acts (a stop needs a video that plays).
      control->SetFLVPlaying(true);
      script.calls.clear();
      // Taken after the outer call, as a seek must leave the text alone: for a seek after an outer
      // pause this is "Paused", and "Paused" is expected again afterwards.
      const std::string shown = control->FlashContainerView()->PlayState();
      make(inner);
      EXPECT_EQ(script.Count(calls[inner].script), 1u) << testing::PrintToString(script.calls);
      EXPECT_EQ(control->FlashContainerView()->PlayState(), calls[inner].state ? calls[inner].state : shown);
    }
  }
}

TEST_F(FlashTest, PlayingALoadedVideo) {
  NewControl();
  control->SetFlashMovieURL("file:///v/a.flv");
  loop().RunUntilIdle();
  script.calls.clear();
  script.answers["GetDuration"] = FlashScriptValue::Number(12.5);
  control->Play();
  // The whole list is compared, so order and number both count: the page is made ready before the
  // start, and the size and length follow once the video has started. The length of 12.5 s then
  // becomes the slider's end, 12500 ms.
  EXPECT_EQ(script.calls, (std::vector<std::string>{"SetReady()", "StartMovie('file:///v/a.flv')", "FitSize()",
                                                    "GetDuration()"}));
  EXPECT_TRUE(control->isFLVPlaying());
  EXPECT_TRUE(control->IsPlaying());
  EXPECT_EQ(control->FlashContainerView()->SliderMax(), 12500);
  EXPECT_EQ(control->FlashContainerView()->PlayState(), "Playing");
}

TEST_F(FlashTest, AnswersOfTheWrongKind) {
  NewControl();
  control->SetFlashMovieURL("file:///v/a.flv");
  loop().RunUntilIdle();
  // Only a number is taken as a time. The text "12" is not parsed, and like a Bool or an empty
  // value it gives -1. The number -1 is a real answer and is scaled like the others to -1000,
  // which keeps it apart from the -1 for no answer.
  struct Case {
    FlashScriptValue answer;
    int ms;
  } cases[] = {
      {FlashScriptValue::Number(12.5), 12500}, {FlashScriptValue::Number(-1), -1000},
      {FlashScriptValue::String("12"), -1},    {FlashScriptValue::Bool(true), -1},
      {FlashScriptValue{}, -1},
  };
  for (const Case& c : cases) {
    script.answers["GetDuration"] = c.answer;
    script.answers["GetCurrPos"] = c.answer;
    EXPECT_EQ(control->GetLength(), c.ms);
    EXPECT_EQ(control->GetCurrentPosition(), c.ms);
  }
  // The status works the other way round: only a text is taken, and a number gives an empty
  // status.
  script.answers["GetPlayStatus"] = FlashScriptValue::Number(1);
  EXPECT_EQ(control->GetPlayStatus(), "");
  script.answers["GetPlayStatus"] = FlashScriptValue::String("stop");
  EXPECT_EQ(control->GetPlayStatus(), "stop");
}

TEST_F(FlashTest, MovieAnswersComeFromElementExpressions) {
  NewControl();
  control->SetFlashMovieURL("file:///m/a.swf");
  EXPECT_EQ(control->GetLength(), 0);  // nothing answers while loading
  loop().RunUntilIdle();
  // The answers arrive as text and are read leniently: "40x" gives 40, " 12" gives 12 and "TRUE"
  // counts as true. Text with no leading digits gives 0, and "yes" is not true. An empty answer
  // differs between the two: the length is 0 but the position is -1. For a movie both are frames,
  // not milliseconds.
  struct Case {
    const char* frames;
    const char* frame;
    const char* playing;
    int length, position;
    bool isPlaying;
  } cases[] = {
      {"", "", "", 0, -1, false},
      {"40", "7", "true", 40, 7, true},
      {"40x", " 12", "TRUE", 40, 12, true},
      {"many", "none", "yes", 0, 0, false},
  };
  for (const Case& c : cases) {
    script.evaluations[kTotalFrames] = c.frames;
    script.evaluations[kCurrentFrame] = c.frame;
    script.evaluations[kIsPlaying] = c.playing;
    EXPECT_EQ(control->GetLength(), c.length) << c.frames;
    EXPECT_EQ(control->GetCurrentPosition(), c.position) << c.frame;
    EXPECT_EQ(control->IsPlaying(), c.isPlaying) << c.playing;
  }
}

TEST_F(FlashTest, ARemoteMovieIsDroppedARemoteVideoPlays) {
  NewControl();
  // A remote .swf is refused as it is set: the path stays empty, no page is loaded when the loop
  // runs, and the address reads "unknown". The same control then takes a remote .flv, so the
  // refusal leaves nothing behind.
  control->SetFlashMovieURL("http://media.example/talk.swf");
  EXPECT_TRUE(control->isEmptyFlashPath());
  loop().RunUntilIdle();
  EXPECT_TRUE(script.pages.empty());
  EXPECT_EQ(control->GetFlashMovieURL(), "unknown");

  control->SetFlashMovieURL("http://media.example/talk.flv");
  EXPECT_FALSE(control->isEmptyFlashPath());
  loop().RunUntilIdle();
  ASSERT_EQ(script.pages.size(), 1u);
  control->Play();
  EXPECT_EQ(script.Count("StartMovie('http://media.example/talk.flv')"), 1u);
  EXPECT_EQ(control->GetFlashMovieURL(), "http://media.example/talk.flv");
}

TEST_F(FlashTest, StoppingAMovieReloadsItsPage) {
  NewControl();
  control->SetFlashMovieURL("file:///m/a.swf");
  loop().RunUntilIdle();
  // A movie is stopped by loading its page afresh, which puts it back to the start. The load is
  // not finished when Stop returns, so anything that needs the page has to wait for the loop; the
  // second page text is the same as the first.
  control->Stop();
  EXPECT_FALSE(control->isLoadFinished());
  loop().RunUntilIdle();
  EXPECT_TRUE(control->isLoadFinished());
  EXPECT_EQ(script.pages.size(), 2u);
  EXPECT_EQ(script.pages[0], script.pages[1]);
}

TEST_F(FlashTest, ANewWindowOpensTheSettingsPageByArgumentVector) {
  std::vector<std::vector<std::string>> launched;
  // The launcher writes into a local variable, so it has to be taken out again at the end of the
  // test. Returning true reports the launch as done.
  platform::ui::SetLauncherForTesting([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  NewControl();
  EXPECT_EQ(control->webView_createWebViewWithRequest(control->WebView(), "http://x/y"), nullptr);
  EXPECT_TRUE(launched.empty());  // no settings page set
  prefs->SetString(kFlashSettingsPageKey, "https://help.example/settings manager");
  control->webView_createWebViewWithRequest(control->WebView(), "http://x/y");
  EXPECT_TRUE(launched.empty());  // refused: a blank in the link
  // What is opened is the page from the preferences, not the address the web view asked for. It
  // goes as one element of the argument vector, so the characters after the semicolon arrive
  // unchanged as plain text, whereas a blank is refused above.
  prefs->SetString(kFlashSettingsPageKey, "https://help.example/settings;$(id)");
  EXPECT_EQ(control->webView_createWebViewWithRequest(control->WebView(), "http://x/y"), nullptr);
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].back(), "https://help.example/settings;$(id)");
  platform::ui::SetLauncherForTesting(nullptr);
}

// ---- the player ---------------------------------------------------------------------------

TEST_F(FlashTest, PlayBeforeTheAttachIsAppliedWhenTheFileArrives) {
  NewPlayer();
  // With no file there is nothing to play yet, so the status and position are only remembered. The
  // attach then reports an end of -1, goes to stopped, and applies the waiting play, which is why
  // the open is reported with status 4 and not 2.
  player->Play(CVideoPos(1500));
  EXPECT_EQ(player->PendingStatus(), VIDEO_STATUS_PLAYING);
  EXPECT_TRUE(player->AttachMovieFromFileURL("file:///v/a.flv"));
  EXPECT_TRUE(InOrder(sink.log, {"end -1", "state 0>2", "state 0>4", "openok 4", "autoplay"}));
  EXPECT_EQ(player->GetStatus(), VIDEO_STATUS_PLAYING);
  EXPECT_EQ(player->GetCurrentPosition().m_nValue, 1500);
  // The status already says playing although the page is still loading: attaching does not wait
  // for the load, so the two have to be asked separately.
  EXPECT_FALSE(player->IsMovieReady());
  loop().RunUntilIdle();
  EXPECT_TRUE(player->IsMovieReady());
  // The load lets the object run its state handling again.
  EXPECT_EQ(sink.log.back(), "state 0>4");
}

TEST_F(FlashTest, KeepPlayingRetriesEveryTickAndRestoresOnTheNext) {
  NewPlayer();
  player->Play(CVideoPos(40));
  player->AttachMovieFromFileURL("file:///m/a.swf");
  loop().RunUntilIdle();
  // The page keeps saying that it does not play, so each tick tries again. Position 40 goes out as
  // 0.04, and the first tick also keeps it as the position to restore.
  script.evaluations[kIsPlaying] = "false";
  script.calls.clear();
  Tick();
  EXPECT_EQ(Only(script.calls, {"SeekMovie", "StartMovie"}),
            (std::vector<std::string>{"SeekMovie(0.04)", "StartMovie()"}));
  EXPECT_EQ(CFlashCtrlView::RestorePosition(), 40);
  script.calls.clear();
  // Now the restore from the tick before comes first and gives one seek; the new try adds its own
  // seek and start, hence two equal seeks before one StartMovie.
  Tick();
  EXPECT_EQ(Only(script.calls, {"SeekMovie", "StartMovie"}),
            (std::vector<std::string>{"SeekMovie(0.04)", "SeekMovie(0.04)", "StartMovie()"}));
  // Once it plays, the restore is applied one last time and nothing retries.
  script.evaluations[kIsPlaying] = "true";
  Tick();
  script.calls.clear();
  Tick();
  EXPECT_TRUE(Only(script.calls, {"SeekMovie", "StartMovie"}).empty());
}

// The page begins to play by itself while the player is still stopped. In role 1 the tick takes
// that over as the player's own status and the strip shows "Playing"; in role 2 the player stays
// stopped whatever the page does.
TEST_F(FlashTest, APresentersClickInThePageStartsThePlayer) {
  struct Case {
    unsigned long role;
    VIDEO_STATUS status;
  } cases[] = {{1, VIDEO_STATUS_PLAYING}, {2, VIDEO_STATUS_STOPPED}};
  for (const Case& c : cases) {
    NewPlayer();
    player->CheckPanelControl(c.role, VIDEO_STATUS_NONE);
    player->AttachMovieFromFileURL("file:///m/a.swf");
    loop().RunUntilIdle();
    ASSERT_EQ(player->GetStatus(), VIDEO_STATUS_STOPPED);
    script.evaluations[kIsPlaying] = "true";
    Tick();
    EXPECT_EQ(player->GetStatus(), c.status) << c.role;
    if (c.role == 1) {
      EXPECT_EQ(View().PlayState(), "Playing");
    }
    // Left in place, the "true" answer would make the next case's page play before its player had
    // been checked as stopped.
    script.evaluations.clear();
    player.reset();
  }
}

TEST_F(FlashTest, SeekReportsOnlyWhenNotPlaying) {
  NewPlayer();
  player->AttachMovieFromFileURL("file:///v/a.flv");
  loop().RunUntilIdle();
  script.answers["GetCurrPos"] = FlashScriptValue::Number(1);
  sink.log.clear();
  // A position of -1 is no place to go to, so nothing at all is reported for it.
  player->Seek(CVideoPos(-1));
  EXPECT_TRUE(sink.log.empty());
  // The page keeps answering 1 s, so the log has that position as 1000 and the one asked for as
  // 3000. The seek goes to the position asked for, 3000 ms sent as 3.
  player->Pause(CVideoPos(3000));
  EXPECT_TRUE(InOrder(sink.log, {"state 0>3", "pos -1>1000", "pos -1>3000"}));
  EXPECT_EQ(script.Count("SeekMovie(3)"), 1u);
  // Stopping twice reports once.
  sink.log.clear();
  player->Stop();
  player->Stop();
  EXPECT_EQ(std::count(sink.log.begin(), sink.log.end(), "state 0>2"), 1);
}

TEST_F(FlashTest, PropertyTexts) {
  NewPlayer();
  // The title is what stands between the last separator and the first dot after it, so
  // "intro.final.swf" gives "intro". The result is remembered, and a null path asks for it again
  // without changing it.
  EXPECT_EQ(std::wstring(player->GetMovieFileTitle(L"C:\\talks\\2026\\intro.final.swf")), L"intro");
  EXPECT_EQ(std::wstring(player->GetMovieFileTitle(nullptr)), L"intro");
  EXPECT_EQ(std::wstring(player->GetMovieFileTitle(L"plain")), L"plain");
  EXPECT_EQ(std::wstring(player->GetMovieFileFormat(L".swf")), L"swf");
  EXPECT_EQ(player->GetMovieFileDuration(), nullptr);
  EXPECT_EQ(player->GetMoviePath(), "unknown");
  EXPECT_EQ(std::wstring(player->GetMovieFileSize(L"/no/such/file.swf")), L"unknown");

  // A file past 4 GiB (sparse) keeps its size.
  const std::string big = dir + "/big.flv";
  { std::ofstream(big).put('x'); }
  // 5LL << 30 is 5368709120 bytes, more than 32 bits can hold; with a plain int the shift itself
  // would overflow. Only the length is set, so the file takes up hardly any disk space. The stream
  // above was closed by its own scope first.
  ASSERT_EQ(::truncate(big.c_str(), 5LL << 30), 0);
  std::wstring wide(big.begin(), big.end());
  EXPECT_EQ(std::wstring(player->GetMovieFileSize(wide.c_str())), L"5.0 GB");
}

TEST_F(FlashTest, DestroyedInsideAScriptCallTheControlGoesHalfASecondLater) {
  NewPlayer();
  player->AttachMovieFromFileURL("file:///v/a.flv");
  loop().RunUntilIdle();
  const std::string file = Control().FlashTrustFile();
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(std::filesystem::exists(file));
  // Kept as a plain pointer because the player is gone when the hook reads it. The view is still
  // there, as the control and its view are held until half a second after.
  CPDFlashContainerView* view = &View();
  bool hiddenAtOnce = false;
  script.during["SetReady"] = [&] {
    // This destroys the player while its own Play is still running further up the stack. The
    // control cannot go at the same moment, since the script call returns into it; so the view is
    // hidden and its timer stopped at once, and the rest is put off.
    player.reset();  // the object went
    hiddenAtOnce = view->IsHidden() && !view->HasTimer();
  };
  player->Play(CVideoPos(0));
  EXPECT_TRUE(hiddenAtOnce);
  EXPECT_EQ(player, nullptr);
  // The call ended right after its script call.
  EXPECT_EQ(script.calls.back(), "SetReady()");
  EXPECT_EQ(host.subviews().size(), 1u);
  // The two steps fix the delay exactly: at 499 ms the view and the trust file are still there,
  // and the one millisecond more that makes 500 removes both.
  loop().RunFor(milliseconds(499));
  EXPECT_EQ(host.subviews().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(file));
  loop().RunFor(milliseconds(1));
  EXPECT_TRUE(host.subviews().empty());
  EXPECT_FALSE(std::filesystem::exists(file));
}

// ---- the container view -------------------------------------------------------------------

TEST_F(FlashTest, StripLayoutForA400PointWebView) {
  NewPlayer(400, 300);
  player->LayoutToFitMovie();
  ASSERT_EQ(View().WebView()->bounds().width(), 400);
  // The strip takes 34 points of the height and the web view gets the rest, 266 of 300.
  EXPECT_EQ(View().WebView()->bounds().height(), 300 - 34);
  EXPECT_EQ(View().Slider()->frame(), platform::gfx::Rect(54, 0, 246, CPDFlashContainerView::kSliderHeight));
  // The places follow from the width of 400. The left group is fixed from the left edge, the
  // slider fills 54 to 300, and the group from the separator at 305 onwards follows it. The last
  // button starts at 382 and is 14 wide, which leaves 4 points at the right edge.
  struct Case {
    platform::ui::View* view;
    double x;
  } cases[] = {
      {View().VolumeButton(), 5},     {View().StartButton(), 29},      {View().StopButton(), 310},
      {View().InfoButton(), 334},     {View().FullScreenButton(), 358}, {View().AttendeeButton(), 382},
      {View().Separator(0), 24},      {View().Separator(1), 48},       {View().Separator(2), 305},
      {View().Separator(5), 377},
  };
  for (const Case& c : cases) EXPECT_EQ(c.view->frame().x(), c.x);
  EXPECT_EQ(View().AttendeeButton()->frame(), platform::gfx::Rect(382, 1, 14, 13));
  EXPECT_EQ(View().ControlGroup()->frame().x(), 0);
  EXPECT_EQ(View().ControlGroup()->frame().width(), 400);
}

TEST_F(FlashTest, ANarrowWebViewGetsA300PointStripCentred) {
  NewPlayer(200, 300);
  player->LayoutToFitMovie();
  // The strip does not shrink below 300 points, so that its buttons still fit. Centred on 200 it
  // starts at (200 - 300) / 2 = -50 and sticks out by 50 on both sides. The last button is at 282,
  // 18 from the strip's right end just as in the wide layout.
  EXPECT_EQ(View().ControlGroup()->frame().width(), 300);
  EXPECT_EQ(View().ControlGroup()->frame().x(), -50);
  EXPECT_EQ(View().AttendeeButton()->frame().x(), 282);
}

TEST_F(FlashTest, TheSliderShowsForAVideoOnly) {
  NewPlayer();
  EXPECT_TRUE(View().Slider()->IsHidden());
  player->AttachMovieFromFileURL("file:///m/a.swf");
  // The loop has not run since the attach, so whether the slider shows is settled by the address
  // and does not wait for the page.
  EXPECT_TRUE(View().Slider()->IsHidden());
  player.reset();
  NewPlayer();
  player->AttachMovieFromFileURL("file:///v/a.flv");
  EXPECT_FALSE(View().Slider()->IsHidden());
}

TEST_F(FlashTest, PlayStateTextAndThePlayButton) {
  NewPlayer();
  // The button shows what a press would do, so a playing state gives it the pause picture. The
  // state is matched without regard to case, and waiting for playback counts as playing.
  View().SetPlayState("playing");
  EXPECT_EQ(View().StartButton()->image(), "pause_control");
  EXPECT_EQ(View().StartButton()->toolTip(), "Pause");
  View().SetPlayState("Waiting for Playback");
  EXPECT_EQ(View().StartButton()->image(), "pause_control");
  EXPECT_EQ(View().PlayState(), "Waiting for Playback");
  View().SetPlayState("Stopped");
  EXPECT_EQ(View().StartButton()->image(), "play_control");
}

TEST_F(FlashTest, HostVolumeSetsThePlayersOwnOutputNotTheDefaultDevice) {
  auto backend = platform::audio::CreateNullBackend();
  platform::audio::VolumeControl* device = backend->Volume(backend->DefaultOutputUid(), false);
  ASSERT_NE(device, nullptr);
  const float before = device->Volume(platform::audio::VolumeSide::kLeft);
  NewPlayer();
  platform::Notification n;
  // The name and the value key are matched as text, so their spelling has to stay exactly as it is
  // here.
  n.name = "TNDQVXSetVloumeNotification";
  n.values["TNDQVXSetVloumeNotificationValueKey"] = 0.5;
  platform::NotificationCenter::Default().Post(n);
  EXPECT_FLOAT_EQ(platform::audio::CurrentPlaybackSettings().volume, 0.5f);
  EXPECT_FLOAT_EQ(CPDFlashContainerView::getSystemVolume(), 0.5f);
  EXPECT_FLOAT_EQ(device->Volume(platform::audio::VolumeSide::kLeft), before);
  platform::Notification mute;
  mute.name = "TNDQVXSetMutedNotification";
  mute.values["TNDQVXSetMutedNotificationValueKey"] = true;
  platform::NotificationCenter::Default().Post(mute);
  // The mute notification leaves the player's own output as it was, neither muted nor changed from
  // the 0.5 set above.
  EXPECT_FALSE(platform::audio::CurrentPlaybackSettings().muted);
  EXPECT_FLOAT_EQ(platform::audio::CurrentPlaybackSettings().volume, 0.5f);
  EXPECT_FALSE(device->Muted());
}

TEST_F(FlashTest, TheVolumePanelOpensClosesAndSets) {
  NewPlayer();
  player->AttachMovieFromFileURL("file:///v/a.flv");
  platform::audio::SetPlaybackVolume(0.75f);
  // The one button opens and closes the panel, and an open panel starts at the current volume.
  // Choosing a volume closes it as well, so the panel must not be used after changeVolume.
  View().OnVolume();
  ASSERT_NE(View().VolumePanel(), nullptr);
  EXPECT_DOUBLE_EQ(View().VolumePanel()->VolumeValue(), 0.75);
  View().OnVolume();
  EXPECT_EQ(View().VolumePanel(), nullptr);
  View().OnVolume();
  View().VolumePanel()->changeVolume(0.25);
  EXPECT_EQ(View().VolumePanel(), nullptr);
  EXPECT_FLOAT_EQ(platform::audio::CurrentPlaybackSettings().volume, 0.25f);
}

TEST_F(FlashTest, FullScreenIsRefusedBeforeTheLoad) {
  NewPlayer();
  player->AttachMovieFromFileURL("file:///m/a.swf");
  // The loop has not run since the attach, so the page is still loading. The refusal has to leave
  // the strip visible too, not just open no window.
  View().OnFullScreen();
  EXPECT_EQ(View().FullScreenWindow(), nullptr);
  EXPECT_FALSE(View().ControlGroup()->IsHidden());
}

TEST_F(FlashTest, TheTimerStopsAVideoThatReachedItsEnd) {
  NewPlayer();
  player->AttachMovieFromFileURL("file:///v/a.flv");
  loop().RunUntilIdle();
  View().OnStart();
  ASSERT_TRUE(Control().isFLVPlaying());
  EXPECT_EQ(player->GetStatus(), VIDEO_STATUS_PLAYING);
  // The page's status is matched without regard to case. The timer reads it on its tick and stops
  // the video, which sends StopMovie once and clears the playing flag.
  script.answers["GetPlayStatus"] = FlashScriptValue::String("STOP");
  Tick();
  EXPECT_FALSE(Control().isFLVPlaying());
  EXPECT_EQ(View().PlayState(), "Stopped");
  EXPECT_EQ(script.Count("StopMovie()"), 1u);
}

TEST_F(FlashTest, ThePlayButtonTogglesAVideo) {
  NewPlayer();
  player->AttachMovieFromFileURL("file:///v/a.flv");
  loop().RunUntilIdle();
  script.answers["GetCurrPos"] = FlashScriptValue::Number(2.5);
  script.calls.clear();
  View().OnStart();
  // The start is followed by a seek to the position the page reported, so that a press resumes at
  // 2.5 s and not at the beginning. The seek has to come second, as it acts on the started video.
  EXPECT_EQ(Only(script.calls, {"StartMovie", "SeekMovie"}),
            (std::vector<std::string>{"StartMovie('file:///v/a.flv')", "SeekMovie(2.5)"}));
  EXPECT_EQ(player->GetStatus(), VIDEO_STATUS_PLAYING);
  EXPECT_EQ(View().PlayState(), "Playing");
  EXPECT_TRUE(View().StopButton()->isEnabled());
  View().OnStart();
  EXPECT_EQ(script.Count("PauseMovie()"), 1u);
  EXPECT_FALSE(Control().isFLVPlaying());
  EXPECT_EQ(player->GetStatus(), VIDEO_STATUS_PAUSED);
  EXPECT_EQ(View().PlayState(), "Paused");
  EXPECT_EQ(View().StartButton()->image(), "play_control");
}

TEST_F(FlashTest, FullScreenReloadsThePageAndTheMovieKeepsPlaying) {
  SetMenuBarVisible(true);
  NewPlayer(400, 300);
  player->AttachMovieFromFileURL("file:///m/a.swf");
  loop().RunUntilIdle();
  player->Play(CVideoPos(0));
  ASSERT_EQ(player->GetStatus(), VIDEO_STATUS_PLAYING);
  const size_t pages = script.pages.size();
  // The same view moves into the full screen window and back again, so one reference serves for
  // the whole test.
  CPDFlashContainerView& view = View();
  sink.log.clear();

  view.OnFullScreen();
  ASSERT_NE(view.FullScreenWindow(), nullptr);
  EXPECT_EQ(view.superview(), view.FullScreenWindow()->content());
  EXPECT_TRUE(view.ControlGroup()->IsHidden());
  EXPECT_FALSE(IsMenuBarVisible());
  // Moving the view loads its page again, so the movie is not ready until the loop has run. The
  // player stops and plays across the reload and ends up playing, but the new page's movie still
  // needs the next tick to start it.
  EXPECT_FALSE(player->IsMovieReady());  // the page reloads
  loop().RunUntilIdle();
  EXPECT_GT(script.pages.size(), pages);
  EXPECT_TRUE(player->IsMovieReady());
  // Stopped and played again; the tick starts the reloaded movie.
  EXPECT_TRUE(InOrder(sink.log, {"state 0>2", "state 0>4"}));
  EXPECT_EQ(player->GetStatus(), VIDEO_STATUS_PLAYING);
  script.calls.clear();
  Tick();
  EXPECT_EQ(script.Count("StartMovie()"), 1u);

  platform::ui::KeyEvent esc;
  esc.type = platform::ui::KeyEvent::Type::kDown;
  esc.key = platform::ui::KeyEvent::Key::kEscape;
  // Escape closes the window and undoes each change: the view is back in host with its old frame,
  // and the strip and menu bar show again. The page loads once more, so the player is ready only
  // after the loop has run.
  view.FullScreenWindow()->window().DispatchKeyEvent(esc);
  EXPECT_EQ(view.FullScreenWindow(), nullptr);
  EXPECT_EQ(view.superview(), &host);
  EXPECT_EQ(view.frame(), platform::gfx::Rect(0, 0, 400, 300));
  EXPECT_FALSE(view.ControlGroup()->IsHidden());
  EXPECT_TRUE(IsMenuBarVisible());
  loop().RunUntilIdle();
  EXPECT_TRUE(player->IsMovieReady());
  EXPECT_EQ(player->GetStatus(), VIDEO_STATUS_PLAYING);
}

TEST_F(FlashTest, ThePropertyPanels) {
  // Without a player every text is "unknown".
  {
    CPDFlashContainerView bare(platform::gfx::Rect(0, 0, 350, 254));
    bare.OnProperty();
    ASSERT_NE(bare.FlashPropertyWindow(), nullptr);
    EXPECT_EQ(bare.FlashPropertyWindow()->title(), "unknown");
    EXPECT_EQ(bare.FlashPropertyWindow()->location(), "unknown");
    EXPECT_EQ(bare.FlashPropertyWindow()->size(), "unknown");
    EXPECT_EQ(bare.MoviePropertyWindow(), nullptr);
  }
  const std::string file = dir + "/intro.swf";
  { std::ofstream(file) << "abc"; }
  const std::wstring wide(file.begin(), file.end());
  struct Case {
    const char* url;
    bool showLocation;
    bool moviePanel;
  } cases[] = {{"file:///m/intro.swf", false, false},
               {"file:///m/intro.swf", true, false},
               {"file:///v/intro.flv", true, true}};
  // The kind of file picks the panel: a .swf gets the Flash one and a .flv the movie one, and the
  // other stays null. The location is left blank unless it was asked to be shown.
  for (const Case& c : cases) {
    NewPlayer();
    player->AttachMovieFromFileURL(c.url);
    player->SetNeedShowLocation(c.showLocation);
    // These calls are made for what they store, not for what they return: the panel shows the
    // texts last remembered. The size is read from the real three-byte file, whatever address is
    // attached.
    player->GetMovieFileTitle(L"intro.swf");
    player->GetMovieFileLocal(L"/talks");
    player->GetMovieFileFormat(L".flv");
    player->GetMovieFileSize(wide.c_str());
    View().OnProperty();
    const std::string location = c.showLocation ? "/talks" : "";
    if (c.moviePanel) {
      ASSERT_EQ(View().FlashPropertyWindow(), nullptr);
      const CPDMovieProperty& panel = *View().MoviePropertyWindow();
      EXPECT_EQ(panel.title(), "intro");
      EXPECT_EQ(panel.location(), location);
      EXPECT_EQ(panel.size(), stringFromFileSize(3));
      EXPECT_EQ(panel.format(), "flv");
      EXPECT_EQ(panel.duration(), "unknown");
    } else {
      ASSERT_EQ(View().MoviePropertyWindow(), nullptr);
      const CPDFlashProperty& panel = *View().FlashPropertyWindow();
      EXPECT_EQ(panel.title(), "intro");
      EXPECT_EQ(panel.location(), location) << c.showLocation;
      EXPECT_EQ(panel.size(), stringFromFileSize(3));
    }
    player.reset();
  }
}

TEST_F(FlashTest, ControlsByRole) {
  NewPlayer();
  player->AttachMovieFromFileURL("file:///m/a.swf");
  player->CheckPanelControl(1, VIDEO_STATUS_NONE);
  EXPECT_TRUE(View().ControllerActivate());
  EXPECT_TRUE(View().StartButton()->isEnabled());
  EXPECT_TRUE(View().WebView()->mouseEnable());
  // Role 3 undoes what role 1 switched on, so a change of role has to work on a view that is
  // already active.
  player->CheckPanelControl(3, VIDEO_STATUS_NONE);
  EXPECT_FALSE(View().ControllerActivate());
  EXPECT_FALSE(View().AttendeeStatisticsCtl());
  EXPECT_FALSE(View().WebView()->mouseEnable());
  // With the mouse disabled, clicks do not reach the page.
  EXPECT_EQ(View().WebView()->HitTest(platform::gfx::Point{10, 10}), nullptr);
}

// ---- on a page, headless --------------------------------------------------------------------

TEST_F(FlashTest, AFlashObjectShowsThePlaceholderAndFollowsThePresenter) {
  // Without the scripted element the web view makes its own. TearDown uninstalls the script a
  // second time, after this.
  FlashScript::Uninstall();  // the real placeholder
  inlay_testing::FakeContainer container;  // an attendee; the presenter is user 1
  platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
  bool accepted = false;
  // Held by a plain pointer and ended by Release, not by delete. The casts are there because the
  // constructor takes its names as char*.
  auto* app = new CInlayPlayerApp(&container, "TandorFlh", HMF_CTX_CREATED, const_cast<char*>("intro.swf"),
                                  const_cast<char*>("/talks/intro.swf"), accepted);
  tagHMFRect r{50, 40, 650, 440};
  ASSERT_EQ(app->CreateActiveUI(&page, &r), 0);
  auto* flash = dynamic_cast<CFlashCtrlView*>(app->GetPlayer());
  ASSERT_NE(flash, nullptr);
  loop().RunUntilIdle();
  ASSERT_TRUE(flash->IsMovieReady());

  CPDFlashView* web = flash->ContainerView()->WebView();
  auto* element = dynamic_cast<CPDFlashPlaceholder*>(web->element());
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->Box().size, web->bounds().size);
  platform::gfx::RecordingContext rec;
  page.DisplayTree(rec, platform::gfx::Rect(0, 0, 800, 600));
  const auto texts = rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText);
  auto it = std::find_if(texts.begin(), texts.end(),
                         [](const auto& op) { return op.text == CPDFlashPlaceholder::kNotice; });
  ASSERT_NE(it, texts.end());
  // The text's origin is in window coordinates, so the web view's corner is converted to the same
  // before the two are compared.
  const platform::gfx::Point origin = it->DeviceOrigin();
  const platform::gfx::Point box = web->ConvertToWindow(platform::gfx::Point{0, 0});
  EXPECT_GE(origin.x, box.x);
  EXPECT_LT(origin.x, box.x + element->Box().width());
  EXPECT_GT(origin.y, box.y);
  EXPECT_LT(origin.y, box.y + element->Box().height());

  // The presenter plays, then pauses.
  tagVideoStatus play;
  play.nStatus = 4;
  play.pos = 0;
  std::vector<uint8_t> record = CSceneRecord::BuildScene(play);
  // The 1 is the sender, the user this container has as presenter, so the attendee's player
  // follows the record.
  app->OnCommandData(record.data(), record.size(), 1, 0);
  EXPECT_EQ(flash->GetStatus(), VIDEO_STATUS_PLAYING);
  EXPECT_TRUE(flash->GetPDFlashContainerControl()->IsPlaying());
  // A second gives the timer two ticks. The status must hold through them, since a tick that
  // misread the element would change it.
  loop().RunFor(milliseconds(1000));
  EXPECT_EQ(flash->GetStatus(), VIDEO_STATUS_PLAYING);

  tagVideoStatus pause;
  pause.nStatus = 3;
  pause.pos = 0;
  record = CSceneRecord::BuildScene(pause);
  app->OnCommandData(record.data(), record.size(), 1, 0);
  EXPECT_EQ(flash->GetStatus(), VIDEO_STATUS_PAUSED);
  EXPECT_FALSE(flash->GetPDFlashContainerControl()->IsPlaying());
  loop().RunFor(milliseconds(1000));
  EXPECT_EQ(flash->GetStatus(), VIDEO_STATUS_PAUSED);

  app->Release();
  // Release leaves the delayed part of the clean-up to the loop; only after it has run is the page
  // empty.
  loop().RunFor(milliseconds(1000));
  EXPECT_TRUE(page.subviews().empty());
}

// A movie of one flat colour, 4 x 3.
class FlatMovie : public inlay_testing::FakeMovie {
 public:
  // The first argument is the length in seconds, which the control later gives as 21000 ms.
  FlatMovie() : FakeMovie(21, {4, 3}) {}
  std::shared_ptr<const platform::media::MoviePicture> currentNativePicture() override {
    auto p = std::make_shared<platform::media::MoviePicture>();
    p->width = 4;
    p->height = 3;
    // 4 x 3 pixels with one word each make 12 words, all of the same value.
    p->words.assign(12, 0xFF20C040u);
    return p;
  }
};

TEST_F(FlashTest, AFlashVideoShowsItsPicturesAndTimesThroughTheMovieLayer) {
  FlashScript::Uninstall();  // the real element
  std::vector<std::string> opened;
  FlatMovie* movie = nullptr;
  platform::media::Movie::SetFactoryForTesting([&](const std::string& url) -> std::unique_ptr<platform::media::Movie> {
    opened.push_back(url);
    auto m = std::make_unique<FlatMovie>();
    // Only looks at the movie, whose ownership passes on with the return. The pointer may be used
    // until the object is released.
    movie = m.get();
    return m;
  });
  inlay_testing::FakeContainer container;
  platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
  bool accepted = false;
  auto* app = new CInlayPlayerApp(&container, "TandorFlh", HMF_CTX_CREATED, const_cast<char*>("clip.flv"),
                                  const_cast<char*>("/talks/clip.flv"), accepted);
  tagHMFRect r{50, 40, 650, 440};
  ASSERT_EQ(app->CreateActiveUI(&page, &r), 0);
  auto* flash = dynamic_cast<CFlashCtrlView*>(app->GetPlayer());
  ASSERT_NE(flash, nullptr);
  loop().RunUntilIdle();
  ASSERT_TRUE(flash->IsMovieReady());
  EXPECT_TRUE(opened.empty());  // nothing opens before a play

  tagVideoStatus play;
  play.nStatus = 4;
  play.pos = 0;
  std::vector<uint8_t> record = CSceneRecord::BuildScene(play);
  app->OnCommandData(record.data(), record.size(), 1, 0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "file:///talks/clip.flv");
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->rate(), 1.0f);
  CPDFlashContainerControl& control = *flash->GetPDFlashContainerControl();
  EXPECT_EQ(control.GetLength(), 21000);
  movie->AdvanceSeconds(5);
  EXPECT_EQ(control.GetCurrentPosition(), 5000);

  // The picture fills the box's height, aspect kept, centred across it.
  CPDFlashView* web = flash->ContainerView()->WebView();
  auto* element = dynamic_cast<CPDFlashPlaceholder*>(web->element());
  ASSERT_NE(element, nullptr);
  const platform::gfx::Rect box = element->Box();
  // Ensures that the height is what limits the picture; for a narrower box the sums below would
  // not hold. As an example, a box of 600 by 300 gives a picture 400 wide that starts at x = 100.
  ASSERT_GT(box.width(), box.height() * 4 / 3);
  platform::gfx::RecordingContext rec;
  page.DisplayTree(rec, platform::gfx::Rect(0, 0, 800, 600));
  const auto images = rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawImage);
  // The movie's width of 4 tells its picture from any other image drawn on the page.
  auto it = std::find_if(images.begin(), images.end(), [](const auto& op) { return op.image_width == 4; });
  ASSERT_NE(it, images.end());
  const double w = box.height() * 4 / 3;
  EXPECT_DOUBLE_EQ(it->rect.width(), w);
  EXPECT_DOUBLE_EQ(it->rect.height(), box.height());
  EXPECT_DOUBLE_EQ(it->rect.x(), (box.width() - w) / 2);
  EXPECT_DOUBLE_EQ(it->rect.y(), 0);
  const auto texts = rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText);
  EXPECT_TRUE(
      std::none_of(texts.begin(), texts.end(), [](const auto& op) { return op.text == CPDFlashPlaceholder::kNotice; }));

  // A pause holds the time and seeks; a stop while playing goes back to the
  // start.
  tagVideoStatus pause;
  pause.nStatus = 3;
  // The movie stood at 5000 ms, so a position of 12000 shows that the pause also seeks and does
  // not just hold.
  pause.pos = 12000;
  record = CSceneRecord::BuildScene(pause);
  app->OnCommandData(record.data(), record.size(), 1, 0);
  EXPECT_EQ(movie->rate(), 0.0f);
  EXPECT_EQ(control.GetCurrentPosition(), 12000);
  play.pos = 12000;
  record = CSceneRecord::BuildScene(play);
  app->OnCommandData(record.data(), record.size(), 1, 0);
  EXPECT_EQ(movie->rate(), 1.0f);
  EXPECT_EQ(opened.size(), 1u);  // the same movie plays on
  tagVideoStatus stop;
  stop.nStatus = 2;
  stop.pos = 0;
  record = CSceneRecord::BuildScene(stop);
  app->OnCommandData(record.data(), record.size(), 1, 0);
  EXPECT_EQ(movie->rate(), 0.0f);
  EXPECT_EQ(control.GetCurrentPosition(), 0);

  app->Release();
  loop().RunFor(milliseconds(1000));
  // Put back only after the release, and before the test returns, as the factory refers to
  // variables of this function.
  platform::media::Movie::SetFactoryForTesting(nullptr);
}

TEST_F(FlashTest, AFlashVideoIsOpenedFromAFileOrAWebAddress) {
  FlashScript::Uninstall();
  std::vector<std::string> opened;
  platform::media::Movie::SetFactoryForTesting([&](const std::string& url) -> std::unique_ptr<platform::media::Movie> {
    opened.push_back(url);
    return std::make_unique<FlatMovie>();
  });
  // A file and a web address are opened, and the scheme is matched without regard to case. Other
  // schemes open nothing, although the control accepts the play.
  const struct {
    const char* url;
    bool opens;
  } cases[] = {{"file:///v/a.flv", true},        {"http://127.0.0.1:1/a.flv", true},
               {"HTTPS://127.0.0.1:1/a.flv", true}, {"rtmp://h/a.flv", false},
               {"ftp://127.0.0.1/a.flv", false}};
  for (const auto& c : cases) {
    NewPlayer();
    player->AttachMovieFromFileURL(c.url);
    loop().RunUntilIdle();
    // Cleared after the load, so that only what the play itself opens is counted.
    opened.clear();
    Control().Play();
    loop().RunUntilIdle();  // a web address opens later
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    player.reset();
    // Lets whatever the destroyed player put off finish before the next case makes a new one.
    loop().RunFor(milliseconds(1000));
  }
  platform::media::Movie::SetFactoryForTesting(nullptr);
}

}  // namespace

// The time-driven player on the run loop's manual clock, with a logging
// viewer, owned by a playback adapter.
#include "documentshare/qvx2_player/doc_share/pd_qvx_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_app.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_qvx_host.h"
#include "documentshare/qvx2_player/doc_share/tests/log_doc_view.h"
#include "outside/qvxpfw/recording.h"
#include "platform/base/run_loop.h"
#include "tools/qvxrec/rec_script.h"

namespace {

using namespace std::chrono_literals;
using docsharetest::FakeHostCtl;
using docsharetest::FakeHostSink;
using docsharetest::LogView;
using docsharetest::Rec;
using namespace docsharetest::tags;

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock);
    app = std::make_unique<CPDQvxApp>();
    IQVXCCPSESink* s = nullptr;
    IQVXPlayCCCtl* c = nullptr;
    app->Initialize(6, &host, &hostSink, &s, &c);
    app->AttachDocView(view);
  }
  ~PlayerTest() override {
    // The player's timer goes before the loop it runs on.
    app.reset();
    platform::RunLoop::ResetForTesting();
  }
  CPDQvxPlayer& player() { return static_cast<CPDQvxPlayer&>(app->GetPlayer()); }
  void Add(CPDPduIntp* r) { player().AddPduIntp(std::unique_ptr<CPDPduIntp>(r)); }
  // The document of two pages, shown from 0: page 0 at 0, page 1 at 100;
  // switches to page 1 at 1000 and back to 0 at 3000; an annotation on
  // page 1 at 2000.
  void TwoPages() {
    view.makes = {{1, {kDoc, -2}}, {3, {kDoc, 0}}, {5, {kDoc, 1}}};
    Add(Rec(0, kDocT, kDocNew, kDoc, kPDNoID, 1));
    Add(Rec(0, kDocT, kDocSwitch, kDoc, kPDNoID, 2));
    Add(Rec(0, kPageT, kPageNew, kDoc, 0, 3));
    Add(Rec(0, kPageT, kPageSwitch, kDoc, 0, 4));
    Add(Rec(100, kPageT, kPageNew, kDoc, 1, 5));
    Add(Rec(1000, kPageT, kPageSwitch, kDoc, 1, 6));
    Add(Rec(2000, kAnno, 0, kDoc, 1, 7));
    Add(Rec(3000, kPageT, kPageSwitch, kDoc, 0, 8));
  }
  // Annotation records (type 4) of no page: played as they come.
  void Plain(std::initializer_list<std::pair<uint32_t, unsigned char>> recs) {
    for (auto [t, tag] : recs) Add(Rec(t, kAnno, 0, kPDNoID, kPDNoID, tag));
  }
  std::vector<std::string> Plays() {
    std::vector<std::string> out;
    for (const std::string& l : view.Take())
      if (l.rfind("play ", 0) == 0) out.push_back(l.substr(5));
    return out;
  }
  void Tick() { platform::RunLoop::Current().RunFor(20ms); }
  void Run50() { platform::RunLoop::Current().RunFor(50ms); }
  // An object-data command the player sends, which comes back to it.
  void SendObjectDataBack() {
    const unsigned char data[] = {1};
    CPDNodePath path;
    path.Push(kDoc);
    path.Push(1);
    path.Push(7);
    CPDUSender pdu(path, PD_NODECMD_OBJECT_DATA, CPDUSenderCmdBag(1, data, 1));
    EXPECT_EQ(app->ApeSendData(0, 6, 0, const_cast<unsigned char*>(pdu.GetFirst()), pdu.GetSize(), 0, 1), 1);
  }

  platform::ManualClock clock;
  FakeHostCtl host;
  FakeHostSink hostSink;
  LogView view;
  std::unique_ptr<CPDQvxApp> app;
};

// A page whose object record did not read (dropped by the document's
// reader) is told to the host as a record left out once a record of its
// document has played, once for each new one; the channel does not fail
// and the document plays on.
TEST_F(PlayerTest, AnObjectRecordThatDoesNotReadIsToldAndTheDocumentPlaysOn) {
  TwoPages();
  app->HandlePlayCmd(1, 0);
  player().Play(500);
  for (int i = 0; i < 5; ++i) Tick();
  const auto lost = [&] {
    std::vector<std::string> out;
    for (const FakeHostSink::Notice& n : hostSink.notices) {
      if (n.command == QVX_NOTICE_RECORD_LOST) out.emplace_back(n.info.begin(), n.info.end());
    }
    return out;
  };
  EXPECT_TRUE(lost().empty());
  // Page 1's objects are read as it is switched to.
  view.unread[kDoc] = 1;
  player().Play(1500);
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(app->GetFailure(), 0u);
  EXPECT_EQ(lost(), std::vector<std::string>{"an object of its document's pages does not read"});
  // The records after it play; the same count is not told again.
  Plays();
  player().Play(3500);
  for (int i = 0; i < 5; ++i) Tick();
  const std::vector<std::string> played = Plays();
  EXPECT_NE(std::find(played.begin(), played.end(), "7"), played.end()) << "the annotation at 2 s";
  EXPECT_EQ(lost().size(), 1u);
  EXPECT_EQ(app->GetFailure(), 0u);
}

TEST_F(PlayerTest, EachTickPlaysOneStepOfDueRecords) {
  Plain({{0, 1}, {10, 2}, {20, 3}, {25, 4}, {200, 5}});
  app->HandlePlayCmd(1, 0);
  player().Play(100);
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"1", "2"}));
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"3", "4"}));
  Tick();
  EXPECT_TRUE(Plays().empty());  // 200 is beyond the play time
  EXPECT_EQ(player().GetLastPlayTime(), 25);
  // An earlier play time replays nothing.
  player().Play(10);
  Tick();
  EXPECT_TRUE(Plays().empty());
  player().Play(300);
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"5"}));
}

TEST_F(PlayerTest, TheStepDoublesOnlyWhenMoreThanThreeSecondsBehind) {
  const struct {
    uint32_t target;
    uint32_t step;
  } cases[] = {{3000, 20}, {3001, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    player().Clear();
    Plain({{0, 1}, {30, 2}});
    app->HandlePlayCmd(1, 0);
    player().Play(0);
    Tick();  // plays 0: the last played time is 0
    player().Play(c.target);
    player().Play(c.target);  // the step follows the previous target
    EXPECT_EQ(player().GetStep(), c.step);
  }
}

TEST_F(PlayerTest, RecordsOfEqualTimePlayInListOrderAndALateEntryStillPlays) {
  Plain({{5, 1}, {500, 2}, {5, 3}, {8, 4}});
  app->HandlePlayCmd(1, 0);
  player().Play(100);
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"1", "3", "4"}));
}

// The walk as the recording's format defines it, from the list's start
// every tick: what the player plays must not differ.
struct ReferenceWalk {
  std::vector<uint32_t> times;
  uint32_t target = 0, step = 20;
  int32_t last = -1;
  void Play(uint32_t t) {
    step = static_cast<int32_t>(target) > last && static_cast<int64_t>(static_cast<int32_t>(target)) - last > 3000
               ? 40
               : 20;
    target = t;
  }
  void Jump(uint32_t t) { target = t, last = static_cast<int32_t>(t); }
  std::vector<std::string> Tick() {
    std::vector<std::string> played;
    int32_t lastPlayed = last;
    uint32_t first = 0;
    bool started = false;
    for (size_t i = 0; i < times.size(); ++i) {
      const uint32_t t = times[i];
      if (static_cast<int32_t>(t) > last) {
        if (t > target) continue;
        if (!started) first = t, started = true;
        if (t - first >= step) break;
        played.push_back(std::to_string(i + 1));
        lastPlayed = static_cast<int32_t>(t);
      } else if (t > target) {
        break;
      }
    }
    last = lastPlayed;
    return played;
  }
};

TEST_F(PlayerTest, TheCursorPlaysWhatAWalkFromTheStartPlays) {
  std::mt19937 rng(91);
  for (int run = 0; run < 60; ++run) {
    SCOPED_TRACE(run);
    player().Clear();
    ReferenceWalk ref;
    for (int i = 0; i < 40; ++i) {
      // Mostly rising, sometimes out of order.
      const uint32_t t = rng() % 5 == 0 ? rng() % 800 : static_cast<uint32_t>(i * 20 + rng() % 15);
      ref.times.push_back(t);
      Add(Rec(t, kAnno, 0, kPDNoID, kPDNoID, static_cast<unsigned char>(i + 1)));
    }
    app->HandlePlayCmd(1, 0);
    for (int op = 0; op < 80; ++op) {
      const uint32_t t = rng() % 900;
      switch (rng() % 6) {
        case 0:
          ref.Jump(t);
          player().Jump(t);
          break;
        case 1:
        case 2:
          ref.Play(t);
          player().Play(t);
          break;
        default: {
          const std::vector<std::string> want = ref.Tick();
          Tick();
          ASSERT_EQ(Plays(), want) << "op " << op;
        }
      }
    }
  }
}

TEST_F(PlayerTest, PausingFromInsideAPlayStopsTheWalk) {
  Plain({{0, 1}, {5, 2}});
  app->HandlePlayCmd(1, 0);
  player().Play(100);
  view.onPlay = [&](int tag) {
    if (tag == 1) player().PauseEx(0);
  };
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(player().GetLastPlayTime(), 0);
  view.onPlay = nullptr;
  player().ResumeEx(0);
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"2"}));
}

TEST_F(PlayerTest, AJumpShowsTheKeyDocumentAndPageAndItsFirstRotations) {
  TwoPages();
  // Rotations of page 1 after the jump time: only the first is regenerated.
  Add(Rec(2500, kPageT, 11, kDoc, 1, 9, 90));
  Add(Rec(2600, kPageT, 11, kDoc, 1, 10, 180));
  view.genTag = 42;
  EXPECT_TRUE(player().Jump(1500));
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"play 1", "zoom 131073", "switch 131073", "play 3", "play 5",
                                                  "page 131073/1", "gen 90", "play 42"}));
  EXPECT_EQ(hostSink.notices.back().param, 0u);  // a shared document shows

  // Played on past the annotation, then back: the page is cleared, and the
  // annotation plays again when its time comes.
  app->HandlePlayCmd(1, 0);
  for (uint32_t t = 1520; t <= 2100; t += 20) {
    player().Play(t);
    Tick();
  }
  EXPECT_EQ(Plays(), (std::vector<std::string>{"7"}));
  EXPECT_TRUE(player().Jump(1500));
  const std::vector<std::string> back = view.Take();
  EXPECT_NE(std::find(back.begin(), back.end(), "clear 131073/1"), back.end());
  EXPECT_EQ(std::find(back.begin(), back.end(), "play 7"), back.end());
  for (uint32_t t = 1520; t <= 2100; t += 20) {
    player().Play(t);
    Tick();
  }
  EXPECT_EQ(Plays(), (std::vector<std::string>{"7"}));

  // Before the first document switch: the information document.
  player().Clear();
  Add(Rec(500, kDocT, kDocSwitch, kDoc, kPDNoID, 2));
  view.Take();
  EXPECT_FALSE(player().Jump(100));
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"switch 65536"}));
  EXPECT_EQ(hostSink.notices.back().param, 1u);
}

// A turn taken in on the tick after its time is dated from its recorded
// time; after a jump, once its data is in, the last turn is played again
// once, dated against the jump's time.
TEST_F(PlayerTest, PageTurnsCountFromTheirRecordedTime) {
  TwoPages();
  app->HandlePlayCmd(1, 0);
  player().Play(990);
  for (int i = 0; i < 3; ++i) Tick();  // the records at 0 and at 100
  view.Take();
  player().Play(1000);
  Tick();  // a tick after the play time was set: the turn is 20 ms old
  const std::vector<std::string> straight = view.Take();
  const auto turn = std::find(straight.begin(), straight.end(), "page 131073/1");
  ASSERT_NE(turn, straight.end());
  ASSERT_NE(turn + 1, straight.end());
  EXPECT_EQ(*(turn + 1), "date 131073 20");

  EXPECT_FALSE(player().OnJumpReady(1500));  // no jump made
  EXPECT_TRUE(player().Jump(1500));
  view.Take();
  EXPECT_TRUE(player().OnJumpReady(1500));
  const std::vector<std::string> after = view.Take();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back(), "date 131073 500");
  EXPECT_FALSE(player().OnJumpReady(1500));
  EXPECT_TRUE(view.Take().empty());
}

// A step is taken in on the tick after its time: it plays as of its
// recorded time.
TEST_F(PlayerTest, AnimationStepsCountFromTheirRecordedTime) {
  TwoPages();
  Add(Rec(1210, kAnimEvent, 129, kDoc, 1, 10));
  app->HandlePlayCmd(1, 0);
  player().Play(1000);
  for (int i = 0; i < 3; ++i) Tick();  // the records up to the turn at 1000
  view.Take();
  player().Play(1215);
  Tick();  // at 1235
  const std::vector<std::string> log = view.Take();
  EXPECT_EQ(log, (std::vector<std::string>{"step date 131073 25", "play 10"}));
}

TEST_F(PlayerTest, ATickInsideATickIsRefused) {
  Plain({{0, 1}, {5, 2}});
  app->HandlePlayCmd(1, 0);
  player().Play(100);
  int nested = 0;
  view.onPlay = [&](int) {
    ++nested;
    player().OnTimer();  // the view calls back into the player
  };
  Tick();
  EXPECT_EQ(nested, 2);  // the nested ticks played nothing
  EXPECT_EQ(Plays(), (std::vector<std::string>{"1", "2"}));
}

// Paused (or before the play starts) with nothing queued, the timer stops
// at its next tick; a record, a play time or a resume starts it again, and
// the play goes on from where it was.
TEST_F(PlayerTest, TheTimerSleepsWhileThereIsNothingToPlay) {
  Plain({{0, 1}, {30, 2}});
  Tick();
  EXPECT_FALSE(player().IsTimerRunning());
  app->HandlePlayCmd(1, 0);
  EXPECT_TRUE(player().IsTimerRunning());
  player().Play(10);
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"1"}));
  player().PauseEx(0);
  Tick();
  EXPECT_FALSE(player().IsTimerRunning());
  Tick();
  SendObjectDataBack();
  EXPECT_TRUE(player().IsTimerRunning());
  Tick();
  EXPECT_EQ(player().GetQueuedCount(), 0u);
  Tick();
  EXPECT_FALSE(player().IsTimerRunning());
  player().ResumeEx(0);
  player().Play(40);
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"2"}));
  EXPECT_TRUE(player().IsTimerRunning());
}

// Playing, a tick that finds nothing due stops the timer; a play time
// that makes a record due starts it again, and the steps go on as before.
TEST_F(PlayerTest, PlayingTheTimerSleepsUntilAPlayTimeMakesARecordDue) {
  Plain({{0, 1}, {100, 2}, {130, 3}, {150, 4}});
  app->HandlePlayCmd(1, 0);
  player().Play(0);
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"1"}));
  Tick();
  EXPECT_FALSE(player().IsTimerRunning());
  player().Play(90);
  EXPECT_FALSE(player().IsTimerRunning());  // nothing due by 90
  player().Play(140);
  EXPECT_TRUE(player().IsTimerRunning());
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"2"}));
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"3"}));
  Tick();
  EXPECT_FALSE(player().IsTimerRunning());
  player().Play(150);
  Tick();
  EXPECT_EQ(Plays(), (std::vector<std::string>{"4"}));
}

// The play time moving on every 50 ms as in a window, over records at
// random times 25 ms apart or more: each record plays within the two ticks that follow the
// play time that reaches it, in order, though the timer sleeps between.
TEST_F(PlayerTest, ASleepingTimerLetsNoRecordPlayLate) {
  std::mt19937 random(7);
  std::vector<uint32_t> times;
  for (uint32_t t = 0; times.size() < 40;) {
    t += 5 * (5 + random() % 60);  // some on the play time's steps
    times.push_back(t);
  }
  for (size_t i = 0; i < times.size(); ++i) Plain({{times[i], static_cast<unsigned char>(i + 1)}});
  app->HandlePlayCmd(1, 0);
  std::vector<std::string> expected, played;
  int asleep = 0;
  for (uint32_t now = 0; now <= times.back() + 100; now += 50) {
    player().Play(now);
    Run50();
    for (size_t i = 0; i < times.size(); ++i)
      if (times[i] <= now && times[i] + 50 > now) expected.push_back(std::to_string(i + 1));
    for (const std::string& p : Plays()) played.push_back(p);
    EXPECT_EQ(played, expected) << "at " << now;
    if (!player().IsTimerRunning()) ++asleep;
  }
  EXPECT_GT(asleep, 0);
}

TEST_F(PlayerTest, LoopedBackPdusAreTakenOnTheNextTick) {
  SendObjectDataBack();
  EXPECT_EQ(player().GetQueuedCount(), 1u);
  Tick();
  EXPECT_EQ(player().GetQueuedCount(), 0u);
}

TEST_F(PlayerTest, PauseResumeAndStop) {
  TwoPages();
  app->HandlePlayCmd(1, 0);
  player().Play(200);
  // Everything due by 200 taken in (a pause takes in what is due by it).
  for (int i = 0; i < 3; ++i) Tick();
  view.Take();
  const struct {
    const char* name;
    std::function<void()> act;
    int status;
    bool plays;
  } cases[] = {
      {"pause", [&] { player().Pause(200); }, 2, false},
      {"resume", [&] { player().Resume(200); }, 1, true},
      {"pause for data", [&] { player().PauseEx(200); }, 2, false},
      {"resume after data", [&] { player().ResumeEx(200); }, 1, true},
  };
  uint32_t t = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Add(Rec(t + 10, kAnno, 0, kPDNoID, kPDNoID, 50));
    c.act();
    EXPECT_EQ(player().GetRealStatus(), c.status);
    t += 20;
    player().Play(t);
    Tick();
    EXPECT_EQ(Plays().size(), c.plays ? 1u : 0u);
  }
  hostSink.notices.clear();
  EXPECT_TRUE(player().Stop(0));
  // Back to the information document, the tree reset (nothing played).
  EXPECT_EQ(player().GetRealStatus(), 0);
  EXPECT_EQ(player().GetLastPlayTime(), -1);
  const std::vector<std::string> log = view.Take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "switch 65536");
  ASSERT_EQ(hostSink.notices.size(), 1u);
  EXPECT_EQ(hostSink.notices[0].param, 1u);
}

TEST_F(PlayerTest, ClearEmptiesTheTreeAndTellsTheHost) {
  TwoPages();
  app->HandlePlayCmd(1, 0);
  player().Play(2500);
  Tick();
  hostSink.notices.clear();
  EXPECT_TRUE(player().Clear());
  EXPECT_TRUE(player().GetPduMgr()->GetPduList().empty());
  EXPECT_EQ(player().GetLastPlayTime(), -1);
  ASSERT_EQ(hostSink.notices.size(), 1u);
  EXPECT_EQ(hostSink.notices[0].param, 1u);
  Tick();  // nothing left to touch (ASan)
}

// A recording made by the recording tool: a document of two pages, page
// switches at 1 s and 3 s and an annotation at 1.2 s (each PDU one tag
// byte), and a sync record every 20 ms. Its records reach the adapter at
// their times, as the host hands them over, with a tick after each sync.
TEST_F(PlayerTest, ARecordingDrivesTheViewThroughTheHostsRecords) {
  std::string script =
      "channel 6 qvxpd\n"
      "at 0 6 doc_index type=2 event=18 doc=0x20001 hex=01\n"
      "at 0 6 doc_index type=2 event=20 doc=0x20001 hex=02\n"
      "at 0 6 doc_index type=3 event=21 doc=0x20001 page=0 hex=03\n"
      "at 0 6 doc_index type=3 event=23 doc=0x20001 page=0 hex=04\n"
      "at 0 6 doc_index ts=100 type=3 event=21 doc=0x20001 page=1 hex=05\n"
      "at 0 6 doc_index ts=1000 type=3 event=23 doc=0x20001 page=1 hex=06\n"
      "at 0 6 doc_index ts=1200 type=4 doc=0x20001 page=1 hex=07\n"
      "at 0 6 doc_index ts=3000 type=3 event=23 doc=0x20001 page=0 hex=08\n";
  for (uint32_t t = 20; t <= 4000; t += 20) script += "at " + std::to_string(t) + " 6 sync\n";
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  const std::vector<qvxpfw::RecordedRecord>& records = recording.channels().at(0).records;

  view.makes = {{1, {kDoc, -2}}, {3, {kDoc, 0}}, {5, {kDoc, 1}}};
  app->HandlePlayCmd(1, 0);
  size_t next = 0;
  auto playTo = [&](uint32_t until) {
    while (next < records.size() && records[next].time <= until) {
      const qvxpfw::RecordedRecord& r = records[next++];
      ASSERT_EQ(app->OnDataIndication(6, r.sub_code, r.kind, static_cast<uint32_t>(r.bytes.size()), r.bytes.data()), 1);
      if (r.kind == 1005) Tick();
    }
  };
  // Each turn is dated from its recorded time when it is taken in.
  playTo(500);
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"play 1", "zoom 131073", "play 3", "page 131073/0",
                                                  "switch 131073", "date 131073 40", "play 5"}));
  playTo(1500);
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"page 131073/1", "date 131073 20", "play 7"}));
  playTo(3500);
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"page 131073/0", "date 131073 20"}));

  app->HandlePlayCmd(5, 1500);
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"clear 131073/0", "clear 131073/1", "page 131073/1", "play 7"}));
  EXPECT_EQ(app->NotifyRequestData(9, 6, 1500, 5000, 0), 0);
  EXPECT_EQ(host.playReady, 1);
}

}  // namespace

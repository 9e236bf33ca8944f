/*
 * Drives the listen side of audio/video sync through the controller on a hand-moved clock and
 * checks what a video picture is told: 0 late, 1 play, 2 hold. A typical test registers both
 * media, reports an audio time stamp, moves the clock and asks for a decision, so the projected
 * audio position A is known to the millisecond. The endpoint's counters and the captured trace
 * lines then show which branch answered, since several branches share one result. The remaining
 * tests cover options, statistics, buffer status and reading time stamps back.
 */
#include "mediasession/app/NewClientSession/AVSyncListenEndpoint.h"

#include <functional>
#include <utility>

#include "mediasession/app/NewClientSession/tests/avsync_test_support.h"

namespace {

constexpr std::uint32_t kNode = 1, kVideo = 11, kAudio = 12;

// total can grow by 2 for one picture: SmoothCheck counts a picture it lets through, and the
// stale, far-ahead, ahead and late best-effort branches then run PlayStep, which counts it again.
// frames grows by 1, as SmoothCheck leaves that counter alone.
struct Counts {
  int total, duration, delayed, buffered, frames;
  bool operator==(const Counts&) const = default;
};

// The casts are needed because braces refuse a narrowing conversion. Signed fields let a decrease
// show as -1: a late picture lowers the duration count before the mode is looked at.
Counts Read(const AVSyncListenEndpoint& e) {
  return {static_cast<int>(e.m_stat.dwTotalPlayOutCount), static_cast<int>(e.m_stat.dwPlayinDurationCount),
          static_cast<int>(e.m_stat.dwPlayDelayedCount), static_cast<int>(e.m_stat.dwBufferredCount),
          static_cast<int>(e.m_dwPlayoutFrameCount)};
}

void PrintTo(const Counts& c, std::ostream* os) {
  *os << "{total " << c.total << ", duration " << c.duration << ", delayed " << c.delayed << ", buffered "
      << c.buffered << ", frames " << c.frames << "}";
}

class DecidePlayTest : public AVSyncTest {
 public:
  // The thresholds are early 100, later 100 and abnormal 10000, so with A = 1050 pictures from 950
  // to 1149 are in step, 1150 to 11049 ahead and 11050 onwards far ahead. A failed ASSERT leaves
  // only this helper, not the test that called it.
  void RegisterBoth() {
    ASSERT_EQ(c_->RegisterListen(kNode, kVideo, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
    ASSERT_EQ(c_->RegisterListen(kNode, kAudio, AV_SYNC_MEDIA_TYPE_AUDIO), 0);
    ASSERT_EQ(c_->SetAVSyncThreshold(kNode, 100, 100, 10000), 0);
  }
  AVSyncListenEndpoint& Endpoint() { return *c_->ListenTable().begin()->second; }
  void Report(std::uint32_t ts) { ASSERT_EQ(c_->SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_SOURCE, kAudio, ts), 0); }
  int Decide(std::uint32_t v) { return c_->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SOURCE, kVideo, v); }
  void Mode(std::uint32_t m) { ASSERT_EQ(c_->SetOption(kNode, AV_SYNC_OPTION_SYNC_MODE, &m, nullptr), 0); }
  // An ASSERT as in Mode would fail here: storing Rebuf_NoDATA answers 30000001 although it takes
  // effect.
  void Status(AudioBufferStatus s) { c_->SetAVSyncAudioBufferStatus(kNode, s); }
};

// Every band of the decision on the manual clock. Unless a row says
// otherwise, audio time stamp 1000 was reported 50 ms ago (A = 1050),
// thresholds 100/100/10000, status Play, best effort. Each row checks the
// answer and what the last decision added to the counters.
TEST_F(DecidePlayTest, EveryBandAnswersAndCountsAsTabled) {
  using Setup = std::function<void(DecidePlayTest&)>;
  const Setup usual = [](DecidePlayTest& t) {
    t.Report(1000);
    t.Advance(50);
  };
  struct Row {
    const char* name;
    Setup setup;
    std::uint32_t v;
    int result;
    Counts added;
  };
  // The first rows sit on the band edges: 1150 is exactly A + 100 and already ahead, 949 is one
  // below A - 100 and so late. With A = 50, A - 100 wraps to a huge number, so 40 and 120 both
  // fall into the late band and the lead decides: 40 - 50 wraps far above 100 and is held, 120 -
  // 50 = 70 is played.
  const Row rows[] = {
      {"in step", usual, 1100, 1, {1, 1, 0, 0, 1}},
      {"ahead: held and counted buffered", usual, 1150, 2, {0, 0, 0, 1, 0}},
      {"late, strict", [&](DecidePlayTest& t) { t.Mode(0); usual(t); }, 949, 0, {0, -1, 1, 0, 0}},
      {"late, best effort", usual, 949, 1, {2, 1, 1, 0, 1}},
      {"A below the later threshold: held",
       [](DecidePlayTest& t) { t.Report(50); }, 40, 2, {0, -1, 1, 0, 0}},
      {"A below the later threshold: played",
       [](DecidePlayTest& t) { t.Report(50); }, 120, 1, {1, 0, 1, 0, 1}},
      {"far ahead: played", usual, 1050 + 10000, 1, {2, 2, 0, 0, 1}},
      {"far ahead: smoothing holds a picture 50 ms past the last one",
       [&](DecidePlayTest& t) {
         usual(t);
         // This picture is played and becomes the reference for the next one: 11100 - 11050 is 50
         // ms of stream against 0 ms of clock, which lies between 20 and 201 and is held. This
         // hold does not count as buffered.
         EXPECT_EQ(t.Decide(11050), 1);
       },
       11100, 2, {0, 0, 0, 0, 0}},
      {"re-buffering with data, 4500 ms after the report: held",
       [](DecidePlayTest& t) {
         t.Report(1000);
         t.Advance(1000);
         // The status comes 1000 ms after the report, which shows that the 4501 ms limit runs from
         // the last audio report and not from the change of status: 1000 + 3500 = 4500 is still
         // inside it.
         t.Status(Rebuffer_WithData);
         t.Advance(3500);
       },
       1100, 2, {0, 0, 0, 0, 0}},
      {"re-buffering with data, 4501 ms after the report: smoothing alone",
       [](DecidePlayTest& t) {
         t.Report(1000);
         t.Advance(1000);
         t.Status(Rebuffer_WithData);
         t.Advance(3501);
       },
       1100, 1, {1, 1, 0, 0, 1}},
      {"no data since t, in step at t + 2000: played",
       [](DecidePlayTest& t) {
         t.Report(1000);
         t.Status(Rebuf_NoDATA);
         t.Advance(2000);
         // A second report is needed: with the audio clock 2000 ms old, the stale branch would
         // answer before the no-data limit is looked at. It makes A = 3000, so 3000 is in step.
         t.Report(3000);
       },
       3000, 1, {1, 1, 0, 0, 1}},
      {"no data since t, in step at t + 2001: held",
       [](DecidePlayTest& t) {
         t.Report(1000);
         t.Status(Rebuf_NoDATA);
         t.Advance(2001);
         t.Report(3001);
       },
       3001, 2, {0, 0, 0, 0, 0}},
      {"no data since t, ahead at t + 2000: smoothing plays",
       [](DecidePlayTest& t) {
         t.Report(1000);
         t.Status(Rebuf_NoDATA);
         t.Advance(2000);
         t.Report(3000);
       },
       3150, 1, {2, 2, 0, 0, 1}},
      {"no data since t, ahead at t + 2001: held and buffered",
       [](DecidePlayTest& t) {
         t.Report(1000);
         t.Status(Rebuf_NoDATA);
         t.Advance(2001);
         t.Report(3001);
       },
       3151, 2, {0, 0, 0, 1, 0}},
      {"a repeated audio time stamp: smoothing 300 ms after the first report",
       [](DecidePlayTest& t) {
         t.Report(1000);
         t.Advance(200);
         // The same value again does not renew the update tick, so at the decision the audio is
         // 200 + 100 = 300 ms old and counts as stale. Had the tick been renewed, A would be 1100
         // and 1450 would be held as ahead.
         t.Report(1000);
         t.Advance(100);
       },
       1450, 1, {2, 2, 0, 0, 1}},
      {"a changing audio time stamp keeps the sync",
       [](DecidePlayTest& t) {
         t.Report(1000);
         t.Advance(200);
         t.Report(1200);
         t.Advance(100);
       },
       1450, 2, {0, 0, 0, 1, 0}},
      {"no audio report yet: smoothing alone", [](DecidePlayTest&) {}, 5000, 1, {1, 1, 0, 0, 1}},
      {"no sync", [&](DecidePlayTest& t) { t.Mode(2); usual(t); }, 949, 1, {1, 1, 0, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Registrations and counts must not carry over from row to row, and the clock has to go back
    // before registering because the setups move it by different amounts.
    CMmAVSyncController::ResetForTesting();
    clock_.Set(std::chrono::milliseconds(kT0));
    RegisterBoth();
    row.setup(*this);
    // Read after the setup, since a setup may itself play a picture and only the last decision is
    // to be measured.
    const Counts before = Read(Endpoint());
    EXPECT_EQ(Decide(row.v), row.result);
    const Counts after = Read(Endpoint());
    EXPECT_EQ((Counts{after.total - before.total, after.duration - before.duration, after.delayed - before.delayed,
                      after.buffered - before.buffered, after.frames - before.frames}),
              row.added);
  }
}

// At the verbose trace level each decision writes its band's line (the
// band's label and the value after it), and those that get past the
// re-buffering and no-audio shortcuts then write the statistics line with
// the answer; a picture held at once while audio re-buffers writes nothing.
TEST_F(DecidePlayTest, AtTheVerboseLevelEachDecisionTracesItsBandThenTheStatistics) {
  using Setup = std::function<void(DecidePlayTest&)>;
  const Setup usual = [](DecidePlayTest& t) {
    t.Report(1000);
    t.Advance(50);
  };
  const Setup nothing = [](DecidePlayTest&) {};
  // Reports audio again at the end, so A = 1000 + ms at the decision while the status is ms old.
  // For 2000, pictures at 3000 and 3150 are in step and ahead; 2001 is the first age that holds.
  auto noData = [](std::uint32_t ms) {
    return [ms](DecidePlayTest& t) {
      t.Report(1000);
      t.Status(Rebuf_NoDATA);
      t.Advance(ms);
      t.Report(1000 + ms);
    };
  };
  auto reBuffering = [](std::uint32_t ms) {
    return [ms](DecidePlayTest& t) {
      t.Report(1000);
      t.Advance(1000);
      t.Status(Rebuffer_WithData);
      t.Advance(ms);
    };
  };
  const std::string status = "audiostatus(0:Rebuf_NoDATA,1:Play, 2:Rebuffer_WithData ):";
  struct Row {
    const char* name;
    Setup setup;
    std::uint32_t v;
    int result;
    std::vector<std::string> band;  // parts of the band's line; none: no line
    bool statistics;
  };
  // A strict late picture notes no band but still owes the statistics line, hence an empty band
  // with true. Re-buffering, no audio and no sync take branches that do not note the statistics.
  const Row rows[] = {
      {"in step", usual, 1100, 1, {"  in duration, play it , " + status + "1"}, true},
      {"ahead, held", usual, 1150, 2, {"  video ahead , buffer it," + status + " 1"}, true},
      {"late, strict", [&](DecidePlayTest& t) { t.Mode(0); usual(t); }, 949, 0, {}, true},
      {"late, best effort", usual, 949, 1, {"  video later, playout  result(1:play, 2: rebuffer) :1"}, true},
      {"A below the later threshold, held", [](DecidePlayTest& t) { t.Report(50); }, 40, 2,
       {"  buffer it, video timestamp:40"}, true},
      {"A below the later threshold, played", [](DecidePlayTest& t) { t.Report(50); }, 120, 1,
       {" video later, play it," + status + " 1"}, true},
      {"far ahead", usual, 11050, 1, {" Too ahead video,playout  result(1:play, 2: rebuffer) :1"}, true},
      {"stale audio", [](DecidePlayTest& t) { t.Report(1000); t.Advance(300); }, 1300, 1,
       {" audio timestamp deosn't update after 300ms,playout  result(1:play, 2: rebuffer) :1"}, true},
      {"no data, in step, played", noData(2000), 3000, 1,
       {"  in duration but play it," + status + " 0, this frame is ahead of rebuffertimestamp:2000"}, true},
      {"no data, in step, held", noData(2001), 3001, 2, {"  in duration but buffer it," + status + " 0"}, true},
      {"no data, ahead, played", noData(2000), 3150, 1, {"  video ahead , play it," + status + " 0"}, true},
      {"re-buffering, held at once", reBuffering(3500), 1100, 2, {}, false},
      {"re-buffering, smoothing", reBuffering(3501), 1100, 1,
       {" audio rebuffer, playout  result(1:play, 2: rebuffer) :1"}, false},
      {"no audio report yet", nothing, 5000, 1,
       {" audio doesn't updated m_bHasAudioUpdated: 0", " result(1:play, 2: rebuffer) :1"}, false},
      {"no sync", [&](DecidePlayTest& t) { t.Mode(2); usual(t); }, 949, 1,
       {" audio doesn't updated m_bHasAudioUpdated: 1", " result(1:play, 2: rebuffer) :1"}, false},
  };
  const std::string bandHead = "[AVSync]  AVSyncListenEndpoint::DecidePlay,nodeID:1 ";
  const std::string statsHead = "[AVSync]   AVSyncListenEndpoint::DecidePlay, get nodeID:1,dwTotalPlayOutCount :";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CMmAVSyncController::ResetForTesting();
    clock_.Set(std::chrono::milliseconds(kT0));
    RegisterBoth();
    row.setup(*this);
    std::uint32_t verbose = 1000;
    c_->SetOption(kNode, AV_SYNC_OPTION_TRACE_LEVEL, &verbose, nullptr);
    lines_.clear();
    EXPECT_EQ(Decide(row.v), row.result);
    std::vector<std::string> decision;
    for (const std::string& l : lines_)
      if (l.find("AVSyncListenEndpoint::DecidePlay") != std::string::npos) decision.push_back(l);
    const size_t want = (row.band.empty() ? 0 : 1) + (row.statistics ? 1 : 0);
    ASSERT_EQ(decision.size(), want) << ::testing::PrintToString(decision);
    if (!row.band.empty()) {
      EXPECT_NE(decision[0].find(bandHead), std::string::npos) << decision[0];
      for (const std::string& part : row.band) EXPECT_NE(decision[0].find(part), std::string::npos) << decision[0];
    }
    if (row.statistics) {
      const std::string& last = decision.back();
      EXPECT_NE(last.find(statsHead), std::string::npos) << last;
      const std::string tail = ", current frame play status:" + std::to_string(row.result);
      // A line shorter than the tail would make the start position wrap and substr throw, so it is
      // compared whole and fails with its text shown.
      EXPECT_EQ(last.size() >= tail.size() ? last.substr(last.size() - tail.size()) : last, tail);
    }
  }
}

// The band's line carries V, the projected audio position A (time stamp +
// refine + time since the report) and V - A, in that order.
TEST_F(DecidePlayTest, TheBandLineShowsThePictureAndTheProjectedAudio) {
  RegisterBoth();
  std::int32_t refine = 7;
  ASSERT_EQ(c_->SetOption(kNode, AV_SYNC_OPTION_LISTEN_AUDIO_REFINE, &refine, nullptr), 0);
  Report(1000);
  Advance(50);
  std::uint32_t verbose = 1000;
  c_->SetOption(kNode, AV_SYNC_OPTION_TRACE_LEVEL, &verbose, nullptr);
  lines_.clear();
  EXPECT_EQ(Decide(1100), 1);  // A = 1057: in step
  std::string band;
  for (const std::string& l : lines_)
    if (l.find("  in duration, play it") != std::string::npos) band = l;
  ASSERT_FALSE(band.empty());
  size_t at = band.find("nodeID:1 ");
  // Each search starts one past the previous hit, which is what proves the order; 43 is 1100 -
  // 1057. The check for npos comes first because npos + 1 wraps to 0 and would search the line
  // from its start.
  for (const char* value : {"1100", "1057", "43"}) {
    ASSERT_NE(at, std::string::npos);
    at = band.find(value, at + 1);
    EXPECT_NE(at, std::string::npos) << value << " in " << band;
  }
}

// A time of day that, once armed, runs a call of another thread right after
// the next reading, as if that call took the lock between the reading and
// the caller's own locking.
class InterleavingClock : public platform::Clock {
 public:
  explicit InterleavingClock(platform::ManualClock& time) : time_(time) {}
  // The time is read before the call runs, so the caller gets the older reading while the state
  // already holds the newer one. Emptying between_ before calling makes the call run once and
  // keeps readings made inside it from entering it again.
  platform::Duration Now() const override {
    const platform::Duration t = time_.Now();
    if (std::function<void()> call = std::exchange(between_, nullptr)) call();
    return t;
  }
  void Arm(std::function<void()> call) { between_ = std::move(call); }

 private:
  platform::ManualClock& time_;
  mutable std::function<void()> between_;
};

// The decision measures from a time no earlier than what another call
// recorded just before it got the lock: audio reported 300 ms later puts
// A at 1350, so a picture at 1100 is late (best effort: played, counted
// delayed), not one judged against an audio report from its future.
TEST_F(DecidePlayTest, ATimeStampReportedWhileTheDecisionWaitsIsMeasuredFromItsOwnTime) {
  InterleavingClock interleaving(clock_);
  CCmTimeValue::SetTimeOfDayClockForTesting(&interleaving);
  RegisterBoth();
  Report(1000);
  Advance(50);
  const Counts before = Read(Endpoint());
  // The decision reads kT0 + 50, then the armed call moves the clock and reports at kT0 + 350, so
  // the audio tick lies 300 ms after that reading; HoldsTickAfter is the test for this. Used as it
  // stands, the older reading would make the audio's age wrap to a huge number, and the stale
  // branch would count {2, 2, 0, 0, 1}.
  interleaving.Arm([this] {
    Advance(300);
    Report(1350);
  });
  EXPECT_EQ(Decide(1100), 1);
  const Counts after = Read(Endpoint());
  EXPECT_EQ((Counts{after.total - before.total, after.duration - before.duration, after.delayed - before.delayed,
                    after.buffered - before.buffered, after.frames - before.frames}),
            (Counts{2, 1, 1, 0, 1}));
  EXPECT_EQ(Endpoint().m_dwLastPlayTickcount, kT0 + 350);
  // The interleaving clock is a local, so the shared one has to be back in place before it goes
  // out of scope.
  CCmTimeValue::SetTimeOfDayClockForTesting(&clock_);
}

TEST_F(DecidePlayTest, OnlyVideoOfAKnownStreamIsDecided) {
  EXPECT_EQ(Decide(1), 1);  // empty table
  RegisterBoth();
  Report(1000);
  EXPECT_EQ(c_->DecidePlay(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_SOURCE, kAudio, 99999), 1);
  EXPECT_EQ(c_->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SOURCE, 77, 99999), 1);
  EXPECT_EQ(c_->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, static_cast<AV_SYNC_ID_TYPE>(5), kVideo, 99999), 1);
  // By node id the same endpoint answers: 5000 is ahead of A = 1000 but
  // below the abnormal threshold, so it is held.
  EXPECT_EQ(c_->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_NODE, kNode, 5000), 2);
  EXPECT_EQ(Read(Endpoint()).buffered, 1);
}

// Smooth play on (the default) holds a picture that runs more than 20 and
// less than 201 ms ahead of the wall clock since the last one; switching it
// off (option 6 answers 30000001 and still applies) lets it through.
TEST_F(DecidePlayTest, SmoothPlayHoldsPicturesThatRunAheadOfTheWallClock) {
  ASSERT_EQ(c_->RegisterListen(kNode, kVideo, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  EXPECT_EQ(Decide(5000), 1);
  Advance(40);
  EXPECT_EQ(Decide(5060), 1);   // 20 ahead: not more than the threshold
  // Held pictures do not move the reference, so this one and the next two are measured from 5060
  // and the same tick: 5081 gives 21, 5260 gives 200 and 5261 gives 201, which is played and
  // becomes the new reference.
  EXPECT_EQ(Decide(5081), 2);   // 21 ahead
  EXPECT_EQ(Decide(5260), 2);   // 200 ahead
  EXPECT_EQ(Decide(5261), 1);   // 201 ahead is too far to be smoothing
  unsigned char off = 0;
  EXPECT_EQ(c_->SetOption(kNode, AV_SYNC_OPTION_SMOOTH_PLAY, &off, nullptr), 30000001);
  EXPECT_EQ(Decide(5300), 1);
}

TEST_F(DecidePlayTest, EveryThreeHundredPicturesTheFrameRateIsTracedAndTheWindowRestarts) {
  RegisterBoth();
  Report(1000);
  // With the clock still, A stays 1000 and each picture is in step and counted once. The window is
  // closed at the start of the next decision, so 300 pictures alone write no line.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(Decide(1000), 1);
  EXPECT_EQ(Endpoint().m_dwPlayoutFrameCount, 300u);
  EXPECT_EQ(CountLines("Playout 300 frames need"), 0);
  Advance(99);
  EXPECT_EQ(Decide(1000), 1);
  // 300 pictures in 99 ms are about 3030 a second; the 3000 agrees with an integer 300 / 99 = 3
  // taken before the × 1000.
  EXPECT_EQ(CountLines("[AVSync] AVSyncListenEndpoint::DecidePlay,nodeID:1 Playout 300 frames need99ms, fps3000"), 1);
  EXPECT_EQ(Endpoint().m_dwPlayoutFrameCount, 1u);
}

TEST_F(DecidePlayTest, StatisticsAreReadOnceAndThenStartAgain) {
  RegisterBoth();
  tagAVSyncStat stat{};
  stat.dwTotalPlayOutCount = 77;
  EXPECT_EQ(c_->GetListenAVSyncStatistics(kNode, stat), 30000001);
  EXPECT_EQ(stat.dwTotalPlayOutCount, 0u);  // zeroed before the refusal
  Report(1000);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Decide(1000), 1);
  ASSERT_EQ(c_->GetListenAVSyncStatistics(kNode, stat), 0);
  EXPECT_EQ(stat.dwTotalPlayOutCount, 10u);
  EXPECT_EQ(stat.dwPlayinDurationCount, 10u);
  EXPECT_EQ(stat.dwPercentageDuration, 100u);
  EXPECT_EQ(stat.dwPercentageDelayed, 0u);
  EXPECT_EQ(c_->GetListenAVSyncStatistics(kNode, stat), 30000001);
  // An unknown node leaves the record alone.
  stat.dwTotalPlayOutCount = 5;
  EXPECT_EQ(c_->GetListenAVSyncStatistics(99, stat), 30000001);
  EXPECT_EQ(stat.dwTotalPlayOutCount, 5u);
}

TEST_F(DecidePlayTest, LargestDelayAmongListeners) {
  EXPECT_EQ(c_->GetListenMaxDelayPercentage(), -1);
  RegisterBoth();
  EXPECT_EQ(c_->GetListenMaxDelayPercentage(), -1);  // nothing played
  // Strict mode matters for the sum: a late picture adds 1 to the delayed count and nothing to the
  // played count, giving 1 / 1. Best effort would add 2 played, and 1 of 3 is no longer 100
  // percent.
  Mode(0);
  Report(1000);
  Advance(50);
  // One in step, then one late (strict): 1 delayed of 1 played.
  EXPECT_EQ(Decide(1100), 1);
  EXPECT_EQ(Decide(900), 0);
  EXPECT_EQ(c_->GetListenMaxDelayPercentage(), 100);
  EXPECT_EQ(c_->GetListenMaxDelayPercentage(), -1);  // the read reset the counts
}

TEST_F(DecidePlayTest, OptionsThresholdsAndBufferStatus) {
  RegisterBoth();
  std::uint32_t bad = 3;
  EXPECT_EQ(c_->SetOption(kNode, AV_SYNC_OPTION_SYNC_MODE, &bad, nullptr), 30000001);
  EXPECT_EQ(Endpoint().m_AVSyncMode, AV_SYNC_MODE_BEST_EFFORT);
  EXPECT_EQ(c_->SetOption(kNode, AV_SYNC_OPTION_SYNC_MODE, nullptr, nullptr), 30000001);
  EXPECT_EQ(CountLines("0 [UTIL] ERROR: AVSyncListenEndpoint::SetOption, pOption is NULL this="), 1);
  std::int32_t refine = -30;
  EXPECT_EQ(c_->SetOption(kNode, AV_SYNC_OPTION_LISTEN_AUDIO_REFINE, &refine, nullptr), 0);
  // SetOption takes an untyped pointer, so the argument's width has to fit the option: two 16-bit
  // values here, ahead then later, 32 bits for the mode and the refines, one byte for smooth play.
  std::uint16_t smooth[2] = {40, 50};
  EXPECT_EQ(c_->SetOption(kNode, AV_SYNC_OPTION_SMOOTH_THRESHOLD, smooth, nullptr), 30000001);
  EXPECT_EQ(Endpoint().ulSmoothVideoAheadThreshold, 40);
  EXPECT_EQ(Endpoint().ulSmoothVideoLaterThreshold, 50);
  EXPECT_EQ(c_->SetOption(kNode, static_cast<AV_SYNC_OPTION>(9), &refine, nullptr), 30000001);

  EXPECT_EQ(c_->SetAVSyncThreshold(kNode, 0x80000000u, 1, 1), 30000001);
  EXPECT_EQ(c_->SetAVSyncThreshold(99, 1, 1, 1), 30000001);
  EXPECT_EQ(Endpoint().m_dwVideoEarly_Threshold, 100u);

  EXPECT_EQ(c_->SetAVSyncAudioBufferStatus(kNode, Play), 0);
  EXPECT_EQ(c_->SetAVSyncAudioBufferStatus(kNode, Rebuf_NoDATA), 30000001);  // stored all the same
  EXPECT_EQ(Endpoint().m_eAudioBufferStatus, Rebuf_NoDATA);
  // A value outside the enumeration gets the same answer as Rebuf_NoDATA but is not stored, so the
  // answer does not tell whether the status changed.
  EXPECT_EQ(c_->SetAVSyncAudioBufferStatus(kNode, static_cast<AudioBufferStatus>(7)), 30000001);
  EXPECT_EQ(Endpoint().m_eAudioBufferStatus, Rebuf_NoDATA);

  // SetAVSyncMode is not range-checked: mode 3 later plays late pictures.
  Endpoint().SetAVSyncMode(kNode, static_cast<AV_SYNC_MODE>(3));
  EXPECT_EQ(c_->SetAVSyncAudioBufferStatus(kNode, Play), 0);
  Report(1000);
  // The refine of -30 set above still applies: A = 970, the late edge is 870 and 500 lies below
  // it. Mode 3 matches none of the named modes and falls to the last branch, which plays.
  EXPECT_EQ(Decide(500), 1);
}

TEST_F(DecidePlayTest, PlayTimeStampsByNodeKeepTheSourceAndReadBackWithRefine) {
  RegisterBoth();
  // Found by node, the endpoint must not take the id passed in as its audio source id, which would
  // turn 12 into 1.
  EXPECT_EQ(c_->SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_NODE, kNode, 700), 0);
  EXPECT_EQ(Endpoint().m_dwAudioSourceID, kAudio);
  EXPECT_EQ(c_->SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SOURCE, kVideo, 900), 0);
  std::int32_t refine = 15;
  c_->SetOption(kNode, AV_SYNC_OPTION_LISTEN_VIDEO_REFINE, &refine, nullptr);
  unsigned long ts = 1;
  // The first medium goes with the id to find the endpoint, the second picks the stamp to read:
  // 900 + 15 = 915.
  EXPECT_EQ(c_->GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_NODE, kNode, AV_SYNC_MEDIA_TYPE_VIDEO, ts), 0);
  EXPECT_EQ(ts, 915u);
  EXPECT_EQ(c_->GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_NODE, kNode, AV_SYNC_MEDIA_TYPE_AUDIO, ts), 0);
  EXPECT_EQ(ts, 700u);
  ts = 1;
  EXPECT_EQ(c_->GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_SOURCE, 404, AV_SYNC_MEDIA_TYPE_AUDIO, ts),
            30000001);
  EXPECT_EQ(ts, 1u);
  EXPECT_EQ(c_->SetPlayTimeStamp(static_cast<AV_SYNC_MEDIA_TYPE>(2), AV_SYNC_ID_TYPE_NODE, kNode, 1), 30000001);
  EXPECT_EQ(c_->SetListenInfo(kNode, 0, AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_NOTIFY_TIMESTAMP,
                              nullptr, nullptr),
            0);
  EXPECT_EQ(c_->GetListenInfo(kNode, 0, AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_NOTIFY_TIMESTAMP, nullptr, nullptr), 0);
}

}  // namespace

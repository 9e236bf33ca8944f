/*
 * Drives a channel manager from outside and checks what reaches its parser, its view and its host.
 * Feed hands in one encoded record, and Tick moves the manual clock on by 200 ms per pass so that
 * the manager's timer can fire. The parser of the test manager copies the merged queue into a list
 * and then empties it, so the expected entries are compared after the queue itself is gone.
 * Intake, timer passes and play commands share that queue, which makes the order of Feed, Tick and
 * HandlePlayCmd part of each case.
 */
#include "player/channels/common/qvx_cc_mgr.h"

#include <gtest/gtest.h>

#include <chrono>

#include "player/channels/common/tests/mgr_fixture.h"
#include "player/channels/common/tests/test_records.h"

using E = ParsedEntry;
constexpr uint32_t kRaw = IQVXCCMgr::MergedData::kRaw;
constexpr uint32_t kEvent = IQVXCCMgr::MergedData::kEvent;
constexpr uint32_t kCache = IQVXCCMgr::MergedData::kCache;

// Time decides first, so the cache entry of 100 leads although it was fed last. At the shared time
// 300 the event goes before both raw records, and those two keep their order of arrival.
TEST_F(MgrTest, RecordsReachTheParserInTimeOrder) {
  Feed(1004, RawRecord(500, "r500"));
  Feed(1004, RawRecord(300, "r300a"));
  Feed(1002, EventListRecord({{300, "e300"}}));
  Feed(1004, RawRecord(300, "r300b"));
  Feed(1009, CacheRecord(100, "c100"));
  EXPECT_TRUE(mgr_->IsTimerRunning());
  Tick();
  EXPECT_EQ(mgr_->parsed, (std::vector<E>{{kCache, 100, "c100"},
                                          {kEvent, 300, "e300"},
                                          {kRaw, 300, "r300a"},
                                          {kRaw, 300, "r300b"},
                                          {kRaw, 500, "r500"}}));
  // One pass redraws the view once, with phase 0, however many entries it parsed.
  EXPECT_EQ(ui_.updates, (std::vector<int>{0}));
}

TEST_F(MgrTest, EventsOfOneTimeKeepTheirOrderAndGoBeforeRaw) {
  Feed(1004, RawRecord(300, "raw"));
  Feed(1002, EventListRecord({{300, "first"}, {300, "second"}, {100, "early"}}));
  Tick();
  EXPECT_EQ(mgr_->parsed, (std::vector<E>{{kEvent, 100, "early"},
                                          {kEvent, 300, "first"},
                                          {kEvent, 300, "second"},
                                          {kRaw, 300, "raw"}}));
}

// Both ends of the roster's window belong to it: with 1000 to 5000, the records at 1000 and 5000
// stay while 999 and 5001 are dropped.
TEST_F(MgrTest, RosterWindowDropsOutsideTimes) {
  Feed(1003, RosterRecord(1000, 5000, {}));
  Feed(1004, RawRecord(999, "early"));
  Feed(1004, RawRecord(1000, "start"));
  Feed(1004, RawRecord(5000, "end"));
  Feed(1004, RawRecord(5001, "late"));
  Tick();
  EXPECT_EQ(mgr_->parsed, (std::vector<E>{{kRaw, 1000, "start"}, {kRaw, 5000, "end"}}));
}

// Acceptance depends on the record kind: raw records pass with version 1 or 2 but not 3, while of
// the two cache records only version 2 gets through.
TEST_F(MgrTest, OnlyAcceptedVersionsAreQueued) {
  Feed(1004, RawRecord(10, "v1", 1));
  Feed(1004, RawRecord(20, "v2", 2));
  Feed(1004, RawRecord(30, "v3", 3));
  Feed(1009, CacheRecord(40, "c1", 1));
  Feed(1009, CacheRecord(50, "c2", 2));
  Tick();
  EXPECT_EQ(mgr_->parsed, (std::vector<E>{{kRaw, 10, "v1"}, {kRaw, 20, "v2"}, {kCache, 50, "c2"}}));
}

// The range is gathered at intake, before the window is applied. The records at 7000 and 0 lie
// outside 1000 to 5000, yet they become the last and first time of the notice.
TEST_F(MgrTest, EndOfDataSendsOneRangeNoticeWithSmallestAndLargestTime) {
  Feed(1003, RosterRecord(1000, 5000, {}));
  Feed(1004, RawRecord(7000, "dropped but counted"));
  // Zero has to count as a real time, so a missing time needs the separate marker kQVXNoTime;
  // treating 0 as unset would make 2000 the first time here.
  Feed(1004, RawRecord(0, "time zero is a time"));
  Feed(1009, CacheRecord(3000, "c"));
  EXPECT_TRUE(sink_.notices.empty());
  Feed(1004, RawRecord(2000, "last"), 2006);
  ASSERT_EQ(sink_.notices.size(), 1u);
  const auto& n = sink_.notices[0];
  EXPECT_EQ(n.kind, 1u);
  EXPECT_EQ(n.type, 100u);
  EXPECT_EQ(n.size, sizeof(tagQVXNotifyRecord));
  EXPECT_EQ(n.command, 3u);
  EXPECT_EQ(n.param, kChannel);
  EXPECT_EQ(n.length, 16u);
  EXPECT_EQ(n.first, 0u);
  EXPECT_EQ(n.last, 7000u);
  EXPECT_TRUE(mgr_->IsDataEnded());
}

// With nothing fed, the notice is still sent, with the marker in both places. Once the sink is
// null there is nobody to tell, and the call answers 0 instead of 1.
TEST_F(MgrTest, RangeWithoutAnyTimeIsNone) {
  EXPECT_EQ(mgr_->NotifyPFWSessionInfo(), 1);
  EXPECT_EQ(sink_.notices.at(0).first, kQVXNoTime);
  EXPECT_EQ(sink_.notices.at(0).last, kQVXNoTime);
  mgr_->SetInterfaces(kChannel, &host_, nullptr);
  EXPECT_EQ(mgr_->NotifyPFWSessionInfo(), 0);
}

// Sub code 2002 does not make the channel ready by itself. The first pass still has an entry to
// parse, the second finds the queue empty, makes the call and stops the timer, so five more
// periods add no second call.
TEST_F(MgrTest, LastOfDeliveryGivesOneReadyCallOnceTheQueuesAreEmpty) {
  Feed(1004, RawRecord(100, "a"), 2002);
  Tick();  // parses the entry
  EXPECT_TRUE(host_.ready.empty());
  EXPECT_TRUE(mgr_->IsTimerRunning());
  Tick();  // finds nothing queued
  EXPECT_EQ(host_.ready, (std::vector<uint32_t>{kChannel}));
  EXPECT_FALSE(mgr_->IsTimerRunning());
  Tick(5);
  EXPECT_EQ(host_.ready.size(), 1u);
}

// On the system clock: a wake of the main loop 150 ms after a record came
// (the player's beat) brings its pass, due at 200 ms, forward onto it.
TEST_F(MgrTest, APassSharesAWakeThatComesShortlyBeforeItsDate) {
  using Clock = std::chrono::steady_clock;
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(nullptr);
  const Clock::time_point start = Clock::now();
  Feed(1004, RawRecord(100, "a"));
  bool woke = false;
  // The wake is measured from the start taken before Feed, so the time spent since then is
  // subtracted to keep it at 150 ms.
  const auto wake = start + std::chrono::milliseconds(150) - Clock::now();
  loop.AddTimer(std::chrono::duration_cast<platform::Duration>(wake), platform::Duration(0), [&] { woke = true; });
  while (!woke) loop.RunFor(std::chrono::milliseconds(5));
  // A pass that kept to its own date at 200 ms would normally not have run yet when the loop above
  // ends, and the count would be 0.
  EXPECT_EQ(mgr_->passes, 1);
  EXPECT_EQ(mgr_->parsed, (std::vector<E>{{kRaw, 100, "a"}}));
}

// A sync record is acted on during intake: it sets command 1 and the play time on the view at
// once, and as nothing is queued no pass is needed.
TEST_F(MgrTest, SyncPlaysWithoutStartingTheTimer) {
  Feed(1005, SyncRecord(42000));
  EXPECT_FALSE(mgr_->IsTimerRunning());
  EXPECT_EQ(ui_.m_dwCommand, 1u);
  EXPECT_EQ(ui_.m_dwPlayTime, 42000u);
  EXPECT_EQ(ui_.m_dwState, 1u);
}

// The flag of the record tells whether the list is complete. The first piece is held back without
// reaching the parser, and the second releases both events in one go.
TEST_F(MgrTest, EventListInTwoPiecesIsParsedOnceAfterTheSecond) {
  Feed(1002, EventListRecord({{100, "one"}}, false));
  Tick();
  EXPECT_EQ(mgr_->passes, 0);
  Feed(1002, EventListRecord({{200, "two"}}, true));
  Tick();
  EXPECT_EQ(mgr_->parsed, (std::vector<E>{{kEvent, 100, "one"}, {kEvent, 200, "two"}}));
  // The channel keeps working afterwards, and a later list is not lost.
  Feed(1004, RawRecord(300, "raw"));
  Feed(1002, EventListRecord({{400, "three"}}));
  Tick();
  // Two events from the split list, then the raw record and the later event, make four.
  EXPECT_EQ(mgr_->parsed.size(), 4u);
  EXPECT_EQ(mgr_->parsed.back(), (E{kEvent, 400, "three"}));
}

TEST_F(MgrTest, RefusedRecordsAreDroppedAndNothingElseChanges) {
  auto raw = RawRecord(100, "payload");
  // The record still announces seven payload bytes but only six are left, so it is refused. Feed
  // answers 0 all the same, since a damaged body is not an intake error.
  raw.pop_back();
  EXPECT_EQ(Feed(1004, raw), 0);
  auto bad_list = EventListRecord({{100, "x"}});
  // The init record's fields before its data take 2 + 4 + 4 + 4 + 1 + 4 = 19 bytes, so offset 19
  // is the low byte of the first event's length.
  bad_list[19] = 5;  // event length below its header
  Feed(1002, bad_list);
  auto roster = RosterRecord(0, 10, {Entry({Node(1, 1, "a")}, 1, 0, 1)});
  roster.resize(roster.size() - 10);
  Feed(1003, roster);
  Tick();
  EXPECT_TRUE(mgr_->parsed.empty());
  EXPECT_EQ(mgr_->GetUserCount(), 0);
  // A refused record must not widen the time range either, so the raw record's time 100 leaves no
  // trace.
  EXPECT_EQ(mgr_->GetFirstTimeStamp(), kQVXNoTime);
}

// A foreign channel, a zero length and a null pointer are each turned away with 1, before anything
// is queued.
TEST_F(MgrTest, IntakeRefusals) {
  std::vector<uint8_t> raw = RawRecord(1, "x");
  EXPECT_EQ(mgr_->OnDataIndication(kChannel + 1, 0, 1004, static_cast<uint32_t>(raw.size()), raw.data()), 1);
  EXPECT_EQ(mgr_->OnDataIndication(kChannel, 0, 1004, 0, raw.data()), 1);
  EXPECT_EQ(mgr_->OnDataIndication(kChannel, 0, 1004, 5, nullptr), 1);
  EXPECT_EQ(mgr_->GetMergedCount(), 0);
  EXPECT_EQ(mgr_->HandleCtlInfo(1, 0, 0, nullptr), 1);
  EXPECT_EQ(mgr_->NotifyRequestData(1, 2, 3, 4, 0), 0);
}

TEST_F(MgrTest, PlayCommands) {
  EXPECT_EQ(mgr_->HandlePlayCmd(4, 7000), 1);
  // Command 4 does not take over the time passed with it: 7000 is ignored and the view keeps the
  // marker for no time.
  EXPECT_EQ(ui_.m_dwPlayTime, kQVXNoTime);
  EXPECT_EQ(ui_.m_dwState, 4u);
  EXPECT_EQ(mgr_->HandlePlayCmd(5, 9000), 1);
  EXPECT_EQ(ui_.m_dwState, 5u);
  EXPECT_EQ(host_.ready, (std::vector<uint32_t>{kChannel}));

  Feed(1004, RawRecord(100, "a"));
  // The raw record and this roster entry put something in the queue and in the waiting roster, so
  // the zero counts after command 6 show that both were emptied.
  Feed(1003, RosterRecord(0, 100, {Entry({Node(1, 1, "a")}, 1, 0, 1)}));
  ui_.AddItem(new BaseItem);
  // Earlier redraws are forgotten here, so the empty list below shows that command 6 clears the
  // view without redrawing it.
  ui_.updates.clear();
  EXPECT_EQ(mgr_->HandlePlayCmd(6, 0), 1);
  EXPECT_EQ(mgr_->GetMergedCount(), 0);
  EXPECT_EQ(mgr_->GetWaitingRosterCount(), 0);
  EXPECT_FALSE(mgr_->IsTimerRunning());
  EXPECT_EQ(ui_.m_dwState, 6u);
  EXPECT_EQ(ui_.m_arrItems.GetSize(), 0);
  EXPECT_TRUE(ui_.updates.empty());

  // A manager without a view has nothing to pass a command to and answers 0.
  TestMgr bare(nullptr);
  EXPECT_EQ(bare.HandlePlayCmd(1, 0), 0);
}

// The records a jump hands over come just before the jump command: they are
// parsed with it and the view is updated before the command reaches it, not
// a timer pass later.
TEST_F(MgrTest, AJumpParsesItsRecordsAtOnce) {
  Feed(1002, EventListRecord({}));
  Tick();
  Feed(1004, RawRecord(100, "a"));
  Feed(1004, RawRecord(8000, "b"));
  ui_.updates.clear();
  EXPECT_EQ(mgr_->HandlePlayCmd(5, 9000), 1);
  EXPECT_EQ(mgr_->parsed, (std::vector<E>{{kRaw, 100, "a"}, {kRaw, 8000, "b"}}));
  EXPECT_EQ(mgr_->GetMergedCount(), 0);
  // Both redraws happened inside HandlePlayCmd, phase 0 before phase 1, as no Tick follows the two
  // raw records.
  EXPECT_EQ(ui_.updates, (std::vector<int>{0, 1}));
  EXPECT_EQ(ui_.m_dwState, 5u);
}

TEST_F(MgrTest, PlayTimeRedrawsTwice) {
  mgr_->SetCurPlayTime(1234);
  EXPECT_EQ(ui_.m_dwPlayTime, 1234u);
  EXPECT_EQ(ui_.updates, (std::vector<int>{0, 1}));
}

TEST_F(MgrTest, NextRawTimeAndMergedAccess) {
  EXPECT_EQ(mgr_->GetPduHandler()->GetNextRawDataTime(), kQVXNoTime);
  Feed(1009, CacheRecord(50, "c"));
  Feed(1004, RawRecord(900, "b"));
  Feed(1004, RawRecord(700, "a"));
  // The cache entry at 50 is passed over because only raw entries count, and 700 wins over 900
  // although it was fed later.
  EXPECT_EQ(mgr_->GetPduHandler()->GetNextRawDataTime(), 700u);
  EXPECT_EQ(mgr_->GetMergedData(-1), nullptr);
  EXPECT_EQ(mgr_->GetMergedData(3), nullptr);
  // The merged order is 50, 700, 900, so index 2 is the last valid one and index 0 is the cache
  // entry.
  ASSERT_NE(mgr_->GetMergedData(2), nullptr);
  EXPECT_EQ(mgr_->GetMergedData(2)->m_dwTimeStamp, 900u);
  EXPECT_EQ(mgr_->GetMergedData(0)->m_dwParam3, 33u);
}

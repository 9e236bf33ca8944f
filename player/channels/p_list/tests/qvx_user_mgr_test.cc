/*
 * Feeds encoded records and play times to the participant manager and checks its entries and the
 * calls it makes on a logging view, so no window is needed. The fixture exchanges the interfaces
 * first, because records are refused until then. A test then usually sends the version, which
 * decides how a node's user data is read, then the roster, and then moves the play time. Times are
 * in milliseconds, and a roster time is kStart plus the play time.
 */
#include "player/channels/p_list/qvx_user_mgr.h"

#include <gtest/gtest.h>

#include <cstring>

#include "player/channels/p_list/tests/plist_fixture.h"

namespace {

constexpr uint32_t kChannel = 9;
constexpr uint32_t kBase = 1700000000;
// Roster time of play time 0, and of the end of the range.
constexpr uint32_t kStart = 1000, kEnd = 101000;

class PlistMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mgr_.SetView(&view_);
    IQVXCCPSESink* sink = nullptr;
    IQVXPlayCCCtl* ctl = nullptr;
    // The host's control and sink may be null; the manager hands back itself as both the sink and
    // the control.
    mgr_.InitCCInterface(kChannel, nullptr, nullptr, &sink, &ctl);
    ASSERT_EQ(sink, &mgr_);
    ASSERT_EQ(ctl, &mgr_);
  }
  int Feed(uint32_t kind, const std::vector<uint8_t>& bytes) {
    return mgr_.OnDataIndication(kChannel, 0, kind, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  int Version(const std::string& v) { return Feed(QVX_PSE_SEND_CC_RECORD_VERSION, VersionRecord(v)); }
  int Roster(std::vector<CQVXRosterEntry> entries) {
    // The range and the window get the same limits, so one pair of constants gives both the play
    // offsets and the clock times.
    return Feed(QVX_PSE_SEND_CC_USER_DATA, UserRecord(kBase, kStart, kEnd, kStart, kEnd, std::move(entries)));
  }
  // Ann joins 10 s and leaves 30 s after the range start.
  void AnnFrom10To30() {
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(Version("1.10"), 0);
    // In these records 1, 0, 1 marks a joining and 0, 1, 1 a leaving; 0, 0, 1 further down is a
    // change. The leaving needs no user data.
    ASSERT_EQ(Roster({At(kStart + 10000, Entry({Node(4096, 0, "Ann", 0, "<CMgr/>")}, 1, 0, 1)),
                      At(kStart + 30000, Entry({Node(4096, 0, "Ann")}, 0, 1, 1))}),
              0);
  }
  // Empties the log as it reads it, so each check sees only the calls made since the last one.
  std::vector<std::string> TakeLog() { return std::exchange(view_.log, {}); }

  // Declared before the manager, which only borrows it, so that it is destroyed after the manager.
  LoggingView view_;
  CQvxUserMgrImpl mgr_;
};

TEST_F(PlistMgrTest, RowFollowsThePlayTimeBothWays) {
  AnnFrom10To30();
  ASSERT_EQ(mgr_.GetEntries().GetSize(), 1);
  const QVX_USER_INFO* e = mgr_.GetEntries().GetAt(0);
  EXPECT_EQ(e->dwJoinOffset, 10000u);
  EXPECT_EQ(e->dwLeaveOffset, 30000u);
  // 1700000000 + 11000 / 1000 = 1700000011; the leaving comes to 1700000031.
  EXPECT_EQ(e->dwJoinClock, kBase + (kStart + 10000) / 1000);
  EXPECT_EQ(e->dwLeaveClock, kBase + (kStart + 30000) / 1000);

  mgr_.SetCurPlayTime(5000);
  EXPECT_TRUE(TakeLog().empty());
  // The joining time itself counts as present and the leaving time does not: Ann is shown from
  // 10000 up to 29999.
  mgr_.SetCurPlayTime(10000);
  // Changes to the rows are made under both locks, released in reverse order. A move that changes
  // nothing does not even take them.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"lockU", "lockS", "+Ann", "unlockS", "unlockU"}));
  mgr_.SetCurPlayTime(29999);
  EXPECT_TRUE(TakeLog().empty());
  mgr_.SetCurPlayTime(30000);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"lockU", "lockS", "-Ann", "unlockS", "unlockU"}));
  mgr_.SetCurPlayTime(40000);
  EXPECT_TRUE(TakeLog().empty());
  // Back from 40 s to 20 s: present again.
  mgr_.HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 20000);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"lockU", "lockS", "+Ann", "unlockS", "unlockU"}));
  EXPECT_EQ(view_.rows.count("Ann"), 1u);
  // Back before the joining: gone.
  mgr_.SetCurPlayTime(9000);
  EXPECT_EQ(view_.rows.count("Ann"), 0u);
}

// A leaving recorded later than the play time a jump goes back to shows
// as a straight play shows it there: not known yet. One recorded before
// shows.
TEST_F(PlistMgrTest, AJumpBackShowsTheLeavingAsAStraightPlayDoesThen) {
  ASSERT_EQ(Version("1.10"), 0);
  ASSERT_EQ(Roster({At(kStart + 10000, Entry({Node(4096, 0, "Ann", 0, "<CMgr/>")}, 1, 0, 1))}), 0);
  mgr_.SetCurPlayTime(20000);
  // Straight on: present, not left.
  const uint32_t not_left = kBase + kEnd / 1000 + 1;
  ASSERT_EQ(view_.leave_clocks, std::vector<uint32_t>{not_left});
  // The leaving at 30000 is delivered while the play time is 29980, and that delivery time decides
  // what a later jump shows.
  mgr_.SetCurPlayTime(29980);
  ASSERT_EQ(Roster({At(kStart + 30000, Entry({Node(4096, 0, "Ann")}, 0, 1, 1))}), 0);
  mgr_.SetCurPlayTime(30000);
  EXPECT_EQ(view_.rows.count("Ann"), 0u);
  mgr_.SetCurPlayTime(40000);
  // 20000 lies before 29980, so the row comes back with the clock of someone still present,
  // although the entry already knows the leaving.
  mgr_.HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 20000);
  EXPECT_EQ(view_.rows.count("Ann"), 1u);
  EXPECT_EQ(view_.leave_clocks.back(), not_left) << "as at 20 s before the jump";
  // Once past where the leaving came, a jump back shows it.
  mgr_.SetCurPlayTime(9000);
  mgr_.HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 29990);
  EXPECT_EQ(view_.leave_clocks.back(), kBase + (kStart + 30000) / 1000);
}

TEST_F(PlistMgrTest, AJumpOverTheWholeAttendanceNeverShowsIt) {
  AnnFrom10To30();
  mgr_.SetCurPlayTime(0);
  // The step from 0 to 40000 passes both the joining and the leaving, so there is no row to add
  // and no lock to take.
  mgr_.SetCurPlayTime(40000);
  EXPECT_TRUE(TakeLog().empty());
  // And back over it again.
  mgr_.SetCurPlayTime(5000);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(PlistMgrTest, FirstTimeShowsWhoIsPresentAndTimesAreCappedAtTheRangeEnd) {
  AnnFrom10To30();
  // There is no earlier position to move from, so the first time must bring in Ann, who joined
  // before it.
  mgr_.SetCurPlayTime(20000);
  EXPECT_EQ(view_.rows.count("Ann"), 1u);
  mgr_.SetCurPlayTime(0xF0000000);
  EXPECT_EQ(mgr_.GetCurrentTime(), kEnd);
}

TEST_F(PlistMgrTest, StopKeepsThoseWhoJoinedAtZero) {
  ASSERT_EQ(Version("1.10"), 0);
  // Both join at play time 0, "Later" included; only Five, who joins at 5000, has to go on the
  // stop.
  Roster({At(kStart, Entry({Node(1, 0, "Zero", 0, "<CMgr/>"), Node(2, 0, "Later", 0, "<CMgr/>")}, 2, 0, 2))});
  mgr_.SetCurPlayTime(0);
  EXPECT_EQ(view_.rows.size(), 2u);
  ASSERT_EQ(Roster({At(kStart + 5000, Entry({Node(3, 0, "Five", 0, "<CMgr/>")}, 1, 0, 1))}), 0);
  mgr_.SetCurPlayTime(6000);
  EXPECT_EQ(view_.rows.count("Five"), 1u);
  // The value sent with the stop has no effect: the position goes back to the start whatever it
  // is.
  mgr_.HandlePlayCmd(QVX_PFW_CC_CMD_STOP, 12345);
  EXPECT_EQ(view_.rows, (std::multiset<std::string>{"Later", "Zero"}));
}

TEST_F(PlistMgrTest, VisibilityByVersionFlagsAndLock) {
  // The lengths are given because the texts contain null bytes, at which a plain conversion would
  // stop.
  const std::string plain("\0\0\0\0\0\0", 6), hiding("\0\0\0\0\x08\0", 6);
  struct Case {
    const char* version;
    std::string data;
    bool visible;
  } cases[] = {
      {"1.10", "<CMgr><Lock>0</Lock></CMgr>", true},
      {"1.10", "<CMgr><Lock>1</Lock></CMgr>", false},
      {"1.10", "<CMgr><FG>2048</FG></CMgr>", false},
      {"1.10", "<CMgr><FG>256</FG></CMgr>", true},
      {"1.10", "not a roster record", false},
      {"2", "<CMgr/>", true},
      {"1.2", plain, true},
      {"1.2", hiding, false},
      {"1.2", "ab", true},
      // Older recordings read the XML text as the older form.
      {"1.2", "<CMgr><Lock>0</Lock></CMgr>", false},
      {"", plain, true},
      {"1.10", "", false},
  };
  // A new manager for each case, so that no version carries over. In the flag cases 2048 is 0x800,
  // a bit of kHiddenFlags (0x1A00), while 256 is 0x100 and is not.
  for (const Case& c : cases) {
    CQvxUserMgrImpl mgr;
    mgr.InitCCInterface(kChannel, nullptr, nullptr, nullptr, nullptr);
    auto version = VersionRecord(c.version);
    mgr.OnDataIndication(kChannel, 0, QVX_PSE_SEND_CC_RECORD_VERSION, static_cast<uint32_t>(version.size()),
                         version.data());
    CQVXNodeRecord node = Node(1, 0, "N", 0, c.data);
    EXPECT_EQ(mgr.IsNodeVisible(&node, nullptr), c.visible) << c.version << " " << c.data;
  }
}

TEST_F(PlistMgrTest, LockedAttendeeIsNeverShownUntilUnlocked) {
  ASSERT_EQ(Version("1.10"), 0);
  // The entry is made even though it may not be shown, so the later change record has something to
  // update.
  Roster({At(kStart + 1000, Entry({Node(7, 0, "Kim", 0, "<CMgr><Lock>1</Lock><UIT>1</UIT></CMgr>")}, 1, 0, 1))});
  mgr_.SetCurPlayTime(5000);
  EXPECT_TRUE(view_.rows.empty());
  // A change record unlocks: the attendee counts as joining then.
  Roster({At(kStart + 8000, Entry({Node(7, 0, "Kim", 0, "<CMgr><Lock>0</Lock><UIT>1</UIT></CMgr>")}, 0, 0, 1))});
  const QVX_USER_INFO* e = mgr_.GetEntries().GetAt(0);
  EXPECT_EQ(e->bVisible, 1u);
  EXPECT_EQ(e->dwJoinOffset, 8000u);
  EXPECT_EQ(e->dwLoginType, 1u);
  // The move from 5000 to 9000 crosses the new joining time 8000. With the old one, 1000, it would
  // cross nothing and add no row.
  mgr_.SetCurPlayTime(9000);
  EXPECT_EQ(view_.rows.count("Kim"), 1u);
}

TEST_F(PlistMgrTest, UserIdsAndWebChat) {
  ASSERT_EQ(Version("1.10"), 0);
  // The same user id twice without the web-chat flag: two entries.
  Roster({At(kStart + 1000, Entry({Node(10, 55, "Dup", 0, "<CMgr/>")}, 1, 0, 1)),
          At(kStart + 2000, Entry({Node(11, 55, "Dup", 0, "<CMgr/>")}, 1, 0, 1)),
          At(kStart + 3000, Entry({Node(11, 55, "Dup")}, 0, 1, 1))});
  ASSERT_EQ(mgr_.GetEntries().GetSize(), 2);
  // The leaving names node 11, but the first entry with user id 55 is the one closed, though it
  // was made for node 10. The second keeps 101000 + 1 - 1000 = 100001, the value for someone still
  // present.
  EXPECT_EQ(mgr_.GetEntries().GetAt(0)->dwLeaveOffset, 3000u);
  EXPECT_EQ(mgr_.GetEntries().GetAt(1)->dwLeaveOffset, kEnd + 1 - kStart);

  // A web-chat joining updates the entry of its user id instead.
  Roster({At(kStart + 500, Entry({WithSecondFlags(Node(0, 77, "Web", 0, "<CMgr/>"), 0x2000)}, 1, 0, 1)),
          At(kStart + 4000, Entry({Node(20, 77, "Web", 0, "<CMgr/>")}, 1, 0, 1))});
  ASSERT_EQ(mgr_.GetEntries().GetSize(), 3);
  const QVX_USER_INFO* web = mgr_.GetUserInfoByUserId(77);
  // The entry takes the new node id and flags and is marked as switched, but keeps its first
  // joining time of 500.
  EXPECT_EQ(web->dwNodeId, 20u);
  EXPECT_EQ(web->bWebChatSwitched, 1u);
  EXPECT_EQ(web->dwJoinOffset, 500u);
  EXPECT_EQ(web->dwFlags, 0u);
  // A web-chat leaving of a switched entry is passed over.
  Roster({At(kStart + 6000, Entry({WithSecondFlags(Node(0, 77, "Web"), 0x2000)}, 0, 1, 1))});
  EXPECT_EQ(web->dwLeaveOffset, kEnd + 1 - kStart);
}

TEST_F(PlistMgrTest, NamesThatFillTheFieldAreStoredEmpty) {
  ASSERT_EQ(Version("1.10"), 0);
  CQVXNodeRecord full = Node(1, 0, "", 0, "<CMgr/>");
  // Fills the field to its last byte and leaves no null, so the name has no end and is stored
  // empty. The 255 characters of the next node leave room for the null and are kept whole.
  memset(full.record.name, 'x', sizeof full.record.name);
  CQVXNodeRecord longest = Node(2, 0, std::string(255, 'y'), 0, "<CMgr/>");
  Roster({At(kStart, Entry({full, longest, Node(0, 0, "", 0, "<CMgr/>")}, 3, 0, 3))});
  ASSERT_EQ(mgr_.GetEntries().GetSize(), 3);
  EXPECT_STREQ(mgr_.GetEntries().GetAt(0)->szName, "");
  EXPECT_EQ(std::string(mgr_.GetEntries().GetAt(1)->szName), std::string(255, 'y'));
  // Neither a node id of 0 nor an empty name keeps an entry from being made.
  EXPECT_EQ(mgr_.GetEntries().GetAt(2)->dwNodeId, 0u);
}

TEST_F(PlistMgrTest, StatusesAndClear) {
  std::vector<uint8_t> junk = {1, 2, 3};
  EXPECT_EQ(mgr_.OnDataIndication(kChannel + 1, 0, QVX_PSE_SEND_CC_USER_DATA, 3, junk.data()), -1);
  EXPECT_EQ(mgr_.OnDataIndication(kChannel, 0, QVX_PSE_SEND_CC_USER_DATA, 0, junk.data()), -1);
  // Three bytes are too few for any of these records, and each kind answers with its own status.
  // The raw kind is not read at all, so the same bytes give 0.
  EXPECT_EQ(Feed(QVX_PSE_SEND_CC_USER_DATA, junk), -2);
  EXPECT_EQ(Feed(QVX_PSE_SEND_CC_RECORD_VERSION, junk), -3);
  EXPECT_EQ(Feed(QVX_PSE_SEND_CC_SYNC_DATA, junk), -4);
  EXPECT_EQ(Feed(QVX_PSE_SEND_CC_RAW_DATA, junk), 0);
  EXPECT_EQ(mgr_.HandleCtlInfo(1, 0, 0, nullptr), 1);

  AnnFrom10To30();
  // A time record moves the play time as SetCurPlayTime does: 15000 lies within Ann's stay, so her
  // row appears.
  EXPECT_EQ(Feed(QVX_PSE_SEND_CC_SYNC_DATA, SyncRecord(15000)), 0);
  EXPECT_EQ(view_.rows.count("Ann"), 1u);
  EXPECT_EQ(mgr_.HandlePlayCmd(QVX_PFW_CC_CMD_CLEAR, 0), 1);
  EXPECT_TRUE(view_.rows.empty());
  EXPECT_EQ(mgr_.GetEntries().GetSize(), 0);
  EXPECT_EQ(mgr_.GetLastTime(), kQVXNoTime);
  // Clearing also undoes the exchange of interfaces, so even a good record is refused.
  EXPECT_EQ(Version("1.10"), -1);
  // Until the interfaces are exchanged again.
  mgr_.InitCCInterface(kChannel, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Version("1.10"), 0);
}

// Parts compare as numbers, so 10 is later than 2. A part without a leading number counts as 0,
// which puts "" and "\x01" before "1.2".
TEST(PlistVersions, CompareNumberByNumber) {
  struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {{"1.10", "1.2", 1}, {"1.2", "1.2", 0}, {"1.2.0", "1.2", 0}, {"1.2.1", "1.2", 1},
               {"1.9", "1.10", -1}, {"2", "1.99", 1},  {"", "1.2", -1},     {"\x01", "1.2", -1},
               {"1.3b", "1.2", 1},  {"10", "9", 1}};
  for (auto& c : cases) {
    int r = QVXCompareVersions(c.a, c.b);
    // Only the sign is compared, as the size of the result is not part of the contract.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

}  // namespace

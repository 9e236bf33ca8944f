/*
 * Feeds roster and version records to a manager, runs its ticks and checks the resulting user
 * list. An entry's counts split its nodes by position into joined, left and changed ones. A
 * version record received earlier decides how names are decoded and whether user data is kept.
 */
#include <gtest/gtest.h>

#include "player/channels/common/tests/mgr_fixture.h"
#include "player/channels/common/tests/test_records.h"

TEST_F(MgrTest, EntryWalksJoinedLeftAndChangedRecords) {
  Feed(1010, VersionRecord("3.0"));
  Feed(1003, RosterRecord(0, 100000,
                          {Entry({Node(1, 11, "Ann"), Node(2, 12, "Bob"), Node(3, 13, "Cy"),
                                  Node(4, 14, "Di"), Node(1, 21, "Ann B")},
                                 2, 1, 5)},
                          1700000000));
  Tick();
  ASSERT_EQ(mgr_->GetUserCount(), 3);
  EXPECT_EQ(mgr_->GetUser(0)->m_strName, "Ann B");  // record 4 changed node 1
  EXPECT_EQ(mgr_->GetUser(0)->m_dwUserId, 21u);
  EXPECT_EQ(mgr_->GetUser(1)->m_dwNodeId, 2u);
  EXPECT_EQ(mgr_->GetUser(2)->m_dwNodeId, 4u);  // a change for a new node joins
  EXPECT_EQ(mgr_->GetPduHandler()->GetUserIndexFromNodeID(3), -1);  // record 2 left: ignored
  EXPECT_EQ(mgr_->GetBaseTime(), 1700000000u);
}

// A change replaces the name and user id but keeps the user data from joining. The third record
// reports node 7 as left, yet the user stays in the list with the values of the second.
TEST_F(MgrTest, ChangeKeepsUserDataAndLeftNodesStay) {
  Feed(1010, VersionRecord("3.0"));
  Feed(1003, RosterRecord(0, 100, {Entry({Node(7, 70, "Eve", 0, "<xml/>")}, 1, 0, 1)}));
  Feed(1003, RosterRecord(0, 100, {Entry({Node(7, 71, "Eve2", 0, "other")}, 0, 0, 1)}));
  Feed(1003, RosterRecord(0, 100, {Entry({Node(7, 71, "gone")}, 0, 1, 1)}));
  Tick(3);  // one roster record per pass
  ASSERT_EQ(mgr_->GetUserCount(), 1);
  CQvxUser* u = mgr_->GetUser(0);
  EXPECT_EQ(u->m_strName, "Eve2");
  EXPECT_EQ(u->m_dwUserId, 71u);
  EXPECT_EQ(std::string(u->m_userData.begin(), u->m_userData.end()), "<xml/>");
}

TEST_F(MgrTest, NamesWithoutVersionTextAreSystemEncodedWithoutUserData) {
  // Byte 0x8E is é in the Mac Roman encoding and comes out as the UTF-8 bytes C3 A9.
  Feed(1003, RosterRecord(0, 100, {Entry({Node(1, 1, "Ren\x8e", 0, "data")}, 1, 0, 1)}));
  Tick();
  ASSERT_EQ(mgr_->GetUserCount(), 1);
  EXPECT_EQ(mgr_->GetUser(0)->m_strName, "Ren\xc3\xa9");
  EXPECT_TRUE(mgr_->GetUser(0)->m_userData.empty());
  EXPECT_FALSE(mgr_->GetPduHandler()->NamesAreUtf8());
  // Receiving a version record is not enough: the text "\x01" leaves the names system encoded,
  // while "2.9" switches them to UTF-8.
  Feed(1010, VersionRecord("\x01"));
  EXPECT_FALSE(mgr_->GetPduHandler()->NamesAreUtf8());
  Feed(1010, VersionRecord("2.9"));
  EXPECT_TRUE(mgr_->GetPduHandler()->NamesAreUtf8());
}

TEST_F(MgrTest, RosterEdgeCases) {
  // No carried records, more to process than carried, unaccepted version.
  Feed(1003, RosterRecord(0, 100, {Entry({}, 1, 0, 1)}));
  // Claims 3 records but carries one, so the walk has to stop at the carried one. Node 5 still
  // joins.
  Feed(1003, RosterRecord(0, 100, {Entry({Node(5, 5, "x")}, 3, 0, 3)}));
  // Version 3 is not accepted for rosters, so neither node 6 nor the base time 99 is taken over.
  Feed(1003, RosterRecord(0, 100, {Entry({Node(6, 6, "y")}, 1, 0, 1)}, 99, 3));
  Tick(3);
  ASSERT_EQ(mgr_->GetUserCount(), 1);
  EXPECT_EQ(mgr_->GetUser(0)->m_dwNodeId, 5u);
  EXPECT_EQ(mgr_->GetBaseTime(), 0u);
  EXPECT_EQ(mgr_->GetPduHandler()->ProcessRosterInfo(nullptr), 0);
}

TEST_F(MgrTest, NameFieldWithoutTerminatorStaysInsideIt) {
  CQVXNodeRecord n = Node(1, 1, "");
  // Overwrites the whole field, including the terminator. Reading must then stop at the field's
  // size, not at the next zero byte in memory.
  memset(n.record.name, 'a', sizeof n.record.name);
  memset(n.record.secondName, 'b', sizeof n.record.secondName);
  Feed(1003, RosterRecord(0, 100, {Entry({n}, 1, 0, 1)}));
  Tick();
  ASSERT_EQ(mgr_->GetUserCount(), 1);
  EXPECT_EQ(mgr_->GetUser(0)->m_strName.GetLength(), 256u);
  EXPECT_EQ(mgr_->GetUser(0)->m_strSecondName.GetLength(), 68u);
}

TEST(RosterRoles, FlagsGiveRoleCodes) {
  struct {
    uint32_t flags, role;
  } cases[] = {{0x30000, 0}, {0x20000, 20}, {0x10000, 18}, {0, 22}, {0xFFFCFFFF, 22}};
  for (auto c : cases) {
    GCC_Node_Record r;
    r.flags = c.flags;
    EXPECT_EQ(IQVXCCMgr::CPduHandler::GetRosterTypeFromNodeRecord(&r), c.role) << std::hex << c.flags;
  }
  EXPECT_EQ(IQVXCCMgr::CPduHandler::GetRosterTypeFromNodeRecord(nullptr), 0u);
}

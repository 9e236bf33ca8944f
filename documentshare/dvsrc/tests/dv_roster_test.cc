/*
 * Feeds roster changes to the view and checks what it derives from them: the user list, the
 * server's place in it, the presenter and the number of Java users. The helpers serialize the
 * member records, so the view parses real enrolment bytes. An entry counts only when its session
 * handle equals the one in the view's context, which is why SetUp stores that handle first. The
 * resulting list is also read through the static comm object, whose numbering of users leaves the
 * server out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "documentshare/dvsrc/tests/dv_roster_helpers.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

namespace {

using namespace dvtest;

constexpr unsigned long kSession = 0x55;  // the session handle Connect() gives

class DvRosterTest : public DvViewTest {
 protected:
  void SetUp() override {
    DvViewTest::SetUp();
    view->GetArmContext()->SetSessionHandle(kSession);
  }
  void Change(std::vector<Entry*> adds, std::vector<Entry*> leaves) {
    // Added entries come first and leaving ones after them in a single array; the two counts
    // passed along tell them apart. The copied structs still point into each Entry's own vectors,
    // so the entries must outlive the call.
    std::vector<ARMApeRoster> roster;
    for (Entry* e : adds) roster.push_back(e->roster);
    for (Entry* e : leaves) roster.push_back(e->roster);
    view->ApeRosterChanged(1, 3, static_cast<short>(adds.size()), static_cast<short>(leaves.size()),
                           0, roster.data());
  }
  // The IDs come in list order, so comparing them checks the order as well as the membership.
  std::vector<unsigned long> Users() const {
    std::vector<unsigned long> ids;
    for (const auto& u : view->GetChannelUserList()) ids.push_back(u->GetUserID());
    return ids;
  }
};

TEST_F(DvRosterTest, JoinsSetServerPresenterAndAskTheServerOnce) {
  Connect();
  Entry joins(kSession, Records({{300, 8}, {100, 1}, {200, 2}}));
  Change({&joins}, {});
  EXPECT_EQ(Users(), (std::vector<unsigned long>{300, 100, 200}));
  EXPECT_EQ(view->GetServerIndexInUserList(), 1);
  EXPECT_EQ(view->GetServerID(), 100u);
  EXPECT_EQ(view->GetPresenterID(), 200u);
  EXPECT_TRUE(view->IsShowAnimation());
  // Three members are listed, but the server is not counted.
  EXPECT_EQ(view->GetUserCount(), 2);
  // The helper enrols each member with a node ID of user ID plus 1000.
  EXPECT_EQ(view->GetUserInfo(200)->GetNodeID(), 1200u);
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].destination, 100u);
  EXPECT_EQ(engine.sent[0].priority, 2);
  std::vector<unsigned char> bytes = engine.sent[0].bytes;
  CPDMemArchive ar(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
  CPDRequestUpdateSessionDataPdu pdu;
  ASSERT_TRUE(pdu.SerializeFromArchive(ar));
  EXPECT_EQ(pdu.GetUserID(), kUser);
  EXPECT_EQ(pdu.GetParam(), 0u);

  // The server is known now: a later join asks nothing more.
  Entry more(kSession, Records({{400, 8}}));
  Change({&more}, {});
  EXPECT_EQ(engine.sent.size(), 1u);
}

TEST_F(DvRosterTest, JavaPresenterTurnsAnimationsOff) {
  // The third value is the OS type. Users 200 and 201 have 100 and count as Java users, while 202
  // has 3 and does not, which gives 2.
  Entry joins(kSession, Records({{200, 2, 100}, {201, 8, 100}, {202, 8, 3}}));
  Change({&joins}, {});
  EXPECT_FALSE(view->IsShowAnimation());
  EXPECT_EQ(view->GetJavaUserNumber(), 2);
}

// Members that are not listed: bad or short data, recording users,
// duplicates and members of other sessions.
TEST_F(DvRosterTest, MembersThatAreSkipped) {
  std::vector<unsigned char> longer = Record({500, 8});
  // Raises the first byte to 47 without adding any data, so the record no longer matches its own
  // size.
  longer[0] = 47;
  std::vector<unsigned char> cut = Record({501, 8});
  cut.resize(30);
  // The empty record reaches the view as a null pointer with size 0. User 600 appears twice and
  // must be listed once.
  Entry joins(kSession, {Record({600, 8}), {}, longer, cut, Record({502, 16}), Record({600, 8})});
  Entry other(kSession + 1, Records({{700, 8}}));
  Change({&joins, &other}, {});
  EXPECT_EQ(Users(), std::vector<unsigned long>{600});
  EXPECT_EQ(view->GetServerIndexInUserList(), -1);
  EXPECT_EQ(view->GetServerID(), 0xFFFFu);
}

TEST_F(DvRosterTest, LeaversBeforeTheServerMoveItsIndexDown) {
  // The list starts as 300, 301, 100, 302 with the server at 2. Removing 302 behind it changes
  // nothing, and removing 300 in front of it moves it to 1.
  Entry joins(kSession, Records({{300, 8}, {301, 8}, {100, 1}, {302, 8}}));
  Change({&joins}, {});
  ASSERT_EQ(view->GetServerIndexInUserList(), 2);
  Entry after(kSession, Records({{302, 8}}));
  Change({}, {&after});
  EXPECT_EQ(view->GetServerIndexInUserList(), 2);
  Entry before(kSession, Records({{300, 8}}));
  Change({}, {&before});
  EXPECT_EQ(view->GetServerIndexInUserList(), 1);
  Entry server(kSession, Records({{100, 1}}));
  Change({}, {&server});
  EXPECT_EQ(view->GetServerIndexInUserList(), -1);
  // The ID outlives the entry, so only the index tells whether the server is still listed.
  EXPECT_EQ(view->GetServerID(), 100u);
  EXPECT_EQ(Users(), std::vector<unsigned long>{301});
  // Nothing added or removed: nothing happens.
  view->ApeRosterChanged(1, 3, 0, 0, 5, nullptr);
  // With both counts at 0 the null roster pointer must not be read, even though the call's fifth
  // argument is 5.
  EXPECT_EQ(Users(), std::vector<unsigned long>{301});
}

// The embedded objects' comm object reads the session through the view it
// is given: the users without the server's entry, the roles, the context's
// numbers, the engine and the recorder.
TEST_F(DvRosterTest, TheCommObjectReadsTheSessionThroughTheView) {
  CPDComm::SetRemoteView(view.get());
  EXPECT_EQ(CPDComm::GetArmContext(), view->GetArmContext());
  Connect();
  Entry joins(kSession, Records({{300, 8}, {100, 1}, {200, 2}}));
  Change({&joins}, {});
  EXPECT_TRUE(CPDComm::IsConnected());
  EXPECT_EQ(CPDComm::GetArmEngine(), &engine);
  EXPECT_EQ(CPDComm::GetRecorder(), &keeper);
  EXPECT_EQ(CPDComm::GetLocalUserID(), kUser);
  EXPECT_EQ(CPDComm::GetPDServerID(), 100u);
  EXPECT_EQ(CPDComm::GetPresenterID(), 200u);
  EXPECT_EQ(CPDComm::GetTotalUserCount(), 2u);
  // The list is 300, 100, 200: index 0 is 300, and index 1 steps over the server to 200. An index
  // past the end gives 0.
  EXPECT_EQ(CPDComm::GetUserID(0), 300u);
  EXPECT_EQ(CPDComm::GetUserID(1), 200u);  // past the server's entry
  EXPECT_EQ(CPDComm::GetUserID(2), 0u);
  EXPECT_EQ(CPDComm::GetNodeIDbyUserID(200), 1200u);
  // Looking up by ID still finds the server; it is left out only when users are numbered.
  EXPECT_EQ(CPDComm::GetNodeIDbyUserID(100), 1100u);
  EXPECT_EQ(CPDComm::GetNodeIDbyUserID(13), 0xFFFFFFFFu);
  EXPECT_FALSE(CPDComm::IsRecording());
  keeper.SetRecording(true);
  EXPECT_TRUE(CPDComm::IsRecording());
  keeper.SetPlayMode(true);
  EXPECT_TRUE(CPDComm::IsPlayMode());

  // A raw send to 0 goes to the channel under the view's entity handle.
  engine.sent.clear();
  const unsigned char bytes[] = {7, 8};
  EXPECT_TRUE(CPDComm::SendData(bytes, 2, 1, 0));
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].apeHandle, engine.attachHandle);
  EXPECT_EQ(engine.sent[0].destination, kChannel);

  // Without the server's entry no index is skipped.
  Entry server(kSession, Records({{100, 1}}));
  Change({}, {&server});
  EXPECT_EQ(CPDComm::GetTotalUserCount(), 1u);
  EXPECT_EQ(CPDComm::GetUserID(1), 200u);
  // The comm object's state is static, so without this reset the next test would still reach this
  // test's view.
  CPDComm::ResetForTesting();
}

TEST_F(DvRosterTest, ReleasingTheViewEmptiesTheUserList) {
  Entry joins(kSession, Records({{300, 8}}));
  Change({&joins}, {});
  ASSERT_EQ(view->GetChannelUserList().size(), 1u);
  // The view was never connected here, so emptying the list does not depend on an engine.
  view->DisEnroll();
  EXPECT_TRUE(view->GetChannelUserList().empty());
}

}  // namespace

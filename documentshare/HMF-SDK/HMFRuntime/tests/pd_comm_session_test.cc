/*
 * Drives the static session functions of CPDComm against the fakes that a Session holds: engine,
 * view, app and recorder. Each test sets the answers the fake engine will give, calls the statics,
 * then checks both their results and the calls the fake recorded. Ids come back in two ways: at
 * once from RequestGlobalID(), or later, when a test plays the engine and calls AllocHandleConfirm
 * on the sink map. Because the state behind the statics outlasts a single call, the order of steps
 * inside a test matters.
 */
#include <gtest/gtest.h>

#include "documentshare/HMF-SDK/HMFRuntime/tests/hmf_comm_fakes.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"

namespace {

using namespace hmftest;

// Keeps each grant as (count, first id) in order of arrival, so a failed grant, which arrives as
// (0, 0), differs from no call at all.
struct IdSink : IRequestGlobalIDSink {
  void OnGlobalID(unsigned long count, unsigned long firstId) override {
    grants.emplace_back(count, firstId);
  }
  std::vector<std::pair<unsigned long, unsigned long>> grants;
};

// The ids answered true run from 0x0FF10000 to 0x0FFF0000 with both ends included; 0x0FFE0000 lies
// between them and still answers false.
TEST(CommSessionTest, AgendaDocumentRange) {
  Session s;
  const struct {
    unsigned long id;
    bool agenda;
  } cases[] = {{0x0FFE0000, false}, {0x0FF0FFFF, false}, {0x0FF10000, true},
               {0x0FFF0000, true},  {0x0FFF0001, false}, {0x0FF20000, true}};
  EXPECT_FALSE(CPDComm::IsAgendaDoc());  // no active document
  s.app.m_bHasActiveDoc = true;
  for (const auto& c : cases) {
    s.app.m_dwActiveDocID = c.id;
    EXPECT_EQ(CPDComm::IsAgendaDoc(), c.agenda) << std::hex << c.id;
  }
}

TEST(CommSessionTest, UserIndexSkipsTheServersEntry) {
  Session s;  // the server 0x5E has joined
  const Member server{Session::kServer, true};
  const Member a{11}, b{12};
  // The users by index (one past the end answers 0) and the count, after
  // each roster change.
  auto expect = [&](const char* what, std::vector<unsigned long> users, unsigned long total) {
    // The extra 0 makes the loop below also probe one index past the last user.
    users.push_back(0);
    for (unsigned long i = 0; i < users.size(); ++i) {
      EXPECT_EQ(CPDComm::GetUserID(i), users[i]) << what << " " << i;
    }
    EXPECT_EQ(CPDComm::GetTotalUserCount(), total) << what;
  };
  s.Join({a, b});
  expect("server first", {11, 12}, 2);
  // With the server out of the roster the total is 0 although index 0 still answers 11, so the
  // total is no bound for the index here.
  s.Leave({server, b});
  expect("server left", {11}, 0);
  s.Join({server, b});
  // The roster is now 11, server, 12. Index 1 would land on the server, so it has to answer 12,
  // and the total leaves the server out: 3 - 1 = 2.
  ASSERT_EQ(s.view.GetServerIndexInUserList(), 1);
  expect("server between the attendees", {11, 12}, 2);
  EXPECT_EQ(CPDComm::GetNodeIDbyUserID(12), 1012u);
  // An unknown user answers all ones, not 0.
  EXPECT_EQ(CPDComm::GetNodeIDbyUserID(13), 0xFFFFFFFFu);
  s.Leave({a, b, server});
  expect("everyone left", {}, 0);
}

TEST(CommSessionTest, RawSendToZeroGoesToTheChannel) {
  Session s;
  const unsigned char bytes[] = {1, 2, 3};
  EXPECT_TRUE(CPDComm::SendData(bytes, 3, 1, 0));
  EXPECT_TRUE(CPDComm::SendData(bytes, 3, 2, 44));
  // Any further send is still recorded by the fake but reported as failed, hence three entries in
  // sent below and only two successes.
  s.engine.sendResult = 7;
  EXPECT_FALSE(CPDComm::SendData(bytes, 3, 2, 44));
  ASSERT_EQ(s.engine.sent.size(), 3u);
  EXPECT_EQ(s.engine.sent[0].target, 0xC0u);
  EXPECT_EQ(s.engine.sent[0].priority, 1);
  EXPECT_EQ(s.engine.sent[0].bytes, B({1, 2, 3}));
  EXPECT_EQ(s.engine.sent[1].target, 44u);
  // Without an engine each call has to return its own failure value instead of reaching through
  // the null pointer.
  s.view.SetArmEngine(nullptr);
  EXPECT_FALSE(CPDComm::SendData(bytes, 3, 2, 44));
  EXPECT_EQ(CPDComm::RequestGlobalID(), 0u);
  EXPECT_EQ(CPDComm::GetSendingSharedDataCount(), 0);
  EXPECT_FALSE(CPDComm::RequestSharedData(5, nullptr));
}

TEST(CommSessionTest, SpareIdIsParkedThenHandedOutFirst) {
  Session s;
  // There is room for one spare id: 40 takes it, so 41 goes back to the engine.
  CPDComm::FreeGlobalID(40);
  CPDComm::FreeGlobalID(41);
  EXPECT_EQ(s.engine.freed, std::vector<unsigned long>({41}));
  s.engine.immediateIds = {77};
  EXPECT_EQ(CPDComm::RequestGlobalID(), 40u);
  // Still 0 calls: the parked 40 was used up before the engine was asked for 77.
  EXPECT_EQ(s.engine.immediateCalls, 0);
  EXPECT_EQ(CPDComm::RequestGlobalID(), 77u);
  EXPECT_EQ(s.engine.immediateCalls, 1);
}

TEST(CommSessionTest, ImmediateIdAsksAgainAtMostThreeTimes) {
  Session s;
  // The playback engine answers success and never writes an id.
  EXPECT_EQ(CPDComm::RequestGlobalID(), 0u);
  // One first try and three repeats. An id of 0 counts as no id even when the engine reports
  // success.
  EXPECT_EQ(s.engine.immediateCalls, 4);
  s.engine.immediateCalls = 0;
  s.engine.immediateIds = {0, 0, 9};
  EXPECT_EQ(CPDComm::RequestGlobalID(), 9u);
  EXPECT_EQ(s.engine.immediateCalls, 3);
  s.engine.allocResult = 1;
  EXPECT_EQ(CPDComm::RequestGlobalID(), 0u);
}

TEST(CommSessionTest, GrantsGoToTheFirstRequestOfTheirCount) {
  Session s;
  IdSink a, b, c;
  ASSERT_TRUE(CPDComm::RequestGlobalID(3, &a));
  ASSERT_TRUE(CPDComm::RequestGlobalID(3, &b));
  ASSERT_TRUE(CPDComm::RequestGlobalID(2, &c));
  CAllocHandleSinkMap& map = CPDComm::GetAllocHandleSinkMap();
  ASSERT_EQ(s.engine.asyncRequests.size(), 3u);
  EXPECT_EQ(s.engine.asyncRequests[0].second, &map);
  // Arguments two to four are the count, the result (0 for success) and the first id. Both a and b
  // wait for 3 ids; a asked first and gets them, while b stays queued.
  map.AllocHandleConfirm(0, 3, 0, 100);
  EXPECT_EQ(a.grants, (std::vector<std::pair<unsigned long, unsigned long>>{{3, 100}}));
  EXPECT_TRUE(b.grants.empty());
  // Nobody waits for 5 ids: each is given back once.
  map.AllocHandleConfirm(0, 5, 0, 200);
  EXPECT_EQ(s.engine.freed, std::vector<unsigned long>({200, 201, 202, 203, 204}));
  // Cancelling by sink alone, then the count left.
  EXPECT_EQ(CPDComm::CancelRequestGlobalID(0, &c), 1u);
  EXPECT_EQ(CPDComm::CancelRequestGlobalID(2, &b), 1u);  // no such request
  EXPECT_EQ(CPDComm::CancelRequestGlobalID(3, &b), 0u);
  // A request the engine turns down must not stay in the map, or a later grant could reach a sink
  // whose caller was told it failed.
  s.engine.asyncResult = 1;
  EXPECT_FALSE(CPDComm::RequestGlobalID(3, &a));
  EXPECT_EQ(map.GetCount(), 0u);
}

TEST(CommSessionTest, FailedGrantHandsOutNoIds) {
  Session s;
  IdSink a;
  ASSERT_TRUE(CPDComm::RequestGlobalID(2, &a));
  CPDComm::GetAllocHandleSinkMap().AllocHandleConfirm(0, 2, 1, 300);
  // The sink is told of the failure with zeros, not with the 2 and 300 of the confirmation, and
  // its request is used up.
  EXPECT_EQ(a.grants, (std::vector<std::pair<unsigned long, unsigned long>>{{0, 0}}));
  // Unclaimed and failed: there is nothing to give back.
  CPDComm::GetAllocHandleSinkMap().AllocHandleConfirm(0, 2, 1, 300);
  EXPECT_TRUE(s.engine.freed.empty());
}

TEST(CommSessionTest, SharedDataSendIsRecordedAndFailuresGiveTheIdBack) {
  Session s;
  s.recorder.SetRecording(true);
  s.engine.immediateIds = {50, 51};
  EXPECT_EQ(CPDComm::SendSharedData(9, 0x10), 50u);
  EXPECT_EQ(s.recorder.sharedSends,
            (std::vector<std::pair<unsigned long, unsigned long>>{{50, 9}}));
  EXPECT_EQ(s.engine.sharedGroups, std::vector<unsigned long>({0x10}));
  s.engine.sharedResult = 1;
  EXPECT_EQ(CPDComm::SendSharedData(9, 0x10), 0u);
  // The engine's list is used up by now, so 51 can only come from the spare slot, where the failed
  // send put it.
  EXPECT_EQ(CPDComm::RequestGlobalID(), 51u);  // parked again
}

// An object command for (0x10, 2, 8) whose body carries L and text.
B ParkedPdu(unsigned long length, const std::u32string& text, size_t pad = 0) {
  // The length counts a 4-byte word plus the text at 4 bytes a character: "ab" needs 4 + 8 = 12.
  // Callers pass it separately from the text so that the two can disagree.
  CPDUWriteArchive body;
  body << static_cast<unsigned char>(0) << 0ull << length << 0ul;
  for (char32_t c : text) {
    const uint32_t v = c;
    body.Write(reinterpret_cast<const unsigned char*>(&v), 4);
  }
  for (size_t i = 0; i < pad; ++i) body << static_cast<unsigned char>(0);
  CPDNodePath path;
  path.Push(0x10);
  path.Push(2);
  path.Push(8);
  // Holds only a reference, so the archive must outlive the bag; body does, as both are locals of
  // this function.
  struct Raw : CPDUBag {
    explicit Raw(const CPDUWriteArchive& a) : ar(a) {}
    void SerializeTo(CPDUWriteArchive& out) const override { out.Write(ar.GetFirst(), ar.GetSize()); }
    const CPDUWriteArchive& ar;
  } raw(body);
  CPDUSender pdu(path, PD_NODECMD_OBJECT_DATA, raw);
  return B(pdu.GetFirst(), pdu.GetFirst() + pdu.GetSize());
}

TEST(CommSessionTest, PlaybackParksWebTextForMissingNodes) {
  Session s;
  Tree t(5);
  // Not in playback: dropped.
  EXPECT_EQ(Deliver(t.root, ParkedPdu(4 + 8, U"ab")), 1);
  EXPECT_EQ(CPDComm::GetParkedCount(), 0u);
  s.recorder.SetPlayMode(true);
  const struct {
    unsigned long length;
    std::u32string text;
    bool parked;
  } cases[] = {
      {4, U"", false},          // nothing after the word
      {3, U"", false},
      {4 + 400, U"ab", false},  // the text would pass the body's end
      {4 + 8, U"ab", true},
  };
  for (const auto& c : cases) {
    const size_t before = CPDComm::GetParkedCount();
    EXPECT_EQ(Deliver(t.root, ParkedPdu(c.length, c.text)), 1);
    EXPECT_EQ(CPDComm::GetParkedCount() - before, c.parked ? 1u : 0u) << c.length;
  }
  // A second text for the same path is added beside the first, not merged with it.
  EXPECT_EQ(Deliver(t.root, ParkedPdu(4 + 12, U"xyz")), 1);
  ASSERT_EQ(CPDComm::GetParkedCount(), 2u);

  // The node comes: a non-web node finds nothing and leaves the entries.
  PDSetRootNode(&t.root);
  LogNode other(t.page, 8, 1);
  EXPECT_EQ(CPDComm::LookupNodePath(&other), L"");
  EXPECT_EQ(CPDComm::GetParkedCount(), 2u);
  // Frees id 8, so that the web node below is the only one on the page with the parked path.
  other.m_id = 99;
  LogNode web(t.page, 8, 5);
  // The later text wins over "ab", and the lookup removes both entries for the path.
  EXPECT_EQ(CPDComm::LookupNodePath(&web), L"xyz");
  EXPECT_EQ(CPDComm::GetParkedCount(), 0u);
  EXPECT_EQ(CPDComm::LookupNodePath(nullptr), L"");
  // The tree is a local of this test, so the root set above must be cleared before it goes.
  PDSetRootNode(nullptr);
}

TEST(CommSessionTest, TokensCallTheEngineAndAnswerZero) {
  Session s;
  // Both overrides answer 5 to show that the engine's result is not passed on. The leading 1 or 2
  // in each record tells which call was made.
  struct TokenEngine : FakeEngine {
    int ApeTokenGrab(unsigned long ape, unsigned short t) override {
      calls.push_back({1, ape, t});
      return 5;
    }
    int ApeTokenGiveRequest(unsigned long ape, unsigned short t, unsigned long u) override {
      calls.push_back({2, ape, t, u});
      return 5;
    }
    std::vector<std::vector<unsigned long>> calls;
  } engine;
  s.view.SetArmEngine(&engine);
  EXPECT_EQ(CPDComm::TokenGrab(6), 0);
  EXPECT_EQ(CPDComm::TokenGiveRequest(6, 12), 0);
  EXPECT_EQ(engine.calls, (std::vector<std::vector<unsigned long>>{{1, FakeEngine::kApe, 6},
                                                                   {2, FakeEngine::kApe, 6, 12}}));
}

}  // namespace

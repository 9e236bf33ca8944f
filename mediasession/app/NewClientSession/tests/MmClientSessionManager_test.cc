// The session manager's sessions and the exported create and destroy.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionExports.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"

namespace {

using _NEWCS_::CMmClientSession;
using _NEWCS_::CMmClientSessionManager;
using _NEWCS_::CMmCommandTransport;

// Fixture that starts each test from reset global state with the main thread attached, and keeps
// the traced lines so that a test can assert on them. The capture writes into this object, so it
// must not be called once the fixture is gone.
class Sessions : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    ASSERT_EQ(CmAttachCurrentThread(), 0);
    util_set_trace_capture_for_testing([this](int, std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    // The exported manager goes first and the loop is drained next, so that work still queued at
    // the end runs while the thread is attached and the connection manager is in place.
    _NEWCS_::MmClientSessionResetForTesting();
    platform::RunLoop::Current().RunUntilIdle();
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // Counts lines, not occurrences: a line that holds the needle twice adds one. The lines run from
  // SetUp on, so a count covers the whole test so far.
  int Count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }
  // Takes the AddSession path and ignores its result. If nothing is written to the out parameter,
  // the caller gets null.
  static CMmClientSession* Add(CMmClientSessionManager& m, unsigned char type) {
    IMmClientSession* s = nullptr;
    m.AddSession(type, nullptr, s);
    return static_cast<CMmClientSession*>(s);
  }
  std::vector<std::string> lines;
};

TEST_F(Sessions, JoinTagsRunOnAndAreNeverReused) {
  CMmClientSessionManager m;
  CMmClientSession* a = Add(m, 4);
  CMmClientSession* b = Add(m, 8);
  EXPECT_EQ(a->m_dwJoinTag, 1u);
  EXPECT_EQ(b->m_dwJoinTag, 2u);
  EXPECT_EQ(a->m_bySessionType, 4);
  m.RemoveSession(a);
  // RemoveSession takes the pointer by reference and nulls it once the session is removed.
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(m.GetSessionCount(), 1u);
  // One session is left here, so a tag made from the count would be 2 and collide with b. Getting
  // 3 shows that the tag comes from a counter that removal does not wind back.
  EXPECT_EQ(Add(m, 16)->m_dwJoinTag, 3u);
  EXPECT_EQ(m.Sessions().back()->m_dwJoinTag, 3u);
  // One the manager does not hold changes nothing.
  CMmClientSession stranger(4);
  CMmClientSession* p = &stranger;
  m.RemoveSession(p);
  // The pointer keeps its value when the session isn't in the list, which tells a caller that
  // nothing was removed.
  EXPECT_EQ(p, &stranger);
  EXPECT_EQ(m.GetSessionCount(), 2u);
  // Walks a copy because RemoveSession shrinks the list it would otherwise be iterating. Only the
  // loop's own pointer is nulled.
  for (CMmClientSession* s : std::vector<CMmClientSession*>(m.Sessions().begin(), m.Sessions().end()))
    m.RemoveSession(s);
}

// AddSession accepts a second session of a type and merely traces it, while AddSess refuses it
// with an assert trace and leaves the list as it was.
TEST_F(Sessions, ASecondSessionOfOneType) {
  CMmClientSessionManager m;
  Add(m, 4);
  Add(m, 4);
  EXPECT_EQ(m.GetSessionCount(), 2u);
  EXPECT_EQ(m.Sessions().size(), 2u);
  EXPECT_EQ(Count("ClientSessManger, AddSess, sess_type: 4, it_sess_type: 4"), 1);
  for (CMmClientSession* s : std::vector<CMmClientSession*>(m.Sessions().begin(), m.Sessions().end()))
    m.RemoveSession(s);

  CMmClientSessionManager threaded;
  CMmClientSession* first = nullptr;
  threaded.AddSess(4, nullptr, first);
  ASSERT_NE(first, nullptr);
  // A marker value that is not null, so that an untouched out parameter can be told from one set
  // to null. It must not be dereferenced.
  CMmClientSession* second = reinterpret_cast<CMmClientSession*>(0x1);
  threaded.AddSess(4, nullptr, second);
  EXPECT_EQ(second, reinterpret_cast<CMmClientSession*>(0x1));
  EXPECT_EQ(threaded.GetSessionCount(), 1u);
  EXPECT_EQ(Count("Assert failed: sess_type != (*_it)->m_cSessionType"), 1);
  // Removing one of this mode makes it leave first.
  threaded.RemoveSess(first);
  EXPECT_EQ(first, nullptr);
  // The count spans the whole test, so it also shows that the two RemoveSession calls on the first
  // manager traced no leave.
  EXPECT_EQ(Count("CMmClientSession::LeaveSession"), 1);
  CMmClientSession stranger(4);
  CMmClientSession* p = &stranger;
  threaded.RemoveSess(p);
  EXPECT_EQ(Count("CMmClientSessionManager::RemoveSess, Can not Find Sess"), 1);
}

TEST_F(Sessions, MediaServerOfAnotherType) {
  CMmClientSessionManager m;
  CMmClientSession* four = Add(m, 4);
  four->m_pszMCSAddr = "10.0.0.4";
  const char* addr = "unset";
  // The session's own address is set, yet the answer is false: only other sessions are searched.
  EXPECT_FALSE(m.IsMCSExist(four, addr));  // alone
  // On failure the out pointer is nulled, not left at its earlier value.
  EXPECT_EQ(addr, nullptr);
  four->m_pszMCSAddr.clear();
  CMmClientSession* eight = Add(m, 8);
  eight->m_pszMCSAddr = "10.0.0.8";
  ASSERT_TRUE(m.IsMCSExist(four, addr));
  // Compares pointers, not text: the result points into the other session's string, so it is good
  // only while that session lives and its address is unchanged.
  EXPECT_EQ(addr, eight->m_pszMCSAddr.c_str());
  EXPECT_FALSE(m.IsMCSExist(eight, addr));  // the type-4 one has none
  // Another session of the same type does not count.
  CMmClientSession* eight2 = Add(m, 8);
  // The only address left belongs to the first type-8 session, which has the caller's own type,
  // and the type-4 one was cleared above.
  EXPECT_FALSE(m.IsMCSExist(eight2, addr));
  for (CMmClientSession* s : std::vector<CMmClientSession*>(m.Sessions().begin(), m.Sessions().end()))
    m.RemoveSession(s);
}

TEST_F(Sessions, ConnectionTypesAndSmoothSend) {
  CMmClientSessionManager m;
  EXPECT_TRUE(m.CanStopSmoothSend());
  m.SaveConnType(2);
  EXPECT_EQ(m.m_dwSavedConnType, 2u);
  // Saving a type must leave the forced one alone; they are separate settings.
  EXPECT_EQ(m.m_dwForcedConnType, 0u);
  signed char created = 0;
  // GetDataTpt below is given this command transport, so it has to be obtained first.
  CMmCommandTransport* cmd = m.m_TptManager.GetCmdTpt(4, "ms.example", 443, &m, created, 0);
  std::vector<_NEWCS_::DataTptAt> out;
  unsigned conn = 0;
  ASSERT_EQ(m.m_TptManager.GetDataTpt(4, cmd, 5004, 2, &m, out, conn, 0), 0u);
  // One data transport is enough to turn the answer from true to false.
  EXPECT_FALSE(m.CanStopSmoothSend());
}

TEST_F(Sessions, ExportsKeepTheManagerUntilTheLastDestroy) {
  IMmClientSession* a = nullptr;
  IMmClientSession* b = nullptr;
  ASSERT_EQ(MMCreateClientSession(4, nullptr, &a, 0), 0);
  ASSERT_EQ(MMCreateClientSession(8, nullptr, &b, 0), 0);
  CMmClientSessionManager* m = _NEWCS_::MmDirectSessionManagerForTesting();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(a->GetSplitedTag(), 0);
  EXPECT_EQ(MMDestroyClientSession(4, &a), 0);
  EXPECT_EQ(a, nullptr);
  // Two creates and one destroy leave the count at 1, so the same manager must still be there.
  EXPECT_EQ(_NEWCS_::MmDirectSessionManagerForTesting(), m);
  EXPECT_EQ(MMDestroyClientSession(8, &b), 0);
  EXPECT_EQ(_NEWCS_::MmDirectSessionManagerForTesting(), nullptr);
  EXPECT_EQ(_NEWCS_::MmCreateCountForTesting(), 0);
  IMmClientSession* c = nullptr;
  ASSERT_EQ(MMCreateClientSession(16, nullptr, &c, 0), 0);
  // The tag is 1 again because tags count per manager, and this create made a new one.
  EXPECT_EQ(static_cast<CMmClientSession*>(c)->m_dwJoinTag, 1u);
  EXPECT_EQ(MMDestroyClientSession(16, &c), 0);
}

TEST_F(Sessions, ExportFailures) {
  IMmClientSession* none = nullptr;
  // A pointer to null and a null pointer fail alike, and each lowers the count by one: 0, -1, -2.
  EXPECT_EQ(MMDestroyClientSession(4, &none), 30000005);
  EXPECT_EQ(MMDestroyClientSession(4, nullptr), 30000005);
  EXPECT_EQ(_NEWCS_::MmCreateCountForTesting(), -2);  // still counted
  EXPECT_EQ(Count("Assert failed: pClientSession"), 2);
  // A split create off the main thread makes nothing; the count still moves.
  IMmClientSession* out = reinterpret_cast<IMmClientSession*>(0x1);
  int split = 0;
  // Joined at once, so the results can be read without locking. The new thread's create raises the
  // count from -2 to -1 even though it fails.
  std::thread([&] { split = MMCreateClientSession(4, nullptr, &out, 1); }).join();
  EXPECT_EQ(split, 30000001);
  EXPECT_EQ(out, reinterpret_cast<IMmClientSession*>(0x1));
  EXPECT_EQ(_NEWCS_::MmCreateCountForTesting(), -1);
  EXPECT_EQ(_NEWCS_::MmDirectSessionManagerForTesting(), nullptr);
  // Nowhere to put the session: nothing is made.
  EXPECT_EQ(MMCreateClientSession(4, nullptr, nullptr, 0), 30000005);
  EXPECT_EQ(_NEWCS_::MmDirectSessionManagerForTesting(), nullptr);
  // A direct session with no manager left.
  CMmClientSession loose(4);
  IMmClientSession* p = &loose;
  EXPECT_EQ(MMDestroyClientSession(4, &p), 30000005);
  EXPECT_EQ(Count("Global::MMDestroyClientSession, pMan = NULL"), 1);
  EXPECT_EQ(MmStopSSR(), 30000001);
  EXPECT_EQ(MmStartSSR(), 0);
}

TEST_F(Sessions, ProxyLogInDetailsNeverReachATrace) {
  EXPECT_EQ(MmSetHttpProxyUsernameAndPassword("alice-login", "s3cret-pass"), 0);
  // The masked line must appear exactly once; the next two checks search all captured lines, not
  // just this one.
  EXPECT_EQ(Count("aUserName=*** aPassword=***"), 1);
  EXPECT_EQ(Count("alice-login"), 0);
  EXPECT_EQ(Count("s3cret-pass"), 0);
  EXPECT_EQ(MmSetHttpProxyUsernameAndPassword(nullptr, nullptr), 0);
  EXPECT_EQ(MmSetHttpProxyUsernameAndPassword("", ""), 0);
}

TEST_F(Sessions, TicketVersionAndIvAreTheHelpers) {
  CMmClientSession s(8);
  unsigned char v = 0;
  EXPECT_EQ(s.GetTicketVersion(nullptr, 0, v), 30000002);
  unsigned char ticket[] = "AgAA";  // Base64 of 02 00 00
  // The length 4 leaves out the array's terminating zero. The version is the first decoded byte,
  // 2.
  EXPECT_EQ(s.GetTicketVersion(ticket, 4, v), 0);
  EXPECT_EQ(v, 2);
  unsigned char iv[16] = {};
  unsigned int len = 0;
  EXPECT_EQ(s.CreateIV(nullptr, 0, 1, 2, 3, iv, len), 0);
  EXPECT_EQ(len, 16u);
  EXPECT_EQ(s.JoinSession(nullptr, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, 0), 30000005);
  s.SetServerType(1);
  EXPECT_EQ(s.m_dwServerType, 1u);
}

}  // namespace

// The pair list: which requests share a command transport and data
// transports, what the last release deletes, and the protocol-kind check.
#include "mediasession/app/NewClientSession/CseTptManger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/app/NewClientSession/MmRebuildEngine.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"

namespace {

using _NEWCS_::CMmClientSessionManager;
using _NEWCS_::CMmCommandTransport;
using _NEWCS_::CMmDataTransport;
using _NEWCS_::CMmDataTransportProxy;
using _NEWCS_::CseTptManger;
using _NEWCS_::CseTptPair;
using _NEWCS_::DataTptAt;

// Each test drives the pair list inside one manager. The pairs must go in TearDown, because the
// manager member itself is destroyed only after the thread is detached and the run loop reset.
class Pairs : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    ASSERT_EQ(CmAttachCurrentThread(), 0);
    // The capture holds the fixture's this pointer and appends to lines, which Traced searches.
    util_set_trace_capture_for_testing([this](int, std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    // Pairs are cleared first, so that whatever their deletion posts to the run loop still runs
    // while the thread is attached.
    manager.m_TptManager.ClearTptPairs();
    platform::RunLoop::Current().RunUntilIdle();
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // Matches by pointer, not by address or port. Most callers dereference the result at once, so
  // they may only pass a command transport that a pair still holds.
  CseTptPair* PairOf(const CMmCommandTransport* cmd) {
    for (CseTptPair* p : list().Pairs())
      if (p->m_pCmdTpt == cmd) return p;
    return nullptr;
  }
  // Searches the pairs in list order and returns the first entry holding this proxy, or null. The
  // entry carries the count and type mask of the sharing sessions.
  CseTptPair::DataTptInstance* InstanceOf(CMmDataTransportProxy* proxy) {
    for (CseTptPair* p : list().Pairs())
      for (auto* i : p->m_DataTpts)
        if (i->m_pDataTpt == proxy) return i;
    return nullptr;
  }
  // The out value created becomes 1 when a new pair was made and 0 when the request joined an
  // existing one.
  CMmCommandTransport* Cmd(std::uint8_t type, const char* addr, std::uint16_t port, signed char& created) {
    return list().GetCmdTpt(type, addr, port, &manager, created, 0);
  }
  // A main connection in the given state, owned by the proxy from now on.
  static CMmDataTransport* Attach(CMmDataTransportProxy* p, std::uint32_t conntype, bool bound) {
    auto* c = new CMmDataTransport(nullptr, nullptr, 8, p->GetAppDataType(), 0);
    c->m_pProxy = p;
    c->m_bConnected = true;
    c->conntype = conntype;
    if (bound) c->status = CMmDataTransport::kBound;
    p->m_dataTp = c;
    return c;
  }
  // Searches everything captured since the last lines.clear(). A test that expects a line it may
  // already have seen must clear first, or an older line satisfies the check.
  bool Traced(const std::string& needle) const {
    for (const auto& l : lines)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  CseTptManger& list() { return manager.m_TptManager; }

  CMmClientSessionManager manager;
  std::vector<std::string> lines;
};

TEST_F(Pairs, CommandTransportIsSharedByDistinctTypesOnOneAddressAndPort) {
  // Starts at -1, a value the call does not report here, so the 1 below must have been written by
  // it.
  signed char created = -1;
  CMmCommandTransport* a = Cmd(4, "media.example", 8443, created);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(created, 1);
  CMmCommandTransport* b = Cmd(8, "media.example", 8443, created);
  EXPECT_EQ(b, a);
  EXPECT_EQ(created, 0);
  // The mask is the OR of the sharing types, 4 | 8 = 12, and each type adds one to the count.
  EXPECT_EQ(PairOf(a)->m_dwSessTypeMask, 12u);
  EXPECT_EQ(PairOf(a)->m_dwRefCount, 2u);

  // Each case misses the first pair for one reason. Type 4 is already in its mask of 12, while
  // type 16 is not, so there only the port or the exact address text keeps them apart.
  struct Case {
    const char* name;
    std::uint8_t type;
    const char* addr;
    std::uint16_t port;
  } fresh[] = {
      {"a second type 4", 4, "media.example", 8443},
      {"another port", 16, "media.example", 8444},
      {"another letter case", 16, "Media.example", 8443},
      {"a longer address", 16, "media.example.", 8443},
  };
  // Seeded with the first transport, so each new one is compared with all that came before it.
  std::vector<CMmCommandTransport*> seen{a};
  for (const Case& c : fresh) {
    SCOPED_TRACE(c.name);
    CMmCommandTransport* t = Cmd(c.type, c.addr, c.port, created);
    EXPECT_EQ(created, 1);
    for (auto* s : seen) EXPECT_NE(t, s);
    seen.push_back(t);
    EXPECT_EQ(PairOf(t)->m_dwSessTypeMask, c.type);
    EXPECT_EQ(PairOf(t)->m_dwRefCount, 1u);
  }
  // The first pair plus one for each of the four cases.
  EXPECT_EQ(list().Pairs().size(), 5u);
  // A type 16 on the first address and port joins the first pair.
  EXPECT_EQ(Cmd(16, "media.example", 8443, created), a);
  // 12 | 16 = 28. The second type 4 pair has the same address and port and no type 16 either, so
  // this also shows that the earlier pair wins.
  EXPECT_EQ(PairOf(a)->m_dwSessTypeMask, 28u);
}

TEST_F(Pairs, DataTransportsAreCreatedLowestBitFirstAndSharedByAnotherType) {
  signed char created = 0;
  CMmCommandTransport* cmd = Cmd(4, "media.example", 8443, created);
  std::vector<DataTptAt> out;
  // A nonzero start shows that the call writes 0 itself when no sibling is bound.
  unsigned conn = 77;
  // The mask 0b0110 asks for data types 2 and 4, and gives one entry for each set bit.
  ASSERT_EQ(list().GetDataTpt(4, cmd, 5004, 0b0110, &manager, out, conn, 0), 0u);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].bCreated, 1);
  EXPECT_EQ(out[1].bCreated, 1);
  EXPECT_EQ(out[0].pDataTpt->GetAppDataType(), 2u);
  EXPECT_EQ(out[1].pDataTpt->GetAppDataType(), 4u);
  EXPECT_EQ(conn, 0u);
  EXPECT_EQ(InstanceOf(out[0].pDataTpt)->m_dwRefCount, 1u);

  // Type 8 takes its own hold on the command transport before it asks for data transports on that
  // pair.
  Cmd(8, "media.example", 8443, created);
  std::vector<DataTptAt> again;
  ASSERT_EQ(list().GetDataTpt(8, cmd, 5004, 0b0110, &manager, again, conn, 0), 0u);
  ASSERT_EQ(again.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(again[i].bCreated, 0);
    EXPECT_EQ(again[i].pDataTpt, out[i].pDataTpt);
    EXPECT_EQ(InstanceOf(out[i].pDataTpt)->m_dwRefCount, 2u);
    EXPECT_EQ(InstanceOf(out[i].pDataTpt)->m_dwSessTypeMask, 12u);
  }
  // Another data port gets its own.
  std::vector<DataTptAt> other;
  // Data type 2 already exists on port 5004, so the port is part of what must match. The total
  // becomes 2 + 1 = 3.
  ASSERT_EQ(list().GetDataTpt(8, cmd, 5006, 0b0010, &manager, other, conn, 0), 0u);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].bCreated, 1);
  EXPECT_NE(other[0].pDataTpt, out[0].pDataTpt);
  EXPECT_EQ(list().GetAllDataTptNums(), 3u);
}

TEST_F(Pairs, NewTypesTakeTheConnectionKindOfABoundSibling) {
  signed char created = 0;
  CMmCommandTransport* cmd = Cmd(4, "media.example", 8443, created);
  std::vector<DataTptAt> out;
  unsigned conn = 0;
  ASSERT_EQ(list().GetDataTpt(4, cmd, 5004, 0b0010, &manager, out, conn, 0), 0u);
  // Until a connection is attached and bound there is no kind to pass on.
  Attach(out[0].pDataTpt, 1, true);
  Cmd(8, "media.example", 8443, created);
  std::vector<DataTptAt> more;
  // Data type 2 exists and is shared, type 4 is new, and the kind comes from the bound type 2
  // transport.
  ASSERT_EQ(list().GetDataTpt(8, cmd, 5004, 0b0110, &manager, more, conn, 0), 0u);
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(more[0].bCreated, 0);
  EXPECT_EQ(more[1].bCreated, 1);
  EXPECT_EQ(conn, 1u);  // UDP
  // The out value is a kind, not the raw conntype: 1 gave 1, but 4 gives 2.
  out[0].pDataTpt->m_dataTp->conntype = 4;
  Cmd(16, "media.example", 8443, created);
  std::vector<DataTptAt> third;
  ASSERT_EQ(list().GetDataTpt(16, cmd, 5004, 0b1000, &manager, third, conn, 0), 0u);
  EXPECT_EQ(conn, 2u);  // a stream
  // Only the requested type: the siblings are not handed out.
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].bCreated, 1);
  EXPECT_EQ(third[0].pDataTpt->GetAppDataType(), 8u);
}

TEST_F(Pairs, RefusedDataRequests) {
  signed char created = 0;
  CMmCommandTransport* cmd = Cmd(4, "media.example", 8443, created);
  // The result vector must be empty on entry. One default entry is enough for a refusal, even
  // though the other arguments are valid.
  std::vector<DataTptAt> filled(1);
  unsigned conn = 0;
  EXPECT_EQ(list().GetDataTpt(4, cmd, 5004, 0b0010, &manager, filled, conn, 0), 30000001u);
  EXPECT_TRUE(Traced("CseTptPair::GetDataTpt, Error, 1"));
  std::vector<DataTptAt> out;
  // An empty type mask is an error, not a success with no entries.
  EXPECT_EQ(list().GetDataTpt(4, cmd, 5004, 0, &manager, out, conn, 0), 30000001u);
  EXPECT_EQ(list().GetDataTpt(4, nullptr, 5004, 2, &manager, out, conn, 0), 30000001u);
  EXPECT_TRUE(Traced("p_cmd_tpt"));
  // Built directly and not by GetCmdTpt, so no pair holds it. The trace then names the manager,
  // where the filled vector was refused by the pair.
  CMmCommandTransport stranger(nullptr, &manager, 0);
  EXPECT_EQ(list().GetDataTpt(4, &stranger, 5004, 2, &manager, out, conn, 0), 30000001u);
  EXPECT_TRUE(Traced("CseTptManger::GetDataTpt, Error, 0"));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(list().GetAllDataTptNums(), 0u);
}

TEST_F(Pairs, LastReleaseDeletesThePairWithEveryDataTransport) {
  signed char created = 0;
  CMmCommandTransport* cmd = Cmd(4, "media.example", 8443, created);
  Cmd(8, "media.example", 8443, created);
  std::vector<DataTptAt> four, eight;
  unsigned conn = 0;
  ASSERT_EQ(list().GetDataTpt(4, cmd, 5004, 0b0110, &manager, four, conn, 0), 0u);
  ASSERT_EQ(list().GetDataTpt(8, cmd, 5004, 0b0010, &manager, eight, conn, 0), 0u);
  // Each proxy's transport face outlives it: its sends fail once it is gone.
  CCmComAutoPtr<_NEWCS_::CMmMultipleDataTransport> face2(four[0].pDataTpt->GetMultipleDataTransport());
  CCmComAutoPtr<_NEWCS_::CMmMultipleDataTransport> face4(four[1].pDataTpt->GetMultipleDataTransport());

  // Type 8 leaves: the shared type-2 transport stays with a count of 1.
  list().ReleaseTptPair(8, cmd, {eight[0].pDataTpt});
  // One of two holds is gone: the pair's mask drops from 12 to 4 and the pair stays.
  ASSERT_NE(PairOf(cmd), nullptr);
  EXPECT_EQ(PairOf(cmd)->m_dwSessTypeMask, 4u);
  EXPECT_EQ(InstanceOf(four[0].pDataTpt)->m_dwRefCount, 1u);
  EXPECT_EQ(InstanceOf(four[0].pDataTpt)->m_dwSessTypeMask, 4u);
  EXPECT_EQ(list().GetAllDataTptNums(), 2u);

  // A second type 8 holds only the command transport; when it leaves first
  // nothing of type 4's goes.
  Cmd(8, "media.example", 8443, created);
  // An empty list still gives up the command transport hold. If it did not, the release of type 4
  // below would not be the last.
  list().ReleaseTptPair(8, cmd, {});
  EXPECT_TRUE(Traced("CseTptManger::ReleaseTptPair, Empty"));
  EXPECT_EQ(list().GetAllDataTptNums(), 2u);

  // The length is passed because the second byte is zero.
  CCmMessageBlock data("\x80\x00", 2);
  EXPECT_EQ(face2->SendData(&data), 30000001u);  // still there, nothing connected
  // The last holder: everything goes, whatever the data counts.
  list().ReleaseTptPair(4, cmd, {});
  EXPECT_TRUE(list().Pairs().empty());
  EXPECT_EQ(list().GetAllDataTptNums(), 0u);
  // Both sends return 30000001, with and without the proxy. Only the assert trace tells them
  // apart, so older lines must go first.
  lines.clear();
  EXPECT_EQ(face2->SendData(&data), 30000001u);
  EXPECT_TRUE(Traced("Assert failed: m_pDataTransportProxy"));
  EXPECT_EQ(face4->SendData(&data), 30000001u);

  // Releasing what no pair holds only traces.
  lines.clear();
  CMmCommandTransport stranger(nullptr, &manager, 0);
  list().ReleaseTptPair(4, &stranger, {});
  EXPECT_TRUE(Traced("CseTptManger::ReleaseTptPair, Error"));
  list().ReleaseTptPair(4, nullptr, {});
  EXPECT_TRUE(Traced("CseTptManger::ReleaseTptPair, Null"));
}

TEST_F(Pairs, OverReleaseStopsAtZero) {
  CseTptPair pair;
  // Set by hand, so the count can be driven past its end without a transport.
  pair.m_dwRefCount = 1;
  pair.m_dwSessTypeMask = 4;
  EXPECT_TRUE(pair.ReleaseCmdTpt(4));
  // The count is already 0. The release is refused with an assert, so the unsigned count cannot
  // wrap.
  EXPECT_FALSE(pair.ReleaseCmdTpt(4));
  EXPECT_TRUE(Traced("Assert failed: m_dwRefCount"));
  CseTptPair::DataTptInstance inst;
  // A fresh entry has no holds, so even its first release is refused.
  EXPECT_FALSE(inst.ReleaseDataTpt(4));
  signed char created = 0;
  CMmCommandTransport* cmd = Cmd(4, "media.example", 8443, created);
  std::vector<DataTptAt> out;
  unsigned conn = 0;
  ASSERT_EQ(list().GetDataTpt(4, cmd, 5004, 0b0010, &manager, out, conn, 0), 0u);
  Cmd(8, "media.example", 8443, created);
  lines.clear();
  // A null entry and a stranger are skipped; the real one is released.
  CMmDataTransportProxy stranger(nullptr, &manager, 4, 2, 0);
  // Each bad entry leaves its own trace. Type 8's command hold still goes, and type 4's data
  // transport is untouched.
  list().ReleaseTptPair(8, cmd, {nullptr, &stranger});
  EXPECT_TRUE(Traced("CseTptPair::ReleaseDataTpt, Null"));
  EXPECT_TRUE(Traced("CseTptPair::RelDataTpt, Error"));
  EXPECT_EQ(list().GetAllDataTptNums(), 1u);
  list().ReleaseTptPair(4, cmd, {out[0].pDataTpt});
  EXPECT_TRUE(list().Pairs().empty());
}

TEST_F(Pairs, ProtocolKindCheck) {
  signed char created = 0;
  CMmCommandTransport* cmd = Cmd(4, "media.example", 8443, created);
  std::vector<DataTptAt> out;
  unsigned conn = 0;
  // Data types 1 and 2, lowest bit first, so out[0] and out[1] below are known.
  ASSERT_EQ(list().GetDataTpt(4, cmd, 5004, 0b0011, &manager, out, conn, 0), 0u);
  CMmDataTransportProxy* udp = out[0].pDataTpt;
  CMmDataTransportProxy* tcp = out[1].pDataTpt;
  Attach(udp, 1, true);
  CMmDataTransport* t = Attach(tcp, 2, true);
  // Kinds 1 and 2 disagree, and the answer is the same whichever of the two is asked about.
  EXPECT_FALSE(list().DataTptConsisent(cmd, udp));
  EXPECT_FALSE(list().DataTptConsisent(cmd, tcp));
  // Two streams agree.
  udp->m_dataTp->conntype = 4;
  EXPECT_TRUE(list().DataTptConsisent(cmd, udp));
  // Puts the mismatch back, so that the pass below can come only from the rebuild.
  udp->m_dataTp->conntype = 1;
  // The TCP one rebuilding for a protocol change does not count.
  auto* engine = new _NEWCS_::CMmRebuildEngine(nullptr, t, 8);
  engine->m_bProtChange = true;
  // The proxy learns of the rebuild through its main connection, which Attach made this one.
  t->m_pEngine = engine;
  EXPECT_TRUE(tcp->RebuildingByProtChange());
  EXPECT_TRUE(list().DataTptConsisent(cmd, udp));
  // Null arguments and unknown command transports pass.
  EXPECT_TRUE(list().DataTptConsisent(nullptr, udp));
  EXPECT_TRUE(Traced("pCmdTpt && pDataTpt"));
  CMmCommandTransport stranger(nullptr, &manager, 0);
  EXPECT_TRUE(list().DataTptConsisent(&stranger, udp));
  EXPECT_TRUE(Traced("CseTptManger::DataTptConsisent, Error"));
}

TEST_F(Pairs, Lookups) {
  signed char created = 0;
  CMmCommandTransport* cmd = Cmd(4, "media.example", 8443, created);
  // Type 4 is taken on the first pair, so this makes a second pair on the same address and port.
  CMmCommandTransport* other = Cmd(4, "media.example", 8443, created);
  std::vector<DataTptAt> out, out2;
  unsigned conn = 0;
  ASSERT_EQ(list().GetDataTpt(4, cmd, 5004, 0b0110, &manager, out, conn, 0), 0u);
  ASSERT_EQ(list().GetDataTpt(4, other, 5004, 0b1000, &manager, out2, conn, 0), 0u);
  EXPECT_EQ(manager.find_its_data_tpt(cmd, 2), out[0].pDataTpt);
  EXPECT_EQ(manager.find_its_data_tpt(cmd, 4), out[1].pDataTpt);
  EXPECT_EQ(manager.find_its_data_tpt(cmd, 6), nullptr);  // exact type, not a mask
  EXPECT_EQ(manager.find_its_data_tpt(cmd, 8), nullptr);  // only the first pair is searched
  EXPECT_EQ(manager.find_its_data_tpt(other, 8), out2[0].pDataTpt);
  // Data type 0 matches no transport and gives null.
  EXPECT_EQ(manager.find_its_data_tpt(cmd, 0), nullptr);
  EXPECT_TRUE(Traced("CMmClientSessionManager::find_its_data_tpt, cmd_tpt: "));
  EXPECT_EQ(manager.find_corresponding_cmd_tpt(out[1].pDataTpt), cmd);
  // The reverse lookup goes through all pairs: this proxy belongs to the second one.
  EXPECT_EQ(manager.find_corresponding_cmd_tpt(out2[0].pDataTpt), other);
  EXPECT_EQ(manager.find_corresponding_cmd_tpt(nullptr), nullptr);
  EXPECT_TRUE(Traced("CMmClientSessionManager::find_corresponding_cmd_tpt, datatpt=null"));
  // Asks one pair only, so a proxy of the other pair is not found.
  EXPECT_TRUE(PairOf(cmd)->ExistedThisDataTpt(out[0].pDataTpt));
  EXPECT_FALSE(PairOf(cmd)->ExistedThisDataTpt(out2[0].pDataTpt));
}

}  // namespace

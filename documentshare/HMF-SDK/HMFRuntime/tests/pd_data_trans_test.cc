/*
 * Checks CPDDataTrans in both directions: what received PDUs become for an object, and which PDUs
 * its send methods hand to the engine and the recorder. A Session provides the fake engine, view
 * and recorder, and a Tree provides a root, a page and an object at 0x10, 2, 7. Received data goes
 * from a PDU builder through Deliver into t.obj->log. Sent data is read back from s.engine.sent
 * and s.recorder.records, which tests clear between cases so that the counts belong to one call.
 */
#include <gtest/gtest.h>

#include <functional>

#include "documentshare/HMF-SDK/HMFRuntime/tests/hmf_comm_fakes.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_data_info_bag.h"

namespace {

using namespace hmftest;

CPDNodePath ObjPath() {
  CPDNodePath p;
  p.Push(0x10);
  p.Push(2);
  p.Push(7);
  return p;
}

// CPDUSender writes header, path and command type, then lets the bag append its body. The bytes
// are copied out because the sender ends with this function.
B Pdu(NodeCmdType type, const CPDUBag& bag) {
  CPDUSender pdu(ObjPath(), type, bag);
  return B(pdu.GetFirst(), pdu.GetFirst() + pdu.GetSize());
}

// The closing null and 0 stand for the added block, which is then written as a zero length.
B Pub(UserDataOpt opt, unsigned long room, unsigned long dataId, const B& data) {
  return Pdu(PD_NODECMD_PUBLIC_DATA,
             CPDUSenderPubdataBag(opt, room, dataId, data.data(), data.size(), nullptr, 0));
}

// A share record's data: global id, then the description as a block.
B ShareData(unsigned long globalId, const B& desc) {
  // ShareData(0x900, {0xDD}) gives 00 09 00 00, 01 00 00 00, DD: the id, the length 1 and the
  // description.
  CPDUWriteArchive ar;
  ar << globalId;
  ar.WriteBlock(desc.data(), desc.size());
  return B(ar.GetFirst(), ar.GetFirst() + ar.GetSize());
}

TEST(DataTransTest, RoutingOfRoomsAndOptions) {
  Session s;
  const B share = ShareData(0x900, {0xDD});
  const B one = {0xAB};
  // The expected type depends on room and option together: an append gives 301 in room 1 but
  // nothing in room 2. The unreadable file info, the unknown file and the token holders are taken
  // in without a dispatch to the object.
  const struct {
    const char* name;
    B pdu;
    uint32_t dispatched;  // 0: nothing reaches the object
  } cases[] = {
      {"share set", Pub(PD_USERDATA_SET, 2, 1, share), 102},
      {"share listing", Pub(PD_USERDATA_LISTING, 2, 1, share), 117},
      {"share remove, unknown block", Pub(PD_USERDATA_REMOVE, 2, 1, {}), 0},
      {"share clear", Pub(PD_USERDATA_REMOVE_ALL, 2, 0, {}), 116},
      {"share append", Pub(PD_USERDATA_APPEND, 2, 1, share), 0},
      {"parameter append", Pub(PD_USERDATA_APPEND, 1, 4, one), 301},
      {"parameter ask", Pub(PD_USERDATA_ASK, 1, 4, one), 310},
      {"parameter listing", Pub(PD_USERDATA_LISTING, 1, 4, one), 317},
      {"token holders", Pub(PD_USERDATA_SET, 4, 4, one), 0},
      {"file info, unreadable", Pub(PD_USERDATA_SET, 3, 4, one), 0},
      {"file ids, unknown file", Pub(PD_USERDATA_SET, 5, 4, one), 0},
      {"room 9", Pub(PD_USERDATA_SET, 9, 4, one), 0},
      {"status", Pdu(PD_NODECMD_PRIVATE_DATA,
                     CPDUSenderPridataBag(PD_USERDATA_SET, 1, 6, 12, one.data(), 1, nullptr, 0)),
       402},
      {"private room 2", Pdu(PD_NODECMD_PRIVATE_DATA,
                             CPDUSenderPridataBag(PD_USERDATA_SET, 2, 6, 12, one.data(), 1,
                                                  nullptr, 0)),
       0},
      {"object command", Pdu(PD_NODECMD_OBJECT_DATA, CPDUSenderCmdBag(1, one.data(), 1)), 204},
      {"token request", Pdu(PD_NODECMD_TOKEN_REQUEST, CPDUSenderCmdBag(0, one.data(), 1)), 205},
  };
  for (const auto& c : cases) {
    // A new tree for each case keeps them independent. The remove of block 1 expects no dispatch
    // because this tree has never heard of the block, and an earlier share set would change that.
    Tree t;
    // The PDU counts as handled, with result 1, also in the cases where the object gets nothing.
    EXPECT_EQ(Deliver(t.root, c.pdu), 1) << c.name;
    if (c.dispatched == 0) {
      EXPECT_TRUE(t.obj->log.empty()) << c.name;
    } else {
      ASSERT_EQ(t.obj->log.size(), 1u) << c.name;
      EXPECT_EQ(t.obj->log[0].type, c.dispatched) << c.name;
    }
  }
}

TEST(DataTransTest, StatusOfThreeUsersIsOneDispatch) {
  Session s;
  Tree t;
  // Hand-written: private data, set, room 1, data id 6, users 12, 13, 14.
  const B pdu = Hex("07 08 00 22 00000000 03000000 10000000 02000000 07000000 03000000"
                    "02000000 01000000 06000000 0C000000 01000000 A1 00000000"
                    "0D000000 02000000 B1B2 0E000000 00000000");
  EXPECT_EQ(Deliver(t.root, pdu), 1);
  ASSERT_EQ(t.obj->log.size(), 1u);
  const Dispatched& d = t.obj->log[0];
  EXPECT_EQ(d.type, 402u);
  EXPECT_EQ(d.dataId, 6u);
  EXPECT_EQ(d.num, 3u);
  // User 14 has a zero length and still appears as a record with empty data. Only the first user's
  // record is followed by an added block, here the 00000000 after A1.
  EXPECT_EQ(d.records, (std::vector<std::pair<unsigned long, B>>{
                           {12, {0xA1}}, {13, {0xB1, 0xB2}}, {14, {}}}));
}

// The steps build on each other: two blocks are shared, one is deleted, a listing from outside
// replaces the rest, and a listed block is fetched. The expected counts depend on this order.
TEST(DataTransTest, ShareInfoLifecycle) {
  Session s;
  Tree t;
  CPDDataTrans& trans = t.obj->GetDataTranser();
  // Two blocks of ours.
  s.engine.immediateIds = {0x900, 0x901};
  ZU::CMemory block(B{1, 2, 3}.data(), 3);
  const unsigned long h = static_cast<unsigned long>(*block.GetHandle());
  const unsigned char d1[] = {0xD1};
  EXPECT_TRUE(trans.SendSharedData(1, h, d1, 1));
  // The same memory may be shared under a second block id, and a null description of length 0 is
  // accepted.
  EXPECT_TRUE(trans.SendSharedData(2, h, nullptr, 0));
  // Kept to show that the refused call below sends nothing: a block id already in use is turned
  // down before any PDU goes out.
  const size_t sent = s.engine.sent.size();
  EXPECT_FALSE(trans.SendSharedData(1, h, d1, 1));  // block id in use
  EXPECT_EQ(s.engine.sent.size(), sent);
  ASSERT_EQ(sent, 2u);
  // The announcement: set, room 2, block id 1, global id 0x900 and the description.
  EXPECT_EQ(s.engine.sent[0].bytes,
            Hex("07080022 00000000 03000000 10000000 02000000 07000000 02000000"
                "02000000 02000000 01000000 09000000 00090000 01000000 D1 00000000"));
  // Asking with 0 does not create a bag, so a non-null answer shows that sending the shared data
  // has already made it.
  CPDDataInfoBag* bag = t.obj->GetDataInfoBag(0);
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(bag->GetBlockIDRec().size(), 2u);
  EXPECT_EQ(bag->GetShareInfoRec().size(), 2u);

  // Deleting one keeps the other and publishes the removal.
  EXPECT_TRUE(trans.DeleteSharedData(1));
  EXPECT_FALSE(trans.DeleteSharedData(1));
  // The engine is told the global id 0x900, while the caller and the published removal use block
  // id 1.
  EXPECT_EQ(s.engine.deleted, std::vector<unsigned long>({0x900}));
  EXPECT_EQ(s.engine.cancelled, std::vector<unsigned long>({0x900}));
  // The removal reads: public data (2), option 5, room 2, block id 1, then two zero lengths for
  // data and added block.
  EXPECT_EQ(s.engine.sent.back().bytes,
            Hex("07080022 00000000 03000000 10000000 02000000 07000000 02000000"
                "05000000 02000000 01000000 00000000 00000000"));
  ASSERT_EQ(bag->GetBlockIDRec().size(), 1u);
  // Block ids and share descriptions are kept in two lists that have to lose the same entry, so
  // block 2 must be the one left in both.
  EXPECT_EQ(bag->GetBlockIDRec().front().m_dwID, 2u);
  ASSERT_EQ(bag->GetShareInfoRec().size(), 1u);
  EXPECT_EQ(bag->GetShareInfoRec().get()->m_dwID, 2u);

  // A received listing forgets ours and holds exactly the listed ones.
  CPDUWriteArchive body;
  // Option 17 (listing), room 2 and the first block id, 5. Unlike in a set, no added block follows
  // the first record of a listing.
  body << 17ul << 2ul << 5ul;
  const B r5 = ShareData(0xA05, {0x55});
  body.WriteBlock(r5.data(), r5.size());
  body << 6ul;
  const B r6 = ShareData(0xA06, {});
  body.WriteBlock(r6.data(), r6.size());
  body << 8ul;
  // Global id 0xA08, then a description length of 9 with a single byte behind it. Only this record
  // is dropped; blocks 5 and 6 from the same listing are kept.
  const B cut = Hex("080A0000 09000000 01");  // description passes the record
  body.WriteBlock(cut.data(), cut.size());
  // Writes prepared bytes unchanged, so that a body can hold several records and a broken one. It
  // keeps a reference, so body has to outlive raw.
  struct Raw : CPDUBag {
    explicit Raw(const CPDUWriteArchive& a) : ar(a) {}
    void SerializeTo(CPDUWriteArchive& out) const override {
      out.Write(ar.GetFirst(), ar.GetSize());
    }
    const CPDUWriteArchive& ar;
  } raw(body);
  EXPECT_EQ(Deliver(t.root, Pdu(PD_NODECMD_PUBLIC_DATA, raw)), 1);
  std::vector<unsigned long> ids;
  // Packs both ids into one number for the comparison: block 5 with global id 0xA05 gives 0x50A05.
  // This works because the global ids here fit in 16 bits.
  for (const BlockID& b : bag->GetBlockIDRec()) ids.push_back(b.m_dwID * 0x10000 + b.m_dwGlobalID);
  EXPECT_EQ(ids, std::vector<unsigned long>({0x50A05, 0x60A06}));
  EXPECT_EQ(bag->GetShareInfoRec().size(), 2u);
  // A count of one also shows that our own sends and the deletion above dispatched nothing to the
  // object.
  ASSERT_EQ(t.obj->log.size(), 1u);
  EXPECT_EQ(t.obj->log[0].type, 117u);
  EXPECT_EQ(t.obj->log[0].records,
            (std::vector<std::pair<unsigned long, B>>{{0xA05, {0x55}}, {0xA06, {}}}));
  // Each kept entry is reported to the object as a set of one block, although the PDU was a single
  // listing.
  EXPECT_EQ(t.obj->shareRecords, (std::vector<std::vector<unsigned long>>{
                                     {PD_USERDATA_SET, 5, 0xA05}, {PD_USERDATA_SET, 6, 0xA06}}));

  // The block arrives when asked for.
  ASSERT_TRUE(trans.RequestSharedData(6));
  // Block 99 is not in the listing, so there is no global id to ask the engine for and the request
  // is refused.
  EXPECT_FALSE(trans.RequestSharedData(99));
  s.engine.store[0xA06] = {9, 8};
  s.engine.DeliverAll();
  ASSERT_EQ(t.obj->log.size(), 2u);
  EXPECT_EQ(t.obj->log[1].type, 1u);
  // The engine knows the block as 0xA06, but the object receives it under its block id 6.
  EXPECT_EQ(t.obj->log[1].records, (std::vector<std::pair<unsigned long, B>>{{6, {9, 8}}}));
}

TEST(DataTransTest, PublicDataGoesToTheServerOnlyForAsks) {
  Session s;
  Tree t;
  CPDDataTrans& trans = t.obj->GetDataTranser();
  const unsigned char one[] = {1};
  // Both ask options go to 0x5E alone, since only an answer is wanted, while set and remove go to
  // 0xC0.
  const struct {
    UserDataOpt opt;
    unsigned long target;
  } cases[] = {{PD_USERDATA_SET, 0xC0}, {PD_USERDATA_ASK_ALL, 0x5E}, {PD_USERDATA_ASK, 0x5E},
               {PD_USERDATA_REMOVE, 0xC0}};
  for (const auto& c : cases) {
    s.engine.sent.clear();
    EXPECT_TRUE(trans.SetPublicData(c.opt, PD_PUBROOM_PARAMETER, 1, one, 1, nullptr, 0, 0, 0));
    ASSERT_EQ(s.engine.sent.size(), 1u);
    EXPECT_EQ(s.engine.sent[0].target, c.target) << c.opt;  // 0 is the channel
    EXPECT_EQ(s.engine.sent[0].priority, 2);
  }
}

TEST(DataTransTest, PrivateDataGoesToThePresenterFirstUnlessWeAreIt) {
  Session s;
  Tree t;
  CPDDataTrans& trans = t.obj->GetDataTranser();
  const unsigned char one[] = {1};
  // We are user 3. With presenter 3 a set goes to 0x5E only; with presenter 4 it goes to user 4
  // first and then to 0x5E. Asks skip the presenter.
  const struct {
    unsigned long presenter;
    UserDataOpt opt;
    std::vector<unsigned long> targets;
  } cases[] = {{3, PD_USERDATA_SET, {0x5E}},
               {4, PD_USERDATA_SET, {4, 0x5E}},
               {4, PD_USERDATA_ASK, {0x5E}},
               {4, PD_USERDATA_ASK_ALL, {0x5E}}};
  for (const auto& c : cases) {
    // Cleared at the start of a case and not at its end, so the last case's PDU is still there for
    // the byte check after the loop. Its option 18 is the 12000000 in those bytes.
    s.engine.sent.clear();
    s.view.SetPresenterID(c.presenter);
    EXPECT_TRUE(trans.SetPrivateData(c.opt, PD_PRIROOM_STATUS, 6, one, 1, nullptr, 0));
    std::vector<unsigned long> targets;
    for (const SentPdu& p : s.engine.sent) targets.push_back(p.target);
    EXPECT_EQ(targets, c.targets) << c.presenter << " " << c.opt;
  }
  // The body carries our user id (3).
  EXPECT_EQ(s.engine.sent[0].bytes,
            Hex("07080022 00000000 03000000 10000000 02000000 07000000 03000000"
                "12000000 01000000 06000000 03000000 01000000 01 00000000"));
}

TEST(DataTransTest, RecordingPayloads) {
  Session s;
  s.recorder.SetRecording(true);
  const unsigned char one[] = {1};
  // All bits set marks a parameter or id that the recorded payload does not have.
  const unsigned long X = 0xFFFFFFFF;
  // The last two arguments of SetPublicData, 10 and 12, reach the payload only for file data ids
  // and for the share listing; file info, the share removal and the parameter ask record X
  // instead. A command to one user has PDU type 34 and that user as its second parameter; the
  // other rows have type 80.
  const struct {
    const char* name;
    int kind;
    std::function<bool(CPDDataTrans&)> send;
    unsigned char event, pduType;
    unsigned long p0, p1;
    short priority;
    unsigned long target;
  } cases[] = {
      {"object command to user 7", 3,
       [&](CPDDataTrans& t) { return t.SendCommandData(PD_NODECMD_OBJECT_DATA, one, 1, 2, 7); },
       44, 34, X, 7, 2, 7},
      {"token request", 1,
       [&](CPDDataTrans& t) { return t.SendCommandData(PD_NODECMD_TOKEN_REQUEST, one, 1, 2, 0); },
       44, 80, X, X, 2, 0},
      {"file data ids", 2,
       [&](CPDDataTrans& t) {
         return t.SetPublicData(PD_USERDATA_SET, PD_PUBROOM_FILEDATAIDS, 1, one, 1, nullptr, 0,
                                10, 12);
       },
       42, 80, 10, 12, 2, 0},
      {"file info", 5,
       [&](CPDDataTrans& t) {
         return t.SetPublicData(PD_USERDATA_SET, PD_PUBROOM_FILEINFO, 1, one, 1, nullptr, 0, 10,
                                12);
       },
       43, 80, X, X, 2, 0},
      {"share listing", 4,
       [&](CPDDataTrans& t) {
         return t.SetPublicData(PD_USERDATA_LISTING, PD_PUBROOM_SHAREINFO, 1, one, 1, nullptr, 0,
                                10, 12);
       },
       45, 80, 10, 12, 2, 0},
      {"share removal", 0,
       [&](CPDDataTrans& t) {
         return t.SetPublicData(PD_USERDATA_REMOVE, PD_PUBROOM_SHAREINFO, 1, nullptr, 0, nullptr,
                                0, 10, 12);
       },
       45, 80, X, X, 2, 0},
      {"parameter ask", 9,
       [&](CPDDataTrans& t) {
         return t.SetPublicData(PD_USERDATA_ASK, PD_PUBROOM_PARAMETER, 1, one, 1, nullptr, 0, 10,
                                12);
       },
       255, 80, X, X, 2, 0x5E},
      {"status", 1,
       [&](CPDDataTrans& t) {
         return t.SetPrivateData(PD_USERDATA_SET, PD_PRIROOM_STATUS, 6, one, 1, nullptr, 0);
       },
       255, 80, X, X, 2, 0x5E},
  };
  for (const auto& c : cases) {
    Tree t(c.kind);
    // Cleared after the tree is built, so that the counts below belong to the send under test.
    s.recorder.records.clear();
    s.engine.sent.clear();
    EXPECT_TRUE(c.send(t.obj->GetDataTranser())) << c.name;
    ASSERT_EQ(s.recorder.records.size(), 1u) << c.name;
    const Recorded& r = s.recorder.records[0];
    EXPECT_EQ(r.payload.m_nEventType, c.event) << c.name;
    EXPECT_EQ(r.payload.m_nType, c.pduType) << c.name;
    // Kinds 1 to 5 land in the upper four bits, so kind 3 gives 0x30. Kinds 0 and 9 are outside
    // that range and give 0xF0.
    EXPECT_EQ(r.payload.m_nFlag, c.kind >= 1 && c.kind <= 5 ? c.kind << 4 : 0xF0) << c.name;
    EXPECT_EQ(r.payload.m_nDocID, 0x10u);
    EXPECT_EQ(r.payload.m_nPageID, 2u);
    EXPECT_EQ(r.payload.m_nObjID, 7u);
    EXPECT_EQ(r.payload.m_nParam1, c.p0) << c.name;
    EXPECT_EQ(r.payload.m_nParam2, c.p1) << c.name;
    EXPECT_EQ(r.priority, c.priority) << c.name;
    // The recorder sees target 0 for data meant for everyone, where the engine gets 0xC0.
    EXPECT_EQ(r.target, c.target) << c.name;
    ASSERT_FALSE(s.engine.sent.empty());
    EXPECT_EQ(r.bytes, s.engine.sent.back().bytes) << c.name;  // the same PDU
  }
  // A page node lacks the object id; the recorder-only target sends nothing.
  Tree t;
  s.recorder.records.clear();
  s.engine.sent.clear();
  EXPECT_TRUE(t.page->GetDataTranser().SendCommandData(PD_NODECMD_OBJECT_DATA, one, 1, 2,
                                                      0xFFFFFFFE));
  ASSERT_EQ(s.recorder.records.size(), 1u);
  EXPECT_EQ(s.recorder.records[0].payload.m_nObjID, X);
  EXPECT_EQ(s.recorder.records[0].payload.m_nFlag, 0xF0);
  EXPECT_TRUE(s.engine.sent.empty());
}

}  // namespace

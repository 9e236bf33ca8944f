#include "documentshare/HMF-SDK/HMFRuntime/pd_node_pdu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/pd_comm_disp.h"
#include "documentshare/HMF-SDK/HMFRuntime/pd_data_info_bag.h"
#include "documentshare/include/hmf/kq/kq_memory_table.h"

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"

namespace {

typedef std::vector<unsigned char> B;

using hmftest::Bytes;
using hmftest::Hex;

CPDNodePath PathOf(std::initializer_list<unsigned long> ids) {
  CPDNodePath path;
  for (unsigned long id : ids) path.Push(id);
  return path;
}

// An object command for object 7 on page 2 of document 0x10.
const char kObjectCommandPdu[] =
    "07 08 00 22 00000000"
    "00000003 00000010 00000002 00000007"
    "00000004"
    "00 0000000000000000 00000002 AB CD";

TEST(NodePduTest, ObjectCommandFixtureIsWhatTheSenderWritesAndTheReceiverReads) {
  const unsigned char data[] = {0xAB, 0xCD};
  CPDUSender sender(PathOf({0x10, 2, 7}), PD_NODECMD_OBJECT_DATA,
                    CPDUSenderCmdBag(1, data, sizeof data));
  const B fixture = Hex(kObjectCommandPdu);
  EXPECT_EQ(Bytes(sender.GetFirst(), sender.GetSize()), fixture);

  CPDUReceiver rx(fixture.data(), fixture.size());
  ASSERT_TRUE(rx.bValidPdu());
  ASSERT_TRUE(rx.bValidPath());
  EXPECT_EQ(rx.GetPath(), PathOf({0x10, 2, 7}));
  EXPECT_EQ(rx.GetCmdType(), PD_NODECMD_OBJECT_DATA);
  CPDUReadArchive& ar = rx.GetArchive();
  EXPECT_EQ(ar.Tell(), 28u);
  unsigned char zero8 = 1;
  unsigned long long zero64 = 1;
  const unsigned char* first = nullptr;
  unsigned long size = 0;
  ar >> zero8 >> zero64;
  ASSERT_TRUE(ar.ReadBlock(first, size));
  EXPECT_EQ(zero8, 0);
  EXPECT_EQ(zero64, 0u);
  EXPECT_EQ(Bytes(first, size), B({0xAB, 0xCD}));
  EXPECT_TRUE(ar.AtEnd());
}

TEST(NodePduTest, TokenRequestBodyIsTheBlockAlone) {
  const unsigned char data[] = {0x01};
  CPDUSender sender(PathOf({5}), PD_NODECMD_TOKEN_REQUEST, CPDUSenderCmdBag(0, data, 1));
  EXPECT_EQ(Bytes(sender.GetFirst(), sender.GetSize()),
            Hex("07 08 00 22 00000000 00000001 00000005 00000005 00000001 01"));
}

TEST(NodePduTest, HeaderAndPathCases) {
  struct Case {
    const char* name;
    const char* hex;
    bool validPdu;
    bool validPath;
    unsigned long count;
    uint32_t cmd;
  };
  const Case cases[] = {
      {"short header without the version byte", "04 00 22 00000000 00000001 00000009 00000004",
       true, true, 1, 4},
      {"another PDU type", "07 08 00 21 00000000 00000001 00000009 00000004", false, false, 0, 0},
      {"header cut short", "07 08 00 22 0000", false, false, 0, 0},
      {"empty", "", false, false, 0, 0},
      {"ten ids",
       "07 08 00 22 00000000 0000000A 00000001 00000002 00000003 00000004 00000005"
       " 00000006 00000007 00000008 00000009 0000000A 00000002",
       true, true, 10, 2},
      {"eleven ids",
       "07 08 00 22 00000000 0000000B 00000001 00000002 00000003 00000004 00000005"
       " 00000006 00000007 00000008 00000009 0000000A 0000000B 00000002",
       true, false, 0, 0},
      {"ids cut short", "07 08 00 22 00000000 00000003 00000010 00000002", true, false, 0, 0},
      {"no command type", "07 08 00 22 00000000 00000001 00000010", true, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const B pdu = Hex(c.hex);
    CPDUReceiver rx(pdu.data(), pdu.size());
    EXPECT_EQ(rx.bValidPdu(), c.validPdu);
    EXPECT_EQ(rx.bValidPath(), c.validPath);
    EXPECT_EQ(rx.GetPath().GetCount(), c.count);
    EXPECT_EQ(static_cast<uint32_t>(rx.GetCmdType()), c.cmd);
  }
}

TEST(NodePduTest, ElevenIdsInTheObjectCommandFixtureGiveNoPath) {
  B pdu = Hex(kObjectCommandPdu);
  pdu[11] = 11;
  CPDUReceiver rx(pdu.data(), pdu.size());
  EXPECT_TRUE(rx.bValidPdu());
  EXPECT_FALSE(rx.bValidPath());
  EXPECT_TRUE(rx.GetPath().IsEmpty());
  EXPECT_EQ(static_cast<uint32_t>(rx.GetCmdType()), 0u);
}

// Public data: option 2, room 2, data id 5, data 01 02, added FF.
const char kPubdataBody[] = "00000002 00000002 00000005 00000002 0102 00000001 FF";

TEST(NodePduTest, PublicDataBodyFixture) {
  const unsigned char data[] = {1, 2};
  const unsigned char added[] = {0xFF};
  CPDUWriteArchive ar;
  CPDUSenderPubdataBag(PD_USERDATA_SET, 2, 5, data, 2, added, 1).SerializeTo(ar);
  EXPECT_EQ(Bytes(ar.GetFirst(), ar.GetSize()), Hex(kPubdataBody));

  // A second record after the added data.
  const B body = Hex(std::string(kPubdataBody) + "00000006 00000001 03");
  CPDUReadArchive in(body.data(), body.size());
  CPDUReceiverPubdata rx(in);
  EXPECT_EQ(rx.GetOpt(), PD_USERDATA_SET);
  EXPECT_EQ(rx.GetRoomID(), 2u);
  ASSERT_FALSE(rx.Eof());
  EXPECT_EQ(rx.GetDataID(), 5u);
  EXPECT_EQ(Bytes(rx.GetData(), rx.GetDataSize()), B({1, 2}));
  EXPECT_EQ(Bytes(rx.GetAddedData(), rx.GetAddedSize()), B({0xFF}));
  rx.Next();
  ASSERT_FALSE(rx.Eof());
  EXPECT_EQ(rx.GetDataID(), 6u);
  EXPECT_EQ(Bytes(rx.GetData(), rx.GetDataSize()), B({3}));
  rx.Next();
  EXPECT_TRUE(rx.Eof());
}

TEST(NodePduTest, ListingCarriesNoAddedData) {
  const B body = Hex("00000011 00000002 00000001 00000001 AA 00000002 00000002 BBCC");
  CPDUReadArchive in(body.data(), body.size());
  CPDUReceiverPubdata rx(in);
  std::vector<std::pair<unsigned long, B>> records;
  for (; !rx.Eof(); rx.Next())
    records.emplace_back(rx.GetDataID(), Bytes(rx.GetData(), rx.GetDataSize()));
  EXPECT_EQ(rx.GetOpt(), PD_USERDATA_LISTING);
  EXPECT_EQ(rx.GetAddedData(), nullptr);
  const std::vector<std::pair<unsigned long, B>> want = {{1, B{0xAA}}, {2, B{0xBB, 0xCC}}};
  EXPECT_EQ(records, want);
}

TEST(NodePduTest, PrivateDataBodyFixtureWithThreeUsers) {
  const unsigned char data[] = {0x10};
  CPDUWriteArchive ar;
  CPDUSenderPridataBag(PD_USERDATA_SET, 1, 9, 3, data, 1, nullptr, 0).SerializeTo(ar);
  const char kBody[] = "00000002 00000001 00000009 00000003 00000001 10 00000000";
  EXPECT_EQ(Bytes(ar.GetFirst(), ar.GetSize()), Hex(kBody));

  const B body = Hex(std::string(kBody) + "00000004 00000001 20 00000005 00000000");
  CPDUReadArchive in(body.data(), body.size());
  CPDUReceiverPridata rx(in);
  EXPECT_EQ(rx.GetRoomID(), 1u);
  EXPECT_EQ(rx.GetDataID(), 9u);
  EXPECT_EQ(rx.GetAddedData(), nullptr);
  std::vector<std::pair<unsigned long, B>> users;
  for (; !rx.Eof(); rx.Next())
    users.emplace_back(rx.GetUserID(), Bytes(rx.GetData(), rx.GetDataSize()));
  const std::vector<std::pair<unsigned long, B>> want = {{3, B{0x10}}, {4, B{0x20}}, {5, B{}}};
  EXPECT_EQ(users, want);
}

// Every cut of a two-record body yields only whole records that lie inside
// the bytes; a count beyond them ends the records.
TEST(NodePduTest, CutOrOversizedBodiesYieldOnlyWholeRecords) {
  const B full = Hex(std::string(kPubdataBody) + "00000006 00000001 03");
  for (size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(n);
    const B cut(full.begin(), full.begin() + static_cast<long>(n));
    CPDUReadArchive in(cut.data(), cut.size());
    CPDUReceiverPubdata rx(in);
    size_t records = 0;
    for (; !rx.Eof(); rx.Next()) {
      ++records;
      if (rx.GetDataSize() != 0) {
        EXPECT_GE(rx.GetData(), cut.data());
        EXPECT_LE(rx.GetData() + rx.GetDataSize(), cut.data() + cut.size());
      }
    }
    const size_t want = n == full.size() ? 2 : (n >= 18 ? 1 : 0);
    EXPECT_EQ(records, want);
  }
  const B huge = Hex("00000001 00000001 00000005 FFFFFFFF 0102");
  CPDUReadArchive in(huge.data(), huge.size());
  CPDUReceiverPubdata rx(in);
  EXPECT_TRUE(rx.Eof());
  EXPECT_EQ(rx.GetData(), nullptr);
}

TEST(DataRecordsTest, ShareInformationPacksGlobalIdAndDescription) {
  const unsigned char desc[] = {'x', 'y', 'z'};
  PDShareInfo* info = new PDShareInfo(4, 0x01020304, desc, 3);
  EXPECT_NE(info->m_pData, desc);
  CPDUWriteArchive ar;
  info->Pack(ar);
  EXPECT_EQ(Bytes(ar.GetFirst(), ar.GetSize()), Hex("01020304 00000003 78797A"));
  info->Release(0);

  const struct {
    const unsigned char* data;
    unsigned long size;
  } none[] = {{nullptr, 3}, {desc, 0}};
  for (const auto& c : none) {
    PDShareInfo empty(4, 9, c.data, c.size);
    EXPECT_EQ(empty.m_pData, nullptr);
    EXPECT_EQ(empty.m_dwSize, 0u);
    CPDUWriteArchive out;
    empty.Pack(out);
    EXPECT_EQ(Bytes(out.GetFirst(), out.GetSize()), Hex("00000009 00000000"));
  }
}

TEST(DataRecordsTest, DispatchTypes) {
  const unsigned char body[] = {0};
  CPDUReadArchive ar(body, 1);
  CPDCommDispSharedData shared(1, nullptr, 0);
  CPDCommDispDataInfo info(PD_USERDATA_LISTING, 0, nullptr);
  CPDCommDispCmd cmd(PD_NODECMD_TOKEN_REQUEST, ar, 2, 8);
  CPDCommDispPublicData pub(PD_USERDATA_APPEND, 0, nullptr, nullptr, 0);
  CPDCommDispStatueData status(PD_USERDATA_REMOVE, 6, 0, nullptr, nullptr, 0);
  const std::pair<const CPDCommDisp*, uint32_t> cases[] = {
      {&shared, 1}, {&info, 117}, {&cmd, 205}, {&pub, 301}, {&status, 405}};
  for (const auto& c : cases) EXPECT_EQ(c.first->GetType(), c.second);
  EXPECT_EQ(status.GetType(), 6u);
  EXPECT_EQ(cmd.GetSenderId(), 8u);
  EXPECT_EQ(&cmd.GetStream(), &ar);
}

TEST(DataRecordsTest, AddedDataIsEmptyOrItsRange) {
  const unsigned char added[] = {1, 2, 3};
  CPDCommDispPublicData with(PD_USERDATA_SET, 0, nullptr, added, 3);
  EXPECT_EQ(with.GetAddedFirst(), added);
  EXPECT_EQ(with.GetAddedLast(), added + 3);
  CPDCommDispPublicData without(PD_USERDATA_SET, 0, nullptr, added, 0);
  EXPECT_EQ(without.GetAddedFirst(), nullptr);
  EXPECT_EQ(without.GetAddedLast(), nullptr);
}

TEST(DataRecordsTest, SharedDataCopiesTheMemoryBlock) {
  KQMemoryResetForTesting();
  uint32_t handle = 0;
  ASSERT_EQ(KQMemoryAlloc(4, &handle), static_cast<uint32_t>(KQMEM_OK));
  const unsigned char bytes[] = {9, 8, 7, 6};
  const uint32_t n = 4;
  ASSERT_EQ(KQMemoryWrite(handle, 0, bytes, &n), static_cast<uint32_t>(KQMEM_OK));
  {
    CPDCommDispSharedData rec(3, static_cast<unsigned long>(handle));
    EXPECT_EQ(rec.GetID(), 3u);
    EXPECT_EQ(Bytes(rec.GetFirst(), rec.GetSize()), B({9, 8, 7, 6}));
  }
  CPDCommDispSharedData unknown(3, static_cast<unsigned long>(handle + 1000));
  EXPECT_EQ(unknown.GetFirst(), nullptr);
  EXPECT_EQ(unknown.GetSize(), 0u);
  KQMemoryResetForTesting();
}

// Lookups take the first match in list order; removals release what they
// remove, and the node releases what is left with its bag (leak check).
TEST(DataRecordsTest, BagListsFindFirstAndReleaseWhatTheyRemove) {
  CPDNodeBase node(nullptr);
  CPDDataInfoBag* bag = node.GetDataInfoBag(1);
  ASSERT_NE(bag, nullptr);
  bag->GetBlockIDRec().push_back({1, 100});
  bag->GetBlockIDRec().push_back({2, 200});
  bag->GetBlockIDRec().push_back({1, 300});
  const unsigned char desc[] = {7};
  CShareInfoRecd shares = bag->GetShareInfoRec();
  shares.push_back(new PDShareInfo(1, 100, desc, 1));
  shares.push_back(new PDShareInfo(2, 200));
  shares.push_back(new PDShareInfo(1, 300));

  ASSERT_NE(bag->FindBlockID(FindByID(1)), nullptr);
  EXPECT_EQ(bag->FindBlockID(FindByID(1))->m_dwGlobalID, 100u);
  ASSERT_NE(bag->FindBlockID(FindByGlobalID(300)), nullptr);
  EXPECT_EQ(bag->FindBlockID(FindByGlobalID(300))->m_dwID, 1u);
  EXPECT_EQ(bag->FindBlockID(FindByGlobalID(400)), nullptr);

  BlockID removed;
  EXPECT_TRUE(bag->EraseBlockID(FindByID(1), &removed));
  EXPECT_EQ(removed.m_dwGlobalID, 100u);
  EXPECT_FALSE(bag->EraseBlockID(FindByID(9)));
  EXPECT_EQ(bag->GetBlockIDRec().size(), 2u);

  CShareInfoRecd cursor = bag->GetShareInfoRec();
  ASSERT_NE(cursor.find(FindByID(1)), nullptr);
  EXPECT_EQ(cursor.get()->m_dwGlobalID, 100u);
  cursor.erase(0);
  EXPECT_EQ(cursor.get()->m_dwID, 2u);  // the cursor moves on
  EXPECT_EQ(cursor.find(FindByID(1))->m_dwGlobalID, 300u);
  EXPECT_EQ(cursor.find(FindByID(9)), nullptr);
  cursor.erase(0);  // nothing under the cursor
  EXPECT_EQ(cursor.size(), 2u);
}

TEST(DataRecordsTest, ClearReleasesEveryShareRecord) {
  CPDDataInfoBag* bag = new CPDDataInfoBag;
  CShareInfoRecd shares = bag->GetShareInfoRec();
  for (unsigned long id = 1; id <= 3; ++id) shares.push_back(new PDShareInfo(id));
  shares.clear(1);
  EXPECT_EQ(bag->GetShareInfoRec().size(), 0u);
  EXPECT_TRUE(bag->GetShareInfoRec().eof());
  bag->GetShareInfoRec().push_back(new PDShareInfo(4));
  bag->Release(0);
}

}  // namespace

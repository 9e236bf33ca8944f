// The runtime's data records: share information, dispatch records, bags.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "documentshare/include/hmf/kq/kq_memory_table.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_data_info_bag.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"

namespace {

typedef std::vector<unsigned char> B;

using hmftest::Bytes;
using hmftest::Hex;

// The record's own id, 4, never reaches the output. Pack writes the global id, the byte count and
// then the bytes, with both numbers low byte first: 0x01020304 gives 04030201, size 3 gives
// 03000000, and x, y, z give 78797A.
TEST(DataRecordsTest, ShareInformationPacksGlobalIdAndDescription) {
  const unsigned char desc[] = {'x', 'y', 'z'};
  PDShareInfo* info = new PDShareInfo(4, 0x01020304, desc, 3);
  // A different address shows that the record holds its own copy, so the caller's array need not
  // outlive it.
  EXPECT_NE(info->m_pData, desc);
  CPDUWriteArchive ar;
  info->Pack(ar);
  EXPECT_EQ(Bytes(ar.GetFirst(), ar.GetSize()), Hex("04030201 03000000 78797A"));
  info->Release(0);

  // A null pointer with a size and a real pointer with size 0 must both end as null and 0.
  // Otherwise Pack would announce three bytes it has no source for. What is left is global id 9
  // and a zero count.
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
    EXPECT_EQ(Bytes(out.GetFirst(), out.GetSize()), Hex("09000000 00000000"));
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
  // The pairs go through base pointers, so GetType here is the one the base class offers, whatever
  // the concrete record declares under the same name.
  const std::pair<const CPDCommDisp*, uint32_t> cases[] = {
      {&shared, 1}, {&info, 117}, {&cmd, 205}, {&pub, 301}, {&status, 405}};
  for (const auto& c : cases) EXPECT_EQ(c.first->GetType(), c.second);
  // Called on the concrete record, GetType answers 6, the second constructor argument, although
  // the base pointer above gave 405. The type the call is made through decides which number comes
  // back.
  EXPECT_EQ(status.GetType(), 6u);
  EXPECT_EQ(cmd.GetSenderId(), 8u);
  // The command hands back the very archive it was given, so that archive has to live as long as
  // the command.
  EXPECT_EQ(&cmd.GetStream(), &ar);
}

TEST(DataRecordsTest, AddedDataIsEmptyOrItsRange) {
  const unsigned char added[] = {1, 2, 3};
  CPDCommDispPublicData with(PD_USERDATA_SET, 0, nullptr, added, 3);
  EXPECT_EQ(with.GetAddedFirst(), added);
  EXPECT_EQ(with.GetAddedLast(), added + 3);
  // A size of 0 wins over a valid pointer: both ends of the range become null, so a loop from
  // first to last does nothing.
  CPDCommDispPublicData without(PD_USERDATA_SET, 0, nullptr, added, 0);
  EXPECT_EQ(without.GetAddedFirst(), nullptr);
  EXPECT_EQ(without.GetAddedLast(), nullptr);
}

TEST(DataRecordsTest, SharedDataCopiesTheMemoryBlock) {
  // Blocks live in process-wide state. Resetting before and after keeps this test apart from
  // handles made by others.
  KQMemoryResetForTesting();
  uint32_t handle = 0;
  ASSERT_EQ(KQMemoryAlloc(4, &handle), static_cast<uint32_t>(KQMEM_OK));
  const unsigned char bytes[] = {9, 8, 7, 6};
  const uint32_t n = 4;
  ASSERT_EQ(KQMemoryWrite(handle, 0, bytes, &n), static_cast<uint32_t>(KQMEM_OK));
  {
    // This two-argument form takes a block handle and fetches the bytes and their length itself.
    CPDCommDispSharedData rec(3, static_cast<unsigned long>(handle));
    EXPECT_EQ(rec.GetID(), 3u);
    EXPECT_EQ(Bytes(rec.GetFirst(), rec.GetSize()), B({9, 8, 7, 6}));
  }
  // No block was allocated under this handle. The record still constructs, but stays empty.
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
  // Id 1 is entered twice with different global ids, 100 and 300, so the checks can tell which of
  // the two a lookup picked.
  bag->GetBlockIDRec().push_back({1, 100});
  bag->GetBlockIDRec().push_back({2, 200});
  bag->GetBlockIDRec().push_back({1, 300});
  const unsigned char desc[] = {7};
  // The list object is held by value yet works on the bag's own records: what is pushed here is
  // found again through the second one fetched below.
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
  // A successful find also places the cursor, which is what get and erase then act on.
  ASSERT_NE(cursor.find(FindByID(1)), nullptr);
  EXPECT_EQ(cursor.get()->m_dwGlobalID, 100u);
  cursor.erase(0);
  EXPECT_EQ(cursor.get()->m_dwID, 2u);  // the cursor moves on
  EXPECT_EQ(cursor.find(FindByID(1))->m_dwGlobalID, 300u);
  // The failed find leaves the cursor on nothing, so the erase that follows must keep both
  // records.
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
  // One record stays in the bag on purpose, so that releasing the bag has something left to free.
  bag->GetShareInfoRec().push_back(new PDShareInfo(4));
  bag->Release(0);
}

}  // namespace

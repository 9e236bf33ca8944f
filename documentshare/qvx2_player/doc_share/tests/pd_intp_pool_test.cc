// The interpreters' pool: pieces live and die one by one; chunks are
// emptied with their last piece, a few kept for reuse; the parser's
// interpreters hold copies.
#include "documentshare/qvx2_player/doc_share/pd_intp_pool.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"
#include "documentshare/qvx2_player/doc_share/tests/doc_share_test_util.h"

namespace {

using docsharetest::Bytes;
using docsharetest::Written;

TEST(IntpPool, ChunksGoBackWithTheirLastPiece) {
  const size_t before = pdintp_pool::ChunksForTesting();
  std::vector<unsigned char*> pieces;
  // Over three chunks of pieces of every small size.
  for (size_t i = 0; pieces.size() < 60000; ++i) {
    const size_t n = 1 + i % 90;
    auto* p = static_cast<unsigned char*>(pdintp_pool::Alloc(n));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(void*), 0u);
    std::memset(p, static_cast<int>(i), n);
    pieces.push_back(p);
  }
  const size_t grown = pdintp_pool::ChunksForTesting();
  ASSERT_GE(grown, before + 3);
  // Every piece still holds what was written in it: none overlaps another
  // or its header.
  for (size_t i = 0; i < pieces.size(); ++i) {
    const size_t n = 1 + i % 90;
    ASSERT_EQ(std::count(pieces[i], pieces[i] + n, static_cast<unsigned char>(i)), static_cast<long>(n)) << i;
  }
  unsigned char* first = pieces.front();
  std::vector<unsigned char*> rest(pieces.begin() + 1, pieces.end());
  std::shuffle(rest.begin(), rest.end(), std::mt19937(7));
  for (unsigned char* p : rest) pdintp_pool::Free(p);
  // The first chunk still holds one piece, and that piece is intact.
  EXPECT_EQ(first[0], 0);
  const size_t held = pdintp_pool::ChunksForTesting();
  EXPECT_LE(held, before + 2);  // its chunk and the one being cut
  pdintp_pool::Free(first);
  EXPECT_EQ(pdintp_pool::ChunksForTesting(), held - 1);
  EXPECT_LE(pdintp_pool::ChunksForTesting(), before + 1);
  pdintp_pool::Free(nullptr);
}

// Emptied chunks are kept for the next parse, eight at most; a new chunk
// is cut from a kept one first.
TEST(IntpPool, AFewEmptyChunksAreKeptForReuse) {
  pdintp_pool::ReleaseSpareChunks();
  const size_t before = pdintp_pool::ChunksForTesting();
  auto fill = [](size_t chunks) {
    std::vector<void*> pieces;
    const size_t start = pdintp_pool::ChunksForTesting();
    while (pdintp_pool::ChunksForTesting() < start + chunks) pieces.push_back(pdintp_pool::Alloc(1000));
    return pieces;
  };
  std::vector<void*> pieces = fill(20);
  auto* marked = static_cast<unsigned char*>(pieces[pieces.size() / 2]);
  for (void* p : pieces) pdintp_pool::Free(p);
  EXPECT_EQ(pdintp_pool::SpareChunksForTesting(), 8u);
  EXPECT_LE(pdintp_pool::ChunksForTesting(), before + 1);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(marked));  // a kept chunk is still poisoned
#endif

  // Three chunks' worth takes three of the kept ones.
  pieces = fill(3);
  EXPECT_EQ(pdintp_pool::SpareChunksForTesting(), 5u);
  for (void* p : pieces) pdintp_pool::Free(p);
  EXPECT_EQ(pdintp_pool::SpareChunksForTesting(), 8u);
  pdintp_pool::ReleaseSpareChunks();
  EXPECT_EQ(pdintp_pool::SpareChunksForTesting(), 0u);
}

TEST(IntpPool, LargePiecesAreHeapBlocksOfTheirOwn) {
  const size_t before = pdintp_pool::ChunksForTesting();
  auto* big = static_cast<unsigned char*>(pdintp_pool::Alloc(3 << 20));
  big[(3 << 20) - 1] = 1;
  EXPECT_LE(pdintp_pool::ChunksForTesting(), before + 1);
  pdintp_pool::Free(big);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(IntpPoolDeathTest, AUseAfterFreeIsReported) {
  auto* p = static_cast<unsigned char*>(pdintp_pool::Alloc(40));
  auto* keep = pdintp_pool::Alloc(40);  // the chunk stays
  pdintp_pool::Free(p);
  EXPECT_DEATH({ volatile unsigned char c = p[20]; (void)c; }, "use-after-poison");
  pdintp_pool::Free(keep);
}
#endif

TEST(IntpPool, InterpretersHoldCopiesOfTheirBytes) {
  // Two index records whose PDUs are 3 and 5 bytes.
  Bytes block;
  for (const Bytes& pdu : {Bytes{1, 2, 3}, Bytes{9, 8, 7, 6, 5}}) {
    CQVXIndexRecord r;
    r.m_nTime = 10;
    r.m_oPayLoad.m_nType = 9;  // object table
    Bytes copy = pdu;
    r.m_oPayLoad.m_oData.Attach(copy.data(), static_cast<unsigned long>(copy.size()), 0);
    const Bytes one = Written([&](CPDArchive& ar) { r.SerializeTo(ar); });
    block.insert(block.end(), one.begin(), one.end());
  }
  struct Owner {
    std::vector<std::unique_ptr<CPDPduIntp>> intps;
    unsigned long Take(CPDPduIntp* intp, long) {
      intps.emplace_back(intp);
      return 1;
    }
  } owner;
  {
    Bytes bytes = block;
    CPDMemArchive ar(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
    Parse(ar, &owner, &Owner::Take, 0);
    std::fill(bytes.begin(), bytes.end(), 0xEE);
  }
  ASSERT_EQ(owner.intps.size(), 2u);
  const CPDPduIntp& second = *owner.intps[1];
  ASSERT_EQ(second.GetPduLength(), 5u);
  EXPECT_EQ(Bytes(second.GetPduBytes(), second.GetPduBytes() + 5), (Bytes{9, 8, 7, 6, 5}));

  // Owned bytes given later replace the copy, and the other way round.
  auto* owned = static_cast<unsigned char*>(PDAllocMem(2));
  owned[0] = 4;
  owned[1] = 2;
  ASSERT_TRUE(owner.intps[0]->SetPduData(owned, 2));
  const unsigned char again[] = {7};
  ASSERT_TRUE(owner.intps[0]->CopyPduData(again, 1));  // frees the owned bytes (ASan's leak check)
  EXPECT_EQ(owner.intps[0]->GetPduBytes()[0], 7);
  EXPECT_FALSE(owner.intps[0]->CopyPduData(nullptr, 0));
  EXPECT_EQ(owner.intps[0]->GetPduLength(), 1u);
}

}  // namespace

// The document channel's two player-channel records: the data request
// (kind 1100) and the cache record (kind 1006).
#include <gtest/gtest.h>

#include "documentshare/qvx2_player/doc_share/tests/doc_share_test_util.h"
#include "outside/playercontract/qvx_pdu.h"

namespace {

using docsharetest::Hex;

TEST(PlayerRecords, ADataRequestForThreeEntries) {
  const auto fixture = Hex(
      "0100 | 30000000 | 06000000 | 03000000 | 01000000 00000000 10000000 | 01000000 10000000 20000000 |"
      " 02000000 00010000 00000000");
  // Two bytes, three 32-bit fields and three entries of 12 bytes: 2 + 12 + 36 = 50.
  ASSERT_EQ(fixture.size(), 50u);
  const tagReqFileInfo entries[] = {{1, 0, 0x10}, {1, 0x10, 0x20}, {2, 0x100, 0}};
  CRequestPSERawPDU req(1);
  req.SetRequestInfo(6, 3, entries);
  EXPECT_EQ(QVXPduToBytes(req), fixture);
  // The size field counts itself and what follows it, but not the two bytes in front: 50 - 2 = 48,
  // the 0x30 in the fixture.
  EXPECT_EQ(req.GetSizeField(), 48u);

  CRequestPSERawPDU back(1);
  ASSERT_EQ(QVXPduFromBytes(back, fixture.data(), fixture.size()), 1);
  EXPECT_EQ(back.GetSessionId(), 6u);
  ASSERT_EQ(back.GetFileCount(), 3u);
  EXPECT_EQ(back.GetFiles()[2].fileId, 2u);
  EXPECT_EQ(back.GetFiles()[2].offset, 0x100u);
}

TEST(PlayerRecords, ARequestCountBeyondTheBytesIsRefused) {
  // 0x15555556 * 12 wraps to 8 in 32 bits.
  const auto bytes = Hex("0100 16000000 06000000 56555515 01000000 02000000");
  // Eight bytes follow the count, just what the wrapped product asks for, so a length check done
  // in 32 bits would let the count through.
  CRequestPSERawPDU req(1);
  EXPECT_EQ(QVXPduFromBytes(req, bytes.data(), bytes.size()), 0);
  // A refused read must leave no count behind, or a caller walking the entries would run past what
  // was read.
  EXPECT_EQ(req.GetFileCount(), 0u);
}

TEST(PlayerRecords, CacheRecords) {
  const auto fixture = Hex("0100 | 17000000 | 05000000 | 2A000000 | 00000000 | 03000000 | 616263");
  CPSESendCachePDU rec(1);
  // The size follows the same rule as the request's: 25 bytes less the first two is 23, or 0x17.
  ASSERT_EQ(QVXPduFromBytes(rec, fixture.data(), fixture.size()), 1);
  EXPECT_EQ(rec.GetCacheHandle(), 42u);
  EXPECT_EQ(rec.GetDataLen(), 3u);

  const struct {
    const char* name;
    const char* hex;
  } refused[] = {
      {"data length 0", "0100 14000000 05000000 2A000000 00000000 00000000"},
      {"data past the bytes", "0100 17000000 05000000 2A000000 00000000 04000000 616263"},
      {"header cut", "0100 17000000 05000000 2A00"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const auto bytes = Hex(c.hex);
    // A new record for each case, so the null data pointer below cannot be the effect of an
    // earlier one.
    CPSESendCachePDU r(1);
    EXPECT_EQ(QVXPduFromBytes(r, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(r.GetData(), nullptr);
  }
}

}  // namespace

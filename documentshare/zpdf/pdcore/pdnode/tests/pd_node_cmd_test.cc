/*
 * Checks the byte layout of node commands from both sides: senders and bags are serialized and
 * compared with hex fixtures, and receivers are fed fixtures and asked for path, command and
 * records. A receiver must accept the header before its path, command type and archive mean
 * anything, and the archive then hands out the body in the order it was written. The record
 * readers sit on such an archive and are walked with Eof and Next. Rejected headers, cut bodies
 * and oversized lengths are covered as well as whole input.
 */
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/testing/hex_bytes.h"

namespace {

typedef std::vector<unsigned char> Bytes;
using qvx_testing::Hex;

// A null pointer gives an empty vector, so a missing block and an empty one compare equal in the
// tests below.
Bytes Of(const unsigned char* p, unsigned long n) { return p ? Bytes(p, p + n) : Bytes(); }

// The result of push_back is not looked at, so the lists passed in must stay within the ten ids a
// CPDNodePath holds.
CPDNodePath PathOf(std::initializer_list<unsigned long> ids) {
  CPDNodePath path;
  for (unsigned long id : ids) path.push_back(id);
  return path;
}

// Object command data d0..d7 to the path (5, 2, 7), byte for byte.
const char kObjectCommand[] =
    "07 08 00 22 00 00 00 00 | 03 00 00 00 | 05 00 00 00 02 00 00 00 07 00 00 00 | 04 00 00 00 | 00 |"
    " 00 00 00 00 00 00 00 00 | 08 00 00 00 | d0 d1 d2 d3 d4 d5 d6 d7";

TEST(NodeCommand, ObjectCommandIsWrittenAndReadAsLaidOut) {
  const unsigned char data[] = {0xd0, 0xd1, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7};
  CPDUSender sender(PathOf({5, 2, 7}), PD_NODECMD_OBJECT_DATA, CPDUSenderCmdBag(1, data, sizeof data));
  const Bytes fixture = Hex(kObjectCommand);
  // The whole PDU is compared, so a changed field width, order or header byte shows up here. The
  // path alone takes 16 bytes: the count 3, then 5, 2 and 7, each a little-endian u32.
  EXPECT_EQ(Of(sender.GetFirst(), sender.GetSize()), fixture);

  // The receiver reads the fixture and not the sender's output, so an error made alike in writing
  // and reading can't cancel out.
  CPDUReceiver rx(fixture.data(), fixture.size());
  ASSERT_TRUE(rx.bValidPdu());
  // 34 is the 0x22 in the fourth header byte.
  EXPECT_EQ(rx.GetPDUType(), 34);
  EXPECT_EQ(rx.GetPath(), PathOf({5, 2, 7}));
  EXPECT_EQ(rx.GetCmdType(), PD_NODECMD_OBJECT_DATA);
  CPDUReadArchive& ar = rx.GetArchive();
  unsigned char b = 1;
  unsigned long long w = 1;
  const unsigned char* first = nullptr;
  unsigned long size = 0;
  // Steps over the nine prefix bytes, one and then eight, so that ReadBlock starts at the length
  // 08 00 00 00. Without this it would take prefix bytes for the length.
  ar >> b >> w;
  ASSERT_TRUE(ar.ReadBlock(first, size));
  EXPECT_EQ(Of(first, size), Bytes(data, data + 8));
  EXPECT_TRUE(ar.AtEnd());
}

TEST(NodeCommand, CommandBagPrefixIsNineZeroBytes) {
  const unsigned char data[] = {0xAB};
  // With prefix 0 the bag is just length and data, 5 bytes here; with prefix 1 the nine zeros come
  // first, making 14.
  for (int prefix : {0, 1}) {
    CPDUWriteArchive ar;
    CPDUSenderCmdBag(prefix, data, 1).SerializeTo(ar);
    EXPECT_EQ(Of(ar.GetFirst(), ar.GetSize()),
              Hex(prefix ? "00 0000000000000000 01000000 AB" : "01000000 AB"));
  }
}

TEST(NodeCommand, HeaderAndPathCases) {
  // For a rejected PDU count and cmd are 0: the receiver must not expose a path it read before the
  // failure. In the last row the single id is whole, yet the missing command type still leaves the
  // path empty.
  struct Case {
    const char* name;
    const char* hex;
    bool valid;
    unsigned long count;
    uint32_t cmd;
  };
  // In the row with fewer ids than counted, the count is 3 but only 16 and 2 follow, so the third
  // read runs out. In the row of eleven all ids are present and the count alone, being above 10,
  // causes the refusal.
  const Case cases[] = {
      {"short header (byte 0 is 4)", "04 00 22 00000000 01000000 09000000 04000000", true, 1, 4},
      {"long header skips byte 1", "07 FF 00 22 00000000 01000000 09000000 06000000", true, 1, 6},
      {"another PDU type", "07 08 00 21 00000000 01000000 09000000 04000000", false, 0, 0},
      {"header cut", "07 08 00 22 0000", false, 0, 0},
      {"empty", "", false, 0, 0},
      {"ten ids",
       "07 08 00 22 00000000 0A000000 01000000 02000000 03000000 04000000 05000000"
       " 06000000 07000000 08000000 09000000 0A000000 02000000",
       true, 10, 2},
      {"a count of eleven",
       "07 08 00 22 00000000 0B000000 01000000 02000000 03000000 04000000 05000000"
       " 06000000 07000000 08000000 09000000 0A000000 0B000000 02000000",
       false, 0, 0},
      {"fewer ids than counted", "07 08 00 22 00000000 03000000 10000000 02000000", false, 0, 0},
      {"no command type", "07 08 00 22 00000000 01000000 10000000", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes pdu = Hex(c.hex);
    CPDUReceiver rx(pdu.data(), pdu.size());
    EXPECT_EQ(rx.bValidPdu(), c.valid);
    EXPECT_EQ(rx.bValidPath(), c.valid);
    EXPECT_EQ(rx.GetPath().GetSize(), c.count);
    EXPECT_EQ(static_cast<uint32_t>(rx.GetCmdType()), c.cmd);
  }
}

TEST(NodeCommand, TenIdsRoundTripAndPopFromTheFront) {
  CPDNodePath path;
  // Fills the path to its capacity with 3, 6, up to 30; the next Push must be refused and leave
  // these ten unchanged.
  for (unsigned long id = 1; id <= 10; ++id) EXPECT_TRUE(path.Push(id * 3));
  EXPECT_FALSE(path.Push(99));
  CPDUSender sender(path, PD_NODECMD_TOKEN_REQUEST, CPDUSenderCmdBag(0, nullptr, 0));
  CPDUReceiver rx(sender.GetFirst(), sender.GetSize());
  ASSERT_TRUE(rx.bValidPdu());
  EXPECT_EQ(rx.GetPath(), path);
  CPDNodePath copy = rx.GetPath();
  // Pop takes from the front, not the back as on a stack: 3 goes first, then 6, and eight ids
  // remain.
  EXPECT_EQ(copy.Pop(), 3u);
  EXPECT_EQ(copy.pop_front(), 6u);
  EXPECT_EQ(copy.GetSize(), 8u);
}

// Public data, option 17 with three records: three records, no added data.
// Option 2: one record, then the added-data block.
TEST(NodeCommand, PublicDataRecords) {
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::pair<unsigned long, Bytes>> records;
    Bytes added;
  };
  const Case cases[] = {
      {"listing of three",
       "11000000 02000000 | 01000000 01000000 AA | 02000000 02000000 BBCC | 03000000 00000000",
       {{1, {0xAA}}, {2, {0xBB, 0xCC}}, {3, {}}},
       {}},
      {"set with added data", "02000000 02000000 | 05000000 02000000 0102 | 01000000 FF", {{5, {1, 2}}}, {0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes body = Hex(c.body);
    CPDUReadArchive in(body.data(), body.size());
    CPDUReceiverPubdata rx(in);
    EXPECT_EQ(rx.GetRoomID(), 2u);
    std::vector<std::pair<unsigned long, Bytes>> got;
    for (; !rx.Eof(); rx.Next()) got.emplace_back(rx.GetDataID(), Of(rx.GetData(), rx.GetDataSize()));
    EXPECT_EQ(got, c.records);
    // The added block must still be readable after the loop has moved past the last record.
    EXPECT_EQ(Of(rx.GetAddedData(), rx.GetAddedSize()), c.added);
  }
}

TEST(NodeCommand, BagsAreWrittenInTheirLayout) {
  const unsigned char data[] = {1, 2};
  const unsigned char added[] = {0xFF};
  CPDUWriteArchive pub;
  CPDUSenderPubdataBag(PD_USERDATA_SET, 2, 5, data, 2, added, 1).SerializeTo(pub);
  EXPECT_EQ(Of(pub.GetFirst(), pub.GetSize()), Hex("02000000 02000000 05000000 02000000 0102 01000000 FF"));
  CPDUWriteArchive pri;
  // Null added data of size 0 still writes its length, the four closing zero bytes.
  CPDUSenderPridataBag(PD_USERDATA_SET, 1, 9, 3, data, 1, nullptr, 0).SerializeTo(pri);
  EXPECT_EQ(Of(pri.GetFirst(), pri.GetSize()), Hex("02000000 01000000 09000000 03000000 01000000 01 00000000"));

  // The data id 9 stands once in front, and each user's record follows it. The zero length after
  // user 3's data is the added block, which must be stepped over to reach user 4.
  const Bytes body = Hex("02000000 01000000 09000000 | 03000000 01000000 10 | 00000000 | 04000000 01000000 20");
  CPDUReadArchive in(body.data(), body.size());
  CPDUReceiverPridata rx(in);
  EXPECT_EQ(rx.GetDataID(), 9u);
  std::vector<std::pair<unsigned long, Bytes>> users;
  for (; !rx.Eof(); rx.Next()) users.emplace_back(rx.GetUserID(), Of(rx.GetData(), rx.GetDataSize()));
  const std::vector<std::pair<unsigned long, Bytes>> want = {{3, {0x10}}, {4, {0x20}}};
  EXPECT_EQ(users, want);
}

// Every cut of a body yields only whole records inside the bytes; a block
// length past the PDU ends the data.
TEST(NodeCommand, BlocksNeverReachPastTheBytes) {
  const Bytes full = Hex("02000000 02000000 05000000 02000000 0102 01000000 FF 06000000 01000000 03");
  // Runs up to and including the full size, so the uncut body is the last case.
  for (size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(n);
    const Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
    CPDUReadArchive in(cut.data(), cut.size());
    CPDUReceiverPubdata rx(in);
    size_t records = 0;
    for (; !rx.Eof(); rx.Next()) {
      ++records;
      if (rx.GetDataSize() != 0) {
        EXPECT_LE(rx.GetData() + rx.GetDataSize(), cut.data() + cut.size());
      }
    }
    // The first record ends at byte 18 (four u32 fields and two data bytes). The added block takes
    // 5 more and the second record 9, ending at 32, so any cut from 18 to 31 yields one record.
    EXPECT_EQ(records, n == full.size() ? 2u : (n >= 18 ? 1u : 0u));
  }
  // The length FFFFFFFF has only two bytes behind it, so no record may appear and no data pointer
  // be given out.
  const Bytes huge = Hex("01000000 01000000 05000000 FFFFFFFF 0102");
  CPDUReadArchive in(huge.data(), huge.size());
  CPDUReceiverPubdata rx(in);
  EXPECT_TRUE(rx.Eof());
  EXPECT_EQ(rx.GetData(), nullptr);
}

}  // namespace

// Every record kind against bytes written out by hand from the record
// layouts: our writer must produce exactly them, and our reader must find
// each field where the layout puts it. Field values are all different, so
// two fields swapped in both directions cannot pass.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using qvx_testing::Hex;

// The length comes from strlen, so the terminator is left out and a literal with a zero byte
// inside would be cut there. The span only points at the characters, which is fine for literals as
// they last for the whole run.
std::span<const uint8_t> B(const char* s) { return {reinterpret_cast<const uint8_t*>(s), strlen(s)}; }
std::string Str(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// One record kind seen from both sides. The writer test compares the bytes of make() with hex, and
// the reader test reads hex into empty() and passes the result to check, so a mistake shared by
// writer and reader still shows against the bytes.
struct Fixture {
  const char* name;
  std::string hex;
  std::function<std::unique_ptr<CQVXPduObject>()> make;   // the record, filled in
  std::function<std::unique_ptr<CQVXPduObject>()> empty;  // a new record of the kind
  std::function<void(CQVXPduObject&)> check;              // its fields after reading hex
};

// Returns a factory rather than an object, so that each call starts from a new record with nothing
// left from an earlier read.
template <class T>
std::function<std::unique_ptr<CQVXPduObject>()> New() {
  return [] { return std::unique_ptr<CQVXPduObject>(new T); };
}

// Lets a check be written for the concrete record type while the table stores one common
// signature. The cast is not verified at run time, so T must be the type that the same fixture's
// empty() creates.
template <class T>
std::function<void(CQVXPduObject&)> Check(std::function<void(T&)> f) {
  return [f](CQVXPduObject& p) { f(static_cast<T&>(p)); };
}

// The node record count and the user data length are not set here. The written bytes must still
// carry 1 and 2, matching the one node and the two bytes of user data.
CQVXRosterEntry OneEntry() {
  CQVXRosterEntry e;
  e.info.rosterTime = 0x00001000;
  e.info.recordsToProcess = 1;
  e.info.addedCount = 1;
  e.info.removedCount = 0;
  CQVXNodeRecord n;
  n.record.nodeId = 0x0101;
  n.record.flags = 0x00010000;
  // Only the three letters are copied, without a terminator. The rest of the field has to be zero
  // already, as the bytes expect 253 zeros after them.
  std::memcpy(n.record.name, "Ann", 3);
  std::memcpy(n.record.secondName, "x", 1);
  n.record.userId = 0x0202;
  n.record.secondFlags = 0x2000;
  n.userData = {'u', 'd'};
  e.nodes.push_back(n);
  return e;
}

// Numbers in the hex strings are little-endian, so 0x11121314 appears as 14131211. Spaces only
// separate fields, and z with a number stands for that many zero bytes.
std::vector<Fixture> Fixtures() {
  std::vector<Fixture> f;
  // The size field counts itself and what follows, but not the two version bytes: 4 + 4 + 4 + 1 +
  // 4 + 3 = 20, or 14 in hex, for a record of 22 bytes.
  f.push_back({"init (1001, 1002)",
               "0100 14000000 14131211 24232221 01 03000000 616263",
               [] {
                 auto p = std::make_unique<CPSESendInitPDU>();
                 p->Set(0x11121314, 0x21222324, true, B("abc"));
                 return std::unique_ptr<CQVXPduObject>(std::move(p));
               },
               New<CPSESendInitPDU>(), Check<CPSESendInitPDU>([](CPSESendInitPDU& p) {
                 EXPECT_EQ(p.GetVersion(), 1);
                 EXPECT_EQ(p.GetSizeField(), 20u);
                 EXPECT_EQ(p.GetSessionId(), 0x11121314u);
                 EXPECT_EQ(p.GetFileId(), 0x21222324u);
                 EXPECT_TRUE(p.IsEnd());
                 EXPECT_EQ(Str(p.GetData(), p.GetDataLen()), "abc");
               })});
  // The size adds up as 28 bytes of header after the version, 16 for the entry, 348 for the fixed
  // part of the node record and 2 of user data, 394 in all or 18a in hex. The names fill fixed
  // fields: 3 + 253 = 256 bytes and 1 + 67 = 68.
  f.push_back({"roster (1003)",
               // header: version 2, size 394, base time, start, end, window, one entry
               "0200 8a010000 0100005f 11000000 22000000 33000000 44000000 01000000"
               // entry: time, 1 node record, N 1, A 1, R 0, reference
               " 00100000 0100 0100 0100 0000 00000000"
               // node record: id, flags, "Ann" in 256, "x" in 68, user id, second
               // flags, reference, user-data length, then the user data
               " 01010000 00000100 416e6e z253 78 z67 02020000 00200000 00000000 02000000 7564",
               [] {
                 auto p = std::make_unique<CPSESendUserPDU>();
                 p->SetTimes(0x5F000001, 0x11, 0x22, 0x33, 0x44);
                 p->AddEntry(OneEntry());
                 return std::unique_ptr<CQVXPduObject>(std::move(p));
               },
               New<CPSESendUserPDU>(), Check<CPSESendUserPDU>([](CPSESendUserPDU& p) {
                 EXPECT_EQ(p.GetVersion(), 2);
                 EXPECT_EQ(p.GetSizeField(), 394u);
                 EXPECT_EQ(p.TokenTime(), 0x5F000001u);
                 EXPECT_EQ(p.GetStartTime(), 0x11u);
                 EXPECT_EQ(p.GetEndTime(), 0x22u);
                 EXPECT_EQ(p.GetWindowStart(), 0x33u);
                 EXPECT_EQ(p.GetWindowEnd(), 0x44u);
                 // A failed ASSERT leaves only this lambda, which is enough to keep the access to
                 // entry 0 below from running on an empty list.
                 ASSERT_EQ(p.GetEntries().size(), 1u);
                 const CQVXRosterEntry& e = p.GetEntries()[0];
                 EXPECT_EQ(e.info.rosterTime, 0x1000u);
                 EXPECT_EQ(e.info.nodeRecordCount, 1);
                 EXPECT_EQ(e.info.recordsToProcess, 1);
                 EXPECT_EQ(e.info.addedCount, 1);
                 EXPECT_EQ(e.info.removedCount, 0);
                 ASSERT_EQ(e.nodes.size(), 1u);
                 const GCC_Node_Record& n = e.nodes[0].record;
                 EXPECT_EQ(n.nodeId, 0x0101u);
                 EXPECT_EQ(n.flags, 0x10000u);
                 EXPECT_STREQ(n.name, "Ann");
                 EXPECT_STREQ(n.secondName, "x");
                 EXPECT_EQ(n.userId, 0x0202u);
                 EXPECT_EQ(n.secondFlags, 0x2000u);
                 EXPECT_EQ(n.userDataLength, 2u);
                 EXPECT_EQ(e.nodes[0].userData, (std::vector<uint8_t>{'u', 'd'}));
               })});
  // The flags take two bytes and the payload length four, so 0x0040 is written as 4000 and the
  // length 2 as 02000000. The payload follows directly, with no padding.
  f.push_back({"raw (1004)",
               "0100 14000000 54535251 64636261 4000 02000000 7277",
               [] {
                 auto p = std::make_unique<CPSESendRawPDU>();
                 p->Set(0x51525354, 0x61626364, 0x0040, B("rw"));
                 return std::unique_ptr<CQVXPduObject>(std::move(p));
               },
               New<CPSESendRawPDU>(), Check<CPSESendRawPDU>([](CPSESendRawPDU& p) {
                 EXPECT_EQ(p.GetLeadWord(), 0x51525354u);
                 EXPECT_EQ(p.GetTimeStamp(), 0x61626364u);
                 EXPECT_EQ(p.GetFlags(), 0x0040);
                 EXPECT_EQ(Str(p.GetData(), p.GetDataLen()), "rw");
               })});
  // This kind has no payload and no length field, so its size is 12: the size field and two words.
  f.push_back({"sync (1005)",
               "0100 0c000000 0d0c0b0a 04030201",
               [] {
                 auto p = std::make_unique<CPSESendSyncPDU>();
                 p->Set(0x0A0B0C0D, 0x01020304);
                 return std::unique_ptr<CQVXPduObject>(std::move(p));
               },
               New<CPSESendSyncPDU>(), Check<CPSESendSyncPDU>([](CPSESendSyncPDU& p) {
                 EXPECT_EQ(p.GetSizeField(), 12u);
                 EXPECT_EQ(p.GetSyncWord(), 0x0A0B0C0Du);
                 EXPECT_EQ(p.GetSyncTime(), 0x01020304u);
               })});
  // Three words come before the payload length, each with a value of its own, so reading the
  // handle in place of the session or the reserved word fails the check.
  f.push_back({"document cache (1006)",
               "0100 16000000 31000000 32000000 33000000 02000000 6463",
               [] {
                 auto p = std::make_unique<CPSESendCachePDU>();
                 p->Set(0x31, 0x32, 0x33, B("dc"));
                 return std::unique_ptr<CQVXPduObject>(std::move(p));
               },
               New<CPSESendCachePDU>(), Check<CPSESendCachePDU>([](CPSESendCachePDU& p) {
                 EXPECT_EQ(p.GetSessionId(), 0x31u);
                 EXPECT_EQ(p.GetCacheHandle(), 0x32u);
                 EXPECT_EQ(p.GetReserved(), 0x33u);
                 EXPECT_EQ(Str(p.GetData(), p.GetDataLen()), "dc");
               })});
  // Both lengths come before both buffers, and the buffers follow one another without a gap. Only
  // the first length tells the reader where "f" ends and "s" begins.
  f.push_back({"application sharing (1007)",
               "0100 18000000 91000000 92000000 93000000 9400 01000000 01000000 66 73",
               [] {
                 auto p = std::make_unique<CPSESendASPPDU>();
                 p->Set(0x91, 0x92, 0x93, 0x94, B("f"), B("s"));
                 return std::unique_ptr<CQVXPduObject>(std::move(p));
               },
               New<CPSESendASPPDU>(), Check<CPSESendASPPDU>([](CPSESendASPPDU& p) {
                 EXPECT_EQ(p.GetValue(0), 0x91u);
                 EXPECT_EQ(p.GetValue(1), 0x92u);
                 EXPECT_EQ(p.GetValue(2), 0x93u);
                 EXPECT_EQ(p.GetShort(), 0x94);
                 EXPECT_EQ(p.GetFirst(), (std::vector<uint8_t>{'f'}));
                 EXPECT_EQ(p.GetSecond(), (std::vector<uint8_t>{'s'}));
               })});
  // Written with version 2, although Set is given no version: the record type supplies it.
  f.push_back({"session information (1008)",
               "0200 0e000000 44434241 02000000 7369",
               [] {
                 auto p = std::make_unique<CPSESendSAInfoPDU>();
                 p->Set(0x41424344, B("si"));
                 return std::unique_ptr<CQVXPduObject>(std::move(p));
               },
               New<CPSESendSAInfoPDU>(), Check<CPSESendSAInfoPDU>([](CPSESendSAInfoPDU& p) {
                 EXPECT_EQ(p.GetVersion(), 2);
                 EXPECT_EQ(p.GetInfoWord(), 0x41424344u);
                 EXPECT_EQ(Str(p.GetData(), p.GetDataLen()), "si");
               })});
  // The single byte before the payload length puts that length at offset 29, so the fields are
  // packed and cannot be read as if they were aligned. The size is 4 + 4 + 4 + 2 + 12 + 1 + 4 + 2
  // = 33, or 21 in hex.
  f.push_back({"common cache (1009)",
               "0200 21000000 71000000 72000000 7300 74000000 75000000 76000000 77 02000000 6363",
               [] {
                 auto p = std::make_unique<CPSESendCommonCachePDU>();
                 p->Set(0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, B("cc"));
                 return std::unique_ptr<CQVXPduObject>(std::move(p));
               },
               New<CPSESendCommonCachePDU>(), Check<CPSESendCommonCachePDU>([](CPSESendCommonCachePDU& p) {
                 EXPECT_EQ(p.GetLeadWord(), 0x71u);
                 EXPECT_EQ(p.GetTimeStamp(), 0x72u);
                 EXPECT_EQ(p.GetFlags(), 0x73);
                 EXPECT_EQ(p.GetParam1(), 0x74u);
                 EXPECT_EQ(p.GetParam2(), 0x75u);
                 EXPECT_EQ(p.GetParam3(), 0x76u);
                 EXPECT_EQ(p.GetParamByte(), 0x77);
                 EXPECT_EQ(Str(p.GetData(), p.GetDataLen()), "cc");
               })});
  // The string is stored by length without a terminator: 4 for the size field, 4 for the length
  // and 3 characters make 11.
  f.push_back({"record version (1010)",
               "0100 0b000000 03000000 332e30",
               [] {
                 auto p = std::make_unique<CPSESendRecordVersionPDU>();
                 p->SetVersionString(TNDString("3.0"));
                 return std::unique_ptr<CQVXPduObject>(std::move(p));
               },
               New<CPSESendRecordVersionPDU>(), Check<CPSESendRecordVersionPDU>([](CPSESendRecordVersionPDU& p) {
                 EXPECT_EQ(p.GetSizeField(), 11u);
                 EXPECT_EQ(p.GetVersionString(), TNDString("3.0"));
               })});
  // After the session id comes a file count, then twelve bytes for each file: id, offset and
  // length. One file gives 4 + 4 + 4 + 12 = 24, or 18 in hex.
  f.push_back({"data request (1100)",
               "0100 18000000 81000000 01000000 82000000 83000000 84000000",
               [] {
                 auto p = std::make_unique<CRequestPSERawPDU>();
                 const tagReqFileInfo file{0x82, 0x83, 0x84};
                 p->SetRequestInfo(0x81, 1, &file);
                 return std::unique_ptr<CQVXPduObject>(std::move(p));
               },
               New<CRequestPSERawPDU>(), Check<CRequestPSERawPDU>([](CRequestPSERawPDU& p) {
                 EXPECT_EQ(p.GetSessionId(), 0x81u);
                 ASSERT_EQ(p.GetFileCount(), 1u);
                 EXPECT_EQ(p.GetFiles()[0].fileId, 0x82u);
                 EXPECT_EQ(p.GetFiles()[0].offset, 0x83u);
                 EXPECT_EQ(p.GetFiles()[0].length, 0x84u);
               })});
  return f;
}

// Compares whole records, so a wrong size field, padding or a stray byte at the end fails just as
// a wrong value does. The trace puts the record's name into the failure message.
TEST(PseRecordFixtures, TheWriterProducesTheHandWrittenBytes) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    auto pdu = f.make();
    EXPECT_EQ(QVXPduToBytes(*pdu), Hex(f.hex));
  }
}

TEST(PseRecordFixtures, TheReaderFindsEveryFieldOfTheHandWrittenBytes) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> bytes = Hex(f.hex);
    auto pdu = f.empty();
    // A record that cannot be read ends the whole test, because its check would only report fields
    // that were never filled in. The fixtures after it are then not tried.
    ASSERT_EQ(QVXPduFromBytes(*pdu, bytes.data(), bytes.size()), 1);
    f.check(*pdu);
  }
}

// The event list inside a kind-1002 init record: the time stamp at offset 9
// of each 18-byte header, the text after it; the fields the text channels
// do not use are skipped whatever they hold.
TEST(PseRecordFixtures, EventListHeadersFromHandWrittenBytes) {
  // The length at the start of each event covers its 18-byte header as well as its text: 20 leaves
  // two characters, 19 leaves one. The second header therefore starts at offset 20, directly after
  // "hi".
  const std::vector<uint8_t> data = Hex(
      "14000000 a1a2a3a4 a5 03020100 b1b2b3b4 b5 6869"     // 20 bytes, t=0x00010203, "hi"
      "13000000 00000000 00 10000000 00000000 00 21");     // 19 bytes, t=16, "!"
  std::vector<QVXEvent> events;
  ASSERT_TRUE(ParseFixedEvents(data, events));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].header.length, 20u);
  // The filler values before and after the stamp are not zero in this event, so a read from a
  // wrong offset would not give 0x00010203.
  EXPECT_EQ(events[0].header.timeStamp, 0x00010203u);
  EXPECT_EQ(Str(events[0].text.data(), events[0].text.size()), "hi");
  EXPECT_EQ(events[1].header.timeStamp, 16u);
  EXPECT_EQ(Str(events[1].text.data(), events[1].text.size()), "!");
  // The writer's helper puts zeros in the unused fields.
  std::vector<uint8_t> written;
  // The helper works out the length itself, 18 + 1 = 19 or 13 in hex, and its output must equal
  // the second event above byte for byte.
  AppendFixedEvent(written, 16, B("!"));
  EXPECT_EQ(written, Hex("13000000 00000000 00 10000000 00000000 00 21"));
}

}  // namespace

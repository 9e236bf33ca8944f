/*
 * Checks the binary record classes by turning filled objects into bytes, comparing sizes and field
 * offsets, and reading the bytes back. Cases() builds a table of record kinds that one test runs
 * through a full write, read and rewrite. Other tests pin single offsets, or damage a good record
 * and expect the reader to return 0 with a failed stream. The last two tests cover the event list,
 * whose entries carry their own lengths and are parsed all or nothing. Offsets are written as
 * plain numbers, so a layout change has to be followed here by hand.
 */
#include "outside/playercontract/qvx_pdu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "player/channels/common/tests/test_records.h"

namespace {

// Borrows the characters without copying them and leaves out the terminating NUL, so B("abcde")
// spans 5 bytes. The text must outlive the span, which string literals do.
std::span<const uint8_t> B(const char* s) { return {reinterpret_cast<const uint8_t*>(s), strlen(s)}; }

// Reads four bytes with the lowest first, so DD CC BB AA gives 0xAABBCCDD. The top byte is cast
// before the shift because a promoted int could not hold a value of 0x80 or more shifted by 24.
// Indexing is unchecked: at + 3 must lie inside the vector.
uint32_t U32At(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<uint32_t>(v[at + 3]) << 24;
}

// One record kind for the round trip. Both functions must create the same class, since the bytes
// written by the first object are read into the second.
struct Case {
  const char* name;
  std::function<std::unique_ptr<CQVXPduObject>()> make;  // filled in
  std::function<std::unique_ptr<CQVXPduObject>()> empty;
  // Written as fixed part plus payload, which shows which share is wrong when a layout changes.
  size_t size;  // bytes written
};

// The objects are made on demand through the lambdas, so each call of make gives a fresh one and
// the table itself holds no records.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"init",
                   [] {
                     auto p = std::make_unique<CPSESendInitPDU>();
                     p->Set(7, 8, true, B("abcde"));
                     return std::unique_ptr<CQVXPduObject>(std::move(p));
                   },
                   [] { return std::unique_ptr<CQVXPduObject>(new CPSESendInitPDU); }, 19 + 5});
  // The size is a 30-byte head, 16 bytes for each of two entries, 348 for each of two nodes and 3
  // for the user data "xyz": 30 + 32 + 696 + 3 = 761. The second entry has no nodes and so adds
  // just its 16 bytes.
  cases.push_back({"roster",
                   [] {
                     auto p = std::make_unique<CPSESendUserPDU>();
                     p->SetTimes(1000, 1, 2, 3, 4);
                     p->AddEntry(Entry({Node(4096, 5, "Ann", 0x10000, "xyz"), Node(8192, 6, "Bob")}, 1, 0, 2));
                     p->AddEntry(Entry({}, 0, 0, 0));
                     return std::unique_ptr<CQVXPduObject>(std::move(p));
                   },
                   [] { return std::unique_ptr<CQVXPduObject>(new CPSESendUserPDU); },
                   30 + 16 * 2 + 2 * 348 + 3});
  cases.push_back({"raw",
                   [] {
                     auto p = std::make_unique<CPSESendRawPDU>();
                     p->Set(9, 500, 0x40, B("payload"));
                     return std::unique_ptr<CQVXPduObject>(std::move(p));
                   },
                   [] { return std::unique_ptr<CQVXPduObject>(new CPSESendRawPDU); }, 20 + 7});
  cases.push_back({"sync",
                   [] {
                     auto p = std::make_unique<CPSESendSyncPDU>();
                     p->Set(1, 42000);
                     return std::unique_ptr<CQVXPduObject>(std::move(p));
                   },
                   [] { return std::unique_ptr<CQVXPduObject>(new CPSESendSyncPDU); }, 14});
  cases.push_back({"document cache",
                   [] {
                     auto p = std::make_unique<CPSESendCachePDU>();
                     p->Set(6, 77, 3, B("cache"));
                     return std::unique_ptr<CQVXPduObject>(std::move(p));
                   },
                   [] { return std::unique_ptr<CQVXPduObject>(new CPSESendCachePDU); }, 22 + 5});
  cases.push_back({"application sharing",
                   [] {
                     auto p = std::make_unique<CPSESendASPPDU>();
                     p->Set(1, 2, 3, 4, B("first"), B("sec"));
                     return std::unique_ptr<CQVXPduObject>(std::move(p));
                   },
                   [] { return std::unique_ptr<CQVXPduObject>(new CPSESendASPPDU); }, 28 + 5 + 3});
  cases.push_back({"session information",
                   [] {
                     auto p = std::make_unique<CPSESendSAInfoPDU>();
                     p->Set(5, B("info"));
                     return std::unique_ptr<CQVXPduObject>(std::move(p));
                   },
                   [] { return std::unique_ptr<CQVXPduObject>(new CPSESendSAInfoPDU); }, 14 + 4});
  cases.push_back({"common cache",
                   [] {
                     auto p = std::make_unique<CPSESendCommonCachePDU>();
                     p->Set(1, 300, 2, 10, 20, 30, 9, B("group"));
                     return std::unique_ptr<CQVXPduObject>(std::move(p));
                   },
                   [] { return std::unique_ptr<CQVXPduObject>(new CPSESendCommonCachePDU); }, 33 + 5});
  // Six bytes of version and size field, four of text length, then the five characters of "3.0.1"
  // without a terminator: 15 in all.
  cases.push_back({"record version",
                   [] {
                     auto p = std::make_unique<CPSESendRecordVersionPDU>();
                     p->SetVersionString(TNDString("3.0.1"));
                     return std::unique_ptr<CQVXPduObject>(std::move(p));
                   },
                   [] { return std::unique_ptr<CQVXPduObject>(new CPSESendRecordVersionPDU); }, 6 + 4 + 5});
  // A 14-byte head is followed by 12 bytes for each file, so two files give 14 + 24 = 38.
  cases.push_back({"data request",
                   [] {
                     auto p = std::make_unique<CRequestPSERawPDU>();
                     tagReqFileInfo files[2] = {{1, 0, 100}, {2, 50, 60}};
                     p->SetRequestInfo(21, 2, files);
                     return std::unique_ptr<CQVXPduObject>(std::move(p));
                   },
                   [] { return std::unique_ptr<CQVXPduObject>(new CRequestPSERawPDU); }, 38});
  return cases;
}

}  // namespace

TEST(PseRecords, EveryKindRoundTripsByteIdentical) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    auto pdu = c.make();
    std::vector<uint8_t> bytes = QVXPduToBytes(*pdu);
    // A wrong size ends the whole test here, so the kinds after it in the table are not checked in
    // that run.
    ASSERT_EQ(bytes.size(), c.size);
    auto back = c.empty();
    ASSERT_EQ(QVXPduFromBytes(*back, bytes.data(), bytes.size()), 1);
    // Comparing rewritten bytes covers the written fields without needing a getter for each of
    // them.
    EXPECT_EQ(QVXPduToBytes(*back), bytes);
    // The size field counts what follows the version, by the stated size.
    EXPECT_EQ(U32At(bytes, 2), pdu->GetArchiveSize() - 2);
  }
}

TEST(PseRecords, DataRequestForTwoFilesIs38BytesWithSize36) {
  CRequestPSERawPDU req;
  tagReqFileInfo files[2] = {{1, 2, 3}, {4, 5, 6}};
  req.SetRequestInfo(21, 2, files);
  auto bytes = QVXPduToBytes(req);
  EXPECT_EQ(bytes.size(), 38u);
  EXPECT_EQ(U32At(bytes, 2), 36u);
  EXPECT_EQ(U32At(bytes, 6), 21u);
  EXPECT_EQ(U32At(bytes, 10), 2u);
  // The first file starts at 14 and takes 12 bytes, so offset 26 holds the first field of the
  // second file.
  EXPECT_EQ(U32At(bytes, 14 + 12), 4u);
}

// The record writes 28 fixed bytes, but its size field counts just 24 of them. With payloads of 2
// and 3 bytes the field holds 24 + 5 - 2 = 27, while 33 bytes are written. A reader therefore
// cannot take the record's end from the size field.
TEST(PseRecords, ApplicationSharingHeadIs28BytesSizeFieldKeepsItsRule) {
  CPSESendASPPDU asp;
  asp.Set(1, 2, 3, 0x0506, B("aa"), B("bbb"));
  auto bytes = QVXPduToBytes(asp);
  ASSERT_EQ(bytes.size(), asp.GetWrittenSize());
  EXPECT_EQ(bytes.size(), 28u + 2 + 3);
  EXPECT_EQ(U32At(bytes, 2), 24u + 2 + 3 - 2);
  EXPECT_EQ(U32At(bytes, 20), 2u);
  EXPECT_EQ(U32At(bytes, 24), 3u);
  // Both payloads lie back to back after the two lengths, so the second begins at 28 + 2 = 30.
  EXPECT_EQ(bytes[28], 'a');
  EXPECT_EQ(bytes[30], 'b');
}

// Uses a different value in each checked field, so that swapped fields or a reversed byte order
// show up.
TEST(PseRecords, FieldOffsetsOfRawAndCommonCache) {
  auto raw = RawRecord(0x11223344, "xy", 2, 0xAABBCCDD, 0x0040);
  EXPECT_EQ(raw[0], 2);
  EXPECT_EQ(U32At(raw, 6), 0xAABBCCDDu);
  EXPECT_EQ(U32At(raw, 10), 0x11223344u);
  EXPECT_EQ(raw[14], 0x40);
  EXPECT_EQ(U32At(raw, 16), 2u);
  EXPECT_EQ(raw[20], 'x');
  auto cache = CacheRecord(300, "z");
  EXPECT_EQ(U32At(cache, 16), 11u);
  // This field is one byte wide, which puts the length at the odd offset 29 and the data at 33.
  EXPECT_EQ(cache[28], 4);
  EXPECT_EQ(U32At(cache, 29), 1u);
  EXPECT_EQ(cache[33], 'z');
}

// A result of 0 does not by itself mean a damaged record. With no payload the fixed fields are
// still read and the stream stays OK, so callers have to look at the stream to tell the two cases
// apart.
TEST(PseRecords, ZeroDataLengthReadsFixedFieldsAndAnswersZero) {
  CPSESendRawPDU empty;
  empty.Set(3, 700, 1, {});
  auto bytes = QVXPduToBytes(empty);
  EXPECT_EQ(bytes.size(), 20u);
  CPSESendRawPDU back;
  TNDMemoryInputStream in(bytes.data(), bytes.size());
  TNDDataStream s(&in);
  EXPECT_EQ(back.SerializeFrom(s), 0);
  EXPECT_TRUE(s.IsOK());  // not refused
  EXPECT_EQ(back.GetTimeStamp(), 700u);
}

// Each record starts out valid and is then cut short or given a count larger than its content. The
// reader must return 0 and mark the stream as failed, unlike the empty payload above.
TEST(PseRecords, RecordsThatDoNotFitAreRefusedWhole) {
  struct Bad {
    const char* name;
    std::vector<uint8_t> bytes;
    std::unique_ptr<CQVXPduObject> reader;
  };
  std::vector<Bad> bad;
  auto raw = RawRecord(500, "hello");
  raw.pop_back();  // one payload byte short
  bad.push_back({"raw short by one", raw, std::make_unique<CPSESendRawPDU>()});
  auto cache = CacheRecord(500, "hello");
  // Changes the low byte of the length at offset 29, so 5 becomes 255.
  cache[29] = 0xFF;  // length far past the end
  bad.push_back({"cache length lies", cache, std::make_unique<CPSESendCommonCachePDU>()});
  auto roster = RosterRecord(0, 10, {Entry({Node(1, 1, "a", 0, "ud")}, 1, 0, 1)});
  roster.pop_back();  // user data short
  bad.push_back({"roster user data short", roster, std::make_unique<CPSESendUserPDU>()});
  auto roster2 = RosterRecord(0, 10, {Entry({Node(1, 1, "a")}, 1, 0, 1)});
  // The entry count is the last field of the 30-byte head and starts at offset 26.
  roster2[26] = 0x40;  // 64 entries claimed
  bad.push_back({"roster entry count lies", roster2, std::make_unique<CPSESendUserPDU>()});
  auto roster3 = RosterRecord(0, 10, {Entry({Node(1, 1, "a")}, 1, 0, 1)});
  // The first entry begins right after the 30-byte head, and its node count sits 4 bytes in.
  roster3[30 + 4] = 2;  // two node records claimed, one carried
  bad.push_back({"roster node count lies", roster3, std::make_unique<CPSESendUserPDU>()});
  CRequestPSERawPDU req;
  tagReqFileInfo f{1, 2, 3};
  req.SetRequestInfo(1, 1, &f);
  auto reqBytes = QVXPduToBytes(req);
  // The file count is at offset 10, after the version, the size and the request's first value.
  // Nine files would need 108 bytes, and 12 are there.
  reqBytes[10] = 9;
  bad.push_back({"request count lies", reqBytes, std::make_unique<CRequestPSERawPDU>()});
  auto version = VersionRecord("3.0");
  // The text length is at offset 6. It now claims 50 bytes where "3.0" has 3.
  version[6] = 50;
  bad.push_back({"version text lies", version, std::make_unique<CPSESendRecordVersionPDU>()});
  auto sync = SyncRecord(42);
  sync.pop_back();
  bad.push_back({"sync short", sync, std::make_unique<CPSESendSyncPDU>()});
  auto asp = [] {
    CPSESendASPPDU p;
    p.Set(1, 2, 3, 4, B("aa"), B("bb"));
    return QVXPduToBytes(p);
  }();
  // Offset 24 holds the second length. Raising it from 2 to 3 asks for one byte more than the
  // record has.
  asp[24] = 3;
  bad.push_back({"asp second length lies", asp, std::make_unique<CPSESendASPPDU>()});

  for (Bad& b : bad) {
    SCOPED_TRACE(b.name);
    TNDMemoryInputStream in(b.bytes.data(), b.bytes.size());
    TNDDataStream s(&in);
    EXPECT_EQ(b.reader->SerializeFrom(s), 0);
    EXPECT_FALSE(s.IsOK());
  }
  CPSESendUserPDU user;
  // The damaged roster had a window end of 10 and one entry. Neither may remain in the object
  // after the failure, so a half-read roster cannot be used by mistake.
  EXPECT_EQ(QVXPduFromBytes(user, roster.data(), roster.size()), 0);
  EXPECT_TRUE(user.GetEntries().empty());
  EXPECT_EQ(user.GetWindowEnd(), 0u);
}

// A stream built without a source or target makes both directions return 0. The reading object
// keeps its initial values, version 1 and time 0.
TEST(PseRecords, UnusableStreamYieldsZeroBothWays) {
  TNDDataStream none;
  CPSESendRawPDU raw;
  raw.Set(1, 2, 3, B("x"));
  EXPECT_EQ(raw.SerializeTo(none), 0);
  CPSESendRawPDU back;
  EXPECT_EQ(back.SerializeFrom(none), 0);
  EXPECT_EQ(back.GetTimeStamp(), 0u);
  EXPECT_EQ(back.GetVersion(), 1);
}

TEST(PseRecords, RawVersion3ReadsLikeAnyOther) {
  auto bytes = RawRecord(10, "v3", 3);
  CPSESendRawPDU raw;
  EXPECT_EQ(QVXPduFromBytes(raw, bytes.data(), bytes.size()), 1);
  EXPECT_EQ(raw.GetVersion(), 3);
}

// An event's length includes its 18-byte header: 18 + 12 = 30 and 18 + 7 = 25, together 55 bytes.
TEST(FixedEvents, TwoEventsOfLengths30And25) {
  std::vector<uint8_t> data;
  AppendFixedEvent(data, 100, B("twelve bytes"));
  AppendFixedEvent(data, 200, B("7 bytes"));
  ASSERT_EQ(data.size(), 55u);
  std::vector<QVXEvent> events;
  ASSERT_TRUE(ParseFixedEvents(data, events));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].header.length, 30u);
  EXPECT_EQ(events[0].text.size(), 12u);
  EXPECT_EQ(events[1].header.timeStamp, 200u);
  EXPECT_EQ(events[1].text.size(), 7u);
}

// One bad length refuses the list even when good events come before it, and the output stays
// empty. The lengths here are below 256, so changing the first byte replaces the whole value.
TEST(FixedEvents, BadLengthsRefuseTheWholeList) {
  std::vector<uint8_t> good;
  AppendFixedEvent(good, 100, B("abc"));
  struct {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
  } cases[] = {
      {"length below the header", [](auto& d) { d[18 + 3] = 0, d[0] = 17; }},
      {"length past the data", [](auto& d) { d[0] = 100; }},
      {"zero length", [](auto& d) { d[0] = 0; }},
      {"trailing partial header", [](auto& d) { d.push_back(1); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a new copy each time, so the damage of one case does not reach the next.
    std::vector<uint8_t> data = good;
    AppendFixedEvent(data, 200, B("defg"));
    c.spoil(data);
    std::vector<QVXEvent> events;
    EXPECT_FALSE(ParseFixedEvents(data, events));
    EXPECT_TRUE(events.empty());
  }
}

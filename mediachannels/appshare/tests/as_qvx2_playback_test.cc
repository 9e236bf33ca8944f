#include "mediachannels/appshare/as_qvx2_playback.h"

#include <gtest/gtest.h>

#include "mediachannels/appshare/tests/fake_as_host.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Ranges = std::vector<tagReqFileInfo>;
constexpr uint32_t kChannel = 30;

std::string Str(const Ranges& rs) {
  std::string s;
  for (const auto& r : rs) s += "(" + std::to_string(r.fileId) + "," + std::to_string(r.offset) + "," +
                                std::to_string(r.length) + ")";
  return s;
}

struct Recorder : CAsQvx2Playback {
  int HandleAsPDU(const uint8_t* data, uint32_t length, const uint8_t* extra, uint32_t extraLength,
                  int flag) override {
    Bytes one(data, data + length);
    if (extra != nullptr) one.insert(one.end(), extra, extra + extraLength);
    delivered.push_back(one);
    flags.push_back(flag);
    return 0;
  }
  void ClearScreen() override { ++clears; }
  std::vector<Bytes> delivered;
  std::vector<int> flags;
  int clears = 0;
};

struct PlaybackTest : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(pb.Initialize(kChannel, &host, nullptr, &sink, &ctl), 1);
  }
  int Send(uint32_t kind, const Bytes& b, uint32_t subCode = 0) {
    return sink->OnDataIndication(kChannel, subCode, kind, uint32_t(b.size()), b.data());
  }
  Ranges Request(uint32_t start, uint32_t end, int download = 0) {
    host.requests.clear();
    sink->NotifyRequestData(1, kChannel, start, end, download);
    return host.requests.empty() ? Ranges{} : host.requests.back().ranges;
  }
  // One ASP session in file 1000: caches 100 and 101, a key frame at 2000
  // needing cache 100 and record 201, then records 201 to 203.
  void LoadAspSession() {
    ASSERT_EQ(Send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, AsSessionInfo({{1000, 9000}})), 0);
    Send(QVX_PSE_SEND_CC_INIT_DATA,
         AsIndexRecord(1000, {AsEntry(23, 100, 1000, 0, WriteASPDataIds(100, {})),
                              AsEntry(23, 200, 1100, 0, WriteASPDataIds(101, {})),
                              AsEntry(19, 300, 2000, 200, WriteASPKeyFrameIds({100, 201})),
                              AsEntry(20, 400, 2100, 0, WriteASPDataIds(201, {101})),
                              AsEntry(20, 500, 3000, 0, WriteASPDataIds(202, {100})),
                              AsEntry(20, 600, 4000, 0, WriteASPDataIds(203, {}))}));
  }
  FakeAsHost host;
  Recorder pb;
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
};

TEST(AsMerge, JoinsTouchingRangesOfOneFileOnly) {
  const struct {
    const char* name;
    Ranges in, out;
  } cases[] = {
      {"touching", {{1, 10, 5}, {1, 15, 5}}, {{1, 10, 10}}},
      {"out of order", {{1, 15, 5}, {1, 10, 5}}, {{1, 10, 10}}},
      {"gap", {{1, 10, 5}, {1, 16, 5}}, {{1, 10, 5}, {1, 16, 5}}},
      {"other file", {{2, 15, 5}, {1, 10, 5}}, {{1, 10, 5}, {2, 15, 5}}},
      {"open-ended stays apart", {{1, 10, 5}, {1, 15, 0}}, {{1, 10, 5}, {1, 15, 0}}},
      {"after open-ended", {{1, 10, 0}, {1, 10, 5}}, {{1, 10, 0}, {1, 10, 5}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(MergeReqFileInfo(c.in)), Str(c.out)) << c.name;
}

// A damaged record fails the channel with what is wrong; every record
// after it gets that answer and nothing more is drawn.
TEST(AsDamageTest, ADamagedRecordFailsTheChannelWithWhatIsWrong) {
  const Bytes index = AsIndexRecord(1000, {AsEntry(23, 100, 1000, 0, WriteASPDataIds(100, {})),
                                           AsEntry(20, 400, 2100, 0, WriteASPDataIds(201, {}))});
  // The init record's head is 19 bytes (its data length at 15); the first
  // entry's length word starts the data.
  auto damaged = [&](size_t at, const Bytes& with) {
    Bytes b = index;
    std::copy(with.begin(), with.end(), b.begin() + static_cast<ptrdiff_t>(at));
    return b;
  };
  CPSESendRawPDU raw;
  raw.Set(0, 0, 0, Bytes{1, 2, 3, 4});
  Bytes cut = QVXPduToBytes(raw);
  cut.pop_back();
  struct Case {
    const char* what;
    uint32_t kind;
    Bytes record;
    uint32_t code;
  } const cases[] = {
      {"data length past the record", QVX_PSE_SEND_CC_INIT_DATA, damaged(15, {0xff, 0xff, 0xff, 0xff}),
       QVX_MEDIA_FAIL_INDEX_UNREADABLE},
      {"entry past the record", QVX_PSE_SEND_CC_INIT_DATA, damaged(19, {0xff, 0xff, 0xff, 0xff}),
       QVX_MEDIA_FAIL_INDEX_ITEM},
      {"entry of its length word alone", QVX_PSE_SEND_CC_INIT_DATA, damaged(19, {0x04, 0, 0, 0}),
       QVX_MEDIA_FAIL_INDEX_ITEM},
      {"raw record cut short", QVX_PSE_SEND_CC_RAW_DATA, cut, QVX_MEDIA_FAIL_RAW_UNREADABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAsHost host;
    Recorder pb;
    IQVXCCPSESink* sink = nullptr;
    IQVXPlayCCCtl* ctl = nullptr;
    ASSERT_EQ(pb.Initialize(kChannel, &host, nullptr, &sink, &ctl), 1);
    EXPECT_EQ(sink->OnDataIndication(kChannel, 0, c.kind, uint32_t(c.record.size()), c.record.data()),
              static_cast<int>(c.code));
    const Bytes good = QVXPduToBytes(raw);
    EXPECT_EQ(sink->OnDataIndication(kChannel, 0, QVX_PSE_SEND_CC_RAW_DATA, uint32_t(good.size()), good.data()),
              static_cast<int>(c.code));
    EXPECT_TRUE(pb.delivered.empty());
  }
  // Undamaged, with its end word, it plays.
  FakeAsHost host;
  Recorder pb;
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  ASSERT_EQ(pb.Initialize(kChannel, &host, nullptr, &sink, &ctl), 1);
  EXPECT_EQ(sink->OnDataIndication(kChannel, 0, QVX_PSE_SEND_CC_INIT_DATA, uint32_t(index.size()), index.data()), 0);
}

// Little-endian words and bytes, in the order a record's layout lists them.
struct Le {
  Le& u8(uint32_t v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  Le& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Le& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  Le& add(const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
  Bytes b;
};

// A session table by hand: version 2, size (14 + 8n - 2), info word 0,
// length 8n, then each session's start and end.
Bytes SessionTable(const std::vector<std::pair<uint32_t, uint32_t>>& spans) {
  Le r;
  r.u16(2).u32(uint32_t(12 + 8 * spans.size())).u32(0).u32(uint32_t(8 * spans.size()));
  for (auto [from, to] : spans) r.u32(from).u32(to);
  return r.b;
}

// An index entry by hand: length, offset, u16 0, time, u32 0, type, skip
// length 0, value, u32 0, data length, data.
Bytes Entry(uint32_t type, uint32_t offset, uint32_t time, uint32_t value, const Bytes& data) {
  return Le{}.u32(uint32_t(38 + data.size())).u32(offset).u16(0).u32(time).u32(0).u32(type).u32(0).u32(value)
      .u32(0).u32(uint32_t(data.size())).add(data).b;
}
// Data and cache entries' data: own id, u16 count, the ids it needs.
Bytes Ids(uint32_t own, const std::vector<uint32_t>& needs) {
  Le r;
  r.u32(own).u16(uint32_t(needs.size()));
  for (uint32_t id : needs) r.u32(id);
  return r.b;
}
// A key frame's: u16 count, the ids.
Bytes KeyIds(const std::vector<uint32_t>& ids) {
  Le r;
  r.u16(uint32_t(ids.size()));
  for (uint32_t id : ids) r.u32(id);
  return r.b;
}
// An index record by hand: version 1, size, session id 1, file id, end
// flag 0, data length, the entries and the end word 4.
Bytes Index(uint32_t file, const std::vector<Bytes>& entries) {
  Le data;
  for (const Bytes& e : entries) data.add(e);
  data.u32(4);
  return Le{}.u16(1).u32(uint32_t(17 + data.b.size())).u32(1).u32(file).u8(0).u32(uint32_t(data.b.size()))
      .add(data.b).b;
}

// The share's session table and index checked against each other: a table
// that does not read or holds no span of play time, entries outside its
// sessions, entries needing pieces of the data file no entry names and
// entries out of data-file order fail the channel with what is wrong.
TEST(AsDamageTest, SessionTableAndIndexThatDoNotFitFailTheChannel) {
  const Bytes table = SessionTable({{300000, 356000}});
  ASSERT_EQ(table, AsSessionInfo({{300000, 356000}}));
  // The share as the recording stores it: a cache piece, the record
  // needing it, a second record, and a key frame on that one listing both.
  const std::vector<Bytes> entries = {Entry(23, 0, 300000, 0, Ids(1, {})), Entry(20, 40, 300000, 0, Ids(2, {1})),
                                      Entry(20, 90, 310000, 0, Ids(3, {})),
                                      Entry(19, 90, 310000, 3, KeyIds({1, 2}))};
  auto with = [](Bytes b, size_t at, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + ptrdiff_t(at));
    return b;
  };
  auto entriesWith = [&](size_t i, const Bytes& e) {
    std::vector<Bytes> es = entries;
    es[i] = e;
    return es;
  };
  struct Case {
    const char* what;
    Bytes table, index;
    int answer;
  } const cases[] = {
      {"whole", table, Index(9001, entries), 0},
      {"the table's length zero", with(table, 10, {0, 0, 0, 0}), Index(9001, entries),
       int(QVX_MEDIA_FAIL_INDEX_NO_SESSION)},
      {"the table's length past it", with(table, 10, {0xff, 0xff, 0xff, 0xff}), Index(9001, entries),
       int(QVX_MEDIA_FAIL_SESSIONS_UNREADABLE)},
      {"the table's length half a session", with(table, 10, {4, 0, 0, 0}), Index(9001, entries),
       int(QVX_MEDIA_FAIL_INDEX_NO_SESSION)},
      {"a start after its end", SessionTable({{357000, 356000}}), Index(9001, entries),
       int(QVX_MEDIA_FAIL_SESSION_SPAN)},
      {"a start of no play time", SessionTable({{0x80000000u, 0}}), Index(9001, entries),
       int(QVX_MEDIA_FAIL_SESSION_SPAN)},
      {"a session inside the one before", SessionTable({{300000, 356000}, {310000, 320000}}),
       Index(9001, entries), int(QVX_MEDIA_FAIL_SESSION_SPAN)},
      {"the session ending before the entries", SessionTable({{300000, 305000}}), Index(9001, entries),
       int(QVX_MEDIA_FAIL_INDEX_NO_SESSION)},
      {"an entry's time damaged", table, Index(9001, entriesWith(2, Entry(20, 90, 0x00F00000, 0, Ids(3, {})))),
       int(QVX_MEDIA_FAIL_INDEX_NO_SESSION)},
      {"a record needing a cache no entry names", table,
       Index(9001, entriesWith(1, Entry(20, 40, 300000, 0, Ids(2, {7})))), int(QVX_MEDIA_FAIL_INDEX_DATA_ID)},
      {"a key frame listing a record no entry names", table,
       Index(9001, entriesWith(3, Entry(19, 90, 310000, 3, KeyIds({1, 0x00020000})))),
       int(QVX_MEDIA_FAIL_INDEX_DATA_ID)},
      {"a key frame listing nothing", table, Index(9001, entriesWith(3, Entry(19, 90, 310000, 3, KeyIds({})))),
       int(QVX_MEDIA_FAIL_INDEX_ITEM)},
      {"a record's ids cut short", table, Index(9001, entriesWith(2, Entry(20, 90, 310000, 0, Bytes{3, 0, 0}))),
       int(QVX_MEDIA_FAIL_INDEX_ITEM)},
      // Each piece runs to the next entry's offset.
      {"a record's offset before the one before", table,
       Index(9001, entriesWith(2, Entry(20, 30, 310000, 0, Ids(3, {})))), int(QVX_MEDIA_FAIL_INDEX_ORDER)},
      {"a cache's offset past the record after it", table,
       Index(9001, entriesWith(0, Entry(23, 50, 300000, 0, Ids(1, {})))), int(QVX_MEDIA_FAIL_INDEX_ORDER)},
      {"a key frame's offset before the piece it follows", table,
       Index(9001, entriesWith(3, Entry(19, 89, 310000, 3, KeyIds({1, 2})))), int(QVX_MEDIA_FAIL_INDEX_ORDER)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAsHost host;
    Recorder pb;
    IQVXCCPSESink* sink = nullptr;
    IQVXPlayCCCtl* ctl = nullptr;
    ASSERT_EQ(pb.Initialize(kChannel, &host, nullptr, &sink, &ctl), 1);
    const int first = sink->OnDataIndication(kChannel, 0, QVX_PSE_SEND_CC_SESSION_INFO_DATA,
                                             uint32_t(c.table.size()), c.table.data());
    const int second = sink->OnDataIndication(kChannel, 0, QVX_PSE_SEND_CC_INIT_DATA, uint32_t(c.index.size()),
                                              c.index.data());
    EXPECT_EQ(second, c.answer);
    if (c.answer == 0) {
      EXPECT_EQ(first, 0);
      ASSERT_EQ(pb.GetSessionCount(), 1u);
      EXPECT_EQ(pb.GetSessionAt(0)->GetIndexDataCount(), 3u);
      EXPECT_EQ(pb.GetSessionAt(0)->GetKeyFrameCount(), 0u);  // legacy key frames only
    }
  }
}

// The host hands the head records again after a jump: the same table and
// index are taken again without a failure; a key frame may list a record
// whose entry comes after it in the index.
TEST(AsDamageTest, TheTableAndIndexHandedAgainStillPlay) {
  FakeAsHost host;
  Recorder pb;
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  ASSERT_EQ(pb.Initialize(kChannel, &host, nullptr, &sink, &ctl), 1);
  const Bytes table = SessionTable({{1000, 9000}, {10000, 19000}});
  const Bytes index = Index(1000, {Entry(19, 300, 2000, 200, KeyIds({201})), Entry(20, 400, 2100, 0, Ids(201, {}))});
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(sink->OnDataIndication(kChannel, 0, QVX_PSE_SEND_CC_SESSION_INFO_DATA, uint32_t(table.size()),
                                     table.data()),
              0);
    EXPECT_EQ(sink->OnDataIndication(kChannel, 0, QVX_PSE_SEND_CC_INIT_DATA, uint32_t(index.size()), index.data()),
              0);
  }
  EXPECT_EQ(pb.GetSessionCount(), 2u);
}

TEST_F(PlaybackTest, JumpAsksForTheKeyFrameItsNeedsAndTheWindowMerged) {
  LoadAspSession();
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 2500);
  EXPECT_EQ(pb.clears, 1);
  const Ranges got = Request(2500, 3500);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].kind, 1100u);
  EXPECT_EQ(host.requests[0].start, 2000u);  // moved back to the key frame
  EXPECT_EQ(host.requests[0].end, 3500u);
  // Caches 100 and 101, key frame 200, record 201 (for the key frame and
  // again for the window) and 202, merged where they touch.
  EXPECT_EQ(Str(got), Str({{1000, 100, 400}, {1000, 400, 200}}));
  // The record's own bytes: u16 1, size, channel, count, then the ranges.
  const Bytes& b = host.requests[0].bytes;
  ASSERT_EQ(b.size(), 38u);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 14), (Bytes{1, 0, 36, 0, 0, 0, kChannel, 0, 0, 0, 2, 0, 0, 0}));
}

TEST_F(PlaybackTest, CachesAreAskedForOncePerJump) {
  LoadAspSession();
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 2500);
  Request(2500, 2600);
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, 2500);
  // Record 202 needs cache 100, which the jump already asked for.
  EXPECT_EQ(Str(Request(2900, 3100)), Str({{1000, 500, 100}}));
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 2900);
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, 2900);
  EXPECT_EQ(Str(Request(2900, 3100)), Str({{1000, 100, 100}, {1000, 500, 100}}));
  // The last record of the file runs to its end.
  EXPECT_EQ(Str(Request(3900, 4100)), Str({{1000, 600, 0}}));
}

// The host hands the index again with the records before every jump: a
// record it already holds is not entered twice, so it is asked for once.
TEST_F(PlaybackTest, AnIndexHandedAgainAsksForEachRecordOnce) {
  LoadAspSession();
  const Ranges once = [&] {
    ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 3500);
    return Request(3500, 4500);
  }();
  EXPECT_EQ(Str(once), Str({{1000, 100, 400}, {1000, 400, 200}, {1000, 600, 0}}));
  LoadAspSession();
  LoadAspSession();
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 3500);
  EXPECT_EQ(Str(Request(3500, 4500)), Str(once));
}

TEST_F(PlaybackTest, JumpBeforeTheFirstKeyFrameStartsAtTheSession) {
  LoadAspSession();
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 1500);
  Request(1500, 1800);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].start, 1000u);
  EXPECT_EQ(Str(host.requests[0].ranges), Str({{1000, 100, 200}}));
}

TEST_F(PlaybackTest, GapsGiveTheEmptyRequestAndPlayReadyAfterAJump) {
  ASSERT_EQ(Send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, AsSessionInfo({{1000, 9000}, {20000, 30000}})), 0);
  EXPECT_TRUE(Request(10000, 15000).empty());
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].bytes.size(), 0u);
  EXPECT_EQ(host.requests[0].start, 10000u);
  EXPECT_EQ(host.requests[0].end, 15000u);
  EXPECT_TRUE(host.ready.empty());
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 12000);
  Request(12000, 15000);
  EXPECT_EQ(host.ready, (std::vector<uint32_t>{kChannel}));
  // Nothing at all is sent for a reversed window or another channel.
  host.requests.clear();
  EXPECT_EQ(sink->NotifyRequestData(1, kChannel, 5000, 5000, 0), 0);
  EXPECT_EQ(sink->NotifyRequestData(1, kChannel + 1, 1000, 5000, 0), 0);
  EXPECT_TRUE(host.requests.empty());
}

TEST_F(PlaybackTest, WindowAtASessionStartClearsOnlyInPlayback) {
  LoadAspSession();
  Request(1000, 1200, 1);
  EXPECT_EQ(pb.clears, 0);
  Request(1000, 1200, 0);
  EXPECT_EQ(pb.clears, 1);
}

TEST_F(PlaybackTest, OnlineDownloadJoinsARunOfOneFile) {
  LoadAspSession();
  Request(500, 600, 1);  // the first download request acts as a jump
  EXPECT_EQ(Str(Request(1000, 3500, 1)), Str({{1000, 100, 500}}));
}

TEST_F(PlaybackTest, LegacyKeyFrames) {
  ASSERT_EQ(Send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, AsSessionInfo({{1000, 9000}})), 0);
  Send(QVX_PSE_SEND_CC_INIT_DATA, AsIndexRecord(1000, {AsEntry(16, 72, 1000, 0), AsEntry(16, 500, 3000, 0)}));
  Send(QVX_PSE_SEND_CC_INIT_DATA, AsIndexRecord(2000, {AsEntry(16, 72, 6000, 0)}));
  const struct {
    const char* name;
    uint32_t start, end;
    Ranges ranges;
    uint32_t reqStart, reqEnd;
  } cases[] = {
      {"first two, one range of their file", 1000, 3000, {{1000, 72, 0}}, 1000, 5999},
      {"the first alone", 1000, 2000, {{1000, 72, 428}}, 1000, 2999},
      {"after the last", 7000, 8000, {{2000, 72, 0}}, 6000, 9000},
      {"ending at the last", 5000, 6000, {{2000, 72, 0}}, 5000, 9000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(Request(c.start, c.end)), Str(c.ranges)) << c.name;
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].start, c.reqStart) << c.name;
    EXPECT_EQ(host.requests[0].end, c.reqEnd) << c.name;
  }
}

TEST_F(PlaybackTest, SessionInfoOfTwentyBytesGivesTwoSessions) {
  Bytes payload(20, 0);
  payload[0] = 1;
  payload[4] = 2;
  payload[8] = 3;
  payload[12] = 4;
  CPSESendSAInfoPDU pdu;
  pdu.Set(0, payload);
  EXPECT_EQ(Send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, QVXPduToBytes(pdu)), 0);
  ASSERT_EQ(pb.GetSessionCount(), 2u);
  EXPECT_EQ(pb.GetSessionAt(1)->GetStartTime(), 3u);
  EXPECT_EQ(pb.GetSessionAt(1)->GetEndTime(), 4u);
  CPSESendSAInfoPDU empty;
  EXPECT_EQ(Send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, QVXPduToBytes(empty)), 1);
}

TEST_F(PlaybackTest, VersionNoticeGoesOnce) {
  Send(QVX_PSE_SEND_CC_INIT_DATA, AsIndexRecord(1000, {AsEntry(24, 0, 0, 3)}));
  EXPECT_TRUE(host.states.empty());  // no session: the entry is dropped
  Send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, AsSessionInfo({{0, 9000}}));
  Send(QVX_PSE_SEND_CC_INIT_DATA, AsIndexRecord(1000, {AsEntry(24, 0, 5, 4)}));
  Send(QVX_PSE_SEND_CC_INIT_DATA, AsIndexRecord(1000, {AsEntry(24, 0, 6, 4)}));
  EXPECT_EQ(host.states, (std::vector<std::vector<uint32_t>>{{kChannel, 1, 0}}));
  EXPECT_EQ(pb.GetASPVersion(), 4u);
}

TEST_F(PlaybackTest, RecordsReachTheDecoderInOrder) {
  // A raw record by hand: version 1, size 21, lead, time stamp 1000,
  // flags, payload length 3, payload.
  const Bytes raw = {0x01, 0x00, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x03,
                     0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03};
  EXPECT_EQ(Send(QVX_PSE_SEND_CC_RAW_DATA, raw, 2003), 0);
  CPSESendASPPDU asp;
  asp.Set(0, 0, 0, 0, Bytes{4, 5}, Bytes{6});
  EXPECT_EQ(Send(QVX_PSE_SEND_CC_ASP_DATA, QVXPduToBytes(asp)), 0);
  ASSERT_EQ(pb.delivered.size(), 2u);
  EXPECT_EQ(pb.delivered[0], (Bytes{1, 2, 3}));
  EXPECT_EQ(pb.delivered[1], (Bytes{4, 5, 6}));
  EXPECT_EQ(pb.flags, (std::vector<int>{1, 0}));
  // An empty record of the last delivery still says play ready.
  EXPECT_EQ(sink->OnDataIndication(kChannel, 2002, QVX_PSE_SEND_CC_RAW_DATA, 0, nullptr), 0);
  EXPECT_EQ(host.ready, (std::vector<uint32_t>{kChannel}));
  EXPECT_EQ(pb.delivered.size(), 2u);
  EXPECT_EQ(Send(QVX_PSE_SEND_CC_EVENT_DATA, raw), 1);
  EXPECT_EQ(sink->OnDataIndication(kChannel + 1, 0, QVX_PSE_SEND_CC_RAW_DATA, uint32_t(raw.size()), raw.data()), 1);
  EXPECT_EQ(pb.delivered.size(), 2u);
}

// A raw record as the channel hands it: stamped at time, payload bytes.
Bytes RawAt(uint32_t time, const Bytes& payload) {
  CPSESendRawPDU pdu(1);
  pdu.Set(0, time, 0, payload);
  return QVXPduToBytes(pdu);
}

// A record that reaches the channel without the cache its index entry
// names asks for that cache record alone and holds on until the answer's
// last record (sub code 2002): the cache is decoded first, then the record.
TEST_F(PlaybackTest, ARecordLackingItsCacheAsksForItAndWaits) {
  LoadAspSession();
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, 0);
  host.answer = 0;
  // Record 202 (stamped 3000) needs cache 100 (offset 100, up to 200).
  EXPECT_EQ(Send(QVX_PSE_SEND_CC_RAW_DATA, RawAt(3000, {0x22})), 0);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].kind, 1100u);
  EXPECT_EQ(Str(host.requests[0].ranges), Str({{1000, 100, 100}}));
  EXPECT_EQ(host.waits, (std::vector<uint32_t>{kChannel}));
  EXPECT_TRUE(pb.delivered.empty());
  // The answer: the cache record, the last of its delivery.
  EXPECT_EQ(Send(QVX_PSE_SEND_CC_RAW_DATA, RawAt(1000, {0x11}), 2002), 0);
  EXPECT_EQ(pb.delivered, (std::vector<Bytes>{{0x11}, {0x22}}));
  EXPECT_EQ(host.ready, (std::vector<uint32_t>{kChannel}));
  // Had once, it is not asked for again; a record without needs, or one
  // stamped where no record is indexed, plays at once.
  for (uint32_t t : {3000u, 4000u, 3500u}) EXPECT_EQ(Send(QVX_PSE_SEND_CC_RAW_DATA, RawAt(t, {0x33})), 0);
  EXPECT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(pb.delivered.size(), 5u);
  // A jump forgets the caches: after it the record asks again.
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 2900);
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, 2900);
  EXPECT_EQ(Send(QVX_PSE_SEND_CC_RAW_DATA, RawAt(3000, {0x44})), 0);
  EXPECT_EQ(host.requests.size(), 2u);
}

// The host refuses a request whose ranges the recording does not hold (a
// data file dropped, cut short or named by no file): the channel fails
// with that reason, draws nothing more and asks for nothing more, whether
// a jump's request or a lacking cache's was refused.
TEST_F(PlaybackTest, ARefusedDataRequestFailsTheChannel) {
  struct Case {
    const char* name;
    bool jump;
  };
  for (const Case c : {Case{"jump", true}, Case{"lacking cache", false}}) {
    SCOPED_TRACE(c.name);
    FakeAsHost host;
    Recorder pb;
    IQVXCCPSESink* sink = nullptr;
    IQVXPlayCCCtl* ctl = nullptr;
    ASSERT_EQ(pb.Initialize(kChannel, &host, nullptr, &sink, &ctl), 1);
    auto send = [&](uint32_t kind, const Bytes& b) {
      return sink->OnDataIndication(kChannel, 0, kind, uint32_t(b.size()), b.data());
    };
    send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, AsSessionInfo({{1000, 9000}}));
    send(QVX_PSE_SEND_CC_INIT_DATA, AsIndexRecord(0xFFFFFFFF, {AsEntry(23, 100, 1000, 0, WriteASPDataIds(100, {})),
                                                               AsEntry(19, 300, 2000, 200, WriteASPKeyFrameIds({100})),
                                                               AsEntry(20, 500, 3000, 0, WriteASPDataIds(202, {100}))}));
    host.answer = 1;
    if (c.jump) {
      ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 3500);
      EXPECT_EQ(sink->NotifyRequestData(1, kChannel, 3500, 3501, 0), int(QVX_MEDIA_FAIL_DATA_MISSING));
    } else {
      ctl->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, 0);
      EXPECT_EQ(send(QVX_PSE_SEND_CC_RAW_DATA, RawAt(3000, {0x22})), int(QVX_MEDIA_FAIL_DATA_MISSING));
      EXPECT_TRUE(host.waits.empty());
    }
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].ranges.at(0).fileId, 0xFFFFFFFFu);
    EXPECT_TRUE(pb.delivered.empty());
    // From then on every record and data need gets the same answer.
    host.answer = 0;
    EXPECT_EQ(send(QVX_PSE_SEND_CC_RAW_DATA, RawAt(4000, {0x33})), int(QVX_MEDIA_FAIL_DATA_MISSING));
    EXPECT_EQ(sink->NotifyRequestData(2, kChannel, 3900, 4100, 0), int(QVX_MEDIA_FAIL_DATA_MISSING));
    EXPECT_EQ(host.requests.size(), 1u);
    EXPECT_TRUE(pb.delivered.empty());
    EXPECT_STREQ(QvxMediaFailureText(QVX_MEDIA_FAIL_DATA_MISSING),
                 "the recording does not hold the data its index record (1001) names");
  }
}

// A held record goes with a jump (the jump rebuilds the screen); a clear
// plays it with what is there.
TEST_F(PlaybackTest, AHeldRecordGoesWithAJumpAndPlaysOnAClear) {
  LoadAspSession();
  host.answer = 0;
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, 0);
  Send(QVX_PSE_SEND_CC_RAW_DATA, RawAt(3000, {0x22}));
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 2900);
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, 2900);
  Send(QVX_PSE_SEND_CC_RAW_DATA, RawAt(4000, {0x55}));
  EXPECT_EQ(pb.delivered, (std::vector<Bytes>{{0x55}}));
  Send(QVX_PSE_SEND_CC_RAW_DATA, RawAt(3000, {0x66}));
  EXPECT_EQ(host.requests.size(), 2u);
  const size_t ready = host.ready.size();
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_CLEAR, 3000);
  EXPECT_EQ(pb.delivered, (std::vector<Bytes>{{0x55}, {0x66}}));
  // The wait ends with it: the clock need not stand until its limit.
  EXPECT_EQ(host.ready.size(), ready + 1);
  // A clear with nothing held says nothing.
  ctl->HandlePlayCmd(QVX_PFW_CC_CMD_CLEAR, 3000);
  EXPECT_EQ(host.ready.size(), ready + 1);
}

TEST_F(PlaybackTest, CarriedEntriesAreFoundOnlyAsDependencies) {
  Send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, AsSessionInfo({{1000, 2000}, {3000, 9000}}));
  Send(QVX_PSE_SEND_CC_INIT_DATA, AsIndexRecord(1000, {AsEntry(20, 100, 1500, 0, WriteASPDataIds(1, {}))}));
  Send(QVX_PSE_SEND_CC_INIT_DATA, AsIndexRecord(2000, {AsEntry(23, 72, 3100, 0, WriteASPDataIds(50, {}))}));
  CAsQvx2Session* first = pb.GetSessionAt(0);
  ASSERT_NE(first->SearchASPDataIndex(50), nullptr);
  EXPECT_EQ(first->SearchASPDataIndex(50)->carried, 1);
  EXPECT_EQ(pb.GetSessionAt(1)->SearchASPDataIndex(50)->carried, 0);
}

TEST_F(PlaybackTest, MixedSessionAsksLegacyThenAsp) {
  ASSERT_EQ(Send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, AsSessionInfo({{1000, 9000}})), 0);
  Send(QVX_PSE_SEND_CC_INIT_DATA,
       AsIndexRecord(1000, {AsEntry(16, 72, 1000, 0), AsEntry(16, 300, 2000, 0),
                            AsEntry(20, 600, 3000, 0, WriteASPDataIds(5, {})),
                            AsEntry(19, 700, 3500, 6, WriteASPKeyFrameIds({5})),
                            AsEntry(20, 800, 4000, 0, WriteASPDataIds(7, {}))}));
  EXPECT_EQ(pb.GetSessionAt(0)->GetASPStartTime(), 3000u);
  // Legacy only: the last key frame's stretch ends where the share data
  // begins, and the request ends just before it.
  EXPECT_EQ(Str(Request(1000, 2500)), Str({{1000, 72, 528}}));
  EXPECT_EQ(host.requests[0].end, 2999u);
  // Across the change: the last key frame, then the records from 3000 on.
  EXPECT_EQ(Str(Request(2500, 4500)), Str({{1000, 300, 500}, {1000, 800, 0}}));
  EXPECT_EQ(host.requests[0].start, 2000u);
  EXPECT_EQ(host.requests[0].end, 4500u);
}

TEST_F(PlaybackTest, UserRecordEndsTheOpenSessionAndSetsTheRangeOffset) {
  ASSERT_EQ(Send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, AsSessionInfo({{1000, 0}})), 0);
  CPSESendUserPDU user;
  user.SetTimes(1, 0, 9000, 500, 9000);
  EXPECT_EQ(Send(QVX_PSE_SEND_CC_USER_DATA, QVXPduToBytes(user)), 0);
  EXPECT_EQ(pb.GetSessionAt(0)->GetEndTime(), 9000u);
  EXPECT_EQ(pb.GetRangeOffset(), 1);
  Send(QVX_PSE_SEND_CC_INIT_DATA,
       AsIndexRecord(1000, {AsEntry(23, 100, 1000, 0, WriteASPDataIds(100, {})),
                            AsEntry(19, 300, 2000, 200, WriteASPKeyFrameIds({100})),
                            AsEntry(20, 400, 2100, 0, WriteASPDataIds(201, {100})),
                            AsEntry(20, 500, 2200, 0, WriteASPDataIds(202, {100}))}));
  Request(1000, 1500, 1);
  // With the range offset a later download request asks record by record,
  // the cache already asked for by the first one left out.
  EXPECT_EQ(Str(Request(2050, 2300, 1)), Str({{1000, 400, 100}, {1000, 500, 0}}));
  user.SetTimes(1, 0, 9000, 0, 9000);
  Send(QVX_PSE_SEND_CC_USER_DATA, QVXPduToBytes(user));
  EXPECT_EQ(pb.GetRangeOffset(), 0);
  // Without it, the online-download scan makes the run one range.
  EXPECT_EQ(Str(Request(2050, 2300, 1)), Str({{1000, 400, 0}}));
}

TEST_F(PlaybackTest, LegacyKeyFramesOutOfFileOrderAskForTheRestOfTheFile) {
  // The next key frame of the file lies before this one: its distance
  // would wrap, so the range runs to the end of the file.
  ASSERT_EQ(Send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, AsSessionInfo({{1000, 9000}, {10000, 19000}})), 0);
  ASSERT_EQ(Send(QVX_PSE_SEND_CC_INIT_DATA,
                 AsIndexRecord(1000, {AsEntry(16, 900, 11000, 0), AsEntry(16, 800, 12000, 0)})),
            0);
  EXPECT_EQ(Str(Request(11000, 11500)), Str({{1000, 900, 0}}));
}

// An ASP piece runs to the next entry's offset: an entry before the one
// before it in the file is damage: the channel answers every record after
// it with that failure.
TEST_F(PlaybackTest, ASPEntriesOutOfFileOrderFailTheChannel) {
  ASSERT_EQ(Send(QVX_PSE_SEND_CC_SESSION_INFO_DATA, AsSessionInfo({{1000, 9000}})), 0);
  EXPECT_EQ(Send(QVX_PSE_SEND_CC_INIT_DATA,
                 AsIndexRecord(1000, {AsEntry(19, 300, 1500, 9, WriteASPKeyFrameIds({1})),
                                      AsEntry(20, 500, 2000, 0, WriteASPDataIds(1, {})),
                                      AsEntry(20, 400, 2100, 0, WriteASPDataIds(2, {}))})),
            int(QVX_MEDIA_FAIL_INDEX_ORDER));
  EXPECT_EQ(Send(QVX_PSE_SEND_CC_RAW_DATA, Bytes{1, 0}), int(QVX_MEDIA_FAIL_INDEX_ORDER));
}

}  // namespace

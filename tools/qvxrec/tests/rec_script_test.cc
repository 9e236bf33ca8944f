/*
 * Runs recording scripts through ParseRecScript and checks the recording that comes out. Records
 * are read back with the player contract's PDU classes, so a builder and its reader must agree on
 * layout; where that is not enough, bytes are compared with an index built by hand or with a
 * second script that produces the expected parts. Failing scripts are checked by a fragment of
 * their error text. One test runs the built tool as a child process and checks its exit codes and
 * output file. Tests index records by position, so the order in which the parser places them is
 * part of what is tested.
 */
#include "tools/qvxrec/rec_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "outside/playercontract/qvx_pdu.h"

// POSIX leaves the declaration of environ to the program. RunTool passes it on so that the child
// gets this process's environment.
extern char** environ;

namespace qvxrec {
namespace {

using ::testing::HasSubstr;

bool Parse(const std::string& script, qvxpfw::Recording& r, std::string* error) {
  return ParseRecScript(script, RecordBuilderTable::Default(), r, error);
}

// Share index entries written by hand from their layout: u32 length,
// u32 offset, u16, u32 time, u32, u32 type, u32 skip length, u32 value,
// u32, u32 data length, data. The data: a data or cache entry's own id,
// then the ids it needs; a key frame's ids.
struct HandIndex {
  std::vector<uint8_t> bytes;
  // Low byte first, keeping only the low 16 bits of v: 0x1388 becomes 88 13. Bytes are pushed
  // singly, so neither host byte order nor struct padding can change the expected index.
  void U16(uint32_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  // Low half first, which makes the whole word little-endian: 5000 becomes 88 13 00 00.
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // An own_id of 0 means the entry has no id of its own, as for a key frame; the field is then
  // left out, not written as zero.
  void Entry(uint32_t offset, uint32_t time, uint32_t type, uint32_t value, int own_id,
             const std::vector<uint32_t>& ids) {
    // Optional own id, a u16 count, then 4 bytes per id. A data entry with id 1 and no needs has 4
    // + 2 + 0 = 6 bytes; a key frame listing {1, 2} has 0 + 2 + 8 = 10.
    const uint32_t data = (own_id != 0 ? 4 : 0) + 2 + 4 * uint32_t(ids.size());
    // The length counts its own 4 bytes, then 34 for the fixed fields (offset 4, the u16 2, seven
    // words 28), then the data. With 6 data bytes it is 44, exactly what Entry appends.
    for (uint32_t v : {4 + 34 + data, offset}) U32(v);
    U16(0);
    // The zeros are written 0u because a braced list in a range-for needs a single element type.
    for (uint32_t v : {time, 0u, type, 0u, value, 0u, data}) U32(v);
    if (own_id != 0) U32(uint32_t(own_id));
    // The count covers the listed ids only; the own id written before it is not included.
    U16(uint32_t(ids.size()));
    for (uint32_t id : ids) U32(id);
  }
};

TEST(RecScript, EveryCommonWordBuildsARecordItsClassReadsBack) {
  qvxpfw::Recording r;
  std::string error;
  // The input also covers a comment line, a CRLF line ending and text= values that run to the end
  // of the line: the two blanks in "hello  world" must survive.
  ASSERT_TRUE(Parse("# a comment\n"
                    "channel 5 qvxchat\r\n"
                    "at 10 5 raw lead=0x10 flags=64 version=2 text=hello  world\n"
                    "at 20 5 sync word=3\n"
                    "at 30 5 init session=9 file=4 end=0 hex=0aff\n"
                    "at 40 5 events ev=100:a ev=200:bc text=last one\n"
                    "at 50 5 user token=1600000000 wstart=1000 wend=5000 node=11:21:ann node=12:22:bob\n"
                    "at 60 5 cache p1=7 pb=1 sub=2006 text=cached\n"
                    "at 70 5 version text=4.2\n",
                    r, &error))
      << error;
  const auto& recs = r.channels()[0].records;
  ASSERT_EQ(recs.size(), 7u);

  CPSESendRawPDU raw;
  ASSERT_EQ(QVXPduFromBytes(raw, recs[0].bytes.data(), recs[0].bytes.size()), 1);
  EXPECT_EQ(recs[0].kind, 1004u);
  EXPECT_EQ(raw.GetVersion(), 2);
  EXPECT_EQ(raw.GetLeadWord(), 0x10u);
  // The script has no word for this; it is the time after "at", carried into the record itself.
  EXPECT_EQ(raw.GetTimeStamp(), 10u);
  EXPECT_EQ(raw.GetFlags(), 64);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.GetData()), raw.GetDataLen()), "hello  world");

  CPSESendSyncPDU sync;
  ASSERT_EQ(QVXPduFromBytes(sync, recs[1].bytes.data(), recs[1].bytes.size()), 1);
  EXPECT_EQ(sync.GetSyncTime(), 20u);
  EXPECT_EQ(sync.GetSyncWord(), 3u);

  CPSESendInitPDU init;
  ASSERT_EQ(QVXPduFromBytes(init, recs[2].bytes.data(), recs[2].bytes.size()), 1);
  EXPECT_EQ(recs[2].kind, 1001u);
  EXPECT_FALSE(init.IsEnd());
  EXPECT_EQ(init.GetFileId(), 4u);
  EXPECT_EQ(init.GetDataLen(), 2u);

  // Event records are read with the same class as init records; the kind, 1002 against 1001, is
  // what tells them apart.
  CPSESendInitPDU events;
  ASSERT_EQ(QVXPduFromBytes(events, recs[3].bytes.data(), recs[3].bytes.size()), 1);
  EXPECT_EQ(recs[3].kind, 1002u);
  std::vector<QVXEvent> parsed;
  ASSERT_TRUE(ParseFixedEvents(std::span(events.GetData(), events.GetDataLen()), parsed));
  // Two events come from the ev= words and the third from text=. An ev= value brings its own time
  // before the colon, while the text= event takes the line's time, 40.
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed[1].header.timeStamp, 200u);
  EXPECT_EQ(parsed[2].header.timeStamp, 40u);
  EXPECT_EQ(std::string(parsed[2].text.begin(), parsed[2].text.end()), "last one");

  CPSESendUserPDU user;
  ASSERT_EQ(QVXPduFromBytes(user, recs[4].bytes.data(), recs[4].bytes.size()), 1);
  EXPECT_EQ(user.GetWindowEnd(), 5000u);
  // Both node= words go into one entry as two nodes, and addedCount below has to match that
  // number.
  ASSERT_EQ(user.GetEntries().size(), 1u);
  ASSERT_EQ(user.GetEntries()[0].nodes.size(), 2u);
  EXPECT_STREQ(user.GetEntries()[0].nodes[1].record.name, "bob");
  EXPECT_EQ(user.GetEntries()[0].info.addedCount, 2);

  CPSESendCommonCachePDU cache;
  ASSERT_EQ(QVXPduFromBytes(cache, recs[5].bytes.data(), recs[5].bytes.size()), 1);
  EXPECT_EQ(recs[5].sub_code, 2006u);
  EXPECT_EQ(cache.GetParam1(), 7u);
  EXPECT_EQ(cache.GetVersion(), 2);

  CPSESendRecordVersionPDU version;
  ASSERT_EQ(QVXPduFromBytes(version, recs[6].bytes.data(), recs[6].bytes.size()), 1);
  EXPECT_EQ(recs[6].kind, 1010u);
}

// A quoted value holds blanks, quotes and backslashes; the quotes go.
TEST(RecScript, QuotedValuesHoldBlanks) {
  struct Case {
    const char* word;
    const char* text;
  } cases[] = {
      {R"(ev="100:Monday works?")", "Monday works?"},
      {R"(ev="100:say \"hi\"")", R"(say "hi")"},
      {R"(ev="100:a\\b \n")", R"(a\b \n)"},
      {R"(ev="100:")", ""},
      {R"(ev=100:plain)", "plain"},
  };
  for (const Case& c : cases) {
    qvxpfw::Recording r;
    std::string error;
    // The second ev= after two blanks shows where parsing resumes: a quoted value that ended too
    // late would swallow it.
    ASSERT_TRUE(Parse(std::string("channel 5 qvxchat\nat 40 5 events ") + c.word + "  ev=7:next\n", r, &error))
        << c.word << ": " << error;
    CPSESendInitPDU events;
    const auto& rec = r.channels()[0].records.at(0);
    ASSERT_EQ(QVXPduFromBytes(events, rec.bytes.data(), rec.bytes.size()), 1);
    std::vector<QVXEvent> parsed;
    ASSERT_TRUE(ParseFixedEvents(std::span(events.GetData(), events.GetDataLen()), parsed));
    // Stops the test before the two indexed reads below if an event is missing.
    ASSERT_GE(parsed.size(), 2u) << c.word;
    EXPECT_EQ(std::string(parsed[0].text.begin(), parsed[0].text.end()), c.text) << c.word;
    EXPECT_EQ(std::string(parsed[1].text.begin(), parsed[1].text.end()), "next") << c.word;
  }
}

TEST(RecScript, ErrorsNameTheLine) {
  // Cases whose message starts with "line N" also pin the line count; a duplicate is reported at
  // its second declaration. Limits are probed just outside the valid range: 4294967296 is one more
  // than 32 bits hold, and hex=abc has an odd number of digits.
  struct Case {
    std::string script;
    const char* message;
  } cases[] = {
      {"channel 1\n", "line 1: expected: channel ID BUNDLE"},
      {"channel 1 ../x\n", "not a plain bundle name"},
      {"channel 1 a\nchannel 1 b\n", "line 2: channel 1 is declared twice"},
      {"at 5 1 raw text=x\n", "channel 1 is not declared"},
      {"channel 1 a\nat 5 1 shout text=x\n", "no record kind \"shout\""},
      {"channel 1 a\nat 5 1 raw colour=red\n", "raw takes no colour="},
      {"channel 1 a\nat 5 1 raw lead=12x\n", "lead=12x is not a 32-bit number"},
      {"channel 1 a\nat 5 1 raw lead=4294967296\n", "not a 32-bit number"},
      {"channel 1 a\nat 5 1 raw hex=abc\n", "hex=abc"},
      {"channel 1 a\nat x 1 raw\n", "time x"},
      {"file 1 text=a\nfile 1 text=b\n", "file 1 is declared twice"},
      {"file 1 path=/etc/passwd\n", "a file takes text= or hex="},
      {"play now\n", "unknown line \"play\""},
      {"channel 1 a\nat 1 1 user node=1:2\n", "NODEID:USERID:NAME"},
      {"channel 1 a\nat 1 1 events ev=\"1:open\n", "line 2: the quoted value of ev=1:open has no closing quote"},
      {"channel 1 a\nat 1 1 events ev=\"1:a\"b\n", "line 2: a blank must follow the quoted value of ev="},
      // What the player would leave out.
      {"channel 16 qvxpd\n", "line 1: channel 16 (qvxpd) is not played: its plug-in takes channel 6 only"},
      {"channel 25 qvxaudio\n", "line 1: channel 25 (qvxaudio) is not played: its plug-in takes channels 5 and 20 only"},
      {"channel 22 qvxvideo\n", "line 1: channel 22 (qvxvideo) is not played: its plug-in takes channel 21 only"},
      {"channel 1 qvxchat\nchannel 11 qvxchat\n",
       "line 2: channel 11 (qvxchat) is not played: its plug-in plays one channel of a recording, and channel 1 has it"},
  };
  for (const Case& c : cases) {
    qvxpfw::Recording r;
    std::string error;
    // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it.
    EXPECT_FALSE(Parse(c.script, r, &error)) << c.script;
    EXPECT_THAT(error, HasSubstr(c.message)) << c.script;
  }
}

TEST(RecScript, RecordsArePutInTimeOrderKeepingScriptOrderForEqualTimes) {
  qvxpfw::Recording r;
  std::string error;
  // Script order is c, a, b. Sorting by time alone could swap the two records at 300, so the sort
  // has to be stable to give a, b, c.
  ASSERT_TRUE(Parse("channel 1 a\nat 500 1 raw text=c\nat 300 1 raw text=a\nat 300 1 raw text=b\n", r, &error));
  const auto& recs = r.channels()[0].records;
  // A raw record ends with its data, so the last byte is the one-letter text.
  EXPECT_EQ(recs[0].bytes.back(), 'a');
  EXPECT_EQ(recs[1].bytes.back(), 'b');
  EXPECT_EQ(recs[2].bytes.back(), 'c');
}

// Runs the tool with args and waits for it. Returns its exit code, or -1 if it could not be
// started or did not exit normally, so -1 cannot be mistaken for one of the tool's own codes.
int RunTool(std::vector<std::string> args) {
  // By convention argv[0] is the program itself, so the caller's arguments start at argv[1].
  args.insert(args.begin(), QVXREC_PATH);
  // The pointers refer into the strings of args, which must not be resized or changed from here
  // until the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, QVXREC_PATH, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(QvxrecTool, WritesARecordingOrExplainsWhyNot) {
  // mkdtemp overwrites the trailing XXXXXX in place, which is why the path is a mutable string
  // passed through data().
  std::string dir = (std::filesystem::temp_directory_path() / "qvxrec_tool_test-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  // The temporary stream is closed at the end of the statement, so the script is fully on disk
  // before the tool reads it.
  std::ofstream(dir + "/good.txt") << "channel 1 qvxchat\nfile 2 text=abc\nat 5 1 raw text=hi\n";
  std::ofstream(dir + "/bad.txt") << "channel 1 qvxchat\nat 5 1 nonsense\n";
  EXPECT_EQ(RunTool({dir + "/good.txt", dir + "/out.qvxrec"}), 0);
  qvxpfw::Recording r;
  std::string error;
  ASSERT_TRUE(r.Load(dir + "/out.qvxrec", &error)) << error;
  EXPECT_EQ(r.channels()[0].bundle, "qvxchat");
  EXPECT_NE(r.FindDataFile(2), nullptr);
  // Exit code 1 stands for a script that does not parse, and no output file may be left behind; 2
  // is for a missing argument.
  EXPECT_EQ(RunTool({dir + "/bad.txt", dir + "/out2.qvxrec"}), 1);
  EXPECT_FALSE(std::filesystem::exists(dir + "/out2.qvxrec"));
  EXPECT_EQ(RunTool({dir + "/good.txt"}), 2);
  EXPECT_EQ(RunTool({"--help"}), 0);
  std::filesystem::remove_all(dir);
}

// The share's records stored again in a data file, with a session and an
// index before the session's first record, its entries written by hand.
TEST(RecScript, AShareStoreWritesTheDataFileTheSessionAndItsIndex) {
  qvxpfw::Recording r;
  std::string error;
  // The store line comes last in the script yet takes effect from its own time, 5000. The record
  // at 100 lies before that and stays out of the data file.
  ASSERT_TRUE(Parse("channel 9 qvxas\n"
                    "at 100 9 raw text=before\n"
                    "at 5000 9 raw text=bb\n"
                    "at 5500 9 raw text=ccc\n"
                    "at 6200 9 raw text=dd\n"
                    "at 5000 9 share_store file=77 every=1000\n",
                    r, &error))
      << error;
  const auto& recs = r.channels()[0].records;
  // Four raw records plus the session and index records. Those two share time 5000 with the first
  // stored record and must come ahead of it.
  ASSERT_EQ(recs.size(), 6u);
  EXPECT_EQ(recs[0].kind, uint32_t{QVX_PSE_SEND_CC_RAW_DATA});
  EXPECT_EQ(recs[1].kind, uint32_t{QVX_PSE_SEND_CC_SESSION_INFO_DATA});
  EXPECT_EQ(recs[2].kind, uint32_t{QVX_PSE_SEND_CC_INIT_DATA});
  EXPECT_EQ(recs[1].time, 5000u);
  EXPECT_EQ(recs[2].time, 5000u);
  // The records stay where they were, and the file holds them back to back.
  const qvxpfw::DataFile* file = r.FindDataFile(77);
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> stored;
  for (size_t i = 3; i < 6; ++i) {
    EXPECT_EQ(recs[i].kind, uint32_t{QVX_PSE_SEND_CC_RAW_DATA});
    stored.insert(stored.end(), recs[i].bytes.begin(), recs[i].bytes.end());
  }
  EXPECT_EQ(file->bytes, stored);
  // Index offsets count from the start of the data file, so each is the total size of the records
  // stored before it.
  const uint32_t second = uint32_t(recs[3].bytes.size()), third = second + uint32_t(recs[4].bytes.size());

  // The expected bytes are two little-endian words: 0x1388 is 5000, the store's time, and 0x1838
  // is 6200, the time of the last record.
  CPSESendSAInfoPDU info;
  ASSERT_EQ(QVXPduFromBytes(info, recs[1].bytes.data(), recs[1].bytes.size()), 1);
  // From the store's time to the last record.
  EXPECT_EQ(std::vector<uint8_t>(info.GetData(), info.GetData() + info.GetDataLen()),
            (std::vector<uint8_t>{0x88, 0x13, 0, 0, 0x38, 0x18, 0, 0}));

  CPSESendInitPDU index;
  ASSERT_EQ(QVXPduFromBytes(index, recs[2].bytes.data(), recs[2].bytes.size()), 1);
  EXPECT_EQ(index.GetFileId(), 77u);
  HandIndex want;
  // Ids are handed out from 1 in stored order, and plain raw records need no others.
  want.Entry(0, 5000, 20, 0, 1, {});
  want.Entry(second, 5500, 20, 0, 2, {});
  want.Entry(third, 6200, 20, 0, 3, {});
  // The first record from 6000 on is a key frame listing the two before it.
  want.Entry(third, 6200, 19, 3, 0, {1, 2});
  // This closing 4 is not a count of entries: the index in the next test ends with the same value
  // after five entries.
  want.U32(4);
  EXPECT_EQ(std::vector<uint8_t>(index.GetData(), index.GetData() + index.GetDataLen()), want.bytes);
}

// A record with a bitmap cache packet is stored as two records: the cache
// packet alone, then the rest, each framed as the share word frames its
// packets. The cache's entry (type 23) comes first; the rest's data entry
// names it, and a key frame lists the data records only. A zipped record
// and one of caches alone are stored whole.
TEST(RecScript, AShareStoreKeepsABitmapCacheApartAndTheRecordNeedsIt) {
  // One pixel at 32 bits takes 4 bytes, which is what hex= supplies.
  const std::string cache = "pdu=CacheBitmapOrder:width=1:height=1:bitsPerPixel=32:dataSize=@var:hex=11223344";
  // The cache packet is placed between these two in the record, so the remainder has to be joined
  // from both sides of it.
  const std::string fill = "pdu=OpaqueRectangleOrder:x=3", blit = "pdu=MemoryBltOrder:x=5";
  qvxpfw::Recording r;
  std::string error;
  ASSERT_TRUE(Parse("channel 9 qvxas\n"
                    "at 5000 9 share " + fill + " " + cache + " " + blit + "\n"
                    "at 5500 9 share zip=1 " + cache + " " + blit + "\n"
                    "at 6000 9 share " + cache + "\n"
                    "at 5000 9 share_store file=77 every=1000\n",
                    r, &error))
      << error;
  const auto& recs = r.channels()[0].records;
  // Session, index and three share records: splitting happens only in the data file and adds
  // nothing to the channel.
  ASSERT_EQ(recs.size(), 5u);
  // What the share word writes for the two parts on their own.
  qvxpfw::Recording parts;
  // Both parts have time 5000 and keep script order, so part[0] is the cache and part[1] the rest.
  ASSERT_TRUE(Parse("channel 9 qvxas\nat 5000 9 share " + cache + "\nat 5000 9 share " + fill + " " + blit + "\n",
                    parts, &error))
      << error;
  const auto& part = parts.channels()[0].records;
  ASSERT_EQ(part.size(), 2u);
  // The channel's copy is whole.
  qvxpfw::Recording whole;
  ASSERT_TRUE(Parse("channel 9 qvxas\nat 5000 9 share " + fill + " " + cache + " " + blit + "\n", whole, &error))
      << error;
  EXPECT_EQ(recs[2].bytes, whole.channels()[0].records[0].bytes);

  const qvxpfw::DataFile* file = r.FindDataFile(77);
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> stored;
  // Three channel records become four stored pieces; only the first is split.
  for (const std::vector<uint8_t>* b : {&part[0].bytes, &part[1].bytes, &recs[3].bytes, &recs[4].bytes})
    stored.insert(stored.end(), b->begin(), b->end());
  EXPECT_EQ(file->bytes, stored);
  const uint32_t rest = uint32_t(part[0].bytes.size()), zipped = rest + uint32_t(part[1].bytes.size()),
                 alone = zipped + uint32_t(recs[3].bytes.size());

  CPSESendInitPDU index;
  ASSERT_EQ(QVXPduFromBytes(index, recs[1].bytes.data(), recs[1].bytes.size()), 1);
  HandIndex want;
  want.Entry(0, 5000, 23, 0, 1, {});
  // The rest needs id 1, the cache stored just before it, so a reader starting here knows what to
  // fetch first.
  want.Entry(rest, 5000, 20, 0, 2, {1});
  want.Entry(zipped, 5500, 20, 0, 3, {});
  want.Entry(alone, 6000, 20, 0, 4, {});
  // With every=1000 from 5000, the record at exactly 6000 already gets a key frame. It has the
  // offset of that record and its id, 4, as value, and leaves out cache id 1.
  want.Entry(alone, 6000, 19, 4, 0, {2, 3});
  want.U32(4);
  EXPECT_EQ(std::vector<uint8_t>(index.GetData(), index.GetData() + index.GetDataLen()), want.bytes);
}

// With lost=1 the channel's copy of a split record is what the data file
// stores after its cache record: the record without its cache packets.
// Records that are not split stay whole.
TEST(RecScript, AShareStoreWithLossLeavesTheChannelWithoutTheCaches) {
  const std::string cache = "pdu=CacheBitmapOrder:width=1:height=1:bitsPerPixel=32:dataSize=@var:hex=11223344";
  const std::string blit = "pdu=MemoryBltOrder:x=5";
  qvxpfw::Recording r, parts;
  std::string error;
  ASSERT_TRUE(Parse("channel 9 qvxas\n"
                    "at 5000 9 share " + cache + " " + blit + "\n"
                    "at 5500 9 share zip=1 " + cache + " " + blit + "\n"
                    "at 5000 9 share_store file=77 lost=1\n",
                    r, &error))
      << error;
  // Builds the expected channel copies: the blit without its cache, and the zipped record
  // unchanged. The times must match the first script because a raw record carries its time in its
  // bytes.
  ASSERT_TRUE(Parse("channel 9 qvxas\nat 5000 9 share " + blit + "\nat 5500 9 share zip=1 " + cache + " " + blit +
                        "\n",
                    parts, &error))
      << error;
  const auto& recs = r.channels()[0].records;
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[2].bytes, parts.channels()[0].records[0].bytes);
  EXPECT_EQ(recs[3].bytes, parts.channels()[0].records[1].bytes);
  // The packets by hand: after the raw record's 20-byte head, u16 0, u16
  // version, u32 0, then one packet: type 53 (the blit), u32 length.
  ASSERT_GT(recs[2].bytes.size(), 29u);
  // The head and the fields before the packets take 20 + 2 + 2 + 4 = 28 bytes, so the packet's
  // type is at index 28.
  EXPECT_EQ(recs[2].bytes[28], 53);
  const uint32_t length = recs[2].bytes[29] | recs[2].bytes[30] << 8 | recs[2].bytes[31] << 16 | recs[2].bytes[32] << 24;
  // The length counts from the type byte, so reaching exactly the end of the record proves that
  // the blit is the only packet left.
  EXPECT_EQ(28 + length, recs[2].bytes.size());
  const qvxpfw::DataFile* file = r.FindDataFile(77);
  ASSERT_NE(file, nullptr);
  // The zipped record is the last piece in the file; the bytes just before it are the split
  // record's remainder.
  EXPECT_EQ(std::vector<uint8_t>(file->bytes.end() - recs[3].bytes.size() - recs[2].bytes.size(),
                                 file->bytes.end() - recs[3].bytes.size()),
            recs[2].bytes);
  qvxpfw::Recording bad;
  EXPECT_FALSE(Parse("channel 9 qvxas\nat 20 9 raw text=a\nat 10 9 share_store file=1 lost=2\n", bad, &error));
  EXPECT_NE(error.find("lost= is 0 or 1"), std::string::npos) << error;
}

TEST(RecScript, AShareStoreRefusesWhatItCannotStore) {
  // Among the refusals, a raw record at 5 does not count for a store at 10, and end=15 is rejected
  // because the last record is at 20.
  const struct {
    const char* script;
    const char* why;
  } cases[] = {
      {"channel 9 qvxas\nat 10 9 share_store every=5\n", "needs file="},
      {"channel 9 qvxas\nat 20 9 raw text=a\nat 10 9 share_store file=1 every=0\n", "every= is at least 1"},
      {"channel 9 qvxas\nat 5 9 raw text=a\nat 10 9 share_store file=1\n", "no raw record"},
      {"channel 9 qvxas\nfile 1 text=x\nat 20 9 raw text=a\nat 10 9 share_store file=1\n", "exists already"},
      {"channel 9 qvxas\nat 20 9 raw text=a\nat 10 9 share_store file=1 end=15\n", "before the last"},
      {"channel 9 qvxas\nat 10 9 share_store file=1 ids=3\n", "takes no ids="},
  };
  for (const auto& c : cases) {
    qvxpfw::Recording r;
    std::string error;
    EXPECT_FALSE(Parse(c.script, r, &error)) << c.script;
    EXPECT_THAT(error, HasSubstr(c.why)) << c.script;
  }
}

}  // namespace
}  // namespace qvxrec

#include "outside/qvxpfw/recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "outside/qvxpfw/tests/test_folder.h"
#include "tools/qvxrec/rec_script.h"

namespace qvxpfw {
namespace {

Recording FromScript(const std::string& script) {
  Recording r;
  std::string error;
  EXPECT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), r, &error)) << error;
  return r;
}

const char kScript[] =
    "channel 3 abcde\n"
    "channel 9 other\n"
    "file 7 text=0123456789\n"
    "file 8 hex=00ff\n"
    "at 100 3 raw text=hello\n"
    "at 40 3 sync\n"
    "at 100 9 version text=v1\n"
    "at 250 3 raw sub=2006 text=bye\n";

std::vector<uint8_t> Bytes(const Recording& r) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(r.Serialize(out, &error)) << error;
  return out;
}

// A raw record (version 1) whose stamp is its header's time, written out
// from its layout: u16 version, u32 size, u32 lead, u32 stamp, u16 flags,
// u32 data length, data.
RecordedRecord RawAt(uint32_t time) {
  RecordedRecord rec{time, 0, 1004, {0x01, 0x00, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
  for (int i = 0; i < 4; ++i) rec.bytes.push_back(static_cast<uint8_t>(time >> (8 * i)));
  for (const int b : {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x78}) rec.bytes.push_back(static_cast<uint8_t>(b));
  return rec;
}

TEST(Recording, RoundTrip) {
  const Recording r = FromScript(kScript);
  const std::vector<uint8_t> bytes = Bytes(r);
  Recording back;
  std::string error;
  ASSERT_TRUE(back.Parse(bytes, &error)) << error;
  ASSERT_EQ(back.channels().size(), 2u);
  const RecordedChannel& ch = back.channels()[0];
  EXPECT_EQ(ch.id, 3u);
  EXPECT_EQ(ch.bundle, "abcde");
  ASSERT_EQ(ch.records.size(), 3u);
  // Put in time order by the writer.
  EXPECT_EQ(ch.records[0].time, 40u);
  EXPECT_EQ(ch.records[0].kind, 1005u);
  EXPECT_EQ(ch.records[2].sub_code, 2006u);
  EXPECT_EQ(ch.records[1].bytes, r.channels()[0].records[1].bytes);
  ASSERT_NE(back.FindDataFile(8), nullptr);
  EXPECT_EQ(back.FindDataFile(8)->bytes, (std::vector<uint8_t>{0x00, 0xff}));
  EXPECT_EQ(back.LastRecordTime(), 250u);
  EXPECT_EQ(Bytes(back), bytes);
}

TEST(Recording, EveryTruncationIsRefusedWithAClearError) {
  const std::vector<uint8_t> bytes = Bytes(FromScript(kScript));
  for (size_t n = 0; n < bytes.size(); ++n) {
    Recording r;
    std::string error;
    EXPECT_FALSE(r.Parse(std::span(bytes).first(n), &error)) << n;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(r.channels().empty());
    if (n >= 8) {
      EXPECT_TRUE(error.find("truncated") != std::string::npos || error.find("cut short") != std::string::npos)
          << n << ": " << error;
    }
  }
}

TEST(Recording, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = Bytes(FromScript(kScript));
  // The first bundle name starts after the 16-byte header, id and length.
  const size_t name_at = 16 + 4 + 2;
  ASSERT_EQ(std::memcmp(good.data() + name_at, "abcde", 5), 0);
  size_t second_id_at = name_at + 5 + 4;
  const Recording parsed = FromScript(kScript);
  for (const RecordedRecord& rec : parsed.channels()[0].records) second_id_at += 16 + rec.bytes.size();
  ASSERT_EQ(good[second_id_at], 9);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;
  } cases[] = {
      {"magic", [](auto& b) { b[0] = 'X'; }, "magic"},
      {"version", [](auto& b) { b[4] = 2; }, "version 2"},
      {"flags", [](auto& b) { b[6] = 1; }, "flags"},
      {"path in name", [&](auto& b) { b[name_at + 2] = '/'; }, "plain name"},
      {"climbing name", [&](auto& b) { b[name_at + 1] = '.', b[name_at + 2] = '.'; }, "plain name"},
      {"huge channel count", [](auto& b) { b[11] = 0x7f; }, "cannot fit"},
      {"huge file count", [](auto& b) { b[15] = 0x7f; }, "cannot fit"},
      {"stray byte", [](auto& b) { b.push_back(0); }, "stray"},
      {"same channel id twice", [&](auto& b) { b[second_id_at] = 3; }, "appears twice"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    c.damage(b);
    Recording r;
    std::string error;
    EXPECT_FALSE(r.Parse(b, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

// One channel 5 "ab" with two records, one data file 7 of 3 bytes, written
// from the layout.
const std::vector<uint8_t> kTwoRecords = {
    'Q', 'V', 'X', 'R', 0x01, 0x00, 0x00, 0x00,  // magic, version 1, flags
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // 1 channel, 1 data file
    0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 'a', 'b',  // channel 5, "ab"
    0x02, 0x00, 0x00, 0x00,  // 2 records
    0xe8, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x03, 0x00, 0x00,  // 1000 ms, sub 0, kind 1004
    0x01, 0x00, 0x00, 0x00, 'x',  // 1 byte
    0xd0, 0x07, 0x00, 0x00, 0xd6, 0x07, 0x00, 0x00, 0xec, 0x03, 0x00, 0x00,  // 2000 ms, sub 2006, kind 1004
    0x02, 0x00, 0x00, 0x00, 'y', 'z',  // 2 bytes (ends at byte 63)
    0x07, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 'd', 'e', 'f',  // file 7, 3 bytes
};

TEST(Recording, ReadsTheLayout) {
  Recording r;
  std::string error;
  ASSERT_TRUE(r.Parse(kTwoRecords, &error)) << error;
  ASSERT_EQ(r.channels().size(), 1u);
  const RecordedChannel& ch = r.channels()[0];
  EXPECT_EQ(ch.id, 5u);
  EXPECT_EQ(ch.bundle, "ab");
  ASSERT_EQ(ch.records.size(), 2u);
  EXPECT_EQ(ch.records[1].time, 2000u);
  EXPECT_EQ(ch.records[1].sub_code, 2006u);
  EXPECT_EQ(ch.records[1].kind, 1004u);
  EXPECT_EQ(ch.records[1].bytes, (std::vector<uint8_t>{'y', 'z'}));
  ASSERT_NE(r.FindDataFile(7), nullptr);
  EXPECT_EQ(r.FindDataFile(7)->bytes, (std::vector<uint8_t>{'d', 'e', 'f'}));
}

TEST(Recording, ARecordAtTheEndOfTimeIsRefused) {
  // The clock never passes 0xFFFFFFFF: a play would never end.
  std::vector<uint8_t> b = kTwoRecords;
  for (size_t i = 45; i < 49; ++i) b[i] = 0xff;
  Recording r;
  std::string error;
  EXPECT_FALSE(r.Parse(b, &error));
  EXPECT_NE(error.find("record 1 of channel 5: time 4294967295 is not a play time"), std::string::npos) << error;
  std::string cut;
  EXPECT_FALSE(r.Parse(b, &error, &cut));
  Recording w;
  w.AddChannel(1, "a").records = {RecordedRecord{Recording::kNoTime, 0, 1004, {1}}};
  std::vector<uint8_t> out;
  EXPECT_FALSE(w.Serialize(out, &error));
}

// Channel 5 "ab" with records at the times given (sub 0, kind 1004, one
// byte each: its index), then channel 6 "c" with one record; no data file.
std::vector<uint8_t> TimedRecords(const std::vector<uint32_t>& times) {
  std::vector<uint8_t> b = {'Q', 'V', 'X', 'R', 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  u32(5);
  b.insert(b.end(), {2, 0, 'a', 'b'});
  u32(static_cast<uint32_t>(times.size()));
  for (size_t i = 0; i < times.size(); ++i) {
    u32(times[i]), u32(0), u32(1004), u32(1);
    b.push_back(static_cast<uint8_t>(i));
  }
  u32(6);
  b.insert(b.end(), {1, 0, 'c'});
  u32(1);
  u32(500), u32(0), u32(1004), u32(1);
  b.push_back(9);
  return b;
}

// A damaged time drops the records out of order, not the recording: the
// most records in order stay, and the channel says what it lost.
TEST(Recording, RecordsOutOfTimeOrderAreDroppedAndNamed) {
  struct Case {
    std::vector<uint32_t> times;
    std::vector<uint8_t> kept;  // the indexes of the records kept
    const char* damage;
  } cases[] = {
      {{1000, 2000, 3000}, {0, 1, 2}, ""},
      {{1000, 1000, 1000}, {0, 1, 2}, ""},
      // A time made too large loses that record, not the ones after it.
      {{1000, 0x00ffffff, 2000, 3000}, {0, 2, 3}, "1 record out of time order dropped (the first: record 1 at 16777215 ms)"},
      {{1000, 2000, 5, 3000}, {0, 1, 3}, "1 record out of time order dropped (the first: record 2 at 5 ms)"},
      {{9000, 1000, 2000, 3000}, {1, 2, 3}, "1 record out of time order dropped (the first: record 0 at 9000 ms)"},
      {{3000, 2000, 1000}, {2}, "2 records out of time order dropped (the first: record 0 at 3000 ms)"},
  };
  for (const Case& c : cases) {
    Recording r;
    std::string error;
    ASSERT_TRUE(r.Parse(TimedRecords(c.times), &error)) << error;
    ASSERT_EQ(r.channels().size(), 2u);
    const RecordedChannel& ch = r.channels()[0];
    std::vector<uint8_t> kept;
    for (const RecordedRecord& rec : ch.records) kept.push_back(rec.bytes.at(0));
    EXPECT_EQ(kept, c.kept) << c.damage;
    EXPECT_EQ(ch.damage, c.damage);
    EXPECT_EQ(r.channels()[1].records.size(), 1u);
    EXPECT_EQ(r.channels()[1].damage, "");
  }
}

TEST(Recording, ACutShortFileKeepsWhatIsWhole) {
  struct Case {
    size_t size;
    size_t records;        // kept, in order
    int file_bytes;        // bytes of data file 7 kept; -1: no data file
    const char* cut;       // in the description; null: refused
  } cases[] = {
      {15, 0, -1, nullptr},  // the header
      {28, 0, -1, nullptr},  // channel and count, no record whole
      {44, 0, -1, nullptr},  // inside the first record
      {45, 1, -1, "record 1 of channel 5 at byte 45 is cut short"},
      {62, 1, -1, "record 1 of channel 5 at byte 45 is cut short"},
      {63, 2, -1, "data file 0 at byte 63 is cut short"},
      {70, 2, -1, "data file 0 at byte 63 is cut short"},
      {71, 2, 0, "data file 7 (0 of its 3 bytes there) at byte 63 is cut short"},
      {73, 2, 2, "data file 7 (2 of its 3 bytes there) at byte 63 is cut short"},
  };
  for (const Case& c : cases) {
    Recording r;
    std::string error, cut;
    const bool taken = r.Parse(std::span(kTwoRecords).first(c.size), &error, &cut);
    if (c.cut == nullptr) {
      EXPECT_FALSE(taken) << c.size;
      // In the user's words, the format's details on the line after them.
      const std::string said = "the file is cut short after " + std::to_string(c.size) +
                               " bytes: nothing in it can be played\n";
      EXPECT_EQ(error.rfind(said, 0), 0u) << c.size << ": " << error;
      EXPECT_TRUE(r.channels().empty());
      continue;
    }
    ASSERT_TRUE(taken) << c.size << ": " << error;
    EXPECT_EQ(cut, std::string("truncated recording: ") + c.cut) << c.size;
    ASSERT_EQ(r.channels().size(), 1u) << c.size;
    ASSERT_EQ(r.channels()[0].records.size(), c.records) << c.size;
    EXPECT_EQ(r.channels()[0].records[0].bytes, (std::vector<uint8_t>{'x'}));
    if (c.file_bytes < 0) {
      EXPECT_TRUE(r.data_files().empty()) << c.size;
    } else {
      ASSERT_NE(r.FindDataFile(7), nullptr) << c.size;
      EXPECT_EQ(r.FindDataFile(7)->bytes.size(), static_cast<size_t>(c.file_bytes)) << c.size;
    }
  }
  // The whole file is no cut.
  Recording r;
  std::string error, cut;
  ASSERT_TRUE(r.Parse(kTwoRecords, &error, &cut));
  EXPECT_TRUE(cut.empty());
}

TEST(Recording, EveryCutKeepsTheRecordsBeforeIt) {
  const Recording whole = FromScript(kScript);
  const std::vector<uint8_t> bytes = Bytes(whole);
  // Where each record ends, in file order.
  std::vector<size_t> ends;
  size_t at = Recording::kHeaderSize;
  for (const RecordedChannel& ch : whole.channels()) {
    at += 4 + 2 + ch.bundle.size() + 4;
    for (const RecordedRecord& rec : ch.records) ends.push_back(at += 16 + rec.bytes.size());
  }
  for (size_t n = 0; n < bytes.size(); ++n) {
    Recording r;
    std::string error, cut;
    const size_t whole_records = static_cast<size_t>(std::count_if(ends.begin(), ends.end(), [n](size_t e) { return e <= n; }));
    if (!r.Parse(std::span(bytes).first(n), &error, &cut)) {
      EXPECT_EQ(whole_records, 0u) << n << ": " << error;
      continue;
    }
    EXPECT_NE(cut.find("truncated recording"), std::string::npos) << n;
    size_t kept = 0;
    for (size_t i = 0; i < r.channels().size(); ++i) {
      const auto& got = r.channels()[i].records;
      const auto& want = whole.channels()[i].records;
      ASSERT_LE(got.size(), want.size());
      for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].bytes, want[k].bytes) << n;
      kept += got.size();
    }
    EXPECT_EQ(kept, whole_records) << n;
  }
}

TEST(Recording, TheWriterRefusesWhatTheReaderWould) {
  Recording r;
  r.AddChannel(1, "../evil");
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(r.Serialize(out, &error));
  Recording twice;
  twice.AddChannel(1, "a");
  twice.AddChannel(1, "b");
  EXPECT_FALSE(twice.Serialize(out, &error));
  EXPECT_NE(error.find("twice"), std::string::npos);
  Recording unordered;
  unordered.AddChannel(1, "a").records = {RecordedRecord{5, 0, 1004, {1}}, RecordedRecord{4, 0, 1004, {1}}};
  EXPECT_FALSE(unordered.Serialize(out, &error));
  EXPECT_NE(error.find("time order"), std::string::npos);
}

TEST(Recording, TheWriterRefusesHeadersTheReaderTakesForDamage) {
  std::vector<uint8_t> out;
  std::string error;
  Recording kind;
  kind.AddChannel(1, "a").records = {RecordedRecord{5, 0, 1011, {1}}};
  EXPECT_FALSE(kind.Serialize(out, &error));
  EXPECT_NE(error.find("kind 1011"), std::string::npos) << error;
  Recording sub;
  sub.AddChannel(1, "a").records = {RecordedRecord{5, 2004, 1004, {1}}};
  EXPECT_FALSE(sub.Serialize(out, &error));
  EXPECT_NE(error.find("sub code 2004"), std::string::npos) << error;
  // Twice the other channel's end and an hour more is the most, for a
  // record that carries its own time.
  Recording late;
  late.AddChannel(1, "a").records = {RecordedRecord{1000, 0, 1004, {1}}};
  late.AddChannel(2, "b").records = {RawAt(2000 + 3600000)};
  EXPECT_TRUE(late.Serialize(out, &error)) << error;
  late.channels()[1].records[0] = RawAt(2001 + 3600000);
  EXPECT_FALSE(late.Serialize(out, &error));
  EXPECT_NE(error.find("channel 2 runs more than 60 minutes past twice the others' end"), std::string::npos)
      << error;
  // One that carries none lies at most the others' length (ten minutes at
  // least) past both the record before it and the others' end.
  struct Case {
    std::vector<uint32_t> times;  // of channel 2's index records; channel 1 ends at 1000 ms
    bool written;
  } cases[] = {
      {{601000}, true},
      {{601001}, false},
      {{500, 601000}, true},
      {{500000, 1100000}, true},
      {{500000, 1100001}, false},
      {{601001, 601002}, false},
  };
  for (const Case& c : cases) {
    Recording far;
    far.AddChannel(1, "a").records = {RecordedRecord{1000, 0, 1004, {1}}};
    RecordedChannel& ch = far.AddChannel(2, "b");
    for (const uint32_t t : c.times) ch.records.push_back(RecordedRecord{t, 0, 1001, {1}});
    EXPECT_EQ(far.Serialize(out, &error), c.written) << c.times.back();
    if (!c.written) {
      EXPECT_NE(error.find("channel 2: a record without a time of its own lies more than 600000 ms past both the "
                           "record before it and the others' end"),
                std::string::npos)
          << error;
    }
  }
  // A sync record's time tells where to play from: it may differ from its
  // header's time, also as the last record past the others' end.
  Recording sync = FromScript("channel 1 a\nchannel 2 b\nat 1000 1 raw text=x\nat 1500 2 sync synctime=200\n");
  EXPECT_TRUE(sync.Serialize(out, &error)) << error;
}

// Channel 5 "ab" with three records, channel 6 "c" with two, data files 7
// and 11, written from the layout; the comments give each part's first byte.
const std::vector<uint8_t> kTwoChannels = {
    'Q', 'V', 'X', 'R', 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // 2 channels, 2 files
    0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 'a', 'b', 0x03, 0x00, 0x00, 0x00,  // 16: channel 5 "ab", 3 records
    0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x03, 0x00, 0x00,  // 28: 100 ms, sub 0, kind 1004
    0x04, 0x00, 0x00, 0x00, 'p', 'q', 'r', 's',                              //     4 bytes
    0xc8, 0x00, 0x00, 0x00, 0xd3, 0x07, 0x00, 0x00, 0xec, 0x03, 0x00, 0x00,  // 48: 200 ms, sub 2003, kind 1004
    0x04, 0x00, 0x00, 0x00, 't', 'u', 'v', 'w',                              // 60: length, 64: bytes
    0x2c, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x03, 0x00, 0x00,  // 68: 300 ms, sub 0 (72), kind 1004 (76)
    0x04, 0x00, 0x00, 0x00, 'x', 'y', 'z', '!',                              //
    0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 'c', 0x02, 0x00, 0x00, 0x00,         // 88: channel 6 "c" (94), 2 records
    0x96, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xed, 0x03, 0x00, 0x00,  // 99: 150 ms, sub 0, kind 1005
    0x02, 0x00, 0x00, 0x00, 'A', 'B',                                        //
    0xfa, 0x00, 0x00, 0x00, 0xd6, 0x07, 0x00, 0x00, 0xed, 0x03, 0x00, 0x00,  // 117: 250 ms, sub 2006, kind 1005
    0x02, 0x00, 0x00, 0x00, 'C', 'D',                                        //
    0x07, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 'f', 'g', 'h', 'i', 'j', // 135: file 7, length (139), bytes (143)
    0x0b, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 'k', 'l', 'm', 'n',      // 148: file 11, 4 bytes (ends at 160)
};

std::vector<uint8_t> CutOut(std::vector<uint8_t> b, size_t at, size_t n) {
  b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
  return b;
}

std::vector<uint8_t> Put32(std::vector<uint8_t> b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  return b;
}

std::string RecordText(const RecordedChannel& ch) {
  std::string s;
  for (const RecordedRecord& rec : ch.records) s += std::string(rec.bytes.begin(), rec.bytes.end()) + "|";
  return s;
}

// Where a record header cannot be one, or a length runs past the end while
// the layout reads again further on, the channel keeps the records before
// the last whole one, the rest is found again, and each loss is named.
TEST(Recording, LostFramingDropsTheChannelsRestAndFindsTheLayoutAgain) {
  ASSERT_EQ(kTwoChannels.size(), 160u);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* channel5;  // its records' bytes
    const char* channel6;
    const char* damage5;   // in channel 5's damage ("": none)
    const char* note;      // in the recording's notes ("": none)
    std::vector<uint32_t> files;
    const char* damage6 = "";  // in channel 6's damage
  } cases[] = {
      {"whole", kTwoChannels, "pqrs|tuvw|xyz!|", "AB|CD|", "", "", {7, 11}},
      {"2 bytes cut out of record 1", CutOut(kTwoChannels, 64, 2), "pqrs|", "AB|CD|",
       "records from byte 48 on dropped: the header of record 2 at byte 68 cannot be one (kind 262144 is none of "
       "1001-1010); 1 of its 3 records kept",
       "",
       {7, 11}},
      {"record 1 grown by 2", Put32(kTwoChannels, 60, 6), "pqrs|", "AB|CD|",
       "records from byte 48 on dropped: the header of record 2 at byte 70 cannot be one", "", {7, 11}},
      {"a kind no record has", Put32(kTwoChannels, 76, 0x12345678), "pqrs|", "AB|CD|",
       "(kind 305419896 is none of 1001-1010); 1 of its 3 records kept", "", {7, 11}},
      {"a sub code no record has", Put32(kTwoChannels, 72, 7), "pqrs|", "AB|CD|", "(sub code 7 is none", "", {7, 11}},
      {"a length past the end", Put32(kTwoChannels, 60, 0x7fffffff), "pqrs|", "AB|CD|",
       "the header of record 1 at byte 48 runs past the end", "", {7, 11}},
      {"a channel header that cannot be one", [] {
         std::vector<uint8_t> b = kTwoChannels;
         b[94] = '/';
         return b;
       }(),
       "pqrs|tuvw|", nullptr, "records from byte 68 on dropped: the header of channel 1 at byte 88 cannot be one",
       "1 channel between byte 68 and byte 135 lost", {7, 11}},
      // A whole channel under an id already read is lost alone: the
      // channel before it keeps its last record.
      {"channel 6 given channel 5's id", Put32(kTwoChannels, 88, 5), "pqrs|tuvw|xyz!|", nullptr, "",
       "channel id 5 appears twice: the channel at byte 88 (c, 2 records) is lost", {7, 11}},
      // The last record's length runs into the data file table.
      {"1 byte cut out of channel 6's last record", CutOut(kTwoChannels, 133, 1), "pqrs|tuvw|xyz!|", "AB|", "", "",
       {7, 11},
       "records from byte 117 on dropped: the data file table at byte 135 does not read (found again at byte 134); 1 "
       "of its 2 records kept"},
      {"2 bytes cut out of data file 7", CutOut(kTwoChannels, 144, 2), "pqrs|tuvw|xyz!|", "AB|CD|", "",
       "data file 7 at byte 135 dropped", {11}},
      {"data file 7 grown by 3", Put32(kTwoChannels, 139, 8), "pqrs|tuvw|xyz!|", "AB|CD|", "",
       "data file 7 at byte 135 dropped: its length does not meet the next data file, found again at byte 148", {11}},
  };
  for (const Case& c : cases) {
    Recording r;
    std::string error, cut;
    ASSERT_TRUE(r.Parse(c.bytes, &error, &cut)) << c.what << ": " << error;
    EXPECT_EQ(cut, "") << c.what;
    ASSERT_FALSE(r.channels().empty()) << c.what;
    EXPECT_EQ(r.channels()[0].id, 5u) << c.what;
    EXPECT_EQ(RecordText(r.channels()[0]), c.channel5) << c.what;
    if (std::string(c.damage5).empty()) {
      EXPECT_EQ(r.channels()[0].damage, "") << c.what;
    } else {
      EXPECT_NE(r.channels()[0].damage.find(c.damage5), std::string::npos) << c.what << ": " << r.channels()[0].damage;
    }
    // Each channel the reader could not keep counts, for the play's status.
    EXPECT_EQ(r.lost_channels(), c.channel6 == nullptr ? 1u : 0u) << c.what;
    if (c.channel6 == nullptr) {
      EXPECT_EQ(r.channels().size(), 1u) << c.what;
    } else {
      ASSERT_EQ(r.channels().size(), 2u) << c.what;
      EXPECT_EQ(r.channels()[1].id, 6u);
      EXPECT_EQ(RecordText(r.channels()[1]), c.channel6) << c.what;
      EXPECT_EQ(r.channels()[1].damage, c.damage6) << c.what;
    }
    std::string notes;
    for (const std::string& n : r.notes()) notes += n + "\n";
    if (std::string(c.note).empty()) {
      EXPECT_EQ(notes, "") << c.what;
    } else {
      EXPECT_NE(notes.find(c.note), std::string::npos) << c.what << ": " << notes;
    }
    std::vector<uint32_t> files;
    for (const DataFile& f : r.data_files()) files.push_back(f.id);
    EXPECT_EQ(files, c.files) << c.what;
    if (r.FindDataFile(11) != nullptr) {
      EXPECT_EQ(r.FindDataFile(11)->bytes, (std::vector<uint8_t>{'k', 'l', 'm', 'n'}));
    }
    // What is kept writes a file that reads again undamaged.
    std::vector<uint8_t> out;
    ASSERT_TRUE(r.Serialize(out, &error)) << c.what << ": " << error;
    Recording again;
    ASSERT_TRUE(again.Parse(out, &error)) << c.what << ": " << error;
    for (const RecordedChannel& ch : again.channels()) EXPECT_EQ(ch.damage, "") << c.what;
  }
}

// Channels 1 "a" (two records), 2 "b" and 3 "c" (one each), data file 7,
// written from the layout; the comments give each part's first byte.
const std::vector<uint8_t> kThreeChannels = {
    'Q', 'V', 'X', 'R', 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // 3 channels, 1 file
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 'a', 0x02, 0x00, 0x00, 0x00,         // 16: channel 1 "a", 2 records
    0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x03, 0x00, 0x00,  // 27: 100 ms, sub 0, kind 1004
    0x01, 0x00, 0x00, 0x00, 'p',                                             //     1 byte
    0xc8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x03, 0x00, 0x00,  // 44: 200 ms
    0x01, 0x00, 0x00, 0x00, 'q',                                             //
    0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 'b', 0x01, 0x00, 0x00, 0x00,         // 61: channel 2 "b", 1 record
    0x96, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x03, 0x00, 0x00,  // 72: 150 ms
    0x01, 0x00, 0x00, 0x00, 'r',                                             //
    0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 'c', 0x01, 0x00, 0x00, 0x00,         // 89: channel 3 "c" (95), 1 record
    0xfa, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x03, 0x00, 0x00,  // 100: 250 ms
    0x01, 0x00, 0x00, 0x00, 's',                                             // 112: length
    0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'f', 'g',                // 117: file 7, 2 bytes (ends at 127)
};

// A channel lost for its id, then the framing lost after it: that
// channel's last length is the suspect, the channels kept around it stay
// whole, and each lost channel is named and counted once.
TEST(Recording, AChannelLostForItsIdLeavesTheOthersWholeWhenTheFramingIsLostAfterIt) {
  ASSERT_EQ(kThreeChannels.size(), 127u);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* kept;  // each kept channel's id and records
    const char* notes;
    uint32_t lost;
  } cases[] = {
      {"channel 2 given id 1, channel 3's header cannot be one",
       [] {
         std::vector<uint8_t> b = Put32(kThreeChannels, 61, 1);
         b[95] = '/';
         return b;
       }(),
       "1:p|q|",
       "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost\n"
       "the header of channel 2 at byte 89 cannot be one (channel 3 names a bundle that is not a plain name)\n"
       "1 channel between byte 72 and byte 117 lost\n",
       2},
      {"channel 3 given id 1, its record's length one byte into the data file table",
       Put32(Put32(kThreeChannels, 89, 1), 112, 2), "1:p|q| 2:r|",
       "channel id 1 appears twice: the channel at byte 89 (c, 1 record) is lost\n"
       "the data file table at byte 118 does not read (found again at byte 117)\n",
       1},
  };
  for (const Case& c : cases) {
    Recording r;
    std::string error, cut;
    ASSERT_TRUE(r.Parse(c.bytes, &error, &cut)) << c.what << ": " << error;
    EXPECT_EQ(cut, "") << c.what;
    std::string kept;
    for (const RecordedChannel& ch : r.channels()) {
      kept += (kept.empty() ? "" : " ") + std::to_string(ch.id) + ":" + RecordText(ch);
      EXPECT_EQ(ch.damage, "") << c.what << ": channel " << ch.id;
    }
    EXPECT_EQ(kept, c.kept) << c.what;
    std::string notes;
    for (const std::string& n : r.notes()) notes += n + "\n";
    EXPECT_EQ(notes, c.notes) << c.what;
    EXPECT_EQ(r.lost_channels(), c.lost) << c.what;
    ASSERT_EQ(r.data_files().size(), 1u) << c.what;
    EXPECT_EQ(r.data_files()[0].id, 7u) << c.what;
    EXPECT_EQ(r.data_files()[0].bytes, (std::vector<uint8_t>{'f', 'g'})) << c.what;
  }
}

// Two damages in one file: channels under one id, one of them with records
// that do not read whole. Every channel that loses records is named, a
// channel lost for its id is named as such wherever the framing was found
// again, and what reads whole is kept. `first` is the first line the
// player prints of them (the notes, then each channel's damage).
TEST(Recording, ChannelsUnderOneIdWithDamagedRecordsAreEachNamedAndKeepWhatReads) {
  constexpr uint32_t kNoKind = 0x12345678;  // kind 305419896
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* kept;    // each kept channel's id and records
    const char* damage;  // channel 1's
    const char* notes;
    uint32_t lost;
    const char* first;
  } cases[] = {
      {"channel 2 given id 1, channel 1's record 0 damaged", Put32(Put32(kThreeChannels, 61, 1), 35, kNoKind),
       "1: 3:s|",
       "records from byte 27 on dropped: the header of record 0 at byte 27 cannot be one (kind 305419896 is none of "
       "1001-1010); 0 of its 2 records kept",
       "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost\n", 1,
       "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost"},
      {"channel 2 given id 1, channel 1's record 1 damaged", Put32(Put32(kThreeChannels, 61, 1), 52, kNoKind),
       "1: 3:s|",
       "records from byte 27 on dropped: the header of record 1 at byte 44 cannot be one (kind 305419896 is none of "
       "1001-1010); 0 of its 2 records kept",
       "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost\n", 1,
       "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost"},
      // The header of the second channel under id 1 reads: the first keeps
      // every record.
      {"channel 2 given id 1, its record 0 damaged", Put32(Put32(kThreeChannels, 61, 1), 80, kNoKind),
       "1:p|q| 3:s|", "",
       "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost\n"
       "the header of record 0 at byte 72 of the channel at byte 61 cannot be one (kind 305419896 is none of "
       "1001-1010)\n",
       1, "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost"},
      {"channel 2 given id 1, its record's length past the end", Put32(Put32(kThreeChannels, 61, 1), 84, 0x7fffffff),
       "1:p|q| 3:s|", "",
       "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost\n"
       "the header of record 0 at byte 72 of the channel at byte 61 runs past the end\n",
       1, "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost"},
      {"three channels under id 1, the middle one's record damaged",
       Put32(Put32(Put32(kThreeChannels, 61, 1), 89, 1), 80, kNoKind), "1:p|q|", "",
       "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost\n"
       "the header of record 0 at byte 72 of the channel at byte 61 cannot be one (kind 305419896 is none of "
       "1001-1010)\n"
       "channel id 1 appears twice: the channel at byte 89 (c, 1 record) is lost\n",
       2, "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost"},
      // Both damaged: the second, skipped where the layout is found again,
      // is named by its header, its records' lengths meeting the next one.
      {"channel 2 given id 1, both channels' record 0 damaged",
       Put32(Put32(Put32(kThreeChannels, 61, 1), 35, kNoKind), 80, kNoKind), "1: 3:s|",
       "records from byte 27 on dropped: the header of record 0 at byte 27 cannot be one (kind 305419896 is none of "
       "1001-1010); 0 of its 2 records kept",
       "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost\n"
       "the header of record 0 at byte 72 of the channel at byte 61 cannot be one (kind 305419896 is none of "
       "1001-1010)\n",
       1, "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost"},
      {"channels 1's and 2's record 0 damaged", Put32(Put32(kThreeChannels, 35, kNoKind), 80, kNoKind), "1: 3:s|",
       "records from byte 27 on dropped: the header of record 0 at byte 27 cannot be one (kind 305419896 is none of "
       "1001-1010); 0 of its 2 records kept",
       "channel 2: the channel at byte 61 (b, 1 record) is lost: the header of record 0 at byte 72 of the channel at "
       "byte 61 cannot be one (kind 305419896 is none of 1001-1010)\n",
       1,
       "channel 2: the channel at byte 61 (b, 1 record) is lost: the header of record 0 at byte 72 of the channel at "
       "byte 61 cannot be one (kind 305419896 is none of 1001-1010)"},
      {"channel 1's record 0 damaged, nothing else", Put32(kThreeChannels, 35, kNoKind), "1: 2:r| 3:s|",
       "records from byte 27 on dropped: the header of record 0 at byte 27 cannot be one (kind 305419896 is none of "
       "1001-1010); 0 of its 2 records kept",
       "", 0,
       "records from byte 27 on dropped: the header of record 0 at byte 27 cannot be one (kind 305419896 is none of "
       "1001-1010); 0 of its 2 records kept"},
  };
  for (const Case& c : cases) {
    Recording r;
    std::string error, cut;
    ASSERT_TRUE(r.Parse(c.bytes, &error, &cut)) << c.what << ": " << error;
    EXPECT_EQ(cut, "") << c.what;
    std::string kept, first;
    for (const RecordedChannel& ch : r.channels()) {
      kept += (kept.empty() ? "" : " ") + std::to_string(ch.id) + ":" + RecordText(ch);
      if (ch.id != 1) EXPECT_EQ(ch.damage, "") << c.what << ": channel " << ch.id;
      if (first.empty()) first = ch.damage;
    }
    EXPECT_EQ(kept, c.kept) << c.what;
    ASSERT_FALSE(r.channels().empty());
    EXPECT_EQ(r.channels()[0].damage, c.damage) << c.what;
    std::string notes;
    for (const std::string& n : r.notes()) notes += n + "\n";
    EXPECT_EQ(notes, c.notes) << c.what;
    if (!r.notes().empty()) first = r.notes().front();
    EXPECT_EQ(first, c.first) << c.what;
    EXPECT_EQ(r.lost_channels(), c.lost) << c.what;
    ASSERT_EQ(r.data_files().size(), 1u) << c.what;
    EXPECT_EQ(r.data_files()[0].bytes, (std::vector<uint8_t>{'f', 'g'})) << c.what;
  }
}

// A second channel under one id cut short inside its records: the cut is
// said where it is, the channel is named lost for its id, the one after it
// counted lost with the cut, and the one before it keeps every record.
TEST(Recording, AChannelUnderAnIdTakenCutShortIsNamedAndTheCutSaid) {
  std::vector<uint8_t> b = Put32(kThreeChannels, 61, 1);
  b.resize(80);  // inside the header of its record 0, at byte 72
  Recording r;
  std::string error, cut;
  ASSERT_TRUE(r.Parse(b, &error, &cut)) << error;
  EXPECT_EQ(cut, "truncated recording: record 0 of the channel at byte 61 at byte 72 is cut short");
  ASSERT_EQ(r.channels().size(), 1u);
  EXPECT_EQ(RecordText(r.channels()[0]), "p|q|");
  EXPECT_EQ(r.channels()[0].damage, "");
  ASSERT_FALSE(r.notes().empty());
  EXPECT_EQ(r.notes()[0], "channel id 1 appears twice: the channel at byte 61 (b, 1 record) is lost");
  ASSERT_EQ(r.notes().size(), 2u);
  EXPECT_EQ(r.notes()[1], "1 channel after the cut lost");
  EXPECT_EQ(r.lost_channels(), 2u);
}

// A cut costs every channel whose header it leaves out: the one whose
// record count it cut is named by id and bundle, the ones after it are
// counted, and each counts lost; the channels before it keep what is whole.
TEST(Recording, EveryChannelACutLeavesOutIsNamedOrCounted) {
  struct Case {
    size_t size;
    const char* cut;   // null: refused
    const char* kept;  // each kept channel's id and records
    const char* notes;
    uint32_t lost;
  } cases[] = {
      {20, nullptr, "", "", 3},  // inside channel 1's header
      {44, "record 1 of channel 1 at byte 44 is cut short", "1:p|", "2 channels after the cut lost\n", 2},
      {50, "record 1 of channel 1 at byte 44 is cut short", "1:p|", "2 channels after the cut lost\n", 2},
      {61, "channel 1 at byte 61 is cut short", "1:p|q|", "2 channels after the cut lost\n", 2},
      {66, "channel 1 at byte 61 is cut short", "1:p|q|", "2 channels after the cut lost\n", 2},
      {70, "the record count of channel 2 at byte 68 is cut short", "1:p|q|",
       "channel 2 (b) is lost: the cut leaves none of its records\n1 channel after the cut lost\n", 2},
      {75, "record 0 of channel 2 at byte 72 is cut short", "1:p|q| 2:", "1 channel after the cut lost\n", 1},
      {89, "channel 2 at byte 89 is cut short", "1:p|q| 2:r|", "1 channel after the cut lost\n", 1},
      {99, "the record count of channel 3 at byte 96 is cut short", "1:p|q| 2:r|",
       "channel 3 (c) is lost: the cut leaves none of its records\n", 1},
      {110, "record 0 of channel 3 at byte 100 is cut short", "1:p|q| 2:r| 3:", "", 0},
      {117, "data file 0 at byte 117 is cut short", "1:p|q| 2:r| 3:s|", "", 0},
      {126, "data file 7 (1 of its 2 bytes there) at byte 117 is cut short", "1:p|q| 2:r| 3:s|", "", 0},
  };
  for (const Case& c : cases) {
    Recording r;
    std::string error, cut;
    const bool taken = r.Parse(std::span(kThreeChannels).first(c.size), &error, &cut);
    if (c.cut == nullptr) {
      EXPECT_FALSE(taken) << c.size;
      EXPECT_NE(error.find("nothing in it can be played"), std::string::npos) << c.size << ": " << error;
      continue;
    }
    ASSERT_TRUE(taken) << c.size << ": " << error;
    EXPECT_EQ(cut, std::string("truncated recording: ") + c.cut) << c.size;
    std::string kept, notes;
    for (const RecordedChannel& ch : r.channels())
      kept += (kept.empty() ? "" : " ") + std::to_string(ch.id) + ":" + RecordText(ch);
    for (const std::string& n : r.notes()) notes += n + "\n";
    EXPECT_EQ(kept, c.kept) << c.size;
    EXPECT_EQ(notes, c.notes) << c.size;
    EXPECT_EQ(r.lost_channels(), c.lost) << c.size;
  }
}

// A channel whose records were cut out with its record count kept: the
// next channel's header stands where its records should be. Its count is
// at fault, not the length before it: the channel before keeps every
// record, and the one left with none of its records is named lost by its
// id; one left with some keeps them, its damage named.
TEST(Recording, AChannelCutToItsHeaderIsTheOneNamed) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* kept;
    const char* damage1;  // channel 1's
    const char* notes;
    uint32_t lost;
  } cases[] = {
      {"channel 2 cut to its header", CutOut(kThreeChannels, 72, 17), "1:p|q| 3:s|", "",
       "channel 2 at byte 61 (b, 1 record) is lost: the header of record 0 at byte 72 cannot be one (kind "
       "4194304000 is none of 1001-1010), and the channels and data files after it read from there\n",
       1},
      {"channel 1's last record cut out", CutOut(kThreeChannels, 44, 17), "1:p| 2:r| 3:s|",
       "records from byte 44 on missing: the header of record 1 at byte 44 cannot be one (kind 2516582400 is none "
       "of 1001-1010), and the channels and data files after it read from there; 1 of its 2 records kept",
       "", 0},
      {"channel 3 cut to its header", CutOut(kThreeChannels, 100, 17), "1:p|q| 2:r|", "",
       "channel 3 at byte 89 (c, 1 record) is lost: the header of record 0 at byte 100 runs past the end, and the "
       "channels and data files after it read from there\n",
       1},
  };
  for (const Case& c : cases) {
    Recording r;
    std::string error, cut;
    ASSERT_TRUE(r.Parse(c.bytes, &error, &cut)) << c.what << ": " << error;
    EXPECT_EQ(cut, "") << c.what;
    std::string kept, notes;
    for (const RecordedChannel& ch : r.channels()) {
      kept += (kept.empty() ? "" : " ") + std::to_string(ch.id) + ":" + RecordText(ch);
      if (ch.id != 1) EXPECT_EQ(ch.damage, "") << c.what << ": channel " << ch.id;
    }
    for (const std::string& n : r.notes()) notes += n + "\n";
    EXPECT_EQ(kept, c.kept) << c.what;
    ASSERT_FALSE(r.channels().empty());
    EXPECT_EQ(r.channels()[0].damage, c.damage1) << c.what;
    EXPECT_EQ(notes, c.notes) << c.what;
    EXPECT_EQ(r.lost_channels(), c.lost) << c.what;
    ASSERT_EQ(r.data_files().size(), 1u) << c.what;
    EXPECT_EQ(r.data_files()[0].bytes, (std::vector<uint8_t>{'f', 'g'})) << c.what;
  }
}

// Two data files under one id. Where the table reads to the end, the
// second is lost alone and named, the first kept (requests name a file by
// its id); a damaged record length before them finds the layout again
// across them all the same, and a damaged length of the first drops it,
// named, for the second.
TEST(Recording, DataFilesUnderARepeatedIdAreKeptOrNamed) {
  const std::vector<uint8_t> base = Put32(kTwoChannels, 148, 7);  // file 11 given id 7
  const std::string twice = "data file id 7 appears twice: the data file at byte 148 (4 bytes) is lost\n";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* channel5;
    const char* damage5;  // in channel 5's damage ("": none)
    std::string notes;
    const char* file7;  // the bytes kept under id 7
  } cases[] = {
      {"whole", base, "pqrs|tuvw|xyz!|", "", twice, "fghij"},
      {"record 1's length past the end", Put32(base, 60, 0x7fffffff), "pqrs|",
       "records from byte 48 on dropped: the header of record 1 at byte 48 runs past the end", twice, "fghij"},
      {"record 1 grown by 2", Put32(base, 60, 6), "pqrs|",
       "records from byte 48 on dropped: the header of record 2 at byte 70 cannot be one", twice, "fghij"},
      {"the first file grown by 3", Put32(base, 139, 8), "pqrs|tuvw|xyz!|", "",
       "data file 7 at byte 135 dropped: its length does not meet the next data file, found again at byte 148\n",
       "klmn"},
  };
  for (const Case& c : cases) {
    Recording r;
    std::string error, cut;
    ASSERT_TRUE(r.Parse(c.bytes, &error, &cut)) << c.what << ": " << error;
    EXPECT_EQ(cut, "") << c.what;
    ASSERT_EQ(r.channels().size(), 2u) << c.what;
    EXPECT_EQ(RecordText(r.channels()[0]), c.channel5) << c.what;
    EXPECT_EQ(r.channels()[0].damage.rfind(c.damage5, 0), 0u) << c.what << ": " << r.channels()[0].damage;
    if (*c.damage5 == '\0') EXPECT_EQ(r.channels()[0].damage, "") << c.what;
    EXPECT_EQ(RecordText(r.channels()[1]), "AB|CD|") << c.what;
    EXPECT_EQ(r.channels()[1].damage, "") << c.what;
    EXPECT_EQ(r.lost_channels(), 0u) << c.what;
    std::string notes;
    for (const std::string& n : r.notes()) notes += n + "\n";
    EXPECT_EQ(notes, c.notes) << c.what;
    ASSERT_EQ(r.data_files().size(), 1u) << c.what;
    EXPECT_EQ(r.data_files()[0].id, 7u) << c.what;
    EXPECT_EQ(std::string(r.data_files()[0].bytes.begin(), r.data_files()[0].bytes.end()), c.file7) << c.what;
    // What is kept writes a file that reads again undamaged.
    std::vector<uint8_t> out;
    ASSERT_TRUE(r.Serialize(out, &error)) << c.what << ": " << error;
    Recording again;
    ASSERT_TRUE(again.Parse(out, &error)) << c.what << ": " << error;
  }
  // Without taking damage, the id given twice is refused.
  Recording r;
  std::string error;
  EXPECT_FALSE(r.Parse(base, &error));
  EXPECT_EQ(error, "data file id 7 appears twice");
}

// A cut inside a data file that is not the last: a payload of
// length-prefixed blocks reads as data file headers whose lengths meet the
// cut at every block's end. That is chance, not the table found again (nor
// the last record's length at fault): the file is read as cut short.
TEST(Recording, ACutInsideADataFileIsACutWhateverItsPayloadHolds) {
  std::vector<uint8_t> b(kTwoChannels.begin(), kTwoChannels.begin() + 135);
  const std::vector<uint8_t> tail = {
      0x07, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00,            // 135: file 7, 28 bytes
      0x63, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,            // 143: a block that reads as file 99, 4 bytes
      'a',  'b',  'c',  'd',                                      //
      0x64, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,            // 155: one that reads as file 100
      'e',  'f',  'g',  'h',                                      //
      'i',  'j',  'k',  'l',                                      // 167
      0x0b, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 'k', 'l', 'm', 'n',  // 171: file 11
  };
  b.insert(b.end(), tail.begin(), tail.end());
  Recording whole;
  std::string error, cut;
  ASSERT_TRUE(whole.Parse(b, &error, &cut)) << error;
  ASSERT_EQ(whole.data_files().size(), 2u);
  // At 155 one block meets the cut (as if the one after file 7), at 167 two
  // (as if the whole table, channel 6's last length at fault).
  for (const size_t at : {155u, 167u}) {
    Recording r;
    ASSERT_TRUE(r.Parse(std::span(b).first(at), &error, &cut)) << at << ": " << error;
    EXPECT_EQ(cut, "truncated recording: data file 7 (" + std::to_string(at - 143) +
                       " of its 28 bytes there) at byte 135 is cut short")
        << at;
    EXPECT_TRUE(r.notes().empty()) << at << ": " << r.notes().front();
    ASSERT_EQ(r.data_files().size(), 1u) << at;
    EXPECT_EQ(r.data_files()[0].id, 7u) << at;
    ASSERT_EQ(r.channels().size(), 2u) << at;
    EXPECT_EQ(RecordText(r.channels()[1]), "AB|CD|") << at;
    EXPECT_EQ(r.channels()[1].damage, "") << at;
  }
}

// Cut where the next data file's header would start, after a file whose
// payload ends in a length-prefixed block meeting the cut: the table read
// whole so far is kept, and the cut is named there.
TEST(Recording, ACutBetweenDataFilesKeepsEveryFileBeforeIt) {
  std::vector<uint8_t> b(kTwoChannels.begin(), kTwoChannels.begin() + 135);
  const std::vector<uint8_t> tail = {
      0x07, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00,            // 135: file 7, 28 bytes
      0x63, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,            // 143: a block that reads as file 99, 8 bytes
      'a',  'b',  'c',  'd',  'e',  'f',  'g',  'h',              //
      0x64, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,            // 159: one that reads as file 100, 4 bytes
      'i',  'j',  'k',  'l',                                      //
      0x0b, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 'k', 'l', 'm', 'n',  // 171: file 11
  };
  b.insert(b.end(), tail.begin(), tail.end());
  Recording r;
  std::string error, cut;
  ASSERT_TRUE(r.Parse(std::span(b).first(171), &error, &cut)) << error;
  EXPECT_EQ(cut, "truncated recording: data file 1 at byte 171 is cut short");
  EXPECT_TRUE(r.notes().empty()) << r.notes().front();
  ASSERT_EQ(r.data_files().size(), 1u);
  EXPECT_EQ(r.data_files()[0].id, 7u);
  EXPECT_EQ(r.data_files()[0].bytes, std::vector<uint8_t>(tail.begin() + 8, tail.begin() + 36));
  ASSERT_EQ(r.channels().size(), 2u);
  EXPECT_EQ(RecordText(r.channels()[0]), "pqrs|tuvw|xyz!|");
  EXPECT_EQ(RecordText(r.channels()[1]), "AB|CD|");
}

TEST(Recording, WithoutTakingDamageAHeaderThatCannotBeOneIsRefused) {
  Recording r;
  std::string error;
  EXPECT_FALSE(r.Parse(Put32(kTwoChannels, 76, 0x12345678), &error));
  EXPECT_NE(error.find("record 2 of channel 5: kind 305419896 is none of 1001-1010 (not a record header) at byte 68"),
            std::string::npos)
      << error;
  EXPECT_TRUE(r.channels().empty());
  EXPECT_FALSE(r.Parse(CutOut(kTwoChannels, 144, 2), &error));
}

// A time far past every other channel's end (a damaged time field of a
// channel's last records) is dropped, not played to. Channel 6's records
// carry no time of their own (kind 1005, 2 bytes: no sync record): they lie
// at most ten minutes (more than the others' 300 ms) past both the record
// before them and the others' end.
TEST(Recording, RecordsFarPastTheOtherChannelsEndAreDropped) {
  const std::string one = "1 record past the recording's end dropped (the first: record 1 at ";
  struct Case {
    uint32_t time0, time1;  // of channel 6's two records; the others end at 300 ms
    const char* channel6;
    std::string damage;
  } cases[] = {
      {150, 250, "AB|CD|", ""},
      {150, 600300, "AB|CD|", ""},
      {150, 600301, "AB|", one + "600301 ms, the one before it at 150 ms; the other channels end by 300 ms)"},
      {150, 3600601, "AB|", one + "3600601 ms, the one before it at 150 ms; the other channels end by 300 ms)"},
      {150, 0x7d3002c0, "AB|", one + "2100298432 ms, the one before it at 150 ms; the other channels end by 300 ms)"},
      // Both past the end: the first far from the others, the second near it.
      {500000, 1100000, "AB|CD|", ""},
      {500000, 1100001, "AB|", one + "1100001 ms, the one before it at 500000 ms; the other channels end by 300 ms)"},
      {700000, 700100, "",
       "2 records past the recording's end dropped (the first: record 0 at 700000 ms; the other channels end by "
       "300 ms)"},
  };
  for (const Case& c : cases) {
    Recording r;
    std::string error;
    ASSERT_TRUE(r.Parse(Put32(Put32(kTwoChannels, 99, c.time0), 117, c.time1), &error)) << c.time1 << ": " << error;
    ASSERT_EQ(r.channels().size(), 2u);
    EXPECT_EQ(RecordText(r.channels()[1]), c.channel6) << c.time1;
    EXPECT_EQ(r.channels()[1].damage, c.damage) << c.time1;
    EXPECT_EQ(r.channels()[0].damage, "") << c.time1;
    const std::vector<RecordedRecord>& kept = r.channels()[1].records;
    EXPECT_EQ(r.LastRecordTime(), std::max<uint32_t>(300, kept.empty() ? 0 : kept.back().time)) << c.time1;
    std::vector<uint8_t> out;
    EXPECT_TRUE(r.Serialize(out, &error)) << c.time1 << ": " << error;
  }
}

// Raw and cache records carry the play time they belong to. Where a
// channel's last record lies past every other channel's end and the time
// it carries is not its header's, the header's time is damaged: that
// record is dropped, not played to. A record whose two times agree may
// outlive the others (up to twice their end and an hour); one within the
// others' end is left as it is. A sync record's time is where to play
// from, not its own.
const std::vector<uint8_t> kCarriedTimes = {
    'Q', 'V', 'X', 'R', 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 2 channels, no files
    0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 'a', 'b', 0x01, 0x00, 0x00, 0x00,  // 16: channel 5 "ab", 1 record
    0x2c, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x03, 0x00, 0x00,  // 28: 300 ms, sub 0, kind 1004
    0x16, 0x00, 0x00, 0x00,                                                  //     22 bytes:
    0x01, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // 44: version 1, size 20, lead 0
    0x2c, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'h', 'i',    // 54: stamp 300, flags, 2 bytes
    0x08, 0x00, 0x00, 0x00, 0x04, 0x00, 'p', 'o', 'l', 'l', 0x02, 0x00, 0x00, 0x00,  // 66: channel 8, 2 records
    0xbe, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xed, 0x03, 0x00, 0x00,  // 80: 190 ms, sub 0, kind 1005
    0x0e, 0x00, 0x00, 0x00,                                                  //     14 bytes:
    0x01, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xbe, 0x00, 0x00, 0x00,  // 96: sync time 190
    0xfa, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x03, 0x00, 0x00,  // 110: 250 ms (time), kind 1004
    0x16, 0x00, 0x00, 0x00,                                                  //     22 bytes:
    0x01, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // 126: version 1, size 20, lead 0
    0xfa, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'y', 'z',    // 136: stamp 250, flags, length (142)
};

TEST(Recording, ALastRecordPastTheOthersEndAtATimeItDoesNotCarryIsDropped) {
  ASSERT_EQ(kCarriedTimes.size(), 148u);
  const std::string dropped = "1 record past the recording's end dropped (the first: record 1 at ";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t records;  // of channel 8 kept
    std::string damage;
  } cases[] = {
      {"whole", kCarriedTimes, 2, ""},
      {"its time far on", Put32(kCarriedTimes, 110, 1029345), 1,
       dropped + "1029345 ms carries the time 250 ms; the other channels end by 300 ms)"},
      {"its time just past", Put32(kCarriedTimes, 110, 301), 1,
       dropped + "301 ms carries the time 250 ms; the other channels end by 300 ms)"},
      {"both times past the end", Put32(Put32(kCarriedTimes, 110, 400), 136, 400), 2, ""},
      {"a carried time past the end", Put32(kCarriedTimes, 136, 400), 2, ""},
      {"its time on, still within the end", Put32(kCarriedTimes, 110, 300), 2, ""},
      {"its data length off its end", Put32(Put32(kCarriedTimes, 110, 400), 142, 3), 2, ""},
      {"the sync record past the end", Put32(Put32(kCarriedTimes, 80, 310), 110, 320), 1,
       dropped + "320 ms carries the time 250 ms; the other channels end by 300 ms)"},
      {"both an hour on", Put32(Put32(kCarriedTimes, 110, 3600600), 136, 3600600), 2, ""},
      {"both an hour and a ms on", Put32(Put32(kCarriedTimes, 110, 3600601), 136, 3600601), 1,
       dropped + "3600601 ms; the other channels end by 300 ms)"},
      {"both far on", Put32(Put32(kCarriedTimes, 110, 0x7d3002c0), 136, 0x7d3002c0), 1,
       dropped + "2100298432 ms; the other channels end by 300 ms)"},
  };
  for (const Case& c : cases) {
    Recording r;
    std::string error;
    ASSERT_TRUE(r.Parse(c.bytes, &error)) << c.what << ": " << error;
    ASSERT_EQ(r.channels().size(), 2u) << c.what;
    ASSERT_EQ(r.channels()[1].records.size(), c.records) << c.what;
    EXPECT_EQ(r.channels()[1].damage, c.damage) << c.what;
    EXPECT_EQ(r.channels()[0].damage, "") << c.what;
    uint32_t last = 300;
    if (c.records > 0) last = std::max(last, r.channels()[1].records.back().time);
    EXPECT_EQ(r.LastRecordTime(), last) << c.what;
    // What is kept writes; what would be dropped is not written.
    std::vector<uint8_t> out;
    EXPECT_TRUE(r.Serialize(out, &error)) << c.what << ": " << error;
    if (c.damage.empty()) {
      EXPECT_EQ(out, c.bytes) << c.what;
    } else {
      Recording damaged;
      damaged.AddChannel(5, "ab").records = r.channels()[0].records;
      RecordedChannel& ch = damaged.AddChannel(8, "poll");
      ch.records = r.channels()[1].records;
      RecordedRecord rec;
      rec.time = std::max<uint32_t>(301, ch.records.empty() ? 0 : ch.records.back().time + 1);
      rec.kind = 1004;
      rec.bytes.assign(c.bytes.begin() + 126, c.bytes.end());
      ch.records.push_back(rec);
      EXPECT_FALSE(damaged.Serialize(out, &error)) << c.what;
      EXPECT_NE(error.find("channel 8: its last record runs past the others' end at a time it does not carry"),
                std::string::npos)
          << c.what << ": " << error;
    }
  }
}

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Inputs the reader's fuzz target stopped on: the end rules ran once each,
// so a record the second one uncovered as the last past the others' end
// stayed, and the writer refused what the reader kept. They now run until
// none drops anything. The first reads whole: channel 1's raw record at
// 63242 ms carries 10 ms, the empty one after it lies at 1090582045 ms,
// channel 60416 ends at 0 ms. The second is damaged (its file count, a
// channel header): read as the player reads it.
TEST(Recording, WhatTheReaderKeepsTheWriterAccepts) {
  const std::vector<uint8_t> whole = FromHex(
      "5156585201000000020000000100000001000000070071767863686174020000"
      "000af7000000000000ec03000015000000010013000000000000000a00000000"
      "0101000000611df6004100000000ec0300000000000000ec000007007176786e"
      "6f7465010000000000000000000000ec030000000000000003090000000000");
  const std::vector<uint8_t> damaged = FromHex(
      "515658520100000002000000010000e803020000070071767863686174020000"
      "000a00000000000000ec03000000000000001e610000000000ec030000000000"
      "000000006e0100796e6f74001400000000000000ec0300001500000001001300"
      "000000000001000000ff707401000000ff");
  ASSERT_EQ(whole.size(), 127u);
  ASSERT_EQ(damaged.size(), 113u);
  std::string error, cut;
  Recording plain;
  ASSERT_TRUE(plain.Parse(whole, &error)) << error;
  ASSERT_EQ(plain.channels().size(), 2u);
  EXPECT_TRUE(plain.channels()[0].records.empty());
  EXPECT_EQ(plain.channels()[0].damage,
            "1 record past the recording's end dropped (the first: record 1 at 1090582045 ms, the one before it at "
            "63242 ms; the other channels end by 0 ms); 1 record past the recording's end dropped (the first: record 0 "
            "at 63242 ms carries the time 10 ms; the other channels end by 0 ms)");
  EXPECT_EQ(plain.LastRecordTime(), 0u);
  for (const auto& [what, bytes, taking] : {std::tuple{"whole", whole, false}, std::tuple{"whole, taken", whole, true},
                                            std::tuple{"damaged, taken", damaged, true}}) {
    Recording r;
    ASSERT_TRUE(r.Parse(bytes, &error, taking ? &cut : nullptr)) << what << ": " << error;
    std::vector<uint8_t> out;
    ASSERT_TRUE(r.Serialize(out, &error)) << what << ": " << error;
    Recording again;
    ASSERT_TRUE(again.Parse(out, &error)) << what << ": " << error;
    for (const RecordedChannel& ch : again.channels()) EXPECT_EQ(ch.damage, "") << what << ": channel " << ch.id;
    EXPECT_EQ(again.LastRecordTime(), r.LastRecordTime()) << what;
    std::vector<uint8_t> twice;
    ASSERT_TRUE(again.Serialize(twice, &error)) << what << ": " << error;
    EXPECT_EQ(twice, out) << what;
  }
}

TEST(Recording, PlainBundleNames) {
  for (const char* ok : {"qvxchat", "qvxchat.bundle", "a-b_c", "caf\xc3\xa9", "a\xc2\xa0z", "\xc4\x80"}) {
    EXPECT_TRUE(Recording::IsPlainBundleName(ok)) << ok;
  }
  // C1 controls: as UTF-8 (C2 80-9F) and as lone bytes an 8-bit terminal
  // reads as CSI, OSC...; bytes that are not UTF-8 at all.
  const std::vector<std::string> bad_names = {"", ".", "..", "a/b", "/abs", "..x", "x/..", std::string(256, 'a'),
                                              "chat\x1b]0;title\x07", "a\nb", "a\rb", "a\tb", "a\x7f",
                                              "a\xc2\x9b" "2J", "a\xc2\x80", "a\x9b" "2J", "a\x9d" "0;t\x9c", "\x85",
                                              "a\xff", "a\xc3"};
  for (const std::string& bad : bad_names) {
    EXPECT_FALSE(Recording::IsPlainBundleName(bad)) << bad;
  }
  EXPECT_FALSE(Recording::IsPlainBundleName(std::string("a\0b", 3)));
}

TEST(Recording, SaveAndLoad) {
  const std::string dir = MakeTestFolder("qvxpfw_recording_test");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/r.qvxrec";
  std::string error;
  ASSERT_TRUE(FromScript(kScript).Save(path, &error)) << error;
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Recording r;
  ASSERT_TRUE(r.Load(path, &error)) << error;
  EXPECT_EQ(r.channels().size(), 2u);
  EXPECT_FALSE(r.Load(dir + "/missing", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  EXPECT_FALSE(r.Load(dir, &error));
  std::filesystem::remove_all(dir);
}

// Bytes of a file that is size bytes long, sparse past its first bytes.
bool WriteSparse(const std::string& path, const std::vector<uint8_t>& head, uint64_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                  ftruncate(fd, static_cast<off_t>(size)) == 0;
  close(fd);
  return ok;
}

TEST(Recording, LoadChecksTheHeaderThenTheSize) {
  const std::string dir = MakeTestFolder("qvxpfw_recording_size");
  ASSERT_FALSE(dir.empty());
  // "QVXR", version 1, flags 0, no channels, no files.
  const std::vector<uint8_t> header = {'Q', 'V', 'X', 'R', 0x01, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::vector<uint8_t> version2 = header;
  version2[4] = 0x02;
  const uint64_t limit = 1 << 20;
  struct Case {
    const char* name;
    std::vector<uint8_t> head;
    uint64_t size;
    const char* message;
  } cases[] = {
      {"big.qvxrec", header, limit + 1, "larger than the 1048576 bytes"},
      {"huge.qvxrec", header, uint64_t{3} << 30, "larger than the 1048576 bytes"},
      {"v2.qvxrec", version2, uint64_t{3} << 30, "version 2 is not supported"},
      {"zeros.qvxrec", {0, 0, 0, 0}, uint64_t{3} << 30, "zeros.qvxrec is not a meeting recording\nit does not start with the QVXR magic"},
      {"fits.qvxrec", header, limit, "stray bytes"},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    ASSERT_TRUE(WriteSparse(path, c.head, c.size)) << c.name;
    Recording r;
    std::string error;
    EXPECT_FALSE(r.Load(path, &error, limit)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  Recording r;
  std::string error;
  const std::string exact = dir + "/exact.qvxrec";
  ASSERT_TRUE(WriteSparse(exact, header, header.size()));
  EXPECT_TRUE(r.Load(exact, &error, header.size())) << error;
  std::filesystem::remove_all(dir);
}

// Loading a FIFO that has no writer must not wait for one. The load runs in
// a child that a watchdog ends, so the old blocking open fails the test
// instead of hanging it.
TEST(RecordingDeathTest, RefusesAFifoWithoutBlocking) {
  const std::string dir = MakeTestFolder("qvxpfw_recording_fifo");
  ASSERT_FALSE(dir.empty());
  const std::string fifo = dir + "/pipe.qvxrec";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(60);
        Recording r;
        std::string error;
        const bool loaded = r.Load(fifo, &error);
        const bool refused = !loaded && error.find("not a regular file") != std::string::npos;
        _exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qvxpfw

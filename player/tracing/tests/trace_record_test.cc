/*
 * Checks the trace format from both sides: records and file headers are built, compared byte by
 * byte with hand-written values, then parsed back. Build makes a record from the fixed kStamp,
 * while Text and Concat assemble the expected bytes. The layout these tests pin down is a 48-byte
 * header, then module, optional sub-module and text, each ending in a zero byte, then zero padding
 * to a multiple of 4. Later tests change single bytes or shorten the input, and expect the parser
 * to refuse.
 */
#include "player/tracing/trace_record.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tndtrace {
namespace {

std::vector<uint8_t> Build(const RecordStamp& stamp, const char* module, const char* submodule,
                           const char* text) {
  std::vector<uint8_t> out(kMaxRecordSize, 0xEE);  // poison: padding must be written
  // BuildRecord gets a bare pointer and no capacity, so the buffer starts at kMaxRecordSize and is
  // cut afterwards to the length returned.
  out.resize(BuildRecord(out.data(), stamp, module, submodule, text));
  return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The + 1 takes in the terminating zero, which is part of each field on disk: Text("PD") is 3
// bytes.
std::vector<uint8_t> Text(const char* s) { return std::vector<uint8_t>(s, s + strlen(s) + 1); }

// The bytes within a multi-byte field differ, so a swapped byte order shows up: 0x1234 must be
// stored as 34 12, and 999 (0x03E7) as E7 03.
const RecordStamp kStamp{2, 0x1234, 0xABCDEF01, 0x5F000000, 999};

TEST(TraceRecordTest, FileHeaderIsByteExact) {
  // Left uninitialised on purpose of the comparison: the zeros expected below have to be written
  // by BuildFileHeader itself.
  uint8_t header[kFileHeaderSize];
  BuildFileHeader(header);
  const std::vector<uint8_t> expected = {
      'T', 'N', 'D', 'T', 0xFF, 0xFE, 3, 2, 48, 0, 1, 0,  //
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 12..27
      48, 0, 0, 0, 48, 0, 0, 0,                           // 28..35
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};                // 36..47
  EXPECT_EQ(std::vector<uint8_t>(header, header + sizeof header), expected);
}

TEST(TraceRecordTest, InfoRecordWithoutSubmoduleIsByteExact) {
  // With a null sub-module its offset is 48 + 11 = 59, the module's own terminator, so it reads as
  // an empty string without taking a byte. The text starts at 60 and ends at 82, which leaves two
  // padding bytes.
  const std::vector<uint8_t> record = Build(kStamp, "QVX2 Player", nullptr, "ReOnlineHandler start");
  const std::vector<uint8_t> expected = Concat({
      {84, 0, 3, 0, 0, 0, 4, 0},        // length 84, fixed bytes
      {2, 0, 0, 0},                     // level: info
      {0x34, 0x12, 0, 0},               // process id
      {0x01, 0xEF, 0xCD, 0xAB},         // thread id
      {0, 0, 0, 0},                     //
      {0, 0, 0, 0x5F},                  // seconds
      {0xE7, 0x03},                     // milliseconds
      {48, 0, 59, 0, 60, 0},            // module, sub-module (module's terminator), text
      std::vector<uint8_t>(12, 0),      //
      Text("QVX2 Player"),              // m = 12
      Text("ReOnlineHandler start"),    // t = 22
      {0, 0},                           // padding to 84
  });
  EXPECT_EQ(record, expected);
}

TEST(TraceRecordTest, SubmoduleGetsItsOwnField) {
  const std::vector<uint8_t> record = Build(kStamp, "PD", "Arc", "x");
  // 48 + 3 + 4 + 2 = 57, rounded to 60.
  ASSERT_EQ(record.size(), 60u);
  EXPECT_EQ(record[0], 60);
  // The offsets are 16-bit values at bytes 30, 32 and 34. Checking the low byte is enough here:
  // module at 48, sub-module at 48 + 3 = 51, text at 51 + 4 = 55.
  EXPECT_EQ(record[30], 48);
  EXPECT_EQ(record[32], 51);
  EXPECT_EQ(record[34], 55);
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + 48, record.end()),
            Concat({Text("PD"), Text("Arc"), Text("x"), {0, 0, 0}}));
}

TEST(TraceRecordTest, NullModuleAndTextGetDefaults) {
  const std::vector<uint8_t> record = Build(kStamp, nullptr, nullptr, nullptr);
  // "XPF_COMMON" (11) and one empty text: 60.
  ASSERT_EQ(record.size(), 60u);
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + 48, record.end()),
            Concat({Text("XPF_COMMON"), {0}}));
  // The missing sub-module again points at the module's terminator, 48 + 10 = 58, and the empty
  // text is the single zero at 59. The sum is 60 already, so there is no padding.
  EXPECT_EQ(record[32], 58);
  EXPECT_EQ(record[34], 59);
}

TEST(TraceRecordTest, LongTextsAreCutAndStayTerminated) {
  // Both inputs exceed their fields. Names keep 127 characters and the text 2047, each plus a
  // zero, so the record is 48 + 128 + 128 + 2048 = 2352 bytes, the largest size.
  const std::string long_text(3000, 't');
  const std::string long_name(300, 'n');
  const std::vector<uint8_t> record = Build(kStamp, long_name.c_str(), long_name.c_str(), long_text.c_str());
  ASSERT_EQ(record.size(), kMaxRecordSize);
  size_t length = 0;
  const std::optional<TraceRecord> parsed = ParseRecord(record, &length);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(length, kMaxRecordSize);
  EXPECT_EQ(parsed->module, std::string(127, 'n'));
  EXPECT_EQ(parsed->submodule, std::string(127, 'n'));
  EXPECT_EQ(parsed->text, std::string(2047, 't'));
}

TEST(TraceRecordTest, RoundTrips) {
  struct Case {
    const char* module;
    const char* submodule;
    const char* text;
  };
  // Covers empty fields, absent against empty sub-modules, and a record without padding: "abc",
  // "de" and "exactly four" take 4 + 3 + 13 = 20 bytes, giving 68.
  const Case cases[] = {
      {"QVX2 Player", nullptr, "ReOnlineHandler start"},
      {"PD", "", "empty sub-module"},
      {"", nullptr, ""},
      {"", "s", "t"},
      {"abc", "de", "exactly four"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<uint8_t> record = Build(kStamp, c.module, c.submodule, c.text);
    EXPECT_EQ(record.size() % 4, 0u);
    size_t length = 0;
    const std::optional<TraceRecord> parsed = ParseRecord(record, &length);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(length, record.size());
    EXPECT_EQ(parsed->module, c.module);
    // A null sub-module must come back as absent and an empty one as present but empty, so
    // presence is compared before the value is read.
    EXPECT_EQ(parsed->submodule.has_value(), c.submodule != nullptr);
    if (c.submodule != nullptr) {
      EXPECT_EQ(*parsed->submodule, c.submodule);
    }
    EXPECT_EQ(parsed->text, c.text);
    EXPECT_EQ(parsed->stamp.level, kStamp.level);
    EXPECT_EQ(parsed->stamp.pid, kStamp.pid);
    EXPECT_EQ(parsed->stamp.thread_id, kStamp.thread_id);
    EXPECT_EQ(parsed->stamp.seconds, kStamp.seconds);
    EXPECT_EQ(parsed->stamp.milliseconds, kStamp.milliseconds);
  }
}

TEST(TraceRecordTest, ParserRefusesDamagedRecords) {
  // The fields take 12 + 4 + 15 = 31 bytes, so 79 is rounded up to 80 and the last byte is
  // padding. The "padding" case below relies on that; texts that fill the record exactly would
  // make it hit the text's terminator instead.
  const std::vector<uint8_t> good = Build(kStamp, "QVX2 Player", "sub", "some text here");
  struct Damage {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  const Damage damages[] = {
      {"length beyond the bytes", 0, 200},  {"length not a multiple of 4", 0, 70},
      {"length too small", 0, 8},           {"version byte", 2, 9},
      {"reserved byte", 4, 1},              {"kind byte", 6, 5},
      {"reserved word", 21, 1},             {"module offset", 30, 47},
      {"text offset past the end", 34, 250}, {"reserved tail", 40, 1},
      {"module terminator", 48 + 11, 'x'},  {"padding", good.size() - 1, 1},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // Each case starts from a fresh copy, so exactly one byte is wrong and a refusal can be put
    // down to it.
    std::vector<uint8_t> bad = good;
    bad[d.offset] = d.value;
    EXPECT_FALSE(ParseRecord(bad, nullptr));
  }
  // The bytes are intact but four are missing: the record still claims 80 and only 76 are given.
  EXPECT_FALSE(ParseRecord(std::span<const uint8_t>(good.data(), good.size() - 4), nullptr));
}

TEST(TraceRecordTest, FileParserNeedsHeaderAndWholeRecords) {
  uint8_t header[kFileHeaderSize];
  BuildFileHeader(header);
  std::vector<uint8_t> file(header, header + sizeof header);
  std::vector<TraceRecord> records;
  // A header with no records after it is a valid, empty trace file.
  EXPECT_TRUE(ParseTraceFile(file, &records));
  EXPECT_TRUE(records.empty());

  const std::vector<uint8_t> one = Build(kStamp, "M", nullptr, "first");
  file.insert(file.end(), one.begin(), one.end());
  file.insert(file.end(), one.begin(), one.end());
  EXPECT_TRUE(ParseTraceFile(file, &records));
  EXPECT_EQ(records.size(), 2u);

  records.clear();
  // Takes the last byte of the second record. The parse fails, yet the first record, read before
  // the damage, stays in the output.
  file.pop_back();
  EXPECT_FALSE(ParseTraceFile(file, &records));
  EXPECT_EQ(records.size(), 1u);

  file[0] = 'X';
  EXPECT_FALSE(ParseTraceFile(file, &records));
}

}  // namespace
}  // namespace tndtrace

/*
 * Pins the trace log code to exact bytes and file names: record and index layouts, mode handling,
 * the split of a log into parts, and the clean-up of old logs through the index. The fixture gives
 * a test its own folder, resets the log's global state around it and holds the clocks still, so
 * expected files can be computed from g_wall. Expected bytes are built as hex text by small
 * helpers and turned into bytes by Hex. Statements enter through Say, t120_trace or CLogAdapter
 * and end in log files in mode 1 or in the ring area in mode 0. The index tests skip the
 * statements and drive the index manager directly on files they wrote themselves.
 */
#include "recdecode/arm/qvxarm/TraceLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/base/testing/hex_bytes.h"
#include "recdecode/arm/qvxarm/T120_Trace.h"
#include "recdecode/arm/qvxarm/tests/trace_test_support.h"

namespace {

using qvx_testing::Hex;
using trace_test::Be32;
using trace_test::g_wall;
using trace_test::ReadBytes;

// In seconds, the unit of g_wall and of the times in the index.
constexpr int64_t kHour = 3600;

// Decimal, padded with zeros to eight digits as log names carry it: process 421 gives "00000421".
std::string Pid8() {
  char text[16];
  std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(getpid()));
  return text;
}

// Goes through trace_local_time, so the expected name follows the same zone as the log code and
// the tests do not depend on the machine's setting.
std::string Stamp(int64_t seconds) {
  const std::tm local = trace_local_time(seconds);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  return text;
}

// Seven big-endian words, 28 bytes in total; the second word, 0x1C, is that size. The time is the
// fourth word and the one part that varies here. The result is hex text, to be joined with entries
// and passed through Hex once.
std::string IndexHeader(uint32_t time) { return "12345678 0000001C 00000000 " + Be32(time) + " 00000000 00000000 87654321"; }

// An index entry written out by hand: module, time, length with the NUL, name, NUL.
std::string IndexEntry(uint8_t module, uint32_t time, const std::string& name) {
  // The length byte counts the NUL, so a name may have at most 254 characters. A longer one would
  // print three digits and shift the hex pairs after it.
  char head[32];
  std::snprintf(head, sizeof head, "%02X %08X %02X ", module, time, static_cast<unsigned>(name.size() + 1));
  // The name stays in quotes because Hex takes quoted text as characters; the NUL follows as its
  // own byte.
  return head + ("\"" + name + "\" 00 ");
}

// The log, the index manager and the trace area are globals of the process, so without the resets
// one test's mode and open files would reach the next.
class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_trace_log_for_testing();
    platform::paths::SetApplicationFolderForTesting(dir_.path());
  }
  // Runs before dir_ is destroyed, so the state is reset while the folder still exists.
  void TearDown() override {
    reset_trace_log_for_testing();
    platform::paths::SetApplicationFolderForTesting("");
    reset_arm_trace_area_for_testing();
  }
  // The stamp is the time the log was placed, not the time the part was opened: part 1, begun two
  // hours later, still bears the stamp of part 0.
  std::string LogName(const std::string& module, int64_t made, uint32_t part) const {
    return module + "_" + Pid8() + "_" + Stamp(made) + "_" + std::to_string(part) + ".log";
  }
  // Sends one string as an ARM statement at level 2 on ring 0. The two codes of 255 show up as FF
  // FF in the file record.
  static void Say(const char* text) {
    CLogAdapter* adapter = new CLogAdapter();
    *adapter << text;
    CLogAdapter::write_trace(2, 0, g_tnd_tracefile_ARM, 255, 255, *adapter);
  }

  // Time moves when a test assigns g_wall and not otherwise, which makes the age limits testable
  // to the second.
  trace_test::StillClocks clocks_;
  trace_test::TempDir dir_;
};

// The fields hold distinct bytes, so a swapped field or byte order shows at once. The sizes
// 4+2+1+1+1+2+2+4+2+4+4 add up to 27 bytes, and the leading four come from Write itself, not from
// a field set here.
TEST_F(TraceLogTest, RecordHeaderIsPinnedByteForByte) {
  TRACE_ITEM item;
  item.length = 0x0102;
  item.module = 1;
  item.code1 = 0xA1;
  item.code2 = 0xA2;
  item.value = 0x0304;
  item.value2 = 463;
  item.time = 0x05060708;
  item.milliseconds = 999;
  item.process = 0x090A0B0C;
  item.thread = 0x0D0E0F10;
  uint8_t out[TRACE_ITEM::kSize];
  item.Write(out);
  const std::vector<uint8_t> expected =
      Hex("30418425 | 0102 | 01 | A1 | A2 | 0304 | 01CF | 05060708 | 03E7 | 090A0B0C | 0D0E0F10");
  EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof out), expected);
  TRACE_ITEM back;
  ASSERT_TRUE(back.Read(expected));
  EXPECT_EQ(back.length, 0x0102);
  EXPECT_EQ(back.code2, 0xA2);
  EXPECT_EQ(back.value2, 463);
  EXPECT_EQ(back.milliseconds, 999);
  EXPECT_EQ(back.thread, 0x0D0E0F10u);
  // One byte short of the 27 a header needs, so Read must refuse it.
  EXPECT_FALSE(back.Read(std::span(expected).first(26)));
}

TEST_F(TraceLogTest, IndexEntryAndHeaderArePinnedByteForByte) {
  INDEX_ITEM entry;
  entry.module = INDEX_ITEM::ModuleCode("ARM");
  entry.time = 0x11223344;
  entry.name = "ab.log";
  std::vector<uint8_t> out;
  ASSERT_TRUE(entry.Write(out));
  EXPECT_EQ(out, Hex("01 11223344 07 \"ab.log\" 00"));
  INDEX_ITEM back;
  // Read answers the number of bytes it used, here 1+4+1+6+1 = 13, which lets a walk step to the
  // next entry; 0 means no entry could be read.
  EXPECT_EQ(back.Read(out), out.size());
  EXPECT_EQ(back.name, "ab.log");
  EXPECT_EQ(back.time, 0x11223344u);
  EXPECT_EQ(back.Read(std::span(out).first(out.size() - 1)), 0u);  // runs past the end
  // 0 is a real module code, so an unknown name is told by 255 and not by zero.
  EXPECT_EQ(INDEX_ITEM::ModuleCode("QUORVAN"), 0);
  EXPECT_EQ(INDEX_ITEM::ModuleCode("X"), 255);

  TraceIndexHeader header;
  header.time = 0x5F5E1000;
  uint8_t bytes[TraceIndexHeader::kSize];
  header.Write(bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof bytes), Hex(IndexHeader(0x5F5E1000)));
  std::vector<uint8_t> wrong = Hex(IndexHeader(1));
  EXPECT_TRUE(header.Read(wrong));
  // Byte 27 is the last one of the closing word, 21 turned into 22. The header is refused although
  // its first word is right.
  wrong[27] = 0x22;
  EXPECT_FALSE(header.Read(wrong));
}

TEST_F(TraceLogTest, TraceStringKeepsLengthPrefixedValuesAndCutsWhatDoesNotFit) {
  // Numbers go in as decimal text behind a two-byte length, the same way as strings: -5 becomes
  // 0002 "-5".
  CTraceString s;
  s << "ab" << -5 << 7u;
  EXPECT_EQ(std::vector<uint8_t>(s.data(), s.data() + s.length()), Hex("0002 \"ab\" 0002 \"-5\" 0001 \"7\""));
  CTraceString full;
  const std::string big(4090, 'x');
  full << big.c_str();  // 4092 bytes: 4 left
  full << "abcdef";     // cut to 2
  EXPECT_EQ(full.length(), 4096u);
  EXPECT_EQ(std::vector<uint8_t>(full.data() + 4092, full.data() + 4096), Hex("0002 \"ab\""));
  CTraceString nearly;
  const std::string fill(4092, 'y');
  nearly << fill.c_str();  // 4094: two bytes left, nothing more goes in
  nearly << "z";
  EXPECT_EQ(nearly.length(), 4094u);
}

// Target 1 is ARM, 0 is QUORVAN and -1 is both; another target answers 255 and changes nothing.
// Mode 255 asks without setting, and both together answer 160 instead of a mode.
TEST_F(TraceLogTest, QueryTraceModeAsksSetsAndAnswersForBoth) {
  struct Case {
    int which;
    unsigned char mode;
    unsigned char result;
    unsigned char arm, quorvan;  // modes afterwards
  };
  // The rows build on each other without a reset between them, so their order matters: row five
  // still sees the 7 that row four gave QUORVAN.
  const Case cases[] = {
      {1, 255, 0, 0, 0},   {-1, 1, 160, 1, 1},  {1, 255, 1, 1, 1}, {0, 7, 7, 1, 7},
      {2, 255, 255, 1, 7}, {-1, 255, 160, 1, 7}, {1, 0, 0, 0, 7},   {5, 3, 255, 0, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CTraceFile::queryTraceMode(c.which, c.mode), c.result) << c.which << " " << int{c.mode};
    EXPECT_EQ(getArmTraceFile().mode(), c.arm);
    EXPECT_EQ(getQUORVANTraceFile().mode(), c.quorvan);
  }
}

// Follows one log over its age limit: at 7200 seconds the record still goes to part 0, at 7201 it
// opens part 1.
TEST_F(TraceLogTest, RecordsGoToTheLogAndAFileTwoHoursAndASecondOldMovesToTheNextPart) {
  CTraceFile::queryTraceMode(1, 1);
  const int64_t t0 = g_wall;
  getArmTraceFile().logPath(dir_.path().c_str());
  const std::string part0 = LogName("ARM", t0, 0);
  EXPECT_EQ(ReadBytes(dir_ / part0).size(), 0u);  // placing the log opens its first part

  Say("hello");
  // The microsecond clock stands at 4,660,000: 660 ms.
  const std::string record = "30418425 0007 01 FF FF 0000 01CF " + Be32(static_cast<uint32_t>(t0)) +
                             " 0294 " + Be32(getpid()) + " 00000001 | 0005 \"hello\"";
  // The length 0007 covers the data alone, two bytes of prefix and five of "hello". 660
  // milliseconds are 0x0294; the four whole seconds of the microsecond clock are not carried over.
  EXPECT_EQ(ReadBytes(dir_ / part0), Hex(record));

  g_wall = t0 + 2 * kHour;  // not yet older than two hours
  Say("hello");
  const std::string later = "30418425 0007 01 FF FF 0000 01CF " + Be32(static_cast<uint32_t>(g_wall)) +
                            " 0294 " + Be32(getpid()) + " 00000001 | 0005 \"hello\"";
  EXPECT_EQ(ReadBytes(dir_ / part0), Hex(record + later));

  g_wall = t0 + 2 * kHour + 1;
  Say("next");
  EXPECT_EQ(getArmTraceFile().part(), 1u);
  const std::string part1 = LogName("ARM", t0, 1);  // same base name
  // "next" takes 2+4 bytes behind the 27 of the header. The record that triggers the move is thus
  // written to the new part, and part 0 stays at two records.
  EXPECT_EQ(ReadBytes(dir_ / part1).size(), 27u + 6);
  EXPECT_EQ(ReadBytes(dir_ / part0).size(), 2 * (27u + 7));
  // The second entry has the time part 1 was opened, although the name in it keeps the older
  // stamp. Expiry goes by the entry's time.
  EXPECT_EQ(ReadBytes(dir_ / "tndtrace.idx"),
            Hex(IndexHeader(static_cast<uint32_t>(t0)) + IndexEntry(1, static_cast<uint32_t>(t0), part0) +
                IndexEntry(1, static_cast<uint32_t>(g_wall), part1)));

  // Records above the trace level are dropped.
  CTraceString text;
  text << "quiet";
  CTraceFile::log(5, 1, 0, 0, 0, 0, text);
  EXPECT_EQ(ReadBytes(dir_ / part1).size(), 27u + 6);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / part1).c_str(), &st), 0);
  // The log may be read and written by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TraceLogTest, MovingTheLogDirectoryTakesItsPartsAndIndexAlong) {
  CTraceFile::queryTraceMode(1, 1);
  const int64_t t0 = g_wall;
  trace_test::TempDir other;
  // The slash at the end must not change the resulting paths; the checks below look for the files
  // under the plain folder name.
  getArmTraceFile().logPath((dir_.path() + "/").c_str());
  Say("one");
  EXPECT_EQ(std::string(getArmTraceFile().logPath(other.path().c_str())), other.path());
  const std::string part0 = LogName("ARM", t0, 0);
  EXPECT_FALSE(trace_test::Exists(dir_ / part0));
  EXPECT_FALSE(trace_test::Exists(dir_ / "tndtrace.idx"));
  Say("two");
  // Both records, 27+2+3 bytes long, are in the same part: the one written before the move came
  // along and the next was appended to it.
  EXPECT_EQ(ReadBytes(other / part0).size(), 2 * (27u + 5));
  // Two entries of 6 bytes, name and NUL: the one that moved along and a second one for the same
  // part in the new folder.
  EXPECT_EQ(ReadBytes(other / "tndtrace.idx").size(), 28u + 2 * (6 + part0.size() + 1));
}

TEST_F(TraceLogTest, StatementsInModeZeroGoToTheDecoderAreaAsBinaryRecords) {
  reset_arm_trace_area_for_testing();
  // The rings lie one after the other, 16384 bytes apart, starting one byte past the module's
  // offset.
  const uint32_t second = g_tnd_tracefile_ARM.module_offset() + 1 + 16384;
  const uint32_t first = g_tnd_tracefile_ARM.module_offset() + 1;
  const uint8_t* a = g_tnd_tracefile_ARM.area();
  // The codecs' warnings, through the default trace seam.
  t120_trace(2, "W");
  // A ring starts with 12 bytes of its own, and its second word counts the bytes recorded so far,
  // here the 16 of this one record. The record's first field, 0010, is its whole length, itself
  // included.
  EXPECT_EQ(std::vector<uint8_t>(a + second, a + second + 12 + 16),
            Hex("0001FFF4 00000010 00000000 | 0010 FF FF 00001234 0000 0002 | 0002 \"W\" 00"));
  // Ten values: the first formator takes eight (the ninth is refused), the
  // second the tenth, one record each; ring 2 writes to both rings.
  CLogAdapter* adapter = new CLogAdapter();
  for (int i = 0; i < 10; ++i) *adapter << i;
  CLogAdapter::write_trace(2, 2, g_tnd_tracefile_ARM, 1, 2, *adapter);
  // The earlier warning of 16 bytes, then 12 bytes of header with eight values of four bytes, then
  // a header with one value: 16+44+16 = 76.
  const uint32_t records = 16 + (12 + 32) + (12 + 4);
  EXPECT_EQ(CTndTraceFile::BSReadULong(a, second + 4), records);
  // 60 without the 16 of the warning, which went to the second ring alone.
  EXPECT_EQ(CTndTraceFile::BSReadULong(a, first + 4), (12u + 32) + (12 + 4));
  // Skips the ring's 12 bytes and the first record of 44. The value found is 9: 0 to 7 are in the
  // first record and the 8 is lost.
  EXPECT_EQ(std::vector<uint8_t>(a + first + 12 + 44, a + first + 12 + 60),
            Hex("0010 01 02 00001234 0000 0001 00000009"));
  // Nothing reaches the log files in mode 0.
  EXPECT_FALSE(trace_test::Exists(dir_ / "tndtrace.idx"));
}

// Mode 0 feeds the ring area and mode 1 the log file; in mode 2 the ring's byte count stays at
// zero.
TEST_F(TraceLogTest, OtherModesDropTheStatement) {
  reset_arm_trace_area_for_testing();
  CTraceFile::queryTraceMode(1, 2);
  t120_trace(2, "gone");
  const uint32_t second = g_tnd_tracefile_ARM.module_offset() + 1 + 16384;
  EXPECT_EQ(CTndTraceFile::BSReadULong(g_tnd_tracefile_ARM.area(), second + 4), 0u);
}

class TraceIndexTest : public TraceLogTest {
 protected:
  // Sets the folder on each call, so a test can reset the log and go straight on with Index().
  CTraceIndexMgr& Index() {
    getTraceIndexMgr().logPath(dir_.path().c_str());
    return getTraceIndexMgr();
  }
  std::string IndexPath() const { return dir_ / "tndtrace.idx"; }
};

TEST_F(TraceIndexTest, HeaderIsCheckedOnTheFirstOpenOnly) {
  const std::string entry = IndexEntry(1, 5, "ARM_00000001_20200101000000_0.log");
  struct Case {
    const char* what;
    std::string stored;
    std::string after;
  };
  // A stored header that passes is kept with its old time, 9. One that fails is replaced by a
  // fresh header with the clock's time, and the entries behind it are lost as well.
  const Case cases[] = {
      {"kept", IndexHeader(9) + entry, IndexHeader(9) + entry},
      {"wrong magic", "12345678 0000001C 00000000 00000009 00000000 00000000 87654320" + entry,
       IndexHeader(0x5F5E1000)},
      {"first magic wrong", "12345679 0000001C 00000000 00000009 00000000 00000000 87654321",
       IndexHeader(0x5F5E1000)},
      {"short", "12345678 0000", IndexHeader(0x5F5E1000)},
      {"missing", "", IndexHeader(0x5F5E1000)},
  };
  for (const Case& c : cases) {
    // Makes the open below the first one again; otherwise the check would run for the first row
    // alone.
    reset_trace_log_for_testing();
    if (c.what == std::string("missing")) {
      ::unlink(IndexPath().c_str());
    } else {
      trace_test::WriteBytes(IndexPath(), Hex(c.stored));
    }
    EXPECT_EQ(Index().open(true), 1) << c.what;
    EXPECT_EQ(ReadBytes(IndexPath()), Hex(c.after)) << c.what;
  }
  // Later opens of the process use the file as it is.
  trace_test::WriteBytes(IndexPath(), Hex("00 11"));
  // Two bytes are no valid header, yet they stay: once the first open has passed, the content is
  // not looked at again.
  EXPECT_EQ(Index().open(true), 1);
  EXPECT_EQ(ReadBytes(IndexPath()), Hex("00 11"));
}

TEST_F(TraceIndexTest, ExpiredLogsAreDeletedFromTheFirstAndTheIndexRewritten) {
  const uint32_t now = static_cast<uint32_t>(g_wall);
  const std::string names[] = {"ARM_00000001_20200101000000_0.log", "ARM_00000001_20200101000000_1.log",
                               "QUORVAN_00000001_20200101000000_0.log"};
  // 7, 6.5 and 1 hours old against a limit of 6. The names share one stamp, so the outcome shows
  // that the entry's time decides and not the name.
  const uint32_t made[] = {static_cast<uint32_t>(now - 7 * kHour), static_cast<uint32_t>(now - 6 * kHour - 30 * 60),
                           static_cast<uint32_t>(now - kHour)};
  std::string stored = IndexHeader(1);
  for (int i = 0; i < 3; ++i) {
    trace_test::WriteBytes(dir_ / names[i], Hex("00"));
    stored += IndexEntry(i == 2 ? 0 : 1, made[i], names[i]);
  }
  trace_test::WriteBytes(IndexPath(), Hex(stored));
  Index().checkExpire(6);
  EXPECT_FALSE(trace_test::Exists(dir_ / names[0]));
  EXPECT_FALSE(trace_test::Exists(dir_ / names[1]));
  EXPECT_TRUE(trace_test::Exists(dir_ / names[2]));
  // The rewritten index gets a new header time, now instead of 1, and keeps the surviving entry
  // with its own time.
  EXPECT_EQ(ReadBytes(IndexPath()), Hex(IndexHeader(now) + IndexEntry(0, made[2], names[2])));
  // The index stays open for the next entry.
  INDEX_ITEM next;
  next.module = 1;
  next.time = now;
  next.name = "n";
  // Called on the manager itself, so the folder is not set again between the expiry and this
  // entry.
  getTraceIndexMgr().add(next);
  EXPECT_EQ(ReadBytes(IndexPath()),
            Hex(IndexHeader(now) + IndexEntry(0, made[2], names[2]) + IndexEntry(1, now, "n")));
  // Nothing expired: the index is left as it is.
  Index().checkExpire(1000);
  // 28 + 44 + 8 = 80 bytes. The entry "n" is still there though it is not named like a log: names
  // are filtered when the index is rewritten, not when nothing has expired.
  EXPECT_EQ(ReadBytes(IndexPath()).size(), 28u + (6 + 38) + (6 + 2));
}

TEST_F(TraceIndexTest, EntriesNotNamedLikeOurLogsDeleteNothingAndAreDropped) {
  const uint32_t now = static_cast<uint32_t>(g_wall);
  trace_test::TempDir outside;
  const std::string victim = outside / "x";
  trace_test::WriteBytes(victim, Hex("01"));
  trace_test::WriteBytes(dir_ / "x", Hex("01"));
  // A name that walks out of the log directory, one that points in it but
  // is not ours, one with a slash in the module, and one of ours.
  const std::string up = "../" + outside.path().substr(outside.path().rfind('/') + 1) + "/x";
  const std::string ours = "ARM_00000001_20200101000000_3.log";
  trace_test::WriteBytes(dir_ / ours, Hex("01"));
  // Our own log comes after four foreign names, so its deletion proves that a refused name is
  // skipped and does not end the walk.
  const std::string entries = IndexEntry(1, now - 9 * kHour, "../x") + IndexEntry(1, now - 9 * kHour, up) +
                              IndexEntry(1, now - 9 * kHour, "x") +
                              IndexEntry(1, now - 9 * kHour, "A/B_00000001_20200101000000_0.log") +
                              IndexEntry(1, now - 8 * kHour, ours) + IndexEntry(1, now - kHour, "y");
  trace_test::WriteBytes(IndexPath(), Hex(IndexHeader(1) + entries));
  Index().checkExpire(6);
  EXPECT_TRUE(trace_test::Exists(victim));
  EXPECT_TRUE(trace_test::Exists(dir_ / "x"));
  EXPECT_FALSE(trace_test::Exists(dir_ / ours));
  // Being recent does not save "y": the rewrite drops a name of the wrong form whatever its age.
  EXPECT_EQ(ReadBytes(IndexPath()), Hex(IndexHeader(now)));  // "y" is not ours either
}

TEST_F(TraceIndexTest, AnEntryRunningPastTheEndStopsTheWalk) {
  const uint32_t now = static_cast<uint32_t>(g_wall);
  const std::string old = "ARM_00000001_20200101000000_0.log";
  trace_test::WriteBytes(dir_ / old, Hex("01"));
  // The last entry claims 0x30 = 48 bytes of name and has two.
  trace_test::WriteBytes(IndexPath(), Hex(IndexHeader(1) + IndexEntry(1, now - 9 * kHour, old) + "01 00000000 30 \"AR\""));
  Index().checkExpire(6);
  EXPECT_FALSE(trace_test::Exists(dir_ / old));
  // The expired log before the broken entry is still deleted, and the unreadable tail is copied
  // unchanged behind the new header.
  EXPECT_EQ(ReadBytes(IndexPath()), Hex(IndexHeader(now) + "01 00000000 30 \"AR\""));
}

TEST_F(TraceIndexTest, TraceFilesAreNeverOpenedThroughALinkOrAsAnythingButAFile) {
  trace_test::TempDir elsewhere;
  // The link's target does not exist, so an open that followed the link would create it; the check
  // below looks for that.
  ASSERT_EQ(symlink((elsewhere / "target").c_str(), IndexPath().c_str()), 0);
  EXPECT_EQ(Index().open(true), 0);
  EXPECT_FALSE(trace_test::Exists(elsewhere / "target"));
  ::unlink(IndexPath().c_str());
  // A plain open of a FIFO for writing waits for a reader, so code that did not guard against it
  // could hang here instead of failing.
  ASSERT_EQ(mkfifo(IndexPath().c_str(), 0600), 0);
  EXPECT_EQ(Index().open(true), 0);
  EXPECT_EQ(trace_fopen(IndexPath(), TraceOpen::kWrite), nullptr);
}

}  // namespace

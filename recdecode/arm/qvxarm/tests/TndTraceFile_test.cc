/*
 * Compares the binary trace area with hand-written hex: a header, the module entries, function
 * stacks, static bytes and two rings, with numbers stored high byte first. A CTndTraceFormator
 * collects values, and WriteTrace turns them into a record in a ring or, through CTndTraceArchive,
 * in a file. Tests that use the global decoder area reset it before and after, since its contents
 * outlive a test.
 */
#include "recdecode/arm/qvxarm/TndTraceFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/base/testing/hex_bytes.h"
#include "recdecode/arm/qvxarm/tests/trace_test_support.h"

namespace {

using qvx_testing::Hex;
using trace_test::Be32;

// There is no range check: the file must be ready, and at + n must stay inside its area.
std::vector<uint8_t> Slice(const CTndTraceFile& file, uint32_t at, uint32_t n) {
  const uint8_t* a = file.area();
  return {a + at, a + at + n};
}

// Ring header: capacity, write offset, oldest record.
struct RingState {
  // Offsets count from the first byte behind this 12-byte header, and the capacity leaves the
  // header out: a ring of 1024 bytes has capacity 1012.
  uint32_t capacity, write, read;
  bool operator==(const RingState&) const = default;
};

RingState Ring(const CTndTraceFile& file, uint32_t base) {
  const uint8_t* a = file.area();
  return {CTndTraceFile::BSReadULong(a, base), CTndTraceFile::BSReadULong(a, base + 4),
          CTndTraceFile::BSReadULong(a, base + 8)};
}

// A formator holding one string value of n characters: a record of 15 + n bytes.
CTndTraceFormator StringOf(size_t n, char c = 'x') {
  CTndTraceFormator f;
  f << std::string(n, c).c_str();
  return f;
}

class TndTraceFileTest : public ::testing::Test {
 protected:
  // Keeps the time in records at 00001234 unless a test moves the clock, so whole records can be
  // compared.
  trace_test::StillClocks clocks_;
};

TEST_F(TndTraceFileTest, DecoderAreaHeaderModuleEntryAndRingsAreLaidOutByteForByte) {
  reset_arm_trace_area_for_testing();
  const CTndTraceFile& area = g_tnd_tracefile_ARM;
  ASSERT_TRUE(area.is_ready());
  EXPECT_EQ(Slice(area, 0, 32), Hex("70 05 04 04 | 00000000 | 00050000 | 00028091 | 5F5E1000 | 00001234 | 00001234 |"
                                    "00001234"));
  // Module 1's entry: in use, tag 1, offset 16528, static 1, rings of 16384 and 131072.
  EXPECT_EQ(Slice(area, 52, 20), Hex("01 01 0000 | 00004090 | 00000001 | 00004000 | 00020000"));
  // Entries are 20 bytes wide and begin at 32, which puts module 1 at 52.
  EXPECT_EQ(Slice(area, 32, 20), Hex("z20"));  // module 0 is free
  EXPECT_EQ(area.module_offset(), 16528u);
  // The sum is 163985, or 0x28091, the same number that stands in the fourth word of the area
  // header.
  EXPECT_EQ(area.GetFileSize(), 16528u + 1 + 16384 + 131072);
  // First ring right after the static byte, second after the first.
  EXPECT_EQ(Slice(area, 16529, 12), Hex("00003FF4 00000000 00000000"));
  EXPECT_EQ(Slice(area, 16529 + 16384, 12), Hex("0001FFF4 00000000 00000000"));
  reset_arm_trace_area_for_testing();
}

TEST_F(TndTraceFileTest, RecordOfAStringAndANumberIsWrittenByteForByte) {
  CTndTraceFile area(0, 3, 0, 0, 0);  // second ring 32768, first 1024
  CTndTraceFormator f;
  f << "ab" << 0x01020304ul;
  ASSERT_EQ(area.WriteTrace(0, 7, 9, f), 1);
  // Ring number 0 means the second ring, which lies behind the first one's 1024 bytes.
  const uint32_t second = CTndTraceFile::kModuleAreas + 1024;
  // The length 0x15 is 21 and counts itself: 12 bytes before the values, 2 + 3 for the string with
  // its NUL and 4 for the number. The word before the values holds two bits for each, the first
  // value lowest: 2 for the string and 1 shifted left by two for the number make 6.
  EXPECT_EQ(Slice(area, second, 12 + 21),
            Hex("00007FF4 00000015 00000000 |"  // ring: capacity 32756, written 21, oldest at 0
                "0015 07 09 00001234 0000 0006 | 0003 \"ab\" 00 | 01020304"));
  // Ring 1 is the first ring; other ring numbers write nothing.
  CTndTraceFormator counted;
  // The pending pointer becomes a value only when a number follows and gives its byte count. It is
  // stored as kind 3 without a NUL, so the record has 12 + 2 + 3 = 17 bytes.
  counted.SetPendingData("xyz");
  counted << 3ul;
  ASSERT_EQ(area.WriteTrace(1, 1, 2, counted), 1);
  EXPECT_EQ(Slice(area, CTndTraceFile::kModuleAreas, 12 + 17),
            Hex("000003F4 00000011 00000000 | 0011 01 02 00001234 0000 0003 | 0003 \"xyz\""));
  EXPECT_EQ(area.WriteTrace(2, 1, 2, f), 0);
  EXPECT_EQ(area.WriteTrace(-1, 1, 2, f), 0);
}

TEST_F(TndTraceFileTest, FormatorTakesEightValuesAndRefusesTheNinth) {
  CTndTraceFormator f;
  // Eight values of two bits fill the 16-bit type word, 0x5555 for eight numbers. The ninth has no
  // place there and adds nothing to the count or the total.
  for (unsigned long i = 0; i < 9; ++i) f << i;
  EXPECT_EQ(f.count(), 8);
  EXPECT_EQ(f.type(), 0x5555);
  EXPECT_EQ(f.total(), 32u);
  CTndTraceFormator missing;
  missing << static_cast<const char*>(nullptr);
  EXPECT_EQ(missing.type(), 2);
  EXPECT_EQ(missing.total(), 2u);  // length 0, no bytes
}

TEST_F(TndTraceFileTest, RecordOf1025BytesIsRefusedAnd1024Written) {
  CTndTraceFile area(0, 0, 0, 0, 0);
  // 1009 characters make a record of exactly 1024 bytes, the largest accepted. One more is
  // refused, and the write offset must not have moved.
  CTndTraceFormator longest = StringOf(1009);
  CTndTraceFormator too_long = StringOf(1010);
  EXPECT_EQ(area.WriteTrace(0, 0, 0, too_long), 0);
  const uint32_t second = CTndTraceFile::kModuleAreas + 1024;
  EXPECT_EQ(Ring(area, second).write, 0u);
  EXPECT_EQ(area.WriteTrace(0, 0, 0, longest), 1);
  EXPECT_EQ(Ring(area, second).write, 1024u);
}

TEST_F(TndTraceFileTest, FullRingDropsOldestRecordsAlsoWhenTheirLengthWraps) {
  CTndTraceFile area(0, 0, 0, 0, 73);  // first ring: capacity 61
  const uint32_t ring = CTndTraceFile::kModuleAreas;
  // Records of 20 bytes: the fourth starts at 60, its length split over the
  // end. A misread length is skipped a byte at a time, which finds the next
  // record unless the bytes on the way read as a length that overshoots it:
  // the second value holds one (0x0030).
  trace_test::g_micros = 0x0A0B0C0Dull * 1000;
  // Offsets wrap at 61. The fourth record needs 20 bytes with one free, so the first is dropped
  // and writing ends at 60 + 20 - 61 = 19. The seventh drops the record at 60, which moves the
  // oldest to 80 - 61 = 19.
  const RingState after[] = {
      {61, 20, 0}, {61, 40, 0}, {61, 60, 0},
      {61, 19, 20},  // drops the first
      {61, 39, 40}, {61, 59, 60},
      {61, 18, 19},  // drops the fourth, whose length is read across the wrap
  };
  for (size_t i = 0; i < std::size(after); ++i) {
    CTndTraceFormator f;
    f << 0x7F7F7F7Ful << 0x00300000ul;
    ASSERT_EQ(area.WriteTrace(1, 0x31, 0x32, f), 1) << i;
    EXPECT_EQ(Ring(area, ring), after[i]) << "record " << i;
    if (i == 5) {
      // The fourth record's length: its high byte last in the ring, its low byte first.
      EXPECT_EQ(Slice(area, ring + 12 + 60, 1), Hex("00"));
      EXPECT_EQ(Slice(area, ring + 12, 4), Hex("14 31 32 0A"));
    }
  }
}

TEST_F(TndTraceFileTest, DroppedRecordsOfTheLargestLengthGoWhole) {
  CTndTraceFile area(0, 0, 0, 0, 2112);  // capacity 2100: two 1024-byte records
  const uint32_t ring = CTndTraceFile::kModuleAreas;
  for (int i = 0; i < 3; ++i) {
    CTndTraceFormator f = StringOf(1009);
    ASSERT_EQ(area.WriteTrace(1, 0, 0, f), 1);
  }
  // Two records end at 2048 and leave 52 bytes. Dropping the first moves the oldest to 1024, and
  // the third ends at 3072 - 2100 = 972.
  EXPECT_EQ(Ring(area, ring), (RingState{2100, 972, 1024}));
}

TEST_F(TndTraceFileTest, RecordThatCannotFitTheRingIsRefusedRatherThanLoopedOn) {
  CTndTraceFile area(0, 0, 0, 0, 0);  // first ring of 1024: capacity 1012
  // 1015 bytes exceed the capacity of 1012, so no amount of dropping makes room and the size must
  // be checked before the dropping starts.
  CTndTraceFormator f = StringOf(1000);  // 1015 bytes
  EXPECT_EQ(area.WriteTrace(1, 0, 0, f), 0);
  // All 1012 bytes would bring the write offset back to the oldest record, and equal offsets
  // already mean an empty ring.
  CTndTraceFormator fits = StringOf(996);  // 1011 bytes, one left free
  EXPECT_EQ(area.WriteTrace(1, 0, 0, fits), 1);
}

TEST_F(TndTraceFileTest, StaticWritesNeedTheirWholeWidthInsideTheArea) {
  reset_arm_trace_area_for_testing();
  EXPECT_EQ(g_tnd_tracefile_ARM.WriteStaticWord(0, 1), 0);  // static size 1
  EXPECT_EQ(g_tnd_tracefile_ARM.WriteStaticByte(0, 0xAB), 1);
  EXPECT_EQ(g_tnd_tracefile_ARM.LockStatic()[0], 0xAB);
  reset_arm_trace_area_for_testing();

  CTndTraceFile area(2, 0, 8, 0, 0);
  struct Case {
    const char* what;
    std::function<int()> write;
    int result;
    std::string bytes;  // the static area afterwards
  };
  // The cases run in order on one area, each starting from the bytes the last one left, so moving
  // or removing one changes what the later ones must expect. A refused write must leave all eight
  // bytes as they were, even where part of the value would have fitted.
  const Case cases[] = {
      {"word", [&] { return area.WriteStaticWord(6, 0x1234); }, 1, "00000000 0000 1234"},
      {"word past the end", [&] { return area.WriteStaticWord(7, 0xFFFF); }, 0, "00000000 0000 1234"},
      {"byte at the end", [&] { return area.WriteStaticByte(7, 0x35); }, 1, "00000000 0000 1235"},
      {"byte past the end", [&] { return area.WriteStaticByte(8, 1); }, 0, "00000000 0000 1235"},
      {"dword", [&] { return area.WriteStaticDWord(0, 0xA1B2C3D4); }, 1, "A1B2C3D4 0000 1235"},
      {"dword past the end", [&] { return area.WriteStaticDWord(5, 1); }, 0, "A1B2C3D4 0000 1235"},
      {"dword update", [&] { return area.WriteStaticDWordUpd(0, -0x11111111); }, 1, "90A1B2C3 0000 1235"},
      {"word update", [&] { return area.WriteStaticWordUpd(6, -0x0236); }, 1, "90A1B2C3 0000 0FFF"},
      {"byte update wraps", [&] { return area.WriteStaticByteUpd(4, -1); }, 1, "90A1B2C3 FF00 0FFF"},
      {"byte or", [&] { return area.WriteStaticByteOr(5, 0x81); }, 1, "90A1B2C3 FF81 0FFF"},
      {"string with its NUL", [&] { return area.WriteStaticString(4, "hi!"); }, 1, "90A1B2C3 \"hi!\" 00"},
      {"string past the end", [&] { return area.WriteStaticString(5, "hi!"); }, 0, "90A1B2C3 \"hi!\" 00"},
      {"null string is empty", [&] { return area.WriteStaticString(6, nullptr); }, 1, "90A1B2C3 \"hi\" 00 00"},
  };
  // The updates add a signed amount: 0xA1B2C3D4 - 0x11111111 is 0x90A1B2C3, and 0x1235 - 0x0236 is
  // 0x0FFF. A byte taken from 0 to -1 becomes FF without touching its neighbours. "hi!" needs four
  // bytes with its NUL, so it fits at 4 and not at 5.
  for (const Case& c : cases) {
    EXPECT_EQ(c.write(), c.result) << c.what;
    EXPECT_EQ(Slice(area, area.module_offset(), 8), Hex(c.bytes)) << c.what;
  }

  CTndTraceFile no_static(3, 0, 0, 0, 0);
  EXPECT_EQ(no_static.LockStatic(), nullptr);
  EXPECT_EQ(no_static.WriteStaticByte(0, 1), 0);
}

TEST_F(TndTraceFileTest, SixtyFifthNestedEnterCountsAnOverflow) {
  CTndTraceFile area(0, 0, 0, 0, 0);
  const uint32_t slot = CTndTraceFile::kStackTable;
  // The stack holds 64 names. The 65th call is only counted, so that the leaves can be matched to
  // the enters again.
  for (int i = 0; i < 65; ++i) area.FuncEnter(("f" + std::to_string(i)).c_str());
  EXPECT_EQ(Slice(area, slot, 8), Hex("00000001 40 00 0001"));  // thread 1, depth 64, one overflow
  EXPECT_EQ(Slice(area, slot + 8, 4), Hex("\"f0\" 00 00"));
  EXPECT_EQ(Slice(area, slot + 8 + 63 * 64, 4), Hex("\"f63\" 00"));
  // The overflow is taken back first and the depth stays at 64. Another 64 leaves empty the stack
  // and free the slot, and one leave too many changes nothing.
  area.FuncLeave();
  EXPECT_EQ(Slice(area, slot, 8), Hex("00000001 40 00 0000"));
  for (int i = 0; i < 64; ++i) area.FuncLeave();
  EXPECT_EQ(Slice(area, slot, 8), Hex("00000000 00 00 0000"));  // freed at depth 0
  area.FuncLeave();
  EXPECT_EQ(Slice(area, slot, 8), Hex("00000000 00 00 0000"));

  const std::string long_name(100, 'n');
  // A name has 64 bytes, so 63 characters are kept and the last byte is the NUL.
  area.FuncEnter(long_name.c_str());
  EXPECT_EQ(Slice(area, slot + 8, 64), Hex("\"" + std::string(63, 'n') + "\" 00"));
}

TEST_F(TndTraceFileTest, SpaceLeftIsSharedOutWhenTheAskedSizesDoNotFit) {
  struct Case {
    unsigned long static_size, second, first;
    std::string entry;  // static, first ring, second ring
  };
  // 311,152 bytes follow the function stacks.
  const Case cases[] = {
      {300000, 0, 0, "000493E0 00000400 00002790"},       // second ring gets the rest
      {310000, 0, 0, "0004BAF0 00000400 00000000"},       // rest below 1024: no second ring
      {310500, 0, 0, "0004BCE4 00000000 00000000"},       // no room for the first ring either
      {309000, 0, 4096, "0004B708 00000868 00000000"},    // the first ring gets the rest
      {320000, 0, 0, "00000000 00000000 00000000"},       // the static area alone is too large
  };
  for (const Case& c : cases) {
    // The constructor takes the second ring's size before the first's, while the module entry
    // stores the first ring's size before the second's.
    CTndTraceFile area(0, 0, c.static_size, c.second, c.first);
    ASSERT_TRUE(area.is_ready());
    EXPECT_EQ(Slice(area, 36, 16), Hex("00004090 " + c.entry)) << c.static_size;
    EXPECT_LE(area.GetFileSize(), CTndTraceFile::kAreaSize);
  }
}

TEST_F(TndTraceFileTest, UsedPartIsCopiedOutOnlyWhenItFits) {
  CTndTraceFile area(0, 0, 0, 0, 0);
  const unsigned long used = area.GetFileSize();
  EXPECT_EQ(used, 16528u + 1024 + 32768);
  std::vector<uint8_t> out(used);
  // One byte short is refused outright; there is no partial copy.
  EXPECT_EQ(area.GetTraceBuffer(out.data(), used - 1), 0);
  EXPECT_EQ(area.GetTraceBuffer(out.data(), used), 1);
  EXPECT_EQ(std::memcmp(out.data(), area.area(), used), 0);

  // Module number 4 is out of range. The object can still be used, but it reports size 0 and its
  // calls return 0.
  CTndTraceFile unusable(4, 0, 0, 0, 0);
  EXPECT_FALSE(unusable.is_ready());
  EXPECT_EQ(unusable.GetFileSize(), 0u);
  CTndTraceFormator f;
  EXPECT_EQ(unusable.WriteTrace(0, 0, 0, f), 0);
  EXPECT_EQ(unusable.Open(7), 0);
}

TEST_F(TndTraceFileTest, ManagerMapClearsGoneProcessesAndKeepsTheNewOneInSlotZero) {
  CTndTraceMgrFile mgr;
  ASSERT_EQ(mgr.Open(), 1);
  EXPECT_EQ(mgr.size(), 400u);
  // Puts a foreign id into the four-byte slot at offset 40. Add must clear it and store the new
  // id, high byte first, at offset 0.
  CTndTraceFile::BSWriteULong(mgr.Lock(0), 40, 99);
  TndTraceMgrItem item{0x01020304};
  EXPECT_EQ(mgr.Add(&item), 1);
  const uint8_t* slots = mgr.Lock(0);
  EXPECT_EQ(std::vector<uint8_t>(slots, slots + 4), Hex("01020304"));
  EXPECT_EQ(CTndTraceFile::BSReadULong(slots, 40), 0u);
}

TEST_F(TndTraceFileTest, ClosingAMapFreesItAndWritesNoFile) {
  trace_test::TempDir dir;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The map name is relative, so a file made from it would land in the current folder. Working in
  // an empty temporary one makes the check below conclusive.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  CTndMapFile map;
  ASSERT_EQ(map.Open("probe_map", 16), 1);
  map.Lock(0)[0] = 1;
  map.Close();
  EXPECT_EQ(map.Lock(0), nullptr);
  EXPECT_FALSE(trace_test::Exists(dir / "probe_map"));
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(map.Open(nullptr, 16), 0);
  EXPECT_EQ(map.Open("x", 0), 0);
}

TEST_F(TndTraceFileTest, ArchiveWritesItsHeaderAndRecordsMarkedAsArchived) {
  trace_test::TempDir dir;
  {
    // The scope closes the archive before its bytes are read back.
    CTndTraceArchive archive((dir / "a.dat").c_str());
    ASSERT_TRUE(archive.is_open());
    CTndTraceFormator f;
    f << 5ul;
    EXPECT_EQ(archive.WriteTrace(0, 0xA, 0xB, f), 1);
    CTndTraceFormator too_long = StringOf(1010);
    EXPECT_EQ(archive.WriteTrace(0, 0xA, 0xB, too_long), 0);
  }
  // Just one record follows the header, as the refused one leaves nothing behind. Its length is 12
  // + 4 = 16, and the word after the time is 0001, where the records in the rings have 0000.
  EXPECT_EQ(trace_test::ReadBytes(dir / "a.dat"),
            Hex("\"TNDARC\" 00000000 5F5E1000 00000000 00001234 | 0010 0A 0B 00001234 0001 0001 00000005"));
  // Never through a link.
  ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  CTndTraceArchive linked((dir / "link").c_str());
  EXPECT_FALSE(linked.is_open());
  EXPECT_FALSE(trace_test::Exists(dir / "target"));
}

TEST_F(TndTraceFileTest, ArchiveNameIsInThePrivateTemporaryFolderAndHonoursTheBuffer) {
  const std::string expected = platform::paths::TemporaryItemsFolder() + "/tndtrc.dat";
  // The filler shows that FindFile itself writes the NUL when the buffer is too small, here by
  // just the byte for the terminator.
  std::vector<char> buf(expected.size() + 1, 'q');
  EXPECT_EQ(FindFile(buf.data(), buf.size() - 1), nullptr);
  EXPECT_EQ(buf[0], 0);
  ASSERT_EQ(FindFile(buf.data(), buf.size()), buf.data());
  EXPECT_EQ(std::string(buf.data()), expected);
}

TEST_F(TndTraceFileTest, ByteOrderHelpers) {
  uint8_t b[6] = {1, 2, 3, 4, 5, 6};
  MyBSSwap(b, 4);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 6), Hex("04 03 02 01 05 06"));
  // Reversing all six bytes would put 6 in front; on this little-endian machine the 4 stays.
  MyBSBigEndianSwap(b, 6);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(MyBSIsLittleEndian(), 1);
  // Offset 1 is deliberately odd: the value is stored a byte at a time, BE first, and needs no
  // alignment.
  CTndTraceFile::BSWriteUShort(b, 1, 0xBEEF);
  EXPECT_EQ(CTndTraceFile::BSReadUShort(b, 1), 0xBEEF);
  EXPECT_EQ(b[1], 0xBE);
}

}  // namespace

// The recording index of one variant (the binary is built once per
// variant), over index payloads written by hand from the item layout.
#include "mediachannels/common/index/index_manager.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "outside/playercontract/trace_front_testing.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

using qvx_testing::Hex;

// Items lie back to back in a payload with nothing between them, so joining their bytes is enough
// to build one.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Plain items: length 23, offset, flag 0, time stamp, payload size 9, event
// type (version 1, kind 0), first block length 0.
#if defined(MC_INDEX_AUDIO)
#define PLAIN "00"
#else
#define PLAIN "10"
#endif
// The numbers are little-endian: 30040000 is 0x430, offset 1072, and d0070000 is time 2000. The
// payload size counts from byte 14, hence 23 - 14 = 9.
const Bytes kThreeItems = Hex(
    "17000000 48000000 0000 00000000 09000000 " PLAIN " 00000000"
    "17000000 30040000 0000 d0070000 09000000 " PLAIN " 00000000"
    "17000000 18080000 0000 a00f0000 09000000 " PLAIN " 00000000");

// An item carrying event data: in the first block, or (media stream) in the
// second after an empty first block.
Bytes EventItem(uint8_t type, uint32_t time, const Bytes& data) {
  Bytes item(23, 0);
#if defined(MC_INDEX_MSTREAM)
  // The first block's length at byte 19 stays 0, so the second block's length follows at byte 23
  // and its data at byte 27.
  item.resize(27, 0);
  const uint32_t block_at = 23;
  WriteDword(&item[block_at], uint32_t(data.size()));
#else
  WriteDword(&item[19], uint32_t(data.size()));
#endif
  item.insert(item.end(), data.begin(), data.end());
  // The lengths are filled in after the data is in place, because both depend on the final size.
  // Five data bytes behind a 23-byte header give length 28 and payload size 14.
  WriteDword(&item[0], uint32_t(item.size()));
  WriteDword(&item[4], 72);
  WriteDword(&item[10], time);
  WriteDword(&item[14], uint32_t(item.size() - 14));
  item[18] = type;
  return item;
}

Bytes PlainItem(uint32_t time, uint32_t offset) {
  // An event item without data; for a media stream it is 27 bytes long, as the empty second block
  // still has its length field.
  Bytes item = EventItem(0, time, {});
#if !defined(MC_INDEX_AUDIO)
  item[18] = 0x10;
#endif
  WriteDword(&item[4], offset);
  return item;
}

#if defined(MC_INDEX_AUDIO)
// Each variant has its own event types for a key entry without and with an IV. Naming them here
// lets the key tests run in all three.
constexpr uint8_t kKey = 0x13, kKeyIV = 0x15;
#elif defined(MC_INDEX_VIDEO)
constexpr uint8_t kKey = 0x22, kKeyIV = 0x24;
#else
constexpr uint8_t kKey = 0x21, kKeyIV = 0x25;
#endif

// Hides the extra argument of the video variant. It passes no user map, so a test that looks at
// video users has to call Append itself.
void Add(CIndexManager& m, const Bytes& payload, uint32_t file_id) {
#if defined(MC_INDEX_VIDEO)
  m.Append(uint32_t(payload.size()), payload.data(), file_id, nullptr);
#else
  m.Append(uint32_t(payload.size()), payload.data(), file_id);
#endif
}

struct Range {
  uint32_t offset, length, file_id, start, end;
  // All five fields are compared, so one expected Range pins the whole answer of a lookup.
  bool operator==(const Range&) const = default;
};

Range Look(CIndexManager& m, uint32_t t, bool jump = false, bool first = false) {
  // Starts from zeros, so a lookup that writes nothing shows up as an all-zero Range.
  Range r{0, 0, 0, 0, 0};
#if defined(MC_INDEX_AUDIO)
  (void)jump, (void)first;
  m.GetOffset(t, r.offset, r.length, r.file_id, r.start, r.end);
#else
  m.GetOffset(t, r.offset, r.length, r.file_id, r.start, r.end, jump, first);
#endif
  return r;
}

// Lets the test library print a Range in a failure message. It has to stand in the same namespace
// as Range to be found.
std::ostream& operator<<(std::ostream& o, const Range& r) {
  return o << "{" << r.offset << ", " << r.length << ", " << r.file_id << ", " << r.start << ", " << r.end << "}";
}

TEST(IndexItems, TheHandWrittenItemReadsFieldByField) {
  // 0x1c is 28: the 23-byte header and a first block of five bytes.
  const Bytes item = Hex("1c000000 48000000 0700 d0070000 0e000000 25 05000000 0102030405");
  CIndexItem i(item.data(), uint32_t(item.size()));
  EXPECT_EQ(i.GetLength(), 28u);
  EXPECT_EQ(i.GetOffset(), 72u);
  EXPECT_EQ(i.GetFlag(), 7u);
  EXPECT_EQ(i.GetTimeStamp(), 2000u);
  EXPECT_EQ(i.GetPayloadSize(), 14u);
  EXPECT_EQ(i.GetEventType(), 0x25);
  EXPECT_EQ(i.GetTOCLength(), 5u);
  ASSERT_NE(i.GetTOCInfo(), nullptr);
  EXPECT_EQ(i.GetTOCInfo()[4], 5);
  // The tag payload starts at its own size field, so its first byte is the low byte of 14.
  EXPECT_EQ(i.GetTagPayLoad()[0], 0x0e);
  // No second block: it would run past the item.
  EXPECT_EQ(i.GetDataInfo(), nullptr);
  // A first block longer than the item is not handed out.
  const Bytes cut = Hex("1c000000 48000000 0700 d0070000 0e000000 25 06000000 0102030405");
  // A block of 6 would need 23 + 6 = 29 bytes, and the item has 28.
  EXPECT_EQ(CIndexItem(cut.data(), uint32_t(cut.size())).GetTOCInfo(), nullptr);
}

TEST(IndexParse, ShortCutAndZeroLengthPayloadsAddNothing) {
  CIndexManager m;
  // Three bytes, not three items: too few even for the length field.
  const Bytes three = Hex("170000");
  Add(m, three, 1000);
  // The first item's length runs past the payload.
  Bytes past = kThreeItems;
  // One byte less than the 23 the first item claims.
  past.resize(22);
  Add(m, past, 2000);
  // Zero and below-header lengths end the parse instead of looping or over-reading.
  Add(m, Hex("00000000 00000000 00000000 00000000 00000000 00000000"), 3000);
  // An item of length 8, below the header size, stands before a well-formed one. The parse stops
  // there and does not step over it, so the good item is not reached either.
  Add(m, Hex("08000000 00000000 17000000 48000000 0000 00000000 09000000 10 00000000"), 4000);
#if defined(MC_INDEX_AUDIO)
  // The audio index keeps even an empty table.
  EXPECT_EQ(m.GetTableCount(), 4u);
#else
  EXPECT_EQ(m.GetTableCount(), 0u);
#endif
  // A cut last item ends the parse; the items before it stay.
  Bytes two_and_cut = kThreeItems;
  // Two whole items and ten bytes of the third.
  two_and_cut.resize(2 * 23 + 10);
  CIndexManager n;
  Add(n, two_and_cut, 1000);
  ASSERT_EQ(n.GetTableCount(), 1u);
  // With the third item gone, the one at 2000 is the last. It has no successor to give a length or
  // an end time, so both are 0.
  EXPECT_EQ(Look(n, 2500), (Range{1072, 0, 1000, 2000, 0}));
}

#if !defined(MC_INDEX_AUDIO)
TEST(IndexParse, ItemsKeepTimeOrderAfterAZeroStart) {
  CIndexManager m;
  // 0, 500, 1500 are kept (the 0 does not hold 500 back); 1500 and 1200 after them are dropped;
  // a time with its top bit set is dropped.
  Add(m, Cat({PlainItem(0, 72), PlainItem(500, 100), PlainItem(1500, 200), PlainItem(1500, 300),
              PlainItem(1200, 400), PlainItem(0x80000100u, 500), PlainItem(3000, 600)}),
      1000);
  // The length runs to the next kept entry, 600 - 200 = 400. Had a dropped item been kept, its
  // offset would show here.
  EXPECT_EQ(Look(m, 1600), (Range{200, 400, 1000, 1500, 3000}));
  EXPECT_EQ(Look(m, 3500), (Range{600, 0, 1000, 3000, 0}));
  EXPECT_EQ(m.GetVersion(1000), 0x10);
  // A file id without a table reports version 0.
  EXPECT_EQ(m.GetVersion(2000), 0);
}
#endif

// Lookups over items at 0, 2000 and 4000 (offsets 72, 1072, 2072).
TEST(IndexLookup, ATableOfTimes) {
  struct Case {
    uint32_t t;
    bool jump, first;
    Range want;
  };
#if defined(MC_INDEX_AUDIO)
  // A length is the distance to the next entry's offset: 2072 - 1072 = 1000 for a time of 2500.
  // Behind the last entry both length and end time are 0.
  const Case cases[] = {
      {2500, false, false, {1072, 1000, 1000, 2000, 4000}},
      // The end of an entry is inclusive.
      {4000, false, false, {1072, 1000, 1000, 2000, 4000}},
      {4500, false, false, {2072, 0, 1000, 4000, 0}},
      {0, false, false, {72, 1000, 1000, 0, 2000}},
  };
#else
  // Here the end of an entry is exclusive: 4000 finds the entry at 4000 itself, where the audio
  // index answers with the one at 2000. With the jump flag the end stays and only the start moves
  // back, so the length grows to 2072 - 72 = 2000.
  const Case cases[] = {
      {2500, false, false, {1072, 1000, 1000, 2000, 4000}},
      // The jump flag starts one entry earlier.
      {2500, true, false, {72, 2000, 1000, 0, 4000}},
      {4500, false, false, {2072, 0, 1000, 4000, 0}},
      {4500, true, false, {1072, 0, 1000, 2000, 0}},
      {4000, false, false, {2072, 0, 1000, 4000, 0}},
      {1999, false, false, {72, 1000, 1000, 0, 2000}},
  };
#endif
  CIndexManager m;
  Add(m, kThreeItems, 1000);
  for (const Case& c : cases) {
    EXPECT_EQ(Look(m, c.t, c.jump, c.first), c.want) << c.t << (c.jump ? " jump" : "");
  }
}

#if !defined(MC_INDEX_AUDIO)
TEST(IndexLookup, AnEntryUnderASecondIsAnsweredFromTheFilesStart) {
  CIndexManager m;
  Add(m, Cat({PlainItem(0, 72), PlainItem(600, 500), PlainItem(2000, 900)}), 1000);
  // 700 falls into the entry at 600. That is not above 999, so the range starts at the file's
  // first entry and runs to the one at 2000: 900 - 72 = 828 bytes.
  EXPECT_EQ(Look(m, 700), (Range{72, 828, 1000, 0, 2000}));
}

TEST(IndexLookup, TheFirstRequestFlagCountsOnce) {
  CIndexManager m;
  Add(m, kThreeItems, 1000);
  // The first request starts one entry early, just as a jump does. The same call again gets the
  // plain answer, because the manager remembers that the flag was used; a test of this flag
  // therefore needs a fresh manager.
  EXPECT_EQ(Look(m, 2500, false, true), (Range{72, 2000, 1000, 0, 4000}));
  EXPECT_EQ(Look(m, 2500, false, true), (Range{1072, 1000, 1000, 2000, 4000}));
}
#endif

#if !defined(MC_INDEX_AUDIO)
// The search over items, step by step as the format's readers do it: the
// oracle for the direct lookup an ascending table uses.
Range SearchStepByStep(const std::vector<uint32_t>& ts, const std::vector<uint32_t>& at, uint32_t t, bool earlier) {
  const int n = int(ts.size());
  // This stays the answer when the halves run out, as for a time before the first of several
  // entries. The test below draws no such time.
  Range r{0xFFFFFFFF, 0, 1000, 0, 0};
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    // The last entry has no next time to compare with, so reaching it settles the search, with
    // length and end time 0.
    if (mid == n - 1) {
      // An entry at 999 ms or less falls back to the first one, whatever the flag says. Above that
      // the flag steps one entry back if there is one: index 1 at 2000 gives index 0.
      const int i = ts[size_t(n - 1)] > 999 ? (n > 1 && earlier ? n - 2 : n - 1) : 0;
      return {at[size_t(i)], 0, 1000, ts[size_t(i)], 0};
    }
    if (ts[size_t(mid)] <= t && t < ts[size_t(mid) + 1]) {
      const int i = ts[size_t(mid)] > 999 ? (mid > 0 && earlier ? mid - 1 : mid) : 0;
      // The range starts at the chosen entry i but still ends at the entry after mid, so stepping
      // back widens it.
      return {at[size_t(i)], at[size_t(mid) + 1] - at[size_t(i)], 1000, ts[size_t(i)], ts[size_t(mid) + 1]};
    }
    if (ts[size_t(mid)] < t) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return r;
}

TEST(IndexLookup, AscendingTablesAnswerAsTheStepByStepSearch) {
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same tables on each
  // run, so a failure can be repeated.
  uint32_t x = 5;
  auto next = [&] { return x = x * 1103515245u + 12345u; };
  for (int table = 0; table < 20; ++table) {
    std::vector<uint32_t> ts, at;
    Bytes payload;
    // The first time lies between 0 and 2999, so tables can start on either side of the 999 ms
    // limit.
    uint32_t time = next() % 3000, offset = 72;
    // From 1 to 40 entries; a table with a single one has no earlier entry to step back to.
    const int n = 1 + int(next() % 40);
    for (int i = 0; i < n; ++i) {
      ts.push_back(time);
      at.push_back(offset);
      const Bytes item = PlainItem(time, offset);
      payload.insert(payload.end(), item.begin(), item.end());
      // A step of at least 1 keeps the times strictly ascending. Equal times would be dropped on
      // the way in, and the table would no longer match ts and at.
      time += 1 + next() % 2500;
      offset += 1 + next() % 5000;
    }
    CIndexManager m;
    Add(m, payload, 1000);
    for (int k = 0; k < 200; ++k) {
      // Times run from the first entry to well past the last. Earlier ones are left out because
      // the manager answers them from the first entry, where the oracle may find nothing.
      const uint32_t t = ts.front() + next() % (time - ts.front() + 3000);
      const bool jump = (k & 1) != 0;
      EXPECT_EQ(Look(m, t, jump), SearchStepByStep(ts, at, t, jump)) << "table " << table << " at " << t;
    }
  }
}
#endif

TEST(IndexLookup, AcrossFilesAndBeforeTheFirst) {
  CIndexManager m;
  // Added in the order 2000, 1000, 3000. The next-file times below come out right only if the
  // tables are kept by file id and not by arrival.
  Add(m, Cat({PlainItem(10000, 72), PlainItem(12000, 1072)}), 2000);
  Add(m, Cat({PlainItem(5000, 72), PlainItem(7000, 572)}), 1000);
  Add(m, Cat({PlainItem(20000, 72), PlainItem(22000, 872)}), 3000);
  EXPECT_EQ(m.GetNextFileTime(1000), 10000u);
  // The last file has no next one, which reads as 0.
  EXPECT_EQ(m.GetNextFileTime(3000), 0u);
  EXPECT_EQ(Look(m, 11000), (Range{72, 1000, 2000, 10000, 12000}));
  EXPECT_EQ(Look(m, 30000), (Range{872, 0, 3000, 22000, 0}));
  // Before the first table's first time: the first table at its first time.
  EXPECT_EQ(Look(m, 1000), (Range{72, 500, 1000, 5000, 7000}));
  // An empty manager leaves the outputs alone.
  CIndexManager empty;
  // Five different values, none of them 0, so a write to any output would be noticed.
  Range r{1, 2, 3, 4, 5};
#if defined(MC_INDEX_AUDIO)
  empty.GetOffset(10, r.offset, r.length, r.file_id, r.start, r.end);
#else
  empty.GetOffset(10, r.offset, r.length, r.file_id, r.start, r.end, false, false);
#endif
  EXPECT_EQ(r, (Range{1, 2, 3, 4, 5}));
}

// An out-of-order table (the audio index keeps any order) is answered
// without reading outside it.
TEST(IndexLookup, AnOutOfOrderTableStaysInside) {
  CIndexManager m;
  // Outside the audio variant the items at 3000 and 1000 are dropped on the way in, so the table
  // is out of order for audio alone.
  Add(m, Cat({PlainItem(100, 72), PlainItem(5000, 100), PlainItem(3000, 200), PlainItem(9000, 300),
              PlainItem(1000, 400)}),
      1000);
  // The answers are not compared; the lookups just have to return. 0 lies before all entries and
  // 20000 after them, the rest in between.
  for (uint32_t t : {0u, 150u, 2000u, 4000u, 6000u, 20000u}) Look(m, t);
}

// Plain key entry: flag, meeting key, site, conference, random length, random.
const Bytes kKeyEntry = Hex("01 11223344 00000007 00000009 0004 deadbeef");

// Collects trace lines for as long as it lives. The handler holds a pointer to this object, so the
// destructor has to take it out again before the object goes.
struct Traces {
  Traces() {
    util_set_trace_capture_for_testing([this](int, std::string_view line) {
      // Lines may arrive from another thread than the one that reads them, so both sides take the
      // mutex.
      std::lock_guard<std::mutex> l(mutex);
      text += std::string(line) + "\n";
    });
  }
  ~Traces() { util_set_trace_capture_for_testing(nullptr); }
  std::string Get() {
    std::lock_guard<std::mutex> l(mutex);
    return text;
  }
  std::mutex mutex;
  std::string text;
};

TEST(IndexKeys, APlainKeyEntryGivesTheKeyAndTracesNoKeyBytes) {
  Traces traces;
  CIndexManager m;
  tagEncrypt_key* key = nullptr;
  EXPECT_FALSE(m.GetEncryptKey(key));
  // A 14-byte entry, and one whose random length is above 512, give no key.
  Bytes short_entry(kKeyEntry.begin(), kKeyEntry.begin() + 14);
  // 0x0201 is 513, one more than the key can hold. The entry is then filled up to its full 15 +
  // 513 bytes, so that it is refused for its size and not for being cut.
  Bytes long_random = Hex("01 11223344 00000007 00000009 0201");
  long_random.resize(15 + 513, 0xAB);
  // A key entry has a 15-byte head, so the 14-byte one ends inside the random length.
  Add(m, Cat({EventItem(kKey, 0, short_entry), EventItem(kKey, 100, long_random), PlainItem(200, 72)}), 1000);
  EXPECT_FALSE(m.GetEncryptKey(key));
  // The good key comes with a second file, which shows that the manager looks past a table without
  // one.
  Add(m, Cat({EventItem(kKey, 300, kKeyEntry), PlainItem(400, 100)}), 2000);
  ASSERT_TRUE(m.GetEncryptKey(key));
  EXPECT_EQ(key->bEncryption, 1);
  EXPECT_EQ(key->dwMeetingKey, 0x11223344u);
  // Numbers inside an entry are big-endian, unlike the item header around them: 00000007 is 7.
  EXPECT_EQ(key->dwSiteID, 7u);
  EXPECT_EQ(key->dwConfID, 9u);
  EXPECT_EQ(key->dwRandomNumLen, 4);
  EXPECT_EQ(Bytes(key->byRandomNum, key->byRandomNum + 4), Hex("deadbeef"));
#if !defined(MC_INDEX_MSTREAM)
  EXPECT_EQ(key->byKeyVersion, 1);
#endif
  const std::string lines = traces.Get();
  // The meeting key is searched for in both spellings: 287454020 is 0x11223344 in decimal.
  EXPECT_EQ(lines.find("287454020"), std::string::npos);
  EXPECT_EQ(lines.find("11223344"), std::string::npos);
  EXPECT_EQ(lines.find("3735928559"), std::string::npos);  // the random number
#if defined(MC_INDEX_VIDEO)
  EXPECT_NE(lines.find("[UTIL] INFO: [QVXVideo]: CIndexTable::Append eventType = 18, bEncryption = 1, "
                       "dwMeetingKey = ***, dwSiteID = 7, dwConfID = 9, dwRandomNumLen = 4"),
            std::string::npos)
      << lines;
#elif defined(MC_INDEX_MSTREAM)
  EXPECT_NE(lines.find("[UTIL] INFO: [QVXMS]: CIndexTable::Append bEncryption = 1, dwMeetingKey = ***, dwSiteID = 7"),
            std::string::npos)
      << lines;
#endif
}

TEST(IndexKeys, TheIVFormSetsTheKeyVersion) {
  CIndexManager m;
  // Behind the two random bytes come the IV length, 0x10 or 16, and the IV itself. 16 is the most
  // the audio variant holds, so the same entry suits all three.
  const Bytes entry = Hex("01 00000001 00000002 00000003 0002 aabb 00000010 000102030405060708090a0b0c0d0e0f");
  Add(m, Cat({EventItem(kKeyIV, 0, entry), PlainItem(100, 72)}), 1000);
  tagEncrypt_key* key = nullptr;
  ASSERT_TRUE(m.GetEncryptKey(key));
  EXPECT_EQ(key->dwIVLen, 16u);
  // The last byte shows that the IV was copied to its end.
  EXPECT_EQ(key->byIV[15], 0x0f);
#if !defined(MC_INDEX_MSTREAM)
  EXPECT_EQ(key->byKeyVersion, 2);
#endif
  // An IV above the variant's capacity is refused and the key stays.
  Bytes big = Hex("01 00000009 00000002 00000003 0000 00000041");
  // 0x41 is 65, one above the largest capacity of 64 and so too long for audio as well. All 65
  // bytes are present, so the size alone is the reason for the refusal.
  big.resize(big.size() + 65, 1);
  Add(m, Cat({EventItem(kKeyIV, 200, big), PlainItem(300, 100)}), 1000);
  ASSERT_TRUE(m.GetEncryptKey(key));
  // Still the value of the first entry; the refused one carried 9.
  EXPECT_EQ(key->dwMeetingKey, 1u);
}

#if defined(MC_INDEX_VIDEO)
TEST(IndexUsers, AVideoUserEntryNeedsItsNameAndTrailer) {
  CMMPlayUserInfoMap users;
  CIndexManager m;
  // Source 0x65, node 2, a name length of 4, the name, then a four-byte trailer.
  const Bytes four = Hex("00000065 00000002 00000004 416e6e61 00000000");
  // The name length is 5, so 42 belongs to the name and three bytes are left for the trailer, one
  // too few.
  const Bytes five = Hex("00000066 00000003 00000005 416e6e61 42000000");
  // The same source as the first entry with another node and name, to see which of the two is
  // kept.
  const Bytes again = Hex("00000065 00000009 00000003 426f62 00000000");
  const Bytes payload = Cat({EventItem(0x13, 0, four), EventItem(0x13, 0, five), EventItem(0x13, 0, again),
                             PlainItem(100, 72)});
  // Called directly because Add passes no user map.
  m.Append(uint32_t(payload.size()), payload.data(), 1000, &users);
  ASSERT_EQ(users.users.size(), 1u);
  const PlayUserInfo& u = users.users.at(0x65);
  EXPECT_EQ(u.dwNodeID, 2u);  // the first entry for a source stays
  EXPECT_EQ(std::string(u.name.begin(), u.name.end()), "Anna");
  // User items are not index entries.
  EXPECT_EQ(Look(m, 150), (Range{72, 0, 1000, 100, 0}));
}
#endif

#if defined(MC_INDEX_AUDIO)
TEST(IndexUsers, AudioUsersAreFoundBySenderId) {
  CIndexManager m;
  const Bytes anna = Hex("00000011 00000022 0004 416e6e61");
  // The name length says 9 but three bytes follow, so the entry is dropped and its sender id 0x44
  // stays unknown.
  const Bytes cut = Hex("00000033 00000044 0009 426f62");
  Add(m, Cat({EventItem(0x14, 0, anna), EventItem(0x14, 0, cut), PlainItem(0, 72)}), 1000);
  uint32_t first = 0;
  std::string name;
  // The lookup goes by the second id, 0x22, and hands back the first, 0x11.
  ASSERT_TRUE(m.GetMeetingUserInfo(0x22, first, name));
  EXPECT_EQ(first, 0x11u);
  EXPECT_EQ(name, "Anna");
  EXPECT_FALSE(m.GetMeetingUserInfo(0x44, first, name));
}

TEST(IndexUsers, LookupsFromAnotherThreadWhileRecordsArrive) {
  CIndexManager m;
  // The reader's results are not checked, since each depends on how far the other thread has come.
  // The test is about both threads using the manager at once, which a thread checker can watch.
  std::thread reader([&] {
    for (int i = 0; i < 2000; ++i) {
      uint32_t first = 0;
      std::string name;
      m.GetMeetingUserInfo(0x22, first, name);
      Look(m, uint32_t(i));
    }
  });
  for (uint32_t f = 1; f <= 50; ++f) Add(m, Cat({EventItem(0x14, 0, Hex("00000011 00000022 0001 41")), PlainItem(f * 100, 72)}), f * 1000);
  // The reader uses m by reference, so it has to finish before m is destroyed.
  reader.join();
  EXPECT_EQ(m.GetTableCount(), 50u);
}
#endif

#if defined(MC_INDEX_AUDIO)
// A 44-byte WAV head: RIFF, "fmt " of 16 bytes (format 7, one channel,
// 8000 Hz, 8000 bytes/s, align 1, 8 bits), "data" of the given length.
Bytes WavHead(uint32_t data_length, uint16_t bits = 8) {
  Bytes head = Hex("52494646 00000000 57415645 666d7420 10000000 0700 0100 401f0000 401f0000 0100 0800 64617461 00000000");
  // Byte 34 is the bit depth in the format chunk and byte 40 the size of the data chunk. The RIFF
  // size stays 0, as the decoder does not read it.
  WriteWord(&head[34], bits);
  WriteDword(&head[40], data_length);
  return head;
}

// The stand-in trace bundle writes "level|module|text" lines.
class TelTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X characters, which is why it gets a modifiable
    // string. With a folder per test, Lines returns the traces of that test alone.
    std::string pattern = (std::filesystem::temp_directory_path() / "mcindex-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    setenv("KQUTIL_TRACE_FILE", (folder_ + "/traces.txt").c_str(), 1);
    ASSERT_TRUE(tndtra_rebind_for_testing(MC_FAKE_APP_DIR));
  }
  void TearDown() override {
    // SetUp is undone in reverse: the trace bundle is unbound before the folder with its file is
    // removed.
    tndtra_unbind_for_testing();
    unsetenv("KQUTIL_TRACE_FILE");
    std::filesystem::remove_all(folder_);
  }
  std::string Lines() const {
    std::ifstream in(folder_ + "/traces.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Two ten-second files (160-byte frames of 20 ms).
  void TwoFiles(CIndexManager& m) {
    // 80000 / 160 is 500 frames of 20 ms, ten seconds. The higher file id is decoded first, so the
    // tests also depend on the files being sorted.
    const Bytes head = WavHead(80000);
    ASSERT_TRUE(m.DecodeWAVFile(uint32_t(head.size()), head.data(), 2000));
    ASSERT_TRUE(m.DecodeWAVFile(uint32_t(head.size()), head.data(), 1000));
  }
  std::string folder_;
};

TEST_F(TelTable, TheWavHeadGivesTheFrameAndTheDataOffset) {
  CIndexManager m;
  const Bytes head = WavHead(80000);
  ASSERT_EQ(head.size(), 44u);
  ASSERT_TRUE(m.DecodeWAVFile(uint32_t(head.size()), head.data(), 1000));
  uint32_t bytes = 0, ms = 0;
  uint16_t tag = 0;
  ASSERT_TRUE(m.GetWAVInfo(bytes, ms, tag));
  // 1 channel x 8000 Hz x 8 bits / 8000 is 8 bytes per millisecond, and format 7 has 20 ms frames.
  EXPECT_EQ(bytes, 160u);
  EXPECT_EQ(ms, 20u);
  EXPECT_EQ(tag, 7);
  const TelSessionFileInfo* f = m.GetTelSessionFileInfo();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(f->chunkId, 4), "fmt ");
  // The data chunk starts at byte 36 and its head takes 8.
  EXPECT_EQ(f->dataOffset, 44);
  EXPECT_EQ(f->dataLength, 80000u);
  // -1 tells the two getters apart: the count leaves n as it is when refused, while GetTelSession
  // sets it to 0.
  int n = -1;
  EXPECT_FALSE(m.GetTelSessionFileInfoCount(n));  // not created yet
  EXPECT_EQ(m.GetTelSession(n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST_F(TelTable, BadHeadsAreRefusedWithoutACrash) {
  CIndexManager m;
  // 35 is the largest length that is refused as too small.
  const Bytes small(35, 0);
  EXPECT_FALSE(m.DecodeWAVFile(uint32_t(small.size()), small.data(), 1000));
  EXPECT_NE(Lines().find("2|qvxvoip|the Tel Index is too small for decode"), std::string::npos);
  // A zero bit depth (frame size 0).
  const Bytes zero = WavHead(1000, 0);
  EXPECT_FALSE(m.DecodeWAVFile(uint32_t(zero.size()), zero.data(), 1000));
  // A chunk size that would wrap the walk.
  Bytes wrap = WavHead(1000);
  // This is the format chunk's size field. 12 + 8 + 0xFFFFFFF0 is 4294967300, past the buffer in
  // 64 bits; in 32 bits it would be 4, and the walk would go on inside the buffer.
  WriteDword(&wrap[16], 0xFFFFFFF0u);
  EXPECT_FALSE(m.DecodeWAVFile(uint32_t(wrap.size()), wrap.data(), 1000));
  // No data chunk before the end.
  Bytes no_data = WavHead(1000);
  // With its name overwritten, the data chunk is stepped over as an unknown one, and the walk ends
  // without a record.
  std::memcpy(&no_data[36], "junk", 4);
  EXPECT_FALSE(m.DecodeWAVFile(uint32_t(no_data.size()), no_data.data(), 1000));
  EXPECT_EQ(m.GetTelSessionFileInfo(), nullptr);
  int sessions = 1;
  SessionInfo s{0, 1000};
  // None of the refused files left a record, so there is nothing to pair with the session.
  EXPECT_FALSE(m.CreateTelFileInfo(sessions, &s, 1000));
  // The table holds ten files.
  const Bytes head = WavHead(800);
  for (uint32_t i = 1; i <= 10; ++i) ASSERT_TRUE(m.DecodeWAVFile(uint32_t(head.size()), head.data(), i * 1000));
  EXPECT_FALSE(m.DecodeWAVFile(uint32_t(head.size()), head.data(), 11000));
}

TEST_F(TelTable, AShortSessionIsDroppedBeforeTheFilesArePaired) {
  CIndexManager m;
  TwoFiles(m);
  // Out of order on purpose. Three sessions stand against two files, so the 800 ms one from 12000
  // to 12800 is removed.
  SessionInfo sessions[3] = {{20000, 30000}, {12000, 12800}, {0, 10000}};
  int count = 3;
  ASSERT_TRUE(m.CreateTelFileInfo(count, sessions, 40000));
  // The caller's count is updated along with its array.
  EXPECT_EQ(count, 2);
  int n = 0;
  const TelSessionFileInfo* f = m.GetTelSession(n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(f[0].fileId, 1000u);
  EXPECT_EQ(f[0].startTime, 0u);
  EXPECT_EQ(f[0].endTime, 10000u);
  EXPECT_EQ(f[1].fileId, 2000u);
  EXPECT_EQ(f[1].startTime, 20000u);
  EXPECT_EQ(f[1].endTime, 30000u);
  EXPECT_EQ(m.GetTelSessionOffset(2000), 44);
  EXPECT_EQ(m.GetTelSessionOffset(5000), 0);
  // The first file ends at 10000 and the second starts at 20000, so there is no overlap to trace.
  EXPECT_EQ(Lines().find("problem file"), std::string::npos);

  // Across both files the start is 44 + 250 x 160 = 40044, and the last file gives 251 frames,
  // 40160 bytes. In the gap case the end is first drawn back to 10000: 1000 / 20 + 1 = 51 frames,
  // 8160 bytes, ending at 9000 + 1020 - 1 = 10019.
  struct Case {
    uint32_t start, end;
    bool ok;
    uint32_t real_start, real_end, first_id, first_offset, first_length, last_id, last_offset, last_length;
  } cases[] = {
      // Inside the first file: 101 frames from byte 44 + 50 x 160.
      {1000, 3000, true, 1000, 3019, 1000, 8044, 16160, 1000, 0, 0},
      // Across both files.
      {5000, 25000, true, 5000, 25019, 1000, 40044, 39956, 2000, 44, 40160},
      // Ending in the gap after the first file: up to that file's end, in whole frames.
      {9000, 15000, true, 9000, 10019, 1000, 72044, 8160, 1000, 0, 0},
      {3000, 3000, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {31000, 32000, false, 31000, 32000, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Zeros to begin with: a range inside one file leaves last_offset and last_length unwritten,
    // which is why such rows expect 0 there.
    uint32_t rs = 0, re = 0, fid = 0, fo = 0, fl = 0, lid = 0, lo = 0, ll = 0;
    EXPECT_EQ(m.GetTelOffset(c.start, c.end, rs, re, fid, fo, fl, lid, lo, ll), c.ok) << c.start;
    // For a refused request just the return value counts; the other numbers in its row are not
    // compared.
    if (!c.ok) continue;
    EXPECT_EQ(rs, c.real_start) << c.start;
    EXPECT_EQ(re, c.real_end) << c.start;
    EXPECT_EQ(fid, c.first_id) << c.start;
    EXPECT_EQ(fo, c.first_offset) << c.start;
    EXPECT_EQ(fl, c.first_length) << c.start;
    EXPECT_EQ(lid, c.last_id) << c.start;
    EXPECT_EQ(lo, c.last_offset) << c.start;
    EXPECT_EQ(ll, c.last_length) << c.start;
  }
}

TEST_F(TelTable, OverlappingFilesAreCutWithOneLine) {
  CIndexManager m;
  TwoFiles(m);
  // The first session ends at 5000, yet its file holds ten seconds of data and so runs to 10000,
  // past the next start at 6000.
  SessionInfo sessions[2] = {{0, 5000}, {6000, 20000}};
  int count = 2;
  ASSERT_TRUE(m.CreateTelFileInfo(count, sessions, 40000));
  int n = 0;
  const TelSessionFileInfo* f = m.GetTelSession(n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(f[0].endTime, 5999u);
  // 5999 ms x 160 / 20 = 47992 bytes.
  EXPECT_EQ(f[0].dataLength, 47992u);
  EXPECT_EQ(f[1].startTime, 6000u);
  // 6000 plus ten seconds of data; the session's own end of 20000 is not used.
  EXPECT_EQ(f[1].endTime, 16000u);
  const std::string lines = Lines();
  // The line shows the first file as it was before the cut, with its end at 10000 and all 80000
  // bytes.
  const std::string line = "2|qvxvoip|telephone WAV[0] problem file startTime 0, endTime 10000, fileID 1000, WaveLength 80000\n";
  EXPECT_NE(lines.find(line), std::string::npos) << lines;
  EXPECT_EQ(lines.find("problem file", lines.find(line) + line.size()), std::string::npos);
  // Created once: a second call changes nothing.
  SessionInfo other{0, 100};
  int one = 1;
  // The table is already created, so the call succeeds without looking at the 100 ms session or
  // the end time.
  EXPECT_TRUE(m.CreateTelFileInfo(one, &other, 1));
  EXPECT_EQ(m.GetTelSession(n)[0].endTime, 5999u);
}
#endif

#if defined(MC_INDEX_MSTREAM)
TEST(IndexMediaStream, PayloadTypesAndPictureSizes) {
  CIndexManager m;
  // A size entry has 14 bytes: session, source, content, width and height, big-endian. 0500 and
  // 02d0 are 1280 and 720.
  const Bytes payload = Cat({EventItem(0x13, 0, Hex("6f 70 71 72")),
                             EventItem(0x14, 0, Hex("00000001 00000abc 0002 0280 01e0")),
                             EventItem(0x14, 0, Hex("00000001 00000abc 0002 0500 02d0")),
                             EventItem(0x14, 0, Hex("00000001 00000def 0002 0140")),  // 12 bytes: too short
                             PlainItem(100, 72)});
  Add(m, payload, 1000);
  tagMSPayloadInfo types;
  ASSERT_TRUE(m.GetPayloadInfo(types));
  EXPECT_EQ(types.byAudioDataPayloadType, 0x6f);
  EXPECT_EQ(types.byVideoFecPayloadType, 0x72);
  CMSVideoSizeMap sizes;
  ASSERT_TRUE(m.GetMediaInfo(1000, sizes));
  // The two entries for source 0xabc share one place in the map, and the one for 0xdef, which
  // lacks its height, adds none.
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes.at(0xabc).wWidth, 1280);  // the later entry replaces the earlier
  EXPECT_EQ(sizes.at(0xabc).wHeight, 720);
  // Sizes are kept per file, so an id without a table has none to give.
  EXPECT_FALSE(m.GetMediaInfo(2000, sizes));
}
#endif

}  // namespace

/*
 * Checks the byte layout of one index entry from both sides against a single hand-written entry.
 * SplitAsIndexEntries walks a payload and hands out bodies without their length word, Parse reads
 * one such body, and Write puts the length word back. The id helpers read and build the list held
 * in an entry's data. Damaged input is made by changing or cutting that same entry.
 */
#include "mediachannels/appshare/as_index_entry.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// One cache entry: type 23 at offset 256, time 5000, two skipped bytes,
// own id 7 depending on cache 9.
const Bytes kCacheEntry = {
    0x32, 0x00, 0x00, 0x00,  // entry length 50
    0x00, 0x01, 0x00, 0x00,  // offset
    0x00, 0x00,              // not used
    0x88, 0x13, 0x00, 0x00,  // time
    0x00, 0x00, 0x00, 0x00,  // not used
    0x17, 0x00, 0x00, 0x00,  // type
    0x02, 0x00, 0x00, 0x00, 0xAA, 0xBB,  // skipped
    0x05, 0x00, 0x00, 0x00,  // value
    0x00, 0x00, 0x00, 0x00,  // not used
    0x0A, 0x00, 0x00, 0x00,  // data length
    0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x09, 0x00, 0x00, 0x00,
};

TEST(AsIndexEntry, ReadsAndWritesTheHandWrittenEntry) {
  AsIndexEntry e;
  ASSERT_TRUE(e.Parse(std::span<const uint8_t>(kCacheEntry).subspan(4)));
  EXPECT_EQ(e.offset, 256u);
  EXPECT_EQ(e.time, 5000u);
  EXPECT_EQ(e.type, 23u);
  EXPECT_EQ(e.value, 5u);
  EXPECT_EQ(e.skipped, (Bytes{0xAA, 0xBB}));
  uint32_t id = 0;
  std::vector<uint32_t> ids;
  ASSERT_TRUE(ParseASPDataIds(e.data, &id, &ids));
  EXPECT_EQ(id, 7u);
  EXPECT_EQ(ids, (std::vector<uint32_t>{9}));
  // The skipped bytes must survive parsing, or the length word 50 and the bytes after them would
  // differ.
  EXPECT_EQ(e.Write(), kCacheEntry);
}

TEST(AsIndexEntry, RefusesEntriesThatDoNotFit) {
  const Bytes body(kCacheEntry.begin() + 4, kCacheEntry.end());
  auto with = [&](size_t at, uint8_t v) {
    Bytes b = body;
    b[at] = v;
    return b;
  };
  // Offsets count from the body, without the length word: skip length at 18, data length at 32.
  // The fixed part takes 34 bytes, so a 46-byte body leaves 12 to share between skip and data. A
  // skip of 12 uses them all, and the data length is then read from the last four bytes, which
  // hold 9 with nothing left to cover it.
  const struct {
    const char* name;
    Bytes body;
  } cases[] = {
      {"shorter than the fixed part", Bytes(body.begin(), body.begin() + 33)},
      {"empty", {}},
      {"skip past the end", with(18, 15)},
      {"skip of all the room, data still named", with(18, 12)},
      {"data past the end", with(32, 11)},
      {"huge skip", with(21, 0xFF)},
  };
  for (const auto& c : cases) {
    AsIndexEntry e;
    // A refused body must leave the earlier value in place.
    e.value = 99;
    EXPECT_FALSE(e.Parse(c.body)) << c.name;
    EXPECT_EQ(e.value, 99u) << c.name;
  }
}

TEST(AsIndexEntry, SplitStopsAtTheEndMarkAndAtBadLengths) {
  Bytes payload = kCacheEntry;
  payload.insert(payload.end(), kCacheEntry.begin(), kCacheEntry.end());
  // The length counts its own four bytes, so 4 ends the list and the 0x32 after it is never read.
  const struct {
    const char* name;
    Bytes tail;
    size_t bodies;
  } cases[] = {
      {"end mark", {4, 0, 0, 0, 0x32, 0, 0, 0}, 2},
      {"no mark", {}, 2},
      {"length below 4", {3, 0, 0, 0}, 2},
      {"length past the payload", {0x40, 0, 0, 0, 1, 2}, 2},
      {"three bytes left", {1, 2, 3}, 2},
  };
  for (const auto& c : cases) {
    Bytes p = payload;
    p.insert(p.end(), c.tail.begin(), c.tail.end());
    size_t seen = 0;
    EXPECT_EQ(SplitAsIndexEntries(p, [&](std::span<const uint8_t> b) {
                EXPECT_EQ(b.size(), 46u);
                ++seen;
              }),
              c.bodies)
        << c.name;
    EXPECT_EQ(seen, c.bodies) << c.name;
  }
}

TEST(AsIndexEntry, IdListsRefuseShortData) {
  std::vector<uint32_t> ids{1};
  EXPECT_FALSE(ParseASPKeyFrameIds(Bytes{2, 0, 1, 0, 0, 0}, &ids));
  EXPECT_EQ(ids, (std::vector<uint32_t>{1}));
  // The count 2 needs ten bytes in all. Success replaces the old list, since appending would give
  // 1, 1, 2.
  ASSERT_TRUE(ParseASPKeyFrameIds(Bytes{2, 0, 1, 0, 0, 0, 2, 0, 0, 0}, &ids));
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2}));
  uint32_t id = 0;
  EXPECT_FALSE(ParseASPDataIds(Bytes{1, 0, 0}, &id, &ids));
  EXPECT_EQ(WriteASPDataIds(3, {4}), (Bytes{3, 0, 0, 0, 1, 0, 4, 0, 0, 0}));
}

}  // namespace

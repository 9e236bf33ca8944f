/*
 * Runs the repeater on small recordings built in memory and checks record times, carried times and
 * untouched bytes, then a round trip through Serialize and Parse. A second test feeds it requests
 * it must refuse. RawBytes and Carried write and read the same little-endian time field.
 */
#include "tools/qvxrepeat/repeat_recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A raw record (1004) as the reader takes it: 20 fixed bytes, its play
// time at 10-13 and the length of the rest at 16-19, then the rest.
std::vector<uint8_t> RawBytes(uint32_t carried, std::vector<uint8_t> rest) {
  // The filler 0xAB is not zero, so fixed bytes that are left unset don't pass for a zero time or
  // length.
  std::vector<uint8_t> b(20 + rest.size(), 0xAB);
  const auto put = [&b](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  put(10, carried);
  put(16, uint32_t(rest.size()));
  for (size_t i = 0; i < rest.size(); ++i) b[20 + i] = rest[i];
  return b;
}

uint32_t Carried(const qvxpfw::RecordedRecord& r) {
  return uint32_t{r.bytes[10]} | uint32_t{r.bytes[11]} << 8 | uint32_t{r.bytes[12]} << 16 |
         uint32_t{r.bytes[13]} << 24;
}

TEST(RepeatRecording, EachCopyComesALengthLaterAndCarriesItsOwnTime) {
  qvxpfw::Recording rec;
  qvxpfw::RecordedChannel& a = rec.AddChannel(1, "qvxchat");
  a.records.push_back({100, 0, 1001, {1, 2, 3}});
  a.records.push_back({2500, 0, 1004, RawBytes(2500, {7, 8})});
  // A raw record whose own time is not its header's keeps its bytes.
  a.records.push_back({2600, 0, 1004, RawBytes(40, {9})});
  rec.AddChannel(2, "qvxnote").records.push_back({2800, 0, 1001, {4}});
  rec.AddDataFile(5, {1, 2});
  std::string error;
  // The last record at 2800 ms: copies every 3000 ms.
  ASSERT_TRUE(qvxrepeat::RepeatRecording(rec, 3, &error)) << error;
  // Channel 1 ends at 2600, but the step is taken from channel 2's 2800, so both channels shift by
  // 3000 and stay in step.
  const std::vector<uint32_t> times_a = {100, 2500, 2600, 3100, 5500, 5600, 6100, 8500, 8600};
  ASSERT_EQ(rec.FindChannel(1)->records.size(), times_a.size());
  for (size_t i = 0; i < times_a.size(); ++i) EXPECT_EQ(rec.FindChannel(1)->records[i].time, times_a[i]) << i;
  const auto& ra = rec.FindChannel(1)->records;
  EXPECT_EQ(Carried(ra[1]), 2500u);
  EXPECT_EQ(Carried(ra[4]), 5500u);
  EXPECT_EQ(Carried(ra[7]), 8500u);
  // The header of this record has moved to 5600 while its bytes still say 40.
  EXPECT_EQ(Carried(ra[5]), 40u);
  EXPECT_EQ(Carried(ra[8]), 40u);
  EXPECT_EQ(ra[6].bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ra[7].bytes.back(), 8);
  const auto& rb = rec.FindChannel(2)->records;
  ASSERT_EQ(rb.size(), 3u);
  // The third copy is shifted by 2 x 3000, so 2800 becomes 8800.
  EXPECT_EQ(rb[2].time, 8800u);
  EXPECT_EQ(rec.data_files().size(), 1u);
  // What the reader takes back.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(rec.Serialize(bytes, &error)) << error;
  qvxpfw::Recording back;
  ASSERT_TRUE(back.Parse(bytes, &error)) << error;
  EXPECT_EQ(back.LastRecordTime(), 8800u);
}

TEST(RepeatRecording, NoCopyOrCopiesPastTheLastPlayTimeAreRefusedAndLeaveItAsItWas) {
  // The second case has a length of 2000001000; three of them make 6000003000, more than 32 bits
  // hold.
  for (const auto& [last, count] : std::vector<std::pair<uint32_t, uint32_t>>{{1000, 0}, {2000000000u, 3}}) {
    qvxpfw::Recording rec;
    rec.AddChannel(1, "qvxchat").records.push_back({last, 0, 1001, {1}});
    std::string error;
    EXPECT_FALSE(qvxrepeat::RepeatRecording(rec, count, &error)) << last << " x" << count;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(rec.FindChannel(1)->records.size(), 1u);
  }
}

}  // namespace

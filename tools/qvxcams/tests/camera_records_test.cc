// The cameras' script lines, read by the recording tool, give the video
// channel's records byte for byte as written here by hand from their
// layouts.
#include "tools/qvxcams/camera_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/qvxrec/rec_script.h"
#include "tools/qvxrec/record_builders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Ann's user item: head little-endian, entry big-endian.
const Bytes kAnnItem = {
    0x2A, 0x00, 0x00, 0x00,  // item length 42
    0x48, 0x00, 0x00, 0x00,  // data offset 72
    0x00, 0x00,              // flag
    0x00, 0x00, 0x00, 0x00,  // time 0
    0x1C, 0x00, 0x00, 0x00,  // payload size 42 - 14
    0x43,                    // version 0x40, user event 3
    0x13, 0x00, 0x00, 0x00,  // block length 19
    0x00, 0x00, 0x1E, 0x61,  // source 0x1E61
    0x00, 0x00, 0x10, 0x00,  // node 4096
    0x00, 0x00, 0x00, 0x03,  // name length
    'A',  'n',  'n',         // name
    0x00, 0x00, 0x00, 0x00,  // trailer
};

// A plain entry: time 5000 at offset 0x1234.
const Bytes kEntry = {
    0x17, 0x00, 0x00, 0x00,  // item length 23
    0x34, 0x12, 0x00, 0x00,  // data offset
    0x00, 0x00,              // flag
    0x88, 0x13, 0x00, 0x00,  // time 5000
    0x09, 0x00, 0x00, 0x00,  // payload size 23 - 14
    0x40,                    // version 0x40, a plain entry
    0x00, 0x00, 0x00, 0x00,  // no block
};

TEST(CameraRecordsTest, TheItemsHaveTheirLayouts) {
  EXPECT_EQ(qvxcams::VideoUserItem({0x1E61, 4096, "Ann"}), kAnnItem);
  EXPECT_EQ(qvxcams::VideoIndexEntry(5000, 0x1234), kEntry);
}

TEST(CameraRecordsTest, TheLinesGiveTheChannelsRecordsByteForByte) {
  const Bytes packet = {0x90, 0xE0, 0x00, 0x07, 0x00, 0x01, 0x5F, 0x90, 0x00, 0x00, 0x1E, 0x61, 0x65, 0x88};
  const std::string script =
      qvxcams::VideoChannelLines({{0x1E61, 4096, "Ann"}}) + qvxcams::VideoPacketLine(5066, packet);
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  const qvxpfw::RecordedChannel* channel = recording.FindChannel(21);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->bundle, "qvxvideo");
  ASSERT_EQ(channel->records.size(), 2u);

  // The index record: u16 version 1, u32 size (the record's length - 2),
  // u32 session 21, u32 file 0 (no data file), u8 end, u32 payload length,
  // the items.
  Bytes index = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                 0x41, 0x00, 0x00, 0x00};  // 42 + 23 item bytes
  index.insert(index.end(), kAnnItem.begin(), kAnnItem.end());
  const Bytes first_entry = {0x17, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00};
  index.insert(index.end(), first_entry.begin(), first_entry.end());
  const uint32_t index_size = uint32_t(index.size() - 2);
  for (int i = 0; i < 4; ++i) index[2 + i] = uint8_t(index_size >> (8 * i));
  EXPECT_EQ(channel->records[0].time, 0u);
  EXPECT_EQ(channel->records[0].kind, 1001u);
  EXPECT_EQ(channel->records[0].bytes, index);

  // The media record: u16 version 1, u32 size 32, u32 lead 0, u32 time stamp
  // (the line's time, 5066), u16 flags 0x40, u32 length 14, the packet.
  Bytes raw = {0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xCA, 0x13, 0x00, 0x00,
               0x40, 0x00, 0x0E, 0x00, 0x00, 0x00};
  raw.insert(raw.end(), packet.begin(), packet.end());
  EXPECT_EQ(channel->records[1].time, 5066u);
  EXPECT_EQ(channel->records[1].sub_code, 2003u);
  EXPECT_EQ(channel->records[1].kind, 1004u);
  EXPECT_EQ(channel->records[1].bytes, raw);
}

// Each key frame's entry follows the one at time 0 in the index record.
TEST(CameraRecordsTest, TheIndexListsEachKeyFrameAfterTheEntryAtTimeZero) {
  const uint32_t keys[] = {5000, 0x01020304};
  const std::string script = qvxcams::VideoChannelLines({{0x1E61, 4096, "Ann"}}, keys);
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  const qvxpfw::RecordedChannel* channel = recording.FindChannel(21);
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(channel->records.size(), 1u);
  const Bytes& index = channel->records[0].bytes;
  const Bytes tail = {
      0x17, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // time 0
      0x09, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00,                                //
      0x17, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88, 0x13, 0x00, 0x00,  // time 5000
      0x09, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00,                                //
      0x17, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01,  // time 0x01020304
      0x09, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00,
  };
  ASSERT_GE(index.size(), tail.size() + kAnnItem.size());
  EXPECT_EQ(Bytes(index.end() - ptrdiff_t(tail.size() + kAnnItem.size()), index.end() - ptrdiff_t(tail.size())),
            kAnnItem);
  EXPECT_EQ(Bytes(index.end() - ptrdiff_t(tail.size()), index.end()), tail);
}

// A key picture opens with its sequence parameters or an IDR slice, whole
// or as a fragment's first part, behind the RTP header's sources and
// extension; a later part, another unit or FEC does not.
TEST(CameraRecordsTest, AKeyPictureIsOpenedByItsParameterSetOrIdrSlice) {
  const struct {
    const char* what;
    Bytes rtp;
    bool opens;
  } cases[] = {
      {"SPS", {0x80, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0x56, 0x01, 0x67, 0x42}, true},
      {"IDR", {0x80, 0xE2, 0, 1, 0, 0, 0, 0, 0, 0, 0x56, 0x01, 0x65, 0x88}, true},
      {"FU-A IDR start", {0x80, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0x56, 0x01, 0x7C, 0x85, 0x88}, true},
      {"FU-A IDR later part", {0x80, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0x56, 0x01, 0x7C, 0x05, 0x88}, false},
      {"FU-A P slice start", {0x80, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0x56, 0x01, 0x7C, 0x81, 0x9A}, false},
      {"P slice", {0x80, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0x56, 0x01, 0x41, 0x9A}, false},
      {"PPS", {0x80, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0x56, 0x01, 0x68, 0xCE}, false},
      {"FEC", {0x80, 0x6F, 0, 1, 0, 0, 0, 0, 0, 0, 0x56, 0x01, 0x67, 0x42}, false},
      {"SPS after a source and an extension of one word",
       {0x91, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0x56, 0x01, 0, 0, 0, 9, 0xBE, 0xDE, 0, 1, 0x65, 0, 0, 0, 0x67, 0x42},
       true},
      {"an extension that runs past the packet", {0x90, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0x56, 0x01, 0xBE, 0xDE, 0, 4, 0x67},
       false},
      {"no payload", {0x80, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0x56, 0x01}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(qvxcams::OpensKeyPicture(c.rtp), c.opens) << c.what;
}

}  // namespace

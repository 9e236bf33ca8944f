// The reader on a stream made by another hand: OpenH264's encoder.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "outside/cadexdec/svc_slice_header.h"
#include "outside/cadexdec/tests/openh264_test_encoder.h"

namespace {

// The units of one coded picture, each without its start code.
std::vector<std::vector<uint8_t>> Units(const SFrameBSInfo& info) {
  std::vector<std::vector<uint8_t>> units;
  for (int l = 0; l < info.iLayerNum; ++l) {
    const SLayerBSInfo& layer = info.sLayerInfo[l];
    // A layer's units lie back to back in one buffer, and each length counts the start code, so p
    // moves on by the whole length.
    const unsigned char* p = layer.pBsBuf;
    for (int n = 0; n < layer.iNalCount; ++n) {
      const int length = layer.pNalLengthInByte[n];
      // Counts the zeros before the 01: for 00 00 00 01 skip is 3, and the unit's header byte is
      // at p + 4.
      int skip = 0;
      while (skip < length && p[skip] == 0) ++skip;
      units.emplace_back(p + skip + 1, p + length);  // past the 00..01
      p += length;
    }
  }
  return units;
}

TEST(SvcHeaderReaderTest, FrameNumbersOfAnEncodedStream) {
  cadex_testing::TestEncoder encoder(64, 48, 200000, 15);
  ASSERT_TRUE(encoder.ok());
  std::vector<uint8_t> frame(64 * 48 * 3 / 2, 128);

  // One reader serves all the pictures, since a slice is refused unless the parameter sets it
  // names were read before.
  cadex::SvcHeaderReader reader;
  std::vector<uint32_t> frameNums;
  std::vector<bool> idrs;
  for (int i = 0; i < 4; ++i) {
    // A moving bar, so every picture is coded.
    for (int y = 0; y < 48; ++y) frame[y * 64 + (i * 8) % 64] = static_cast<uint8_t>(40 * i);
    SFrameBSInfo info;
    ASSERT_TRUE(encoder.Encode(frame, i * 66, info, i == 3));
    bool sliceSeen = false;
    for (const auto& unit : Units(info)) {
      cadex::SvcSliceHeader slice;
      // ReadNal comes first in the test so that units after the first slice still reach the
      // reader. Parameter sets return false but are kept.
      if (!reader.ReadNal(unit, slice) || sliceSeen) continue;
      sliceSeen = true;
      frameNums.push_back(slice.frame_num);
      idrs.push_back(slice.idr);
    }
    ASSERT_TRUE(sliceSeen) << "picture " << i;
  }
  // The IDR forced at i == 3 starts frame_num again at 0.
  EXPECT_EQ(frameNums, (std::vector<uint32_t>{0, 1, 2, 0}));
  EXPECT_EQ(idrs, (std::vector<bool>{true, false, false, true}));
}

}  // namespace

/*
 * Checks CEncodedFrame, which gathers the units of one frame under their sequence numbers and
 * hands them out as one byte stream. Cache copies a unit into a sample from the channel's pool;
 * PopFrame, or the frame's destructor, gives the samples back. The channel is a fixture member and
 * so outlives the frames made inside the tests, which need its pool to the end. The length passed
 * to PopFrame is the room on entry and the octets written on return, so it has to be set again
 * before each call.
 */
#include "video/SvcClientEngine/svc_encoded_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/SvcClientEngine/vlx_engine_imp.h"
#include "video/common/vlx_sample.h"

using qvx_testing::Hex;

namespace {

class EncodedFrameTest : public vlx_test::ManualTime {
 protected:
  bool Has(const std::string& text) {
    for (auto& [level, line] : trace_.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  vlx_test::TraceLines trace_;
  // 0x1234 is the source id that the trace prints in decimal as 4660.
  CVlxVideoListenChannel channel_{nullptr, 0x1234, nullptr, nullptr};
};

// A unit: the start code, then a NAL header octet and a marker.
std::vector<unsigned char> Unit(unsigned char marker, size_t length = 6) {
  // The start code and header are already five octets, so a smaller length still gives five. The
  // marker tells the units apart in the joined output.
  std::vector<unsigned char> u = Hex("00 00 00 01 65");
  while (u.size() < length) u.push_back(marker);
  return u;
}

TEST_F(EncodedFrameTest, UnitsPopInSequenceOrderAsOneByteStream) {
  CEncodedFrame frame(&channel_, 3000, 5);
  auto u7 = Unit(0x07), u5 = Unit(0x05), u6 = Unit(0x06);
  frame.Cache(u7.data(), u7.size(), 7);
  frame.Cache(u5.data(), u5.size(), 5);
  frame.Cache(u6.data(), u6.size(), 6);
  // Three units of six octets, start codes included.
  EXPECT_EQ(frame.TotalLength(), 18);
  std::vector<unsigned char> out(64);
  unsigned long length = out.size();
  ASSERT_EQ(frame.PopFrame(out.data(), length), 0);
  ASSERT_EQ(length, 18u);
  out.resize(length);
  EXPECT_EQ(out, Hex("00 00 00 01 65 05 | 00 00 00 01 65 06 | 00 00 00 01 65 07"));
  EXPECT_EQ(frame.LayerCount(), 0u);
  // The samples went back to the channel's pool.
  EXPECT_EQ(channel_.GetLayerSamplePool()->GetFreeCount(), 3);
}

TEST_F(EncodedFrameTest, SequenceNumbersCompareAcrossTheWrap) {
  CEncodedFrame frame(&channel_, 3000, 65535);
  auto a = Unit(0xA0), b = Unit(0xB0), c = Unit(0xC0);
  // Arrival order is 0, 65535, 1. Output has to begin with 65535, which a plain integer comparison
  // would put last.
  frame.Cache(b.data(), b.size(), 0);
  frame.Cache(a.data(), a.size(), 65535);
  frame.Cache(c.data(), c.size(), 1);
  std::vector<unsigned char> out(64);
  unsigned long length = out.size();
  ASSERT_EQ(frame.PopFrame(out.data(), length), 0);
  out.resize(length);
  EXPECT_EQ(out, Hex("00 00 00 01 65 A0 | 00 00 00 01 65 B0 | 00 00 00 01 65 C0"));
}

TEST_F(EncodedFrameTest, EqualSequenceNumbersKeepTheirArrivalOrder) {
  CEncodedFrame frame(&channel_, 3000, 9);
  auto a = Unit(0xA0), b = Unit(0xB0);
  frame.Cache(a.data(), a.size(), 9);
  // A unit with an equal number goes behind the one already held; neither is dropped as a
  // duplicate.
  frame.Cache(b.data(), b.size(), 9);
  std::vector<unsigned char> out(64);
  unsigned long length = out.size();
  ASSERT_EQ(frame.PopFrame(out.data(), length), 0);
  out.resize(length);
  EXPECT_EQ(out, Hex("00 00 00 01 65 A0 | 00 00 00 01 65 B0"));
}

TEST_F(EncodedFrameTest, TooLittleRoomKeepsTheUnitThatDidNotFit) {
  CEncodedFrame frame(&channel_, 3000, 1);
  auto six = Unit(0x11, 6), eight = Unit(0x22, 8);
  frame.Cache(six.data(), six.size(), 1);
  frame.Cache(eight.data(), eight.size(), 2);
  std::vector<unsigned char> out(10);
  unsigned long length = out.size();
  // The first unit takes 6 of the 10 octets, and 6 + 8 = 14 does not fit. The failure is not a
  // rollback: the first unit has already left the frame, and just the second can be fetched by a
  // later call with more room.
  EXPECT_EQ(frame.PopFrame(out.data(), length), static_cast<int>(0x80000002u));
  EXPECT_TRUE(Has("Assert failed: (((SrcLen+dwOutLen) <= dwLen))"));
  EXPECT_EQ(frame.LayerCount(), 1u);
  std::vector<unsigned char> more(8);
  length = more.size();
  ASSERT_EQ(frame.PopFrame(more.data(), length), 0);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(more, eight);
}

TEST_F(EncodedFrameTest, PopFrameResults) {
  CEncodedFrame frame(&channel_, 3000, 1);
  std::vector<unsigned char> out(16);
  unsigned long length = out.size();
  EXPECT_EQ(frame.PopFrame(out.data(), length), static_cast<int>(0x80000001u));
  // The length is cleared on this failure, so it cannot be mistaken for octets written.
  EXPECT_EQ(length, 0u);
  EXPECT_TRUE(Has("CEncodedFrame::PopFrame, no frame to pop yet, source id=4660,this="));
  length = 0;
  // The frame is still empty, yet the result differs from the one above: having no room is tested
  // before having no units.
  EXPECT_EQ(frame.PopFrame(out.data(), length), 10001);
  length = out.size();
  EXPECT_EQ(frame.PopFrame(nullptr, length), static_cast<int>(0x80000006u));
  CEncodedFrame orphan(nullptr, 3000, 1);
  EXPECT_EQ(orphan.PopFrame(out.data(), length), static_cast<int>(0x80000006u));
  EXPECT_TRUE(Has("Assert failed: (m_pOwner)"));
}

TEST_F(EncodedFrameTest, CacheRefusesAStartCodeAloneAndMissingData) {
  CEncodedFrame frame(&channel_, 3000, 1);
  auto four = Hex("00 00 00 01");
  frame.Cache(four.data(), four.size(), 1);
  EXPECT_TRUE(Has("Assert failed: (dwLen>4)"));
  frame.Cache(nullptr, 8, 1);
  EXPECT_TRUE(Has("Assert failed: (pData)"));
  auto five = Hex("00 00 00 01 67");
  // Without an owner there is no pool to take a sample from, so even a unit of valid length is not
  // kept.
  CEncodedFrame orphan(nullptr, 3000, 1);
  orphan.Cache(five.data(), five.size(), 1);
  EXPECT_EQ(orphan.LayerCount(), 0u);
  EXPECT_EQ(frame.LayerCount(), 0u);
  frame.Cache(five.data(), five.size(), 1);
  EXPECT_EQ(frame.LayerCount(), 1u);
}

TEST_F(EncodedFrameTest, FramesReuseThePooledBuffers) {
  auto unit = Unit(0x33, 100);
  unsigned char* first = nullptr;
  for (int i = 0; i < 3; ++i) {
    CEncodedFrame frame(&channel_, 3000 + i, 1);
    frame.Cache(unit.data(), unit.size(), 1);
    std::vector<unsigned char> out(200);
    unsigned long length = out.size();
    ASSERT_EQ(frame.PopFrame(out.data(), length), 0);
    // The popped unit's sample is the one free buffer in the pool, so this request, though for
    // just 10 octets, should get it back and show its address.
    CVlxSample* s = channel_.GetLayerSamplePool()->GetSample(10);
    if (first == nullptr) first = s->GetPointer();
    EXPECT_EQ(s->GetPointer(), first);
    // Without this the next round would find the pool empty, and the address check would fail.
    s->Release();
  }
  EXPECT_EQ(channel_.GetLayerSamplePool()->GetFreeCount(), 1);
}

TEST_F(EncodedFrameTest, TheFrameKeepsItsArrivalTimeAndDeletesWhatItStillHolds) {
  // Made with new so that the test decides when the destructor runs, while the channel is still
  // alive.
  auto* frame = new CEncodedFrame(&channel_, 4321, 8);
  EXPECT_EQ(frame->ArrivalTime(), 1000u * 1000u);
  EXPECT_EQ(frame->Timestamp(), 4321u);
  EXPECT_EQ(frame->Sequence(), 8);
  EXPECT_FALSE(frame->m_bPlayTimeKnown);
  auto unit = Unit(0x44);
  frame->Cache(unit.data(), unit.size(), 8);
  frame->Cache(unit.data(), unit.size(), 9);
  delete frame;
  // Nothing was popped, so both free samples can only have come from the destructor.
  EXPECT_EQ(channel_.GetLayerSamplePool()->GetFreeCount(), 2);
}

}  // namespace

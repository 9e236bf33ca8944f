#include "mediasession/app/NewClientSession/RawTcpDataProcessor.h"

#include <gtest/gtest.h>

#include <vector>

#include "outside/util/cm_message_block.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using qvx_testing::Hex;

struct Collect : IRawTcpDataProcessorSink {
  void OnDataReceivedIndication(CCmMessageBlock& m, ICmTransport*) override {
    frames.emplace_back(m.m_pReadPtr, m.m_pWritePtr);
  }
  std::vector<Bytes> frames;
};

void Feed(CRawTcpDataProcessor& p, const Bytes& all, std::size_t from, std::size_t to) {
  if (to <= from) return;
  CCmMessageBlock block(all.data() + from, static_cast<std::uint32_t>(to - from));
  p.InputReceivedData(block, nullptr);
}

// Three frames: three content bytes, an empty frame, two content bytes.
const Bytes kStream = Hex("00 03 aa bb cc | 00 00 | 00 02 dd ee");
const std::vector<Bytes> kFrames = {Hex("00 03 aa bb cc"), Hex("00 00"), Hex("00 02 dd ee")};

TEST(RawTcpDataProcessor, SplitAtEveryOffsetDeliversEachFrameOnceInOrder) {
  for (std::size_t cut = 0; cut <= kStream.size(); ++cut) {
    for (std::size_t cut2 = cut; cut2 <= kStream.size(); ++cut2) {
      SCOPED_TRACE(testing::Message() << "cuts " << cut << ", " << cut2);
      CRawTcpDataProcessor p;
      Collect sink;
      p.SetSink(&sink);
      // A frame goes up as soon as its last byte has arrived.
      auto whole_by = [](std::size_t fed) { return (fed >= 5) + (fed >= 7) + (fed >= 11); };
      Feed(p, kStream, 0, cut);
      EXPECT_EQ(sink.frames.size(), static_cast<std::size_t>(whole_by(cut)));
      Feed(p, kStream, cut, cut2);
      EXPECT_EQ(sink.frames.size(), static_cast<std::size_t>(whole_by(cut2)));
      Feed(p, kStream, cut2, kStream.size());
      EXPECT_EQ(sink.frames, kFrames);
      EXPECT_EQ(p.GetSavedLength(), 0u);  // ends on a frame boundary
    }
  }
}

TEST(RawTcpDataProcessor, PrefixCutAfterOneByteWaitsForTheWholeFrame) {
  CRawTcpDataProcessor p;
  Collect sink;
  p.SetSink(&sink);
  const Bytes f = Hex("00 04 01 02 03 04");
  Feed(p, f, 0, 1);
  Feed(p, f, 1, 4);
  EXPECT_TRUE(sink.frames.empty());
  Feed(p, f, 4, 6);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0], f);
}

TEST(RawTcpDataProcessor, LargestPrefixCollects65537Bytes) {
  CRawTcpDataProcessor p;
  Collect sink;
  p.SetSink(&sink);
  Bytes f = Hex("ff ff");
  f.resize(65537, 0x42);
  f.push_back(0x00);  // and the next frame's first prefix byte
  Feed(p, f, 0, 40000);
  Feed(p, f, 40000, f.size());
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0].size(), 65537u);
  EXPECT_EQ(p.GetSavedLength(), 1u);
}

TEST(RawTcpDataProcessor, WithoutASinkFramesAreDropped) {
  CRawTcpDataProcessor p;
  Feed(p, kStream, 0, kStream.size());
  EXPECT_EQ(p.GetSavedLength(), 0u);
}

}  // namespace

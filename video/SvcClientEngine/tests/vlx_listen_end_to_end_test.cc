// A recorded camera video through a listen channel in thread mode 0, with
// the real codec bundles: packets lost (within what FEC restores) and
// reordered still give every picture, equal to what a decoder of its own
// makes of the original access units.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/tests/vlx_test_stream.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/common/vlx_result.h"

namespace {

using namespace std::chrono_literals;
using vlx_test::Bytes;

Bytes Pixels(IVlxVideoSample* sample) {
  unsigned char* p = nullptr;
  size_t length = 0;
  sample->GetDataPointer(&p);
  sample->GetDataLength(&length);
  return Bytes(p, p + length);
}

class CopyingDeliverer : public IVlxVideoDeliverer {
 public:
  int32_t AddRef() override { return ++refs; }
  int32_t Release() override { return --refs; }
  int32_t QueryInterface(const _YWUUID&, void** out) override {
    *out = nullptr;
    return VLX_E_NOINTERFACE;
  }
  int32_t DeliverImage(IVlxVideoSample* sample) override {
    video_frame_struct_ format{};
    sample->GetVideoFormat(&format);
    sizes.emplace_back(format.width, format.height);
    pictures.push_back(Pixels(sample));
    return VLX_S_OK;
  }
  int refs = 0;
  std::vector<Bytes> pictures;
  std::vector<std::pair<uint32_t, uint32_t>> sizes;
};

class ReferenceSink : public IVlxVideoDecoderSink {
 public:
  int32_t OnDecoded(int, unsigned long, int, int, void* sample) override {
    pictures.push_back(Pixels(static_cast<IVlxVideoSample*>(sample)));
    return 0;
  }
  int32_t DecideDecodeMode() override { return 1; }
  int32_t OnKeyFrameLost() override { return 0; }
  int32_t OnLTRrecoveryRequest(void*) override { return 0; }
  int32_t OnLTRMarking(void*) override { return 0; }
  std::vector<Bytes> pictures;
};

class CountingRtcp : public IVlxTransportSink {
 public:
  int SendRtpPacket(int, unsigned char*, int len) override { return len; }
  int SendRtcpPacket(unsigned char* data, int len, bool) override {
    for (int at = 0; at + 4 <= len;) {
      if (data[at + 1] == 206 && (data[at] & 0x1F) == 1) ++plis;
      at += 4 * (((data[at + 2] << 8) | data[at + 3]) + 1);
    }
    return len;
  }
  int plis = 0;
};

class ListenEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Set(2000s);
    platform::SetProcessClock(&clock_);
    folder_.InstallBuilt("cadexdec", "cadexdec.bundle");
    folder_.InstallBuilt("cadexvp", "cadexvp.bundle");
    ASSERT_EQ(InitDecodeModule(), 0);
    ASSERT_EQ(CreateVideoSampleAllocator(64, &allocator_), VLX_S_OK);
    ASSERT_EQ(VlxCreateEngine(&engine_), 0);
    engine_->SetRtcpTransportSink(&rtcp_);
    engine_->EnableRTCP(true);
  }
  void TearDown() override {
    if (engine_ != nullptr) {
      EXPECT_EQ(engine_->Release(), 0);
    }
    allocator_->Release();
    UninitDecodeModule();
    platform::RunLoop::ResetForTesting();
    platform::ResetProcessClockForTesting();
  }
  CVlxVideoListenChannel* Channel() {
    IVlxVideoListenChannel* out = nullptr;
    EXPECT_EQ(engine_->CreateVideoListenChannel(0x1234, 0, 7, 1, allocator_, &out), 0);
    return static_cast<CVlxVideoListenChannel*>(out);
  }
  // Feeds each frame's packets, 33 ms apart, then lets the last lone frame
  // go after its wait.
  void Feed(CVlxVideoListenChannel* channel, const std::vector<std::vector<Bytes>>& frames) {
    for (const auto& packets : frames) {
      for (const Bytes& p : packets) {
        ASSERT_EQ(channel->InputPacket(const_cast<uint8_t*>(p.data()), static_cast<int>(p.size()), channel->Now(),
                                       0),
                  0);
      }
      clock_.Advance(33ms);
      channel->OnTimer(channel->DecodeTimer());
    }
    clock_.Advance(1010ms);
    channel->OnTimer(channel->DecodeTimer());
  }

  // Deliverers outlive the engine, which releases them with the channel.
  CopyingDeliverer first_, second_;
  vlx_test::CodecFolder folder_;
  platform::ManualClock clock_;
  IVlxVideoSampleAllocator* allocator_ = nullptr;
  IVlxEngine* engine_ = nullptr;
  CountingRtcp rtcp_;
};

TEST_F(ListenEndToEnd, ARecordedCameraVideoPlays) {
  vlx_test::TestStream stream = vlx_test::MakeTestStream({});
  ASSERT_TRUE(stream.ok);
  ASSERT_EQ(stream.frames.size(), 60u);

  // The pictures a decoder of its own gives for the original access units.
  ReferenceSink reference;
  {
    CVlxH264SvcDecoder decoder(&reference, allocator_);
    ASSERT_EQ(decoder.Init(7, 1), VLX_S_OK);
    for (auto& frame : stream.frames) {
      decoder.DecodeFrame(frame.timestamp90 / 90, frame.accessUnit.data(), static_cast<int>(frame.accessUnit.size()));
    }
  }
  ASSERT_EQ(reference.pictures.size(), 60u);

  // The stream is what a camera sender makes: parameter sets in STAP-A at
  // each key frame, FU-A for large units, enhancement-layer slices, several
  // slices per layer, two FEC packets per group.
  int stapa = 0, fua = 0, fec = 0, sent = 0, enhancement = 0;
  for (auto& frame : stream.frames) {
    for (auto& group : frame.groups) {
      for (auto& p : group) {
        ++sent;
        if ((p[1] & 0x7F) == 111) {
          ++fec;
        } else if ((p[12] & 0x1F) == 24) {
          ++stapa;
        } else if ((p[12] & 0x1F) == 28) {
          ++fua;
        } else if ((p[12] & 0x1F) == 20) {
          ++enhancement;
        }
      }
    }
  }
  EXPECT_EQ(stapa, 2);
  EXPECT_GT(fua, 0);
  EXPECT_GT(enhancement, 60);
  EXPECT_GT(fec, 0);

  std::mt19937 rng(158);
  const auto wire = vlx_test::WireOrder(stream, rng, 2);
  size_t arriving = 0;
  for (auto& packets : wire) arriving += packets.size();
  EXPECT_LT(arriving, static_cast<size_t>(sent) * 9 / 10);
  CVlxVideoListenChannel* channel = Channel();
  CopyingDeliverer& first = first_;
  CopyingDeliverer& second = second_;
  channel->AppendVideoDeliverer(&first);
  channel->AppendVideoDeliverer(&second);
  Feed(channel, wire);

  for (CopyingDeliverer* d : {&first, &second}) {
    ASSERT_EQ(d->pictures.size(), 60u);
    for (size_t i = 0; i < 60; ++i) {
      EXPECT_EQ(d->sizes[i], (std::pair<uint32_t, uint32_t>(320, 240))) << i;
      EXPECT_TRUE(d->pictures[i] == reference.pictures[i]) << "picture " << i;
    }
  }
  EXPECT_EQ(channel->GetRenderFrameCount(), 60u);
  EXPECT_EQ(rtcp_.plis, 0);
}

TEST_F(ListenEndToEnd, AGroupBeyondRepairAsksForAKeyFrameOncePer500Ms) {
  vlx_test::TestStream stream = vlx_test::MakeTestStream({});
  ASSERT_TRUE(stream.ok);
  std::mt19937 rng(7);
  // The first group of the key frame loses three packets, its parameter
  // sets among them: more than its two FEC packets restore.
  const auto wire = vlx_test::WireOrder(stream, rng, 0, 0, 3);
  CVlxVideoListenChannel* channel = Channel();
  Feed(channel, wire);
  // Every frame up to the next key frame misses what it refers to: about a
  // second of video, 33 ms a frame, asks once per 500 ms.
  EXPECT_EQ(rtcp_.plis, 2);
}

}  // namespace

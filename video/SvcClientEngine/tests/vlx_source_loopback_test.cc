// A camera sender and a receiver, each with its own engine: access units
// made by OpenH264 are replayed by an encoder double into the source
// channel, packed, paced and sent over a link that loses every 33rd
// packet (3 %) into the other engine's listen channel, which decodes them
// with the real codec bundles. The receiver's feedback goes back over
// RTCP and drives the sender's FEC.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <vector>

#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/tests/vlx_send_test_support.h"
#include "video/SvcClientEngine/tests/vlx_source_channel_fakes.h"
#include "video/SvcClientEngine/tests/vlx_test_stream.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_engine_imp.h"
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/common/vlx_result.h"

namespace {

using namespace std::chrono_literals;
using vlx_source_test::Bytes;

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
    pictures.push_back(Pixels(sample));
    return VLX_S_OK;
  }
  int refs = 0;
  std::vector<Bytes> pictures;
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

// Holds what was sent until the test carries it over, as a network does;
// RTP loses every 33rd packet.
class Link : public IVlxTransportSink {
 public:
  int SendRtpPacket(int, unsigned char* data, int len) override {
    if (++rtpSent % lossEvery == 0) {
      ++rtpLost;
      return len;
    }
    rtp.emplace_back(data, data + len);
    return len;
  }
  int SendRtcpPacket(unsigned char* data, int len, bool) override {
    rtcp.emplace_back(data, data + len);
    return len;
  }
  std::deque<Bytes> rtp;
  std::deque<Bytes> rtcp;
  int rtpSent = 0;
  int rtpLost = 0;
  int lossEvery = 33;
};

bool IsKeyFrame(const Bytes& au) {
  for (const Bytes& u : vlx_test::SplitUnits(au))
    if ((u[4] & 0x1F) == 5) return true;
  return false;
}

constexpr unsigned long kSsrc = 0x1234;

class SourceLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Set(2000s);
    platform::SetProcessClock(&clock_);
    CMmVlxSendController::SetManualTickForTesting(true);
    folder_.InstallBuilt("cadexdec", "cadexdec.bundle");
    folder_.InstallBuilt("cadexvp", "cadexvp.bundle");
    ASSERT_EQ(InitDecodeModule(), 0);
    ASSERT_EQ(CreateVideoSampleAllocator(64, &allocator_), VLX_S_OK);
    ASSERT_EQ(VlxCreateEngine(&sender_), 0);
    ASSERT_EQ(VlxCreateEngine(&receiver_), 0);
    sender_->SetRtcpTransportSink(&senderOut_);
    receiver_->SetRtcpTransportSink(&receiverOut_);
    sender_->EnableRTCP(true);
    receiver_->EnableRTCP(true);

    vlx_test::StreamOptions options;
    options.frames = 240;
    stream_ = vlx_test::MakeTestStream(options);
    ASSERT_TRUE(stream_.ok);

    IVlxVideoListenChannel* listenOut = nullptr;
    ASSERT_EQ(receiver_->CreateVideoListenChannel(kSsrc, 0, 7, 1, allocator_, &listenOut), 0);
    listen_ = static_cast<CVlxVideoListenChannel*>(listenOut);
    listen_->AppendVideoDeliverer(&delivered_);

    encoder_ = new vlx_source_test::FakeEncoder();
    encoder_->AddRef();
    CVlxVideoSourceChannel::UseEncoderForTesting(encoder_);
    IVlxVideoSourceChannel* sourceOut = nullptr;
    ASSERT_EQ(sender_->CreateVideoSourceChannel(kSsrc, 1, &senderOut_, &sourceOut), 0);
    source_ = static_cast<CVlxVideoSourceChannel*>(sourceOut);
    tagVlxEncodeParam param{};
    param.nCodecType = 1;
    param.svc.nModeNum = 2;
    param.svc.nWidth[0] = 160;
    param.svc.nHeight[0] = 120;
    param.svc.nWidth[1] = 320;
    param.svc.nHeight[1] = 240;
    ASSERT_EQ(source_->SetEncodeParam(&param), 0);
    ASSERT_EQ(source_->Encoder(), encoder_);
    // What the encoder reports once it runs: two spatial layers of one
    // temporal layer at 30 pictures a second.
    SVCEncodingParam reported = vlx_send_test::EncodingParam(1, {30.0f, 30.0f}, 30.0f);
    ASSERT_EQ(source_->OnEncodeParamChanged(&reported), 0);
    StNetworkSetting udp = {4000000, 200000, 2000000, 2};
    ASSERT_EQ(source_->SetNetworkOption(udp), 0);
    encoder_->onEncode = [this](video_frame_struct_& format) { Replay(format.time_stamp); };
    ASSERT_EQ(source_->StartSend(), 0);
  }

  void TearDown() override {
    if (sender_ != nullptr) {
      EXPECT_EQ(sender_->Release(), 0);
    }
    if (receiver_ != nullptr) {
      EXPECT_EQ(receiver_->Release(), 0);
    }
    EXPECT_EQ(encoder_->Release(), 0);
    allocator_->Release();
    UninitDecodeModule();
    CMmVlxSendController::SetManualTickForTesting(false);
    platform::RunLoop::ResetForTesting();
    platform::ResetProcessClockForTesting();
  }

  // The encoder double: the next recorded access unit, or on a forced key
  // frame the next recorded key frame.
  void Replay(uint32_t timeStamp) {
    if (encoder_->keyFrames != keyFramesSeen_) {
      keyFramesSeen_ = encoder_->keyFrames;
      while (!IsKeyFrame(stream_.frames[next_ % stream_.frames.size()].accessUnit)) ++next_;
      ++keyFramesMade_;
    }
    const Bytes& au = stream_.frames[next_ % stream_.frames.size()].accessUnit;
    ++next_;
    emitted_.push_back(au);
    encoder_->Emit(timeStamp, {{vlx_test::SplitUnits(au), true}});
  }

  CMmVlxSendController* Pacer() { return static_cast<CMmVlxSendController*>(source_->SendControl()); }

  // One picture period: a picture in, three pacing ticks, the packets and
  // the feedback carried over, the receiver's decode tick.
  void Period() {
    video_frame_struct_ format = {VlxI420, 320, 240, 30.0f, 0};
    unsigned char picture[64] = {};
    ASSERT_EQ(source_->InputMediaFrame(format, picture, sizeof(picture)), 0);
    for (int tick = 0; tick < 3; ++tick) {
      clock_.Advance(11ms);
      Pacer()->DeliveryData();
      Carry();
    }
    listen_->OnTimer(listen_->DecodeTimer());
  }

  void Carry() {
    while (!senderOut_.rtp.empty()) {
      Bytes p = std::move(senderOut_.rtp.front());
      senderOut_.rtp.pop_front();
      listen_->InputPacket(p.data(), static_cast<int>(p.size()), listen_->Now(), 0);
    }
    while (!receiverOut_.rtcp.empty() || !senderOut_.rtcp.empty()) {
      while (!receiverOut_.rtcp.empty()) {
        Bytes p = std::move(receiverOut_.rtcp.front());
        receiverOut_.rtcp.pop_front();
        sender_->InputRTCPPacket(p.data(), static_cast<int>(p.size()), 0);
      }
      while (!senderOut_.rtcp.empty()) {
        Bytes p = std::move(senderOut_.rtcp.front());
        senderOut_.rtcp.pop_front();
        receiver_->InputRTCPPacket(p.data(), static_cast<int>(p.size()), 0);
      }
    }
  }

  // Every delivered picture is one the sent access units decode to, in
  // order: whole, or their base layer alone when the receiver had to fall
  // back to it.
  void ExpectDeliveredInOrder() {
    const std::vector<Bytes> whole = Reference(false);
    const std::vector<Bytes> base = Reference(true);
    ASSERT_EQ(whole.size(), emitted_.size());
    ASSERT_EQ(base.size(), emitted_.size());
    size_t j = 0;
    int baseOnly = 0;
    for (size_t i = 0; i < delivered_.pictures.size(); ++i) {
      const Bytes& got = delivered_.pictures[i];
      while (j < whole.size() && whole[j] != got && base[j] != got) ++j;
      ASSERT_LT(j, whole.size()) << "delivered picture " << i << " is none of the sent ones";
      if (whole[j] != got) ++baseOnly;
      ++j;
    }
    EXPECT_LT(baseOnly, static_cast<int>(delivered_.pictures.size()) / 2);
  }

  // What a decoder of its own makes of the sent access units, or of their
  // base layer (dependency id 0).
  std::vector<Bytes> Reference(bool baseOnly) {
    ReferenceSink sink;
    CVlxH264SvcDecoder decoder(&sink, allocator_);
    EXPECT_EQ(decoder.Init(7, 1), VLX_S_OK);
    for (size_t i = 0; i < emitted_.size(); ++i) {
      Bytes au;
      for (const Bytes& u : vlx_test::SplitUnits(emitted_[i])) {
        const int type = u[4] & 0x1F;
        if (baseOnly && (type == 20 || type == 14) && u.size() > 6 && (u[6] >> 4) != 0) continue;
        au.insert(au.end(), u.begin(), u.end());
      }
      decoder.DecodeFrame(static_cast<unsigned long>(33 * i), au.data(), static_cast<int>(au.size()));
    }
    return sink.pictures;
  }

  vlx_test::CodecFolder folder_;
  platform::ManualClock clock_;
  IVlxVideoSampleAllocator* allocator_ = nullptr;
  CopyingDeliverer delivered_;  // outlives the engines
  IVlxEngine* sender_ = nullptr;
  IVlxEngine* receiver_ = nullptr;
  Link senderOut_;
  Link receiverOut_;
  vlx_test::TestStream stream_;
  CVlxVideoListenChannel* listen_ = nullptr;
  CVlxVideoSourceChannel* source_ = nullptr;
  vlx_source_test::FakeEncoder* encoder_ = nullptr;
  std::vector<Bytes> emitted_;
  size_t next_ = 0;
  int keyFramesSeen_ = 0;
  int keyFramesMade_ = 0;
};

TEST_F(SourceLoopbackTest, PicturesCrossALossyLinkAndTheFeedbackRaisesTheFec) {
  std::vector<int> thresholds;
  for (int i = 0; i < 240; ++i) {
    Period();
    thresholds.push_back(source_->FecThresold());
  }
  EXPECT_GT(senderOut_.rtpLost, 0);
  EXPECT_EQ(senderOut_.rtpLost, senderOut_.rtpSent / 33);
  // The receiver's feedback arrived: the loss it measured is about 3 %.
  EXPECT_GT(source_->UpLinkReports(), 10);
  const tagUpLinkNetStat last = source_->UpLinkStat();
  EXPECT_GE(last.lossRate, 20u);
  EXPECT_LE(last.lossRate, 45u);
  // It raised the FEC state to 1 (smoothed loss from 20) and held it there.
  EXPECT_EQ(thresholds.back(), 1);
  EXPECT_EQ(source_->Packer()->FecState(), 1);

  ExpectDeliveredInOrder();
  // FEC mends most losses; a picture beyond repair waits for the next key
  // frame.
  EXPECT_GT(delivered_.pictures.size(), emitted_.size() * 7 / 10);
}

TEST_F(SourceLoopbackTest, AnInjectedPictureLossForcesOneKeyFrame) {
  // A clean link: the receiver asks for nothing itself.
  senderOut_.lossEvery = 1 << 30;
  for (int i = 0; i < 5; ++i) Period();
  const int before = encoder_->keyFrames;
  // Three peers report the same loss at once.
  const Bytes pli = vlx_send_test::Hex("81 CE 00 03 00 00 00 05 00 00 12 34");
  for (int i = 0; i < 3; ++i) {
    Bytes copy = pli;
    sender_->InputRTCPPacket(copy.data(), static_cast<int>(copy.size()), 0);
  }
  EXPECT_EQ(encoder_->keyFrames, before + 1);
  const size_t at = emitted_.size();
  Period();
  ASSERT_GT(emitted_.size(), at);
  EXPECT_TRUE(IsKeyFrame(emitted_[at]));
  for (int i = 0; i < 30; ++i) Period();
  EXPECT_EQ(encoder_->keyFrames, before + 1);
  ExpectDeliveredInOrder();
  // All but the newest, which the receiver holds until the next arrives.
  EXPECT_GE(delivered_.pictures.size() + 1, emitted_.size());
}

}  // namespace

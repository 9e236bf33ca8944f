/*
 * Drives one video source channel from its inputs to its outputs with test doubles around it.
 * Pictures enter through InputMediaFrame or DeliverImage and reach a fake encoder; encoded units
 * enter through InputEncodedFrame and leave as RTP packets at a recording transport. Network
 * reports steer error correction and padding, and OnTimer passes collected changes to a notify
 * sink. The fixture installs a manual clock before it creates engine and channel, so stamps, rates
 * and intervals are exact. Sending needs StartSend first, and packets need a subscription and
 * Drain.
 */
#include "video/SvcClientEngine/vlx_video_source_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/tests/vlx_source_channel_fakes.h"
#include "video/SvcClientEngine/vlx_engine_imp.h"
#include "video/SvcClientEngine/vlx_fec_control.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/common/rtp_extend.h"
#include "video/common/tests/vlx_trace_lines.h"
#include "video/common/vlx_result.h"
#include "video/rtp/vlx_rtp_packet.h"

using namespace std::chrono_literals;
using namespace vlx_source_test;

namespace {

// Encrypts by inverting every octet; counts what it was given.
class InvertingCipher : public IVlxEncryptSink {
 public:
  // The caller gets a new block in out and must hand it back through FreeBlock, where delete[]
  // matches the new[] here.
  int Encrypt(unsigned char* in, int len, unsigned char** out, int& outLen) override {
    // Copied, because the input buffer belongs to the caller and may be gone by the time a test
    // looks.
    inputs.emplace_back(in, in + len);
    auto* block = new unsigned char[len];
    for (int i = 0; i < len; ++i) block[i] = static_cast<unsigned char>(~in[i]);
    *out = block;
    outLen = len;
    return 0;
  }
  // Fails on purpose: the sending side has nothing to decrypt.
  int Decrypt(unsigned char*, int, unsigned char**, int&) override { return -1; }
  int FreeBlock(unsigned char* block) override {
    delete[] block;
    // Counted so that a test can match the blocks handed back against those given out.
    ++freed;
    return 0;
  }
  std::vector<Bytes> inputs;
  int freed = 0;
};

// Notes what the channel hands to a processing stage and answers 0, meaning success.
class RecordingStage : public IVlxVideoProcessStageSink {
 public:
  int OnProcessStageData(unsigned long stage, unsigned char*, int len, void* info, unsigned long timeStamp) override {
    stages.push_back(stage);
    lengths.push_back(len);
    stamps.push_back(timeStamp);
    // For stage 1 the info pointer is read as the picture's format record. Other stages pass
    // through without a look at it, so the cast is not made for them.
    if (stage == 1) infoStamps.push_back(static_cast<video_frame_struct_*>(info)->time_stamp);
    return 0;
  }
  std::vector<unsigned long> stages, stamps;
  std::vector<int> lengths;
  std::vector<uint32_t> infoStamps;
};

// An IDR slice unit of n octets, start code included.
Bytes IdrUnit(size_t n) {
  // The start code takes four octets; 0x65 is an H.264 NAL header with type 5, an IDR slice. From
  // index 5 on, every octet equals its index (mod 256), so a shifted payload shows up.
  Bytes u = {0, 0, 0, 1, 0x65};
  for (size_t i = u.size(); i < n; ++i) u.push_back(static_cast<unsigned char>(i));
  return u;
}

// Owns the engine, the channel and the doubles around them. The channel is initialized but has no
// encoder and has not started sending; a test adds those steps itself.
class SourceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts at 100 s, which is why stamps taken from the clock come out as 100000 ms. The clock
    // is in place before anything that reads it is created.
    clock_.Set(100s);
    platform::SetProcessClock(&clock_);
    // The send controller does not pace by itself; packets leave when a test calls DeliveryData,
    // mostly through Drain.
    CMmVlxSendController::SetManualTickForTesting(true);
    ASSERT_EQ(VlxCreateEngine(&engine_), 0);
    engine_->SetRtcpTransportSink(&rtcp_);
    channel_ = new CVlxVideoSourceChannel(7, engine_);
    // A new channel has no reference yet. This one is the fixture's and must be the last at
    // tear-down.
    channel_->AddRef();
    ASSERT_EQ(channel_->Initialize(1), 0);
    channel_->SetRtpTransportSink(&rtp_);
  }
  // Releases in the reverse order of use: channel, encoder, engine. A count other than 0 means
  // that a test or the channel has leaked a reference. The global switches come last, since the
  // objects may still use the clock while they shut down.
  void TearDown() override {
    // Null if SetUp stopped at the engine's ASSERT.
    if (channel_ != nullptr) {
      EXPECT_EQ(channel_->Release(), 0);
    }
    if (encoder_ != nullptr) {
      EXPECT_EQ(encoder_->Release(), 0);
    }
    EXPECT_EQ(engine_->Release(), 0);
    CMmVlxSendController::SetManualTickForTesting(false);
    platform::RunLoop::ResetForTesting();
    // The clock is a member of the fixture, so the process must stop pointing to it before the
    // fixture ends.
    platform::ResetProcessClockForTesting();
  }
  // An encoder double in place of the real one.
  FakeEncoder* WithEncoder() {
    auto* encoder = new FakeEncoder();
    // The fixture's own reference keeps the double readable after the channel has let go of it.
    encoder->AddRef();
    // Must come before SetEncodeParam, which is the call that creates the encoder and picks up the
    // double.
    CVlxVideoSourceChannel::UseEncoderForTesting(encoder);
    tagVlxEncodeParam param{};
    // Some field has to differ from zero: an all-zero record equals the channel's initial copy and
    // would create no encoder.
    param.nCodecType = 1;
    param.svc.nModeNum = 1;
    param.svc.nWidth[0] = 640;
    param.svc.nHeight[0] = 480;
    EXPECT_EQ(channel_->SetEncodeParam(&param), 0);
    EXPECT_EQ(channel_->Encoder(), encoder);
    encoder_ = encoder;
    return encoder;
  }
  // One receiver of one layer, so the packets get priorities the send
  // adaptor takes.
  void Subscribe() {
    video_subscription_struct_ one = {640, 480, 15.0f, 0};
    ASSERT_EQ(channel_->SetSupportedSubscription(1, &one), 0);
  }
  CMmVlxSendController* Controller() { return static_cast<CMmVlxSendController*>(channel_->SendControl()); }
  // Paces everything queued out.
  void Drain() {
    // Each round moves the clock by 10 ms and lets the controller send. The bound of 50 rounds,
    // half a second of clock time, ends the loop if the queue does not empty.
    for (int i = 0; i < 50 && Controller()->QueuedPackets() > 0; ++i) {
      clock_.Advance(10ms);
      Controller()->DeliveryData();
    }
  }
  tagUpLinkNetStat Report(uint32_t loss, uint32_t congestion = 0, uint32_t rtt = 50) {
    // Loss, round-trip time and congestion vary between tests; the remaining figures stay fixed so
    // that they cannot influence a comparison.
    return tagUpLinkNetStat{loss, rtt, 5, 500000, 0, congestion};
  }

  platform::ManualClock clock_;
  FakeController controller_;  // outlives the channel
  IVlxEngine* engine_ = nullptr;
  CVlxVideoSourceChannel* channel_ = nullptr;
  FakeEncoder* encoder_ = nullptr;
  // Two recorders keep the paths apart: media from the channel goes here, and RTCP from the engine
  // goes to the other.
  RecordingTransport rtp_;
  RecordingTransport rtcp_;
};

TEST_F(SourceChannelTest, ASecondInitializeGivesOneAndCreatesNothing) {
  IVlxSendingControl* controller = channel_->SendControl();
  CVlxRtpPacker* packer = channel_->Packer();
  // The result 1 tells a repeated call from a first success, which gives 0.
  EXPECT_EQ(channel_->Initialize(1), 1);
  EXPECT_EQ(channel_->SendControl(), controller);
  EXPECT_EQ(channel_->Packer(), packer);
}

TEST_F(SourceChannelTest, AFailedInitializeLeavesNothingBehind) {
  TraceLines trace;
  auto* other = new CVlxVideoSourceChannel(8, engine_);
  other->AddRef();
  // Arms one failure, so it has to stand directly before the Initialize that should fail.
  CVlxVideoSourceChannel::FailNextInitializeForTesting();
  EXPECT_EQ(other->Initialize(1), VLX_E_FAIL);
  EXPECT_FALSE(other->IsInitialized());
  EXPECT_EQ(other->Packer(), nullptr);
  EXPECT_TRUE(trace.Has("CVlxVideoSourceChannel::Initialize failed, dwCodecType=1,begin uninitialize."));
  // The count still reaches 0, so the clean-up inside the failed call took no reference too many
  // or too few.
  EXPECT_EQ(other->Release(), 0);
}

TEST_F(SourceChannelTest, AnEncodeRecordEqualToTheCurrentOneCreatesNothing) {
  tagVlxEncodeParam zero{};
  auto* unused = new FakeEncoder();
  unused->AddRef();
  CVlxVideoSourceChannel::UseEncoderForTesting(unused);
  // The channel's copy starts zeroed: an all-zero record is no change.
  EXPECT_EQ(channel_->SetEncodeParam(&zero), 0);
  EXPECT_EQ(channel_->Encoder(), nullptr);
  // The double is still waiting; it is taken up by the first record that differs.
  EXPECT_EQ(unused->inits, 0);
  EXPECT_EQ(channel_->SetEncodeParam(nullptr), VLX_E_INVALIDARG);

  // A different record makes the encoder; the same again only returns.
  tagVlxEncodeParam p{};
  p.nCodecType = 1;
  p.svc.nModeNum = 1;
  EXPECT_EQ(channel_->SetEncodeParam(&p), 0);
  EXPECT_EQ(channel_->Encoder(), unused);
  EXPECT_EQ(unused->inits, 1);
  EXPECT_EQ(channel_->SetEncodeParam(&p), 0);
  // The first record went in with the encoder's creation and the second was equal, so neither
  // reached it as a parameter change.
  EXPECT_EQ(unused->paramSets, 0);
  p.svc.nWidth[0] = 320;
  // The encoder's own error code is not passed on: 5 comes back as VLX_E_FAIL.
  unused->setParamResult = 5;
  EXPECT_EQ(channel_->SetEncodeParam(&p), VLX_E_FAIL);
  EXPECT_EQ(channel_->EncodeParam().svc.nWidth[0], 320);  // the copy stays updated
  EXPECT_EQ(unused->Release(), 1);                        // the channel's reference
}

TEST_F(SourceChannelTest, ANullNotifySinkIsRefusedAndTheOldOneStays) {
  RecordingNotify notify;
  EXPECT_EQ(channel_->SetNotifySink(&notify), 0);
  EXPECT_EQ(channel_->SetNotifySink(nullptr), VLX_E_POINTER);
  // The change is noted here and reported at the next timer tick. It arrives at the first sink,
  // which shows that the null did not replace it.
  channel_->OnLossrateChange(12);
  channel_->OnTimer(nullptr);
  ASSERT_EQ(notify.Kinds(3).size(), 1u);
  EXPECT_EQ(notify.Kinds(3)[0].value, 12u);
}

TEST_F(SourceChannelTest, TheDelivererIdentifierIsAnswered) {
  void* out = nullptr;
  ASSERT_EQ(channel_->QueryInterface(VLXIID_IVlxVideoDeliverer, &out), 0);
  // The deliverer interface must be the same address as the channel interface, because a caller
  // may cast between the two.
  EXPECT_EQ(out, static_cast<IVlxVideoSourceChannel*>(channel_));
  // Each successful query added a reference; 1 left is the fixture's.
  EXPECT_EQ(channel_->Release(), 1);
  ASSERT_EQ(channel_->QueryInterface(VLXIID_IVlxVideoSourceChannel, &out), 0);
  EXPECT_EQ(channel_->Release(), 1);
  ASSERT_EQ(channel_->QueryInterface(YWIID_IYwUnknown, &out), 0);
  EXPECT_EQ(channel_->Release(), 1);
  EXPECT_EQ(channel_->QueryInterface(VLXIID_IVlxEngine, &out), VLX_E_NOINTERFACE);
}

TEST_F(SourceChannelTest, ASubscriptionOfFiveSetsMaximumModeFourAndFails) {
  TraceLines trace;
  video_subscription_struct_ list[5] = {};
  for (auto& s : list) s = {640, 360, 15.0f, 0};
  int mode = -1;
  EXPECT_EQ(channel_->SetSupportedSubscription(2, list), 0);
  // Despite its name, this call with option 3 reads the maximum mode into the variable. It is the
  // number of subscriptions less one: 2 give 1, and 5 would give 4.
  Controller()->SetOption(3, &mode);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(channel_->SetSupportedSubscription(5, list), VLX_E_FAIL);
  // 4 reached the controller, which keeps 0..3 only.
  Controller()->SetOption(3, &mode);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(channel_->SetSupportedSubscription(0, list), VLX_E_FAIL);
  // An empty list fails as well, yet the option then reads -1, which is 0 less one.
  Controller()->SetOption(3, &mode);
  EXPECT_EQ(mode, -1);
}

// Keeps the DataSwitch thread busy until opened.
class GateEvent : public VLX_::IEvent {
 public:
  // The promise is held by reference and must outlive the event; the shared future is the event's
  // own.
  explicit GateEvent(std::promise<void>& entered, std::shared_future<void> open)
      : entered_(entered), open_(std::move(open)) {}
  int32_t OnEventFire() override {
    // Tells the test that the thread is inside this event, then blocks until the test opens the
    // gate.
    entered_.set_value();
    open_.wait();
    return 0;
  }

 private:
  std::promise<void>& entered_;
  std::shared_future<void> open_;
};

TEST_F(SourceChannelTest, OfTwoPicturesWaitingOnlyTheNewerIsEncoded) {
  FakeEncoder* encoder = WithEncoder();
  channel_->StartSend();
  std::promise<void> entered, open;
  ASSERT_EQ(channel_->DataSwitchThreadForTesting()->GetEventQueue()->PostEvent(
                new GateEvent(entered, open.get_future().share())),
            0);
  // Without this wait the thread might still be idle and could encode the first picture before the
  // second one arrives.
  entered.get_future().wait();
  FakeSample b(0xB0, 0), c(0xC0, 0);
  EXPECT_EQ(channel_->DeliverImage(&b), 0);
  // The waiting list holds the second reference, so the caller may release the picture at once.
  EXPECT_EQ(b.refs, 2);
  EXPECT_EQ(channel_->DeliverImage(&c), 0);
  EXPECT_EQ(b.refs, 1);  // replaced before the thread took it
  EXPECT_EQ(c.refs, 2);
  EXPECT_EQ(channel_->PendingPictures(), 1u);
  open.set_value();
  ASSERT_TRUE(encoder->WaitFor(1));
  // The reference is dropped on the other thread some time after encoding, so the test polls for
  // up to 2 s.
  for (int i = 0; i < 400 && c.refs != 1; ++i) std::this_thread::sleep_for(5ms);
  // Both events have run once the thread is stopped: the second found the
  // list empty.
  channel_->Uninitialize();
  EXPECT_EQ(encoder->FirstOctets(), (std::vector<unsigned char>{0xC0}));
  EXPECT_EQ(b.refs, 1);
  EXPECT_EQ(c.refs, 1);
  // A null picture is refused even after the channel has been shut down.
  EXPECT_EQ(channel_->DeliverImage(nullptr), VLX_E_POINTER);
}

TEST_F(SourceChannelTest, EqualTimeStampsBecomeTAndTPlusOne) {
  FakeEncoder* encoder = WithEncoder();
  channel_->StartSend();
  unsigned char data[16] = {};
  video_frame_struct_ f = {VlxI420, 4, 2, 15.0f, 3};
  EXPECT_EQ(channel_->InputMediaFrame(f, data, sizeof(data)), 0);
  // The clock has not moved between the two calls, so the second picture would carry the same
  // stamp; the channel raises it by one to keep the stamps distinct.
  EXPECT_EQ(channel_->InputMediaFrame(f, data, sizeof(data)), 0);
  // The tick clock, not the caller's stamp.
  EXPECT_EQ(encoder->Stamps(), (std::vector<uint32_t>{100000, 100001}));

  // Flag 0x1 keeps the caller's stamps, raised by one when repeated.
  channel_->SetFlag(0x1);
  // True if at least one of the asked bits is set: 0x1 is, 0x2 is not.
  EXPECT_TRUE(channel_->IsFlagSet(0x3));
  EXPECT_FALSE(channel_->IsFlagSet(0x2));
  f.time_stamp = 500;
  channel_->InputMediaFrame(f, data, sizeof(data));
  // Set again because the channel writes the stamp it used back into the caller's record, as the
  // final check shows.
  f.time_stamp = 500;
  channel_->InputMediaFrame(f, data, sizeof(data));
  EXPECT_EQ(encoder->Stamps(), (std::vector<uint32_t>{100000, 100001, 500, 501}));
  EXPECT_EQ(f.time_stamp, 501u);
}

// A common time that stands still, which forces the repeated-stamp case.
class FixedSync : public IAVSyncSourceController {
 public:
  int SetCommonTimeStamp(unsigned long) override { return 0; }
  unsigned long GetCommonTimestamp() override { return 777; }
};

TEST_F(SourceChannelTest, TheSyncControllerGivesTheStamp) {
  FakeEncoder* encoder = WithEncoder();
  FixedSync sync;
  channel_->SetAVSyncSourceController(&sync);
  channel_->StartSend();
  unsigned char data[4] = {};
  video_frame_struct_ f = {VlxI420, 2, 2, 15.0f, 3};
  channel_->InputMediaFrame(f, data, sizeof(data));
  channel_->InputMediaFrame(f, data, sizeof(data));
  // Neither the caller's 3 nor the tick clock's 100000 appears, and the repeat is still raised by
  // one.
  EXPECT_EQ(encoder->Stamps(), (std::vector<uint32_t>{777, 778}));
}

TEST_F(SourceChannelTest, NothingHappensBeforeStartSend) {
  FakeEncoder* encoder = WithEncoder();
  // RTCP is switched on first, so the empty list below can be put down to the missing StartSend.
  engine_->EnableRTCP(true);
  unsigned char data[4] = {};
  video_frame_struct_ f = {VlxI420, 2, 2, 15.0f, 5000};
  // Input before the start is dropped with a success code, so a source need not wait for the
  // channel.
  EXPECT_EQ(channel_->InputMediaFrame(f, data, sizeof(data)), 0);
  EXPECT_EQ(channel_->InputEncodedFrame(1, data, sizeof(data)), 0);
  EXPECT_TRUE(encoder->Stamps().empty());
  EXPECT_TRUE(rtcp_.rtcp.empty());  // not even the description
  EXPECT_EQ(encoder->keyFrames, 0);
  channel_->StartSend();
  // Starting asks the encoder for a key frame, since a receiver cannot begin to decode without
  // one.
  EXPECT_EQ(encoder->keyFrames, 1);
  EXPECT_EQ(channel_->InputMediaFrame(f, data, sizeof(data)), 0);
  EXPECT_EQ(encoder->Stamps().size(), 1u);
  EXPECT_EQ(rtcp_.rtcp.size(), 1u);
  // The codes differ by entry point: a null picture gives VLX_E_POINTER, a null encoded unit
  // VLX_E_INVALIDARG.
  EXPECT_EQ(channel_->InputMediaFrame(f, nullptr, 4), VLX_E_POINTER);
  EXPECT_EQ(channel_->InputMediaFrame(f, data, 0), VLX_E_INVALIDARG);
  EXPECT_EQ(channel_->InputEncodedFrame(1, nullptr, 4), VLX_E_INVALIDARG);
  EXPECT_EQ(channel_->InputEncodedFrame(1, data, 0), VLX_E_INVALIDARG);
}

TEST_F(SourceChannelTest, StageMaskOneDivertsPicturesToTheSink) {
  FakeEncoder* encoder = WithEncoder();
  RecordingStage stage;
  // A stage cannot be diverted to nowhere; the refusal comes before anything is set.
  EXPECT_EQ(channel_->SetVideoProcessStageSink(1, nullptr), VLX_E_POINTER);
  EXPECT_EQ(channel_->SetVideoProcessStageSink(1, &stage), 0);
  channel_->StartSend();
  unsigned char data[8] = {};
  video_frame_struct_ f = {VlxI420, 2, 2, 15.0f, 3};
  channel_->InputMediaFrame(f, data, sizeof(data));
  channel_->InputMediaFrame(f, data, sizeof(data));
  EXPECT_TRUE(encoder->Stamps().empty());
  EXPECT_EQ(stage.stages, (std::vector<unsigned long>{1, 1}));
  // The stamp is passed twice, as an argument and inside the format record, and both must carry
  // the raised value.
  EXPECT_EQ(stage.stamps, (std::vector<unsigned long>{100000, 100001}));
  EXPECT_EQ(stage.infoStamps, (std::vector<uint32_t>{100000, 100001}));
  EXPECT_EQ(stage.lengths, (std::vector<int>{8, 8}));
}

TEST_F(SourceChannelTest, AKeyFrameLossWithoutAnEncoderStillNotifiesOnTheNextTick) {
  RecordingNotify notify;
  channel_->SetNotifySink(&notify);
  // The request to the encoder fails because there is none, but the loss has been noted before
  // that and waits for the timer.
  EXPECT_EQ(channel_->HandleKeyFrameLost(), VLX_E_POINTER);
  EXPECT_EQ(notify.keyFrameLost, 0);
  channel_->OnTimer(nullptr);
  EXPECT_EQ(notify.keyFrameLost, 1);
  // The first tick cleared the note, so the second has nothing to report.
  channel_->OnTimer(nullptr);
  EXPECT_EQ(notify.keyFrameLost, 1);
}

TEST_F(SourceChannelTest, PictureLossForcesAtMostOneKeyFramePerHalfSecond) {
  FakeEncoder* encoder = WithEncoder();
  struct Step {
    std::chrono::milliseconds advance;
    int keyFrames;
  };
  // Many peers report the same loss: one key frame answers them.
  const Step steps[] = {{0ms, 1}, {0ms, 1}, {200ms, 1}, {299ms, 1}, {1ms, 2}, {100ms, 2}, {600ms, 3}};
  RecordingNotify notify;
  channel_->SetNotifySink(&notify);
  for (const Step& s : steps) {
    clock_.Advance(s.advance);
    // A held-back request still counts as a success and still leaves the note for the timer.
    EXPECT_EQ(channel_->HandleKeyFrameLost(), 0);
    EXPECT_EQ(encoder->keyFrames, s.keyFrames) << s.advance.count();
    EXPECT_TRUE(channel_->KeyFrameLostPending());
  }
  channel_->OnTimer(nullptr);
  // Seven losses between two ticks make one notice.
  EXPECT_EQ(notify.keyFrameLost, 1);
}

TEST_F(SourceChannelTest, WithoutAControllerThePackerIsToldEveryLayer) {
  SVCEncodingParam p{};
  p.spatial_num = 3;
  p.sSpatialLayers[2].fFrameRate = 24.9f;
  EXPECT_EQ(channel_->OnEncodeParamChanged(&p), 0);
  // Three spatial layers set the three lowest bits.
  EXPECT_EQ(channel_->Packer()->AvailableSpatial(), 0x7);
  int mode = -1;
  Controller()->SetOption(3, &mode);
  // The highest mode is the layer count less one.
  EXPECT_EQ(mode, 2);
  RecordingNotify notify;
  channel_->SetNotifySink(&notify);
  channel_->StartSend();
  channel_->OnTimer(nullptr);
  ASSERT_EQ(notify.Kinds(5).size(), 1u);
  // The rate comes from the top layer and is cut, not rounded: 24.9 becomes 24.
  EXPECT_EQ(notify.Kinds(5)[0].value, 24u);

  // With a controller, its mask.
  FakeController& controller = controller_;
  controller.encodedMask = 0x1;
  channel_->SetEncodeController(&controller);
  // The channel registers itself as the controller's sink, so it must also take itself out.
  EXPECT_EQ(controller.updateSink, static_cast<IVlxEncodeUpdateParamSink*>(channel_));
  EXPECT_EQ(channel_->OnEncodeParamChanged(&p), 0);
  EXPECT_EQ(channel_->Packer()->AvailableSpatial(), 0x1);
  EXPECT_EQ(channel_->OnEncodeParamChanged(nullptr), VLX_E_POINTER);
  channel_->Uninitialize();
  // The controller outlives the channel; a pointer left here would dangle after tear-down.
  EXPECT_EQ(controller.updateSink, nullptr);
}

TEST_F(SourceChannelTest, TheEncodeConfigurationIsRefreshedWhenAsked) {
  FakeEncoder* encoder = WithEncoder();
  FakeController& controller = controller_;
  RecordingNotify notify;
  channel_->SetNotifySink(&notify);
  channel_->SetEncodeController(&controller);
  controller.configuration.nCodecType = 1;
  controller.configuration.svc.nModeNum = 2;
  controller.configuration.svc.nWidth[1] = 1280;
  controller.configuration.svc.nHeight[1] = 720;
  channel_->StartSend();
  unsigned char data[4] = {};
  video_frame_struct_ f = {VlxI420, 2, 2, 15.0f, 3};
  // A failed fetch keeps the flag: the next picture asks again.
  controller.configurationResult = 5;
  channel_->InputMediaFrame(f, data, sizeof(data));
  // Attaching a controller is enough to have the configuration fetched with the next picture.
  EXPECT_EQ(controller.configurationAsks, 1);
  EXPECT_EQ(encoder->paramSets, 0);
  controller.configurationResult = 0;
  channel_->InputMediaFrame(f, data, sizeof(data));
  EXPECT_EQ(controller.configurationAsks, 2);
  EXPECT_EQ(encoder->paramSets, 1);
  EXPECT_EQ(channel_->EncodeParam().svc.nWidth[1], 1280);
  ASSERT_EQ(notify.Kinds(10).size(), 1u);
  // The notice carries the address of the channel's own copy, not of the controller's record.
  EXPECT_EQ(notify.Kinds(10)[0].value, reinterpret_cast<uintptr_t>(&channel_->EncodeParam()));
  // Every refresh also tells the host the bandwidth needed.
  EXPECT_EQ(notify.required.size(), 2u);
  channel_->InputMediaFrame(f, data, sizeof(data));
  // The successful fetch cleared the request, so this picture asks for nothing.
  EXPECT_EQ(controller.configurationAsks, 2);
  // Asked again; a frame-rate change alone is no new resolution.
  channel_->OnEncodeParamModified();
  controller.configuration.svc.fFrameRate[1] = 30;
  channel_->InputMediaFrame(f, data, sizeof(data));
  EXPECT_EQ(encoder->paramSets, 2);
  EXPECT_EQ(notify.Kinds(10).size(), 1u);
  // Four pictures went in, and the controller was told the capture size for each, whether or not a
  // fetch took place.
  EXPECT_EQ(controller.captureSizes, 4);
  channel_->OnTimer(nullptr);
  ASSERT_EQ(notify.Kinds(4).size(), 1u);
  // Height in the upper 16 bits, width in the lower: 720 x 65536 + 1280 = 47,187,200.
  EXPECT_EQ(notify.Kinds(4)[0].value, 720u * 65536 + 1280);
}

// ------------------------------------------------------------------ send path

TEST_F(SourceChannelTest, AFirstReportWithoutLossSwitchesFecOff) {
  EXPECT_EQ(channel_->FecThresold(), 0);
  auto r = Report(0);
  channel_->UpdateUpLinkNetStat(r);
  // -1 means off, while 0 is the lowest level that is on.
  EXPECT_EQ(channel_->FecThresold(), -1);
  EXPECT_EQ(channel_->Packer()->FecState(), -1);
  r = Report(30);
  channel_->UpdateUpLinkNetStat(r);
  // The smoothed loss is 8/10 of the old value plus 2/10 of the new one: 0 + 6. Any loss above
  // zero brings the threshold back to 0.
  EXPECT_EQ(channel_->SmoothedLoss(), 6u);
  EXPECT_EQ(channel_->FecThresold(), 0);
  EXPECT_EQ(channel_->GetFecLevel(), 0);
}

TEST_F(SourceChannelTest, HeavyLossRaisesTheThresholdAndCongestionTwoHoldsIt) {
  // With reports of 300 the new share is 60 each time: 60, then 48 + 60 = 108, then 86 + 60 = 146,
  // with the division cutting fractions.
  const uint32_t smoothed[] = {60, 108, 146};
  const int thresholds[] = {2, 3, 4};
  for (int i = 0; i < 3; ++i) {
    auto r = Report(300);
    channel_->UpdateUpLinkNetStat(r);
    EXPECT_EQ(channel_->SmoothedLoss(), smoothed[i]);
    EXPECT_EQ(channel_->FecThresold(), thresholds[i]);
    EXPECT_EQ(channel_->Packer()->FecState(), thresholds[i]);
  }
  // The policy reads the status from the report: the next one is held.
  auto congested = Report(300, 2);
  channel_->UpdateUpLinkNetStat(congested);
  const int held = channel_->FecThresold();
  auto clear = Report(0);
  channel_->UpdateUpLinkNetStat(clear);
  EXPECT_EQ(channel_->FecThresold(), held);
  // 116 + 60 = 176 is the value after the congested report. Had the loss-free report been smoothed
  // in as well, it would be 140, so the hold covers the smoothing and not just the threshold.
  EXPECT_EQ(channel_->SmoothedLoss(), smoothed[2] * 8 / 10 + 60);
}

TEST_F(SourceChannelTest, FecModeZeroAndAFixedLevel) {
  auto r = Report(300);
  channel_->UpdateUpLinkNetStat(r);
  EXPECT_EQ(channel_->SetFecMode(0), 0);
  EXPECT_EQ(channel_->GetFecMode(), 0);
  EXPECT_EQ(channel_->FecThresold(), -1);
  EXPECT_EQ(channel_->GetFecLevel(), -1);
  EXPECT_EQ(channel_->Packer()->FecState(), -1);  // the padding level alone
  // With mode 0 set, further heavy loss must not switch error correction on again.
  channel_->UpdateUpLinkNetStat(r);
  EXPECT_EQ(channel_->FecThresold(), -1);

  channel_->SetFecMode(2);
  EXPECT_EQ(channel_->SetFecLevel(300, true), 0);
  // Taken from the same mapping the channel uses, so the test does not depend on the table's
  // actual value.
  const int fixed = CVlxFecControl::GetFecState(300);
  EXPECT_EQ(channel_->FecThresold(), fixed);
  EXPECT_EQ(channel_->Packer()->FecState(), fixed);
  auto none = Report(0);
  // Long enough for the smoothed loss to die away, which would lower a threshold that was not
  // fixed.
  for (int i = 0; i < 70; ++i) channel_->UpdateUpLinkNetStat(none);
  channel_->SetFecMode(0);
  // The fixed level outranks mode 0; the call below lifts it, and mode 0 shows again.
  EXPECT_EQ(channel_->FecThresold(), fixed);
  channel_->SetFecLevel(-5, false);
  EXPECT_EQ(channel_->FecThresold(), -1);
}

TEST_F(SourceChannelTest, ATcpLinkSwitchesFecOff) {
  StNetworkSetting tcp = {2000000, 100000, 800000, 1};
  EXPECT_EQ(channel_->SetNetworkOption(tcp), 0);
  // Takes effect with the option itself, without waiting for a report.
  EXPECT_EQ(channel_->FecThresold(), -1);
  auto r = Report(300);
  channel_->UpdateUpLinkNetStat(r);
  EXPECT_EQ(channel_->FecThresold(), -1);
  StNetworkSetting udp = {2000000, 100000, 800000, 2};
  channel_->SetNetworkOption(udp);
  channel_->UpdateUpLinkNetStat(r);
  // A bound rather than a value: one report of 300 gives 2, and if the one during TCP was smoothed
  // in as well, the result is 3.
  EXPECT_GE(channel_->FecThresold(), 2);
}

TEST_F(SourceChannelTest, PaddingFollowsTheReportsBit) {
  // Bit 0x100 in the last field asks for padding; the estimate of 1,000,000 stands in the field
  // before it.
  auto pad = tagUpLinkNetStat{0, 50, 5, 0, 1000000, 0x100};
  channel_->UpdateUpLinkNetStat(pad);
  tagPaddingStat s = channel_->PaddingStat();
  EXPECT_TRUE(s.bPadding);
  EXPECT_EQ(s.nPaddingState, 1);
  // While padding, the target is 95 percent of the estimate; without padding, as below, it is the
  // full estimate.
  EXPECT_EQ(s.dwTargetBandwidth, 950000u);
  // Nothing sent: the whole target is missing, level 10 clamped to 7.
  EXPECT_EQ(channel_->PaddingFecLevel(), 7);
  // The loss policy alone would leave error correction off, so the level reported here is the one
  // padding asked for.
  EXPECT_EQ(channel_->GetFecLevel(), 7);
  auto plain = tagUpLinkNetStat{0, 50, 5, 0, 1000000, 0};
  channel_->UpdateUpLinkNetStat(plain);
  s = channel_->PaddingStat();
  EXPECT_FALSE(s.bPadding);
  EXPECT_EQ(s.nPaddingState, 3);
  EXPECT_EQ(s.dwTargetBandwidth, 1000000u);
  EXPECT_EQ(channel_->PaddingFecLevel(), -1);
}

TEST_F(SourceChannelTest, AnUnknownRttIsSentAsZeroWithTheLine) {
  TraceLines trace;
  auto r = Report(0, 0, 0x1FFFF);
  channel_->UpdateUpLinkNetStat(r);
  EXPECT_EQ(channel_->GetDelay(), 0x1FFFFul);
  CVlxRtpPacket p(1300);
  p.set_payload_type(98);
  p.set_payload_size(50);
  unsigned char gcc[CRtpOneByteHeaderExtend_GCC::kSize];
  CRtpOneByteHeaderExtend_GCC::Init(gcc);
  // A stale value, so that a 0 in the sent packet proves the field was overwritten.
  CRtpOneByteHeaderExtend_GCC::SetRTT(gcc, 77);
  p.add_onebyte_extension_element(2, gcc, sizeof(gcc));
  channel_->OnPacketSmoothed(1000, p.get_buffer(), p.get_packet_size());
  // The same buffer twice: the channel writes a fresh transport sequence number into the extension
  // each time.
  channel_->OnPacketSmoothed(1000, p.get_buffer(), p.get_packet_size());
  ASSERT_EQ(rtp_.packets.size(), 2u);
  EXPECT_TRUE(trace.Has("GetRTT failed!"));
  for (int i = 0; i < 2; ++i) {
    unsigned char* element = nullptr;
    int len = 0;
    ASSERT_TRUE(CVlxRtpPacket::get_onebyte_extension_element(
        rtp_.packets[i].data(), static_cast<int>(rtp_.packets[i].size()), 2, element, len));
    // The unknown marker 0x1FFFF must not reach the wire as if it were a measured time.
    EXPECT_EQ(CRtpOneByteHeaderExtend_GCC::GetRTT(element), 0);
    EXPECT_EQ(CRtpOneByteHeaderExtend_GCC::GetSequence(element), i);
    // The stamp is the process clock's 100000, not the 1000 handed to the call.
    EXPECT_EQ(CRtpOneByteHeaderExtend_GCC::GetTimestamp(element), 100000u);
  }
  // The number for the next packet, after 0 and 1 have been used.
  EXPECT_EQ(channel_->TransportSequence(), 2);
  EXPECT_EQ(rtp_.types, (std::vector<int>{100, 100}));
}

TEST_F(SourceChannelTest, AWindowOfTenSecondsIsDiscarded) {
  RecordingNotify notify;
  FakeController& controller = controller_;
  channel_->SetNotifySink(&notify);
  channel_->SetEncodeController(&controller);
  CVlxRtpPacket p(1300);
  p.set_payload_type(98);
  p.set_payload_size(973);  // 985 octets, 1012 on the wire
  const int len = p.get_packet_size();
  channel_->OnPacketSmoothed(1000, p.get_buffer(), len);   // opens the window
  channel_->OnPacketSmoothed(11000, p.get_buffer(), len);  // 10 s: thrown away
  EXPECT_EQ(notify.Bitrates(), 0u);
  EXPECT_TRUE(controller.redundancies.empty());
  // Discarding has reopened the window at 11000, and the packet that opens a window is not counted
  // in it.
  channel_->OnPacketSmoothed(12000, p.get_buffer(), len);
  EXPECT_EQ(notify.Bitrates(), 0u);  // 1000 ms is not more than a second
  channel_->OnPacketSmoothed(13001, p.get_buffer(), len);
  // The packets at 12000 and 13001, 1012 octets each, over 2001 ms:
  // 2024 * 8000 / 2001 / 1024 = 7.9.
  ASSERT_EQ(notify.Bitrates(), 1u);
  EXPECT_EQ(notify.bitrates[0], 7u);
  // The kilobit figure 7 is already cut, so multiplying back gives 7168 and not the exact rate.
  EXPECT_EQ(channel_->SendRate(), 7u * 1024);
  EXPECT_EQ(controller.sourceBitrate, 7 * 1024);
  ASSERT_EQ(controller.redundancies.size(), 1u);
  // The packets were media alone, so the share of error correction is zero.
  EXPECT_EQ(controller.redundancies[0], 0.0f);
  EXPECT_EQ(notify.required.size(), 1u);
}

TEST_F(SourceChannelTest, OnlyAcceptedAndDroppedSetsReachTheController) {
  FakeController& controller = controller_;
  channel_->SetEncodeController(&controller);
  CVlxRtpPacket fec(1300);
  // The payload type alone marks the packet as error correction for the controller, as the two
  // true flags below show.
  fec.set_payload_type(111);
  fec.set_payload_size(10);
  int flag = -1;
  // A set that was not wanted is no sign of a lack of bandwidth, so it is neither counted nor
  // raises the drop flag.
  channel_->OnPacketFiltered(1, VLX_PACKET_NOUSE, 0, fec.get_buffer(), 100);
  EXPECT_TRUE(controller.stats.empty());
  channel_->GetSenderDropFlag(flag, false);
  EXPECT_EQ(flag, 0);
  channel_->OnPacketFiltered(1, VLX_PACKET_SEND, 0, fec.get_buffer(), 100);
  channel_->OnPacketFiltered(1, VLX_PACKET_DROP, 0, fec.get_buffer(), 100);
  EXPECT_EQ(controller.stats, (std::vector<VlxFilterType>{VLX_PACKET_SEND, VLX_PACKET_DROP}));
  EXPECT_EQ(controller.fec, (std::vector<bool>{true, true}));
  // The second argument clears the flag after reading it, so the drop shows once and the next read
  // gives 0.
  channel_->GetSenderDropFlag(flag, true);
  EXPECT_EQ(flag, 1);
  channel_->GetSenderDropFlag(flag, false);
  EXPECT_EQ(flag, 0);
  controller.reachedMax = false;
  channel_->GetSenderDropFlag(flag, false);
  // Nothing has been dropped since the flag was cleared; the controller not having reached its
  // maximum is enough to give 1.
  EXPECT_EQ(flag, 1);
}

TEST_F(SourceChannelTest, UnitsAreEncryptedAfterTheirFirstSixteenOctets) {
  InvertingCipher cipher;
  channel_->EnableEncrypt(true);
  channel_->SetExternalEncrypt(&cipher);
  Subscribe();
  channel_->StartSend();
  struct Case {
    size_t size;
    bool encrypted;
  };
  // The sizes sit around the limit: 16 leaves nothing to encrypt, 17 leaves a single octet, and 40
  // is an ordinary case.
  for (const Case c : {Case{16, false}, Case{17, true}, Case{40, true}}) {
    rtp_.packets.clear();
    cipher.inputs.clear();
    Bytes unit = IdrUnit(c.size);
    EXPECT_EQ(channel_->InputEncodedFrame(100, unit.data(), static_cast<unsigned int>(unit.size())), 0);
    Drain();
    ASSERT_EQ(rtp_.packets.size(), 1u) << c.size;
    const Bytes& packet = rtp_.packets[0];
    // The header has a variable length because of the extension, so its size is asked for rather
    // than assumed.
    const int header = CVlxRtpPacket::get_header_size(const_cast<unsigned char*>(packet.data()));
    Bytes payload(packet.begin() + header, packet.end());
    // A single NAL unit packet: the unit after its start code.
    Bytes expected(unit.begin() + 4, unit.end());
    if (c.encrypted) {
      ASSERT_EQ(cipher.inputs.size(), 1u);
      EXPECT_EQ(cipher.inputs[0], Bytes(unit.begin() + 16, unit.end()));
      // Index 12 is octet 16 of the unit, since the payload lacks the four octets of start code.
      // The first 12 payload octets stay readable.
      for (size_t i = 12; i < expected.size(); ++i) expected[i] = static_cast<unsigned char>(~expected[i]);
    } else {
      EXPECT_TRUE(cipher.inputs.empty());
    }
    EXPECT_EQ(payload, expected) << c.size;
  }
  // The two larger units each used one cipher block, and both blocks came back.
  EXPECT_EQ(cipher.freed, 2);
}

TEST_F(SourceChannelTest, WithoutTheSendStagesNothingIsPacked) {
  RecordingStage stage;
  channel_->SetVideoProcessStageSink(2, &stage);
  // This mask lacks the sending bits, so the unit goes to the stage sink and ends there.
  channel_->SetVideoProcessStage(0x1);
  Subscribe();
  channel_->StartSend();
  Bytes unit = IdrUnit(30);
  channel_->InputEncodedFrame(100, unit.data(), static_cast<unsigned int>(unit.size()));
  Drain();
  EXPECT_TRUE(rtp_.packets.empty());
  EXPECT_EQ(stage.stages, (std::vector<unsigned long>{2}));
  // The sink sees the whole unit with its start code, before any packing.
  EXPECT_EQ(stage.lengths, (std::vector<int>{30}));
  channel_->SetVideoProcessStage(0x4);
  channel_->InputEncodedFrame(100, unit.data(), static_cast<unsigned int>(unit.size()));
  Drain();
  // With bit 0x4 alone the same unit is packed and sent.
  EXPECT_EQ(rtp_.packets.size(), 1u);
}

TEST_F(SourceChannelTest, TheTimerReportsChangesOnly) {
  RecordingNotify notify;
  // Must not fail when nobody listens, since the timer can run before a sink is set.
  channel_->OnTimer(nullptr);  // no sink: nothing
  channel_->SetNotifySink(&notify);
  channel_->OnDelayChange(40);
  channel_->OnInputFrameRateChanged(14.9f);
  channel_->OnTimer(nullptr);
  // Nothing has changed since the tick before, so no kind may be reported twice.
  channel_->OnTimer(nullptr);
  ASSERT_EQ(notify.Kinds(2).size(), 1u);
  EXPECT_EQ(notify.Kinds(2)[0].value, 40u);
  ASSERT_EQ(notify.Kinds(8).size(), 1u);
  // 14.9 is cut to 14, not rounded.
  EXPECT_EQ(notify.Kinds(8)[0].value, 14u);
  // The send rate once a second, over the buckets' whole seconds.
  CVlxRtpPacket p(1300);
  p.set_payload_type(98);
  p.set_payload_size(961);  // 973 + 27 = 1000 on the wire
  channel_->OnPacketSmoothed(1, p.get_buffer(), p.get_packet_size());
  // Completes one whole second, so the 1000 octets sent in it make a rate of 1000.
  clock_.Advance(1s);
  channel_->OnTimer(nullptr);
  ASSERT_EQ(notify.Kinds(0).size(), 1u);
  EXPECT_EQ(notify.Kinds(0)[0].value, 1000u);
}

}  // namespace

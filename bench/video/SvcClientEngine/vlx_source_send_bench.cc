// One 640 x 480 picture through a video source channel's send path
// (packing, Reed-Solomon FEC at state 3, the send adaptor, the queue and the
// pacing ticks out to a transport), with the access units OpenH264 made of
// the pictures replayed by an encoder double, against OpenH264 encoding
// the same pictures, in one run.
#include <benchmark/benchmark.h>
#include <wels/codec_api.h>

#include <chrono>
#include <vector>

#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/tests/vlx_send_test_support.h"
#include "video/SvcClientEngine/tests/vlx_source_channel_fakes.h"
#include "video/SvcClientEngine/vlx_engine_imp.h"
#include "video/SvcClientEngine/vlx_main.h"

namespace {

using Bytes = std::vector<uint8_t>;
// kFrames is also the intra period, so each pass over the pictures starts with an intra picture.
constexpr int kW = 640, kH = 480, kFrames = 30;

// Made once and shared: the encoder benchmark and the replayed access units come from the same
// pictures.
const std::vector<Bytes>& Pictures() {
  static const std::vector<Bytes> pictures = [] {
    std::vector<Bytes> out;
    for (int i = 0; i < kFrames; ++i) {
      // An I420 picture of 460,800 octets. Filling it with 128 leaves both chroma planes grey;
      // only the luma is written below.
      Bytes f(kW * kH * 3 / 2, 128);
      // A slanted ramp that shifts with i, so the encoder has motion to follow. Values run from 48
      // to 197: in picture 0 the last pixel is 48 + (159 + 79) % 150 = 136.
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) f[y * kW + x] = static_cast<uint8_t>(48 + ((x + 3 * i) / 4 + (y + i) / 6) % 150);
      out.push_back(std::move(f));
    }
    return out;
  }();
  return pictures;
}

// The caller owns the result and must call Uninitialize and then WelsDestroySVCEncoder. Refused
// parameters give null, with the encoder already destroyed.
ISVCEncoder* NewEncoder() {
  ISVCEncoder* encoder = nullptr;
  WelsCreateSVCEncoder(&encoder);
  SEncParamExt param{};
  // Fills every field first; the lines below change only what this benchmark needs, so they must
  // come after.
  encoder->GetDefaultParams(&param);
  param.iUsageType = CAMERA_VIDEO_REAL_TIME;
  param.iPicWidth = kW;
  param.iPicHeight = kH;
  param.iTargetBitrate = 1000000;
  param.iRCMode = RC_BITRATE_MODE;
  param.fMaxFrameRate = 30.0f;
  param.iTemporalLayerNum = 1;
  param.iSpatialLayerNum = 1;
  // With skipping on, rate control could drop a picture and leave its access unit empty.
  param.bEnableFrameSkip = false;
  param.iMultipleThreadIdc = 1;
  param.uiIntraPeriod = kFrames;
  param.sSpatialLayers[0].iVideoWidth = kW;
  param.sSpatialLayers[0].iVideoHeight = kH;
  param.sSpatialLayers[0].fFrameRate = 30.0f;
  param.sSpatialLayers[0].iSpatialBitrate = 1000000;
  param.sSpatialLayers[0].iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
  if (encoder->InitializeExt(&param) != 0) {
    WelsDestroySVCEncoder(encoder);
    return nullptr;
  }
  return encoder;
}

// Encodes picture i; fills units with its NAL units (start codes included).
bool Encode(ISVCEncoder* encoder, int i, std::vector<Bytes>* units) {
  // pData takes writable pointers, hence the cast on the shared pictures.
  auto& picture = const_cast<Bytes&>(Pictures()[static_cast<size_t>(i)]);
  SSourcePicture pic{};
  pic.iColorFormat = videoFormatI420;
  pic.iPicWidth = kW;
  pic.iPicHeight = kH;
  pic.iStride[0] = kW;
  pic.iStride[1] = pic.iStride[2] = kW / 2;
  pic.pData[0] = picture.data();
  pic.pData[1] = picture.data() + kW * kH;
  // The V plane starts after 307,200 octets of luma and 76,800 of U, at 384,000.
  pic.pData[2] = picture.data() + kW * kH * 5 / 4;
  pic.uiTimeStamp = i * 1000 / 30;
  SFrameBSInfo info{};
  if (encoder->EncodeFrame(&pic, &info) != 0) return false;
  // The encoder benchmark passes null, so its time has no copying of units in it.
  if (units == nullptr) return true;
  for (int l = 0; l < info.iLayerNum; ++l) {
    const SLayerBSInfo& layer = info.sLayerInfo[l];
    const unsigned char* at = layer.pBsBuf;
    for (int n = 0; n < layer.iNalCount; ++n) {
      // Copied out, because the bitstream buffer is the encoder's and the next EncodeFrame reuses
      // it. The units lie end to end, so the lengths alone give each start.
      units->emplace_back(at, at + layer.pNalLengthInByte[n]);
      at += layer.pNalLengthInByte[n];
    }
  }
  return true;
}

// Encoded once, in picture order. A failure gives a short or empty list, which is why the caller
// compares the size with kFrames.
const std::vector<std::vector<Bytes>>& AccessUnits() {
  static const std::vector<std::vector<Bytes>> aus = [] {
    std::vector<std::vector<Bytes>> out;
    ISVCEncoder* encoder = NewEncoder();
    if (encoder == nullptr) return out;
    for (int i = 0; i < kFrames; ++i) {
      std::vector<Bytes> units;
      if (!Encode(encoder, i, &units)) break;
      out.push_back(std::move(units));
    }
    encoder->Uninitialize();
    WelsDestroySVCEncoder(encoder);
    return out;
  }();
  return aus;
}

class NullTransport : public IVlxTransportSink {
 public:
  int SendRtpPacket(int, unsigned char*, int len) override {
    ++packets;
    // Returns the full length, so every packet counts as sent.
    return len;
  }
  int SendRtcpPacket(unsigned char*, int len, bool) override { return len; }
  int64_t packets = 0;
};

void BM_OpenH264Encode640(benchmark::State& state) {
  ISVCEncoder* encoder = NewEncoder();
  if (encoder == nullptr) {
    state.SkipWithError("OpenH264 refused the parameters");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    if (!Encode(encoder, i, nullptr)) {
      state.SkipWithError("encode failed");
      break;
    }
    // Wraps after 30 pictures, in step with the intra period.
    i = (i + 1) % kFrames;
  }
  encoder->Uninitialize();
  WelsDestroySVCEncoder(encoder);
}
BENCHMARK(BM_OpenH264Encode640)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SourceSendPath640(benchmark::State& state) {
  // Fetched before the manual clock goes in and before the timed loop, so real encoding touches
  // neither.
  const auto& aus = AccessUnits();
  if (aus.size() != static_cast<size_t>(kFrames)) {
    state.SkipWithError("no access units");
    return;
  }
  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  platform::SetProcessClock(&clock);
  CMmVlxSendController::SetManualTickForTesting(true);
  IVlxEngine* engine = nullptr;
  VlxCreateEngine(&engine);
  // The reference taken here keeps the double alive until the Release at the end, after the
  // engine's.
  auto* encoder = new vlx_source_test::FakeEncoder();
  encoder->AddRef();
  // Registered before the channel is created, so that the channel picks up this double and not a
  // real encoder.
  CVlxVideoSourceChannel::UseEncoderForTesting(encoder);
  NullTransport transport;
  IVlxVideoSourceChannel* out = nullptr;
  engine->CreateVideoSourceChannel(0x1234, 1, &transport, &out);
  auto* channel = static_cast<CVlxVideoSourceChannel*>(out);
  tagVlxEncodeParam param{};
  param.nCodecType = 1;
  param.svc.nModeNum = 1;
  param.svc.nWidth[0] = kW;
  param.svc.nHeight[0] = kH;
  channel->SetEncodeParam(&param);
  // What the encoder reports: one spatial and one temporal layer.
  SVCEncodingParam reported = vlx_send_test::EncodingParam(1, {30.0f}, 30.0f);
  // Reported by hand, as the double has no real encoder behind it to announce its layers.
  channel->OnEncodeParamChanged(&reported);
  StNetworkSetting udp = {20000000, 200000, 8000000, 2};
  channel->SetNetworkOption(udp);
  channel->SetFecLevel(120, true);  // state 3
  size_t next = 0;
  // Each picture put in sends out the next stored access unit under that picture's time stamp,
  // starting over after the last. It captures locals by reference, so it must not run after this
  // function returns.
  encoder->onEncode = [&](video_frame_struct_& format) {
    encoder->Emit(format.time_stamp, {{aus[next], true}});
    next = (next + 1) % aus.size();
  };
  channel->StartSend();
  auto* pacer = static_cast<CMmVlxSendController*>(channel->SendControl());
  video_frame_struct_ format = {VlxI420, kW, kH, 30.0f, 0};
  // The callback above uses only the time stamp, not the pixels, so a token buffer stands for the
  // picture.
  unsigned char picture[16] = {};
  for (auto _ : state) {
    channel->InputMediaFrame(format, picture, sizeof(picture));
    // Three ticks of 11 ms make 33 ms, one picture's time at 30 a second, so the pacer gets as
    // much time as a live source would give it.
    for (int tick = 0; tick < 3; ++tick) {
      clock.Advance(std::chrono::milliseconds(11));
      pacer->DeliveryData();
    }
  }
  if (transport.packets == 0) state.SkipWithError("nothing was sent");
  state.counters["packets_per_picture"] =
      benchmark::Counter(static_cast<double>(transport.packets) / static_cast<double>(state.iterations()));
  engine->Release();
  encoder->Release();
  // The tick mode, run loop and clock are process-wide; they are put back so that later benchmarks
  // don't inherit them.
  CMmVlxSendController::SetManualTickForTesting(false);
  platform::RunLoop::ResetForTesting();
  platform::ResetProcessClockForTesting();
}
BENCHMARK(BM_SourceSendPath640)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

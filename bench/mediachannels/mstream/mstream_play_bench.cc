// A recorded 640 x 360 camera stream with its G.722 voice (30 ms packets),
// fed in real time as raw records into the media-stream
// plug-in, which plays them through the video engine: the video decoded
// and drawn into a view, the audio decoded into an audio renderer. The
// load is the process's CPU time over the real time, with the engine
// library kept loaded as the host keeps it.
//
// layers:3/own_rates:1 is the stream our sender makes for a 640 x 360
// camera: the multi-layer ladder's default level for three layers
// (160 x 90 at 6, 320 x 180 at 12, 640 x 360 at 24 pictures/s), which the
// encoder runs with three temporal layers, one slice a layer and no
// periodic key frame. own_rates:0 has every layer in every picture at 24.
// layers:2 is the older stream: 320 x 180 under 640 x 360, both at 30
// pictures/s, two slices a layer, a key frame every 30.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "mediachannels/mstream/media_stream_ctl.h"
#include "mediachannels/mstream/media_stream_players.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/run_loop.h"
#include "platform/ui/view.h"
#include "video/SvcClientEngine/g722_coder.h"
#include "video/SvcClientEngine/tests/vlx_test_stream.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/common/vlx_module.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kSource = 0x1234;
constexpr int kSeconds = 4;

struct Timed {
  int ms;
  Bytes record;
};

Bytes Raw(const Bytes& packet) {
  CPSESendRawPDU pdu;
  pdu.Set(0, 0, 0x40, packet);
  return QVXPduToBytes(pdu);
}

vlx_test::StreamOptions Options(int layers, bool ownRates) {
  vlx_test::StreamOptions o;
  o.width = 640;
  o.height = 360;
  o.ssrc = kSource;
  if (layers == 3) {
    // The multi-layer ladder's default level for three layers; its lower
    // rates are already halvings of the top's, so the encoder keeps them.
    o.layers = {{160, 90, 64000, 6.0f, 1}, {320, 180, 180000, 12.0f, 1}, {640, 360, 520000, 24.0f, 1}};
    o.bitrate = 764000;
    o.frameRate = 24.0f;
    o.temporalLayers = 3;
    if (!ownRates) {
      for (auto& layer : o.layers) layer.frameRate = o.frameRate;
      o.temporalLayers = 1;
    }
    o.intraPeriod = 0;
  }
  o.frames = static_cast<int>(o.frameRate * kSeconds);
  return o;
}

const std::vector<Timed>& Records(int layers, bool ownRates) {
  static std::map<std::pair<int, bool>, std::vector<Timed>> made;
  auto found = made.find({layers, ownRates});
  if (found != made.end()) return found->second;
  std::vector<Timed>& r = made[{layers, ownRates}];
  const vlx_test::StreamOptions o = Options(layers, ownRates);
  const vlx_test::TestStream stream = vlx_test::MakeTestStream(o);
  if (!stream.ok) {
    r.clear();
    return r;
  }
  for (size_t f = 0; f < stream.frames.size(); ++f) {
    for (const auto& group : stream.frames[f].groups) {
      for (const Bytes& p : group) r.push_back({static_cast<int>(double(f) * 1000 / o.frameRate), Raw(p)});
    }
  }
  int state[kG722StateWords] = {};
  g722_reset_encoder(state);
  state[kG722StrideWord] = 1;
  std::vector<int16_t> pcm(480);
  for (int k = 0; k < kSeconds * 1000 / 30; ++k) {
    for (int i = 0; i < 480; ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin((k * 480 + i) * 0.05));
    // RTP header with the one-word extension of profile 1: channels, rate.
    const uint16_t seq = static_cast<uint16_t>(k + 1);
    const uint32_t ts = static_cast<uint32_t>(k * 480);
    Bytes p = {0x90, 9, uint8_t(seq >> 8), uint8_t(seq), uint8_t(ts >> 24), uint8_t(ts >> 16), uint8_t(ts >> 8),
               uint8_t(ts), uint8_t(kSource >> 24), uint8_t(kSource >> 16), uint8_t(kSource >> 8),
               uint8_t(kSource), 0, 1, 0, 1, 0, 1, 0x3e, 0x80};
    const size_t at = p.size();
    p.resize(at + 240);
    g722_encode(pcm.data(), reinterpret_cast<char*>(p.data() + at), 480, state);
    r.push_back({k * 30, Raw(p)});
  }
  std::stable_sort(r.begin(), r.end(), [](const Timed& a, const Timed& b) { return a.ms < b.ms; });
  return r;
}

struct Host : IQVXCCPSECtl {
  int RequestChannelData(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const unsigned char*) override {
    return 0;
  }
  int OnPlayReady(uint32_t) override { return 0; }
};

void BM_MediaStreamRealTime(benchmark::State& state) {
  vlx_set_module_image_for_testing(QVX_BENCH_APP_DIR "/libvlxclientorvik.so");
  const auto& records = Records(static_cast<int>(state.range(0)), state.range(1) != 0);
  if (records.empty()) {
    state.SkipWithError("no stream");
    vlx_set_module_image_for_testing(nullptr);
    return;
  }
  platform::ui::View parent{platform::gfx::Rect(0, 0, 640, 360)};
  double frames = 0;
  // The host keeps the engine library loaded between sessions.
  VlxInit();
  for (auto _ : state) {
    Host host;
    CMediaStreamCtl ctl;
    ctl.SetHost(&host);
    tagMSRenderInfo render{reinterpret_cast<uintptr_t>(&parent), kSource};
    ctl.HandleCtlInfo(20, 1, sizeof render, reinterpret_cast<const unsigned char*>(&render));
    ctl.HandleCtlInfo(1, 128, 0, nullptr);
    ctl.OnDataIndication(kMediaStreamChannel, 2003, 1004, 0, nullptr);
    auto& loop = platform::RunLoop::Current();
    const auto start = loop.Now();
    size_t next = 0;
    const auto feed = loop.AddTimer(std::chrono::milliseconds(1), std::chrono::milliseconds(10), [&] {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(loop.Now() - start).count();
      while (next < records.size() && records[next].ms <= ms) {
        const Bytes& b = records[next++].record;
        ctl.OnDataIndication(kMediaStreamChannel, 0, 1004, static_cast<uint32_t>(b.size()), b.data());
      }
    });
    loop.RunFor(std::chrono::milliseconds(kSeconds * 1000 + 200));
    loop.CancelTimer(feed);
    auto* video = static_cast<CMediaStreamVideoPlay*>(ctl.VideoPlayer());
    if (video->ListenChannel() != nullptr) frames += static_cast<double>(video->ListenChannel()->GetRenderFrameCount());
  }
  VlxUninit();
  state.counters["pictures"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  vlx_set_module_image_for_testing(nullptr);
}
BENCHMARK(BM_MediaStreamRealTime)
    ->ArgNames({"layers", "own_rates"})
    ->Args({3, 1})
    ->Args({3, 0})
    ->Args({2, 0})
    ->Iterations(3)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

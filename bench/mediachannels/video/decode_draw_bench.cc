// 60 pictures of 640 x 480 encoded by OpenH264: decoded and drawn by the
// video plug-in's decoder road (frame checks, the decoder bundle, the
// queue, the display buffer and the view drawing into a bitmap context)
// against OpenH264 decoding the same access units and converting them to
// the three-byte pixels the plug-in's decoder hands out (and decoding alone).
//
// In the player the RTP session's receive thread hands each frame to the
// instance, which decodes and queues it there; the host's thread takes the
// queue and draws. BM_PluginDecodeAndDraw runs the road that way, a thread
// of its own (kept from run to run, as the session keeps its receive
// thread) feeding the frames as fast as they decode while this thread
// draws what is queued (the Unscaled run draws into a view 4 px larger
// than the picture, so the picture is drawn as it is, without scaling).
// Each pass is timed by the CPU time of the busier of its two threads: on
// a machine with a core for each, that thread sets the pace (the pass's
// real time came within 2 % of it), and on a busy one real time would
// count the threads' waits for a core and their hand-overs' waits for a
// turn, the scheduler's doing, not the road's. The reference is timed by
// its thread's CPU time alike. Its receive_us is the receive thread's CPU
// time per picture, draw_us this thread's, real_ms a pass's real time.
// BM_PluginDecodeAndDrawOneThread does both on one thread: the whole
// road's CPU cost per picture, receive_us its decoding part.
// BM_PluginAndReferenceAlternating times BM_PluginDecodeAndDraw's road and
// BM_OpenH264DecodeAndConvert's in turns within one run, the same way, for
// a ratio of the two that a noisy machine disturbs less than two separate
// runs.
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <wels/codec_api.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "bench/median.h"
#include "mediachannels/video/mm_video_play.h"
#include "mediachannels/video/video_bundle_util.h"
#include "outside/cadexdec/tests/openh264_test_encoder.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/ui/view.h"
#include "rtp/rtplib/rtp_packet.h"

namespace {

constexpr int kW = 640, kH = 480, kFrames = 60;

const std::vector<std::vector<uint8_t>>& Stream() {
  static const std::vector<std::vector<uint8_t>> units = [] {
    std::vector<std::vector<uint8_t>> out;
    cadex_testing::TestEncoder encoder(kW, kH, 1500000, 30);
    std::vector<uint8_t> frame(size_t(kW) * kH * 3 / 2, 128);
    for (int i = 0; i < kFrames; ++i) {
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; x += 4) frame[size_t(y) * kW + x] = uint8_t(30 + (x + y + 4 * i) % 190);
      SFrameBSInfo info;
      if (!encoder.Encode(frame, i * 33, info)) break;
      out.push_back(cadex_testing::AccessUnit(info));
    }
    return out;
  }();
  return units;
}

// The frame packets the RTP session hands the instance: the extension
// carries 640 x 480 and, on the first, the key bit.
const std::vector<std::vector<uint8_t>>& FramePackets() {
  static const std::vector<std::vector<uint8_t>> packets = [] {
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = 0; i < Stream().size(); ++i) {
      std::vector<uint8_t> p = {0x90, 96, 0, uint8_t(i), 0, 0, 0, uint8_t(i), 0, 0, 0x12, 0x34,
                                0,    0,  0, 1,          kW / 16, uint8_t(kH / 16 | (i == 0 ? 0x40 : 0)), 0, 1};
      p.insert(p.end(), Stream()[i].begin(), Stream()[i].end());
      out.push_back(std::move(p));
    }
    return out;
  }();
  return packets;
}

// OpenH264 on its own, as the references decode: no error concealment.
struct DecoderDeleter {
  void operator()(ISVCDecoder* d) const {
    d->Uninitialize();
    WelsDestroyDecoder(d);
  }
};
using Decoder = std::unique_ptr<ISVCDecoder, DecoderDeleter>;

Decoder OpenDecoder() {
  ISVCDecoder* decoder = nullptr;
  if (WelsCreateDecoder(&decoder) != 0 || decoder == nullptr) return nullptr;
  SDecodingParam param{};
  param.eEcActiveIdc = ERROR_CON_DISABLE;
  decoder->Initialize(&param);
  return Decoder(decoder);
}

void BM_OpenH264DecodeAlone(benchmark::State& state) {
  const auto& units = Stream();
  const Decoder decoder = OpenDecoder();
  if (!decoder) {
    state.SkipWithError("no decoder");
    return;
  }
  for (auto _ : state) {
    for (const auto& au : units) {
      unsigned char* planes[3] = {};
      SBufferInfo info{};
      decoder->DecodeFrameNoDelay(au.data(), static_cast<int>(au.size()), planes, &info);
      benchmark::DoNotOptimize(planes[0]);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(units.size()));
}
BENCHMARK(BM_OpenH264DecodeAlone)->Unit(benchmark::kMillisecond);

// The view fills its parent and draws the picture 2 px inside its frame:
// a 640 x 480 view scales it, a 644 x 484 one draws it as it is.
struct Road {
  explicit Road(int w = kW, int h = kH) : parent(platform::gfx::Rect(0, 0, w, h)), context(w, h) {}
  platform::ui::View parent;
  std::unique_ptr<CMmVideoPlay> play = std::make_unique<CMmVideoPlay>();
  platform::gfx::BitmapContext context;

  bool Open() {
    SetModuleFolderForTesting(QVXVIDEO_BENCH_APP_DIR);
    play->Create(&parent);
    if (!play->HasDecoder()) return false;
    play->SetPlayDataType(kVideoTypeBeforeT27);
    play->SetPlayReady(true);
    return true;
  }
  ~Road() {
    play->CleanUp();
    play.reset();
    SetModuleFolderForTesting("");
  }
  void Decode(const std::vector<uint8_t>& bytes) {
    CRTPPacket packet(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    play->ShowIncomingFrame(packet);
  }
  void Draw() {
    play->VideoPlayBack();
    play->View()->DoControlDraw(context);
  }
};

// The 60 pictures decoded by OpenH264 and converted into one buffer.
void DecodeAndConvert(ISVCDecoder& decoder, std::vector<uint8_t>& rgb) {
  for (const auto& au : Stream()) {
    unsigned char* planes[3] = {};
    SBufferInfo info{};
    decoder.DecodeFrameNoDelay(au.data(), static_cast<int>(au.size()), planes, &info);
    if (info.iBufferStatus == 1) {
      const auto& b = info.UsrData.sSystemBuffer;
      libyuv::I420ToRGB24(planes[0], b.iStride[0], planes[1], b.iStride[1], planes[2], b.iStride[1], rgb.data(),
                          kW * 3, b.iWidth, b.iHeight);
    }
    benchmark::DoNotOptimize(rgb.data());
  }
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// OpenH264 with the conversion to the three-byte pixels the plug-in's
// decoder hands out: the least the receive thread's part can cost. Timed
// by this thread's CPU time, as the plug-in's road is.
void BM_OpenH264DecodeAndConvert(benchmark::State& state) {
  const auto& units = Stream();
  const Decoder decoder = OpenDecoder();
  if (!decoder) {
    state.SkipWithError("no decoder");
    return;
  }
  std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
  for (auto _ : state) {
    const double start = ThreadCpuSeconds();
    DecodeAndConvert(*decoder, rgb);
    state.SetIterationTime(ThreadCpuSeconds() - start);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(units.size()));
}
BENCHMARK(BM_OpenH264DecodeAndConvert)->UseManualTime()->Unit(benchmark::kMillisecond);

// The road threaded as in the player. The receive thread lives as long as
// the session, as the RTP session's does: each pass hands it the frames and
// it feeds them all while this thread draws whatever is queued.
class ThreadedRoad {
 public:
  explicit ThreadedRoad(Road& road) : road_(road) {}
  ~ThreadedRoad() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (receive_.joinable()) receive_.join();
  }

  bool Open() {
    if (!road_.Open()) return false;
    FramePackets();  // encoded here, not in the first timed pass
    receive_ = std::thread([this] { Receive(); });
    return true;
  }

  // One pass of the 60 pictures. This thread's loop runs between drawings,
  // as the window's does: the instance posts it the task that arms its
  // playback timer when a picture comes to an empty queue. With nothing
  // queued it sleeps until the next picture is decoded, as the window's
  // loop sleeps until that task comes, not polling: a poll every 50 us
  // woke it some five times a picture.
  // Returns the CPU time of the busier thread in the pass.
  double Pass() {
    const double start = ThreadCpuSeconds();
    road_.play->WaitForKeyFrame(true);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++runs_;
    }
    wake_.notify_one();
    platform::RunLoop& loop = platform::RunLoop::Current();
    for (;;) {
      bool last = false;
      int64_t seen = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        last = fed_ == runs_;
        seen = decoded_;
      }
      loop.RunUntilIdle();
      if (road_.play->QueuedFrames() > 0) {
        road_.Draw();
        ++draws_;
      } else if (last) {
        break;
      } else {
        std::unique_lock<std::mutex> lock(mutex_);
        decodedWake_.wait(lock, [&] { return decoded_ != seen || fed_ == runs_; });
      }
    }
    lastDrawSeconds_ = ThreadCpuSeconds() - start;
    drawSeconds_ += lastDrawSeconds_;
    return std::max(lastDrawSeconds_, lastReceiveSeconds_);
  }

  int64_t draws() const { return draws_; }
  // The receive thread's CPU time in all passes and in the last one.
  double receiveSeconds() const { return receiveSeconds_; }
  double lastReceiveSeconds() const { return lastReceiveSeconds_; }
  // This thread's, in the passes.
  double drawSeconds() const { return drawSeconds_; }
  double lastDrawSeconds() const { return lastDrawSeconds_; }

 private:
  void Receive() {
    for (int done = 0;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || runs_ > done; });
        if (stop_) return;
      }
      const double start = ThreadCpuSeconds();
      for (const auto& bytes : FramePackets()) {
        road_.Decode(bytes);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          ++decoded_;
        }
        decodedWake_.notify_one();
      }
      lastReceiveSeconds_ = ThreadCpuSeconds() - start;
      receiveSeconds_ += lastReceiveSeconds_;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        fed_ = ++done;
      }
      decodedWake_.notify_one();
    }
  }

  Road& road_;
  std::thread receive_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable decodedWake_;
  int runs_ = 0;
  bool stop_ = false;
  int fed_ = 0;
  int64_t decoded_ = 0;
  int64_t draws_ = 0;
  double receiveSeconds_ = 0;
  double lastReceiveSeconds_ = 0;
  double drawSeconds_ = 0;
  double lastDrawSeconds_ = 0;
};

void DecodeOnOneThreadDrawOnAnother(benchmark::State& state, Road& road) {
  ThreadedRoad threaded(road);
  if (!threaded.Open()) {
    state.SkipWithError("no decoder bundle");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double real = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    state.SetIterationTime(threaded.Pass());
    real += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const size_t pictures = FramePackets().size();
  const double receiveSeconds = threaded.receiveSeconds();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pictures));
  state.counters["draws"] = benchmark::Counter(double(threaded.draws()), benchmark::Counter::kAvgIterations);
  // The receive thread's CPU time per picture, against decoding and
  // converting alone.
  state.counters["receive_us"] =
      benchmark::Counter(receiveSeconds * 1e6 / double(pictures), benchmark::Counter::kAvgIterations);
  state.counters["draw_us"] =
      benchmark::Counter(threaded.drawSeconds() * 1e6 / double(pictures), benchmark::Counter::kAvgIterations);
  state.counters["real_ms"] = benchmark::Counter(real * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_PluginDecodeAndDraw(benchmark::State& state) {
  Road road;
  DecodeOnOneThreadDrawOnAnother(state, road);
}
BENCHMARK(BM_PluginDecodeAndDraw)->MeasureProcessCPUTime()->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PluginDecodeAndDrawUnscaled(benchmark::State& state) {
  Road road(kW + 4, kH + 4);
  DecodeOnOneThreadDrawOnAnother(state, road);
}
BENCHMARK(BM_PluginDecodeAndDrawUnscaled)->MeasureProcessCPUTime()->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PluginDecodeAndDrawOneThread(benchmark::State& state) {
  Road road;
  if (!road.Open()) {
    state.SkipWithError("no decoder bundle");
    return;
  }
  const auto& packets = FramePackets();
  double decodeSeconds = 0;
  for (auto _ : state) {
    road.play->WaitForKeyFrame(true);
    for (const auto& bytes : packets) {
      const double start = ThreadCpuSeconds();
      road.Decode(bytes);
      decodeSeconds += ThreadCpuSeconds() - start;
      road.Draw();
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(packets.size()));
  // The decoding part's CPU time per picture, for the receive_us above.
  state.counters["receive_us"] =
      benchmark::Counter(decodeSeconds * 1e6 / double(packets.size()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PluginDecodeAndDrawOneThread)->Unit(benchmark::kMillisecond);

// The goal's two roads in one process, alternating: each iteration times a
// pass of BM_PluginDecodeAndDraw's road and one of BM_OpenH264DecodeAndConvert's
// (which goes first swaps every iteration), so a slow spell of a busy
// machine falls on both alike. Each side is timed as above (the busier
// thread's CPU time, the reference's thread's). ratio is the median of the
// iterations' ratios; plugin_ms and reference_ms are the medians of each,
// receive_ms and draw_ms those of the plug-in's two threads, and
// real_ratio the median ratio of the passes' real times.
void BM_PluginAndReferenceAlternating(benchmark::State& state) {
  Road road;
  ThreadedRoad threaded(road);
  const Decoder decoder = OpenDecoder();
  if (!decoder || !threaded.Open()) {
    state.SkipWithError("no decoder");
    return;
  }
  std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
  using Clock = std::chrono::steady_clock;
  // The pass's time as above (ms) and its real time (ms).
  auto timed = [](auto&& pass) {
    const Clock::time_point start = Clock::now();
    const double cpu = pass();
    return std::pair<double, double>(cpu * 1e3,
                                     std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  };
  auto pluginPass = [&] { return threaded.Pass(); };
  auto referencePass = [&] {
    const double start = ThreadCpuSeconds();
    DecodeAndConvert(*decoder, rgb);
    return ThreadCpuSeconds() - start;
  };
  std::vector<double> plugin, reference, ratios, receive, draw, realRatios;
  for (auto _ : state) {
    std::pair<double, double> p, r;
    if (plugin.size() % 2 == 0) {
      p = timed(pluginPass);
      r = timed(referencePass);
    } else {
      r = timed(referencePass);
      p = timed(pluginPass);
    }
    plugin.push_back(p.first);
    reference.push_back(r.first);
    ratios.push_back(r.first > 0 ? p.first / r.first : 0);
    realRatios.push_back(r.second > 0 ? p.second / r.second : 0);
    receive.push_back(threaded.lastReceiveSeconds() * 1e3);
    draw.push_back(threaded.lastDrawSeconds() * 1e3);
  }
  state.counters["ratio"] = qvxbench::Median(ratios);
  state.counters["plugin_ms"] = qvxbench::Median(plugin);
  state.counters["reference_ms"] = qvxbench::Median(reference);
  state.counters["receive_ms"] = qvxbench::Median(receive);
  state.counters["draw_ms"] = qvxbench::Median(draw);
  state.counters["real_ratio"] = qvxbench::Median(realRatios);
}
BENCHMARK(BM_PluginAndReferenceAlternating)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

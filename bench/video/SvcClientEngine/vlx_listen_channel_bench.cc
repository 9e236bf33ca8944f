// A 640 x 480 camera stream (two spatial layers, 60 pictures) through a
// listen channel in thread mode 0, against the decoder wrapper decoding the
// same access units, in one run. The channel's run uses a decoder that
// hands back a ready picture, so it measures the engine's own work: the
// monitor, the SVC session, frame assembly and delivery.
#include <benchmark/benchmark.h>

#include <vector>

#include "video/SvcClientEngine/tests/vlx_test_stream.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/common/vlx_module.h"

namespace {

// Used both for the encoded stream and for the size ReadyPictureDecoder reports, so the two agree.
constexpr int kW = 640, kH = 480;

// Made once, on the first call. Both benchmarks test ok before anything else, which also keeps the
// encoding out of the timed part.
const vlx_test::TestStream& Stream() {
  static const vlx_test::TestStream stream = [] {
    vlx_test::StreamOptions options;
    options.width = kW;
    options.height = kH;
    options.bitrate = 2500000;
    return vlx_test::MakeTestStream(options);
  }();
  return stream;
}

// Flattens the stream into sending order: frame by frame, and group by group within a frame. The
// packets are copies, so the caller may pass them on as writable buffers.
std::vector<vlx_test::Bytes> Packets() {
  std::vector<vlx_test::Bytes> out;
  for (const auto& frame : Stream().frames) {
    for (const auto& group : frame.groups) out.insert(out.end(), group.begin(), group.end());
  }
  return out;
}

// Gives back the same ready picture for every frame.
class ReadyPictureDecoder : public IVlxDecoder {
 public:
  // Takes its one sample here and holds it until destruction, so no decode call allocates. The
  // size asked for is 921,600 octets, twice what a 640 x 480 4:2:0 picture needs.
  ReadyPictureDecoder(IVlxVideoDecoderSink* sink, IVlxVideoSampleAllocator* allocator) : m_pSink(sink) {
    allocator->GetSample(kW * kH * 3, &m_pSample);
  }
  ~ReadyPictureDecoder() override {
    if (m_pSample != nullptr) m_pSample->Release();
  }
  int32_t Init(VlxVideoType, VlxVideoCodecType) override { return 0; }
  int32_t Unint() override { return 0; }
  int32_t SetOption(int, void*) override { return 0; }
  int32_t GetOption(int, void*) override { return 0; }
  int32_t SetP2Pmode(bool) override { return 0; }
  int32_t DecodeFrame(unsigned long timestamp, unsigned char* data, int len) override {
    // Reads the last octet so that the assembled unit really has to be there. It needs a len of at
    // least 1.
    benchmark::DoNotOptimize(data[len - 1]);
    // Calls the sink from inside the decode call, with the same sample each time, and passes the
    // sink's result back.
    return m_pSink->OnDecoded(29, timestamp, kW, kH, m_pSample);
  }

 private:
  IVlxVideoDecoderSink* m_pSink;
  IVlxVideoSample* m_pSample = nullptr;
};

// The real listen channel with only its decoder factory replaced; everything before and after
// decoding is the production path.
class BenchChannel : public CVlxVideoListenChannel {
 public:
  BenchChannel(IVlxEngine* engine, IVlxVideoSampleAllocator* allocator)
      : CVlxVideoListenChannel(engine, 0x1234, nullptr, allocator), m_pAlloc(allocator) {}

 protected:
  // The channel is itself the decoder's sink, so ready pictures come straight back to it for
  // delivery.
  IVlxDecoder* CreateDecoder() override { return new ReadyPictureDecoder(this, m_pAlloc); }

 private:
  // Held without a reference of its own: the benchmark must release the allocator after the last
  // channel.
  IVlxVideoSampleAllocator* m_pAlloc;
};

// Lives on the benchmark's stack, so AddRef and Release return a fixed 1 and never delete it.
class NullDeliverer : public IVlxVideoDeliverer {
 public:
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t QueryInterface(const _YWUUID&, void** out) override {
    *out = nullptr;
    return VLX_E_NOINTERFACE;
  }
  int32_t DeliverImage(IVlxVideoSample* sample) override {
    benchmark::DoNotOptimize(sample);
    ++delivered;
    return 0;
  }
  int delivered = 0;
};

// Takes the channel's place as the sink of the real decoder. It drops the pictures and gives fixed
// answers to the other callbacks, so the time measured is the decoder wrapper's.
class NullSink : public IVlxVideoDecoderSink {
 public:
  int32_t OnDecoded(int, unsigned long, int, int, void* sample) override {
    benchmark::DoNotOptimize(sample);
    ++pictures;
    return 0;
  }
  int32_t DecideDecodeMode() override { return 1; }
  int32_t OnKeyFrameLost() override { return 0; }
  int32_t OnLTRrecoveryRequest(void*) override { return 0; }
  int32_t OnLTRMarking(void*) override { return 0; }
  int pictures = 0;
};

// Each iteration builds a new channel and tears it down with the timer paused. What is timed is
// the feeding of all packets and the final flush.
void BM_ListenChannelEngineWork(benchmark::State& state) {
  if (!Stream().ok) {
    state.SkipWithError("no stream");
    return;
  }
  std::vector<vlx_test::Bytes> packets = Packets();
  IVlxEngine* engine = nullptr;
  VlxCreateEngine(&engine);
  IVlxVideoSampleAllocator* allocator = nullptr;
  CreateVideoSampleAllocator(64, &allocator);
  NullDeliverer deliverer;
  for (auto _ : state) {
    state.PauseTiming();
    auto* channel = new BenchChannel(engine, allocator);
    channel->AddRef();
    channel->Initialize(7, 1, 0);
    channel->AppendVideoDeliverer(&deliverer);
    state.ResumeTiming();
    for (auto& p : packets) channel->InputPacket(p.data(), static_cast<int>(p.size()), channel->Now(), 0);
    // Pushes through what is still waiting, so that the last pictures are delivered inside the
    // timed part and counted below.
    channel->ForceProcessPendingData();
    state.PauseTiming();
    // Detached before the channel's release, as the same deliverer serves the next iteration's
    // channel.
    channel->RemoveVideoDeliverer(&deliverer);
    channel->Release();
    state.ResumeTiming();
  }
  // The count runs over all iterations: 10 of them must give 600 pictures. A run that lost some
  // did less work, so its time is rejected.
  if (deliverer.delivered != static_cast<int>(state.iterations()) * 60) state.SkipWithError("pictures missing");
  state.SetItemsProcessed(state.iterations() * 60);
  allocator->Release();
  engine->Release();
}
BENCHMARK(BM_ListenChannelEngineWork)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListenChannelDecoder(benchmark::State& state) {
  if (!Stream().ok) {
    state.SkipWithError("no stream");
    return;
  }
  // Set before InitDecodeModule so that the module's set-up sees this path, and cleared again
  // after UninitDecodeModule. VLX_BENCH_APP_DIR has to be a string literal, since it is joined to
  // the file name at compile time.
  vlx_set_module_image_for_testing(VLX_BENCH_APP_DIR "/libvlxclientorvik.so");
  InitDecodeModule();
  IVlxVideoSampleAllocator* allocator = nullptr;
  CreateVideoSampleAllocator(64, &allocator);
  NullSink sink;
  std::vector<vlx_test::Bytes> units;
  // Whole access units, one per picture, where the channel's run gets the same pictures as
  // packets.
  for (const auto& frame : Stream().frames) units.push_back(frame.accessUnit);
  for (auto _ : state) {
    state.PauseTiming();
    // A new decoder each time, so that every iteration starts the stream without pictures left
    // from the last one.
    auto decoder = std::make_unique<CVlxH264SvcDecoder>(&sink, allocator);
    if (decoder->Init(7, 1) != VLX_S_OK) {
      state.SkipWithError("no codec bundles");
      break;
    }
    state.ResumeTiming();
    for (size_t i = 0; i < units.size(); ++i) {
      decoder->DecodeFrame(i, units[i].data(), static_cast<int>(units[i].size()));
    }
    state.PauseTiming();
    // Destroyed while the timer is paused, and before the allocator it was given is released.
    decoder.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 60);
  allocator->Release();
  UninitDecodeModule();
  vlx_set_module_image_for_testing(nullptr);
}
BENCHMARK(BM_ListenChannelDecoder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

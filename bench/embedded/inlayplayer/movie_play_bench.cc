// Playing 300 frames of a 1280 × 720 clip into the movie view, against
// decoding and scaling the same frames with FFmpeg alone; and the sample's
// 640 × 360 movie played in real time into its view (the share of a core it
// takes) and opened to its first picture.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "embedded/inlayplayer/movie/pd_movie_container_view.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/media/movie.h"
#include "tools/mkclip/clip_writer.h"

namespace {

// Times four loops over two generated clips, each written once on first use and then shared by
// path. The movie benchmarks open a clip, attach it to a view and draw the view into a bitmap;
// those that play alternate each draw with one frame's time in the run loop. The first puts a
// manual clock under both the process and the run loop and has to take it out again, since the
// benchmarks after it count on the normal clock. The FFmpeg loop goes through neither view nor run
// loop, as a baseline.
constexpr int kFrames = 300;
constexpr int kFps = 25;

std::string WriteBenchClip(int width, int height, const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_bench_XXXXXX";
  // mkdtemp replaces the X's in place, so from here on dir holds the real folder name and each
  // call gets a folder of its own.
  if (mkdtemp(dir.data()) == nullptr) std::abort();
  mkclip::ClipOptions o;
  o.width = width;
  o.height = height;
  o.fps = kFps;
  // 300 frames at 25 a second make 12 seconds; the cast keeps the division from dropping a
  // fraction if either constant changes.
  o.seconds = double(kFrames) / kFps;
  o.audio = false;
  const std::string p = dir + "/" + name;
  if (!mkclip::WriteClip(p, o)) std::abort();
  return p;
}

const std::string& Clip() {
  static const std::string path = WriteBenchClip(1280, 720, "hd.mov");
  return path;
}

const std::string& SampleSizeClip() {
  static const std::string path = WriteBenchClip(640, 360, "sample.mov");
  return path;
}

void BM_PlayIntoMovieView(benchmark::State& state) {
  Clip();  // written before the clock starts
  platform::ManualClock clock;
  platform::SetProcessClock(&clock);
  // The run loop and the process must share one clock, or the waits below and the movie's time
  // would drift apart.
  platform::RunLoop::Current().SetClock(&clock);
  for (auto _ : state) {
    auto movie = platform::media::Movie::Open(Clip());
    CPDMovieView view(platform::gfx::Rect(0, 0, 1280, 720));
    // The view gets a plain pointer while movie keeps ownership. Being declared after movie, the
    // view is destroyed first.
    view.setMovie(movie.get());
    platform::gfx::BitmapContext bitmap(1280, 720, platform::gfx::BitmapContext::Origin::kTopLeft);
    movie->play();
    for (int i = 0; i < kFrames; ++i) {
      view.Draw(bitmap, view.bounds());
      // 1000 / 25 gives 40 ms a frame, so 300 turns cover the clip's 12 seconds.
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1000 / kFps));
    }
    movie->stop();
  }
  // clock is a local, so both pointers to it are cleared before it goes out of scope.
  platform::RunLoop::Current().SetClock(nullptr);
  platform::SetProcessClock(nullptr);
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_PlayIntoMovieView)->Unit(benchmark::kMillisecond);
// Registered a second time to count the CPU time of the whole process, which includes work done on
// threads other than the benchmark's own.
BENCHMARK(BM_PlayIntoMovieView)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_FFmpegDecodeAndScale(benchmark::State& state) {
  Clip();
  for (auto _ : state) {
    AVFormatContext* fmt = nullptr;
    avformat_open_input(&fmt, Clip().c_str(), nullptr, nullptr);
    avformat_find_stream_info(fmt, nullptr);
    const int v = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[v]->codecpar->codec_id);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, fmt->streams[v]->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    std::vector<uint8_t> rgba(1280 * 720 * 4);
    int frames = 0;
    // One packet may yield no frame or several, so this drains the decoder until it has nothing
    // ready.
    auto take = [&] {
      while (avcodec_receive_frame(dec, frame) == 0) {
        // Returns the same context while sizes and format stay the same, so the scaler is set up
        // once per pass rather than per frame.
        sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), 1280, 720,
                                   AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
        // RGBA is one packed plane: 1280 pixels of 4 bytes make rows of 5120 bytes, and the other
        // planes stay empty.
        const int stride[4] = {1280 * 4, 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
        benchmark::DoNotOptimize(rgba.data());
        ++frames;
      }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == v) {
        avcodec_send_packet(dec, pkt);
        take();
      }
      // Each packet read holds a reference to its data, so it is released here even when it
      // belongs to another stream.
      av_packet_unref(pkt);
    }
    // A null packet tells the decoder that the input has ended; the frames it still holds back
    // come out in the take() that follows.
    avcodec_send_packet(dec, nullptr);
    take();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FFmpegDecodeAndScale)->Unit(benchmark::kMillisecond);

}  // namespace

// Two seconds of the movie on the system's clock, drawn at its frame rate:
// the process's CPU time over the real time is its share of a core.
void BM_PlaySampleMovieInRealTime(benchmark::State& state) {
  SampleSizeClip();
  // 2 * 25 gives 50 draws, 40 ms apart.
  constexpr int kDrawn = 2 * kFps;
  for (auto _ : state) {
    auto movie = platform::media::Movie::Open(SampleSizeClip());
    CPDMovieView view(platform::gfx::Rect(0, 0, 640, 360));
    view.setMovie(movie.get());
    platform::gfx::BitmapContext bitmap(640, 360, platform::gfx::BitmapContext::Origin::kTopLeft);
    movie->play();
    for (int i = 0; i < kDrawn; ++i) {
      view.Draw(bitmap, view.bounds());
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1000 / kFps));
    }
    movie->stop();
  }
  state.SetItemsProcessed(state.iterations() * kDrawn);
}
// The iteration count is fixed because each pass lasts about two seconds whatever the code costs.
// With 200 ms of CPU in 2000 ms of real time, the share would be a tenth of a core.
BENCHMARK(BM_PlaySampleMovieInRealTime)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime()->Unit(
    benchmark::kMillisecond);

// Opening the movie and drawing its first picture.
void BM_OpenSampleMovieToFirstPicture(benchmark::State& state) {
  SampleSizeClip();
  // Made once outside the loop, so that its allocation is not part of the time to the first
  // picture.
  platform::gfx::BitmapContext bitmap(640, 360, platform::gfx::BitmapContext::Origin::kTopLeft);
  for (auto _ : state) {
    auto movie = platform::media::Movie::Open(SampleSizeClip());
    CPDMovieView view(platform::gfx::Rect(0, 0, 640, 360));
    view.setMovie(movie.get());
    view.Draw(bitmap, view.bounds());
  }
}
BENCHMARK(BM_OpenSampleMovieToFirstPicture)->Unit(benchmark::kMillisecond);

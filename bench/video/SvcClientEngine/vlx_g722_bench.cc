// Encoding and decoding 60 s of wideband audio with our coder, against
// libavcodec's coder of the same standard, in one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "video/SvcClientEngine/g722_coder.h"

namespace {

// 60 s at 16 kHz is 960,000 samples, exactly 2,000 frames of 480. The first benchmark's loop has
// no case for a partial last frame, so kSamples must stay a multiple of kFrame.
constexpr size_t kSamples = 16000 * 60;
constexpr size_t kFrame = 480;  // 30 ms

// Built on the first call and kept, so both coders get the same samples. Each benchmark calls it
// before its timed loop, which keeps the sine work out of the result.
const std::vector<short>& Pcm() {
  static const std::vector<short> pcm = [] {
    std::vector<short> p(kSamples);
    unsigned seed = 3;
    for (size_t i = 0; i < p.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      const double t = static_cast<double>(i) / 16000;
      // A 220 Hz tone swelling at 3 Hz, plus noise from -1000 to 1000. The sum stays within 10,000
      // either way, so the cast to short can't overflow.
      p[i] = static_cast<short>(9000 * std::sin(2 * M_PI * 220 * t) * std::sin(2 * M_PI * 3 * t) +
                                static_cast<int>((seed >> 16) % 2001) - 1000);
    }
    return p;
  }();
  return pcm;
}

void BM_G722EncodeDecode60s(benchmark::State& state) {
  std::vector<short> in(Pcm());
  std::vector<char> codes(kFrame / 2);
  std::vector<short> out(kFrame);
  for (auto _ : state) {
    // Fresh state for each iteration: the coders adapt as they run, and carried-over state would
    // make iterations differ.
    int enc[kG722StateWords] = {}, dec[kG722StateWords] = {};
    g722_reset_encoder(enc);
    g722_reset_decoder(dec);
    enc[kG722StrideWord] = dec[kG722StrideWord] = 1;
    for (size_t pos = 0; pos < kSamples; pos += kFrame) {
      g722_encode(in.data() + pos, codes.data(), static_cast<int>(kFrame), enc);
      // The encoder's count is in samples, the decoder's in code octets: 480 samples become 240
      // codes and then 480 samples again.
      g722_decode(codes.data(), out.data(), 0, static_cast<int>(kFrame / 2), dec);
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_G722EncodeDecode60s)->Unit(benchmark::kMillisecond);

void BM_OracleEncodeDecode60s(benchmark::State& state) {
  const AVCodec* ec = avcodec_find_encoder(AV_CODEC_ID_ADPCM_G722);
  const AVCodec* dc = avcodec_find_decoder(AV_CODEC_ID_ADPCM_G722);
  if (ec == nullptr || dc == nullptr) {
    state.SkipWithError("no oracle");
    return;
  }
  const std::vector<short>& pcm = Pcm();
  AVFrame* f = av_frame_alloc();
  AVFrame* g = av_frame_alloc();
  AVPacket* p = av_packet_alloc();
  for (auto _ : state) {
    AVCodecContext* e = avcodec_alloc_context3(ec);
    e->sample_rate = 16000;
    av_channel_layout_default(&e->ch_layout, 1);
    e->sample_fmt = AV_SAMPLE_FMT_S16;
    e->bit_rate = 64000;
    e->frame_size = static_cast<int>(kFrame);
    avcodec_open2(e, ec, nullptr);
    AVCodecContext* d = avcodec_alloc_context3(dc);
    d->sample_rate = 16000;
    av_channel_layout_default(&d->ch_layout, 1);
    d->bits_per_coded_sample = 8;
    avcodec_open2(d, dc, nullptr);
    // Read after avcodec_open2, since opening may settle the size. A frame of 0 would keep the
    // loop below from ever advancing, hence the fallback.
    const size_t frame = e->frame_size > 0 ? static_cast<size_t>(e->frame_size) : kFrame;
    f->nb_samples = static_cast<int>(frame);
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = 16000;
    av_channel_layout_copy(&f->ch_layout, &e->ch_layout);
    av_frame_get_buffer(f, 0);
    for (size_t pos = 0; pos + frame <= kSamples; pos += frame) {
      // The encoder may still hold a reference to the last buffer; this gives f a buffer of its
      // own before it is overwritten.
      av_frame_make_writable(f);
      std::memcpy(f->data[0], pcm.data() + pos, frame * 2);
      avcodec_send_frame(e, f);
      while (avcodec_receive_packet(e, p) == 0) {
        avcodec_send_packet(d, p);
        av_packet_unref(p);
        while (avcodec_receive_frame(d, g) == 0) {
          benchmark::DoNotOptimize(g->data[0]);
          av_frame_unref(g);
        }
      }
    }
    // Drops the buffer and clears the fields, so the next iteration can call av_frame_get_buffer
    // on an empty frame.
    av_frame_unref(f);
    avcodec_free_context(&e);
    avcodec_free_context(&d);
  }
  av_packet_free(&p);
  av_frame_free(&g);
  av_frame_free(&f);
}
BENCHMARK(BM_OracleEncodeDecode60s)->Unit(benchmark::kMillisecond);

}  // namespace

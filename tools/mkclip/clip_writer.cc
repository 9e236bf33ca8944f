/*
 * Encodes a generated clip with the FFmpeg libraries: pictures of one flat colour each, and a tone
 * or the caller's samples as 16-bit PCM. Setup opens an encoder and a stream for each wanted kind,
 * then the header goes out, and one loop feeds whichever stream is behind in time. After it both
 * encoders are drained and the trailer is written, in that order. One struct owns all library
 * objects and frees them on every return, and a failed clip is removed from disk.
 */
#include "tools/mkclip/clip_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace mkclip {

namespace {

constexpr int kAudioFrameSamples = 1024;

struct Writer {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* venc = nullptr;
  AVCodecContext* aenc = nullptr;
  AVStream* vst = nullptr;
  AVStream* ast = nullptr;
  AVFrame* vframe = nullptr;
  AVFrame* rgb = nullptr;  // the picture's colour, scaled into vframe
  AVFrame* aframe = nullptr;
  AVPacket* pkt = nullptr;
  SwsContext* sws = nullptr;
  // Set only once avio_open has succeeded, so the destructor closes nothing that wasn't opened
  // here.
  bool opened_io = false;

  // The free calls accept null, so a return at any stage of the setup cleans up what exists. The
  // file is closed before fmt is freed, because its handle is stored there.
  ~Writer() {
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&aframe);
    av_frame_free(&rgb);
    av_frame_free(&vframe);
    avcodec_free_context(&aenc);
    avcodec_free_context(&venc);
    if (fmt != nullptr && opened_io) avio_closep(&fmt->pb);
    avformat_free_context(fmt);
  }

  // Sends one frame, or null to end the stream, and writes each packet the encoder has ready.
  // EAGAIN means it wants more input and EOF that it is drained; both are success. The
  // interleaving writer takes over the packet's data, so pkt can be filled again.
  bool Flush(AVCodecContext* enc, AVStream* st, AVFrame* frame) {
    if (avcodec_send_frame(enc, frame) < 0) return false;
    for (;;) {
      const int r = avcodec_receive_packet(enc, pkt);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // Without a duration the container's edit list ends at the last
      // picture's start and players drop that picture.
      if (pkt->duration <= 0 && enc->codec_type == AVMEDIA_TYPE_VIDEO) pkt->duration = 1;
      // The container may have replaced the stream's time base when the header was written, so
      // encoder ticks are converted. At 25 fps and a time base of 1/600, a duration of 1 becomes
      // 24.
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      if (av_interleaved_write_frame(fmt, pkt) < 0) return false;
    }
  }
};

int16_t SampleAt(const ClipOptions& o, int64_t n) {
  if (o.sound.empty()) {
    const double t = double(n) / o.sample_rate;
    return static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * o.tone_hz * t)));
  }
  // Supplied sound shorter than the clip is followed by silence.
  if (n >= static_cast<int64_t>(o.sound.size())) return 0;
  const float s = o.sound[static_cast<size_t>(n)];
  // NaN passes through clamp unchanged, and lround has no defined value for it.
  if (!(s == s)) return 0;  // NaN
  // Scaling by 32767 maps 1.0 to 32767 and -1.0 to -32767, so neither end overflows.
  return static_cast<int16_t>(std::lround(32767.0 * std::clamp(s, -1.0f, 1.0f)));
}

bool Fail(std::string* error, const char* what) {
  if (error != nullptr) *error = what;
  return false;
}

bool Write(const std::string& path, const ClipOptions& o, std::string* error) {
  av_log_set_level(AV_LOG_QUIET);
  Writer w;
  // The container format is chosen from the file name's extension.
  if (avformat_alloc_output_context2(&w.fmt, nullptr, nullptr, path.c_str()) < 0 || w.fmt == nullptr) {
    return Fail(error, "no container for that file name");
  }
  w.pkt = av_packet_alloc();
  if (o.video) {
    // Flash video takes none of the MPEG pictures: it gets its own H.263 kind.
    const bool flv = std::strcmp(w.fmt->oformat->name, "flv") == 0;
    const AVCodec* codec = avcodec_find_encoder(flv       ? AV_CODEC_ID_FLV1
                                                : o.mpeg2 ? AV_CODEC_ID_MPEG2VIDEO
                                                          : AV_CODEC_ID_MPEG4);
    if (codec == nullptr) return Fail(error, "no picture encoder");
    w.vst = avformat_new_stream(w.fmt, nullptr);
    w.venc = avcodec_alloc_context3(codec);
    w.venc->width = o.width;
    w.venc->height = o.height;
    // One tick per picture, so a frame's pts is simply its number.
    w.venc->time_base = AVRational{1, o.fps};
    w.venc->framerate = AVRational{o.fps, 1};
    w.venc->pix_fmt = AV_PIX_FMT_YUV420P;
    w.venc->gop_size = o.fps;
    w.venc->sample_aspect_ratio = AVRational{o.sar_num, o.sar_den};
    // Near-lossless, so the colour codes survive.
    w.venc->flags |= AV_CODEC_FLAG_QSCALE;
    // The library takes quality in lambda units, so a quantiser of 2 is multiplied up; it applies
    // because of the QSCALE flag.
    w.venc->global_quality = FF_QP2LAMBDA * 2;
    // Some containers store the codec headers once, outside the packets. The encoder must know
    // this before it is opened.
    if (w.fmt->oformat->flags & AVFMT_GLOBALHEADER) w.venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.venc, codec, nullptr) < 0) return Fail(error, "the picture encoder refused");
    // Copied after opening, since the encoder may fill in its header data only then.
    avcodec_parameters_from_context(w.vst->codecpar, w.venc);
    w.vst->time_base = w.venc->time_base;
    w.vst->sample_aspect_ratio = w.venc->sample_aspect_ratio;
    w.vframe = av_frame_alloc();
    w.vframe->format = AV_PIX_FMT_YUV420P;
    w.vframe->width = o.width;
    w.vframe->height = o.height;
    // The buffer is sized from the format, width and height, so they have to be set first.
    if (av_frame_get_buffer(w.vframe, 0) < 0) return Fail(error, "no picture buffer");
    // The scaler's row readers load past a row's last pixel: the source is
    // a frame buffer of the library's own, padded and aligned for them.
    w.rgb = av_frame_alloc();
    w.rgb->format = AV_PIX_FMT_RGB24;
    w.rgb->width = o.width;
    w.rgb->height = o.height;
    if (av_frame_get_buffer(w.rgb, 0) < 0) return Fail(error, "no picture buffer");
    // Source and target have the same size, so this converts the colour format and doesn't resize
    // the picture.
    w.sws = sws_getContext(o.width, o.height, AV_PIX_FMT_RGB24, o.width, o.height, AV_PIX_FMT_YUV420P,
                           SWS_POINT, nullptr, nullptr, nullptr);
  }
  if (o.audio) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (codec == nullptr) return Fail(error, "no PCM encoder");
    w.ast = avformat_new_stream(w.fmt, nullptr);
    w.aenc = avcodec_alloc_context3(codec);
    w.aenc->sample_fmt = AV_SAMPLE_FMT_S16;
    w.aenc->sample_rate = o.sample_rate;
    av_channel_layout_default(&w.aenc->ch_layout, o.channels);
    w.aenc->time_base = AVRational{1, o.sample_rate};
    if (avcodec_open2(w.aenc, codec, nullptr) < 0) return Fail(error, "the sound encoder refused");
    avcodec_parameters_from_context(w.ast->codecpar, w.aenc);
    w.ast->time_base = w.aenc->time_base;
    w.aframe = av_frame_alloc();
    w.aframe->format = AV_SAMPLE_FMT_S16;
    w.aframe->sample_rate = o.sample_rate;
    av_channel_layout_copy(&w.aframe->ch_layout, &w.aenc->ch_layout);
    // Sized for a full block; only the last block may be shorter, so the buffer never has to grow.
    w.aframe->nb_samples = kAudioFrameSamples;
    if (av_frame_get_buffer(w.aframe, 0) < 0) return Fail(error, "no sound buffer");
  }
  if (!(w.fmt->oformat->flags & AVFMT_NOFILE)) {
    if (avio_open(&w.fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail(error, "cannot write the file");
    w.opened_io = true;
  }
  AVDictionary* mux_options = nullptr;
  // Options the container doesn't know stay in the dictionary without failing the header, and are
  // freed below.
  if (o.time_scale > 0 && o.video) av_dict_set_int(&mux_options, "video_track_timescale", o.time_scale, 0);
  const int header = avformat_write_header(w.fmt, &mux_options);
  av_dict_free(&mux_options);
  if (header < 0) return Fail(error, "the container refused the streams");

  // Rounded to the nearest picture: 1.5 s at 25 fps is 37.5 and gives 38.
  const int64_t frames = o.video ? std::llround(o.seconds * o.fps) : 0;
  const int64_t samples = o.audio ? std::llround(o.seconds * o.sample_rate) : 0;
  int64_t next_frame = 0;
  int64_t next_sample = 0;
  // Interleave by time so the container can write in order.
  while (next_frame < frames || next_sample < samples) {
    // A finished or absent stream gets a time later than any real one, so the other goes on alone.
    // At 25 fps and 48000 Hz the order starts picture 0, sound at 0 and 0.0213 s, picture 1 at
    // 0.04, sound at 0.0427.
    const double vt = next_frame < frames ? double(next_frame) / o.fps : 1e300;
    const double at = next_sample < samples ? double(next_sample) / o.sample_rate : 1e300;
    if (vt <= at) {
      const Rgb c = FrameColour(static_cast<int>(next_frame));
      for (int y = 0; y < o.height; ++y) {
        // Rows may be padded beyond width * 3 bytes, so each start is computed from linesize.
        uint8_t* row = w.rgb->data[0] + size_t(y) * size_t(w.rgb->linesize[0]);
        for (int x = 0; x < o.width; ++x, row += 3) {
          row[0] = c.r;
          row[1] = c.g;
          row[2] = c.b;
        }
      }
      // The encoder may still hold a reference to the last picture; this gives the frame a buffer
      // of its own before it is overwritten.
      if (av_frame_make_writable(w.vframe) < 0) return Fail(error, "picture buffer busy");
      sws_scale(w.sws, w.rgb->data, w.rgb->linesize, 0, o.height, w.vframe->data, w.vframe->linesize);
      w.vframe->pts = next_frame++;
      if (!w.Flush(w.venc, w.vst, w.vframe)) return Fail(error, "picture encoding failed");
    } else {
      if (av_frame_make_writable(w.aframe) < 0) return Fail(error, "sound buffer busy");
      // One second at 48000 Hz is 46 full blocks and a last one of 896 samples.
      const int n = static_cast<int>(std::min<int64_t>(kAudioFrameSamples, samples - next_sample));
      w.aframe->nb_samples = n;
      auto* out = reinterpret_cast<int16_t*>(w.aframe->data[0]);
      for (int i = 0; i < n; ++i) {
        const int16_t v = SampleAt(o, next_sample + i);
        // Samples are interleaved and each channel gets the same value.
        for (int ch = 0; ch < o.channels; ++ch) out[i * o.channels + ch] = v;
      }
      w.aframe->pts = next_sample;
      next_sample += n;
      if (!w.Flush(w.aenc, w.ast, w.aframe)) return Fail(error, "sound encoding failed");
    }
  }
  // A null frame makes the encoder release what it still holds. This has to come before the
  // trailer, after which no packet can be written.
  if (w.venc != nullptr && !w.Flush(w.venc, w.vst, nullptr)) return Fail(error, "picture encoding failed");
  if (w.aenc != nullptr && !w.Flush(w.aenc, w.ast, nullptr)) return Fail(error, "sound encoding failed");
  if (av_write_trailer(w.fmt) < 0) return Fail(error, "the container could not be finished");
  return true;
}

}  // namespace

bool WriteClip(const std::string& path, const ClipOptions& options, std::string* error) {
  // Write's local objects are destroyed when it returns, so the file is already closed when it is
  // removed.
  if (Write(path, options, error)) return true;
  std::remove(path.c_str());  // no half-written clip left behind
  return false;
}

}  // namespace mkclip

/*
 * Opens a movie through FFmpeg from a path, a web address or bytes in memory, and hands out the
 * picture at a time and interleaved float sound from a time on. Both ways of opening end in
 * Prepare, which picks one picture and one sound stream, opens the picture decoder and describes
 * the tracks. A picture request turns its time into stream ticks, runs Decode to leave the right
 * frame in best, then converts that frame. Sound is pulled: SeekAudio sets the place and output
 * format, after which ReadAudio decodes as much as it is asked for. Pictures and sound share one
 * demuxer position and one packet, and each drops the other's packets, so a MovieFile in the
 * middle of one must not be used for the other.
 */
#include "platform/media/movie_file.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <libyuv.h>

namespace platform::media {

namespace {

// A picture decode reads at most this many packets: a damaged file cannot
// keep it going for ever.
constexpr int kMaxPacketsPerPicture = 20000;
// In bytes; the buffer FFmpeg fills through Impl::Read when the movie is in memory.
constexpr int kIoBufferSize = 4096;

// FFmpeg's log level is one setting for the whole process; call_once keeps opens on several
// threads from setting it at the same time.
void QuietLogs() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string PathFromUrl(const std::string& s) {
  static const char kFile[] = "file://";
  if (s.compare(0, sizeof kFile - 1, kFile) != 0) return s;
  std::string out;
  const std::string rest = s.substr(sizeof kFile - 1);
  for (size_t i = 0; i < rest.size(); ++i) {
    // Both digits must exist, so a cut-off or malformed escape such as "%4" at the end stays as
    // literal text, and stoi below is only given valid hex.
    if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
      out += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += rest[i];
    }
  }
  return out;
}

bool HasScheme(const std::string& s, const char* scheme) {
  const size_t n = std::strlen(scheme);
  return s.size() > n && strncasecmp(s.c_str(), scheme, n) == 0;
}

constexpr std::chrono::milliseconds kNetworkTimeout = std::chrono::seconds(20);

// Zero, the start value, means no override: kNetworkTimeout applies.
std::atomic<int64_t>& NetworkTimeoutForTesting() {
  static std::atomic<int64_t> ms{0};
  return ms;
}

// The rw_timeout option is text in microseconds: the default of 20 s gives "20000000".
std::string NetworkTimeoutMicroseconds() {
  const int64_t ms = NetworkTimeoutForTesting().load();
  return std::to_string((ms > 0 ? ms : kNetworkTimeout.count()) * 1000);
}

}  // namespace

// Owns the FFmpeg objects of one open movie. FFmpeg keeps its address as the opaque pointer of the
// callbacks, so it lives on the heap and must not move while fmt or avio exist.
struct MovieFile::Impl {
  AVFormatContext* fmt = nullptr;
  AVIOContext* avio = nullptr;
  // The whole file for OpenMemory, with pos as the read place; unused when FFmpeg opens the path
  // itself.
  std::vector<uint8_t> bytes;
  int64_t pos = 0;
  // Set by whoever gave up waiting for this file; null for none.
  std::shared_ptr<const std::atomic<bool>> interrupt;
  // Stream indexes; negative means no such stream. video also turns negative when its decoder or
  // size is unusable, so video >= 0 implies an open vdec.
  int video = -1;
  int audio = -1;
  AVCodecContext* vdec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  // The frame on show, which is the one the conversions read. It stays referenced between calls so
  // that a later time can decode on from it.
  AVFrame* best = nullptr;
  AVFrame* ahead = nullptr;  // decoded past the last target, shown next
  int64_t best_pts = AV_NOPTS_VALUE;
  int64_t ahead_pts = AV_NOPTS_VALUE;
  bool have_ahead = false;
  bool positioned = false;  // the decoder follows on from best
  SwsContext* sws = nullptr;
  std::vector<uint8_t> planes;  // a scaled picture's planes
  gfx::Size natural;
  std::vector<MovieTrack> tracks;
  // Sound.
  AVCodecContext* adec = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* aframe = nullptr;
  int out_rate = 0;
  int out_channels = 0;
  int64_t skip_frames = 0;  // output frames before the asked time, dropped
  std::vector<float> pending;  // converted, not yet handed out
  // Counts floats, not frames, so it moves in steps of out_channels.
  size_t pending_pos = 0;
  // Set once the decoder has been told that no more packets come; it may still hold frames then.
  bool audio_eof = false;
  int64_t skip_target = 0;  // the asked time, in output frames

  // Runs after a half-finished open too, as these calls accept null. The container is closed
  // before avio because closing may still use it, and FFmpeg leaves I/O supplied by the caller to
  // the caller.
  ~Impl() {
    swr_free(&swr);
    av_frame_free(&aframe);
    avcodec_free_context(&adec);
    sws_freeContext(sws);
    av_frame_free(&ahead);
    av_frame_free(&best);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&vdec);
    avformat_close_input(&fmt);
    if (avio != nullptr) {
      // Freed through avio, not through the pointer first allocated, because FFmpeg may have
      // replaced the buffer meanwhile.
      av_freep(&avio->buffer);
      avio_context_free(&avio);
    }
  }

  // FFmpeg asks this while it waits on a server (and between packets).
  static int Interrupted(void* opaque) {
    const auto* self = static_cast<const Impl*>(opaque);
    // Returning 1 makes the blocked FFmpeg call give up with an error. Relaxed order is enough, as
    // the flag announces no other data.
    return self->interrupt && self->interrupt->load(std::memory_order_relaxed) ? 1 : 0;
  }

  static int Read(void* opaque, uint8_t* buf, int size) {
    auto* self = static_cast<Impl*>(opaque);
    const int64_t left = static_cast<int64_t>(self->bytes.size()) - self->pos;
    // The end must be reported as AVERROR_EOF; FFmpeg does not take a count of 0 as the end.
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buf, self->bytes.data() + self->pos, static_cast<size_t>(n));
    self->pos += n;
    return n;
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<Impl*>(opaque);
    const int64_t size = static_cast<int64_t>(self->bytes.size());
    // AVSEEK_FORCE is only a hint that may be or'ed into whence, so it is masked off before the
    // cases are compared. AVSEEK_SIZE asks for the length and leaves the position alone.
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE:
        return size;
      case SEEK_SET:
        break;
      case SEEK_CUR:
        offset += self->pos;
        break;
      case SEEK_END:
        offset += size;
        break;
      default:
        return -1;
    }
    // The position just past the last byte is allowed; the next Read then reports the end.
    if (offset < 0 || offset > size) return -1;
    self->pos = offset;
    return offset;
  }

  // After the container is open: streams, the picture decoder, sizes.
  bool Prepare() {
    // Reads ahead into the file, since some containers do not state the codec parameters in their
    // header. The choice of streams below depends on them.
    if (avformat_find_stream_info(fmt, nullptr) < 0) return false;
    // Without a match this returns a negative error code, not always -1, so tests on the indexes
    // compare with zero.
    video = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    audio = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (video >= 0) {
      AVStream* st = fmt->streams[video];
      const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
      vdec = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
      if (vdec == nullptr || avcodec_parameters_to_context(vdec, st->codecpar) < 0 ||
          avcodec_open2(vdec, codec, nullptr) < 0 || st->codecpar->width <= 0 ||
          st->codecpar->height <= 0 || st->codecpar->width > gfx::Image::kMaxSide ||
          st->codecpar->height > gfx::Image::kMaxSide) {
        // A picture stream that cannot be decoded, or has a side out of range, is given up rather
        // than failing the open: the movie can still play its sound.
        avcodec_free_context(&vdec);
        video = -1;
      } else {
        // Pixels need not be square. Only the width is stretched: 720x576 with a sample aspect of
        // 16:15 gives 720 * 16 / 15 = 768, so 768x576. The clamp keeps an extreme aspect within
        // the image limits.
        const AVRational sar = av_guess_sample_aspect_ratio(fmt, st, nullptr);
        double w = st->codecpar->width;
        if (sar.num > 0 && sar.den > 0) w = w * sar.num / sar.den;
        natural = gfx::Size{std::clamp(std::round(w), 1.0, double(gfx::Image::kMaxSide)),
                            double(st->codecpar->height)};
      }
    }
    if (video < 0 && audio < 0) return false;
    // Must come before any decoding, because looking for a frame rate may read packets and then
    // move the demuxer back to the start.
    DescribeTracks();
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    best = av_frame_alloc();
    ahead = av_frame_alloc();
    return packet != nullptr && frame != nullptr && best != nullptr && ahead != nullptr;
  }

  // Lists picture and sound streams in file order and skips other kinds, so an index into tracks
  // is not a stream index.
  void DescribeTracks() {
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
      const AVStream* st = fmt->streams[i];
      const AVCodecParameters* par = st->codecpar;
      MovieTrack t;
      if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        t.media_type = kVideoMediaType;
        t.has_frame_rate = true;
      } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        t.media_type = kSoundMediaType;
      } else {
        continue;
      }
      // Containers that do not state a frame count leave it 0.
      t.sample_count = std::max<int64_t>(st->nb_frames, 0);
      // In ticks of the stream's time base; 0 when the stream does not tell its length.
      t.display_duration = st->duration != AV_NOPTS_VALUE && st->duration > 0 ? st->duration : 0;
      // A time scale is whole ticks a second.
      if (st->time_base.num == 1 && st->time_base.den > 0) t.time_scale = st->time_base.den;
      t.mpeg = par->codec_id == AV_CODEC_ID_MPEG1VIDEO || par->codec_id == AV_CODEC_ID_MPEG2VIDEO;
      if (t.mpeg && par->extradata != nullptr && par->extradata_size > 0) {
        t.encoded_frame_rate =
            MpegSequenceFrameRate(std::span<const uint8_t>(par->extradata, size_t(par->extradata_size)));
      }
      // Tried only when the global header gave no rate, as it costs reads and a seek.
      if (t.mpeg && t.encoded_frame_rate == 0) t.encoded_frame_rate = FirstPacketFrameRate(int(i));
      tracks.push_back(t);
    }
  }

  // Streams without a global header carry the sequence header in their
  // first packet: read up to it, then go back to the start.
  int32_t FirstPacketFrameRate(int stream) {
    AVPacket* p = av_packet_alloc();
    if (p == nullptr) return 0;
    int32_t rate = 0;
    // At most 64 packets of any stream are read, and the search stops at the first one of this
    // stream whether or not it carries a header.
    for (int read = 0; read < 64 && av_read_frame(fmt, p) >= 0; ++read) {
      const bool ours = p->stream_index == stream;
      if (ours && p->data != nullptr && p->size > 0)
        rate = MpegSequenceFrameRate(std::span<const uint8_t>(p->data, size_t(p->size)));
      av_packet_unref(p);
      if (ours) break;
    }
    av_packet_free(&p);
    // With stream -1 the time is in FFmpeg's own units, where 0 is the start. Without this rewind,
    // the packets read here would be missing from the next read.
    av_seek_frame(fmt, -1, 0, AVSEEK_FLAG_BACKWARD);
    return rate;
  }

  // Takes the frames the decoder has; true once one starts after target
  // (kept as the frame ahead).
  bool Drain(int64_t target, bool& have) {
    // With target 50 and frames at 0, 40 and 80, the first two become best in turn; 80 is past the
    // target, so it is kept as ahead and the answer is true: 40 is the picture on show at 50.
    while (avcodec_receive_frame(vdec, frame) == 0) {
      const int64_t pts = frame->best_effort_timestamp;
      // The first frame is taken whatever its time, so that a target before the first picture
      // still gives one. A frame without a time is taken as well.
      if (!have || pts == AV_NOPTS_VALUE || pts <= target) {
        // av_frame_move_ref overwrites its destination without releasing it, so the old frame has
        // to be let go first.
        av_frame_unref(best);
        av_frame_move_ref(best, frame);
        best_pts = pts;
        have = true;
        if (pts != AV_NOPTS_VALUE && pts > target) return true;
      } else {
        av_frame_unref(ahead);
        av_frame_move_ref(ahead, frame);
        ahead_pts = pts;
        have_ahead = true;
        return true;
      }
    }
    return false;
  }

  // Going forward a little from the last picture decodes on from there;
  // anything else seeks to the key frame before the target.
  bool Decode(int64_t target) {
    AVStream* st = fmt->streams[video];
    // Five seconds in stream ticks, 450000 at a time base of 1/90000. Further ahead than that, a
    // seek replaces decoding every frame between.
    const int64_t forward = av_rescale_q(5, AVRational{1, 1}, st->time_base);
    bool have = false;
    // With best at 2 s, a target of 3 s decodes on from there, while 1 s or 9 s seeks.
    if (positioned && best_pts != AV_NOPTS_VALUE && best_pts <= target && target - best_pts <= forward) {
      have = true;
      if (have_ahead) {
        // best stays on show until ahead begins, so asking for the same or a slightly later time
        // returns here without reading a packet.
        if (ahead_pts == AV_NOPTS_VALUE || ahead_pts > target) return true;
        av_frame_unref(best);
        av_frame_move_ref(best, ahead);
        best_pts = ahead_pts;
        have_ahead = false;
      }
    } else {
      // Drops frames still inside the decoder from the old place, and lets it take packets again
      // after it was drained at the end of the file.
      avcodec_flush_buffers(vdec);
      av_frame_unref(ahead);
      have_ahead = false;
      // Lands on a key frame at or before the target, as later frames need it to decode. If the
      // stream cannot be sought by time, byte 0 is tried and decoding runs forward from there.
      if (av_seek_frame(fmt, video, target, AVSEEK_FLAG_BACKWARD) < 0) {
        av_seek_frame(fmt, video, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE);
      }
    }
    positioned = true;
    bool done = false;
    // The limit counts packets of every stream, not only the picture's.
    for (int n = 0; n < kMaxPacketsPerPicture && !done; ++n) {
      if (av_read_frame(fmt, packet) < 0) break;
      if (packet->stream_index == video) {
        // A packet the decoder refuses is skipped; its frames are lost, not the rest.
        avcodec_send_packet(vdec, packet);
        done = Drain(target, have);
      }
      av_packet_unref(packet);
    }
    if (!done) {
      // The file ended, or the limit was reached, before a frame past the target came. A null
      // packet makes the decoder give up the frames it holds back for reordering, among which the
      // last pictures are found.
      avcodec_send_packet(vdec, nullptr);
      Drain(target, have);
      // The decoder is drained; the next picture starts with a seek.
      positioned = false;
    }
    if (!have) positioned = false;
    return have;
  }

  // Opened at the first sound seek, so a movie used only for its pictures needs no sound decoder.
  // On failure adec is null again and the next seek tries anew.
  bool OpenAudioDecoder() {
    if (adec != nullptr) return true;
    AVStream* st = fmt->streams[audio];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    adec = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (adec == nullptr || avcodec_parameters_to_context(adec, st->codecpar) < 0 ||
        avcodec_open2(adec, codec, nullptr) < 0) {
      avcodec_free_context(&adec);
      return false;
    }
    aframe = av_frame_alloc();
    return aframe != nullptr;
  }

  // Has to succeed once before ReadAudio yields anything. rate and channels describe the output;
  // the resampler made here converts from whatever the stream holds.
  bool SeekAudio(TimeValue t, int rate, int channels) {
    if (audio < 0 || rate <= 0 || channels <= 0 || channels > 8 || !OpenAudioDecoder()) return false;
    AVStream* st = fmt->streams[audio];
    // Down, so that the packet sought starts at or before the time.
    int64_t target =
        av_rescale_rnd(t.value, int64_t{st->time_base.den}, int64_t{t.scale} * st->time_base.num, AV_ROUND_DOWN);
    // Asked times count from the start of the movie, while packet times count from the stream's
    // own start time.
    if (st->start_time != AV_NOPTS_VALUE) target += st->start_time;
    avcodec_flush_buffers(adec);
    if (av_seek_frame(fmt, audio, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // A new resampler also discards samples held back from the earlier place, which would
    // otherwise be heard first.
    swr_free(&swr);
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, channels);
    const int r = swr_alloc_set_opts2(&swr, &out_layout, AV_SAMPLE_FMT_FLT, rate, &adec->ch_layout,
                                      adec->sample_fmt, adec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out_layout);
    if (r < 0 || swr == nullptr || swr_init(swr) < 0) return false;
    out_rate = rate;
    out_channels = channels;
    skip_frames = -1;  // set from the first decoded frame's time
    // 1500/1000 s at 48000 Hz gives output frame 72000.
    skip_target = av_rescale_rnd(t.value, rate, t.scale, AV_ROUND_DOWN);
    pending.clear();
    pending_pos = 0;
    audio_eof = false;
    return true;
  }

  // Decodes the next sound frame into pending; false at the end.
  bool DecodeAudio() {
    for (int n = 0; n < kMaxPacketsPerPicture; ++n) {
      // Frames are taken before another packet is read, because one packet may hold several.
      if (avcodec_receive_frame(adec, aframe) == 0) {
        // The seek lands on a packet boundary, usually early. If 72000 was asked for and the first
        // frame starts at 1.48 s, output frame 71040, then 960 frames are to be dropped. A first
        // frame later than the asked time drops nothing.
        if (skip_frames < 0) {
          AVStream* st = fmt->streams[audio];
          int64_t pts = aframe->best_effort_timestamp;
          if (pts == AV_NOPTS_VALUE) pts = 0;
          if (st->start_time != AV_NOPTS_VALUE) pts -= st->start_time;
          skip_frames = std::max<int64_t>(0, skip_target - av_rescale_q(pts, st->time_base, AVRational{1, out_rate}));
        }
        // An upper bound that includes samples the resampler still holds; pending is cut to the
        // true count after the conversion.
        const int max_out = swr_get_out_samples(swr, aframe->nb_samples);
        if (max_out < 0) return false;
        pending.assign(size_t(max_out) * out_channels, 0.0f);
        // The output format is interleaved, so one plane carries all channels.
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pending.data())};
        const int got = swr_convert(swr, out, max_out, const_cast<const uint8_t**>(aframe->extended_data),
                                    aframe->nb_samples);
        av_frame_unref(aframe);
        if (got < 0) return false;
        pending.resize(size_t(got) * out_channels);
        pending_pos = 0;
        return true;
      }
      // The decoder was already told of the end and has no frame left, so the sound is finished.
      if (audio_eof) return false;
      if (av_read_frame(fmt, packet) < 0) {
        // Tells the decoder that the input is over; the loop goes on to collect the frames it
        // still holds.
        avcodec_send_packet(adec, nullptr);
        audio_eof = true;
        continue;
      }
      if (packet->stream_index == audio) avcodec_send_packet(adec, packet);
      av_packet_unref(packet);
    }
    return false;
  }

  // Returns the frames written, not floats; out needs room for frames times the channel count of
  // the last SeekAudio. A short count means that the sound ended or decoding failed.
  size_t ReadAudio(float* out, size_t frames) {
    if (swr == nullptr) return 0;
    size_t written = 0;
    while (written < frames) {
      if (pending_pos >= pending.size() && !DecodeAudio()) break;
      size_t have = (pending.size() - pending_pos) / size_t(out_channels);
      // Dropping can span several decoded frames. With 960 to drop and 1024 pending, 960 go and
      // the next turn hands out the other 64.
      if (skip_frames > 0) {
        const size_t drop = std::min<size_t>(have, size_t(skip_frames));
        pending_pos += drop * size_t(out_channels);
        skip_frames -= int64_t(drop);
        continue;
      }
      const size_t n = std::min(have, frames - written);
      std::memcpy(out + written * size_t(out_channels), pending.data() + pending_pos, n * out_channels * sizeof(float));
      pending_pos += n * size_t(out_channels);
      written += n;
    }
    return written;
  }

  // Scales best to w x h in the given layout, 4 bytes a pixel.
  bool Scale(AVPixelFormat format, uint8_t* dst, int w, int h) {
    // When the faster path declines the picture, the general conversion below handles it.
    if (format == AV_PIX_FMT_RGB32 && ScaleI420(dst, w, h)) return true;
    // Gives back the same context while sizes and formats stay the same. Otherwise it frees the
    // old one and makes another, so the result must replace sws.
    sws = sws_getCachedContext(sws, best->width, best->height, static_cast<AVPixelFormat>(best->format), w, h,
                               format, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (sws == nullptr) return false;
    uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
    const int strides[4] = {w * 4, 0, 0, 0};
    return sws_scale(sws, best->data, best->linesize, 0, best->height, planes, strides) > 0;
  }

  // Planar 4:2:0 pictures of the usual studio-range colours scaled to
  // another size as libyuv does it (in the planes, then converted at the
  // size drawn), a little under two thirds of what the scaling conversion
  // costs; false (nothing written) for any other picture or size.
  bool ScaleI420(uint8_t* dst, int w, int h) {
    // The conversion below uses the BT.601 matrix with studio range. Full-range pictures and other
    // matrices, such as BT.709, would come out in wrong colours, so they are left to swscale.
    if (best->format != AV_PIX_FMT_YUV420P || best->color_range == AVCOL_RANGE_JPEG) return false;
    if (best->colorspace != AVCOL_SPC_UNSPECIFIED && best->colorspace != AVCOL_SPC_BT470BG &&
        best->colorspace != AVCOL_SPC_SMPTE170M)
      return false;
    if (w == best->width && h == best->height) return false;  // converted alone faster
    // Chroma sides round up so that an odd last row or column has colour: a 5x3 picture has 3x2
    // chroma planes, and planes needs 15 + 2 * 6 = 27 bytes.
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    planes.resize(size_t(w) * size_t(h) + 2 * size_t(cw) * size_t(ch));
    uint8_t* y = planes.data();
    uint8_t* u = y + size_t(w) * size_t(h);
    uint8_t* v = u + size_t(cw) * size_t(ch);
    if (libyuv::I420Scale(best->data[0], best->linesize[0], best->data[1], best->linesize[1], best->data[2],
                          best->linesize[2], best->width, best->height, y, w, u, cw, v, cw, w, h,
                          libyuv::kFilterBox) != 0)
      return false;
    // libyuv's ARGB is FFmpeg's RGB32 on a little-endian machine: B, G, R, A bytes.
    return libyuv::I420ToARGB(y, w, u, cw, v, cw, dst, w * 4, w, h) == 0;
  }

  // The size comes from natural, with the sample aspect applied, not from the frame; the frame is
  // only checked for being there. The product is taken in 64 bits so that it cannot wrap before
  // the comparison.
  bool NaturalSides(int& w, int& h) const {
    if (best->width <= 0 || best->height <= 0) return false;
    w = static_cast<int>(natural.width);
    h = static_cast<int>(natural.height);
    return uint64_t(w) * uint64_t(h) <= gfx::Image::kMaxPixels;
  }

  // out is replaced only on success.
  bool Convert(gfx::Image& out) {
    int w = 0, h = 0;
    if (!NaturalSides(w, h)) return false;
    gfx::Image image(w, h);
    if (image.empty() || !Scale(AV_PIX_FMT_RGBA, image.pixels().data(), w, h)) return false;
    out = std::move(image);
    return true;
  }

  bool ConvertWords(std::vector<uint32_t>& words, int& width, int& height, gfx::Size size) {
    int w = 0, h = 0;
    if (!NaturalSides(w, h)) return false;
    // A size that is empty, below one pixel or beyond the image limits is ignored, and the natural
    // size stands. Fractions are cut off: 320.9 becomes 320.
    if (size.width >= 1 && size.height >= 1 && size.width <= gfx::Image::kMaxSide &&
        size.height <= gfx::Image::kMaxSide && uint64_t(size.width) * uint64_t(size.height) <= gfx::Image::kMaxPixels) {
      w = static_cast<int>(size.width);
      h = static_cast<int>(size.height);
    }
    // words may already be resized or partly written when this fails; width and height are set
    // only on success.
    words.resize(size_t(w) * size_t(h));
    // RGB32 is FFmpeg's native-endian 0xAARRGGBB.
    if (!Scale(AV_PIX_FMT_RGB32, reinterpret_cast<uint8_t*>(words.data()), w, h)) return false;
    width = w;
    height = h;
    return true;
  }
};

MovieFile::MovieFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
MovieFile::~MovieFile() = default;

bool MovieFile::IsRemote(const std::string& path_or_url) {
  return HasScheme(path_or_url, "http://") || HasScheme(path_or_url, "https://");
}

void MovieFile::SetNetworkTimeoutForTesting(std::chrono::milliseconds timeout) {
  // Read when a movie is opened, so it affects later opens only. Zero or less brings the default
  // back.
  NetworkTimeoutForTesting() = timeout.count();
}

std::unique_ptr<MovieFile> MovieFile::Open(const std::string& path_or_url,
                                           std::shared_ptr<const std::atomic<bool>> interrupt) {
  QuietLogs();
  const std::string path = PathFromUrl(path_or_url);
  if (path.empty()) return nullptr;
  // Files, and movies streamed over HTTP or HTTPS with the server's
  // certificate checked against the system's anchors. FFmpeg is to open no
  // other protocol for it (redirects included).
  const bool web = IsRemote(path);
  // A file URL has lost its prefix by now, so any scheme still there is one that is not supported.
  if (!web && path.find("://") != std::string::npos) return nullptr;
  auto impl = std::make_unique<Impl>();
  // Set before the open below, so that a caller who gives up can end the open itself and not just
  // later reads.
  impl->interrupt = std::move(interrupt);
  impl->fmt = avformat_alloc_context();
  if (impl->fmt == nullptr) return nullptr;
  impl->fmt->interrupt_callback = AVIOInterruptCB{&Impl::Interrupted, impl.get()};
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", web ? "http,https,tls,tcp" : "file", 0);
  if (web) {
    av_dict_set(&options, "tls_verify", "1", 0);
    // A server that stops answering ends the open or the read.
    av_dict_set(&options, "rw_timeout", NetworkTimeoutMicroseconds().c_str(), 0);
  }
  // On failure avformat_open_input frees the context.
  const int r = avformat_open_input(&impl->fmt, path.c_str(), nullptr, &options);
  // avformat_open_input leaves the options it did not use in the dictionary, so it is freed on
  // success and failure alike.
  av_dict_free(&options);
  if (r < 0) return nullptr;
  if (!impl->Prepare()) return nullptr;
  return std::unique_ptr<MovieFile>(new MovieFile(std::move(impl)));
}

std::unique_ptr<MovieFile> MovieFile::OpenMemory(std::vector<uint8_t> bytes) {
  QuietLogs();
  auto impl = std::make_unique<Impl>();
  impl->bytes = std::move(bytes);
  // Taken from FFmpeg's allocator because FFmpeg may free or replace this buffer itself.
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  if (buffer == nullptr) return nullptr;
  impl->avio = avio_alloc_context(buffer, kIoBufferSize, 0, impl.get(), &Impl::Read, nullptr, &Impl::Seek);
  if (impl->avio == nullptr) {
    // No avio exists to own the buffer yet, so ~Impl would not free it.
    av_free(buffer);
    return nullptr;
  }
  impl->fmt = avformat_alloc_context();
  if (impl->fmt == nullptr) return nullptr;
  // Set before the open, which then reads through our callbacks rather than opening a path.
  impl->fmt->pb = impl->avio;
  impl->fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
  // On failure avformat_open_input frees the context (not our I/O).
  if (avformat_open_input(&impl->fmt, nullptr, nullptr, nullptr) < 0) return nullptr;
  if (!impl->Prepare()) return nullptr;
  return std::unique_ptr<MovieFile>(new MovieFile(std::move(impl)));
}

TimeValue MovieFile::Duration() const {
  int64_t us = impl_->fmt->duration;
  if (us == AV_NOPTS_VALUE || us < 0) us = 0;
  // From microseconds to milliseconds, rounded to the nearest: 2500400 becomes 2500/1000. An
  // unknown length is reported as 0.
  return TimeValue{av_rescale(us, 1000, AV_TIME_BASE), 1000};
}

gfx::Size MovieFile::NaturalSize() const { return impl_->video >= 0 ? impl_->natural : gfx::Size{}; }
bool MovieFile::HasVideo() const { return impl_->video >= 0; }
bool MovieFile::HasAudio() const { return impl_->audio >= 0; }

// 0 when there is no picture stream or no rate can be told.
double MovieFile::FrameRate() const {
  if (impl_->video < 0) return 0;
  const AVRational r = av_guess_frame_rate(impl_->fmt, impl_->fmt->streams[impl_->video], nullptr);
  return r.num > 0 && r.den > 0 ? av_q2d(r) : 0;
}

const std::vector<MovieTrack>& MovieFile::Tracks() const { return impl_->tracks; }

// Looks for the start code 00 00 01 B3 and returns frames a second in 16.16 fixed point, or 0 if
// none is found. 25 gives 1638400; 30000/1001 gives 1964116 after rounding.
int32_t MpegSequenceFrameRate(std::span<const uint8_t> bytes) {
  // The rate codes 1 to 8 of the sequence header, as numerator / denominator.
  static constexpr int kRates[9][2] = {{0, 1},     {24000, 1001}, {24, 1}, {25, 1},     {30000, 1001},
                                       {30, 1},    {50, 1},       {60000, 1001}, {60, 1}};
  // A header is read up to its eighth byte, where the low four bits hold the rate code. Adding to
  // i, rather than subtracting from the size, avoids unsigned wrap-around on short input.
  for (size_t i = 0; i + 8 <= bytes.size(); ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1 || bytes[i + 3] != 0xB3) continue;
    const int code = bytes[i + 7] & 0x0F;
    if (code < 1 || code > 8) return 0;
    // 60000 * 65536 does not fit in 32 bits, hence the 64-bit product; half the denominator is
    // added to round to the nearest.
    return int32_t((int64_t(kRates[code][0]) * 65536 + kRates[code][1] / 2) / kRates[code][1]);
  }
  return 0;
}

// The rate stored in the file, which need not be the one asked of SeekAudio.
int MovieFile::AudioSampleRate() const {
  return impl_->audio >= 0 ? impl_->fmt->streams[impl_->audio]->codecpar->sample_rate : 0;
}

int MovieFile::AudioChannels() const {
  return impl_->audio >= 0 ? impl_->fmt->streams[impl_->audio]->codecpar->ch_layout.nb_channels : 0;
}

bool MovieFile::PictureAt(TimeValue t, gfx::Image& out) {
  if (impl_->video < 0 || t.scale <= 0) return false;
  AVStream* st = impl_->fmt->streams[impl_->video];
  // 1500/1000 s becomes 135000 ticks at a time base of 1/90000; the stream's start time is then
  // added, as in SeekAudio.
  int64_t target = av_rescale_q(t.value, AVRational{1, t.scale}, st->time_base);
  if (st->start_time != AV_NOPTS_VALUE) target += st->start_time;
  if (!impl_->Decode(target)) return false;
  return impl_->Convert(out);
}

bool MovieFile::SeekAudio(TimeValue t, int rate, int channels) {
  if (t.scale <= 0) return false;
  return impl_->SeekAudio(t, rate, channels);
}

size_t MovieFile::ReadAudio(float* interleaved, size_t frames) { return impl_->ReadAudio(interleaved, frames); }

// Finds its picture as PictureAt does, but writes native words at the size asked for. The two
// share the decoder position, so calls to either can decode on from the other.
bool MovieFile::PictureWordsAt(TimeValue t, std::vector<uint32_t>& words, int& width, int& height, gfx::Size size) {
  if (impl_->video < 0 || t.scale <= 0) return false;
  AVStream* st = impl_->fmt->streams[impl_->video];
  int64_t target = av_rescale_q(t.value, AVRational{1, t.scale}, st->time_base);
  if (st->start_time != AV_NOPTS_VALUE) target += st->start_time;
  if (!impl_->Decode(target)) return false;
  return impl_->ConvertWords(words, width, height, size);
}

const std::vector<std::string>& MovieFile::DemuxableExtensions() {
  static const std::vector<std::string> list = [] {
    // The set sorts the names and removes those that several formats share.
    std::set<std::string> found;
    void* it = nullptr;
    while (const AVInputFormat* f = av_demuxer_iterate(&it)) {
      // A format found by its content alone answers to its own names.
      std::string all = f->extensions != nullptr ? f->extensions : f->name;
      size_t start = 0;
      // For "mov,mp4" the pieces start at 0 and 4; the last ends at size 7, which puts start at 8
      // and ends the loop.
      while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos) comma = all.size();
        std::string ext = all.substr(start, comma - start);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!ext.empty()) found.insert(ext);
        start = comma + 1;
      }
    }
    return std::vector<std::string>(found.begin(), found.end());
  }();
  return list;
}

}  // namespace platform::media

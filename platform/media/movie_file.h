// A movie or sound file read through FFmpeg: what it holds (duration,
// natural size with the sample aspect applied, picture and sound streams,
// frame rate) and the picture shown at a given time, found by an exact
// seek (the key frame before it, then decoding up to it). Times are values
// in a time scale, as the movie toolbox gave them. One thread at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/gfx/size.h"
#include "platform/media/movie_track.h"

namespace platform::media {

struct TimeValue {
  int64_t value = 0;
  int32_t scale = 1000;
  double Seconds() const { return scale > 0 ? double(value) / scale : 0.0; }
  static TimeValue FromSeconds(double s, int32_t scale = 1000) {
    return TimeValue{static_cast<int64_t>(s * scale + (s >= 0 ? 0.5 : -0.5)), scale};
  }
  friend bool operator==(const TimeValue&, const TimeValue&) = default;
};

class MovieFile {
 public:
  // A path, a file:// URL, or an http:// or https:// address streamed from
  // its server (a certificate the system does not trust is refused);
  // addresses of other schemes are refused. Null when FFmpeg cannot open
  // or read it, or it holds neither a picture nor a sound stream. A server
  // that stops answering ends the open, or a later read, after the network
  // time-out. While interrupt (when given) is set, the open and every read
  // of the file end at once, failed.
  static std::unique_ptr<MovieFile> Open(const std::string& path_or_url,
                                         std::shared_ptr<const std::atomic<bool>> interrupt = nullptr);
  // The same over bytes in memory (kept by the movie).
  static std::unique_ptr<MovieFile> OpenMemory(std::vector<uint8_t> bytes);

  ~MovieFile();
  MovieFile(const MovieFile&) = delete;
  MovieFile& operator=(const MovieFile&) = delete;

  // In milliseconds.
  TimeValue Duration() const;
  gfx::Size NaturalSize() const;
  bool HasVideo() const;
  bool HasAudio() const;
  double FrameRate() const;  // 0 without a picture stream
  // One entry a picture or sound stream, in stream order.
  const std::vector<MovieTrack>& Tracks() const;
  int AudioSampleRate() const;
  int AudioChannels() const;

  // The picture shown at t (the last frame starting at or before it),
  // RGBA at the natural size. False without a picture stream or when
  // nothing decodes.
  bool PictureAt(TimeValue t, gfx::Image& out);
  // The same as native 32-bit words 0xAARRGGBB (opaque), rows from the
  // top, for drawing without a conversion: at the natural size, or scaled
  // to size when both its sides are positive (and it holds at most
  // Image::kMaxPixels).
  bool PictureWordsAt(TimeValue t, std::vector<uint32_t>& words, int& width, int& height, gfx::Size size = {});

  // Sound from t on (one reader serves pictures or sound, not both), as
  // interleaved floats at the given rate and channel
  // count: SeekAudio, then ReadAudio as often as needed. ReadAudio fills
  // what it can and answers the frames written (fewer at the end).
  bool SeekAudio(TimeValue t, int rate, int channels);
  size_t ReadAudio(float* interleaved, size_t frames);

  // An http:// or https:// address: its open waits on a server.
  static bool IsRemote(const std::string& path_or_url);
  // How long a read from a server may wait for bytes (20 s); zero restores
  // that. For tests.
  static void SetNetworkTimeoutForTesting(std::chrono::milliseconds timeout);

  // File name extensions (lower case, without the dot) of the formats
  // FFmpeg can read.
  static const std::vector<std::string>& DemuxableExtensions();

 private:
  struct Impl;
  explicit MovieFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::media

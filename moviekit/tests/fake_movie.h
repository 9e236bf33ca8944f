// A movie with the tracks and size a test gives it: no file, no decoding.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/media/movie.h"

namespace moviekit_testing {

// Playback calls do nothing and the position stays at 0, so results don't depend on timing. Tests
// steer the movie by setting the public fields directly.
class FakeMovie : public platform::media::Movie {
 public:
  explicit FakeMovie(platform::gfx::Size size = {320, 240}, std::vector<platform::media::MovieTrack> tracks = {})
      : size_(size), tracks_(std::move(tracks)) {}

  const std::string& url() const override { return url_; }
  // 6000 units at 600 a second, a movie of 10 seconds.
  platform::media::TimeValue duration() const override { return {6000, 600}; }
  platform::media::TimeValue currentTime() const override { return {0, 600}; }
  void setCurrentTime(platform::media::TimeValue) override {}
  int32_t timeScale() const override { return 600; }
  platform::gfx::Size naturalSize() const override { return size_; }
  bool hasVideo() const override { return video_; }
  bool hasAudio() const override { return audio_; }
  const std::vector<platform::media::MovieTrack>& tracks() const override { return tracks_; }
  void play() override {}
  void stop() override {}
  void gotoBeginning() override {}
  float rate() const override { return 0; }
  void setRate(float) override {}
  float volume() const override { return volume_.load(); }
  void setVolume(float v) override { volume_.store(v); }
  bool muted() const override { return false; }
  void setMuted(bool) override {}
  void setDelegate(platform::media::MovieDelegate*) override {}
  platform::media::MovieAudioContext* audioContext() override { return context_; }
  std::shared_ptr<const platform::media::MoviePicture> currentNativePicture() override { return nullptr; }

  std::string url_ = "file:///media/clip.mov";
  platform::gfx::Size size_;
  std::vector<platform::media::MovieTrack> tracks_;
  // These flags are independent of tracks_: adding a SoundTrack doesn't make hasAudio true, a test
  // has to set audio_ as well.
  bool video_ = true;
  bool audio_ = false;
  // Atomic, so one thread can set the volume while another reads it.
  std::atomic<float> volume_{1};
  // Not owned; a test that sets it must keep the context alive as long as the movie may hand it
  // out.
  platform::media::MovieAudioContext* context_ = nullptr;
};

// The rate follows from the three numbers: 300 samples over 6000 units at scale 600 last 10
// seconds, which is 30 pictures a second.
inline platform::media::MovieTrack VideoTrack(int64_t samples, int64_t duration, int32_t scale) {
  platform::media::MovieTrack t;
  t.media_type = platform::media::kVideoMediaType;
  t.has_frame_rate = true;
  t.sample_count = samples;
  t.display_duration = duration;
  t.time_scale = scale;
  return t;
}

inline platform::media::MovieTrack SoundTrack() {
  platform::media::MovieTrack t;
  t.media_type = platform::media::kSoundMediaType;
  return t;
}

}  // namespace moviekit_testing

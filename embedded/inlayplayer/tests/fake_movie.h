// A movie of a given length and size that plays only when told: no file,
// no decoding, its time set by the test.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "platform/media/movie.h"

namespace inlay_testing {

// All times are kept in units of 1/600 second. Playing changes only the rate; the position moves
// through setCurrentTime, gotoBeginning and AdvanceSeconds, so tests do not depend on real time.
class FakeMovie : public platform::media::Movie {
 public:
  // The length is cut to whole units: 2.5 seconds become 1500.
  FakeMovie(double seconds, platform::gfx::Size size, bool video = true)
      : duration_{static_cast<int64_t>(seconds * 600), 600}, size_(size), video_(video) {}

  const std::string& url() const override { return url_; }
  platform::media::TimeValue duration() const override { return duration_; }
  platform::media::TimeValue currentTime() const override { return {now_, 600}; }
  void setCurrentTime(platform::media::TimeValue t) override {
    // Converts any scale to 600 and multiplies first to keep the fraction: 3 at scale 2 gives 900,
    // which is 1.5 seconds. A scale of zero or less means the start, and the result stays between
    // 0 and the duration.
    now_ = std::clamp<int64_t>(t.scale > 0 ? t.value * 600 / t.scale : 0, 0, duration_.value);
  }
  int32_t timeScale() const override { return 600; }
  // Without video the size is empty, whatever size the constructor was given.
  platform::gfx::Size naturalSize() const override { return video_ ? size_ : platform::gfx::Size{}; }
  bool hasVideo() const override { return video_; }
  bool hasAudio() const override { return true; }
  void play() override { rate_ = 1; }
  void stop() override { rate_ = 0; }
  void gotoBeginning() override { now_ = 0; }
  float rate() const override { return rate_; }
  void setRate(float r) override { rate_ = r; }
  float volume() const override { return volume_; }
  void setVolume(float v) override { volume_ = v; }
  bool muted() const override { return muted_; }
  void setMuted(bool m) override { muted_ = m; }
  void setDelegate(platform::media::MovieDelegate*) override {}
  std::shared_ptr<const platform::media::MoviePicture> currentNativePicture() override { return nullptr; }

  // Moves the time on as playing would.
  void AdvanceSeconds(double s) { setCurrentTime({now_ + static_cast<int64_t>(s * 600), 600}); }

  std::string url_ = "file:///media/clip.mov";
  platform::media::TimeValue duration_;
  platform::gfx::Size size_;
  bool video_;
  int64_t now_ = 0;
  float rate_ = 0;
  float volume_ = 1;
  bool muted_ = false;
};

}  // namespace inlay_testing

// What the stream player tests share: an object that writes down what the
// player and its proxy report, a movie of the test's own, and a fixture on
// a manual clock with a private home and preferences folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "embedded/embedstream/common/svs_notify_sink.h"
#include "embedded/embedstream/common/svs_records.h"
#include "embedded/embedstream/common/svs_trace.h"
#include "embedded/embedstream/player/av_player.h"
#include "moviekit/player/movie_statics.h"
#include "moviekit/player/qt_video_player.h"
#include "moviekit/util/tnd_log.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/media/movie.h"

namespace embedstream_testing {

// Keeps several views of the same traffic: codes lists notifications in order, events only formats
// and samples, and the typed vectors hold copies of the contents. The mutex lets notifications
// arrive off the main thread; on_main records which thread a sample came on.
class RecordingSink : public ISVSPlayerNotifySink {
 public:
  struct Sample {
    uint32_t timestamp;
    int32_t media_type;
    uint32_t length;
    uint32_t last_word;
    uint8_t flag;
    bool has_format;
    uint8_t first_byte;
    bool on_main;
  };
  int OnNotify(int code, void* p1, void*) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Answered before codes is filled, so asking for the player leaves no trace in the counts. The
    // test must set player, or the asker gets null.
    if (code == kSVSNotifyPlayer) {
      *static_cast<CAVPlayer**>(p1) = player;
      return 0;
    }
    codes.push_back(code);
    switch (code) {
      case kSVSNotifyAudioFormat:
        events.push_back(code);
        audio_formats.push_back(*static_cast<tMSAUDIOFORMATEX*>(p1));
        return format_answer;
      case kSVSNotifyVideoFormat:
        events.push_back(code);
        video_formats.push_back(*static_cast<tagMSVIDEOFORMATEX*>(p1));
        return format_answer;
      case kSVSNotifySample: {
        const auto* s = static_cast<const tagMSDataStructure*>(p1);
        events.push_back(s->nMediaType == 1 ? kVideoSample : kAudioSample);
        // Values are copied, not the pointers, so a sample can be checked after its buffers are
        // gone. first_byte is 0 for an empty sample as well as for one that begins with 0.
        samples.push_back({s->dwTimestamp, s->nMediaType, s->dwLength, s->dwFormatSize, s->bFlag,
                           s->pFormat != nullptr, s->pData && s->dwLength ? s->pData[0] : uint8_t(0), embedstream::OnMainThread()});
        return 0;
      }
      case kSVSNotifyRenderResult:
        // Here p1 is the number itself, not a pointer to one.
        render_results.push_back(int(reinterpret_cast<intptr_t>(p1)));
        return 0;
      case kSVSNotifyAllowPlay:
        *static_cast<int32_t*>(p1) = allow_play;
        return 0;
      default:
        return 0;
    }
  }
  // Takes the lock too, as codes may still be growing on another thread.
  size_t Count(int code) {
    std::lock_guard<std::mutex> lock(mutex);
    return size_t(std::count(codes.begin(), codes.end(), code));
  }
  std::mutex mutex;
  CAVPlayer* player = nullptr;
  std::vector<int> codes;
  // Formats (5, 6) and samples by kind, in order.
  static constexpr int kAudioSample = 70, kVideoSample = 71;
  std::vector<int> events;
  std::vector<tMSAUDIOFORMATEX> audio_formats;
  std::vector<tagMSVIDEOFORMATEX> video_formats;
  std::vector<Sample> samples;
  std::vector<int> render_results;
  int format_answer = 0;
  int32_t allow_play = 1;
};

// A movie with no file: a size, a duration of 10 s, a rate the player
// sets, and a picture at every time unless told otherwise.
class StubMovie : public platform::media::Movie {
 public:
  explicit StubMovie(bool video = true, platform::gfx::Size size = {640, 360}) : video_(video), size_(size) {}
  const std::string& url() const override { return url_; }
  platform::media::TimeValue duration() const override { return {10000, 1000}; }
  platform::media::TimeValue currentTime() const override { return {now_, 1000}; }
  void setCurrentTime(platform::media::TimeValue t) override { now_ = t.value; }
  int32_t timeScale() const override { return 1000; }
  platform::gfx::Size naturalSize() const override { return video_ ? size_ : platform::gfx::Size{}; }
  bool hasVideo() const override { return video_; }
  bool hasAudio() const override { return audio; }
  // Playing sets the rate but does not move now_ with the clock; the position changes when
  // something sets it.
  void play() override { rate_ = 1; }
  void stop() override { rate_ = 0; }
  void gotoBeginning() override { now_ = 0; }
  float rate() const override { return rate_; }
  void setRate(float r) override { rate_ = r; }
  float volume() const override { return volume_; }
  void setVolume(float v) override { volume_ = v; }
  bool muted() const override { return false; }
  void setMuted(bool) override {}
  void setDelegate(platform::media::MovieDelegate*) override {}
  std::shared_ptr<const platform::media::MoviePicture> currentNativePicture() override {
    // Counted before the checks, so probes includes the requests that give no picture.
    ++probes;
    // With picture_from at 5000, a request at 4999 gives none and one at 5000 gives a picture; -1
    // turns the limit off.
    if (!pictures || (picture_from >= 0 && now_ < picture_from)) return nullptr;
    auto p = std::make_shared<platform::media::MoviePicture>();
    p->width = 2;
    p->height = 2;
    p->words.assign(4, 0xFF000000u);
    return p;
  }
  std::string url_ = "file:///media/clip.mov";
  bool video_;
  platform::gfx::Size size_;
  int64_t now_ = 0;
  float rate_ = 0;
  float volume_ = 1;
  bool pictures = true;
  bool audio = false;
  int64_t picture_from = -1;
  int probes = 0;
};

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so it needs a writable array, not a
    // literal.
    char dir[] = "/tmp/embedstream_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    home_ = dir;
    std::filesystem::create_directories(home_ + "/config");
    // The pointer from getenv may not survive setenv, so the old values are copied first.
    saved_home_ = getenv("HOME") ? getenv("HOME") : "";
    saved_config_ = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
    clock_.Set(std::chrono::seconds(100));
    platform::RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    moviekit::SetTraceSinkForTesting([](int, const std::string&, const std::string&) {});
    // The lock allows traces from other threads. The sink captures this, so TearDown has to take
    // it out before the fixture goes.
    embedstream::SetSvsTraceSinkForTesting([this](int, const std::string& text) {
      std::lock_guard<std::mutex> lock(trace_mutex_);
      traces_.push_back(text);
    });
  }
  void TearDown() override {
    // Runs first, while the sinks, the factory and the manual clock are still in place, so that
    // delayed work finishes against them and not against the defaults restored below.
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(300));
    embedstream::SetSvsTraceSinkForTesting(nullptr);
    moviekit::SetTraceSinkForTesting(nullptr);
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::media::Movie::SetFactoryForTesting(nullptr);
    platform::RunLoop::ResetForTesting();
    QTVideoPlayer::ResetGlobalsForTesting();
    MovieStatics::ResetForTesting();
    setenv("HOME", saved_home_.c_str(), 1);
    // An empty saved value stands for a variable that was not set, so it is removed again and not
    // left as an empty string.
    if (saved_config_.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", saved_config_.c_str(), 1);
    // Comes after HOME points elsewhere again, so the variable does not name a deleted folder.
    std::filesystem::remove_all(home_);
  }
  void Advance(int ms) { platform::RunLoop::Current().RunFor(std::chrono::milliseconds(ms)); }
  bool Traced(const std::string& part) {
    std::lock_guard<std::mutex> lock(trace_mutex_);
    return std::any_of(traces_.begin(), traces_.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }
  size_t DumpedFiles() {
    const std::filesystem::path dir = std::filesystem::path(home_) / "Desktop" / "time";
    // No folder means that nothing was dumped, which counts as 0; iterating a missing folder would
    // throw.
    if (!std::filesystem::exists(dir)) return 0;
    return size_t(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
  }

  // The run loop and the text measurer are given the addresses of these two, so they must outlive
  // the resets in TearDown.
  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
  std::string home_, saved_home_, saved_config_;
  std::mutex trace_mutex_;
  std::vector<std::string> traces_;
};

}  // namespace embedstream_testing

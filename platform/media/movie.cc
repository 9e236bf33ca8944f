#include "platform/media/movie.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"

namespace platform::media {

namespace {

constexpr uint32_t kSoundRate = 48000;
constexpr uint32_t kSoundChannels = 2;

struct AudioOutput {
  audio::Backend* backend = nullptr;
  RunLoop* loop = nullptr;
  bool layers = false;  // the movie layer's own device, not one a caller set
  bool server = false;  // a caller's device played as the sound server is (tests)
};

// The process's WAV output (named, or made and thrown away) takes the sound of the movies the layer
// plays, mixed in with the rest of the process's sound on its clock.
audio::Backend* SoundBackend(const AudioOutput& out) {
  if (out.layers && audio::ProcessWavOutput().HasOutput()) return &audio::ProcessWavMixBackend();
  return out.backend;
}

AudioOutput& Output() {
  static AudioOutput output;
  return output;
}

Movie::Factory& TestFactory() {
  static Movie::Factory factory;
  return factory;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(ProcessClock().Now()).count();
}

// The pictures a movie's decoding is done with, kept for the next ones: a
// picture of the size before takes one without a new block of memory to
// be mapped and cleared. Shared with the pictures, which come back to it
// from whichever thread lets them go last.
class PicturePool : public std::enable_shared_from_this<PicturePool> {
 public:
  std::unique_ptr<MoviePicture> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) return std::make_unique<MoviePicture>();
    std::unique_ptr<MoviePicture> p = std::move(free_.back());
    free_.pop_back();
    return p;
  }
  std::shared_ptr<const MoviePicture> Share(std::unique_ptr<MoviePicture> picture) {
    std::weak_ptr<PicturePool> pool = weak_from_this();
    return std::shared_ptr<const MoviePicture>(picture.release(), [pool](const MoviePicture* p) {
      std::unique_ptr<MoviePicture> back(const_cast<MoviePicture*>(p));
      if (auto alive = pool.lock()) alive->Give(std::move(back));
    });
  }

 private:
  // The decoded one, the one ahead, those drawn and the one being decoded.
  static constexpr size_t kKept = 4;
  void Give(std::unique_ptr<MoviePicture> p) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.size() < kKept) free_.push_back(std::move(p));
  }
  std::mutex mutex_;
  std::vector<std::unique_ptr<MoviePicture>> free_;
};

// Decodes the pictures of one movie on a thread of its own, from its own
// reader (FFmpeg's contexts are not shared between threads). Times that
// fall in one frame share its picture: it is decoded once.
class PictureThread {
 public:
  PictureThread(std::unique_ptr<MovieFile> file, double fps) : file_(std::move(file)), fps_(fps) {
    thread_ = std::thread([this] { Loop(); });
  }
  ~PictureThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  // Asks for the picture of ms; a newer request replaces an older one.
  // next, when not negative, is the time likely asked for after it: the
  // thread decodes that picture too while the caller draws this one.
  void Request(int64_t ms, int64_t next = -1) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      next_ms_ = next;
      next_wanted_ = next < 0 ? -1 : Frame(next);
      RequestLocked(ms);
    }
    cv_.notify_all();
  }

  // Pictures decoded from now on at that size (empty: the natural size):
  // the one asked for last is decoded again, and the one ahead dropped.
  void SetSize(gfx::Size size) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (size == size_) return;
      size_ = size;
      ahead_.reset();
      ahead_frame_ = -1;
      done_ = -1;
    }
    cv_.notify_all();
  }

  // The picture of ms, once decoded.
  std::shared_ptr<const MoviePicture> Wait(int64_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    RequestLocked(ms);
    cv_.notify_all();
    const int64_t frame = Frame(ms);
    cv_.wait(lock, [&] { return done_ == frame || stop_; });
    return picture_;
  }

 private:
  // The frame ms falls in (ms itself for a movie of no known rate).
  int64_t Frame(int64_t ms) const { return fps_ > 0 ? int64_t(std::floor(double(ms) * fps_ / 1000.0)) : ms; }

  void RequestLocked(int64_t ms) {
    const int64_t frame = Frame(ms);
    if (frame == wanted_) return;
    wanted_ = frame;
    wanted_ms_ = ms;
    if (frame == ahead_frame_ && ahead_) RequestLockedServed();
  }
  // The picture decoded ahead is the one wanted.
  void RequestLockedServed() {
    picture_ = std::move(ahead_);
    done_ = wanted_;
    ahead_frame_ = -1;
    cv_.notify_all();
  }

  // Called without the lock; size is the size asked for when it was taken.
  std::shared_ptr<const MoviePicture> Decode(int64_t ms, gfx::Size size) {
    std::unique_ptr<MoviePicture> picture = pool_->Take();
    if (!file_->PictureWordsAt(TimeValue{ms, 1000}, picture->words, picture->width, picture->height, size)) {
      return nullptr;
    }
    return pool_->Share(std::move(picture));
  }

  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      cv_.wait(lock, [&] {
        return stop_ || (wanted_ >= 0 && wanted_ != done_) ||
               (next_wanted_ > done_ && next_wanted_ != ahead_frame_);
      });
      if (stop_) return;
      if (wanted_ >= 0 && wanted_ != done_) {
        const int64_t frame = wanted_, ms = wanted_ms_;
        const gfx::Size size = size_;
        lock.unlock();
        auto picture = Decode(ms, size);
        lock.lock();
        // A size asked for meanwhile has this frame decoded again.
        if (size != size_) continue;
        if (picture) picture_ = std::move(picture);
        done_ = frame;
        cv_.notify_all();
      } else {
        const int64_t frame = next_wanted_, ms = next_ms_;
        const gfx::Size size = size_;
        lock.unlock();
        auto picture = Decode(ms, size);
        lock.lock();
        if (size != size_) continue;
        ahead_ = std::move(picture);
        ahead_frame_ = frame;
        // Asked for meanwhile: it is the answer.
        if (wanted_ == frame && done_ != frame) {
          RequestLockedServed();
        }
      }
    }
  }

  std::unique_ptr<MovieFile> file_;
  const std::shared_ptr<PicturePool> pool_ = std::make_shared<PicturePool>();
  const double fps_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
  // Frames (see Frame), and the times asked for in them.
  int64_t wanted_ = -1;
  int64_t wanted_ms_ = -1;
  int64_t done_ = -1;
  int64_t next_wanted_ = -1;
  int64_t next_ms_ = -1;
  int64_t ahead_frame_ = -1;
  gfx::Size size_;
  std::shared_ptr<const MoviePicture> ahead_;
  std::shared_ptr<const MoviePicture> picture_;
  std::thread thread_;
};

// The movie's sound: the output unit's render callback reads from a reader
// of its own, from where the movie last started or was moved to, and
// passes each slice through the insert when one is registered. The
// callback runs on the device's thread, hence the lock.
class SoundFeed : public MovieAudioContext {
 public:
  SoundFeed(std::unique_ptr<MovieFile> reader, const AudioOutput& out) : reader_(std::move(reader)) {
    audio::UnitOptions options;
    options.format = audio::StreamFormat{kSoundRate, kSoundChannels};
    options.loop = out.loop;
    audio::Backend* backend = SoundBackend(out);
    unit_ = backend->OpenOutput("", options, [this](float* buffer, size_t frames) { Render(buffer, frames); });
    // The layer's own device (the sound server) has the movie's stream only
    // while it plays: a stopped one would write silence for the server to
    // mix. A device a caller set (a file on its timeline) and the
    // process's WAV mix keep their unit running, silence included.
    runs_only_playing_ = (out.layers && backend != &audio::ProcessWavMixBackend()) || out.server;
    // The sound server plays in real time: its latency says nothing of a
    // movie whose time runs on a clock a host or test steps. A device a
    // caller set is taken at its word.
    latency_counts_ = !out.layers || ProcessClockIsSystem();
    if (unit_ && !runs_only_playing_) unit_->Start();
  }
  ~SoundFeed() override {
    if (unit_) {
      unit_->Stop();
      unit_->Close();
    }
    MovieAudioInsert* insert = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::swap(insert, insert_);
    }
    if (insert) insert->finalize();
  }
  double sampleRate() const override { return kSoundRate; }
  int32_t registerInsert(MovieAudioInsert* insert) override {
    MovieAudioInsert* old = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      old = insert_;
      insert_ = insert;
      reset_frames_ = 0;
    }
    if (old && insert && old != insert) old->finalize();
    return 0;
  }
  void Play(int64_t from_ms) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      seek_ms_ = from_ms;
      playing_ = true;
    }
    // Outside the lock: the render callback takes it.
    if (unit_ && runs_only_playing_ && !unit_->IsRunning()) unit_->Start();
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      playing_ = false;
    }
    if (unit_ && runs_only_playing_) unit_->Stop();
  }
  void MoveTo(int64_t ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    seek_ms_ = ms;
  }
  void SetGain(float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    gain_ = gain;
  }
  // How long after it is written its sound is heard, as the output last
  // reported (0 for one that reports none, as a file does).
  int64_t LatencyMs() const { return unit_ && latency_counts_ ? (int64_t{unit_->OutputLatencyUs()} + 500) / 1000 : 0; }
  // How much of the sound written a stop would drop: the unit stopped with
  // the movie loses what its device still holds.
  int64_t HeldAtStopMs() const { return runs_only_playing_ ? LatencyMs() : 0; }

 private:
  void Render(float* buffer, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!playing_) return;
    if (seek_ms_ >= 0) {
      reader_->SeekAudio(TimeValue{seek_ms_, 1000}, kSoundRate, kSoundChannels);
      position_frames_ = seek_ms_ * int64_t(kSoundRate) / 1000;
      seek_ms_ = -1;
    }
    const size_t got = reader_->ReadAudio(buffer, frames);
    if (insert_ && frames > 0) Insert(buffer, frames);
    position_frames_ += int64_t(frames);
    for (size_t i = 0; i < got * kSoundChannels; ++i) buffer[i] *= gain_;
  }

  void Insert(float* buffer, size_t frames) {
    if (frames > reset_frames_) {
      if (insert_->reset(kSoundRate, uint32_t(frames), nullptr, nullptr) != 0) return;
      reset_frames_ = frames;
      for (auto& v : planar_in_) v.resize(frames);
      for (auto& v : planar_out_) v.resize(frames);
    }
    for (size_t i = 0; i < frames; ++i) {
      planar_in_[0][i] = buffer[2 * i];
      planar_in_[1][i] = buffer[2 * i + 1];
    }
    const uint32_t bytes = uint32_t(frames * sizeof(float));
    audio::AudioBufferList in, out;
    in.mNumberBuffers = out.mNumberBuffers = 2;
    for (int c = 0; c < 2; ++c) {
      in.mBuffers[c] = audio::AudioBuffer{1, bytes, planar_in_[c].data()};
      out.mBuffers[c] = audio::AudioBuffer{1, bytes, planar_out_[c].data()};
    }
    const int64_t time_ms = position_frames_ * 1000 / int64_t(kSoundRate);
    if (insert_->process(uint32_t(frames), time_ms, in, out) != 0) return;
    for (int c = 0; c < 2; ++c) {
      const float* o = static_cast<const float*>(out.mBuffers[c].mData);
      const size_t n = std::min<size_t>(frames, out.mBuffers[c].mDataByteSize / sizeof(float));
      if (o == nullptr) continue;
      for (size_t i = 0; i < n; ++i) buffer[2 * i + c] = o[i];
    }
  }

  std::unique_ptr<MovieFile> reader_;
  std::unique_ptr<audio::AudioUnit> unit_;
  bool runs_only_playing_ = false;
  bool latency_counts_ = false;
  std::mutex mutex_;
  bool playing_ = false;
  int64_t seek_ms_ = 0;
  int64_t position_frames_ = 0;
  float gain_ = 1;
  MovieAudioInsert* insert_ = nullptr;
  size_t reset_frames_ = 0;
  std::vector<float> planar_in_[2];
  std::vector<float> planar_out_[2];
};

class FFmpegMovie : public Movie {
 public:
  FFmpegMovie(std::string url, std::unique_ptr<MovieFile> info, std::unique_ptr<MovieFile> decoder,
              std::unique_ptr<MovieFile> sound)
      : url_(std::move(url)), info_(std::move(info)), loop_(RunLoop::Current()) {
    if (sound) sound_ = std::make_unique<SoundFeed>(std::move(sound), Output());
    duration_ms_ = info_->Duration().value;
    const double fps = info_->FrameRate();
    tick_ = fps > 0 ? std::chrono::milliseconds(std::clamp<int64_t>(int64_t(1000 / fps), 10, 100))
                    : std::chrono::milliseconds(100);
    if (decoder) pictures_ = std::make_unique<PictureThread>(std::move(decoder), fps);
  }
  ~FFmpegMovie() override {
    CancelTick();
    CancelDrain();
    sound_.reset();  // no render callback after this
  }

  const std::string& url() const override { return url_; }
  TimeValue duration() const override { return TimeValue{duration_ms_, 1000}; }
  TimeValue currentTime() const override { return TimeValue{NowPosition(), 1000}; }
  void setCurrentTime(TimeValue t) override {
    const int64_t ms = t.scale > 0 ? t.value * 1000 / t.scale : 0;
    base_ms_ = std::clamp<int64_t>(ms, 0, duration_ms_);
    since_ms_ = NowMs();
    shown_ms_ = -1;
    ended_ = false;
    // Moved: the end's sound still playing out goes.
    if (CancelDrain()) sound_->Stop();
    if (sound_) sound_->MoveTo(base_ms_);
    TimeChanged();
  }
  int32_t timeScale() const override { return 1000; }
  gfx::Size naturalSize() const override { return info_->NaturalSize(); }
  bool hasVideo() const override { return info_->HasVideo(); }
  bool hasAudio() const override { return info_->HasAudio(); }
  MovieAudioContext* audioContext() override { return sound_.get(); }
  const std::vector<MovieTrack>& tracks() const override { return info_->Tracks(); }

  void play() override {
    if (NowPosition() >= duration_ms_) setCurrentTime(TimeValue{0, 1000});
    setRate(1);
  }
  void stop() override { setRate(0); }
  void gotoBeginning() override { setCurrentTime(TimeValue{0, 1000}); }
  float rate() const override { return rate_; }
  void setRate(float rate) override {
    if (rate < 0) rate = 0;
    if (rate == rate_) return;
    // A stop drops the sound the device holds: a movie stopped before its
    // end stops at what is being heard (the picture shown), so nothing is
    // lost or played twice, and one at its end keeps its stream until
    // that sound has played out.
    const int64_t held = rate == 0 && sound_ ? sound_->HeldAtStopMs() : 0;
    const bool at_end = NowPosition() >= duration_ms_;
    base_ms_ = held > 0 && !at_end ? ShownPosition() : NowPosition();
    since_ms_ = NowMs();
    shown_ms_ = -1;
    rate_ = rate;
    if (rate_ > 0) {
      ended_ = false;
      StartTick();
      CancelDrain();
      if (sound_) sound_->Play(base_ms_);
    } else {
      CancelTick();
      if (held > 0 && at_end) {
        drain_timer_ = loop_.AddTimer(std::chrono::milliseconds(held), Duration(0), [this] {
          drain_timer_ = 0;
          sound_->Stop();
        });
      } else if (sound_) {
        sound_->Stop();
      }
      // The picture held back while it played gives way to the time's.
      if (sound_ && sound_->LatencyMs() > 0) TimeChanged();
    }
    if (delegate_ != nullptr) delegate_->movieRateDidChange(*this);
  }
  float volume() const override { return volume_.load(); }
  void setVolume(float v) override {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (sound_) sound_->SetGain(muted_ ? 0 : volume_.load());
  }
  bool muted() const override { return muted_; }
  void setMuted(bool m) override {
    muted_ = m;
    if (sound_) sound_->SetGain(muted_ ? 0 : volume_.load());
  }
  void setDelegate(MovieDelegate* d) override { delegate_ = d; }

  std::shared_ptr<const MoviePicture> currentNativePicture() override {
    if (!pictures_) return nullptr;
    return pictures_->Wait(ShownPosition());
  }
  void setPictureSize(gfx::Size size) override {
    if (pictures_) pictures_->SetSize(size);
  }

 private:
  int64_t NowPosition() const {
    if (rate_ <= 0) return base_ms_;
    const int64_t p = base_ms_ + static_cast<int64_t>((NowMs() - since_ms_) * double(rate_));
    return std::clamp<int64_t>(p, 0, duration_ms_);
  }
  // The time whose picture is shown. While the movie plays with sound on an
  // output that reports a latency, what is being heard: the time that much
  // earlier, kept at where it started or was moved to until the sound from
  // there is heard, and never going back while the clock runs (the latency
  // measured moves a little). Otherwise the current time.
  int64_t ShownPosition() const {
    const int64_t lag = rate_ > 0 && sound_ ? sound_->LatencyMs() : 0;
    if (lag <= 0) return NowPosition();
    const int64_t heard = std::max<int64_t>(0, NowMs() - since_ms_ - lag);
    const int64_t p = std::clamp<int64_t>(base_ms_ + static_cast<int64_t>(heard * double(rate_)), 0, duration_ms_);
    shown_ms_ = std::max(shown_ms_, p);
    return shown_ms_;
  }
  void StartTick() {
    if (timer_ != 0) return;
    timer_ = loop_.AddTimer(tick_, tick_, [this] { Tick(); });
  }
  void CancelTick() {
    if (timer_ != 0) loop_.CancelTimer(timer_);
    timer_ = 0;
  }
  // True when the end's sound was still playing out.
  bool CancelDrain() {
    if (drain_timer_ == 0) return false;
    loop_.CancelTimer(drain_timer_);
    drain_timer_ = 0;
    return true;
  }
  void TimeChanged() {
    const int64_t now = NowPosition();
    if (pictures_) {
      const int64_t shown = ShownPosition();
      const int64_t step = std::chrono::duration_cast<std::chrono::milliseconds>(tick_).count();
      const int64_t next = rate_ > 0 ? std::min<int64_t>(shown + int64_t(step * double(rate_)), duration_ms_) : -1;
      pictures_->Request(shown, next);
    }
    if (now != reported_ms_) {
      reported_ms_ = now;
      if (delegate_ != nullptr) delegate_->movieTimeDidChange(*this);
    }
  }
  void Tick() {
    TimeChanged();
    if (rate_ > 0 && NowPosition() >= duration_ms_ && !ended_) {
      ended_ = true;
      setRate(0);
      if (delegate_ != nullptr) delegate_->movieDidEnd(*this);
    }
  }

  std::string url_;
  std::unique_ptr<MovieFile> info_;
  std::unique_ptr<PictureThread> pictures_;
  std::unique_ptr<SoundFeed> sound_;
  RunLoop& loop_;
  RunLoop::TimerId timer_ = 0;
  // Stops the sound once what the device held at the end has played.
  RunLoop::TimerId drain_timer_ = 0;
  Duration tick_;
  int64_t duration_ms_ = 0;
  int64_t base_ms_ = 0;
  int64_t since_ms_ = 0;
  int64_t reported_ms_ = -1;
  // The last time ShownPosition held back since the clock last started
  // (-1: none yet).
  mutable int64_t shown_ms_ = -1;
  float rate_ = 0;
  // Read by audio inserts on the render thread.
  std::atomic<float> volume_{1};
  bool muted_ = false;
  bool ended_ = false;
  MovieDelegate* delegate_ = nullptr;
};

}  // namespace

const std::vector<MovieTrack>& Movie::tracks() const {
  static const std::vector<MovieTrack> none;
  return none;
}

gfx::Image Movie::currentPicture() {
  const std::shared_ptr<const MoviePicture> p = currentNativePicture();
  if (!p || p->width <= 0 || p->height <= 0) return {};
  gfx::Image image(p->width, p->height);
  if (image.empty()) return image;
  for (int y = 0; y < p->height; ++y) {
    for (int x = 0; x < p->width; ++x) {
      const uint32_t w = p->words[size_t(y) * size_t(p->width) + size_t(x)];
      image.SetPixel(x, y, gfx::Image::Pixel{uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(w >> 24)});
    }
  }
  return image;
}

namespace {

// The readers a movie is made of: one for what it holds, one for its
// pictures, one for its sound (when it is to be heard).
struct MovieReaders {
  std::unique_ptr<MovieFile> info;
  std::unique_ptr<MovieFile> decoder;
  std::unique_ptr<MovieFile> sound;
};

// Any thread. False when a reader the movie needs does not open.
bool OpenReaders(const std::string& path_or_url, bool with_sound,
                 const std::shared_ptr<const std::atomic<bool>>& interrupt, MovieReaders& out) {
  out.info = MovieFile::Open(path_or_url, interrupt);
  if (!out.info) return false;
  if (out.info->HasVideo()) {
    out.decoder = MovieFile::Open(path_or_url, interrupt);
    if (!out.decoder) return false;
  }
  if (with_sound && out.info->HasAudio()) out.sound = MovieFile::Open(path_or_url, interrupt);
  return true;
}

// On the thread the movie's events are to reach.
std::unique_ptr<Movie> MakeMovie(const std::string& path_or_url, MovieReaders readers) {
  // The output went since the sound reader opened: the movie plays silent.
  if (Output().backend == nullptr) readers.sound.reset();
  return std::make_unique<FFmpegMovie>(path_or_url, std::move(readers.info), std::move(readers.decoder),
                                       std::move(readers.sound));
}

}  // namespace

std::unique_ptr<Movie> Movie::Open(const std::string& path_or_url) {
  if (TestFactory()) return TestFactory()(path_or_url);
  MovieReaders readers;
  if (!OpenReaders(path_or_url, Output().backend != nullptr, nullptr, readers)) return nullptr;
  return MakeMovie(path_or_url, std::move(readers));
}

struct MovieOpening::State {
  RunLoop* loop = nullptr;
  std::string url;
  Done done;  // the loop's thread only
  // Read by the readers while they wait; set only while nothing was
  // delivered, so a movie handed over is never interrupted.
  std::shared_ptr<std::atomic<bool>> interrupt = std::make_shared<std::atomic<bool>>(false);
  std::mutex mutex;
  bool abandoned = false;  // under mutex
  bool delivered = false;  // under mutex

  // On the loop's thread: the movie make makes, to done, unless the open
  // was abandoned (then nothing is made).
  void Deliver(const std::function<std::unique_ptr<Movie>()>& make) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (abandoned) return;
      delivered = true;
    }
    std::unique_ptr<Movie> movie = make();
    // done may end the opening that owns this state: take it out first.
    Done call = std::move(done);
    done = nullptr;
    if (call) call(std::move(movie));
  }
};

std::unique_ptr<MovieOpening> MovieOpening::Start(const std::string& path_or_url, Done done) {
  auto state = std::make_shared<State>();
  state->loop = &RunLoop::Current();
  state->url = path_or_url;
  state->done = std::move(done);
  if (TestFactory()) {
    state->loop->PostTask([state] {
      state->Deliver([&]() -> std::unique_ptr<Movie> { return TestFactory() ? TestFactory()(state->url) : nullptr; });
    });
    return std::unique_ptr<MovieOpening>(new MovieOpening(state));
  }
  const bool with_sound = Output().backend != nullptr;
  // From the loop's next turn on: an open abandoned before then (its owner
  // made and dropped in one go) reaches no server.
  state->loop->PostTask([state, with_sound] {
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->abandoned) return;
    }
    // Detached: a name look-up cannot be interrupted, and nothing on the
    // loop's thread may wait for one. The thread keeps what it uses alive.
    std::thread([state, with_sound] {
      auto readers = std::make_shared<MovieReaders>();
      const bool opened = OpenReaders(state->url, with_sound, state->interrupt, *readers);
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->abandoned) return;
      state->loop->PostTask([state, readers, opened] {
        state->Deliver(
            [&]() -> std::unique_ptr<Movie> { return opened ? MakeMovie(state->url, std::move(*readers)) : nullptr; });
      });
    }).detach();
  });
  return std::unique_ptr<MovieOpening>(new MovieOpening(state));
}

MovieOpening::~MovieOpening() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->done = nullptr;
  if (state_->delivered) return;
  state_->abandoned = true;
  state_->interrupt->store(true, std::memory_order_relaxed);
}

void SetMovieAudioOutput(audio::Backend* backend, RunLoop* loop) { Output() = AudioOutput{backend, loop}; }
void SetMovieServerOutputForTesting(audio::Backend* backend, RunLoop* loop) {
  Output() = AudioOutput{backend, loop, false, true};
}

namespace {
struct Layer {
  int starts = 0;
  std::unique_ptr<audio::Backend> backend;
};
Layer& TheLayer() {
  static Layer layer;
  return layer;
}
}  // namespace

void StartMovieLayer(const std::string& client_name) {
  Layer& layer = TheLayer();
  if (layer.starts++ > 0 || Output().backend != nullptr) return;
  layer.backend = audio::OpenBackend(client_name, audio::WavBackendOptions{});
  Output() = AudioOutput{layer.backend.get(), nullptr, true};
}

void ResetMovieLayerForTesting() {
  Layer& layer = TheLayer();
  layer.starts = 0;
  SetMovieAudioOutput(nullptr, nullptr);
  layer.backend.reset();
}

void StopMovieLayer() {
  Layer& layer = TheLayer();
  if (layer.starts == 0 || --layer.starts > 0) return;
  if (layer.backend && Output().backend == layer.backend.get()) SetMovieAudioOutput(nullptr, nullptr);
  layer.backend.reset();
}

void Movie::SetFactoryForTesting(Factory factory) { TestFactory() = std::move(factory); }

}  // namespace platform::media

#include "platform/media/movie.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/audio/pulse_backend.h"
#include "platform/audio/wav_format.h"
#include "platform/base/file_io.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/media/movie_view.h"
#include "platform/ui/window.h"
#include "tools/mkclip/clip_writer.h"

namespace platform::media {
namespace {

class Events : public MovieDelegate {
 public:
  void movieTimeDidChange(Movie&) override { ++times; }
  void movieDidEnd(Movie&) override { ++ends; }
  void movieRateDidChange(Movie& m) override { rates.push_back(m.rate()); }
  int times = 0;
  int ends = 0;
  std::vector<float> rates;
};

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    clock_.Set(std::chrono::seconds(50));
    SetProcessClock(&clock_);
    RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override {
    RunLoop::Current().SetClock(nullptr);
    SetProcessClock(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string Clip(double seconds, bool video = true) {
    mkclip::ClipOptions o;
    o.seconds = seconds;
    o.video = video;
    const std::string path = dir_ + (video ? "/clip.mov" : "/tone.wav");
    EXPECT_TRUE(mkclip::WriteClip(path, o));
    return path;
  }
  // A silent 2 s clip of 640 x 360; empty when it cannot be written.
  std::string WideClip() {
    mkclip::ClipOptions o;
    o.width = 640;
    o.height = 360;
    o.seconds = 2;
    o.audio = false;
    const std::string path = dir_ + "/wide.mov";
    return mkclip::WriteClip(path, o) ? path : std::string();
  }
  static int FrameAtCentre(const gfx::Image& image) {
    const auto p = image.PixelAt(image.width() / 2, image.height() / 2);
    return mkclip::FrameFromColour(p.r, p.g, p.b);
  }

  ManualClock clock_;
  std::string dir_;
};

TEST_F(MovieTest, PlaysOnTheClockAndShowsTheFrameOfTheTime) {
  auto movie = Movie::Open(Clip(5));
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->naturalSize(), (gfx::Size{320, 240}));
  EXPECT_NEAR(movie->duration().Seconds(), 5.0, 0.05);
  EXPECT_TRUE(movie->hasVideo());
  EXPECT_TRUE(movie->hasAudio());
  EXPECT_EQ(FrameAtCentre(movie->currentPicture()), 0);

  Events events;
  movie->setDelegate(&events);
  movie->play();
  RunLoop::Current().RunFor(std::chrono::seconds(2));
  EXPECT_EQ(movie->currentTime().value, 2000);
  EXPECT_GT(events.times, 10);
  EXPECT_EQ(FrameAtCentre(movie->currentPicture()), 50);

  movie->stop();
  RunLoop::Current().RunFor(std::chrono::seconds(1));  // stopped: time stays
  EXPECT_EQ(movie->currentTime().value, 2000);
  EXPECT_EQ(events.rates, (std::vector<float>{1, 0}));
}

// Times within one frame share its decoded picture (the same one is handed
// out, not decoded again); the next frame's is another, with its number.
TEST_F(MovieTest, TimesInOneFrameShareItsPicture) {
  auto movie = Movie::Open(Clip(2));
  ASSERT_NE(movie, nullptr);
  movie->setCurrentTime(TimeValue{400, 1000});  // frame 10 of 25 a second
  const auto first = movie->currentNativePicture();
  ASSERT_NE(first, nullptr);
  movie->setCurrentTime(TimeValue{439, 1000});
  EXPECT_EQ(movie->currentNativePicture(), first);
  EXPECT_EQ(FrameAtCentre(movie->currentPicture()), 10);
  movie->setCurrentTime(TimeValue{440, 1000});
  EXPECT_NE(movie->currentNativePicture(), first);
  EXPECT_EQ(FrameAtCentre(movie->currentPicture()), 11);
  // Played, the tick's picture and the drawn one a moment later are one.
  movie->play();
  RunLoop::Current().RunFor(std::chrono::milliseconds(400));
  const auto ticked = movie->currentNativePicture();
  clock_.Advance(std::chrono::milliseconds(1));
  EXPECT_EQ(movie->currentNativePicture(), ticked);
  EXPECT_EQ(FrameAtCentre(movie->currentPicture()), 21);
  movie->stop();
}

TEST_F(MovieTest, EndEventFiresOnceAndPlayStartsAgainFromTheBeginning) {
  auto movie = Movie::Open(Clip(1));
  ASSERT_NE(movie, nullptr);
  Events events;
  movie->setDelegate(&events);
  movie->play();
  RunLoop::Current().RunFor(std::chrono::seconds(3));
  EXPECT_EQ(events.ends, 1);
  EXPECT_EQ(movie->rate(), 0);
  EXPECT_EQ(movie->currentTime(), movie->duration());
  EXPECT_EQ(FrameAtCentre(movie->currentPicture()), 24);  // the last frame stays
  movie->play();
  EXPECT_EQ(movie->currentTime().value, 0);
  RunLoop::Current().RunFor(std::chrono::milliseconds(400));
  EXPECT_EQ(movie->currentTime().value, 400);
}

TEST_F(MovieTest, TimeIsClampedAndGoesToTheBeginning) {
  auto movie = Movie::Open(Clip(2));
  ASSERT_NE(movie, nullptr);
  movie->setCurrentTime(TimeValue{99, 1});
  EXPECT_EQ(movie->currentTime(), movie->duration());
  movie->setCurrentTime(TimeValue{-5, 1000});
  EXPECT_EQ(movie->currentTime().value, 0);
  movie->setCurrentTime(TimeValue{600, 600});
  EXPECT_EQ(movie->currentTime().value, 1000);
  EXPECT_EQ(FrameAtCentre(movie->currentPicture()), 25);
  movie->gotoBeginning();
  EXPECT_EQ(movie->currentTime().value, 0);
  movie->setVolume(3);
  EXPECT_EQ(movie->volume(), 1);
  movie->setMuted(true);
  EXPECT_TRUE(movie->muted());
}

// A movie view draws the picture of the time over the place its aspect
// keeps, on whole device pixels: a 640 x 360 clip in a 430 x 240 view takes
// 426.67 x 240 from x = 1.67, so device pixels 2 to 427 at scale 1 and
// 3 to 856 at scale 2. Once drawn, the movie's pictures come at that many
// pixels (scaled as they are decoded, the draw a copy), and each pixel of
// the place shows the frame's colour, none beside it drawn. With a picture
// hook the pictures stay at their natural size. A first draw shows what a
// later one of the same frame does.
TEST_F(MovieTest, TheViewDrawsTheFrameOnItsPlaceFromPicturesOfItsSize) {
  const std::string path = WideClip();
  ASSERT_FALSE(path.empty());
  const struct {
    double scale;
    bool hook;
    int x0, x1, y0, y1;  // the place's device pixels, x1 and y1 past it
    int picture_width, picture_height;
  } cases[] = {
      {1, false, 2, 428, 0, 240, 426, 240},
      {2, false, 3, 857, 0, 480, 854, 480},
      {1, true, 2, 428, 0, 240, 640, 360},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << (c.hook ? ", hook" : ""));
    auto movie = Movie::Open(path);
    ASSERT_NE(movie, nullptr);
    MovieView view(gfx::Rect(0, 0, 430, 240));
    view.setMovie(movie.get());
    gfx::Size hooked;
    if (c.hook) view.setPictureHook([&](const MoviePicture& p) { hooked = {double(p.width), double(p.height)}; });
    const int width = int(440 * c.scale), height = int(250 * c.scale);
    std::vector<uint8_t> last;
    for (const int frame : {10, 11, 30}) {
      movie->setCurrentTime(TimeValue{frame * 40, 1000});
      gfx::BitmapContext bitmap(width, height, gfx::BitmapContext::Origin::kTopLeft);
      bitmap.Scale(c.scale, c.scale);
      view.Draw(bitmap, view.bounds());
      last = bitmap.PremultipliedRgba();
      const auto picture = movie->currentNativePicture();
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->width, c.picture_width);
      EXPECT_EQ(picture->height, c.picture_height);
      if (c.hook) {
        EXPECT_EQ(hooked, (gfx::Size{640, 360}));
      }
      const gfx::Image image = bitmap.ToImage();
      int wrong = 0, outside = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const auto p = image.PixelAt(x, y);
          const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
          if (in && (p.a != 255 || mkclip::FrameFromColour(p.r, p.g, p.b) != frame)) ++wrong;
          if (!in && p.a != 0) ++outside;
        }
      }
      EXPECT_EQ(wrong, 0) << "frame " << frame;
      EXPECT_EQ(outside, 0) << "frame " << frame;
    }
    // A view drawn for the first time at frame 30 draws what the one drawn
    // before did: what it shows does not hang on its history.
    auto fresh_movie = Movie::Open(path);
    ASSERT_NE(fresh_movie, nullptr);
    MovieView fresh(gfx::Rect(0, 0, 430, 240));
    fresh.setMovie(fresh_movie.get());
    if (c.hook) fresh.setPictureHook([](const MoviePicture&) {});
    fresh_movie->setCurrentTime(TimeValue{30 * 40, 1000});
    gfx::BitmapContext first(width, height, gfx::BitmapContext::Origin::kTopLeft);
    first.Scale(c.scale, c.scale);
    fresh.Draw(first, fresh.bounds());
    EXPECT_TRUE(first.PremultipliedRgba() == last) << "a first draw differs from a later one";
  }
}

// A view under the movie that counts its draws.
class Under : public ui::View {
 public:
  using View::View;
  void Draw(gfx::Context& context, const gfx::Rect&) override {
    ++draws;
    context.SetFillColor(gfx::Color::White());
    context.FillRect(bounds());
  }
  int draws = 0;
};

TEST_F(MovieTest, ANewFrameRedrawsOnlyTheMovieWherePicturesFillIt) {
  const std::string path = WideClip();
  ASSERT_FALSE(path.empty());
  const struct {
    gfx::Rect frame;  // the movie view's, in the view under it
    bool fills;
  } cases[] = {
      {gfx::Rect(20, 10, 320, 180), true},   // the clip's aspect
      {gfx::Rect(20, 10, 320, 240), false},  // bands above and below the picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "movie " << c.frame.width() << "x" << c.frame.height());
    auto movie = Movie::Open(path);
    ASSERT_NE(movie, nullptr);
    auto window = ui::Window::CreateWithBackend(ui::WindowBackendKind::kOffscreen, gfx::Size{400, 300}, "movie");
    auto* under = static_cast<Under*>(window->content_view().AddSubview(std::make_unique<Under>(gfx::Rect(0, 0, 400, 300))));
    auto* view = static_cast<MovieView*>(under->AddSubview(std::make_unique<MovieView>(c.frame)));
    view->setMovie(movie.get());
    movie->setCurrentTime(TimeValue{10 * 40, 1000});
    window->DisplayIfNeeded();
    EXPECT_EQ(under->draws, 1);
    for (const int frame : {11, 30}) {
      movie->setCurrentTime(TimeValue{frame * 40, 1000});
      view->SetNeedsDisplay();
      const gfx::Image image = window->Snapshot();
      EXPECT_EQ(under->draws, c.fills ? 1 : frame == 11 ? 2 : 3) << "frame " << frame;
      // The new frame is what the movie's box shows, whole, and around it
      // what the view under it drew.
      const int x0 = int(c.frame.x()), y0 = int(c.frame.y()) + (c.fills ? 0 : 30);
      int wrong = 0;
      for (int y = y0; y < y0 + 180; ++y)
        for (int x = x0; x < x0 + 320; ++x) {
          const auto p = image.PixelAt(x, y);
          if (mkclip::FrameFromColour(p.r, p.g, p.b) != frame) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << "frame " << frame;
      const auto outside = image.PixelAt(x0 - 1, y0);
      EXPECT_EQ(outside.r + outside.g + outside.b, 3 * 255) << "frame " << frame;
    }
  }
}

TEST_F(MovieTest, SoundOnlyAndUnreadableFiles) {
  auto sound = Movie::Open(Clip(1, false));
  ASSERT_NE(sound, nullptr);
  EXPECT_FALSE(sound->hasVideo());
  EXPECT_EQ(sound->naturalSize(), gfx::Size{});
  EXPECT_TRUE(sound->currentPicture().empty());
  EXPECT_EQ(Movie::Open(dir_ + "/none.mov"), nullptr);
}

TEST_F(MovieTest, FactoryServesTestMovies) {
  int asked = 0;
  Movie::SetFactoryForTesting([&](const std::string&) -> std::unique_ptr<Movie> {
    ++asked;
    return nullptr;
  });
  EXPECT_EQ(Movie::Open(Clip(1)), nullptr);
  EXPECT_EQ(asked, 1);
  Movie::SetFactoryForTesting(nullptr);
  EXPECT_NE(Movie::Open(dir_ + "/clip.mov"), nullptr);
}

TEST_F(MovieTest, SoundPlaysThroughTheOutputUnit) {
  const std::string wav = dir_ + "/out.wav";
  {
    auto backend = audio::CreateWavBackend(audio::WavBackendOptions{wav, "", 0});
    SetMovieAudioOutput(backend.get(), &RunLoop::Current());
    auto movie = Movie::Open(Clip(3));
    SetMovieAudioOutput(nullptr, nullptr);
    ASSERT_NE(movie, nullptr);
    movie->setCurrentTime(TimeValue{1000, 1000});
    movie->play();
    RunLoop::Current().RunFor(std::chrono::seconds(1));
    movie->stop();
    RunLoop::Current().RunFor(std::chrono::milliseconds(200));
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFile(wav, 64 << 20, bytes));
  audio::WavData data;
  ASSERT_TRUE(audio::ParseWav(bytes, data));
  ASSERT_EQ(data.format.channels, 2u);
  // The tone while it played: 440 Hz is 880 sign changes a second.
  int changes = 0;
  size_t loud = 0;
  float peak = 0;
  for (size_t i = 2; i < data.samples.size(); i += 2) {
    const float a = data.samples[i - 2], b = data.samples[i];
    if ((a < 0) != (b < 0)) ++changes;
    if (std::abs(b) > 0.01f) ++loud;
    peak = std::max(peak, std::abs(b));
  }
  const double played = double(loud) / data.format.sample_rate;
  EXPECT_NEAR(played, 1.0, 0.05);
  EXPECT_NEAR(changes / played, 880, 30);
  EXPECT_NEAR(peak, 12000.0 / 32767, 0.02);
}

// On an output that reports a latency the sound written now is heard that
// much later, and the picture shown is the one of the sound being heard:
// held at where play started or the movie was moved to until that is
// heard, then that much behind the time. Stopped, it is the time's own.
// Without a latency, or without sound, it is the time's. (A WAV device on
// the manual clock, reporting the latency a sound server's stream would.)
TEST_F(MovieTest, WhilePlayingWithSoundThePictureIsTheOneBeingHeard) {
  const struct {
    uint32_t latency_us;
    bool audio;
  } cases[] = {{200000, true}, {0, true}, {200000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "latency " << c.latency_us << " us, sound " << c.audio);
    audio::WavBackendOptions wav;
    wav.discard_output = true;
    wav.reported_latency_us = c.latency_us;
    auto backend = audio::CreateWavBackend(wav);
    SetMovieAudioOutput(backend.get(), &RunLoop::Current());
    mkclip::ClipOptions o;
    o.seconds = 5;
    o.audio = c.audio;
    const std::string path = dir_ + "/sync.mov";
    ASSERT_TRUE(mkclip::WriteClip(path, o));
    auto movie = Movie::Open(path);
    SetMovieAudioOutput(nullptr, nullptr);
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->hasAudio(), c.audio);
    const int lag = c.audio ? int(c.latency_us / 1000) : 0;
    // 25 frames a second: frame n from 40n ms.
    const auto frame_of = [](int ms) { return ms / 40; };

    movie->setCurrentTime(TimeValue{1000, 1000});
    movie->play();
    RunLoop::Current().RunFor(std::chrono::milliseconds(100));
    EXPECT_EQ(movie->currentTime().value, 1100);
    EXPECT_EQ(FrameAtCentre(movie->currentPicture()), frame_of(1100 - std::min(lag, 100)));
    RunLoop::Current().RunFor(std::chrono::milliseconds(900));
    EXPECT_EQ(movie->currentTime().value, 2000);
    EXPECT_EQ(FrameAtCentre(movie->currentPicture()), frame_of(2000 - lag));
    clock_.Advance(std::chrono::milliseconds(1));  // between ticks too
    EXPECT_EQ(FrameAtCentre(movie->currentPicture()), frame_of(2001 - lag));

    // Moved while it plays: the new time's picture until its sound is heard.
    movie->setCurrentTime(TimeValue{3000, 1000});
    RunLoop::Current().RunFor(std::chrono::milliseconds(160));
    EXPECT_EQ(FrameAtCentre(movie->currentPicture()), frame_of(3160 - std::min(lag, 160)));
    RunLoop::Current().RunFor(std::chrono::milliseconds(400));
    EXPECT_EQ(movie->currentTime().value, 3560);
    EXPECT_EQ(FrameAtCentre(movie->currentPicture()), frame_of(3560 - lag));

    // Stopped: the time stays and its picture is shown, and moved there too.
    movie->stop();
    EXPECT_EQ(FrameAtCentre(movie->currentPicture()), frame_of(3560));
    RunLoop::Current().RunFor(std::chrono::milliseconds(300));
    EXPECT_EQ(movie->currentTime().value, 3560);
    EXPECT_EQ(FrameAtCentre(movie->currentPicture()), frame_of(3560));
    movie->setCurrentTime(TimeValue{600, 1000});
    EXPECT_EQ(FrameAtCentre(movie->currentPicture()), frame_of(600));
  }
}

// A device played as the sound server is (its unit runs only while the
// movie plays), its units' starts and stops noted on the test's clock.
class NotedBackend : public audio::Backend {
 public:
  struct Noted {
    bool start;
    Duration at;
  };
  NotedBackend(std::unique_ptr<audio::Backend> inner, const Clock& clock) : inner_(std::move(inner)), clock_(clock) {}
  std::string Name() const override { return inner_->Name(); }
  std::vector<audio::DeviceInfo> Devices() override { return inner_->Devices(); }
  std::string DefaultOutputUid() override { return inner_->DefaultOutputUid(); }
  std::string DefaultInputUid() override { return inner_->DefaultInputUid(); }
  void SetDevicesChangedCallback(std::function<void()>) override {}
  std::unique_ptr<audio::AudioUnit> OpenOutput(const std::string& uid, const audio::UnitOptions& options,
                                               audio::RenderCallback render) override {
    auto unit = inner_->OpenOutput(uid, options, std::move(render));
    if (!unit) return nullptr;
    return std::make_unique<Unit>(std::move(unit), *this);
  }
  std::unique_ptr<audio::AudioUnit> OpenInput(const std::string&, const audio::UnitOptions&,
                                              audio::InputCallback) override {
    return nullptr;
  }
  audio::VolumeControl* Volume(const std::string&, bool) override { return nullptr; }
  std::vector<Noted> noted;
  bool running = false;

 private:
  class Unit : public audio::AudioUnit {
   public:
    Unit(std::unique_ptr<audio::AudioUnit> inner, NotedBackend& owner) : inner_(std::move(inner)), owner_(owner) {}
    bool Start() override {
      if (!inner_->IsRunning()) owner_.noted.push_back({true, owner_.clock_.Now()});
      owner_.running = true;
      return inner_->Start();
    }
    void Stop() override {
      if (inner_->IsRunning()) owner_.noted.push_back({false, owner_.clock_.Now()});
      owner_.running = false;
      inner_->Stop();
    }
    bool Close() override {
      Stop();
      return inner_->Close();
    }
    bool IsRunning() const override { return inner_->IsRunning(); }
    audio::StreamFormat format() const override { return inner_->format(); }
    uint32_t OutputLatencyUs() const override { return inner_->OutputLatencyUs(); }

   private:
    std::unique_ptr<audio::AudioUnit> inner_;
    NotedBackend& owner_;
  };
  std::unique_ptr<audio::Backend> inner_;
  const Clock& clock_;
};

// Every slice of a movie's sound as rendered: its movie time, its left
// samples and the clock's time then.
class SliceLog : public MovieAudioInsert {
 public:
  struct Slice {
    int64_t time_ms;
    uint32_t frames;
    Duration at;
    std::vector<float> left;
    bool Audible() const {
      return std::any_of(left.begin(), left.end(), [](float v) { return std::abs(v) > 0.01f; });
    }
  };
  explicit SliceLog(const Clock& clock) : clock_(clock) {}
  int32_t process(uint32_t frames, int64_t time_ms, const audio::AudioBufferList& in,
                  audio::AudioBufferList& out) override {
    const auto* l = static_cast<const float*>(in.mBuffers[0].mData);
    slices.push_back({time_ms, frames, clock_.Now(), std::vector<float>(l, l + frames)});
    for (int c = 0; c < 2; ++c) {
      std::copy_n(static_cast<const float*>(in.mBuffers[c].mData), frames, static_cast<float*>(out.mBuffers[c].mData));
    }
    return 0;
  }
  int32_t reset(double, uint32_t, double*, double*) override { return 0; }
  void finalize() override {}
  std::vector<Slice> slices;

 private:
  const Clock& clock_;
};

constexpr uint32_t kServerLatencyUs = 200000;

// A WAV device that keeps nothing and reports the server's latency.
std::unique_ptr<audio::Backend> ServerLikeWav() {
  audio::WavBackendOptions wav;
  wav.discard_output = true;
  wav.reported_latency_us = kServerLatencyUs;
  return audio::CreateWavBackend(wav);
}

// A clip of that many seconds (its sound at 48 kHz) opened to play on
// backend as the server's stream is, every slice it renders noted in log;
// null when it cannot be made or opened with its sound.
std::unique_ptr<Movie> OpenOnServer(audio::Backend& backend, SliceLog& log, const std::string& path, int seconds) {
  mkclip::ClipOptions o;
  o.seconds = seconds;
  o.sample_rate = 48000;
  if (!mkclip::WriteClip(path, o)) return nullptr;
  SetMovieServerOutputForTesting(&backend, &RunLoop::Current());
  auto movie = Movie::Open(path);
  SetMovieAudioOutput(nullptr, nullptr);
  if (!movie || movie->audioContext() == nullptr) return nullptr;
  movie->audioContext()->registerInsert(&log);
  return movie;
}

// A sound server drops what its stream holds when the stream stops: a
// movie stopped while its sound is queued there stops at the sound being
// heard, the time that much before the clock's but never before where it
// started. The picture does not step at the stop, and played again the
// sound rendered goes on from the first sample not yet heard (what was
// rendered less the latency): nothing lost, nothing twice. (A WAV device on
// the manual clock, played as the server's stream is, reporting its
// latency.)
TEST_F(MovieTest, StoppedOnTheSoundServerItsTimeIsTheSoundBeingHeard) {
  const struct {
    int played_ms;
    int heard_ms;  // after the start at 1000 ms
  } cases[] = {{1000, 800}, {500, 300}, {120, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "played " << c.played_ms << " ms");
    NotedBackend backend(ServerLikeWav(), clock_);
    SliceLog log(clock_);
    auto movie = OpenOnServer(backend, log, dir_ + "/server.mov", 5);
    ASSERT_NE(movie, nullptr);

    movie->setCurrentTime(TimeValue{1000, 1000});
    movie->play();
    RunLoop::Current().RunFor(std::chrono::milliseconds(c.played_ms));
    EXPECT_EQ(movie->currentTime().value, 1000 + c.played_ms);
    ASSERT_FALSE(log.slices.empty());
    const int64_t rendered_to = log.slices.back().time_ms + log.slices.back().frames * 1000 / 48000;
    ASSERT_EQ(rendered_to, 1000 + c.played_ms);
    const int64_t not_heard = std::max<int64_t>(1000, rendered_to - kServerLatencyUs / 1000);
    const int shown = FrameAtCentre(movie->currentPicture());
    EXPECT_EQ(shown, (1000 + c.heard_ms) / 40);

    movie->stop();
    EXPECT_EQ(movie->currentTime().value, 1000 + c.heard_ms);
    EXPECT_EQ(movie->currentTime().value, not_heard);
    EXPECT_EQ(FrameAtCentre(movie->currentPicture()), shown);
    EXPECT_FALSE(backend.running);
    const size_t before = log.slices.size();
    RunLoop::Current().RunFor(std::chrono::milliseconds(300));
    EXPECT_EQ(movie->currentTime().value, not_heard);
    EXPECT_EQ(log.slices.size(), before);

    movie->play();
    RunLoop::Current().RunFor(std::chrono::milliseconds(100));
    ASSERT_GT(log.slices.size(), before);
    const SliceLog::Slice& resumed = log.slices[before];
    EXPECT_EQ(resumed.time_ms, not_heard);
    movie->stop();
  }
}

// Played to its end on the sound server, a movie keeps its stream until
// the sound the server holds has been heard: its last samples are heard
// before the stream goes (the latency after they were written), and then
// it goes. Its end comes as before (the time at its end, its rate 0, one
// end event), and played again from there it plays from its start.
TEST_F(MovieTest, PlayedToItsEndOnTheSoundServerItsLastSoundIsHeard) {
  NotedBackend backend(ServerLikeWav(), clock_);
  SliceLog log(clock_);
  auto movie = OpenOnServer(backend, log, dir_ + "/end.mov", 1);
  ASSERT_NE(movie, nullptr);
  Events events;
  movie->setDelegate(&events);

  movie->play();
  const Duration started = clock_.Now();
  RunLoop::Current().RunFor(std::chrono::milliseconds(1000));
  EXPECT_EQ(events.ends, 1);
  EXPECT_EQ(movie->rate(), 0);
  EXPECT_EQ(movie->currentTime(), movie->duration());
  RunLoop::Current().RunFor(std::chrono::seconds(1));
  EXPECT_EQ(events.ends, 1);
  EXPECT_EQ(events.rates, (std::vector<float>{1, 0}));

  // The sound to its last sample, the stream stopped once it was heard.
  const auto last = std::find_if(log.slices.rbegin(), log.slices.rend(), [](const auto& s) { return s.Audible(); });
  ASSERT_NE(last, log.slices.rend());
  EXPECT_EQ(last->time_ms + last->frames * 1000 / 48000, movie->duration().value);
  ASSERT_EQ(backend.noted.size(), 2u);
  EXPECT_TRUE(backend.noted[0].start);
  EXPECT_EQ(backend.noted[0].at, started);
  EXPECT_FALSE(backend.noted[1].start);
  const Duration heard = last->at + std::chrono::microseconds(kServerLatencyUs);
  EXPECT_GE(backend.noted[1].at, heard) << "the stream went before its last sound was heard";
  EXPECT_LT(backend.noted[1].at, heard + std::chrono::milliseconds(50)) << "the stream stays on";
  EXPECT_FALSE(backend.running);

  // Played again from the end while the last sound plays out: from the start.
  movie->setCurrentTime(TimeValue{900, 1000});
  movie->play();
  RunLoop::Current().RunFor(std::chrono::milliseconds(130));
  ASSERT_EQ(events.ends, 2);
  RunLoop::Current().RunFor(std::chrono::milliseconds(50));
  const size_t before = log.slices.size();
  movie->play();
  EXPECT_EQ(movie->currentTime().value, 0);
  RunLoop::Current().RunFor(std::chrono::milliseconds(100));
  ASSERT_GT(log.slices.size(), before);
  EXPECT_EQ(log.slices[before].time_ms, 0);
  EXPECT_TRUE(backend.running);
  movie->stop();
}

// The sound server's writes as the tap sees them, on the server's thread:
// how many, and the latency the last one reported. A wait for one ends
// when it comes (or after 30 s, which only a hang reaches).
class ServerWrites {
 public:
  ServerWrites() {
    audio::SetPulseWriteTapForTesting([this](const void*, const float*, size_t, uint32_t, uint32_t latency) {
      {
        std::lock_guard<std::mutex> lock(mu_);
        ++writes_;
        latency_us_ = latency;
      }
      cv_.notify_all();
    });
  }
  ~ServerWrites() { audio::SetPulseWriteTapForTesting(nullptr); }
  void Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    writes_ = 0;
  }
  bool WaitForWrite() {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return writes_ > 0; });
  }
  bool WaitForLatencyOf(uint32_t at_least_us) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return latency_us_ >= at_least_us; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int writes_ = 0;
  uint32_t latency_us_ = 0;
};

// The movie layer's own device, the sound server (a private one: scripts/test
// starts it; skipped without), has a movie's stream only while the movie
// plays: a stopped movie's silence is not written for the server to mix.
TEST_F(MovieTest, TheSoundServerHasAStreamOnlyWhileTheMoviePlays) {
  if (!audio::CreatePulseBackend("qvx-tests")) GTEST_SKIP() << "no sound server answers";
  ServerWrites writes;
  ResetMovieLayerForTesting();
  StartMovieLayer("qvx-tests");
  {
    // Streams other tests of this process left connected stay as they are.
    const size_t others = audio::PulsePlaybackStreamsForTesting();
    auto movie = Movie::Open(Clip(3));
    ASSERT_NE(movie, nullptr);
    // Opened and stopped: the server is not asked to play anything. (A
    // stream opened with the movie is asked for its queue at once.)
    EXPECT_EQ(audio::PulsePlaybackStreamsForTesting(), others);
    movie->play();
    EXPECT_TRUE(writes.WaitForWrite());
    EXPECT_EQ(audio::PulsePlaybackStreamsForTesting(), others + 1);
    // Once stopped its stream is gone (the stop returns when the server
    // has dropped it): nothing more can be written.
    movie->stop();
    EXPECT_EQ(audio::PulsePlaybackStreamsForTesting(), others);
    // And played again, it has one again.
    writes.Clear();
    movie->play();
    EXPECT_TRUE(writes.WaitForWrite());
    EXPECT_EQ(audio::PulsePlaybackStreamsForTesting(), others + 1);
  }
  ResetMovieLayerForTesting();
}

// The sound server plays in real time: on the test's stepped clock its
// stream's latency holds no picture back (as in a headless play the test
// steps), and the picture shown is the time's.
TEST_F(MovieTest, OnASteppedClockTheSoundServersLatencyHoldsNoPictureBack) {
  if (!audio::CreatePulseBackend("qvx-tests")) GTEST_SKIP() << "no sound server answers";
  ServerWrites writes;
  ResetMovieLayerForTesting();
  StartMovieLayer("qvx-tests");
  {
    auto movie = Movie::Open(Clip(3));
    ASSERT_NE(movie, nullptr);
    movie->play();
    ASSERT_TRUE(writes.WaitForLatencyOf(100000)) << "the stream reports no latency";
    RunLoop::Current().RunFor(std::chrono::seconds(1));
    EXPECT_EQ(movie->currentTime().value, 1000);
    EXPECT_EQ(FrameAtCentre(movie->currentPicture()), 25);
    movie->stop();
  }
  ResetMovieLayerForTesting();
}

}  // namespace
}  // namespace platform::media

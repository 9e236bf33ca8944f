// The media page's sound, played headless by the host into the WAV output
// with the voices: the movie's spoken count and the sound clip come where
// the presenter played them, on the same stepped clock as the voices, and
// the file is the same as without them outside the page's sound.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "mediachannels/audio/testing/envelope.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wav_format.h"
#include "platform/base/paths.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/media/movie.h"

namespace {

using namespace std::chrono_literals;

// Past the end of the page's sound: the movie plays out by 300 s.
constexpr uint32_t kPlayedMs = 302000;
// Where the page's sound may be (the page is shown at 282 s).
constexpr uint32_t kPageFromMs = 282000;

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Played {
  std::vector<uint8_t> bytes;
  platform::audio::WavData wav;
};

// A jump of the play: after `after_ms` of play it jumps to play time `to_ms`.
struct JumpAt {
  uint32_t after_ms = 0, to_ms = 0;
};

// The recording played headless up to kPlayedMs into a WAV (with a jump on
// the way when one is given); with movie_sound false the movies play into a
// device of the test's instead.
std::optional<Played> Play(bool movie_sound, std::optional<JumpAt> jump = std::nullopt) {
  char tmpl[] = "/tmp/sample_media_sound_XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return std::nullopt;
  const std::string dir = tmpl;
  // The document host finds the embedded objects' bundles in the
  // application folder.
  platform::paths::SetApplicationFolderForTesting(getenv("QVX_APP_DIR"));
  platform::RunLoop::ResetForTesting();
  platform::ManualClock clock;
  clock.Set(1700000000s);
  platform::RunLoop::Current().SetClock(&clock);
  platform::audio::SetProcessWavOutput({dir + "/meeting.wav", ""});
  std::unique_ptr<platform::audio::Backend> quiet;
  if (movie_sound) {
    // The movie layer as the bundles start it, whatever an earlier play of
    // this process left: the bundles start it once a process, and a play
    // into the test's device below replaces its output.
    platform::media::ResetMovieLayerForTesting();
    platform::media::StartMovieLayer("sample_media_sound_tests");
  } else {
    quiet = platform::audio::CreateNullBackend();
    platform::media::SetMovieAudioOutput(quiet.get(), nullptr);
  }
  std::optional<Played> out;
  {
    qvxpfw::Recording recording;
    std::string error;
    EXPECT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
    qvxpfw::Player::Config config;
    config.bundle_folder = getenv("QVX_APP_DIR");
    config.headless = true;
    config.step_clock = &clock;
    config.snapshot_times_ms = {kPlayedMs};
    config.output_folder = dir;
    auto player = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
    EXPECT_TRUE(player) << error;
    if (player) {
      player->Play();
      if (jump) {
        platform::RunLoop::Current().RunFor(std::chrono::milliseconds(jump->after_ms));
        player->Jump(jump->to_ms);
        platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kPlayedMs - jump->to_ms));
      } else {
        platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kPlayedMs));
      }
      player.reset();  // the engine goes and finishes the file
      Played p;
      p.bytes = ReadAll(dir + "/meeting.wav");
      if (platform::audio::ParseWav(p.bytes, p.wav)) out = std::move(p);
    }
  }
  if (movie_sound) platform::media::StopMovieLayer();
  if (!movie_sound) platform::media::SetMovieAudioOutput(nullptr, nullptr);
  quiet.reset();
  platform::audio::SetProcessWavOutput({});
  platform::RunLoop::ResetForTesting();
  platform::paths::ResetForTesting();
  std::filesystem::remove_all(dir);
  return out;
}

const Played* WithMovieSound() {
  static std::optional<Played> played = Play(true);
  return played ? &*played : nullptr;
}
const Played* WithoutMovieSound() {
  static std::optional<Played> played = Play(false);
  return played ? &*played : nullptr;
}

std::vector<float> Mono(const platform::audio::WavData& wav) {
  const size_t ch = std::max<size_t>(wav.format.channels, 1);
  std::vector<float> out;
  out.reserve(wav.samples.size() / ch + 1);
  for (size_t i = 0; i < wav.samples.size(); i += ch) out.push_back(wav.samples[i]);
  return out;
}

// What the movies added to a play's file: with their sound less without.
std::vector<float> MovieSoundOf(const Played& with, const Played& without) {
  const std::vector<float> a = Mono(with.wav), b = Mono(without.wav);
  EXPECT_EQ(a.size(), b.size());
  std::vector<float> added(std::min(a.size(), b.size()));
  for (size_t i = 0; i < added.size(); ++i) added[i] = a[i] - b[i];
  return added;
}

// Adds source[from_ms, to_ms) (mono, at rate) to x (at rate) from at_ms on.
void Lay(std::vector<float>& x, const std::vector<float>& source, int rate, int64_t at_ms, int64_t from_ms,
         int64_t to_ms) {
  const size_t per_ms = size_t(rate) / 1000;
  for (size_t i = size_t(from_ms) * per_ms; i < size_t(to_ms) * per_ms && i < source.size(); ++i) {
    const size_t to = size_t(at_ms) * per_ms + (i - size_t(from_ms) * per_ms);
    if (to < x.size()) x[to] += source[i];
  }
}

platform::audio::WavData LoadWav(const std::string& path) {
  platform::audio::WavData wav;
  EXPECT_TRUE(platform::audio::ParseWav(ReadAll(path), wav)) << path;
  return wav;
}

// At the sample's rate, mono.
std::vector<float> Resampled(const platform::audio::WavData& wav, int rate) {
  const std::vector<float> mono = Mono(wav);
  const double step = double(wav.format.sample_rate) / rate;
  std::vector<float> out(size_t(double(mono.size()) / step));
  for (size_t i = 0; i < out.size(); ++i) {
    const double p = double(i) * step;
    const size_t k = size_t(p);
    const double f = p - double(k);
    out[i] = float(mono[k] * (1 - f) + (k + 1 < mono.size() ? mono[k + 1] : 0) * f);
  }
  return out;
}

class SampleMediaSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getenv("QVX_APP_DIR") == nullptr) GTEST_SKIP() << "QVX_APP_DIR is not set";
  }
};

// Without the movies' sound, and with it, the files are the same sample for
// sample but on the media page.
TEST_F(SampleMediaSoundTest, TheFileIsTheSameOutsideTheMediaPagesSound) {
  const Played* with = WithMovieSound();
  const Played* without = WithoutMovieSound();
  ASSERT_TRUE(with && without);
  ASSERT_EQ(with->bytes.size(), without->bytes.size());
  const size_t ch = with->wav.format.channels;
  const size_t per_ms = with->wav.format.sample_rate / 1000;
  ASSERT_GT(with->wav.samples.size(), size_t(kPlayedMs - 1000) * per_ms * ch);
  size_t first = with->wav.samples.size(), last = 0;
  for (size_t i = 0; i < with->wav.samples.size(); ++i) {
    if (with->wav.samples[i] == without->wav.samples[i]) continue;
    first = std::min(first, i);
    last = i;
  }
  ASSERT_LT(first, with->wav.samples.size()) << "the movies' sound is not in the file";
  const double first_ms = double(first / ch) / per_ms, last_ms = double(last / ch) / per_ms;
  std::printf("the files differ from %.1f ms to %.1f ms\n", first_ms, last_ms);
  EXPECT_GE(first_ms, kPageFromMs);
  EXPECT_LT(last_ms, 300500);  // the movie's end
  // Header and all.
  const size_t header = with->bytes.size() - with->wav.samples.size() * 2;
  EXPECT_TRUE(std::equal(with->bytes.begin(), with->bytes.begin() + ptrdiff_t(header), without->bytes.begin()));
}

// What the movies add (the file with them less the one without) is the
// count where the presenter played the movie, from its start at 285 s,
// paused 288–290 s, on from 3 s, sought to 12 s at 291 s, and the sound
// clip from 296 s: its envelope lines up with theirs at each stretch.
TEST_F(SampleMediaSoundTest, TheMovieAndTheSoundClipSoundWhereThePresenterPlayedThem) {
  const Played* with = WithMovieSound();
  const Played* without = WithoutMovieSound();
  ASSERT_TRUE(with && without);
  const int rate = int(with->wav.format.sample_rate);
  const std::vector<float> added = MovieSoundOf(*with, *without);
  ASSERT_FALSE(added.empty());

  const std::vector<float> count = Resampled(LoadWav(QVX_SAMPLE_MOVIE_SPEECH), rate);
  const std::vector<float> clip = Resampled(LoadWav(QVX_SAMPLE_SOUND_CLIP), rate);
  const int64_t clip_ms = int64_t(clip.size() * 1000 / size_t(rate));
  std::vector<float> ref(added.size(), 0.0f);
  Lay(ref, count, rate, 285000, 0, 3000);
  Lay(ref, count, rate, 290000, 3000, 4000);
  Lay(ref, count, rate, 291000, 12000, 21000);
  Lay(ref, clip, rate, 296000, 0, clip_ms);
  const std::vector<double> out_env = audiotest::Envelope(added, rate);
  const std::vector<double> ref_env = audiotest::Envelope(ref, rate);
  struct Stretch {
    const char* what;
    int from, to;
  };
  const Stretch stretches[] = {{"count from its start", 285000, 288000},
                               {"count played on", 290000, 291000},
                               {"count after the seek", 291000, 296000},
                               {"sound clip with the count", 296000, int(296000 + clip_ms)},
                               {"the count's end", int(296000 + clip_ms), 300000}};
  for (const Stretch& s : stretches) {
    const audiotest::Alignment al = audiotest::Align(ref_env, out_env, s.from, s.to, 200);
    std::printf("%s (%d-%d ms): lag %d ms, correlation %.3f\n", s.what, s.from, s.to, al.lagMs, al.correlation);
    EXPECT_LE(std::abs(al.lagMs), 30) << s.what;
    EXPECT_GE(al.correlation, 0.9) << s.what;
  }
  // Nothing while the movie is paused.
  double paused = 0;
  for (size_t i = size_t(288100) * size_t(rate) / 1000; i < size_t(289900) * size_t(rate) / 1000; ++i)
    paused = std::max(paused, double(std::fabs(added[i])));
  EXPECT_LT(paused, 1e-3);
}

// A jump from early in the meeting into the movie after its seek: from
// the jump on the movie's count sounds as on the straight play from that
// play time (the file runs on the play's own steps, so the jumped one holds
// play time `to` at the jump's place in it).
TEST_F(SampleMediaSoundTest, AfterAJumpIntoTheMovieItSoundsAsOnAStraightPlay) {
  const Played* with = WithMovieSound();
  const Played* without = WithoutMovieSound();
  ASSERT_TRUE(with && without);
  const JumpAt jump{100000, 292000};
  const std::optional<Played> jumped_with = Play(true, jump), jumped_without = Play(false, jump);
  ASSERT_TRUE(jumped_with && jumped_without);
  const int rate = int(with->wav.format.sample_rate);
  const std::vector<float> straight = MovieSoundOf(*with, *without);
  const std::vector<float> jumped = MovieSoundOf(*jumped_with, *jumped_without);
  const size_t per_ms = size_t(rate) / 1000;
  ASSERT_GE(jumped.size(), size_t(jump.after_ms + kPlayedMs - jump.to_ms - 100) * per_ms);
  // The straight play's movie sound from play time `to` on, laid at the
  // jump's place in the jumped file.
  std::vector<float> ref(jumped.size(), 0.0f);
  const size_t shift = size_t(jump.to_ms - jump.after_ms) * per_ms;
  for (size_t i = size_t(jump.after_ms) * per_ms; i < ref.size() && i + shift < straight.size(); ++i)
    ref[i] = straight[i + shift];
  const std::vector<double> ref_env = audiotest::Envelope(ref, rate);
  const std::vector<double> out_env = audiotest::Envelope(jumped, rate);
  const int from = int(jump.after_ms), to = int(jump.after_ms + (300000 - jump.to_ms));
  const audiotest::Alignment al = audiotest::Align(ref_env, out_env, from, to, 200);
  std::printf("after the jump (%d-%d ms of the file): lag %d ms, correlation %.3f\n", from, to, al.lagMs,
              al.correlation);
  EXPECT_LE(std::abs(al.lagMs), 40);
  EXPECT_GE(al.correlation, 0.9);
  // Before the jump the movie had not started: nothing of it in the file.
  double before = 0;
  for (size_t i = 0; i < size_t(jump.after_ms) * per_ms && i < jumped.size(); ++i)
    before = std::max(before, double(std::fabs(jumped[i])));
  EXPECT_LT(before, 1e-3);
}

}  // namespace
